#pragma once
// Copying, moving and deleting files on the local file system, with a progress
// callback and a per-thread "last file error" like the classic system calls had.
// Nothing here shows a window: callers decide what the user sees.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace shell {

// Called while bytes are copied; returning false cancels the operation.
// done and total count bytes of the whole operation.
using ProgressFn = std::function<bool(qint64 done, qint64 total)>;

// The classic codes of the file errors the program tells apart. Every other
// failure is reported as code 0 with the system's errno in lastFileErrno().
enum FileErrorCode {
    feNone = 0,
    feFileNotFound = 2,
    fePathNotFound = 3,
    feAccessDenied = 5,
    feWriteProtected = 19,
    feFileExists = 80,
    feDiskFull = 112,
    feInvalidName = 123,
    feNoMedium = 1235,
    feCancelled = 1223,
};

// Error of the last failed file operation of this thread (feNone when the last
// one succeeded), and the errno behind it.
int lastFileError();
int lastFileErrno();
// Records errno err for path as the last file error (maps ENOENT to
// fePathNotFound when the folder of path is missing).
void setLastFileError(int err, const QString &path = QString());
void clearLastFileError();

// Copies one file. The destination is written under a temporary name in its
// folder and renamed into place, so a failed copy never leaves a half file and
// never destroys an existing destination. Keeps permissions and modification time.
// Copying a file onto itself fails (feFileExists).
bool copyFile(const QString &source, const QString &dest, bool overwrite,
              const ProgressFn &progress = {});

// As copyFile, but neither the copy nor its folder entry is forced onto the
// disk: for many small files, made durable together by one syncFileSystem
// before anything relies on them.
bool copyFileUnsynced(const QString &source, const QString &dest, bool overwrite,
                      const ProgressFn &progress = {});
// Writes every pending change of the file system that holds path to the disk.
bool syncFileSystem(const QString &path);
// Removes the temporary files that copies cut off by a kill or a power cut
// left in folder (and its subfolders): the copies above write under such a
// name, locked while they run, and rename it into place; a running copy's
// file stays. The number of files removed.
int removeUnfinishedCopies(const QString &folder, bool subfolders = true);

// Moves a file or folder: a rename where possible, else copy and delete.
bool moveFile(const QString &source, const QString &dest, bool overwrite,
              const ProgressFn &progress = {});

// Copies every entry of folder source into folder dest (created when missing).
// filesOnly leaves subfolders out; otherwise they are copied recursively.
bool copyFolderContents(const QString &source, const QString &dest, bool overwrite,
                        bool filesOnly, const ProgressFn &progress = {});

// Creates folder with every missing parent.
bool makePath(const QString &folder);

// Total size in bytes of files and folders (recursively); used for progress.
qint64 totalSize(const QStringList &paths);

// Two names denote the same existing file (same device and inode).
bool sameInode(const QString &a, const QString &b);

// The file's write protection: read-only means no write bit for anybody.
// isFileReadOnly: nullopt when the file is missing.
std::optional<bool> isFileReadOnly(const QString &path);
// readOnly takes every write bit away; off gives the owner the write bit back
// (a writable file stays as it is). False when the mode could not be changed.
bool setFileReadOnly(const QString &path, bool readOnly);

} // namespace shell
