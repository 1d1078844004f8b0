#include "platform/shell/folderwatcher.h"
#include "platform/shell/systeminfo.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace shell {

std::size_t walkInotifyRecords(const char *data, std::size_t size,
                               const std::function<void(const InotifyRecord &)> &onRecord)
{
    std::size_t at = 0;
    while (size - at >= sizeof(inotify_event)) {
        inotify_event head;
        std::memcpy(&head, data + at, sizeof head);
        const std::size_t whole = sizeof head + std::size_t(head.len);
        if (head.len > size || whole > size - at)
            break;
        InotifyRecord r;
        r.wd = head.wd;
        r.mask = head.mask;
        r.cookie = head.cookie;
        // The name is padded with zero bytes up to the record's length.
        const char *name = data + at + sizeof head;
        r.name = QByteArray(name, qsizetype(strnlen(name, head.len)));
        onRecord(r);
        at += whole;
    }
    return at;
}

namespace {

using FileKey = std::pair<dev_t, ino_t>;

struct FileState
{
    off_t size = -1;
    std::int64_t mtimeNs = 0;
    int passes = 0;
    bool reported = false;
    bool pending = false;   // new or changed since it was last reported
};

// Size and modification time as the file system has them now, past the
// kernel's attribute cache (unchanged when the file cannot be asked).
void freshSizeAndTime(const QByteArray &path, off_t &size, std::int64_t &mtimeNs)
{
    struct statx sx;
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_SIZE | STATX_MTIME, &sx) != 0)
        return;
    if (sx.stx_mask & STATX_SIZE)
        size = off_t(sx.stx_size);
    if (sx.stx_mask & STATX_MTIME)
        mtimeNs = std::int64_t(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
}

