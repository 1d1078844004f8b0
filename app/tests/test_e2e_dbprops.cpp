// The database properties ("Datei → Datenbank → Eigenschaften...") as the
// administrator changes them on a real X server, the program started on an
// access file: on the embedded default the document side moved to a copy of
// its folder under a new archive name, on the test run's Firebird server to a
// second server database with the login asked at opening; then, on that
// server, the wizard "Neue Datenbank" makes a server database by itself and
// copies the records into it. The access files are read back by Python, the
// server databases by isql-fb, and which database the program has open by
// its open files and the server's attachments.
#include "app/tests/e2e.h"
#include "platform/db/tests/testservers.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

void propsPause(int ms)
{
    e2e::waitUntil([] { return false; }, ms);
}

// A value of an access file as Python's configparser reads it ("" when missing).
QString accessFileValue(const QString &file, const QString &section, const QString &key)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser, sys\n"
                                 "c = configparser.ConfigParser(strict=False, interpolation=None)\n"
                                 "c.optionxform = str\n"
                                 "c.read(sys.argv[1], encoding='utf-8')\n"
                                 "print(c.get(sys.argv[2], sys.argv[3], fallback=''))\n"),
                  file, section, key});
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// The files the program has open (its /proc/<pid>/fd links).
QStringList openFiles(qint64 pid)
{
    QStringList files;
    QDirIterator it(QStringLiteral("/proc/%1/fd").arg(pid), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext())
        if (const QString target = QFileInfo(it.next()).symLinkTarget(); !target.isEmpty())
            files << target;
    return files;
}

bool copyFolder(const QString &from, const QString &to)
{
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    return cp.waitForFinished(30000) && cp.exitStatus() == QProcess::NormalExit && cp.exitCode() == 0;
}

// isql-fb on a database of the test server; its output, "" after a failure
// (*ok false then).
QString isql(const TTestServer &server, const QString &database, const QByteArray &input, bool *ok = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                          QStringLiteral("-password"), server.Password};
    if (!database.isEmpty())
        arguments << database;
    p.start(QStringLiteral("isql-fb"), arguments);
    p.write(input);
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(60000);
    const QString output = QString::fromUtf8(p.readAll());
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return output;
}

// The single value a query prints (isql's column header and rule left out).
QString isqlValue(const TTestServer &server, const QString &database, const QString &query)
{
    const QString output = isql(server, database, "SET HEADING OFF;\n" + query.toUtf8() + ";\n");
    return output.simplified();
}

} // namespace

TEST(EndToEnd, ThePropertiesMoveTheEmbeddedDocumentDatabaseOfAnAccessFile)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.quit());

    // Between two starts: an access file over the two embedded databases,
    // and a copy of the document database's folder.
    const QString docFolder = QFileInfo(e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"))).path();
    const QString applFolder = QFileInfo(e2e::findFile(program.home(), QStringLiteral("APPL.DB"))).path();
    ASSERT_FALSE(docFolder.isEmpty());
    ASSERT_FALSE(applFolder.isEmpty());
    const QString copy = program.homeFile(QStringLiteral("Zweitarchiv"));
    ASSERT_TRUE(copyFolder(docFolder, copy));
    e2e::sqlite(copy + QStringLiteral("/DOCUMENT.DB"), QStringLiteral("UPDATE DOCUMENT SET NAME = 'Kopie ' || NAME"));
    const QString access = program.homeFile(QStringLiteral("Archiv.qvp"));
    ASSERT_TRUE(e2e::writeFile(access, ("[ApplDB]\nDriverName=STANDARD\nPath=" + applFolder + "/\n[ApplDB_Params]\nPATH="
                                        + applFolder + "\nDEFAULT DRIVER=PARADOX\nENABLE BCD=FALSE\n"
                                        + "[DocDB]\nCaption=Hauptarchiv\nDriverName=STANDARD\nPath=" + docFolder
                                        + "/\n[DocDB_Params]\nPATH=" + docFolder + "\nDEFAULT DRIVER=PARADOX\nENABLE BCD=FALSE\n")
                                           .toUtf8()));

    ASSERT_TRUE(program.start({access}));
    const QString main = program.waitForMainWindow(false);
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    // The title names the archive a moment after the window shows.
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windowTitle(main).contains(QStringLiteral(" an Hauptarchiv")); }, 10000))
        << qPrintable(program.windowTitle(main));
    ASSERT_TRUE(program.logInAsAdministrator()) << qPrintable(program.activeWindowTitle());

    // Datei, Datenbank, Eigenschaften: the archive name and the folder of the
    // document database changed; the login box stays off for STANDARD.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d t")));
    const QString props = program.waitForActiveWindow(QStringLiteral("Datenbank-Eigenschaften"), 20000);
    ASSERT_FALSE(props.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_embedded.png")), props));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+n ctrl+a")));
    ASSERT_TRUE(program.type(QStringLiteral("Zweitarchiv")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+p ctrl+Home shift+End")));
    ASSERT_TRUE(program.type(QStringLiteral("PATH=") + copy));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_embedded_changed.png")), props));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+o")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Datenbank-Eigenschaften")));

    // The window opens the document database again, now the copy.
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windowTitle(main).contains(QStringLiteral(" an Zweitarchiv")); }, 30000))
        << qPrintable(program.windowTitle(main)) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_embedded_reopened.png")), main));
    EXPECT_EQ(accessFileValue(access, QStringLiteral("DocDB"), QStringLiteral("Caption")), QStringLiteral("Zweitarchiv"));
    EXPECT_EQ(accessFileValue(access, QStringLiteral("DocDB_Params"), QStringLiteral("PATH")), copy);
    EXPECT_EQ(accessFileValue(access, QStringLiteral("DocDB"), QStringLiteral("LoginPrompt")), QStringLiteral("0"));
    EXPECT_EQ(accessFileValue(access, QStringLiteral("ApplDB_Params"), QStringLiteral("PATH")), applFolder);
    const QStringList files = openFiles(program.pid());
    const QString copyTable = QFileInfo(copy + QStringLiteral("/DOCUMENT.DB")).canonicalFilePath();
    const QString oldTable = QFileInfo(docFolder + QStringLiteral("/DOCUMENT.DB")).canonicalFilePath();
    EXPECT_TRUE(files.contains(copyTable)) << qPrintable(files.join(u'\n'));
    EXPECT_FALSE(files.contains(oldTable)) << qPrintable(files.join(u'\n'));
    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}

