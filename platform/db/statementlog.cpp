#include "platform/db/statementlog.h"

#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

std::mutex g_logsMutex;
std::vector<TStatementLog *> g_logs;
std::atomic<int> g_logCount{0};
thread_local qint64 t_prepared = 0;

} // namespace

TStatementLog::TStatementLog(const TDatabase *database) : m_database(database)
{
    const std::lock_guard lock(g_logsMutex);
    g_logs.push_back(this);
    ++g_logCount;
}

TStatementLog::~TStatementLog()
{
    const std::lock_guard lock(g_logsMutex);
    std::erase(g_logs, this);
    --g_logCount;
}

QStringList TStatementLog::statements() const
{
    const std::lock_guard lock(g_logsMutex);
    return m_statements;
}

int TStatementLog::count() const
{
    const std::lock_guard lock(g_logsMutex);
    return int(m_statements.size());
}

void TStatementLog::clear()
{
    const std::lock_guard lock(g_logsMutex);
    m_statements.clear();
}

void NoteStatement(const TDatabase *database, const QString &sql)
{
    static const bool trace = qEnvironmentVariableIntValue("QV_TRACE_STATEMENTS") != 0;
    if (trace)
        std::fprintf(stderr, "[statement %p] %s\n", static_cast<const void *>(database), qPrintable(sql.left(300)));
    if (g_logCount.load(std::memory_order_relaxed) == 0)
        return;
    const std::lock_guard lock(g_logsMutex);
    for (TStatementLog *log : g_logs)
        if (!log->m_database || log->m_database == database)
            log->m_statements << sql;
}

qint64 PreparedStatementCount() { return t_prepared; }

void NotePrepared() { ++t_prepared; }
