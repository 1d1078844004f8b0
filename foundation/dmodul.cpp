#include "foundation/dmodul.h"

#include "foundation/globals.h"
#include "foundation/idcounters.h"
#include "platform/db/dberrors.h"
#include "platform/runtime/exception.h"

#include <QThread>

TDModul *DModul = nullptr;

namespace {

void setupQuery(TQuery &q, TDatabase *db, const QString &name, const QStringList &sql, bool live, bool filterNoCase)
{
    q.setDatabase(db);
    q.Name = name;
    q.SQL = sql;
    q.RequestLive = live;
    if (filterNoCase)
        q.setFilterOptions(foCaseInsensitive);
}

void setupTable(TTable &t, TDatabase *db, const QString &name, const QString &tableName)
{
    t.setDatabase(db);
    t.Name = name;
    t.TableName = tableName;
}

} // namespace

TDModul::TDModul(TSession *session)
    : DatabaseDoc(session)
    , DatabaseAppl(session)
    , m_session(session ? session : &TSession::Default())
{
    DatabaseDoc.DatabaseName = QStringLiteral("QVP_Doc");
    DatabaseDoc.DriverName = QStringLiteral("STANDARD");
    DatabaseDoc.LoginPrompt = false;
    DatabaseDoc.TransIsolation = tiDirtyRead;
    DatabaseAppl.DatabaseName = QStringLiteral("QVP_Appl");
    DatabaseAppl.DriverName = QStringLiteral("STANDARD");
    DatabaseAppl.LoginPrompt = false;
    DatabaseAppl.TransIsolation = tiDirtyRead;

    // Document database.
    setupQuery(DokSQL, &DatabaseDoc, QStringLiteral("DokSQL"), {QStringLiteral("SELECT * "), QStringLiteral("FROM DOCUMENT")},
               true, true);
    DokSQL.setFiltered(true);
    DokSQL.setUpdateObject(&DocUpdateSQL);
    DokDataSource.setDataSet(&DokSQL);
    setupQuery(QueryDocVers, &DatabaseDoc, QStringLiteral("QueryDocVers"),
               {QStringLiteral("SELECT * "), QStringLiteral("FROM DocVers")}, true, true);
    QueryDocVers.setFiltered(true);
    DataSourceDocVers.setDataSet(&QueryDocVers);
    setupQuery(QueryDocPrtcl, &DatabaseDoc, QStringLiteral("QueryDocPrtcl"), {QStringLiteral("SELECT * FROM DOCPRTCL")},
               true, true);
    QueryDocPrtcl.setFiltered(true);
    DataSourcePrtcl.setDataSet(&QueryDocPrtcl);
    setupQuery(QueryInsertDocPrtcl, &DatabaseDoc, QStringLiteral("QueryInsertDocPrtcl"), {}, false, true);
    QueryInsertDocPrtcl.setFiltered(true);
    setupQuery(QueryToDo, &DatabaseDoc, QStringLiteral("QueryToDo"), {QStringLiteral("SELECT * FROM TODO")}, true, false);
    QueryToDo.setFiltered(true);
    QueryToDo.setUpdateObject(&UpdateSQLToDo);
    ToDoDataSource.setDataSet(&QueryToDo);
    setupQuery(QueryBlobs, &DatabaseDoc, QStringLiteral("QueryBlobs"), {}, true, false);
    setupTable(TableID, &DatabaseDoc, QStringLiteral("TableID"), QStringLiteral("IDENTNO"));
    TableID.BeforeOpen = [this](TDataSet &) {
        if (!DatabaseDoc.Connected())
            DatabaseDoc.Open();
        if (!DatabaseDoc.TableExists(QStringLiteral("IDENTNO")))
            CreateIdentTable(DatabaseDoc);
    };
    for (TQuery *q : {&QueryFtiWord, &QueryFtiID, &QueryFtiIndexer}) {
        setupQuery(*q, &DatabaseDoc, {}, {}, false, true);
        q->ParamCheck = false;
    }
    QueryFtiWord.Name = QStringLiteral("QueryFtiWord");
    QueryFtiID.Name = QStringLiteral("QueryFtiID");
    QueryFtiIndexer.Name = QStringLiteral("QueryFtiIndexer");

    // Application database.
    setupTable(ApplTable, &DatabaseAppl, QStringLiteral("ApplTable"), QStringLiteral("APPL"));
    ApplTable.setFilterOptions(foCaseInsensitive);
    ApplDataSource.setDataSet(&ApplTable);
    const auto detail = [this](TTable &t, TDataSource &source, const QString &name, const QString &tableName) {
        setupTable(t, &DatabaseAppl, name, tableName);
        t.IndexFieldNames = QStringLiteral("ApplName");
        t.MasterFields = QStringLiteral("ApplName");
        t.setMasterSource(&ApplDataSource);
        source.setDataSet(&t);
    };
    detail(ApplCmdTable, ApplCmdDataSource, QStringLiteral("ApplCmdTable"), QStringLiteral("APPLCMD"));
    detail(FileExtTable, FileExtDataSource, QStringLiteral("FileExtTable"), QStringLiteral("APPLEXT"));
    FileExtTable.setFilterOptions(foCaseInsensitive);
    detail(TemplateTable, TemplateDataSource, QStringLiteral("TemplateTable"), QStringLiteral("TEMPLATE"));

    // Without a fixed database.
    TableTmp.Name = QStringLiteral("TableTmp");
    TableTmp.TableName = QStringLiteral("TEMPDOC");
    QueryTmp.Name = QStringLiteral("QueryTmp");
    TableExport.Name = QStringLiteral("TableExport");

    IdRetryWait = [](int ms) { QThread::msleep(ulong(ms)); };
}

TDModul::~TDModul()
{
    if (DModul == this)
        DModul = nullptr;
}
