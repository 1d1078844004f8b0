// The data module's side of the full-text index: the search condition, the
// statistics and the word list of one document on the document database
// (capture/fulltext/ftisearch.*), the full build over every document of the
// document query and the rebuild from empty tables.
#include "foundation/dmodul/dmodul.h"

#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftisearch.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "capture/fulltext/ftiwriter.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvmessages.h"
#include "platform/db/field.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/scopeguard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace {

// The full build in progress (main thread only).
struct TFtiBuildState
{
    bool Active = false;
    int Position = 0;   // rows done
    int Count = 0;      // rows of the document query
};
TFtiBuildState FtiBuild;

// How long a full build keeps its transaction open: at least this long, and
// so long that the commit takes at most about a quarter of the time (each
// commit writes most pages of the word and pair indexes again, whatever the
// number of documents in it), but never longer than the longest.
constexpr qint64 BuildCommitMilliseconds = 250;
constexpr qint64 BuildCommitShare = 4;
constexpr qint64 LongestBuildCommitMilliseconds = 3000;
// Pairs a build writes at its end per transaction.
constexpr qsizetype PairsPerBuildCommit = qsizetype(1) << 20;
// How often a rebuild tries to make the index's tables, and the pause between.
constexpr int MakeTablesAttempts = 5;
constexpr unsigned long MakeTablesPauseMilliseconds = 100;

QString seconds(double value)
{
    return QString::number(value, 'g', 6) + QStringLiteral(" Sekunden.");
}

} // namespace

// ---------------------------------------------------------------------------
// Search condition

QString TDModul::BuildFullTextCondition(const QString &text, const QString &mode)
{
    return ::BuildFullTextCondition(DatabaseDoc, text, mode);
}

// ---------------------------------------------------------------------------
// What the index holds

QString TDModul::GetFtiStatistics()
{
    return ::GetFtiStatistics(DatabaseDoc);
}

QString TDModul::GetIndexerStatistics()
{
    return ::GetIndexerStatistics(DatabaseDoc);
}

QString TDModul::GetDocumentWordList(int docId)
{
    return ::GetDocumentWordList(DatabaseDoc, docId);
}

// ---------------------------------------------------------------------------
// Full build and rebuild

void TDModul::ShowFtiProgressText(const QString &text)
{
    if (!FtiBuild.Active || !Host().ShowsFtiBuildProgress())
        return;
    if (m_ftiBuildCancelled)
        return;   // the window is gone: not shown again
    const QString line = text.isEmpty() ? QStringLiteral("(Wort %1)").arg(FtiTimingSnapshot().WordCount) : text;
    if (!Host().FtiBuildProgress(FtiBuild.Position, FtiBuild.Count,
                          QStringLiteral("Datensatz %1 von %2 ").arg(FtiBuild.Position + 1).arg(FtiBuild.Count) + line))
        m_ftiBuildCancelled = true;
}

void TDModul::indexDocumentInTransaction(int docId, bool isNew)
{
    if (!DatabaseDoc.Connected()) {
        IndexDocument(docId, isNew, false);
        return;
    }
    TTransactionScope transaction(DatabaseDoc);
    IndexDocument(docId, isNew, false);
    try {
        if (m_ftiBuildWriter && transaction.ownsTransaction())
            m_ftiBuildWriter->Flush();
        transaction.Commit();
        if (m_ftiBuildWriter && transaction.ownsTransaction())
            m_ftiBuildWriter->Committed();
    } catch (const Exception &e) {
        if (m_ftiBuildWriter)
            m_ftiBuildWriter->RolledBack();
        writeErrorLogQuietly(QStringLiteral("Volltextindex: DocID %1 konnte nicht indexiert werden: ").arg(docId) + e.message());
    }
}

bool TDModul::prepareBuildOverEmptyIndex(TFtiWordWriter &writer)
{
    // The embedded engine's writer gathers pairs many to a statement; a
    // server gets them one by one anyway.
    if (DatabaseDoc.driverKind() != TDriverKind::Standard)
        return false;
    const auto isEmpty = [this](const char *table) {
        TSqlResult rows = DatabaseDoc.execute(QStringLiteral("SELECT WORDID FROM %1 LIMIT 1").arg(QLatin1String(table)), {}, false);
        const bool empty = !rows.next();
        rows.finish();
        return empty;
    };
    try {
        if (!isEmpty("FTIWID"))
            return false;
        writer.DeferPairs();
        if (isEmpty("FTIWORD")) {
            // Numbers remembered from before belong to words that are gone.
            ForgetFtiWords(DatabaseDoc);
            writer.AssumeFreshWordTable();
        }
        DatabaseDoc.dropSpeedIndexes(QStringLiteral("FTIWID"));
        return true;
    } catch (const Exception &e) {
        // Written as any build writes: the tables report their trouble then.
        writeErrorLogQuietly(QStringLiteral("Volltextindex: ") + e.message());
        return false;
    }
}

