#include "foundation/dmodul/dmodul.h"

#include "capture/fulltext/ftithread.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"
#include "foundation/base/config.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/shell/lockedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    // A file name cut to its column would point a record at another file:
    // refused in every dataset (documents, versions, the side tables).
    SetFieldsRefusingLongerValues({QStringLiteral("FILENAME"), QStringLiteral("TEMPLATE")});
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
    installDocRecordEvents();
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

    InitDocTypeTables();
    setupSideTableEvents();
    setupTempDocEvents();
    installMacroSeams();
}

TDModul::~TDModul()
{
    finishNewDocTransaction();   // no dialog may reach a module that is gone
    removeMacroSeams();
    if (DModul == this)
        DModul = nullptr;
}

// ---------------------------------------------------------------------------
// Life cycle

void TDModul::DModulCreate(const QStringList &arguments, quint64 instanceId)
{
    RegistryRoot = QStringLiteral("SOFTWARE\\Helmark\\Quarvo Pro\\");
    ProductName = QStringLiteral("Quarvo");
    ProductEdition = QStringLiteral("Pro");
    ProductTitle = ProductName + u' ' + ProductEdition;
    CurrCfg.ParamQvp.clear();

    // The engine's private folder of this instance: two instances never share
    // their temporary tables.
    try {
        const QString base = TempPath.isEmpty() ? TempFolder() : IncludeTrailingPathDelimiter(TempPath);
        const quint64 id = instanceId ? instanceId : quint64(QCoreApplication::applicationPid());
        const QString folder = base + QString::number(id) + u'/';
        if (!DirectoryExists(folder))
            QDir().mkdir(folder);
        m_session->setPrivateDir(folder);
        m_privateFolderLock.reset();
        m_privateFolderLockPath = folder + PrivateFolderLockName();
        // Shared: instances given the same id share the folder and never wait for each other.
        m_privateFolderLock = std::make_unique<shell::TLockedFile>(m_privateFolderLockPath, shell::TLockedFile::Shared, true);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Fehler bei Änderung des temporären DB-Verzeichnisses\n") + e.message(), 0);
    }

    MyInfoRec = TMyInfoRec();
    TestMode = false;
    IsAdmin = false;
    DeveloperMode = false;

    for (const QString &arg : arguments) {
        if (arg.toUpper().startsWith(QLatin1String("REGISTRY="))) {
            RegistryRoot = arg.mid(9);
            if (!RegistryRoot.endsWith(u'\\'))
                RegistryRoot += u'\\';
        }
    }
    RegistrySettingsKey = RegistryRoot + QStringLiteral("Settings");
    ComponentSettingsKey = RegistryRoot + QStringLiteral("Component Settings\\");

    SearchSql.Clear();
    PrevDocSql.Clear();
    for (QByteArray *stream : {&ToDoTypeList, &ToDoNameList, &ToDoPriorityList, &ToDoDoneList, &RequiredFieldList, &UserList})
        stream->clear();
    FieldItemListNames.Clear();
    FieldItemLists.clear();
    FtiMemWordList.Clear();
    FtiMemIdList.Clear();
    QvDBFields = std::make_unique<TQvDBFields>();
    CreateFtiUpdateQueue();
}

void TDModul::DataModuleDestroy()
{
    SearchSql.Clear();
    PrevDocSql.Clear();
    FieldItemListNames.Clear();
    FieldItemLists.clear();
    FtiMemWordList.Clear();
    FtiMemIdList.Clear();
    QvDBFields.reset();
    EditStartValues.reset();
    try {
        CloseApplDB();
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("TDModul.DataModuleDestroy: ") + e.message());
    }
    // The update thread needs the main thread for its progress calls: let it
    // finish before its queue goes.
    while (::IsFtiThreadRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    FreeFtiUpdateQueue();

    if (m_privateFolderLock) {
        m_privateFolderLock.reset();
        if (!shell::isFileLocked(m_privateFolderLockPath))   // no other instance in the folder
            QFile::remove(m_privateFolderLockPath);
        QDir().rmdir(ExtractFilePath(m_privateFolderLockPath));   // when the session moved elsewhere
    }
    const QString folder = m_session->PrivateDir();
    if (folder.isEmpty() || !DirectoryExists(folder))
        return;
    try {
        m_session->Close();
        QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files)) {
            const QString lower = name.toLower();
            if (lower == QLatin1String("tempdoc.db") || lower == QLatin1String("tempdoc.mb"))
                dir.remove(name);
        }
        QDir().rmdir(folder);   // only an empty folder goes
    } catch (const Exception &) {
        writeErrorLogQuietly(QStringLiteral("Session.PrivateDir \"") + folder + QStringLiteral("\" konnte nicht gelöscht werden"));
    }
}

