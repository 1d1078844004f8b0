#include "capture/fulltext/ftisearch.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwriter.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/runtime/exception.h"

#include "platform/db/sqlstatement.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int MaxWordListIds = 701;
// Ids in one IN list at most (Firebird takes no more than 1,500).
constexpr int MaxIdsPerList = 1000;
// In a search for every word, a word with more than this many times as many
// documents as there are documents left is asked about those documents only.
constexpr qint64 AmongShare = 8;
// A search for any word reads the documents in stretches of ids, each this
// many times as wide as the one before, and the rest after so many.
constexpr qint64 StretchGrowth = 4;
constexpr int StretchRounds = 5;
// How many of a word's first documents tell how often it occurs.
constexpr qint64 SampleDocs = 64;

// Adds the ascending documents found to the ascending docs, each once; no
// more than limit of them are kept (-1: all).
void unite(std::vector<qint64> &docs, std::vector<qint64> found, qint64 limit = -1)
{
    if (docs.empty()) {
        docs = std::move(found);
    } else {
        std::vector<qint64> merged;
        merged.reserve(docs.size() + found.size());
        std::set_union(docs.begin(), docs.end(), found.begin(), found.end(), std::back_inserter(merged));
        docs = std::move(merged);
    }
    if (limit >= 0 && qint64(docs.size()) > limit)
        docs.resize(size_t(limit));
}

// The documents of docs that are in found too; both ascending.
void intersect(std::vector<qint64> &docs, const std::vector<qint64> &found)
{
    std::vector<qint64> both;
    std::set_intersection(docs.begin(), docs.end(), found.begin(), found.end(), std::back_inserter(both));
    docs = std::move(both);
}

template<typename Ids>
QString idList(const Ids &ids)
{
    QString list;
    list.reserve(qsizetype(ids.size()) * 8);
    for (const qint64 id : ids) {
        if (!list.isEmpty())
            list += u',';
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
        list += QLatin1StringView(digits, end - digits);
    }
    return list;
}

// The first word after every word that begins with prefix, in the order of
// the word index: "haus" -> "haut". Empty when there is none (then every word
// from prefix on begins with it).
QString prefixEnd(const QString &prefix)
{
    QString end = prefix;
    while (!end.isEmpty()) {
        const char16_t last = end.back().unicode();
        if (last < 0xFFFF) {
            end.back() = QChar(char16_t(last + 1));
            return end;
        }
        end.chop(1);
    }
    return end;
}

// The statements of a search: on the embedded engine the connection keeps
// them prepared from one search to the next; a server's belong to the
// search (its prepared statements belong to a transaction).
class TSearchStatements
{
public:
    explicit TSearchStatements(TDatabase &db) : m_db(db) {}
    TSqlStatement *operator()(const char *sql)
    {
        if (m_db.driverKind() == TDriverKind::Standard)
            return &m_db.reusedStatement(QString::fromLatin1(sql), false);
        std::unique_ptr<TSqlStatement> &own = m_own[sql];
        if (!own)
            own = std::make_unique<TSqlStatement>(m_db, QString::fromLatin1(sql), false);
        return own.get();
    }

private:
    TDatabase &m_db;
    std::map<const char *, std::unique_ptr<TSqlStatement>> m_own;
};

// The numbers of the words a search word stands for: the word itself, or
// with prefix set every word that begins so. The words are bound as values,
// never written into the statement, and a prefix is a range on the word
// index, so that it is found through the index and not by reading every word.
class TWordIdLookUp
{
public:
    TWordIdLookUp(TDatabase &db, bool prefix)
        : m_db(db), m_prefix(prefix)
    {
    }
    QList<qint64> idsOf(const QString &word)
    {
        TSqlStatement *statement = nullptr;
        if (!m_prefix) {
            statement = prepared("SELECT WORDID FROM FTIWORD WHERE WORD = ?");
            statement->bindValue(0, word);
        } else if (const QString end = prefixEnd(word); end.isEmpty()) {
            statement = prepared("SELECT WORDID FROM FTIWORD WHERE WORD >= ?");
            statement->bindValue(0, word);
        } else {
            statement = prepared("SELECT WORDID FROM FTIWORD WHERE WORD >= ? AND WORD < ?");
            statement->bindValue(0, word);
            statement->bindValue(1, end);
        }
        QList<qint64> ids;
        TSqlResult rows = statement->execute();
        while (rows.next())
            ids.append(rows.value(0).toInt64());
        rows.finish();
        return ids;
    }

private:
    TDatabase &m_db;
    bool m_prefix;
    TSearchStatements prepared{m_db};
};

