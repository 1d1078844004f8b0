// Opening the databases: from an access file, from the DOCUMENT.DB or APPL.DB
// table file of an embedded database, or from the command line; the engine's
// net and private folders; writing access files.
#include "foundation/dmodul/accessfile.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/base/globals.h"
#include "platform/db/dberrors.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int HelpContextMissingParams = 219;

QString withTrailingDelimiter(const QString &path)
{
    return path.isEmpty() ? path : IncludeTrailingPathDelimiter(path);
}

// The identity of a file for the link-cycle check.
QString fileIdentity(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// A database of the access file is reached through a server (Firebird over
// the network, ODBC), so that other workstations use it too.
bool namesServerDatabase(const TMemIniFile &ini)
{
    for (const QString &section : {QStringLiteral("DocDB"), QStringLiteral("ApplDB")}) {
        if (!ini.SectionExists(section))
            continue;
        TDatabase probe;
        probe.DriverName = ini.ReadString(section, QStringLiteral("DriverName"), QStringLiteral("STANDARD"));
        const QString params = section + QStringLiteral("_Params");
        for (const QString &key : ini.ReadSection(params))
            probe.Params << key + u'=' + ini.ReadString(params, key, QString());
        if (probe.onServer())
            return true;
    }
    return false;
}

// Workstations on one server share admin.ini, the protocol's files and the
// lists only through a common folder the access file names; without one each
// keeps its own, in the user's home. Said once per user and access file.
void noteMissingCommonFolder(const TMemIniFile &ini, const QString &fileName)
{
    if (!ini.ReadString(QStringLiteral("CommonFiles"), QStringLiteral("Path"), QString()).trimmed().isEmpty()
        || !namesServerDatabase(ini))
        return;
    // A machine's common folder set outside the user's home (the options
    // dialog) may be the shared one.
    const QString common = CommonFilesPath();
    if (common.isEmpty()
        || !IncludeTrailingPathDelimiter(ExpandFileName(common)).startsWith(IncludeTrailingPathDelimiter(QDir::homePath())))
        return;
    const QString said = QString::fromLatin1(
        QCryptographicHash::hash(fileIdentity(fileName).toUtf8(), QCryptographicHash::Sha1).toHex());
    TRegistry registry;
    if (!registry.OpenKey(u'\\' + RegistrySettingsKey + QStringLiteral("\\CommonFilesNoted"), true)
        || registry.ValueExists(said))
        return;
    registry.WriteBool(said, true);
    MessageDlg(QStringLiteral("Die Zugriffsdatei \"%1\" nennt einen Datenbankserver, aber keinen gemeinsamen Ordner "
                              "([CommonFiles] Path=).\n\nDie Einstellungen (admin.ini), die Stoppwortlisten und "
                              "Error.log liegen deshalb in Ihrem persönlichen Ordner \"%2\"; die anderen "
                              "Arbeitsplätze und Benutzer sehen sie nicht. Tragen Sie in der Zugriffsdatei unter [CommonFiles] "
                              "als Path einen Ordner ein, den alle Arbeitsplätze erreichen.")
                   .arg(fileName, common),
               mtInformation, TMsgDlgButtons{mbOK}, 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Free helpers

void SetParadoxParams(TDatabase &database, const QString &folder)
{
    database.DriverName = QStringLiteral("STANDARD");
    database.LoginPrompt = false;
    database.TransIsolation = tiDirtyRead;
    database.Params = {QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                       QStringLiteral("ENABLE BCD=FALSE")};
}

void ReadDatabaseParams(TDatabase &database, const TCustomIniFile &ini, const QString &section,
                        const std::function<QString(const QString &)> &expand)
{
    database.DriverName = ini.ReadString(section, QStringLiteral("DriverName"), QStringLiteral("STANDARD"));
    database.HandleShared = ini.ReadBool(section, QStringLiteral("HandleShared"), false);
    database.LoginPrompt = ini.ReadBool(section, QStringLiteral("LoginPrompt"), false);
    switch (ini.ReadInteger(section, QStringLiteral("TransIsolation"), -1)) {
    case 0: database.TransIsolation = tiDirtyRead; break;
    case 1: database.TransIsolation = tiReadCommitted; break;
    case 2: database.TransIsolation = tiRepeatableRead; break;
    default:
        database.TransIsolation = TDatabase::driverKindOf(database.DriverName) == TDriverKind::Standard
                                      ? tiDirtyRead
                                      : tiReadCommitted;
    }
    const QString paramSection = section + QStringLiteral("_Params");
    QStringList params;
    if (!ini.SectionExists(paramSection)) {
        ShowErrorMessage(ini.FileName() + QStringLiteral(", Sektion \"") + paramSection
                             + QStringLiteral("\" nicht vorhanden"),
                         HelpContextMissingParams);
    } else {
        for (const QString &key : ini.ReadSection(paramSection)) {
            const QString line = key + u'=' + ini.ReadString(paramSection, key, QString());
            params << (expand ? expand(line) : line);
        }
    }
    database.Params = params;
}

namespace {

// An access file that holds a database password (a PASSWORD line with a
// value in any section) is written readable by its owner only.
void protectPassword(TMemIniFile &ini)
{
    for (const QString &section : ini.ReadSections())
        if (!ini.ReadString(section, QStringLiteral("PASSWORD"), QString()).isEmpty()) {
            ini.SetOwnerOnly(true);
            return;
        }
}

} // namespace

void WriteAccessFileLink(const QString &fileName, const QString &applDbFile, const QString &docDbFile)
{
    TMemIniFile ini(fileName);
    ini.WriteString(QStringLiteral("Program"), QStringLiteral("Name"), ProductTitle);
    ini.WriteString(QStringLiteral("Program"), QStringLiteral("Version"), VersionString);
    ini.WriteString(QStringLiteral("Link"), QStringLiteral("ApplDB"), applDbFile);
    ini.WriteString(QStringLiteral("Link"), QStringLiteral("DocDB"), docDbFile);
    protectPassword(ini);
    ini.UpdateFile();
}

void WriteSyncSourceToAccessFile(const QString &fileName, const QString &source)
{
    TMemIniFile ini(fileName);
    ini.WriteString(QStringLiteral("SynchronizeDocDB"), QStringLiteral("Source"), source);
    ini.WriteDateTime(QStringLiteral("SynchronizeDocDB"), QStringLiteral("SourceDate"), Now());
    protectPassword(ini);
    ini.UpdateFile();
}

bool PostOrCancelQuery(TQuery &query, int mode)
{
    if (!query.Active())
        return false;
    if (query.State() == dsEdit || query.State() == dsInsert) {
        if (mode == 1)
            query.Post();
        else if (mode == 2)
            query.Cancel();
    }
    return query.State() == dsBrowse;
}

// ---------------------------------------------------------------------------
// Opening

void TDModul::OpenDatabaseFile(const QString &fileName)
{
    QStringList chain;
    openDatabaseFile(fileName, chain);
}

void TDModul::openDatabaseFile(const QString &fileName, QStringList &chain)
{
    CurrCfg.FtiCreateMode = FtiCfg.CreateMode;
    const QString name = ExtractFileName(fileName).toUpper();
    if (IsQvpFile(fileName)) {
        loadAccessFile(fileName, chain);
    } else if (name == QLatin1String("DOCUMENT.DB")) {
        if (DatabaseDoc.Connected())
            closeDocDatabaseForOpen();
        const QString folder = ExtractFilePath(ExpandFileName(fileName));
        CurrCfg.Caption = ExtractFileName(ExcludeTrailingPathDelimiter(folder));
        SetParadoxParams(DatabaseDoc, folder);
        SetCachedUpdatesByDriver(DatabaseDoc);
        CurrCfg.DocDbFile = fileName;
        CurrCfg.DocDbPath = folder;
        buildDocView();
    } else if (name == QLatin1String("APPL.DB")) {
        if (DatabaseAppl.Connected())
            CloseApplDB();
        const QString folder = ExtractFilePath(ExpandFileName(fileName));
        SetParadoxParams(DatabaseAppl, folder);
        CurrCfg.ApplDbFile = fileName;
        CurrCfg.ApplDbPath = folder;
        OpenApplDB();
    } else {
        ShowErrorMessage(fileName + QStringLiteral(" ist keine ") + ProductName + QStringLiteral("-Datenbank"), 0);
        return;
    }
    if (chain.isEmpty())
        applyAdminIniIfChanged();
}

void TDModul::applyAdminIniIfChanged()
{
    if (SameFileName(AdminIniPath(), CurrCfg.AdminINI))
        return;
    if (!Host().AdminIniChanged() && m_startReport)
        applyStartAdminIni(*m_startReport);
}

void TDModul::buildDocView()
{
    if (!Host().BuildsDocView() && !m_startReport)
        return;
    // The grid's mode and the other settings of the view come from the
    // admin.ini beside the database, not from the one read before it was known.
    applyAdminIniIfChanged();
    if (Host().BuildsDocView()) {
        Host().BuildDocView();
        return;
    }
    // Without a main window the module itself connects a configured document
    // database, loads its task lists and opens the document query.
    ConnectDocDB();
    LoadToDoItemLists();
    ApplyToDoListsToForms();
    DokSQL.Open();
}

void TDModul::LoadAccessFile(const QString &fileName)
{
    QStringList chain;
    loadAccessFile(fileName, chain);
}

void TDModul::closeDocDatabaseForOpen()
{
    if (!Host().CloseDocDatabase())
        CloseDocDB();
}

void TDModul::loadAccessFile(const QString &fileName, QStringList &chain)
{
    // A file that links back to itself, directly or through others, would
    // open forever.
    const QString identity = fileIdentity(fileName);
    if (chain.contains(identity)) {
        ShowErrorMessage(QStringLiteral("Die Zugriffsdatei \"") + fileName
                             + QStringLiteral("\" verweist auf sich selbst und wird nicht noch einmal geöffnet."),
                         0);
        return;
    }
    if (!FileExists(fileName)) {
        ShowErrorMessage(QStringLiteral("Zugriffsdatei \"") + fileName + QStringLiteral("\" nicht gefunden."), 0);
        return;
    }
    std::unique_ptr<TMemIniFile> iniHolder;
    try {
        iniHolder = std::make_unique<TMemIniFile>(fileName);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Zugriffsdatei \"") + fileName + QStringLiteral("\" kann nicht gelesen werden: ")
                             + e.message(),
                         0);
        return;
    }
    const TMemIniFile &ini = *iniHolder;
    chain.append(identity);
    struct Pop
    {
        QStringList &c;
        ~Pop() { c.removeLast(); }
    } pop{chain};

    Cfg.LastOpenedQVP = fileName;
    CurrCfg.CommonFilesPath = ini.ReadString(QStringLiteral("CommonFiles"), QStringLiteral("Path"),
                                             DefaultCfg.CommonFilesPath);
    noteMissingCommonFolder(ini, fileName);

    // Link form: each link opens in turn; nothing else of the file counts.
    if (ini.SectionExists(QStringLiteral("Link"))) {
        const struct { const char *key; const char *missing; } links[] = {
            {"ApplDB", "Anwendungsdatenbank \"%1\" nicht gefunden."},
            {"DocDB", "Dokumentdatenbank \"%1\" nicht gefunden."},
        };
        for (const auto &link : links) {
            const QString key = QString::fromLatin1(link.key);
            if (!ini.ValueExists(QStringLiteral("Link"), key))
                continue;
            const QString target = ini.ReadString(QStringLiteral("Link"), key, QString());
            if (FileExists(target))
                openDatabaseFile(target, chain);
            else
                MessageDlg(QString::fromUtf8(link.missing).arg(target), mtError, TMsgDlgButtons{mbOK}, 0);
        }
        return;
    }

    // An access file may come from anybody (it opens by a double click): its
    // texts get the program's folders and system values, never a placeholder
    // that reads or writes data.
    const auto expand = [](const QString &text) { return ExpandPathMacroString(text); };

    // Older form: two folders of embedded tables.
    if (ini.SectionExists(QStringLiteral("Database"))) {
        const QString s = QStringLiteral("Database");
        CurrCfg.Caption = ini.ReadString(s, QStringLiteral("Caption"), ExtractFileName(fileName));
        if (DatabaseDoc.Connected())
            closeDocDatabaseForOpen();
        if (DatabaseAppl.Connected())
            CloseApplDB();
        if (ini.ValueExists(s, QStringLiteral("DBCtrlDir")))
            SetNetDir(ini.ReadString(s, QStringLiteral("DBCtrlDir"), QString()), false);
        if (ini.ValueExists(s, QStringLiteral("PrivateDir")))
            SetPrivateDir(expand(ini.ReadString(s, QStringLiteral("PrivateDir"), QString())), false);
        CurrCfg.ApplDbPath = withTrailingDelimiter(ini.ReadString(s, QStringLiteral("ApplDB"), CurrCfg.ApplDbPath));
        CurrCfg.ApplDbFile = CurrCfg.ApplDbPath + QStringLiteral("appl.db");
        SetParadoxParams(DatabaseAppl, CurrCfg.ApplDbPath);
        OpenApplDB();
        CurrCfg.DocDbPath = withTrailingDelimiter(ini.ReadString(s, QStringLiteral("DocDB"), CurrCfg.DocDbPath));
        CurrCfg.DocDbFile = CurrCfg.DocDbPath + QStringLiteral("document.db");
        CurrCfg.SyncSource = ini.ReadString(QStringLiteral("SynchronizeDocDB"), QStringLiteral("Source"), QString());
        SetParadoxParams(DatabaseDoc, CurrCfg.DocDbPath);
        SetCachedUpdatesByDriver(DatabaseDoc);
        buildDocView();
        return;
    }

    // Full form: [ApplDB] and [DocDB], each optional.
    if (ini.SectionExists(QStringLiteral("ApplDB"))) {
        if (DatabaseAppl.Connected())
            CloseApplDB();
        CurrCfg.ApplDbFile = fileName;
        CurrCfg.ApplDbPath = withTrailingDelimiter(ini.ReadString(QStringLiteral("ApplDB"), QStringLiteral("Path"), QString()));
        ReadDatabaseParams(DatabaseAppl, ini, QStringLiteral("ApplDB"), expand);
        OpenApplDB();
    }
    const bool hasDocDb = ini.SectionExists(QStringLiteral("DocDB"));
    if (hasDocDb) {
        const QString s = QStringLiteral("DocDB");
        if (DatabaseDoc.Connected())
            closeDocDatabaseForOpen();
        CurrCfg.Caption = ini.ReadString(s, QStringLiteral("Caption"), ExtractFileName(fileName));
        CurrCfg.DocDbFile = fileName;
        CurrCfg.DocDbPath = withTrailingDelimiter(ini.ReadString(s, QStringLiteral("Path"), QString()));
        // Without a Path the database's files (layout, field descriptions)
        // lie where WriteAccessFile puts them: in the folder named like the
        // access file, beside it.
        if (CurrCfg.DocDbPath.isEmpty())
            CurrCfg.DocDbPath = IncludeTrailingPathDelimiter(ChangeFileExt(ExpandFileName(fileName), QString()));
        CurrCfg.SyncSource = ini.ReadString(QStringLiteral("SynchronizeDocDB"), QStringLiteral("Source"), QString());
        ReadDatabaseParams(DatabaseDoc, ini, s, expand);
        CurrCfg.FtiCreateMode = quint8(ini.ReadInteger(QStringLiteral("FullTextIndex"), QStringLiteral("CreateMode"),
                                                       FtiCfg.CreateMode));
        SetCachedUpdatesByDriver(DatabaseDoc);
    }
    if (ini.SectionExists(QStringLiteral("DocDB_Query"))) {
        // The query options our engine layer has; the others of the classic
        // engine (AutoCalcFields, AutoRefresh, ObjectView, UniDirectional,
        // SessionName, Tag, UpdateMode) have no counterpart here.
        const QString s = QStringLiteral("DocDB_Query");
        DokSQL.setCachedUpdates(ini.ReadBool(s, QStringLiteral("CachedUpdates"), DokSQL.CachedUpdates()));
        DokSQL.setFilter(ini.ReadString(s, QStringLiteral("Filter"), DokSQL.Filter()));
        DokSQL.setFiltered(ini.ReadBool(s, QStringLiteral("Filtered"), DokSQL.Filtered()));
        DokSQL.ParamCheck = ini.ReadBool(s, QStringLiteral("ParamCheck"), DokSQL.ParamCheck);
        DokSQL.RequestLive = ini.ReadBool(s, QStringLiteral("RequestLive"), DokSQL.RequestLive);
        QueryToDo.setCachedUpdates(DokSQL.CachedUpdates());
        QueryToDo.ParamCheck = DokSQL.ParamCheck;
        QueryToDo.RequestLive = DokSQL.RequestLive;
    }
    if (hasDocDb)
        buildDocView();
}

void TDModul::SetCachedUpdatesByDriver(TDatabase &database)
{
    const bool sql = database.DriverName.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) != 0;
    for (TQuery *q : {&DokSQL, &QueryToDo}) {
        q->RequestLive = !sql;
        q->setCachedUpdates(sql);
    }
    QList<TQuery *> fti{&QueryFtiWord, &QueryFtiID};
    if (CurrCfg.FtiUseIndexer)
        fti << &QueryFtiIndexer;
    for (TQuery *q : fti) {
        q->RequestLive = !sql;
        q->setCachedUpdates(false);
    }
}

