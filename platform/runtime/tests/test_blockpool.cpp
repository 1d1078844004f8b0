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

// The chunks a pool takes keep in step with the blocks it hands out: a few
// blocks of a few sizes (a start's first rows) take a few pages, not a large
// chunk for each size, and a growing pool never holds much more than twice
// what it handed out.
TEST(BlockPool, ChunksKeepInStepWithTheBlocksHandedOut)
{
    struct Case
    {
        int blocks;      // of each size
        int sizes;       // 100, 200, ... bytes
    };
    const Case cases[] = {{1, 1}, {1, 4}, {3, 4}, {40, 2}, {1000, 1}, {30000, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks of " << c.sizes << " sizes");
        TBlockPool pool(512);
        std::vector<PoolBlock> blocks;
        std::size_t handedOut = 0;
        for (int s = 1; s <= c.sizes; ++s)
            for (int i = 0; i < c.blocks; ++i) {
                const std::size_t size = std::size_t(s) * 100;
                blocks.push_back({static_cast<unsigned char *>(pool.allocate(size)), size});
                handedOut += (size + 15) / 16 * 16;
            }
        // A chunk of at most a page for each size before it has to grow.
        EXPECT_LE(pool.chunkBytes(), 2 * handedOut + std::size_t(c.sizes) * 8192);
        EXPECT_GE(pool.chunkBytes(), handedOut);
        for (const PoolBlock &b : blocks)
            pool.release(b.p, b.size);
    }
}
