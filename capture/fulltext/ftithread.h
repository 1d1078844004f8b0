#pragma once
// The background writer of the full-text index: producers on the main thread
// put word work into the locked queue FtiUpdateQueue and make sure an update
// thread runs; the thread takes what has piled up (up to a limit), writes it
// through its own connection to the document database in few transactions and
// reports its progress to the main thread. Only one update thread exists at a
// time.
#include "capture/fulltext/ftiwordtable.h"
#include "platform/runtime/hostscope.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TDatabase;
class TFtiWordWriter;
class TSession;

// OPERATION of the program's own index jobs in INDEXER: a document whose words
// the program's update thread still has to write. The job is written in the
// transaction that stores the document and removed with its last words, so a
// program that dies in between leaves the job for the next start.
constexpr int IndexJobOperation = 101;
// OPERATION of the job a delete on a server writes with the document's
// removal: it stands for the pairs an index thread may write beside the
// delete until the deleting program has looked for them once more after its
// commit. Only that look removes it (the thread's done jobs are index jobs
// alone), and the start removes the pairs of such a document.
constexpr int DeleteJobOperation = 102;

// One unit of word work.
class TUpdateFtiItem
{
public:
    // opIndexJobDone follows the words of a document whose indexing is
    // recorded as a job in INDEXER (IndexJobOperation): written with them, it
    // removes the job. opAddFileWords names a document file (Word) whose
    // words the thread reads itself: reading may take long (a converter runs
    // up to its time limit), and no window waits for it there. The words
    // found that are not among the record's own (FieldWords, queued before
    // it) are added as opAddWord items in its place.
    enum : quint8 { opAddWord = 0, opDeleteWord = 1, opDeleteAllWords = 2, opIndexJobDone = 3, opAddFileWords = 4 };
    TUpdateFtiItem(int docId, quint8 operation, QString word, bool flag)
        : DocId(docId), Flag(flag), Operation(operation), Word(std::move(word)) {}

    qint32 DocId;
    bool Flag;           // isNew of an add item, handed to PostWord
    quint8 Operation;    // 0 add, 1 delete one word, 2 delete all words of the document, ...
    QString Word;        // folded word; empty for operation 2; the file of operation 4
    std::unique_ptr<const QString> FieldWords;   // operation 4: the record's word list
};


// The work queue. Items are owned by the queue until the thread takes them.
class TFtiUpdateQueue
{
public:
    TFtiUpdateQueue() = default;
    TFtiUpdateQueue(const TFtiUpdateQueue &) = delete;
    TFtiUpdateQueue &operator=(const TFtiUpdateQueue &) = delete;

    void Add(std::unique_ptr<TUpdateFtiItem> item);   // takes the lock itself
    void Add(int docId, quint8 operation, const QString &word = {}, bool flag = false);
    // An item of the operation for each of the words, under one lock.
    void Add(int docId, quint8 operation, const QStringList &words, bool flag);
    // The words of the document's file, read by the thread (opAddFileWords);
    // fieldWords is the word list of its record, whose words are queued already.
    void AddFileWords(int docId, const QString &fileName, const QString &fieldWords, bool flag);
    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }

    // Only with the lock held:
    int Count() const { return int(m_items.size()); }
    std::unique_ptr<TUpdateFtiItem> TakeFirst();
    std::vector<std::unique_ptr<TUpdateFtiItem>> TakeFirst(int maxCount);
    // Returns taken items to the front of the queue, in their order.
    void PutBack(std::vector<std::unique_ptr<TUpdateFtiItem>> items);
    // Takes the lock itself: drops every queued item of a deleted document
    // (held ones too); returns how many.
    int RemoveDocument(int docId);
    // Items added while the queue holds wait apart, unseen by the update
    // thread, until ReleaseHeld() appends them to the queue or DropHeld()
    // drops them: the words of rows whose transaction is still open. Both
    // end the holding; each takes the lock itself.
    void Hold();
    void ReleaseHeld();
    void DropHeld();
    // True from the moment a producer decided to have the queue processed
    // until the processing thread found it empty; both decisions are made
    // under the lock, so no item is left behind.
    bool Processing = false;

private:
    std::deque<std::unique_ptr<TUpdateFtiItem>> &target() { return m_holding ? m_held : m_items; }

    QMutex m_lock;
    std::deque<std::unique_ptr<TUpdateFtiItem>> m_items;
    std::deque<std::unique_ptr<TUpdateFtiItem>> m_held;
    bool m_holding = false;
};

// Created with the data module, freed with it.
extern TFtiUpdateQueue *FtiUpdateQueue;
void CreateFtiUpdateQueue();
void FreeFtiUpdateQueue();

// What the thread needs to open its own connection to the document database.
struct TFtiDatabaseParams
{
    QString DriverName;
    QStringList Params;
    QString NetFileDir;
    QString PrivateDir;
    static TFtiDatabaseParams of(const TDatabase &db);
};

