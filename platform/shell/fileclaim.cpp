#include "platform/shell/fileclaim.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace shell {

namespace {

const char claimFolderName[] = ".quarvo";
const char claimSuffix[] = ".claim";

bool lockClaim(int fd)
{
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

QByteArray readAllFrom(int fd)
{
    QByteArray data;
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        data.append(buffer, n);
        at += n;
    }
    return data;
}

bool writeAllTo(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return ::fdatasync(fd) == 0;
}

QString fileLineOf(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    if (lines.isEmpty() || !lines.first().startsWith("file "))
        return QString();
    return QString::fromUtf8(lines.first().mid(5));
}

// Whether the claim locked through fd is still the one at its name: its
// holder may have removed it (or a new claim taken its name) between our
// open and our lock, and a lock on a claim no longer named is worth nothing.
bool isStillNamed(int fd, const QByteArray &native)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

const char queuedStep[] = "queued";

// Whether a claim's content is an announcement nobody began: its one step "queued".
bool isAnnouncement(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.size() == 2 && lines.first().startsWith("file ") && lines.last() == queuedStep;
}

// Puts content whole at path (nothing when path is there): written under a
// temporary name and linked to path. False when neither is so.
bool placeAnnouncement(const QString &path, const QByteArray &content)
{
    const QByteArray nativeFolder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::mkdir(nativeFolder.constData(), 0777) != 0 && errno != EEXIST)
        return false;
    QByteArray temp = nativeFolder + "/.queued-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool placed = false;
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    if (done == content.size())
        placed = ::link(name.data(), QFile::encodeName(path).constData()) == 0 || errno == EEXIST;
    ::unlink(name.data());
    ::close(fd);
    return placed;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileClaim::~FileClaim() { release(); }

QString FileClaim::claimPathFor(const QString &file, const QString &fallbackFolder, bool besideFile)
{
    const QFileInfo info(file);
    if (besideFile)
        return info.absolutePath() + u'/' + QLatin1String(claimFolderName) + u'/' + info.fileName()
               + QLatin1String(claimSuffix);
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(info.absoluteFilePath()),
                                                     QCryptographicHash::Sha1).toHex();
    return QDir(fallbackFolder).filePath(QLatin1String(claimFolderName) + u'/' + QString::fromLatin1(hash)
                                         + QLatin1String(claimSuffix));
}

QString FileClaim::identityOf(const QString &file) const
{
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(qulonglong(st.st_dev))
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_size))
        .arg(qlonglong(st.st_mtim.tv_sec))
        .arg(qlonglong(st.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'));
}

FileClaim::State FileClaim::claim(const QString &file, const QString &fallbackFolder, QString *error)
{
    release();
    m_file = QFileInfo(file).absoluteFilePath();
    const QString beside = claimPathFor(m_file, fallbackFolder, true);
    const QString other = fallbackFolder.isEmpty() ? QString() : claimPathFor(m_file, fallbackFolder, false);
    const auto failed = [&] {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return State::None;
    };
    // A claim an earlier run had to put into the fallback folder counts first.
    if (!other.isEmpty() && QFileInfo::exists(other)) {
        const State s = open(other, m_file);
        return s == State::None ? failed() : s;
    }
    if (const State s = open(beside, m_file); s != State::None)
        return s;
    if (other.isEmpty())
        return failed();
    const State s = open(other, m_file);
    return s == State::None ? failed() : s;
}

FileClaim::State FileClaim::open(const QString &path, const QString &file)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray nativeFolder = QFile::encodeName(folder);
    if (::mkdir(nativeFolder.constData(), 0777) != 0 && errno != EEXIST)
        return State::None;
    const QByteArray native = QFile::encodeName(path);
    // The claim is made whole and locked under a temporary name; the link to
    // its own name is the atomic test whether another program was first.
    QByteArray temp = nativeFolder + "/.new-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return State::None;
    const QByteArray content = "file " + file.toUtf8() + "\nclaimed\n";
    if (!lockClaim(fd) || !writeAllTo(fd, content)) {
        const int err = errno;
        ::close(fd);
        ::unlink(name.data());
        errno = err;
        return State::None;
    }
    const auto unlinkTemp = qScopeGuard([&name] {
        const int err = errno;
        ::unlink(name.data());
        errno = err;
    });
    // A claim that goes between the failed link and the look at it (its
    // program finished) leaves the name free again: tried anew, a few times.
    for (int attempt = 0;; ++attempt) {
        if (::link(name.data(), native.constData()) == 0) {
            syncFolder(folder);
            m_fd = fd;
            m_path = path;
            return m_state = State::Claimed;
        }
        const int linkError = errno;
        if (linkError != EEXIST || attempt == 100) {
            ::close(fd);
            errno = linkError;
            return State::None;
        }
        // There is a claim: its program is working, or it ended.
        const int existing = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (existing < 0) {
            if (errno == ENOENT)
                continue;
            const int err = errno;
            ::close(fd);
            errno = err;
            return State::None;
        }
        if (!lockClaim(existing)) {
            ::close(existing);
            ::close(fd);
            return m_state = State::Busy;
        }
        if (!isStillNamed(existing, native)) {
            ::close(existing);
            continue;
        }
        ::close(fd);
        fd = existing;
        break;
    }
    m_fd = fd;
    m_path = path;
    // Announced, and nobody began it: ours to begin.
    if (isAnnouncement(readAllFrom(m_fd)))
        return m_state = State::Claimed;
    const QString done = step(QStringLiteral("done"));
    if (!done.isEmpty()) {
        if (done == identityOf(file)) {
            release();
            return m_state = State::Done;
        }
        // Another file under the old name: the old claim is of no more use.
        ::ftruncate(m_fd, 0);
        if (!writeAllTo(m_fd, content)) {
            release();
            return State::None;
        }
        return m_state = State::Claimed;
    }
    return m_state = State::Abandoned;
}

