// What the full-text index answers and how it is built anew: the search
// condition on DOCID, the statistics, the word list of one document, the
// full build over every document and the rebuild from empty tables.
#include "foundation/dmodul/dmodul.h"

#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvmessages.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

namespace {

constexpr int MaxWordListIds = 701;

// The full build in progress (main thread only).
struct TFtiBuildState
{
    bool Active = false;
    int Position = 0;   // rows done
    int Count = 0;      // rows of the document query
};
TFtiBuildState FtiBuild;

QString idList(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(u',');
}

QString seconds(double value)
{
    return QString::number(value, 'g', 6) + QStringLiteral(" Sekunden.");
}

// Closes the query and removes the table from its database: dropped, or
// emptied when it cannot be dropped.
void DropFtiTable(TQuery &query, const QString &tableName)
{
    query.Close();
    TDatabase *db = query.Database();
    if (!db || !db->TableExists(tableName))
        return;
    try {
        db->execute(QStringLiteral("DROP TABLE ") + tableName, {}, false);
    } catch (const Exception &) {
        db->execute(QStringLiteral("DELETE FROM ") + tableName, {}, false);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Search condition

QString TDModul::BuildFullTextCondition(const QString &text, const QString &mode)
{
    const QString nothing = QStringLiteral("DOCID=0");
    QString list = QStringLiteral(".");
    ExtractWords(text, list);
    const QStringList words = WordListWords(list);
    if (words.isEmpty())
        return nothing;
    const bool all = mode.trimmed().compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;

    QStringList where;
    for (const QString &word : words)
        where.append(FtiCfg.SearchLike ? QStringLiteral(" WORD LIKE ") + QuoteSqlValue(word + u'%')
                                       : QStringLiteral(" WORD = ") + QuoteSqlValue(word));
    QList<qint64> wordIds;
    QSet<qint64> seenWords;
    try {
        QueryFtiWord.Close();
        QueryFtiWord.SQL = {QStringLiteral("SELECT WORDID FROM FTIWORD"), QStringLiteral("WHERE") + where.join(QStringLiteral(" OR"))};
        QueryFtiWord.Open();
        for (; !QueryFtiWord.Eof(); QueryFtiWord.Next()) {
            const qint64 id = QueryFtiWord.FieldByName(QStringLiteral("WORDID"))->AsLargeInt();
            if (!seenWords.contains(id)) {
                seenWords.insert(id);
                wordIds.append(id);
            }
        }
        QueryFtiWord.Close();
    } catch (...) {
        QueryFtiWord.Close();
        throw;
    }
    if (wordIds.isEmpty() || (all && wordIds.size() < words.size()))
        return nothing;

    const QString idCondition = wordIds.size() == 1 ? QStringLiteral("WHERE WORDID = ") + QString::number(wordIds.first())
                                                    : QStringLiteral("WHERE WORDID IN (") + idList(wordIds) + u')';
    const int maxRows = FtiCfg.MaxResult + 1;
    QList<qint64> docIds;
    try {
        QueryFtiID.Close();
        if (all) {
            // Documents holding every word found.
            QueryFtiID.SQL = {QStringLiteral("SELECT DOCID FROM FTIWID"), idCondition, QStringLiteral("GROUP BY DOCID"),
                              QStringLiteral("HAVING COUNT(*) = %1").arg(wordIds.size()), QStringLiteral("ORDER BY DOCID")};
            QueryFtiID.Open();
            for (; !QueryFtiID.Eof() && docIds.size() < maxRows; QueryFtiID.Next())
                docIds.append(QueryFtiID.FieldByName(QStringLiteral("DOCID"))->AsLargeInt());
        } else {
            QueryFtiID.SQL = {QStringLiteral("SELECT * FROM FTIWID"), idCondition, QStringLiteral("ORDER BY DOCID")};
            QueryFtiID.Open();
            QSet<qint64> seen;
            int rows = 0;
            for (; !QueryFtiID.Eof() && rows < maxRows; QueryFtiID.Next(), ++rows) {
                const qint64 id = QueryFtiID.FieldByName(QStringLiteral("DOCID"))->AsLargeInt();
                if (!seen.contains(id)) {
                    seen.insert(id);
                    docIds.append(id);
                }
            }
        }
        QueryFtiID.Close();
    } catch (...) {
        QueryFtiID.Close();
        throw;
    }
    if (docIds.isEmpty())
        return nothing;
    if (docIds.size() == 1)
        return QStringLiteral("DOCID=") + QString::number(docIds.first());
    return QStringLiteral("DOCID IN (") + idList(docIds) + u')';
}

// ---------------------------------------------------------------------------
// What the index holds

QString TDModul::GetFtiStatistics()
{
    try {
        TQuery query(&DatabaseDoc);
        query.ParamCheck = false;
        const auto count = [&query](const QString &table) {
            query.Close();
            query.SQL = {QStringLiteral("SELECT COUNT(*) AS N FROM ") + table};
            query.Open();
            const qint64 n = query.Fields(0)->AsLargeInt();
            query.Close();
            return n;
        };
        const qint64 pairs = count(QStringLiteral("FTIWID"));
        const qint64 words = count(QStringLiteral("FTIWORD"));
        return QString::number(pairs) + QStringLiteral(" Einträge für ") + QString::number(words) + QStringLiteral(" Wörter");
    } catch (const std::exception &) {
        return QStringLiteral("(keine Statistik möglich)");
    }
}

QString TDModul::GetDocumentWordList(int docId)
{
    if (::IsFtiThreadRunning())
        return QString();
    TQuery query(&DatabaseDoc);
    query.ParamCheck = false;
    query.SQL = {QStringLiteral("SELECT * FROM FTIWID"), QStringLiteral("WHERE DOCID = ") + QString::number(docId)};
    query.Open();
    const int pairCount = query.RecordCount();
    QList<qint64> ids;
    for (; !query.Eof() && ids.size() < MaxWordListIds; query.Next())
        ids.append(query.FieldByName(QStringLiteral("WORDID"))->AsLargeInt());
    query.Close();
    if (ids.isEmpty())
        return QStringLiteral("Das Dokument ist nicht indexiert");

    query.SQL = {QStringLiteral("SELECT * FROM FTIWORD"), QStringLiteral("WHERE WORDID IN (") + idList(ids) + u')'};
    query.Open();
    const bool more = ids.size() >= MaxWordListIds;
    const QString count = more ? QStringLiteral("ca. ") + QString::number(pairCount) : QString::number(query.RecordCount());
    QString text = QStringLiteral("Wörter des aktuellen Dokumentes (") + count + QStringLiteral(" Wörter):\n\n");
    for (; !query.Eof(); query.Next()) {
        try {
            text += query.FieldByName(QStringLiteral("WORD"))->AsString().trimmed() + QStringLiteral(", ");
        } catch (const Exception &e) {
            ShowErrorMessage(QStringLiteral("Erstellen der Wortliste: ") + e.message());
        }
    }
    query.Close();
    if (more)
        text += QStringLiteral("\n\n* ca. ") + QString::number(pairCount - MaxWordListIds) + QStringLiteral(" weitere Wörter *");
    return text;
}

// ---------------------------------------------------------------------------
// Full build and rebuild

void TDModul::ShowFtiProgressText(const QString &text)
{
    if (!FtiBuild.Active || !FtiBuildProgress)
        return;
    const QString line = text.isEmpty() ? QStringLiteral("(Wort %1)").arg(FtiTimingSnapshot().WordCount) : text;
    FtiBuildProgress(FtiBuild.Position, FtiBuild.Count,
                     QStringLiteral("Datensatz %1 von %2 ").arg(FtiBuild.Position + 1).arg(FtiBuild.Count) + line);
}

bool TDModul::IndexAllDocuments(bool isNew)
{
    ResetFtiTimingStats();
    QElapsedTimer elapsed;
    elapsed.start();
    const bool serverMode = CurrCfg.FtiUseIndexer;
    bool result = true;

    DokSQL.DisableControls();
    FtiBuild = {true, 0, DokSQL.Active() ? DokSQL.RecordCount() : 0};
    if (!serverMode)
        FtiProgressTextHandler = [this](const QString &text) { ShowFtiProgressText(text); };
    const auto finish = [this] {
        FtiProgressTextHandler = {};
        FtiBuild = {};
        DokSQL.EnableControls();
    };
    try {
        if (DokSQL.Active()) {
            for (DokSQL.First(); !DokSQL.Eof(); DokSQL.Next()) {
                // One transaction per document: its words are written with one
                // commit instead of one per statement.
                const int docId = DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger();
                const bool ownTransaction = DatabaseDoc.Connected() && !DatabaseDoc.InTransaction();
                if (ownTransaction)
                    DatabaseDoc.StartTransaction();
                IndexDocument(docId, isNew, false);
                if (ownTransaction) {
                    try {
                        DatabaseDoc.Commit();
                    } catch (const Exception &e) {
                        writeErrorLogQuietly(QStringLiteral("Volltextindex: DocID %1 konnte nicht indexiert werden: ").arg(docId)
                                   + e.message());
                        DatabaseDoc.RollbackQuietly();
                    }
                }
                ++FtiBuild.Position;
                const bool goOn = !FtiBuildProgress
                                  || FtiBuildProgress(FtiBuild.Position, FtiBuild.Count,
                                                      serverMode ? QString()
                                                                 : QStringLiteral("Datensatz %1 von %2 (Wort %3)")
                                                                       .arg(FtiBuild.Position)
                                                                       .arg(FtiBuild.Count)
                                                                       .arg(FtiTimingSnapshot().WordCount));
                QCoreApplication::processEvents();
                if (!goOn) {
                    writeErrorLogQuietly(QStringLiteral("Volltextindex erstellen: Abbruch durch Benutzer"));
                    result = false;
                    break;
                }
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();

    if (TestMode) {
        const TFtiTimingStats s = FtiTimingSnapshot();
        const double total = s.MySumDelOldForDoc + s.MySumCheckNewWord + s.MySumPostNewWord + s.MySumCheckNewForDoc
                             + s.MySumPostNewForDoc;
        const QTime time = QTime(0, 0).addMSecs(int(elapsed.elapsed()));
        const QStringList lines{
            QStringLiteral("Zeit: ") + time.toString(QStringLiteral("HH:mm:ss")),
            QStringLiteral("MySumDelOldForDoc   : ") + seconds(s.MySumDelOldForDoc),
            QStringLiteral("MySumGetKeyWordList : ") + seconds(s.MySumGetKeyWordList),
            QStringLiteral("MySumCheckNewWord   : ") + seconds(s.MySumCheckNewWord),
            QStringLiteral("MySumPostNewWord    : ") + seconds(s.MySumPostNewWord),
            QStringLiteral("MySumCheckNewForDoc : ") + seconds(s.MySumCheckNewForDoc),
            QStringLiteral("MySumPostNewForDoc  : ") + seconds(s.MySumPostNewForDoc),
            QString(),
            QStringLiteral("bearbeitete Wörter  : ") + QString::number(s.WordCount),
            QStringLiteral("FTIWORD posted      : ") + QString::number(s.NewWordCount),
            QStringLiteral("FTIWID posted       : ") + QString::number(s.PairCount),
            QStringLiteral("FtiMemWordList.Count: ") + QString::number(FtiMemWordList.Count()),
            QStringLiteral("Gesamtzeit          : ") + seconds(total),
            QStringLiteral("Zeit je Wort        : ") + (s.WordCount ? seconds(total / s.WordCount) : QString()),
            QStringLiteral("FTIErrorCount      : ") + QString::number(FtiErrorCount.load()),
        };
        MessageDlg(lines.join(u'\n'), mtInformation, TMsgDlgButtons{mbOK}, 0);
    }
    return result;
}

void TDModul::RebuildFullTextIndex()
{
    if (::IsFtiThreadRunning()) {
        ShowIndexUpdateRunning();
        return;
    }
    if (OnShowAllDocuments)
        OnShowAllDocuments();

    FtiMemWordList.Clear();
    FtiMemIdList.Clear();
    DropFtiTable(QueryFtiWord, QStringLiteral("FTIWORD"));
    DropFtiTable(QueryFtiID, QStringLiteral("FTIWID"));
    DropFtiTable(QueryFtiIndexer, QStringLiteral("INDEXER"));
    writeErrorLogQuietly(QStringLiteral("Volltextindex neu erstellen: Index wird gelöscht und neu aufgebaut (Modus %1)")
                   .arg(FtiCfg.CreateMode));
    if (!SetNextId(QStringLiteral("FTIWORDID"), 1))
        writeErrorLogQuietly(QStringLiteral("Volltextindex neu erstellen: WordID konnte in IDENTNO nicht zurückgesetzt werden"));
    LoadStopWordList();
    if (CurrCfg.FtiCreateMode == 2)
        LoadFtiExtList();
    try {
        CreateFtiTables(DatabaseDoc);
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Erstelle Tabellen für Gesamtindex: ") + e.message());
    }

    const QString note = IndexAllDocuments(true) ? QString() : QStringLiteral("\n** Der Index ist unvollständig **");
    if (CurrCfg.FtiUseIndexer)
        MessageDlg(QStringLiteral("Der Gesamtindex wird jetzt vom Corvane neu aufgebaut.\n") + note, mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
    else
        MessageDlg(QStringLiteral("Gesamtindex für die Volltextsuche erstellt.\nDer Index beinhaltet jetzt ")
                       + GetFtiStatistics() + note,
                   mtInformation, TMsgDlgButtons{mbOK}, 0);
    writeErrorLogQuietly(QStringLiteral("Volltextindex neu erstellt. ") + note);
}
