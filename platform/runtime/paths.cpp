#include "platform/runtime/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QString IncludeTrailingPathDelimiter(const QString &path)
{
    return path.endsWith(PathDelim) ? path : path + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString &path)
{
    return path.endsWith(PathDelim) && path.size() > 1 ? path.left(path.size() - 1) : path;
}

bool HasTrailingPathDelimiter(const QString &path)
{
    return path.endsWith(PathDelim);
}

QString ExtractFilePath(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(PathDelim) + 1);
}

QString ExtractFileDir(const QString &fileName)
{
    const qsizetype i = fileName.lastIndexOf(PathDelim);
    if (i < 0)
        return QString();
    return i == 0 ? QStringLiteral("/") : fileName.left(i);
}

QString ExtractFileName(const QString &fileName)
{
    return fileName.mid(fileName.lastIndexOf(PathDelim) + 1);
}

QString ExtractFileExt(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > fileName.lastIndexOf(PathDelim) ? fileName.mid(dot) : QString();
}

QString ExtractFileDrive(const QString &fileName)
{
    return HasDrive(fileName) ? QStringLiteral("/") : QString();
}

QString ChangeFileExt(const QString &fileName, const QString &extension)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > fileName.lastIndexOf(PathDelim))
        return fileName.left(dot) + extension;
    return fileName + extension;
}

bool HasDrive(const QString &path)
{
    return path.startsWith(PathDelim);
}

QString ExpandFileName(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    QString abs = HasDrive(fileName) ? fileName : QDir::currentPath() + PathDelim + fileName;
    QString clean = QDir::cleanPath(abs);
    if (fileName.endsWith(PathDelim) && !clean.endsWith(PathDelim))
        clean += PathDelim;
    return clean;
}

bool SameFileName(const QString &a, const QString &b)
{
    return a == b;
}

bool FileExists(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    // A plain file is told by one look at the file system.
    const QFileInfo fi(fileName);
    return fi.isFile() || (fi.exists() && !fi.isDir());
}

namespace {

// Reading a folder costs about as much per name as a thirtieth of a look at a
// file; a folder's size tells roughly how many names it holds (at least
// sixteen bytes a name on the usual file systems).
bool worthListing(int wanted, const struct stat &folder)
{
    return wanted >= 32 && qint64(wanted) * 30 >= qint64(folder.st_size) / 16;
}

// Marks in found the places of names (their file names in this folder) that
// the folder holds as anything but a folder; false when it cannot be read.
bool findInFolder(const QString &folder, const QList<std::pair<QByteArray, int>> &names, std::vector<char> &found)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !worthListing(int(names.size()), st)) {
        ::close(fd);
        return false;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // each name once, with the further places of the same name chained
    QHash<QByteArray, int> first;
    first.reserve(names.size());
    std::vector<int> next(size_t(names.size()), -1);
    for (int k = 0; k < int(names.size()); ++k) {
        const auto it = first.find(names[k].first);
        if (it == first.end()) {
            first.insert(names[k].first, k);
        } else {
            next[size_t(k)] = *it;
            *it = k;
        }
    }
    while (const struct dirent *entry = ::readdir(dir)) {
        const auto it = first.constFind(QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name))));
        if (it == first.cend())
            continue;
        bool file = entry->d_type != DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {   // what a link leads to counts
            struct stat target{};
            file = ::fstatat(::dirfd(dir), entry->d_name, &target, 0) == 0 && !S_ISDIR(target.st_mode);
        }
        if (file)
            for (int k = *it; k >= 0; k = next[size_t(k)])
                found[size_t(names[k].second)] = 1;
    }
    ::closedir(dir);
    return true;
}

} // namespace

QStringList ExistingFiles(const QStringList &fileNames)
{
    std::vector<char> found(size_t(fileNames.size()), 0);
    QHash<QString, QList<std::pair<QByteArray, int>>> byFolder;
    for (int i = 0; i < fileNames.size(); ++i) {
        const QString &path = fileNames[i];
        const qsizetype slash = path.lastIndexOf(PathDelim);
        if (slash > 0 && slash + 1 < path.size())
            byFolder[path.left(slash)].append({QFile::encodeName(path.mid(slash + 1)), i});
    }
    std::vector<char> listed(size_t(fileNames.size()), 0);
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it)
        if (findInFolder(it.key(), it.value(), found))
            for (const auto &entry : it.value())
                listed[size_t(entry.second)] = 1;
    QStringList existing;
    existing.reserve(fileNames.size());
    for (int i = 0; i < fileNames.size(); ++i)
        if (listed[size_t(i)] ? found[size_t(i)] != 0 : FileExists(fileNames[i]))
            existing << fileNames[i];
    return existing;
}

bool DirectoryExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool ForceDirectories(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QDir().mkpath(path);
}

namespace {

QString standardFolder(QStandardPaths::StandardLocation loc, bool withProgram)
{
    QString base = QStandardPaths::writableLocation(loc);
    if (base.isEmpty())
        base = QDir::homePath();
    base = IncludeTrailingPathDelimiter(base);
    return withProgram ? base + QStringLiteral("Quarvo/") : base;
}

} // namespace

QString ShareFolder()
{
    const QString env = qEnvironmentVariable("QUARVO_SHARE_DIR");
    if (!env.isEmpty())
        return IncludeTrailingPathDelimiter(env);
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return IncludeTrailingPathDelimiter(QDir::cleanPath(appDir + QStringLiteral("/../share/quarvo")));
}

QString CacheFolder()
{
    return standardFolder(QStandardPaths::GenericCacheLocation, true);
}

QString TempFolder()
{
    return CacheFolder() + QStringLiteral("tmp/");
}

QString DocumentsFolder()
{
    return standardFolder(QStandardPaths::DocumentsLocation, false);
}

QString ConfigFolder()
{
    return standardFolder(QStandardPaths::GenericConfigLocation, true);
}

QString DataFolder()
{
    return standardFolder(QStandardPaths::GenericDataLocation, true);
}
