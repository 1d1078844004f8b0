#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftifiles.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftiwordtable.h"
#include "capture/fulltext/ftiwrite.h"
#include "capture/fulltext/ftiwriter.h"
#include "platform/db/dberrors.h"
#include "foundation/base/globals.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/db/transaction.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

TFtiUpdateQueue *FtiUpdateQueue = nullptr;
TUpdateFtiThread *UpdateFtiThread = nullptr;
std::function<void()> FtiThreadEndingHook;
std::function<void()> FtiBeforeCommitHook;

namespace {

std::atomic<int> sessionCount{0};

bool restartPending = false;   // main thread only

// A program that ends while the index is written waits for it: the thread
// writes what is queued and ends before the database drivers go away with
// the application object (a thread opening a connection then would crash the
// program on its way out, and the queued words would be lost).
void waitForThreadAtExit()
{
    if (UpdateFtiThread)
        UpdateFtiThread->wait();
}

void startThread(const TFtiDatabaseParams &params)
{
    static const bool waitsAtExit = [] {
        qAddPostRoutine(waitForThreadAtExit);
        return true;
    }();
    (void)waitsAtExit;
    auto *thread = new TUpdateFtiThread(params);
    UpdateFtiThread = thread;
    QObject::connect(thread, &QThread::finished, QCoreApplication::instance(),
                     [thread] { FtiThreadTerminated(thread); }, Qt::QueuedConnection);
    thread->start(QThread::LowPriority);
}

} // namespace

void TFtiUpdateQueue::Add(std::unique_ptr<TUpdateFtiItem> item)
{
    QMutexLocker lock(&m_lock);
    target().push_back(std::move(item));
}

void TFtiUpdateQueue::Add(int docId, quint8 operation, const QString &word, bool flag)
{
    Add(std::make_unique<TUpdateFtiItem>(docId, operation, word, flag));
}

void TFtiUpdateQueue::Add(int docId, quint8 operation, const QStringList &words, bool flag)
{
    // Made before the lock is taken: the update thread waits for nothing but the append.
    std::vector<std::unique_ptr<TUpdateFtiItem>> items;
    items.reserve(size_t(words.size()));
    for (const QString &word : words)
        items.push_back(std::make_unique<TUpdateFtiItem>(docId, operation, word, flag));
    QMutexLocker lock(&m_lock);
    auto &queue = target();
    for (auto &item : items)
        queue.push_back(std::move(item));
}

void TFtiUpdateQueue::AddFileWords(int docId, const QString &fileName, const QString &fieldWords, bool flag)
{
    // The stop words are loaded here, on the producer's thread, if nothing
    // has loaded them yet: the update thread only reads the list.
    (void)IsStopWord(QString());
    auto item = std::make_unique<TUpdateFtiItem>(docId, TUpdateFtiItem::opAddFileWords, fileName, flag);
    item->FieldWords = std::make_unique<const QString>(fieldWords);
    Add(std::move(item));
}

std::unique_ptr<TUpdateFtiItem> TFtiUpdateQueue::TakeFirst()
{
    if (m_items.empty())
        return nullptr;
    auto item = std::move(m_items.front());
    m_items.pop_front();
    return item;
}

std::vector<std::unique_ptr<TUpdateFtiItem>> TFtiUpdateQueue::TakeFirst(int maxCount)
{
    std::vector<std::unique_ptr<TUpdateFtiItem>> items;
    while (int(items.size()) < maxCount && !m_items.empty()) {
        items.push_back(std::move(m_items.front()));
        m_items.pop_front();
    }
    return items;
}

void TFtiUpdateQueue::PutBack(std::vector<std::unique_ptr<TUpdateFtiItem>> items)
{
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (*it)
            m_items.push_front(std::move(*it));
}

int TFtiUpdateQueue::RemoveDocument(int docId)
{
    QMutexLocker lock(&m_lock);
    const auto before = m_items.size() + m_held.size();
    const auto ofDocument = [docId](const std::unique_ptr<TUpdateFtiItem> &item) { return item->DocId == docId; };
    std::erase_if(m_items, ofDocument);
    std::erase_if(m_held, ofDocument);
    return int(before - m_items.size() - m_held.size());
}

void TFtiUpdateQueue::Hold()
{
    QMutexLocker lock(&m_lock);
    m_holding = true;
}

void TFtiUpdateQueue::ReleaseHeld()
{
    QMutexLocker lock(&m_lock);
    m_holding = false;
    for (auto &item : m_held)
        m_items.push_back(std::move(item));
    m_held.clear();
}

