// The synchronisation copy of the current search (see synccopy.h).
#include "foundation/dialogs/sync/synccopy.h"
#include "foundation/dialogs/sync/synccopylock.h"

#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/sidetables.h"
#include "mainwindow/common/warten.h"
#include "platform/db/batchmove.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/transaction.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/programlock.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/fileops.h"
#include "platform/shell/regularfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMap>
#include <QSet>
#include <QPushButton>
#include <QProgressBar>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Documents whose rows are moved together: one statement per side table and
// chunk. Between two embedded databases the chunk's keys go into a temporary
// table the statements join, so a chunk can be large; otherwise they stand
// in the statements' text as a list.
constexpr int SyncCopyChunkSize = 2000;
constexpr int SyncCopyListChunkSize = 500;

// A file name with a blank may come enclosed in double quotes, which are no
// part of it; quotes within a name are (a Linux file name may hold them).
QString syncCopyUnquoted(const QString &fileName)
{
    if (fileName.size() >= 2 && fileName.startsWith(u'"') && fileName.endsWith(u'"')) {
        const QString inner = fileName.mid(1, fileName.size() - 2);
        if (!inner.contains(u'"'))
            return inner;
    }
    return fileName;
}

QStringList syncCopyColumnNames(const TDatabase &db, const QString &table)
{
    QStringList names;
    for (const TFieldDef &def : db.fieldDefsOf(table))
        if (def.DataType != ftAutoInc)
            names << def.Name.toUpper();
    return names;
}

// A temporary table of document keys on an embedded database's connection
// (in the connection's own temporary database: nothing is written into the
// table files), joined by the statements of a chunk instead of a list of the
// keys in their text. A chunk's keys are bound as one JSON array, so every
// statement keeps its short text.
class TSyncCopyKeyTable
{
public:
    TSyncCopyKeyTable(TDatabase &db, const QString &name) : m_db(db), m_name(name)
    {
        m_db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + m_name + QStringLiteral(" (ID INTEGER PRIMARY KEY)"));
        m_db.execute(QStringLiteral("DELETE FROM ") + m_name);
    }
    ~TSyncCopyKeyTable()
    {
        // Emptied, not dropped: a table cannot be dropped while the
        // connection still reads (the search).
        try {
            if (m_db.Connected())
                m_db.execute(QStringLiteral("DELETE FROM ") + m_name);
        } catch (const Exception &) {
        }
    }
    TSyncCopyKeyTable(const TSyncCopyKeyTable &) = delete;
    TSyncCopyKeyTable &operator=(const TSyncCopyKeyTable &) = delete;

    // The table holds the keys, and nothing else.
    void fill(const QList<int> &keys)
    {
        m_db.execute(QStringLiteral("DELETE FROM ") + m_name);
        QString array;
        array.reserve(keys.size() * 8 + 2);
        array += u'[';
        for (int key : keys) {
            if (array.size() > 1)
                array += u',';
            array += QString::number(key);
        }
        array += u']';
        m_db.execute(QStringLiteral("INSERT OR IGNORE INTO ") + m_name + QStringLiteral(" (ID) SELECT value FROM json_each(:KEYS)"),
                     {{QStringLiteral("KEYS"), array}});
    }
    // The condition on DOCID that the table's keys meet.
    QString condition() const { return QStringLiteral("DOCID IN (SELECT ID FROM ") + m_name + u')'; }

private:
    TDatabase &m_db;
    QString m_name;
};

// Moves the rows of the copied documents into the copy, a chunk of documents
// at a time: DOCUMENT (SYNCDOCID := DOCID), TODO, FTIWID and DOCBLOBS.
class TSyncRowCopier
{
public:
    // filePrefix: what a copied file's name has in front of its source's
    // name (the copy's "doc" folder). Between two embedded databases the
    // names stored are the names read, and a chunk's names that only get the
    // prefix are set by one statement.
    TSyncRowCopier(TDModul &dm, TDatabase &target, const QString &filePrefix = QString()) : m_dm(dm), m_target(target)
    {
        m_fti = CurrCfg.FtiCreateMode != 0;
        if (dm.DatabaseDoc.driverKind() == TDriverKind::Standard && target.driverKind() == TDriverKind::Standard) {
            m_filePrefix = filePrefix;
            m_keyTables = true;
        }
    }

