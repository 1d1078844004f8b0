#include "platform/shell/desktopcache.h"

#include <QFile>
#include <atomic>
#include <sys/stat.h>
#include <time.h>

namespace shell::desktopcache {

namespace {

constexpr qint64 kSettleNanoseconds = 1000000000;   // longer than any local file system's clock tick

std::atomic<quint64> filesReadCount{0};

qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 realTimeNow()
{
    struct timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

} // namespace

Stamp stampOf(const QString &path)
{
    Stamp s;
    struct stat st{};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dir = S_ISDIR(st.st_mode);
    s.regular = S_ISREG(st.st_mode);
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modified = nanoseconds(st.st_mtim);
    s.changed = nanoseconds(st.st_ctim);
    return s;
}

bool settled(const Stamp &stamp)
{
    return !stamp.exists || stamp.changed <= realTimeNow() - kSettleNanoseconds;
}

Stamp StampMemo::stamp(const QString &path)
{
    const auto it = m_stamps.constFind(path);
    if (it != m_stamps.cend())
        return *it;
    const Stamp s = stampOf(path);
    m_stamps.insert(path, s);
    return s;
}

Sources::Sources(StampMemo *memo) : m_memo(memo), m_readAt(realTimeNow()) {}

Stamp Sources::add(const QString &path)
{
    const Stamp s = m_memo ? m_memo->stamp(path) : stampOf(path);
    m_items.append({path, s});
    return s;
}

bool Sources::unchanged(StampMemo *memo) const
{
    for (const auto &[path, stamp] : m_items) {
        if (stamp.exists && stamp.changed > m_readAt - kSettleNanoseconds)
            return false;   // changed too shortly before it was read
        if ((memo ? memo->stamp(path) : stampOf(path)) != stamp)
            return false;
    }
    return true;
}

quint64 filesRead()
{
    return filesReadCount.load();
}

void countFileRead()
{
    ++filesReadCount;
}

} // namespace shell::desktopcache
