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
#include "platform/db/field.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QSet>

namespace {

const QString InternalDocument = QStringLiteral("(internes Dokument)");

// The word list of every indexable field of the dataset's current row.
QString fieldWords(const TDataSet &ds)
{
    QString list = QStringLiteral(".");
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField &field = *ds.Fields(i);
        if (!IsIndexableField(field))
            continue;
        const QString text = field.AsString();
        if (!text.isEmpty())
            ExtractWords(text, list);
    }
    return list;
}

QString documentFileName(const TDataSet &ds)
{
    TField *field = ds.FindField(QStringLiteral("FILENAME"));
    return field ? field->AsString().remove(u'"') : QString();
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
    for (const QString &word : words)
        FtiUpdateQueue->Add(docId, TUpdateFtiItem::opAddWord, word, flag);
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
        if (!positionOn(DokSQL, docId))
            return;
        if (CurrCfg.FtiUseIndexer)
            QueueIndexerRequest(QueryFtiIndexer, docId);
        else
            IndexDocumentWords(docId, isNew, useThread);
    } catch (const std::exception &e) {
        writeErrorLogQuietly(QStringLiteral("Volltextindex: DocID %1 konnte nicht indexiert werden: ").arg(docId)
                   + QString::fromUtf8(e.what()));
    }
}

void TDModul::IndexDocumentWords(int docId, bool isNew, bool useThread)
{
    QElapsedTimer timer;
    timer.start();
    QString list = fieldWords(DokSQL);

    if (CurrCfg.FtiCreateMode == 2) {
        const QString fileName = documentFileName(DokSQL);
        if (fileName == InternalDocument) {
            // The rich text of an internal document, markup and all.
            TField *rtf = DokSQL.FindField(QStringLiteral("RTFTEXT"));
            if (!rtf || rtf->IsNull()) {
                TDataSet *blobs = MacroDataSetOf(QStringLiteral("docblobs"));
                rtf = blobs && !blobs->IsEmpty() ? blobs->FindField(QStringLiteral("RTFTEXT")) : nullptr;
            }
            if (rtf && !rtf->IsNull()) {
                const Variant v = rtf->Value();
                ExtractWords(v.type() == VarType::Bytes ? DecodeFileBytes(v.toBytes(), false) : v.toString(), list);
            }
        } else if (!IsNotIndexedFile(fileName)) {
            if (FtiBuildProgress)
                ShowFtiProgressText(QStringLiteral("(Einlesen der Dokumentdatei)"));
            if (FileExists(fileName + QStringLiteral(".qvfti")))
                ReadQvftiFile(fileName, list);
            else
                ExtractFileText(fileName, list);
            if (FileExists(fileName)) {
                const bool editing = DokSQL.State() == dsEdit || DokSQL.State() == dsInsert;
                try {
                    if (!editing)
                        DokSQL.Edit();
                    DokSQL.FieldByName(QStringLiteral("FTIUPDATE"))->setAsDateTime(fileTimeOf(fileName));
                    if (!editing)
                        DokSQL.Post();
                } catch (const Exception &) {
                    if (!editing && DokSQL.State() == dsEdit)
                        DokSQL.Cancel();
                    ShowErrorMessage(QStringLiteral("Datenfeld FTIUPDATE konnte nicht aktualisiert werden"));
                }
            }
        }
    }
    AddFtiTime(&TFtiTimingStats::MySumGetKeyWordList, double(timer.nsecsElapsed()) / 1e9);

    const QStringList words = WordListWords(list);
    if (useThread) {
        queueWords(docId, !isNew, words, isNew);
        StartFtiUpdate(DatabaseDoc);
        return;
    }
    std::unique_ptr<TFtiWordWriter> ownWriter;
    if (!m_ftiBuildWriter)
        ownWriter = std::make_unique<TFtiWordWriter>(DatabaseDoc);
    TFtiWordWriter &writer = m_ftiBuildWriter ? *m_ftiBuildWriter : *ownWriter;
    if (!isNew)
        writer.DeleteDocumentWords(docId);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (FtiProgressTextHandler && i % 256 == 0)
            FtiProgressTextHandler(QString());
        writer.PostWord(words.at(i), docId);
    }
    // A full build's writer goes on gathering; it writes before each commit.
    if (ownWriter)
        ownWriter->Flush();
    // Written outside a transaction, the new words are stored already; in
    // one, they count when its owner has committed it.
    if (ownWriter && !DatabaseDoc.InTransaction())
        ownWriter->Committed();
}

void TDModul::UpdateDocumentWords(int docId, bool useThread)
{
    // With the index server the server reads the changed document itself.
    if (CurrCfg.FtiUseIndexer) {
        QueueIndexerRequest(QueryFtiIndexer, docId);
        return;
    }
    UpdateChangedWords(docId, useThread);
}

void TDModul::UpdateChangedWords(int docId, bool useThread)
{
    if (!EditStartValues)
        return;
    QString oldList = QStringLiteral(".");
    for (int i = 0; i < EditStartValues->Count(); ++i)
        ExtractWords(EditStartValues->ValueFromIndex(i), oldList);
    const QStringList oldWords = WordListWords(oldList);
    const QStringList newWords = WordListWords(fieldWords(DokSQL));
    const QSet<QString> oldSet(oldWords.begin(), oldWords.end());
    const QSet<QString> newSet(newWords.begin(), newWords.end());

    if (useThread && !FtiUpdateQueue)
        CreateFtiUpdateQueue();
    bool queued = false;
    for (const QString &word : oldWords) {
        if (newSet.contains(word))
            continue;
        if (useThread) {
            FtiUpdateQueue->Add(docId, TUpdateFtiItem::opDeleteWord, word, false);
            queued = true;
        } else {
            DeleteWord(QueryFtiWord, docId, word);
        }
    }
    for (const QString &word : newWords) {
        if (oldSet.contains(word))
            continue;
        if (useThread) {
            FtiUpdateQueue->Add(docId, TUpdateFtiItem::opAddWord, word, false);
            queued = true;
        } else {
            PostWord(QueryFtiWord, word, docId, false, false);
        }
    }
    if (queued)
        StartFtiUpdate(DatabaseDoc);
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
