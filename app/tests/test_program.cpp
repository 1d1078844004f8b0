// The program as a new user starts it: the real binary on the offscreen
// platform with a fresh home folder. The first start creates the databases
// and shows the main window with the sample documents; the second start puts
// the window where it was and the grid's columns as they were. Pictures of
// the main window are kept in <build>/screenshots. A start on an access file
// of server databases opens them, or (when they do not open) says which one
// failed and why and opens no database at all; without a common folder named
// in the access file it says so once. The README's administrator section is
// followed from an empty server to two workstations and a laptop's copy; a
// document changed both in the office and on the copy keeps the office's
// value when synchronised with the office's data first, the laptop's on record.
#include "app/tests/dragpeer.h"
#include "app/tests/e2e.h"
#include "app/tests/programrun.h"
#include "foundation/dialogs/admin/tests/serverdatabase.h"
#include "platform/db/tests/testservers.h"
#include "platform/runtime/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString userHive(const QTemporaryDir &home)
{
    QFile f(home.filePath(QStringLiteral(".config/Quarvo/registry-user.ini")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeUserHive(const QTemporaryDir &home, const QString &text)
{
    QFile f(home.filePath(QStringLiteral(".config/Quarvo/registry-user.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

} // namespace

TEST(Program, FirstStartShowsTheSampleDocumentsAndTheSecondRestoresTheWindow)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString shots = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(shots);

    const ProgramRun first = runProgram(QStringLiteral(QV_PROGRAM), home.path(), shots + QStringLiteral("/program_first_start.png"));
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("Hauptfenster: 10,10 "))) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral(": 5 Dokumente, "))) << first.output.toStdString();
    EXPECT_FALSE(first.output.contains(QStringLiteral("Meldung:"))) << first.output.toStdString();
    // The first start sets the installation up; cancelled, the start goes on.
    EXPECT_TRUE(first.output.contains(QStringLiteral("Fenster: Einrichtungsassistent\n"))) << first.output.toStdString();
    EXPECT_TRUE(QFile::exists(shots + QStringLiteral("/program_first_start.png")));

    // Closing stored the window's place and the grid; the user had moved the
    // window and widened a column.
    QString hive = userHive(home);
    ASSERT_TRUE(hive.contains(QStringLiteral("FormLeft=dword:10"))) << hive.left(2000).toStdString();
    ASSERT_TRUE(hive.contains(QStringLiteral("\\Component Settings\\FormMain.DBGridDoc]")));
    hive.replace(QStringLiteral("FormLeft=dword:10\n"), QStringLiteral("FormLeft=dword:60\n"));
    hive.replace(QStringLiteral("FormTop=dword:10\n"), QStringLiteral("FormTop=dword:50\n"));
    const QRegularExpression nameWidth(QStringLiteral("(\\\\Columns\\\\DocGridCol_NAME\\]\\n(?:[^\\[\\n]*\\n)*?Width=sz:)\\d+"));
    const QRegularExpressionMatch width = nameWidth.match(hive);
    ASSERT_TRUE(width.hasMatch());
    hive.replace(width.capturedStart(), width.capturedLength(), width.captured(1) + QStringLiteral("333"));
    writeUserHive(home, hive);

    const ProgramRun second = runProgram(QStringLiteral(QV_PROGRAM), home.path(), shots + QStringLiteral("/program_second_start.png"));
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral("Hauptfenster: 60,50 "))) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral(": 5 Dokumente, "))) << second.output.toStdString();
    EXPECT_FALSE(second.output.contains(QStringLiteral("Fenster:"))) << second.output.toStdString();
    // The column kept its width through the second run (read, then stored again).
    EXPECT_TRUE(nameWidth.match(userHive(home)).captured(0).endsWith(QStringLiteral("Width=sz:333")));
}

namespace {

int isql(const TTestServer &server, const QStringList &arguments, const QByteArray &input, QString &output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                   QStringLiteral("-password"), server.Password}
                                           + arguments);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The office's access file as the README shows it; common: the folder the
// workstations share (none when empty).
void writeAccessFile(const QString &file, const QString &database, const TTestServer &server, const QString &folder,
                     const QString &common)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const char *section : {"ApplDB", "DocDB"})
        f.write("[" + QByteArray(section) + "]\nCaption=Server-Archiv\nDriverName=INTRBASE\nPath=" + folder.toUtf8()
                + "/\n[" + section + "_Params]\nSERVER NAME=" + database.toUtf8() + "\nUSER NAME=SYSDBA\nPASSWORD="
                + server.Password.toUtf8() + "\n");
    if (!common.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(common));
        f.write("[CommonFiles]\nPath=" + common.toUtf8() + "\n");
    }
}

// A server database made as the README tells: CREATE DATABASE, then the table script.
QString scriptDatabase(const TTestServer &server, const QString &file)
{
    const QString database = QStringLiteral("127.0.0.1/%1:%2").arg(server.Port).arg(file);
    QString output;
    EXPECT_EQ(isql(server, {}, "CREATE DATABASE '" + database.toUtf8() + "' DEFAULT CHARACTER SET UTF8;\n", output), 0)
        << output.toStdString();
    EXPECT_EQ(isql(server,
                   {QStringLiteral("-b"), QStringLiteral("-i"),
                    qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/share/firebird-tables.sql"), database},
                   {}, output),
              0)
        << output.toStdString();
    return database;
}

} // namespace

