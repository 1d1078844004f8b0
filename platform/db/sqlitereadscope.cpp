#include "platform/db/sqlitereadscope.h"
#include "platform/db/statementlog.h"

#include <QString>

#include <atomic>
#include <sqlite3.h>

namespace {

std::atomic<quint64> g_transactionsEnded{0};
std::atomic<quint64> g_rollbacks{0};

int noteCommit(void *)
{
    g_transactionsEnded.fetch_add(1, std::memory_order_relaxed);
    return 0;   // the commit goes on
}

void noteRollback(void *)
{
    g_transactionsEnded.fetch_add(1, std::memory_order_relaxed);
    g_rollbacks.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

TSqliteReadScope::TSqliteReadScope(sqlite3 *h, const TDatabase *db) : m_db(db)
{
    // A deferred BEGIN takes no lock itself: the first read takes it.
    if (h && sqlite3_get_autocommit(h) && sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_handle = h;
        NoteStatement(m_db, QStringLiteral("BEGIN"));
    }
}

TSqliteReadScope::~TSqliteReadScope()
{
    if (!m_handle || sqlite3_get_autocommit(m_handle))
        return;   // none begun, or the engine ended it already
    NoteStatement(m_db, QStringLiteral("COMMIT"));
    // Nothing was written: the commit only lets go of the locks. Should it
    // fail, the rollback does the same.
    if (sqlite3_exec(m_handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

void countSqliteTransactions(sqlite3 *h)
{
    if (!h)
        return;
    sqlite3_commit_hook(h, noteCommit, nullptr);
    sqlite3_rollback_hook(h, noteRollback, nullptr);
}

quint64 sqliteTransactionsEnded() { return g_transactionsEnded.load(std::memory_order_relaxed); }

quint64 sqliteRollbacks() { return g_rollbacks.load(std::memory_order_relaxed); }
