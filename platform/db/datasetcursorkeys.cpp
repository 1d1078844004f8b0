// The row identities of a lazy cursor beyond the chunks: the list of an order
// without index, the place of a posted row, and the stamp that tells whether
// the identities read are still those of the table.
#include "platform/db/bookmark.h"
#include "platform/db/database.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/dberrors.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlitereadscope.h"
#include "platform/db/sqltokenizer.h"
#include "platform/runtime/scopeguard.h"

#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sqlite3.h>
#include <unordered_map>

namespace {

// Rows inserted and deleted per table on one SQLite connection, counted by
// its update hook: a post of one dataset sees what other statements of the
// same connection did to its table. Updates are not counted per table (they
// move no row of an unsorted result; a sorted one rereads its order at
// Refresh). The hook misses rows that a DELETE without WHERE drops at once;
// the connection's own count of changes has them, so all the hook saw is
// counted too: a difference means such a delete somewhere.
struct ChangeCounts
{
    QHash<QByteArray, qint64> byTable;     // rows inserted and deleted
    QHash<QByteArray, qint64> updatedByTable;
    qint64 all = 0;
};

std::mutex g_countsMutex;
std::unordered_map<sqlite3 *, ChangeCounts *> g_counts;

void countChange(void *arg, int op, const char *, const char *table, sqlite3_int64)
{
    auto *counts = static_cast<ChangeCounts *>(arg);
    ++counts->all;
    auto &byTable = op == SQLITE_UPDATE ? counts->updatedByTable : counts->byTable;
    auto it = byTable.find(QByteArray::fromRawData(table, qsizetype(qstrlen(table))));
    if (it == byTable.end())
        byTable.insert(QByteArray(table), 1);
    else
        ++it.value();
}

ChangeCounts *changeCountsOf(sqlite3 *h)
{
    if (!h)
        return nullptr;
    ChangeCounts *c;
    {
        std::lock_guard<std::mutex> lock(g_countsMutex);
        auto &slot = g_counts[h];
        if (!slot)
            slot = new ChangeCounts;
        c = slot;
    }
    // Installed again on every use: a handle address may be reused by a new
    // connection.
    sqlite3_update_hook(h, countChange, c);
    return c;
}

} // namespace

// ---------------------------------------------------------------- stamp

void TRowCursor::ConnectionClosing(sqlite3 *handle)
{
    if (!handle)
        return;
    ChangeCounts *c = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_countsMutex);
        const auto it = g_counts.find(handle);
        if (it == g_counts.end())
            return;
        c = it->second;
        g_counts.erase(it);
    }
    sqlite3_update_hook(handle, nullptr, nullptr);
    delete c;
}

int TRowCursor::CountedConnections()
{
    std::lock_guard<std::mutex> lock(g_countsMutex);
    return int(g_counts.size());
}

qint64 TRowCursor::tableChangeCount(bool updatesToo) const
{
    sqlite3 *h = sqliteHandle(m_db->connection());
    const ChangeCounts *c = changeCountsOf(h);
    if (!c)
        return 0;
    // Changes the hook did not see (a table emptied at once) count as
    // changes of every table.
    qint64 n = sqlite3_total_changes64(h) - c->all;
    // The table's name as the hook has it (UTF-8), compared without case.
    const auto add = [&](const QHash<QByteArray, qint64> &byTable) {
        for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
            const bool same = QString::fromUtf8(it.key()).compare(m_parts.tableName, Qt::CaseInsensitive) == 0;
            if (same)
                n += it.value();
        }
    };
    add(c->byTable);
    if (updatesToo)
        add(c->updatedByTable);
    return n;
}

TRowCursor::RowsStamp TRowCursor::rowsStamp()
{
    if (!m_lazy || !isSqlite(m_db))
        return {};
    return {fileDataVersion(), tableChangeCount(true), sqliteRollbacks()};
}

void TRowCursor::carryRowsStamp(const RowsStamp &before, qint64 ownRows)
{
    // Only this cursor's statement wrote the table, and only the rows it
    // forgot: the others of the pages read before are still the table's.
    if (!before.valid() || tableChangeCount(true) != before.changes + ownRows || sqliteRollbacks() != before.rollbacks)
        return;
    for (RowPage &p : m_pages)
        if (p.stamp == before)
            p.stamp.changes += ownRows;
}

