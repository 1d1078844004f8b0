#include "capture/fulltext/ftiwriter.h"
#include "capture/fulltext/ftiwriterparts.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/qvmessages.h"
#include "platform/db/database.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/sqltokenizer.h"
#include "platform/db/transaction.h"
#include "platform/runtime/scopeguard.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <bit>
#include <charconv>
#include <tuple>

namespace {

enum StatementKind { skLookUp, skInsertWord, skInsertPair, skDeletePair, skDeletePairs, skCount };

const char *const statementSql[skCount] = {
    "SELECT WORDID FROM FTIWORD WHERE WORD = ?",
    "INSERT INTO FTIWORD (WORD,WORDID) VALUES (?,?)",
    "INSERT INTO FTIWID (WORDID,DOCID) VALUES (?,?)",
    "DELETE FROM FTIWID WHERE WORDID = ? AND DOCID = ?",
    "DELETE FROM FTIWID WHERE DOCID = ?",
};

// What the writers of the process know of the words of one database.
struct TWordMemory
{
    QHash<QString, int> Ids;
    QStringList Recent;   // the words remembered last: checked when a writer starts
};

// Words checked against the table when a writer starts.
constexpr int ProbeWords = 4;

QMutex memoryLock;
QHash<QString, TWordMemory> memories;
// Raised whenever remembered words are forgotten (under memoryLock).
quint64 memoryGeneration = 0;

QString memoryKey(const TDatabase &db)
{
    const QString folder = db.folder();
    return db.DriverName.toUpper() + u'|' + (folder.isEmpty() ? db.Params.join(u'|') : folder);
}

int remembered(const QString &key, const QString &word)
{
    QMutexLocker lock(&memoryLock);
    const auto it = memories.constFind(key);
    return it == memories.cend() ? 0 : it->Ids.value(word);
}

void remember(const QString &key, const QHash<QString, int> &words)
{
    if (words.isEmpty())
        return;
    QMutexLocker lock(&memoryLock);
    TWordMemory &memory = memories[key];
    if (memory.Ids.size() + words.size() > TFtiWordWriter::MaxRememberedWords) {
        memory.Ids.clear();
        ++memoryGeneration;
    }
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        memory.Ids.insert(it.key(), it.value());
        if (memory.Recent.size() >= ProbeWords)
            memory.Recent.removeFirst();
        memory.Recent.append(it.key());
    }
}

// The new words of a build, once stored (under the numbers another writer
// gave some of them meanwhile, none for a word that could not be stored).
void rememberKept(const QString &key, const std::vector<std::pair<QString, int>> &kept, const QHash<int, int> &remap)
{
    if (kept.empty())
        return;
    QMutexLocker lock(&memoryLock);
    TWordMemory &memory = memories[key];
    if (memory.Ids.size() + qsizetype(kept.size()) > TFtiWordWriter::MaxRememberedWords) {
        memory.Ids.clear();
        ++memoryGeneration;
    }
    memory.Ids.reserve(memory.Ids.size() + qsizetype(kept.size()));
    for (const auto &[word, number] : kept) {
        const int id = remap.isEmpty() ? number : remap.value(number, number);
        if (id > 0)
            memory.Ids.insert(word, id);
    }
    // The last of them are checked when a writer starts.
    QStringList last;
    for (auto it = kept.crbegin(); it != kept.crend() && last.size() < ProbeWords; ++it)
        if (memory.Ids.value(it->first) > 0)
            last.prepend(it->first);
    for (const QString &word : std::as_const(last)) {
        if (memory.Recent.size() >= ProbeWords)
            memory.Recent.removeFirst();
        memory.Recent.append(word);
    }
}

void remember(const QString &key, const QString &word, int id)
{
    remember(key, QHash<QString, int>{{word, id}});
}

bool writerOnMainThread()
{
    const auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void logWriterError(const QString &text)
{
    writeErrorLogQuietly(text);
    ++FtiErrorCount;
}

QString writerWordContext(int docId, const QString &word)
{
    return QStringLiteral(", DocID=%1, Wort=%2, SQL.Text=").arg(docId).arg(word);
}

// The embedded engine takes many values as one JSON array bound to a single
// parameter and read back by json_each: binding values one by one costs more
// than the engine's work with them. The text is bound as bytes in the
// engine's own encoding (UTF-8), which it reads without converting them.
void appendJsonString(QByteArray &json, const QString &word)
{
    json += '"';
    const bool plain = std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x80 && c != u'"' && c != u'\\';
    });
    if (plain) {
        // The words of the index: nothing to escape or encode.
        const qsizetype at = json.size();
        json.resize(at + word.size());
        char *out = json.data() + at;
        for (const QChar c : word)
            *out++ = char(c.unicode());
    } else {
        QString escaped;
        for (const QChar c : word) {
            if (c == u'"' || c == u'\\') {
                escaped += u'\\';
                escaped += c;
            } else if (c.unicode() < 0x20) {
                escaped += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            } else {
                escaped += c;
            }
        }
        json += escaped.toUtf8();
    }
    json += '"';
}

const QString CounterName = QStringLiteral("FTIWORDID");

