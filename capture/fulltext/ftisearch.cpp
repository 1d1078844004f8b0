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
#include "platform/db/transaction.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int MaxWordListIds = 701;
// Ids in one IN list at most (Firebird takes no more than 1,500).
constexpr int MaxIdsPerList = 1000;
// In a search for every word, the two rarest words are merged in key order
// when the second has at most this many times as many documents as the
// first (reading a document costs about a third of looking one up); else
// each document of the rarest is looked up in the others.
constexpr qint64 MergeSpread = 2;
// Search words asked about in one statement at most (the engine nests the
// conditions; more words are asked about the documents it found).
constexpr qsizetype EveryWordsPerStatement = 8;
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
                last ? prepared("SELECT group_concat(DOCID) FROM (SELECT DISTINCT DOCID FROM FTIWID WHERE WORDID IN "
                                "(SELECT value FROM json_each(?)) AND DOCID >= ? ORDER BY DOCID LIMIT ?)")
                     : prepared("SELECT group_concat(DOCID) FROM (SELECT DISTINCT DOCID FROM FTIWID WHERE WORDID IN "
                                "(SELECT value FROM json_each(?)) AND DOCID >= ? AND DOCID < ? ORDER BY DOCID LIMIT ?)");
            int at = 0;
            statement->bindValue(at++, list);
            statement->bindValue(at++, from);
            if (!last)
                statement->bindValue(at++, to);
            statement->bindValue(at, limit - qint64(docs.size()));
            const std::vector<qint64> found = readList(statement->execute());
            docs.insert(docs.end(), found.begin(), found.end());
            if (last)
                break;
            const qint64 width = to - std::max(from, qint64(0));
            from = to;
            to += width * StretchGrowth;
        }
        return docs;
    }
    // How a search word's documents spread (embedded engine): how many of
    // them there are up to SampleDocs, and the highest id among the first
    // SampleDocs. A single word is counted by the engine, which hands over
    // one row.
    std::pair<qint64, qint64> spreadOf(const QList<qint64> &wordIds)
    {
        if (wordIds.size() > 1) {
            const std::vector<qint64> first = documentsOf(wordIds, SampleDocs);
            return {qint64(first.size()), first.empty() ? 0 : first.back()};
        }
        TSqlStatement *statement = prepared("SELECT COUNT(*), MAX(DOCID) FROM (SELECT DOCID FROM FTIWID WHERE WORDID = ? "
                                            "ORDER BY DOCID LIMIT ?)");
        statement->bindValue(0, wordIds.first());
        statement->bindValue(1, SampleDocs);
        TSqlResult rows = statement->execute();
        std::pair<qint64, qint64> spread{0, 0};
        if (rows.next()) {
            spread.first = rows.value(0).toInt64();
            spread.second = spread.first > 0 ? rows.value(1).toInt64() : 0;
        }
        rows.finish();
        return spread;
    }
    // The lowest limit documents (-1: all) that hold any of the words of
    // every list (embedded engine), ascending, in one statement: the engine
    // reads the first list's documents, or with mergeFirstTwo merges the
    // first two lists, each read in the key's order, and looks every
    // document found up in the key of each further list, the rarer ones
    // first. Only the documents of all of them come out.
    std::vector<qint64> documentsOfEvery(const QList<QList<qint64>> &lists, bool mergeFirstTwo, qint64 limit)
    {
        const auto holds = [](const QString &alias, const QList<qint64> &ids) {
            return ids.size() == 1 ? alias + QStringLiteral(".WORDID = ?")
                                   : alias + QStringLiteral(".WORDID IN (SELECT value FROM json_each(?))");
        };
        QString sql;
        if (mergeFirstTwo)
            // LIMIT -1 keeps the engine from sorting both parts into a
            // temporary tree instead of merging them.
            sql = QStringLiteral("SELECT x.DOCID FROM (SELECT DOCID FROM FTIWID a WHERE ") + holds(QStringLiteral("a"), lists[0])
                  + QStringLiteral(" INTERSECT SELECT DOCID FROM FTIWID b WHERE ") + holds(QStringLiteral("b"), lists[1])
                  + QStringLiteral(" ORDER BY 1 LIMIT -1) x WHERE 1 = 1");
        else
            sql = (lists[0].size() == 1 ? QStringLiteral("SELECT x.DOCID") : QStringLiteral("SELECT DISTINCT x.DOCID"))
                  + QStringLiteral(" FROM FTIWID x WHERE ") + holds(QStringLiteral("x"), lists[0]);
        // Each document is asked about as a range of one id on the key: with
        // an equal id the engine may take the index on DOCID instead, whose
        // pages for scattered documents are scattered too.
        for (qsizetype i = mergeFirstTwo ? 2 : 1; i < lists.size(); ++i) {
            const QString y = u'y' + QString::number(i);
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM FTIWID ") + y + QStringLiteral(" WHERE ") + holds(y, lists[i])
                   + QStringLiteral(" AND ") + y + QStringLiteral(".DOCID >= x.DOCID AND ") + y
                   + QStringLiteral(".DOCID <= x.DOCID)");
        }
        sql = QStringLiteral("SELECT group_concat(DOCID) FROM (") + sql + QStringLiteral(" ORDER BY 1 LIMIT ?)");
        TSqlStatement &every = m_db.reusedStatement(sql, false);
        int at = 0;
        for (const QList<qint64> &ids : lists) {
            if (ids.size() == 1)
                every.bindValue(at++, ids.first());
            else
                every.bindValue(at++, u'[' + idList(ids) + u']');
        }
        every.bindValue(at, limit);
        return readList(every.execute());
    }
    // Those of the documents that hold any of the words (embedded engine):
    // each document is looked up in the key, not every document of the words
    // read.
    std::vector<qint64> documentsAmong(const QList<qint64> &wordIds, const std::vector<qint64> &docs)
    {
        TSqlStatement *among = prepared("SELECT group_concat(DOCID) FROM (SELECT DISTINCT DOCID FROM FTIWID WHERE WORDID IN "
                                        "(SELECT value FROM json_each(?)) AND DOCID IN (SELECT value FROM json_each(?)) "
                                        "ORDER BY DOCID LIMIT -1)");
        among->bindValue(0, u'[' + idList(wordIds) + u']');
        among->bindValue(1, u'[' + idList(docs) + u']');
        return readList(among->execute());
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
        if (m_lists) {
            TSqlStatement *statement = prepared("SELECT group_concat(DOCID) FROM (SELECT DOCID FROM FTIWID WHERE WORDID = ? "
                                                "ORDER BY DOCID LIMIT ?)");
            statement->bindValue(0, wordId);
            statement->bindValue(1, limit);
            return readList(statement->execute());
        }
        TSqlStatement *statement = prepared("SELECT DOCID FROM FTIWID WHERE WORDID = ? ORDER BY DOCID");
        statement->bindValue(0, wordId);
        return read(statement->execute(), limit);
    }

