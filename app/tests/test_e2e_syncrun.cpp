// The synchronisation as a user meets it on a real X server: a copy of the
// document database taken away (made here with sqlite3, as the copy's wizard
// would make it) and changed elsewhere by a second Quarvo on the copy's access
// file (a record renamed in the record editor, a document opened with the
// desktop's program, which edits its file, a new document with a file and a
// task), while here another file is
// edited; brought back through "S&ynchronisieren..." with the file question
// (the newer file wins) and the log window; then the second program renames
// another record and a start with "SYNCHRONIZE=<copy>" runs unattended, hands
// its log to the desktop's opener and ends. Databases read back by sqlite3,
// files compared by their SHA-256.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

bool syncE2eCopy(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool appendText(const QString &file, const QByteArray &text)
{
    QFile f(file);
    return f.open(QIODevice::Append) && f.write(text) == text.size();
}

bool setModified(const QString &file, const QDateTime &when)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unlesbar>");
}

// The desktop of a program's home: PDF files open with an editor (a script
// found as xdg-open) that appends text to the file it is given.
bool setUpEditingDesktop(e2e::ProgramUnderTest &program, const QByteArray &text)
{
    const QString editor = program.homeFile(QStringLiteral("bin/xdg-open"));
    if (!e2e::writeFile(editor, "#!/bin/sh\nprintf '%s' '" + text + "' >> \"$1\"\n"))
        return false;
    QFile(editor).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    program.environment().insert(QStringLiteral("PATH"), program.homeFile(QStringLiteral("bin")) + u':'
                                                             + program.environment().value(QStringLiteral("PATH")));
    return e2e::writeFile(program.homeFile(QStringLiteral(".local/share/applications/editor.desktop")),
                          "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + QFile::encodeName(editor)
                              + " %f\nMimeType=application/pdf;\n")
           && e2e::writeFile(program.homeFile(QStringLiteral(".config/mimeapps.list")),
                             "[Default Applications]\napplication/pdf=editor.desktop\n");
}

// The search of all documents (Ctrl+A), then a click on the name of the
// row-th document of the grid (0: the first): the current one.
bool chooseDocument(e2e::ProgramUnderTest &program, int row, const QString &shot)
{
    const QString main = program.waitForMainWindow(false, 20000);
    if (main.isEmpty() || !program.keys(QStringLiteral("ctrl+a")))
        return false;
    e2e::waitUntil([] { return false; }, 1500);
    program.click(main, 536, 371 + 17 * row);
    e2e::waitUntil([] { return false; }, 500);
    program.settledScreenshot(e2e::screenshotFile(shot + QStringLiteral("_grid.png")), main);
    return true;
}

// The row-th document renamed with Ctrl+D in the record editor.
bool renameInRecordEditor(e2e::ProgramUnderTest &program, int row, const QString &newName, const QString &shot)
{
    if (!chooseDocument(program, row, shot) || !program.keys(QStringLiteral("ctrl+d")))
        return false;
    const QString edit = program.waitForActiveWindow(QStringLiteral("Bearbeite Datensatz"));
    if (edit.isEmpty())
        return false;
    program.click(edit, 218, 57);
    program.keys(QStringLiteral("ctrl+a"));
    program.type(newName);
    program.settledScreenshot(e2e::screenshotFile(shot + QStringLiteral("_edit.png")), edit);
    program.keys(QStringLiteral("alt+o"));
    return program.waitForWindowGone(QStringLiteral("Bearbeite Datensatz")) && !program.waitForMainWindow(false, 20000).isEmpty();
}

// The program ended as a user ends it; a picture of the screen where it does not.
bool quitOrShow(e2e::ProgramUnderTest &program, const QString &shot)
{
    if (program.quit())
        return true;
    program.screenshot(e2e::screenshotFile(shot + QStringLiteral("_not_ended.png")));
    return false;
}

