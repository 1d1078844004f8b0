#include "capture/fulltext/ftiwrite.h"
#include "capture/fulltext/ftiwriter.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/qvmessages.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/datetime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

TFtiTimingStats FtiTimingStats;
std::atomic<int> FtiErrorCount{0};
std::function<void(const QString &text)> FtiProgressTextHandler;

namespace {

QMutex statsLock;

double secondsOf(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// Dialogs belong to the main thread; the update thread only logs.
bool onMainThread()
{
    const auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void logFtiError(const QString &text)
{
    // A log that cannot be written must not stop the indexing.
    writeErrorLogQuietly(text);
    ++FtiErrorCount;
}

void setSql(TQuery &query, const QStringList &lines)
{
    query.Close();
    query.SQL = lines;
}

} // namespace

void AddFtiTime(double TFtiTimingStats::*step, double secs)
{
    QMutexLocker lock(&statsLock);
    FtiTimingStats.*step += secs;
}

void CountFti(int TFtiTimingStats::*count, int n)
{
    if (n == 0)
        return;
    QMutexLocker lock(&statsLock);
    FtiTimingStats.*count += n;
}

TFtiTimingStats FtiTimingSnapshot()
{
    QMutexLocker lock(&statsLock);
    return FtiTimingStats;
}

void ResetFtiTimingStats()
{
    QMutexLocker lock(&statsLock);
    FtiTimingStats = {};
    FtiErrorCount = 0;
}

int FtiWordId(TQuery &query, const QString &word)
{
    // The word is bound, never quoted into the statement: a quote character
    // that the engine reads as a name quote would make a word a column.
    setSql(query, {QStringLiteral("SELECT WORDID FROM FTIWORD"), QStringLiteral("WHERE WORD = :WORD")});
    if (!query.Database())
        throw EDatabaseError(QStringLiteral("FTIWORD: keine Datenbank"));
    TSqlResult rows = query.Database()->execute(query.SQL, {{QStringLiteral("WORD"), word}});
    const int id = rows.next() ? rows.value(0).toInt() : 0;
    rows.finish();
    return id;
}

namespace {

QString wordContext(int docId, const QString &word)
{
    return QStringLiteral(", DocID=%1, Wort=%2, SQL.Text=").arg(docId).arg(word);
}

} // namespace

int LookUpFtiWord(TQuery &query, const QString &word, int docId)
{
    QElapsedTimer timer;
    timer.start();
    int wordId = 0;
    try {
        wordId = FtiWordId(query, word);
    } catch (const Exception &e) {
        logFtiError(e.message() + wordContext(docId, word) + query.SQL.join(u'\n'));
        return -1;
    }
    AddFtiTime(&TFtiTimingStats::MySumCheckNewWord, secondsOf(timer));
    return wordId;
}

int StoreNewFtiWord(TQuery &query, const QString &word, int docId)
{
    QElapsedTimer timer;
    timer.start();
    CountFti(&TFtiTimingStats::NewWordCount);
    int wordId = NextFtiWordId(query);
    if (wordId <= 0)
        return 0;   // the counter failed (already shown): never store a word under -1
    try {
        setSql(query, {QStringLiteral("INSERT INTO FTIWORD"), QStringLiteral("(WORD,WORDID)"),
                       QStringLiteral("VALUES (:WORD,") + QString::number(wordId) + u')'});
        if (!query.Database())
            throw EDatabaseError(QStringLiteral("FTIWORD: keine Datenbank"));
        query.Database()->execute(query.SQL, {{QStringLiteral("WORD"), word}}).finish();
    } catch (const Exception &e) {
        logFtiError(e.message() + wordContext(docId, word) + query.SQL.join(u'\n'));
        // Another writer may have stored the word first: its number counts.
        try {
            wordId = FtiWordId(query, word);
        } catch (const Exception &) {
            wordId = 0;
        }
        if (wordId <= 0)
            return 0;
    }
    AddFtiTime(&TFtiTimingStats::MySumPostNewWord, secondsOf(timer));
    return wordId;
}

void StoreFtiPair(TQuery &query, const QString &word, int wordId, int docId)
{
    QElapsedTimer timer;
    timer.start();
    CountFti(&TFtiTimingStats::PairCount);
    setSql(query, {QStringLiteral("INSERT INTO FTIWID"), QStringLiteral("(WORDID,DOCID)"),
                   QStringLiteral("VALUES (%1,%2)").arg(wordId).arg(docId)});
    try {
        query.ExecSQL();
    } catch (const EDBEngineError &e) {
        logFtiError(e.message() + wordContext(docId, word) + query.SQL.join(u'\n'));
    }
    AddFtiTime(&TFtiTimingStats::MySumPostNewForDoc, secondsOf(timer));
}

TFtiPairWriter::TFtiPairWriter(TQuery &query)
    : m_query(query)
{
    if (!query.Database())
        return;
    try {
        m_insert = std::make_unique<TSqlStatement>(*query.Database(), QStringLiteral("INSERT INTO FTIWID (WORDID,DOCID) VALUES (?,?)"),
                                                   false);
    } catch (const EDatabaseError &) {
        m_insert.reset();   // Store() goes the single way, which reports the cause
    }
}

void TFtiPairWriter::Store(const QString &word, int wordId, int docId)
{
    if (!m_insert) {
        StoreFtiPair(m_query, word, wordId, docId);   // reports why, pair by pair
        return;
    }
    QElapsedTimer timer;
    timer.start();
    CountFti(&TFtiTimingStats::PairCount);
    m_insert->bindValue(0, wordId);
    m_insert->bindValue(1, docId);
    try {
        m_insert->execute().finish();
    } catch (const EDBEngineError &e) {
        // Logged as the single insert logs it.
        const QString sql = QStringLiteral("INSERT INTO FTIWID\n(WORDID,DOCID)\nVALUES (%1,%2)").arg(wordId).arg(docId);
        logFtiError(e.message() + wordContext(docId, word) + sql);
    }
    AddFtiTime(&TFtiTimingStats::MySumPostNewForDoc, secondsOf(timer));
}

void PostWord(TQuery &query, const QString &word, int docId, bool quiet, bool /*isNew*/)
{
    CountFti(&TFtiTimingStats::WordCount);
    if (!quiet && FtiProgressTextHandler)
        FtiProgressTextHandler(QString());
    int wordId = LookUpFtiWord(query, word, docId);
    if (wordId == 0)
        wordId = StoreNewFtiWord(query, word, docId);
    if (wordId > 0)   // without the word's number no pair can be written
        StoreFtiPair(query, word, wordId, docId);
}

void DeleteWord(TQuery &query, int docId, const QString &word)
{
    QElapsedTimer timer;
    timer.start();
    try {
        const int wordId = FtiWordId(query, word);
        setSql(query, {QStringLiteral("DELETE FROM FTIWID"),
                       QStringLiteral("WHERE WORDID=%1 AND DOCID=%2").arg(wordId).arg(docId)});
        query.ExecSQL();
    } catch (const EDBEngineError &e) {
        logFtiError(e.message() + QStringLiteral(", Löschen \"%1\", DocID=%2, aus Tabelle FTIWID, SQL.Text=").arg(word).arg(docId)
                    + query.SQL.join(u'\n'));
    }
    AddFtiTime(&TFtiTimingStats::MySumDelOldForDoc, secondsOf(timer));
}

void DeleteDocumentWords(TQuery &query, int docId)
{
    QElapsedTimer timer;
    timer.start();
    setSql(query, {QStringLiteral("DELETE FROM FTIWID"), QStringLiteral("WHERE DocID=%1").arg(docId)});
    try {
        query.ExecSQL();
    } catch (const EDBEngineError &e) {
        logFtiError(e.message() + QStringLiteral(", Löschen aller DocID=%1, aus Tabelle FTIWID, SQL.Text=").arg(docId)
                    + query.SQL.join(u'\n'));
    }
    AddFtiTime(&TFtiTimingStats::MySumDelOldForDoc, secondsOf(timer));
}

std::function<void(int milliseconds)> FtiIdRetryWait = [](int milliseconds) { QThread::msleep(milliseconds); };

int NextFtiWordId(TQuery &query)
{
    // The number is taken in one atomic step on the counter row, so the
    // update thread and the main thread, each with a connection of its own,
    // never draw the same number and never lose a draw to each other.
    const QString name = QStringLiteral("FTIWORDID");
    const auto failed = [&] {
        const QString text = QStringLiteral("Fehler beim Speichern von FTIWORDID in Tabelle IDENTNO");
        if (onMainThread())
            ShowErrorMessage(text);
        else
            logFtiError(text);
        return -1;
    };
    query.Close();
    TDatabase *db = query.Database();
    if (!db)
        return failed();
    int attempts = 0;
    for (;;) {
        try {
            // The update thread and the main thread write words at the same
            // time: the draw waits for the other writer inside the engine.
            const qint32 number = TakeCounterValue(*db, name, nullptr, true);
            if (number >= 1)
                return number;
            // An empty or broken counter starts at 1, never at 0.
            const qint32 next = 2;
            TakeCounterValue(*db, name, &next, true);
            return 1;
        } catch (const EDBEngineError &e) {
            if (!IsCounterBusyError(e.firstCode()))
                return failed();
            // Another writer holds the counter: wait and try again.
            if (++attempts >= 100) {
                // Only the main thread may ask; the update thread gives up.
                const int answer = onMainThread() ? AskRetryKeyValue(name, e.message()) : mrCancel;
                if (answer == mrCancel)
                    throw;
                if (answer == mrRetry)
                    attempts = 0;
            }
            if (FtiIdRetryWait)
                FtiIdRetryWait(150);
        } catch (const Exception &) {
            return failed();
        }
    }
}

void QueueIndexerRequest(TQuery &query, int docId)
{
    const QString failed = QStringLiteral("Volltextindex: DocID %1 konnte nicht in Tabelle INDEXER eingetragen werden").arg(docId);
    for (int attempt = 0;; ++attempt) {
        setSql(query, {QStringLiteral("INSERT INTO INDEXER"), QStringLiteral("(DOCID,OPERATION,POSTDATE)"),
                       QStringLiteral("VALUES ("), QuoteSqlValue(QString::number(docId)) + u',',
                       QuoteSqlValue(QStringLiteral("1")) + u',', QuoteSqlValue(DateTimeToStr(Now())), QStringLiteral(")")});
        try {
            query.ExecSQL();
            return;
        } catch (const EDBEngineError &e) {
            // One creation attempt only: a table that cannot be made must not loop.
            if (e.firstCode() == DBIERR_NOSUCHTABLE && attempt == 0 && query.Database()) {
                try {
                    WriteErrorLog(QStringLiteral("Volltextindex-Tabelle INDEXER nicht vorhanden, wird erstellt..."));
                    CreateIndexerTable(*query.Database());
                    continue;
                } catch (const EDBEngineError &ce) {
                    logFtiError(failed + u':' + QChar(30) + ce.message());
                    return;
                } catch (const Exception &) {
                    logFtiError(failed + u'.');
                    return;
                }
            }
            logFtiError(failed + u':' + QChar(30) + e.message());
            return;
        } catch (const Exception &) {
            logFtiError(failed + u'.');
            return;
        }
    }
}

namespace {

// On the embedded engine the rows are the key itself: no second tree
// beside the key's index to write for every word and pair. Tables made
// before keep their form; both are read and written alike.
QString keyOnlySuffix(const TDatabase &db)
{
    return db.driverKind() == TDriverKind::Standard ? QStringLiteral(" WITHOUT ROWID") : QString();
}

void createWordTable(TDatabase &db)
{
    const QString nn = SqlNotNullSuffix(db);
    db.execute(QStringList{QStringLiteral("CREATE TABLE FTIWORD"), QStringLiteral("("),
                           QStringLiteral("WORD CHAR(30)") + nn + u',', QStringLiteral("WORDID INTEGER") + nn + u',',
                           QStringLiteral("PRIMARY KEY (WORD))") + keyOnlySuffix(db)},
               {}, false);
}

void createPairTable(TDatabase &db)
{
    const QString nn = SqlNotNullSuffix(db);
    db.execute(QStringList{QStringLiteral("CREATE TABLE FTIWID"), QStringLiteral("("),
                           QStringLiteral("WORDID INTEGER") + nn + u',', QStringLiteral("DOCID INTEGER") + nn + u',',
                           QStringLiteral("PRIMARY KEY (WORDID,DOCID)"), QStringLiteral(")") + keyOnlySuffix(db)},
               {}, false);
}

} // namespace

void CreateFtiTables(TDatabase &db)
{
    ForgetFtiWords(db);   // a new word table knows no numbers yet
    createWordTable(db);
    createPairTable(db);
    CreateIndexerTable(db);
}

void CreateMissingFtiTables(TDatabase &db)
{
    ForgetFtiWords(db);
    if (!db.TableExists(QStringLiteral("FTIWORD")))
        createWordTable(db);
    if (!db.TableExists(QStringLiteral("FTIWID")))
        createPairTable(db);
    if (!db.TableExists(QStringLiteral("INDEXER")))
        CreateIndexerTable(db);
}

void CreateIndexerTable(TDatabase &db)
{
    const QString nn = SqlNotNullSuffix(db);
    db.execute(QStringList{QStringLiteral("CREATE TABLE INDEXER"), QStringLiteral("("),
                           QStringLiteral("DOCID INTEGER") + nn + u',',
                           QStringLiteral("OPERATION ") + SqlFieldType(ftInteger, 0, db) + u',',
                           QStringLiteral("POSTDATE ") + SqlFieldType(ftDateTime, 0, db) + u',',
                           QStringLiteral("ERRORCOUNT ") + SqlFieldType(ftInteger, 0, db) + u',',
                           QStringLiteral("FILENAME ") + SqlFieldType(ftString, 255, db), QStringLiteral(")")},
               {}, false);
}
