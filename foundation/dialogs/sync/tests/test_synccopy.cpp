// The synchronisation copy of the current search: rows with their source
// keys, side tables, files (once per file, a unique name where two files map
// onto one), missing files and addresses; the copy of the open database
// refused; a cancel that keeps the rows so far; the access file and the
// source's protocol lines only once the copy is whole, also when the program
// is killed at the copy's commit points or the disk is full.
#include "foundation/dialogs/sync/synccopy.h"
#include "platform/db/session.h"
#include "platform/runtime/exception.h"

#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/tests/dmodultest.h"
#include "mainwindow/common/warten.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "tests/qstringprinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <string_view>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>

namespace {

const char *const SyncCopyChildFolder = "QV_SYNCCOPY_CHILD_FOLDER";
const char *const SyncCopyChildGoOn = "QV_SYNCCOPY_CHILD_GOON";

void syncCopyWriteFile(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray syncCopyRead(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

QStringList syncCopyColumn(TDatabase &db, const QString &sql)
{
    QStringList values;
    TSqlResult q = db.execute(sql);
    while (q.next())
        values << q.value(0).toString().trimmed();
    return values;
}

// The source: documents 1 to 8 in the search, 99 outside it. 1 and 4 share a
// file, 3's file is gone, 5 is an address, 6 an internal text, 7 and 8 have
// files whose names differ only in case; a task of 1, of no document and of
// 99; a rich text of 2; index words of 1 and 99.
void syncCopyFillSource(TDModul &dm, const QString &root)
{
    dm.DatabaseDoc.Open();
    ASSERT_TRUE(dm.CreateDocumentDatabase(dm.DatabaseDoc, root));
    const QString files = root + "files/";
    syncCopyWriteFile(files + "a.txt", "A-Inhalt");
    syncCopyWriteFile(files + "Projekt X/b.odt", "B-Inhalt");
    syncCopyWriteFile(files + "Brief.doc", "grosser Brief");
    syncCopyWriteFile(files + "brief.doc", "kleiner Brief");
    syncCopyWriteFile(files + "draussen.txt", "nicht gesucht");
    const struct { int id; const char *name; QString file; } docs[] = {
        {1, "Eins", files + "a.txt"},
        {2, "Zwei", '"' + files + "Projekt X/b.odt\""},
        {3, "Drei", files + "weg.txt"},
        {4, "Vier", files + "a.txt"},
        {5, "Fuenf", "https://example.org/seite.html"},
        {6, "Sechs", "(internes Dokument)"},
        {7, "Sieben", files + "Brief.doc"},
        {8, "Acht", files + "brief.doc"},
        {99, "Draussen", files + "draussen.txt"},
    };
    for (const auto &d : docs)
        dm.DatabaseDoc.execute("INSERT INTO DOCUMENT (DOCID, NAME, FILENAME) VALUES (:ID, :NAME, :FILE)",
                               {{"ID", d.id}, {"NAME", QString::fromLatin1(d.name)}, {"FILE", d.file}});
    dm.DatabaseDoc.execute("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (3, 1, 'Prüfen')");
    dm.DatabaseDoc.execute("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (4, 0, 'Allgemein')");
    dm.DatabaseDoc.execute("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (5, 99, 'Fremd')");
    dm.DatabaseDoc.execute("INSERT INTO DOCBLOBS (DOCID, RTFTEXT) VALUES (2, 'Text von zwei')");
    dm.DatabaseDoc.execute("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('eins', 1)");
    dm.DatabaseDoc.execute("INSERT INTO FTIWID (WORDID, DOCID) VALUES (1, 1)");
    dm.DatabaseDoc.execute("INSERT INTO FTIWID (WORDID, DOCID) VALUES (1, 99)");
    dm.DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT WHERE DOCID < 50 ORDER BY DOCID"};
    dm.DokSQL.Open();
}

// The settings of a program whose open database is root's.
void syncCopySettings(const QString &root)
{
    CurrCfg = TCurrConfigRec();
    CurrCfg.DocDbFile = root + "quelle.qvp";
    CurrCfg.FtiCreateMode = 1;
    AdminCfg.Protocol = true;
}

} // namespace

class SyncCopy : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().Close();
        m_unasked = std::make_unique<DialogAnswerer>();
        m_savedShare = qgetenv("QUARVO_SHARE_DIR");
        qputenv("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
        syncCopySettings(folder());
        m_dm = std::make_unique<TestDModul>(db());
        syncCopyFillSource(dm(), folder());
        QDir().mkpath(copyFolder());
        SetParadoxParams(m_copy, copyFolder());
        m_copy.Open();
    }
    void TearDown() override
    {
        m_copy.Close();
        if (m_dm) {
            dm().DokSQL.Close();
            m_dm.reset();
        }
        if (m_unasked) {
            EXPECT_EQ(m_unasked->texts(), QStringList());
        }
        m_unasked.reset();
        m_savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", m_savedShare);
        CurrCfg = TCurrConfigRec();
        DbTest::TearDown();
    }
    TDModul &dm() { return **m_dm; }
    QString copyFolder() const { return folder() + "laptop/Kopie/"; }
    QString files() const { return folder() + "files/"; }
    QString copied(const QString &file) const { return copyFolder() + "doc" + file; }

    TDatabase m_copy;

private:
    std::unique_ptr<TestDModul> m_dm;
    std::unique_ptr<DialogAnswerer> m_unasked;
    QByteArray m_savedShare;
};

QV_DB_TEST_ON_ALL_DRIVERS(SyncCopy);

TEST_P(SyncCopy, CopiesTheSearchWithKeysSideTablesAndEachFileOnce)
{
    const QString qvp = folder() + "laptop/Kopie.qvp";
    QStringList protocolAtAccessFile;
    QStringList filesAtAccessFile;
    TSyncCopyOptions options;
    options.WriteAccessFile = [&] {
        // Everything else is done before the access file is written.
        protocolAtAccessFile = syncCopyColumn(dm().DatabaseDoc, "SELECT DOCID FROM DOCPRTCL");
        filesAtAccessFile = QDir(copied(files())).entryList(QDir::Files, QDir::Name);
        return true;
    };
    dm().DokSQL.First();
    dm().DokSQL.Next();   // the user's row
    TSyncCopyReport report;
    EXPECT_EQ(CreateSyncDatabase(dm(), m_copy, copyFolder(), qvp, options, &report), 1);
    EXPECT_EQ(dm().DokSQL.FieldByName("DOCID")->AsInteger(), 2);
    EXPECT_EQ(report.Copied, 8);
    EXPECT_EQ(report.Missing, 1);
    EXPECT_EQ(report.NotWritten, 0);
    EXPECT_EQ(protocolAtAccessFile, QStringList());
    EXPECT_EQ(filesAtAccessFile, (QStringList{"Brief.doc", "a.txt", "brief1.doc"}));

    // Rows: the search with its keys; each file name in the copy.
    EXPECT_EQ(syncCopyColumn(m_copy, "SELECT DOCID FROM DOCUMENT WHERE SYNCDOCID = DOCID ORDER BY DOCID"),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    const struct { int id; QString file; QByteArray bytes; } rows[] = {
        {1, copied(files() + "a.txt"), "A-Inhalt"},
        {2, copied(files() + "Projekt X/b.odt"), "B-Inhalt"},
        {3, files() + "weg.txt", "<fehlt>"},   // missing: named as it was
        {4, copied(files() + "a.txt"), "A-Inhalt"},
        {5, "https://example.org/seite.html", "<fehlt>"},
        {6, "(internes Dokument)", "<fehlt>"},
        {7, copied(files() + "Brief.doc"), "grosser Brief"},
        {8, copied(files() + "brief1.doc"), "kleiner Brief"},   // would have overwritten 7's on a stick
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.id);
        const QStringList name = syncCopyColumn(m_copy, QString("SELECT FILENAME FROM DOCUMENT WHERE DOCID = %1").arg(r.id));
        ASSERT_EQ(name.size(), 1);
        EXPECT_EQ(name.constFirst(), r.file);
        EXPECT_EQ(syncCopyRead(r.file.startsWith(copyFolder()) ? r.file : QString()), r.bytes.startsWith("<") ? QByteArray("<fehlt>") : r.bytes);
    }
    // Side tables of the copied documents and of none; nothing of 99.
    EXPECT_EQ(syncCopyColumn(m_copy, "SELECT TODONAME FROM TODO ORDER BY TODOID"), (QStringList{"Prüfen", "Allgemein"}));
    EXPECT_EQ(syncCopyColumn(m_copy, "SELECT RTFTEXT FROM DOCBLOBS WHERE DOCID = 2"), QStringList{"Text von zwei"});
    EXPECT_EQ(syncCopyColumn(m_copy, "SELECT DOCID FROM FTIWID"), QStringList{"1"});
    EXPECT_EQ(syncCopyColumn(m_copy, "SELECT WORD FROM FTIWORD"), QStringList{"eins"});
    EXPECT_EQ(TakeCounterValue(m_copy, "DOCID"), 9);
    EXPECT_EQ(m_copy.checkIntegrity(), QStringList());
    TMemIniFile fields(copyFolder() + "document.fld");
    EXPECT_EQ(fields.ReadString("SYNCDOCID", "Caption", {}), "Synchron-Datensatz");

    // The source: a protocol line per copied document, nothing else changed.
    EXPECT_EQ(syncCopyColumn(dm().DatabaseDoc, "SELECT DOCID FROM DOCPRTCL ORDER BY DOCID"),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(syncCopyColumn(dm().DatabaseDoc, "SELECT DISTINCT PROTOCOL FROM DOCPRTCL"),
              QStringList{"Dokument in Synchrondatenbank " + qvp + " kopiert"});
    EXPECT_EQ(syncCopyColumn(dm().DatabaseDoc, "SELECT COUNT(*) FROM DOCUMENT"), QStringList{"9"});
    EXPECT_EQ(syncCopyRead(files() + "brief.doc"), "kleiner Brief");
}

TEST_P(SyncCopy, TheOpenDatabaseItselfIsRefused)
{
    DialogAnswerer dialogs({mrOk});
    bool written = false;
    TSyncCopyOptions options;
    options.WriteAccessFile = [&] { return written = true; };
    EXPECT_EQ(CreateSyncDatabase(dm(), m_copy, copyFolder(), CurrCfg.DocDbFile.toUpper(), options), -1);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().constFirst().trimmed(), "Die Datenbank \"" + CurrCfg.DocDbFile.toUpper()
                                                          + "\" kann nicht mit sich selbst synchronisiert werden.");
    EXPECT_FALSE(written);
    EXPECT_FALSE(m_copy.TableExists("DOCUMENT"));
    EXPECT_EQ(syncCopyColumn(dm().DatabaseDoc, "SELECT COUNT(*) FROM DOCPRTCL"), QStringList{"0"});
}

TEST_P(SyncCopy, ACancelKeepsTheRowsSoFarWithTheirFilesAndWritesTheAccessFile)
{
    TWartenForm wait;
    wait.show();
    int polls = 0;
    QTimer cancelAtThird;
    QObject::connect(&cancelAtThird, &QTimer::timeout, [&] {
        if (++polls == 3)
            wait.Cancelled = true;
    });
    cancelAtThird.start(0);
    bool written = false;
    TSyncCopyOptions options;
    options.Wait = &wait;
    options.ProgressUpdateMs = 0;   // every document lets the events through: the third poll comes within the loop
    options.WriteAccessFile = [&] { return written = true; };
    TSyncCopyReport report;
    CreateSyncDatabase(dm(), m_copy, copyFolder(), folder() + "Kopie.qvp", options, &report);
    EXPECT_TRUE(report.Cancelled);
    EXPECT_TRUE(written);
    const QStringList kept = syncCopyColumn(m_copy, "SELECT DOCID FROM DOCUMENT ORDER BY DOCID");
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_LT(kept.size(), 8);
    EXPECT_EQ(syncCopyColumn(dm().DatabaseDoc, "SELECT DOCID FROM DOCPRTCL ORDER BY DOCID"), kept);
    // The first document's file came along; the counter is above the rows kept.
    EXPECT_EQ(syncCopyRead(copied(files() + "a.txt")), "A-Inhalt");
    EXPECT_EQ(TakeCounterValue(m_copy, "DOCID"), kept.constLast().toInt() + 1);
}

TEST_P(SyncCopy, TheProgressWindowIsBroughtUpToDateNowAndThenNotForEachDocument)
{
    // 600 documents more in the search (addresses: no files to copy).
    {
        TTransactionScope transaction(dm().DatabaseDoc);
        TSqlStatement insert(dm().DatabaseDoc, "INSERT INTO DOCUMENT (DOCID, NAME, FILENAME) VALUES (?, 'Adresse', 'https://example.org/')", false);
        for (int id = 100; id < 700; ++id) {
            insert.bindValue(0, id);
            insert.execute().finish();
        }
        transaction.Commit();
    }
    dm().DokSQL.Close();
    dm().DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT WHERE DOCID < 50 OR DOCID >= 100 ORDER BY DOCID"};
    dm().DokSQL.Open();
    TWartenForm wait;
    wait.ProgressBar->setRange(0, 1000);
    wait.show();
    wait.BtnCancel->show();
    int polls = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { ++polls; });
    poll.start(0);
    int labels = 0;
    QString lastLabel;
    struct LabelWatch : QObject
    {
        std::function<void()> changed;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                changed();
            return false;
        }
    } watch;
    watch.changed = [&] {
        ++labels;
        lastLabel = wait.LabelBottom->text();
    };
    wait.LabelBottom->show();
    wait.LabelBottom->installEventFilter(&watch);
    TSyncCopyOptions options;
    options.Wait = &wait;
    options.WriteAccessFile = [] { return true; };
    TSyncCopyReport report;
    QElapsedTimer clock;
    clock.start();
    CreateSyncDatabase(dm(), m_copy, copyFolder(), folder() + "Kopie.qvp", options, &report);
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(report.Copied, 608);
    // A few rounds of events and paints of the label, bounded by the time
    // taken: an update every 80 ms and the few steps before and after the loop.
    EXPECT_LE(polls, ms / 80 + 15) << ms << " ms";
    EXPECT_LE(labels, ms / 80 + 15) << ms << " ms";
    // The window ends where a step for each document brings it.
    EXPECT_EQ(lastLabel, "Datensatz 608 von 608");
    EXPECT_GE(wait.ProgressBar->value(), 608);
}

