#include "platform/runtime/heappages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHeapBlocksUpTo = std::size_t(32) << 20;
// The part of the heap on huge pages that is mapped ahead: about what a start
// of the main window writes there (its window's picture of 2.8 MB included).
constexpr std::size_t kMappedAhead = std::size_t(6) << 20;
std::size_t g_onHugePages = 0;
std::size_t g_mappedAhead = 0;
// The block below the first huge page, kept for good (volatile: see placeHeap).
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

// The huge pages the start writes first are mapped (and zeroed by the
// system) on a thread of its own, while this one goes on with the start:
// the first write to each of them would stop the writing thread for the
// zeroing of 2 MB, and longer where the system first has to gather a free
// huge page. The mapping leaves the memory's bytes as they are, so the heap
// may hand the pages out meanwhile; a page written first by the start is
// simply found mapped.
void mapAhead(char *from, std::size_t bytes)
{
    try {
        std::thread([from, bytes] { ::madvise(from, bytes, MADV_POPULATE_WRITE); }).detach();
        g_mappedAhead = bytes;
    } catch (const std::system_error &) {
        // No thread to be had: each page is mapped at its first write.
    }
}

void placeHeap(std::size_t headroom)
{
    // The heap grows by headroom bytes beyond each need and keeps as much
    // free room at its top when blocks are freed (instead of 128 KB).
    if (mallopt(M_TOP_PAD, int(headroom)) != 1)
        return;
    // Blocks up to 32 MB come from the heap (and its huge pages) instead of
    // mappings of their own, whose every 4 KB page faults anew each time:
    // glibc raises its limit to that itself once such a block is freed, but
    // any setting of the heap's room turns that off, so it starts there.
    mallopt(M_MMAP_THRESHOLD, int(kHeapBlocksUpTo));
    // Grow it now: a block larger than its free top, freed again (volatile:
    // the compiler would leave out a block nobody writes).
    void *volatile grown = std::malloc(mallinfo2().keepcost + 4096);
    std::free(grown);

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
    if (const std::size_t below = std::size_t(boundary - top); below > 2 * sizeof(std::size_t))
        g_skipped = std::malloc(below - 2 * sizeof(std::size_t));
    g_onHugePages = std::size_t(end - boundary);
    mapAhead(boundary, std::min(kMappedAhead, g_onHugePages));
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

std::size_t HeapBytesMappedAhead()
{
    return g_mappedAhead;
}
