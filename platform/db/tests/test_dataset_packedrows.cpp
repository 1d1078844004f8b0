// The page rows of a lazy cursor in one block: every kind of value comes
// back as it went in, whichever columns are read and in whatever order the
// rows were written; slots never written are rows that are gone.
#include "platform/db/packedrows.h"

#include <gtest/gtest.h>

namespace {

// Type and value alike (Variant's == takes 1 and 1.0 as equal).
void expectSame(const Variant &got, const Variant &want)
{
    EXPECT_EQ(int(got.type()), int(want.type()));
    EXPECT_EQ(Variant::compare(got, want), 0) << got.toString().toStdString() << " / " << want.toString().toStdString();
}

} // namespace

TEST(PackedRows, EveryKindOfValueComesBackFromAnyColumn)
{
    const QList<Variant> values = {
        Variant(),
        Variant::Null(),
        Variant(true),
        Variant(false),
        Variant(qint64(-9007199254740993LL)),
        Variant(2.5),
        Variant::fromDate(45296.75),
        Variant(QString()),
        Variant(QStringLiteral("Dokument 12")),
        Variant(QStringLiteral("Größe")),                 // one byte a character
        Variant(QStringLiteral("Preis 5 € – ok")),        // two bytes a character
        Variant(QString(70000, QLatin1Char('x'))),        // longer than 16 bits count
        Variant(QByteArray("\0\x01\xff", 3)),
        Variant(QByteArray()),
    };
    TPackedRows rows(3);
    // Written in the order SQLite returns an IN list, not the page's order.
    rows.setRow(2, values);
    rows.beginRow(0);
    rows.addNull();
    rows.addInteger(7);
    rows.addFloat(-0.5);
    rows.addLatin1("Rechnung \xe4", 10);
    rows.endRow();
    ASSERT_EQ(rows.count(), 3);
    EXPECT_FALSE(rows.isGone(0));
    EXPECT_TRUE(rows.isGone(1)) << "a slot never written";
    EXPECT_TRUE(rows.row(1).isEmpty());

    ASSERT_EQ(rows.columnCount(2), values.size());
    // Each column alone, from the last back, and the whole row.
    for (int c = int(values.size()) - 1; c >= 0; --c) {
        SCOPED_TRACE(c);
        expectSame(rows.value(2, c), values[c]);
    }
    const QList<Variant> whole = rows.row(2);
    ASSERT_EQ(whole.size(), values.size());
    for (int c = 0; c < values.size(); ++c)
        expectSame(whole[c], values[c]);
    expectSame(rows.value(2, int(values.size())), Variant::Null());   // beyond the row

    const QList<Variant> first = {Variant::Null(), Variant(qint64(7)), Variant(-0.5),
                                  Variant(QStringLiteral("Rechnung ä"))};
    ASSERT_EQ(rows.row(0).size(), first.size());
    for (int c = 0; c < first.size(); ++c)
        expectSame(rows.value(0, c), first[c]);

    // A row copied into another block, a gone one stays gone; a row
    // referred to outlives its block's other owners.
    auto copy = std::make_shared<TPackedRows>(2);
    copy->copyRow(0, rows, 2);
    copy->copyRow(1, rows, 1);
    EXPECT_TRUE(copy->isGone(1));
    TRowRef ref(copy, 0);
    copy.reset();
    ASSERT_TRUE(ref.isRow());
    ASSERT_EQ(ref.size(), values.size());
    for (int c = 0; c < values.size(); ++c)
        expectSame(ref.value(c), values[c]);
    EXPECT_FALSE(TRowRef(std::make_shared<TPackedRows>(1), 0).isRow());
    EXPECT_FALSE(TRowRef().isRow());
}

// Reading a row's fields one after the other, two rows in turn, and a row
// read and then written again in its slot (a page read anew, a row copied
// over it, a row gone): every value is the one in the slot now.
TEST(PackedRows, ARowWrittenAgainReadsItsNewValues)
{
    const QList<Variant> before = {Variant(QStringLiteral("kurz")), Variant(qint64(1)), Variant(QStringLiteral("a"))};
    const QList<Variant> after = {Variant::Null(), Variant(QStringLiteral("ein längerer Text")), Variant(2.5),
                                  Variant(QStringLiteral("Größe €"))};
    TPackedRows rows(2);
    rows.setRow(0, before);
    rows.setRow(1, after);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        expectSame(rows.value(0, c), before[c]);
        expectSame(rows.value(1, c), after[c]);
    }
    rows.setRow(0, after);
    for (int c = 0; c < after.size(); ++c)
        expectSame(rows.value(0, c), after[c]);
    TPackedRows other(1);
    other.setRow(0, before);
    rows.copyRow(0, other, 0);
    ASSERT_EQ(rows.columnCount(0), before.size());
    for (int c = before.size() - 1; c >= 0; --c)
        expectSame(rows.value(0, c), before[c]);
    rows.setRow(0, {});
    EXPECT_TRUE(rows.isGone(0));
    expectSame(rows.value(0, 1), Variant());
    // The other row, read again after all of that.
    for (int c = 0; c < after.size(); ++c)
        expectSame(rows.value(1, c), after[c]);
    // The block taken for the next page: every slot gone, then new rows in
    // the memory of the old ones, the row read last among them.
    rows.reset(3);
    ASSERT_EQ(rows.count(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(rows.isGone(r));
    rows.setRow(1, before);
    rows.setRow(2, after);
    EXPECT_TRUE(rows.isGone(0));
    for (int c = 0; c < after.size(); ++c)
        expectSame(rows.value(2, c), after[c]);
    for (int c = before.size() - 1; c >= 0; --c)
        expectSame(rows.value(1, c), before[c]);
}
