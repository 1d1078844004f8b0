// Databases on a Firebird server: the shipped table script makes the tables
// the program makes itself (compared by the server's own extract of the
// structure), and a start on an access file whose server databases do not
// open leaves no database open, creates none of the defaults and says in one
// message which database failed and why; a database the script made gets
// the shipped layout and field descriptions.
#include "dmodultest.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/firebird.h"
#include "platform/db/tests/testservers.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct IsqlRun
{
    int exitCode = -1;
    QString output;
};

IsqlRun isql(const TTestServer &server, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"),
            QStringList{QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                        QStringLiteral("-password"), server.Password}
                + arguments);
    IsqlRun run;
    if (!p.waitForStarted(10000))
        return run;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        p.kill();
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = QString::fromUtf8(p.readAll());
    return run;
}

QString serverName(const TTestServer &server, const QString &file)
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(server.Port).arg(file);
}

// The structure of a database as the server writes it, without the lines
// that name the database itself.
QString structureOf(const TTestServer &server, const QString &name)
{
    const IsqlRun run = isql(server, {QStringLiteral("-x"), name});
    QStringList lines;
    for (const QString &line : run.output.split(u'\n')) {
        if (line.startsWith(QStringLiteral("/*")) || line.startsWith(QStringLiteral("CREATE DATABASE"))
            || line.trimmed().isEmpty())
            continue;
        lines << line.trimmed();
    }
    return lines.join(u'\n');
}

QString scriptFile()
{
    return qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/share/firebird-tables.sql");
}

class ServerTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
            GTEST_SKIP() << "isql-fb (firebird3.0-utils) is not installed";
        QString whyNot;
        server = testServer(TTestServerKind::Firebird, &whyNot);
        ASSERT_TRUE(server) << whyNot.toStdString();
        ASSERT_TRUE(dir.isValid());
        CurrCfg = TCurrConfigRec();
        DefaultCfg = TDefaultCfgRec();
        AdminCfg = TAdminCfgRec();
    }
    void TearDown() override
    {
        CurrCfg = TCurrConfigRec();
        DefaultCfg = TDefaultCfgRec();
    }
    // A database made by the shipped script, as the README tells.
    QString scriptDatabase(const QString &fileName)
    {
        const QString name = serverName(*server, dir.filePath(fileName));
        const IsqlRun created = isql(*server, {},
                                     "CREATE DATABASE '" + name.toUtf8() + "' DEFAULT CHARACTER SET UTF8;\n");
        EXPECT_EQ(created.exitCode, 0) << created.output.toStdString();
        const IsqlRun tables = isql(*server, {QStringLiteral("-b"), QStringLiteral("-i"), scriptFile(), name});
        EXPECT_EQ(tables.exitCode, 0) << tables.output.toStdString();
        return name;
    }
    QString emptyDatabase(const QString &fileName)
    {
        const QString name = serverName(*server, dir.filePath(fileName));
        const IsqlRun created = isql(*server, {},
                                     "CREATE DATABASE '" + name.toUtf8() + "' DEFAULT CHARACTER SET UTF8;\n");
        EXPECT_EQ(created.exitCode, 0) << created.output.toStdString();
        return name;
    }
    // An access file naming one server database for both sides, the folder
    // of its files given (or none, as in the README's example).
    QString accessFile(const QString &fileName, const QString &database, bool withPath = true)
    {
        const QString file = dir.filePath(fileName);
        QByteArray text;
        for (const char *section : {"ApplDB", "DocDB"}) {
            text += "[" + QByteArray(section) + "]\nCaption=Server\nDriverName=INTRBASE\n"
                    + (withPath ? "Path=" + dir.path().toUtf8() + "/\n" : QByteArray())
                    + "[" + section + "_Params]\nSERVER NAME=" + database.toUtf8()
                    + "\nUSER NAME=SYSDBA\nPASSWORD=" + server->Password.toUtf8() + "\n";
        }
        writeFile(file, text);
        return file;
    }

    const TTestServer *server = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ServerTables, TheShippedScriptMakesTheTablesTheProgramMakes)
{
    const QString programName = serverName(*server, dir.filePath(QStringLiteral("program.fdb")));
    createFirebirdDatabase(programName, QStringLiteral("SYSDBA"), server->Password);
    {
        TDatabase like;
        like.DriverName = QStringLiteral("INTRBASE");
        like.Params = {QStringLiteral("SERVER NAME=") + programName, QStringLiteral("USER NAME=SYSDBA"),
                       QStringLiteral("PASSWORD=") + server->Password};
        TestDModul dm(like);
        DialogAnswerer dialogs;
        dm->DatabaseDoc.Open();
        ASSERT_TRUE(dm->CreateDocumentDatabase(dm->DatabaseDoc, dir.filePath(QStringLiteral("program"))));
        ASSERT_TRUE(CreateApplicationTables(dm->DatabaseDoc, dir.filePath(QStringLiteral("program"))));
        dm->DatabaseDoc.Close();
        EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
    const QString scriptName = scriptDatabase(QStringLiteral("script.fdb"));
    const QString program = structureOf(*server, programName), script = structureOf(*server, scriptName);
    ASSERT_TRUE(program.contains(QStringLiteral("CREATE TABLE DOCUMENT"))) << program.toStdString();
    for (const char *table : {"APPL", "APPLCMD", "APPLEXT", "TEMPLATE", "DOCVERS", "TODO", "FTIWORD", "FTIWID",
                              "INDEXER", "DOCPRTCL", "DOCBLOBS", "IDENTNO"})
        EXPECT_TRUE(program.contains(QStringLiteral("CREATE TABLE %1 ").arg(QLatin1String(table)))) << table;
    EXPECT_EQ(script.toStdString(), program.toStdString());
    // The counters start where the program starts them.
    const QByteArray counters = "SELECT IDNAME, NEXTID FROM IDENTNO ORDER BY IDNAME;\n";
    EXPECT_EQ(isql(*server, {scriptName}, counters).output.toStdString(),
              isql(*server, {programName}, counters).output.toStdString());
}

TEST_F(ServerTables, AnAccessFileWhoseDatabasesDoNotOpenLeavesNoneOpenAndSaysWhy)
{
    // The defaults of a new user: opening them would create them.
    DefaultCfg.DocDbFile = dir.filePath(QStringLiteral("local/Dokumente/document.db"));
    DefaultCfg.ApplDbFile = dir.filePath(QStringLiteral("local/Anwendung/appl.db"));
    struct Case
    {
        const char *label;
        QString database;
        const char *failed;   // the database the message names
        const char *why;      // part of the reason
    } cases[] = {
        {"missing file", serverName(*server, dir.filePath(QStringLiteral("fehlt.fdb"))), "Anwendungsdatenbank \"",
         "fehlt.fdb"},
        {"no tables", emptyDatabase(QStringLiteral("leer.fdb")), "Anwendungsdatenbank \"", "APPL"},
        {"server not there", QStringLiteral("127.0.0.1/1:") + dir.filePath(QStringLiteral("x.fdb")),
         "Anwendungsdatenbank \"", "127.0.0.1/1:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CurrCfg = TCurrConfigRec();
        CurrCfg.Caption = QStringLiteral("Dokumente");   // the last database's, read from the settings
        CurrCfg.DocDbFile = DefaultCfg.DocDbFile;
        CurrCfg.ApplDbFile = DefaultCfg.ApplDbFile;
        CurrCfg.ParamQvp = accessFile(QStringLiteral("server.qvp"), c.database);
        TDModul dm;
        DialogAnswerer dialogs;
        dialogs.setFallback(mrOk);
        int creationSteps = 0;
        TTestDataModuleHost host;
        const TDataModuleHostScope installed(dm, host);
        host.OnCreationStep = [&] { ++creationSteps; };
        QStringList report;
        EXPECT_FALSE(dm.OpenStartDatabases(report));
        EXPECT_FALSE(dm.DatabaseAppl.Connected());
        EXPECT_FALSE(dm.DatabaseDoc.Connected());
        EXPECT_FALSE(dm.DokSQL.Active());
        EXPECT_EQ(creationSteps, 0);
        EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("local"))).exists()) << "no local database in its place";
        EXPECT_EQ(CurrCfg.Caption, QString());
        ASSERT_EQ(dialogs.requests().size(), 1) << dialogs.texts().join(u"\n---\n").toStdString();
        const QString text = dialogs.requests().at(0).text;
        EXPECT_EQ(dialogs.requests().at(0).type, mtError);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Die Datenbanken der Zugriffsdatei \"") + CurrCfg.ParamQvp
                                    + QStringLiteral("\" konnten nicht geöffnet werden; es ist keine Datenbank geöffnet.")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.failed) + c.database + u'"')) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.why))) << text.toStdString();
        EXPECT_FALSE(text.contains(server->Password)) << "no password in the message";
    }

    // The database the script made opens.
    CurrCfg = TCurrConfigRec();
    CurrCfg.ParamQvp = accessFile(QStringLiteral("gut.qvp"), scriptDatabase(QStringLiteral("gut.fdb")));
    TDModul dm;
    DialogAnswerer dialogs;
    QStringList report;
    EXPECT_TRUE(dm.OpenStartDatabases(report)) << report.join(u'\n').toStdString();
    EXPECT_TRUE(dm.DatabaseAppl.Connected());
    EXPECT_TRUE(dm.DokSQL.Active());
    EXPECT_TRUE(report.contains(QStringLiteral("Dokumente: 0"))) << report.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("local"))).exists());
    dm.CloseDocDB();
    dm.CloseApplDB();
}