void TFtiUpdateQueue::DropHeld()
{
    QMutexLocker lock(&m_lock);
    m_holding = false;
    m_held.clear();
}

void CreateFtiUpdateQueue()
{
    if (!FtiUpdateQueue)
        FtiUpdateQueue = new TFtiUpdateQueue;
}

void FreeFtiUpdateQueue()
{
    delete FtiUpdateQueue;
    FtiUpdateQueue = nullptr;
}

TFtiDatabaseParams TFtiDatabaseParams::of(const TDatabase &db)
{
    return {db.DriverName, db.Params, db.session().NetFileDir(), db.session().PrivateDir()};
}

TUpdateFtiThread::TUpdateFtiThread(TFtiDatabaseParams database)
    : m_database(std::move(database))
{
    SessionName = QStringLiteral("ThreadSession_%1").arg(sessionCount.fetch_add(1) + 1);
}

TUpdateFtiThread::~TUpdateFtiThread()
{
    wait();
}

void TUpdateFtiThread::UpdateProgress()
{
    if (TFtiHost *host = TFtiHostScope::Current())
        host->ShowFtiProgress(Total, Done);
}

void TUpdateFtiThread::CloseSession()
{
    Writer.reset();
    if (m_documentReader)
        m_documentReader->Close();
    m_documentReader.reset();
    if (Database)
        Database->Close();
    Database.reset();
    Session.reset();
}

void TUpdateFtiThread::WriteItems(const std::vector<std::unique_ptr<TUpdateFtiItem>> &items)
{
    TDatabase &db = *Database;
    TFtiWordWriter &writer = *Writer;
    // The numbers of the words are looked up before the transaction, and the
    // numbers the new words will need are drawn then too: the transaction
    // itself touches nothing but the word and pair tables, so documents are
    // posted meanwhile without waiting for it.
    // Each word of the batch is looked up once: the items keep the place of
    // their word among the batch's distinct words, and the numbers are had
    // for those.
    const size_t count = items.size();
    std::vector<int> placeOfItem(count, 0);   // 1-based among distinct; 0: no word to add
    QStringList distinct;
    int adds = 0;
    {
        // Kept from batch to batch: its room is used again, not made anew.
        TFtiWordTable &places = m_batchWords;
        places.clear();
        places.reserve(qsizetype(std::min<size_t>(count / 4, 65536)));
        for (size_t i = 0; i < count; ++i) {
            const TUpdateFtiItem &item = *items[i];
            if (item.Operation != TUpdateFtiItem::opAddWord)
                continue;
            ++adds;
            // No word, no pair; nor for a "word" longer than the batch's
            // table takes (no extraction makes one; the column holds 30).
            if (item.Word.isEmpty() || item.Word.size() > TFtiWordTable::MaxLength)
                continue;
            int place = places.value(item.Word);
            if (place == 0) {
                distinct.append(item.Word);
                place = int(distinct.size());
                places.insert(item.Word, place);
            }
            placeOfItem[i] = place;
        }
    }
    CountFti(&TFtiTimingStats::WordCount, adds);
    std::vector<int> wordIds;   // at the places of distinct
    writer.KnownWordIds(distinct, wordIds, items.front()->DocId);
    writer.ReserveIds(int(std::count(wordIds.cbegin(), wordIds.cend(), 0)));
    // The new words, the pairs and the removals in the order they were
    // queued, in one transaction. The writer stores the pairs between two
    // removals in the order of the pair table's key.
    const qsizetype jobsBefore = m_doneJobs.size();
    const auto forgetJobs = onScopeFailure([&] { m_doneJobs.resize(jobsBefore); });   // written again with the items
    TTransactionScope transaction(db);
    const auto forget = onScopeFailure([&writer] { writer.RolledBack(); });
    // The new words first, together; a word without a number has no pairs.
    writer.NewWordIds(distinct, wordIds, items.front()->DocId);
    for (size_t i = 0; i < count; ++i) {
        const TUpdateFtiItem *item = items[i].get();
        switch (item->Operation) {
        case TUpdateFtiItem::opAddWord:
            if (const int place = placeOfItem[i]; place > 0 && wordIds[size_t(place - 1)] > 0)
                writer.StorePair(item->Word, wordIds[size_t(place - 1)], item->DocId);
            break;
        case TUpdateFtiItem::opDeleteWord:
            writer.DeleteWord(item->DocId, item->Word);
            break;
        case TUpdateFtiItem::opDeleteAllWords:
            writer.DeleteDocumentWords(item->DocId);
            break;
        case TUpdateFtiItem::opIndexJobDone:
            m_doneJobs << QString::number(item->DocId);
            break;
        default:
            break;   // unknown work is skipped, but counted as done
        }
        // The engine gave the transaction up (a full disk): nothing more of it
        // is written, and the items wait for the next thread.
        if (db.transactionLost())
            break;
    }
    // The gathered pairs are written before the check below, which must see
    // them all; a lost transaction writes nothing more.
    if (!db.transactionLost())
        writer.Flush();
    // A document deleted after its words were queued: its pairs go again. The
    // delete removes the document's pairs in a transaction that needs the
    // pair table, so on the embedded engine it comes either before this check
    // or after this commit. There the documents are read through a connection
    // of their own, outside this transaction: read here, DOCUMENT.DB would
    // stay locked for reading until the commit, and every post (which writes
    // that file) would wait for the commit of the index.
    if (m_hasDocuments && !db.transactionLost())
        RemovePairsOfDeletedDocuments(items);
    if (FtiBeforeCommitHook)
        FtiBeforeCommitHook();
    transaction.Commit();
    writer.Committed();
    // A server keeps versions of rows instead: a delete running beside this
    // transaction sees neither its pairs nor does this transaction see the
    // delete. Checked once more after the commit; the deleting program looks
    // once more after its own commit, so whichever of the two commits last
    // finds the other's work.
    if (m_hasDocuments && db.driverKind() != TDriverKind::Standard) {
        try {
            RemovePairsOfDeletedDocuments(items);
        } catch (const EDBEngineError &e) {
            // While the delete is still open it finds these pairs itself. The
            // batch's jobs stay all the same: a server that died here may have
            // taken the delete's own look with it, and the next start removes
            // the pairs of a job whose document is gone.
            m_doneJobs.resize(jobsBefore);
            writeErrorLogQuietly(QStringLiteral("Volltextindex: Wörter gelöschter Dokumente: ") + e.message());
        }
    }
    if (m_doneJobs.size() >= FirstItemsPerTransaction)
        RemoveDoneJobs();
}