// Sorts pair keys (word number in the high half) by their digits, eleven bits
// at a time, over only the bits the numbers of the keys use: a build's runs
// hold hundreds of thousands of pairs, and a sort by comparisons costs several
// times as much for them.
// other: room of the same size, kept by the caller from one sort to the
// next (new memory costs a page fault per page on first use).
void sortPairKeys(std::vector<quint64> &keys, std::vector<quint64> &other)
{
    constexpr size_t FewKeys = 4096;
    if (keys.size() < FewKeys) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    quint32 words = 0, docs = 0;
    for (const quint64 key : keys) {
        words |= quint32(key >> 32);
        docs |= quint32(key);
    }
    // The word and document numbers packed next to each other keep the order.
    const int docBits = std::bit_width(docs);
    const int bits = docBits + std::bit_width(words);
    const quint64 docMask = (quint64(1) << docBits) - 1;
    for (quint64 &key : keys)
        key = (quint64(quint32(key >> 32)) << docBits) | quint32(key);
    constexpr int DigitBits = 11;
    constexpr size_t Digits = size_t(1) << DigitBits;
    if (other.size() < keys.size())
        other.resize(keys.size());
    // Only as many as the keys: a larger room stays larger.
    const size_t count = keys.size();
    std::vector<size_t> place(Digits);
    for (int shift = 0; shift < bits; shift += DigitBits) {
        std::fill(place.begin(), place.end(), 0);
        const quint64 *const from = keys.data();
        quint64 *const to = other.data();
        for (size_t i = 0; i < count; ++i)
            ++place[(from[i] >> shift) & (Digits - 1)];
        size_t sum = 0;
        for (size_t &p : place)
            sum += std::exchange(p, sum);
        for (size_t i = 0; i < count; ++i)
            to[place[(from[i] >> shift) & (Digits - 1)]++] = from[i];
        keys.swap(other);
    }
    keys.resize(count);
    for (quint64 &key : keys)
        key = (quint64(quint32(key >> docBits)) << 32) | quint32(key & docMask);
}

// count numbers from the counter row in one step: the first of them, and in
// got how many were drawn (fewer when the row had to be made). Raises the
// engine's errors.
int takeIdBlock(TDatabase &db, int count, int &got)
{
    TTransactionScope transaction(db);
    const TSqlParams params{{QStringLiteral("N"), CounterName}, {QStringLiteral("K"), count}};
    const TSqlResult upd = db.execute(
        QStringLiteral("UPDATE IDENTNO SET NEXTID = COALESCE(NEXTID, 0) + :K WHERE UPPER(IDNAME) = :N"), params);
    if (upd.rowsAffected() <= 0) {
        // No counter row yet: it is made with the block taken (a writer
        // making it at the same moment fails with a key violation and tries
        // again).
        db.execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (:N, :V)"),
                   {params.first(), {QStringLiteral("V"), count + 1}});
        transaction.Commit();
        got = count;
        return 1;
    }
    TSqlResult sel = db.execute(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE UPPER(IDNAME) = :N"),
                                {params.first()});
    if (!sel.next() || sel.value(0).isNull())
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Zähler %1 ohne Wert").arg(CounterName));
    const int end = sel.value(0).toInt();
    sel.finish();
    transaction.Commit();
    got = count;
    return end - count;
}

} // namespace

namespace ftiwriterparts {

// Another writer holding the word table for longer than the lock wait is no
// reason to give a word up: the error goes on, and the words are written
// again with their batch.
void throwIfLocked(const EDatabaseError &e)
{
    if (const auto *engine = dynamic_cast<const EDBEngineError *>(&e); engine && engine->firstCode() == DBIERR_LOCKED)
        throw;
}

QByteArray jsonArray(const QStringList &words)
{
    QByteArray json;
    json.reserve(words.size() * 12 + 2);
    json += '[';
    for (const QString &word : words) {
        if (json.size() > 1)
            json += ',';
        appendJsonString(json, word);
    }
    json += ']';
    return json;
}

// {"word":number,...}: json_each gives each word as the key of its number,
// without a call per value to take an array apart.
QByteArray jsonWordObject(const QStringList &words, const QList<int> &numbers)
{
    QByteArray json;
    json.reserve(words.size() * 20 + 2);
    json += '{';
    char number[16];
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i)
            json += ',';
        appendJsonString(json, words.at(i));
        json += ':';
        json.append(number, std::to_chars(number, number + sizeof number, numbers.at(i)).ptr - number);
    }
    json += '}';
    return json;
}

} // namespace ftiwriterparts

using namespace ftiwriterparts;

void ForgetFtiWords(const TDatabase &db)
{
    QMutexLocker lock(&memoryLock);
    memories.remove(memoryKey(db));
    ++memoryGeneration;
}

int RememberedFtiWordCount(const TDatabase &db)
{
    QMutexLocker lock(&memoryLock);
    const auto it = memories.constFind(memoryKey(db));
    return it == memories.cend() ? 0 : int(it->Ids.size());
}

