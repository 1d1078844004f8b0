// The data module's life cycle: registry root from the command line, private
// folders per instance and their removal, description files beside the
// databases, closing the document database step by step, datasets by table
// name and the engine errors at start.
#include "platform/shell/lockedfile.h"
#include "dmodultest.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void touch(const QString &path)
{
    ForceDirectories(ExtractFilePath(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

QString readLog(const QString &folder)
{
    QFile f(folder + QStringLiteral("Error.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class DModulLife : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CurrCfg = TCurrConfigRec();
        DefaultCfg = TDefaultCfgRec();
        root = dir.path() + u'/';
        TempPath = root + QStringLiteral("tmp/");
        ForceDirectories(TempPath);
    }
    QTemporaryDir dir;
    QString root;
};

TEST_F(DModulLife, RegistryRootFromTheCommandLine)
{
    struct Case { QStringList args; const char *root; };
    const Case cases[] = {
        {{QStringLiteral("quarvo")}, "SOFTWARE\\Helmark\\Quarvo Pro\\"},
        {{QStringLiteral("quarvo"), QStringLiteral("registry=Software\\Test")}, "Software\\Test\\"},
        {{QStringLiteral("REGISTRY=A\\"), QStringLiteral("x.qvp"), QStringLiteral("Registry=B")}, "B\\"},
    };
    for (const Case &c : cases) {
        TSession session;
        TDModul dm(&session);
        dm.DModulCreate(c.args, 7);
        EXPECT_EQ(RegistryRoot, QString::fromLatin1(c.root));
        EXPECT_EQ(RegistrySettingsKey, QString::fromLatin1(c.root) + QStringLiteral("Settings"));
        EXPECT_EQ(ComponentSettingsKey, QString::fromLatin1(c.root) + QStringLiteral("Component Settings\\"));
        EXPECT_EQ(ProductTitle, QStringLiteral("Quarvo Pro"));
        EXPECT_FALSE(dm.DatabaseDoc.Connected());
        ASSERT_TRUE(dm.QvDBFields);
    }
}

TEST_F(DModulLife, EachInstanceHasItsPrivateFolderRemovedAtTheEnd)
{
    TSession s1, s2;
    TDModul a(&s1), b(&s2);
    a.DModulCreate({}, 101);
    b.DModulCreate({}, 202);
    EXPECT_EQ(s1.PrivateDir(), TempPath + QStringLiteral("101/"));
    EXPECT_EQ(s2.PrivateDir(), TempPath + QStringLiteral("202/"));
    ASSERT_TRUE(DirectoryExists(TempPath + QStringLiteral("101")));
    touch(TempPath + QStringLiteral("101/tempdoc.db"));
    touch(TempPath + QStringLiteral("101/TEMPDOC.MB"));
    touch(TempPath + QStringLiteral("202/tempdoc.db"));
    touch(TempPath + QStringLiteral("202/other.db"));
    a.DataModuleDestroy();
    b.DataModuleDestroy();
    EXPECT_FALSE(DirectoryExists(TempPath + QStringLiteral("101")));
    // A folder with other files stays, without its temporary table.
    EXPECT_TRUE(FileExists(TempPath + QStringLiteral("202/other.db")));
    EXPECT_FALSE(FileExists(TempPath + QStringLiteral("202/tempdoc.db")));
}

TEST_F(DModulLife, ARunningInstanceHoldsItsPrivateFolderLocked)
{
    const QString lock = TempPath + QStringLiteral("303/") + TDModul::PrivateFolderLockName();
    {
        TSession session;
        TDModul dm(&session);
        dm.DModulCreate({}, 303);
        EXPECT_TRUE(shell::isFileLocked(lock));
        dm.DataModuleDestroy();
        EXPECT_FALSE(shell::isFileLocked(lock));
        EXPECT_FALSE(DirectoryExists(TempPath + QStringLiteral("303")));
    }
    {
        // An instance that ends without its clean-up lets go of the lock as well.
        TSession session;
        auto dm = std::make_unique<TDModul>(&session);
        dm->DModulCreate({}, 303);
        EXPECT_TRUE(shell::isFileLocked(lock));
        dm.reset();
        EXPECT_TRUE(FileExists(lock));
        EXPECT_FALSE(shell::isFileLocked(lock));
    }
    {
        // Two instances given the same id share the folder without waiting
        // for each other; it stays locked until the last one ends.
        TSession s1, s2;
        TDModul first(&s1), second(&s2);
        first.DModulCreate({}, 303);
        second.DModulCreate({}, 303);
        first.DataModuleDestroy();
        EXPECT_TRUE(shell::isFileLocked(lock));
        second.DataModuleDestroy();
        EXPECT_FALSE(shell::isFileLocked(lock));
    }
    EXPECT_FALSE(shell::isFileLocked(TempPath + QStringLiteral("404/") + TDModul::PrivateFolderLockName()));
}

TEST_F(DModulLife, DescriptionFilesAreFoundBesideTheDatabases)
{
    CurrCfg.DocDbPath = root + QStringLiteral("doc/");
    CurrCfg.ApplDbPath = root + QStringLiteral("appl/");
    CurrCfg.CommonFilesPath = root + QStringLiteral("common/");
    ForceDirectories(CurrCfg.DocDbPath);
    ForceDirectories(CurrCfg.ApplDbPath);
    ForceDirectories(CurrCfg.CommonFilesPath);
    touch(CurrCfg.CommonFilesPath + QStringLiteral("only.itm"));
    touch(CurrCfg.ApplDbPath + QStringLiteral("both.itm"));
    touch(CurrCfg.CommonFilesPath + QStringLiteral("both.itm"));
    touch(CurrCfg.DocDbPath + QStringLiteral("DefField.fvl"));
    touch(CurrCfg.ApplDbPath + QStringLiteral("DefField.fvl"));
    TDModul dm;
    struct Case { QString got, expected; };
    const Case cases[] = {
        {dm.LocateDescriptionFile(QStringLiteral("only.itm")), CurrCfg.CommonFilesPath + QStringLiteral("only.itm")},
        {dm.LocateDescriptionFile(QStringLiteral("both.itm")), CurrCfg.ApplDbPath + QStringLiteral("both.itm")},
        {dm.LocateDescriptionFile(QStringLiteral("none.itm")), CurrCfg.DocDbPath + QStringLiteral("none.itm")},
        {AdminIniPath(), CurrCfg.CommonFilesPath + QStringLiteral("admin.ini")},
        {DefaultValuesFilePath(), CurrCfg.DocDbPath + QStringLiteral("DefField.fvl")},
        {SearchExFilePath(), CurrCfg.CommonFilesPath + QStringLiteral("SearchEx.fvl")},
        {dm.UsersListPath(), CurrCfg.CommonFilesPath + QStringLiteral("users.itm")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected);
    EXPECT_TRUE(FileExists(CurrCfg.CommonFilesPath + QStringLiteral("users.itm")));

    DialogAnswerer dialogs({mrOk});
    EXPECT_EQ(dm.DocumentLayoutPath(true), CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.lay"));
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Layoutdatei \"")));
    EXPECT_EQ(dm.FieldDescriptionFilePath(), CurrCfg.DocDbPath + QStringLiteral("document.fld"));
    EXPECT_TRUE(readLog(CurrCfg.CommonFilesPath).contains(QStringLiteral("Feldbeschreibungsdatei ")));
}

TEST_F(DModulLife, ConfigurationFilesGoIntoANewDatabaseFolder)
{
    CurrCfg.CommonFilesPath = root + QStringLiteral("common/");
    const QString common = CurrCfg.CommonFilesPath;
    for (const char *name : {"a.itm", "b.LAY", "c.mnu", "admin.ini", "d.fvl", "e.lst", "notiz.txt", "Error.log"})
        touch(common + QLatin1String(name));
    QDir().mkpath(common + QStringLiteral("Template/Briefe"));
    touch(common + QStringLiteral("Template/Briefe/brief.rtf"));
    TDModul dm;
    const QString dest = root + QStringLiteral("neu/db/");
    DialogAnswerer dialogs;
    ASSERT_TRUE(dm.CopyConfigFiles(dest)) << dialogs.texts().join(u'|').toStdString();
    QStringList copied = QDir(dest).entryList(QDir::Files);
    copied.sort();
    EXPECT_EQ(copied, (QStringList{"a.itm", "admin.ini", "b.LAY", "c.mnu", "d.fvl", "e.lst"}));
    EXPECT_TRUE(FileExists(dest + QStringLiteral("Template/Briefe/brief.rtf")));
}

TEST_F(DModulLife, DataSetsAndSourcesByTableName)
{
    TDModul dm;
    int editor = 0;
    TDataSource editorSource;
    dm.RecordEditor = &editor;
    dm.RecordEditorDataSource = &editorSource;
    EXPECT_EQ(dm.DataSourceByTableName(QStringLiteral("doc")), &dm.DokDataSource);
    EXPECT_EQ(dm.DataSourceByTableName(QStringLiteral("Document"), &editor), &editorSource);
    EXPECT_EQ(dm.DataSourceByTableName(QStringLiteral("DOCBLOBS")), nullptr);
    EXPECT_EQ(dm.DataSetByTableName(QStringLiteral("docblobs")), &dm.QueryBlobs);
    EXPECT_EQ(dm.DataSourceByTableName(QStringLiteral("prtcl")), &dm.DataSourcePrtcl);
    EXPECT_EQ(dm.DataSetByTableName(QStringLiteral("FileExt")), &dm.FileExtTable);
    EXPECT_EQ(dm.DataSourceByTableName(QStringLiteral("TEMPLATE")), &dm.TemplateDataSource);
    EXPECT_EQ(dm.DataSetByTableName(QStringLiteral("IDENTNO")), nullptr);
}

TEST_F(DModulLife, EngineErrorsAtStart)
{
    CurrCfg.CommonFilesPath = root;
    CurrCfg.ApplDbPath = root;
    TSession session;
    TDModul dm(&session);
    DModul = &dm;
    {
        DialogAnswerer dialogs({mrOk});
        EXPECT_FALSE(HandleDatabaseError(EDBEngineError(DBIERR_INVALIDDIR, QStringLiteral("Ordner fehlt"))));
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Verzeichnis der Datenbank nicht vorhanden (BDE-Error 10018).")));
    }
    {
        DialogAnswerer dialogs;
        EXPECT_TRUE(HandleDatabaseError(EDBEngineError(DBIERR_NETFILELOCKED, QStringLiteral("Netz"))));
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(session.NetFileDir(), root);
        EXPECT_TRUE(readLog(root).contains(QStringLiteral("NET DIR gesetzt: ") + root));
    }
    {
        DialogAnswerer dialogs({mrOk, mrOk});
        EXPECT_FALSE(HandleDatabaseError(EDBEngineError({{1, QStringLiteral("eins")}, {2, QStringLiteral("zwei")}})));
        EXPECT_EQ(dialogs.texts().size(), 2);
        EXPECT_TRUE(readLog(root).contains(QStringLiteral("  2: zwei")));
    }
    DModul = nullptr;
}

class CloseDocDb : public DbTest {};
QV_DB_TEST_WITH_POSTGRES(CloseDocDb);

TEST_P(CloseDocDb, FailingStepIsLoggedAndStopsTheSequence)
{
    QTemporaryDir common;
    CurrCfg = TCurrConfigRec();
    CurrCfg.CommonFilesPath = common.path() + u'/';
    db().execute(QStringLiteral("CREATE TABLE IDENTNO (IDNAME CHAR(50) NOT NULL, NEXTID INTEGER, PRIMARY KEY (IDNAME))"));
    db().execute(QStringLiteral("CREATE TABLE DOCVERS (DOCID INTEGER, VERSNO INTEGER)"));
    TestDModul dm(db());
    dm->ConnectDocDB();
    dm->TableID.Open();
    dm->QueryDocVers.Open();
    dm->FtiMemWordList.Add(QStringLiteral("wort"));
    dm->QueryDocVers.BeforeClose = [](TDataSet &) { throw Exception(QStringLiteral("kaputt")); };
    dm->CloseDocDB();
    EXPECT_TRUE(readLog(CurrCfg.CommonFilesPath).contains(QStringLiteral("TDModul.CloseDocDB, Exception bei Pos. 3")));
    EXPECT_TRUE(dm->TableID.Active());
    EXPECT_TRUE(dm->DatabaseDoc.Connected());
    EXPECT_EQ(dm->FtiMemWordList.Count(), 1);

    dm->QueryDocVers.BeforeClose = {};
    dm->CloseDocDB();
    EXPECT_FALSE(dm->TableID.Active());
    EXPECT_FALSE(dm->DatabaseDoc.Connected());
    EXPECT_EQ(dm->FtiMemWordList.Count(), 0);
}

} // namespace
