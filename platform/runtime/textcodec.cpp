#include "platform/runtime/textcodec.h"
#include "platform/runtime/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/runtime/scopeguard.h"
#include <QRandomGenerator>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 0x80..0x9F of Windows-1252. The five bytes the code page leaves open map to
// the C1 control of the same number, so every byte survives a round trip.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        while (end - p >= 8) {
            quint64 chunk;
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t cp;
        const int length = Utf8SequenceAt(p, end, cp);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

QString DecodeWindows1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray EncodeWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        char b = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == u) {
                b = char(0x80 + k);
                break;
            }
        out += b;
    }
    return out;
}

QString DecodeText(const QByteArray &bytes)
{
    if (IsValidUtf8(bytes)) {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
        return QString::fromUtf8(bytes);
    }
    return DecodeWindows1252(bytes);
}

QByteArray ReadBinaryFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(fileName, f.errorString()));
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(fileName, f.errorString()));
    return data;
}

QString ReadTextFile(const QString &fileName)
{
    return DecodeText(ReadBinaryFile(fileName));
}

namespace {
// Between a target's name and the random part of its temporary file's name,
// so that what a killed write left can be told from the user's own files.
constexpr char kUnfinishedWriteMark[] = ".qvneu-";

// Removes the temporary file name if no write holds it (its writer was
// killed); true when it went.
bool removeAbandonedWrite(const QString &name)
{
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A running write holds its file's lock until the file has its name.
    const bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = abandoned && ::unlink(QFile::encodeName(name).constData()) == 0;
    ::close(fd);
    return removed;
}

// The temporary files of target that writes killed before their rename left.
void removeAbandonedWritesOf(const QFileInfo &target)
{
    const QDir dir = target.absoluteDir();
    const QString pattern = target.fileName() + QLatin1String(kUnfinishedWriteMark) + u'*';
    for (const QString &name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        removeAbandonedWrite(dir.filePath(name));
}
} // namespace

void SyncFolderOf(const QString &fileName)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes a temporary file beside the target and renames it over the target, so
// readers see the old or the new content, never a half. The file is on the
// disk before it takes the name, and the folder's entry after, so that a power
// cut leaves the old file or the whole new one (never an empty one). The
// temporary file is made with the rights the target gets, so that the content
// never stands in a file more open than that, and it is locked while it is
// written: a later write of the same file removes those whose writer was
// killed.
void WriteBinaryFile(const QString &fileName, const QByteArray &bytes, TFileReaders readers)
{
    auto fail = [&](const QString &why) {
        throw EInOutError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(fileName, why));
    };
    const QFileInfo target(fileName);
    if (target.isDir())
        fail(QStringLiteral("Es ist ein Verzeichnis"));
    constexpr QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const bool replaced = target.exists();
    // The rename below would slip past a file's write protection: a file
    // without any write right (the read-only attribute, which binds the
    // superuser too) or one this user may not write is left as it is.
    constexpr QFileDevice::Permissions writeRights =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (replaced && (!(target.permissions() & writeRights) || !target.isWritable()))
        fail(QStringLiteral("Die Datei ist schreibgeschützt"));
    // A new file: read and write for all that the umask leaves (for the owner
    // only when it holds a password). A replaced file keeps its rights and
    // its group, less the rights of other users when it holds a password.
    std::optional<QFileDevice::Permissions> kept;
    QFileDevice::Permissions made = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    struct stat targetStat = {};
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    if (replaced && ::stat(targetName.constData(), &targetStat) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (replaced)
        kept = readers == TFileReaders::OwnerOnly ? target.permissions() & ~others : target.permissions();
    else if (readers == TFileReaders::Default)
        made |= QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // A folder shared with a group (set-group-ID: its new files get its
    // group) gives a new file the group's read right, and its write right
    // where the group may write the folder, whatever the umask; a file that
    // holds a password stays its owner's.
    std::optional<mode_t> groupShare;
    if (!replaced && readers == TFileReaders::Default) {
        struct stat folderStat = {};
        if (::stat(QFile::encodeName(target.absolutePath()).constData(), &folderStat) == 0 && (folderStat.st_mode & S_ISGID))
            groupShare = S_IRGRP | (folderStat.st_mode & S_IWGRP);
    }

    QFile tmp;
    for (int attempt = 0;; ++attempt) {
        if (attempt >= 100)
            fail(tmp.errorString());
        tmp.setFileName(target.absoluteFilePath() + QLatin1String(kUnfinishedWriteMark)
                        + QString::number(QRandomGenerator::global()->generate(), 36));
        if (!tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly, kept ? QFileDevice::ReadOwner | QFileDevice::WriteOwner : made)) {
            // Only a name taken by chance is tried again.
            if (tmp.error() != QFileDevice::OpenError || !QFileInfo::exists(tmp.fileName()))
                fail(tmp.errorString());
            continue;
        }
        // Locked, and still under its name: another write that removed it as
        // abandoned before the lock was taken makes this one take a new name.
        // A file system without locks keeps every temporary file from removal.
        if (::flock(tmp.handle(), LOCK_EX) != 0)
            break;
        struct stat opened, named;
        if (::fstat(tmp.handle(), &opened) == 0 && ::stat(QFile::encodeName(tmp.fileName()).constData(), &named) == 0
            && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
            break;
        tmp.close();
    }
    // QFile::remove() gives up when closing fails (the unwritten rest of a
    // full disk): the half-written file is closed, then removed by its name.
    auto removeTemporary = onScopeExit([&] {
        const QString name = tmp.fileName();
        tmp.close();
        QFile::remove(name);
    });
    if (tmp.write(bytes) != bytes.size() || !tmp.flush())
        fail(tmp.errorString());
    if (kept && !tmp.setPermissions(*kept))
        fail(tmp.errorString());
    if (replaced) {
        // The group the owner gave the file (one of the owner's groups) stays;
        // a file of a group the writer is not in gets the writer's.
        struct stat written = {};
        if (::fstat(tmp.handle(), &written) == 0 && written.st_gid != targetStat.st_gid
            && ::fchown(tmp.handle(), uid_t(-1), targetStat.st_gid) == 0 && (targetStat.st_mode & (S_ISGID | S_ISUID)))
            tmp.setPermissions(*kept);   // changing the group drops those bits
    } else if (groupShare) {
        struct stat written = {};
        if (::fstat(tmp.handle(), &written) == 0)
            ::fchmod(tmp.handle(), (written.st_mode & 07777) | *groupShare);
    }
    if (::fsync(tmp.handle()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    removeTemporary.dismiss();
    tmp.close();
    SyncFolderOf(target.absoluteFilePath());
    removeAbandonedWritesOf(target);
}

void WriteTextFile(const QString &fileName, const QString &text, TFileReaders readers)
{
    WriteBinaryFile(fileName, text.toUtf8(), readers);
}

int RemoveUnfinishedWrites(const QString &folder)
{
    const QDir dir(folder);
    int removed = 0;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.contains(QLatin1String(kUnfinishedWriteMark)) && QFile::remove(dir.filePath(name)))
            ++removed;
    return removed;
}
