#include "platform/db/sqlitereadahead.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace {

// A block of 64 pages of 4 KiB; a read up to four such pages past where the
// last one ended still counts as going onward (a block then holds at least
// every fourth page SQLite wants, and one large read copies them faster than
// a small read each).
constexpr qint64 kBlockBytes = 256 * 1024;
constexpr qint64 kOnwardGap = 16 * 1024;

std::atomic<qint64> g_blocksRead{0};

// The header words a commit changes: the change counter, the page count and
// the free list's first page and length.
constexpr qint64 kStampAt = 24;
constexpr int kStampBytes = 16;

} // namespace

struct TReadAheadBlock
{
    std::unique_ptr<char[]> bytes{new char[size_t(kBlockBytes)]};
    qint64 at = 0;     // where in the file the block starts
    qint64 size = 0;   // how much of the file it holds, 0 when nothing
    qint64 lastEnd = -1;   // where the last read ended
    bool locked = false;   // a shared lock (or more) is held, with stamp read under it
    bool wal = false;      // the file uses shared memory: blocks last one lock only
    char stamp[kStampBytes] = {};        // the header words under the lock held
    char blockStamp[kStampBytes] = {};   // those under which the block was read
};

void TReadAheadBlockFree::operator()(TReadAheadBlock *block) const
{
    delete block;
}

TReadAheadBlockPtr sqliteReadAheadBlock()
{
    return TReadAheadBlockPtr(new TReadAheadBlock);
}

int sqliteReadAheadRead(TReadAheadBlock &block, sqlite3_file *file, void *out, int n, qint64 at)
{
    const auto fromBlock = [&] {
        std::memcpy(out, block.bytes.get() + (at - block.at), size_t(n));
        block.lastEnd = at + n;
        return SQLITE_OK;
    };
    if (!block.locked)
        return file->pMethods->xRead(file, out, n, at);
    if (n > 0 && at >= block.at && at + n <= block.at + block.size)
        return fromBlock();
    const bool onward = block.lastEnd >= 0 && at >= block.lastEnd && at <= block.lastEnd + kOnwardGap;
    block.lastEnd = at + n;
    if (onward && n > 0 && n <= kBlockBytes) {
        sqlite3_int64 fileSize = 0;
        if (file->pMethods->xFileSize(file, &fileSize) == SQLITE_OK) {
            const qint64 length = std::min<qint64>(kBlockBytes, fileSize - at);
            if (length >= n) {
                block.size = 0;
                if (file->pMethods->xRead(file, block.bytes.get(), int(length), at) == SQLITE_OK) {
                    block.at = at;
                    block.size = length;
                    std::memcpy(block.blockStamp, block.stamp, sizeof block.stamp);
                    ++g_blocksRead;
                    return fromBlock();
                }
            }
        }
    }
    return file->pMethods->xRead(file, out, n, at);
}

qint64 sqliteReadAheadBlocksRead()
{
    return g_blocksRead;
}

void sqliteReadAheadDrop(TReadAheadBlock &block)
{
    block.size = 0;
}

void sqliteReadAheadLocked(TReadAheadBlock &block, sqlite3_file *file, int level)
{
    if (level != SQLITE_LOCK_SHARED || block.wal) {
        // A lock for writing: what the block holds is about to change.
        block.size = 0;
        return;
    }
    if (block.locked)
        return;
    // The header words as they are now; a read that fails, or finds a file
    // too short for a header, keeps no block.
    char now[kStampBytes];
    sqlite3_int64 fileSize = 0;
    const bool read = file->pMethods->xFileSize(file, &fileSize) == SQLITE_OK && fileSize >= kStampAt + kStampBytes
                      && file->pMethods->xRead(file, now, kStampBytes, kStampAt) == SQLITE_OK;
    if (!read) {
        block.size = 0;
        return;
    }
    if (std::memcmp(now, block.blockStamp, sizeof now) != 0)
        block.size = 0;
    std::memcpy(block.stamp, now, sizeof now);
    block.locked = true;
}

void sqliteReadAheadUnlocked(TReadAheadBlock &block, int level)
{
    if (block.wal)
        block.size = 0;
    if (level == SQLITE_LOCK_NONE)
        block.locked = false;
}

void sqliteReadAheadSharedMemory(TReadAheadBlock &block)
{
    block.wal = true;
    block.size = 0;
}

TSqliteReadAhead::TSqliteReadAhead(sqlite3 *handle, bool on, const QByteArray &schema) : m_schema(schema)
{
    int value = 1;
    if (on && handle && sqlite3_file_control(handle, schema.constData(), kSqliteReadAheadControl, &value) == SQLITE_OK)
        m_handle = handle;
}

TSqliteReadAhead::~TSqliteReadAhead()
{
    int value = 0;
    if (m_handle)
        sqlite3_file_control(m_handle, m_schema.constData(), kSqliteReadAheadControl, &value);
}