std::int64_t mtimeOf(const struct stat &st)
{
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::set<FileKey> filesOpenForWriting()
{
    std::set<FileKey> open;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return open;
    while (dirent *p = ::readdir(proc)) {
        if (p->d_name[0] < '0' || p->d_name[0] > '9')
            continue;
        const std::string base = std::string("/proc/") + p->d_name;
        DIR *fds = ::opendir((base + "/fdinfo").c_str());
        if (!fds)
            continue;   // another user's process: not ours to inspect
        while (dirent *f = ::readdir(fds)) {
            if (f->d_name[0] < '0' || f->d_name[0] > '9')
                continue;
            const std::string info = base + "/fdinfo/" + f->d_name;
            const int fd = ::open(info.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            char text[256];
            const ssize_t n = ::read(fd, text, sizeof text - 1);
            ::close(fd);
            if (n <= 0)
                continue;
            text[n] = 0;
            const char *flags = std::strstr(text, "flags:");
            if (!flags)
                continue;
            const long value = std::strtol(flags + 6, nullptr, 8);
            if ((value & O_ACCMODE) == O_RDONLY)
                continue;
            struct stat st;
            if (::stat((base + "/fd/" + f->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                open.insert({st.st_dev, st.st_ino});
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return open;
}

bool isHiddenName(const char *name) { return name[0] == '.'; }

constexpr std::uint32_t watchMask = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE
                                    | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

} // namespace

bool isOpenForWriting(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return filesOpenForWriting().count({st.st_dev, st.st_ino}) > 0;
}

struct FolderWatcher::Private
{
    FolderWatcher *owner = nullptr;
    QByteArray root;
    bool subTrees = true;
    int interval = 2000;
    bool polling = false;
    int fd = -1;
    int wakeFd = -1;
    std::thread reader;
    std::atomic<bool> stopping{false};

    // Handed to the owner's thread.
    std::mutex outMutex;
    std::deque<FolderEvent> out;
    bool deliveryPosted = false;

    // Holding the reader (tests).
    std::mutex holdMutex;
    std::condition_variable holdChanged;
    bool holdWanted = false;
    bool held = false;

    // The reader's own state.
    std::unordered_map<int, QByteArray> folderOfWatch;
    std::map<FileKey, int> watchOfFolder;
    std::unordered_set<QByteArray> fresh;            // created, not yet closed
    std::map<QByteArray, FileState> candidates;      // found by a listing, not yet reported
    std::vector<QByteArray> polledRoots;
    std::map<QByteArray, FileState> polled;          // files below the polled roots
    // Files reported as they were then: a listing after an overflow reports
    // only those that changed since.
    std::unordered_map<QByteArray, std::pair<off_t, std::int64_t>> reported;
    bool rootLost = false;
    bool rescanWanted = false;
    struct PendingMove
    {
        std::uint32_t cookie = 0;
        QByteArray path;
        bool isDir = false;
        bool wasFresh = false;
    };
    std::optional<PendingMove> pendingMove;

    void emitEvent(FolderEvent::Kind kind, const QByteArray &path, const QByteArray &oldPath = {},
                   const QString &text = {})
    {
        if (kind == FolderEvent::Added || kind == FolderEvent::Modified || kind == FolderEvent::Renamed) {
            struct stat st;
            if (::lstat(path.constData(), &st) == 0)
                reported[path] = {st.st_size, mtimeOf(st)};
            if (kind == FolderEvent::Renamed)
                reported.erase(oldPath);
        } else if (kind == FolderEvent::Removed) {
            reported.erase(path);
        }
        FolderEvent e;
        e.kind = kind;
        e.path = QFile::decodeName(path);
        e.oldPath = QFile::decodeName(oldPath);
        e.text = text;
        if ((kind == FolderEvent::Added || kind == FolderEvent::Modified || kind == FolderEvent::Renamed)
            && QFile::encodeName(e.path) != path) {
            e.kind = FolderEvent::BadName;
            e.oldPath.clear();
        }
        std::lock_guard lock(outMutex);
        out.push_back(std::move(e));
        if (!deliveryPosted) {
            deliveryPosted = true;
            QMetaObject::invokeMethod(owner, [o = owner] { o->deliver(); }, Qt::QueuedConnection);
        }
    }

    // Watches a folder and (with subtrees) the folders below it; with
    // listFiles their files become candidates. False with errno set when the
    // folder itself cannot be watched.
    bool addTree(const QByteArray &path, bool listFiles, int depth = 0)
    {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        const FileKey key{st.st_dev, st.st_ino};
        const int wd = ::inotify_add_watch(fd, path.constData(), watchMask);
        if (wd < 0) {
            if (errno != ENOSPC)
                return false;
            // No watches left: this subtree is listed every interval.
            if (std::find(polledRoots.begin(), polledRoots.end(), path) == polledRoots.end()) {
                polledRoots.push_back(path);
                listPolled(path, !listFiles);
                emitEvent(FolderEvent::Lost, path, {},
                          QStringLiteral("Keine inotify-Überwachung mehr frei, das Verzeichnis wird abgefragt"));
            }
            return true;
        }
        const auto known = watchOfFolder.find(key);
        const bool seenBefore = known != watchOfFolder.end() && folderOfWatch.count(wd)
                                && folderOfWatch[wd] != path;
        if (seenBefore)
            return true;   // the same folder again under another name (a bind mount): once is enough
        folderOfWatch[wd] = path;
        watchOfFolder[key] = wd;
        DIR *dir = ::opendir(path.constData());
        if (!dir)
            return depth > 0;
        while (dirent *e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            const QByteArray child = path + '/' + e->d_name;
            unsigned char type = e->d_type;
            if (type == DT_UNKNOWN) {
                struct stat cs;
                if (::lstat(child.constData(), &cs) != 0)
                    continue;
                type = S_ISDIR(cs.st_mode) ? DT_DIR : S_ISREG(cs.st_mode) ? DT_REG : S_ISLNK(cs.st_mode) ? DT_LNK : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                if (subTrees && !isHiddenName(e->d_name))
                    addTree(child, listFiles, depth + 1);
            } else if (listFiles && (type == DT_REG || type == DT_LNK)) {
                addCandidate(child);
            }
        }
        ::closedir(dir);
        return true;
    }

    void addCandidate(const QByteArray &path)
    {
        if (candidates.count(path))
            return;
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            return;
        const auto seen = reported.find(path);
        if (seen != reported.end() && seen->second == std::make_pair(st.st_size, mtimeOf(st)))
            return;
        FileState s;
        s.size = st.st_size;
        s.mtimeNs = mtimeOf(st);
        candidates[path] = s;
    }

    void forgetTree(const QByteArray &prefix)
    {
        const QByteArray below = prefix + '/';
        for (auto it = folderOfWatch.begin(); it != folderOfWatch.end();) {
            if (it->second == prefix || it->second.startsWith(below)) {
                ::inotify_rm_watch(fd, it->first);
                for (auto k = watchOfFolder.begin(); k != watchOfFolder.end();)
                    k = k->second == it->first ? watchOfFolder.erase(k) : std::next(k);
                it = folderOfWatch.erase(it);
            } else {
                ++it;
            }
        }
    }

    void renameTree(const QByteArray &from, const QByteArray &to)
    {
        const QByteArray below = from + '/';
        for (auto &[wd, path] : folderOfWatch)
            if (path == from)
                path = to;
            else if (path.startsWith(below))
                path = to + path.mid(from.size());
    }

    void flushPendingMove()
    {
        if (!pendingMove)
            return;
        // Moved out of the tree.
        if (pendingMove->isDir)
            forgetTree(pendingMove->path);
        else
            emitEvent(FolderEvent::Removed, pendingMove->path);
        pendingMove.reset();
    }

    void handle(const InotifyRecord &r)
    {
        if (r.mask & IN_Q_OVERFLOW) {
            rescanWanted = true;
            return;
        }
        const auto folder = folderOfWatch.find(r.wd);
        if (folder == folderOfWatch.end())
            return;
        const QByteArray folderPath = folder->second;
        if (r.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
            if (folderPath == root && !rootLost) {
                rootLost = true;
                emitEvent(FolderEvent::Lost, root, {},
                          QStringLiteral("Das überwachte Verzeichnis ist nicht mehr vorhanden"));
            }
            if (r.mask & IN_IGNORED) {
                for (auto k = watchOfFolder.begin(); k != watchOfFolder.end();)
                    k = k->second == r.wd ? watchOfFolder.erase(k) : std::next(k);
                folderOfWatch.erase(r.wd);
            }
            return;
        }
        if (r.name.isEmpty())
            return;
        const QByteArray path = folderPath + '/' + r.name;
        const bool isDir = r.mask & IN_ISDIR;
        if (pendingMove && !((r.mask & IN_MOVED_TO) && r.cookie == pendingMove->cookie))
            flushPendingMove();
        if (isDir) {
            if (r.mask & IN_MOVED_FROM) {
                pendingMove = PendingMove{r.cookie, path, true, false};
            } else if (r.mask & IN_MOVED_TO) {
                if (pendingMove) {
                    const QByteArray from = pendingMove->path;
                    pendingMove.reset();
                    if (subTrees && !isHiddenName(r.name.constData()))
                        renameTree(from, path);
                    else
                        forgetTree(from);
                } else if (subTrees && !isHiddenName(r.name.constData())) {
                    addTree(path, true, 1);
                }
            } else if ((r.mask & IN_CREATE) && subTrees && !isHiddenName(r.name.constData())) {
                // Files written into the new folder before its watch began
                // are found by the listing.
                addTree(path, true, 1);
            }
            return;
        }
        if (r.mask & IN_CREATE) {
            struct stat st;
            if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode))
                emitEvent(FolderEvent::Added, path);   // a link is never written
            else
                fresh.insert(path);
        } else if (r.mask & IN_CLOSE_WRITE) {
            const bool wasCandidate = candidates.erase(path) > 0;
            const bool wasFresh = fresh.erase(path) > 0;
            emitEvent(wasFresh || wasCandidate ? FolderEvent::Added : FolderEvent::Modified, path);
        } else if (r.mask & IN_MOVED_FROM) {
            const bool wasFresh = fresh.erase(path) > 0;
            candidates.erase(path);
            pendingMove = PendingMove{r.cookie, path, false, wasFresh};
        } else if (r.mask & IN_MOVED_TO) {
            if (pendingMove) {
                const PendingMove from = *pendingMove;
                pendingMove.reset();
                if (from.wasFresh)
                    fresh.insert(path);   // still being written: its close reports it
                else
                    emitEvent(FolderEvent::Renamed, path, from.path);
            } else {
                emitEvent(FolderEvent::Added, path);
            }
        } else if (r.mask & IN_DELETE) {
            fresh.erase(path);
            candidates.erase(path);
            emitEvent(FolderEvent::Removed, path);
        }
    }

    void rescan()
    {
        rescanWanted = false;
        fresh.clear();
        addTree(root, true);
        emitEvent(FolderEvent::Rescanned, root);
    }

    // Lists a polled subtree: new files start counting, files that stayed
    // the same over two listings are reported, names that went are
    // forgotten (a file made again under such a name is new).
    void listPolled(const QByteArray &top, bool initial)
    {
        std::set<QByteArray> seen;
        std::set<FileKey> folders;
        std::vector<QByteArray> todo{top};
        while (!todo.empty()) {
            const QByteArray dirPath = todo.back();
            todo.pop_back();
            struct stat ds;
            if (::lstat(dirPath.constData(), &ds) != 0 || !S_ISDIR(ds.st_mode) || !folders.insert({ds.st_dev, ds.st_ino}).second)
                continue;
            DIR *dir = ::opendir(dirPath.constData());
            if (!dir)
                continue;
            while (dirent *e = ::readdir(dir)) {
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                    continue;
                const QByteArray child = dirPath + '/' + e->d_name;
                struct stat st;
                if (::lstat(child.constData(), &st) != 0)
                    continue;
                if (S_ISDIR(st.st_mode)) {
                    if (subTrees && !isHiddenName(e->d_name))
                        todo.push_back(child);
                    continue;
                }
                if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
                    continue;
                seen.insert(child);
                FileState &s = polled[child];
                const bool isNew = s.size < 0;
                off_t size = st.st_size;
                std::int64_t mtimeNs = mtimeOf(st);
                if (isNew) {
                    s.size = size;
                    s.mtimeNs = mtimeNs;
                    s.reported = initial;
                    s.pending = !initial;   // a file there before the start is neither new nor changed
                    continue;
                }
                // While a file is waited for, its size and time are asked of
                // the file system itself: the kernel's attribute cache would
                // show a growing file unchanged for a second (FUSE) or longer
                // (NFS), and it would be taken cut off.
                if (s.pending)
                    freshSizeAndTime(child, size, mtimeNs);
                if (s.size != size || s.mtimeNs != mtimeNs) {
                    s.size = size;
                    s.mtimeNs = mtimeNs;
                    s.passes = 0;
                    s.pending = true;
                    continue;
                }
                if (s.pending && ++s.passes >= 2) {
                    emitEvent(s.reported ? FolderEvent::Modified : FolderEvent::Added, child);
                    s.reported = true;
                    s.pending = false;
                    s.passes = 0;
                }
            }
            ::closedir(dir);
        }
        const QByteArray below = top + '/';
        for (auto it = polled.begin(); it != polled.end();) {
            if ((it->first.startsWith(below)) && !seen.count(it->first)) {
                if (it->second.reported)
                    emitEvent(FolderEvent::Removed, it->first);
                it = polled.erase(it);
            } else {
                ++it;
            }
        }
    }

    void tick()
    {
        if (rootLost) {
            struct stat st;
            if (::lstat(root.constData(), &st) == 0 && S_ISDIR(st.st_mode) && addTree(root, true)) {
                rootLost = false;
                emitEvent(FolderEvent::Rescanned, root);
            }
        }
        for (const QByteArray &top : polledRoots)
            listPolled(top, false);
        if (candidates.empty())
            return;
        std::optional<std::set<FileKey>> open;
        for (auto it = candidates.begin(); it != candidates.end();) {
            struct stat st;
            if (::lstat(it->first.constData(), &st) != 0) {
                it = candidates.erase(it);   // gone before it was taken
                continue;
            }
            if (st.st_size != it->second.size || mtimeOf(st) != it->second.mtimeNs) {
                it->second.size = st.st_size;
                it->second.mtimeNs = mtimeOf(st);
                ++it;
                continue;
            }
            if (!open)
                open = filesOpenForWriting();
            if (open->count({st.st_dev, st.st_ino})) {
                ++it;
                continue;
            }
            emitEvent(FolderEvent::Added, it->first);
            it = candidates.erase(it);
        }
    }

    void waitWhileHeld()
    {
        std::unique_lock lock(holdMutex);
        if (!holdWanted)
            return;
        held = true;
        holdChanged.notify_all();
        holdChanged.wait(lock, [this] { return !holdWanted || stopping; });
        held = false;
        holdChanged.notify_all();
    }

    void run()
    {
        std::vector<char> buffer(256 * 1024);
        auto lastTick = std::chrono::steady_clock::now();
        while (!stopping) {
            waitWhileHeld();
            if (stopping)
                break;
            const auto now = std::chrono::steady_clock::now();
            const int sinceTick = int(std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick).count());
            const int timeout = std::max(0, interval - sinceTick);
            pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const int ready = ::poll(fds, 2, timeout);
            if (ready < 0 && errno != EINTR)
                break;
            if (fds[1].revents & POLLIN) {
                std::uint64_t value;
                [[maybe_unused]] const ssize_t n = ::read(wakeFd, &value, sizeof value);
            }
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(fd, buffer.data(), buffer.size());
                if (n > 0)
                    walkInotifyRecords(buffer.data(), std::size_t(n), [this](const InotifyRecord &r) { handle(r); });
            } else {
                flushPendingMove();   // the pair's second half would have come with the first
            }
            if (rescanWanted) {
                flushPendingMove();
                rescan();
            }
            if (std::chrono::steady_clock::now() - lastTick >= std::chrono::milliseconds(interval)) {
                lastTick = std::chrono::steady_clock::now();
                tick();
            }
        }
    }

    void wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
};

FolderWatcher::FolderWatcher(const QString &folder, bool subTrees, int intervalMs, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->owner = this;
    QString clean = QDir::cleanPath(folder);
    d->root = QFile::encodeName(clean);
    d->subTrees = subTrees;
    d->interval = std::max(50, intervalMs);
}

FolderWatcher::~FolderWatcher() { stop(); }

QString FolderWatcher::folder() const { return QFile::decodeName(d->root); }

bool FolderWatcher::isActive() const { return d->reader.joinable(); }

bool FolderWatcher::isPolling() const { return d->polling; }

bool FolderWatcher::start(QString *error)
{
    if (isActive())
        return true;
    const auto fail = [&](int err) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(err));
        if (d->fd >= 0)
            ::close(d->fd);
        if (d->wakeFd >= 0)
            ::close(d->wakeFd);
        d->fd = d->wakeFd = -1;
        d->folderOfWatch.clear();
        d->watchOfFolder.clear();
        return false;
    };
    struct stat st;
    if (::stat(d->root.constData(), &st) != 0)
        return fail(errno);
    if (!S_ISDIR(st.st_mode))
        return fail(ENOTDIR);
    // Listing the folder is what watching needs: a folder we may not read is refused.
    if (::access(d->root.constData(), R_OK | X_OK) != 0)
        return fail(errno);
    d->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (d->fd < 0)
        return fail(errno);
    d->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d->wakeFd < 0)
        return fail(errno);
    d->stopping = false;
    d->rootLost = false;
    const std::optional<MountInfo> mount = mountOf(QFile::decodeName(d->root));
    d->polling = mount && (isNetworkFileSystem(mount->fsType) || mount->fsType.startsWith(QLatin1String("fuse")));
    if (d->polling) {
        // Another computer's writes reach no watch of ours: listing it is.
        d->polledRoots = {d->root};
        d->listPolled(d->root, true);
    } else if (!d->addTree(d->root, false)) {
        return fail(errno ? errno : EACCES);
    }
    d->reader = std::thread([p = d.get()] { p->run(); });
    return true;
}