TEST_P(SyncCopy, ASearchOfManyChunksIsCopiedWholeAndAgainFromTheSameConnection)
{
    // 4,500 documents more, a third of them outside the search; tasks, index
    // words and rich texts of some in and some out; two files whose names
    // differ only in case, and one file that is gone.
    const QString big = files() + "viele/";
    const auto fileOf = [&](int id) {
        if (id == 4001)
            return big + "x/Doppelt.txt";
        if (id == 4003)
            return big + "x/doppelt.txt";
        if (id == 4004)
            return big + "x/weg.txt";
        return big + QString::number(id / 1000) + "/f" + QString::number(id) + ".txt";
    };
    {
        TTransactionScope transaction(dm().DatabaseDoc);
        TSqlStatement doc(dm().DatabaseDoc, "INSERT INTO DOCUMENT (DOCID, NAME, FILENAME) VALUES (?, 'Viele', ?)", false);
        TSqlStatement todo(dm().DatabaseDoc, "INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (?, ?, 'Lesen')", false);
        TSqlStatement word(dm().DatabaseDoc, "INSERT INTO FTIWID (WORDID, DOCID) VALUES (1, ?)", false);
        TSqlStatement blob(dm().DatabaseDoc, "INSERT INTO DOCBLOBS (DOCID, RTFTEXT) VALUES (?, 'Text')", false);
        for (int id = 100; id < 4600; ++id) {
            if (id != 4004)
                syncCopyWriteFile(fileOf(id), QByteArray::number(id));
            doc.bindValue(0, id);
            doc.bindValue(1, fileOf(id));
            doc.execute().finish();
            if (id % 7 == 0) {
                todo.bindValue(0, id);
                todo.bindValue(1, id);
                todo.execute().finish();
            }
            if (id % 5 == 0) {
                word.bindValue(0, id);
                word.execute().finish();
            }
            if (id % 11 == 0) {
                blob.bindValue(0, id);
                blob.execute().finish();
            }
        }
        transaction.Commit();
    }
    const QString inSearch = "(DOCID < 50 OR (DOCID >= 100 AND MOD(DOCID, 3) <> 0))";
    dm().DokSQL.Close();
    dm().DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT WHERE " + inSearch + " ORDER BY DOCID DESC"};
    dm().DokSQL.Open();
    const QStringList sourceFiles = QDir(folder()).entryList(QDir::Files, QDir::Name);
    const QString wanted = "SELECT %1 FROM %2 WHERE " + inSearch + " ORDER BY %1";

    // Twice from the same connection, each into a folder of its own.
    for (const QString &name : {QString("Kopie"), QString("Zweite")}) {
        SCOPED_TRACE(name.toStdString());
        const QString into = folder() + "laptop/" + name + "/";
        TDatabase second;
        TDatabase &copy = name == "Kopie" ? m_copy : second;
        if (&copy == &second) {
            QDir().mkpath(into);
            SetParadoxParams(second, into);
            second.Open();
        }
        TSyncCopyOptions options;
        options.WriteAccessFile = [] { return true; };
        TSyncCopyReport report;
        EXPECT_EQ(CreateSyncDatabase(dm(), copy, into, folder() + "laptop/" + name + ".qvp", options, &report), 2);
        const QStringList ids = syncCopyColumn(dm().DatabaseDoc, wanted.arg("DOCID", "DOCUMENT"));
        ASSERT_EQ(ids.size(), 8 + 3000);
        EXPECT_EQ(report.Copied, ids.size());
        EXPECT_EQ(syncCopyColumn(copy, "SELECT DOCID FROM DOCUMENT WHERE SYNCDOCID = DOCID ORDER BY DOCID"), ids);
        EXPECT_EQ(syncCopyColumn(copy, "SELECT TODOID FROM TODO ORDER BY TODOID"),
                  syncCopyColumn(dm().DatabaseDoc, wanted.arg("TODOID", "TODO")));
        EXPECT_EQ(syncCopyColumn(copy, "SELECT DOCID FROM FTIWID ORDER BY DOCID"),
                  syncCopyColumn(dm().DatabaseDoc, wanted.arg("DOCID", "FTIWID")));
        EXPECT_EQ(syncCopyColumn(copy, "SELECT DOCID FROM DOCBLOBS ORDER BY DOCID"),
                  syncCopyColumn(dm().DatabaseDoc, wanted.arg("DOCID", "DOCBLOBS")));
        // Each file name: the copy's file, numbered where the case meets
        // one met before (the search goes down), the source's where the
        // file is gone.
        int checked = 0;
        TSqlResult rows = copy.execute("SELECT DOCID, FILENAME FROM DOCUMENT WHERE DOCID >= 100");
        while (rows.next()) {
            const int id = rows.value(0).toInt();
            const QString file = rows.value(1).toString().trimmed();
            const QString expected = id == 4004   ? fileOf(id)
                                     : id == 4001 ? into + "doc" + big + "x/Doppelt1.txt"
                                                  : into + "doc" + fileOf(id);
            ASSERT_EQ(file, expected) << id;
            if (id != 4004) {
                ASSERT_EQ(syncCopyRead(file), QByteArray::number(id)) << id;
            }
            ++checked;
        }
        EXPECT_EQ(checked, 3000);
        EXPECT_EQ(copy.checkIntegrity(), QStringList());
    }
    // The keys were the connection's own: the source's folder has no file more.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files, QDir::Name), sourceFiles);
}

