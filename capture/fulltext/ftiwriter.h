#pragma once
// The fast way of writing the full-text index: TFtiWordWriter keeps its
// statements prepared on one database, knows the numbers of the words it has
// seen (through a bounded memory shared by every writer of the process on the
// same database), looks the words it does not know up many to a statement and
// draws new word numbers from the counter in blocks, so a batch of words costs
// a look-up statement per many unknown words, an insert per new word and a
// share of a many-row insert per pair, and the counter row (in DOCUMENT.DB,
// where documents are posted) is touched once per block instead of once per
// word. Pairs are gathered and written in the order of the pair table's key.
// On the embedded engine many words or pairs go to one statement as a single
// JSON array (binding values one at a time costs more than storing them).
//
// The caller owns the transaction: words and pairs written between two calls
// of Committed() (or RolledBack()) belong to it. Numbers of words the
// transaction stored join the shared memory only at Committed(), so a
// rolled-back word is never taken for a stored one.
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftiwordtable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class TDatabase;
class TSqlStatement;
class TTransactionScope;

class TFtiWordWriter
{
public:
    // Prepares the statements on db now, outside any transaction, so that no
    // statement of a later transaction reads another table file's schema
    // (which would keep that file's lock until the commit). A statement that
    // cannot be prepared (missing table) is tried again when it is used.
    // bulk: the writer of many documents (the update thread, a full build).
    // On the embedded engine it writes pair rows many to a statement, and its
    // connection keeps the changed pages of
    // a transaction in memory until the commit, instead of writing them out
    // (and waiting for the disk) whenever the page cache is full; restored
    // when the writer ends.
    explicit TFtiWordWriter(TDatabase &db, bool bulk = false);
    ~TFtiWordWriter();
    TFtiWordWriter(const TFtiWordWriter &) = delete;
    TFtiWordWriter &operator=(const TFtiWordWriter &) = delete;

    // The number of the word; a word the index does not know yet gets a new
    // number and its FTIWORD row (or the number another writer stored
    // meanwhile). 0 when no number could be had (logged; the counter's
    // failure is shown on the main thread). docId only names the document in
    // logged errors.
    int WordId(const QString &word, int docId);
    // The FTIWID row; a failure is logged and counted, never raised. The
    // rows are gathered and written many in one statement, at the latest by
    // Flush(), which the caller runs before it commits.
    void StorePair(const QString &word, int wordId, int docId);
    void Flush();
    // WordId, then StorePair when there is a number, for each word of one
    // document, the unknown words looked up together.
    void PostWords(const QStringList &words, int docId);
    // The writer keeps its pairs (DeferPairs).
    bool KeepsPairs() const { return m_deferPairs; }
    // The words of one document handed over as they are found (ExtractWords
    // with the returned sink, any number of texts): a word the writer holds
    // a number for gets its pair at once, each once per document, without a
    // word list of the document; the others are looked up together by
    // EndDocument. Meant for a build that keeps its pairs; PostWords is the
    // same for a list of words.
    TFtiWordSink &BeginDocument(int docId);
    void EndDocument();
    // Removes the pair of one word and one document (the word stays).
    void DeleteWord(int docId, const QString &word);
    // Removes every pair of the document.
    void DeleteDocumentWords(int docId);
    // The number the index has for the word: the writer's memory, then
    // FTIWORD; 0 when it has none, -1 when the look-up failed (logged).
    int KnownWordId(const QString &word, int docId);
    // KnownWordId of many words: the memory first, the rest WordsPerLookUp to
    // a statement. ids gets an entry for every word.
    void KnownWordIds(const QStringList &words, QHash<QString, int> &ids, int docId);
    // Numbers for the words that ids gives 0 (words the index did not know a
    // moment ago): new ones with their FTIWORD rows (many to a statement on
    // the embedded engine), or the numbers another writer stored meanwhile;
    // -1 where none could be had.
    void NewWordIds(QHash<QString, int> &ids, int docId);
    // The same for a list of distinct words (none empty), a number for each
    // in ids at its place: the writers of many words look each up once.
    void KnownWordIds(const QStringList &distinct, std::vector<int> &ids, int docId);
    void NewWordIds(const QStringList &distinct, std::vector<int> &ids, int docId);
    // Draws numbers for count new words now, so that a transaction begun
    // afterwards does not take the counter row (posting documents waits for
    // it). Returns false when the counter failed (as WordId reports it).
    bool ReserveIds(int count);

