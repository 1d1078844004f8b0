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
