#include "platform/db/datasetcursor.h"
#include "platform/db/bookmark.h"
#include "platform/db/database.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlitereadscope.h"
#include "platform/db/sqlitestep.h"
#include "platform/db/sqltokenizer.h"
#include "platform/db/sqlitewarm.h"
#include "platform/db/statementlog.h"
#include "platform/runtime/scopeguard.h"

#include <QElapsedTimer>
#include <array>
#include <chrono>
#include <QRegularExpression>
#include <cstdio>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

// The largest b-tree whose pages a count reads ahead.
constexpr qint64 kWarmLimit = qint64(512) << 20;
// The rows a chunk of a result of unknown length makes room for before it is
// read; it grows with the rows. A detail table's few rows then take a few KB
// instead of room for a whole chunk (a row's order values are 64 bytes each).
constexpr int kUnknownChunkRoom = 64;

} // namespace

bool TRowCursor::isSqlite(TDatabase *db)
{
    return db->driverKind() == TDriverKind::Standard;
}

QVariant TRowCursor::bindValue(const Variant &v, TDatabase *db)
{
    switch (v.type()) {
    case VarType::Empty: case VarType::Null: return QVariant(QMetaType(QMetaType::QString));
    case VarType::Date:
        if (db->driverKind() == TDriverKind::Standard)
            return DayCountToIsoText(v.toDouble());
        return DayCountToDateTime(v.toDouble());
    default: return v.toQVariant();
    }
}

bool TRowCursor::fetch(QSqlQuery &q) const
{
    if (q.next())
        return true;
    if (q.lastError().isValid())
        m_db->raiseError(q.lastError(), QStringLiteral("Datensätze lesen: ") + q.lastQuery().left(300));
    return false;
}

QSqlQuery TRowCursor::run(const QString &sql, const QList<Variant> &params, const QString &context)
{
    // QV_TRACE_SQL=1 prints every statement of the cursors with its time.
    static const bool trace = qEnvironmentVariableIntValue("QV_TRACE_SQL") != 0;
    QElapsedTimer timer;
    if (trace)
        timer.start();
    struct Trace
    {
        bool on;
        const QElapsedTimer &t;
        const QString &sql;
        ~Trace()
        {
            if (on)
                std::fprintf(stderr, "[sql %.1f ms] %s\n", t.nsecsElapsed() / 1e6, qPrintable(sql.left(300)));
        }
    } traceLine{trace, timer, sql};
    m_db->checkTransactionUsable();
    QSqlQuery q(m_db->connection());
    q.setForwardOnly(true);
    NotePrepared();
    if (!q.prepare(sql))
        m_db->raiseError(q.lastError(), context + QLatin1String(": ") + sql);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, bindValue(params[i], m_db));
    NoteStatement(m_db, sql);
    if (!q.exec())
        m_db->raiseError(q.lastError(), context + QLatin1String(": ") + sql);
    return q;
}

std::shared_ptr<QSqlQuery> TRowCursor::runPrepared(const QString &sql, const QList<Variant> &params,
                                                   const QString &context)
{
    if (!isSqlite(m_db) || !m_db->connection().isOpen())
        return std::make_shared<QSqlQuery>(run(sql, params, context));
    static const bool trace = qEnvironmentVariableIntValue("QV_TRACE_SQL") != 0;
    if (std::shared_ptr<QSqlQuery> q = m_prepared.value(sql)) {
        QElapsedTimer timer;
        if (trace)
            timer.start();
        m_db->checkTransactionUsable();
        for (int i = 0; i < params.size(); ++i)
            q->bindValue(i, bindValue(params[i], m_db));
        NoteStatement(m_db, sql);
        if (q->exec()) {
            if (trace)
                std::fprintf(stderr, "[sql %.1f ms] %s (prepared)\n", timer.nsecsElapsed() / 1e6, qPrintable(sql.left(300)));
            return q;
        }
        // A statement of a connection closed since: prepared anew below.
        m_prepared.remove(sql);
    }
    auto q = std::make_shared<QSqlQuery>(run(sql, params, context));
    if (m_prepared.size() >= 16)
        m_prepared.clear();
    m_prepared.insert(sql, q);
    return q;
}

void TRowCursor::runKept(const QString &sql, const QList<Variant> &params, const QString &context,
                         const std::function<void(const QList<QVariant> &)> &row)
{
    if (!isSqlite(m_db)) {
        QSqlQuery q = run(sql, params, context);
        if (row)
            while (fetch(q)) {
                QList<QVariant> values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i);
                row(values);
            }
        return;
    }
    sqlite3_stmt *st = keptStatement(sql, context);
    NoteStatement(m_db, sql);
    const int columns = sqlite3_column_count(st);
    const auto rowValues = [&](sqlite3_stmt *s) {
        QList<QVariant> values;
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values << sqliteColumnValue(s, c);
        row(values);
    };
    QSqlError error;
    if (sqliteRun(st, driverValues(params), row ? std::function<void(sqlite3_stmt *)>(rowValues) : nullptr, &error)
        != SQLITE_DONE)
        m_db->raiseError(error, context + QLatin1String(": ") + sql);
}

