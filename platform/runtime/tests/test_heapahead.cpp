// The heap's first huge pages are mapped ahead on a thread of their own: the
// start's thread then finds them mapped at its first write instead of waiting
// for the system to zero each. A file of its own: its process writes nothing
// to the heap before it looks.
#include "platform/runtime/heappages.h"
#include "platform/runtime/tests/hugepagesonrequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

// A namespace of its own: the folder's test files are compiled together.
namespace heapahead {

// Whether the system maps memory ahead on request (Linux 5.14 on).
bool mapsAheadOnRequest()
{
    const std::size_t bytes = 4096;
    void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    const bool ok = ::madvise(p, bytes, MADV_POPULATE_WRITE) == 0;
    ::munmap(p, bytes);
    return ok;
}

// The start of the heap's part marked for huge pages (the mapping with the
// "hg" flag that the heap's end lies in), 0 when there is none.
std::uintptr_t hugePartOfHeap()
{
    std::FILE *f = std::fopen("/proc/self/smaps", "r");
    if (!f)
        return 0;
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0)) - 1;
    char line[512];
    unsigned long mapping = 0, start = 0;
    bool inside = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long from = 0, to = 0;
        char perms[8] = {};
        // A mapping's first line: its range and access ("55d0a000-55d0e000 rw-p ...").
        if (std::sscanf(line, "%lx-%lx %7s", &from, &to, perms) == 3) {
            inside = end >= from && end < to;
            mapping = from;
        } else if (inside && std::strncmp(line, "VmFlags:", 8) == 0 && std::strstr(line, " hg")) {
            start = mapping;
        }
    }
    std::fclose(f);
    return start;
}

// The pages of [from, from + bytes) that are mapped.
std::size_t mappedPages(std::uintptr_t from, std::size_t bytes)
{
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident(bytes / page);
    if (::mincore(reinterpret_cast<void *>(from), bytes, resident.data()) != 0)
        return 0;
    std::size_t n = 0;
    for (unsigned char r : resident)
        n += r & 1;
    return n;
}

} // namespace heapahead

TEST(HeapAhead, TheFirstHugePagesAreMappedBeforeAnythingIsWrittenThere)
{
    if (!hugePagesOnRequest() || !heapahead::mapsAheadOnRequest())
        GTEST_SKIP() << "this system gives no huge pages on request or maps nothing ahead";
    UseHugePagesForHeap();
    const std::size_t ahead = HeapBytesMappedAhead();
    ASSERT_GE(ahead, std::size_t(4) << 20);
    ASSERT_LE(ahead, HeapBytesOnHugePages());
    const std::uintptr_t from = heapahead::hugePartOfHeap();
    ASSERT_NE(from, 0u);
    const std::size_t pages = ahead / std::size_t(::sysconf(_SC_PAGESIZE));
    // Nothing here writes there; the other thread maps the pages meanwhile
    // (a few milliseconds; a loaded machine may take much longer).
    std::size_t mapped = 0;
    for (int i = 0; i < 3000 && mapped < pages; ++i) {
        mapped = heapahead::mappedPages(from, ahead);
        if (mapped < pages)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(mapped, pages);
    // The heap's blocks there hold what is written to them.
    std::vector<void *> blocks;
    for (int i = 0; i < 200; ++i) {
        blocks.push_back(std::malloc(4000));
        std::memset(blocks.back(), i, 4000);
    }
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(static_cast<unsigned char *>(blocks[std::size_t(i)])[3999], static_cast<unsigned char>(i));
    for (void *b : blocks)
        std::free(b);
}