const QString &TRowCursor::tableSchema()
{
    if (m_schema.isEmpty()) {
        // The schema SQLite finds the table in.
        m_db->checkTransactionUsable();
        QSqlError error;
        const QString schema = sqliteTablePlace(sqliteHandle(m_db->connection()), m_parts.tableName.section(QLatin1Char('.'), -1), &error).schema;
        if (error.isValid())
            m_db->raiseError(error, QStringLiteral("Öffnen: ") + m_parts.tableName);
        m_schema = schema.isEmpty() ? QStringLiteral("main") : schema;
    }
    return m_schema;
}

qint64 TRowCursor::fileDataVersion()
{
    tableSchema();
    if (m_dataVersionSql.isEmpty())
        m_dataVersionSql = QStringLiteral("PRAGMA %1.data_version").arg(sqlQuoteName(m_schema, TQuoteName::Always));
    qint64 version = -1;
    runKept(m_dataVersionSql, {}, QStringLiteral("Lesen"), [&](const QList<QVariant> &row) {
        version = row.value(0).toLongLong();
    });
    return version;
}

QList<qint64> TRowCursor::tableStamp()
{
    if (!m_lazy || !isSqlite(m_db))
        return {};
    const qint64 version = fileDataVersion();
    if (version < 0)
        return {};
    // Every row this connection changed counts (the counts by table miss
    // some statements' changes): at worst a look finds a change where the
    // table has none.
    return {version, ownChangeCount()};
}

void TRowCursor::takeStamp()
{
    if (m_stamped)
        return;
    if (isSqlite(m_db)) {
        m_stampVersion = fileDataVersion();
        m_stampChanges = tableChangeCount();
    }
    m_stamped = true;
}

bool TRowCursor::othersChanged(int tableRows, int resultRows, int *countNow)
{
    if (countNow)
        *countNow = -1;
    if (!m_stamped)
        return true;
    if (isSqlite(m_db))
        return fileDataVersion() != m_stampVersion || tableChangeCount() != m_stampChanges + tableRows;
    // No change counter on the server: the row count must be the one known
    // plus the own change.
    const int known = m_keyListLoaded ? keyListSize() : m_count;
    if (known < 0)
        return true;
    const int n = countRows();
    if (countNow)
        *countNow = n;
    return n != known + resultRows;
}

void TRowCursor::noteOwnChanges()
{
    if (m_stamped && isSqlite(m_db))
        m_stampChanges = tableChangeCount();
}

void TRowCursor::forgetChunks()
{
    m_chunks.clear();
    m_chunkUsed.clear();
    m_lastUsedChunk = -1;
    m_placed.clear();
    m_positionOfId.clear();
    m_chunksToIndex.clear();
}

void TRowCursor::place(int pos, const KeyEntry &key)
{
    if (m_placed.size() >= kPlacedLimit && !m_placed.count(pos)) {
        // The one farthest from the new row goes: searches mostly land near
        // the last ones.
        auto far = std::abs(m_placed.begin()->first - pos) > std::abs(std::prev(m_placed.end())->first - pos)
                       ? m_placed.begin()
                       : std::prev(m_placed.end());
        m_placed.erase(far);
    }
    m_placed[pos] = key;
}

bool TRowCursor::placedReaches(int pos)
{
    if (m_placed.empty())
        return false;
    if (m_placed.lower_bound(pos) != m_placed.end())
        return true;            // a row placed at or after it
    if (pos - std::prev(m_placed.end())->first > kPlacedRun)
        return false;
    forgetIfOthersChanged();
    if (m_placed.empty())
        return false;
    const int from = std::prev(m_placed.end())->first;
    const KeyEntry anchor = std::prev(m_placed.end())->second;
    TKeyChunk after(int(m_parts.orderItems.size()));
    readKeysBeside(anchor, true, kPlacedRun, after);
    for (int i = 0; i < after.size(); ++i)
        if (!m_chunks.count((from + 1 + i) / m_keyChunk))
            place(from + 1 + i, after.entry(i));
    if (after.size() < kPlacedRun)
        m_count = from + 1 + after.size();   // the result ends there
    return pos - from <= after.size();
}

