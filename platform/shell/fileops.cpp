#include <algorithm>
#include "platform/shell/fileops.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/regularfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace shell {

namespace {

thread_local int t_lastError = feNone;
thread_local int t_lastErrno = 0;

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

QString parentFolder(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return p.left(slash);
}

// Makes a new name in a folder durable (the folder's entry, not only the file).
void syncFolderOf(const QByteArray &path)
{
    SyncFolderOf(QFile::decodeName(path));
}

bool failWith(int err, const QString &path)
{
    setLastFileError(err, path);
    return false;
}

// A copy's temporary file, locked while the copy runs (until the file has its
// name), so that removing what killed copies left spares the running ones.
// The lock belongs to the open file description: a second descriptor of it
// keeps the lock when the writing one is closed.
class TCopyTemporary
{
public:
    // Creates a new temporary file in folder, locked and still under its name
    // (a cleanup may remove it between its creation and the lock).
    bool create(const QString &folder)
    {
        const QByteArray tmpl = nativePath(folder) + "/.qvcopy-XXXXXX";
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name.assign(tmpl.begin(), tmpl.end());
            m_name.push_back('\0');
            m_fd = ::mkostemp(m_name.data(), O_CLOEXEC);
            if (m_fd < 0)
                return false;
            // A file system without locks keeps every temporary file from removal.
            if (::flock(m_fd, LOCK_EX) != 0)
                return true;
            struct stat opened, named;
            if (::fstat(m_fd, &opened) == 0 && ::stat(m_name.data(), &named) == 0 && opened.st_dev == named.st_dev
                && opened.st_ino == named.st_ino) {
                m_lock = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
                return true;
            }
            ::close(m_fd);
            m_fd = -1;
        }
        errno = EEXIST;
        return false;
    }
    ~TCopyTemporary()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_lock >= 0)
            ::close(m_lock);
    }
    TCopyTemporary() = default;
    TCopyTemporary(const TCopyTemporary &) = delete;
    TCopyTemporary &operator=(const TCopyTemporary &) = delete;

    int descriptor() const { return m_fd; }
    const char *name() const { return m_name.data(); }
    // Closes the writing descriptor (the lock stays): false with errno set
    // when the last written bytes could not be stored.
    bool closeWriting()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

private:
    std::vector<char> m_name;
    int m_fd = -1;
    int m_lock = -1;
};

// Removes a copy's temporary file unless a running copy holds it.
bool removeAbandonedCopy(const QString &name)
{
    const QByteArray native = nativePath(name);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(native.constData()) == 0;
    ::close(fd);
    return removed;
}

// Keeps the running byte count across the files of one operation.
struct Progress
{
    const ProgressFn &fn;
    qint64 total = 0;
    qint64 done = 0;
    bool step(qint64 bytes)
    {
        done += bytes;
        return !fn || fn(done, total);
    }
};

