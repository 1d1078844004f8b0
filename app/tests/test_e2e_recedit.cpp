// The record editor as a user meets it on a real X server, in one life of a
// document: Ctrl+N with a type from the list, a name, a project from the tree
// combo and a file picked with "...", stored with OK and opened with the
// desktop's program for PDF files; a version archived, a task planned in the
// task list, Ctrl+D with a new state and a remark (the protocol is switched
// on in admin.ini, as an administrator does), a copy made with Ctrl+K and
// deleted with its file into the trash. What the program stored is read back
// with sqlite3 and Python; pictures of every page and dialog stay in
// screenshots/.
#include "app/tests/e2e.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString receditScreenshotDir()
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

QString png(const char *name)
{
    return receditScreenshotDir() + QStringLiteral("/e2e_recedit_%1.png").arg(QLatin1String(name));
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The trash entries of a trash folder as Python's configparser reads their
// .trashinfo files: "file|Path|has DeletionDate" per line.
QString trashEntries(const QString &trash)
{
    return run(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import configparser, glob, os, sys, urllib.parse\n"
                               "for info in sorted(glob.glob(os.path.join(sys.argv[1], 'info', '*.trashinfo'))):\n"
                               "    c = configparser.ConfigParser(interpolation=None)\n"
                               "    c.optionxform = str\n"
                               "    c.read(info, encoding='utf-8')\n"
                               "    s = c['Trash Info']\n"
                               "    name = os.path.basename(info)[:-len('.trashinfo')]\n"
                               "    print(name + '|' + urllib.parse.unquote(s['Path']) + '|' + str('DeletionDate' in s))\n"),
                trash});
}

} // namespace

