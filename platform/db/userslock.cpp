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
    int markFd = -1;   // the exclusive mark, while exclusive use holds it
    QString userFile;
    int refs = 0;
    int exclusive = 0;
};

QMutex g_mutex;
QHash<QString, FolderEntry> g_entries;

QString controlPath(const QString &folder) { return folder + QStringLiteral("/control.lck"); }
QString markPath(const QString &folder) { return folder + QStringLiteral("/exclusive.lck"); }

[[noreturn]] void netError(const QString &folder, const QString &what)
{
    throw EDBEngineError(DBIERR_NETFILEVERSION,
                         QStringLiteral("Das Benutzerverzeichnis \"%1\" der Datenbank ist nicht verwendbar: %2")
                             .arg(folder, what));
}

// The locks on the control file are locks of the open file (fcntl's OFD
// locks), not of the process: they stay while other descriptors of the file
// are opened and closed, and vanish with the descriptor. The shared lock is a
// read lock, the exclusive one a write lock, which only a descriptor opened
// for writing can take: a user who may only read the folder cannot lock the
// others out.
bool lockControl(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether a program holds the exclusive mark: a write lock on the mark file,
// which only a program that may write it can take (a read lock of anyone
// else who can read the file is no mark).
bool markHeld(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(markPath(folder)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_WRLCK;
    ::close(fd);
    return held;
}

// Takes the exclusive mark: a file made anew (a stale one of a killed program
// removed first) with a write lock on it. -1 while another program holds it.
int takeMark(const QString &folder)
{
    const QByteArray name = QFile::encodeName(markPath(folder));
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (markHeld(folder))
            return -1;
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            ::unlink(name.constData());   // stale: no write lock on it
            continue;
        }
        if (lockControl(fd, F_WRLCK))
            return fd;
        ::close(fd);   // someone read-locked the new file at once: made anew
        ::unlink(name.constData());
    }
    return -1;
}

void releaseMark(const QString &folder, int &fd)
{
    if (fd < 0)
        return;
    ::unlink(QFile::encodeName(markPath(folder)).constData());
    ::close(fd);
    fd = -1;
}

// What the database folder grants its group and everybody (read, write,
// search, and the setgid bit that hands its group on), and its group.
struct SharedAccess
{
    mode_t bits = 0;
    gid_t group = gid_t(-1);
};

SharedAccess sharedAccessOf(const QString &databaseFolder)
{
    struct stat st;
    if (::stat(QFile::encodeName(databaseFolder).constData(), &st) != 0)
        return {};
    return {mode_t(st.st_mode & (S_IRWXG | S_IRWXO | S_ISGID)), st.st_gid};
}

// A file or folder made here is shared as the database folder is: whoever
// may write there (its group, or everybody) may write it too.
void shareLikeFolder(int fd, const SharedAccess &access, mode_t own, bool folder)
{
    if (access.group == gid_t(-1))
        return;
    mode_t mode = own;
    if (access.bits & S_IWGRP)
        mode |= folder ? (S_IRWXG | (access.bits & S_ISGID)) : (S_IRGRP | S_IWGRP);
    if (access.bits & S_IWOTH)
        mode |= folder ? S_IRWXO : (S_IROTH | S_IWOTH);
    if ((access.bits & S_IWGRP) && ::fchown(fd, uid_t(-1), access.group) != 0) {
        // not a member of the folder's group: the file keeps the creator's
    }
    ::fchmod(fd, mode);
}

// The control file is shared by all users of the folder: opened as it is, but
// never through a symbolic link and only when it is a regular file. Made anew,
// it is shared as the database folder is. A user who may not write it opens it
// for reading: connected, but never exclusive.
int openControlFile(const QString &path, const SharedAccess &access)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0)
        shareLikeFolder(fd, access, 0644, false);
    else if (errno == EEXIST)
        fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The users folder, made when missing, shared as the database folder is.
