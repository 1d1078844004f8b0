#include "tablefolder.h"

#include <QFile>
#include <sys/stat.h>

TTableFolder::TTableFolder(const QString &path) : m_path(QFile::encodeName(path)) {}

qint64 TTableFolder::changeTime()
{
    struct stat st;
    if (::stat(m_path.constData(), &st) != 0)
        return 0;
    m_pathDevice = quint64(st.st_dev);
    m_pathInode = quint64(st.st_ino);
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool TTableFolder::list(const std::function<bool(const char *name, quint64 identity)> &visit)
{
    // The folder open is the one under the path when the last look at its
    // time saw the same folder; else it is opened (again).
    if (m_dir && (m_pathDevice != m_device || m_pathInode != m_inode))
        m_dir.reset();
    if (m_dir) {
        ::rewinddir(m_dir.get());
    } else {
        m_dir.reset(::opendir(m_path.constData()));
        if (!m_dir)
            return false;
        struct stat st;
        if (::fstat(::dirfd(m_dir.get()), &st) != 0) {
            m_dir.reset();
            return false;
        }
        m_device = quint64(st.st_dev);
        m_inode = quint64(st.st_ino);
    }
    while (const dirent *entry = ::readdir(m_dir.get())) {
        if (entry->d_type == DT_DIR || entry->d_name[0] == '.')
            continue;
        if (!visit(entry->d_name, identity(m_device, quint64(entry->d_ino))))
            return false;
    }
    return true;
}