class TUpdateFtiThread : public QThread
{
public:
    // Starts at once with a priority one step below normal and frees itself
    // (on the main thread) after it has ended.
    explicit TUpdateFtiThread(TFtiDatabaseParams database);
    ~TUpdateFtiThread() override;

    std::atomic<int> Total{0};        // QueueCount + Done; 0 hides the progress
    std::atomic<int> Done{0};         // items processed so far
    std::atomic<int> QueueCount{0};   // queue length at the last take
    QString SessionName;              // "ThreadSession_" + n
    const TFtiDatabaseParams &DatabaseParams() const { return m_database; }

    void UpdateProgress();            // main thread: hands Total and Done to the display
    void CloseSession();

    // Items written in one go: what has piled up, but never so much that the
    // index tables stay locked for long (deletes of documents write them;
    // posts do not wait for them). The batch is sized by time: as many items
    // as the thread wrote in about TransactionMilliseconds the last time it
    // took a full batch, within [MinItemsPerTransaction,
    // MaxItemsPerTransaction]. Each commit waits for the disk several times
    // (the word and pair tables are files of their own) and writes every
    // page the batch touched, most of the pair table once it has grown, so
    // larger batches cost less per item.
    static constexpr int MaxItemsPerTransaction = 250000;
    static constexpr int MinItemsPerTransaction = 10000;
    static constexpr int FirstItemsPerTransaction = 50000;
    static constexpr int TransactionMilliseconds = 500;
    // The next batch's size after a full batch of taken items took elapsed
    // milliseconds.
    static int NextBatchItems(int taken, qint64 elapsed);
    // Document ids named in one IN list at most.
    static constexpr int MaxIdsPerList = 1000;
    // The pause that lets a few items gather before they are written.
    static constexpr int GatherMilliseconds = 25;
    // A batch refused for a lock is written again this often, after this pause.
    static constexpr int LockedBatchAttempts = 3;
    static constexpr int LockedBatchPauseMilliseconds = 100;
    // The steps the thread's nice value is raised by.
    static constexpr int BackgroundNiceSteps = 10;

protected:
    void run() override;              // the work loop

private:
    // Reads the files of the opAddFileWords items (a side file's words when
    // there is one, else the file's text), outside every lock and
    // transaction, and puts their words in their place.
    void ReadFileWords(std::vector<std::unique_ptr<TUpdateFtiItem>> &items);
    // Removes the pairs the items wrote for documents that are gone.
    void RemovePairsOfDeletedDocuments(const std::vector<std::unique_ptr<TUpdateFtiItem>> &items);
    // Writes taken items. Raises when a transaction could not be completed;
    // then none of their pairs and removals is written (new words may be).
    // Pairs of a document that no longer exists are not kept: a delete may
    // have come between the queueing and the writing.
    void WriteItems(const std::vector<std::unique_ptr<TUpdateFtiItem>> &items);
    // WriteItems, tried again while another writer holds a table.
    void WriteItemsWhenFree(const std::vector<std::unique_ptr<TUpdateFtiItem>> &items);

    TFtiDatabaseParams m_database;
    std::unique_ptr<TSession> Session;
    std::unique_ptr<TDatabase> Database;
    std::unique_ptr<TFtiWordWriter> Writer;   // its statements on Database
    // The embedded engine: a second connection that reads DOCUMENT while
    // Database writes the index (null on a server, which reads through Database).
    std::unique_ptr<TDatabase> m_documentReader;
    bool m_hasDocuments = false;   // DOCUMENT is in the database: pairs are checked against it
    bool m_hasJobs = false;        // INDEXER is in the database
    QStringList m_doneJobs;        // documents whose words are written: their jobs go
    TFtiWordTable m_batchWords;    // the distinct words of the batch being written
    void RemoveDoneJobs();
};

// The running thread, nullptr when none runs. Main thread only.
extern TUpdateFtiThread *UpdateFtiThread;

// What the update thread asks of the main window: TFtiHost, implemented by
// the window and installed while it lives (TFtiHostScope); without one no
// progress is shown.
class TFtiHost
{
public:
    virtual ~TFtiHost() = default;
    // The progress display: (total, done); total 0 hides it. Called on the
    // main thread while the update thread waits.
    virtual void ShowFtiProgress(int total, int done) = 0;
};
using TFtiHostScope = THostScope<TFtiHost>;

// Main thread, after adding items: makes sure a thread processes the queue
// (starts one, or has the ending one followed by a new one).
void StartFtiUpdate(const TDatabase &documentDatabase);

// Termination handler (main thread): clears UpdateFtiThread, frees the thread
// and starts the next one when items arrived while it was ending.
void FtiThreadTerminated(TUpdateFtiThread *thread);

bool IsFtiThreadRunning();

// Test seam: called on the update thread right after it found the queue empty.
extern std::function<void()> FtiThreadEndingHook;
// Test seam: called on the update thread in its transaction, after the pairs
// of a batch and the check against the documents, right before the commit.
extern std::function<void()> FtiBeforeCommitHook;
