#include "platform/db/sqlitereadhold.h"
#include "platform/db/sqlitereadscope.h"
#include "platform/db/statementlog.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <vector>

namespace {

qint64 holdClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The holds with a transaction open (all on the application's thread).
std::vector<TSqliteReadHold *> &openHolds()
{
    static std::vector<TSqliteReadHold *> holds;
    return holds;
}

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

TSqliteReadHold::TSqliteReadHold(const TDatabase *db) : m_db(db) {}

TSqliteReadHold::~TSqliteReadHold() { connectionClosing(); }

void TSqliteReadHold::connectionClosing()
{
    end(true);
    forgetStatements();
}

void TSqliteReadHold::forgetStatements()
{
    sqlite3_finalize(std::exchange(m_begin, nullptr));
    sqlite3_finalize(std::exchange(m_commit, nullptr));
    m_prepared = nullptr;
}

bool TSqliteReadHold::prepareKept(sqlite3 *h, sqlite3_stmt *&statement, const char *sql)
{
    // Parsed once per connection: a burst of keys begins one and ends one.
    if (m_prepared != h) {
        forgetStatements();
        m_prepared = h;
    }
    if (!statement && sqlite3_prepare_v3(h, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(std::exchange(statement, nullptr));
        return false;
    }
    return true;
}

bool TSqliteReadHold::runKept(sqlite3 *h, sqlite3_stmt *&statement, const char *sql)
{
    if (!prepareKept(h, statement, sql))
        return false;
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

bool TSqliteReadHold::hold(sqlite3 *h, qint64 maxAgeMs, qint64 idleMs)
{
    const qint64 now = holdClockMs();
    if (m_handle && (m_handle != h || now - m_since >= maxAgeMs || sqliteTransactionsEnded() != m_commits))
        end(true);
    if (!m_handle) {
        if (!h || !onApplicationThread() || !sqlite3_get_autocommit(h))
            return false;
        // A deferred BEGIN takes no lock itself: the search's first read does.
        if (!runKept(h, m_begin, "BEGIN"))
            return false;
        NoteStatement(m_db, QStringLiteral("BEGIN"));
        m_handle = h;
        m_since = now;
        m_commits = sqliteTransactionsEnded();
        openHolds().push_back(this);
        makeTimer();
    }
    // Ends when the user stops typing, or when it grows too old.
    m_timer->start(int(std::clamp<qint64>(std::min(idleMs, m_since + maxAgeMs - now), 0, maxAgeMs)));
    return true;
}

void TSqliteReadHold::makeTimer()
{
    if (m_timer)
        return;
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { end(); });
}

void TSqliteReadHold::prepare(sqlite3 *h)
{
    if (!h || !onApplicationThread() || (m_handle && m_handle != h))
        return;
    makeTimer();
    prepareKept(h, m_begin, "BEGIN");
    prepareKept(h, m_commit, "COMMIT");
}

void TSqliteReadHold::end(bool force)
{
    if (!m_handle || (m_searching > 0 && !force))
        return;
    sqlite3 *h = std::exchange(m_handle, nullptr);
    std::erase(openHolds(), this);
    if (m_timer)
        m_timer->stop();
    if (sqlite3_get_autocommit(h))
        return;   // the engine ended it already
    NoteStatement(m_db, QStringLiteral("COMMIT"));
    // Nothing was written in it: the commit only lets go of the locks.
    // Should it fail, the rollback does the same.
    if (!runKept(h, m_commit, "COMMIT"))
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
}

void endSqliteReadHolds()
{
    if (!onApplicationThread())
        return;
    // Not one a search is reading in: it may be that search's own connection
    // that waits, and its busy handler must leave that connection alone.
    const std::vector<TSqliteReadHold *> holds = openHolds();
    for (TSqliteReadHold *hold : holds)
        hold->end();
}