    // The tables a transaction of the writer writes: the counter's, and the
    // word and pair tables unless the pairs are kept (DeferPairs).
    QStringList WrittenTables() const;
    // A transaction for the words of many documents (a step of a build),
    // with the write locks of WrittenTables() taken at its start. Such a
    // step reads the files it writes (the documents' row, the words looked
    // up); on the embedded engine a write to a file the transaction has read
    // fails at once while another connection holds that file (the update
    // thread drawing its numbers, another program posting a document),
    // whereas a lock taken first is waited for. A lock held longer than the
    // engine waits is asked for again, LockedBatchAttempts times in all,
    // then the engine's error is raised.
    std::unique_ptr<TTransactionScope> BeginBatch();
    static constexpr int LockedBatchAttempts = 3;

    // The caller's transaction ended (Flush() was run before it was committed).
    void Committed();
    void RolledBack();

    // A build over an emptied pair table: the pairs are kept in memory, in
    // runs sorted by the table's key, until WriteDeferredPairs writes them,
    // so that the table's pages are filled in key order once instead of
    // being split and written again by every commit of the build. Flush()
    // then writes nothing; a run joins the kept pairs when its transaction
    // is committed, and a rolled-back transaction takes only its own run.
    void DeferPairs();
    // Pairs kept and not written yet.
    qsizetype DeferredPairCount() const { return m_deferredCount - m_deferredWritten; }
    // Kept pairs or new words not written yet.
    bool HasDeferredWrites() const { return DeferredPairCount() > 0 || !m_kept.empty(); }
    // Writes the new words kept (the first time) and the next at most
    // maxCount kept pairs (in key order) in the caller's transaction; they
    // are dropped from memory when it is committed and written again after
    // a rollback.
    void WriteDeferredPairs(qsizetype maxCount);
    // Drops the pairs the writer keeps for a document deleted meanwhile.
    void ForgetDocument(int docId);
    // A build that knows the word table was emptied when it began: a word
    // the writers of the process have not seen since is new, without a
    // look-up (a word another program stored meanwhile is found when its
    // insert fails).
    void AssumeFreshWordTable();

    // Numbers drawn from the counter at once.
    static constexpr int IdBlockSize = 256;
    // Words the shared memory holds per database at most; when it is full it
    // starts again empty.
    static constexpr int MaxRememberedWords = 250000;
    // Pair rows written by one statement (on the embedded engine; a server
    // gets one statement per row).
    static constexpr int PairsPerStatement = 64;
    static constexpr int FewPairs = 8;
    // Unknown words looked up by one statement: as many parameters, or (on
    // the embedded engine) as one list.
    static constexpr int WordsPerLookUp = 128;
    static constexpr int WordsPerListLookUp = 8192;
    // Pairs gathered at most before they are written (sorted by the key).
    static constexpr int MaxGatheredPairs = 65536;
    // Pairs a build keeps at most (8 bytes each) before it writes them.
    static constexpr qsizetype MaxDeferredPairs = qsizetype(16) << 20;
    // The page cache of each of the word and pair tables for a bulk writer
    // (at most; SQLite takes memory as pages are used).
    static constexpr int BulkCacheKilobytes = 65536;

private:
    class TDocumentSink : public TFtiWordSink
    {
    public:
        explicit TDocumentSink(TFtiWordWriter &writer) : m_writer(writer) {}
        bool Seen(QStringView word) override;
        void Add(QStringView word) override;
        TFtiWordWriter &m_writer;
        int DocId = 0;
        quint16 Mark = 0;          // of the words of m_keptIds met in the document
        qsizetype Known = 0;       // pairs stored at once
        TFtiWordTable Others;      // the other words met in the document (the value: a number of m_pending, else 1)
        QStringList OthersToPost;  // those without a number yet, in the order they were met
    };
    TSqlStatement *statement(int kind, int docId, const QString &word);
    TSqlStatement *lookUpMany();                        // null: look words up one by one
    int lookUp(const QString &word, int docId);         // -1 on failure
    int lookUpStored(const QString &word, int docId);   // FTIWORD alone; -1 on failure
    int insertWord(const QString &word, int docId);
    int storeNewWord(const QString &word, int id, int docId);   // the FTIWORD row; the number that counts, 0 on failure
    int nextId();
    bool drawBlock(int count);
    // knownWord: the word when the caller has it (else looked up for a message).
    void storePairNow(int wordId, int docId, const QString &knownWord = QString());
    bool wordsAreFresh() const;   // AssumeFreshWordTable holds still
    int ownWordId(const QString &word) const;   // a number this writer gave the word and holds, 0: none
    void writeKeptWords();
    // Writes pairs sorted by the key, many to a statement where it can.
    void writeSortedPairs(const quint64 *pairs, size_t count);
    // The word of a number, for the messages of failed writes.
    QString wordOf(int wordId);
    // A pair as one number: the word's in the high half.
    static quint64 pairKey(int wordId, int docId) { return (quint64(quint32(wordId)) << 32) | quint32(docId); }
    static int wordOfKey(quint64 key) { return int(quint32(key >> 32)); }
    static int docOfKey(quint64 key) { return int(quint32(key)); }

