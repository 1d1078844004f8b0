#include "platform/runtime/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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
    // Installed, the program is <prefix>/lib/quarvo/quarvo (started by the
    // launcher <prefix>/bin/quarvo); built, it is build/app/quarvo.
    const bool installed = appDir.endsWith(QStringLiteral("/lib/quarvo"));
    return IncludeTrailingPathDelimiter(QDir::cleanPath(appDir + (installed ? QStringLiteral("/../../share/quarvo")
                                                                             : QStringLiteral("/../share/quarvo"))));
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
