// The live writes of a lazy cursor on its one table: update, insert and delete
// of one row by its identity, and the keys read kept true after each.
#include "platform/db/bookmark.h"
#include "platform/db/database.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"
#include "platform/db/sqltokenizer.h"
#include "platform/runtime/scopeguard.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace {

bool wholeNumberType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

} // namespace

int TRowCursor::updateRow(const QString &id, const QList<int> &columns, const QList<Variant> &oldValues,
                          const QList<Variant> &newValues, QString *newId)
{
    const auto forgetLast = onScopeExit([this] { m_lastRowId.clear(); });
    if (newId)
        *newId = id;
    QStringList sets, conds;
    QList<Variant> params, condParams;
    for (int c : columns) {
        sets << sqlQuoteName(m_defs[c].Name, TQuoteName::WhenNeeded) + QLatin1String(" = ?");
        params << newValues[c];
    }
    oldValueConditions(columns, oldValues, conds, condParams);
    if (sets.isEmpty())
        return 1;
    // The identity bound: a series of posts of the same columns runs one
    // statement.
    QList<Variant> idParams;
    const QString idCond = idCondition(id, idParams, false, true);
    conds.prepend(idCond);
    const RowsStamp before = rowsStamp();
    int n = 0;
    {
        const std::shared_ptr<QSqlQuery> statement =
            runPrepared(QLatin1String("UPDATE ") + m_parts.tableRef + QLatin1String(" SET ") + sets.join(QLatin1String(", "))
                            + QLatin1String(" WHERE ") + conds.join(QLatin1String(" AND ")),
                        params + idParams + condParams, QStringLiteral("Speichern"));
        n = statement->numRowsAffected();
        statement->finish();
    }
    forgetRow(id);
    carryRowsStamp(before, n);
    const int known = m_keyListLoaded ? keyListSize() : m_count;
    // A changed key gives the row another identity: it is looked for under
    // the new one (as the table gives it back), and the keys read so far,
    // which hold the old one, are read again.
    const QString changedId = n > 0 ? identityAfterUpdate(columns, newValues) : QString();
    if (!changedId.isEmpty() && changedId != id) {
        QList<Variant> order;
        QString readBack;
        const bool inResult = orderValuesOf(changedId, order, &readBack);
        if (newId)
            *newId = inResult ? readBack : changedId;
        const bool keep = known >= 0 && !touchesOrder(columns) && !m_keyList && !othersChanged(0, inResult ? 0 : -1);
        forgetKeys(!keep);
        if (keep)
            m_count = known - (inResult ? 0 : 1);
        return n;
    }
    if (n == 0) {
        forgetKeys(true);
        return n;
    }
    // Positions stay when no column of the order changed and the row still
    // belongs to the result; otherwise the row leaves its place (and the
    // chunks are read again) or, in a list, moves to its new one.
    const bool inResult = rowInResult(id);
    const bool moved = touchesOrder(columns) || !inResult;
    if (known < 0 || othersChanged(0, inResult ? 0 : -1)) {
        forgetKeys(true);
        return n;
    }
    if (!moved)
        return n;
    if (m_keyList && m_keyListLoaded) {
        const int at = keyListFind(id);
        if (at >= 0) {
            if (m_rowid)
                m_listRowids.erase(m_listRowids.begin() + at);
            else
                m_listIds.erase(m_listIds.begin() + at);
        }
        QList<Variant> order;
        if (inResult && orderValuesOf(id, order)) {
            const int to = keyListPlace(order, id);
            if (m_rowid)
                m_listRowids.insert(m_listRowids.begin() + to, DecodeKeyTuple(id).value(0).toInt64());
            else
                m_listIds.insert(m_listIds.begin() + to, id);
        }
        m_listOrder.clear();
        m_count = keyListSize();
        return n;
    }
    forgetKeys(false);
    m_count = known - (inResult ? 0 : 1);
    return n;
}

QString TRowCursor::identityAfterUpdate(const QList<int> &columns, const QList<Variant> &newValues) const
{
    // Record keys of the engine (row id, Firebird's record key) stay.
    if (m_rowid || m_dbKey)
        return {};
    bool changed = false;
    for (int c : columns)
        for (const QString &idc : m_idColumns)
            changed = changed || sqlQuoteName(m_defs[c].Name, TQuoteName::WhenNeeded).compare(idc, Qt::CaseInsensitive) == 0;
    if (!changed)
        return {};
    QList<Variant> idv;
    for (const QString &idc : m_idColumns) {
        int found = -1;
        for (int c = 0; c < int(m_defs.size()) && found < 0; ++c)
            if (sqlQuoteName(m_defs[c].Name, TQuoteName::WhenNeeded).compare(idc, Qt::CaseInsensitive) == 0)
                found = c;
        if (found < 0 || found >= newValues.size())
            return {};
        idv << newValues[found];
    }
    return EncodeKeyTuple(idv);
}