    // Copies every row of table matching where (a condition, or empty for all).
    void moveRows(const QString &table, const QString &where, bool withSyncId = false)
    {
        TDatabase &source = m_dm.DatabaseDoc;
        // The columns both tables have, looked up once per table (none: a
        // table one side does not have).
        auto mappings = m_mappings.find(table);
        if (mappings == m_mappings.end()) {
            QStringList columns;
            if (source.TableExists(table) && m_target.TableExists(table)) {
                const QStringList targetColumns = syncCopyColumnNames(m_target, table);
                for (const QString &column : syncCopyColumnNames(source, table))
                    if (targetColumns.contains(column) && !(withSyncId && column == QLatin1String("SYNCDOCID")))
                        columns << column;
                if (withSyncId)
                    columns << QStringLiteral("SYNCDOCID=DOCID");
            }
            mappings = m_mappings.insert(table, columns);
        }
        if (mappings->isEmpty())
            return;
        TBatchMove move;
        move.Mappings = *mappings;
        move.SourceDatabase = &source;
        move.Source = QStringLiteral("SELECT * FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        move.DestinationDatabase = &m_target;
        move.Destination = table;
        move.Mode = batAppend;
        move.Execute();
        if (move.KeyViolCount > 0 || move.ProblemCount > 0)
            throw Exception(QStringLiteral("Tabelle ") + table + QStringLiteral(": ")
                            + QString::number(move.KeyViolCount + move.ProblemCount)
                            + QStringLiteral(" Datensätze konnten nicht kopiert werden."));
        if (table == QLatin1String("DOCUMENT"))
            m_copied += move.MovedCount;
    }

    void add(int docId, const QString &original, const QString &fileName)
    {
        m_ids << docId;
        if (fileName != original) {
            if (!m_filePrefix.isEmpty() && fileName.size() == m_filePrefix.size() + original.size()
                && fileName.startsWith(m_filePrefix) && fileName.endsWith(original))
                m_prefixed << docId;
            else
                m_names << qMakePair(docId, fileName);
        }
        if (m_ids.size() >= (m_keyTables ? SyncCopyChunkSize : SyncCopyListChunkSize))
            flush();
    }

    void flush()
    {
        if (m_ids.isEmpty())
            return;
        const QString in = keyCondition(m_sourceKeys, m_dm.DatabaseDoc, QStringLiteral("SYNCCOPYKEYS"), m_ids);
        m_ids.clear();
        moveRows(QStringLiteral("DOCUMENT"), in, true);
        moveRows(QStringLiteral("TODO"), in);
        if (m_fti)
            moveRows(QStringLiteral("FTIWID"), in);
        moveRows(QStringLiteral("DOCBLOBS"), in);
        if (!m_prefixed.isEmpty()) {
            m_target.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = :P || FILENAME WHERE ")
                                 + keyCondition(m_prefixedKeys, m_target, QStringLiteral("SYNCCOPYPREFIXED"), m_prefixed),
                             {{QStringLiteral("P"), m_filePrefix}});
            m_prefixed.clear();
        }
        if (m_names.isEmpty())
            return;
        TSqlStatement update(m_target, QStringLiteral("UPDATE DOCUMENT SET FILENAME = ? WHERE DOCID = ?"), false);
        for (const auto &[docId, name] : std::as_const(m_names)) {
            update.bindValue(0, name);
            update.bindValue(1, docId);
            update.execute().finish();
        }
        m_names.clear();
    }

    int copied() const { return m_copied; }

private:
    // The condition on DOCID that the keys meet: a few in a list, many in
    // the key table of db (made on first use).
    QString keyCondition(std::optional<TSyncCopyKeyTable> &table, TDatabase &db, const QString &name,
                         const QList<int> &keys)
    {
        if (!m_keyTables || keys.size() <= 8)
            return docIdIn(keys);
        if (!table)
            table.emplace(db, name);
        table->fill(keys);
        return table->condition();
    }