// A fresh home and a folder for the server's databases, on the test run's Firebird server.
class ServerProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
            GTEST_SKIP() << "isql-fb (firebird3.0-utils) is not installed";
        QString whyNot;
        server = testServer(TTestServerKind::Firebird, &whyNot);
        ASSERT_TRUE(server) << whyNot.toStdString();
        ASSERT_TRUE(home.isValid() && data.isValid());
        QDir().mkpath(shots);
    }

    const TTestServer *server = nullptr;
    QTemporaryDir home, data;
    const QString shots = QDir::currentPath() + QStringLiteral("/screenshots");
};

TEST_F(ServerProgram, AnAccessFileOpensItsServerDatabasesOrNoneAndSaysWhy)
{
    const QString database = scriptDatabase(*server, data.filePath(QStringLiteral("quarvo.fdb")));
    const QString common = data.filePath(QStringLiteral("gemeinsam/"));
    const QString good = data.filePath(QStringLiteral("Server.qvp"));
    writeAccessFile(good, database, *server, data.path(), common);
    const ProgramRun opened = runProgram(QStringLiteral(QV_PROGRAM), home.path(), shots + QStringLiteral("/program_server_database.png"), {good});
    ASSERT_EQ(opened.exitCode, 0) << opened.output.toStdString();
    EXPECT_TRUE(opened.output.contains(QStringLiteral(": 0 Dokumente, "))) << opened.output.toStdString();
    EXPECT_TRUE(opened.output.contains(QStringLiteral(" an Server-Archiv\n"))) << opened.output.toStdString();
    EXPECT_FALSE(opened.output.contains(QStringLiteral("Meldung:"))) << opened.output.toStdString();

    // A second access file names a database the server does not have.
    const QString missing = QStringLiteral("127.0.0.1/%1:%2").arg(server->Port).arg(data.filePath(QStringLiteral("fehlt.fdb")));
    const QString broken = data.filePath(QStringLiteral("Kaputt.qvp"));
    writeAccessFile(broken, missing, *server, data.path(), common);
    const ProgramRun failed = runProgram(QStringLiteral(QV_PROGRAM), home.path(), shots + QStringLiteral("/program_broken_access_file.png"), {broken});
    ASSERT_EQ(failed.exitCode, 0) << failed.output.toStdString();
    EXPECT_EQ(failed.output.count(QStringLiteral("Meldung:")), 1) << failed.output.toStdString();
    EXPECT_TRUE(failed.output.contains(QStringLiteral("Meldung: Die Datenbanken der Zugriffsdatei \"") + broken
                                       + QStringLiteral("\" konnten nicht geöffnet werden; es ist keine Datenbank geöffnet.")))
        << failed.output.toStdString();
    EXPECT_TRUE(failed.output.contains(QStringLiteral("Anwendungsdatenbank \"") + missing + QStringLiteral("\":")))
        << failed.output.toStdString();
    const QString title = QRegularExpression(QStringLiteral("\nTitel: ([^\n]*)\n")).match(failed.output).captured(1);
    EXPECT_TRUE(title.startsWith(QStringLiteral("Quarvo Pro - "))) << title.toStdString();
    EXPECT_FALSE(title.contains(QStringLiteral(" an "))) << "the title names no database: " << title.toStdString();
    // No database of a first start in its place.
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral(".local/share/Quarvo/Dokumente"))).exists());
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral(".local/share/Quarvo/Anwendung"))).exists());
}

TEST_F(ServerProgram, AWorkstationWithoutACommonFolderIsToldOnce)
{
    const QString database = scriptDatabase(*server, data.filePath(QStringLiteral("quarvo.fdb")));
    // The README's access file without its common folder: the settings would
    // stay in this account's home.
    const QString access = data.filePath(QStringLiteral("Buero.qvp"));
    writeAccessFile(access, database, *server, data.path(), QString());
    const QString note = QStringLiteral("Meldung: Die Zugriffsdatei \"") + access
                         + QStringLiteral("\" nennt einen Datenbankserver, aber keinen gemeinsamen Ordner");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const ProgramRun started = runProgram(QStringLiteral(QV_PROGRAM), home.path(),
                                              shots + QStringLiteral("/program_no_common_folder.png"), {access});
        ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
        EXPECT_TRUE(started.output.contains(QStringLiteral(" an Server-Archiv\n"))) << started.output.toStdString();
        EXPECT_EQ(started.output.count(note), run == 0 ? 1 : 0) << started.output.toStdString();
        if (run == 0) {
            EXPECT_TRUE(started.output.contains(home.filePath(QStringLiteral(".local/share/Quarvo/"))))
                << "names where the settings are: " << started.output.toStdString();
        }
    }
    // With the common folder named, nothing is said.
    writeAccessFile(access, database, *server, data.path(), data.filePath(QStringLiteral("gemeinsam/")));
    QTemporaryDir second;
    const ProgramRun shared = runProgram(QStringLiteral(QV_PROGRAM), second.path(),
                                         shots + QStringLiteral("/program_common_folder.png"), {access}, TWindowAnswer::Enter);
    ASSERT_EQ(shared.exitCode, 0) << shared.output.toStdString();
    EXPECT_FALSE(shared.output.contains(QStringLiteral("gemeinsamen Ordner"))) << shared.output.toStdString();
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("gemeinsam/admin.ini"))))
        << "the settings went to the common folder";
}

