#pragma once
// Reading a folder's entries by its absolute path, without changing the
// process's working directory (other threads resolve relative names against
// it), and the identity of a folder (device and inode) so that a walk through
// symbolic links can tell a folder it has already seen.
#include <QString>
#include <QVector>

namespace shell {

struct FolderEntry
{
    enum Kind { File, Folder, Other };   // Other: devices, pipes, sockets, broken links
    QString name;
    Kind kind = File;
    bool hidden = false;     // the name starts with "."
    bool readOnly = false;   // no write permission for this user
    bool symLink = false;    // the entry itself is a symbolic link (kind is that of its target)
};

// The entries of folder except "." and "..", in the order the system lists
// them. False when the folder cannot be read: error holds the system's message
// and errorNumber its errno (EMFILE/ENFILE when out of file handles). Without
// withAccess, readOnly stays false (one look at each file fewer).
bool listFolder(const QString &folder, QVector<FolderEntry> &entries, QString &error, int &errorNumber,
                bool withAccess = true);

struct FolderId
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FolderId &o) const { return device == o.device && inode == o.inode; }
};
inline size_t qHash(const FolderId &id, size_t seed = 0) noexcept
{
    return ::qHash(id.device, seed) ^ ::qHash(id.inode, seed + 1);
}

// The identity of the folder path names (symbolic links followed); false when
// it does not exist.
bool folderId(const QString &folder, FolderId &id);

} // namespace shell