// ---------------------------------------------------------------------------
// Databases

void TDModul::CloseDocDB()
{
    finishNewDocTransaction();
    int pos = 0;
    try {
        pos = 1;  DokSQL.Close();
        pos = 2;  QueryToDo.Close();
        pos = 3;  QueryDocVers.Close();
        pos = 4;  TableTmp.Close();
        pos = 5;  QueryFtiWord.Close();
        pos = 6;  FtiMemWordList.Clear();
        pos = 7;  FtiMemIdList.Clear();
        pos = 8;  QueryFtiID.Close();
        pos = 9;  QueryFtiIndexer.Close();
        pos = 10; TableID.Close();
        pos = 11; DatabaseDoc.Close();
    } catch (const std::exception &) {
        writeErrorLogQuietly(QStringLiteral("TDModul.CloseDocDB, Exception bei Pos. ") + QString::number(pos));
    }
}

void TDModul::ConnectDocDB()
{
    if (DokSQL.Active())
        CloseDocDB();
    DatabaseDoc.Open();
}

void TDModul::CloseApplDB()
{
    ApplTable.Close();
    ApplCmdTable.Close();
    FileExtTable.Close();
    TemplateTable.Close();
    DatabaseAppl.Close();
}

void TDModul::OpenApplDB()
{
    if (ApplTable.Active())
        CloseApplDB();
    DatabaseAppl.Open();
    ApplTable.Open();
    ApplCmdTable.Open();
    FileExtTable.Open();
    TemplateTable.Open();
}

// ---------------------------------------------------------------------------
// Description files

namespace {

QString firstExisting(const QString &fileName, const QString &fallback)
{
    for (const QString &folder : {GetDocDbPath(), GetApplDbPath()}) {
        if (!folder.isEmpty() && FileExists(IncludeTrailingPathDelimiter(folder) + fileName))
            return IncludeTrailingPathDelimiter(folder) + fileName;
    }
    return fallback;
}

QString commonFile(const QString &fileName)
{
    return CommonFilesPath() + fileName;
}

QString docDbFile(const QString &fileName)
{
    const QString folder = GetDocDbPath();
    return (folder.isEmpty() ? folder : IncludeTrailingPathDelimiter(folder)) + fileName;
}

} // namespace

QString AdminIniPath()
{
    return firstExisting(QStringLiteral("admin.ini"), commonFile(QStringLiteral("admin.ini")));
}

QString DefaultValuesFilePath()
{
    return firstExisting(QStringLiteral("DefField.fvl"), commonFile(QStringLiteral("DefField.fvl")));
}

QString SearchHdFilePath()
{
    return firstExisting(QStringLiteral("SearchHD.fvl"), commonFile(QStringLiteral("SearchHD.fvl")));
}

QString SearchExFilePath()
{
    return firstExisting(QStringLiteral("SearchEx.fvl"), commonFile(QStringLiteral("SearchEx.fvl")));
}

QString TDModul::LocateDescriptionFile(const QString &fileName) const
{
    const QString found = firstExisting(fileName, QString());
    if (!found.isEmpty())
        return found;
    if (FileExists(commonFile(fileName)))
        return commonFile(fileName);
    return docDbFile(fileName);
}

QString RequiredFieldsFilePath()
{
    return DModul ? DModul->LocateDescriptionFile(QStringLiteral("reqfield.itm")) : QString();
}

QString TDModul::DocumentLayoutPath(bool reportMissing) const
{
    QString path = docDbFile(QStringLiteral("DOCUMENT.lay"));
    // A new database gets its layout as "document.lay": on a file system that
    // tells the cases apart, that one is taken when the other is missing.
    if (!FileExists(path) && FileExists(docDbFile(QStringLiteral("document.lay"))))
        path = docDbFile(QStringLiteral("document.lay"));
    if (reportMissing && !FileExists(path))
        ShowErrorMessage(QStringLiteral("Layoutdatei \"") + path + QStringLiteral("\" nicht gefunden."), 0);
    return path;
}

