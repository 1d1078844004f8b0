#include "capture/fulltext/fti.h"
#include <ctime>
#include <limits>
#include <gtest/gtest.h>

namespace {

TFtiWordRules rules(int ignoreLength = 4, bool ignoreDigits = true)
{
    TFtiWordRules r;
    r.IgnoreLength = ignoreLength;
    r.IgnoreDigits = ignoreDigits;
    SetWordChars(r, ignoreDigits);
    return r;
}

QString extract(const TFtiWordRules &r, const QString &text, QString list = QStringLiteral("."))
{
    ExtractWords(r, text, list);
    return list;
}

} // namespace

TEST(FtiWords, ExtractionCases)
{
    struct Case { const char *text; int ignoreLength; bool ignoreDigits; const char *list; };
    const Case cases[] = {
        {"Straße", 4, true, ".strasse."},
        {"ÄRGER", 4, true, ".aerger."},
        {"Müller-Lüdenscheid", 4, true, ".mueller.luedenscheid."},
        {"Fuß", 4, true, "."},                       // raw run too short, folding does not help
        {"abc123def", 4, true, "."},
        {"2024", 4, true, "."},
        {"abc123def", 4, false, ".abc123def."},
        {"2024", 4, false, ".2024."},
        {"Haus und Garten, Haus!", 4, true, ".haus.garten."},
        {"", 4, true, "."},
        {" ,.;-- \t\n", 4, true, "."},
        {"Öl Öle", 2, true, ".oel.oele."},
        {"Café résumé", 4, true, "."},               // é is no word character: runs split and stay short
    };
    for (const Case &c : cases) {
        const TFtiWordRules r = rules(c.ignoreLength, c.ignoreDigits);
        EXPECT_EQ(extract(r, QString::fromUtf8(c.text)), QString::fromUtf8(c.list)) << c.text;
    }
}

TEST(FtiWords, LongWordsAreCutToThirtyCharacters)
{
    const TFtiWordRules r = rules();
    const QString a = QString(40, QLatin1Char('a'));
    const QString b = QString(30, QLatin1Char('a')) + QStringLiteral("bbbbb");
    EXPECT_EQ(extract(r, a + QLatin1Char(' ') + b), QStringLiteral(".") + QString(30, QLatin1Char('a')) + QStringLiteral("."));
}

TEST(FtiWords, RepeatedExtractionAddsNothing)
{
    const TFtiWordRules r = rules();
    QString list = QStringLiteral(".");
    ExtractWords(r, QStringLiteral("Angebot Rechnung Angebot"), list);
    const QString once = list;
    ExtractWords(r, QStringLiteral("Angebot Rechnung Angebot"), list);
    EXPECT_EQ(list, once);
    ExtractWords(r, QStringLiteral("Mahnung Rechnung"), list);
    EXPECT_EQ(list, QStringLiteral(".angebot.rechnung.mahnung."));
}

// Words that are all different: every word is new to the list, the case where
// looking each word up in the list text grows with the square of the text. The
// time is compared between 128 KB and 1 MB of text (eight times the words), each
// the best of three runs in processor time, so a busy machine does not decide the result: a linear
// pass takes about eight times as long, a quadratic one about sixty-four times.
namespace {
QString distinctWords(qsizetype size, int &count)
{
    QString text;
    text.reserve(size);
    count = 0;
    for (; text.size() < size; ++count) {
        QString word(8, QLatin1Char('a'));
        for (int k = 7, n = count; k >= 0 && n > 0; --k, n /= 26)
            word[k] = QLatin1Char(char('a' + n % 26));
        text += word;
        text += QLatin1Char(' ');
    }
    return text;
}

qint64 bestExtractionNs(const TFtiWordRules &r, const QString &text, QString &list)
{
    // Processor time, not wall time: waiting for a busy processor is not counted.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        const std::clock_t start = std::clock();
        list.clear();
        ExtractWords(r, text, list);
        best = std::min<qint64>(best, qint64(std::clock() - start) * 1000000000 / CLOCKS_PER_SEC);
    }
    return best;
}
} // namespace

TEST(FtiWords, ManyDistinctWordsAreExtractedInLinearTime)
{
    const TFtiWordRules r = rules();
    int smallCount = 0, count = 0;
    // Sizes far apart: a list searched as text for every word grows with the
    // square of the size (about 1,000 times here), a hashed one about 32 times.
    // The margin leaves room for the large set falling out of the processor
    // caches on a loaded machine, which alone has cost a factor of six.
    const QString small = distinctWords(64 * 1024, smallCount);
    const QString text = distinctWords(2048 * 1024, count);
    QString list;
    const qint64 smallNs = bestExtractionNs(r, small, list);
    EXPECT_EQ(list.size(), 1 + qsizetype(smallCount) * 9);
    const qint64 ns = bestExtractionNs(r, text, list);
    EXPECT_EQ(list.size(), 1 + qsizetype(count) * 9);
    EXPECT_TRUE(list.endsWith(text.right(9).trimmed() + QLatin1Char('.')));
    const double ratio = double(ns) / double(std::max<qint64>(smallNs, 1));
    EXPECT_LT(ratio, 400.0) << "64 KB took " << smallNs / 1000 << " us, 2 MB " << ns / 1000 << " us";
}