// durable: the copy and its folder entry are on the disk when this returns;
// otherwise the caller syncs the file system once after many copies.
bool copyOne(const QString &source, const QString &dest, bool overwrite, Progress &progress, bool durable = true)
{
    const QByteArray dst = nativePath(dest);
    // Only a regular file is copied: a FIFO would block the open until a
    // writer comes, a device (a link to /dev/zero) would never end.
    TRegularFile input;
    switch (input.open(source)) {
    case TFileKind::Missing: return failWith(errno, source);
    case TFileKind::NotRegular: return failWith(QFileInfo(source).isDir() ? EISDIR : EPERM, source);
    case TFileKind::Regular: break;
    }
    const int in = input.descriptor();
    struct stat sst;
    if (::fstat(in, &sst) != 0)
        return failWith(errno, source);
    struct stat dstSt;
    if (::stat(dst.constData(), &dstSt) == 0) {
        if (dstSt.st_dev == sst.st_dev && dstSt.st_ino == sst.st_ino)
            return failWith(EEXIST, dest);   // onto itself: would destroy the file
        if (!overwrite || S_ISDIR(dstSt.st_mode))
            return failWith(EEXIST, dest);
    }

    // Write under a temporary name in the destination folder, then rename.
    TCopyTemporary temporary;
    if (!temporary.create(parentFolder(dest)))
        return failWith(errno, dest);
    const int out = temporary.descriptor();
    const char *const tmpName = temporary.name();
    int err = 0;
    bool cancelled = false;
    // The kernel copies between the two files by itself (no bytes through
    // this program, one call for a small file); file systems that cannot
    // take it that way are read and written.
    bool kernelCopy = true;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 20, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF) {
                kernelCopy = false;   // both offsets stand after what was copied: read on from there
                break;
            }
            err = errno;
            break;
        }
        if (n == 0)
            break;
        if (!progress.step(n)) {
            cancelled = true;
            break;
        }
    }
    // A buffer as large as the file (at most 1 MB): small files are many.
    std::vector<char> buf(kernelCopy ? 0 : size_t(std::clamp<qint64>(qint64(sst.st_size) + 1, 4096, 1 << 20)));
    while (!kernelCopy && !err && !cancelled) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (n == 0)
            break;
        ssize_t off = 0;
        while (off < n) {
            const ssize_t w = ::write(out, buf.data() + off, size_t(n - off));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            off += w;
        }
        if (err)
            break;
        if (!progress.step(n)) {
            cancelled = true;
            break;
        }
    }
    input.close();
    if (!err && !cancelled) {
        ::fchmod(out, sst.st_mode & 07777);
        struct timespec times[2] = {sst.st_atim, sst.st_mtim};
        ::futimens(out, times);
    }
    // The copy is on the disk before its name appears: a move removes the
    // source next, and a power cut must not leave an empty file behind.
    if (!err && !cancelled && durable && ::fsync(out) != 0)
        err = errno;
    if (!temporary.closeWriting() && !err)
        err = errno;
    if (!err && !cancelled && !overwrite) {
        // link() refuses an existing name, so a file that appeared meanwhile
        // survives; file systems without hard links (FAT, some network shares)
        // take a no-replace rename instead, or a rename after a last test.
        if (::link(tmpName, dst.constData()) == 0) {
            ::unlink(tmpName);
        } else if (errno == EEXIST) {
            err = EEXIST;
        } else if (::renameat2(AT_FDCWD, tmpName, AT_FDCWD, dst.constData(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST)
                err = EEXIST;
            else if (::access(dst.constData(), F_OK) == 0)
                err = EEXIST;
            else if (::rename(tmpName, dst.constData()) != 0)
                err = errno;
        }
    } else if (!err && !cancelled) {
        if (::rename(tmpName, dst.constData()) != 0)
            err = errno;
    }
    if (!err && !cancelled && durable)
        syncFolderOf(dst);
    if (err || cancelled) {
        ::unlink(tmpName);
        if (cancelled) {
            t_lastError = feCancelled;
            t_lastErrno = ECANCELED;
            return false;
        }
        return failWith(err, dest);
    }
    return true;
}

bool copyTree(const QString &source, const QString &dest, bool overwrite, Progress &progress)
{
    if (!makePath(dest))
        return false;
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries) {
        const QString target = dest + QLatin1Char('/') + fi.fileName();
        const bool ok = fi.isDir() && !fi.isSymLink()
                            ? copyTree(fi.filePath(), target, overwrite, progress)
                            : copyOne(fi.filePath(), target, overwrite, progress);
        if (!ok)
            return false;
    }
    return true;
}

bool removeTree(const QString &path)
{
    QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink())
        return QDir(path).removeRecursively();
    return ::unlink(nativePath(path).constData()) == 0;
}

} // namespace

int lastFileError() { return t_lastError; }
int lastFileErrno() { return t_lastErrno; }

void clearLastFileError()
{
    t_lastError = feNone;
    t_lastErrno = 0;
}

void setLastFileError(int err, const QString &path)
{
    t_lastErrno = err;
    switch (err) {
    case 0: t_lastError = feNone; break;
    case ENOENT:
    case ENOTDIR:
        t_lastError = feFileNotFound;
        if (err == ENOTDIR || (!path.isEmpty() && !QFileInfo(parentFolder(path)).isDir()))
            t_lastError = fePathNotFound;
        break;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        t_lastError = feAccessDenied; break;
    case EROFS: t_lastError = feWriteProtected; break;
    case EEXIST:
    case ENOTEMPTY:
        t_lastError = feFileExists; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        t_lastError = feDiskFull; break;
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
        t_lastError = feInvalidName; break;
    case ENOMEDIUM: t_lastError = feNoMedium; break;
    case ECANCELED: t_lastError = feCancelled; break;
    default: t_lastError = 0; break;   // unmapped: callers show lastFileErrno()
    }
}

bool makePath(const QString &folder)
{
    clearLastFileError();
    if (folder.isEmpty())
        return true;
    if (QFileInfo(folder).isDir())
        return true;
    if (QDir().mkpath(folder))
        return true;
    // Find the reason: the deepest existing ancestor refuses or is no folder.
    QString p = folder;
    while (!p.isEmpty() && p != QLatin1String("/") && !QFileInfo::exists(p))
        p = parentFolder(p);
    return failWith(QFileInfo(p).isDir() ? EACCES : ENOTDIR, folder);
}

bool copyFile(const QString &source, const QString &dest, bool overwrite, const ProgressFn &progress)
{
    clearLastFileError();
    Progress p{progress, QFileInfo(source).size()};
    return copyOne(source, dest, overwrite, p);
}