TEST_P(SyncCopy, FailedAccessFileLeavesTheSourceWithoutProtocolLines)
{
    TSyncCopyOptions options;
    options.WriteAccessFile = [] { return false; };
    CreateSyncDatabase(dm(), m_copy, copyFolder(), folder() + "Kopie.qvp", options);
    EXPECT_EQ(syncCopyColumn(dm().DatabaseDoc, "SELECT COUNT(*) FROM DOCPRTCL"), QStringList{"0"});
}

TEST(SyncCopyNames, TargetsOfFileNames)
{
    const struct { const char *file, *target; } cases[] = {
        {"/home/anna/Projekte/a.odt", "/k/doc/home/anna/Projekte/a.odt"},
        {"/home/anna//x/../b.odt", "/k/doc/home/anna/b.odt"},
        {"https://example.org/a", ""},
        {"(internes Dokument)", ""},
        {"relativ/a.odt", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SyncCopyTargetOf("/k", QString::fromUtf8(c.file)), QString::fromUtf8(c.target)) << c.file;

    TSyncCopyFileNames names("/k/");
    QString target;
    EXPECT_TRUE(names.Add("/d/Plan.DWG", target));
    EXPECT_EQ(target, "/k/doc/d/Plan.DWG");
    EXPECT_TRUE(names.Add("/d/plan.dwg", target));
    EXPECT_EQ(target, "/k/doc/d/plan1.dwg");
    EXPECT_TRUE(names.Add("/d/PLAN1.dwg", target));   // its own name is taken, in another case
    EXPECT_EQ(target, "/k/doc/d/PLAN11.dwg");
    EXPECT_FALSE(names.Add("/d/plan.dwg", target));   // the same file again: once
    EXPECT_EQ(target, "/k/doc/d/plan1.dwg");
    EXPECT_EQ(names.Pairs().size(), 3);
}

// ---------------------------------------------------------------------------
// Killed and full disk (table files)

namespace {

// Copies the search of the source in root into root/laptop/Kopie with its
// access file written through the data module, as the wizard does.
// whileDraft runs when the draft of the access file is written, before it
// takes the access file's name.
int syncCopyRun(const QString &root, const QString &copyFolder, TSyncCopyReport &report,
                const std::function<void()> &whileDraft = {})
{
    syncCopySettings(root);
    TSession session;
    TDModul dm(&session);
    SetParadoxParams(dm.DatabaseDoc, root);
    dm.DatabaseDoc.Open();
    dm.DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT WHERE DOCID <> 99 ORDER BY DOCID"};
    dm.DokSQL.Open();
    TDatabase copy;
    QDir().mkpath(copyFolder);
    SetParadoxParams(copy, copyFolder);
    copy.Open();
    const QString qvp = ExcludeTrailingPathDelimiter(copyFolder) + ".qvp";
    TSyncCopyOptions options;
    options.WriteAccessFile = [&] {
        WriteSyncCopyAccessFile(qvp, [&](const QString &draft) {
            dm.WriteAccessFile(draft, "Kopie", &copy, nullptr);
            WriteSyncSourceToAccessFile(draft, CurrCfg.DocDbFile);
            if (whileDraft)
                whileDraft();
        });
        return true;
    };
    const int result = CreateSyncDatabase(dm, copy, copyFolder, qvp, options, &report);
    dm.DokSQL.Close();
    return result;
}

void syncCopyMakeSource(const QString &root)
{
    syncCopySettings(root);
    TSession session;
    TDModul dm(&session);
    SetParadoxParams(dm.DatabaseDoc, root);
    syncCopyFillSource(dm, root);
    dm.DokSQL.Close();
}

} // namespace

TEST(SyncCopyChild, Copies)
{
    const QString root = qEnvironmentVariable(SyncCopyChildFolder);
    if (root.isEmpty())
        GTEST_SKIP() << "runs as the child of SyncCopyKilled.NoAccessFileOrProtocolUntilTheCopyIsWhole";
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    TSyncCopyReport report;
    // Held while its draft is written, until the file named here appears.
    const QString goOn = qEnvironmentVariable(SyncCopyChildGoOn);
    syncCopyRun(root, root + "laptop/Kopie/", report, [&] {
        if (goOn.isEmpty())
            return;
        std::cout << "Entwurf geschrieben" << std::endl;
        QDeadlineTimer deadline(60000);
        while (!QFile::exists(goOn) && !deadline.hasExpired())
            QThread::msleep(20);
    });
    std::cout << "Meldungen: " << dialogs.texts().join(" | ").toStdString() << std::endl;
}

namespace {

// What a whole copy of the source in root made in root/laptop/Kopie: the
// access file naming its source, every row once, the files, the counter, a
// protocol line per document in the source, and nothing beside it (no draft,
// no mark of an unfinished copy, no file cut off while it was copied).
void syncCopyExpectWhole(const QString &root)
{
    const QString qvp = root + "laptop/Kopie.qvp";
    ASSERT_TRUE(QFile::exists(qvp));
    TMemIniFile ini(qvp);
    EXPECT_EQ(ini.ReadString("SynchronizeDocDB", "Source", {}), root + "quelle.qvp");
    // Where the run looks for the copy's documents.
    EXPECT_EQ(ini.ReadString("DocDB", "Path", {}), root + "laptop/Kopie/");
    TSession session;
    TDatabase copy(&session);
    ReadDatabaseParams(copy, ini, "DocDB");
    copy.Open();
    EXPECT_EQ(copy.checkIntegrity(), QStringList());
    EXPECT_EQ(syncCopyColumn(copy, "SELECT DOCID FROM DOCUMENT WHERE SYNCDOCID = DOCID ORDER BY DOCID"),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(syncCopyColumn(copy, "SELECT COUNT(*) FROM TODO"), QStringList{"2"});
    EXPECT_EQ(TakeCounterValue(copy, "DOCID"), 9);
    const QString doc = root + "laptop/Kopie/doc" + root + "files/";
    EXPECT_EQ(syncCopyRead(doc + "Brief.doc"), "grosser Brief");
    EXPECT_EQ(syncCopyRead(doc + "brief1.doc"), "kleiner Brief");
    QStringList hidden;
    QDirIterator it(root + "laptop", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString name = it.next(); QFileInfo(name).fileName().startsWith(u'.'))
            hidden << name.mid(root.size());
    EXPECT_EQ(hidden, QStringList());
    TDatabase source(&session);
    SetParadoxParams(source, root);
    source.Open();
    EXPECT_EQ(syncCopyColumn(source, "SELECT DOCID FROM DOCPRTCL ORDER BY DOCID"),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

// Every file below root/laptop, named from there on with root as "<root>/",
// but the engine's users (a killed program's entry goes when the users are
// next listed).
QStringList syncCopyFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root + "laptop", QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString file = it.next(); !file.contains("/QVUSERS/"))
            files << file.mid(root.size()).replace(root, "<root>/");
    files.sort();
    return files;
}

// A copy into root/laptop/Kopie/ made in this program, after what a killed
// program left there: it asks nothing and makes the copy whole.
void syncCopyAgainIsWhole(const QString &root)
{
    const QByteArray savedShare = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
    const auto restoreShare = qScopeGuard([&] {
        savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", savedShare);
    });
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    TSyncCopyReport report;
    EXPECT_EQ(syncCopyRun(root, root + "laptop/Kopie/", report), 1);
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_FALSE(report.RowsFailed);
    syncCopyExpectWhole(root);
}

#ifdef QV_KILLPOINT_LIB
// Runs SyncCopyChild.Copies as a program of its own, killed at killAt;
// whether it got to its end. Its output goes to output when given.
bool syncCopyRunChild(const QString &root, const char *killAt, QByteArray *output = nullptr)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(SyncCopyChildFolder, root);
    env.insert("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
    env.insert("QV_KILL_AT", QString::fromLatin1(killAt).replace("<source>", root));
    env.insert("LD_PRELOAD", QV_KILLPOINT_LIB);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SyncCopyChild.Copies"});
    EXPECT_TRUE(child.waitForFinished(60000));
    if (output)
        *output = child.readAll();
    return child.exitStatus() == QProcess::NormalExit;
}
#endif

// The documents of the database in folder, one "DOCID NAME" each.
QStringList syncCopyDocuments(const QString &folder)
{
    TDatabase database;
    SetParadoxParams(database, folder);
    database.Open();
    EXPECT_EQ(database.checkIntegrity(), QStringList());
    return syncCopyColumn(database, "SELECT CAST(DOCID AS VARCHAR(12)) || ' ' || TRIM(NAME) FROM DOCUMENT ORDER BY DOCID");
}

} // namespace

// A copy into a folder that holds a database it did not start (a finished
// copy a laptop user works in, or another document database) is refused by
// every program that tries, also after one of them was killed as it let the
// folder go: nothing of that database is ever cleared or written over.
TEST(SyncCopyKilled, AFolderHoldingADatabaseTheCopyDidNotStartIsNeverCleared)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    for (const bool finishedCopy : {true, false}) {
        SCOPED_TRACE(finishedCopy ? "a finished copy" : "another database");
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        syncCopyMakeSource(root);
        const QString folder = root + "laptop/Kopie/";
        if (finishedCopy) {
            ASSERT_TRUE(syncCopyRunChild(root, "renamed:<none>"));
            syncCopyExpectWhole(root);
        } else {
            QDir().mkpath(folder);
            TSession session;
            TDModul other(&session);
            SetParadoxParams(other.DatabaseDoc, folder);
            other.DatabaseDoc.Open();
            ASSERT_TRUE(other.CreateDocumentDatabase(other.DatabaseDoc, folder));
            other.DatabaseDoc.execute("INSERT INTO DOCUMENT (DOCID, NAME, FILENAME) VALUES (1, 'Fremd', '/x/fremd.txt')");
        }
        {
            // The user's own work in that database.
            TDatabase database;
            SetParadoxParams(database, folder);
            database.Open();
            database.execute("UPDATE DOCUMENT SET NAME = 'Auf dem Laptop bearbeitet' WHERE DOCID = 1");
            database.execute("INSERT INTO DOCUMENT (DOCID, NAME, FILENAME) VALUES (50, 'Neu auf dem Laptop', '/x/neu.txt')");
        }
        const QStringList documents = syncCopyDocuments(folder);
        ASSERT_TRUE(documents.contains("1 Auf dem Laptop bearbeitet")) << documents.join(", ").toStdString();

        for (const char *killAt : {"unlink:Kopie/.synccopy.lock", "renamed:<none>", "renamed:<none>"}) {
            SCOPED_TRACE(killAt);
            QByteArray output;
            const bool ended = syncCopyRunChild(root, killAt, &output);
            EXPECT_EQ(ended, std::string_view(killAt) == "renamed:<none>") << output.toStdString();
            if (ended) {
                EXPECT_TRUE(output.contains("Im Verzeichnis \"" + folder.toUtf8() + "\" befindet sich bereits eine Datenbank."))
                    << output.toStdString();
            }
            EXPECT_EQ(syncCopyDocuments(folder), documents);
            EXPECT_FALSE(QFile::exists(folder + ".synccopy.unfertig"));
        }
        // Nor does a copy in this program touch it.
        DialogAnswerer dialogs;
        dialogs.setFallback(mrOk);
        TSyncCopyReport report;
        EXPECT_EQ(syncCopyRun(root, folder, report), 0);
        EXPECT_TRUE(report.RowsFailed);
        EXPECT_EQ(syncCopyDocuments(folder), documents);
        // The source learnt of no second copy.
        TDatabase source;
        SetParadoxParams(source, root);
        source.Open();
        EXPECT_EQ(syncCopyColumn(source, "SELECT COUNT(*) FROM DOCPRTCL"), QStringList{finishedCopy ? "8" : "0"});
    }
    CurrCfg = TCurrConfigRec();
#endif
}

TEST(SyncCopyKilled, NoAccessFileOrProtocolUntilTheCopyIsWhole)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    struct Case
    {
        const char *killAt;
        bool accessFile, protocol;
        const char *thenKilledAt;   // a second copy killed before the whole one, or null
    } cases[] = {{"renamed:<none>", true, true, nullptr},                       // not killed
                 {"rename:Kopie/document.fld:2", false, false, nullptr},         // the field file's new version
                 {"unlink:Kopie/FTIWID.DB-journal:3", false, false, nullptr},   // the rows' commit
                 {"rename:Kopie/doc/", false, false, nullptr},                   // the first file
                 {"rename:Kopie.qvp", false, false, nullptr},                    // all but the access file
                 {"renamed:Kopie.qvp", true, false, nullptr},
                 {"rename:Kopie/.synccopy.unfertig", true, false, nullptr},      // the protocol's moment noted
                 {"renamed:Kopie/.synccopy.unfertig", true, false, nullptr},
                 {"unlink:<source>DOCUMENT.DB-journal", true, false, nullptr},  // the source's protocol lines
                 // After the protocol's commit, before the mark goes: the
                 // next copy writes no line twice, also after a copy killed
                 // in between before its protocol, or with a moment noted
                 // by an earlier killed copy.
                 {"unlink:Kopie/.synccopy.unfertig", true, true, nullptr},
                 {"unlink:Kopie/.synccopy.unfertig", true, true, "renamed:Kopie.qvp"},
                 {"renamed:Kopie/.synccopy.unfertig", true, false, "unlink:Kopie/.synccopy.unfertig"}};
    // The files of the copy made without a kill: a copy made again after a
    // kill leaves nothing else (no temporary file of a write cut off).
    QStringList wholeFiles;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.killAt) + " " + (c.thenKilledAt ? c.thenKilledAt : ""));
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        syncCopyMakeSource(root);
        const auto runChild = [&](const char *killAt) { return syncCopyRunChild(root, killAt); };
        const bool killed = std::string_view(c.killAt) != "renamed:<none>";
        ASSERT_EQ(runChild(c.killAt), !killed);

        const QString qvp = root + "laptop/Kopie.qvp";
        EXPECT_EQ(QFile::exists(qvp), c.accessFile);
        TDatabase source;
        SetParadoxParams(source, root);
        source.Open();
        EXPECT_EQ(source.checkIntegrity(), QStringList());
        EXPECT_EQ(syncCopyColumn(source, "SELECT COUNT(*) FROM DOCUMENT"), QStringList{"9"});
        EXPECT_EQ(syncCopyColumn(source, "SELECT COUNT(*) FROM DOCPRTCL"), QStringList{c.protocol ? "8" : "0"});
        if (c.accessFile) {
            // What the access file opens is whole.
            TMemIniFile ini(qvp);
            EXPECT_EQ(ini.ReadString("SynchronizeDocDB", "Source", {}), root + "quelle.qvp");
            TDatabase copy;
            ReadDatabaseParams(copy, ini, "DocDB");
            copy.Open();
            EXPECT_EQ(copy.checkIntegrity(), QStringList());
            EXPECT_EQ(syncCopyColumn(copy, "SELECT COUNT(*) FROM DOCUMENT WHERE SYNCDOCID = DOCID"), QStringList{"8"});
            EXPECT_EQ(TakeCounterValue(copy, "DOCID"), 9);
            EXPECT_EQ(syncCopyRead(root + "laptop/Kopie/doc" + root + "files/Brief.doc"), "grosser Brief");
        }
        if (!killed) {
            wholeFiles = syncCopyFiles(root);
            continue;   // a whole copy: a copy into its folder is refused (its tables are there)
        }
        if (c.thenKilledAt) {
            ASSERT_FALSE(runChild(c.thenKilledAt));
        }
        // The copy made again into the same folder replaces what the killed one left.
        syncCopyAgainIsWhole(root);
        EXPECT_EQ(syncCopyFiles(root), wholeFiles);
    }
    CurrCfg = TCurrConfigRec();