bool TRowCursor::touchesOrder(const QList<int> &columns) const
{
    for (int c : columns) {
        const QString name = m_defs[c].Name;
        for (const QString &item : m_parts.orderItems) {
            static const QRegularExpression word(QStringLiteral("[A-Za-z0-9_$]+"));
            auto it = word.globalMatch(item);
            while (it.hasNext())
                if (it.next().captured(0).compare(name, Qt::CaseInsensitive) == 0)
                    return true;
        }
    }
    return false;
}

bool TRowCursor::rowInResult(const QString &id)
{
    QList<Variant> params;
    const QString where = whereClause(params);
    const std::shared_ptr<QSqlQuery> statement =
        runPrepared(QLatin1String("SELECT 1 FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias
                        + (where.isEmpty() ? QLatin1String(" WHERE ") : where + QLatin1String(" AND "))
                        + idCondition(id, params, true, true),
                    params, QStringLiteral("Datensatz prüfen"));
    QSqlQuery &q = *statement;
    const auto finished = onScopeExit([&q] { q.finish(); });
    return fetch(q);
}

QString TRowCursor::insertRow(const QList<int> &columns, const QList<Variant> &values)
{
    const auto forgetLast = onScopeExit([this] { m_lastRowId.clear(); });
    QList<Variant> params;
    params.reserve(columns.size());
    for (int c : columns)
        params << values[c];
    // A series of posts names the same columns each time.
    if (m_insertSql.isEmpty() || m_insertColumns != columns) {
        QStringList cols, marks;
        for (int c : columns) {
            cols << sqlQuoteName(m_defs[c].Name, TQuoteName::WhenNeeded);
            marks << QStringLiteral("?");
        }
        m_insertSql = cols.isEmpty() && isSqlite(m_db)
                          ? QLatin1String("INSERT INTO ") + m_parts.tableRef + QLatin1String(" DEFAULT VALUES")
                          : QLatin1String("INSERT INTO ") + m_parts.tableRef + QLatin1String(" (") + cols.join(QLatin1String(", "))
                                + QLatin1String(") VALUES (") + marks.join(QLatin1String(", ")) + QLatin1Char(')');
        m_insertColumns = columns;
    }
    const QString sql = m_insertSql;
    QList<Variant> idv;
    if (m_rowid) {
        runKept(sql, params, QStringLiteral("Einfügen"));
        idv << Variant(lastInsertedRowid());
    } else {
        // The identity from the posted key values, else from the server.
        bool known = true;
        for (const QString &idc : m_idColumns) {
            int found = -1;
            for (int c : columns)
                if (sqlQuoteName(m_defs[c].Name, TQuoteName::WhenNeeded).compare(idc, Qt::CaseInsensitive) == 0)
                    found = c;
            if (found < 0) { known = false; break; }
            idv << values[found];
        }
        if (known) {
            runKept(sql, params, QStringLiteral("Einfügen"));
        } else {
            idv.clear();
            QStringList ret;
            for (int i = 0; i < m_idColumns.size(); ++i)
                ret << idExpression(i, false);
            QSqlQuery q = run(sql + QLatin1String(" RETURNING ") + ret.join(QLatin1String(", ")), params,
                              QStringLiteral("Einfügen"));
            if (fetch(q))
                for (int i = 0; i < m_idColumns.size(); ++i)
                    idv << readId(q.value(i));
        }
    }
    return keepInsertedRow(idv.isEmpty() ? QString() : EncodeKeyTuple(idv), m_count);
}

QString TRowCursor::noteInsertedRow(const QList<Variant> &values)
{
    const auto forgetLast = onScopeExit([this] { m_lastRowId.clear(); });
    QList<Variant> idv;
    if (m_lazy && !m_rowid && !m_dbKey) {
        for (const QString &idc : m_idColumns) {
            int found = -1;
            for (int c = 0; c < int(m_defs.size()) && c < values.size() && found < 0; ++c)
                if (sqlQuoteName(m_defs[c].Name, TQuoteName::WhenNeeded).compare(idc, Qt::CaseInsensitive) == 0)
                    found = c;
            if (found < 0 || values[found].isEmptyOrNull()) {
                idv.clear();
                break;
            }
            idv << values[found];
        }
    }
    if (idv.isEmpty()) {
        invalidate();
        return {};
    }
    return keepInsertedRow(EncodeKeyTuple(idv), m_count);
}

bool TRowCursor::wholeNumberKey(const QString &id) const
{
    const QList<Variant> values = DecodeKeyTuple(id);
    if (m_rowid || m_dbKey || values.size() != m_idColumns.size())
        return false;
    for (int i = 0; i < values.size(); ++i) {
        if (values[i].type() != VarType::Integer)
            return false;
        bool typed = false;
        for (const TFieldDef &d : m_defs)
            if (sqlQuoteName(d.Name, TQuoteName::WhenNeeded).compare(m_idColumns[i], Qt::CaseInsensitive) == 0)
                typed = d.DataType == ftInteger || d.DataType == ftSmallint || d.DataType == ftLargeint
                        || d.DataType == ftWord || d.DataType == ftAutoInc;
        if (!typed)
            return false;
    }
    return true;
}

QString TRowCursor::keepInsertedRow(QString id, int known)
{
    if (id.isEmpty()) {
        forgetKeys(true);
        return id;
    }
    // On a server, a result in the order of a whole-number key: the key is
    // the identity as every read has it, and the row has no order values
    // besides it; one statement tells whether the row is in the result, the
    // count and the rows after it.
    if (!isSqlite(m_db) && !m_keyList && m_parts.orderItems.isEmpty() && known >= 0 && m_stamped && wholeNumberKey(id)) {
        int countNow = -1, rowsAfter = -1, itself = -1;
        countWithRowsAfter({}, id, countNow, rowsAfter, &itself);
        if (itself == 1) {
            if (!placeNewKey(id, {}, known, countNow, rowsAfter))
                forgetKeys(true);
            return id;
        }
    }
    // The new row as the table gives it back: the identity in the form every
    // read has (a server may pad or convert the posted key), and its order.
    // A SQLite row of a whole table in the order of its rowids is in the
    // result as inserted, with no order values besides its rowid: nothing to
    // read (a row another program removed at once shows as a change of others).
    QList<Variant> order;
    QList<Variant> noParams;
    const bool wholeTableByRowid = isSqlite(m_db) && m_rowid && m_parts.orderItems.isEmpty() && whereClause(noParams).isEmpty();
    const bool inResult = wholeTableByRowid || orderValuesOf(id, order, &id);
    if (!inResult) {
        // Outside the result: none of the keys read so far moves.
        if (othersChanged(1, 0))
            forgetKeys(true);
        else
            noteOwnChanges();
        return id;
    }
    // The row's place without counting the table: after the last row, or
    // found among the listed ones. When others changed the table since the
    // keys were read, they are read again.
    if (known < 0 || !placeNewKey(id, order, known))
        forgetKeys(true);
    return id;
}

void TRowCursor::oldValueConditions(const QList<int> &columns, const QList<Variant> &oldValues, QStringList &conds,
                                    QList<Variant> &params)
{
    for (int c : columns) {
        const TFieldDef &def = m_defs[c];
        if (IsBlobType(def.DataType))
            continue;   // blobs cannot be compared on every server
        const QString col = sqlQuoteName(def.Name, TQuoteName::WhenNeeded);
        if (oldValues[c].isEmptyOrNull())
            conds << col + QLatin1String(" IS NULL");
        else {
            conds << col + QLatin1String(" = ?");
            params << oldValues[c];
        }
    }
}

int TRowCursor::deleteRow(const QString &id, const QList<Variant> &oldValues)
{
    const auto forgetLast = onScopeExit([this] { m_lastRowId.clear(); });
    QList<Variant> params;
    QStringList conds{idCondition(id, params, false)};
    if (!oldValues.isEmpty()) {
        // The whole-number columns of the table: they tell a row that took
        // over a freed identity (its own key) and a counter changed since,
        // and read back exactly on every engine (texts come back trimmed,
        // dates and truth values as the engine stores them). A select list
        // may name expressions beside the table's columns.
        if (!m_tableColumnsRead) {
            for (const TFieldDef &d : m_db->fieldDefsOf(m_parts.tableName))
                m_tableColumns.insert(d.Name.toUpper());
            m_tableColumnsRead = true;
        }
        QList<int> columns;
        for (int c = 0; c < m_columns && c < oldValues.size() && c < m_defs.size(); ++c)
            if (wholeNumberType(m_defs[c].DataType) && m_tableColumns.contains(m_defs[c].Name.toUpper())
                && !oldValues[c].isEmpty())
                columns << c;
        oldValueConditions(columns, oldValues, conds, params);
    }
    QSqlQuery q = run(QLatin1String("DELETE FROM ") + m_parts.tableRef + QLatin1String(" WHERE ")
                          + conds.join(QLatin1String(" AND ")),
                      params, QStringLiteral("Löschen"));
    const int n = q.numRowsAffected();
    forgetRow(id);
    const int known = m_keyListLoaded ? keyListSize() : m_count;
    if (n <= 0 || known < 0 || othersChanged(n, -n)) {
        forgetKeys(true);
        return n;
    }
    noteOwnChanges();
    if (m_keyList && m_keyListLoaded) {
        const int at = keyListFind(id);
        if (at >= 0) {
            if (m_rowid)
                m_listRowids.erase(m_listRowids.begin() + at);
            else
                m_listIds.erase(m_listIds.begin() + at);
        }
        m_listOrder.clear();
        m_count = keyListSize();
        return n;
    }
    forgetKeys(false);
    m_count = std::max(0, known - n);
    return n;
}
