// The word index against an independent one: a few hundred generated
// documents are indexed through the data module, and the same words go into
// an SQLite FTS5 table; for a table of searches (single words, prefixes with
// SearchLike on and off, two and three words with AND and OR, stop words
// only, words below IgnoreLength) both must find the same documents, up to
// the MaxResult bound.
#include "ftidmtest.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftiwrite.h"
#include "capture/fulltext/ftiwriter.h"
#include "foundation/base/config.h"
#include "platform/db/session.h"

#include <QTemporaryDir>
#include <random>

namespace {

// Words from syllables (umlauts and ß among them), drawn with a Zipf
// distribution; stop words and short words between them.
class TGeneratedTexts
{
public:
    TGeneratedTexts()
        : m_rng(2024)
    {
        static const char *const syllables[] = {"haus", "gar", "ten", "re", "chnung", "ver", "trag", "grö", "ße",
                                                "mül", "ler", "bau", "amt", "lie", "fer", "schein", "an", "ge",
                                                "bot", "kun", "de", "straß", "über", "weg", "zeit", "plan"};
        const int n = int(sizeof(syllables) / sizeof(*syllables));
        std::uniform_int_distribution<int> pick(0, n - 1), parts(1, 3);
        QSet<QString> seen;
        while (m_words.size() < 400) {
            QString w;
            for (int k = parts(m_rng); k > 0; --k)
                w += QString::fromUtf8(syllables[pick(m_rng)]);
            if (!seen.contains(w)) {
                seen.insert(w);
                m_words.append(w);
            }
        }
        double sum = 0;
        for (int r = 0; r < m_words.size(); ++r)
            m_cumulative.push_back(sum += 1.0 / (r + 1));
    }
    QString text(int words)
    {
        static const char *const others[] = {"und", "der", "oder", "nicht", "eine", "ab", "zu"};
        std::uniform_real_distribution<double> u(0, m_cumulative.back());
        std::uniform_int_distribution<int> small(0, 9);
        QString t;
        for (int i = 0; i < words; ++i) {
            QString w = m_words.at(int(std::lower_bound(m_cumulative.begin(), m_cumulative.end(), u(m_rng)) - m_cumulative.begin()));
            if (small(m_rng) < 3)
                w[0] = w[0].toUpper();
            t += w + (small(m_rng) == 0 ? QStringLiteral(", ") : QStringLiteral(" "));
            if (small(m_rng) < 2)
                t += QString::fromUtf8(others[small(m_rng) % 7]) + u' ';
        }
        return t;
    }
    const QString &word(int rank) const { return m_words.at(rank); }

private:
    std::mt19937 m_rng;
    QStringList m_words;
    std::vector<double> m_cumulative;
};

QList<qint64> idsOfCondition(const QString &condition)
{
    QList<qint64> ids;
    if (condition == QLatin1String("DOCID=0"))
        return ids;
    if (condition.startsWith(QLatin1String("DOCID="))) {
        ids.append(condition.mid(6).toLongLong());
        return ids;
    }
    EXPECT_TRUE(condition.startsWith(QLatin1String("DOCID IN (")) && condition.endsWith(u')')) << condition.toStdString();
    for (const QString &id : condition.mid(10).chopped(1).split(u','))
        ids.append(id.toLongLong());
    return ids;
}

class DModulFtiReference : public FtiDModulTest
{
};
QV_DB_TEST_WITH_POSTGRES(DModulFtiReference);

TEST_P(DModulFtiReference, TheIndexFindsWhatFts5Finds)
{
    writeFile(QStringLiteral("stopword.lst"), "oder\nnicht\neine\n");
    LoadStopWordList();
    const int documents = isStandard() ? 300 : 120;
    TGeneratedTexts generated;
    QStringList names, notes;
    db().StartTransaction();
    for (int id = 1; id <= documents; ++id) {
        names << generated.text(3);
        notes << generated.text(25 + id % 40);
        addDocument(id, {QStringLiteral("NAME=") + names.last(), QStringLiteral("NOTE=") + notes.last()});
    }
    db().Commit();
    openDocuments();
    ASSERT_TRUE(dm().IndexAllDocuments(true));

    // The reference: FTS5 over the words the index rules take from the same
    // fields, in a database of its own.
    QTemporaryDir refFolder;
    TSession session;
    TDatabase ref(&session);
    ref.Params = {QStringLiteral("PATH=") + refFolder.path()};
    ref.Open();
    ref.execute(QStringLiteral("CREATE VIRTUAL TABLE FTSREF USING fts5(WORDS)"), {}, false);
    ref.StartTransaction();
    for (int id = 1; id <= documents; ++id) {
        QString list = QStringLiteral(".");
        ExtractWords(names[id - 1], list);
        ExtractWords(notes[id - 1], list);
        ref.execute(QStringLiteral("INSERT INTO FTSREF (rowid, WORDS) VALUES (:ID, :W)"),
                    {{QStringLiteral("ID"), id}, {QStringLiteral("W"), WordListWords(list).join(u' ')}});
    }
    ref.Commit();
    const auto fts5 = [&](const QString &text, bool all, bool prefix, int maxResult) {
        QString list = QStringLiteral(".");
        ExtractWords(text, list);
        QStringList terms;
        for (const QString &w : WordListWords(list))
            terms << u'"' + w + u'"' + (prefix ? QStringLiteral("*") : QString());
        QList<qint64> ids;
        if (terms.isEmpty())
            return ids;
        TSqlResult rows = ref.execute(QStringLiteral("SELECT rowid FROM FTSREF WHERE FTSREF MATCH :Q ORDER BY rowid"),
                                      {{QStringLiteral("Q"), terms.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR "))}});
        while (rows.next() && ids.size() <= maxResult)
            ids.append(rows.value(0).toInt64());
        return ids;
    };

    const QString frequent = generated.word(1), rare = generated.word(250), middle = generated.word(30);
    struct Case
    {
        QString text;
        bool all;
        bool like;
        int maxResult;
    };
    const QList<Case> cases{
        {frequent, false, false, 100000},
        {rare, false, false, 100000},
        {middle.toUpper(), false, false, 100000},
        {QStringLiteral("Xylophonwort"), false, false, 100000},
        {frequent.left(3), false, true, 100000},
        {frequent.left(4), false, true, 100000},
        {frequent.left(4), false, false, 100000},
        {middle.left(5), false, true, 100000},
        {frequent + u' ' + rare, false, false, 100000},
        {frequent + u' ' + middle, true, false, 100000},
        {frequent.left(4) + u' ' + middle.left(4), true, true, 100000},
        {frequent + u' ' + middle + u' ' + generated.word(5), true, false, 100000},
        {frequent + u' ' + middle + u' ' + generated.word(5), false, true, 100000},
        {QStringLiteral("oder nicht eine"), false, true, 100000},
        {QStringLiteral("und der ab zu"), false, true, 100000},
        {QStringLiteral("Größe Straße"), false, true, 100000},
        {frequent, false, true, 10},
        {frequent.left(3), false, true, 0},
    };
    int nonEmpty = 0;
    for (const Case &c : cases) {
        FtiCfg.SearchLike = c.like;
        FtiCfg.MaxResult = c.maxResult;
        const QList<qint64> ours =
            idsOfCondition(dm().BuildFullTextCondition(c.text, c.all ? QStringLiteral("AND") : QStringLiteral("OR")));
        const QList<qint64> theirs = fts5(c.text, c.all, c.like, c.maxResult);
        EXPECT_EQ(ours, theirs) << c.text.toStdString() << (c.all ? " AND" : " OR") << (c.like ? " like" : "");
        nonEmpty += theirs.isEmpty() ? 0 : 1;
    }
    EXPECT_GE(nonEmpty, 10);   // most searches find something
}

// The update thread writes what the full build writes. The same documents go
// through the thread twice: into an empty pair table beside a word table that
// knows every word (nothing remembered, so the words are looked up many to a
// statement), which must give the same pairs with the same word numbers; and
// into empty tables, which must give the same words for every document.
TEST_P(DModulFtiReference, TheUpdateThreadWritesWhatTheFullBuildWrites)
{
    const int documents = isStandard() ? 200 : 60;
    TGeneratedTexts generated;
    db().StartTransaction();
    for (int id = 1; id <= documents; ++id)
        addDocument(id, {QStringLiteral("NAME=") + generated.text(3), QStringLiteral("NOTE=") + generated.text(40 + id % 60)});
    db().Commit();
    openDocuments();
    const int errorsBefore = FtiErrorCount;
    ASSERT_TRUE(dm().IndexAllDocuments(true));
    const QStringList built = pairs();
    const QString numbered = QStringLiteral(
        "SELECT TRIM(W.WORD) || ':' || CAST(P.WORDID AS VARCHAR(10)) || ':' || CAST(P.DOCID AS VARCHAR(10)) "
        "FROM FTIWID P JOIN FTIWORD W ON W.WORDID = P.WORDID ORDER BY P.WORDID, P.DOCID");
    const QVariantList builtNumbers = column(numbered);
    const QVariantList words = column(QStringLiteral("SELECT WORD FROM FTIWORD"));
    ASSERT_GT(words.size(), 2 * TFtiWordWriter::WordsPerLookUp);   // on a server several look-ups, the last one short
    ASSERT_GT(built.size(), 20 * documents);

    const auto throughTheThread = [&] {
        ForgetFtiWords(db());
        for (int id = 1; id <= documents; ++id)
            dm().IndexDocument(id, true, true);
        return waitForThreadEnd();
    };
    db().execute(QStringLiteral("DELETE FROM FTIWID"));
    ASSERT_TRUE(throughTheThread());
    EXPECT_EQ(column(numbered), builtNumbers);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM FTIWORD")), QVariantList({int(words.size())}));

    db().execute(QStringLiteral("DELETE FROM FTIWID"));
    db().execute(QStringLiteral("DELETE FROM FTIWORD"));
    ASSERT_TRUE(throughTheThread());
    EXPECT_EQ(pairs(), built);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM FTIWORD")), QVariantList({int(words.size())}));
    EXPECT_EQ(FtiErrorCount, errorsBefore) << errorLog().toStdString();
}

} // namespace