TFtiWordWriter::TFtiWordWriter(TDatabase &db, bool bulk)
    : m_db(db)
{
    if (!m_db.Connected())
        m_db.Open();
    m_key = memoryKey(m_db);
    if (bulk && m_db.driverKind() == TDriverKind::Standard && !m_db.InTransaction()) {
        try {
            m_db.execute(QStringLiteral("PRAGMA cache_spill = 0"), {}, false).finish();
            m_noSpill = true;
        } catch (const EDatabaseError &) {
            // only slower
        }
        // A statement of many rows keeps what it changed in a journal of its
        // own (to undo itself alone): in memory, not in a temporary file.
        try {
            TSqlResult store = m_db.execute(QStringLiteral("PRAGMA temp_store"), {}, false);
            if (store.next()) {
                m_tempStore = store.value(0).toInt();
                store.finish();
                m_db.execute(QStringLiteral("PRAGMA temp_store = 2"), {}, false).finish();
            }
        } catch (const EDatabaseError &) {
            m_tempStore = -1;   // only slower
        }
        // The pages of the word and pair tables stay at hand from one
        // transaction to the next instead of being read again after each
        // commit.
        for (const char *table : {"FTIWORD", "FTIWID"}) {
            try {
                // The table's file is attached under its name.
                const QString pragma = QStringLiteral("PRAGMA %1.cache_size").arg(sqlQuoteName(QString::fromLatin1(table)));
                TSqlResult size = m_db.execute(pragma, {}, false);
                if (!size.next())
                    continue;
                const int before = size.value(0).toInt();
                size.finish();
                m_db.execute(pragma + QStringLiteral(" = %1").arg(-BulkCacheKilobytes), {}, false).finish();
                m_cacheSizes.append({pragma, before});
            } catch (const EDatabaseError &) {
                // only slower
            }
        }
    }
    for (int kind = 0; kind < skCount; ++kind) {
        try {
            m_statements[kind] = std::make_unique<TSqlStatement>(m_db, QString::fromLatin1(statementSql[kind]), false);
        } catch (const EDatabaseError &) {
            m_statements[kind].reset();   // tried again, and reported, when it is needed
        }
    }
    // Many rows to a statement pay off for the writers of many documents.
    if (bulk && m_db.driverKind() == TDriverKind::Standard) {
        const auto insertOf = [this](int rows) -> std::unique_ptr<TSqlStatement> {
            QString sql = QStringLiteral("INSERT INTO FTIWID (WORDID,DOCID) VALUES (?,?)");
            for (int i = 1; i < rows; ++i)
                sql += QStringLiteral(",(?,?)");
            try {
                return std::make_unique<TSqlStatement>(m_db, sql, false);
            } catch (const EDatabaseError &) {
                return nullptr;   // one by one, which reports the cause
            }
        };
        m_insertPairs = insertOf(PairsPerStatement);
        m_insertFewPairs = insertOf(FewPairs);
        // Every pair of a flush as one number (the word's number above the
        // document's bits), in one JSON array bound as bytes.
        try {
            m_insertPairList = std::make_unique<TSqlStatement>(
                m_db,
                QStringLiteral("INSERT INTO FTIWID (WORDID,DOCID) SELECT value >> ?, value & ? FROM json_each(CAST(? AS TEXT))"),
                false);
        } catch (const EDatabaseError &) {
            m_insertPairList.reset();   // many to a statement as above
        }
        try {
            m_insertWordList = std::make_unique<TSqlStatement>(
                m_db,
                QStringLiteral("INSERT INTO FTIWORD (WORD,WORDID) SELECT key, value FROM json_each(CAST(? AS TEXT))"),
                false);
        } catch (const EDatabaseError &) {
            m_insertWordList.reset();   // one by one
        }
        lookUpMany();
    }
    // Another program may have rebuilt the index since the words were
    // remembered: then their numbers are gone, and so is what is remembered.
    QList<std::pair<QString, int>> probes;
    {
        QMutexLocker lock(&memoryLock);
        const auto it = memories.constFind(m_key);
        if (it != memories.cend())
            for (const QString &word : it->Recent)
                if (const int id = it->Ids.value(word))
                    probes.append({word, id});
    }
    for (const auto &[word, id] : std::as_const(probes))
        if (lookUpStored(word, 0) != id) {
            ForgetFtiWords(m_db);
            break;
        }
}

TFtiWordWriter::~TFtiWordWriter()
{
    try {
        Flush();
        if (m_noSpill && m_db.Connected() && !m_db.InTransaction())
            m_db.execute(QStringLiteral("PRAGMA cache_spill = 1"), {}, false).finish();
        if (m_db.Connected() && !m_db.InTransaction())
            for (const auto &[pragma, size] : std::as_const(m_cacheSizes))
                m_db.execute(pragma + QStringLiteral(" = %1").arg(size), {}, false).finish();
        if (m_tempStore >= 0 && m_db.Connected() && !m_db.InTransaction())
            m_db.execute(QStringLiteral("PRAGMA temp_store = %1").arg(m_tempStore), {}, false).finish();
    } catch (...) {
        // Flush logs what it cannot write; nothing may leave a destructor.
    }
}

TSqlStatement *TFtiWordWriter::statement(int kind, int docId, const QString &word)
{
    if (!m_statements[kind]) {
        try {
            m_statements[kind] = std::make_unique<TSqlStatement>(m_db, QString::fromLatin1(statementSql[kind]), false);
        } catch (const EDatabaseError &e) {
            logWriterError(e.message() + writerWordContext(docId, word) + QString::fromLatin1(statementSql[kind]));
            return nullptr;
        }
    }
    return m_statements[kind].get();
}

