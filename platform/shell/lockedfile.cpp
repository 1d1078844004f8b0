#include "platform/shell/lockedfile.h"
#include "platform/runtime/exception.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace shell {

namespace {
[[noreturn]] void raiseNotWritten(const QString &fileName)
{
    throw EInOutError(QStringLiteral("Die Datei \"") + fileName + QStringLiteral("\" kann nicht geschrieben werden."));
}
} // namespace

TLockedFile::TLockedFile(const QString &fileName, Kind kind, bool create) : m_fileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    m_fd = ::open(path.constData(), (create ? O_CREAT : 0) | O_RDWR | O_CLOEXEC, 0666);
    if (m_fd < 0 && !create && errno == EACCES)
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw EInOutError(QStringLiteral("Die Datei \"") + fileName + QStringLiteral("\" kann nicht geöffnet werden: ")
                          + QString::fromLocal8Bit(strerror(errno)));
    while (::flock(m_fd, kind == Exclusive ? LOCK_EX : LOCK_SH) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            throw EInOutError(QStringLiteral("Die Datei \"") + fileName + QStringLiteral("\" kann nicht gesperrt werden."));
        }
    }
}

TLockedFile::~TLockedFile()
{
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

QByteArray TLockedFile::readAll() const
{
    QByteArray data;
    char buf[4096];
    ::lseek(m_fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buf, n);
    }
    return data;
}

void TLockedFile::replaceContent(const QByteArray &data) const
{
    bool ok = ::ftruncate(m_fd, 0) == 0;
    qsizetype written = 0;
    while (ok && written < data.size()) {
        const ssize_t n = ::pwrite(m_fd, data.constData() + written, data.size() - written, written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        written += n > 0 ? n : 0;
    }
    if (!ok)
        raiseNotWritten(m_fileName);
}

void TLockedFile::append(const QByteArray &data) const
{
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0 || ::pwrite(m_fd, data.constData(), data.size(), end) != data.size())
        raiseNotWritten(m_fileName);
}

bool isFileLocked(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // flock locks belong to the open file: this fresh one meets every other,
    // the caller's own included.
    int result;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const bool locked = result != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

} // namespace shell