namespace {

// The indented blocks (commands, files) of a part of README.md, from the
// heading start up to the next heading of that level, in order.
QStringList readmeBlocks(const QString &start)
{
    QFile f(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype from = text.indexOf(QLatin1Char('\n') + start + QLatin1Char('\n'));
    if (from < 0)
        return {};
    const QString level = start.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ');
    qsizetype to = text.indexOf(QLatin1Char('\n') + level, from + start.size() + 1);
    const QStringList lines = text.mid(from, to < 0 ? -1 : to - from).split(QLatin1Char('\n'));
    QStringList blocks;
    QString block;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("    "))) {
            block += line.mid(4) + QLatin1Char('\n');
        } else if (!block.isEmpty() && !line.trimmed().isEmpty()) {
            blocks << block;
            block.clear();
        }
    }
    if (!block.isEmpty())
        blocks << block;
    return blocks;
}

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int runShell(const QString &script, QString &output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral("-euo"), QStringLiteral("pipefail"), QStringLiteral("-c"), script});
    p.waitForFinished(120000);
    output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

#ifdef QV_TEST_XDNDSOURCE
// The README's server section on the test run's server: the database made by
// its isql-fb commands and the table script, the shared folders and the
// office's access file; then the first workstation (its home) opens them and
// sets the office up, passing every page of the set-up assistant with Enter.
// The server stands for "dbhost", a folder below dataPath for /srv/quarvo and
// the user's own group for the office's.
struct TReadmeOffice
{
    QString srv, database, qvp, adminIni;
};

void setUpOfficeFromReadme(const TTestServer &server, const QString &dataPath, const QString &home, const QString &shots,
                           TReadmeOffice &office)
{
    const QStringList blocks = readmeBlocks(QStringLiteral("### The database server"));
    ASSERT_EQ(blocks.size(), 3) << "the database, the folders, the access file: " << blocks.join(u'|').toStdString();
    const QString srv = dataPath + QStringLiteral("/srv/quarvo/");
    const QString database = QStringLiteral("127.0.0.1/%1:%2quarvo.fdb").arg(server.Port).arg(srv);
    QDir().mkpath(srv);
    QString group, output;
    ASSERT_EQ(runShell(QStringLiteral("id -gn"), group), 0);
    const auto local = [&](QString text) {
        return text.replace(QStringLiteral("dbhost:/srv/quarvo/quarvo.fdb"), QStringLiteral("\x01"))
            .replace(QStringLiteral("/srv/quarvo/"), srv)
            .replace(QStringLiteral("\x01"), database)
            .replace(QStringLiteral("share/firebird-tables.sql"),
                     qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/share/firebird-tables.sql"))
            .replace(QStringLiteral("-password geheim"), QStringLiteral("-password ") + server.Password);
    };

    // The database and its tables.
    ASSERT_TRUE(blocks[0].contains(QStringLiteral("isql-fb"))) << blocks[0].toStdString();
    ASSERT_EQ(runShell(local(blocks[0]), output), 0) << local(blocks[0]).toStdString() << output.toStdString();

    // The shared folders (making the office's accounts takes root: the test's account is the office).
    QStringList folders;
    for (const QString &line : blocks[1].split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("groupadd ")))
            folders << local(line).replace(QStringLiteral(" buero "), QLatin1Char(' ') + group.trimmed() + QLatin1Char(' '));
    ASSERT_EQ(folders.size(), 3) << blocks[1].toStdString();
    ASSERT_EQ(runShell(folders.join(u'\n'), output), 0) << folders.join(u'\n').toStdString() << output.toStdString();
    EXPECT_TRUE(QFileInfo(srv + QStringLiteral("gemeinsam")).isDir());

    // The office's access file, with the password in it instead of asking
    // (the program started here has nobody to answer).
    QString access = local(blocks[2]);
    ASSERT_TRUE(access.startsWith(QLatin1String("[DocDB]"))) << access.toStdString();
    access.replace(QStringLiteral("LoginPrompt=1\n"), QString());
    access.replace(QStringLiteral("USER NAME=SYSDBA\n"), QStringLiteral("USER NAME=SYSDBA\nPASSWORD=") + server.Password + u'\n');
    const QString qvp = srv + QStringLiteral("buero.qvp");
    {
        QFile f(qvp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(access.toUtf8());
    }

    // The first workstation opens the office's databases and sets the office
    // up: its user passes every page of the set-up assistant with Enter.
    const ProgramRun first = runProgram(QStringLiteral(QV_PROGRAM), home, shots + QStringLiteral("/program_readme_first.png"),
                                        {qvp}, TWindowAnswer::Enter);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("Fenster: Einrichtungsassistent\n"))) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("Taste: Einrichtungsassistent: Fertigstellen\n"))) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral(" an Büro\n"))) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral(": 0 Dokumente, "))) << first.output.toStdString();
    // The programs of the desktop may raise questions (answered with Enter), never a report.
    for (const QString &line : first.output.split(u'\n'))
        EXPECT_FALSE(line.startsWith(QLatin1String("Meldung:")) && !line.endsWith(u'?')) << first.output.toStdString();
    const QString adminIni = srv + QStringLiteral("gemeinsam/admin.ini");
    ASSERT_TRUE(fileBytes(adminIni).contains("DefaultFilePath=" + QFile::encodeName(home))) << "the settings are the office's";
    EXPECT_TRUE(QFile::exists(srv + QStringLiteral("dokumente/DOCUMENT.lay")) || QFile::exists(srv + QStringLiteral("dokumente/document.lay")))
        << "the shipped layout beside the database's files";
    office = {srv, database, qvp, adminIni};
}

