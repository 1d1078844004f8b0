// The first or last chunk of an order without index on SQLite, read by
// several connections at once. The engine's sort with LIMIT reads every row
// of the table once; a large table is split into ranges of rowids, each
// range sorted with the same LIMIT on a read-only connection of its own in a
// thread of its own, and the candidates of all ranges are sorted once more on
// the dataset's connection, which gives the chunk exactly as the one
// statement would (its collations and NULLs included).
//
// One snapshot: the dataset's connection holds a read transaction from
// before the ranges are read until the chunk is sorted, so no other program
// can commit meanwhile (rollback journal: a commit waits for every reader).
// Whatever does not fit (a transaction of this connection open, temporary
// objects that the other connections would not see, a table without rowid,
// a lock another program holds, any error) reads the chunk with the one
// statement instead.
#include "platform/db/database.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlitestep.h"
#include "platform/db/statementlog.h"
#include "platform/runtime/scopeguard.h"

#include <QSqlDatabase>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace {

std::atomic<qint64> g_splitMinimum{200000};
constexpr int kMaxSplitParts = 4;

// A statement of one connection run to its end; the first column of every row
// as a whole number. False on any error.
bool stepRowids(sqlite3 *h, const QByteArray &sql, const QList<QVariant> &values, std::vector<qint64> &out)
{
    sqlite3_stmt *st = nullptr;
    const auto finish = onScopeExit([&] { sqlite3_finalize(st); });
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK || !st)
        return false;
    return sqliteRun(st, values, [&](sqlite3_stmt *s) { out.push_back(sqlite3_column_int64(s, 0)); }) == SQLITE_DONE;
}

// A read-only connection to the same files as the dataset's: the main file
// (or an empty database in memory), the attached ones under their names, the
// program's functions and collations. Null when one of them cannot be opened.
sqlite3 *openLikeConnection(const QByteArray &mainFile, const QList<QPair<QByteArray, QByteArray>> &attached)
{
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(mainFile.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return nullptr;
    }
    registerSqliteFunctions(h);
    for (const auto &[schema, file] : attached) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = "ATTACH DATABASE ? AS \"" + QByteArray(schema).replace('"', "\"\"") + '"';
        bool ok = sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK && st
                  && sqlite3_bind_text(st, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        ok = ok && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        if (!ok) {
            sqlite3_close(h);
            return nullptr;
        }
    }
    return h;
}

} // namespace

qint64 TRowCursor::SetSplitSortMinimum(qint64 rows)
{
    return g_splitMinimum.exchange(rows);
}

bool TRowCursor::readEndChunkSplit(bool reversed, int size, int offset, std::vector<KeyEntry> &out)
{
    if (!m_rowid || !m_directPages || !isSqlite(m_db))
        return false;
    const int parts = std::min(QThread::idealThreadCount(), kMaxSplitParts);
    if (parts < 2)
        return false;
    m_db->checkTransactionUsable();
    sqlite3 *h = sqliteHandle(m_db->connection());
    if (!h || !sqlite3_get_autocommit(h))
        return false;
    // A folder without a main table file has an in-memory main database
    // (its table files attached): the other connections get an empty one.
    const char *mainName = sqlite3_db_filename(h, "main");
    const QByteArray mainFile = mainName && *mainName ? QByteArray(mainName) : QByteArray(":memory:");

    // The read transaction that keeps one snapshot for every connection.
    if (sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const auto end = onScopeExit([h] {
        if (!sqlite3_get_autocommit(h))
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    });
    QList<QPair<QByteArray, QByteArray>> attached;
    bool usable = true;
    {
        // Objects in memory would not be there on the other connections.
        std::vector<qint64> inMemory;
        usable = stepRowids(h, mainName && *mainName ? "SELECT COUNT(*) FROM temp.sqlite_master"
                                                     : "SELECT (SELECT COUNT(*) FROM temp.sqlite_master) + COUNT(*) FROM main.sqlite_master",
                            {}, inMemory)
                 && inMemory == std::vector<qint64>{0};
        sqlite3_stmt *st = nullptr;
        const QByteArray list = "PRAGMA database_list";
        usable = usable && sqlite3_prepare_v2(h, list.constData(), int(list.size()), &st, nullptr) == SQLITE_OK && st;
        while (usable && sqlite3_step(st) == SQLITE_ROW) {
            const QByteArray schema(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            const QByteArray file(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
            if (schema == "main" || schema == "temp")
                continue;
            if (file.isEmpty())
                usable = false;     // an attached database in memory
            attached.append({schema, file});
        }
        sqlite3_finalize(st);
    }
    if (!usable)
        return false;

    // The span of rowids: the ranges split it evenly (a table's rowids are
    // mostly dense).
    QList<Variant> params;
    const QString where = whereClause(params);
    const QString rowid = m_qual + QLatin1String(".rowid");
    const QString from = QLatin1String(" FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias;
    qint64 low = 0, high = 0;
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = (QLatin1String("SELECT MIN(") + rowid + QLatin1String("), MAX(") + rowid + QLatin1String(")") + from).toUtf8();
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK || !st)
            return false;
        const bool row = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL;
        if (row) {
            low = sqlite3_column_int64(st, 0);
            high = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
        if (!row)
            return false;
    }
    if (high - low < g_splitMinimum.load() || high - low < parts)
        return false;

    // Each range sorted with the chunk's limit; the dataset's connection
    // takes the first range itself.
    const QString glue = where.isEmpty() ? QStringLiteral(" WHERE ") : where + QLatin1String(" AND ");
    const QString limit = limitClause(size + offset, 0);
    const QList<QVariant> values = driverValues(params);
    QList<QByteArray> sqls;
    const qint64 step = (high - low) / parts + 1;
    for (int i = 0; i < parts; ++i) {
        const qint64 a = low + i * step, b = std::min(high, a + step - 1);
        const QString sql = QLatin1String("SELECT ") + rowid + from + glue + rowid + QLatin1String(" BETWEEN ")
                            + QString::number(a) + QLatin1String(" AND ") + QString::number(b) + orderByClause(reversed) + limit;
        NoteStatement(m_db, sql);
        sqls << sql.toUtf8();
    }
    std::vector<std::vector<qint64>> found(parts);
    std::vector<char> ok(parts, 0);
    std::vector<std::thread> threads;
    for (int i = 1; i < parts; ++i)
        threads.emplace_back([&, i] {
            sqlite3 *w = openLikeConnection(mainFile, attached);
            const auto close = onScopeExit([w] { sqlite3_close(w); });
            ok[i] = w && stepRowids(w, sqls[i], values, found[i]);
        });
    ok[0] = stepRowids(h, sqls[0], values, found[0]);
    for (std::thread &t : threads)
        t.join();
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return false;

    // The candidates of every range in the order of the one statement.
    QStringList candidates;
    for (const auto &ids : found)
        for (qint64 id : ids)
            candidates << QString::number(id);
    if (candidates.isEmpty())
        return true;      // the result is empty
    QList<Variant> keyParams;
    bool hasWhere = false;
    const QString select = keySelect(keyParams, &hasWhere);
    readKeys(select + (hasWhere ? QLatin1String(" AND ") : QLatin1String(" WHERE ")) + rowid + QLatin1String(" IN (")
                 + candidates.join(QLatin1Char(',')) + QLatin1Char(')') + orderByClause(reversed) + limitClause(size, offset),
             keyParams, out);
    return true;
}
