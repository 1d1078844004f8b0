#pragma once
// The synchronisation copy: a new document database holding the documents of
// the current search (DokSQL) with their tasks, full-text rows, rich texts
// and files, each copied record carrying its source key in SYNCDOCID, so that
// a later synchronisation can pair the two records.
//
// The copy is made in this order, each step after the one before succeeded:
// tables, rows (one transaction), files (one copy per target folder), the
// counters, the caller's access file, and last the source's protocol lines
// (one transaction). A copy that failed or was killed before its access file
// is written cannot be opened, and its source says nothing about it.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class TDatabase;
class TDModul;
class TWartenForm;

// What a copy needs besides the two databases.
struct TSyncCopyOptions
{
    // The progress window (its cancel button is enabled for the row loop);
    // none: no progress and no cancel.
    TWartenForm *Wait = nullptr;
    // The row loop brings the progress window up to date (and lets a click
    // on its cancel button through) at most this often; 0: at every document.
    int ProgressUpdateMs = 80;
    // Writes the copy's access file once rows, files and counters are done;
    // false (after its own message) leaves the source without protocol lines.
    std::function<bool()> WriteAccessFile;
};

// Outcome of the last CreateSyncDatabase, for the caller's messages.
struct TSyncCopyReport
{
    int Copied = 0;          // document rows in the copy
    int Missing = 0;         // files that were not there
    int NotWritten = 0;      // files that could not be written into the copy
    bool Cancelled = false;
    bool RowsFailed = false; // an engine error: the copy is incomplete, no access file
};

// Copies the current search into a new document database made in folder
// through database (connected). Result: the number of documents whose file
// is not in the copy (missing or not written), -1 when accessFile is the
// open database's own access file (after the message), 0 when the tables or
// rows could not be made (after the message; report->RowsFailed set).
int CreateSyncDatabase(TDModul &dm, TDatabase &database, const QString &folder, const QString &accessFile,
                       const TSyncCopyOptions &options = {}, TSyncCopyReport *report = nullptr);

// Copies DokSQL's current document with its tasks, full-text rows and rich
// text into target (a synchronisation copy), FILENAME := fileName and
// SYNCDOCID := its DOCID. Engine errors are raised.
void CopyDocumentToSyncTable(TDModul &dm, TDatabase &target, const QString &fileName);

// Writes the copy's access file whole or not at all: write fills a draft
// beside it (several writes: database, synchronisation source, folders),
// which then takes the file's name in one rename. The draft starts with
// [DocDB] Path = the folder named as the file without its extension (where a
// copy's access file finds its database, also when the writer derives it
// from the draft's name). Raises when it cannot, also while another program
// writes the same file.
void WriteSyncCopyAccessFile(const QString &fileName, const std::function<void(const QString &draft)> &write);

// Where the copy keeps a document file: folder + "doc" + the absolute path.
// Empty for a name that is no absolute path (an address, an internal text).
QString SyncCopyTargetOf(const QString &folder, const QString &fileName);

// The target names of a copy's files: two sources that map onto one name
// (also when the names differ only in case, as on a stick's file system)
// give the later one a unique name. The same source always gets the same target.
class TSyncCopyFileNames
{
public:
    explicit TSyncCopyFileNames(const QString &folder) : m_folder(folder) {}
    // The target of source (an existing file with an absolute name); true when
    // this source is new (its file is to be copied).
    bool Add(const QString &source, QString &target);
    // Source and target of each file to copy, in the order added.
    const QList<QPair<QString, QString>> &Pairs() const { return m_pairs; }

private:
    QString m_folder;
    QHash<QString, QString> m_targetOf;   // source -> target
    QSet<QString> m_taken;                // targets in lower case
    QList<QPair<QString, QString>> m_pairs;
};
