// Access files and opening the databases: the three forms of the file, link
// cycles, broken files, database parameters per driver and the command line.
#include "dmodultest.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

void resetConfig()
{
    CurrCfg = TCurrConfigRec();
    DefaultCfg = TDefaultCfgRec();
    Cfg = TCfgRec();
}

// Access files with the real databases of both drivers.
class AccessFileDb : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        resetConfig();
    }
};
QV_DB_TEST_WITH_POSTGRES(AccessFileDb);

TEST_P(AccessFileDb, WrittenDescriptionOpensTheSameDatabase)
{
    db().execute(QStringLiteral("CREATE TABLE IDENTNO (IDNAME CHAR(50) NOT NULL, NEXTID INTEGER, PRIMARY KEY (IDNAME))"));
    db().execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', 77)"));
    const QString file = folder() + QStringLiteral("Archiv.qvp");
    {
        TestDModul writer(db());
        writer->WriteAccessFile(file, QStringLiteral("Mein Archiv"), &writer->DatabaseDoc, nullptr);
    }
    TestDModul dm(db());
    dm->DatabaseAppl.Params = {QStringLiteral("PATH=/keep/")};
    DialogAnswerer dialogs;
    int views = 0;
    dm.host.OnBuildDocView = [&] { ++views; };
    dm->OpenDatabaseFile(file);
    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(views, 1);
    EXPECT_EQ(CurrCfg.Caption, QStringLiteral("Mein Archiv"));
    EXPECT_EQ(CurrCfg.DocDbFile, file);
    EXPECT_EQ(CurrCfg.DocDbPath, folder() + QStringLiteral("Archiv/"));
    EXPECT_EQ(Cfg.LastOpenedQVP, file);
    EXPECT_EQ(dm->DatabaseDoc.DriverName, db().DriverName);
    EXPECT_EQ(dm->DatabaseDoc.Params, db().Params);
    // Only [DocDB]: the application database stays as it was.
    EXPECT_EQ(dm->DatabaseAppl.Params, QStringList{QStringLiteral("PATH=/keep/")});
    // Live updates on the embedded driver, cached updates on SQL servers.
    EXPECT_EQ(dm->DokSQL.RequestLive, isStandard());
    EXPECT_EQ(dm->DokSQL.CachedUpdates(), !isStandard());
    EXPECT_EQ(dm->QueryToDo.CachedUpdates(), !isStandard());
    dm->ConnectDocDB();
    EXPECT_EQ(dm->GetNextId(QStringLiteral("DOCID")), 77);
    dm->CloseDocDB();
    EXPECT_FALSE(dm->DatabaseDoc.Connected());
}

TEST(AccessFile, WritingKeepsAnExistingPathAndOtherKeys)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/a.qvp");
    writeFile(file, "[DocDB]\nPath=/daten/archiv/\n[Eigenes]\nWert=1\n");
    TDModul dm;
    dm.DatabaseDoc.DriverName = QStringLiteral("INTRBASE");
    dm.DatabaseDoc.Params = {QStringLiteral("SERVER NAME=host:/db/x.fdb"), QStringLiteral("USER NAME=SYSDBA")};
    dm.DatabaseDoc.LoginPrompt = true;
    dm.WriteAccessFile(file, QStringLiteral("X"), &dm.DatabaseDoc, &dm.DatabaseAppl);
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("DocDB"), QStringLiteral("Path"), {}), QStringLiteral("/daten/archiv/"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Eigenes"), QStringLiteral("Wert"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("DocDB_Params"), QStringLiteral("SERVER NAME"), {}),
              QStringLiteral("host:/db/x.fdb"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("DocDB"), QStringLiteral("LoginPrompt"), false));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ApplDB"), QStringLiteral("Path"), {}), dir.path() + QStringLiteral("/a/"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("ApplDB"), QStringLiteral("Caption")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Program"), QStringLiteral("Name"), {}), ProductTitle);
}

