#pragma once
// Folder watching: the queue of file events between the watcher and the main
// window, the filter that decides whether a file concerns the program, the
// working hours, the macros of "dwmacro.ini", and the directory monitor (on
// the platform's inotify watcher, shell::FolderWatcher).
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/runtime/exception.h"

class QTime;
class TCustomIniFile;
namespace shell {
class FolderWatcher;
struct FolderEvent;
}

// One observed file event: 0 added, 1 removed, 2 modified, 3 renamed. A
// rename carries the old path (lower-cased). The macro runs on the document
// of the file: MacroKind 1 a command of its type, 2 a macro file, 0 none.
struct TDirWatchEntry
{
    int Operation = 0;
    QString FileName;
    QString OldFileName;
    quint8 MacroKind = 0;
    QString Macro;
};

// An entry for the event with its macro text: "FILE:<name>" names a macro
// file, any other text a command; blanks around it do not count.
TDirWatchEntry MakeDirWatchEntry(int operation, const QString &macroText, const QString &fileName);
// Whether events of the file's extension run macros (ExecMacroExt ".dwg.pdf.").
bool HasMacroExtension(const QString &fileName, const QString &execMacroExt);
// The entry for an event, its macro looked up in "dwmacro.ini" (section: the
// extension with its point, key: the event name) when the extension runs macros.
TDirWatchEntry CreateWatchEntry(const QString &fileName, const QString &eventName, int operation,
                                const QString &execMacroExt, const TCustomIniFile *dwMacros);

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

class EDirMonError : public Exception
{
public:
    using Exception::Exception;
};

// The directory monitor: watches Path (with WatchSubtree its subfolders too)
// and reports files by names relative to Path, on the thread that owns it.
// Created reports a file once it is closed after writing (or moved in);
// Rescanned tells that the tree was listed again (after the system's queue
// overflowed, or the folder came back), Lost that watching a folder ended
// (it is tried again every Interval).
class TDirMon : public QObject
{
public:
    explicit TDirMon(QObject *owner = nullptr);
    ~TDirMon() override;
    QString Path() const { return m_path; }
    // A folder that does not exist leaves the path as it was; an active
    // monitor starts again on the new one.
    void SetPath(const QString &path);
    bool Active() const;
    // Raises EDirMonError with the system's text when the folder cannot be watched.
    void SetActive(bool active);
    bool WatchSubtree = true;
    int Interval = 2000;
    std::function<void(TDirMon *, const QString &fileName)> OnCreated, OnDeleted, OnModified;
    std::function<void(TDirMon *, const QString &fromFileName, const QString &toFileName)> OnRenamed;
    std::function<void(TDirMon *)> OnRescanned;
    std::function<void(TDirMon *, const QString &text)> OnLost;
    shell::FolderWatcher *Watcher() const { return m_watcher.get(); }

private:
    void Start();
    void Stop();
    void dispatch(const shell::FolderEvent &e);
    QString relative(const QString &path) const;

    QString m_path;
    std::unique_ptr<shell::FolderWatcher> m_watcher;
};