TEST_F(ServerTables, ADatabaseMadeByTheScriptGetsTheShippedLayoutAndFieldDescriptions)
{
    const QString share = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/share/");
    const QByteArray savedShare = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", share.toUtf8());
    const auto restoreShare = qScopeGuard([&] {
        savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", savedShare);
    });
    const QString database = scriptDatabase(QStringLiteral("buero.fdb"));
    // The access file with the folder of its files, and without one (the
    // files then lie in the folder named like the access file).
    struct Case
    {
        const char *file;
        bool withPath;
        QString folder;
    } cases[] = {
        {"mitpfad.qvp", true, dir.path() + u'/'},
        {"ohnepfad.qvp", false, dir.filePath(QStringLiteral("ohnepfad/"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        CurrCfg = TCurrConfigRec();
        CurrCfg.ParamQvp = accessFile(QString::fromLatin1(c.file), database, c.withPath);
        TDModul dm;
        DialogAnswerer dialogs;
        QStringList report;
        ASSERT_TRUE(dm.OpenStartDatabases(report)) << report.join(u'\n').toStdString();
        EXPECT_EQ(GetDocDbPath(), c.folder);
        EXPECT_EQ(dm.FieldDescriptionFilePath(), c.folder + QStringLiteral("document.fld"));
        EXPECT_EQ(readFile(dm.FieldDescriptionFilePath()), readFile(share + QStringLiteral("default.fld")));
        EXPECT_EQ(readFile(dm.DocumentLayoutPath(false)), readFile(share + QStringLiteral("default.lay")));
        // Every column of the table has its German description.
        TQvDBFields descriptions;
        descriptions.LoadFromFile(dm.FieldDescriptionFilePath());
        for (const char *column : {"NAME", "PROJECT", "NUMBER", "CATEGORY", "STATE"}) {
            const TQvDBField *field = descriptions.GetDBField(QString::fromLatin1(column));
            ASSERT_TRUE(field) << column;
            EXPECT_NE(field->Caption, QString::fromLatin1(column));
        }
        EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        dm.CloseDocDB();
        dm.CloseApplDB();
    }
    // A description the administrator changed is kept.
    const QString changed = dir.filePath(QStringLiteral("ohnepfad/document.fld"));
    writeFile(changed, "geändert");
    CurrCfg = TCurrConfigRec();
    CurrCfg.ParamQvp = dir.filePath(QStringLiteral("ohnepfad.qvp"));
    TDModul dm;
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    QStringList report;
    ASSERT_TRUE(dm.OpenStartDatabases(report));
    EXPECT_EQ(readFile(changed), QByteArray("geändert"));
    dm.CloseDocDB();
    dm.CloseApplDB();
}
