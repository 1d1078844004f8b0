#pragma once
// The synchronisation run (SynchronizeDocuments): walks the current search of
// the open document database (the data module's DokSQL) and pairs each record
// with the record of the synchronous copy whose SYNCDOCID is its DOCID; record
// data, blob row, document file and tasks of each pair are brought into line
// in the direction the priorities choose, and records found on one side only
// are copied to the other with their files. The dialog (dbmatch.h) checks and
// connects the copy, holds it exclusively and frames the run with its log.
//
// What a run killed at any moment leaves is finished by the next run, never
// done twice:
//  - a record new for the copy is written there with its SYNCDOCID in one
//    statement (its file copied before, under a temporary name put in place);
//  - a record new for the open database gets its key drawn first, the copy's
//    record is marked with SYNCDOCID = minus that key, then the open record is
//    stored under it, and SYNCDOCID is set last; a run meeting a negative mark
//    stores the record under that key when it is missing, else only finishes;
//  - tasks pair by creator and name within the paired documents, so a task
//    copied before a kill is the pair of its origin in the next run.
#include "platform/runtime/variant.h"
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDModul;
class TDatabase;
class TDataSet;
class TSqlStatement;
class TField;

struct TSyncOptions
{
    int DataPriority = 0;        // 0 the open database wins, 1 the copy
    int FilePriority = 1;        // 0 ask, 1 the newer file, 2 the open database's, 3 the copy's
    bool BackupFile = true;      // a copy of a file before it is replaced
    bool SyncTodos = true;       // tasks are synchronised
    bool SyncBlobs = true;       // DOCBLOBS rows are synchronised
    bool CompareEditDate = true; // EDITDATE counts as record data
    // The moment of the last run (the copy's [SynchronizeDocDB] SourceDate);
    // a record whose EDITDATE is later on both sides was changed on both.
    // 0: unknown, no record counts as changed on both sides.
    double LastRun = 0;
};

// The answers of the file question (TFormDBMatchConfirmFile::Ask).
enum TSyncFileChoice : int {
    sfcCancel = 0, sfcOpened = 1, sfcSync = 2, sfcNewer = 3, sfcDontCopy = 4,
};

// One row of the copy: column values by upper-case name.
using TSyncRowValues = QHash<QString, Variant>;

class TSyncRun
{
public:
    // syncDocFolder: the copy's document folder ("<Path>/doc"), where files of
    // records new for the copy go under their absolute name.
    TSyncRun(TDModul &dm, TDatabase &syncDb, const QString &accessFile, const QString &syncDocFolder,
             const TSyncOptions &options);
    ~TSyncRun();

    // Log line (written only when logging is on: the caller decides).
    std::function<void(const QString &)> OnLog;
    std::function<void(const QString &)> OnStatus;
    std::function<void()> OnStep;                 // one progress step
    std::function<void()> OnIdle;                 // after every record: messages let through
    // The file question (unset: the file is not synchronised).
    std::function<int(const QString &openedFile, const QString &syncFile)> OnAskFile;
    // The question for a record changed on both sides, asked when files are
    // asked for (FilePriority 0): sfcOpened, sfcSync, or anything else to
    // leave both records as they are. differences: a line per column with
    // both values. Unset: the data priority decides.
    std::function<int(int docId, const QStringList &differences)> OnAskRecord;

    // The number of records of the copy that are new for the open database
    // (SYNCDOCID null or below 1).
    int CountNewSyncRecords();

    // The run over DokSQL as it is open (the current search).
    void SynchronizeDocuments();

    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }
    const QList<int> &FailedRecords() const { return m_failed; }
    // The records changed on both sides: a line each with what was done,
    // followed by its differing columns with both values.
    const QStringList &Conflicts() const { return m_conflicts; }

    // The stamp of a file as compared (two-second steps of its modification
    // time); -1 when the file is missing.
    static qint64 FileStamp(const QString &fileName);
    // The copy's name of a file that a record new for the copy names: the
    // absolute name below the copy's document folder; empty for a name that
    // is no absolute path (an address, "(internes Dokument)").
    static QString SyncFileNameOf(const QString &syncDocFolder, const QString &fileName);

private:
    struct TColumns;
    void log(const QString &line);
    void status(const QString &text);
    void failed(int docId, const QString &text);
    void step();

    // Current DokSQL row against the copy's row of the pair. Every column
    // overwritten is logged with both values.
    void syncPairRecord(TSyncRowValues &syncRow);
    bool changedOnBothSides(const TSyncRowValues &syncRow) const;
    // The DOCBLOBS row of one side given to the other (made when missing,
    // else the differing columns).
    void syncBlob(int openDocId, int syncDocId, bool fromOpen, const QString &logText);
    void syncPairFile(const QString &openedFile, const QString &syncFile);
    void copyNewToSync();                      // current DokSQL row, no pair
    void takeOverFromSync(const TSyncRowValues &syncRow);
    void syncTasks(int openDocId, int syncDocId);
    // Copies a file over the destination record's own file; false when the
    // user chose not to (or cancelled). Raises on a failed copy.
    static bool isLatestBackupOf(const QString &file);
    bool copyDocumentFile(const QString &source, const QString &dest);

    // The pairs of the search whose compared columns are alike, found by one
    // join of both databases where both are embedded (else none: every pair is
    // compared row by row).
    void findUnchangedPairs();
    bool readSyncRecord(int openDocId, TSyncRowValues &row);
    void updateSyncRow(const QString &table, const QString &where, const TSyncRowValues &keys,
                       const QStringList &columns, const std::function<Variant(const QString &)> &valueOf);
    void insertSyncRow(const QString &table, const TSyncRowValues &values);

    TDModul &m_dm;
    TDatabase &m_sync;
    QString m_accessFile;
    QString m_syncDocFolder;
    TSyncOptions m_options;
    bool m_cancelled = false;
    QList<int> m_failed;
    QStringList m_conflicts;
    QStringList m_syncDocColumns;   // upper-case names of the copy's DOCUMENT
    std::unique_ptr<TSqlStatement> m_pairQuery;   // the copy's record of an open DOCID, prepared once
    QStringList m_pairColumns;                     // its columns (upper case) and their types, read once
    QList<int> m_pairTypes;
    QList<TField *> m_comparedFields;              // DokSQL's fields of m_comparedDoc while it stays open
    QSet<qint64> m_openBlobIds, m_syncBlobIds;    // documents with a DOCBLOBS row, read once per run
    QSet<qint64> m_openTaskIds, m_syncTaskIds;    // documents with a task, read once per run
    struct TUnchangedPair
    {
        int SyncDocId = 0;
        QString FileName;   // the copy's FILENAME
    };
    QHash<int, TUnchangedPair> m_unchanged;        // open DOCID -> its pair in the copy, alike in record data
    QStringList m_comparedDoc;      // the compared columns of a record
};
