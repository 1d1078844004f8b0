#pragma once
// What was read from the desktop's files, kept for the program's life and
// used again while the files stand as they were: every value remembers the
// files and folders it was made from with their stamps (device, inode, size,
// times of modification and change), and a later look-up stats them (a few
// system calls) instead of reading them again. A file or folder that was
// changed, added or removed makes the value anew.
//
// A change within the same tick of the file system's clock as the reading
// would leave the stamp as it was; so a value read less than a second after
// the last change of one of its files is not trusted and is made anew on the
// next look-up, until its files have settled.
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>

namespace shell::desktopcache {

struct Stamp
{
    bool exists = false;
    bool dir = false;
    bool regular = false;   // a plain file
    quint64 device = 0, inode = 0;
    qint64 size = 0, modified = 0, changed = 0;   // times in nanoseconds since the epoch
    bool operator==(const Stamp &) const = default;
};

// One look at the file system (links followed); a missing path gives a
// stamp with exists false.
Stamp stampOf(const QString &path);
// The stamp's file was last changed more than a second ago: what is read
// from it now stands for it while the stamp stays.
bool settled(const Stamp &stamp);

// Stamps taken once for one reading of the desktop: the many values it
// makes from the files of one folder look at the folder once.
class StampMemo
{
public:
    Stamp stamp(const QString &path);

private:
    QHash<QString, Stamp> m_stamps;
};

// The files and folders a value was made from, as they were before reading.
class Sources
{
public:
    explicit Sources(StampMemo *memo = nullptr);
    // Stats path and records it; the stamp is returned for the reader's use.
    Stamp add(const QString &path);
    // Every source still has its stamp (as memo has it, when given), and
    // none had changed within a second before the value was read.
    bool unchanged(StampMemo *memo = nullptr) const;
    // The reading is over: the memo it used is not kept.
    void finish() { m_memo = nullptr; }

private:
    StampMemo *m_memo;
    qint64 m_readAt;
    QList<std::pair<QString, Stamp>> m_items;
};

// Values by key, each made by a reader that names its sources; the reader
// runs when the key is new or a source has changed. Safe across threads; the
// reader runs outside the lock (two threads may read the same key at once,
// the later result stays).
template <class T>
class Cache
{
public:
    using Reader = std::function<T(Sources &)>;

    std::shared_ptr<const T> get(const QString &key, const Reader &read, StampMemo *memo = nullptr)
    {
        {
            QMutexLocker locked(&m_lock);
            const auto it = m_items.constFind(key);
            if (it != m_items.cend() && it->sources.unchanged(memo))
                return it->value;
        }
        Item item{Sources(memo), nullptr};
        item.value = std::make_shared<const T>(read(item.sources));
        item.sources.finish();
        QMutexLocker locked(&m_lock);
        m_items.insert(key, item);
        return item.value;
    }

private:
    struct Item
    {
        Sources sources;
        std::shared_ptr<const T> value;
    };
    QMutex m_lock;
    QHash<QString, Item> m_items;
};

// The number of desktop files read from the disk in this program so far
// (each file once per reading): a repeated reading of an unchanged desktop
// adds nothing.
quint64 filesRead();
void countFileRead();

} // namespace shell::desktopcache
