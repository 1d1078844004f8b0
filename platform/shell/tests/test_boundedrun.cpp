// Converters run with a time limit and a bound on their output: a program
// that hangs is killed with everything it started, one that talks without end
// is cut off, one that fails leaves no output file.
#include "platform/shell/process.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace shell;

namespace {

bool processGone(pid_t pid)
{
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        if (::kill(pid, 0) != 0)
            return true;
        QThread::msleep(20);
    }
    return false;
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

} // namespace
