// The word writer's part for a full build: pairs kept in memory and written
// sorted at the end, the build's new words kept in numbering order, and the
// words of a document taken one by one as extraction finds them.
#include "capture/fulltext/ftiwriter.h"
#include "capture/fulltext/ftiwriterparts.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftiwrite.h"
#include "platform/db/database.h"
#include "platform/db/dberrors.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/transaction.h"
#include "platform/runtime/scopeguard.h"

#include <QElapsedTimer>
#include <algorithm>
#include <utility>

using namespace ftiwriterparts;

QStringList TFtiWordWriter::WrittenTables() const
{
    if (m_deferPairs)
        return {QStringLiteral("IDENTNO")};
    return {QStringLiteral("IDENTNO"), QStringLiteral("FTIWORD"), QStringLiteral("FTIWID")};
}

std::unique_ptr<TTransactionScope> TFtiWordWriter::BeginBatch()
{
    for (int attempt = 1;; ++attempt) {
        try {
            return std::make_unique<TTransactionScope>(m_db, WrittenTables());
        } catch (const EDBEngineError &e) {
            if (e.firstCode() != DBIERR_LOCKED || attempt >= LockedBatchAttempts)
                throw;
        }
    }
}

void TFtiWordWriter::DeferPairs()
{
    Flush();
    m_deferPairs = bool(m_insertPairs);   // a writer of single rows writes them at once
}

int TFtiWordWriter::ownWordId(const QString &word) const
{
    if (!m_pending.isEmpty())
        if (const int id = m_pending.value(word))
            return id;
    return m_keptIds.value(word);
}

void TFtiWordWriter::writeKeptWords()
{
    QElapsedTimer timer;
    timer.start();
    // In the order of the table's key (the words of the open transaction
    // keep their places in m_kept: a rollback takes them from its end).
    std::vector<const std::pair<QString, int> *> sorted;
    sorted.reserve(m_kept.size());
    for (const auto &kept : m_kept)
        sorted.push_back(&kept);
    std::sort(sorted.begin(), sorted.end(), [](const auto *a, const auto *b) { return a->first < b->first; });
    constexpr size_t WordsPerList = 8192;
    for (size_t from = 0; from < sorted.size() && !m_db.transactionLost(); from += WordsPerList) {
        QStringList some;
        QList<int> numbers;
        const size_t end = std::min(sorted.size(), from + WordsPerList);
        some.reserve(qsizetype(end - from));
        numbers.reserve(qsizetype(end - from));
        for (size_t i = from; i < end; ++i) {
            some << sorted[i]->first;
            numbers << sorted[i]->second;
        }
        if (m_insertWordList) {
            try {
                m_insertWordList->bindValue(0, jsonWordObject(some, numbers));
                m_insertWordList->execute().finish();
                continue;
            } catch (const EDatabaseError &e) {
                throwIfLocked(e);
                // one by one below
            }
        }
        // Another program may have stored some of the words meanwhile: their
        // pairs take its numbers.
        for (qsizetype i = 0; i < some.size() && !m_db.transactionLost(); ++i) {
            int stored = lookUpStored(some.at(i), 0);
            if (stored == 0)
                stored = storeNewWord(some.at(i), numbers.at(i), 0);
            if (stored != numbers.at(i))
                m_remap.insert(numbers.at(i), std::max(stored, 0));
        }
    }
    m_keptWritten = true;
    AddFtiTime(&TFtiTimingStats::MySumPostNewWord, seconds(timer));
}