TEST(FtiWords, EmptyCharacterSetYieldsNoWords)
{
    TFtiWordRules r; // SetWordChars never called
    EXPECT_EQ(extract(r, QStringLiteral("Haus Garten")), QStringLiteral("."));
}

TEST(FtiWords, ProgressStepsOncePerCharacter)
{
    const TFtiWordRules r = rules();
    int steps = 0;
    QString list;
    ExtractWords(r, QStringLiteral("Haus, Garten"), list, [&] { ++steps; });
    EXPECT_EQ(steps, 12);
    EXPECT_EQ(list, QStringLiteral(".haus.garten."));
}

TEST(FtiWords, FoldAndFilterHelpers)
{
    EXPECT_EQ(FoldUmlauts(QStringLiteral("äöüßÄ")), QStringLiteral("aeoeuessÄ"));
    const TFtiWordRules digitsOn = rules(4, true), digitsOff = rules(4, false);
    EXPECT_TRUE(HasNonWordChar(digitsOn, QStringLiteral("abc1")));
    EXPECT_FALSE(HasNonWordChar(digitsOff, QStringLiteral("abc1")));
    EXPECT_TRUE(HasNonWordChar(digitsOff, QStringLiteral("abcä")));
    QString w = QStringLiteral("a");
    EXPECT_FALSE(AcceptWord(rules(1, true), w));   // fewer than 2 characters
}

TEST(FtiWords, WordListWords)
{
    EXPECT_EQ(WordListWords(QStringLiteral(".haus.garten.")), (QStringList{QStringLiteral("haus"), QStringLiteral("garten")}));
    EXPECT_TRUE(WordListWords(QStringLiteral(".")).isEmpty());
}

namespace {

// Takes the words as the build's writer does: a word it holds is Seen (and
// not checked by the rules), the others are Added once.
class TRecordingSink : public TFtiWordSink
{
public:
    explicit TRecordingSink(QStringList held = {}) : m_held(std::move(held)) {}
    bool Seen(QStringView word) override
    {
        ++seen;
        return m_held.contains(word) || added.contains(word);
    }
    void Add(QStringView word) override { added.append(word.toString()); }
    QStringList added;
    int seen = 0;

private:
    QStringList m_held;
};

} // namespace

// Several texts of one document handed to a sink give the words a word list
// of all of them holds, in its order and each once, under the same rules;
// words the sink holds already are never Added.
TEST(FtiWords, ASinkGetsTheWordsOfAllTextsOfADocumentOnce)
{
    struct Case
    {
        QStringList texts;
        QStringList held;
        int ignoreLength;
        bool ignoreDigits;
    };
    const QList<Case> cases{
        {{"Haus und Garten, Haus!", "Garten-Straße am HAUS"}, {}, 4, true},
        {{"Müller-Lüdenscheid Öl", "MÜLLER öl"}, {}, 2, true},
        {{"abc123def 2024 Fuß", "Café résumé"}, {}, 4, false},
        {{QString(40, u'a') + u' ' + QString(30, u'a') + QStringLiteral("bbbbb")}, {}, 4, true},
        {{"Haus Garten Keller", "Dach haus"}, {"haus", "dach"}, 4, true},
        {{"", " ,.;-- \t\n"}, {}, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texts.join(u'|').toStdString());
        const TFtiWordRules r = rules(c.ignoreLength, c.ignoreDigits);
        QString list = QStringLiteral(".");
        for (const QString &held : c.held)
            list += held + u'.';
        for (const QString &text : c.texts)
            ExtractWords(r, text, list);
        QStringList expected = WordListWords(list);
        for (const QString &held : c.held)
            expected.removeOne(held);
        TRecordingSink sink(c.held);
        for (const QString &text : c.texts)
            ExtractWords(r, text, sink);
        EXPECT_EQ(sink.added, expected);
    }
}

// Every run of word characters long enough reaches the sink, also one the
// rules refuse later (a word met again is never checked twice when the sink
// holds it).
TEST(FtiWords, ASinkSeesEveryLongEnoughRun)
{
    TRecordingSink sink;
    ExtractWords(rules(), QStringLiteral("Haus Haus ab Garten haus"), sink);
    EXPECT_EQ(sink.seen, 4) << "\"ab\" is too short to be looked at";
    EXPECT_EQ(sink.added, QStringList({"haus", "garten"}));
}
