// Converters run with a time limit and a bound on their output: a program
// that hangs is killed with everything it started, one that talks without end
// is cut off, one that fails leaves no output file.
#include "platform/shell/process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <csignal>
#include <thread>
#include <gtest/gtest.h>

using namespace shell;

namespace {

// Gone or a zombie nobody has reaped yet: it runs no more.
bool processGone(pid_t pid)
{
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        if (::kill(pid, 0) != 0)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close > 0 && line.mid(close + 2, 1) == "Z")
                return true;
        }
        QThread::msleep(20);
    }
    return false;
}

constexpr char orphanChildVariable[] = "QV_TEST_CONVERTER_PID_FILE";

pid_t readPid(const QString &fileName)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile f(fileName);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            if (text.endsWith('\n'))
                return pid_t(text.trimmed().toInt());
        }
        QThread::msleep(20);
    }
    return 0;
}

TEST(BoundedRun, EndsAndOutputs)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    struct Case
    {
        const char *script;
        qint64 maxBytes;
        BoundedRunResult result;
        qint64 size;   // -1: no output file
    };
    const Case cases[] = {
        {"printf 'Hallo Welt'", 1000, BoundedRunResult::Finished, 10},
        {"printf 'Hallo'; exit 3", 1000, BoundedRunResult::Failed, -1},
        {"kill -9 $$", 1000, BoundedRunResult::Failed, -1},
        {"yes Zeile", 1000, BoundedRunResult::Finished, 1000},
        {"printf 'genau'", 5, BoundedRunResult::Finished, 5},
        {"true", 1000, BoundedRunResult::Finished, 0},
    };
    for (const Case &c : cases) {
        QFile::remove(out);
        EXPECT_EQ(runBounded(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromUtf8(c.script)}, out, 20000, c.maxBytes),
                  c.result)
            << c.script;
        EXPECT_EQ(QFileInfo::exists(out) ? QFileInfo(out).size() : -1, c.size) << c.script;
    }
    EXPECT_EQ(runBounded(QStringLiteral("qv-no-such-converter"), {}, out, 1000, 1000), BoundedRunResult::NotStarted);
    EXPECT_EQ(runBounded(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("true")},
                         dir.filePath("missing/folder/out.txt"), 1000, 1000),
              BoundedRunResult::NotStarted);
}

// A converter that hangs is stopped at its time limit together with the
// helper it started, which would otherwise live on.
TEST(BoundedRun, AHangingConverterIsKilledWithItsGroup)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    const QString pidFile = dir.filePath("helper.pid");
    QElapsedTimer t;
    t.start();
    const auto result = runBounded(QStringLiteral("sh"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("sleep 60 & echo $! > '%1'; printf teil; sleep 60").arg(pidFile)},
                                   out, 500, 1000);
    EXPECT_EQ(result, BoundedRunResult::TimedOut);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_FALSE(QFileInfo::exists(out));
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t helper = pid_t(f.readAll().trimmed().toInt());
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(processGone(helper));
}

// A converter may take no more memory than it is given: one that wants more
// fails (a PDF that makes pdftotext grow to hundreds of megabytes is not
// converted, rather than the machine starved); within the limit it runs.
TEST(BoundedRun, TheMemoryLimitStopsAConverterThatGrows)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    // 300 MB touched, then a line: needs the memory it asks for.
    const QStringList grow{QStringLiteral("-c"),
                           QStringLiteral("import sys; b = bytearray(300 << 20); b[::4096] = b'x' * len(b[::4096]); print('fertig')")};
    struct Case
    {
        qint64 limit;
        BoundedRunResult result;
    } const cases[] = {
        {qint64(128) << 20, BoundedRunResult::Failed},
        {qint64(1024) << 20, BoundedRunResult::Finished},
        {0, BoundedRunResult::Finished},   // no limit
    };
    // The time limit is not what is tested here: it is wide enough for a
    // machine busy with many tests at once (each run touches 300 MB).
    for (const Case &c : cases) {
        EXPECT_EQ(runBounded(QStringLiteral("python3"), grow, out, 180000, 1000, c.limit), c.result) << c.limit;
        EXPECT_EQ(QFileInfo::exists(out), c.result == BoundedRunResult::Finished) << c.limit;
    }
}

// A cancel from another thread stops the converter under way at once, with
// its group, and leaves no output.
TEST(BoundedRun, ACancelStopsTheConverter)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    std::atomic<bool> cancel{false};
    QElapsedTimer t;
    t.start();
    BoundedRunResult result = BoundedRunResult::Finished;
    std::thread worker([&] {
        const BoundedRunCancel watch(cancel);
        result = runBounded(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf teil; sleep 60")}, out,
                            30000, 1000);
    });
    QThread::msleep(300);
    cancel = true;
    worker.join();
    EXPECT_EQ(result, BoundedRunResult::Cancelled);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_FALSE(QFileInfo::exists(out));
    // A cancel given before the start starts nothing; outside the watch's
    // thread nothing is cancelled.
    {
        const BoundedRunCancel watch(cancel);
        EXPECT_EQ(runBounded(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("true")}, out, 1000, 1000),
                  BoundedRunResult::Cancelled);
    }
    EXPECT_EQ(runBounded(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("true")}, out, 1000, 1000),
              BoundedRunResult::Finished);
}

// Run as a second program: starts a converter that would run ten minutes and
// waits in it until the test kills this program.
TEST(BoundedRunChild, StartsALongConverter)
{
    const QString pidFile = qEnvironmentVariable(orphanChildVariable);
    if (pidFile.isEmpty())
        GTEST_SKIP() << "only as the second program of BoundedRun tests";
    QTemporaryDir dir;
    runBounded(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$ > '%1'; exec sleep 600").arg(pidFile)},
               dir.filePath("out.txt"), 600000, 1000);
}

// A converter ends with the program that started it: killed with SIGKILL, the
// program cannot stop it itself, and a pdftotext left on a hostile file would
// run on with parent 1.
TEST(BoundedRun, TheConverterEndsWithItsProgram)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("converter.pid");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(orphanChildVariable), pidFile);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BoundedRunChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    const pid_t converter = readPid(pidFile);
    ASSERT_GT(converter, 0);
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    const bool gone = processGone(converter);
    if (!gone)
        ::kill(converter, SIGKILL);
    EXPECT_TRUE(gone) << "the converter outlived its program";
}

// Its processor time is bounded with its wall time, for the converter and
// what it starts (here cat, started by the shell).
TEST(BoundedRun, TheConverterHasAProcessorTimeLimit)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("limits.txt");
    ASSERT_EQ(runBounded(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat /proc/self/limits")}, out, 5000, 100000),
              BoundedRunResult::Finished);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray cpu;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Max cpu time"))
            cpu = line.simplified();
    EXPECT_EQ(cpu, "Max cpu time 6 7 seconds");
}

} // namespace
