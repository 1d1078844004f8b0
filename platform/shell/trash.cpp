#include "platform/shell/trash.h"
#include "platform/shell/fileops.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

QByteArray nativeTrashPath(const QString &path) { return QFile::encodeName(path); }

bool deviceOf(const QString &path, dev_t &dev, bool followLinks = true)
{
    struct stat st;
    const int rc = followLinks ? ::stat(nativeTrashPath(path).constData(), &st)
                               : ::lstat(nativeTrashPath(path).constData(), &st);
    if (rc != 0)
        return false;
    dev = st.st_dev;
    return true;
}

// Creates folder (0700) with its files/ and info/ subfolders.
bool prepareTrash(const QString &folder)
{
    for (const QString &sub : {folder, folder + QLatin1String("/files"), folder + QLatin1String("/info")}) {
        const QByteArray p = nativeTrashPath(sub);
        if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st;
        if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    }
    return ::access(nativeTrashPath(folder + QLatin1String("/files")).constData(), W_OK) == 0
        && ::access(nativeTrashPath(folder + QLatin1String("/info")).constData(), W_OK) == 0;
}

// The trash folder for a file on another mount than the home trash.
QString topdirTrash(const QString &topdir)
{
    const QString uid = QString::number(::getuid());
    const QString admin = topdir + QLatin1String("/.Trash");
    struct stat st;
    if (::lstat(nativeTrashPath(admin).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString mine = admin + QLatin1Char('/') + uid;
        if (prepareTrash(mine))
            return mine;
    }
    const QString own = topdir + QLatin1String("/.Trash-") + uid;
    if (prepareTrash(own))
        return own;
    return QString();
}

// Percent-encodes a path as the trash info file wants it (RFC 2396 escaping, "/" kept).
QByteArray encodedPath(const QString &path)
{
    return QUrl::toPercentEncoding(path, "/");
}

} // namespace

QString homeTrashFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QLatin1String("/.local/share");
    return data + QLatin1String("/Trash");
}

QString mountPointOf(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    dev_t dev;
    if (!deviceOf(current, dev, false))
        return QString();
    while (current != QLatin1String("/")) {
        const QString parent = QFileInfo(current).absolutePath();
        dev_t parentDev;
        if (!deviceOf(parent, parentDev) || parentDev != dev)
            break;
        current = parent;
    }
    return current;
}

bool moveToTrash(const QString &path, QString *trashedAs, const QDateTime &now)
{
    clearLastFileError();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString clean = QDir::cleanPath(absolute);
    dev_t fileDev;
    if (!deviceOf(clean, fileDev, false)) {
        setLastFileError(errno, clean);
        return false;
    }
    if (clean == QLatin1String("/")) {
        setLastFileError(EACCES, clean);
        return false;
    }

    QString trash = homeTrashFolder();
    QString infoPath = clean;   // Path= of the info file
    QDir().mkpath(QFileInfo(trash).absolutePath());
    dev_t trashDev;
    const bool homeOk = prepareTrash(trash) && deviceOf(trash, trashDev) && trashDev == fileDev;
    if (!homeOk) {
        const QString topdir = mountPointOf(clean);
        trash = topdir.isEmpty() ? QString() : topdirTrash(topdir);
        if (trash.isEmpty()) {
            setLastFileError(EACCES, clean);
            return false;
        }
        if (topdir != QLatin1String("/"))
            infoPath = clean.mid(topdir.size() + 1);   // relative to the top folder
    }
    if (clean.startsWith(trash + QLatin1Char('/')) || clean == trash) {
        setLastFileError(EINVAL, clean);   // the trash itself
        return false;
    }

    // Reserve a free name by creating its info file exclusively.
    const QFileInfo fi(clean);
    const QString baseName = fi.fileName();
    const QByteArray info = "[Trash Info]\nPath=" + encodedPath(infoPath) + "\nDeletionDate="
                            + now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
    for (int n = 1; n < 100000; ++n) {
        QString name = baseName;
        if (n > 1) {
            const int dot = baseName.lastIndexOf(QLatin1Char('.'));
            name = dot > 0 ? baseName.left(dot) + QLatin1Char('.') + QString::number(n) + baseName.mid(dot)
                           : baseName + QLatin1Char('.') + QString::number(n);
        }
        const QString infoFile = trash + QLatin1String("/info/") + name + QLatin1String(".trashinfo");
        const QString target = trash + QLatin1String("/files/") + name;
        const int fd = ::open(nativeTrashPath(infoFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            setLastFileError(errno, infoFile);
            return false;
        }
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        const int writeErr = errno;
        ::close(fd);
        struct stat st;
        if (!written || ::lstat(nativeTrashPath(target).constData(), &st) == 0) {
            ::unlink(nativeTrashPath(infoFile).constData());
            if (!written) {
                setLastFileError(writeErr, infoFile);
                return false;
            }
            continue;   // a stray entry without info file: take the next name
        }
        if (::rename(nativeTrashPath(clean).constData(), nativeTrashPath(target).constData()) != 0) {
            const int err = errno;
            ::unlink(nativeTrashPath(infoFile).constData());
            setLastFileError(err, clean);
            return false;
        }
        if (trashedAs)
            *trashedAs = target;
        return true;
    }
    setLastFileError(EEXIST, clean);
    return false;
}

} // namespace shell