    static QString docIdIn(const QList<int> &docIds)
    {
        QStringList ids;
        ids.reserve(docIds.size());
        for (int id : docIds)
            ids << QString::number(id);
        return QStringLiteral("DOCID IN (") + ids.join(u',') + u')';
    }

    TDModul &m_dm;
    TDatabase &m_target;
    QString m_filePrefix;
    bool m_fti = false;
    bool m_keyTables = false;   // both databases embedded
    int m_copied = 0;
    QHash<QString, QStringList> m_mappings;   // table -> its batch move's mappings
    std::optional<TSyncCopyKeyTable> m_sourceKeys;     // the chunk's documents (embedded databases)
    std::optional<TSyncCopyKeyTable> m_prefixedKeys;   // those of m_prefixed, in the copy
    QList<int> m_ids;
    QList<int> m_prefixed;                     // documents whose file name is m_filePrefix + the source's
    QList<QPair<int, QString>> m_names;
};

// The progress window in the row loop, brought up to date at most every
// interval milliseconds: the loop steps once per document, and a repaint of
// the label and the bar with a round of the pending events for each of many
// thousand documents cost more than copying their rows. A click on the cancel
// button is seen at the next update.
class TSyncCopyRowProgress
{
public:
    TSyncCopyRowProgress(TWartenForm *wait, int total, int interval) : m_wait(wait), m_total(total), m_interval(interval)
    {
        m_clock.start();
    }

    // Document n of the search is next; true once the user cancelled.
    bool row(int n)
    {
        if (!m_wait)
            return false;
        if (n > 1 && m_clock.elapsed() - m_updated < m_interval)
            return false;
        showRow(n);
        update();
        return m_wait->Cancelled;
    }
    // The loop went through all n documents: the label says so.
    void finish(int n)
    {
        if (m_wait && n > 0)
            showRow(n);
        update();
    }
    // The bar's step for a document done.
    void step()
    {
        if (m_wait)
            ++m_steps;
    }
    // The bar where it belongs, and the events let through.
    void update()
    {
        if (!m_wait)
            return;
        QProgressBar *bar = m_wait->ProgressBar;
        if (m_steps > 0)
            bar->setValue(int(qMin<qint64>(bar->maximum(), bar->value() + qint64(m_steps) * m_wait->ProgressStep)));
        m_steps = 0;
        QApplication::processEvents();
        m_updated = m_clock.elapsed();
    }

private:
    void showRow(int n)
    {
        m_wait->SetBottomText(QStringLiteral("Datensatz ") + QString::number(n) + QStringLiteral(" von ")
                              + QString::number(m_total));
    }

    TWartenForm *m_wait;
    int m_total;
    qint64 m_interval;
    int m_steps = 0;
    qint64 m_updated = 0;
    QElapsedTimer m_clock;
};