#endif
}

TEST(SyncCopyFullDisk, UnwrittenFilesAreCountedAndFailedRowsLeaveNoAccessFile)
{
    const QByteArray savedShare = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
    const auto restore = qScopeGuard([&] {
        savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", savedShare);
        CurrCfg = TCurrConfigRec();
    });
    struct Case
    {
        int diskKb;
        int bigFileKb;
        int longNotes;
        bool rowsFail;
    } cases[] = {{1200, 2000, 0, false},   // the rows fit, a big file does not
                 {500, 1, 400, true}};     // the rows do not fit
    for (const Case &c : cases) {
        SCOPED_TRACE(c.diskKb);
        TSmallDisk disk(c.diskKb);
        if (!disk.ok())
            GTEST_SKIP() << disk.skipReason().toStdString();
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        syncCopyMakeSource(root);
        {
            TDatabase source;
            SetParadoxParams(source, root);
            source.Open();
            syncCopyWriteFile(root + "files/gross.bin", QByteArray(c.bigFileKb * 1024, 'g'));
            source.execute(QString("UPDATE DOCUMENT SET FILENAME = '%1' WHERE DOCID = 2").arg(root + "files/gross.bin"));
            source.StartTransaction();
            for (int i = 0; i < c.longNotes; ++i)
                source.execute(QString("INSERT INTO DOCUMENT (DOCID, NAME, NOTE) VALUES (%1, 'Lang', '%2')")
                                   .arg(1000 + i)
                                   .arg(QString(3000, QChar(u'a' + i % 26))));
            source.Commit();
        }
        const QString copyFolder = disk.path() + "/Kopie/";
        DialogAnswerer dialogs;
        dialogs.setFallback(mrOk);
        TSyncCopyReport report;
        const int result = syncCopyRun(root, copyFolder, report);
        EXPECT_EQ(report.RowsFailed, c.rowsFail);
        EXPECT_EQ(QFile::exists(disk.path() + "/Kopie.qvp"), !c.rowsFail);
        TDatabase source;
        SetParadoxParams(source, root);
        source.Open();
        EXPECT_EQ(source.checkIntegrity(), QStringList());
        EXPECT_EQ(syncCopyColumn(source, "SELECT COUNT(*) FROM DOCPRTCL"), QStringList{c.rowsFail ? "0" : "8"});
        if (!c.rowsFail) {
            // The missing file and the big one that did not fit.
            EXPECT_EQ(result, 2);
            EXPECT_EQ(report.NotWritten, 1);
            TDatabase copy;
            SetParadoxParams(copy, copyFolder);
            copy.Open();
            EXPECT_EQ(syncCopyColumn(copy, "SELECT FILENAME FROM DOCUMENT WHERE DOCID = 2"),
                      QStringList{root + "files/gross.bin"});
            EXPECT_FALSE(QFile::exists(copyFolder + "doc" + root + "files/gross.bin"));
        }
        EXPECT_FALSE(dialogs.texts().isEmpty());
    }
}

