// The synchronisation as a user meets it on a real X server: a copy of the
// document database taken away (made here with sqlite3, as the copy's wizard
// would make it), changed elsewhere by a second program (the sqlite3 program:
// a record changed, a document with a file and a task added, a file edited),
// brought back through "S&ynchronisieren..." with the file question and the
// log window; then a start with "SYNCHRONIZE=<copy>" runs unattended, hands
// its log to the desktop's opener and ends. Databases read back by sqlite3.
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

} // namespace

TEST(EndToEnd, ACopyChangedElsewhereIsSynchronisedThroughTheMenuAndByAStartArgument)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    const QString opener = program.homeFile(QStringLiteral("bin/xdg-open"));
    ASSERT_TRUE(e2e::writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \""
                                           + QFile::encodeName(program.homeFile(QStringLiteral("opened.txt"))) + "\"\n"));
    QFile(opener).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    program.environment().insert(QStringLiteral("PATH"), program.homeFile(QStringLiteral("bin")) + u':'
                                                             + program.environment().value(QStringLiteral("PATH")));
    // Text files (the log) open with it.
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".local/share/applications/recorder.desktop")),
                               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(opener)
                                   + " %f\nMimeType=text/plain;text/x-log;\n"));
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".config/mimeapps.list")),
                               "[Default Applications]\ntext/plain=recorder.desktop\ntext/x-log=recorder.desktop\n"));
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.quit());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    const QString folder = QFileInfo(database).path() + u'/';

    // Two documents with files; a copy of the database with SYNCDOCID = DOCID,
    // the files below <copy>/doc under their absolute names, the access file.
    const QString fileA = folder + QStringLiteral("sync/Angebot.txt");
    const QString fileB = folder + QStringLiteral("sync/Bericht.txt");
    ASSERT_TRUE(e2e::writeFile(fileA, "Angebot"));
    ASSERT_TRUE(e2e::writeFile(fileB, "Bericht"));
    // The name index needs the program's own functions, which the sqlite3
    // program lacks; the program makes it again when it opens the database.
    e2e::sqlite(database, QStringLiteral("DROP INDEX IF EXISTS QVX_DOCUMENT_UPPER_NAME;"));
    e2e::sqlite(database, QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME, USERNAME) VALUES "
                                         "(9001, 'Angebot', '', '%1', 'Anna'), (9002, 'Bericht', '', '%2', 'Anna');"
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

    // Elsewhere: a record changed, a document with its file and a task added,
    // a file edited (newer than the one here).
    const QString laptopFile = copy + QStringLiteral("doc/unterwegs/Notiz.txt");
    // A document type the sample documents have (a type-less one would ask for a program).
    const QString type = e2e::sqlite(database, QStringLiteral("SELECT APPLNAME FROM DOCUMENT WHERE APPLNAME <> '' ORDER BY DOCID LIMIT 1")).trimmed();
    ASSERT_FALSE(type.isEmpty());
    ASSERT_TRUE(e2e::writeFile(laptopFile, "unterwegs geschrieben"));
    e2e::sqlite(copy + QStringLiteral("DOCUMENT.DB"),
                QStringLiteral("UPDATE DOCUMENT SET NAME = 'Angebot (überarbeitet)' WHERE DOCID = 9001;"
                               "INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME) VALUES (9100, 'Notiz unterwegs', '%2', '%1');"
                               "INSERT INTO TODO (DOCID, TODOID, TODONAME, CREATORNAME, USERNAME) VALUES (9100, 77, 'Nachfassen', 'Laptop', 'Laptop');")
                    .arg(laptopFile, type));
    QFile bReport(copy + QStringLiteral("doc") + fileB);
    ASSERT_TRUE(bReport.open(QIODevice::WriteOnly));
    bReport.write("Bericht, unterwegs ergänzt");
    bReport.close();
    bReport.open(QIODevice::ReadWrite);
    bReport.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
    bReport.close();
    // Here as well: the same file edited, so that the file question comes.
    QFile bHere(fileB);
    bHere.open(QIODevice::ReadWrite);
    bHere.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    bHere.close();
    // The administrator's settings: ask for each file, write a log.
    const QString adminIni = e2e::findFile(program.home(), QStringLiteral("admin.ini"));
    ASSERT_FALSE(adminIni.isEmpty());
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
    const QString question = program.waitForActiveWindow(QStringLiteral("Gültige Datei festlegen"), 15000);
    ASSERT_FALSE(question.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output())
                                     << qPrintable([&] {
                                            QFile f(e2e::findFile(program.home(), QStringLiteral("SyncDB.log")));
                                            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
                                        }());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_sync_filequestion.png")), question));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));   // the open database's file (checked at first)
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
    const QString taken = e2e::sqlite(database, QStringLiteral("SELECT DOCID || '|' || FILENAME FROM DOCUMENT WHERE NAME = 'Notiz unterwegs'")).trimmed();
    ASSERT_FALSE(taken.isEmpty());
    const QString takenId = taken.section(u'|', 0, 0);
    const QString takenFile = taken.section(u'|', 1);
    EXPECT_TRUE(takenFile.endsWith(QStringLiteral("Notiz.txt"))) << qPrintable(takenFile);
    QFile takenContent(takenFile);
    ASSERT_TRUE(takenContent.open(QIODevice::ReadOnly));
    EXPECT_EQ(takenContent.readAll(), "unterwegs geschrieben");
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT TODONAME FROM TODO WHERE DOCID = %1").arg(takenId)).trimmed(), "Nachfassen");
    EXPECT_EQ(e2e::sqlite(copy + QStringLiteral("DOCUMENT.DB"), QStringLiteral("SELECT SYNCDOCID FROM DOCUMENT WHERE DOCID = 9100")).trimmed(),
              takenId);
    // The file chosen in the question went over the copy's own file, whose old content is kept beside it.
    QFile bNow(copy + QStringLiteral("doc") + fileB);
    ASSERT_TRUE(bNow.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(bNow.readAll()), QStringLiteral("Bericht"));
    QFile bBackup(copy + QStringLiteral("doc") + folder + QStringLiteral("sync/Bericht_Copy.txt"));
    ASSERT_TRUE(bBackup.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(bBackup.readAll()), QStringLiteral("Bericht, unterwegs ergänzt"));

    // A start with the argument runs by itself, opens its log and ends.
    e2e::sqlite(copy + QStringLiteral("DOCUMENT.DB"),
                QStringLiteral("DROP INDEX IF EXISTS QVX_DOCUMENT_UPPER_NAME; UPDATE DOCUMENT SET NAME = 'Bericht 2' WHERE DOCID = 9002;"));
    ASSERT_TRUE(program.start({QStringLiteral("SYNCHRONIZE=") + access}));
    const bool ended = program.waitForExit(90000);
    if (!ended)
        program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_sync_argument_unexpected.png")));
    ASSERT_TRUE(ended) << qPrintable(program.output());
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = 9002")).trimmed(), "Bericht 2");
    QFile opened(program.homeFile(QStringLiteral("opened.txt")));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    const QString openedText = QString::fromUtf8(opened.readAll());
    EXPECT_TRUE(openedText.contains(QStringLiteral("Logs/SyncDB1.log"))) << qPrintable(openedText);
}
