#include "platform/shell/systeminfo.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {
QByteArray nativeInfoPath(const QString &path) { return QFile::encodeName(path); }
}

QString userName()
{
    struct passwd pw;
    struct passwd *result = nullptr;
    char buf[4096];
    if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &result) == 0 && result)
        return QString::fromLocal8Bit(result->pw_name);
    return qEnvironmentVariable("USER");
}

QString computerName()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return QString();
    QString name = QString::fromLocal8Bit(buf);
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString processorModel()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("model name")) {
                const int colon = line.indexOf(':');
                if (colon > 0)
                    return QString::fromUtf8(line.mid(colon + 1)).trimmed();
            }
        }
    }
    return QSysInfo::currentCpuArchitecture();
}

int processorCount() { return QThread::idealThreadCount(); }

std::optional<QString> fileOwner(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(nativeInfoPath(path).constData(), &st) != 0)
        return std::nullopt;
    struct passwd pw;
    struct passwd *result = nullptr;
    char buf[4096];
    if (::getpwuid_r(st.st_uid, &pw, buf, sizeof buf, &result) == 0 && result)
        return QString::fromLocal8Bit(result->pw_name);
    return QString::number(st.st_uid);
}

std::optional<QDateTime> fileCreationTime(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct statx stx;
    const QByteArray p = nativeInfoPath(path);
    if (::statx(AT_FDCWD, p.constData(), 0, STATX_BTIME | STATX_MTIME, &stx) == 0) {
        const struct statx_timestamp &t = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_mtime;
        return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
    }
    if (errno != ENOSYS)
        return std::nullopt;
    struct stat st;
    if (::stat(p.constData(), &st) != 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

bool isFileInUse(const QString &path)
{
    const QByteArray p = nativeInfoPath(path);
    struct stat st;
    if (path.isEmpty() || ::stat(p.constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        return false;
    // The read-only attribute: no write bit at all (also for the superuser).
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return true;
    const int fd = ::open(p.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno != ENOENT;
    bool inUse = false;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    // Open-file-description locks see the locks of other descriptions, also of
    // this process, and the classic record locks of other processes.
    if (::fcntl(fd, F_OFD_GETLK, &fl) == 0) {
        inUse = fl.l_type != F_UNLCK;
    } else {
        fl.l_type = F_WRLCK;
        if (::fcntl(fd, F_GETLK, &fl) == 0)
            inUse = fl.l_type != F_UNLCK;
    }
    if (!inUse) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::flock(fd, LOCK_UN);
        else if (errno == EWOULDBLOCK)
            inUse = true;
    }
    ::close(fd);
    return inUse;
}

namespace {
// Undoes the octal escapes (\040 for a blank) of /proc/self/mounts.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int v = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(v);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QFile::decodeName(out);
}
} // namespace

QByteArray readMountTable()
{
    QFile f(QStringLiteral("/proc/self/mounts"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::optional<MountInfo> mountOf(const QString &path)
{
    const QByteArray table = readMountTable();
    if (table.isEmpty())
        return std::nullopt;
    return mountOfIn(table, path);
}

std::optional<MountInfo> mountOfIn(const QByteArray &mountTable, const QString &path)
{
    QString absolute = QFileInfo(path).absoluteFilePath();
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    if (!canonical.isEmpty())
        absolute = canonical;
    std::optional<MountInfo> best;
    const QList<QByteArray> lines = mountTable.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        MountInfo m{unescapeMountField(fields[1]), unescapeMountField(fields[0]), QString::fromLatin1(fields[2])};
        const bool covers = m.mountPoint == QLatin1String("/") || absolute == m.mountPoint
                            || absolute.startsWith(m.mountPoint + QLatin1Char('/'));
        // The last matching line of the longest mount point wins (later mounts hide earlier ones).
        if (covers && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = m;
    }
    return best;
}

bool isNetworkFileSystem(const QString &fsType)
{
    static const char *const kinds[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs",
                                        "9p", "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2",
                                        "glusterfs", "fuse.glusterfs", "ceph", "lustre"};
    for (const char *k : kinds)
        if (fsType == QLatin1String(k))
            return true;
    // A FUSE mount may serve anything, a remote folder as often as not:
    // what its process writes reaches no local watcher.
    return fsType == QLatin1String("fuse") || fsType == QLatin1String("fuseblk")
           || fsType.startsWith(QLatin1String("fuse."));
}

QString networkServerOf(const MountInfo &mount)
{
    if (!isNetworkFileSystem(mount.fsType))
        return QString();
    QString source = mount.source;
    if (source.startsWith(QLatin1String("//")) || source.startsWith(QLatin1String("\\\\"))) {
        source = source.mid(2);
        const int end = source.indexOf(QRegularExpression(QStringLiteral("[/\\\\]")));
        return end < 0 ? source : source.left(end);
    }
    const int at = source.indexOf(QLatin1Char('@'));
    if (at >= 0)
        source = source.mid(at + 1);
    const int colon = source.indexOf(QLatin1Char(':'));
    return colon > 0 ? source.left(colon) : QString();
}

std::optional<FileVersion> fileVersion(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (f.read(2) != "MZ")
        return std::nullopt;
    // The fixed version record starts with the signature 0xFEEF04BD; the
    // version numbers follow the structure version.
    static const QByteArray signature("\xBD\x04\xEF\xFE", 4);
    f.seek(0);
    QByteArray carry;
    const qint64 limit = 256LL << 20;
    while (!f.atEnd() && f.pos() < limit) {
        QByteArray chunk = carry + f.read(1 << 20);
        int at = chunk.indexOf(signature);
        while (at >= 0) {
            if (at + 16 <= chunk.size()) {
                const auto u32 = [&](int off) {
                    const auto *b = reinterpret_cast<const uchar *>(chunk.constData() + at + off);
                    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
                };
                if (u32(4) == 0x00010000) {   // structure version 1.0
                    const quint32 ms = u32(8), ls = u32(12);
                    return FileVersion{quint16(ms >> 16), quint16(ms & 0xFFFF), quint16(ls >> 16),
                                       quint16(ls & 0xFFFF)};
                }
            }
            at = chunk.indexOf(signature, at + 1);
        }
        carry = chunk.right(15);
    }
    return std::nullopt;
}

} // namespace shell
