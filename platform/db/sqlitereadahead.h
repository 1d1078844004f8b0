#pragma once
// Reading a table file onward in blocks. SQLite reads its file a page at a
// time, a system call each; a statement that steps through many rows in the
// order of the file (the file names of a hundred thousand selected documents
// of a million, one row of every few pages) spends most of its time in those
// calls. While a TSqliteReadAhead lives, the main database file of its
// connection is read in blocks of many pages where SQLite's reads go onward,
// and the pages asked for next come from the block; reads elsewhere go to the
// file as before.
//
// A block is used only within the read transaction it was read in, which keeps
// the pages SQLite reads from the file as they are: every lock call of the
// connection on the file or its shared memory, every write, truncation or
// other file control drops the block (the program's file layer beneath SQLite,
// platform/db/sqlitecloseguard.h, calls sqliteReadAheadDrop).
#include <QtGlobal>
#include <memory>

struct sqlite3;
struct sqlite3_file;

class TSqliteReadAhead
{
public:
    // Nothing when on is false or the connection's file is not under the
    // program's file layer.
    TSqliteReadAhead(sqlite3 *handle, bool on);
    ~TSqliteReadAhead();
    TSqliteReadAhead(const TSqliteReadAhead &) = delete;
    TSqliteReadAhead &operator=(const TSqliteReadAhead &) = delete;

private:
    sqlite3 *m_handle = nullptr;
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
// How many blocks the program has read so far.
qint64 sqliteReadAheadBlocksRead();
