#pragma once
// Folder watching, a part of the main window: starting and stopping the
// directory monitor, turning its events into queue entries with their
// "dwmacro.ini" macros (a new file is announced on disk as waiting), the
// timer that takes queued files over once the folder has been quiet for an
// interval, the take-over of one watched file under a claim
// (shell/fileclaim.h), the look for claims other programs on the folder
// left, and the index server's window. The
// window makes it and registers its command ("ActAdminCorvane") through it.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTimer;
class TDModul;
class TDirMon;
class TFormMain;
class TMemIniFile;
class TDirWatchQueue;
struct TDirWatchEntry;
struct TDirWatchFilter;
namespace shell {
class FileClaim;
}

class TFolderTakeOver
{
public:
    explicit TFolderTakeOver(TFormMain &window);
    ~TFolderTakeOver();
    TFolderTakeOver(const TFolderTakeOver &) = delete;
    TFolderTakeOver &operator=(const TFolderTakeOver &) = delete;

    // The command of the index server's window.
    // The index server's window (made on first use).
    void ActAdminCorvaneExecute();

    void StartDirWatch();
    void StopDirWatch();
    bool DirWatchRunning() const;
    // Takes over the claims a killed program left (once the databases are open).
    void recoverWatchClaims();
    // How often a running watch looks for claims that another program on the
    // folder left when it ended (milliseconds).
    int ClaimLookInterval() const;
    // Running on the folder and subfolder setting of the options.
    bool DirWatchKeepsSettings() const;
    // The take-over interval of the options (milliseconds), applied to a running timer.
    void SetInterval(int milliseconds);
    TDirWatchQueue *DirWatchQueue() const;
    QString DirWatchFolder() const;
    void DirWatchTimerOnTimer();
    // Takes the queued files over (only while the window is active and no
    // record is edited); gives the number of documents added.
    int BatchDirWatchFilelist();
    bool ImportWatchedFile(const QString &fileName);
    void RunWatchMacroFile(const QString &fileName);
    // True when the program is ending and the user does not want the queued files taken now.
    bool AskStopBatch();
    void ShowDirWatchFileList();
    TDirMon *DirMonitor() const { return m_dirMonitor.get(); }

private:
    TDirWatchFilter dirWatchFilter();
    bool canTakeOverWatchedFiles() const;
    void queueClaimedFiles(bool unfinishedOnly);
    bool storeWatchedFile(const QString &file, const QString &target, bool move, bool ownTarget);
    void queueWatchEvent(const QString &path, const QString &eventName, int operation, const QString &oldPath = {});
    void runWatchMacro(const TDirWatchEntry &entry);
    bool documentNamesFile(const QString &file);
    bool takeOverAbandonedClaim(shell::FileClaim &claim, const QString &file, int operation);
    void prepareFileImportEditor(const QString &file);   // the window forward, the editor's import label

    TFormMain &m_window;
    TDModul &m_dm;
    std::unique_ptr<TDirWatchQueue> m_dirWatchQueue;
    std::unique_ptr<TDirMon> m_dirMonitor;
    std::shared_ptr<TMemIniFile> m_dwMacros;   // "dwmacro.ini" beside admin.ini
    QList<int> m_watchBatchDocIds;             // documents the running batch added
    bool m_inWatchBatch = false;
    QStringList m_watchBusyFiles;              // files another program was taking
    QTimer *m_dirWatchTimer = nullptr;
    QTimer *m_claimLookTimer = nullptr;        // claims left by other programs that ended
};
