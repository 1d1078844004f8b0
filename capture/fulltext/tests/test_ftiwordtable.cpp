#include "capture/fulltext/ftiwordtable.h"

#include <QHash>
#include <QString>
#include <gtest/gtest.h>

// Words that differ only late, only in length, or in a character outside
// Latin-1 are told apart; a number given again replaces the first one; add
// leaves a word held already alone.
TEST(FtiWordTable, TellsWordsApartAndKeepsTheirNumbers)
{
    TFtiWordTable table;
    EXPECT_EQ(table.value(u"haus"), 0) << "an empty table holds nothing";
    EXPECT_FALSE(table.contains(u"haus"));
    const struct
    {
        const char16_t *word;
        int id;
    } words[] = {
        {u"haus", 1},          {u"hausa", 2},        {u"hau", 3},
        {u"hausbau", 4},       {u"hausbaz", 5},      {u"gartenhaus", 6},
        {u"gartenhauses", 7},  {u"\u0161koda", 8},   {u"ab", 9},
        {u"abcdefghijklmnopqrstuvwxyzabcd", 10},
    };
    for (const auto &w : words)
        table.insert(w.word, w.id);
    EXPECT_EQ(table.size(), qsizetype(std::size(words)));
    table.reserve(5000);   // moves every word to a larger table
    for (const auto &w : words) {
        SCOPED_TRACE(QString::fromUtf16(w.word).toStdString());
        EXPECT_EQ(table.value(w.word), w.id);
        EXPECT_FALSE(table.add(w.word, 99)) << "held already";
        EXPECT_EQ(table.value(w.word), w.id) << "add changes no number";
    }
    for (const char16_t *absent : {u"hausb", u"h", u"gartenhau", u"skoda", u"abcdefghijklmnopqrstuvwxyzabce"})
        EXPECT_EQ(table.value(absent), 0) << QString::fromUtf16(absent).toStdString();
    EXPECT_EQ(table.value(u""), 0);

    table.insert(u"hausbau", 40);
    EXPECT_EQ(table.value(u"hausbau"), 40);
    EXPECT_EQ(table.size(), qsizetype(std::size(words))) << "given a new number, not added again";
    EXPECT_TRUE(table.add(u"keller", 41));
    EXPECT_EQ(table.value(u"keller"), 41);

    table.clear();
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.value(u"haus"), 0);
    table.insert(u"haus", 5);
    EXPECT_EQ(table.value(u"haus"), 5) << "usable again after clear";
}

// Through many growths the table answers as a QHash of the same words does,
// also for words looked up that it never held.
TEST(FtiWordTable, AnswersAsAHashAcrossGrowth)
{
    TFtiWordTable table;
    table.reserve(100);   // made small, grown many times from there
    QHash<QString, int> reference;
    for (int i = 1; i <= 50000; ++i) {
        // Words of every length from 2 to 13 characters, many sharing their start.
        const QString word = QStringLiteral("w%1").arg(i * 7919 % 100003, 0, 36).leftJustified(2 + i % 12, u'x');
        if (reference.contains(word))
            continue;
        reference.insert(word, i);
        ASSERT_TRUE(table.add(word, i)) << word.toStdString();
    }
    ASSERT_EQ(table.size(), reference.size());
    for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
        ASSERT_EQ(table.value(it.key()), it.value()) << it.key().toStdString();
        ASSERT_EQ(table.value(it.key() + u'q'), reference.value(it.key() + u'q')) << it.key().toStdString();
    }
}

// A mark tells the first meeting of a word in a piece of work: once per mark,
// again under the next mark, and after clearMarks under a mark used before.
// Words of every kind (short, longer than a slot holds, beyond Latin-1) and
// words added after marking behave alike; absent words are never marked.
TEST(FtiWordTable, MarksTellTheFirstMeetingOfAWordPerMark)
{
    TFtiWordTable table;
    const QList<std::pair<QString, int>> words{
        {QStringLiteral("haus"), 1},
        {QStringLiteral("abcdefghijklmnop"), 2},     // as long as a slot holds
        {QStringLiteral("abcdefghijklmnopq"), 3},    // one more
        {QStringLiteral("stra\u00dfe"), 4},          // Latin-1 above ASCII
        {QString::fromUtf16(u"\u0161koda"), 5},      // beyond Latin-1
        {QStringLiteral("akoda"), 6},                // the same low byte as the one above
    };
    for (const auto &[word, id] : words)
        table.insert(word, id);
    const auto meet = [&table](const QString &word, quint16 mark) {
        bool first = false;
        const int id = table.markedValue(word, mark, first);
        return std::make_pair(id, first);
    };
    for (const quint16 mark : {quint16(1), quint16(2)}) {
        for (const auto &[word, id] : words) {
            SCOPED_TRACE(word.toStdString());
            EXPECT_EQ(meet(word, mark), std::make_pair(id, true));
            EXPECT_EQ(meet(word, mark), std::make_pair(id, false)) << "met before under the same mark";
        }
    }
    EXPECT_EQ(meet(QStringLiteral("garten"), 2), std::make_pair(0, false));
    EXPECT_EQ(meet(QStringLiteral("abcdefghijklmnopr"), 2), std::make_pair(0, false));
    table.insert(QStringLiteral("garten"), 7);
    EXPECT_EQ(meet(QStringLiteral("garten"), 2), std::make_pair(7, true)) << "a word added carries no mark";
    table.clearMarks();
    EXPECT_EQ(meet(QStringLiteral("haus"), 1), std::make_pair(1, true)) << "mark 1 was met before clearMarks";
    table.reserve(10000);   // the slots move; their marks with them
    EXPECT_EQ(meet(QStringLiteral("haus"), 1), std::make_pair(1, false));
    EXPECT_EQ(table.value(QStringLiteral("akoda")), 6);
    EXPECT_EQ(table.value(QString::fromUtf16(u"\u0161koda")), 5);
}

// A word longer than the table takes is neither held nor found, and leaves
// the table as it was.
TEST(FtiWordTable, AnOverlongWordIsNeitherHeldNorFound)
{
    TFtiWordTable table;
    const QString longWord(TFtiWordTable::MaxLength + 1, u'a');
    EXPECT_FALSE(table.add(longWord, 1));
    table.insert(longWord, 2);
    EXPECT_EQ(table.value(longWord), 0);
    EXPECT_TRUE(table.isEmpty());
    const QString longest(TFtiWordTable::MaxLength, u'a');
    EXPECT_TRUE(table.add(longest, 3));
    EXPECT_EQ(table.value(longest), 3);
}