sqlite3_stmt *TRowCursor::keptStatement(const QString &sql, const QString &context)
{
    if (m_keptGeneration != m_db->m_keptGeneration) {
        m_kept.clear();
        m_keptGeneration = m_db->m_keptGeneration;
    }
    m_db->checkTransactionUsable();
    auto it = m_kept.find(sql);
    sqlite3_stmt *st = it == m_kept.end() ? nullptr : sqliteStatementOf(it->second);
    if (!st) {
        if (it == m_kept.end() && m_kept.size() >= 16)
            m_kept.clear();
        QSqlQuery made(m_db->connection());
        made.setForwardOnly(true);
        NotePrepared();
        if (!made.prepare(sql))
            m_db->raiseError(made.lastError(), context + QLatin1String(": ") + sql);
        it = m_kept.insert_or_assign(sql, std::move(made)).first;
        st = sqliteStatementOf(it->second);
        if (!st)
            throw EDBEngineError(DBIERR_GENERAL, context + QLatin1String(": ") + sql);
    }
    return st;
}

QList<QVariant> TRowCursor::driverValues(const QList<Variant> &params) const
{
    QList<QVariant> values;
    values.reserve(params.size());
    for (const Variant &p : params)
        values << bindValue(p, m_db);
    return values;
}

qint64 TRowCursor::lastInsertedRowid() const
{
    sqlite3 *h = sqliteHandle(m_db->connection());
    return h ? sqlite3_last_insert_rowid(h) : 0;
}

void TRowCursor::open()
{
    QList<TSqlToken> tokens;
    m_plan.sql = m_db->prepareSql(m_plan.sql, m_plan.checkParams, tokens);
    m_lazy = false;
    m_rowsAfterSql.clear();
    m_insertSql.clear();
    m_whereMade = false;
    if (SplitSimpleSelect(m_plan.sql, tokens, m_parts)) {
        m_qual = m_parts.alias.isEmpty() ? m_parts.tableRef : m_parts.alias;
        m_idColumns.clear();
        m_rowid = m_dbKey = false;
        if (isSqlite(m_db)) {
            m_idColumns << QStringLiteral("rowid");
            m_rowid = true;
        } else {
            const QStringList pk = m_db->primaryKeyOf(m_parts.tableName);
            for (const QString &c : pk)
                m_idColumns << sqlQuoteName(c, TQuoteName::WhenNeeded);
            if (m_idColumns.isEmpty() && m_db->driverKind() == TDriverKind::InterBase) {
                m_idColumns << QStringLiteral("RDB$DB_KEY");
                m_dbKey = true;
            }
        }
        if (!m_idColumns.isEmpty()) {
            try {
                openLazy();
                m_lazy = true;
            } catch (const EDatabaseError &) {
                // Not a real table (a view, an alias in ORDER BY, ...): read it whole.
                m_lazy = false;
            }
        }
    }
    if (!m_lazy)
        openMaterialized();
    m_offered.reset();
    m_opened = true;
}

QString TRowCursor::whereClause(QList<Variant> &params) const
{
    if (!m_whereMade) {
        QStringList conds;
        if (!m_parts.where.isEmpty())
            conds << QLatin1Char('(') + m_parts.where + QLatin1Char(')');
        m_whereParams = m_plan.params;
        for (const QString &c : m_plan.conditions)
            conds << QLatin1Char('(') + c + QLatin1Char(')');
        m_whereParams += m_plan.conditionParams;
        m_where = conds.isEmpty() ? QString() : QLatin1String(" WHERE ") + conds.join(QLatin1String(" AND "));
        m_whereMade = true;
    }
    params = m_whereParams;
    return m_where;
}

QString TRowCursor::idExpression(int i, bool qualified) const
{
    const QString col = qualified ? m_qual + QLatin1Char('.') + m_idColumns[i] : m_idColumns[i];
    // The database key is binary; the driver would read it as text, so it
    // travels as hex digits.
    if (m_dbKey)
        return QLatin1String("UUID_TO_CHAR(CAST(") + col + QLatin1String(" || x'0000000000000000' AS CHAR(16) CHARACTER SET OCTETS))");
    return col;
}

Variant TRowCursor::readId(const QVariant &v) const
{
    if (m_dbKey)
        return Variant(v.toString().remove(QLatin1Char('-')).left(16).toUpper());
    return Variant::fromQVariant(v);
}

QString TRowCursor::dbKeyLiteral(const Variant &v)
{
    const QString hex = v.toString();
    static const QRegularExpression ok(QStringLiteral("^[0-9A-F]{16}$"));
    if (!ok.match(hex).hasMatch())
        throw EDatabaseError(QStringLiteral("Ungültiges Lesezeichen"));
    return QLatin1String("x'") + hex + QLatin1Char('\'');
}

QString TRowCursor::idSelectList() const
{
    // Aliased, so that an ORDER BY on the same column is not ambiguous.
    QStringList cols;
    for (int i = 0; i < m_idColumns.size(); ++i)
        cols << idExpression(i, true) + QLatin1String(" AS QV_K") + QString::number(i);
    return cols.join(QLatin1String(", "));
}

QString TRowCursor::rowSelectList() const
{
    QString list = m_parts.selectList;
    if (list == QLatin1String("*"))
        list = m_qual + QLatin1String(".*");
    return list + QLatin1String(", ") + idSelectList();
}