// An access file with a database password in it is its owner's only; one
// without follows the umask.
TEST(AccessFile, APasswordInItKeepsItFromOtherUsers)
{
    QTemporaryDir dir;
    struct Case { const char *name; mode_t umask; const char *password; unsigned mode; };
    const Case cases[] = {
        {"ohne.qvp", 022, nullptr, 0644},
        {"leer.qvp", 022, "", 0644},
        {"mit.qvp", 022, "geheim", 0600},
        {"mit-077.qvp", 077, "geheim", 0600},
        {"mit-002.qvp", 002, "geheim", 0600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.path() + u'/' + QLatin1String(c.name);
        TDModul dm;
        dm.DatabaseDoc.DriverName = QStringLiteral("INTRBASE");
        dm.DatabaseDoc.Params = {QStringLiteral("SERVER NAME=host:/db/x.fdb"), QStringLiteral("USER NAME=SYSDBA")};
        if (c.password)
            dm.DatabaseDoc.Params << QStringLiteral("PASSWORD=") + QString::fromUtf8(c.password);
        const UmaskScope mask(c.umask);
        dm.WriteAccessFile(file, QStringLiteral("X"), &dm.DatabaseDoc, nullptr);
        EXPECT_EQ(fileMode(file), c.mode) << std::oct << fileMode(file);
        // A later change of the file keeps the password from others as well.
        ::chmod(QFile::encodeName(file).constData(), 0644);
        WriteAccessFileLink(file, QStringLiteral("/a/appl.qvp"), QStringLiteral("/a/doc.qvp"));
        EXPECT_EQ(fileMode(file), c.password && *c.password ? 0640u : 0644u) << std::oct << fileMode(file);
    }
}

class AccessFileForms : public ::testing::Test
{
protected:
    void SetUp() override { resetConfig(); }
    QString path(const QString &name) const { return dir.path() + u'/' + name; }
    QTemporaryDir dir;
    TDModul dm;
};

TEST_F(AccessFileForms, LinkFormWinsOverTheOtherSections)
{
    ForceDirectories(path(QStringLiteral("Archiv")));
    writeFile(path(QStringLiteral("Archiv/DOCUMENT.DB")), "");
    writeFile(path(QStringLiteral("l.qvp")), QStringLiteral("[Link]\nApplDB=%1\nDocDB=%2\n[DocDB]\nCaption=Falsch\n")
                                                  .arg(path(QStringLiteral("fehlt/APPL.DB")),
                                                       path(QStringLiteral("Archiv/DOCUMENT.DB")))
                                                  .toUtf8());
    DialogAnswerer dialogs({mrOk});
    dm.OpenDatabaseFile(path(QStringLiteral("l.qvp")));
    // The missing application database is reported; the document link is still followed.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("Anwendungsdatenbank \"%1\" nicht gefunden.").arg(path(QStringLiteral("fehlt/APPL.DB"))));
    EXPECT_EQ(CurrCfg.Caption, QStringLiteral("Archiv"));
    EXPECT_EQ(CurrCfg.DocDbPath, path(QStringLiteral("Archiv/")));
    EXPECT_EQ(dm.DatabaseDoc.Params,
              (QStringList{QStringLiteral("PATH=") + path(QStringLiteral("Archiv/")),
                           QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")}));
    EXPECT_EQ(dm.DatabaseDoc.TransIsolation, tiDirtyRead);
}

TEST_F(AccessFileForms, LinksInACircleAreRefused)
{
    // a -> b -> a, and c -> c.
    writeFile(path(QStringLiteral("a.qvp")), QStringLiteral("[Link]\nDocDB=%1\n").arg(path(QStringLiteral("b.qvp"))).toUtf8());
    writeFile(path(QStringLiteral("b.qvp")), QStringLiteral("[Link]\nDocDB=%1\n").arg(path(QStringLiteral("a.qvp"))).toUtf8());
    writeFile(path(QStringLiteral("c.qvp")), QStringLiteral("[Link]\nApplDB=%1\n").arg(path(QStringLiteral("c.qvp"))).toUtf8());
    for (const char *start : {"a.qvp", "c.qvp"}) {
        DialogAnswerer dialogs({mrOk});
        dm.OpenDatabaseFile(path(QString::fromLatin1(start)));
        ASSERT_EQ(dialogs.texts().size(), 1) << start;
        EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("verweist auf sich selbst"))) << start;
        EXPECT_FALSE(dm.DatabaseDoc.Connected());
    }
}

TEST_F(AccessFileForms, BrokenFilesChangeNothingAndDoNotCrash)
{
    QByteArray garbage("\x00\xff\xfe[[[=\n\x01\x02=]]\n", 16);
    garbage += QByteArray(4000, 'x');
    writeFile(path(QStringLiteral("garbage.qvp")), garbage);
    CurrCfg.DocDbFile = QStringLiteral("/vorher/document.db");
    {
        DialogAnswerer dialogs;
        dm.OpenDatabaseFile(path(QStringLiteral("garbage.qvp")));
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(CurrCfg.DocDbFile, QStringLiteral("/vorher/document.db"));
    }
    {
        DialogAnswerer dialogs({mrOk});
        dm.OpenDatabaseFile(path(QStringLiteral("fehlt.qvp")));
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Zugriffsdatei \"%1\" nicht gefunden.\n")
                                                   .arg(path(QStringLiteral("fehlt.qvp")))});
    }
    {
        DialogAnswerer dialogs({mrOk});
        dm.OpenDatabaseFile(path(QStringLiteral("notiz.txt")));
        EXPECT_EQ(dialogs.texts(),
                  QStringList{path(QStringLiteral("notiz.txt")) + QStringLiteral(" ist keine Quarvo-Datenbank\n")});
        EXPECT_EQ(CurrCfg.DocDbFile, QStringLiteral("/vorher/document.db"));
    }
}

