// A lock file held as long as its program runs (see programlock.h).
#include "platform/runtime/programlock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {

// A running program names itself in the file well within this.
constexpr qint64 UnnamedLockLeftOverMs = 1000;
constexpr unsigned long LockRetryMs = 20;

bool lockFileNamesItsProgram(const QLockFile &lock)
{
    qint64 pid = 0;
    QString host, program;
    return lock.getLockInfo(&pid, &host, &program);
}

// How long ago the lock file was last written, -1 when it is gone.
qint64 lockFileAgeMs(const QString &fileName)
{
    const QFileInfo file(fileName);
    if (!file.exists())
        return -1;
    return file.lastModified().msecsTo(QDateTime::currentDateTime());
}

} // namespace

bool TryLockWhileProgramRuns(QLockFile &lock, int timeoutMs)
{
    lock.setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer unnamedFor;   // since this program saw the file without a name
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            return false;
        if (lockFileNamesItsProgram(lock)) {
            unnamedFor.invalidate();
            if (waited.elapsed() >= timeoutMs)
                return false;
        } else if (lockFileAgeMs(lock.fileName()) != -1) {
            if (!unnamedFor.isValid())
                unnamedFor.start();
            if (unnamedFor.elapsed() >= UnnamedLockLeftOverMs
                || lockFileAgeMs(lock.fileName()) >= UnnamedLockLeftOverMs) {
                lock.removeStaleLockFile();
                continue;
            }
        }
        QThread::msleep(LockRetryMs);
    }
}
