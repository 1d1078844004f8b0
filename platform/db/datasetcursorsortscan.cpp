// The scan SQLite runs for an order without index (the first and last chunk
// with a limit, the list of every identity): the table's file read ahead,
// and for a chunk a bound on the first order value that lets most rows pass
// the engine's sort untouched.
#include "platform/db/database.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/sqlitefuncs.h"

#include <sqlite3.h>

namespace {

// A chunk's bound comes from a sample this many times the rows it keeps,
// taken where the table spans at least this many times the sample's rowids,
// in this many runs of rowids spread over the table.
constexpr qint64 kSampleFactor = 32;
constexpr qint64 kSampleShare = 16;
constexpr qint64 kSampleRuns = 16;

} // namespace

TSqliteReadAhead TRowCursor::sortScanReadAhead()
{
    // The scan reads every page of the table in the order of the file, for
    // a first chunk as much as for the list: a system call a page costs
    // about as much as the engine's own work on the rows.
    const bool on = m_sortScansFile && isSqlite(m_db);
    return TSqliteReadAhead(on ? sqliteHandle(m_db->connection()) : nullptr, on, on ? tableSchema().toUtf8() : QByteArray());
}

QString TRowCursor::sortScanBound(bool reversed, int rows, QList<Variant> &params)
{
    // The engine's sort with a limit compares every row with the last one
    // it keeps. Any rows of the result give a bound: the first order value
    // of the rows-th of them, in the order read, is reached by at least
    // rows rows, so every row the chunk keeps lies within it. A sample of
    // runs of rowids spread over the table (each a seek) finds one that
    // only a small share of the rows passes; the rest are dropped by one
    // comparison. The caller runs the sample and the chunk in one read
    // transaction, so that the rows the bound counts on are still there.
    if (!m_sortScansFile || !m_rowid || rows <= 0 || m_parts.orderItems.isEmpty() || !isSqlite(m_db))
        return {};
    const QString idCol = m_qual + QLatin1Char('.') + m_idColumns[0];
    qint64 low = 0, high = -1;
    const QString &id = m_idColumns[0];
    const bool spanRead = stepDirect(QStringLiteral("SELECT (SELECT MIN(%1) FROM %2), (SELECT MAX(%1) FROM %2)").arg(id, m_parts.tableRef),
                                     {}, [&](sqlite3_stmt *st) {
                                         low = sqlite3_column_int64(st, 0);
                                         high = sqlite3_column_int64(st, 1);
                                     });
    const qint64 sample = kSampleFactor * rows;
    if (!spanRead || high - low + 1 < kSampleShare * sample)
        return {};
    const qint64 run = sample / kSampleRuns, step = (high - low + 1) / kSampleRuns;
    QStringList runs;
    for (qint64 i = 0; i < kSampleRuns; ++i) {
        const qint64 from = low + i * step;
        runs << QStringLiteral("%1 BETWEEN %2 AND %3").arg(idCol).arg(from).arg(from + run - 1);
    }
    QList<Variant> sp;
    const QString where = whereClause(sp);
    const QString first = QLatin1Char('(') + m_parts.orderItems[0] + QLatin1Char(')');
    bool found = false;
    Variant bound;
    const bool read = stepDirect(QLatin1String("SELECT ") + first + QLatin1String(" FROM ") + m_parts.tableRef
                                     + QLatin1Char(' ') + m_parts.alias
                                     + (where.isEmpty() ? QLatin1String(" WHERE (") : where + QLatin1String(" AND ("))
                                     + runs.join(QLatin1String(" OR ")) + QLatin1Char(')') + orderByClause(reversed)
                                     + limitClause(1, rows - 1),
                                 sp, [&](sqlite3_stmt *st) {
                                     found = true;
                                     bound = directValue(st, 0);
                                 });
    if (!read || !found)
        return {};
    // NULL comes first in ascending order and last in descending order.
    const bool descending = m_parts.orderDesc.value(0) != reversed;
    if (bound.isEmptyOrNull())
        return descending ? QString() : first + QLatin1String(" IS NULL");
    params << bound;
    return descending ? first + QLatin1String(" >= ?") : QStringLiteral("(%1 IS NULL OR %1 <= ?)").arg(first);
}