bool TDModul::IndexAllDocuments(bool isNew)
{
    ResetFtiTimingStats();
    QElapsedTimer elapsed;
    elapsed.start();
    const bool serverMode = CurrCfg.FtiUseIndexer;
    bool result = true;

    {
        TControlsDisabled quiet(DokSQL);
        FtiBuild = {true, 0, DokSQL.Active() ? DokSQL.RecordCount() : 0};
        m_ftiBuildCancelled = false;
        if (!serverMode)
            FtiProgressTextHandler = [this](const QString &text) { ShowFtiProgressText(text); };
        // The index on DOCID is made after the writer has gone (and given
        // its connection's settings back).
        bool withoutDocIndex = false;
        const auto docIndexBack = onScopeExit([&] {
            if (!withoutDocIndex)
                return;
            try {
                DatabaseDoc.ensureSpeedIndexes();
            } catch (const std::exception &e) {
                writeErrorLogQuietly(QStringLiteral("Volltextindex: Index auf FTIWID.DOCID: ") + QString::fromUtf8(e.what()));
            }
        });
        // One writer for the whole build: its statements are prepared once,
        // and the numbers of the words it has seen stay at hand.
        std::unique_ptr<TFtiWordWriter> writer;
        if (!serverMode && DatabaseDoc.Connected())
            writer = std::make_unique<TFtiWordWriter>(DatabaseDoc, true);
        // A build of new documents over an empty pair table (a rebuild, the
        // first import) writes the pairs at its end, in key order, and
        // without the table's index on DOCID, which is made once, sorted,
        // when the build has ended (also a cancelled or failed one; a program
        // that dies meanwhile gets it at its next open).
        if (writer && isNew && !DatabaseDoc.InTransaction())
            withoutDocIndex = prepareBuildOverEmptyIndex(*writer);
        m_ftiBuildWriter = writer.get();
        const auto finish = onScopeExit([this] {
            FtiProgressTextHandler = {};
            FtiBuild = {};
            m_ftiBuildWriter = nullptr;
        });
        // The documents are written in transactions of about a quarter of a
        // second each: a commit per document would make the build wait for
        // the disk most of the time. Events are let through between them
        // only, so nothing else runs on the database inside one.
        std::unique_ptr<TTransactionScope> batch;
        QElapsedTimer sinceCommit;
        qint64 batchMilliseconds = BuildCommitMilliseconds;
        const auto commitBatch = [&] {
            if (!batch)
                return;
            QElapsedTimer commitTime;
            commitTime.start();
            const auto nextBatch = onScopeExit([&] {
                batchMilliseconds = std::clamp(commitTime.elapsed() * BuildCommitShare, BuildCommitMilliseconds,
                                               LongestBuildCommitMilliseconds);
            });
            try {
                if (m_ftiBuildWriter)
                    m_ftiBuildWriter->Flush();
                batch->Commit();
                if (m_ftiBuildWriter)
                    m_ftiBuildWriter->Committed();
            } catch (const Exception &e) {
                if (m_ftiBuildWriter)
                    m_ftiBuildWriter->RolledBack();
                writeErrorLogQuietly(QStringLiteral("Volltextindex: Dokumente bis Datensatz %1 konnten nicht indexiert werden: ")
                                         .arg(FtiBuild.Position)
                                     + e.message());
            }
            batch.reset();
        };
        // The pairs a build keeps, in key order, in transactions of their own
        // (also when the build was cancelled or failed).
        const auto writeKeptPairs = [&] {
            if (!m_ftiBuildWriter)
                return;
            while (m_ftiBuildWriter->HasDeferredWrites()) {
                try {
                    TTransactionScope transaction(DatabaseDoc);
                    m_ftiBuildWriter->WriteDeferredPairs(PairsPerBuildCommit);
                    transaction.Commit();
                    m_ftiBuildWriter->Committed();
                } catch (const Exception &e) {
                    m_ftiBuildWriter->RolledBack();
                    writeErrorLogQuietly(QStringLiteral("Volltextindex: Wortzuordnungen konnten nicht geschrieben werden: ")
                                         + e.message());
                    return;
                }
                QCoreApplication::processEvents();
            }
        };
        const auto keptOnFailure = onScopeFailure([&] {
            try {
                commitBatch();
                writeKeptPairs();
            } catch (...) {
                // the failure that leaves counts
            }
        });
        if (DokSQL.Active()) {
            for (DokSQL.First(); !DokSQL.Eof(); DokSQL.Next()) {
                if (!batch && DatabaseDoc.Connected() && !DatabaseDoc.InTransaction()) {
                    // The step reads the documents and the words before it
                    // numbers new words: the writer's tables are locked first,
                    // so that it waits for another writer holding one of them.
                    batch = m_ftiBuildWriter ? m_ftiBuildWriter->BeginBatch() : std::make_unique<TTransactionScope>(DatabaseDoc);
                    sinceCommit.start();
                }
                const int docId = DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger();
                indexDocumentInTransaction(docId, isNew);
                ++FtiBuild.Position;
                // Cancelled while a document was read: the window is closed already.
                const bool goOn = !m_ftiBuildCancelled
                                  && (!Host().ShowsFtiBuildProgress()
                                  || Host().FtiBuildProgress(FtiBuild.Position, FtiBuild.Count,
                                                      serverMode ? QString()
                                                                 : QStringLiteral("Datensatz %1 von %2 (Wort %3)")
                                                                       .arg(FtiBuild.Position)
                                                                       .arg(FtiBuild.Count)
                                                                       .arg(FtiTimingSnapshot().WordCount)));
                if (!goOn || !batch || sinceCommit.elapsed() >= batchMilliseconds) {
                    commitBatch();
                    if (m_ftiBuildWriter && m_ftiBuildWriter->DeferredPairCount() > TFtiWordWriter::MaxDeferredPairs)
                        writeKeptPairs();
                    QCoreApplication::processEvents();
                }
                if (!goOn) {
                    writeErrorLogQuietly(QStringLiteral("Volltextindex erstellen: Abbruch durch Benutzer"));
                    result = false;
                    break;
                }
            }
        }
        commitBatch();
        writeKeptPairs();
    }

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
    Host().ShowAllDocuments();

    FtiMemWordList.Clear();
    FtiMemIdList.Clear();
    for (auto [query, table] : {std::pair{&QueryFtiWord, "FTIWORD"}, {&QueryFtiID, "FTIWID"}, {&QueryFtiIndexer, "INDEXER"}}) {
        query->Close();
        if (query->Database())
            DropFtiTable(*query->Database(), QString::fromLatin1(table));
    }
    writeErrorLogQuietly(QStringLiteral("Volltextindex neu erstellen: Index wird gelöscht und neu aufgebaut (Modus %1)")
                   .arg(FtiCfg.CreateMode));
    if (!SetNextId(QStringLiteral("FTIWORDID"), 1))
        writeErrorLogQuietly(QStringLiteral("Volltextindex neu erstellen: WordID konnte in IDENTNO nicht zurückgesetzt werden"));
    LoadStopWordList();
    if (CurrCfg.FtiCreateMode == 2)
        LoadFtiExtList();
    // A table another program was reading could only be emptied: it stays,
    // and the others are made. Making a table's file anew can fail for a
    // moment while another program looks at the folder (an I/O error on the
    // new file beside a searching program): it is tried again a few times. A
    // table still missing leaves the index incomplete, and the note says so.
    bool tablesMade = false;
    for (int attempt = 0; attempt < MakeTablesAttempts && !tablesMade; ++attempt) {
        if (attempt > 0)
            QThread::msleep(MakeTablesPauseMilliseconds);
        try {
            CreateMissingFtiTables(DatabaseDoc);
            tablesMade = true;
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("Erstelle Tabellen für Gesamtindex: ") + e.message());
        }
    }
    const bool complete = IndexAllDocuments(true) && tablesMade;
    const QString note = complete ? QString() : QStringLiteral("\n** Der Index ist unvollständig **");
    if (CurrCfg.FtiUseIndexer)
        MessageDlg(QStringLiteral("Der Gesamtindex wird jetzt vom Corvane neu aufgebaut.\n") + note, mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
    else
        MessageDlg(QStringLiteral("Gesamtindex für die Volltextsuche erstellt.\nDer Index beinhaltet jetzt ")
                       + GetFtiStatistics() + note,
                   mtInformation, TMsgDlgButtons{mbOK}, 0);
    writeErrorLogQuietly(QStringLiteral("Volltextindex neu erstellt. ") + note);
}