bool makeUsersFolder(const QString &folder, const SharedAccess &access)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        shareLikeFolder(fd, access, 0755, true);
        ::close(fd);
    }
    return true;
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

// The programs connected to the folder, each by its own locked file (files of
// ended programs are removed); own is listed without a look at its lock, and
// left out without withOwn. withProcess adds each program's process number.
QStringList listUsers(const QString &folder, const QString &own, bool withOwn, bool withProcess)
{
    QStringList out;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.usr")}, QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        const QString path = fi.absoluteFilePath();
        if (path == own && !withOwn)
            continue;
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
        if (withProcess)
            name += QStringLiteral(" (Prozess %1)").arg(fi.completeBaseName().section(u'.', -1));
        if (!out.contains(name))
            out << name;
    }
    return out;
}

QStringList usersOtherThan(const QString &folder, const QString &own)
{
    return listUsers(folder, own, false, true);
}

} // namespace

TUsersLock::TUsersLock(const QString &usersFolder, const QString &userName)
{
    const SharedAccess access = sharedAccessOf(QFileInfo(usersFolder).absolutePath());
    if (!makeUsersFolder(usersFolder, access))
        netError(usersFolder, QStringLiteral("Verzeichnis kann nicht angelegt werden"));
    m_folder = QFileInfo(usersFolder).canonicalFilePath();
    QMutexLocker lock(&g_mutex);
    FolderEntry &e = g_entries[m_folder];
    if (e.refs == 0) {
        e.controlFd = openControlFile(controlPath(m_folder), access);
        if (e.controlFd < 0) {
            g_entries.remove(m_folder);
            netError(m_folder, QString::fromLocal8Bit(strerror(errno)));
        }
        // The own file first: a program working exclusively that looks for
        // the users after this one's read lock was taken finds it.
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
        if (!lockControl(e.controlFd, F_RDLCK) || markHeld(m_folder)) {
            ::unlink(QFile::encodeName(e.userFile).constData());
            ::close(e.userFd);
            ::close(e.controlFd);
            g_entries.remove(m_folder);
            throw EDBEngineError(DBIERR_LOCKED,
                                 QStringLiteral("Die Datenbank wird gerade von einem anderen Benutzer exklusiv verwendet."));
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
        // A failed conversion keeps the read lock.
        if (!lockControl(e.controlFd, F_WRLCK)) {
            if (errno == EBADF) {
                throw EDBEngineError(DBIERR_LOCKED,
                                     QStringLiteral("Die Datenbank kann nicht exklusiv geöffnet werden: keine Schreibrechte "
                                                    "im Benutzerverzeichnis \"%1\".").arg(m_folder));
            }
            // Someone holds a read lock. Only the database's programs count,
            // each known by its own locked file: with none, the read lock is
            // another program's that merely reads the control file, and
            // exclusive use is marked instead, which every program looks at
            // after taking its read lock.
            const QString own = e.userFile;
            e.markFd = takeMark(m_folder);
            const QStringList others = usersOtherThan(m_folder, own);
            if (e.markFd < 0 || !others.isEmpty()) {
                releaseMark(m_folder, e.markFd);
                lock.unlock();
                throw EDBEngineError(DBIERR_LOCKED,
                                     QStringLiteral("Die Datenbank kann nicht exklusiv geöffnet werden, sie wird noch verwendet von: %1")
                                         .arg(others.isEmpty() ? QStringLiteral("einem anderen Programm") : others.join(QStringLiteral(", "))));
            }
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
    if (--e.exclusive == 0) {
        if (e.markFd >= 0)
            releaseMark(m_folder, e.markFd);
        else
            lockControl(e.controlFd, F_RDLCK);
    }
    m_exclusive = false;
}


QStringList TUsersLock::users() const
{
    QString own;
    {
        QMutexLocker lock(&g_mutex);
        own = g_entries.value(m_folder).userFile;
    }
    return listUsers(m_folder, own, true, false);
}