// The copy's files: one copy per target folder of the files that keep their
// name, one copy each of the renamed ones, then one sync of the copy's disk
// (a copy of each file synced by itself took most of the time). Returns the
// pairs whose target is not there afterwards (full disk, no rights, gone
// meanwhile): looked for only where a copy failed, as a folder's copy that
// succeeded wrote each of its files or kept one the user would not replace.
QList<QPair<QString, QString>> syncCopyFiles(const QList<QPair<QString, QString>> &pairs, const QString &copyFolder)
{
    QMap<QString, QStringList> byFolder;
    QList<QPair<QString, QString>> renamed;
    for (const auto &pair : pairs) {
        if (ExtractFileName(pair.first) == ExtractFileName(pair.second))
            byFolder[ExtractFilePath(pair.second)] << pair.first;
        else
            renamed << pair;
    }
    // Folders that are not there yet hold only what this copy writes: a
    // second thread copies some of them quietly beside this one (the copy
    // of many small files waits on the file system, not on the processor).
    // Neither thread shows a failure while both run: a full disk met by one
    // may be the other's file in the making, which is removed when it does
    // not fit. A folder that was not finished is finished afterwards, where
    // the user sees the error, from the file it stopped at.
    const QMap<QString, QStringList> &filesOf = byFolder;   // read by both threads
    const QList<QString> folders = filesOf.keys();
    QList<bool> fresh;
    fresh.reserve(folders.size());
    for (const QString &folder : folders)
        fresh << !QFileInfo(folder).isDir();
    std::atomic<qsizetype> nextFolder{0};
    std::mutex unfinishedMutex;
    QHash<QString, qsizetype> unfinished;   // folder -> its files gone through before it stopped
    {
        std::jthread quiet([&] {
            for (qsizetype i = nextFolder++; i < folders.size(); i = nextFolder++) {
                const QString &folder = folders.at(i);
                const QStringList files = filesOf.value(folder);
                if (!fresh.at(i)) {
                    const std::lock_guard<std::mutex> lock(unfinishedMutex);
                    unfinished.insert(folder, 0);
                    continue;
                }
                qsizetype done = 0;
                if (shell::makePath(folder))
                    while (done < files.size()
                           && shell::copyFileUnsynced(files.at(done), folder + ExtractFileName(files.at(done)), true))
                        ++done;
                if (done < files.size()) {
                    const std::lock_guard<std::mutex> lock(unfinishedMutex);
                    unfinished.insert(folder, done);
                }
            }
        });
        for (qsizetype i = nextFolder++; i < folders.size(); i = nextFolder++) {
            qsizetype done = 0;
            if (!CopyFilesToFolderShell(filesOf.value(folders.at(i)), folders.at(i), false, &done, false)) {
                const std::lock_guard<std::mutex> lock(unfinishedMutex);
                unfinished.insert(folders.at(i), shell::lastFileError() == shell::feCancelled ? -1 : done);
            }
        }
    }
    QList<QPair<QString, QString>> failed;
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        const qsizetype resumeAt = unfinished.value(it.key(), -2);
        if (resumeAt == -2)
            continue;
        if (resumeAt >= 0 && CopyFilesToFolderShell(it.value().mid(resumeAt), it.key(), false))
            continue;
        // The folder's copy stopped at a file it could not write: the
        // others are tried one by one (the error was shown once).
        for (const QString &file : it.value()) {
            const QString target = it.key() + ExtractFileName(file);
            if (!QFileInfo(target).isFile() && !CopyFileChecked(file, target, 0, false) && !QFileInfo(target).isFile())
                failed << qMakePair(file, target);
        }
    }
    for (const auto &pair : std::as_const(renamed)) {
        ForceDirectories(ExtractFilePath(pair.second));
        if (!CopyFileChecked(pair.first, pair.second, 0, true) && !QFileInfo(pair.second).isFile())
            failed << pair;
    }
    // One sync for all copies, before the access file can make them count.
    if (!shell::syncFileSystem(copyFolder))
        return pairs;
    return failed;
}

// Takes out of docIds the documents that have line in their protocol from
// from on: what a copy killed after its protocol's commit wrote.
void syncCopyDropProtocolled(TDatabase &database, const QString &line, const QDateTime &from, QList<int> &docIds)
{
    TQuery lines(&database);
    lines.SQL = {QStringLiteral("SELECT DOCID, CREATEDATE FROM DOCPRTCL WHERE PROTOCOL = :P")};
    lines.ParamByName(QStringLiteral("P")).setAsString(ProtocolLineText(line));
    lines.Open();
    // Whole seconds on both sides: half a second spares a rounding of the day's fraction.
    const TDateTime since = DateTimeFromQt(from) - 0.5 / 86400.0;
    QSet<int> done;
    TField *docId = lines.FieldByName(QStringLiteral("DOCID"));
    TField *created = lines.FieldByName(QStringLiteral("CREATEDATE"));
    for (lines.First(); !lines.Eof(); lines.Next())
        if (!created->IsNull() && created->AsDateTime() >= since)
            done.insert(docId->AsInteger());
    lines.Close();
    if (!done.isEmpty())
        docIds.removeIf([&](int id) { return done.contains(id); });
}

} // namespace

