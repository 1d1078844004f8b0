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
#include <memory>
#include <vector>

namespace {

constexpr int MaxWordListIds = 701;
// Ids in one IN list at most (Firebird takes no more than 1,500).
constexpr int MaxIdsPerList = 1000;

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
            statement = prepared(m_exact, "SELECT WORDID FROM FTIWORD WHERE WORD = ?");
            statement->bindValue(0, word);
        } else if (const QString end = prefixEnd(word); end.isEmpty()) {
            statement = prepared(m_from, "SELECT WORDID FROM FTIWORD WHERE WORD >= ?");
            statement->bindValue(0, word);
        } else {
            statement = prepared(m_range, "SELECT WORDID FROM FTIWORD WHERE WORD >= ? AND WORD < ?");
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
    TSqlStatement *prepared(std::unique_ptr<TSqlStatement> &statement, const char *sql)
    {
        if (!statement)
            statement = std::make_unique<TSqlStatement>(m_db, QString::fromLatin1(sql), false);
        return statement.get();
    }

    TDatabase &m_db;
    bool m_prefix;
    std::unique_ptr<TSqlStatement> m_exact, m_from, m_range;
};

// The documents holding any of the words, ascending, each once; the first
// limit of them (-1: all).
std::vector<qint64> documentsOf(TDatabase &db, const QList<qint64> &wordIds, qint64 limit = -1)
{
    std::vector<qint64> docs;
    if (wordIds.size() == 1) {
        // The pair table's key gives the documents of one word in order:
        // reading stops at the limit.
        TSqlResult rows = db.execute(QStringLiteral("SELECT DOCID FROM FTIWID WHERE WORDID = ") + QString::number(wordIds.first())
                                         + QStringLiteral(" ORDER BY DOCID"),
                                     {}, false);
        while ((limit < 0 || qint64(docs.size()) < limit) && rows.next())
            docs.push_back(rows.value(0).toInt64());
        rows.finish();
        return docs;
    }
    for (qsizetype from = 0; from < wordIds.size(); from += MaxIdsPerList) {
        const QList<qint64> part = wordIds.mid(from, MaxIdsPerList);
        TSqlResult rows = db.execute(QStringLiteral("SELECT DISTINCT DOCID FROM FTIWID WHERE WORDID IN (") + idList(part)
                                         + QStringLiteral(") ORDER BY DOCID"),
                                     {}, false);
        std::vector<qint64> found;
        while ((limit < 0 || qint64(found.size()) < limit) && rows.next())
            found.push_back(rows.value(0).toInt64());
        rows.finish();
        if (docs.empty()) {
            docs = std::move(found);
        } else {
            std::vector<qint64> merged;
            merged.reserve(docs.size() + found.size());
            std::set_union(docs.begin(), docs.end(), found.begin(), found.end(), std::back_inserter(merged));
            docs = std::move(merged);
        }
    }
    return docs;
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
    std::vector<qint64> docIds;
    if (all) {
        // Documents holding every search word (a prefix: any word that
        // begins so).
        QList<QList<qint64>> idsPerWord;
        for (const QString &word : words) {
            QList<qint64> ids = lookUp.idsOf(word);
            if (ids.isEmpty())
                return nothing;
            idsPerWord.append(std::move(ids));
        }
        bool first = true;
        for (const QList<qint64> &ids : std::as_const(idsPerWord)) {
            std::vector<qint64> docs = documentsOf(database, ids);
            if (first) {
                docIds = std::move(docs);
                first = false;
            } else {
                std::vector<qint64> both;
                std::set_intersection(docIds.begin(), docIds.end(), docs.begin(), docs.end(), std::back_inserter(both));
                docIds = std::move(both);
            }
            if (docIds.empty())
                return nothing;
        }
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
        docIds = documentsOf(database, wordIds, qMax(0, FtiCfg.MaxResult) + 1);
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
