#pragma once
// TBlockPool: small blocks of memory (a tree node, a row's packed cells) by
// the million, carved from chunks that grow with the pool: the first chunk
// of a size is 4 KiB (a pool used for a few blocks of a few sizes, as at a
// start, takes a few pages), each next one twice the one before, up to 4 MiB, and
// chunks from 2 MiB on come from allocateLargeBlock (huge pages where the
// system offers them). So a million blocks cost a few dozen chunks and the
// system maps their memory a huge page at a time instead of faulting in
// every 4 KB page on its own; the chunks of 4 MiB are made ahead, their
// pages mapped on another core (blocksahead.h). Blocks go back to a free list of their size;
// chunks are kept for the pool's lifetime. A pool is used from one thread
// only. Sizes are rounded up to 16 bytes; a size above the pool's largest
// comes from the heap and goes back there.
#include <cstddef>
#include <vector>

class TBlockPool
{
public:
    // maxBytes: the largest size pooled (a multiple of 16).
    explicit TBlockPool(std::size_t maxBytes);
    ~TBlockPool();
    TBlockPool(const TBlockPool &) = delete;
    TBlockPool &operator=(const TBlockPool &) = delete;

    // Never null (throws std::bad_alloc); size 0 counts as 1.
    void *allocate(std::size_t size);
    // A block of allocate with the size it was asked with.
    void release(void *block, std::size_t size);
    // Whether a block of this size comes from the chunks (else the heap).
    bool pooled(std::size_t size) const { return m_maxBytes > 0 && size <= m_maxBytes; }
    // The bytes of all chunks taken so far (blocks handed out or not).
    std::size_t chunkBytes() const;

private:
    struct FreeBlock
    {
        FreeBlock *next;
    };
    struct SizeClass
    {
        FreeBlock *freeList = nullptr;
        char *cursor = nullptr;
        char *end = nullptr;
        std::size_t nextChunk = 0;   // bytes of the next chunk
    };
    struct Chunk
    {
        void *memory;
        std::size_t bytes;
        bool large;
    };
    std::size_t m_maxBytes;
    std::vector<SizeClass> m_classes;
    std::vector<Chunk> m_chunks;
};
