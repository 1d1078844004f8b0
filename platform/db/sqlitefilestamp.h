#pragma once
// The change stamp in an SQLite table file's header, read without a lock.
//
// Every commit to a table file in a rollback journal mode writes the file's
// change counter (header bytes 24-27) with its first page; the engine itself
// compares these 16 header bytes (change counter, page count and free-list
// fields) when it takes the shared lock, to tell whether its page cache is
// still good. A reader that kept what it read in a transaction, with the
// stamp read in that same transaction, can compare the stamp again later
// without the lock cycle (about ten system calls): one read of the header
// through the connection's own file handle. The same stamp means that no
// commit has been made since (one under way has not yet written its first
// page, so what was kept is still the table as committed); another stamp,
// or none, sends the reader to the engine under its lock.
//
// In WAL mode a commit does not touch the header: there the stamp says
// nothing and sqliteFileStamp gives nothing.
#include <QByteArray>

struct sqlite3;

// The 16 stamp bytes of the table file of schema ("main" or an attached
// name) on connection h; empty for a database without a file of its own (in
// memory, temporary), in WAL mode, or when the header cannot be read.
QByteArray sqliteFileStamp(sqlite3 *h, const QByteArray &schema);