// The documents of word numbers, through statements the connection keeps
// prepared. On the embedded engine a list of numbers is bound as one JSON array;
// a server gets it written into the statement.
class TDocumentLookUp
{
public:
    explicit TDocumentLookUp(TDatabase &db)
        : m_db(db), m_lists(db.driverKind() == TDriverKind::Standard)
    {
    }
    // The documents holding any of the words, ascending, each once; the first
    // limit of them (-1: all).
    std::vector<qint64> documentsOf(const QList<qint64> &wordIds, qint64 limit = -1)
    {
        if (!m_lists && wordIds.size() > 1)
            return documentsOfInLists(wordIds, limit);
        // The pair table's key gives the documents of one word in order, so
        // the words are read one by one and merged here: no statement sorts
        // every pair of every word before its first row.
        std::vector<qint64> docs;
        if (limit < 0 || wordIds.size() == 1) {
            for (const qint64 wordId : wordIds) {
                std::vector<qint64> found = documentsOfWord(wordId, limit);
                docs.insert(docs.end(), found.begin(), found.end());
            }
            if (wordIds.size() > 1) {
                std::sort(docs.begin(), docs.end());
                docs.erase(std::unique(docs.begin(), docs.end()), docs.end());
            }
            return docs;
        }
        // The lowest limit documents of all words, in stretches of document
        // ids that grow until the limit is reached: the engine seeks each
        // word's stretch in the key and sorts only the pairs in it.
        const QString list = u'[' + idList(wordIds) + u']';
        qint64 from = std::numeric_limits<qint64>::min();
        qint64 to = 2 * limit + 1;
        for (int round = 0; qint64(docs.size()) < limit; ++round) {
            const bool last = round == StretchRounds;
            TSqlStatement *statement =
                last ? prepared("SELECT DISTINCT DOCID FROM FTIWID WHERE WORDID IN (SELECT value FROM json_each(?)) "
                                "AND DOCID >= ? ORDER BY DOCID")
                     : prepared("SELECT DISTINCT DOCID FROM FTIWID WHERE WORDID IN (SELECT value FROM json_each(?)) "
                                "AND DOCID >= ? AND DOCID < ? ORDER BY DOCID");
            statement->bindValue(0, list);
            statement->bindValue(1, from);
            if (!last)
                statement->bindValue(2, to);
            const std::vector<qint64> found = read(statement->execute(), limit - qint64(docs.size()));
            docs.insert(docs.end(), found.begin(), found.end());
            if (last)
                break;
            const qint64 width = to - std::max(from, qint64(0));
            from = to;
            to += width * StretchGrowth;
        }
        return docs;
    }
    // The documents holding any of the words first and any of the words
    // second, ascending (embedded engine): the engine merges the two lists,
    // each read in the key's order.
    std::vector<qint64> documentsOfBoth(const QList<qint64> &first, const QList<qint64> &second)
    {
        const auto part = [](const QList<qint64> &ids) {
            return ids.size() == 1 ? QStringLiteral("SELECT DOCID FROM FTIWID WHERE WORDID = ?")
                                   : QStringLiteral("SELECT DOCID FROM FTIWID WHERE WORDID IN (SELECT value FROM json_each(?))");
        };
        TSqlStatement &both = m_db.reusedStatement(part(first) + QStringLiteral(" INTERSECT ") + part(second)
                                                       + QStringLiteral(" ORDER BY 1"),
                                                   false);
        const auto bind = [&both](int at, const QList<qint64> &ids) {
            if (ids.size() == 1)
                both.bindValue(at, ids.first());
            else
                both.bindValue(at, u'[' + idList(ids) + u']');
        };
        bind(0, first);
        bind(1, second);
        return read(both.execute(), -1);
    }
    // Those of the documents that hold any of the words (embedded engine):
    // each document is looked up in the key, not every document of the words
    // read.
    std::vector<qint64> documentsAmong(const QList<qint64> &wordIds, const std::vector<qint64> &docs)
    {
        TSqlStatement *among = prepared("SELECT DISTINCT DOCID FROM FTIWID WHERE WORDID IN (SELECT value FROM json_each(?)) "
                                        "AND DOCID IN (SELECT value FROM json_each(?)) ORDER BY DOCID");
        among->bindValue(0, u'[' + idList(wordIds) + u']');
        among->bindValue(1, u'[' + idList(docs) + u']');
        return read(among->execute(), -1);
    }
    bool canLookAmong() const { return m_lists; }

