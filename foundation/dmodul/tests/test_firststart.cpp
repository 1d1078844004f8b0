// The program start on the embedded default: the first start creates the
// document and application databases in the user's data folder with their
// description files and opens them; later starts open them again; databases
// named on the command line (a folder, an access file of a server database)
// are opened instead and never created.
#include "firststarttest.h"
#include "dmodultest.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class FirstStart : public FirstStartTest
{
protected:
    void SetUp() override
    {
        FirstStartTest::SetUp();
        data = dir.filePath("data/Quarvo/");
    }
    // One program start up to the opened databases; the module stays for checks.
    QStringList start(const QStringList &arguments = {})
    {
        TStartResult r = startModule(arguments, 4711);
        ok = module->OpenStartDatabases(r.Lines);
        return r.Lines;
    }

    QString data;
    bool ok = false;
};

TEST_F(FirstStart, CreatesBothDatabasesAndLaterStartsOpenThem)
{
    QStringList lines;
    {
        DialogAnswerer dialogs;
        lines = start();
        EXPECT_TRUE(dialogs.requests().isEmpty()) << qPrintable(dialogs.texts().join(u'\n'));
    }
    const QString all = lines.join(u'\n');
    EXPECT_TRUE(ok) << qPrintable(all);
    for (const QString &line : {QStringLiteral("Anwendungsdatenbank angelegt: ") + data + QStringLiteral("Anwendung/"),
                                QStringLiteral("Anwendungsdatenbank geöffnet: ") + data
                                    + QStringLiteral("Anwendung/ (2 Dokumenttypen)"),
                                QStringLiteral("Dokumentdatenbank angelegt: ") + data + QStringLiteral("Dokumente/"),
                                QStringLiteral("Dokumentdatenbank geöffnet: ") + data + QStringLiteral("Dokumente/"),
                                QStringLiteral("Beispieldokumente hinzugefügt: 5"), QStringLiteral("Dokumente: 5")})
        EXPECT_TRUE(lines.contains(line)) << qPrintable(line + QStringLiteral("\n---\n") + all);

    TDModul &m = *module;
    EXPECT_TRUE(m.DatabaseAppl.Connected());
    EXPECT_TRUE(m.ApplTable.Active());
    EXPECT_TRUE(m.ApplTable.Locate(QStringLiteral("DOCTYPE"), Variant(QStringLiteral("W"))));
    EXPECT_TRUE(m.DokSQL.Active());
    EXPECT_EQ(CurrCfg.DocDbPath, data + QStringLiteral("Dokumente/"));
    EXPECT_EQ(CurrCfg.ApplDbPath, data + QStringLiteral("Anwendung/"));
    for (const char *t : {"DOCUMENT", "DOCVERS", "TODO", "FTIWORD", "FTIWID", "INDEXER", "DOCPRTCL", "DOCBLOBS", "IDENTNO"})
        EXPECT_TRUE(m.DatabaseDoc.TableExists(QString::fromLatin1(t))) << t;
    for (const char *t : {"APPL", "APPLCMD", "APPLEXT", "TEMPLATE"})
        EXPECT_TRUE(m.DatabaseAppl.TableExists(QString::fromLatin1(t))) << t;
    EXPECT_TRUE(FileExists(data + QStringLiteral("Dokumente/document.fld")));
    EXPECT_TRUE(m.QvDBFields->LoadFromFile(m.FieldDescriptionFilePath()));
    EXPECT_TRUE(m.QvDBFields->GetDBField(QStringLiteral("NAME")));
    // A document stored now is there at the next start.
    m.DatabaseDoc.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (1000, 'Angebot Müller')"));
    stop();

    {
        DialogAnswerer dialogs;
        lines = start();
        EXPECT_TRUE(dialogs.requests().isEmpty()) << qPrintable(dialogs.texts().join(u'\n'));
    }
    EXPECT_TRUE(ok) << qPrintable(lines.join(u'\n'));
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("angelegt"))) << qPrintable(line);
    EXPECT_TRUE(lines.contains(QStringLiteral("Dokumente: 6"))) << qPrintable(lines.join(u'\n'));
    ASSERT_TRUE(module->DokSQL.Active());
    ASSERT_TRUE(module->DokSQL.Locate(QStringLiteral("DOCID"), Variant(1000)));
    EXPECT_EQ(module->DokSQL.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Angebot Müller"));
    stop();
}

// A caller that shows the number of documents itself gets the report
// without it, and the document query open all the same.
TEST_F(FirstStart, WithoutCountingTheReportLeavesOutTheNumberOfDocuments)
{
    start();
    stop();
    TStartResult r = startModule({}, 4711);
    EXPECT_TRUE(module->OpenStartDatabases(r.Lines, false)) << qPrintable(r.Lines.join(u'\n'));
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("Dokumentdatenbank geöffnet: ") + data + QStringLiteral("Dokumente/")))
        << qPrintable(r.Lines.join(u'\n'));
    for (const QString &line : r.Lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Dokumente:"))) << qPrintable(line);
    ASSERT_TRUE(module->DokSQL.Active());
    EXPECT_EQ(module->DokSQL.RecordCount(), 5);
    stop();
}