// The office's documents as the server has them, one line "|" + columns per
// document in the order of their keys (columns: an SQL expression).
QStringList officeRows(const TTestServer &server, const QString &database, const QString &columns)
{
    QString rows;
    EXPECT_EQ(isql(server, {database}, "SELECT '|' || " + columns.toUtf8() + " FROM DOCUMENT ORDER BY DOCID;\n", rows), 0)
        << rows.toStdString();
    QStringList lines;
    for (const QString &line : rows.split(u'\n'))
        if (line.startsWith(u'|'))
            lines << line.trimmed();
    return lines;
}

// A file dragged from a file manager onto the main window's grid; the fields
// the program proposes for it taken with OK.
void dropFile(const e2e::XSession &x, e2e::ProgramUnderTest &program, const QString &main, const QString &file, const QString &shot)
{
    TDragPeer fileManager(x, QStringLiteral("Dateimanager"), {QStringLiteral("files"), file});
    ASSERT_FALSE(fileManager.window().isEmpty()) << "the file manager did not show";
    const QString report = fileManager.dragTo(x.windowGeometry(main).topLeft() + QPoint(500, 560), {}, 1, [&] {
        const QString editor = program.waitForActiveWindow(QStringLiteral("Dokument per Drag&Drop importieren"));
        ASSERT_FALSE(editor.isEmpty()) << qPrintable(program.activeWindowTitle());
        EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(shot), editor));
        ASSERT_TRUE(program.keys(QStringLiteral("alt+o")));
        EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Dokument per Drag&Drop importieren")));
    });
    EXPECT_TRUE(report.contains(QStringLiteral("dragged XdndActionCopy"))) << qPrintable(report) << qPrintable(program.output());
}

// The program of an account (its home) started on an access file: its main
// window once it has the keyboard, or "".
QString startIn(e2e::ProgramUnderTest &program, const QString &home, const QString &accessFile)
{
    program.environment().insert(QStringLiteral("HOME"), home);
    return program.start({accessFile}) ? program.waitForMainWindow(false) : QString();
}

// The search of all documents (Ctrl+A), then a dialog from the menu (keys):
// its window once it has the keyboard, or "".
QString openOnAllDocuments(e2e::ProgramUnderTest &program, const QString &keys, const QString &title)
{
    if (!program.keys(QStringLiteral("ctrl+a")))
        return QString();
    e2e::waitUntil([] { return false; }, 1500);
    return program.keys(keys) ? program.waitForActiveWindow(title, 20000) : QString();
}

// A laptop's copy of the office's databases, made on a workstation (its home)
// as the README tells: the search of all documents, then "Datei > Datenbank >
// Neu...", type "Synchrondatenbank", the driver of tables on the laptop's own
// disk, a name and the access file laptopQvp in a folder of the laptop's
// account; the copy is independent of the network, as the wizard proposes.
void makeLaptopCopy(const e2e::XSession &x, const QString &home, const QString &qvp, const QString &laptopQvp)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(laptopQvp).path()));
    e2e::ProgramUnderTest anna(x);
    ASSERT_FALSE(startIn(anna, home, qvp).isEmpty()) << qPrintable(anna.activeWindowTitle()) << qPrintable(anna.output());
    const QString wizard = openOnAllDocuments(anna, QStringLiteral("alt+t d n"), QStringLiteral("Neue Datenbank"));
    ASSERT_FALSE(wizard.isEmpty()) << "active: " << qPrintable(anna.activeWindowTitle());
    const auto next = [&] {
        ASSERT_TRUE(anna.keys(QStringLiteral("alt+w")));
        e2e::waitUntil([] { return false; }, 500);
    };
    ASSERT_TRUE(anna.click(wizard, 60, 70));   // "Synchrondatenbank"
    next();
    ASSERT_TRUE(anna.click(wizard, 60, 47));   // "PARADOX" above the server's "INTRBASE"
    next();
    ASSERT_TRUE(anna.type(QStringLiteral("Unterwegs")));
    ASSERT_TRUE(anna.keys(QStringLiteral("alt+q ctrl+a")));
    ASSERT_TRUE(anna.type(laptopQvp));
    next();
    EXPECT_TRUE(anna.settledScreenshot(e2e::screenshotFile(QStringLiteral("program_readme_laptop_copy.png")), wizard));
    next();
    ASSERT_TRUE(anna.keys(QStringLiteral("alt+f")));
    // "Synchrone Dokumentdatenbank ... erstellt.", confirmed.
    ASSERT_FALSE(anna.waitForActiveWindow(QStringLiteral("Information"), 60000).isEmpty()) << qPrintable(anna.output());
    ASSERT_TRUE(anna.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return anna.activeWindowTitle().contains(QStringLiteral("Neue Datenbank")); }, 20000));
    ASSERT_TRUE(anna.keys(QStringLiteral("alt+s")));
    ASSERT_TRUE(anna.waitForWindowGone(QStringLiteral("Neue Datenbank")));
    EXPECT_TRUE(anna.quit()) << qPrintable(anna.output());
}