    // A server's search: a thousand word numbers in one IN list, one round
    // trip each.
    std::vector<qint64> documentsOfInLists(const QList<qint64> &wordIds, qint64 limit)
    {
        std::vector<qint64> docs;
        for (qsizetype from = 0; from < wordIds.size(); from += MaxIdsPerList) {
            const QList<qint64> part = wordIds.mid(from, MaxIdsPerList);
            unite(docs, read(m_db.execute(QStringLiteral("SELECT DISTINCT DOCID FROM FTIWID WHERE WORDID IN (")
                                              + idList(part) + QStringLiteral(") ORDER BY DOCID"),
                                          {}, false),
                             limit));
        }
        return docs;
    }

    // The documents of one word, ascending; the first limit of them (-1: all).
    std::vector<qint64> documentsOfWord(qint64 wordId, qint64 limit)
    {
        TSqlStatement *statement = prepared("SELECT DOCID FROM FTIWID WHERE WORDID = ? ORDER BY DOCID");
        statement->bindValue(0, wordId);
        return read(statement->execute(), limit);
    }

private:
    static std::vector<qint64> read(TSqlResult rows, qint64 limit)
    {
        std::vector<qint64> docs;
        while ((limit < 0 || qint64(docs.size()) < limit) && rows.next())
            docs.push_back(rows.value(0).toInt64());
        rows.finish();
        return docs;
    }
    TDatabase &m_db;
    bool m_lists;   // numbers are bound as a JSON array
    TSearchStatements prepared{m_db};
};

// Documents holding every search word (a prefix: any word that begins so),
// ascending. The rarest word's documents are read first; each further word is
// read only up to so many documents that asking about the documents left
// would cost less, and asked about those when it has more. No word's
// documents are counted whole: which word is rarest is told from how far its
// first documents reach (a word whose first SampleDocs documents end at a
// higher id is spread more thinly).
std::vector<qint64> documentsOfAll(TDocumentLookUp &docs, QList<QList<qint64>> idsPerWord)
{
    if (docs.canLookAmong() && idsPerWord.size() > 1) {
        QList<std::pair<std::pair<qint64, qint64>, qsizetype>> order;
        for (qsizetype i = 0; i < idsPerWord.size(); ++i) {
            const std::vector<qint64> first = docs.documentsOf(idsPerWord[i], SampleDocs);
            if (first.empty())
                return {};
            // Fewer than the sample: all of them, rarer than any other.
            const qint64 count = qint64(first.size());
            order.append({{count, count < SampleDocs ? 0 : -first.back()}, i});
        }
        std::sort(order.begin(), order.end());
        // Two words of about the same spread are merged by the engine, which
        // reads both in order and hands over only the documents of both;
        // a rare word's few documents are read here.
        const auto &[rarest, next] = std::pair{order[0].first, order[1].first};
        const bool merge = rarest.first == SampleDocs && next.first == SampleDocs && -rarest.second <= -next.second * AmongShare;
        std::vector<qint64> left = merge ? docs.documentsOfBoth(idsPerWord[order[0].second], idsPerWord[order[1].second])
                                         : docs.documentsOf(idsPerWord[order[0].second]);
        for (qsizetype i = merge ? 2 : 1; i < order.size() && !left.empty(); ++i) {
            const QList<qint64> &ids = idsPerWord[order[i].second];
            const qint64 most = qint64(left.size()) * AmongShare;
            const std::vector<qint64> found = docs.documentsOf(ids, most + 1);
            if (qint64(found.size()) > most)
                left = docs.documentsAmong(ids, left);
            else
                intersect(left, found);
        }
        return left;
    }
    std::vector<qint64> left;
    bool first = true;
    for (const QList<qint64> &ids : std::as_const(idsPerWord)) {
        std::vector<qint64> found = docs.documentsOf(ids);
        if (first) {
            left = std::move(found);
            first = false;
        } else {
            intersect(left, found);
        }
        if (left.empty())
            break;
    }
    return left;
}

} // namespace

