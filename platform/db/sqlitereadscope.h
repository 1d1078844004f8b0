#pragma once
// Reading an SQLite connection in short bursts.
//
// Every statement run outside a transaction takes the shared lock of each
// table file it reads and lets go of it at its end, each time with a look at
// the file's journal and change counter: on some machines that costs more
// than the statement itself. TSqliteReadScope makes the statements run while
// it lives one read transaction, which takes each lock once. It begins one
// only where the connection is in autocommit mode (inside a transaction of
// the program the statements run in that one) and ends it with the scope: it
// is meant for the few reads of one step (a staleness check and the search
// after it), never for a write, so no commit of this or another program waits
// for it longer than for one statement of ours.
//
// sqliteTransactionsEnded() counts the commits and rollbacks of every
// connection of the program that countSqliteTransactions was given (TDatabase
// gives it each one it opens): what a connection read before may be stale
// when the count moved, whichever connection wrote.
#include <QtGlobal>

struct sqlite3;
class TDatabase;

class TSqliteReadScope
{
public:
    // h null: nothing is begun. db: the database whose statement log
    // (statementlog.h) notes the BEGIN and COMMIT of a transaction begun.
    explicit TSqliteReadScope(sqlite3 *h, const TDatabase *db = nullptr);
    ~TSqliteReadScope();
    TSqliteReadScope(const TSqliteReadScope &) = delete;
    TSqliteReadScope &operator=(const TSqliteReadScope &) = delete;

    // Whether this scope began the transaction it ends.
    bool owns() const { return m_handle != nullptr; }

private:
    sqlite3 *m_handle = nullptr;
    const TDatabase *m_db = nullptr;
};

// Counts the commits and rollbacks of the connection from now on (replaces
// its commit and rollback hooks).
void countSqliteTransactions(sqlite3 *h);
// Commits and rollbacks counted so far, of every connection.
quint64 sqliteTransactionsEnded();
// The rollbacks among them.
quint64 sqliteRollbacks();