void WriteSyncCopyAccessFile(const QString &fileName, const std::function<void(const QString &)> &write)
{
    // The draft's name does not contain the file's, so nothing that looks
    // for the access file by name meets it half written.
    const QString draft = ExtractFilePath(fileName) + u'.' + ChangeFileExt(ExtractFileName(fileName), QString())
                          + QStringLiteral(".neu");
    // The draft is this program's while it holds the draft's lock: a draft
    // found then is what a killed program left; one that another program is
    // writing is not touched.
    QLockFile lock(draft + QStringLiteral(".lock"));
    if (!TryLockWhileProgramRuns(lock, 3000) && lock.error() == QLockFile::LockFailedError)
        throw Exception(QStringLiteral("Die Datei ") + fileName
                        + QStringLiteral(" wird gerade von einem anderen Programm geschrieben."));
    if (QFileInfo::exists(draft))
        QFile::remove(draft);
    // An access file names its database's folder after itself where its
    // writer finds no Path: the draft gets the folder of the file's own name.
    {
        TMemIniFile seed(draft);
        seed.WriteString(QStringLiteral("DocDB"), QStringLiteral("Path"),
                         IncludeTrailingPathDelimiter(ChangeFileExt(fileName, QString())));
        seed.UpdateFile();
    }
    write(draft);
    if (!shell::moveFile(draft, fileName, true))
        throw Exception(QStringLiteral("Die Datei ") + fileName + QStringLiteral(" konnte nicht geschrieben werden."));
}

QString SyncCopyTargetOf(const QString &folder, const QString &fileName)
{
    if (!fileName.startsWith(u'/'))
        return QString();
    return IncludeTrailingPathDelimiter(folder) + QStringLiteral("doc") + QDir::cleanPath(fileName);
}

bool TSyncCopyFileNames::Add(const QString &source, QString &target)
{
    if (const auto it = m_targetOf.constFind(source); it != m_targetOf.cend()) {
        target = it.value();
        return false;
    }
    target = SyncCopyTargetOf(m_folder, source);
    QString taken = target.toLower();
    if (m_taken.contains(taken)) {
        // Another file has this name already: number this one.
        const QString ext = ExtractFileExt(target);
        const QString stem = target.left(target.size() - ext.size());
        for (int n = 1;; ++n) {
            const QString candidate = stem + QString::number(n) + ext;
            if (!m_taken.contains(candidate.toLower()) && !QFileInfo::exists(candidate)) {
                target = candidate;
                taken = candidate.toLower();
                break;
            }
        }
    }
    m_taken.insert(taken);
    m_targetOf.insert(source, target);
    m_pairs << qMakePair(source, target);
    return true;
}

void CopyDocumentToSyncTable(TDModul &dm, TDatabase &target, const QString &fileName)
{
    TSyncRowCopier copier(dm, target);
    TTransactionScope transaction(target);
    copier.add(dm.DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger(), QString(), fileName);
    copier.flush();
    transaction.Commit();
}

