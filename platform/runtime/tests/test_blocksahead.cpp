// Large blocks made ahead: a block taken once the next ones are ready has
// every page mapped before its taker writes to it, each is zero-filled memory
// of its own, and a block of another size is made when asked for.
#include "platform/runtime/blocksahead.h"
#include "platform/runtime/largeblock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kAheadBytes = 4 * 1024 * 1024;   // the block pool's largest chunk

// The pages of the block the system has mapped.
std::size_t mappedPages(void *block, std::size_t bytes)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (mincore(block, bytes, resident.data()) != 0)
        return 0;
    std::size_t n = 0;
    for (unsigned char r : resident)
        n += r & 1;
    return n;
}

bool waitReady(std::size_t bytes, int blocks)
{
    for (int i = 0; i < 1000 && blocksMadeAhead(bytes) < blocks; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return blocksMadeAhead(bytes) >= blocks;
}

} // namespace

TEST(BlocksAhead, ATakenBlockHasItsPagesMappedAndEachIsZeroFilledMemoryOfItsOwn)
{
    const std::size_t pages = kAheadBytes / std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<void *> taken{takeBlockMadeAhead(kAheadBytes)};
    ASSERT_NE(taken[0], nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitReady(kAheadBytes, 2)) << "the next blocks are made ahead";
        void *block = takeBlockMadeAhead(kAheadBytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(mappedPages(block, kAheadBytes), pages) << "every page mapped before the first write";
        const auto *bytes = static_cast<const unsigned char *>(block);
        EXPECT_TRUE(bytes[0] == 0 && std::memcmp(bytes, bytes + 1, kAheadBytes - 1) == 0) << "zero-filled";
        taken.push_back(block);
    }
    EXPECT_EQ(std::set<void *>(taken.begin(), taken.end()).size(), taken.size());
    for (std::size_t i = 0; i < taken.size(); ++i)
        std::memset(taken[i], int(i + 1), kAheadBytes);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const auto *bytes = static_cast<const unsigned char *>(taken[i]);
        EXPECT_TRUE(bytes[0] == i + 1 && std::memcmp(bytes, bytes + 1, kAheadBytes - 1) == 0) << "block " << i;
    }

    // Another size is made when asked for, and nothing of it ahead.
    void *other = takeBlockMadeAhead(2 * kAheadBytes);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(mappedPages(other, 2 * kAheadBytes), 0u);
    EXPECT_EQ(blocksMadeAhead(2 * kAheadBytes), 0);
    freeLargeBlock(other, 2 * kAheadBytes);
    for (void *block : taken)
        freeLargeBlock(block, kAheadBytes);
}
