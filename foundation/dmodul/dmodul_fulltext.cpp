// Feeding the full-text index from the document query: the words of a
// document's indexable fields and, in full-text mode 2, of its file, written
// at once or queued for the update thread; the words of an edit; refreshing
// a document whose file changed since it was indexed.
#include "foundation/dmodul/dmodul.h"

#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftifiles.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "capture/fulltext/ftiwriter.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/rtftext.h"
#include "platform/db/field.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/shell/process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QSet>
#include <atomic>
#include <chrono>
#include <future>

namespace {

const QString InternalDocument = QStringLiteral("(internes Dokument)");

// The texts of every indexable field of the dataset's current row.
template<typename Take>
void forEachFieldText(const TDataSet &ds, Take &&take)
{
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField &field = *ds.Fields(i);
        if (!IsIndexableField(field))
            continue;
        QString text = field.AsString();
        // Rich text (RTFTEXT, a memo on every driver) gives its text, not its markup.
        if ((field.DataType() == ftFmtMemo || field.DataType() == ftMemo) && IsRtfText(text))
            text = RtfToPlainText(text);
        if (!text.isEmpty())
            take(text);
    }
}

// The word list of every indexable field of the dataset's current row.
QString fieldWords(const TDataSet &ds)
{
    QString list = QStringLiteral(".");
    forEachFieldText(ds, [&list](const QString &text) { ExtractWords(text, list); });
    return list;
}

QString documentFileName(const TDataSet &ds)
{
    TField *field = ds.FindField(QStringLiteral("FILENAME"));
    return field ? field->AsString() : QString();
}

// A file's modification time as stored in FTIUPDATE: whole seconds, so the
// value read back compares equal on every driver.
TDateTime fileTimeOf(const QString &fileName)
{
    QDateTime t = QFileInfo(fileName).lastModified();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return DateTimeFromQt(t);
}

bool sameSecond(TDateTime a, TDateTime b)
{
    return qAbs(a - b) * 86400.0 < 0.5;
}

void queueWords(int docId, bool deleteOld, const QStringList &words, bool flag)
{
    if (!FtiUpdateQueue)
        CreateFtiUpdateQueue();
    if (deleteOld)
        FtiUpdateQueue->Add(docId, TUpdateFtiItem::opDeleteAllWords);
    FtiUpdateQueue->Add(docId, TUpdateFtiItem::opAddWord, words, flag);
}

// DokSQL on the document: its current row when that is the document (also
// while it is being inserted or edited), else a locate while browsing.
bool positionOn(TQuery &query, int docId)
{
    if (!query.Active())
        return false;
    TField *id = query.FindField(QStringLiteral("DOCID"));
    if (!id)
        return false;
    const bool hasRow = query.State() == dsInsert || query.State() == dsEdit || !query.IsEmpty();
    if (hasRow && !id->IsNull() && id->AsInteger() == docId)
        return true;
    if (query.State() != dsBrowse)
        return false;
    return query.Locate(QStringLiteral("DOCID"), Variant(docId));
}

} // namespace

bool IsIndexableField(const TField &field)
{
    if (field.FieldName().compare(QLatin1String("NOTE"), Qt::CaseInsensitive) == 0)
        return true;
    switch (field.DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
        break;
    default:
        return false;
    }
    return field.Size() > FtiCfg.IgnoreLength && field.FieldName() != QLatin1String("DV");
}

bool TDModul::UsesCorvane() const
{
    return FtiCfg.UseCorvane;
}

void TDModul::SetWordChars(bool ignoreDigits)
{
    ::SetWordChars(ignoreDigits);
}

bool TDModul::IsFtiThreadRunning() const
{
    return ::IsFtiThreadRunning();
}

void TDModul::CreateFtiTables(TDatabase &database)
{
    ::CreateFtiTables(database);
}

void TDModul::CreateIndexerTable(TDatabase &database)
{
    ::CreateIndexerTable(database);
}

void TDModul::IndexDocument(int docId, bool isNew, bool useThread)
{
    try {
        if (!positionOn(DokSQL, docId)) {
            // Not in the document query (a document posted or edited out of
            // the search): the thread gets the words of the row as stored.
            if (useThread)
                queueStoredDocument(docId, !isNew);
            return;
        }
        if (CurrCfg.FtiUseIndexer)
            QueueIndexerRequest(QueryFtiIndexer, docId);
        else
            IndexDocumentWords(docId, isNew, useThread);
    } catch (const std::exception &e) {
        writeErrorLogQuietly(QStringLiteral("Volltextindex: DocID %1 konnte nicht indexiert werden: ").arg(docId)
                   + QString::fromUtf8(e.what()));
    }
}