void TUpdateFtiThread::WriteItemsWhenFree(const std::vector<std::unique_ptr<TUpdateFtiItem>> &items)
{
    // Another program writing the index (or deleting a document) holds a
    // table longer than the lock wait: the batch was rolled back whole and is
    // written again after a pause, rather than left for the next document
    // that is posted.
    for (int attempt = 1;; ++attempt) {
        try {
            WriteItems(items);
            return;
        } catch (const EDBEngineError &e) {
            if (e.firstCode() != DBIERR_LOCKED || attempt >= LockedBatchAttempts)
                throw;
        }
        QThread::msleep(LockedBatchPauseMilliseconds);
    }
}

void TUpdateFtiThread::ReadFileWords(std::vector<std::unique_ptr<TUpdateFtiItem>> &items)
{
    if (std::none_of(items.cbegin(), items.cend(),
                     [](const auto &item) { return item->Operation == TUpdateFtiItem::opAddFileWords; }))
        return;
    std::vector<std::unique_ptr<TUpdateFtiItem>> out;
    out.reserve(items.size());
    for (auto &item : items) {
        if (item->Operation != TUpdateFtiItem::opAddFileWords) {
            out.push_back(std::move(item));
            continue;
        }
        const QString fieldList = item->FieldWords ? *item->FieldWords : QStringLiteral(".");
        QString list = fieldList;
        try {
            if (QFileInfo::exists(item->Word + QStringLiteral(".qvfti")))
                ReadQvftiFile(item->Word, list);
            else
                ExtractFileText(item->Word, list);
        } catch (const std::exception &e) {
            // The record's words are written all the same.
            writeErrorLogQuietly(QStringLiteral("Volltextindex: DocID %1 konnte nicht indexiert werden: ").arg(item->DocId)
                                 + QString::fromUtf8(e.what()));
            continue;
        }
        // A side file puts its words first: the record's are told apart by name.
        const QStringList known = WordListWords(fieldList);
        const QSet<QString> queued(known.cbegin(), known.cend());
        ForEachListWord(list, [&](QStringView word) {
            const QString w = word.toString();
            if (!queued.contains(w))
                out.push_back(std::make_unique<TUpdateFtiItem>(item->DocId, TUpdateFtiItem::opAddWord, w, item->Flag));
        });
    }
    items = std::move(out);
}

