#include "foundation/dmodul/sidetables.h"

#include "foundation/base/config.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/dberrors.h"
#include "platform/db/servererrors.h"
#include "platform/db/sqlstatement.h"
#include <QDateTime>
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"

namespace {

void run(TDatabase &database, const QStringList &lines)
{
    TQuery query(&database);
    query.ParamCheck = false;
    query.SQL = lines;
    query.ExecSQL();
}

const QString ProtocolInsertSql = QStringLiteral("INSERT INTO DOCPRTCL (DocID,CreateDate,UserName,Protocol) VALUES (?,?,?,?)");


// The moment of a line on the embedded engine, to the second, as typed dates are stored.
QString protocolMoment(TDateTime moment)
{
    return WholeSecondsOf(DateTimeToQt(moment)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The failure of a server that is out of reach (stopped, restarting, the
// network gone), not of a statement the database refuses.
bool serverOutOfReach(const Exception &e)
{
    QString text = e.message();
    if (const auto *engine = dynamic_cast<const EDBEngineError *>(&e))
        for (int i = 0; i < engine->ErrorCount(); ++i)
            text += u'\n' + engine->Errors(i).Message;
    const QString low = text.toLower();
    return serverConnectionLost(low) || serverCauseText(low).startsWith(QLatin1String("Der Datenbankserver ist nicht erreichbar"))
        || text.contains(QLatin1String("Verbindung zum Datenbankserver ist abgebrochen"))
        || text.contains(QLatin1String("Datenbankserver ist nicht erreichbar"));
}

// The connection of query when it is an open embedded one (its lines are bound values).
TDatabase *embeddedProtocolDatabase(TQuery &query)
{
    TDatabase *db = query.Database();
    return db && db->Connected() && db->driverKind() == TDriverKind::Standard ? db : nullptr;
}

} // namespace

QString ProtocolLineText(const QString &text)
{
    QString clean = text;
    clean.remove(u'"').remove(u'\'');
    return clean;
}

QString SqlColumnName(const QString &driverName, const QString &fieldName)
{
    // The engine of the STANDARD driver takes no table name before a column
    // in a column definition, so every driver gets the bare quoted name.
    Q_UNUSED(driverName);
    if (IsSqlReservedWord(fieldName, false))
        return u'"' + fieldName + u'"';
    return fieldName;
}

void CreateDocVersTable(TDatabase &database)
{
    run(database, {QStringLiteral("CREATE TABLE DOCVERS"), QStringLiteral("("), QStringLiteral("DOCID INTEGER,"),
                   QStringLiteral("DOCVERS SMALLINT,"), QStringLiteral("NAME CHAR(254),"),
                   QStringLiteral("FILENAME CHAR(254),"), QStringLiteral("CREATEDATE TIMESTAMP,"),
                   QStringLiteral("USERNAME CHAR(30)"), QStringLiteral(")")});
}

void CreateDocPrtclTable(TDatabase &database)
{
    run(database, {QStringLiteral("CREATE TABLE DOCPRTCL"), QStringLiteral("("), QStringLiteral("DOCID INTEGER,"),
                   QStringLiteral("CREATEDATE TIMESTAMP,"), QStringLiteral("USERNAME CHAR(30),"),
                   QStringLiteral("PROTOCOL CHAR(254)"), QStringLiteral(")")});
}

void CreateDocBlobsTable(TDatabase &database)
{
    const QString nn = SqlNotNullSuffix(database);
    run(database, {QStringLiteral("CREATE TABLE DOCBLOBS"), QStringLiteral("("),
                   QStringLiteral("DOCID INTEGER") + nn + u',',
                   QStringLiteral("RTFTEXT ") + SqlFieldType(ftFmtMemo, 240, database) + u',',
                   QStringLiteral("PRIMARY KEY (DOCID)"), QStringLiteral(")")});
}

void CreateToDoTable(TDatabase &database)
{
    const QString nn = SqlNotNullSuffix(database);
    run(database, {QStringLiteral("CREATE TABLE TODO"), QStringLiteral("("),
                   QStringLiteral("DOCID INTEGER") + nn + u',', QStringLiteral("TODOID INTEGER") + nn + u',',
                   QStringLiteral("ADRID INTEGER,"), QStringLiteral("TODONAME CHAR(254),"),
                   QStringLiteral("HINTDATE ") + SqlFieldType(ftDateTime, 0, database) + u',',
                   QStringLiteral("PERIOD CHAR(20),"), QStringLiteral("TODOTYPE CHAR(50),"),
                   QStringLiteral("USERNAME CHAR(30),"), QStringLiteral("CREATORNAME CHAR(30),"),
                   QStringLiteral("PRIVAT ") + SqlFieldType(ftBoolean, 0, database) + u',',
                   QStringLiteral("PRIORITY CHAR(50),"), QStringLiteral("PRIMARY KEY(DOCID,TODOID)"),
                   QStringLiteral(")")});
}

bool AddProtocolEntry(int docId, const QString &text, TQuery &query, TDateTime moment, bool *unreachable)
{
    if (!AdminCfg.Protocol)
        return true;
    if (moment == 0)
        moment = Now();
    const QString clean = ProtocolLineText(text);
    try {
        if (TDatabase *db = embeddedProtocolDatabase(query)) {
            // A line per new document: on the embedded engine the statement
            // stays prepared, the values are bound.
            TSqlStatement &insert = db->reusedStatement(ProtocolInsertSql, false);
            insert.bindValue(0, docId);
            insert.bindValue(1, protocolMoment(moment));
            insert.bindValue(2, CurrentUserName);
            insert.bindValue(3, clean);
            insert.execute().finish();
            return true;
        }
        query.Close();
        query.SQL = {QStringLiteral("INSERT INTO DOCPRTCL"), QStringLiteral("(DocID,CreateDate,UserName,Protocol)"),
                     QStringLiteral("VALUES (") + QString::number(docId) + u','
                         + QuoteSqlValue(DateTimeToStr(moment)) + u',' + QuoteSqlValue(CurrentUserName) + u','
                         + QuoteSqlValue(clean) + u')'};
        query.ExecSQL();
        return true;
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Protokoll zu Datensatz ") + QString::number(docId)
                   + QStringLiteral(" konnte nicht erstellt werden:\n") + e.message());
        if (unreachable)
            *unreachable = serverOutOfReach(e);
        return false;
    }
}

QList<int> AddProtocolEntries(const QList<int> &docIds, const QString &text, TQuery &query, TDateTime moment,
                              bool *unreachable)
{
    if (!AdminCfg.Protocol || docIds.isEmpty())
        return {};
    if (moment == 0)
        moment = Now();
    TDatabase *db = embeddedProtocolDatabase(query);
    if (!db) {
        QList<int> failed;
        for (int docId : docIds)
            if (!AddProtocolEntry(docId, text, query, moment, unreachable))
                failed << docId;
        return failed;
    }
    try {
        TSqlStatement insert(*db, ProtocolInsertSql, false);
        insert.bindValue(1, protocolMoment(moment));
        insert.bindValue(2, CurrentUserName);
        insert.bindValue(3, ProtocolLineText(text));
        for (int docId : docIds) {
            insert.bindValue(0, docId);
            insert.execute().finish();
        }
        return {};
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Protokoll zu ") + QString::number(docIds.size())
                             + QStringLiteral(" Datensätzen konnte nicht erstellt werden:\n") + e.message());
        return docIds;
    }
}

QStringList ToDoModifySql()
{
    return {QStringLiteral("UPDATE TODO"), QStringLiteral("SET"), QStringLiteral("  DOCID = :DOCID,"),
            QStringLiteral("  TODOID = :TODOID,"), QStringLiteral("  ADRID = :ADRID,"),
            QStringLiteral("  TODONAME = :TODONAME,"), QStringLiteral("  HINTDATE = :HINTDATE,"),
            QStringLiteral("  PERIOD = :PERIOD,"), QStringLiteral("  TODOTYPE = :TODOTYPE,"),
            QStringLiteral("  USERNAME = :USERNAME,"), QStringLiteral("  CREATORNAME = :CREATORNAME,"),
            QStringLiteral("  PRIVAT = :PRIVAT,"), QStringLiteral("  PRIORITY = :PRIORITY"), QStringLiteral("WHERE"),
            QStringLiteral("  DOCID = :OLD_DOCID AND TODOID = :OLD_TODOID")};
}

QStringList ToDoInsertSql()
{
    return {QStringLiteral("INSERT INTO TODO"),
            QStringLiteral("  (DOCID, TODOID, ADRID, TODONAME, HINTDATE, PERIOD, TODOTYPE, USERNAME, CREATORNAME, "
                           "PRIVAT, PRIORITY)"),
            QStringLiteral("VALUES"),
            QStringLiteral("  (:DOCID, :TODOID, :ADRID, :TODONAME, :HINTDATE, :PERIOD, :TODOTYPE, :USERNAME, "
                           ":CREATORNAME, :PRIVAT, :PRIORITY)")};
}

QStringList ToDoDeleteSql()
{
    return {QStringLiteral("DELETE FROM TODO"), QStringLiteral("WHERE"),
            QStringLiteral("  DOCID = :OLD_DOCID AND TODOID = :OLD_TODOID")};
}

QString ToDoVisibilityCondition(const QString &userName)
{
    const QString u = QuoteSqlValue(userName.toUpper());
    return QStringLiteral("( UPPER(USERNAME) = ") + u + QStringLiteral(" OR UPPER(CREATORNAME) = ") + u
         + QStringLiteral(" OR PRIVAT IS NULL OR PRIVAT <> ") + QuoteSqlValue(QStringLiteral("T"))
         + QStringLiteral(" )");
}