int TFtiWordWriter::lookUp(const QString &word, int docId)
{
    if (const int id = ownWordId(word))
        return id;
    if (const int id = remembered(m_key, word))
        return id;
    const int id = lookUpStored(word, docId);
    // A word read from the table is stored for good: it may be remembered at once.
    if (id > 0)
        remember(m_key, word, id);
    return id;
}

int TFtiWordWriter::lookUpStored(const QString &word, int docId)
{
    QElapsedTimer timer;
    timer.start();
    TSqlStatement *select = statement(skLookUp, docId, word);
    if (!select)
        return -1;
    int id = 0;
    try {
        select->bindValue(0, word);
        TSqlResult rows = select->execute();
        if (rows.next())
            id = rows.value(0).toInt();
        rows.finish();
    } catch (const EDatabaseError &e) {
        throwIfLocked(e);
        logWriterError(e.message() + writerWordContext(docId, word) + QString::fromLatin1(statementSql[skLookUp]));
        return -1;
    }
    AddFtiTime(&TFtiTimingStats::MySumCheckNewWord, seconds(timer));
    return id;
}

bool TFtiWordWriter::drawBlock(int count)
{
    // Inside the caller's transaction the counter row is taken with it (the
    // block is given up when that transaction is rolled back); else in a
    // short transaction of its own. A Firebird transaction stays as it was
    // when a statement fails, so a busy counter is tried again inside one
    // too; the embedded engine's cannot wait for a file it has read before
    // (BeginBatch takes the counter's lock first).
    m_blockInTransaction = m_db.InTransaction();
    const bool mayRetry = !m_blockInTransaction || m_db.driverKind() == TDriverKind::InterBase;
    int attempts = 0;
    QString cause;   // the engine's words, for the log
    for (;;) {
        try {
            int got = 0;
            const int first = takeIdBlock(m_db, count, got);
            if (first < 1)
                throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Zähler %1 ohne Wert").arg(CounterName));
            m_nextId = first;
            m_endId = first + got;
            return true;
        } catch (const EDBEngineError &e) {
            cause = e.message();
            if (!IsCounterBusyError(e.firstCode()) || !mayRetry)
                break;
            if (++attempts >= 100) {
                const int answer = writerOnMainThread() ? AskRetryKeyValue(CounterName, e.message()) : mrCancel;
                if (answer == mrCancel)
                    break;
                attempts = 0;
            }
            if (FtiIdRetryWait)
                FtiIdRetryWait(150);
        } catch (const Exception &e) {
            cause = e.message();
            break;
        }
    }
    m_nextId = m_endId = 0;
    const QString text = QStringLiteral("Fehler beim Speichern von FTIWORDID in Tabelle IDENTNO");
    if (writerOnMainThread())
        ShowErrorMessage(text);
    else
        logWriterError(text);
    if (!cause.isEmpty())
        writeErrorLogQuietly(QStringLiteral("  ") + cause);
    return false;
}

int TFtiWordWriter::nextId()
{
    if (m_nextId <= 0 || m_nextId >= m_endId) {
        if (!drawBlock(IdBlockSize))
            return 0;
    }
    return m_nextId++;
}

bool TFtiWordWriter::ReserveIds(int count)
{
    if (count <= 0 || (m_nextId > 0 && m_endId - m_nextId >= count))
        return true;
    return drawBlock(std::max(count, int(IdBlockSize)));
}

int TFtiWordWriter::KnownWordId(const QString &word, int docId)
{
    return lookUp(word, docId);
}

TSqlStatement *TFtiWordWriter::lookUpMany()
{
    if (!m_lookUpMany && !m_lookUpManyFailed) {
        if (m_db.driverKind() == TDriverKind::Standard) {
            try {
                m_lookUpMany = std::make_unique<TSqlStatement>(
                    m_db, QStringLiteral("SELECT WORD, WORDID FROM FTIWORD WHERE WORD IN (SELECT value FROM json_each(CAST(? AS TEXT)))"), false);
                m_wordsPerLookUp = WordsPerListLookUp;
                return m_lookUpMany.get();
            } catch (const EDatabaseError &) {
                // as a server does
            }
        }
        QString sql = QStringLiteral("SELECT WORD, WORDID FROM FTIWORD WHERE WORD IN (?");
        for (int i = 1; i < WordsPerLookUp; ++i)
            sql += QStringLiteral(",?");
        sql += u')';
        try {
            m_lookUpMany = std::make_unique<TSqlStatement>(m_db, sql, false);
            m_wordsPerLookUp = WordsPerLookUp;
        } catch (const EDatabaseError &) {
            m_lookUpManyFailed = true;   // word by word, which reports the cause
        }
    }
    return m_lookUpMany.get();
}

