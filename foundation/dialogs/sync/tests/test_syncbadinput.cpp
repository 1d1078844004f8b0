// The copy and the run on what a laptop's files and folders can be: names
// with quotes, line breaks or 255 bytes, a stick's file system (vfat), a
// stick pulled out while the run copies, and settings on a write-protected
// share. The run ends with the messages of its dialog or the list of records
// that failed, nothing is lost on either side, and a later run finishes.
// What happens to files does not depend on the open database's engine: these
// tests run on the embedded tables only.
#include "synccopyfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dialogs/sync/dbmatch.h"
#include "foundation/dialogs/sync/synccopy.h"
#include "foundation/dmodul/accessfile.h"
#include "platform/db/session.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <unistd.h>

namespace {

bool badInputRun(const QString &program, const QStringList &arguments, QString *error = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error)
        *error = program + u' ' + arguments.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
    return ok;
}

// A stick's file system: a vfat image on a loop device, mounted in a folder
// of its own; why not, when it cannot be made here.
class TVfatStick
{
public:
    explicit TVfatStick(int megabytes)
    {
        if (::geteuid() != 0) {
            m_reason = QStringLiteral("mounting a vfat image needs root");
            return;
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/loop-control")) && !QFileInfo::exists(QStringLiteral("/dev/loop0"))) {
            m_reason = QStringLiteral("no loop devices on this machine");
            return;
        }
        QFile filesystems(QStringLiteral("/proc/filesystems"));
        if (filesystems.open(QIODevice::ReadOnly) && !filesystems.readAll().contains("\tvfat\n")
            && !badInputRun(QStringLiteral("modprobe"), {QStringLiteral("vfat")})) {
            m_reason = QStringLiteral("the kernel has no vfat file system (not in /proc/filesystems, modprobe vfat failed)");
            return;
        }
        const QString image = m_dir.path() + QStringLiteral("/stick.img");
        m_mount = m_dir.path() + QStringLiteral("/stick");
        QDir().mkpath(m_mount);
        if (!badInputRun(QStringLiteral("mkfs.vfat"), {QStringLiteral("-C"), image, QString::number(megabytes * 1024)}, &m_reason))
            return;
        m_mounted = badInputRun(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("vfat"), QStringLiteral("-o"),
                                                          QStringLiteral("loop"), image, m_mount},
                                &m_reason);
    }
    ~TVfatStick()
    {
        if (m_mounted)
            badInputRun(QStringLiteral("umount"), {QStringLiteral("-l"), m_mount});
    }
    bool ok() const { return m_mounted; }
    QString skipReason() const { return m_reason; }
    QString path() const { return m_mount; }

private:
    QTemporaryDir m_dir;
    QString m_mount;
    QString m_reason;
    bool m_mounted = false;
};

class SyncBadInput : public SyncRunTest
{
protected:
    void SetUp() override
    {
        SyncRunTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            createTables();
            openModule();
        }
    }

    // One run through the dialog; during brings in what happens while it runs
    // (called as its progress moves, until it returns true).
    QList<int> runSync(int dataPriority, int filePriority, const std::function<bool(TFormDbMatch &)> &during = {})
    {
        TFormDbMatch form(**dm);
        form.EditSyncDB->setText(accessFile());
        form.CoBoxData->setCurrentIndex(dataPriority);
        form.CoBoxFile->setCurrentIndex(filePriority);
        form.CBBackupFile->setChecked(true);
        form.CBLogFile->setChecked(true);
        QTimer watch;
        if (during) {
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (during(form))
                    watch.stop();
            });
            watch.start(0);
        }
        form.BtnExecuteClick(false);
        m_lastLog = QString::fromUtf8(readFile(form.LogFileName()));
        return form.FailedRecords();
    }
    QStringList changeLines() const { return syncChangeLines(m_lastLog); }
    // The copy's file of an open-side file.
    QString onLaptop(const QString &file) const { return copyDocFolder() + file; }

    QString m_lastLog;
};