// ---------------------------------------------------------------------------
// Writing access files

void TDModul::WriteAccessFile(const QString &fileName, const QString &caption, TDatabase *docDatabase,
                              TDatabase *applDatabase, TAccessFilePath path) const
{
    TMemIniFile ini(fileName);
    ini.WriteString(QStringLiteral("Program"), QStringLiteral("Name"), ProductTitle);
    ini.WriteString(QStringLiteral("Program"), QStringLiteral("Version"), VersionString);
    const auto describe = [&](TDatabase &db, const QString &section, bool withCaption) {
        if (withCaption)
            ini.WriteString(section, QStringLiteral("Caption"), caption);
        ini.WriteString(section, QStringLiteral("DriverName"), db.DriverName);
        if (path == TAccessFilePath::NewFolder && ini.ReadString(section, QStringLiteral("Path"), QString()).isEmpty())
            ini.WriteString(section, QStringLiteral("Path"),
                            IncludeTrailingPathDelimiter(ChangeFileExt(fileName, QString())));
        ini.WriteBool(section, QStringLiteral("HandleShared"), db.HandleShared);
        ini.WriteBool(section, QStringLiteral("LoginPrompt"), db.LoginPrompt);
        const QString params = section + QStringLiteral("_Params");
        for (const QString &line : db.Params) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0)
                ini.WriteString(params, line.left(eq), line.mid(eq + 1));
        }
    };
    if (docDatabase)
        describe(*docDatabase, QStringLiteral("DocDB"), true);
    if (applDatabase)
        describe(*applDatabase, QStringLiteral("ApplDB"), false);
    protectPassword(ini);
    ini.UpdateFile();
}