TEST_F(FirstStart, FolderOnTheCommandLineIsOpenedNeverCreated)
{
    const QString elsewhere = dir.filePath("anderswo");
    const QStringList lines = start({QStringLiteral("DOCDB=") + elsewhere});
    EXPECT_TRUE(lines.contains(QStringLiteral("Dokumentdatenbank nicht vorhanden: ") + elsewhere + u'/'))
        << qPrintable(lines.join(u'\n'));
    EXPECT_FALSE(DirectoryExists(elsewhere));
    EXPECT_FALSE(DirectoryExists(data + QStringLiteral("Dokumente")));
    EXPECT_FALSE(module->DatabaseDoc.Connected());
    // The application database of the default place is still made.
    EXPECT_TRUE(module->DatabaseAppl.Connected());
    stop();
}

TEST_F(FirstStart, NewDatabaseGetsTheProjectsOfItsSamplesAsChoiceList)
{
    DialogAnswerer dialogs;
    start();
    const QString list = data + QStringLiteral("Dokumente/PROJECT.itm");
    // Every project with its parent levels, each parent right before its children.
    EXPECT_EQ(ReadTextFile(list), QStringLiteral("Beispiele\nBeispiele\\Im Internet\nQuarvo\nQuarvo\\Handbuch\n"
                                                 "Quarvo\\Information\n"));
    // The list of an existing database is the user's: never written again.
    WriteTextFile(list, QStringLiteral("Eigene\n"));
    stop();
    start();
    EXPECT_EQ(ReadTextFile(list), QStringLiteral("Eigene\n"));
    EXPECT_FALSE(module->WriteProjectListOfDocuments());
    EXPECT_EQ(ReadTextFile(list), QStringLiteral("Eigene\n"));

    // Levels sort before longer names that share their start, without regard
    // to letter case; blanks and empty projects give no line.
    ASSERT_TRUE(QFile::remove(list));
    module->DatabaseDoc.execute(QStringLiteral("DELETE FROM DOCUMENT"));
    int id = 100;
    for (const char *project : {"Quarvo X", "Quarvo\\Handbuch", "", "  ", "alpha\\B\\c", "Zeta", "alpha\\a"})
        module->DatabaseDoc.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, PROJECT) VALUES (%1, :P)").arg(id++),
                                    {{QStringLiteral("P"), QString::fromUtf8(project)}});
    EXPECT_TRUE(module->WriteProjectListOfDocuments());
    EXPECT_EQ(ReadTextFile(list).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"alpha", "alpha\\a", "alpha\\B", "alpha\\B\\c", "Quarvo", "Quarvo\\Handbuch", "Quarvo X",
                           "Zeta"}));
    stop();
    EXPECT_TRUE(dialogs.requests().isEmpty()) << qPrintable(dialogs.texts().join(u'\n'));
}

class FirstStartDrivers : public DbTest
{
};
QV_DB_TEST_WITH_POSTGRES(FirstStartDrivers);

// A document database named by an access file on the command line (a server
// database, or an embedded one elsewhere) is opened; the default document
// database is not made.
TEST_P(FirstStartDrivers, AccessFileOnTheCommandLineIsOpened)
{
    QTemporaryDir home;
    std::vector<std::pair<const char *, QByteArray>> saved;
    for (const char *var : {"XDG_DATA_HOME", "XDG_CACHE_HOME"})
        saved.push_back({var, qgetenv(var)});
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
    const TCurrConfigRec savedCurr = CurrCfg;
    const TDefaultCfgRec savedDefault = DefaultCfg;
    {
        TestDModul maker(db());
        ASSERT_TRUE(maker->CreateDocumentDatabase(db(), folder()));
    }
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (7, 'Server')"));
    const QString access = home.filePath("server.qvp");
    QStringList ini{QStringLiteral("[DocDB]"), QStringLiteral("Caption=Server"),
                    QStringLiteral("DriverName=") + db().DriverName, QStringLiteral("Path=") + folder(),
                    QStringLiteral("[DocDB_Params]")};
    ini << db().Params;
    WriteTextFile(access, ini.join(u'\n') + u'\n');

    CurrCfg = TCurrConfigRec();
    TStartResult r = RunStartSequence(home.filePath("bin/quarvo"), QStringLiteral("1.0.0.0"));
    {
        TSession session;
        TDModul m(&session);
        DModul = &m;
        m.DModulCreate({access}, 99);
        m.ReadCommandLineDatabases({access});
        DialogAnswerer dialogs;
        EXPECT_TRUE(m.OpenStartDatabases(r.Lines)) << qPrintable(r.Lines.join(u'\n'));
        EXPECT_TRUE(dialogs.requests().isEmpty()) << qPrintable(dialogs.texts().join(u'\n'));
        EXPECT_TRUE(r.Lines.contains(QStringLiteral("Dokumente: 1"))) << qPrintable(r.Lines.join(u'\n'));
        EXPECT_EQ(m.DatabaseDoc.DriverName, db().DriverName);
        EXPECT_EQ(CurrCfg.Caption, QStringLiteral("Server"));
        m.CloseDocDB();
        m.DataModuleDestroy();
        DModul = nullptr;
    }
    EXPECT_FALSE(DirectoryExists(home.filePath("data/Quarvo/Dokumente")));
    EXPECT_TRUE(DirectoryExists(home.filePath("data/Quarvo/Anwendung")));
    for (const auto &[var, value] : saved)
        value.isNull() ? qunsetenv(var) : qputenv(var, value);
    CurrCfg = savedCurr;
    DefaultCfg = savedDefault;
}

} // namespace