void TRowCursor::forgetIfOthersChanged()
{
    if (isSqlite(m_db) && m_stamped && (m_count >= 0 || !m_chunks.empty() || !m_placed.empty()) && othersChanged(0, 0))
        forgetKeys(true);
    takeStamp();
}

void TRowCursor::forgetKeys(bool countToo)
{
    m_lastRowId.clear();
    forgetChunks();
    m_keyListLoaded = false;
    m_listRowids.clear();
    m_listRowids.shrink_to_fit();
    m_listIds.clear();
    m_listOrder.clear();
    if (countToo) {
        m_count = -1;
        m_stamped = false;
    }
}

// ---------------------------------------------------------------- order conditions

QString TRowCursor::beforeCondition(const QList<Variant> &order, const QString &id, bool after,
                                    QList<Variant> &bp) const
{
    // Rows before (order, id): o1 before v1, or o1 = v1 and (o2 before v2 ...),
    // with NULL first in ascending and last in descending order. Rows after
    // are the rows before in the reversed order.
    const QList<Variant> ids = DecodeKeyTuple(id);
    QStringList exprs = m_parts.orderItems;
    QList<bool> desc = m_parts.orderDesc;
    QList<Variant> vals = order;
    for (int i = 0; i < m_idColumns.size(); ++i) {
        exprs << m_qual + QLatin1Char('.') + m_idColumns[i];
        desc << false;
        vals << ids.value(i);
    }
    QString before;
    bp.clear();
    for (int i = int(exprs.size()) - 1; i >= 0; --i) {
        const QString &e = exprs[i];
        const bool down = desc[i] != after;
        const bool isNull = vals[i].isEmptyOrNull();
        QString lt, eq;
        QList<Variant> ltp, eqp;
        if (m_dbKey && i >= exprs.size() - m_idColumns.size()) {
            const QString hex = dbKeyLiteral(vals[i]);
            lt = e + (down ? QLatin1String(" > ") : QLatin1String(" < ")) + hex;
            eq = e + QLatin1String(" = ") + hex;
        } else if (isNull) {
            lt = down ? e + QLatin1String(" IS NOT NULL") : QStringLiteral("1 = 0");
            eq = e + QLatin1String(" IS NULL");
        } else {
            lt = down ? QStringLiteral("%1 > ?").arg(e) : QStringLiteral("(%1 IS NULL OR %1 < ?)").arg(e);
            ltp << vals[i];
            eq = e + QLatin1String(" = ?");
            eqp << vals[i];
        }
        if (before.isEmpty()) {
            before = lt;
            bp = ltp;
        } else {
            before = QStringLiteral("(%1 OR (%2 AND (%3)))").arg(lt, eq, before);
            bp = ltp + eqp + bp;
        }
    }
    return before;
}

QList<QPair<QString, QList<Variant>>> TRowCursor::beforeParts(const QList<Variant> &order, const QString &id) const
{
    // The disjuncts of beforeCondition, one after the other: o1 before v1;
    // o1 = v1 and o2 before v2; ... NULLs and values apart.
    const QList<Variant> ids = DecodeKeyTuple(id);
    QStringList exprs = m_parts.orderItems;
    QList<bool> desc = m_parts.orderDesc;
    QList<Variant> vals = order;
    for (int i = 0; i < m_idColumns.size(); ++i) {
        exprs << m_qual + QLatin1Char('.') + m_idColumns[i];
        desc << false;
        vals << ids.value(i);
    }
    QList<QPair<QString, QList<Variant>>> parts;
    QStringList equal;
    QList<Variant> equalParams;
    for (int i = 0; i < exprs.size(); ++i) {
        const QString &e = exprs[i];
        const bool down = desc.value(i);
        QList<QPair<QString, QList<Variant>>> lts;
        QString eq;
        QList<Variant> eqp;
        if (m_dbKey && i >= exprs.size() - m_idColumns.size()) {
            const QString hex = dbKeyLiteral(vals[i]);
            lts.append({e + (down ? QLatin1String(" > ") : QLatin1String(" < ")) + hex, {}});
            eq = e + QLatin1String(" = ") + hex;
        } else if (vals[i].isEmptyOrNull()) {
            if (down)
                lts.append({e + QLatin1String(" IS NOT NULL"), {}});
            eq = e + QLatin1String(" IS NULL");
        } else {
            if (down) {
                lts.append({e + QLatin1String(" > ?"), {vals[i]}});
            } else {
                lts.append({e + QLatin1String(" IS NULL"), {}});
                lts.append({e + QLatin1String(" < ?"), {vals[i]}});
            }
            eq = e + QLatin1String(" = ?");
            eqp << vals[i];
        }
        for (const auto &lt : lts)
            parts.append({QStringList(equal + QStringList{lt.first}).join(QLatin1String(" AND ")), equalParams + lt.second});
        equal << eq;
        equalParams << eqp;
    }
    return parts;
}