TEST_F(AccessFileForms, MissingParamsSectionIsReportedWithHelp)
{
    writeFile(path(QStringLiteral("p.qvp")), "[DocDB]\nDriverName=INTRBASE\nPath=/x\n");
    DialogAnswerer dialogs({mrOk});
    dm.OpenDatabaseFile(path(QStringLiteral("p.qvp")));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().first().text,
              path(QStringLiteral("p.qvp")) + QStringLiteral(", Sektion \"DocDB_Params\" nicht vorhanden\n"));
    EXPECT_EQ(dialogs.requests().first().helpContext, 219);
    EXPECT_TRUE(dm.DatabaseDoc.Params.isEmpty());
    EXPECT_EQ(dm.DatabaseDoc.DriverName, QStringLiteral("INTRBASE"));
    EXPECT_EQ(CurrCfg.DocDbPath, QStringLiteral("/x/"));
    EXPECT_EQ(CurrCfg.Caption, QStringLiteral("p.qvp"));
}

TEST_F(AccessFileForms, AServerWithoutACommonFolderIsNotedOncePerAccessFile)
{
    // The user's home holds the common folder in use, as on a fresh account.
    const QByteArray savedHome = qgetenv("HOME");
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", savedHome); });
    qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    ForceDirectories(path(QStringLiteral("home/.local/share/Quarvo/Gemeinsam")));
    ForceDirectories(path(QStringLiteral("srv/gemeinsam")));
    const auto access = [&](const QString &name, const QString &serverName, const QString &common) {
        QString text = QStringLiteral("[DocDB]\nDriverName=INTRBASE\n[DocDB_Params]\nSERVER NAME=%1\n").arg(serverName);
        if (!common.isEmpty())
            text += QStringLiteral("[CommonFiles]\nPath=%1\n").arg(common);
        writeFile(path(name), text.toUtf8());
        return path(name);
    };
    struct Case
    {
        const char *label;
        QString file;
        QString machineCommon;   // the machine's common folder (options dialog)
        int notes;               // boxes at the first and at a second opening
    } cases[] = {
        {"server, no common folder", access("buero.qvp", "dbhost/3050:/srv/quarvo.fdb", {}),
         path("home/.local/share/Quarvo/Gemeinsam"), 1},
        {"ODBC", QString(), path("home/.local/share/Quarvo/Gemeinsam"), 1},
        {"server with common folder", access("mit.qvp", "dbhost:/srv/quarvo.fdb", path("srv/gemeinsam/")),
         path("home/.local/share/Quarvo/Gemeinsam"), 0},
        {"database file of this computer", access("lokal.qvp", "/srv/quarvo.fdb", {}),
         path("home/.local/share/Quarvo/Gemeinsam"), 0},
        {"machine's common folder outside the home", access("zweit.qvp", "dbhost:/srv/zweit.fdb", {}),
         path("srv/gemeinsam"), 0},
    };
    cases[1].file = path("odbc.qvp");
    writeFile(cases[1].file, "[DocDB]\nDriverName=ODBC\n[DocDB_Params]\nODBC DSN=DRIVER={PostgreSQL Unicode};SERVER=dbhost\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        DefaultCfg.CommonFilesPath = c.machineCommon;
        for (int opening = 0; opening < 2; ++opening) {
            DialogAnswerer dialogs;
            dialogs.setFallback(mrOk);
            dm.OpenDatabaseFile(c.file);
            const qsizetype expected = opening == 0 ? c.notes : 0;
            ASSERT_EQ(dialogs.requests().size(), expected) << dialogs.texts().join(u'|').toStdString();
            if (expected) {
                EXPECT_EQ(dialogs.requests().first().type, mtInformation);
                const QString text = dialogs.texts().first();
                EXPECT_TRUE(text.startsWith(QStringLiteral("Die Zugriffsdatei \"") + c.file
                                            + QStringLiteral("\" nennt einen Datenbankserver, aber keinen gemeinsamen Ordner")))
                    << text.toStdString();
                EXPECT_TRUE(text.contains(c.machineCommon)) << text.toStdString();
            }
        }
    }
}

