#include "treelist/editors/dateedit.h"
#include "treelist/editors/tests/edit_mouse.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"

#include <gtest/gtest.h>

namespace {

struct DateFixture : EditFixture<TuxInplaceDateEdit>
{
    DateFixture() : EditFixture(TRect(10, 10, 130, 30)) {}
};

} // namespace

TEST(DateEdit, SmartWordWithOffsetStoresTomorrow)
{
    DateFixture f;
    typeText(QStringLiteral("today+1"));
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f.edit->EditValue().type(), VarType::Date);
    EXPECT_EQ(f.edit->EditValue().toDouble(), ::Date() + 1);
    EXPECT_EQ(f.edit->GetText(), DateToText(false, ::Date() + 1));
    EXPECT_EQ(f.w.host->keys, std::vector<Word>{VK_RETURN});
}

TEST(DateEdit, TextThatIsNoDateFollowsDateOnError)
{
    struct Case { TDateOnError onError; bool validation; const char *text; Variant want; int errors; };
    const Case cases[] = {
        {deToday, false, "kein Datum", Variant::fromDate(::Date()), 0},
        {deNull, false, "kein Datum", Variant::Null(), 0},
        {deNull, true, "kein Datum", Variant::fromDate(EncodeDate(2020, 5, 4)), 1},
        {deNull, true, "12.06.2021", Variant::fromDate(EncodeDate(2021, 6, 12)), 0},
        {deToday, false, "", Variant::Null(), 0},
    };
    for (const Case &k : cases) {
        ErrorRecorder errors;
        DialogAnswerer dialogs;
        DateFixture f;
        f.edit->SetDateOnError(k.onError);
        f.edit->SetDateValidation(k.validation);
        f.load(Variant::fromDate(EncodeDate(2020, 5, 4)));
        f.edit->SelectAll();
        if (*k.text)
            typeText(QString::fromUtf8(k.text));
        else
            typeKey(Qt::Key_Delete);
        typeKey(Qt::Key_Return, QStringLiteral("\r"));
        const Variant v = f.edit->EditValue();
        EXPECT_EQ(v.isNull(), k.want.isNull()) << k.text;
        if (!k.want.isNull()) {
            EXPECT_EQ(v.toDouble(), k.want.toDouble()) << k.text;
        }
        EXPECT_EQ(errors.messages().size(), k.errors) << k.text;
        if (k.errors) {
            EXPECT_EQ(errors.messages().at(0), QStringLiteral("Invalid Date"));
            EXPECT_EQ(dialogs.beeps(), 1);
            EXPECT_TRUE(f.w.host->keys.empty()) << "the rejected entry keeps the editor";
        }
    }
}

TEST(DateEdit, ValidationHandlerCanCorrectTheDate)
{
    DateFixture f;
    f.edit->SetDateValidation(true);
    QString seen;
    f.edit->OnDateValidateInput = [&](TObject *, const QString &text, TDateTime &date, QString &, bool &error) {
        seen = text;
        error = false;
        date = EncodeDate(1999, 12, 31);
    };
    typeText(QStringLiteral("irgendwann"));
    f.edit->ValidateEdit();
    EXPECT_EQ(seen, QStringLiteral("irgendwann"));
    EXPECT_EQ(f.edit->GetDate(), EncodeDate(1999, 12, 31));
}

TEST(DateEdit, QuietValidationKeepsADateAndUndoesTheRest)
{
    DateFixture f;
    f.edit->SetDateValidation(true);
    f.load(Variant::fromDate(EncodeDate(2020, 5, 4)));
    f.edit->SetQuietValidation(true);
    f.edit->SelectAll();
    typeText(QStringLiteral("07.08.2021"));
    EXPECT_NO_THROW(f.edit->ValidateEdit());
    EXPECT_EQ(f.edit->GetDate(), EncodeDate(2021, 8, 7)) << "a valid date is kept";
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("07.08.2021"));

    f.edit->SetActive(true);  // a new restore point, as entering the cell would make
    f.edit->SelectAll();
    typeText(QStringLiteral("Quatsch"));
    EXPECT_NO_THROW(f.edit->ValidateEdit());
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("07.08.2021")) << "only the entry that is no date is undone";
    EXPECT_EQ(f.edit->GetDate(), EncodeDate(2021, 8, 7));
    EXPECT_FALSE(f.edit->Modified());
}

TEST(DateEdit, BlankMaskIsNull)
{
    ErrorRecorder errors;
    DateFixture f;
    f.edit->SetUseEditMask(true);
    f.edit->SetDateValidation(false);
    f.load(Variant::fromDate(EncodeDate(2020, 5, 4)));
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("04.05.2020"));
    f.load(Variant::Null());
    EXPECT_EQ(f.edit->EditValue().isNull(), true);
    QString shown;
    f.edit->GetDisplayText(shown);
    EXPECT_EQ(shown, QString()) << "the blank mask text shows as empty";
    f.edit->SetModified(true);
    f.edit->ValidateEdit();
    EXPECT_TRUE(f.edit->EditValue().isNull());
    EXPECT_TRUE(errors.messages().isEmpty());
}

TEST(DateEdit, CalendarOpensAcceptsAndCancels)
{
    DateFixture f;
    typeKey(Qt::Key_F4);
    ASSERT_TRUE(f.edit->DroppedDown());
    TuxGridDatePopup *cal = f.edit->Calendar();
    EXPECT_TRUE(cal->isVisible());
    EXPECT_EQ(cal->GetSelStart(), ::Date()) << "an empty editor starts on today";
    typeKey(Qt::Key_Right);
    typeKey(Qt::Key_F4);
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(f.edit->EditValue().toDouble(), ::Date() + 1) << "F4 again accepts";
    EXPECT_TRUE(f.edit->Modified());

    typeKey(Qt::Key_F4);
    typeKey(Qt::Key_Right);
    typeKey(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(f.edit->EditValue().toDouble(), ::Date() + 1) << "Esc changes nothing";
    EXPECT_TRUE(f.w.host->keys.empty());
}

TEST(DateEdit, PickedDateKeepsTheTypedTimeAndClearGivesNull)
{
    DateFixture f;
    f.load(Variant::fromDate(EncodeDateTime(2021, 3, 5, 14, 30, 0, 0)));
    typeKey(Qt::Key_F4);
    TuxGridDatePopup *cal = f.edit->Calendar();
    ASSERT_TRUE(cal->isVisible());
    EXPECT_EQ(cal->GetSelStart(), EncodeDate(2021, 3, 5));
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_NEAR(f.edit->EditValue().toDouble(), EncodeDateTime(2021, 3, 12, 14, 30, 0, 0), 1e-9);
    EXPECT_TRUE(f.w.host->keys.empty()) << "Enter closed the calendar, it did not navigate";

    typeKey(Qt::Key_F4);
    const TRect clear = cal->GetClearButtonRect();
    clickAt(cal, cal->ClientToWidget(TPoint(clear.left + 3, clear.top + 3)).toQPoint());
    QApplication::processEvents();
    EXPECT_TRUE(f.edit->EditValue().isNull());
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_EQ(f.edit->GetText(), QString());
}
