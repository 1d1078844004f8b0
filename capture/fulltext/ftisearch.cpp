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

#include <QSet>

namespace {

constexpr int MaxWordListIds = 701;

QString idList(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(u',');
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

    QStringList where;
    for (const QString &word : words)
        where.append(FtiCfg.SearchLike ? QStringLiteral(" WORD LIKE ") + QuoteSqlValue(word + u'%')
                                       : QStringLiteral(" WORD = ") + QuoteSqlValue(word));
    QList<qint64> wordIds;
    {
        TQuery words(&database);
        words.SQL = {QStringLiteral("SELECT WORDID FROM FTIWORD"), QStringLiteral("WHERE") + where.join(QStringLiteral(" OR"))};
        words.Open();
        QSet<qint64> seen;
        for (; !words.Eof(); words.Next()) {
            const qint64 id = words.FieldByName(QStringLiteral("WORDID"))->AsLargeInt();
            if (!seen.contains(id)) {
                seen.insert(id);
                wordIds.append(id);
            }
        }
    }
    if (wordIds.isEmpty() || (all && wordIds.size() < words.size()))
        return nothing;

    const QString idCondition = wordIds.size() == 1 ? QStringLiteral("WHERE WORDID = ") + QString::number(wordIds.first())
                                                    : QStringLiteral("WHERE WORDID IN (") + idList(wordIds) + u')';
    const int maxRows = FtiCfg.MaxResult + 1;
    QList<qint64> docIds;
    {
        TQuery pairs(&database);
        if (all) {
            // Documents holding every word found.
            pairs.SQL = {QStringLiteral("SELECT DOCID FROM FTIWID"), idCondition, QStringLiteral("GROUP BY DOCID"),
                         QStringLiteral("HAVING COUNT(*) = %1").arg(wordIds.size()), QStringLiteral("ORDER BY DOCID")};
            pairs.Open();
            for (; !pairs.Eof() && docIds.size() < maxRows; pairs.Next())
                docIds.append(pairs.FieldByName(QStringLiteral("DOCID"))->AsLargeInt());
        } else {
            pairs.SQL = {QStringLiteral("SELECT * FROM FTIWID"), idCondition, QStringLiteral("ORDER BY DOCID")};
            pairs.Open();
            QSet<qint64> seen;
            int rows = 0;
            for (; !pairs.Eof() && rows < maxRows; pairs.Next(), ++rows) {
                const qint64 id = pairs.FieldByName(QStringLiteral("DOCID"))->AsLargeInt();
                if (!seen.contains(id)) {
                    seen.insert(id);
                    docIds.append(id);
                }
            }
        }
    }
    if (docIds.isEmpty())
        return nothing;
    if (docIds.size() == 1)
        return QStringLiteral("DOCID=") + QString::number(docIds.first());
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
