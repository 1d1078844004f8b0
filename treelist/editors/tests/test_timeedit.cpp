#include "treelist/editors/timeedit.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"

#include <gtest/gtest.h>

namespace {

struct TimeFixture : EditFixture<TuxInplaceTimeEdit>
{
    TimeFixture() : EditFixture(TRect(10, 10, 110, 30)) {}
};

} // namespace

TEST(TimeEdit, SpinsThePartUnderTheCaretWithoutPassingMidnight)
{
    struct Case { TDateTime value; int caret; Qt::Key key; const char *want; };
    const Case cases[] = {
        {EncodeTime(23, 30, 0, 0), 0, Qt::Key_Up, "23:30:00"},
        {EncodeTime(23, 30, 0, 0), 3, Qt::Key_Up, "23:31:00"},
        {EncodeTime(0, 0, 30, 0), 4, Qt::Key_Down, "00:00:30"},
        {EncodeTime(0, 0, 30, 0), 7, Qt::Key_Down, "00:00:29"},
        {EncodeTime(10, 59, 0, 0), 5, Qt::Key_Up, "11:00:00"},  // the separator belongs to the left part
        {EncodeTime(10, 0, 0, 0), 2, Qt::Key_Down, "09:00:00"},
    };
    for (const Case &k : cases) {
        TimeFixture f;
        f.load(Variant(k.value));
        f.edit->SetSel(k.caret, k.caret);
        typeKey(k.key);
        EXPECT_EQ(f.edit->GetEditText(), QString::fromLatin1(k.want)) << k.caret;
        EXPECT_TRUE(f.edit->Modified());
    }
}

TEST(TimeEdit, RepeatedSpinsStayOnThePart)
{
    TimeFixture f;
    f.load(Variant(EncodeTime(8, 58, 0, 0)));
    f.edit->SetSel(4, 4);
    for (int i = 0; i < 3; ++i)
        typeKey(Qt::Key_Up);
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("09:01:00"));
    EXPECT_EQ(f.edit->GetSelStart(), 4);
    EXPECT_EQ(f.edit->GetSelLength(), 1);
}

TEST(TimeEdit, DatePartIsKeptAndEmptyIsZero)
{
    TimeFixture f;
    f.load(Variant(EncodeDateTime(2024, 1, 3, 12, 0, 0, 0)));
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("12:00:00"));
    f.edit->SelectAll();
    typeText(QStringLiteral("131500"));
    f.edit->ValidateEdit();
    EXPECT_NEAR(f.edit->EditValue().toDouble(), EncodeDateTime(2024, 1, 3, 13, 15, 0, 0), 1e-9);

    f.edit->SetModified(false);
    for (const Variant &empty : {Variant::Null(), Variant(QString())}) {
        f.load(empty);
        EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("00:00:00"));
        EXPECT_EQ(f.edit->EditValue().toDouble(), 0.0);
        EXPECT_FALSE(f.edit->Modified());
    }
}

TEST(TimeEdit, HourDigitsAreChecked)
{
    DialogAnswerer dialogs;
    TimeFixture f;
    f.load(Variant(0.0));
    f.edit->SetSel(0, 0);
    typeText(QStringLiteral("25"));
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("20:00:00"));
    EXPECT_EQ(dialogs.beeps(), 1) << "a 5 after a 2 is no hour";
    f.edit->SetSel(0, 0);
    typeText(QStringLiteral("2369"));
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("23:00:00"));
    EXPECT_EQ(dialogs.beeps(), 3) << "a 6 or 9 as the first minute digit is refused";
}

TEST(TimeEdit, HourFormatSpinsHoursAnywhere)
{
    TimeFixture f;
    f.edit->SetTimeEditFormat(tfHour);
    f.load(Variant(EncodeTime(7, 0, 0, 0)));
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("07"));
    for (int caret : {0, 1, 2}) {
        f.edit->SetSel(caret, caret);
        typeKey(Qt::Key_Up);
    }
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("10"));
}
