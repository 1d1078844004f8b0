#include "platform/runtime/blockpool.h"

#include "platform/runtime/blocksahead.h"
#include "platform/runtime/largeblock.h"

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kPoolGranule = 16;
constexpr std::size_t kFirstChunkBytes = 4 * 1024;
constexpr std::size_t kLargestChunkBytes = 4 * 1024 * 1024;
// From this size on a chunk is a large block of its own (huge pages).
constexpr std::size_t kLargeChunkBytes = 2 * 1024 * 1024;

std::size_t poolClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kPoolGranule; }

} // namespace

TBlockPool::TBlockPool(std::size_t maxBytes)
    : m_maxBytes(maxBytes), m_classes((maxBytes + kPoolGranule - 1) / kPoolGranule)
{
}

TBlockPool::~TBlockPool()
{
    for (const Chunk &c : m_chunks) {
        if (c.large)
            freeLargeBlock(c.memory, c.bytes);
        else
            std::free(c.memory);
    }
}

void *TBlockPool::allocate(std::size_t size)
{
    if (!pooled(size))
        return ::operator new(size);
    SizeClass &cls = m_classes[poolClassOf(size)];
    if (FreeBlock *b = cls.freeList) {
        cls.freeList = b->next;
        return b;
    }
    const std::size_t bytes = (poolClassOf(size) + 1) * kPoolGranule;
    if (cls.cursor == nullptr || cls.cursor + bytes > cls.end) {
        const std::size_t chunkBytes = cls.nextChunk ? cls.nextChunk : kFirstChunkBytes;
        const bool large = chunkBytes >= kLargeChunkBytes;
        m_chunks.reserve(m_chunks.size() + 1);
        // The chunks of a pool that keeps growing are made ahead on another core.
        void *memory = !large                            ? std::malloc(chunkBytes)
                       : chunkBytes == kLargestChunkBytes ? takeBlockMadeAhead(chunkBytes)
                                                          : allocateLargeBlock(chunkBytes);
        if (!memory)
            throw std::bad_alloc();
        m_chunks.push_back(Chunk{memory, chunkBytes, large});
        cls.cursor = static_cast<char *>(memory);
        cls.end = cls.cursor + chunkBytes;
        cls.nextChunk = chunkBytes < kLargestChunkBytes ? chunkBytes * 2 : chunkBytes;
    }
    void *p = cls.cursor;
    cls.cursor += bytes;
    return p;
}

std::size_t TBlockPool::chunkBytes() const
{
    std::size_t bytes = 0;
    for (const Chunk &c : m_chunks)
        bytes += c.bytes;
    return bytes;
}

void TBlockPool::release(void *block, std::size_t size)
{
    if (!block)
        return;
    if (!pooled(size)) {
        ::operator delete(block);
        return;
    }
    auto *b = static_cast<FreeBlock *>(block);
    SizeClass &cls = m_classes[poolClassOf(size)];
    b->next = cls.freeList;
    cls.freeList = b;
}
