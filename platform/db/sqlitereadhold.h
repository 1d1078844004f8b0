#pragma once
// A read transaction kept open across the searches of a burst of keystrokes.
//
// Each read transaction of a table file takes its shared lock and lets go of
// it again, with a look at the hot journal, the write-ahead log and the file's
// change counter: about ten system calls, which cost more than the seek of an
// incremental search itself. TSqliteReadHold keeps the transaction a search
// began open for the next keys, so that their searches take no lock. It is
// never held for long, nor where it would be in the way:
//   - at most maxAgeMs after it began (the snapshot is no older than the
//     moment the searches trust their last look at the file), and no longer
//     than idleMs after the last search (the user stopped typing): another
//     program's commit waits for it no longer than that;
//   - TDatabase ends it before any other statement runs on the connection
//     (connection() and checkTransactionUsable()), before a transaction of
//     the program begins and before the connection closes, so a write of this
//     program never runs inside it;
//   - a connection of this program that waits for a lock ends the holds of
//     its thread first (endSqliteReadHolds, from the busy handler), but for
//     one a search is reading in;
//   - when a commit of this program ended since it began (sqliteTransactionsEnded).
// It is only held on the application's thread, whose event loop ends it.
#include <QtGlobal>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class QTimer;
class TDatabase;

class TSqliteReadHold
{
public:
    explicit TSqliteReadHold(const TDatabase *db);
    ~TSqliteReadHold();
    TSqliteReadHold(const TSqliteReadHold &) = delete;
    TSqliteReadHold &operator=(const TSqliteReadHold &) = delete;

    // Keeps a read transaction open on h from now on: begins one where none
    // is held and h is in autocommit mode (one older than maxAgeMs, or held
    // across a commit of this program, is ended and begun anew). True when
    // one is held afterwards.
    bool hold(sqlite3 *h, qint64 maxAgeMs, qint64 idleMs);
    // Readies a hold on h while nobody types: its statements prepared and
    // its clock made, so that the first key of a burst only begins it.
    void prepare(sqlite3 *h);
    // Ends the transaction held (nothing while a search runs in it, unless
    // forced).
    void end(bool force = false);
    bool held() const { return m_handle != nullptr; }
    // Ends the transaction held and lets go of the statements kept for the
    // connection (BEGIN and COMMIT stay prepared between bursts): before
    // it closes.
    void connectionClosing();
    // When the held transaction began (steady clock, ms): the moment its
    // snapshot of the file shows.
    qint64 since() const { return m_since; }

    // While one lives, end() without force does nothing: the statements of
    // the search run in the transaction held.
    class Searching
    {
    public:
        explicit Searching(TSqliteReadHold &hold) : m_hold(hold) { ++m_hold.m_searching; }
        ~Searching() { --m_hold.m_searching; }
        Searching(const Searching &) = delete;
        Searching &operator=(const Searching &) = delete;

    private:
        TSqliteReadHold &m_hold;
    };

private:
    // Runs the kept statement (prepared from sql on h the first time);
    // true when it ran to its end.
    bool runKept(sqlite3 *h, sqlite3_stmt *&statement, const char *sql);
    bool prepareKept(sqlite3 *h, sqlite3_stmt *&statement, const char *sql);
    void forgetStatements();
    void makeTimer();

    const TDatabase *m_db = nullptr;
    sqlite3 *m_handle = nullptr;
    qint64 m_since = 0;
    quint64 m_commits = 0;   // sqliteTransactionsEnded() when it began
    int m_searching = 0;
    sqlite3 *m_prepared = nullptr;   // the connection of the kept statements
    sqlite3_stmt *m_begin = nullptr;
    sqlite3_stmt *m_commit = nullptr;
    std::unique_ptr<QTimer> m_timer;
};

// Ends every transaction held on the calling thread but for those a search
// is reading in.
void endSqliteReadHolds();
