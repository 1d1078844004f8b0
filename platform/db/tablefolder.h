#pragma once
// The folder of a STANDARD database's table files, as a connection looks at
// it before each transaction: its time of last change and the list of its
// entries. The folder stays open from one look to the next (a look reads the
// list again from its start), so a look costs no opening and closing; a
// folder replaced under its name is opened anew.
#include <QByteArray>
#include <QString>
#include <dirent.h>
#include <functional>
#include <memory>

class TTableFolder
{
public:
    explicit TTableFolder(const QString &path);

    // The folder's time of last change in nanoseconds, 0 when it cannot be read.
    qint64 changeTime();
    // Calls visit with the name of each entry that is no folder and does not
    // begin with a dot, and the identity of its file (device and inode, as
    // fileIdentity gives it; 0 when the entry does not tell) until visit
    // returns false. False when the folder cannot be read or visit stopped.
    bool list(const std::function<bool(const char *name, quint64 identity)> &visit);

    // Device and inode of a file in one number, as the folder's entries give it.
    static quint64 identity(quint64 device, quint64 inode) { return (device << 40) ^ inode; }

private:
    struct Closer
    {
        void operator()(DIR *dir) const { ::closedir(dir); }
    };
    QByteArray m_path;
    std::unique_ptr<DIR, Closer> m_dir;
    quint64 m_device = 0, m_inode = 0;   // of the folder open in m_dir
    quint64 m_pathDevice = 0, m_pathInode = 0;   // of the folder under the path at the last look
};