QStringList FileClaim::steps() const
{
    if (m_fd < 0)
        return {};
    QStringList lines = QString::fromUtf8(readAllFrom(m_fd)).split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("file ")))
        lines.removeFirst();
    return lines;
}

QString FileClaim::step(const QString &key) const
{
    const QStringList all = steps();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->startsWith(key + u' '))
            return it->mid(key.size() + 1);
    return QString();
}

bool FileClaim::record(const QString &step)
{
    if (m_fd < 0)
        return false;
    if (::lseek(m_fd, 0, SEEK_END) < 0)
        return false;
    return writeAllTo(m_fd, step.toUtf8() + '\n');
}

bool FileClaim::markDone()
{
    const QString identity = identityOf(m_file);
    const bool ok = !identity.isEmpty() && record(QStringLiteral("done ") + identity);
    release();
    return ok;
}

void FileClaim::remove()
{
    if (m_fd < 0)
        return;
    // Removed while still locked: nobody can take over a claim half gone.
    ::unlink(QFile::encodeName(m_path).constData());
    release();
}

void FileClaim::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_state = State::None;
}

void FileClaim::announce(const QString &file, const QString &fallbackFolder)
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const QString other = fallbackFolder.isEmpty() ? QString() : claimPathFor(absolute, fallbackFolder, false);
    // A claim in the fallback folder counts first, as for claim().
    if (!other.isEmpty() && QFileInfo::exists(other))
        return;
    const QByteArray content = "file " + absolute.toUtf8() + '\n' + queuedStep + '\n';
    if (!placeAnnouncement(claimPathFor(absolute, fallbackFolder, true), content) && !other.isEmpty())
        placeAnnouncement(other, content);
}

void FileClaim::withdrawAnnouncement(const QString &file, const QString &fallbackFolder)
{
    removeUnheldClaims(file, fallbackFolder, &isAnnouncement);
}

void FileClaim::removeClaimOfGoneFile(const QString &file, const QString &fallbackFolder)
{
    if (QFileInfo::exists(file))
        return;
    removeUnheldClaims(file, fallbackFolder, [](const QByteArray &) { return true; });
}

void FileClaim::removeUnheldClaims(const QString &file, const QString &fallbackFolder,
                                   bool (*removable)(const QByteArray &content))
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    for (const bool beside : {true, false}) {
        if (!beside && fallbackFolder.isEmpty())
            continue;
        const QByteArray path = QFile::encodeName(claimPathFor(absolute, fallbackFolder, beside));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (lockClaim(fd) && isStillNamed(fd, path) && removable(readAllFrom(fd)))
            ::unlink(path.constData());
        ::close(fd);
    }
}

QStringList FileClaim::claimFoldersOf(const QString &folder, const QString &fallbackFolder)
{
    // The claim folders of the tree: links to folders are not followed, and
    // hidden folders hold no watched files.
    QStringList claimFolders;
    QStringList todo{QDir::cleanPath(folder)};
    while (!todo.isEmpty()) {
        const QString current = todo.takeLast();
        if (QFileInfo(current + u'/' + QLatin1String(claimFolderName)).isDir())
            claimFolders << current + u'/' + QLatin1String(claimFolderName);
        for (const QFileInfo &sub : QDir(current).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!sub.isSymLink())
                todo << sub.filePath();
    }
    if (!fallbackFolder.isEmpty())
        claimFolders << QDir(fallbackFolder).filePath(QLatin1String(claimFolderName));
    claimFolders.removeDuplicates();
    return claimFolders;
}

void FileClaim::removeLeftTemporaries(const QString &folder, const QString &fallbackFolder, int minimumAgeSeconds)
{
    // A claim lives under its temporary name for a moment (its sync), locked
    // by its maker: one that is older and free was left by a program killed
    // then.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-minimumAgeSeconds);
    for (const QString &claims : claimFoldersOf(folder, fallbackFolder))
        for (const QFileInfo &e : QDir(claims).entryInfoList({QStringLiteral(".new-*"), QStringLiteral(".queued-*")},
                                                             QDir::Files | QDir::Hidden)) {
            if (e.lastModified() >= before)
                continue;
            const QByteArray path = QFile::encodeName(e.filePath());
            const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (lockClaim(fd))
                ::unlink(path.constData());
            ::close(fd);
        }
}

QStringList FileClaim::claimedFiles(const QString &folder, const QString &fallbackFolder, Claims which)
{
    QStringList files;
    for (const QString &claims : claimFoldersOf(folder, fallbackFolder)) {
        const QFileInfoList entries = QDir(claims).entryInfoList({QStringLiteral("*") + QLatin1String(claimSuffix)},
                                                                   QDir::Files | QDir::Hidden);
        for (const QFileInfo &e : entries) {
            QFile f(e.filePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // A claim is a few lines; more is not read.
            const QByteArray content = f.read(64 * 1024);
            if (which == Claims::Unfinished && (content.startsWith("done ") || content.contains("\ndone ")))
                continue;
            const QString file = fileLineOf(content);
            if (!file.isEmpty() && (file.startsWith(QDir::cleanPath(folder) + u'/') || (!fallbackFolder.isEmpty() && claims.startsWith(fallbackFolder))))
                files << file;
        }
    }
    return files;
}

} // namespace shell