void TFtiWordWriter::WriteDeferredPairs(qsizetype maxCount)
{
    if (!m_kept.empty() && !m_keptWritten)
        writeKeptWords();
    if (DeferredPairCount() <= 0 || maxCount <= 0)
        return;
    QElapsedTimer timer;
    timer.start();
    // The runs merged, from where the last write ended.
    if (m_deferredTentativeWritten == 0)
        m_deferredTentative = m_deferredPos;
    struct THead
    {
        quint64 Key;
        size_t Run;
        bool operator>(const THead &o) const { return Key > o.Key; }
    };
    std::vector<THead> heap;
    for (size_t r = 0; r < m_deferred.size(); ++r)
        if (m_deferredTentative[r] < m_deferred[r].size())
            heap.push_back({m_deferred[r][m_deferredTentative[r]], r});
    std::make_heap(heap.begin(), heap.end(), std::greater<>());
    std::vector<quint64> &block = m_block;
    block.clear();
    block.reserve(size_t(std::min(maxCount, DeferredPairCount())));
    while (!heap.empty() && qsizetype(block.size()) < maxCount) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        THead &head = heap.back();
        block.push_back(head.Key);
        const size_t next = ++m_deferredTentative[head.Run];
        if (next < m_deferred[head.Run].size()) {
            head.Key = m_deferred[head.Run][next];
            std::push_heap(heap.begin(), heap.end(), std::greater<>());
        } else {
            heap.pop_back();
        }
    }
    m_deferredTentativeWritten += qsizetype(block.size());
    if (!m_remap.isEmpty()) {
        // Pairs of words stored under another number; none for a word that
        // could not be stored.
        for (quint64 &key : block)
            if (const auto it = m_remap.constFind(wordOfKey(key)); it != m_remap.cend())
                key = it.value() > 0 ? pairKey(it.value(), docOfKey(key)) : 0;
        std::erase(block, quint64(0));
        std::sort(block.begin(), block.end());
    }
    CountFti(&TFtiTimingStats::PairCount, int(block.size()));
    writeSortedPairs(block.data(), block.size());
    AddFtiTime(&TFtiTimingStats::MySumPostNewForDoc, seconds(timer));
}

void TFtiWordWriter::ForgetDocument(int docId)
{
    const auto ofDocument = [docId](quint64 key) { return docOfKey(key) == docId; };
    std::erase_if(m_pairs, ofDocument);
    for (size_t r = 0; r < m_deferred.size(); ++r) {
        std::vector<quint64> &run = m_deferred[r];
        // Only the part not written yet.
        const size_t written = m_deferredTentativeWritten > 0 ? m_deferredTentative[r] : m_deferredPos[r];
        const auto from = run.begin() + qsizetype(written);
        const auto kept = std::remove_if(from, run.end(), ofDocument);
        m_deferredCount -= qsizetype(run.end() - kept);
        run.erase(kept, run.end());
    }
}

TFtiWordSink &TFtiWordWriter::BeginDocument(int docId)
{
    if (!m_document)
        m_document = std::make_unique<TDocumentSink>(*this);
    TDocumentSink &document = *m_document;
    document.DocId = docId;
    document.Known = 0;
    document.Others.clear();
    document.OthersToPost.clear();
    // A mark of its own for each document; when the marks are used up they
    // start again on a table without any.
    if (++document.Mark == 0) {
        m_keptIds.clearMarks();
        document.Mark = 1;
    }
    return document;
}

bool TFtiWordWriter::TDocumentSink::Seen(QStringView word)
{
    bool firstTime = false;
    if (const int id = m_writer.m_keptIds.markedValue(word, Mark, firstTime); id > 0) {
        if (firstTime) {
            // A build's loop keeps the pair without more ado.
            if (m_writer.m_deferPairs)
                m_writer.m_pairs.push_back(pairKey(id, DocId));
            else
                m_writer.StorePair(QString(), id, DocId);
            ++Known;
        }
        return true;
    }
    if (Others.contains(word))
        return true;
    // Words stored in the open transaction (not in a build's own loop).
    if (!m_writer.m_pending.isEmpty()) {
        const QString key = QString::fromRawData(reinterpret_cast<const QChar *>(word.utf16()), word.size());
        if (const int id = m_writer.m_pending.value(key); id > 0) {
            Others.add(word, id);
            m_writer.StorePair(key, id, DocId);
            ++Known;
            return true;
        }
    }
    return false;
}

void TFtiWordWriter::TDocumentSink::Add(QStringView word)
{
    Others.add(word);
    OthersToPost.append(word.toString());
}

void TFtiWordWriter::EndDocument()
{
    if (!m_document)
        return;
    TDocumentSink &document = *m_document;
    CountFti(&TFtiTimingStats::WordCount, int(document.Known));
    document.Known = 0;
    if (!document.OthersToPost.isEmpty()) {
        const QStringList others = std::exchange(document.OthersToPost, {});
        PostWords(others, document.DocId);
    }
}

