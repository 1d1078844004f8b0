// The date combo's modal dialog: its start, the edit field and the calendar
// kept in step, Today and Clear, OK and Cancel, and its layout. Today is
// fixed to Tuesday, 10.09.2024.
#include "bartestutil.h"
#include "barreference.h"
#include "bars/bardatecombo.h"
#include "bars/datenavigator.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/formatsettings.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

using namespace uxbar;

namespace {

class DateDialogTest : public BarTest
{
protected:
    void SetUp() override
    {
        SetClock([] { return EncodeDate(2024, 9, 10) + 0.5; });
        BarTest::SetUp();
        combo = new TuxBarDateCombo(manager.get());
        combo->SetName(QStringLiteral("cmbDatum"));
        combo->SetDate(EncodeDate(2024, 9, 3));
    }
    void TearDown() override
    {
        BarTest::TearDown();
        SetClock(nullptr);
    }
    static QPushButton *button(QDialog *d, const QString &caption)
    {
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }
    // The calendar (no meta-object of its own: found by its C++ type).
    static TuxBarDateNavigator *navigator(QDialog *d)
    {
        for (QWidget *w : d->findChildren<QWidget *>())
            if (auto *n = dynamic_cast<TuxBarDateNavigator *>(w))
                return n;
        return nullptr;
    }
    TuxBarDateCombo *combo = nullptr;
};

} // namespace

TEST_F(DateDialogTest, EditAndCalendarMoveTogetherAndOkTakesTheDate)
{
    DialogAnswerer dialogs;
    QStringList seen;
    dialogs.answerWith([&](const DialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("Select the date"));
        auto *edit = r.dialog->findChild<QLineEdit *>();
        auto *nav = navigator(r.dialog);
        if (!edit || !nav)
            return int(mrCancel);
        seen << edit->text() << DateToStr(nav->GetSelStart());
        // Typed text moves the calendar; text that is no date leaves it.
        edit->setText(QStringLiteral("3. 10. 2024"));
        seen << DateToStr(nav->GetSelStart()) << DateToStr(nav->MonthStart());
        edit->setText(QStringLiteral("3. 1"));   // without the year: this year's
        edit->setText(QStringLiteral("Montag"));
        seen << DateToStr(nav->GetSelStart());
        // A day chosen in the calendar writes the field.
        nav->SetSelStart(EncodeDate(2024, 10, 17));
        nav->DateTimeChanged();
        seen << edit->text();
        return int(mrOk);
    });
    combo->Click();
    EXPECT_EQ(seen, (QStringList{"Di 03.09.2024", "03.09.2024", "03.10.2024", "01.10.2024", "03.01.2024",
                                  "Do 17.10.2024"}));
    EXPECT_EQ(combo->Text(), QStringLiteral("Do 17.10.2024"));
}

TEST_F(DateDialogTest, TodayClearAndCancel)
{
    struct Case { const char *button; int answer; const char *text; };
    const Case cases[] = {
        {"Today", mrOk, "Di 10.09.2024"},
        {"Clear", mrOk, ""},
        {"Today", mrCancel, "Di 03.09.2024"},
    };
    for (const Case &c : cases) {
        combo->SetDate(EncodeDate(2024, 9, 3));
        DialogAnswerer dialogs;
        dialogs.answerWith([&](const DialogRequest &r) {
            QPushButton *b = button(r.dialog, QString::fromUtf8(c.button));
            if (!b)
                return int(mrCancel);
            b->click();
            return c.answer;
        });
        combo->Click();
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.text)) << c.button << " " << c.answer;
    }
    // Without the Clear button the dialog has none; ReadOnly opens nothing.
    combo->ShowClearButton = false;
    {
        DialogAnswerer dialogs;
        bool hasClear = true;
        dialogs.answerWith([&](const DialogRequest &r) {
            hasClear = button(r.dialog, QStringLiteral("Clear")) != nullptr;
            return int(mrCancel);
        });
        combo->Click();
        EXPECT_FALSE(hasClear);
    }
    combo->ReadOnly = true;
    DialogAnswerer none;
    combo->Click();
    EXPECT_TRUE(none.requests().isEmpty());
}

TEST_F(DateDialogTest, LayoutAndRender)
{
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *edit = r.dialog->findChild<QLineEdit *>();
        auto *nav = navigator(r.dialog);
        QPushButton *ok = button(r.dialog, QStringLiteral("OK"));
        QPushButton *cancel = button(r.dialog, QStringLiteral("Cancel"));
        QPushButton *clear = button(r.dialog, QStringLiteral("Clear"));
        if (!edit || !nav || !ok || !cancel || !clear)
            return int(mrCancel);
        const int u = nav->ButtonHeight() / 4, bh = nav->ButtonHeight() * 7 / 6;
        EXPECT_EQ(edit->geometry(), QRect(u, u, nav->width(), edit->height()));
        EXPECT_EQ(nav->pos(), QPoint(u, 2 * u + edit->height()));
        EXPECT_EQ(ok->pos(), QPoint(edit->geometry().right() + 1 + u, u));
        EXPECT_EQ(cancel->pos(), QPoint(ok->x(), u + bh + u));
        EXPECT_EQ(r.dialog->height(), 3 * u + edit->height() + nav->height());
        EXPECT_EQ(clear->geometry().bottom() + 1, r.dialog->height() - u);
        compareWithReference(r.dialog->grab().toImage(), QStringLiteral("datecombo_dialog"));
        return int(mrCancel);
    });
    combo->Click();
    EXPECT_EQ(dialogs.requests().size(), 1);
}