    TDatabase &m_db;
    QString m_key;                                    // the shared memory's name of the database
    std::unique_ptr<TSqlStatement> m_statements[5];
    std::unique_ptr<TSqlStatement> m_insertPairs;     // PairsPerStatement rows at once; null: one by one
    std::unique_ptr<TSqlStatement> m_insertFewPairs;  // FewPairs rows at once
    std::unique_ptr<TSqlStatement> m_insertPairList;  // every pair of a flush at once (embedded engine)
    std::unique_ptr<TSqlStatement> m_insertWordList;  // many new words at once (embedded engine)
    std::unique_ptr<TSqlStatement> m_lookUpMany;      // m_wordsPerLookUp words at once
    int m_wordsPerLookUp = WordsPerLookUp;
    bool m_lookUpManyFailed = false;                  // could not be prepared: one by one
    std::vector<quint64> m_pairs;                     // gathered, not written yet (pairKey)
    bool m_deferPairs = false;
    std::vector<std::vector<quint64>> m_deferred;     // kept runs, each sorted
    std::vector<quint64> m_sortRoom;                  // the other half of a run's sort, kept for the next
    std::vector<quint64> m_block;                     // the pairs WriteDeferredPairs writes, its room kept
    std::vector<size_t> m_deferredPos;                // written (committed) up to here, per run
    std::vector<size_t> m_deferredTentative;          // written in the open transaction, per run
    qsizetype m_deferredCount = 0;                    // pairs of the runs
    qsizetype m_deferredWritten = 0;                  // committed of them
    qsizetype m_deferredTentativeWritten = 0;
    bool m_freshWords = false;                        // AssumeFreshWordTable
    quint64 m_memoryGeneration = 0;                   // of the shared memory when it was assumed complete
    QByteArray m_listText;                            // the text of the last list of pairs, its room kept
    QHash<int, QString> m_wordsById;                  // wordOf, filled when a write failed
    std::vector<std::pair<QString, int>> m_kept;      // new words of a build, not stored yet, in the order they were numbered
    size_t m_keptCommitted = 0;                       // those of them numbered before the open transaction
    TFtiWordTable m_keptIds;                          // the same, for the look-ups of the build's loop (marked by m_document)
    std::unique_ptr<TDocumentSink> m_document;        // BeginDocument
    bool m_keptWritten = false;                       // m_kept stored in the open transaction
    QHash<int, int> m_remap;                          // kept number -> number stored by another writer (0: none)
    QHash<QString, int> m_pending;                    // words stored in the open transaction
    int m_nextId = 0;                                 // the block of drawn numbers: [m_nextId, m_endId)
    int m_endId = 0;
    bool m_blockInTransaction = false;               // the block was drawn in the open transaction
    bool m_noSpill = false;                           // the page cache is kept until the commit
    int m_tempStore = -1;                             // the connection's temp_store before; -1: unchanged
    QList<std::pair<QString, int>> m_cacheSizes;      // the cache_size statements of the tables, their sizes before
};

// Forgets what every writer of the process remembers of the words of the
// database (called when its word table is dropped or made anew). A writer
// that starts checks the words remembered last against the table and forgets
// everything when one has another number (another program rebuilt the index).
void ForgetFtiWords(const TDatabase &db);
// The words remembered for the database (for tests and statistics).
int RememberedFtiWordCount(const TDatabase &db);