private:
    // The ids of a statement that gives them as one text, separated by commas
    // (embedded engine: one row instead of a row for each id), ascending.
    static std::vector<qint64> readList(TSqlResult rows)
    {
        std::vector<qint64> docs;
        if (rows.next()) {
            const Variant value = rows.value(0);
            if (!value.isNull()) {
                const QString text = value.toString();
                qint64 id = 0;
                bool inNumber = false, negative = false;
                for (const QChar c : text) {
                    if (c.isDigit()) {
                        id = id * 10 + c.digitValue();
                        inNumber = true;
                    } else if (c == u'-') {
                        negative = true;
                    } else if (c == u',') {
                        if (inNumber)
                            docs.push_back(negative ? -id : id);
                        id = 0;
                        inNumber = negative = false;
                    }
                }
                if (inNumber)
                    docs.push_back(negative ? -id : id);
            }
        }
        rows.finish();
        if (!std::is_sorted(docs.begin(), docs.end()))
            std::sort(docs.begin(), docs.end());
        return docs;
    }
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
// ascending; on the embedded engine the lowest limit of them (-1: all).
// There the words are ordered by how thinly their documents spread, which is
// told from how far their first SampleDocs documents reach (no word's
// documents are counted whole), and one statement finds the documents of all
// of them: two words of about the same spread are merged in key order, every
// further one is asked about the documents found, the rarest first. Words
// beyond the first EveryWordsPerStatement are asked about the documents
// found by the statement.
std::vector<qint64> documentsOfAll(TDocumentLookUp &docs, QList<QList<qint64>> idsPerWord, qint64 limit)
{
    if (docs.canLookAmong() && idsPerWord.size() > 1) {
        QList<std::pair<std::pair<qint64, qint64>, qsizetype>> order;
        for (qsizetype i = 0; i < idsPerWord.size(); ++i) {
            const auto [count, reach] = docs.spreadOf(idsPerWord[i]);
            if (count == 0)
                return {};
            // Fewer than the sample: all of them, rarer than any other.
            order.append({{count, count < SampleDocs ? 0 : -reach}, i});
        }
        std::sort(order.begin(), order.end());
        const auto &[rarest, next] = std::pair{order[0].first, order[1].first};
        const bool merge = rarest.first == SampleDocs && next.first == SampleDocs && -rarest.second <= -next.second * MergeSpread;
        QList<QList<qint64>> ordered;
        for (qsizetype i = 0; i < order.size() && i < EveryWordsPerStatement; ++i)
            ordered.append(idsPerWord[order[i].second]);
        const bool rest = order.size() > EveryWordsPerStatement;
        std::vector<qint64> left = docs.documentsOfEvery(ordered, merge, rest ? -1 : limit);
        for (qsizetype i = EveryWordsPerStatement; i < order.size() && !left.empty(); ++i)
            left = docs.documentsAmong(idsPerWord[order[i].second], left);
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

    // On the embedded engine the statements of a search read in one
    // transaction: each on its own would lock the table files and let go of
    // them again, and look at the folder first.
    std::optional<TTransactionScope> reading;
    if (database.driverKind() == TDriverKind::Standard && !database.InTransaction())
        reading.emplace(database);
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
        docIds = documentsOfAll(docs, std::move(idsPerWord), qMax(0, FtiCfg.MaxResult) + 1);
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
    if (reading)
        reading->Commit();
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