QString TRowCursor::oneColumnSelectList(int column) const
{
    if (m_parts.selectList != QLatin1String("*") || column < 0 || column >= m_columns || m_defs[column].Name.isEmpty())
        return {};
    QString name = m_defs[column].Name;
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return m_qual + QLatin1String(".\"") + name + QLatin1String("\", ") + idSelectList();
}

QString TRowCursor::orderByClause(bool reversed) const
{
    // Empty values come first, as on the embedded engine and on Firebird
    // (PostgreSQL puts them last unless told).
    const bool postgres = m_db->driverKind() == TDriverKind::Postgres;
    QStringList items;
    for (int i = 0; i < m_parts.orderItems.size(); ++i) {
        const bool desc = m_parts.orderDesc[i] != reversed;
        items << m_parts.orderItems[i] + (desc ? QLatin1String(" DESC") : QLatin1String(""))
                     + (!postgres ? QLatin1String("") : desc ? QLatin1String(" NULLS LAST") : QLatin1String(" NULLS FIRST"));
    }
    for (const QString &c : m_idColumns)
        items << m_qual + QLatin1Char('.') + c + (reversed ? QLatin1String(" DESC") : QLatin1String(""));
    return QLatin1String(" ORDER BY ") + items.join(QLatin1String(", "));
}

QString TRowCursor::limitClause(int limit, int offset) const
{
    if (isSqlite(m_db))
        return QLatin1String(" LIMIT ") + QString::number(limit) + QLatin1String(" OFFSET ") + QString::number(offset);
    return QLatin1String(" OFFSET ") + QString::number(offset) + QLatin1String(" ROWS FETCH NEXT ") + QString::number(limit)
           + QLatin1String(" ROWS ONLY");
}

QString TRowCursor::idCondition(const QString &id, QList<Variant> &params, bool qualified, bool bindRowid) const
{
    const QList<Variant> vals = DecodeKeyTuple(id);
    QStringList conds;
    for (int i = 0; i < m_idColumns.size() && i < vals.size(); ++i) {
        const QString col = qualified ? m_qual + QLatin1Char('.') + m_idColumns[i] : m_idColumns[i];
        if (m_dbKey) {
            conds << col + QLatin1String(" = ") + dbKeyLiteral(vals[i]);
        } else if (m_rowid && !bindRowid) {
            conds << col + QLatin1String(" = ") + QString::number(vals[i].toInt64());
        } else {
            conds << col + QLatin1String(" = ?");
            params << vals[i];
        }
    }
    return conds.join(QLatin1String(" AND "));
}

void TRowCursor::readDefs(const QSqlQuery &q, const QString &sql, int columns, bool oneTable)
{
    m_defs = m_db->describeResult(q, sql).mid(0, columns);
    if (!oneTable || m_db->driverKind() == TDriverKind::Standard)
        return;
    // Servers report sizes in bytes and text blobs as blobs: the table's own
    // column definitions say what the columns are.
    QHash<QString, TFieldDef> table;
    for (const TFieldDef &d : m_db->fieldDefsOf(m_parts.tableName))
        table.insert(d.Name.toUpper(), d);
    for (TFieldDef &d : m_defs) {
        auto it = table.constFind(d.Name.toUpper());
        if (it != table.constEnd() && it->DataType != ftUnknown) {
            d.DataType = it->DataType;
            d.Size = it->Size;
        }
    }
}

void TRowCursor::StatementFinalizer::operator()(sqlite3_stmt *st) const { sqlite3_finalize(st); }

TRowCursor::DirectStatement TRowCursor::prepareDirect(const QString &sql)
{
    m_db->checkTransactionUsable();
    sqlite3 *h = sqliteHandle(m_db->connection());
    if (!h)
        return {};
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    NotePrepared();
    const int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr);
    DirectStatement statement(st);
    return rc == SQLITE_OK ? std::move(statement) : DirectStatement();
}

bool TRowCursor::probeDirect(const QString &sql)
{
    if (!isSqlite(m_db))
        return false;
    const DirectStatement statement = prepareDirect(sql);
    sqlite3_stmt *st = statement.get();
    if (!st)
        return false;
    NoteStatement(m_db, sql);
    // Run to its end (it has no row), as the driver runs it: a schema another
    // connection changed is read anew, and the columns are the table's as
    // it is now.
    if (sqlite3_step(st) != SQLITE_DONE)
        return false;
    m_columns = sqlite3_column_count(st) - int(m_idColumns.size());
    m_defs = m_db->describeEmptyResult(st).mid(0, m_columns);
    return true;
}

