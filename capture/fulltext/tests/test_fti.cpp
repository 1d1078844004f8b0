#include "capture/fulltext/fti.h"
#include <QElapsedTimer>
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

// 2 MB of words that are all different: every word is new to the list, the
// case where looking each word up in the list text would take minutes. One
// pass takes a fraction of a second; the bound leaves room for a busy machine.
TEST(FtiWords, ManyDistinctWordsAreExtractedInLinearTime)
{
    const TFtiWordRules r = rules();
    QString text;
    text.reserve(2 * 1024 * 1024);
    int count = 0;
    for (; text.size() < 2 * 1024 * 1024; ++count) {
        QString word(8, QLatin1Char('a'));
        for (int k = 7, n = count; k >= 0 && n > 0; --k, n /= 26)
            word[k] = QLatin1Char(char('a' + n % 26));
        text += word;
        text += QLatin1Char(' ');
    }
    QElapsedTimer timer;
    timer.start();
    QString list;
    ExtractWords(r, text, list);
    const qint64 ms = timer.elapsed();
    EXPECT_EQ(list.size(), 1 + qsizetype(count) * 9);
    EXPECT_TRUE(list.endsWith(text.right(9).trimmed() + QLatin1Char('.')));
    EXPECT_LT(ms, 3000) << "extraction took " << ms << " ms";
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
