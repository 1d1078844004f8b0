#include "userslock.h"
#include "dberrors.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FolderEntry
{
    int controlFd = -1;
    int userFd = -1;
    QString userFile;
    int refs = 0;
    int exclusive = 0;
};

QMutex g_mutex;
QHash<QString, FolderEntry> g_entries;

QString controlPath(const QString &folder) { return folder + QStringLiteral("/control.lck"); }

[[noreturn]] void netError(const QString &folder, const QString &what)
{
    throw EDBEngineError(DBIERR_NETFILEVERSION,
                         QStringLiteral("Das Benutzerverzeichnis \"%1\" der Datenbank ist nicht verwendbar: %2")
                             .arg(folder, what));
}

// The control file is shared by all users of the folder: opened as it is, but
// never through a symbolic link and only when it is a regular file.
int openControlFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The file of one's own program has a name others can predict: whatever lies
// there (a stale file of an earlier program with this process id, or a link
// someone planted) is removed, and the file is made anew, never through a link.
// What is opened must be a regular file of this user.
int openUserFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return -1;
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

} // namespace

TUsersLock::TUsersLock(const QString &usersFolder, const QString &userName)
{
    if (!QDir().mkpath(usersFolder))
        netError(usersFolder, QStringLiteral("Verzeichnis kann nicht angelegt werden"));
    m_folder = QFileInfo(usersFolder).canonicalFilePath();
    QMutexLocker lock(&g_mutex);
    FolderEntry &e = g_entries[m_folder];
    if (e.refs == 0) {
        e.controlFd = openControlFile(controlPath(m_folder));
        if (e.controlFd < 0) {
            g_entries.remove(m_folder);
            netError(m_folder, QString::fromLocal8Bit(strerror(errno)));
        }
        if (::flock(e.controlFd, LOCK_SH | LOCK_NB) != 0) {
            ::close(e.controlFd);
            g_entries.remove(m_folder);
            throw EDBEngineError(DBIERR_LOCKED,
                                 QStringLiteral("Die Datenbank wird gerade von einem anderen Benutzer exklusiv verwendet."));
        }
        const QString name = QStringLiteral("%1@%2.%3").arg(userName, QSysInfo::machineHostName()).arg(::getpid());
        QString safe = name;
        safe.replace(u'/', u'_');
        e.userFile = m_folder + u'/' + safe + QStringLiteral(".usr");
        e.userFd = openUserFile(e.userFile);
        if (e.userFd < 0) {
            const QString reason = QString::fromLocal8Bit(strerror(errno));
            const QString file = QFileInfo(e.userFile).fileName();
            ::close(e.controlFd);
            g_entries.remove(m_folder);
            netError(m_folder, QStringLiteral("Benutzerdatei \"%1\" kann nicht angelegt werden: %2")
                                   .arg(file, reason));
        }
        ::flock(e.userFd, LOCK_EX | LOCK_NB);
        const QByteArray text = (userName + u'@' + QSysInfo::machineHostName()).toUtf8() + '\n';
        if (::write(e.userFd, text.constData(), size_t(text.size())) < 0) {
            // the listing falls back to the file name
        }
    }
    ++e.refs;
}

TUsersLock::~TUsersLock()
{
    if (m_exclusive)
        releaseExclusive();
    QMutexLocker lock(&g_mutex);
    auto it = g_entries.find(m_folder);
    if (it == g_entries.end())
        return;
    if (--it->refs == 0) {
        if (it->userFd >= 0) {
            ::unlink(QFile::encodeName(it->userFile).constData());
            ::close(it->userFd);
        }
        ::close(it->controlFd);
        g_entries.erase(it);
    }
}

void TUsersLock::acquireExclusive()
{
    if (m_exclusive)
        return;
    QMutexLocker lock(&g_mutex);
    FolderEntry &e = g_entries[m_folder];
    if (e.exclusive == 0) {
        if (::flock(e.controlFd, LOCK_EX | LOCK_NB) != 0) {
            ::flock(e.controlFd, LOCK_SH | LOCK_NB);   // a failed conversion may have dropped the shared lock
            QStringList others;
            lock.unlock();
            others = users();
            throw EDBEngineError(DBIERR_LOCKED,
                                 QStringLiteral("Die Datenbank kann nicht exklusiv geöffnet werden, sie wird noch verwendet von: %1")
                                     .arg(others.join(QStringLiteral(", "))));
        }
    }
    ++e.exclusive;
    m_exclusive = true;
}

void TUsersLock::releaseExclusive()
{
    if (!m_exclusive)
        return;
    QMutexLocker lock(&g_mutex);
    FolderEntry &e = g_entries[m_folder];
    if (--e.exclusive == 0)
        ::flock(e.controlFd, LOCK_SH);
    m_exclusive = false;
}

QStringList TUsersLock::users() const
{
    QString own;
    {
        QMutexLocker lock(&g_mutex);
        own = g_entries.value(m_folder).userFile;
    }
    QStringList out;
    const QFileInfoList files = QDir(m_folder).entryInfoList({QStringLiteral("*.usr")}, QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        const QString path = fi.absoluteFilePath();
        if (path != own) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat st;
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                continue;
            }
            const bool stale = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
            if (stale) {
                ::unlink(QFile::encodeName(path).constData());
                ::close(fd);
                continue;
            }
            ::close(fd);
        }
        QFile f(path);
        QString name;
        if (f.open(QIODevice::ReadOnly))
            name = QString::fromUtf8(f.readLine()).trimmed();
        if (name.isEmpty())
            name = fi.completeBaseName().section(u'.', 0, -2);
        if (!out.contains(name))
            out << name;
    }
    return out;
}