void TFtiWordWriter::KnownWordIds(const QStringList &words, QHash<QString, int> &ids, int docId)
{
    QStringList asked;   // each once
    asked.reserve(words.size());
    ids.reserve(ids.size() + words.size());   // grown once, not step by step
    for (const QString &word : words) {
        // One look-up per word: a word seen before finds its entry.
        const qsizetype before = ids.size();
        ids[word];
        if (ids.size() != before)
            asked.append(word);
    }
    std::vector<int> numbers;
    KnownWordIds(asked, numbers, docId);
    for (qsizetype i = 0; i < asked.size(); ++i)
        ids[asked.at(i)] = numbers[size_t(i)];
}

void TFtiWordWriter::KnownWordIds(const QStringList &distinct, std::vector<int> &ids, int docId)
{
    ids.assign(size_t(distinct.size()), 0);
    for (qsizetype i = 0; i < distinct.size(); ++i)
        ids[size_t(i)] = ownWordId(distinct.at(i));
    {
        // The words other writers of the process know, under one lock.
        QMutexLocker lock(&memoryLock);
        if (const auto memory = memories.constFind(m_key); memory != memories.cend())
            for (qsizetype i = 0; i < distinct.size(); ++i)
                if (int &id = ids[size_t(i)]; id == 0)
                    id = memory->Ids.value(distinct.at(i));
    }
    QStringList unknown;
    std::vector<size_t> unknownAt;   // their places in distinct
    for (qsizetype i = 0; i < distinct.size(); ++i)
        if (ids[size_t(i)] == 0) {
            unknown.append(distinct.at(i));
            unknownAt.push_back(size_t(i));
        }
    // In a word table emptied when the build began, a word no writer of the
    // process has stored since is new.
    if (unknown.isEmpty() || wordsAreFresh())
        return;
    QElapsedTimer timer;
    timer.start();
    TSqlStatement *select = lookUpMany();
    QHash<QString, int> found;
    for (qsizetype from = 0; select && from < unknown.size(); from += m_wordsPerLookUp) {
        const qsizetype count = std::min<qsizetype>(m_wordsPerLookUp, unknown.size() - from);
        try {
            if (select->paramCount() == 1) {
                select->bindValue(0, jsonArray(unknown.mid(from, count)));
            } else {
                // A short last list repeats its last word.
                for (int i = 0; i < m_wordsPerLookUp; ++i)
                    select->bindValue(i, unknown.at(from + std::min<qsizetype>(i, count - 1)));
            }
            TSqlResult rows = select->execute();
            while (rows.next()) {
                // A server's CHAR column comes back padded.
                QString word = rows.value(0).toString();
                while (word.endsWith(u' '))
                    word.chop(1);
                found.insert(word, rows.value(1).toInt());
            }
            rows.finish();
        } catch (const EDatabaseError &e) {
            throwIfLocked(e);
            logWriterError(e.message() + writerWordContext(docId, unknown.at(from)) + QStringLiteral("SELECT WORD, WORDID FROM FTIWORD"));
            for (qsizetype i = from; i < from + count; ++i)
                ids[unknownAt[size_t(i)]] = -1;
        }
    }
    if (!select) {
        for (qsizetype i = 0; i < unknown.size(); ++i)
            ids[unknownAt[size_t(i)]] = lookUpStored(unknown.at(i), docId);
    }
    // Words read from the table are stored for good: they may be remembered at once.
    if (!found.isEmpty())
        for (qsizetype i = 0; i < unknown.size(); ++i)
            if (int &id = ids[unknownAt[size_t(i)]]; id == 0)
                id = found.value(unknown.at(i));
    remember(m_key, found);
    if (select)
        AddFtiTime(&TFtiTimingStats::MySumCheckNewWord, seconds(timer));
}

void TFtiWordWriter::NewWordIds(QHash<QString, int> &ids, int docId)
{
    QStringList fresh;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        if (it.value() == 0)
            fresh << it.key();
    std::vector<int> numbers(size_t(fresh.size()), 0);
    NewWordIds(fresh, numbers, docId);
    for (qsizetype i = 0; i < fresh.size(); ++i)
        ids[fresh.at(i)] = numbers[size_t(i)];
}