int CreateSyncDatabase(TDModul &dm, TDatabase &database, const QString &folder, const QString &accessFile,
                       const TSyncCopyOptions &options, TSyncCopyReport *reportOut)
{
    TSyncCopyReport localReport;
    TSyncCopyReport &report = reportOut ? *reportOut : localReport;
    report = TSyncCopyReport();
    if (accessFile.compare(CurrCfg.DocDbFile, Qt::CaseInsensitive) == 0) {
        ShowErrorMessage(QStringLiteral("Die Datenbank \"") + accessFile
                         + QStringLiteral("\" kann nicht mit sich selbst synchronisiert werden."));
        return -1;
    }
    const QString dir = IncludeTrailingPathDelimiter(folder);
    ForceDirectories(dir);
    TWartenForm *wait = options.Wait;
    const auto step = [wait] {
        if (wait)
            wait->StepProgress();
    };
    const auto topText = [wait](const QString &text) {
        if (wait)
            wait->SetTopText(text);
    };

    // The user's row is current again afterwards (after the controls follow).
    const TBookmark userRow = dm.DokSQL.GetBookmark();
    const auto backToUserRow = onScopeExit([&] {
        if (dm.DokSQL.Active() && dm.DokSQL.BookmarkValid(userRow))
            dm.DokSQL.GotoBookmark(userRow);
    });
    TControlsDisabled docControls(dm.DokSQL);
    TControlsDisabled todoControls(dm.QueryToDo);
    TControlsDisabled blobControls(dm.QueryBlobs);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto done = onScopeExit([&] {
        QApplication::restoreOverrideCursor();
        if (wait)
            wait->hide();
        dm.QueryToDo.Close();
    });

    // One copy at a time in a folder; what a killed or failed one left goes first.
    TSyncCopyFolderLock folderLock(dir);
    if (folderLock.Busy()) {
        ShowErrorMessage(QStringLiteral("In das Verzeichnis \"") + dir
                         + QStringLiteral("\" wird gerade eine Synchrondatenbank kopiert: ") + folderLock.Holder());
        report.RowsFailed = true;
        return 0;
    }
    if (folderLock.DeadCopyFound()) {
        try {
            RemoveDeadSyncCopy(database, dir);
        } catch (const Exception &e) {
            ShowErrorMessage(QStringLiteral("Die abgebrochene Synchrondatenbank im Verzeichnis \"") + dir
                             + QStringLiteral("\" konnte nicht entfernt werden:\n") + e.message());
            report.RowsFailed = true;
            return 0;
        }
    }
    // A database this copy did not start (another one, a finished copy) is
    // never written into: clearing it later would lose its documents.
    try {
        if (SyncCopyFolderHoldsDatabase(database, dir)) {
            ShowErrorMessage(QStringLiteral("Im Verzeichnis \"") + dir
                             + QStringLiteral("\" befindet sich bereits eine Datenbank. Die Synchrondatenbank wird "
                                              "nur in einem Verzeichnis ohne Datenbank erstellt; bitte wählen Sie ein "
                                              "anderes Verzeichnis."));
            report.RowsFailed = true;
            return 0;
        }
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Das Verzeichnis \"") + dir
                         + QStringLiteral("\" kann nicht geprüft werden:\n") + e.message());
        report.RowsFailed = true;
        return 0;
    }
    folderLock.Begin();
    if (!dm.CreateDocumentDatabase(database, dir)) {
        report.RowsFailed = true;
        return 0;
    }
    topText(QStringLiteral("Synchron-Datenfeld für Dokumente hinzufügen"));
    if (!syncCopyColumnNames(database, QStringLiteral("DOCUMENT")).contains(QStringLiteral("SYNCDOCID"))) {
        try {
            database.execute(QStringLiteral("ALTER TABLE DOCUMENT ADD SYNCDOCID INTEGER"));
        } catch (const Exception &e) {
            ShowErrorMessage(QStringLiteral("Datenbankfeld \"SYNCDOCID\" konnte in DOCUMENT nicht erstellt werden:\n")
                             + e.message());
            report.RowsFailed = true;
            return 0;
        }
    }
    step();
    // The run looks for the copy's documents there, also when none has a file yet.
    ForceDirectories(dir + QStringLiteral("doc"));
    WriteFieldDescription(dir + QStringLiteral("document.fld"), QStringLiteral("SYNCDOCID"),
                          QStringLiteral("Synchron-Datensatz"), 0, 6, false, false);
    step();

    TSyncRowCopier copier(dm, database, dir + QStringLiteral("doc"));
    TSyncCopyFileNames names(dir);
    QList<int> copiedIds;
    try {
        TTransactionScope transaction(database);
        topText(QStringLiteral("Öffne Tabelle TODO..."));
        topText(QStringLiteral("Kopiere dokumentunabhängige Tätigkeiten..."));
        copier.moveRows(QStringLiteral("TODO"), QStringLiteral("DOCID = 0"));
        step();
        if (CurrCfg.FtiCreateMode != 0)
            copier.moveRows(QStringLiteral("FTIWORD"), QString());
        for (int i = 0; i < 4; ++i)
            step();

        topText(QStringLiteral("Vorbereitung zum Kopieren..."));
        const int total = dm.DokSQL.RecordCount();
        step();
        topText(QStringLiteral("Kopiere Dokumentdatensätze..."));
        if (wait)
            wait->BtnCancel->setEnabled(true);
        TSyncCopyRowProgress rowProgress(wait, total, options.ProgressUpdateMs);
        int n = 0;
        TField *const docIdField = dm.DokSQL.FieldByName(QStringLiteral("DOCID"));
        for (dm.DokSQL.First(); !dm.DokSQL.Eof(); dm.DokSQL.Next()) {
            ++n;
            if (rowProgress.row(n)) {
                report.Cancelled = true;
                break;
            }
            const int docId = docIdField->AsInteger();
            const QString original = dm.DokSQL.fieldText(QStringLiteral("FILENAME"));
            const QString file = syncCopyUnquoted(original);
            QString target = file;
            if (!file.startsWith(u'/')) {
                // An address or an internal document: kept as it is (no
                // target below the copy's folder, see SyncCopyTargetOf).
            } else if (shell::fileKind(file) == shell::TFileKind::Regular) {
                names.Add(QDir::cleanPath(file), target);
            } else {
                ++report.Missing;
            }
            copier.add(docId, original, target);
            copiedIds << docId;
            rowProgress.step();
        }
        if (report.Cancelled)
            rowProgress.update();
        else
            rowProgress.finish(n);
        if (wait)
            wait->BtnCancel->setEnabled(false);
        copier.flush();
        transaction.Commit();
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Fehler beim Kopieren der Dokumente in die Synchrondatenbank:\n") + e.message());
        report.RowsFailed = true;
        return 0;
    }
    report.Copied = copier.copied();

    if (wait)
        wait->hide();
    if (!names.Pairs().isEmpty()) {
        const QList<QPair<QString, QString>> failed = syncCopyFiles(names.Pairs(), dir);
        report.NotWritten = int(failed.size());
        if (!failed.isEmpty()) {
            // A row whose file is not in the copy keeps the source's name, as a
            // missing file does.
            try {
                TTransactionScope transaction(database);
                TSqlStatement update(database, QStringLiteral("UPDATE DOCUMENT SET FILENAME = ? WHERE FILENAME = ?"), false);
                for (const auto &[source, target] : failed) {
                    update.bindValue(0, source);
                    update.bindValue(1, target);
                    update.execute().finish();
                }
                transaction.Commit();
            } catch (const Exception &e) {
                ShowErrorMessage(QStringLiteral("Fehler beim Kopieren der Dokumente in die Synchrondatenbank:\n")
                                 + e.message());
                report.RowsFailed = true;
                return 0;
            }
        }
    }
    try {
        RepairIdentTable(database);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Fehler beim Setzen der Zähler der Synchrondatenbank:\n") + e.message());
        report.RowsFailed = true;
        return 0;
    }
    if (options.WriteAccessFile && !options.WriteAccessFile())
        return report.Missing + report.NotWritten;

    // The source learns of the copy once the copy can be opened.
    const QString line = QStringLiteral("Dokument in Synchrondatenbank \"") + accessFile + QStringLiteral("\" kopiert");
    try {
        const QDateTime deadFrom = folderLock.DeadCopyProtocolFrom();
        folderLock.ProtocolFrom(DateTimeToQt(Now()));
        TTransactionScope transaction(dm.DatabaseDoc);
        if (deadFrom.isValid())
            syncCopyDropProtocolled(dm.DatabaseDoc, line, deadFrom, copiedIds);
        dm.WriteProtocol(copiedIds, line);
        transaction.Commit();
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Protokoll der Synchrondatenbank ") + accessFile
                             + QStringLiteral(" konnte nicht geschrieben werden:\n") + e.message());
    }
    // Whole: a copy into this folder from now on meets a database, not a
    // killed copy's remains.
    folderLock.Finished();
    return report.Missing + report.NotWritten;
}