void TUpdateFtiThread::RemovePairsOfDeletedDocuments(const std::vector<std::unique_ptr<TUpdateFtiItem>> &items)
{
    // The documents are named in lists of at most MaxIdsPerList (Firebird
    // takes no more than 1,500 values in one list).
    QStringList ids;
    QSet<int> seen;
    int last = 0;   // the words of a document come one after the other
    for (const auto &item : items)
        if (item->Operation == TUpdateFtiItem::opAddWord && (item->DocId != last || seen.isEmpty())) {
            last = item->DocId;
            if (!seen.contains(last)) {
                seen.insert(last);
                ids << QString::number(last);
            }
        }
    // The documents still there are asked for first: a delete that reads the
    // pairs of every document would read all the batch has just written.
    for (qsizetype from = 0; from < ids.size(); from += MaxIdsPerList) {
        const QStringList some = ids.mid(from, MaxIdsPerList);
        const QString select = QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE DOCID IN (%1)").arg(some.join(u','));
        QSet<QString> present;
        TSqlResult rows = (m_documentReader ? *m_documentReader : *Database).execute(select, {}, false);
        while (rows.next())
            present.insert(QString::number(rows.value(0).toInt()));
        rows.finish();
        QStringList gone;
        for (const QString &id : some)
            if (!present.contains(id))
                gone << id;
        if (!gone.isEmpty())
            Database->execute(QStringLiteral("DELETE FROM FTIWID WHERE DOCID IN (%1)").arg(gone.join(u',')), {}, false);
    }
}

void TUpdateFtiThread::RemoveDoneJobs()
{
    // The jobs of the documents whose last words were written go after the
    // commits, many in one statement: the job table is held only for a
    // moment, so posts (which write their jobs) seldom wait for it. A program
    // that dies before indexes those documents once more at its next start.
    if (!m_hasJobs || m_doneJobs.isEmpty() || !Database)
        return;
    try {
        for (qsizetype from = 0; from < m_doneJobs.size(); from += MaxIdsPerList)
            Database->execute(QStringLiteral("DELETE FROM INDEXER WHERE OPERATION = %1 AND DOCID IN (%2)")
                                  .arg(IndexJobOperation)
                                  .arg(m_doneJobs.mid(from, MaxIdsPerList).join(u',')),
                              {}, false);
    } catch (const EDBEngineError &e) {
        writeErrorLogQuietly(QStringLiteral("Volltextindex: erledigte Aufträge konnten nicht gelöscht werden: ") + e.message());
    }
    m_doneJobs.clear();
}

