// Taking watched files over under bad luck, with real programs: a program
// taking files over is killed with SIGKILL at each step of a take-over (its
// claim, the commit of the new document, the rename onto the document's file,
// the removal of the source) and the next start finishes or redoes what it
// began; two programs on one database and one folder take each file once.
// Afterwards each file is either still in the folder with no document, or in
// exactly one document with its bytes; never both (a copy keeps its source).
//
// The programs are this test program again (WatchProgram.Runs) on the folders
// of the test; the database is read back by sqlite3 itself.
#include "watchtakeovertest.h"

// A program of the tests below: watches the folder until every file is a
// document (or nothing happened for a while).
class WatchProgram : public WatchTest
{
protected:
    void SetUp() override
    {
        m_job = qEnvironmentVariable(WatchJobVariable).split(u'|');
        if (m_job.size() < 6)
            GTEST_SKIP() << "runs only as a program of the take-over tests";
        MainWindowTest::SetUp();
        const QString folder = m_job[0];
        useParentFolders(folder, {});
        m_dialogs->setFallback(mrCancel);
    }
    QStringList m_job;
};

TEST_F(WatchProgram, Runs)
{
    start();
    if (m_job.value(6) == WatchAsAUser) {
        // Watching the folder of admin.ini since the window was made, and
        // taking files without the record editor, as admin.ini says.
        ASSERT_TRUE(window().FolderTakeOver().DirWatchRunning());
        ASSERT_EQ(window().FolderTakeOver().DirWatchFolder(), QDir::cleanPath(m_job[1]));
        ASSERT_FALSE(AdminCfg.ShowPropDlg);
        window().activateWindow();
        QApplication::setActiveWindow(&window());
    } else {
        watch(m_job[1], m_job[2].toInt());
    }
    AdminCfg.DefaultFilePath = m_job[0] + QStringLiteral("/ablage/");
    if (!m_job[3].isEmpty())
        qputenv("QV_KILL_AT", m_job[3].toUtf8());
    QFile ready(m_job[0] + QStringLiteral("/ready.") + QString::number(QCoreApplication::applicationPid()));
    EXPECT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    const int all = m_job[4].toInt();
    int last = -1;
    QElapsedTimer quiet, running;
    quiet.start();
    running.start();
    while (quiet.elapsed() < 4000 && running.elapsed() < 150000) {
        QApplication::processEvents();
        QThread::msleep(20);
        const int now = documentCount(m_job[5]);
        // Files waiting in the queue are work to come: while files keep
        // arriving (a copy slowed down by a busy machine) the take-over
        // waits for the interval after the last one, and a file another
        // program holds is asked for again.
        const int waiting = window().FolderTakeOver().DirWatchQueue()->Count();
        if (now != last || waiting > 0) {
            last = now;
            quiet.restart();
        }
        if (now >= all && waiting == 0)
            break;
    }
    std::fprintf(stderr, "Dokumente: %d\n%s\n", last, qPrintable(m_dialogs->texts().join(u'\n')));
    EXPECT_TRUE(stop());
}

// Killed at each step of a take-over, the next start finishes what was
// begun: every file being taken becomes one document with its bytes, and
// nothing the killed program wrote halfway stays behind.
TEST_F(WatchKilled, AKillAtAnyStepOfATakeOverLosesNoFileAndTakesNoneTwice)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    prepare();
    const struct { int operation; const char *killAt; } cases[] = {
        {1, "unlink:/.quarvo/.new-:3"},       // the third claim, just made
        {1, "unlink:DOCUMENT.DB-journal:2"},  // the commit of a new document
        {1, "rename:.qvcopy-:2"},             // the copy gets the document's name
        {1, "unlink:/scan/r"},                // the source goes after the copy
        {0, "rename:.qvcopy-:2"},
        {0, "unlink:DOCUMENT.DB-journal:3"},
    };
    int round = 0, taken = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.killAt);
        SCOPED_TRACE(c.operation);
        QDir(watched()).removeRecursively();
        m_hashes.clear();
        m_prefix = QStringLiteral("r%1f").arg(round);
        makeFiles(6);
        auto killed = startProgram(c.operation, QString::fromLatin1(c.killAt), 6);
        copyInWhenWatching(*killed);
        ASSERT_TRUE(killed->waitForFinished(120000));
        EXPECT_EQ(killed->exitStatus(), QProcess::CrashExit) << "not killed: " << killed->readAll().toStdString();
        const QStringList unfinished = unfinishedClaims();
        EXPECT_FALSE(unfinished.isEmpty()) << "the kill left no take-over to finish";
        // The next start, watching from its start as a user's program does,
        // finishes the claims the killed program left.
        writeWatchSettings(c.operation);
        auto next = startProgram(c.operation, QString(), 6, true);
        ASSERT_TRUE(next->waitForFinished(120000));
        const QByteArray said = next->readAll();
        EXPECT_EQ(next->exitCode(), 0) << said.toStdString();
        checkEachFileOnce(c.operation, false);
        // Each take-over the kill cut off is finished, and no copy it cut
        // off is left behind.
        for (const QString &name : unfinished)
            EXPECT_EQ(watchSqliteQuery(database(), QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME = '%1'").arg(name)),
                      QStringLiteral("1"))
                << qPrintable(name) << " was being taken when the program was killed";
        EXPECT_EQ(cutOffCopies(), QStringList());
        if (::testing::Test::HasFailure())
            std::fprintf(stderr, "%s\n", said.right(3000).constData());
        taken += documentsNow();
        ++round;
    }
    EXPECT_GE(taken, 6) << "the programs took hardly anything";
    EXPECT_EQ(round, 6);