QString TDModul::FieldDescriptionFilePath() const
{
    const QString path = docDbFile(QStringLiteral("document.fld"));
    if (!FileExists(path))
        writeErrorLogQuietly(QStringLiteral("Feldbeschreibungsdatei ") + path + QStringLiteral(" nicht gefunden."));
    return path;
}

QString TDModul::UsersListPath() const
{
    const QString path = commonFile(QStringLiteral("users.itm"));
    if (!FileExists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    return path;
}

// ---------------------------------------------------------------------------
// Datasets by table name

TDataSource *TDModul::DataSourceByTableName(const QString &name, const void *requester) const
{
    const QString n = name.toUpper();
    auto *self = const_cast<TDModul *>(this);
    if (n == QLatin1String("DOC") || n == QLatin1String("DOCUMENT"))
        return (requester && requester == RecordEditor && RecordEditorDataSource) ? RecordEditorDataSource
                                                                                  : &self->DokDataSource;
    if (n == QLatin1String("DOCVERS"))
        return &self->DataSourceDocVers;
    if (n == QLatin1String("PRTCL"))
        return &self->DataSourcePrtcl;
    if (n == QLatin1String("TODO"))
        return &self->ToDoDataSource;
    if (n == QLatin1String("APPL"))
        return &self->ApplDataSource;
    if (n == QLatin1String("APPLCMD"))
        return &self->ApplCmdDataSource;
    if (n == QLatin1String("FILEEXT"))
        return &self->FileExtDataSource;
    if (n == QLatin1String("TEMPLATE"))
        return &self->TemplateDataSource;
    return nullptr;
}

TDataSet *TDModul::DataSetByTableName(const QString &name) const
{
    const QString n = name.toUpper();
    auto *self = const_cast<TDModul *>(this);
    if (n == QLatin1String("DOC") || n == QLatin1String("DOCUMENT"))
        return &self->DokSQL;
    if (n == QLatin1String("DOCBLOBS"))
        return &self->QueryBlobs;
    if (n == QLatin1String("DOCVERS"))
        return &self->QueryDocVers;
    if (n == QLatin1String("PRTCL"))
        return &self->QueryDocPrtcl;
    if (n == QLatin1String("TODO"))
        return &self->QueryToDo;
    if (n == QLatin1String("APPL"))
        return &self->ApplTable;
    if (n == QLatin1String("APPLCMD"))
        return &self->ApplCmdTable;
    if (n == QLatin1String("FILEEXT"))
        return &self->FileExtTable;
    if (n == QLatin1String("TEMPLATE"))
        return &self->TemplateTable;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Engine errors at start

bool HandleDatabaseError(const EDBEngineError &engineError)
{
    writeErrorLogQuietly(QStringLiteral("Datenbankfehler: ") + engineError.message());
    bool result = false;
    for (int i = 0; i < engineError.ErrorCount(); ++i) {
        const TDBError &entry = engineError.Errors(i);
        writeErrorLogQuietly(QStringLiteral("  ") + QString::number(entry.ErrorCode) + QStringLiteral(": ") + entry.Message);
        if (entry.ErrorCode == DBIERR_INVALIDDIR) {
            ShowErrorMessage(QStringLiteral("Verzeichnis der Datenbank nicht vorhanden (BDE-Error 10018).\n"
                                            "Überprüfen Sie ggf. die Netzwerkverbindung und die Administrator-"
                                            "Einstellungen (Menü Ansicht-Optionen)."),
                             0);
            return false;
        }
        if (entry.ErrorCode == DBIERR_NETFILELOCKED || entry.ErrorCode == DBIERR_NETFILEVERSION) {
            const QString folder = DirectoryExists(CurrCfg.ApplDbPath) ? CurrCfg.ApplDbPath : ProgramPath;
            if (DModul)
                DModul->SetNetDir(folder, false);
            writeErrorLogQuietly(QStringLiteral("NET DIR gesetzt: ") + folder);
            return true;
        }
        MessageDlg(engineError.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        result = false;
    }
    return result;
}
