#pragma once
// TFormDbMatch ("Synchronisieren"): brings the open document database and a
// synchronous copy made from one of its searches together again. The dialog
// holds the priorities (admin.ini [Synchronize]), checks origin, priorities
// and connection before a start, holds the copy exclusively for the run
// (syncrun.h does the work) and writes the log Logs/SyncDB.log of the common
// files (SyncDB1.log, ... for further runs).
#include <QDialog>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;
class TDModul;
class TDatabase;
class TFormDBMatchConfirmFile;
class TInfoForm;
class TSyncRun;

class TFormDbMatch : public QDialog
{
public:
    explicit TFormDbMatch(TDModul &dm, QWidget *parent = nullptr);
    ~TFormDbMatch() override;

    QLineEdit *EditOpenedDB, *EditSyncDB;
    QToolButton *BtnSelectSyncDB;
    QComboBox *CoBoxData, *CoBoxFile;
    QCheckBox *CBBackupFile, *CBSyncTodos, *CBLogFile;
    QPushButton *BtnExecute, *BtnCancel, *BtnClose, *BtnHelp;
    QProgressBar *ProgressBar;
    QStatusBar *StatusBar;
    TFormDBMatchConfirmFile *ConfirmFile;
    TInfoForm *LogWindow;

    // Enables "S&tarten" by the texts and choices.
    void EnableButtons();
    // A chosen access file; the open database itself is refused with its message.
    void SelectSyncDB(const QString &fileName);
    // Runs a synchronisation; userStart false: the automatic start (no log
    // window at the end).
    void BtnExecuteClick(bool userStart = true);
    // "Datenabgleich abbrechen ?": Yes stops the run after the current record.
    void CancelMatch();

    // The log file of the last run ("(keine)" without a log).
    QString LogFileName() const { return m_logFile; }
    // The records the last run could not (completely) synchronise.
    const QList<int> &FailedRecords() const { return m_failedRecords; }
    bool Running() const { return m_run != nullptr; }

private:
    void readSettings();
    void writeSettings();
    bool checkOrigin(const QString &accessFile);
    bool checkPriorities();
    bool connectSyncDb(const QString &accessFile, int &newRecords);
    void disconnectSyncDb();
    void runChecked(const QString &accessFile, int newRecords, bool userStart);
    void startLog(const QString &accessFile);
    void logLine(const QString &line);
    void reportConflicts(const QStringList &conflicts);
    void saveLog();
    void setStatus(const QString &text);

    TDModul &m_dm;
    std::unique_ptr<TDatabase> m_syncDb;   // "QVP_TempSyncDB"
    QStringList m_originalSql;             // the current search when the dialog was made
    QString m_syncDocFolder;
    int m_synchDb = 0;                     // [Synchronize] SynchDB, written back as read
    bool m_cancelled = false;
    TSyncRun *m_run = nullptr;
    QList<int> m_failedRecords;
    QString m_logFile = QStringLiteral("(keine)");
    QStringList m_pendingWarningLines;     // put into the log after its header
};