void TUpdateFtiThread::run()
{
    int step = 0;
    // The progress call runs on the main thread while this thread waits; the
    // queue's lock is never held then.
    auto synchronize = [this] {
        if (TFtiHostScope::Current())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { UpdateProgress(); },
                                      Qt::BlockingQueuedConnection);
    };
    std::vector<std::unique_ptr<TUpdateFtiItem>> items;
    // The index may follow a moment later: documents being posted come first
    // (the thread priority asked for at the start means nothing on Linux).
    shell::lowerCurrentThreadPriority(BackgroundNiceSteps);
    try {
        // The engine session is not thread-safe: this thread opens its own.
        Session = std::make_unique<TSession>();
        if (!m_database.NetFileDir.isEmpty())
            Session->setNetFileDir(m_database.NetFileDir);
        if (!m_database.PrivateDir.isEmpty())
            Session->setPrivateDir(m_database.PrivateDir);
        Database = std::make_unique<TDatabase>(Session.get());
        Database->DatabaseName = QStringLiteral("QVP_Doc");
        Database->DriverName = m_database.DriverName;
        Database->Params = m_database.Params;
        // Its transactions write the word table, then the pair table, and
        // nothing else. A statement over json_each read-locks the main file
        // until the commit: with the documents' file as its main file no post
        // or delete could commit meanwhile, and with the pair table's file
        // two threads would wait for each other (one holding the pair table,
        // the other read-locking it while it waits for it). The word table
        // comes first in every transaction of the thread, so its file is the
        // one to read-lock.
        Database->PreferredMainFile = QStringLiteral("FTIWORD.DB");
        Database->Open();
        // Looked up once, outside any transaction: the look-up reads every
        // table file.
        m_hasDocuments = Database->TableExists(QStringLiteral("DOCUMENT"));
        m_hasJobs = Database->TableExists(QStringLiteral("INDEXER"));
        if (m_hasDocuments && Database->driverKind() == TDriverKind::Standard) {
            // Opened now, outside any transaction: its look at the table
            // files takes no lock the writing connection needs.
            m_documentReader = std::make_unique<TDatabase>(Session.get());
            m_documentReader->DatabaseName = QStringLiteral("QVP_DocRead");
            m_documentReader->DriverName = m_database.DriverName;
            m_documentReader->Params = m_database.Params;
            try {
                m_documentReader->Open();
            } catch (const EDatabaseError &e) {
                // Read through the writing connection then, as a server is.
                writeErrorLogQuietly(QStringLiteral("Volltextindex: zweite Verbindung: ") + e.message());
                m_documentReader.reset();
            }
        }
        Writer = std::make_unique<TFtiWordWriter>(*Database, true);

        bool gathered = false;
        int batchItems = FirstItemsPerTransaction;
        for (;;) {
            step = 1;
            FtiUpdateQueue->Lock();
            step = 2;
            QueueCount = FtiUpdateQueue->Count();
            // While documents are being stored one after another the queue
            // grows by a few words at a time: a short pause lets them gather,
            // so that the index is written with a commit per many documents
            // rather than one per document.
            if (!gathered && QueueCount > 0 && QueueCount < batchItems) {
                FtiUpdateQueue->Unlock();
                gathered = true;
                QThread::msleep(GatherMilliseconds);
                continue;
            }
            gathered = false;
            step = 3;
            // What has piled up is written together: a commit per word would
            // make the index many times slower than the documents it follows.
            items = FtiUpdateQueue->TakeFirst(batchItems);
            if (items.empty())
                FtiUpdateQueue->Processing = false;   // decided under the lock: producers start anew
            step = 4;
            FtiUpdateQueue->Unlock();
            if (items.empty()) {
                RemoveDoneJobs();
                break;
            }

            // Files are read here, with nothing held: posts go on meanwhile.
            step = 7;
            ReadFileWords(items);
            if (items.empty())
                continue;
            step = 5;
            QElapsedTimer writing;
            writing.start();
            WriteItemsWhenFree(items);
            const int taken = int(items.size());
            // A batch smaller than the limit says little of the pace: its
            // commit's waits weigh more.
            if (taken >= batchItems)
                batchItems = NextBatchItems(taken, writing.elapsed());
            items.clear();
            // The progress still counts every item, as if each had been taken
            // alone, in one call to the main thread per batch.
            step = 6;
            if (TFtiHostScope::Current()) {
                const int queued = QueueCount;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [this, taken, queued] {
                        for (int k = 1; k <= taken; ++k) {
                            ++Done;
                            Total = queued - k + Done;
                            UpdateProgress();
                        }
                    },
                    Qt::BlockingQueuedConnection);
            } else {
                Done += taken;
                Total = QueueCount - taken + Done;
            }
        }
        if (FtiThreadEndingHook)
            FtiThreadEndingHook();
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        FtiUpdateQueue->Lock();
        // Work that could not be written waits, in its order, for the next
        // producer, as do the remaining items.
        FtiUpdateQueue->PutBack(std::move(items));
        FtiUpdateQueue->Processing = false;
        FtiUpdateQueue->Unlock();
        writeErrorLogQuietly(QStringLiteral("TUpdateFtiThread.Execute: %1 (Pos: %2)").arg(message).arg(step));
    }
    try {
        RemoveDoneJobs();   // of the batches written before an error
    } catch (...) {
    }
    FtiUpdateQueue->Lock();
    try {
        CloseSession();
    } catch (...) {
    }
    FtiUpdateQueue->Unlock();
    Total = 0;
    synchronize();
}

int TUpdateFtiThread::NextBatchItems(int taken, qint64 elapsed)
{
    const qint64 items = qint64(taken) * TransactionMilliseconds / std::max<qint64>(elapsed, 1);
    return int(std::clamp<qint64>(items, MinItemsPerTransaction, MaxItemsPerTransaction));
}

void StartFtiUpdate(const TDatabase &documentDatabase)
{
    if (!FtiUpdateQueue)
        return;
    FtiUpdateQueue->Lock();
    const bool start = !FtiUpdateQueue->Processing && FtiUpdateQueue->Count() > 0;
    if (start)
        FtiUpdateQueue->Processing = true;
    FtiUpdateQueue->Unlock();
    if (!start)
        return;
    if (UpdateFtiThread)
        restartPending = true;   // the running thread is ending: its handler starts the next
    else
        startThread(TFtiDatabaseParams::of(documentDatabase));
}

void FtiThreadTerminated(TUpdateFtiThread *thread)
{
    if (UpdateFtiThread == thread)
        UpdateFtiThread = nullptr;
    const TFtiDatabaseParams params = thread->DatabaseParams();
    thread->deleteLater();
    if (restartPending) {
        restartPending = false;
        startThread(params);
    }
}

bool IsFtiThreadRunning()
{
    return UpdateFtiThread != nullptr;
}