#endif
}

// A program is killed while the files it found still wait for the
// take-over's interval (nothing claimed yet), or it ends before it took
// them: a start does not look for files that came before it, yet the next
// one takes each of them once, since their waiting is on disk.
TEST_F(WatchKilled, FilesWaitingInAKilledProgramsQueueAreTakenByTheNextStart)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    prepare();
    constexpr int files = 5;
    const QString ini = dataFolder() + QStringLiteral("Gemeinsam/admin.ini");
    writeWatchSettings(1);
    m_prefix = QStringLiteral("q");
    makeFiles(files);
    // An interval that does not pass before the kill.
    WriteIniString(ini, QStringLiteral("DirWatch"), QStringLiteral("TimerInterval"), QStringLiteral("600000"));
    auto killed = startProgram(1, QString(), files, true);
    copyInWhenWatching(*killed);
    // Until the program has seen every file (their claims, nobody's yet), at most a few seconds.
    QElapsedTimer seen;
    seen.start();
    while (seen.elapsed() < 5000
           && QDir(watched() + QStringLiteral("/.quarvo")).entryList({QStringLiteral("*.claim")}, QDir::Files | QDir::Hidden).size() < files)
        QThread::msleep(20);
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(30000));
    EXPECT_EQ(documentsNow(), 0) << "taken before the kill: the test shows nothing";

    WriteIniString(ini, QStringLiteral("DirWatch"), QStringLiteral("TimerInterval"), QStringLiteral("100"));
    auto next = startProgram(1, QString(), files, true);
    ASSERT_TRUE(next->waitForFinished(120000));
    const QByteArray said = next->readAll();
    EXPECT_EQ(next->exitCode(), 0) << said.toStdString();
    checkEachFileOnce(1, true);
    // Nothing waits any more.
    EXPECT_EQ(QDir(watched() + QStringLiteral("/.quarvo")).entryList(QDir::Files | QDir::Hidden), QStringList());
#endif
}

// Two programs on one database watch one folder: each file becomes one
// document, and when one program is killed the other finishes its claims.
TEST_F(WatchKilled, TwoProgramsTakeEachFileOnceAlsoWhenOneIsKilled)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    prepare();
    constexpr int files = 2000;
    QDir().mkpath(watched());
    auto first = startProgram(1, QString(), files);
    auto second = startProgram(1, QStringLiteral("unlink:/scan/f:40"), files);
    QTemporaryDir source;
    {
        for (int i = 0; i < files; ++i) {
            QByteArray data = "%PDF-1.4\n" + QByteArray::number(i) + '\n' + QByteArray::number(QRandomGenerator::global()->generate64());
            const QString name = m_prefix + QString::number(i);
            QFile f(source.filePath(name + QStringLiteral(".pdf")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(data);
            m_hashes[name] = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
        }
        for (QProcess *p : {first.get(), second.get()}) {
            const QString ready = m_dir.filePath(QStringLiteral("ready.%1").arg(p->processId()));
            QElapsedTimer t;
            t.start();
            while (!QFile::exists(ready) && t.elapsed() < 60000)
                QThread::msleep(20);
            ASSERT_TRUE(QFile::exists(ready));
        }
        QThread::msleep(200);
        ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cp '%1'/*.pdf '%2'/").arg(source.path(), watched())}), 0);
    }
    ASSERT_TRUE(second->waitForFinished(180000)) << second->readAll().toStdString();
    EXPECT_EQ(second->exitStatus(), QProcess::CrashExit) << second->readAll().toStdString();
    ASSERT_TRUE(first->waitForFinished(180000)) << first->readAll().toStdString();
    EXPECT_EQ(first->exitCode(), 0) << first->readAll().toStdString();
    checkEachFileOnce(1, true);
#endif
}
