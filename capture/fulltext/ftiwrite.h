#pragma once
// Writing the full-text index: the word table FTIWORD (one number per distinct
// word), the pair table FTIWID (one row per word and document) and the job
// table INDEXER of the separate index server. The routines work on a query of
// the caller's (the data module's, or the update thread's own), so they can
// run on any thread that owns that query's database.
#include "platform/db/sqlstatement.h"
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class TDatabase;
class TQuery;

// Accumulated step times in seconds and the counts of the word writers; reset
// at the start of a full index build. Safe to add to from the update thread.
struct TFtiTimingStats
{
    double MySumDelOldForDoc = 0;     // DeleteWord, DeleteDocumentWords
    double MySumGetKeyWordList = 0;   // collecting a document's words
    double MySumCheckNewWord = 0;     // PostWord: look-up of the word
    double MySumPostNewWord = 0;      // PostWord: insert of a new word
    double MySumCheckNewForDoc = 0;   // kept for the report; nothing adds to it
    double MySumPostNewForDoc = 0;    // PostWord: insert of the pair
    int WordCount = 0;                // words handed to PostWord
    int NewWordCount = 0;             // new FTIWORD rows
    int PairCount = 0;                // FTIWID inserts
};

extern TFtiTimingStats FtiTimingStats;
extern std::atomic<int> FtiErrorCount;   // logged SQL errors of the word writers

// Adds seconds to one step of FtiTimingStats (under a lock).
void AddFtiTime(double TFtiTimingStats::*step, double seconds);
// Raises one count of FtiTimingStats by n (under a lock).
void CountFti(int TFtiTimingStats::*count, int n = 1);
// A copy taken under the lock.
TFtiTimingStats FtiTimingSnapshot();
void ResetFtiTimingStats();   // also resets FtiErrorCount

// Called by PostWord (not quiet) with an empty text so that the wait window of
// a full build can show its progress; the data module sets it.
extern std::function<void(const QString &text)> FtiProgressTextHandler;

// Stores the pair word-document, creating the word with a new number when it
// is not in FTIWORD yet. SQL errors are logged and counted, never raised.
// isNew is passed through by the callers and changes nothing.
void PostWord(TQuery &query, const QString &word, int docId, bool quiet, bool isNew);
// The steps of PostWord, for writers that store many words at once; docId
// only names the document in logged errors. LookUpFtiWord: the word's number,
// 0 when it is new, -1 when the look-up failed (logged). StoreNewFtiWord: a
// new number and the FTIWORD row (or the number another writer stored first);
// 0 when neither could be had. StoreFtiPair: the FTIWID row.
int LookUpFtiWord(TQuery &query, const QString &word, int docId);
int StoreNewFtiWord(TQuery &query, const QString &word, int docId);
void StoreFtiPair(TQuery &query, const QString &word, int wordId, int docId);

// StoreFtiPair for many pairs in a row: one prepared statement on the
// query's database (the update thread's batches); where it cannot be
// prepared, StoreFtiPair on the query.
class TFtiPairWriter
{
public:
    explicit TFtiPairWriter(TQuery &query);
    void Store(const QString &word, int wordId, int docId);

private:
    TQuery &m_query;
    std::unique_ptr<TSqlStatement> m_insert;   // null when it could not be prepared
};
// Removes the pair of one word and one document; the FTIWORD row stays.
void DeleteWord(TQuery &query, int docId, const QString &word);
// Removes every pair of the document.
void DeleteDocumentWords(TQuery &query, int docId);
// The next word number from the counter row "FTIWORDID" of IDENTNO (one
// atomic step on the query's database); -1 when storing the counter failed
// (shown and logged). While another writer holds the counter it is tried again
// after FtiIdRetryWait (150 ms); after 100 attempts the main thread asks.
int NextFtiWordId(TQuery &query);
extern std::function<void(int milliseconds)> FtiIdRetryWait;
// The number of word in FTIWORD, 0 when it is not there.
int FtiWordId(TQuery &query, const QString &word);

// Writes one index job (operation 1) for the document into INDEXER, creating
// the table when it is missing. Errors are logged, never shown or raised.
void QueueIndexerRequest(TQuery &query, int docId);

// CREATE TABLE FTIWORD and FTIWID, then CreateIndexerTable; errors propagate.
void CreateFtiTables(TDatabase &db);
// The same for those of the three tables that do not exist: a rebuild whose
// drop of a table another program was reading emptied the table instead.
void CreateMissingFtiTables(TDatabase &db);
void CreateIndexerTable(TDatabase &db);