// Ctrl+N: a document of the type "PDF-Dokument" named name for file (picked
// with "..."), stored with OK; then a task for it planned in the task list.
bool newDocumentWithTask(e2e::ProgramUnderTest &program, const QString &name, const QString &file, const QString &task,
                         const QString &shot)
{
    if (program.waitForMainWindow(false, 20000).isEmpty() || !program.keys(QStringLiteral("ctrl+n")))
        return false;
    const QString editor = program.waitForActiveWindow(QStringLiteral("Neues Dokument"));
    if (editor.isEmpty())
        return false;
    program.click(editor, 218, 22);
    program.waitForPopup(true);
    program.keys(QStringLiteral("Escape"));
    program.waitForPopup(false);
    program.keys(QStringLiteral("Down Down"));   // "PDF-Dokument"
    program.click(editor, 218, 57);
    program.keys(QStringLiteral("ctrl+a"));
    program.type(name);
    program.click(editor, 610, 214);
    if (program.waitForActiveWindow(QStringLiteral("Dokumentdatei")).isEmpty())
        return false;
    program.type(file);
    program.keys(QStringLiteral("Return"));
    program.waitForWindowGone(QStringLiteral("Dokumentdatei"));
    program.settledScreenshot(e2e::screenshotFile(shot + QStringLiteral("_new.png")), editor);
    program.keys(QStringLiteral("alt+o"));
    if (!program.waitForWindowGone(QStringLiteral("Neues Dokument")) || program.waitForMainWindow(false, 20000).isEmpty())
        return false;
    program.keys(QStringLiteral("alt+a"));
    program.keys(QStringLiteral("Up Up Up Return"));   // Ansicht, Aufgaben
    const QString tasks = program.waitForActiveWindow(QStringLiteral("Aufgaben"));
    if (tasks.isEmpty())
        return false;
    program.keys(QStringLiteral("alt+f"));   // "Au&fgabe" > "&Neue Aufgabe..."
    program.waitForPopup(true);
    program.keys(QStringLiteral("n"));
    const QString plan = program.waitForActiveWindow(QStringLiteral("Aufgabe planen"));
    if (plan.isEmpty())
        return false;
    program.keys(QStringLiteral("alt+b"));
    program.type(task);
    program.settledScreenshot(e2e::screenshotFile(shot + QStringLiteral("_task.png")), plan);
    program.keys(QStringLiteral("Return"));
    if (!program.waitForWindowGone(QStringLiteral("Aufgabe planen")))
        return false;
    program.keys(QStringLiteral("Escape"));
    return program.waitForWindowGone(QStringLiteral("Aufgaben"));
}

} // namespace

