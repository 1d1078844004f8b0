#include "platform/shell/smallfile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

int openRetrying(const char *path, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

TExclusiveCreate createFileExclusively(const QString &fileName, int *error)
{
    if (fileName.isEmpty()) {
        if (error)
            *error = ENOENT;
        return TExclusiveCreate::Failed;
    }
    // O_EXCL with O_CREAT never follows a symbolic link: a dangling link counts
    // as an existing entry, so nothing is ever made at the link's target.
    const int fd = openRetrying(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        const int e = errno;
        if (error)
            *error = e;
        return e == EEXIST ? TExclusiveCreate::Exists : TExclusiveCreate::Failed;
    }
    ::close(fd);   // an empty file: nothing was written that a close could lose
    if (error)
        *error = 0;
    return TExclusiveCreate::Created;
}

TRewrittenFile::~TRewrittenFile()
{
    close();
}

bool TRewrittenFile::open(const QString &fileName)
{
    close();
    const int fd = openRetrying(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_fileName = fileName;
    m_size = 0;
    return true;
}

bool TRewrittenFile::rewrite(const QByteArray &data)
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    const char *p = data.constData();
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(m_fd, p + done, size_t(data.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_size = std::max(m_size, done);   // what is there now, for the next cut
            return false;
        }
        done += n;
    }
    if (m_size > data.size()) {
        int r;
        do
            r = ::ftruncate(m_fd, off_t(data.size()));
        while (r != 0 && errno == EINTR);
        if (r != 0)
            return false;
    }
    m_size = data.size();
    return true;
}

bool TRewrittenFile::stillNamed() const
{
    struct stat st;
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink > 0;
}

void TRewrittenFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_fileName.clear();
    m_size = 0;
}

} // namespace shell