// ---------------------------------------------------------------------------
// Engine folders and the command line

void TDModul::SetNetDir(const QString &folder, bool reopen)
{
    if (folder.isEmpty())
        return;
    if (!DirectoryExists(folder)) {
        writeErrorLogQuietly(folder + QStringLiteral(" nicht vorhanden, NET DIR wurde nicht geändert"));
        return;
    }
    if (reopen) {
        CloseDocDB();
        CloseApplDB();
    }
    try {
        m_session->setNetFileDir(folder);
    } catch (const Exception &) {
        writeErrorLogQuietly(QStringLiteral("SetNetFileDir: NET DIR konnte nicht geändert werden"));
    }
    if (reopen) {
        OpenApplDB();
        ConnectDocDB();
    }
}

void TDModul::SetPrivateDir(const QString &folder, bool reopen)
{
    if (!DirectoryExists(folder)) {
        ShowErrorMessage(folder + QStringLiteral(" nicht vorhanden, temp. DB-Verzeichnis wurde nicht geändert"), 0);
        return;
    }
    if (reopen) {
        CloseDocDB();
        CloseApplDB();
    }
    m_session->setPrivateDir(folder);
    if (reopen) {
        OpenApplDB();
        ConnectDocDB();
    }
}

void TDModul::ReadCommandLineDatabases(const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        const QString upper = arg.toUpper();
        if (IsQvpFile(arg) && FileExists(arg))
            CurrCfg.ParamQvp = arg;
        else if (upper.startsWith(QLatin1String("DOCDB=")))
            CurrCfg.DocDbFile = IncludeTrailingPathDelimiter(arg.mid(6)) + QStringLiteral("document.db");
        else if (upper.startsWith(QLatin1String("APPLDB=")))
            CurrCfg.ApplDbFile = IncludeTrailingPathDelimiter(arg.mid(7)) + QStringLiteral("appl.db");
    }
}