void TRowCursor::openLazy()
{
    // A probe without rows gives the columns and checks that the table has the
    // identity columns.
    QList<Variant> params;
    const QString sql = QLatin1String("SELECT ") + rowSelectList() + QLatin1String(" FROM ") + m_parts.tableRef
                        + (m_parts.alias.isEmpty() ? QString() : QLatin1Char(' ') + m_parts.alias)
                        + QLatin1String(" WHERE 1 = 0");
    if (!probeRangeStatement() && !probeDirect(sql)) {
        QSqlQuery q = run(sql, {}, QStringLiteral("Öffnen"));
        m_columns = q.record().count() - int(m_idColumns.size());
        readDefs(q, sql, m_columns, true);
    }
    // The key statement must work with the ORDER BY and the conditions.
    m_count = -1;
    m_chunks.clear();
    m_chunkUsed.clear();
    m_lastUsedChunk = -1;
    QList<Variant> kp;
    const QString where = whereClause(kp);
    const QString keySql = QLatin1String("SELECT ") + idSelectList() + QLatin1String(" FROM ") + m_parts.tableRef
                           + QLatin1Char(' ') + m_parts.alias + where + orderByClause(false) + limitClause(1, 0);
    if (isSqlite(m_db)) {
        // SQLite resolves every name when it prepares a statement; running
        // it would sort a result without index completely for its first row.
        // An order of columns is looked at by the plan of this very statement
        // (keyListWanted), which resolves the names as well.
        if (m_parts.orderItems.isEmpty()) {
            m_db->checkTransactionUsable();
            QSqlQuery probe(m_db->connection());
            if (!probe.prepare(keySql))
                m_db->raiseError(probe.lastError(), QStringLiteral("Öffnen: ") + keySql);
        }
    } else {
        run(keySql, kp, QStringLiteral("Öffnen"));
    }
    forgetKeys(true);
    m_keyList = keyListWanted();
}

void TRowCursor::openMaterialized()
{
    QList<Variant> params = m_plan.params;
    QString sql = m_plan.sql;
    if (!m_plan.conditions.isEmpty()) {
        QString inner = sql.trimmed();
        if (inner.endsWith(QLatin1Char(';')))
            inner.chop(1);
        sql = QLatin1String("SELECT * FROM (") + inner + QLatin1String(") QVX WHERE (")
              + m_plan.conditions.join(QLatin1String(") AND (")) + QLatin1Char(')');
        params += m_plan.conditionParams;
    }
    QSqlQuery q = run(sql, params, QStringLiteral("Öffnen"));
    m_columns = q.record().count();
    readDefs(q, sql, m_columns, false);
    m_all.clear();
    while (fetch(q))
        m_all.push_back(readRow(q));
    // Expressions without a declared type take the type of their first value.
    for (int c = 0; c < m_columns; ++c) {
        if (m_defs[c].DataType != ftUnknown)
            continue;
        m_defs[c].DataType = ftString;
        m_defs[c].Size = 255;
        for (const auto &row : m_all) {
            const Variant &v = row[c];
            if (v.isEmptyOrNull())
                continue;
            if (v.type() == VarType::Integer) { m_defs[c].DataType = ftLargeint; m_defs[c].Size = 0; }
            else if (v.type() == VarType::Float) { m_defs[c].DataType = ftFloat; m_defs[c].Size = 0; }
            else if (v.type() == VarType::Bytes) { m_defs[c].DataType = ftBlob; m_defs[c].Size = 0; }
            break;
        }
        for (auto &row : m_all)
            row[c] = FieldValueFromSql(row[c].toQVariant(), m_defs[c].DataType);
    }
    m_count = int(m_all.size());
}

Variant TRowCursor::readValue(const QVariant &v, int column) const
{
    return FieldValueFromSql(v, m_defs[column].DataType);
}

QList<Variant> TRowCursor::readRow(const QSqlQuery &q) const
{
    QList<Variant> row;
    row.reserve(m_columns);
    for (int c = 0; c < m_columns; ++c)
        row << readValue(q.value(c), c);
    return row;
}

QList<bool> TRowCursor::orderDescending() const
{
    QList<bool> d = m_parts.orderDesc;
    if (!m_lazy)
        return {false};
    for (int i = 0; i < m_idColumns.size(); ++i)
        d << false;
    return d;
}

int TRowCursor::count()
{
    if (m_keyList && m_lazy && (m_keyListLoaded || !isSqlite(m_db)))
        return keyListSize();
    if (m_count < 0) {
        takeStamp();
        m_count = countRows();
    }
    return m_count;
}