QString TDModul::documentWordList(TDataSet &ds, bool stampFileTime, QString *fileForThread)
{
    if (fileForThread)
        fileForThread->clear();
    QString list = fieldWords(ds);
    if (CurrCfg.FtiCreateMode != 2)
        return list;
    const QString fileName = documentFileName(ds);
    if (fileName == InternalDocument) {
        // The words of an internal document's rich text, without its markup.
        TField *rtf = ds.FindField(QStringLiteral("RTFTEXT"));
        if ((!rtf || rtf->IsNull()) && &ds == &DokSQL) {
            TDataSet *blobs = MacroDataSetOf(QStringLiteral("docblobs"));
            rtf = blobs && !blobs->IsEmpty() ? blobs->FindField(QStringLiteral("RTFTEXT")) : nullptr;
        }
        if (rtf && !rtf->IsNull()) {
            const Variant v = rtf->Value();
            ExtractWords(v.type() == VarType::Bytes ? RtfToPlainText(v.toBytes()) : RtfToPlainText(v.toString()), list);
        } else if (const TField *id = ds.FindField(QStringLiteral("DOCID")); !rtf && &ds != &DokSQL && id
                   && DatabaseDoc.TableExists(QStringLiteral("DOCBLOBS"))) {
            // A document read on its own (a job resumed at the start) whose
            // table has no text column: the text of its DOCBLOBS row as stored.
            TSqlResult stored = DatabaseDoc.execute(QStringLiteral("SELECT RTFTEXT FROM DOCBLOBS WHERE DOCID = :DOCID"),
                                                    {{QStringLiteral("DOCID"), id->AsInteger()}});
            if (stored.next()) {
                const Variant v = stored.value(0);
                if (!v.isNull())
                    ExtractWords(v.type() == VarType::Bytes ? RtfToPlainText(v.toBytes()) : RtfToPlainText(v.toString()), list);
            }
        }
    } else if (!IsNotIndexedFile(fileName)) {
        if (fileForThread) {
            // Read by the update thread: a converter may run for a minute.
            *fileForThread = fileName;
        } else {
            if (Host().ShowsFtiBuildProgress())
                ShowFtiProgressText(QStringLiteral("(Einlesen der Dokumentdatei)"));
            readDocumentFileWords(fileName, list);
        }
        if (stampFileTime && FileExists(fileName)) {
            const bool editing = ds.State() == dsEdit || ds.State() == dsInsert;
            try {
                if (!editing)
                    ds.Edit();
                ds.FieldByName(QStringLiteral("FTIUPDATE"))->setAsDateTime(fileTimeOf(fileName));
                if (!editing)
                    ds.Post();
            } catch (const Exception &) {
                if (!editing && ds.State() == dsEdit)
                    ds.Cancel();
                ShowErrorMessage(QStringLiteral("Datenfeld FTIUPDATE konnte nicht aktualisiert werden"));
            }
        }
    }
    return list;
}

void TDModul::readDocumentFileWords(const QString &fileName, QString &list)
{
    const auto read = [fileName](QString &words) {
        if (FileExists(fileName + QStringLiteral(".qvfti")))
            ReadQvftiFile(fileName, words);
        else
            ExtractFileText(fileName, words);
    };
    if (!Host().ShowsFtiBuildProgress()) {
        read(list);
        return;
    }
    // A build cancelled already starts no converter at all.
    std::atomic<bool> cancel{m_ftiBuildCancelled};
    QString words = list;
    // The future waits for the reader on every way out of here.
    std::future<void> reader = std::async(std::launch::async, [&] {
        const shell::BoundedRunCancel watch(cancel);
        read(words);
    });
    while (reader.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (!cancel)
            ShowFtiProgressText(QStringLiteral("(Einlesen der Dokumentdatei)"));
        if (m_ftiBuildCancelled)
            cancel = true;
    }
    reader.get();   // raises what the reading raised
    list = words;
}