TEST(EndToEnd, OnTheFirebirdServerThePropertiesAskTheLoginAndTheWizardCreatesADatabase)
{
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        GTEST_SKIP() << "isql-fb (firebird3.0-utils) is not installed";
    QString whyNot;
    const TTestServer *server = testServer(TTestServerKind::Firebird, &whyNot);
    ASSERT_TRUE(server) << whyNot.toStdString();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString host = QStringLiteral("127.0.0.1/%1").arg(server->Port);
    const auto serverDatabase = [&](const char *file) { return host + u':' + data.filePath(QLatin1String(file)); };
    const QString script = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/share/firebird-tables.sql");
    // Two server databases made as the README tells; the second holds two documents.
    for (const char *file : {"quarvo.fdb", "zweit.fdb"}) {
        bool ok = false;
        const QString created = isql(*server, QString(),
                                     "CREATE DATABASE '" + serverDatabase(file).toUtf8() + "' DEFAULT CHARACTER SET UTF8;\n", &ok);
        ASSERT_TRUE(ok) << qPrintable(created);
        QProcess tables;
        tables.setProcessChannelMode(QProcess::MergedChannels);
        tables.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                                                 QStringLiteral("SYSDBA"), QStringLiteral("-password"), server->Password,
                                                 QStringLiteral("-i"), script, serverDatabase(file)});
        ASSERT_TRUE(tables.waitForFinished(60000));
        ASSERT_EQ(tables.exitCode(), 0) << tables.readAll().toStdString();
    }
    bool filled = false;
    const QString insert = isql(*server, serverDatabase("zweit.fdb"),
                                "INSERT INTO DOCUMENT (DOCID, NAME, DOCTYPE) VALUES (7, 'Angebot Zweit', 'O');\n"
                                "INSERT INTO DOCUMENT (DOCID, NAME, DOCTYPE) VALUES (8, 'Rechnung Zweit', 'O');\n"
                                "COMMIT;\n",
                                &filled);
    ASSERT_TRUE(filled) << qPrintable(insert);

    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.quit());
    const QString access = data.filePath(QStringLiteral("Server.qvp"));
    {
        QByteArray text;
        for (const char *section : {"ApplDB", "DocDB"})
            text += "[" + QByteArray(section) + "]\nCaption=Server-Archiv\nDriverName=INTRBASE\nPath=" + data.path().toUtf8()
                    + "/\n[" + section + "_Params]\nSERVER NAME=" + serverDatabase("quarvo.fdb").toUtf8()
                    + "\nUSER NAME=SYSDBA\nPASSWORD=" + server->Password.toUtf8() + "\n";
        // The common folder named, as the README's access file names it (here
        // the one of the first start).
        text += "[CommonFiles]\nPath=" + program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/")).toUtf8() + "\n";
        ASSERT_TRUE(e2e::writeFile(access, text));
    }
    const auto attachedBy = [&](const char *file) {
        return isqlValue(*server, serverDatabase(file),
                         QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1").arg(program.pid()));
    };

    ASSERT_TRUE(program.start({access}));
    const QString main = program.waitForMainWindow(false);
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    // The title names the archive a moment after the window shows.
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windowTitle(main).contains(QStringLiteral(" an Server-Archiv")); }, 10000))
        << qPrintable(program.windowTitle(main));
    EXPECT_EQ(attachedBy("zweit.fdb"), QStringLiteral("0"));
    ASSERT_TRUE(program.logInAsAdministrator()) << qPrintable(program.activeWindowTitle());

    // The properties: the document side to the second database, its login
    // asked at opening.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d t")));
    const QString props = program.waitForActiveWindow(QStringLiteral("Datenbank-Eigenschaften"), 20000);
    ASSERT_FALSE(props.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_server.png")), props));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+n ctrl+a")));
    ASSERT_TRUE(program.type(QStringLiteral("Zweites Archiv")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+l")));   // "&Login beim Öffnen der Datenbank"
    ASSERT_TRUE(program.keys(QStringLiteral("alt+p ctrl+Home shift+End")));
    ASSERT_TRUE(program.type(QStringLiteral("SERVER NAME=") + serverDatabase("zweit.fdb")));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_server_changed.png")), props));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+o")));

    // Opening it again asks for the database's login, user and password
    // given by the access file.
    const QString login = program.waitForActiveWindow(QStringLiteral("Datenbank-Anmeldung"), 30000);
    ASSERT_FALSE(login.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_server_login.png")), login));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Datenbank-Anmeldung")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windowTitle(main).contains(QStringLiteral(" an Zweites Archiv")); }, 30000))
        << qPrintable(program.windowTitle(main)) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_server_reopened.png")), main));
    EXPECT_NE(attachedBy("zweit.fdb"), QStringLiteral("0"));
    EXPECT_EQ(accessFileValue(access, QStringLiteral("DocDB"), QStringLiteral("LoginPrompt")), QStringLiteral("1"));
    EXPECT_EQ(accessFileValue(access, QStringLiteral("DocDB_Params"), QStringLiteral("SERVER NAME")), serverDatabase("zweit.fdb"));
    EXPECT_EQ(accessFileValue(access, QStringLiteral("ApplDB_Params"), QStringLiteral("SERVER NAME")), serverDatabase("quarvo.fdb"));

    // Datei, Datenbank, Neu: a document database on the same server, its
    // records copied; the wizard creates the server database itself.
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d n")));
    const QString wizard = program.waitForActiveWindow(QStringLiteral("Neue Datenbank"), 20000);
    ASSERT_FALSE(wizard.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));   // Dokumentdatenbank
    propsPause(500);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_newdb_driver.png")), wizard));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));   // INTRBASE, the open database's driver
    propsPause(500);
    // The server's account: "Konstanter Benutzername" and "Konstantes Passwort".
    ASSERT_TRUE(program.click(wizard, 260, 163));
    ASSERT_TRUE(program.type(QStringLiteral("SYSDBA")));
    ASSERT_TRUE(program.click(wizard, 260, 285));
    ASSERT_TRUE(program.type(server->Password));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_newdb_user.png")), wizard));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));
    propsPause(500);
    // The archive's name (the access file follows it), the server and the database file.
    ASSERT_TRUE(program.type(QStringLiteral("Server-Neu")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+s ctrl+a")));
    ASSERT_TRUE(program.type(host));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+d")));
    ASSERT_TRUE(program.type(data.filePath(QStringLiteral("neu.fdb"))));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_newdb_file.png")), wizard));
    bool existed = true;
    isql(*server, serverDatabase("neu.fdb"), "SELECT 1 FROM RDB$DATABASE;\n", &existed);
    EXPECT_FALSE(existed) << "no database before the wizard makes it";
    // Weiter: the wizard creates the database on the server and moves on to the end.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));
    propsPause(1500);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_newdb_finish.png")), wizard));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+k")));
    const qsizetype before = program.windows().size();
    ASSERT_TRUE(program.keys(QStringLiteral("alt+f")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > before; }, 60000)) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dbprops_newdb_created.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Neue Datenbank")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+s")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Neue Datenbank")));
    EXPECT_EQ(isqlValue(*server, serverDatabase("neu.fdb"), QStringLiteral("SELECT CAST(LIST(TRIM(NAME), '|') AS VARCHAR(200)) FROM (SELECT NAME FROM DOCUMENT ORDER BY DOCID)")),
              QStringLiteral("Angebot Zweit|Rechnung Zweit"));

    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}