// The laptop's account (its home) starts the program on the copy's access
// file; its first start offers its own parts of the set-up (closed). The
// main window once it has the keyboard, or "".
QString startOnCopy(e2e::ProgramUnderTest &laptop, const QString &laptopHome, const QString &laptopQvp)
{
    laptop.environment().insert(QStringLiteral("HOME"), laptopHome);
    if (!laptop.start({laptopQvp}) || !laptop.cancelSetupAssistant())
        return QString();
    return laptop.waitForMainWindow(false);
}

// The program on the office's databases chooses "Datei > Datenbank >
// Synchronisieren..." on the search of all documents and types the copy's
// access file: the dialog, "Starten" not pressed yet, or "".
QString openSynchronisation(e2e::ProgramUnderTest &program, const QString &laptopQvp)
{
    const QString dialog = openOnAllDocuments(program, QStringLiteral("alt+t d y"), QStringLiteral("Synchronisieren"));
    return !dialog.isEmpty() && program.type(laptopQvp) ? dialog : QString();
}

// The first document of the search of all documents gets the "Status" state
// in the record editor (Ctrl+D), stored with OK; a picture of the editor in
// shot. True once the main window has the keyboard again.
bool setStateInRecordEditor(e2e::ProgramUnderTest &program, const QString &state, const QString &shot)
{
    const QString edit = openOnAllDocuments(program, QStringLiteral("ctrl+d"), QStringLiteral("Bearbeite Datensatz"));
    if (edit.isEmpty())
        return false;
    program.click(edit, 218, 117);   // "Status" of the shipped layout
    program.keys(QStringLiteral("ctrl+a"));
    program.type(state);
    program.settledScreenshot(e2e::screenshotFile(shot), edit);
    program.keys(QStringLiteral("alt+o"));
    return program.waitForWindowGone(QStringLiteral("Bearbeite Datensatz")) && !program.waitForMainWindow(false, 20000).isEmpty();
}
#endif

} // namespace

