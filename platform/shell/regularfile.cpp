#include "platform/shell/regularfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

TFileKind fileKind(const QString &fileName)
{
    struct stat st {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return TFileKind::Missing;
    return S_ISREG(st.st_mode) ? TFileKind::Regular : TFileKind::NotRegular;
}

QString fileKindText(const QString &fileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return QStringLiteral("Datei");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("Named Pipe (FIFO)");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("Gerätedatei");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("Socket");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("Verzeichnis");
    return QStringLiteral("Datei");
}

TRegularFile::~TRegularFile() { close(); }

void TRegularFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

TFileKind TRegularFile::open(const QString &fileName)
{
    close();
    if (fileName.isEmpty())
        return TFileKind::Missing;
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return TFileKind::Missing;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return TFileKind::NotRegular;
    }
    // A regular file reads alike with and without the flag; cleared all the
    // same, so that a file system that honours it does not return short.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    m_size = qint64(st.st_size);
    return TFileKind::Regular;
}

bool TRegularFile::read(qint64 maxBytes, QByteArray &out)
{
    out.clear();
    if (m_fd < 0 || maxBytes <= 0)
        return m_fd >= 0;
    // Grown as the bytes arrive: a size asked for is never reserved ahead.
    constexpr qint64 step = 1 << 20;
    while (out.size() < maxBytes) {
        const qint64 want = qMin(step, maxBytes - out.size());
        const qsizetype at = out.size();
        out.resize(at + want);
        ssize_t n;
        do
            n = ::read(m_fd, out.data() + at, size_t(want));
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            out.resize(at);
            return false;
        }
        out.resize(at + n);
        if (n == 0)
            break;
    }
    return true;
}

} // namespace shell