int TRowCursor::countBefore(const QList<Variant> &order, const QString &id)
{
    QList<Variant> params, bp;
    const QString where = whereClause(params);
    if (isSqlite(m_db)) {
        // A sum of counts, each over one range of the order's index, where
        // SQLite would collect the identities of an OR first.
        QStringList counts;
        QList<Variant> all;
        for (const auto &part : beforeParts(order, id)) {
            counts << QLatin1String("(SELECT COUNT(*) FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias
                          + (where.isEmpty() ? QLatin1String(" WHERE ") : where + QLatin1String(" AND ")) + part.first
                          + QLatin1Char(')');
            all << params << part.second;
        }
        if (counts.isEmpty())
            return 0;
        QSqlQuery q = run(QLatin1String("SELECT ") + counts.join(QLatin1String(" + ")), all,
                          QStringLiteral("Position bestimmen"));
        return fetch(q) ? q.value(0).toInt() : -1;
    }
    const QString before = beforeCondition(order, id, false, bp);
    const QString sql = QLatin1String("SELECT COUNT(*) FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias
                        + (where.isEmpty() ? QLatin1String(" WHERE ") : where + QLatin1String(" AND ")) + before;
    QSqlQuery q = run(sql, params + bp, QStringLiteral("Position bestimmen"));
    return fetch(q) ? q.value(0).toInt() : -1;
}

int TRowCursor::positionNear(const QList<Variant> &order, const QString &id)
{
    // COUNT(*) walks every index entry it counts, so counting the rows before
    // a row deep in a large result is slow. The keys read give places: the
    // row is counted from the last key read before it instead.
    if (!isSqlite(m_db) || !m_rowid || order.isEmpty() || order[0].isEmptyOrNull() || (m_chunks.empty() && m_placed.empty()))
        return countBefore(order, id);
    // The runs of keys read: the chunks and the rows searches placed.
    struct Read
    {
        int start, size;
        KeyEntry first, last;
        const TKeyChunk *chunk;                   // null: placed rows from start on
    };
    std::vector<Read> read;
    for (const auto &[chunk, keys] : m_chunks)
        if (!keys.empty())
            read.push_back({chunk * m_keyChunk, keys.size(), keys.front(), keys.back(), &keys});
    // Placed rows next to each other make one run.
    for (auto it = m_placed.begin(); it != m_placed.end();) {
        Read r{it->first, 1, it->second, it->second, nullptr};
        for (++it; it != m_placed.end() && it->first == r.start + r.size; ++it, ++r.size)
            r.last = it->second;
        read.push_back(r);
    }
    std::sort(read.begin(), read.end(), [](const Read &a, const Read &b) { return a.start < b.start; });
    QStringList rowids;
    std::erase_if(read, [](const Read &r) {
        return r.first.order.value(0).isEmptyOrNull() || r.last.order.value(0).isEmptyOrNull();
    });
    for (const Read &r : read)
        rowids << QString::number(DecodeKeyTuple(r.first.id).value(0).toInt64())
               << QString::number(DecodeKeyTuple(r.last.id).value(0).toInt64());
    if (read.empty())
        return countBefore(order, id);
    // Which of the chunks' first and last rows come before the row, in one
    // statement.
    QList<Variant> params, bp;
    const QString where = whereClause(params);
    const QString before = beforeCondition(order, id, false, bp);
    const QString idCol = m_qual + QLatin1Char('.') + m_idColumns[0];
    QSqlQuery q = run(QLatin1String("SELECT ") + idCol + QLatin1String(" FROM ") + m_parts.tableRef + QLatin1Char(' ')
                          + m_parts.alias + QLatin1String(" WHERE ") + idCol + QLatin1String(" IN (")
                          + rowids.join(QLatin1Char(',')) + QLatin1String(") AND ") + before,
                      bp, QStringLiteral("Position bestimmen"));
    QSet<QString> earlier;
    while (fetch(q))
        earlier.insert(rowidKey(q.value(0).toLongLong()));
    q.finish();
    // The chunks are in the order of the result: those whose first row comes
    // before the row lead.
    int c = 0;
    while (c < int(read.size()) && earlier.contains(read[c].first.id))
        ++c;
    if (c == 0)
        return countBefore(order, id);      // before every chunk read
    const Read &from = read[c - 1];
    if (!earlier.contains(from.last.id)) {
        // Within that run's rows: it is one of them, or the keys read miss it.
        for (int i = 0; i < from.size; ++i)
            if (from.chunk ? from.chunk->isId(i, id) : m_placed.at(from.start + i).id == id)
                return from.start + i;
        return countBefore(order, id);
    }
    const int fromEnd = from.start + from.size;
    // The rows after that run's last row and before the row: those whose
    // first order value lies strictly between the two are counted as a bare
    // range of the order's index; only the rows that share the first order
    // value with either of the two are checked against both conditions.
    QList<Variant> ap;
    const QString after = beforeCondition(from.last.order, from.last.id, true, ap);
    const QString &o0 = m_parts.orderItems[0];
    const Variant &a0 = from.last.order[0];
    const QString count = QLatin1String("(SELECT COUNT(*) FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias
                          + (where.isEmpty() ? QLatin1String(" WHERE ") : where + QLatin1String(" AND "));
    const QString between = QLatin1String(" AND ") + after + QLatin1String(" AND ") + before + QLatin1Char(')');
    const QString sql = QLatin1String("SELECT ") + count
                        + (m_parts.orderDesc.value(0) ? QStringLiteral("%1 < ? AND %1 > ?)") : QStringLiteral("%1 > ? AND %1 < ?)")).arg(o0)
                        + QLatin1String(" + ") + count + o0 + QLatin1String(" = ?") + between + QLatin1String(" + ") + count
                        + QStringLiteral("%1 = ? AND %1 <> ?").arg(o0) + between;
    QList<Variant> all = params;
    all << a0 << order[0];
    all << params << a0 << ap << bp;
    all << params << order[0] << a0 << ap << bp;
    QSqlQuery n = run(sql, all, QStringLiteral("Position bestimmen"));
    return fetch(n) ? fromEnd + n.value(0).toInt() : -1;
}

bool TRowCursor::comesBefore(const QString &otherId, const QList<Variant> &order, const QString &id)
{
    QList<Variant> params, bp;
    const QString cond = idCondition(otherId, params, true);
    const QString before = beforeCondition(order, id, false, bp);
    QSqlQuery q = run(QLatin1String("SELECT 1 FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias
                          + QLatin1String(" WHERE ") + cond + QLatin1String(" AND ") + before,
                      params + bp, QStringLiteral("Position bestimmen"));
    return fetch(q);
}

bool TRowCursor::anyRowAfter(const QList<Variant> &order, const QString &id)
{
    QList<Variant> params, bp;
    const QString where = whereClause(params);
    const auto statement = [&](const QString &after) {
        return QLatin1String("SELECT 1 FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias
               + (where.isEmpty() ? QLatin1String(" WHERE ") : where + QLatin1String(" AND ")) + after + limitClause(1, 0);
    };
    QString sql;
    // A result in the order of its rowids (a list of documents as every post
    // of one finds it): the statement is the same for every row, only the
    // rowid differs.
    const QList<Variant> ids = m_rowid && m_parts.orderItems.isEmpty() ? DecodeKeyTuple(id) : QList<Variant>();
    if (ids.size() == 1 && !ids[0].isEmptyOrNull()) {
        if (m_rowsAfterSql.isEmpty() || m_rowsAfterWhere != where) {
            m_rowsAfterSql = statement(beforeCondition(order, id, true, bp));
            m_rowsAfterWhere = where;
        }
        sql = m_rowsAfterSql;
        bp = {ids[0]};
    } else {
        sql = statement(beforeCondition(order, id, true, bp));
    }
    bool found = false;
    runKept(sql, params + bp, QStringLiteral("Position bestimmen"), [&](const QList<QVariant> &) { found = true; });
    return found;
}

// ---------------------------------------------------------------- key list

bool TRowCursor::keyListWanted()
{
    m_sortScansFile = false;
    if (m_parts.orderItems.isEmpty())
        return false;
    if (!isSqlite(m_db))
        return true;
    // SQLite says whether it must sort the whole result for the order, and
    // whether it reads the table for it from end to end (or an index that
    // holds every column it needs) rather than the rows of a range.
    QList<Variant> params;
    const QString where = whereClause(params);
    const QString sql = QLatin1String("EXPLAIN QUERY PLAN SELECT ") + idSelectList() + QLatin1String(" FROM ")
                        + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias + where + orderByClause(false);
    bool sorts = false, scans = false;
    const auto step = [&sorts, &scans](const QString &detail) {
        sorts = sorts || detail.contains(QLatin1String("TEMP B-TREE FOR"));
        scans = scans || (detail.startsWith(QLatin1String("SCAN ")) && !detail.contains(QLatin1String("USING INDEX")));
    };
    // The plan's lines read from the engine's statement: the driver would
    // describe its columns again for each line.
    if (!stepDirect(sql, params, [&step](sqlite3_stmt *st) {
            const int last = sqlite3_column_count(st) - 1;
            step(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, last)), sqlite3_column_bytes(st, last)));
        })) {
        sorts = scans = false;
        QSqlQuery q = run(sql, params, QStringLiteral("Öffnen"));
        while (fetch(q))
            step(q.value(q.record().count() - 1).toString());
    }
    m_sortScansFile = sorts && scans;
    return sorts;
}

bool TRowCursor::atChunkedEnd(int pos) const
{
    // On SQLite the first and the last rows of the order are read as chunks
    // (the engine's sort with LIMIT keeps only the rows of the chunk while
    // it reads the table once); the list, which sorts every row, is read
    // once a row farther inside is asked for.
    if (!m_keyList || m_keyListLoaded || !isSqlite(m_db))
        return false;
    const int ends = 2 * m_keyChunk;
    return pos < ends || (m_count >= 0 && pos >= m_count - ends);
}

bool TRowCursor::fromList(int pos)
{
    if (!m_keyList || atChunkedEnd(pos))
        return false;
    loadKeyList();
    return true;
}

void TRowCursor::loadKeyList()
{
    if (m_keyListLoaded)
        return;
    m_lastRowId.clear();
    // The chunks read before give way to the list; its snapshot is taken
    // anew when others changed the table since.
    forgetIfOthersChanged();
    forgetChunks();
    takeStamp();
    QList<Variant> params;
    const QString where = whereClause(params);
    const QString sql = QLatin1String("SELECT ") + idSelectList() + QLatin1String(" FROM ") + m_parts.tableRef
                        + QLatin1Char(' ') + m_parts.alias + where + orderByClause(false);
    m_listRowids.clear();
    m_listIds.clear();
    m_listOrder.clear();
    const TSqliteReadAhead ahead = sortScanReadAhead();
    // A million rowids through the Qt driver cost more than sorting them.
    if (m_rowid && stepDirect(sql, params, [this](sqlite3_stmt *st) { m_listRowids.push_back(sqlite3_column_int64(st, 0)); })) {
        m_keyListLoaded = true;
        m_count = keyListSize();
        return;
    }
    m_listRowids.clear();
    QSqlQuery q = run(sql, params, QStringLiteral("Datensätze lesen"));
    if (m_rowid) {
        while (fetch(q))
            m_listRowids.push_back(q.value(0).toLongLong());
    } else {
        while (fetch(q)) {
            QList<Variant> ids;
            for (int i = 0; i < m_idColumns.size(); ++i)
                ids << readId(q.value(i));
            m_listIds.push_back(EncodeKeyTuple(ids));
        }
    }
    m_keyListLoaded = true;
    m_count = keyListSize();
}

int TRowCursor::keyListSize()
{
    loadKeyList();
    return int(m_rowid ? m_listRowids.size() : m_listIds.size());
}

QString TRowCursor::keyListId(int i) const
{
    if (!m_rowid)
        return m_listIds[i];
    // A row's fields ask for its identity one after the other.
    return numberId(m_listRowids[i]);
}

int TRowCursor::keyListFind(const QString &id) const
{
    if (m_rowid) {
        const QList<Variant> v = DecodeKeyTuple(id);
        if (v.size() != 1)
            return -1;
        const qint64 rowid = v[0].toInt64();
        const auto it = std::find(m_listRowids.begin(), m_listRowids.end(), rowid);
        return it == m_listRowids.end() ? -1 : int(it - m_listRowids.begin());
    }
    const auto it = std::find(m_listIds.begin(), m_listIds.end(), id);
    return it == m_listIds.end() ? -1 : int(it - m_listIds.begin());
}

int TRowCursor::keyListPlace(const QList<Variant> &order, const QString &id)
{
    // The rows of the list are in the database's order: the place of a row
    // is found by halving, each step asking the database for one pair.
    int lo = 0, hi = keyListSize();
    if (hi > 0 && comesBefore(keyListId(hi - 1), order, id))
        return hi;
    --hi;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (comesBefore(keyListId(mid), order, id))
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::max(lo, 0);
}

// ---------------------------------------------------------------- posted rows

void TRowCursor::countWithRowsAfter(const QList<Variant> &order, const QString &id, int &count, int &after,
                                    int *itself)
{
    QList<Variant> params, bp, ip;
    const QString where = whereClause(params);
    const QString cond = beforeCondition(order, id, true, bp);
    const QString itselfColumn =
        itself ? QLatin1String(", COUNT(CASE WHEN ") + idCondition(id, ip, true) + QLatin1String(" THEN 1 END)") : QString();
    QSqlQuery q = run(QLatin1String("SELECT COUNT(*), COUNT(CASE WHEN ") + cond + QLatin1String(" THEN 1 END)")
                          + itselfColumn + QLatin1String(" FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias
                          + where,
                      bp + ip + params, QStringLiteral("Position bestimmen"));
    count = after = -1;
    if (itself)
        *itself = -1;
    if (fetch(q)) {
        count = q.value(0).toInt();
        after = q.value(1).toInt();
        if (itself)
            *itself = q.value(2).toInt();
    }
}

bool TRowCursor::placeNewKey(const QString &id, const QList<Variant> &order, int known, int countNow, int rowsAfter)
{
    // On a server every question is a round trip: one statement counts the
    // result (has anybody else changed it?) and the rows after the new one.
    if (countNow < 0 && !isSqlite(m_db) && !m_keyList && m_stamped)
        countWithRowsAfter(order, id, countNow, rowsAfter);
    const bool changed = countNow >= 0 ? countNow != known + 1 : othersChanged(1, 1, &countNow);
    const auto anyAfter = [&] { return rowsAfter >= 0 ? rowsAfter > 0 : anyRowAfter(order, id); };
    if (rowsAfter >= 0 && countNow > rowsAfter && (changed || rowsAfter > 0)) {
        // Others changed the result, or the row sorts before others: its
        // place is the count of the rows before it, whatever others added.
        // The keys read no longer fit; the row is placed without reading the
        // keys around it.
        forgetChunks();
        m_count = countNow;
        place(countNow - rowsAfter - 1, KeyEntry{order, id});
        return true;
    }
    if (changed)
        return false;
    noteOwnChanges();
    if (m_keyList) {
        if (!m_keyListLoaded) {
            // The first or last rows read as chunks may have moved.
            forgetChunks();
            m_count = known + 1;
            return true;
        }
        const int at = keyListPlace(order, id);
        if (m_rowid)
            m_listRowids.insert(m_listRowids.begin() + at, DecodeKeyTuple(id).value(0).toInt64());
        else
            m_listIds.insert(m_listIds.begin() + at, id);
        m_listOrder.clear();
        m_count = keyListSize();
        return true;
    }
    m_count = known + 1;
    if (anyAfter()) {
        // A row in the middle moves the places of the rows after it.
        forgetChunks();
        return true;
    }
    // The last row: it joins the last chunk when that one is read up to it.
    const int chunk = known / m_keyChunk;
    auto it = m_chunks.find(chunk);
    if (it != m_chunks.end()) {
        if (it->second.size() != known - chunk * m_keyChunk) {
            forgetChunks();
            return true;
        }
        it->second.append(order, id);
        m_positionOfId.insert(id, known);
    } else {
        // Its chunk was never read: the row keeps its place without it, and
        // the rows before it are read when they are asked for.
        place(known, KeyEntry{order, id});
    }
    return true;
}