void TFtiWordWriter::NewWordIds(const QStringList &distinct, std::vector<int> &ids, int docId)
{
    QStringList words;
    QList<int> numbers;
    std::vector<qsizetype> places;   // of words in distinct
    bool counterFailed = false;
    // In the order of the word table's key: its pages are written one after
    // the other, and the numbers do not depend on the order of the hash.
    std::vector<qsizetype> fresh;
    for (qsizetype i = 0; i < distinct.size(); ++i)
        if (ids[size_t(i)] == 0)
            fresh.push_back(i);
    std::sort(fresh.begin(), fresh.end(), [&distinct](qsizetype a, qsizetype b) { return distinct.at(a) < distinct.at(b); });
    words.reserve(qsizetype(fresh.size()));
    numbers.reserve(qsizetype(fresh.size()));
    for (const qsizetype place : fresh) {
        // Never a word without a number of its own; a failed counter is
        // reported once.
        const int id = counterFailed ? 0 : nextId();
        counterFailed = id <= 0;
        ids[size_t(place)] = counterFailed ? -1 : id;
        if (!counterFailed) {
            words << distinct.at(place);
            numbers << id;
            places.push_back(place);
        }
    }
    CountFti(&TFtiTimingStats::NewWordCount, int(fresh.size()));
    if (words.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    if (m_deferPairs) {
        // Kept with the pairs: written in the order of the word table's key
        // at the end of the build.
        for (qsizetype i = 0; i < words.size(); ++i) {
            m_kept.emplace_back(words.at(i), numbers.at(i));
            m_keptIds.insert(words.at(i), numbers.at(i));
        }
        return;
    }
    const bool freshTable = wordsAreFresh();
    if (m_insertWordList && (words.size() >= FewPairs || freshTable)) {
        try {
            m_insertWordList->bindValue(0, jsonWordObject(words, numbers));
            m_insertWordList->execute().finish();
            m_pending.reserve(m_pending.size() + words.size());
            for (qsizetype i = 0; i < words.size(); ++i)
                m_pending.insert(words.at(i), numbers.at(i));
            AddFtiTime(&TFtiTimingStats::MySumPostNewWord, seconds(timer));
            return;
        } catch (const EDatabaseError &e) {
            throwIfLocked(e);
            // Nothing of the statement was written: one by one, so that a word
            // another writer stored meanwhile keeps its number.
        }
    }
    if (freshTable) {
        // Not looked up before: a word another program stored meanwhile has
        // its number already.
        for (qsizetype i = words.size(); i-- > 0;) {
            if (const int stored = lookUpStored(words.at(i), docId); stored > 0) {
                ids[size_t(places[size_t(i)])] = stored;
                remember(m_key, words.at(i), stored);
                words.removeAt(i);
                numbers.removeAt(i);
                places.erase(places.begin() + i);
            }
        }
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        // A transaction the engine gave up takes no more words (its owner's
        // commit reports it).
        const int id = m_db.transactionLost() ? 0 : storeNewWord(words.at(i), numbers.at(i), docId);
        ids[size_t(places[size_t(i)])] = id > 0 ? id : -1;
    }
    AddFtiTime(&TFtiTimingStats::MySumPostNewWord, seconds(timer));
}

int TFtiWordWriter::insertWord(const QString &word, int docId)
{
    QElapsedTimer timer;
    timer.start();
    CountFti(&TFtiTimingStats::NewWordCount);
    const int id = nextId();
    if (id <= 0)
        return 0;   // never store a word without a number of its own
    const int stored = storeNewWord(word, id, docId);
    AddFtiTime(&TFtiTimingStats::MySumPostNewWord, seconds(timer));
    return stored;
}

int TFtiWordWriter::storeNewWord(const QString &word, int id, int docId)
{
    TSqlStatement *insert = statement(skInsertWord, docId, word);
    if (!insert)
        return 0;
    try {
        insert->bindValue(0, word);
        insert->bindValue(1, id);
        insert->execute().finish();
    } catch (const EDatabaseError &e) {
        throwIfLocked(e);
        logWriterError(e.message() + writerWordContext(docId, word) + QStringLiteral("INSERT INTO FTIWORD\n(WORD,WORDID)\nVALUES (")
                    + QuoteSqlValue(word) + u',' + QString::number(id) + u')');
        // Another writer may have stored the word first: its number counts.
        const int stored = lookUp(word, docId);
        return stored > 0 ? stored : 0;
    }
    m_pending.insert(word, id);
    return id;
}

int TFtiWordWriter::WordId(const QString &word, int docId)
{
    const int id = lookUp(word, docId);
    if (id < 0)
        return 0;
    return id > 0 ? id : insertWord(word, docId);
}

void TFtiWordWriter::StorePair(const QString &word, int wordId, int docId)
{
    if (!m_insertPairs) {
        CountFti(&TFtiTimingStats::PairCount);
        storePairNow(wordId, docId, word);
        return;
    }
    m_pairs.push_back(pairKey(wordId, docId));
    if (!m_deferPairs && int(m_pairs.size()) >= MaxGatheredPairs)
        Flush();
}

void TFtiWordWriter::Flush()
{
    // A build keeping its pairs writes them with WriteDeferredPairs.
    if (m_pairs.empty() || m_deferPairs)
        return;
    QElapsedTimer timer;
    timer.start();
    // The room of the pairs stays for the next gathering: new memory costs a
    // page fault per page on first use.
    const auto emptied = onScopeExit([this] { m_pairs.clear(); });
    CountFti(&TFtiTimingStats::PairCount, int(m_pairs.size()));
    // In the order of the key, the engine's index pages are at hand.
    sortPairKeys(m_pairs, m_sortRoom);
    writeSortedPairs(m_pairs.data(), m_pairs.size());
    AddFtiTime(&TFtiTimingStats::MySumPostNewForDoc, seconds(timer));
}

void TFtiWordWriter::writeSortedPairs(const quint64 *pairs, size_t count)
{
    // In statements of many rows, then of a few, the rest one by one.
    const auto writeRows = [this, pairs](size_t from, TSqlStatement &statement, int rows) {
        try {
            for (int i = 0; i < rows; ++i) {
                statement.bindValue(2 * i, wordOfKey(pairs[from + i]));
                statement.bindValue(2 * i + 1, docOfKey(pairs[from + i]));
            }
            statement.execute().finish();
        } catch (const EDatabaseError &e) {
            throwIfLocked(e);
            // Nothing of the statement was written: row by row, so that the
            // row at fault is reported and the others are written.
            for (int i = 0; i < rows && !m_db.transactionLost(); ++i)
                storePairNow(wordOfKey(pairs[from + i]), docOfKey(pairs[from + i]));
        }
    };
    // A transaction the engine gave up (a full disk) takes nothing more:
    // the caller's commit reports it, not every pair again.
    const auto lost = [this] { return m_db.transactionLost(); };
    size_t done = 0;
    if (m_insertPairList && count >= size_t(FewPairs)) {
        // Many pairs to a statement: a list of many rows costs the engine
        // less per row, but its text more memory.
        constexpr size_t PairsPerList = 16384;
        while (count - done >= size_t(FewPairs) && !lost()) {
            const size_t rows = std::min(PairsPerList, count - done);
            // The document number takes only as many bits as the largest of
            // the list needs: shorter numbers, less text for the engine.
            quint32 docs = 1;
            for (size_t i = done; i < done + rows; ++i)
                docs |= quint32(docOfKey(pairs[i]));
            const int shift = std::bit_width(docs);
            // The digits go straight into one text of bytes (the engine's
            // own encoding: nothing to convert), kept from list to list: a
            // string per number, or a new text per list, would cost more
            // than the engine's work with them.
            QByteArray &json = m_listText;
            json.resize(qsizetype(rows) * 21 + 2);
            char *out = json.data();
            char *const first = out;
            char *const last = first + json.size();
            *out++ = '[';
            for (size_t i = done; i < done + rows; ++i) {
                if (i > done)
                    *out++ = ',';
                const quint64 key = pairs[i];
                const qint64 value = (qint64(wordOfKey(key)) << shift) | quint32(docOfKey(key));
                out = std::to_chars(out, last, value).ptr;
            }
            *out++ = ']';
            json.resize(out - first);
            // The statement lets the text go when it has run, so that the
            // next list is written into the same room.
            const auto letGo = onScopeExit([this] { m_insertPairList->bindValue(2, QVariant()); });
            try {
                m_insertPairList->bindValue(0, shift);
                m_insertPairList->bindValue(1, (qint64(1) << shift) - 1);
                m_insertPairList->bindValue(2, json);
                m_insertPairList->execute().finish();
                done += rows;
            } catch (const EDatabaseError &e) {
                throwIfLocked(e);
                // Nothing of the statement was written: in smaller
                // statements, which find the row at fault.
                break;
            }
        }
    }
    for (; m_insertPairs && !lost() && count - done >= size_t(PairsPerStatement); done += PairsPerStatement)
        writeRows(done, *m_insertPairs, PairsPerStatement);
    for (; m_insertFewPairs && !lost() && count - done >= size_t(FewPairs); done += FewPairs)
        writeRows(done, *m_insertFewPairs, FewPairs);
    for (; done < count && !lost(); ++done)
        storePairNow(wordOfKey(pairs[done]), docOfKey(pairs[done]));
    m_wordsById.clear();
}

QString TFtiWordWriter::wordOf(int wordId)
{
    if (m_wordsById.isEmpty()) {
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            m_wordsById.insert(it.value(), it.key());
        for (const auto &[word, id] : m_kept)
            m_wordsById.insert(id, word);
        QMutexLocker lock(&memoryLock);
        if (const auto memory = memories.constFind(m_key); memory != memories.cend())
            for (auto it = memory->Ids.cbegin(); it != memory->Ids.cend(); ++it)
                m_wordsById.insert(it.value(), it.key());
    }
    if (const auto it = m_wordsById.constFind(wordId); it != m_wordsById.cend())
        return it.value();
    QString word;
    try {
        TSqlResult rows = m_db.execute(QStringLiteral("SELECT WORD FROM FTIWORD WHERE WORDID = :ID"),
                                       {{QStringLiteral("ID"), wordId}});
        if (rows.next())
            word = rows.value(0).toString().trimmed();
        rows.finish();
    } catch (const EDatabaseError &) {
        // the message goes without the word
    }
    m_wordsById.insert(wordId, word);
    return word;
}

void TFtiWordWriter::storePairNow(int wordId, int docId, const QString &knownWord)
{
    TSqlStatement *insert = statement(skInsertPair, docId, knownWord);
    if (!insert)
        return;
    try {
        insert->bindValue(0, wordId);
        insert->bindValue(1, docId);
        insert->execute().finish();
    } catch (const EDatabaseError &e) {
        throwIfLocked(e);
        const QString word = knownWord.isNull() ? wordOf(wordId) : knownWord;
        logWriterError(e.message() + writerWordContext(docId, word)
                    + QStringLiteral("INSERT INTO FTIWID\n(WORDID,DOCID)\nVALUES (%1,%2)").arg(wordId).arg(docId));
    }
}

void TFtiWordWriter::AssumeFreshWordTable()
{
    QMutexLocker lock(&memoryLock);
    m_freshWords = true;
    m_memoryGeneration = memoryGeneration;
}

bool TFtiWordWriter::wordsAreFresh() const
{
    if (!m_freshWords)
        return false;
    QMutexLocker lock(&memoryLock);
    return memoryGeneration == m_memoryGeneration;
}

void TFtiWordWriter::PostWords(const QStringList &words, int docId)
{
    if (m_deferPairs) {
        // A build: most words have numbers this writer holds; only the
        // others go the long way.
        QStringList others;
        for (const QString &word : words) {
            if (const int id = ownWordId(word))
                StorePair(word, id, docId);
            else
                others.append(word);
        }
        CountFti(&TFtiTimingStats::WordCount, int(words.size() - others.size()));
        if (others.isEmpty())
            return;
        QHash<QString, int> ids;
        KnownWordIds(others, ids, docId);
        NewWordIds(ids, docId);
        CountFti(&TFtiTimingStats::WordCount, int(others.size()));
        for (const QString &word : std::as_const(others))
            if (const int id = ids.value(word); id > 0)
                StorePair(word, id, docId);
        return;
    }
    QHash<QString, int> ids;
    KnownWordIds(words, ids, docId);
    NewWordIds(ids, docId);
    CountFti(&TFtiTimingStats::WordCount, int(words.size()));
    for (const QString &word : words)
        if (const int id = ids.value(word); id > 0)
            StorePair(word, id, docId);
}

void TFtiWordWriter::DeleteWord(int docId, const QString &word)
{
    Flush();   // a removal follows the pairs before it
    QElapsedTimer timer;
    timer.start();
    const int id = lookUp(word, docId);
    TSqlStatement *remove = id > 0 ? statement(skDeletePair, docId, word) : nullptr;
    if (remove) {
        try {
            remove->bindValue(0, id);
            remove->bindValue(1, docId);
            remove->execute().finish();
        } catch (const EDatabaseError &e) {
            throwIfLocked(e);
            logWriterError(e.message()
                        + QStringLiteral(", Löschen \"%1\", DocID=%2, aus Tabelle FTIWID, SQL.Text=").arg(word).arg(docId)
                        + QString::fromLatin1(statementSql[skDeletePair]));
        }
    }
    AddFtiTime(&TFtiTimingStats::MySumDelOldForDoc, seconds(timer));
}

void TFtiWordWriter::DeleteDocumentWords(int docId)
{
    Flush();
    QElapsedTimer timer;
    timer.start();
    if (TSqlStatement *remove = statement(skDeletePairs, docId, QString())) {
        try {
            remove->bindValue(0, docId);
            remove->execute().finish();
        } catch (const EDatabaseError &e) {
            throwIfLocked(e);
            logWriterError(e.message() + QStringLiteral(", Löschen aller DocID=%1, aus Tabelle FTIWID, SQL.Text=").arg(docId)
                        + QString::fromLatin1(statementSql[skDeletePairs]));
        }
    }
    AddFtiTime(&TFtiTimingStats::MySumDelOldForDoc, seconds(timer));
}

void TFtiWordWriter::Committed()
{
    Flush();   // nothing is left behind, though it should have gone before the commit
    remember(m_key, m_pending);
    m_pending.clear();
    m_blockInTransaction = false;
    if (!m_deferPairs)
        return;
    if (m_keptWritten) {
        // Stored now: every writer of the process may use their numbers.
        rememberKept(m_key, m_kept, m_remap);
        m_kept.clear();
        m_keptIds.clear();
        m_keptWritten = false;
    }
    m_keptCommitted = m_kept.size();
    if (m_deferredTentativeWritten > 0) {
        // The written pairs are stored: their runs give them up.
        m_deferredPos = m_deferredTentative;
        m_deferredWritten += m_deferredTentativeWritten;
        m_deferredTentativeWritten = 0;
        for (size_t r = m_deferred.size(); r-- > 0;)
            if (m_deferredPos[r] >= m_deferred[r].size()) {
                m_deferredCount -= qsizetype(m_deferred[r].size());
                m_deferredWritten -= qsizetype(m_deferred[r].size());
                m_deferred.erase(m_deferred.begin() + qsizetype(r));
                m_deferredPos.erase(m_deferredPos.begin() + qsizetype(r));
            }
    }
    if (!m_pairs.empty()) {
        // The pairs of the transaction become a run of their own; the room
        // they were gathered in stays for the next transaction, which
        // gathers about as many.
        sortPairKeys(m_pairs, m_sortRoom);
        m_deferredCount += qsizetype(m_pairs.size());
        m_deferred.emplace_back(m_pairs.cbegin(), m_pairs.cend());
        m_deferredPos.push_back(0);
        m_pairs.clear();
    }
}

void TFtiWordWriter::RolledBack()
{
    m_pairs.clear();
    m_pending.clear();
    if (m_kept.size() > m_keptCommitted) {
        // The words numbered in the transaction came last.
        m_kept.resize(m_keptCommitted);
        m_keptIds.clear();
        for (const auto &[word, id] : m_kept)
            m_keptIds.insert(word, id);
    }
    m_deferredTentativeWritten = 0;   // written again by the next transaction
    if (m_keptWritten) {
        m_keptWritten = false;
        m_remap.clear();
    }
    if (m_blockInTransaction) {
        // The counter went back with the transaction: its numbers are not ours.
        m_nextId = m_endId = 0;
        m_blockInTransaction = false;
    }
}