TEST_F(AccessFileForms, TransIsolationByValueAndDriver)
{
    struct Case { const char *driver; int value; TTransIsolation expected; };
    const Case cases[] = {
        {"STANDARD", 5, tiDirtyRead}, {"INTRBASE", 5, tiReadCommitted}, {"INTRBASE", -1, tiReadCommitted},
        {"STANDARD", 0, tiDirtyRead}, {"INTRBASE", 0, tiDirtyRead},     {"STANDARD", 1, tiReadCommitted},
        {"STANDARD", 2, tiRepeatableRead},
    };
    for (const Case &c : cases) {
        TMemIniFile ini(path(QStringLiteral("t.ini")));
        ini.WriteString(QStringLiteral("DocDB"), QStringLiteral("DriverName"), QString::fromLatin1(c.driver));
        ini.WriteInteger(QStringLiteral("DocDB"), QStringLiteral("TransIsolation"), c.value);
        ini.WriteString(QStringLiteral("DocDB_Params"), QStringLiteral("SERVER NAME"), QStringLiteral("{Pfad}db.fdb"));
        TDatabase db;
        ReadDatabaseParams(db, ini, QStringLiteral("DocDB"),
                           [](const QString &s) { return QString(s).replace(QStringLiteral("{Pfad}"), QStringLiteral("/srv/")); });
        EXPECT_EQ(db.TransIsolation, c.expected) << c.driver << " " << c.value;
        EXPECT_EQ(db.Params, QStringList{QStringLiteral("SERVER NAME=/srv/db.fdb")});
    }
}

TEST_F(AccessFileForms, OlderFormWithAMissingFolderRaisesAndKeepsTheDocumentSide)
{
    writeFile(path(QStringLiteral("alt.qvp")),
              QStringLiteral("[Database]\nCaption=Alt\nApplDB=%1\nDocDB=%2\n")
                  .arg(path(QStringLiteral("gibtsnicht")), path(QStringLiteral("doc")))
                  .toUtf8());
    DialogAnswerer dialogs;
    EXPECT_THROW(dm.OpenDatabaseFile(path(QStringLiteral("alt.qvp"))), EDBEngineError);
    EXPECT_EQ(CurrCfg.Caption, QStringLiteral("Alt"));
    EXPECT_EQ(CurrCfg.ApplDbFile, path(QStringLiteral("gibtsnicht/appl.db")));
    EXPECT_TRUE(CurrCfg.DocDbFile.isEmpty());
}

TEST(CommandLine, AccessFileAndDocumentFolderBothCount)
{
    resetConfig();
    QTemporaryDir dir;
    const QString qvp = dir.path() + QStringLiteral("/x.QVP");
    writeFile(qvp, "");
    TDModul dm;
    dm.ReadCommandLineDatabases({QStringLiteral("/nicht/da.qvp"), qvp, QStringLiteral("docdb=/daten/erst"),
                                 QStringLiteral("DOCDB=/daten/archiv"), QStringLiteral("ApplDB=/daten/appl/"),
                                 QStringLiteral("REGISTRY=x"), QStringLiteral("SYNCHRONIZE=y")});
    EXPECT_EQ(CurrCfg.ParamQvp, qvp);
    EXPECT_EQ(CurrCfg.DocDbFile, QStringLiteral("/daten/archiv/document.db"));
    EXPECT_EQ(CurrCfg.ApplDbFile, QStringLiteral("/daten/appl/appl.db"));
}

TEST(EngineFolders, MissingFoldersAreReportedAndChangeNothing)
{
    resetConfig();
    TSession session;
    TDModul dm(&session);
    DialogAnswerer dialogs({mrOk});
    dm.SetPrivateDir(QStringLiteral("/gibt/es/nicht"), false);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("/gibt/es/nicht nicht vorhanden, temp. DB-Verzeichnis wurde nicht geändert\n")});
    dm.SetNetDir(QStringLiteral("/gibt/es/nicht"), false);
    EXPECT_TRUE(session.PrivateDir().isEmpty());
    EXPECT_TRUE(session.NetFileDir().isEmpty());
    QTemporaryDir dir;
    dm.SetNetDir(dir.path(), false);
    dm.SetPrivateDir(dir.path(), false);
    EXPECT_EQ(ExcludeTrailingPathDelimiter(session.NetFileDir()), dir.path());
    EXPECT_EQ(ExcludeTrailingPathDelimiter(session.PrivateDir()), dir.path());
}

TEST(PostOrCancel, ClosedQueryIsNotBrowsing)
{
    TQuery q;
    EXPECT_FALSE(PostOrCancelQuery(q, 1));
    EXPECT_FALSE(PostOrCancelQuery(q, 2));
}

} // namespace
