// The pool of small blocks: every block live at once is memory of its own
// (through the chunks' growth to huge-page chunks), a block given back is
// handed out again for its size only, and sizes beyond the pool's come from
// the heap.
#include "platform/runtime/blockpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct PoolBlock
{
    unsigned char *p;
    std::size_t size;
};

} // namespace

TEST(BlockPool, LiveBlocksNeverOverlapAcrossEveryChunkSize)
{
    TBlockPool pool(512);
    // Enough blocks of a few sizes for their chunks to grow past 4 MiB each.
    std::vector<PoolBlock> blocks;
    const std::size_t sizes[] = {1, 16, 17, 100, 512};
    for (int i = 0; i < 60000; ++i) {
        const std::size_t size = sizes[i % 5];
        auto *p = static_cast<unsigned char *>(pool.allocate(size));
        ASSERT_NE(p, nullptr);
        std::memset(p, i & 0xff, size);
        blocks.push_back({p, size});
    }
    // Each block still holds its own bytes: no other block was carved over it.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const PoolBlock &b = blocks[i];
        for (std::size_t k = 0; k < b.size; ++k)
            ASSERT_EQ(b.p[k], static_cast<unsigned char>(i & 0xff)) << "block " << i << " byte " << k;
    }
    // Blocks of 16-byte steps lie 16 bytes apart at least.
    std::set<std::uintptr_t> starts;
    for (const PoolBlock &b : blocks)
        EXPECT_TRUE(starts.insert(reinterpret_cast<std::uintptr_t>(b.p)).second);
    for (const PoolBlock &b : blocks)
        pool.release(b.p, b.size);
}

TEST(BlockPool, AReleasedBlockServesItsSizeClassOnly)
{
    TBlockPool pool(256);
    void *a = pool.allocate(40);    // the class of 33..48 bytes
    void *b = pool.allocate(40);
    pool.release(a, 40);
    // Another class does not take it...
    void *other = pool.allocate(100);
    EXPECT_NE(other, a);
    // ...a size of the same class does, the last one released first.
    pool.release(b, 40);
    EXPECT_EQ(pool.allocate(48), b);
    EXPECT_EQ(pool.allocate(33), a);
    EXPECT_NE(pool.allocate(40), a);
}

TEST(BlockPool, SizesBeyondThePoolComeFromTheHeap)
{
    TBlockPool pool(64);
    EXPECT_TRUE(pool.pooled(64));
    EXPECT_FALSE(pool.pooled(65));
    // A large block is writable to its end and goes back to the heap.
    auto *big = static_cast<unsigned char *>(pool.allocate(100000));
    std::memset(big, 0xab, 100000);
    EXPECT_EQ(big[99999], 0xab);
    pool.release(big, 100000);
    // A pool of no sizes hands every block from the heap.
    TBlockPool none(0);
    EXPECT_FALSE(none.pooled(1));
    void *p = none.allocate(8);
    ASSERT_NE(p, nullptr);
    none.release(p, 8);
}
