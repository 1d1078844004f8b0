#pragma once
// The freedesktop trash: files are moved, never deleted, into the home trash
// ($XDG_DATA_HOME/Trash) when they lie on the home trash's file system, else into
// the trash of their mount ($topdir/.Trash/$uid when the administrator made one,
// else $topdir/.Trash-$uid). Each trashed entry gets its .trashinfo file with the
// original path and the deletion time, so file managers can restore it.
#include <QDateTime>
#include <QString>

namespace shell {

// Moves a file or folder into the trash. On success trashedAs (when given) holds
// its new path in the trash's files/ folder. Sets the last file error on failure.
bool moveToTrash(const QString &path, QString *trashedAs = nullptr,
                 const QDateTime &now = QDateTime::currentDateTime());

// The home trash folder (not created).
QString homeTrashFolder();

// The mount point that holds path (path itself when it is one).
QString mountPointOf(const QString &path);

} // namespace shell
