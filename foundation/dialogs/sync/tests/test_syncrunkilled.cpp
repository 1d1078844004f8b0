// A synchronisation killed (SIGKILL, a real second program) at each commit of
// either database, then run again: both databases and the files as after one
// whole run, no record or task twice, the engine's check clean.
#include "synccopyfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dialogs/sync/dbmatch.h"
#include "platform/db/session.h"
#include "platform/runtime/paths.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <iostream>

namespace {

const char *const KilledOpenFolder = "QV_SYNC_KILLED_OPEN";
const char *const KilledAccessFile = "QV_SYNC_KILLED_ACCESS";
const char *const KilledCommonFolder = "QV_SYNC_KILLED_COMMON";
const char *const KilledDocDbFile = "QV_SYNC_KILLED_DOCDB";
const char *const KilledDriver = "QV_SYNC_KILLED_DRIVER";

// The second program: one run with the copy's data and the newer file winning.
TEST(SyncRunKilledChild, Runs)
{
    const QString open = qEnvironmentVariable(KilledOpenFolder);
    if (open.isEmpty())
        GTEST_SKIP() << "started by SyncRunKilled";
    AdminCfg = TAdminCfgRec();
    CurrCfg = TCurrConfigRec();
    CurrCfg.CommonFilesPath = qEnvironmentVariable(KilledCommonFolder);
    CurrCfg.DocDbPath = open;
    CurrCfg.DocDbFile = qEnvironmentVariable(KilledDocDbFile);
    AdminCfg.DefaultFilePath = open + "docs/";
    AdminCfg.DefaultDocNumber = "NR-{Doc:DocID}";
    AdminCfg.DefaultFileName = "{Doc:DocID}";
    AdminCfg.DocUpdateEditDate = false;
    CurrentUserName = "Anna";
    const auto like = makeTestDatabase(qEnvironmentVariable(KilledDriver) == "FirebirdServer" ? TTestDriver::FirebirdServer
                                                                                           : TTestDriver::Standard,
                                       ExcludeTrailingPathDelimiter(open));
    TestDModul dm(*like);
    dm->DatabaseAppl.DriverName = like->DriverName;
    dm->DatabaseAppl.Params = like->Params;
    dm->DatabaseDoc.Open();
    dm->SetCachedUpdatesByDriver(dm->DatabaseDoc);
    dm->OpenApplDB();
    dm->DokSQL.Open();
    DialogAnswerer dialogs;
    {
        TFormDbMatch form(*dm);
        form.EditSyncDB->setText(qEnvironmentVariable(KilledAccessFile));
        form.CoBoxData->setCurrentIndex(1);
        form.CoBoxFile->setCurrentIndex(1);
        std::cout << "Start" << std::endl;
        QElapsedTimer took;
        took.start();
        form.BtnExecuteClick(false);
        std::cout << "Dauer: " << took.elapsed() << " ms" << std::endl;
        std::cout << "Fehlgeschlagen: " << form.FailedRecords().size() << std::endl;
    }
    std::cout << "Fragen: " << dialogs.texts().join(" | ").toStdString() << std::endl;
    std::cout << "fertig" << std::endl;
}

} // namespace

bool SyncRunTest::runSyncChild(const QString &killAt, int killAfter, QByteArray &output)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(KilledOpenFolder, folder());
    env.insert(KilledAccessFile, accessFile());
    env.insert(KilledCommonFolder, CurrCfg.CommonFilesPath);
    env.insert(KilledDocDbFile, CurrCfg.DocDbFile);
    env.insert(KilledDriver, QString::fromStdString(testDriverLabel(driver())));
#ifdef QV_KILLPOINT_LIB
    if (!killAt.isEmpty()) {
        env.insert("QV_KILL_AT", killAt);
        env.insert("LD_PRELOAD", QV_KILLPOINT_LIB);
    }
#else
    Q_UNUSED(killAt);
#endif
    return runChildProgram("SyncRunKilledChild.Runs", env, killAfter, output);
}

bool SyncRunTest::runChildProgram(const QString &test, const QProcessEnvironment &env, int killAfter, QByteArray &output)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test});
    output.clear();
    if (killAfter >= 0) {
        QDeadlineTimer started(60000);
        while (!output.contains("Start\n") && child.state() != QProcess::NotRunning && !started.hasExpired()) {
            child.waitForReadyRead(5);
            output += child.readAll();
        }
        QThread::msleep(killAfter);
        child.kill();
    }
    if (!child.waitForFinished(120000))
        ADD_FAILURE() << "the second program did not end";
    output += child.readAll();
    return child.exitStatus() == QProcess::CrashExit;
}

