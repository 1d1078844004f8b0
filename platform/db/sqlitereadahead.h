#pragma once
// Reading a table file onward in blocks. SQLite reads its file a page at a
// time, a system call each; a statement that steps through many rows in the
// order of the file (the file names of a hundred thousand selected documents
// of a million, one row of every few pages) spends most of its time in those
// calls. While a TSqliteReadAhead lives, one database file of its connection
// (the main one unless another schema is named) is read in blocks of many
// pages where SQLite's reads go onward, and the pages asked for next come
// from the block; reads elsewhere go to the file as before. A statement that
// reads a whole table in the order of its file (the sort of a result by a
// column without index) spends half its time in those calls otherwise.
//
// A block holds the pages as the file had them under the lock it was read
// in. In a rollback journal every commit changes the file's change counter,
// and a journal rolled back puts every page back as it was, the counter
// with them: so a block outlives the read transaction it was read in (a walk
// of many statements, each taking the lock anew, goes on in the block read
// for the one before) while the counter and the header words beside it
// (the page count, the free list) are the same when the next shared lock is
// taken. A write, truncation or other file control of the connection and a
// lock for writing drop the block; a file in WAL mode, whose pages change
// without the counter, drops it at every lock call as well (the program's
// file layer beneath SQLite, platform/db/sqlitecloseguard.h, calls the
// functions below). Reads without a shared lock never use a block.
#include <QByteArray>
#include <QtGlobal>
#include <memory>

struct sqlite3;
struct sqlite3_file;

class TSqliteReadAhead
{
public:
    // Nothing when on is false or the file is not under the program's file
    // layer. schema: the name of the file's database on the connection
    // ("main", or an attached one).
    TSqliteReadAhead(sqlite3 *handle, bool on, const QByteArray &schema = QByteArrayLiteral("main"));
    ~TSqliteReadAhead();
    TSqliteReadAhead(const TSqliteReadAhead &) = delete;
    TSqliteReadAhead &operator=(const TSqliteReadAhead &) = delete;

private:
    sqlite3 *m_handle = nullptr;
    QByteArray m_schema;
};

// For the file layer: the block of one open file, made when reading ahead is
// switched on for it.
struct TReadAheadBlock;
struct TReadAheadBlockFree
{
    void operator()(TReadAheadBlock *block) const;
};
using TReadAheadBlockPtr = std::unique_ptr<TReadAheadBlock, TReadAheadBlockFree>;

// The file control that switches reading ahead on (an int of 1) or off (0).
constexpr int kSqliteReadAheadControl = 0x51560001;
TReadAheadBlockPtr sqliteReadAheadBlock();
// A read of n bytes at at of the file beneath, through the block.
int sqliteReadAheadRead(TReadAheadBlock &block, sqlite3_file *file, void *out, int n, qint64 at);
// Forgets what the block holds.
void sqliteReadAheadDrop(TReadAheadBlock &block);
// A lock call on the file beneath that succeeded: level SQLite's lock level
// asked for (SQLITE_LOCK_...). A shared lock compares the file's header
// words with those under which the block was read.
void sqliteReadAheadLocked(TReadAheadBlock &block, sqlite3_file *file, int level);
// An unlock call: level the lock level left.
void sqliteReadAheadUnlocked(TReadAheadBlock &block, int level);
// The file uses shared memory (WAL mode): the block lives only from one lock
// call to the next.
void sqliteReadAheadSharedMemory(TReadAheadBlock &block);
// How many blocks the program has read so far.
qint64 sqliteReadAheadBlocksRead();