INSTANTIATE_TEST_SUITE_P(Drivers, SyncBadInput, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

TEST_P(SyncBadInput, NamesWithQuotesLineBreaksAnd255BytesComeAcrossBothWays)
{
    DialogAnswerer dialogs;
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const QString names[] = {
        QStringLiteral("Angebot \"Mai\".txt"),
        QStringLiteral("O'Brien.txt"),
        QStringLiteral("Zeile 1\nZeile 2.txt"),
        // 255 bytes of UTF-8 (the most a name may have): no room for a backup's name.
        QString(125, QChar(0x00FC)) + QStringLiteral("a.txt"),
        QString(121, QChar(0x00E4)) + QString(9, u'L') + QStringLiteral(".txt"),
    };
    QList<int> ids;
    for (const QString &name : names)
        ids << postWithFile(name.left(20), writeFile(docFolder() + name, name.toUtf8(), hourAgo));
    makeSyncCopy();
    for (const QString &name : names)
        EXPECT_EQ(readFile(onLaptop(docFolder() + name)), name.toUtf8()) << name.toStdString();
    EXPECT_EQ(copyColumn("SELECT FILENAME FROM DOCUMENT ORDER BY DOCID").value(0).toString(), onLaptop(docFolder() + names[0]));

    // The laptop edits every file and adds a document whose file has all of it in its name.
    const QDateTime minuteAgo = QDateTime::currentDateTime().addSecs(-60);
    for (const QString &name : names)
        writeFile(onLaptop(docFolder() + name), "unterwegs " + name.toUtf8(), minuteAgo);
    const QString strange = QStringLiteral("Neu \"x\"\n'y'.txt");
    {
        auto laptop = openCopy();
        laptop->execute("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME) VALUES (100, 'Neu', 'Brief', :F)",
                        {{"F", writeFile(copyDocFolder() + "/laptop/" + strange, "neu")}});
    }
    // The backup of the 255-byte names cannot be made (the file error is
    // shown): asked whether to replace the file anyway, No keeps it.
    dialogs.setFallback(mrNo);
    EXPECT_EQ(runSync(0, 1), QList<int>()) << m_lastLog.toStdString();
    const int messages = int(dialogs.texts().size());
    EXPECT_EQ(dialogs.texts().filter("Sicherungskopie von ").size(), 2) << dialogs.texts().join(" | ").toStdString();
    for (int i : {3, 4}) {
        SCOPED_TRACE(i);
        const QString dest = docFolder() + names[i];
        EXPECT_TRUE(dialogs.texts().contains("Sicherungskopie von " + dest + " konnte nicht erstellt werden. \rSoll die Datei trotzdem durch "
                                             + onLaptop(dest) + " ersetzt werden?"))
            << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(readFile(dest), names[i].toUtf8());
        EXPECT_EQ(readFile(onLaptop(dest)), "unterwegs " + names[i].toUtf8());
    }
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE(i);
        const QString dest = docFolder() + names[i];
        EXPECT_EQ(readFile(dest), "unterwegs " + names[i].toUtf8());
        EXPECT_EQ(readFile(ChangeFileExt(dest, QString()) + "_Copy.txt"), names[i].toUtf8());
    }
    // The new document's file in its type's folder under its own name.
    const int idNew = ids.constLast() + 1;
    EXPECT_EQ(documentValue(idNew, "FILENAME"), docFolder() + strange);
    EXPECT_EQ(readFile(docFolder() + strange), "neu");
    EXPECT_EQ(copyColumn("SELECT SYNCDOCID FROM DOCUMENT WHERE DOCID = 100"), (QVariantList{QString::number(idNew)}));

    // With backups off the long names come across too; then nothing is left to do.
    {
        TFormDbMatch form(**dm);
        form.EditSyncDB->setText(accessFile());
        form.CoBoxData->setCurrentIndex(0);
        form.CoBoxFile->setCurrentIndex(1);
        form.CBBackupFile->setChecked(false);
        form.BtnExecuteClick(false);
        EXPECT_EQ(form.FailedRecords(), QList<int>());
    }
    for (int i : {3, 4})
        EXPECT_EQ(readFile(docFolder() + names[i]), "unterwegs " + names[i].toUtf8());
    EXPECT_EQ(runSync(0, 1), QList<int>());
    EXPECT_EQ(changeLines(), QStringList());
    EXPECT_EQ(int(dialogs.texts().size()), messages) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(SyncBadInput, AVfatStickTakesTheCopyAndBringsItBack)
{
    TVfatStick stick(16);
    if (!stick.ok())
        GTEST_SKIP() << qPrintable(stick.skipReason());
    CopyRoot = stick.path();
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // Names the stick folds into one, a name it refuses, a long one.
    const QString names[] = {QStringLiteral("Plan.DWG"), QStringLiteral("plan.dwg"), QStringLiteral("Angebot \"Mai\".txt"),
                             QString(200, u'L') + QStringLiteral(".txt")};
    QList<int> ids;
    for (const QString &name : names)
        ids << postWithFile(name.left(20), writeFile(docFolder() + name, name.toUtf8(), hourAgo));

    QDir().mkpath(copyFolder());
    TDatabase copy(m_copySession.get());
    SetParadoxParams(copy, copyFolder());
    copy.Open();
    TSyncCopyOptions options;
    options.WriteAccessFile = [&] {
        WriteSyncCopyAccessFile(accessFile(), [&](const QString &draft) {
            (*dm)->WriteAccessFile(draft, "Laptop", &copy, nullptr);
            WriteSyncSourceToAccessFile(draft, CurrCfg.DocDbFile);
        });
        return true;
    };
    TSyncCopyReport report;
    EXPECT_EQ(CreateSyncDatabase(**dm, copy, copyFolder(), accessFile(), options, &report), 1);
    copy.Close();
    EXPECT_EQ(report.NotWritten, 1);
    EXPECT_FALSE(report.RowsFailed);
    ASSERT_TRUE(QFile::exists(accessFile()));
    const QString folded = onLaptop(docFolder() + "plan1.dwg");
    EXPECT_EQ(copyColumn("SELECT FILENAME FROM DOCUMENT ORDER BY DOCID"),
              (QVariantList{onLaptop(docFolder() + names[0]), folded, docFolder() + names[2], onLaptop(docFolder() + names[3])}));
    EXPECT_EQ(readFile(onLaptop(docFolder() + names[0])), names[0].toUtf8());
    EXPECT_EQ(readFile(folded), names[1].toUtf8());
    EXPECT_EQ(readFile(onLaptop(docFolder() + names[3])), names[3].toUtf8());
    const int messagesOfTheCopy = int(dialogs.texts().size());
    EXPECT_GE(messagesOfTheCopy, 1);

    // Worked on elsewhere: a record changed, both folded files edited.
    {
        auto laptop = openCopy();
        laptop->execute(QStringLiteral("UPDATE DOCUMENT SET NAME = 'Plan neu' WHERE SYNCDOCID = %1").arg(ids[0]));
    }
    const QDateTime minuteAgo = QDateTime::currentDateTime().addSecs(-60);
    writeFile(onLaptop(docFolder() + names[0]), "gross unterwegs", minuteAgo);
    writeFile(folded, "klein unterwegs", minuteAgo);
    EXPECT_EQ(runSync(1, 1), QList<int>()) << m_lastLog.toStdString();
    EXPECT_EQ(documentValue(ids[0], "NAME"), "Plan neu");
    EXPECT_EQ(readFile(docFolder() + names[0]), "gross unterwegs");
    EXPECT_EQ(readFile(docFolder() + names[1]), "klein unterwegs");
    // Each file keeps its own name here and its own (numbered) name on the stick.
    EXPECT_EQ(readFile(folded), "klein unterwegs");
    EXPECT_EQ(runSync(1, 1), QList<int>());
    EXPECT_EQ(changeLines(), QStringList());
    EXPECT_EQ(int(dialogs.texts().size()), messagesOfTheCopy) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(SyncBadInput, AStickPulledOutWhileTheRunCopiesLosesNothingAndTheNextRunFinishes)
{
    TSmallDisk disk(8192);
    if (!disk.ok())
        GTEST_SKIP() << qPrintable(disk.skipReason());
    // The stick's folder is the tmpfs bound to another place: pulling it out
    // unmounts that place (lazily, as the files are open) and leaves a file
    // where the folder was, while the tmpfs itself keeps what was written.
    const QString stick = m_copy.path() + "/stick";
    QDir().mkpath(stick);
    QString error;
    ASSERT_TRUE(badInputRun("mount", {"--bind", disk.path(), stick}, &error)) << qPrintable(error);
    bool pulled = false;
    const auto pull = [&] {
        pulled = badInputRun("umount", {"-l", stick}, &error) && QDir().rmdir(stick);
        QFile gone(stick);
        pulled = pulled && gone.open(QIODevice::WriteOnly);
    };
    const auto putBack = [&] {
        QFile::remove(stick);
        QDir().mkpath(stick);
        return badInputRun("mount", {"--bind", disk.path(), stick}, &error);
    };
    const auto unmountAtEnd = qScopeGuard([&] {
        if (!pulled)
            badInputRun("umount", {"-l", stick});
    });
    CopyRoot = stick;
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    QList<int> ids;
    for (int i = 0; i < 6; ++i)
        ids << postWithFile(QStringLiteral("Akte %1").arg(i),
                            writeFile(docFolder() + QStringLiteral("akte%1.txt").arg(i), "alt" + QByteArray(50000, 'a'), hourAgo));
    makeSyncCopy();
    // On the laptop every file edited, and two new documents with files.
    const QDateTime minuteAgo = QDateTime::currentDateTime().addSecs(-60);
    for (int i = 0; i < 6; ++i)
        writeFile(onLaptop(docFolder() + QStringLiteral("akte%1.txt").arg(i)), "neu" + QByteArray(50000, 'n'), minuteAgo);
    {
        auto laptop = openCopy();
        for (int i = 0; i < 2; ++i)
            laptop->execute("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME) VALUES (:D, :N, 'Brief', :F)",
                            {{"D", 100 + i},
                             {"N", QStringLiteral("Unterwegs %1").arg(i)},
                             {"F", writeFile(copyDocFolder() + QStringLiteral("/laptop/u%1.txt").arg(i), "u" + QByteArray::number(i))}});
    }
    // Pulled out once the run is past its first records.
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    const QList<int> failed = runSync(1, 1, [&](TFormDbMatch &form) {
        if (form.ProgressBar->value() < 4)
            return false;
        pull();
        return true;
    });
    ASSERT_TRUE(pulled) << qPrintable(error);
    // The dialog's messages: the records that failed, or the run's end.
    ASSERT_FALSE(dialogs.texts().isEmpty()) << m_lastLog.toStdString();
    const QString said = dialogs.texts().join(" | ");
    EXPECT_TRUE(said.contains("Folgende Datensätze konnten nicht (vollständig) synchronisiert werden:")
                || said.contains("Funktion wird beendet."))
        << said.toStdString();
    // Here: every record, every file whole (old or new).
    EXPECT_EQ(column("SELECT COUNT(*) FROM DOCUMENT WHERE NAME LIKE 'Akte %'").value(0).toInt(), 6);
    for (int i = 0; i < 6; ++i) {
        const QByteArray content = readFile(docFolder() + QStringLiteral("akte%1.txt").arg(i));
        EXPECT_TRUE(content == "alt" + QByteArray(50000, 'a') || content == "neu" + QByteArray(50000, 'n')) << i;
    }
    EXPECT_LE(column("SELECT COUNT(*) FROM DOCUMENT WHERE NAME LIKE 'Unterwegs %'").value(0).toInt(), 2);
    EXPECT_EQ(db().checkIntegrity(), QStringList());

    // Put back: the laptop's side as it was left, and the next run finishes.
    ASSERT_TRUE(putBack()) << qPrintable(error);
    pulled = false;
    EXPECT_EQ(openCopy()->checkIntegrity(), QStringList());
    EXPECT_EQ(runSync(1, 1), QList<int>()) << m_lastLog.toStdString();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(readFile(docFolder() + QStringLiteral("akte%1.txt").arg(i)), "neu" + QByteArray(50000, 'n')) << i;
    EXPECT_EQ(column("SELECT COUNT(*) FROM DOCUMENT WHERE NAME LIKE 'Unterwegs %'").value(0).toInt(), 2);
    EXPECT_EQ(copyColumn("SELECT COUNT(*) FROM DOCUMENT WHERE SYNCDOCID > 0"), QVariantList{"8"});
    EXPECT_EQ(runSync(1, 1), QList<int>());
    EXPECT_EQ(changeLines(), QStringList());
    Q_UNUSED(failed);
}

TEST_P(SyncBadInput, AWriteProtectedShareOfSettingsAndLogsStopsNothing)
{
    // admin.ini and the log folder on a share the user may not write, as
    // where the administrator keeps them read-only for everybody.
    TSmallDisk share(1024);
    if (!share.ok())
        GTEST_SKIP() << qPrintable(share.skipReason());
    CurrCfg.CommonFilesPath = share.path() + u'/';
    const QByteArray settings = "[Synchronize]\nDataPriority=1\nFilePriority=1\nLogFile=1\n";
    writeFile(CurrCfg.CommonFilesPath + "admin.ini", settings);
    ASSERT_TRUE(share.setReadOnly());
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const int id = postWithFile("Alpha", writeFile(docFolder() + "a.txt", "A", hourAgo));
    makeSyncCopy();
    openCopy()->execute(QStringLiteral("UPDATE DOCUMENT SET NAME = 'Alpha neu' WHERE SYNCDOCID = %1").arg(id));
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    {
        TFormDbMatch form(**dm);
        EXPECT_EQ(form.CoBoxData->currentIndex(), 1);
        EXPECT_TRUE(form.CBLogFile->isChecked());
        form.EditSyncDB->setText(accessFile());
        form.CBBackupFile->setChecked(false);   // changed, not to be saved
        form.BtnExecuteClick(false);
        EXPECT_EQ(form.FailedRecords(), QList<int>());
    }
    EXPECT_EQ(documentValue(id, "NAME"), "Alpha neu");
    EXPECT_EQ(readFile(CurrCfg.CommonFilesPath + "admin.ini"), settings);
    EXPECT_FALSE(QFileInfo::exists(CurrCfg.CommonFilesPath + "Logs"));
    EXPECT_LE(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
}

} // namespace
