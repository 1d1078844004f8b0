#pragma once
// Folder watching: the queue of file events between the watcher and the main
// window, the filter that decides whether a file concerns the program, the
// working hours, and the watcher of a folder (inotify through Qt's file system
// watcher; a changed folder is listed again and compared with what it held).
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

class QFileSystemWatcher;
class QTime;

// One observed file event: 0 added, 1 removed.
struct TDirWatchEntry
{
    int Operation = 0;
    QString FileName;
};

// The queue of file events: an event for a path already queued (compared
// without regard to case) replaces the older one and moves to the end.
class TDirWatchQueue
{
public:
    void Add(const TDirWatchEntry &entry);
    std::optional<TDirWatchEntry> ExtractFirst();
    int Count() const;
    QStringList Paths() const;

private:
    mutable QMutex m_mutex;
    QList<TDirWatchEntry> m_entries;
};

// What the filter reads from the settings.
struct TDirWatchFilter
{
    QString AcceptorMachines;   // ".pc1.pc2."; empty: every computer
    QString ComputerName;
    QString IgnoreExt;          // ".tmp.bak."
    QStringList Patterns;       // file-name patterns never taken
    QStringList DirList;        // watched folders (prefixes) when subfolders are watched
    bool WatchSubTrees = true;
    QString Path;               // the watched folder
    QString CurrentDocFile;     // the file of the current document (never imported again)
    bool OnlyOwnerFiles = false;
    QString UserName;           // with OnlyOwnerFiles: a file whose owner is known must be this user's
    // A document type exists for the extension (without point).
    std::function<bool(const QString &extension)> HasDocType;
};

// Whether a file concerns the program (the tests in the order of the rules:
// computer, owner, hidden file or folder, ignored extension, patterns, the
// current document's file for an added file, a document type for the
// extension, of a link's target for a link).
bool AcceptWatchedFile(const QString &fileName, int operation, const TDirWatchFilter &filter);
// AcceptWatchedFile, then the folder: below one of DirList (all when empty)
// with subfolders watched, else the watched folder itself.
bool IsInWatchedFolders(const QString &fileName, int operation, const TDirWatchFilter &filter);
// Working hours: below 0 always; else the whole part counts minutes after
// midnight, the fraction is the end as a fraction of the day (480.75: 08:00
// to 18:00).
bool IsInWorkTime(double workTime, const QTime &now);

// Watches a folder (and its subfolders) for files that appear or go.
class TDirMonitor : public QObject
{
public:
    TDirMonitor(const QString &folder, bool subTrees, QObject *parent = nullptr);
    ~TDirMonitor() override;
    // False with a German reason when the folder cannot be watched.
    bool Start(QString *error);
    QString Folder() const { return m_folder; }
    bool SubTrees() const { return m_subTrees; }
    std::function<void(const QString &path)> OnAdded;
    std::function<void(const QString &path)> OnRemoved;

private:
    void watchFolder(const QString &folder, bool reportFiles);
    void folderChanged(const QString &folder);

    QString m_folder;
    bool m_subTrees;
    QFileSystemWatcher *m_watcher = nullptr;
    QHash<QString, QSet<QString>> m_known;   // folder -> the names of its files
};
