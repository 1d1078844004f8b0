#pragma once
// Path helpers with the classic names. Paths use "/" and compare
// case-sensitively; a "trailing backslash" is a trailing "/"; a path "has a
// drive" when it is absolute.
#include <QString>
#include <QStringList>

constexpr QChar PathDelim = QLatin1Char('/');

QString IncludeTrailingPathDelimiter(const QString &path);
QString ExcludeTrailingPathDelimiter(const QString &path);
bool HasTrailingPathDelimiter(const QString &path);
QString ExtractFilePath(const QString &fileName);     // with trailing "/"
QString ExtractFileDir(const QString &fileName);      // without trailing "/"
QString ExtractFileName(const QString &fileName);
QString ExtractFileExt(const QString &fileName);      // with the point, "" when none
QString ExtractFileDrive(const QString &fileName);    // "/" for an absolute path, else ""
QString ChangeFileExt(const QString &fileName, const QString &extension);
bool HasDrive(const QString &path);                    // the path is absolute
QString ExpandFileName(const QString &fileName);       // absolute, "." and ".." resolved
bool SameFileName(const QString &a, const QString &b);

bool FileExists(const QString &fileName);
// The paths of fileNames that FileExists would accept, in their order (each
// as often as it is given). Many files of one folder are found by one
// reading of the folder instead of a look at each file.
QStringList ExistingFiles(const QStringList &fileNames);
bool DirectoryExists(const QString &path);
bool ForceDirectories(const QString &path);

// Where the program's files live, each with a trailing "/" (not created here):
QString ShareFolder();       // shipped files: $QUARVO_SHARE_DIR, else <program>/../share/quarvo/ (<prefix>/share/quarvo/ for <prefix>/lib/quarvo/quarvo)
QString CacheFolder();       // $XDG_CACHE_HOME/Quarvo/
QString TempFolder();        // CacheFolder() + "tmp/"
QString DocumentsFolder();   // the user's documents folder
QString ConfigFolder();      // $XDG_CONFIG_HOME/Quarvo/
QString DataFolder();        // $XDG_DATA_HOME/Quarvo/