QString BuildFullTextCondition(TDatabase &database, const QString &text, const QString &mode)
{
    const QString nothing = QStringLiteral("DOCID=0");
    QString list = QStringLiteral(".");
    ExtractWords(text, list);
    const QStringList words = WordListWords(list);
    if (words.isEmpty())
        return nothing;
    const bool all = mode.trimmed().compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;

    TWordIdLookUp lookUp(database, FtiCfg.SearchLike);
    TDocumentLookUp docs(database);
    std::vector<qint64> docIds;
    if (all) {
        QList<QList<qint64>> idsPerWord;
        for (const QString &word : words) {
            QList<qint64> ids = lookUp.idsOf(word);
            if (ids.isEmpty())
                return nothing;
            idsPerWord.append(std::move(ids));
        }
        docIds = documentsOfAll(docs, std::move(idsPerWord));
    } else {
        QList<qint64> wordIds;
        QSet<qint64> seen;
        for (const QString &word : words)
            for (qint64 id : lookUp.idsOf(word))
                if (!seen.contains(id)) {
                    seen.insert(id);
                    wordIds.append(id);
                }
        if (wordIds.isEmpty())
            return nothing;
        docIds = docs.documentsOf(wordIds, qMax(0, FtiCfg.MaxResult) + 1);
    }
    const qsizetype maxRows = qMax(0, FtiCfg.MaxResult) + 1;
    if (qsizetype(docIds.size()) > maxRows)
        docIds.resize(size_t(maxRows));
    if (docIds.empty())
        return nothing;
    if (docIds.size() == 1)
        return QStringLiteral("DOCID=") + QString::number(docIds.front());
    return QStringLiteral("DOCID IN (") + idList(docIds) + u')';
}

QString GetFtiStatistics(TDatabase &database)
{
    try {
        TQuery query(&database);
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

QString GetIndexerStatistics(TDatabase &database)
{
    try {
        TQuery query(&database);
        query.ParamCheck = false;
        query.SQL = {QStringLiteral("SELECT COUNT(*) AS N FROM INDEXER")};
        query.Open();
        const qint64 jobs = query.Fields(0)->AsLargeInt();
        query.Close();
        QString text = QString::number(jobs) + QStringLiteral(" Dokumente in Warteschleife\n");
        if (jobs > 0) {
            query.SQL = {QStringLiteral("SELECT * FROM INDEXER")};
            query.Open();
            if (!query.IsEmpty())
                text += QStringLiteral("Das älteste Dokument (DocID=") + query.FieldByName(QStringLiteral("DOCID"))->AsString()
                        + QStringLiteral(") wurde am ") + query.FieldByName(QStringLiteral("POSTDATE"))->AsString()
                        + QStringLiteral(" eingefügt.");
            query.Close();
        }
        return text;
    } catch (const std::exception &) {
        return QStringLiteral("(keine Statistik möglich)");
    }
}

QString GetDocumentWordList(TDatabase &database, int docId)
{
    if (IsFtiThreadRunning())
        return QString();
    TQuery query(&database);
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

void DropFtiTable(TDatabase &database, const QString &tableName)
{
    // The numbers of the words go with the table.
    if (tableName.compare(QLatin1String("FTIWORD"), Qt::CaseInsensitive) == 0)
        ForgetFtiWords(database);
    if (!database.TableExists(tableName))
        return;
    try {
        database.execute(QStringLiteral("DROP TABLE ") + tableName, {}, false);
    } catch (const Exception &) {
        database.execute(QStringLiteral("DELETE FROM ") + tableName, {}, false);
    }
}
