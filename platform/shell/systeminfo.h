#pragma once
// Facts about the user, the machine and single files, read from POSIX and
// /proc. None of these functions raises or shows anything.
#include <QDateTime>
#include <QString>
#include <optional>

namespace shell {

// Login name of the effective user (passwd entry, else $USER); empty when unknown.
QString userName();
// Host name up to its first point; empty when it cannot be read.
QString computerName();
// "model name" of the first processor in /proc/cpuinfo, else the architecture.
QString processorModel();
int processorCount();

// Account name of the file's owner; nullopt when the file is missing. An owner
// without a passwd entry is given as its number.
std::optional<QString> fileOwner(const QString &path);

// Birth time of the file when the file system keeps one, else its modification
// time; nullopt when the file is missing.
std::optional<QDateTime> fileCreationTime(const QString &path);

// The file exists and another program holds it: it is read-only (no write bit),
// this user may not write it, or another open file holds a lock on it (fcntl
// record locks, open-file-description locks and flock locks alike).
bool isFileInUse(const QString &path);

// The mount that holds path: its mount point, source and file-system type.
struct MountInfo
{
    QString mountPoint;
    QString source;
    QString fsType;
};
std::optional<MountInfo> mountOf(const QString &path);
// The same from the text of a mount table (the lines of /proc/self/mounts).
std::optional<MountInfo> mountOfIn(const QByteArray &mountTable, const QString &path);
// The system's mount table as mountOfIn reads it; empty when unreadable.
QByteArray readMountTable();
// Server name of a network mount source ("//server/share", "server:/path",
// "user@server:path"); empty for local sources.
QString networkServerOf(const MountInfo &mount);
bool isNetworkFileSystem(const QString &fsType);

// Version from the fixed version record of a Windows program file (major, minor,
// release, build); nullopt when the file has none.
struct FileVersion
{
    quint16 major = 0, minor = 0, release = 0, build = 0;
};
std::optional<FileVersion> fileVersion(const QString &path);

} // namespace shell