void TDModul::IndexDocumentWords(int docId, bool isNew, bool useThread)
{
    QElapsedTimer timer;
    timer.start();
    if (m_ftiBuildWriter && m_ftiBuildWriter->KeepsPairs() && !useThread) {
        // A build that writes its pairs at its end: the words are looked up
        // as they are found, a document at a time, without a word list.
        // The pairs are kept in memory: the old ones go from the table after
        // the words were read (a file that cannot be read leaves them).
        TFtiWordWriter &writer = *m_ftiBuildWriter;
        if (FtiProgressTextHandler)
            FtiProgressTextHandler(QString());
        TFtiWordSink &sink = writer.BeginDocument(docId);
        if (CurrCfg.FtiCreateMode != 2) {
            forEachFieldText(DokSQL, [&sink](const QString &text) { ExtractWords(text, sink); });
        } else {
            // With the file's words, as any index of the document takes them.
            const QString list = documentWordList(DokSQL, true);
            ForEachListWord(list, [&sink](QStringView word) {
                if (!sink.Seen(word))
                    sink.Add(word);
            });
        }
        AddFtiTime(&TFtiTimingStats::MySumGetKeyWordList, double(timer.nsecsElapsed()) / 1e9);
        if (!isNew)
            writer.DeleteDocumentWords(docId);
        writer.EndDocument();
        removeIndexJob(docId);
        return;
    }
    QString file;
    const QString list = documentWordList(DokSQL, true, useThread ? &file : nullptr);
    AddFtiTime(&TFtiTimingStats::MySumGetKeyWordList, double(timer.nsecsElapsed()) / 1e9);

    if (useThread) {
        queueWords(docId, !isNew, WordListWords(list), isNew);
        if (!file.isEmpty())
            FtiUpdateQueue->AddFileWords(docId, file, list, isNew);
        FtiUpdateQueue->Add(docId, TUpdateFtiItem::opIndexJobDone);
        StartFtiUpdate(DatabaseDoc);
        return;
    }
    std::unique_ptr<TFtiWordWriter> ownWriter;
    if (!m_ftiBuildWriter)
        ownWriter = std::make_unique<TFtiWordWriter>(DatabaseDoc);
    TFtiWordWriter &writer = m_ftiBuildWriter ? *m_ftiBuildWriter : *ownWriter;
    if (!isNew)
        writer.DeleteDocumentWords(docId);
    const QStringList words = WordListWords(list);
    // A few hundred words at a time: the unknown ones are looked up together.
    constexpr qsizetype wordsPerStep = 256;
    for (qsizetype i = 0; i < words.size(); i += wordsPerStep) {
        if (FtiProgressTextHandler)
            FtiProgressTextHandler(QString());
        writer.PostWords(words.mid(i, wordsPerStep), docId);
    }
    // A full build's writer goes on gathering; it writes before each commit.
    if (ownWriter)
        ownWriter->Flush();
    // Written outside a transaction, the new words are stored already; in
    // one, they count when its owner has committed it.
    if (ownWriter && !DatabaseDoc.InTransaction())
        ownWriter->Committed();
    removeIndexJob(docId);
}

// ---------------------------------------------------------------------------
// Index jobs of the program: a document whose words are still to be written

void TDModul::recordIndexJob(int docId)
{
    recordIndexJob(docId, IndexJobOperation);
}

void TDModul::removeIndexJob(int docId)
{
    removeIndexJob(docId, IndexJobOperation);
}

