#include "platform/runtime/heappages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
std::size_t g_onHugePages = 0;
// The block below the first huge page, kept for good (volatile: a block
// nobody reads would be left out by the compiler).
void *volatile g_skipped = nullptr;

// Whether the system gives huge pages to memory that asks for them
// ("always" or "madvise", not "never").
bool hugePagesOnRequest()
{
    const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char modes[128] = {};
    const ssize_t got = ::read(fd, modes, sizeof modes - 1);
    ::close(fd);
    return got > 0 && (std::strstr(modes, "[always]") || std::strstr(modes, "[madvise]"));
}

#if defined(__GLIBC__)
char *heapEnd() { return static_cast<char *>(::sbrk(0)); }

// Where the heap's free top begins: the next block that does not fit a freed
// one is cut from there.
char *topStart() { return heapEnd() - mallinfo2().keepcost; }

void placeHeap(std::size_t headroom)
{
    // The heap grows by headroom bytes beyond each need and keeps as much
    // free room at its top when blocks are freed (instead of 128 KB).
    if (mallopt(M_TOP_PAD, int(headroom)) != 1)
        return;
    // Grow it now: blocks until the heap had to grow once, freed again.
    const char *before = heapEnd();
    constexpr std::size_t step = 64 * 1024;   // below the size malloc maps on its own
    constexpr int most = 64;                   // the room the heap had free, at most
    void *blocks[most];
    int n = 0;
    while (heapEnd() == before && n < most) {
        if (!(blocks[n] = std::malloc(step)))
            break;
        ++n;
    }
    while (n > 0)
        std::free(blocks[--n]);

    char *const end = heapEnd();
    char *const top = topStart();
    char *const boundary =
        reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(top) + kHugePage - 1) & ~(kHugePage - 1));
    if (boundary + kHugePage > end)
        return;
    if (::madvise(boundary, std::size_t(end - boundary), MADV_HUGEPAGE) != 0)
        return;
    // The free room below the boundary lies in a 2 MB range with pages of
    // 4 KB in use: a block there stays out of the way for good (taking no
    // memory but its header), so that the next blocks start on huge pages.
    if (const std::size_t below = std::size_t(boundary - top); below > 2 * sizeof(std::size_t)) {
        mallopt(M_MMAP_THRESHOLD, int(below + kHugePage));   // from the heap, not mapped apart
        g_skipped = std::malloc(below - 2 * sizeof(std::size_t));
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);                   // glibc's default again
    }
    g_onHugePages = std::size_t(end - boundary);
}
#endif

} // namespace

void UseHugePagesForHeap(std::size_t headroom)
{
    static std::once_flag once;
    std::call_once(once, [headroom] {
#if defined(__GLIBC__)
        if (headroom >= kHugePage && headroom < (std::size_t(1) << 30) && hugePagesOnRequest())
            placeHeap(headroom);
#else
        (void)headroom;
#endif
    });
}

std::size_t HeapBytesOnHugePages()
{
    return g_onHugePages;
}