bool copyFileUnsynced(const QString &source, const QString &dest, bool overwrite, const ProgressFn &progress)
{
    clearLastFileError();
    Progress p{progress, QFileInfo(source).size()};
    return copyOne(source, dest, overwrite, p, false);
}

bool syncFileSystem(const QString &path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failWith(errno, path);
    const bool ok = ::syncfs(fd) == 0;
    const int err = errno;
    ::close(fd);
    return ok || failWith(err, path);
}

int removeUnfinishedCopies(const QString &folder, bool subfolders)
{
    if (!QFileInfo(folder).isDir())
        return 0;
    int removed = 0;
    QDirIterator files(folder, {QStringLiteral(".qvcopy-??????")}, QDir::Files | QDir::Hidden | QDir::System,
                       subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (files.hasNext())
        if (removeAbandonedCopy(files.next()))
            ++removed;
    return removed;
}

bool moveFile(const QString &source, const QString &dest, bool overwrite, const ProgressFn &progress)
{
    clearLastFileError();
    const QByteArray src = nativePath(source);
    const QByteArray dst = nativePath(dest);
    struct stat sst;
    if (::lstat(src.constData(), &sst) != 0)
        return failWith(errno, source);
    struct stat dstSt;
    if (::lstat(dst.constData(), &dstSt) == 0) {
        if (dstSt.st_dev == sst.st_dev && dstSt.st_ino == sst.st_ino)
            return true;   // same entry (a change of case on a case-folding mount)
        if (!overwrite || S_ISDIR(dstSt.st_mode))
            return failWith(EEXIST, dest);
    }
    if (!overwrite) {
        if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EINVAL || errno == ENOSYS) {
            // File system without no-replace renames: the test above must do.
            if (::rename(src.constData(), dst.constData()) == 0)
                return true;
        }
    } else if (::rename(src.constData(), dst.constData()) == 0) {
        return true;
    }
    if (errno != EXDEV)
        return failWith(errno, errno == ENOENT ? dest : source);

    // Another file system: copy, then remove the source.
    Progress p{progress, totalSize({source})};
    const bool ok = S_ISDIR(sst.st_mode) ? copyTree(source, dest, overwrite, p)
                                         : copyOne(source, dest, overwrite, p);
    if (!ok)
        return false;
    if (!removeTree(source))
        return failWith(errno ? errno : EACCES, source);
    return true;
}

bool copyFolderContents(const QString &source, const QString &dest, bool overwrite, bool filesOnly,
                        const ProgressFn &progress)
{
    clearLastFileError();
    if (!QFileInfo(source).isDir())
        return failWith(ENOTDIR, source + QLatin1String("/x"));
    if (!makePath(dest))
        return false;
    Progress p{progress, 0};
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList paths;
    for (const QFileInfo &fi : entries)
        if (!(filesOnly && fi.isDir()))
            paths << fi.filePath();
    p.total = totalSize(paths);
    for (const QFileInfo &fi : entries) {
        const QString target = dest + QLatin1Char('/') + fi.fileName();
        bool ok = true;
        if (fi.isDir() && !fi.isSymLink()) {
            if (!filesOnly)
                ok = copyTree(fi.filePath(), target, overwrite, p);
        } else {
            ok = copyOne(fi.filePath(), target, overwrite, p);
        }
        if (!ok)
            return false;
    }
    return true;
}

qint64 totalSize(const QStringList &paths)
{
    qint64 sum = 0;
    for (const QString &path : paths) {
        QFileInfo fi(path);
        if (fi.isDir() && !fi.isSymLink()) {
            const QFileInfoList entries = QDir(path).entryInfoList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            QStringList sub;
            for (const QFileInfo &e : entries)
                sub << e.filePath();
            sum += totalSize(sub);
        } else {
            sum += fi.size();
        }
    }
    return sum;
}

bool sameInode(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (::stat(nativePath(a).constData(), &sa) != 0 || ::stat(nativePath(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
}

std::optional<bool> isFileReadOnly(const QString &path)
{
    struct stat st;
    if (::stat(nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return !(st.st_mode & kWriteBits);
}

bool setFileReadOnly(const QString &path, bool readOnly)
{
    struct stat st;
    if (::stat(nativePath(path).constData(), &st) != 0)
        return false;
    const bool isReadOnly = !(st.st_mode & kWriteBits);
    mode_t wanted = st.st_mode & 07777;
    if (!readOnly && isReadOnly)
        wanted |= S_IWUSR;
    else if (readOnly && !isReadOnly)
        wanted &= ~kWriteBits;
    else
        return true;
    return ::chmod(nativePath(path).constData(), wanted) == 0;
}

} // namespace shell
