#pragma once
// Watching a folder tree on inotify. A reader thread drains the kernel's
// queue at once (it never waits for the main thread) and turns its records
// into four kinds of file event, which reach the main thread through the
// event loop:
//   added     a new file was closed after writing, or moved in
//   modified  a known file was closed after writing
//   renamed   a file was moved within the tree (the kernel's cookie pair)
//   removed   a file was deleted or moved out of the tree
// A file is reported only once it is closed: one still being written waits
// for its close. After an overflow of the kernel queue the tree is listed
// again; a file found that way counts as added once its size and time stay
// the same over one interval and no process holds it open for writing.
// Folders on network and FUSE mounts, and subtrees the kernel refuses to
// watch (no watches left), are listed every interval instead: there a file
// counts as closed once it stays the same over two listings, since another
// computer's close reaches no local watcher (while a file is waited for, its
// size and time are asked of the file system past the kernel's attribute
// cache, which would show a growing file unchanged). Files there before the
// start are reported only once they change.
// Links to folders are never followed; folders are known by device and
// inode, so a loop of links cannot make the watcher recurse. Hidden folders
// (".name") are not watched.
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace shell {

struct FolderEvent
{
    enum Kind {
        Added,
        Removed,
        Modified,
        Renamed,
        Rescanned,   // the tree was listed again (after an overflow, or a folder that came back)
        Lost,        // a watch ended (text: why); it is set up again every interval
        BadName,     // a name that is not valid in the system's encoding: left alone
    };
    Kind kind = Added;
    QString path;      // full path (renamed: the new one)
    QString oldPath;   // renamed: the old full path
    QString text;
};

// One record of the kernel's event buffer.
struct InotifyRecord
{
    int wd = 0;
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    QByteArray name;
};

// Walks the records of a buffer read from an inotify descriptor and returns
// the bytes taken; a record that does not fit in the buffer ends the walk.
std::size_t walkInotifyRecords(const char *data, std::size_t size,
                               const std::function<void(const InotifyRecord &)> &onRecord);

class FolderWatcher : public QObject
{
public:
    FolderWatcher(const QString &folder, bool subTrees, int intervalMs, QObject *parent = nullptr);
    ~FolderWatcher() override;

    // Starts the reader; false with the system's text when the folder cannot
    // be watched or listed.
    bool start(QString *error);
    void stop();
    bool isActive() const;
    QString folder() const;

    // Called on the thread that owns the watcher.
    std::function<void(const FolderEvent &)> onEvent;

    // For tests: while held the reader takes nothing from the kernel.
    void holdReader(bool hold);
    // Whether the tree is listed every interval (network or FUSE mount).
    bool isPolling() const;

    struct Private;

private:
    void deliver();
    std::unique_ptr<Private> d;
};

// Whether some process on this machine (as far as /proc lets us look) has
// the file open for writing.
bool isOpenForWriting(const QString &path);

} // namespace shell
