#include "foundation/base/idcounters.h"

#include <algorithm>
#include <limits>

#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/database.h"
#include "platform/db/dberrors.h"
#include "platform/db/session.h"
#include "platform/db/transaction.h"
#include "platform/runtime/exception.h"


namespace {

TDatabase &databaseNamed(const QString &databaseName)
{
    TDatabase *db = TSession::Default().FindDatabase(databaseName);
    if (!db)
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Datenbank \"%1\" nicht gefunden.").arg(databaseName));
    return *db;
}

// Sets a counter row inside the caller's transaction: UPDATE, else INSERT.
void storeCounter(TDatabase &db, const QString &name, qint64 value)
{
    const TSqlResult q = db.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = :V WHERE UPPER(IDNAME) = :N"),
                                    {{QStringLiteral("V"), value}, {QStringLiteral("N"), name.toUpper()}});
    if (q.rowsAffected() == 0)
        db.execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (:N, :V)"),
                   {{QStringLiteral("N"), name}, {QStringLiteral("V"), value}});
}

} // namespace

qint64 GetMaxValue(TDatabase &database, const QString &tableName, const QString &fieldName)
{
    if (!database.Connected())
        database.Open();
    TSqlResult q = database.execute(QStringLiteral("SELECT MAX(") + fieldName + QStringLiteral(") AS MAX_ID FROM ")
                                    + tableName);
    if (!q.next())
        return 0;
    const QVariant v = q.value(0).toQVariant();
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : 0;
}

qint64 GetMaxValue(const QString &databaseName, const QString &tableName, const QString &fieldName)
{
    return GetMaxValue(databaseNamed(databaseName), tableName, fieldName);
}

qint64 GetMaxId(TDatabase &database, const QString &tableName, const QString &fieldName)
{
    try {
        return GetMaxValue(database, tableName, fieldName) + 1;
    } catch (const Exception &) {
        return 1;
    }
}

qint64 GetMaxId(const QString &databaseName, const QString &tableName, const QString &fieldName)
{
    try {
        return GetMaxId(databaseNamed(databaseName), tableName, fieldName);
    } catch (const Exception &) {
        return 1;
    }
}

void CreateIdentTable(TDatabase &database)
{
    if (!database.Connected())
        database.Open();
    const QString notNull = SqlNotNullSuffix(database);
    try {
        database.execute(QStringList{QStringLiteral("CREATE TABLE IDENTNO"), QStringLiteral("("),
                                     QStringLiteral("IDNAME CHAR(50)") + notNull + u',',
                                     QStringLiteral("NEXTID INTEGER") + notNull + u',',
                                     QStringLiteral("PRIMARY KEY (IDNAME)"), QStringLiteral(")")});
    } catch (const Exception &) {
        writeErrorLogQuietly(QStringLiteral("Fehler beim Erzeugen der Tabelle IDENTNO"));
        return;
    }
    const auto seed = [&](const QString &name, const QString &table, const QString &field) {
        database.execute(QStringList{QStringLiteral("INSERT INTO IDENTNO"), QStringLiteral("(IDNAME,NEXTID)"),
                                     QStringLiteral("VALUES (") + QuoteSqlValue(name) + u','
                                         + QString::number(GetMaxValue(database, table, field) + 1) + u')'});
    };
    seed(QStringLiteral("DOCID"), QStringLiteral("DOCUMENT"), QStringLiteral("DOCID"));
    seed(QStringLiteral("TODOID"), QStringLiteral("TODO"), QStringLiteral("TODOID"));
}

void RepairIdentTable(TDatabase &database)
{
    if (!database.Connected())
        database.Open();
    // All maxima first, so a missing table leaves every counter as it was.
    const qint64 docId = GetMaxValue(database, QStringLiteral("DOCUMENT"), QStringLiteral("DOCID")) + 1;
    const qint64 todoId = GetMaxValue(database, QStringLiteral("TODO"), QStringLiteral("TODOID")) + 1;
    const qint64 wordId = GetMaxValue(database, QStringLiteral("FTIWORD"), QStringLiteral("WORDID")) + 1;
    TTransactionScope transaction(database);
    storeCounter(database, QStringLiteral("DOCID"), docId);
    storeCounter(database, QStringLiteral("TODOID"), todoId);
    storeCounter(database, QStringLiteral("FTIWORDID"), wordId);
    transaction.Commit();
}