TEST(EndToEnd, ADocumentIsCreatedArchivedPlannedEditedCopiedAndDeleted)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    // The recording opener: what the program opens is written down; PDF
    // files open with it (the desktop's association of a fresh home).
    ASSERT_TRUE(e2e::installRecordingOpener(program, {QStringLiteral("application/pdf")}));
    // The protocol is off in a new installation; the administrator switches
    // it on in admin.ini of the common files.
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini")),
                          "[DataBase]\nProtocol=1\n"));
    const QString file = program.homeFile(QStringLiteral("Angebot.pdf"));
    ASSERT_TRUE(e2e::writeFile(file, "Angebot für Herrn Müller\n"));
    const auto opened = [&] { return e2e::recordedOpens(program); };

    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    SCOPED_TRACE(database.toStdString());

    // ---- Ctrl+N: the type from its list, the name, the project from the
    // tree (Quarvo opened with the right arrow, Handbuch below it), the file
    // by "...", OK.
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+n")));
    const QString editor = program.waitForActiveWindow(QStringLiteral("Neues Dokument"));
    ASSERT_FALSE(editor.isEmpty()) << qPrintable(program.output());
    program.click(editor, 218, 22);
    EXPECT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForPopup(false));
    program.keys(QStringLiteral("Down Down"));   // "PDF-Dokument", the type of files
    program.click(editor, 218, 57);
    program.keys(QStringLiteral("ctrl+a"));
    program.type(QStringLiteral("Angebot Müller"));
    program.click(editor, 218, 87);
    // The keys go to the tree once it is open: before, Down would step the
    // closed field's value.
    program.keys(QStringLiteral("F4"));
    EXPECT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("Down Down Right Down"));
    EXPECT_TRUE(program.settledScreenshot(png("project_tree")));
    program.keys(QStringLiteral("Return"));
    EXPECT_FALSE(program.waitForWindow(QStringLiteral("Neues Dokument"), 0).isEmpty()) << "Enter in the tree closed the editor";
    EXPECT_TRUE(program.settledScreenshot(png("new"), editor));
    program.click(editor, 610, 214);
    const QString picker = program.waitForActiveWindow(QStringLiteral("Dokumentdatei"));
    EXPECT_FALSE(picker.isEmpty());
    if (!picker.isEmpty()) {
        program.type(file);
        program.keys(QStringLiteral("Return"));
        program.waitForWindowGone(QStringLiteral("Dokumentdatei"));
    }
    EXPECT_TRUE(program.settledScreenshot(png("filled"), editor));
    program.keys(QStringLiteral("alt+o"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Neues Dokument")));
    // The new document's file is opened with the desktop's program.
    EXPECT_TRUE(e2e::waitUntil([&] { return opened().contains(file); }, 20000)) << qPrintable(opened());
    const QString id = e2e::sqlite(database, QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT"));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT NAME, PROJECT, FILENAME, APPLNAME FROM DOCUMENT WHERE DOCID = ") + id).toStdString(),
              (QStringLiteral("Angebot Müller|Quarvo\\Handbuch|") + file + QStringLiteral("|PDF-Dokument")).toStdString());
    EXPECT_TRUE(program.settledScreenshot(png("main_after_new"), main));

    // ---- A version archived: Dokument > Version archivieren...
    program.waitForMainWindow(false, 20000);
    program.keys(QStringLiteral("alt+d"));
    program.keys(QStringLiteral("a"));
    const QString version = program.waitForActiveWindow(QStringLiteral("Dokumentversion"));
    ASSERT_FALSE(version.isEmpty()) << qPrintable(program.output());
    program.type(QStringLiteral("Erste Fassung"));
    EXPECT_TRUE(program.settledScreenshot(png("version"), version));
    program.keys(QStringLiteral("Return"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Dokumentversion")));
    const QString versionFile = e2e::sqlite(database, QStringLiteral("SELECT FILENAME FROM DOCVERS WHERE DOCVERS = 1 AND NAME = 'Erste Fassung' AND DOCID = ") + id);
    EXPECT_FALSE(versionFile.isEmpty());
    EXPECT_TRUE(QFile::exists(versionFile)) << qPrintable(versionFile);
    EXPECT_TRUE(QFile::exists(file));

    // ---- A task planned in the task list (Ansicht > Aufgaben) for it.
    program.keys(QStringLiteral("alt+a"));
    program.keys(QStringLiteral("Up Up Up Return"));
    const QString tasks = program.waitForActiveWindow(QStringLiteral("Aufgaben"));
    ASSERT_FALSE(tasks.isEmpty()) << qPrintable(program.output());
    program.keys(QStringLiteral("alt+f"));   // "Au&fgabe" > "&Neue Aufgabe..."
    EXPECT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("n"));
    const QString task = program.waitForActiveWindow(QStringLiteral("Aufgabe planen"));
    ASSERT_FALSE(task.isEmpty());
    program.keys(QStringLiteral("alt+b"));   // the label "&Bezeichnung" leads to its box
    program.type(QStringLiteral("Angebot nachfassen"));
    EXPECT_TRUE(program.settledScreenshot(png("task"), task));
    program.keys(QStringLiteral("Return"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Aufgabe planen")));
    EXPECT_TRUE(program.settledScreenshot(png("tasklist"), tasks));
    program.keys(QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Aufgaben")));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT TODONAME, USERNAME, CREATORNAME, PERIOD FROM TODO WHERE DOCID = ") + id).toStdString(),
              "Angebot nachfassen|root|root|5");

    // ---- Ctrl+D: every page pictured, a new state, a remark on "Protokoll", OK.
    program.waitForMainWindow(false, 20000);
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+d")));
    const QString edit = program.waitForActiveWindow(QStringLiteral("Bearbeite Datensatz"));
    ASSERT_FALSE(edit.isEmpty()) << qPrintable(program.output());
    program.click(edit, 218, 117);
    program.keys(QStringLiteral("ctrl+a"));
    program.type(QStringLiteral("In Arbeit"));
    const struct { const char *page; int x; } pages[] = {
        {"page_datei", 31}, {"page_versionen", 101}, {"page_aufgaben", 184}, {"page_notizen", 260}, {"page_protokoll", 333}};
    for (const auto &p : pages) {
        program.click(edit, p.x, 154);
        EXPECT_TRUE(program.settledScreenshot(png(p.page), edit)) << p.page;
    }
    program.click(edit, 384, 186);   // "Letzte Ereignisse" on the protocol page
    program.type(QStringLiteral("Preis mit Herrn Müller besprochen"));
    EXPECT_TRUE(program.settledScreenshot(png("edit"), edit));
    program.keys(QStringLiteral("alt+o"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Bearbeite Datensatz")));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT STATE, LASTREMARK FROM DOCUMENT WHERE DOCID = ") + id).toStdString(),
              "In Arbeit|Preis mit Herrn Müller besprochen");
    const QString protocol = e2e::sqlite(database, QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = ") + id + QStringLiteral(" ORDER BY CREATEDATE"));
    EXPECT_TRUE(protocol.contains(QStringLiteral("Datensatz bearbeitet"))) << qPrintable(protocol);
    EXPECT_TRUE(protocol.contains(QStringLiteral("Preis mit Herrn Müller besprochen"))) << qPrintable(protocol);

    // ---- Ctrl+K: the copy is named after its source and gets a file of its
    // own from the source's, which the desktop's program opens.
    program.waitForMainWindow(false, 20000);
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+k")));
    const QString copy = program.waitForActiveWindow(QStringLiteral("Neues Dokument"));
    ASSERT_FALSE(copy.isEmpty()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(png("copy"), copy));
    program.keys(QStringLiteral("alt+o"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Neues Dokument")));
    const QString copyId = e2e::sqlite(database, QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE NAME = 'Kopie von Angebot Müller'"));
    ASSERT_FALSE(copyId.isEmpty());
    const QString copyFile = e2e::sqlite(database, QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID = ") + copyId);
    EXPECT_TRUE(QFileInfo(copyFile).isAbsolute()) << qPrintable(copyFile);
    EXPECT_TRUE(copyFile.startsWith(program.home())) << qPrintable(copyFile);
    EXPECT_TRUE(QFile::exists(copyFile)) << qPrintable(copyFile);
    EXPECT_TRUE(e2e::waitUntil([&] { return opened().contains(copyFile); }, 20000)) << qPrintable(opened());
    EXPECT_TRUE(program.settledScreenshot(png("main_after_copy"), main));

    // ---- The copy deleted with its file ("Datei löschen" ticked, Ja).
    program.waitForMainWindow(false, 20000);
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+Delete")));
    const QString confirm = program.waitForActiveWindow(QStringLiteral("Bestätigen"));
    ASSERT_FALSE(confirm.isEmpty()) << qPrintable(program.output());
    program.click(confirm, 58, 59);   // the box "Datei löschen"
    EXPECT_TRUE(program.settledScreenshot(png("delete"), confirm));
    program.keys(QStringLiteral("alt+j"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Bestätigen")));
    EXPECT_TRUE(e2e::waitUntil([&] { return !QFile::exists(copyFile); }, 20000)) << qPrintable(copyFile);
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID = ") + copyId), QStringLiteral("0"));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = ") + id), QStringLiteral("Angebot Müller"));
    EXPECT_TRUE(QFile::exists(file));
    const QString trash = program.homeFile(QStringLiteral(".local/share/Trash"));
    const QString entries = trashEntries(trash);
    const QString name = QFileInfo(copyFile).fileName();
    EXPECT_EQ(entries.toStdString(), (name + u'|' + copyFile + QStringLiteral("|True")).toStdString());
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("/files/") + name));

    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}