TEST(EndToEnd, ACopyChangedElsewhereIsSynchronisedThroughTheMenuAndByAStartArgument)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    // Text files (the log) open with the recording opener.
    ASSERT_TRUE(e2e::installRecordingOpener(program, {QStringLiteral("text/plain"), QStringLiteral("text/x-log")}));
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.quit());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    const QString folder = QFileInfo(database).path() + u'/';

    // Two documents with files; a copy of the database with SYNCDOCID = DOCID,
    // the files below <copy>/doc under their absolute names, the access file.
    const QString fileA = folder + QStringLiteral("sync/Angebot.pdf");
    const QString fileB = folder + QStringLiteral("sync/Bericht.pdf");
    ASSERT_TRUE(e2e::writeFile(fileA, "Angebot"));
    ASSERT_TRUE(e2e::writeFile(fileB, "Bericht"));
    // The name index needs the program's own functions, which the sqlite3
    // program lacks; the program makes it again when it opens the database.
    e2e::sqlite(database, QStringLiteral("DROP INDEX IF EXISTS QVX_DOCUMENT_UPPER_NAME;"));
    e2e::sqlite(database, QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME, USERNAME) VALUES "
                                         "(9001, 'Angebot', 'PDF-Dokument', '%1', 'Anna'), (9002, 'Bericht', 'PDF-Dokument', '%2', 'Anna');"
                                         "UPDATE IDENTNO SET NEXTID = 9003 WHERE IDNAME = 'DOCID';")
                                  .arg(fileA, fileB));
    const QString copy = program.homeFile(QStringLiteral("Laptop/"));
    // The table files of the documents (the document-type tables stay here).
    for (const QString &table : QDir(folder).entryList({QStringLiteral("*.DB")}, QDir::Files)) {
        if (table.compare(QStringLiteral("APPL.DB"), Qt::CaseInsensitive) != 0) {
            ASSERT_TRUE(syncE2eCopy(folder + table, copy + table)) << qPrintable(table);
        }
    }
    ASSERT_TRUE(syncE2eCopy(fileA, copy + QStringLiteral("doc") + fileA));
    ASSERT_TRUE(syncE2eCopy(fileB, copy + QStringLiteral("doc") + fileB));
    e2e::sqlite(copy + QStringLiteral("DOCUMENT.DB"),
                QStringLiteral("DROP INDEX IF EXISTS QVX_DOCUMENT_UPPER_NAME; ALTER TABLE DOCUMENT ADD COLUMN SYNCDOCID INTEGER; UPDATE DOCUMENT SET SYNCDOCID = DOCID;"
                               "UPDATE DOCUMENT SET FILENAME = '%1doc' || FILENAME WHERE DOCID IN (9001, 9002);")
                    .arg(copy));
    const QString access = copy + QStringLiteral("Laptop.qvp");
    ASSERT_TRUE(e2e::writeFile(access, "[DocDB]\nPath=" + QFile::encodeName(copy) + "\nDriverName=STANDARD\n[DocDB_Params]\nPATH="
                                           + QFile::encodeName(copy) + "\n[SynchronizeDocDB]\nSource=" + QFile::encodeName(database)
                                           + "\n"));

    // The four files as they were when the copy was taken.
    const QDateTime copiedAt = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString &file : {fileA, fileB, copy + QStringLiteral("doc") + fileA, copy + QStringLiteral("doc") + fileB})
        ASSERT_TRUE(setModified(file, copiedAt)) << qPrintable(file);

    // Elsewhere, program B on the copy's access file: a record changed in the
    // record editor, a document opened with the desktop's program for PDF
    // files, which edits it.
    e2e::ProgramUnderTest laptop(x);
    ASSERT_TRUE(setUpEditingDesktop(laptop, " (unterwegs ergänzt)"));
    ASSERT_TRUE(laptop.start());
    ASSERT_FALSE(laptop.waitForMainWindow(true).isEmpty()) << qPrintable(laptop.output());
    ASSERT_TRUE(laptop.quit());
    ASSERT_TRUE(laptop.start({access}));
    ASSERT_FALSE(laptop.waitForMainWindow(false).isEmpty()) << qPrintable(laptop.output());
    // The grid: the five sample documents, then "Angebot" and "Bericht".
    ASSERT_TRUE(renameInRecordEditor(laptop, 5, QStringLiteral("Angebot (überarbeitet)"), QStringLiteral("e2e_sync_laptop_rename")));
    const QString laptopFileB = copy + QStringLiteral("doc") + fileB;
    ASSERT_TRUE(chooseDocument(laptop, 6, QStringLiteral("e2e_sync_laptop_open")));
    ASSERT_TRUE(laptop.keys(QStringLiteral("ctrl+o")));
    ASSERT_TRUE(e2e::waitUntil([&] { return readAll(laptopFileB) == "Bericht (unterwegs ergänzt)"; }, 20000))
        << qPrintable(readAll(laptopFileB));
    // A new document with a file of the laptop and a task (the editor opens
    // the new file, and edits it too).
    const QString laptopFile = copy + QStringLiteral("doc/unterwegs/Notiz.pdf");
    ASSERT_TRUE(e2e::writeFile(laptopFile, "unterwegs geschrieben"));
    ASSERT_TRUE(newDocumentWithTask(laptop, QStringLiteral("Notiz unterwegs"), laptopFile, QStringLiteral("Nachfassen"),
                                    QStringLiteral("e2e_sync_laptop")));
    ASSERT_TRUE(e2e::waitUntil([&] { return readAll(laptopFile) == "unterwegs geschrieben (unterwegs ergänzt)"; }, 20000))
        << qPrintable(readAll(laptopFile));
    ASSERT_TRUE(quitOrShow(laptop, QStringLiteral("e2e_sync_laptop"))) << qPrintable(laptop.output());
    EXPECT_EQ(e2e::sqlite(copy + QStringLiteral("DOCUMENT.DB"), QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = 9001")).trimmed(),
              "Angebot (überarbeitet)");
    const QByteArray laptopB = e2e::sha256OfFile(laptopFileB);
    const QByteArray laptopNote = e2e::sha256OfFile(laptopFile);
    // Here meanwhile: the other file edited.
    ASSERT_TRUE(appendText(fileA, " (hier ergänzt)"));
    const QByteArray hereA = e2e::sha256OfFile(fileA);
    const QByteArray hereB = e2e::sha256OfFile(fileB);
    // The administrator's settings: ask for each file, write a log.
    // (The common folder's admin.ini: a cancelled assistant wrote none, the copy has its own.)
    const QString adminIni = program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini"));
    ASSERT_TRUE(appendText(adminIni, "\n[Synchronize]\nDataPriority=1\nFilePriority=0\nLogFile=1\n"));

    // Through the menu: Datei, Datenbank, Synchronisieren...
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(false);
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    // The search of all documents ("&Alle suchen"): the run takes the current search.
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+a")));
    e2e::waitUntil([] { return false; }, 2000);
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d y")));
    const QString dialog = program.waitForActiveWindow(QStringLiteral("Synchronisieren"), 20000);
    ASSERT_FALSE(dialog.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.type(access));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_sync_dialog.png")), dialog));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t")));
    // The question for the first of the two files whose sides differ: the
    // newer one wins, for all files ("Alle", confirmed).
    const QString question = program.waitForActiveWindow(QStringLiteral("Gültige Datei festlegen"), 15000);
    ASSERT_FALSE(question.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output())
                                     << qPrintable(readAll(e2e::findFile(program.home(), QStringLiteral("SyncDB.log"))));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+n")));   // "Die &neuere Datei"
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_sync_filequestion.png")), question));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+l")));   // "A&lle" (Alt+A is "&Abbrechen"'s)
    ASSERT_TRUE(e2e::waitUntil([&] { return !program.activeWindowTitle().contains(QStringLiteral("Gültige Datei")); }, 15000));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_sync_filequestion_all.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+j")));   // "&Ja"
    const QString log = program.waitForActiveWindow(QStringLiteral("Logdatei"), 30000);
    if (log.isEmpty()) {
        program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_sync_unexpected.png")));
        program.keys(QStringLiteral("Return"));
        e2e::waitUntil([] { return false; }, 2000);
        QFile f(e2e::findFile(program.home(), QStringLiteral("SyncDB.log")));
        ADD_FAILURE() << (f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("kein Log"));
    }
    ASSERT_FALSE(log.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_sync_log.png")), log));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Logdatei")));
    ASSERT_TRUE(program.waitForActiveWindow(QStringLiteral("Synchronisieren"), 20000) == dialog);
    ASSERT_TRUE(program.keys(QStringLiteral("alt+s")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Synchronisieren")));
    ASSERT_TRUE(program.quit());

    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = 9001")).trimmed(), "Angebot (überarbeitet)");
    // The laptop's new document came over with its file and task; the copy's
    // record carries its key here.
    const QString taken = e2e::sqlite(database, QStringLiteral("SELECT DOCID || '|' || FILENAME FROM DOCUMENT WHERE NAME = 'Notiz unterwegs'")).trimmed();
    ASSERT_FALSE(taken.isEmpty());
    const QString takenId = taken.section(u'|', 0, 0);
    const QString takenFile = taken.section(u'|', 1);
    EXPECT_TRUE(takenFile.endsWith(QStringLiteral("Notiz.pdf"))) << qPrintable(takenFile);
    EXPECT_EQ(e2e::sha256OfFile(takenFile), laptopNote) << qPrintable(takenFile);
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT TODONAME FROM TODO WHERE DOCID = %1").arg(takenId)).trimmed(), "Nachfassen");
    EXPECT_EQ(e2e::sqlite(copy + QStringLiteral("DOCUMENT.DB"), QStringLiteral("SELECT SYNCDOCID FROM DOCUMENT WHERE NAME = 'Notiz unterwegs'")).trimmed(),
              takenId);
    // Each side has the other's edited file; the one it replaced is kept beside it.
    EXPECT_EQ(e2e::sha256OfFile(fileB), laptopB);
    EXPECT_EQ(e2e::sha256OfFile(copy + QStringLiteral("doc") + fileA), hereA);
    EXPECT_EQ(e2e::sha256OfFile(folder + QStringLiteral("sync/Bericht_Copy.pdf")), hereB);
    EXPECT_EQ(readAll(copy + QStringLiteral("doc") + folder + QStringLiteral("sync/Angebot_Copy.pdf")), "Angebot");

    // Program B renames the other record; a start with the argument runs by
    // itself, opens its log and ends.
    ASSERT_TRUE(laptop.start({access}));
    ASSERT_FALSE(laptop.waitForMainWindow(false).isEmpty()) << qPrintable(laptop.output());
    ASSERT_TRUE(renameInRecordEditor(laptop, 6, QStringLiteral("Bericht 2"), QStringLiteral("e2e_sync_laptop_rename2")));
    ASSERT_TRUE(quitOrShow(laptop, QStringLiteral("e2e_sync_laptop2"))) << qPrintable(laptop.output());
    ASSERT_TRUE(program.start({QStringLiteral("SYNCHRONIZE=") + access}));
    const bool ended = program.waitForExit(90000);
    if (!ended)
        program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_sync_argument_unexpected.png")));
    ASSERT_TRUE(ended) << qPrintable(program.output());
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = 9002")).trimmed(), "Bericht 2");
    const QString openedText = e2e::recordedOpens(program);
    EXPECT_TRUE(openedText.contains(QStringLiteral("Logs/SyncDB1.log"))) << qPrintable(openedText);
}