// The README's server section followed step by step, with its own commands
// and its own access file, on the test run's Firebird server: the database
// made by isql-fb and the table script, the shared folders, the office's
// access file; then two workstations (two homes) start on it and open the
// office's databases: the first sets the office up with the set-up assistant
// and puts its settings into the common folder, its administrator moves the
// document folder onto the share and its user drags a file of the share onto
// its window (on an X server); the second starts with the
// same settings and sees that document (its assistant offers only its own
// programs and links, and leaves the office's settings as they are). Then
// the laptop's copy: made by the first workstation's wizard, worked on by the
// laptop's account while the server is down, synchronised back by the first
// workstation, seen by the second. The server stands for "dbhost", a folder
// of the test for /srv/quarvo and the user's own group for the office's.
#ifdef QV_TEST_XDNDSOURCE
TEST_F(ServerProgram, TheReadmesServerSectionLeadsFromAnEmptyServerToTwoWorkstationsAndALaptopCopy)
{
    TReadmeOffice office;
    ASSERT_NO_FATAL_FAILURE(setUpOfficeFromReadme(*server, data.path(), home.path(), shots, office));
    const QString &srv = office.srv, &database = office.database, &qvp = office.qvp, &adminIni = office.adminIni;

    // The office's documents as the server has them: name, type and file.
    const auto documentRows = [&] {
        return officeRows(*server, database, QStringLiteral("TRIM(NAME) || '|' || TRIM(APPLNAME) || '|' || TRIM(FILENAME)"));
    };

    // On the first workstation (on an X server): in the administrator's
    // options the document folder on the share, which the assistant proposed
    // in the home; then its user drags a file of that folder from the file
    // manager onto the grid and takes the proposed fields with OK: a
    // document of the office, its file where it lies.
    const QString documentFolder = srv + QStringLiteral("dokumente/");
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    const QString offer = documentFolder + QStringLiteral("Angebot Müller.pdf");
    ASSERT_TRUE(e2e::writeFile(offer, "%PDF-1.4\nAngebot für Müller\n"));
    const QByteArray offerHash = e2e::sha256OfFile(offer);
    {
        e2e::ProgramUnderTest anna(x);
        const QString main = startIn(anna, home.path(), qvp);
        ASSERT_FALSE(main.isEmpty()) << qPrintable(anna.activeWindowTitle()) << qPrintable(anna.output());
        ASSERT_TRUE(anna.logInAsAdministrator()) << qPrintable(anna.activeWindowTitle());
        ASSERT_TRUE(anna.keys(QStringLiteral("alt+a o m")));
        const QString options = anna.waitForActiveWindow(QStringLiteral("Administrator-Einstellungen"), 20000);
        ASSERT_FALSE(options.isEmpty()) << qPrintable(anna.activeWindowTitle());
        // The page "Dokument", fourth in the tree (a click on the tree's empty
        // part gives it the keyboard), its first field the document folder.
        ASSERT_TRUE(anna.click(options, 80, 380));
        ASSERT_TRUE(anna.keys(QStringLiteral("Home Down Down Down")));
        e2e::waitUntil([] { return false; }, 400);
        ASSERT_TRUE(anna.keys(QStringLiteral("Tab ctrl+a")));
        ASSERT_TRUE(anna.type(documentFolder));
        EXPECT_TRUE(anna.settledScreenshot(e2e::screenshotFile(QStringLiteral("program_readme_document_folder.png")), options));
        ASSERT_TRUE(anna.keys(QStringLiteral("alt+o")));
        ASSERT_TRUE(anna.waitForWindowGone(QStringLiteral("Administrator-Einstellungen")));
        ASSERT_FALSE(anna.waitForMainWindow(false, 20000).isEmpty());
        dropFile(x, anna, main, offer, QStringLiteral("program_readme_drop.png"));
        EXPECT_TRUE(anna.quit()) << qPrintable(anna.output());
    }
    const QByteArray settings = fileBytes(adminIni);
    EXPECT_EQ(TMemIniFile(adminIni).ReadString(QStringLiteral("Document"), QStringLiteral("DefaultFilePath"), QString()), documentFolder)
        << settings.constData();

    // The second workstation, another account's home, opens the office's
    // databases and makes none of its own; it leaves the office's settings
    // as they are and sees the documents of the first.
    QTemporaryDir secondHome;
    const ProgramRun second = runProgram(QStringLiteral(QV_PROGRAM), secondHome.path(),
                                         shots + QStringLiteral("/program_readme_second.png"), {qvp});
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral(" an Büro\n"))) << second.output.toStdString();
    EXPECT_FALSE(second.output.contains(QStringLiteral("Meldung:"))) << second.output.toStdString();
    // Its first start offers the workstation's own parts of the set-up (its
    // programs and links; closed here) and leaves the office's settings.
    EXPECT_TRUE(second.output.contains(QStringLiteral("Fenster: Einrichtungsassistent\n"))) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral(": 1 Dokument, "))) << second.output.toStdString();
    EXPECT_EQ(documentRows(), QStringList{QStringLiteral("|Angebot Müller|PDF-Dokument|") + offer});
    EXPECT_EQ(e2e::sha256OfFile(offer), offerHash);
    EXPECT_EQ(fileBytes(adminIni), settings) << "the office's settings stay as the first workstation wrote them";
    EXPECT_FALSE(QDir(secondHome.filePath(QStringLiteral(".local/share/Quarvo/Dokumente"))).exists())
        << "no database of its own";

    // A laptop's copy, made on the first workstation, its access file in a
    // folder of the laptop's account (reachable from here).
    QTemporaryDir laptopHome;
    const QString laptopQvp = laptopHome.filePath(QStringLiteral("Archiv/Unterwegs.qvp"));
    ASSERT_NO_FATAL_FAILURE(makeLaptopCopy(x, home.path(), qvp, laptopQvp));
    ASSERT_TRUE(QFile::exists(laptopQvp));
    // The copy's own common folder, whose document folder is the copy's Doc/.
    const QString laptopFolder = TMemIniFile(laptopHome.filePath(QStringLiteral("Archiv/Unterwegs/CommonFiles/admin.ini")))
                                     .ReadString(QStringLiteral("Document"), QStringLiteral("DefaultFilePath"), QString());
    EXPECT_EQ(laptopFolder, laptopHome.filePath(QStringLiteral("Archiv/Unterwegs/Doc/")));

    // Away from the office the server is down (stopped for a while); the
    // laptop's account starts the program on the copy's access file (its
    // first start offers its own parts of the set-up; closed) and drags a
    // file of the laptop onto the window.
    const QString driver = QStringLiteral("INTRBASE");
    const QStringList serverParams{QStringLiteral("SERVER NAME=") + database, QStringLiteral("USER NAME=SYSDBA"),
                             QStringLiteral("PASSWORD=") + server->Password};
    ASSERT_TRUE(restartFirebirdTestServer(35000));
    ASSERT_FALSE(serverDatabaseOpens(driver, serverParams)) << "the server is down";
    const QString note = laptopFolder + QStringLiteral("Notiz unterwegs.pdf");
    ASSERT_TRUE(e2e::writeFile(note, "%PDF-1.4\nunterwegs notiert\n"));
    const QByteArray noteHash = e2e::sha256OfFile(note);
    {
        e2e::ProgramUnderTest laptop(x);
        const QString main = startOnCopy(laptop, laptopHome.path(), laptopQvp);
        ASSERT_FALSE(main.isEmpty()) << qPrintable(laptop.activeWindowTitle()) << qPrintable(laptop.output());
        EXPECT_EQ(laptop.windowTitle(main), QStringLiteral("Quarvo Pro - root an Unterwegs"));
        dropFile(x, laptop, main, note, QStringLiteral("program_readme_laptop_drop.png"));
        EXPECT_TRUE(laptop.settledScreenshot(e2e::screenshotFile(QStringLiteral("program_readme_laptop.png")), main));
        EXPECT_TRUE(laptop.quit()) << qPrintable(laptop.output());
        EXPECT_FALSE(laptop.output().contains(QStringLiteral("Meldung"))) << qPrintable(laptop.output());
    }
    EXPECT_FALSE(serverDatabaseOpens(driver, serverParams)) << "the laptop worked while the server was down";

    // Back in the office, with the server up again: the first workstation
    // chooses "Datei > Datenbank > Synchronisieren...", the copy's access file
    // and "Starten"; the laptop's document comes back with its file.
    ASSERT_TRUE(waitUntilServerDatabaseOpens(driver, serverParams, 90000)) << "the server came back";
    {
        e2e::ProgramUnderTest anna(x);
        ASSERT_FALSE(startIn(anna, home.path(), qvp).isEmpty()) << qPrintable(anna.activeWindowTitle()) << qPrintable(anna.output());
        const QString dialog = openSynchronisation(anna, laptopQvp);
        ASSERT_FALSE(dialog.isEmpty()) << "active: " << qPrintable(anna.activeWindowTitle()) << qPrintable(anna.output());
        ASSERT_TRUE(anna.keys(QStringLiteral("alt+t")));
        EXPECT_TRUE(e2e::waitUntil([&] { return documentRows().size() == 2; }, 30000)) << qPrintable(documentRows().join(u'\n'));
        EXPECT_TRUE(anna.settledScreenshot(e2e::screenshotFile(QStringLiteral("program_readme_synchronised.png")), dialog));
        ASSERT_TRUE(anna.keys(QStringLiteral("alt+s")));
        ASSERT_TRUE(anna.waitForWindowGone(QStringLiteral("Synchronisieren")));
        EXPECT_TRUE(anna.quit()) << qPrintable(anna.output());
    }
    const QStringList rows = documentRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringLiteral("|Angebot Müller|PDF-Dokument|") + offer);
    ASSERT_TRUE(rows[1].startsWith(QStringLiteral("|Notiz unterwegs|PDF-Dokument|"))) << qPrintable(rows[1]);
    // The file came into the office's document folder, whole.
    const QString taken = rows[1].section(u'|', 3);
    EXPECT_EQ(taken, documentFolder + QStringLiteral("Notiz unterwegs.pdf"));
    EXPECT_EQ(e2e::sha256OfFile(taken), noteHash);
    // The second workstation sees it too.
    const ProgramRun again = runProgram(QStringLiteral(QV_PROGRAM), secondHome.path(),
                                        shots + QStringLiteral("/program_readme_second_again.png"), {qvp});
    ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_TRUE(again.output.contains(QStringLiteral(": 2 Dokumente, "))) << again.output.toStdString();
    EXPECT_FALSE(again.output.contains(QStringLiteral("Meldung:"))) << again.output.toStdString();
}