QStringList SyncRunTest::bothSides()
{
    QStringList lines;
    // Names of the two folders as the same text in every round.
    const auto plain = [this](QString text) {
        return text.replace(copyFolder(), QStringLiteral("<Laptop>/")).replace(folder(), QStringLiteral("<offen>/"));
    };
    const auto rows = [&](TDatabase &d, const QString &side, const QString &sql) {
        TSqlResult r = d.execute(sql);
        while (r.next()) {
            QStringList values;
            for (int i = 0; i < r.fieldCount(); ++i)
                values << plain(r.value(i).toString().trimmed());
            lines << side + values.join(u'|');
        }
    };
    TSession session;
    const auto open = makeTestDatabase(driver(), ExcludeTrailingPathDelimiter(folder()), &session);
    TDatabase copy(&session);
    SetParadoxParams(copy, copyFolder());
    open->Open();
    copy.Open();
    // The number follows the key: a key drawn by a killed run is not used again.
    rows(*open, "offen:", "SELECT NAME, USERNAME, CASE WHEN NUMBER = 'NR-' || DOCID THEN 'NR-<DOCID>' ELSE NUMBER END, NOTE, FILENAME "
                          "FROM DOCUMENT ORDER BY NAME");
    rows(*open, "offen-Tätigkeit:", "SELECT D.NAME, T.CREATORNAME, T.TODONAME FROM TODO T LEFT JOIN DOCUMENT D ON D.DOCID = T.DOCID ORDER BY 1, 3");
    rows(copy, "Laptop:", "SELECT NAME, NOTE, FILENAME FROM DOCUMENT ORDER BY NAME");
    rows(copy, "Laptop-Tätigkeit:", "SELECT D.NAME, T.CREATORNAME, T.TODONAME FROM TODO T LEFT JOIN DOCUMENT D ON D.DOCID = T.DOCID ORDER BY 1, 3");
    // Every copy record paired with the open record of its name.
    TSqlResult pairs = copy.execute("SELECT NAME, SYNCDOCID FROM DOCUMENT ORDER BY NAME");
    while (pairs.next()) {
        TSqlResult o = open->execute("SELECT NAME FROM DOCUMENT WHERE DOCID = :ID", {{"ID", pairs.value(1).toQVariant()}});
        lines << "Paar:" + pairs.value(0).toString().trimmed() + "=" + (o.next() ? o.value(0).toString().trimmed() : QString("<keins>"));
    }
    // Files under their names, whole (what a cut-off copy leaves is hidden).
    for (const QString &root : {folder() + "docs", copyDocFolder()}) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext()) {
            const QString f = it.next();
            files << "Datei:" + plain(f) + "=" + QString::fromUtf8(readFile(f));
        }
        files.sort();
        lines << files;
    }
    lines << open->checkIntegrity() << copy.checkIntegrity();
    return lines;
}

namespace {

class SyncRunKilled : public SyncRunTest
{
protected:
    bool runChild(const QString &killAt, QByteArray &output) { return runSyncChild(killAt, -1, output); }
    QStringList state() { return bothSides(); }
};
INSTANTIATE_TEST_SUITE_P(Drivers, SyncRunKilled, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

TEST_P(SyncRunKilled, KilledAtEachCommitThenRunAgainEndsAsOneWholeRun)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    createTables();
    openModule();
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const int idA = postWithFile("Alpha", writeFile(docFolder() + "a.txt", "A", hourAgo));
    const int idB = postWithFile("Beta", writeFile(docFolder() + "b.txt", "B", hourAgo));
    addTask(db(), idA, (*dm)->GetNextId("TODOID"), "Anna", "Anrufen");
    makeSyncCopy();
    {
        auto laptop = openCopy();
        laptop->execute(QStringLiteral("UPDATE DOCUMENT SET NOTE = 'unterwegs' WHERE SYNCDOCID = %1").arg(idA));
        laptop->execute(QStringLiteral("DELETE FROM DOCUMENT WHERE SYNCDOCID = %1").arg(idB));
        for (int i = 0; i < 2; ++i) {
            const QString file = writeFile(copyDocFolder() + QStringLiteral("/laptop/Neu%1.txt").arg(i), "N" + QByteArray::number(i));
            laptop->execute("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME) VALUES (:D, :N, 'Brief', :F)",
                            {{"D", 100 + i}, {"N", QStringLiteral("Neu %1").arg(i)}, {"F", file}});
            addTask(*laptop, 100 + i, 50 + i, "Berta", QStringLiteral("Lesen %1").arg(i));
        }
        writeFile(copyDocFolder() + docFolder() + "a.txt", "A neu", QDateTime::currentDateTime().addSecs(-60));
    }
    dm.reset();
    db().Close();
    // Both folders as they are before the run, put back before every round.
    QTemporaryDir saved;
    const auto copyTree = [](const QString &from, const QString &to) {
        QDir(to).removeRecursively();
        QProcess cp;
        cp.start("cp", {"-a", from, to});
        return cp.waitForFinished(30000) && cp.exitCode() == 0;
    };
    ASSERT_TRUE(copyTree(folder(), saved.path() + "/open"));
    ASSERT_TRUE(copyTree(copyFolder(), saved.path() + "/laptop"));
    const auto restore = [&] {
        ASSERT_TRUE(copyTree(saved.path() + "/open", m_copy.path() + "/open-restore"));
        QDir(folder()).removeRecursively();
        QDir().rename(m_copy.path() + "/open-restore", folder().chopped(1));
        ASSERT_TRUE(copyTree(saved.path() + "/laptop", copyFolder().chopped(1)));
    };

    QByteArray output;
    ASSERT_FALSE(runChild({}, output));
    ASSERT_TRUE(output.contains("Fehlgeschlagen: 0")) << output.toStdString();
    const QStringList whole = state();
    EXPECT_TRUE(whole.contains("Laptop:Beta||<Laptop>/doc<offen>/docs/b.txt")) << whole.join('\n').toStdString();
    EXPECT_TRUE(whole.contains("Datei:<offen>/docs/a.txt=A neu")) << whole.join('\n').toStdString();
    EXPECT_TRUE(whole.contains("offen-Tätigkeit:Neu 1|Berta|Lesen 1")) << whole.join('\n').toStdString();

    int killed = 0;
    for (int n = 1; n < 80; ++n) {
        SCOPED_TRACE(n);
        restore();
        if (!runChild(QStringLiteral("unlink:-journal:%1").arg(n), output))
            break;   // the run has fewer commits
        ++killed;
        ASSERT_FALSE(runChild({}, output)) << output.toStdString();
        EXPECT_TRUE(output.contains("Fehlgeschlagen: 0")) << output.toStdString();
        EXPECT_EQ(state(), whole);
    }
    EXPECT_GT(killed, 10);
#endif
}

} // namespace