int TRowCursor::countRows()
{
    QList<Variant> params;
    const QString where = whereClause(params);
    const QString sql = QLatin1String("SELECT COUNT(*) FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias + where;
    // Counting a whole table walks every leaf of its narrowest b-tree; from
    // a cold file that is thousands of reads one after the other unless the
    // kernel is told all of them first.
    if (where.isEmpty() && isSqlite(m_db)) {
        sqlite3 *h = sqliteHandle(m_db->connection());
        quint32 root = 0;
        QByteArray schema;
        if (sqliteStatementBtree(h, sql.toUtf8(), root, schema))
            sqliteWarmBtree(h, schema.constData(), root, kWarmLimit);
    }
    QSqlQuery q = run(sql, params, QStringLiteral("Datensätze zählen"));
    return fetch(q) ? q.value(0).toInt() : 0;
}

void TRowCursor::invalidate()
{
    m_memos.clear();
    ++m_memoDrops;
    forgetKeys(true);
    forgetRows();
    if (!m_lazy && m_opened)
        openMaterialized();
}

QString TRowCursor::keySelect(QList<Variant> &params, bool *hasWhere) const
{
    const QString where = whereClause(params);
    if (hasWhere)
        *hasWhere = !where.isEmpty();
    QString select = QLatin1String("SELECT ");
    for (int i = 0; i < m_parts.orderItems.size(); ++i)
        select += m_parts.orderItems[i] + QLatin1String(" AS QV_O") + QString::number(i) + QLatin1String(", ");
    return select + idSelectList() + QLatin1String(" FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias + where;
}

void TRowCursor::readKeys(const QString &sql, const QList<Variant> &params, TKeyChunk &out)
{
    const int nOrder = int(m_parts.orderItems.size());
    const int before = out.size();
    const bool direct = m_rowid && isSqlite(m_db) && stepDirect(sql, params, [&](sqlite3_stmt *st) {
        for (int i = 0; i < nOrder; ++i)
            out.appendOrderValue(directValue(st, i));
        if (sqlite3_column_type(st, nOrder) == SQLITE_INTEGER)
            out.appendNumberId(sqlite3_column_int64(st, nOrder));
        else
            out.appendTextId(EncodeKeyTuple({directValue(st, nOrder)}));
    });
    if (direct)
        return;
    out.truncate(before);
    QSqlQuery q = run(sql, params, QStringLiteral("Datensätze lesen"));
    while (fetch(q)) {
        for (int i = 0; i < nOrder; ++i)
            out.appendOrderValue(Variant::fromQVariant(q.value(i)));
        QList<Variant> ids;
        for (int i = 0; i < m_idColumns.size(); ++i)
            ids << readId(q.value(nOrder + i));
        if (ids.size() == 1 && ids[0].type() == VarType::Integer)
            out.appendNumberId(ids[0].toInt64());
        else
            out.appendTextId(EncodeKeyTuple(ids));
    }
}

void TRowCursor::readKeysBeside(const KeyEntry &border, bool after, int limit, TKeyChunk &out)
{
    // The rows next to a known row, in reading order (after: the order of
    // the result; before: reversed), found through the order's index from
    // the border row on instead of skipping all rows before it by OFFSET.
    if (limit <= 0)
        return;
    QList<Variant> params;
    bool hasWhere = false;
    const QString select = keySelect(params, &hasWhere);
    const QString glue = hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    QList<Variant> bp;
    QString cond = beforeCondition(border.order, border.id, after, bp);
    // The first order value bounds the rows from the border on as well, so
    // that an index on it is entered there. Read towards larger values this
    // is the whole condition; read towards smaller ones, NULLs (the smallest
    // in SQLite) lie beyond that bound and are read on their own after it.
    const bool bounded = !border.order.isEmpty() && !border.order[0].isEmptyOrNull();
    const bool towardsLarger = m_parts.orderDesc.value(0) != after;
    if (bounded) {
        cond = QLatin1Char('(') + m_parts.orderItems[0] + (towardsLarger ? QLatin1String(" >= ?) AND ") : QLatin1String(" <= ?) AND ")) + cond;
        bp.prepend(border.order[0]);
    }
    const int before = out.size();
    readKeys(select + glue + cond + orderByClause(!after) + limitClause(limit, 0), params + bp, out);
    const int got = out.size() - before;
    if (bounded && !towardsLarger && got < limit) {
        QList<Variant> np;
        const QString nullSelect = keySelect(np);
        readKeys(nullSelect + glue + m_parts.orderItems[0] + QLatin1String(" IS NULL") + orderByClause(!after)
                     + limitClause(limit - got, 0),
                 np, out);
    }
}

void TRowCursor::loadChunk(int chunk, const KeyEntry *anchor, int anchorPos)
{
    // Without a known count chunks are read from the start; once the count is
    // known, chunks in the second half are read from the end, so reaching the
    // last rows costs no walk over the first ones.
    // Chunks read after others changed the table would not fit the ones
    // read before: on SQLite (where asking costs nothing) all are read anew.
    forgetIfOthersChanged();
    const int first = chunk * m_keyChunk;
    const int n = m_count;
    int size = m_keyChunk;
    bool fromEnd = false;
    if (n >= 0) {
        size = std::min(m_keyChunk, n - first);
        if (size <= 0)
            return;
        fromEnd = first > n / 2;
    }
    TKeyChunk entries(int(m_parts.orderItems.size()));
    entries.reserve(n >= 0 ? size : std::min(size, kUnknownChunkRoom));
    bool read = false;
    // On SQLite a chunk is read through the index from a row whose place is
    // known: a row of the chunk (a search found it) or the border row of a
    // neighbouring chunk read before (a walk).
    if (isSqlite(m_db)) {
        // A row a search placed in the chunk is the anchor when none is given.
        KeyEntry placedAnchor;
        auto placed = m_placed.lower_bound(first);
        if (!anchor && placed != m_placed.end() && placed->first < first + size) {
            placedAnchor = placed->second;
            anchor = &placedAnchor;
            anchorPos = placed->first;
        }
        if (anchor && anchorPos >= first && anchorPos < first + size) {
            readKeysBeside(*anchor, false, anchorPos - first, entries);
            entries.reverse();
            if (entries.size() == anchorPos - first) {
                entries.append(*anchor);
                readKeysBeside(*anchor, true, first + size - anchorPos - 1, entries);
                read = true;
                fromEnd = false;
            } else {
                entries.clear();       // the rows moved since the place was found
            }
        }
        auto prev = m_chunks.find(chunk - 1), next = m_chunks.find(chunk + 1);
        if (read) {
            // found from the anchor
        } else if (prev != m_chunks.end() && prev->second.size() == m_keyChunk) {
            readKeysBeside(prev->second.back(), true, size, entries);
            read = true;
            fromEnd = false;
        } else if (next != m_chunks.end() && !next->second.empty() && size == m_keyChunk) {
            readKeysBeside(next->second.front(), false, size, entries);
            read = true;
            fromEnd = true;
        }
    }
    if (!read) {
        QList<Variant> params;
        bool hasWhere = false;
        QString select = keySelect(params, &hasWhere);
        const int offset = fromEnd ? n - (first + size) : first;
        const TSqliteReadAhead ahead = sortScanReadAhead();
        // The bound and the chunk see the same rows.
        std::optional<TSqliteReadScope> scope;
        if (m_sortScansFile && m_rowid && isSqlite(m_db))
            scope.emplace(sqliteHandle(m_db->connection()), m_db);
        QList<Variant> bp;
        const QString bound = sortScanBound(fromEnd, offset + size, bp);
        if (!bound.isEmpty()) {
            select += (hasWhere ? QLatin1String(" AND ") : QLatin1String(" WHERE ")) + bound;
            params += bp;
        }
        readKeys(select + orderByClause(fromEnd) + limitClause(size, offset), params, entries);
    }
    if (fromEnd)
        entries.reverse();
    // A short chunk read from the start ends the result: the count is known.
    if (n < 0 && !fromEnd && entries.size() < size && (!entries.empty() || chunk == 0 || m_chunks.count(chunk - 1)))
        m_count = first + int(entries.size());
    m_chunks[chunk] = std::move(entries);
    noteChunkUsed(chunk);
    m_chunksToIndex.push_back(chunk);
    m_placed.erase(m_placed.lower_bound(first), m_placed.lower_bound(first + m_keyChunk));
    dropFarChunks(chunk);
}

void TRowCursor::dropFarChunks(int kept)
{
    // A walk over every row would otherwise hold the keys of the whole
    // result: the chunks asked for least recently go (their rows are found
    // again by counting, their keys read again when asked for). A walk
    // drops the chunks behind it; the chunk of a row the walk keeps coming
    // back to (a grid loading in slices returns to the current row after
    // each) stays, and so does the walk's. Of chunks used alike the one
    // farthest from the chunk read last goes.
    while (int(m_chunks.size()) > m_heldChunks) {
        auto far = m_chunks.end();
        quint64 farUse = 0;
        for (auto it = m_chunks.begin(); it != m_chunks.end(); ++it) {
            if (it->first == kept)
                continue;
            const auto used = m_chunkUsed.find(it->first);
            const quint64 use = used == m_chunkUsed.end() ? 0 : used->second;
            if (far == m_chunks.end() || use < farUse
                || (use == farUse && std::abs(it->first - kept) > std::abs(far->first - kept))) {
                far = it;
                farUse = use;
            }
        }
        if (far == m_chunks.end())
            break;
        const int chunk = far->first;
        if (!m_positionOfId.isEmpty())
            m_positionOfId.eraseChunk(far->second, chunk * m_keyChunk);
        std::erase(m_chunksToIndex, chunk);
        m_chunkUsed.erase(chunk);
        if (chunk == m_lastUsedChunk)
            m_lastUsedChunk = -1;
        m_chunks.erase(far);
    }
}

void TRowCursor::noteChunkUsed(int chunk)
{
    // A walk asks for the rows of one chunk many times in a row: the chunk
    // is stamped once.
    if (chunk == m_lastUsedChunk)
        return;
    m_chunkUsed[chunk] = ++m_useClock;
    m_lastUsedChunk = chunk;
}

bool TRowCursor::hasRow(int pos)
{
    if (pos < 0)
        return false;
    if (!m_lazy)
        return pos < int(m_all.size());
    if (fromList(pos))
        return pos < keyListSize();
    if (m_count >= 0)
        return pos < m_count;
    const int chunk = pos / m_keyChunk;
    auto it = m_chunks.find(chunk);
    if (it == m_chunks.end()) {
        if (placedReaches(pos))
            return true;
        loadChunk(chunk);
        it = m_chunks.find(chunk);
        if (m_count >= 0)
            return pos < m_count;
    }
    return it != m_chunks.end() && pos - chunk * m_keyChunk < it->second.size();
}

const TKeyChunk *TRowCursor::chunkAt(int pos, int &at, const KeyEntry **placed)
{
    *placed = nullptr;
    if (!hasRow(pos))
        return nullptr;
    const int chunk = pos / m_keyChunk;
    auto it = m_chunks.find(chunk);
    if (it == m_chunks.end()) {
        // A row a search placed needs no chunk until its neighbours are asked for.
        if (const auto p = m_placed.find(pos); p != m_placed.end()) {
            *placed = &p->second;
            return nullptr;
        }
        loadChunk(chunk);
        it = m_chunks.find(chunk);
    }
    at = pos - chunk * m_keyChunk;
    if (it == m_chunks.end() || at >= it->second.size())
        return nullptr;      // rows vanished since counting
    noteChunkUsed(chunk);
    return &it->second;
}

QString TRowCursor::numberId(qint64 number) const
{
    if (m_lastNumber != number || m_lastNumberId.isEmpty()) {
        m_lastNumber = number;
        m_lastNumberId = rowidKey(number);
    }
    return m_lastNumberId;
}

QString TRowCursor::idAt(int pos)
{
    if (!m_lazy)
        return (pos >= 0 && pos < int(m_all.size())) ? EncodeKeyTuple({Variant(qint64(pos))}) : QString();
    if (fromList(pos))
        return hasRow(pos) ? keyListId(pos) : QString();
    int at = 0;
    const KeyEntry *placed = nullptr;
    if (const TKeyChunk *chunk = chunkAt(pos, at, &placed)) {
        qint64 number = 0;
        return chunk->numberAt(at, number) ? numberId(number) : chunk->id(at);
    }
    return placed ? placed->id : QString();
}

QList<Variant> TRowCursor::orderValuesAt(int pos)
{
    if (!m_lazy)
        return {Variant(qint64(pos))};
    if (fromList(pos)) {
        // The list holds identities only; the order values of a bookmark
        // come from the row.
        if (!hasRow(pos))
            return {};
        auto it = m_listOrder.constFind(pos);
        if (it != m_listOrder.constEnd())
            return it.value();
        QList<Variant> order;
        if (!orderValuesOf(keyListId(pos), order))
            return {};
        if (m_listOrder.size() > kRowCacheLimit)
            m_listOrder.clear();
        m_listOrder.insert(pos, order);
        return order;
    }
    int at = 0;
    const KeyEntry *placed = nullptr;
    if (const TKeyChunk *chunk = chunkAt(pos, at, &placed))
        return chunk->order(at);
    return placed ? placed->order : QList<Variant>();
}

QList<Variant> TRowCursor::valuesAt(int pos)
{
    if (!m_lazy)
        return (pos >= 0 && pos < int(m_all.size())) ? m_all[pos] : QList<Variant>();
    // The fields of a row ask for it one after the other. Whatever moves
    // identities to other positions forgets the last row.
    if (pos == m_lastRowPos && !m_lastRowId.isEmpty())
        return m_lastRow;
    const QString id = idAt(pos);
    if (id.isEmpty())
        return {};
    if (id == m_lastRowId) {
        m_lastRowPos = pos;
        return m_lastRow;
    }
    const TRowRef row = rowAt(pos);
    if (!row.isRow())
        return {};              // deleted by someone else since the keys were read
    m_lastRowId = id;
    m_lastRowPos = pos;
    m_lastRow = row.toList();
    return m_lastRow;
}

bool TRowCursor::numberIdAt(int pos, qint64 &number)
{
    if (!m_lazy)
        return false;
    if (fromList(pos)) {
        if (!m_rowid || !hasRow(pos))
            return false;
        number = m_listRowids[size_t(pos)];
        return true;
    }
    int at = 0;
    const KeyEntry *placed = nullptr;
    const TKeyChunk *chunk = chunkAt(pos, at, &placed);
    return chunk && chunk->numberAt(at, number);
}

TRowRef TRowCursor::rowAt(int pos)
{
    if (!m_lazy)
        return {};
    // A rowid kept as a number is compared as one: no text is made of it.
    if (qint64 number = 0; numberIdAt(pos, number)) {
        TRowRef row = cachedRowOfNumber(pos, number);
        if (!row.inBlock()) {
            loadPage(pos);
            row = cachedRowOfNumber(pos, number);
        }
        return row;
    }
    const QString id = idAt(pos);
    if (id.isEmpty())
        return {};
    TRowRef row = cachedRow(pos, id);
    if (!row.inBlock()) {
        loadPage(pos);
        row = cachedRow(pos, id);
    }
    return row;
}

QList<Variant> TRowCursor::valuesOfId(const QString &id, bool fromCache)
{
    if (!m_lazy) {
        const int pos = int(DecodeKeyTuple(id).value(0).toInt64());
        return valuesAt(pos);
    }
    if (fromCache)
        if (const TRowRef row = cachedRowOfId(id); row.isRow())
            return row.toList();
    // The identity bound: one statement for every row read so.
    QList<Variant> params;
    const QString cond = idCondition(id, params, true, true);
    const std::shared_ptr<QSqlQuery> statement =
        runPrepared(QLatin1String("SELECT ") + rowSelectList() + QLatin1String(" FROM ") + m_parts.tableRef + QLatin1Char(' ')
                        + m_parts.alias + QLatin1String(" WHERE ") + cond,
                    params, QStringLiteral("Datensatz lesen"));
    QSqlQuery &q = *statement;
    // Kept prepared, it must not keep the read lock.
    const auto finished = onScopeExit([&q] { q.finish(); });
    return fetch(q) ? readRow(q) : QList<Variant>();
}

QList<Variant> TRowCursor::currentValuesOfId(const QString &id)
{
    int place = 0;
    if (m_lazy && isSqlite(m_db))
        if (const RowPage *page = cachedPageOfId(id, place); page && page->stamp.valid() && page->stamp == rowsStamp())
            return TRowRef(page->rows, place).toList();
    return valuesOfId(id, false);
}

bool TRowCursor::orderValuesOf(const QString &id, QList<Variant> &order, QString *readBack)
{
    QList<Variant> params;
    QString where = whereClause(params);
    QString select = QLatin1String("SELECT ");
    for (int i = 0; i < m_parts.orderItems.size(); ++i)
        select += m_parts.orderItems[i] + QLatin1String(" AS QV_O") + QString::number(i) + QLatin1String(", ");
    select += (readBack ? idSelectList() : QStringLiteral("1")) + QLatin1String(" FROM ") + m_parts.tableRef
              + QLatin1Char(' ') + m_parts.alias
              + (where.isEmpty() ? QLatin1String(" WHERE ") : where + QLatin1String(" AND "))
              + idCondition(id, params, true, true);
    QList<QVariant> first;
    bool found = false;
    runKept(select, params, QStringLiteral("Lesezeichen"), [&](const QList<QVariant> &row) {
        if (!found)
            first = row;
        found = true;
    });
    if (!found)
        return false;
    order.clear();
    const int nOrder = int(m_parts.orderItems.size());
    for (int i = 0; i < nOrder; ++i)
        order << Variant::fromQVariant(first.value(i));
    if (readBack) {
        QList<Variant> ids;
        for (int i = 0; i < m_idColumns.size(); ++i)
            ids << readId(first.value(nOrder + i));
        *readBack = EncodeKeyTuple(ids);
    }
    return true;
}

int TRowCursor::indexedPosition(const QString &id, bool mayIndex)
{
    if (const int known = m_positionOfId.find(id); known >= 0)
        return known;
    for (const auto &[pos, key] : m_placed)
        if (key.id == id)
            return pos;
    // The chunks read since the last search join the index only when there
    // are many: a walk through the rows never searches, and a search that
    // read one chunk (an incremental search per keystroke) looks through it
    // instead of hashing all its identities.
    // Without indexing, only the chunks read last are looked through (the
    // next keystroke of an incremental search mostly lands in them).
    constexpr size_t kScannedChunks = 4;
    if (m_chunksToIndex.size() <= kScannedChunks || !mayIndex) {
        const size_t from = m_chunksToIndex.size() > kScannedChunks ? m_chunksToIndex.size() - kScannedChunks : 0;
        for (size_t k = m_chunksToIndex.size(); k-- > from;) {
            const int chunk = m_chunksToIndex[k];
            auto it = m_chunks.find(chunk);
            if (it == m_chunks.end())
                continue;
            if (const int i = it->second.find(id); i >= 0)
                return chunk * m_keyChunk + i;
        }
        return -1;
    }
    for (int chunk : m_chunksToIndex) {
        auto it = m_chunks.find(chunk);
        if (it != m_chunks.end())
            m_positionOfId.insertChunk(it->second, chunk * m_keyChunk);
    }
    m_chunksToIndex.clear();
    return m_positionOfId.find(id);
}

int TRowCursor::positionOfId(const QString &id, bool reread, const QList<Variant> *knownOrder)
{
    if (id.isEmpty())
        return -1;
    if (!m_lazy) {
        bool ok = false;
        const QList<Variant> v = DecodeKeyTuple(id);
        const qint64 pos = v.size() == 1 ? v[0].toInt64() : -1;
        ok = pos >= 0 && pos < qint64(m_all.size());
        return ok ? int(pos) : -1;
    }
    for (int attempt = 0;; ++attempt) {
        if (m_keyList) {
            // Among the first or last rows read as chunks, else in the list.
            if (!m_keyListLoaded && !m_chunks.empty())
                if (const int known = indexedPosition(id); known >= 0)
                    return known;
            loadKeyList();
            const int at = keyListFind(id);
            if (at >= 0)
                return at;
        } else {
            // With the row's order values at hand, counting in SQL costs less
            // than hashing many chunks read since the last search.
            const int known = indexedPosition(id, !(attempt == 0 && knownOrder));
            if (known >= 0)
                return known;
        }
        QList<Variant> order;
        const bool placing = isSqlite(m_db) && attempt == 0 && knownOrder && !m_keyList;
        if (placing)
            forgetIfOthersChanged();      // the place is counted from the keys read
        if (attempt == 0 && knownOrder)
            order = *knownOrder;
        else if (!orderValuesOf(id, order))
            return -1;
        if (!m_keyList) {
            const int pos = positionNear(order, id);
            // The chunk of the row is read from the row itself on. A row a
            // search found keeps its counted place on SQLite without the
            // chunk, which is read, from the row on, when a neighbour is asked
            // for (a search per keystroke reads no keys besides the row).
            if (pos >= 0 && (m_count < 0 || pos < m_count) && !m_chunks.count(pos / m_keyChunk)) {
                const KeyEntry anchor{order, id};
                if (placing)
                    place(pos, anchor);
                else
                    loadChunk(pos / m_keyChunk, &anchor, pos);
            }
            if (pos >= 0 && idAt(pos) == id)
                return pos;
        }
        // The row belongs to the result but not to the identities read: when
        // the table changed since they were read, they are read again. A
        // server tells a change only by the row count, which other programs
        // adding and removing as many rows leave as it was: there the
        // identities are read again once in any case.
        if (attempt > 0 || !reread || (isSqlite(m_db) && !othersChanged(0, 0)))
            break;
        forgetKeys(true);
    }
    if (m_keyList)
        return -1;
    // The database orders differently from the comparison above (collation):
    // look through the identities chunk by chunk.
    const int n = count();
    for (int p = 0; p < n; p += m_keyChunk) {
        idAt(p);
        const int known = indexedPosition(id);
        if (known >= 0)
            return known;
    }
    return -1;
}
