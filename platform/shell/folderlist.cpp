#include "platform/shell/folderlist.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

// Closes the folder stream on every way out.
struct TDirHandle
{
    DIR *dir = nullptr;
    ~TDirHandle()
    {
        if (dir)
            closedir(dir);
    }
};

} // namespace

bool listFolder(const QString &folder, QVector<FolderEntry> &entries, QString &error, int &errorNumber, bool withAccess)
{
    entries.clear();
    TDirHandle handle;
    handle.dir = opendir(QFile::encodeName(folder).constData());
    if (!handle.dir) {
        errorNumber = errno;
        error = QString::fromLocal8Bit(std::strerror(errorNumber));
        return false;
    }
    const int fd = dirfd(handle.dir);
    errno = 0;
    while (dirent *d = readdir(handle.dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        FolderEntry e;
        e.name = QFile::decodeName(d->d_name);
        e.hidden = d->d_name[0] == '.';
        // The entry's type from the folder itself where the file system gives
        // it: no look at the file for plain files and folders.
        const unsigned char type = d->d_type;
        if (type == DT_REG || type == DT_DIR) {
            e.kind = type == DT_DIR ? FolderEntry::Folder : FolderEntry::File;
        } else if (type != DT_UNKNOWN && type != DT_LNK) {
            e.kind = FolderEntry::Other;
        } else {
            struct stat own {};
            struct stat target {};
            if (fstatat(fd, d->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0)
                e.symLink = S_ISLNK(own.st_mode);
            if (fstatat(fd, d->d_name, &target, 0) == 0) {
                e.kind = S_ISDIR(target.st_mode) ? FolderEntry::Folder
                       : S_ISREG(target.st_mode) ? FolderEntry::File
                                                  : FolderEntry::Other;
            } else {
                e.kind = FolderEntry::Other;   // a broken link, or an entry that just vanished
            }
        }
        if (withAccess)
            e.readOnly = faccessat(fd, d->d_name, W_OK, 0) != 0;
        entries.append(e);
        errno = 0;
    }
    if (errno != 0) {
        errorNumber = errno;
        error = QString::fromLocal8Bit(std::strerror(errorNumber));
        return false;
    }
    errorNumber = 0;
    error.clear();
    return true;
}

bool folderId(const QString &folder, FolderId &id)
{
    struct stat st {};
    if (stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    return true;
}

} // namespace shell
