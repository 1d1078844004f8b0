// A lock file held while its program runs: a file a killed program left
// without its name is taken over, a running holder's never.
#include "platform/runtime/programlock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &name, const QByteArray &bytes, qint64 ageMs)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    if (ageMs > 0) {
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs), QFileDevice::FileModificationTime));
    }
}

} // namespace

TEST(ProgramLock, AFileLeftWithoutItsProgramsNameIsTakenOverAfterASecond)
{
    // What a program killed between making the lock file and writing its name
    // leaves: an empty file.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        qint64 ageMs;
        qint64 minWaitMs, maxWaitMs;
    } cases[] = {
        {"empty, left a minute ago", {}, 60000, 0, 500},
        {"empty, just made", {}, 0, 900, 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString name = dir.filePath("copy.lock");
        writeFile(name, c.bytes, c.ageMs);
        QLockFile lock(name);
        QElapsedTimer took;
        took.start();
        ASSERT_TRUE(TryLockWhileProgramRuns(lock, 0));
        EXPECT_GE(took.elapsed(), c.minWaitMs);
        EXPECT_LE(took.elapsed(), c.maxWaitMs);
        // The file now names this program.
        qint64 pid = 0;
        QString host, program;
        EXPECT_TRUE(lock.getLockInfo(&pid, &host, &program));
        EXPECT_EQ(pid, QCoreApplication::applicationPid());
    }
}

TEST(ProgramLock, ARunningHoldersLockIsNeverTaken)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("copy.lock");
    QLockFile holder(name);
    ASSERT_TRUE(TryLockWhileProgramRuns(holder, 0));
    // Also when its file is old: a copy may run for hours.
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    for (const int timeoutMs : {0, 300}) {
        SCOPED_TRACE(timeoutMs);
        QLockFile other(name);
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(TryLockWhileProgramRuns(other, timeoutMs));
        EXPECT_EQ(other.error(), QLockFile::LockFailedError);
        EXPECT_GE(took.elapsed(), timeoutMs);
        EXPECT_LT(took.elapsed(), timeoutMs + 2000);
    }
    EXPECT_TRUE(holder.isLocked());
    EXPECT_TRUE(QFile::exists(name));
    // Once the holder lets go, the next one takes it at once.
    holder.unlock();
    QLockFile next(name);
    EXPECT_TRUE(TryLockWhileProgramRuns(next, 0));
}