void TDModul::recordIndexJob(int docId, int operation)
{
    if (CurrCfg.FtiCreateMode == 0 || CurrCfg.FtiUseIndexer || docId <= 0 || !DatabaseDoc.Connected())
        return;
    try {
        // The date is bound, not written as a literal: the statement touches
        // no table file but the job table's, also inside the post's transaction.
        // A job per new document: on the embedded engine the statement stays
        // prepared.
        const bool standard = DatabaseDoc.driverKind() == TDriverKind::Standard;
        const QDateTime now = QDateTime::currentDateTime();
        if (standard) {
            TSqlStatement &insert = DatabaseDoc.reusedStatement(
                QStringLiteral("INSERT INTO INDEXER (DOCID, OPERATION, POSTDATE) VALUES (?, ?, ?)"), false);
            insert.bindValue(0, docId);
            insert.bindValue(1, operation);
            insert.bindValue(2, now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
            insert.execute().finish();
        } else {
            DatabaseDoc.execute(QStringLiteral("INSERT INTO INDEXER (DOCID, OPERATION, POSTDATE) VALUES (:DOCID, :OPERATION, :POSTDATE)"),
                                {{QStringLiteral("DOCID"), docId},
                                 {QStringLiteral("OPERATION"), operation},
                                 {QStringLiteral("POSTDATE"), now}});
        }
    } catch (const EDBEngineError &e) {
        if (DatabaseDoc.transactionLost())
            throw;   // the post's transaction is gone: the post fails with it
        // Without the job the words are still written; only a program that
        // dies before they are lacks them at its next start.
        writeErrorLogQuietly(QStringLiteral("Volltextindex: Auftrag für DocID %1 konnte nicht eingetragen werden: ").arg(docId)
                             + e.message());
    }
}

void TDModul::removeIndexJob(int docId, int operation)
{
    if (CurrCfg.FtiUseIndexer || !DatabaseDoc.Connected())
        return;
    try {
        if (DatabaseDoc.driverKind() == TDriverKind::Standard) {
            TSqlStatement &remove =
                DatabaseDoc.reusedStatement(QStringLiteral("DELETE FROM INDEXER WHERE DOCID = ? AND OPERATION = ?"), false);
            remove.bindValue(0, docId);
            remove.bindValue(1, operation);
            remove.execute().finish();
        } else {
            DatabaseDoc.execute(QStringLiteral("DELETE FROM INDEXER WHERE DOCID = :DOCID AND OPERATION = :OPERATION"),
                                {{QStringLiteral("DOCID"), docId}, {QStringLiteral("OPERATION"), operation}});
        }
    } catch (const EDBEngineError &) {
        // A job left over is done again at the next start: no harm.
    }
}

int TDModul::ResumeIndexJobs()
{
    if (CurrCfg.FtiCreateMode == 0 || CurrCfg.FtiUseIndexer || !DatabaseDoc.Connected() || DatabaseDoc.isReadOnly()
        || !DatabaseDoc.TableExists(QStringLiteral("DOCUMENT")))
        return 0;
    // An older database without the job table gets it now, outside any
    // transaction: the posts write their jobs into it.
    if (!DatabaseDoc.TableExists(QStringLiteral("INDEXER"))) {
        try {
            CreateIndexerTable(DatabaseDoc);
        } catch (const EDBEngineError &e) {
            writeErrorLogQuietly(QStringLiteral("Volltextindex-Tabelle INDEXER konnte nicht erstellt werden: ") + e.message());
        }
        return 0;
    }
    QList<int> jobs;
    QList<int> deletes;
    try {
        TSqlResult r = DatabaseDoc.execute(
            QStringLiteral("SELECT DISTINCT DOCID, OPERATION FROM INDEXER WHERE OPERATION = :INDEX OR OPERATION = :DELETE"),
            {{QStringLiteral("INDEX"), IndexJobOperation}, {QStringLiteral("DELETE"), DeleteJobOperation}});
        while (r.next())
            (r.value(1).toInt() == DeleteJobOperation ? deletes : jobs) << r.value(0).toInt();
    } catch (const EDBEngineError &e) {
        writeErrorLogQuietly(QStringLiteral("Volltextindex: offene Aufträge konnten nicht gelesen werden: ") + e.message());
        return 0;
    }
    // A delete whose look after its commit was never made (the program or
    // the server died): the pairs written beside it go, and its job.
    for (const int docId : std::as_const(deletes))
        if (!jobs.contains(docId) && removeWordsOfDeletedDocument(docId))
            removeIndexJob(docId, DeleteJobOperation);
    if (jobs.isEmpty())
        return 0;
    int queued = 0;
    for (const int docId : std::as_const(jobs)) {
        try {
            // The document may have some of its words already: they are all written anew.
            if (queueStoredDocument(docId, true, false))
                ++queued;
        } catch (const std::exception &e) {
            writeErrorLogQuietly(QStringLiteral("Volltextindex: DocID %1 konnte nicht indexiert werden: ").arg(docId)
                                 + QString::fromUtf8(e.what()));
        }
    }
    if (queued > 0) {
        writeErrorLogQuietly(QStringLiteral("Volltextindex: %1 Dokumente ohne geschriebene Wörter werden nachträglich indexiert").arg(queued));
        StartFtiUpdate(DatabaseDoc);
    }
    return queued;
}

bool TDModul::removeWordsOfDeletedDocument(int docId)
{
    try {
        TSqlResult document = DatabaseDoc.execute(QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE DOCID = %1").arg(docId));
        if (document.next())
            return true;   // still there: a delete rolled back leaves nothing to remove
        document.finish();
        if (DatabaseDoc.TableExists(QStringLiteral("FTIWID")))
            DatabaseDoc.execute(QStringLiteral("DELETE FROM FTIWID WHERE DOCID = %1").arg(docId));
        return true;
    } catch (const EDBEngineError &e) {
        writeErrorLogQuietly(QStringLiteral("Volltextindex: Wörter des gelöschten Dokumentes %1: ").arg(docId) + e.message());
        return false;   // the job stays for the next start
    }
}

bool TDModul::queueStoredDocument(int docId, bool deleteOld, bool start)
{
    TQuery document(&DatabaseDoc);
    document.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID = %1").arg(docId)};
    document.Open();
    if (document.IsEmpty()) {
        // Deleted meanwhile. The job may stand for pairs written after the
        // delete had removed the document's words (a server died between a
        // commit and the look that follows it): they go with the jobs.
        document.Close();
        if (removeWordsOfDeletedDocument(docId)) {
            removeIndexJob(docId);
            removeIndexJob(docId, DeleteJobOperation);
        }
        return false;
    }
    if (CurrCfg.FtiUseIndexer) {
        QueueIndexerRequest(QueryFtiIndexer, docId);
        return true;
    }
    QString file;
    const QString list = documentWordList(document, false, &file);
    queueWords(docId, deleteOld, WordListWords(list), false);
    if (!file.isEmpty())
        FtiUpdateQueue->AddFileWords(docId, file, list, false);
    FtiUpdateQueue->Add(docId, TUpdateFtiItem::opIndexJobDone);
    if (start)
        StartFtiUpdate(DatabaseDoc);
    return true;
}

void TDModul::UpdateDocumentWords(int docId, bool useThread, std::optional<QStringList> newWords)
{
    // With the index server the server reads the changed document itself.
    if (CurrCfg.FtiUseIndexer) {
        QueueIndexerRequest(QueryFtiIndexer, docId);
        return;
    }
    UpdateChangedWords(docId, useThread, std::move(newWords));
}

QStringList TDModul::postedFieldWords(const TDataSet &dataSet)
{
    return WordListWords(fieldWords(dataSet));
}

void TDModul::UpdateChangedWords(int docId, bool useThread, std::optional<QStringList> posted)
{
    if (!EditStartValues)
        return;
    QString oldList = QStringLiteral(".");
    for (int i = 0; i < EditStartValues->Count(); ++i)
        ExtractWords(EditStartValues->ValueFromIndex(i), oldList);
    const QStringList oldWords = WordListWords(oldList);
    const QStringList newWords = posted ? *std::move(posted) : WordListWords(fieldWords(DokSQL));
    const QSet<QString> oldSet(oldWords.begin(), oldWords.end());
    const QSet<QString> newSet(newWords.begin(), newWords.end());

    if (useThread && !FtiUpdateQueue)
        CreateFtiUpdateQueue();
    for (const QString &word : oldWords) {
        if (newSet.contains(word))
            continue;
        if (useThread) {
            FtiUpdateQueue->Add(docId, TUpdateFtiItem::opDeleteWord, word, false);
        } else {
            DeleteWord(QueryFtiWord, docId, word);
        }
    }
    for (const QString &word : newWords) {
        if (oldSet.contains(word))
            continue;
        if (useThread) {
            FtiUpdateQueue->Add(docId, TUpdateFtiItem::opAddWord, word, false);
        } else {
            PostWord(QueryFtiWord, word, docId, false, false);
        }
    }
    if (useThread) {
        FtiUpdateQueue->Add(docId, TUpdateFtiItem::opIndexJobDone);
        StartFtiUpdate(DatabaseDoc);
    } else {
        removeIndexJob(docId);
    }
}

void TDModul::UpdateFtiOfCurrentFile()
{
    QString fileName;
    try {
        if (!DokSQL.Active() || DokSQL.IsEmpty())
            return;
        fileName = documentFileName(DokSQL);
        if (IsNotIndexedFile(fileName) || !FileExists(fileName))
            return;
        TField *stamp = DokSQL.FindField(QStringLiteral("FTIUPDATE"));
        if (stamp && !stamp->IsNull() && sameSecond(stamp->AsDateTime(), fileTimeOf(fileName)))
            return;
        const int docId = DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger();
        if (CurrCfg.FtiUseIndexer)
            QueueIndexerRequest(QueryFtiIndexer, docId);
        else
            IndexDocumentWords(docId, false, true);
    } catch (const std::exception &) {
        writeErrorLogQuietly(QStringLiteral("Fehler bei Indexierung: ") + fileName);
    }
}

void TDModul::UpdateFtiOfAllFiles(QProgressBar *progressBar)
{
    if (!DokSQL.Active())
        return;
    DokSQL.First();
    while (!DokSQL.Eof()) {
        UpdateFtiOfCurrentFile();
        if (progressBar)
            progressBar->setValue(progressBar->value() + 1);
        QCoreApplication::processEvents();
        DokSQL.Next();
    }
}