// Item by item what a record changed on both sides meets: the office's
// databases as the README sets them up, one document dropped onto the first
// workstation, the laptop's copy made by the wizard. Then the laptop's
// program on the copy and the office's program (two processes, two homes)
// each change that document's "Status" in their record editor, and the
// office synchronises with the data of the opened database first, writing a
// log file: the office's value stays, the run's list of conflicts names the
// record with both values (shown, and kept in the log), and the copy takes
// the office's value: the laptop's is on record, not silently gone.
TEST_F(ServerProgram, AStatusChangedInTheOfficeAndOnTheLaptopKeepsTheOfficesValueAndLogsBoth)
{
    TReadmeOffice office;
    ASSERT_NO_FATAL_FAILURE(setUpOfficeFromReadme(*server, data.path(), home.path(), shots, office));
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    const QString offer = office.srv + QStringLiteral("dokumente/Angebot Müller.pdf");
    ASSERT_TRUE(e2e::writeFile(offer, "%PDF-1.4\nAngebot für Müller\n"));
    {
        e2e::ProgramUnderTest anna(x);
        const QString main = startIn(anna, home.path(), office.qvp);
        ASSERT_FALSE(main.isEmpty()) << qPrintable(anna.activeWindowTitle()) << qPrintable(anna.output());
        dropFile(x, anna, main, offer, QStringLiteral("program_conflict_drop.png"));
        EXPECT_TRUE(anna.quit()) << qPrintable(anna.output());
    }
    const auto states = [&] {
        return officeRows(*server, office.database, QStringLiteral("DOCID || '|' || COALESCE(TRIM(STATE), '')"));
    };
    const QStringList dropped = states();
    ASSERT_EQ(dropped.size(), 1) << qPrintable(dropped.join(u'\n'));
    const QString docId = dropped[0].section(u'|', 1, 1);
    QTemporaryDir laptopHome;
    const QString laptopQvp = laptopHome.filePath(QStringLiteral("Archiv/Unterwegs.qvp"));
    ASSERT_NO_FATAL_FAILURE(makeLaptopCopy(x, home.path(), office.qvp, laptopQvp));

    // On the laptop, its own program on the copy.
    {
        e2e::ProgramUnderTest laptop(x);
        ASSERT_FALSE(startOnCopy(laptop, laptopHome.path(), laptopQvp).isEmpty())
            << qPrintable(laptop.activeWindowTitle()) << qPrintable(laptop.output());
        ASSERT_TRUE(setStateInRecordEditor(laptop, QStringLiteral("In Arbeit"), QStringLiteral("program_conflict_laptop_edit.png")))
            << qPrintable(laptop.activeWindowTitle()) << qPrintable(laptop.output());
        EXPECT_TRUE(laptop.quit()) << qPrintable(laptop.output());
    }
    EXPECT_EQ(states(), QStringList{dropped[0]}) << "the copy is the laptop's own";

    // In the office meanwhile the same document's state; then the run.
    const QString logs = office.srv + QStringLiteral("gemeinsam/Logs/");
    {
        e2e::ProgramUnderTest anna(x);
        ASSERT_FALSE(startIn(anna, home.path(), office.qvp).isEmpty()) << qPrintable(anna.activeWindowTitle()) << qPrintable(anna.output());
        ASSERT_TRUE(setStateInRecordEditor(anna, QStringLiteral("Erledigt"), QStringLiteral("program_conflict_office_edit.png")))
            << qPrintable(anna.activeWindowTitle()) << qPrintable(anna.output());
        EXPECT_EQ(states(), QStringList{QStringLiteral("|%1|Erledigt").arg(docId)});
        const QString dialog = openSynchronisation(anna, laptopQvp);
        ASSERT_FALSE(dialog.isEmpty()) << "active: " << qPrintable(anna.activeWindowTitle()) << qPrintable(anna.output());
        // "Daten&priorität": the first, the data of the opened database;
        // four fields on "Logdatei erstellen", ticked.
        ASSERT_TRUE(anna.keys(QStringLiteral("alt+p Home Tab Tab Tab Tab space")));
        EXPECT_TRUE(anna.settledScreenshot(e2e::screenshotFile(QStringLiteral("program_conflict_sync.png")), dialog));
        ASSERT_TRUE(anna.keys(QStringLiteral("alt+t")));
        // The list of conflicts, then the log.
        const QString conflicts = anna.waitForActiveWindow(QStringLiteral("Warnung"), 60000);
        ASSERT_FALSE(conflicts.isEmpty()) << "active: " << qPrintable(anna.activeWindowTitle()) << qPrintable(anna.output())
                                          << fileBytes(logs + QStringLiteral("SyncDB.log")).constData();
        EXPECT_TRUE(anna.settledScreenshot(e2e::screenshotFile(QStringLiteral("program_conflict_list.png")), conflicts));
        ASSERT_TRUE(anna.keys(QStringLiteral("Return")));
        const QString log = anna.waitForActiveWindow(QStringLiteral("Logdatei"), 30000);
        ASSERT_FALSE(log.isEmpty()) << "active: " << qPrintable(anna.activeWindowTitle());
        EXPECT_TRUE(anna.settledScreenshot(e2e::screenshotFile(QStringLiteral("program_conflict_log.png")), log));
        ASSERT_TRUE(anna.keys(QStringLiteral("Escape")));
        ASSERT_TRUE(anna.waitForWindowGone(QStringLiteral("Logdatei")));
        ASSERT_FALSE(anna.waitForActiveWindow(QStringLiteral("Synchronisieren"), 20000).isEmpty());
        ASSERT_TRUE(anna.keys(QStringLiteral("alt+s")));
        ASSERT_TRUE(anna.waitForWindowGone(QStringLiteral("Synchronisieren")));
        EXPECT_TRUE(anna.quit()) << qPrintable(anna.output());
    }
    // The priority: the office's value stays.
    EXPECT_EQ(states(), QStringList{QStringLiteral("|%1|Erledigt").arg(docId)});
    // The log: the priority chosen, the conflict with both values, the copy
    // brought to the office's value; and the list of conflicts at its end.
    const QString text = QString::fromUtf8(fileBytes(logs + QStringLiteral("SyncDB.log")));
    const QString both = QStringLiteral("  STATE: geöffnete Datenbank \"Erledigt\", Synchrondatenbank \"In Arbeit\"\n");
    EXPECT_TRUE(text.contains(QStringLiteral("  Datenpriorität: Daten der geöffneten Dokumentdatenbank\n"))) << qPrintable(text);
    const qsizetype conflictAt = text.indexOf(QStringLiteral("Konflikt: Datensatz %1 wurde in beiden Datenbanken geändert "
                                                             "(Werte der geöffneten Datenbank übernommen)\n")
                                                  .arg(docId));
    const qsizetype listAt = text.indexOf(QStringLiteral("In beiden Datenbanken geänderte Datensätze (Konflikte):\n"));
    ASSERT_TRUE(conflictAt >= 0 && listAt > conflictAt) << qPrintable(text);
    const QString record = text.mid(conflictAt, listAt - conflictAt);
    EXPECT_TRUE(record.contains(QStringLiteral("\nDatensatz %1 in Synchrondatenbank aktualisiert\n").arg(docId))) << qPrintable(text);
    EXPECT_TRUE(record.contains(both)) << qPrintable(text);
    const QString list = text.mid(listAt).section(u'\n', 1);
    EXPECT_TRUE(list.startsWith(QStringLiteral("Datensatz %1 in beiden Datenbanken geändert, Werte der geöffneten Datenbank übernommen:\n")
                                    .arg(docId)))
        << qPrintable(text);
    EXPECT_TRUE(list.contains(both)) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Synchronisierung abgeschlossen"))) << qPrintable(text);
}
#endif
