// The heap on huge pages: blocks made after the start's setting and written
// through cost a handful of page faults per 2 MB instead of one per 4 KB, and
// they work as any heap memory does (freed, made again, grown).
#include "platform/runtime/heappages.h"
#include "platform/runtime/tests/hugepagesonrequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>

namespace {

long minorFaults()
{
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return r.ru_minflt;
}

// How often the system had no huge page for a fault and gave small ones.
long hugePageFallbacks()
{
    std::FILE *f = std::fopen("/proc/vmstat", "r");
    if (!f)
        return -1;
    char line[128];
    long n = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "thp_fault_fallback %ld", &n) == 1)
            break;
    std::fclose(f);
    return n;
}

// The mapping that holds address: its flags and the huge pages in it.
struct MappingOf
{
    bool found = false;
    bool markedForHugePages = false;   // the "hg" flag
    long anonHugeKb = 0;
};

MappingOf mappingOf(const void *address)
{
    MappingOf m;
    std::FILE *f = std::fopen("/proc/self/smaps", "r");
    if (!f)
        return m;
    const auto at = reinterpret_cast<unsigned long>(address);
    char line[512];
    bool inside = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long from = 0, to = 0;
        char perms[8] = {};
        long kb = 0;
        // A mapping's first line: its range and access ("55d0a000-55d0e000 rw-p ...").
        if (std::sscanf(line, "%lx-%lx %7s", &from, &to, perms) == 3) {
            if (inside)
                break;
            inside = at >= from && at < to;
            m.found |= inside;
        } else if (inside && std::sscanf(line, "AnonHugePages: %ld kB", &kb) == 1) {
            m.anonHugeKb = kb;
        } else if (inside && std::strncmp(line, "VmFlags:", 8) == 0) {
            m.markedForHugePages = std::strstr(line, " hg") != nullptr;
        }
    }
    std::fclose(f);
    return m;
}

} // namespace

TEST(HeapPages, NewHeapMemoryWrittenCostsAFewFaultsPerHugePage)
{
    if (!hugePagesOnRequest())
        GTEST_SKIP() << "this system gives no huge pages on request";
    UseHugePagesForHeap();
    ASSERT_GE(HeapBytesOnHugePages(), std::size_t(2) << 20);

    // 4 MB of blocks of the sizes a start makes (a node, a row, a list), each
    // written through: 1,024 pages of 4 KB.
    std::vector<void *> blocks;
    const std::size_t sizes[] = {48, 200, 1000, 4000};
    std::size_t bytes = 0;
    const long fallbacksBefore = hugePageFallbacks();
    const long before = minorFaults();
    for (int i = 0; bytes < (std::size_t(4) << 20); ++i) {
        const std::size_t size = sizes[i % 4];
        void *b = std::malloc(size);
        ASSERT_NE(b, nullptr);
        std::memset(b, 0x5a, size);
        blocks.push_back(b);
        bytes += size;
    }
    const long faults = minorFaults() - before;
    // The blocks lie where the heap asked for huge pages; whether the system
    // had them free just then is its own affair.
    const MappingOf mapping = mappingOf(blocks[blocks.size() / 2]);
    ASSERT_TRUE(mapping.found);
    EXPECT_TRUE(mapping.markedForHugePages) << "the new blocks lie outside the part marked for huge pages";
    // Every 2 MB range the blocks reach is one huge page when the system had
    // them all.
    std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
    for (void *b : blocks) {
        lowest = std::min(lowest, reinterpret_cast<std::uintptr_t>(b));
        highest = std::max(highest, reinterpret_cast<std::uintptr_t>(b));
    }
    const long rangesKb = long((highest >> 21) - (lowest >> 21) + 1) * 2048;
    if (faults >= 256 && (hugePageFallbacks() > fallbacksBefore || mapping.anonHugeKb < rangesKb))
        GTEST_SKIP() << "the system was short of huge pages just now (" << faults << " faults, "
                     << mapping.anonHugeKb << " kB on huge pages)";
    // Two or three huge pages and the pages of the list of blocks.
    EXPECT_LT(faults, 256) << "page faults for 4 MB of new heap";

    // The memory is the heap's as ever: freed and made again, also larger.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        std::free(blocks[i]);
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        blocks[i] = std::malloc(sizes[(i + 1) % 4]);
        ASSERT_NE(blocks[i], nullptr);
        std::memset(blocks[i], 0x33, sizes[(i + 1) % 4]);
    }
    void *large = std::malloc(std::size_t(24) << 20);   // beyond the room made ahead
    ASSERT_NE(large, nullptr);
    std::memset(large, 1, std::size_t(24) << 20);
    std::free(large);
    for (void *b : blocks)
        std::free(b);
}