qint32 TakeCounterValue(TDatabase &db, const QString &name, const qint32 *setValue, bool waitForLock)
{
    if (!db.Connected())
        db.Open();
    // Without waiting, the write lock is taken at once (and a busy database
    // fails at once). Waiting, the first statement is the write, which takes
    // the lock through the engine's busy wait.
    TTransactionScope transaction(db, !waitForLock);
    const TSqlParams key{{QStringLiteral("N"), name.toUpper()}};
    qint32 result = 0;
    // One statement takes the counter: no other writer can come between
    // the read and the write of NEXTID. The servers hand the new value back
    // with it: one round trip fewer.
    if (!setValue && (db.driverKind() == TDriverKind::Postgres || db.driverKind() == TDriverKind::InterBase)) {
        TSqlResult upd = db.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = COALESCE(NEXTID, 0) + 1 "
                                                   "WHERE UPPER(IDNAME) = :N RETURNING NEXTID"),
                                    key);
        if (upd.next() && !upd.value(0).isNull()) {
            result = upd.value(0).toInt() - 1;
            upd.finish();
            transaction.Commit();
            return result;
        }
        upd.finish();
        db.execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (:N, 2)"), {{QStringLiteral("N"), name}});
        transaction.Commit();
        return 1;
    }
    // A draw is the same two statements every time: on the embedded engine
    // they stay prepared (a server's prepared statement belongs to a
    // transaction).
    const bool keep = db.driverKind() == TDriverKind::Standard;
    int changed = 0;
    if (setValue) {
        changed = db.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = :V WHERE UPPER(IDNAME) = :N"),
                             {{QStringLiteral("V"), *setValue}, key.first()})
                      .rowsAffected();
    } else if (!keep) {
        changed = db.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = COALESCE(NEXTID, 0) + 1 WHERE UPPER(IDNAME) = :N"),
                             key)
                      .rowsAffected();
    } else {
        TSqlStatement &draw = db.reusedStatement(
            QStringLiteral("UPDATE IDENTNO SET NEXTID = COALESCE(NEXTID, 0) + 1 WHERE UPPER(IDNAME) = ?"), false);
        draw.bindValue(0, key.first().Value);
        TSqlResult upd = draw.execute();
        changed = upd.rowsAffected();
        upd.finish();
    }
    if (changed <= 0) {
        result = setValue ? *setValue : 1;
        db.execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (:N, :V)"),
                   {{QStringLiteral("N"), name}, {QStringLiteral("V"), setValue ? *setValue : 2}});
    } else if (setValue) {
        result = *setValue;
    } else {
        TSqlResult sel;
        if (keep) {
            TSqlStatement &read = db.reusedStatement(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE UPPER(IDNAME) = ?"), false);
            read.bindValue(0, key.first().Value);
            sel = read.execute();
        } else {
            sel = db.execute(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE UPPER(IDNAME) = :N"), key);
        }
        if (!sel.next() || sel.value(0).isNull())
            throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Zähler %1 ohne Wert").arg(name));
        result = sel.value(0).toInt() - 1;
        sel.finish();
    }
    transaction.Commit();
    return result;
}

qint32 TakeCounterRange(TDatabase &db, const QString &name, qint32 count, qint32 floor)
{
    if (!db.Connected())
        db.Open();
    count = std::max<qint32>(count, 0);
    floor = std::max<qint32>(floor, 1);
    TTransactionScope transaction(db, true);
    const TSqlParams key{{QStringLiteral("N"), name.toUpper()}};
    // One statement moves the counter (the row stays locked until the
    // commit), so no other writer can draw between the reading and the
    // writing; the numbers are ours, not texts, and stand in the statement.
    const QString low = QString::number(floor);
    const int changed =
        db.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = (CASE WHEN NEXTID IS NULL OR NEXTID < %1 THEN %1 ELSE NEXTID END) + %2 "
                                  "WHERE UPPER(IDNAME) = :N")
                       .arg(low, QString::number(count)),
                   key)
            .rowsAffected();
    qint64 after = qint64(floor) + count;
    if (changed <= 0) {
        db.execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (:N, :V)"),
                   {{QStringLiteral("N"), name}, {QStringLiteral("V"), qint32(std::min<qint64>(after, INT32_MAX))}});
    } else {
        TSqlResult sel = db.execute(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE UPPER(IDNAME) = :N"), key);
        if (!sel.next() || sel.value(0).isNull())
            throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Zähler %1 ohne Wert").arg(name));
        after = sel.value(0).toInt64();
        sel.finish();
    }
    if (after > std::numeric_limits<qint32>::max() || after - count < 1)
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Zähler %1: der Bereich übersteigt den größten Schlüsselwert").arg(name));
    transaction.Commit();
    return qint32(after - count);
}

bool IsCounterBusyError(int engineErrorCode)
{
    return engineErrorCode == DBIERR_LOCKED || engineErrorCode == DBIERR_KEYVIOL;
}

QString MacroCounterName(const QString &name)
{
    return QStringLiteral("MACRO_") + name.toUpper().replace(u' ', u'_');
}