TEST(SyncCopyFullDisk, AFileThatDoesNotFitAmongManyFoldersIsTheOnlyOneMissing)
{
    // The folders are copied by two threads: wherever the file that does not
    // fit is met, the user hears of it once, it alone stays out, and every
    // other file, also those after it in its folder, is in the copy whole.
    const QByteArray savedShare = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
    const auto restore = qScopeGuard([&] {
        savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", savedShare);
        CurrCfg = TCurrConfigRec();
    });
    TSmallDisk disk(1500);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    syncCopyMakeSource(root);
    const auto fileOf = [&](int id) {
        return root + QString("files/ordner%1/").arg(id / 3, 2, 10, QChar(u'0')) + QString("d%1.txt").arg(id);
    };
    const int big = 31;   // the second file of a folder in the middle
    {
        TDatabase source;
        SetParadoxParams(source, root);
        source.Open();
        source.StartTransaction();
        for (int id = 0; id < 60; ++id) {
            syncCopyWriteFile(fileOf(id), id == big ? QByteArray(2000 * 1024, 'g') : QByteArray::number(id));
            source.execute(QString("INSERT INTO DOCUMENT (DOCID, NAME, FILENAME) VALUES (%1, 'Ordner', '%2')")
                               .arg(100 + id)
                               .arg(fileOf(id)));
        }
        source.Commit();
    }
    const QString copyFolder = disk.path() + "/Kopie/";
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    TSyncCopyReport report;
    EXPECT_EQ(syncCopyRun(root, copyFolder, report), 2);   // the missing file and the big one
    EXPECT_FALSE(report.RowsFailed);
    EXPECT_EQ(report.NotWritten, 1);
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'\n').toStdString();
    for (int id = 0; id < 60; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(syncCopyRead(copyFolder + "doc" + fileOf(id)), id == big ? QByteArray("<fehlt>") : QByteArray::number(id));
    }
    TDatabase copy;
    SetParadoxParams(copy, copyFolder);
    copy.Open();
    EXPECT_EQ(syncCopyColumn(copy, QString("SELECT FILENAME FROM DOCUMENT WHERE DOCID = %1").arg(100 + big)),
              QStringList{fileOf(big)});
    // No cut-off copy left behind.
    QDirIterator left(copyFolder, {".qvcopy-*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
}

TEST(SyncCopyKilled, ACopyRunningInAnotherProgramIsNotTouched)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    syncCopyMakeSource(root);
    const QString goOn = root + "weiter";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(SyncCopyChildFolder, root);
    env.insert(SyncCopyChildGoOn, goOn);
    env.insert("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SyncCopyChild.Copies"});
    const auto ended = qScopeGuard([&] {
        syncCopyWriteFile(goOn, "");
        child.waitForFinished(60000);
    });
    // The other program has written its draft and waits before its rename.
    const QString draft = root + "laptop/.Kopie.neu";
    QByteArray output;
    QDeadlineTimer deadline(60000);
    while (!output.contains("Entwurf geschrieben")) {
        ASSERT_FALSE(deadline.hasExpired()) << output.toStdString();
        ASSERT_NE(child.state(), QProcess::NotRunning) << output.toStdString();
        child.waitForReadyRead(50);
        output += child.readAll();
    }
    ASSERT_TRUE(QFile::exists(draft));
    const QByteArray draftBytes = syncCopyRead(draft);

    // A copy into the same folder is refused, and nothing of the other is changed.
    {
        DialogAnswerer dialogs;
        dialogs.setFallback(mrOk);
        TSyncCopyReport report;
        EXPECT_EQ(syncCopyRun(root, root + "laptop/Kopie/", report), 0);
        EXPECT_TRUE(report.RowsFailed);
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().constFirst().startsWith("In das Verzeichnis \"" + root + "laptop/Kopie/\" wird gerade eine "
                                                            "Synchrondatenbank kopiert: "))
            << dialogs.texts().constFirst().toStdString();
    }
    // Nor can the access file be written while the other program writes it.
    EXPECT_THROW(WriteSyncCopyAccessFile(root + "laptop/Kopie.qvp", [](const QString &d) { syncCopyWriteFile(d, "fremd"); }),
                 Exception);
    EXPECT_EQ(syncCopyRead(draft), draftBytes);
    EXPECT_FALSE(QFile::exists(root + "laptop/Kopie.qvp"));

    syncCopyWriteFile(goOn, "");
    ASSERT_TRUE(child.waitForFinished(60000));
    output += child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_TRUE(output.contains("Meldungen: \n")) << output.toStdString();
    syncCopyExpectWhole(root);
    CurrCfg = TCurrConfigRec();
}

// A program killed right after it made the folder's lock file, before it wrote
// its name into it, leaves the file empty: the next copy takes the folder over
// instead of saying for ever that another program copies into it.
TEST(SyncCopyKilled, ALockFileLeftEmptyByAKilledCopyDoesNotBarTheNext)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    syncCopyMakeSource(root);
    QDir().mkpath(root + "laptop/Kopie");
    syncCopyWriteFile(root + "laptop/Kopie/.synccopy.lock", "");
    syncCopyAgainIsWhole(root);
    CurrCfg = TCurrConfigRec();
}