void FolderWatcher::stop()
{
    if (!d->reader.joinable())
        return;
    {
        std::lock_guard lock(d->holdMutex);
        d->stopping = true;
        d->holdChanged.notify_all();
    }
    d->wake();
    d->reader.join();
    ::close(d->fd);
    ::close(d->wakeFd);
    d->fd = d->wakeFd = -1;
    d->folderOfWatch.clear();
    d->watchOfFolder.clear();
    d->candidates.clear();
    d->fresh.clear();
    d->polledRoots.clear();
    d->polled.clear();
    d->reported.clear();
    std::lock_guard lock(d->outMutex);
    d->out.clear();
}

void FolderWatcher::holdReader(bool hold)
{
    std::unique_lock lock(d->holdMutex);
    d->holdWanted = hold;
    d->holdChanged.notify_all();
    if (!isActive())
        return;
    lock.unlock();
    d->wake();
    lock.lock();
    d->holdChanged.wait(lock, [this, hold] { return d->held == hold || d->stopping; });
}

void FolderWatcher::deliver()
{
    std::deque<FolderEvent> events;
    {
        std::lock_guard lock(d->outMutex);
        events.swap(d->out);
        d->deliveryPosted = false;
    }
    const QPointer<FolderWatcher> alive(this);
    for (const FolderEvent &e : events) {
        if (!alive || !onEvent)
            return;
        onEvent(e);
    }
}

} // namespace shell
