#include "platform/runtime/largeblock.h"

#include <sys/mman.h>

void *allocateLargeBlock(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void *block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(block, bytes, MADV_HUGEPAGE);   // a wish: without huge pages the block works as well
#endif
    return block;
}

void freeLargeBlock(void *block, std::size_t bytes)
{
    if (block)
        ::munmap(block, bytes);
}
