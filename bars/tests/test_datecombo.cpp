// The date items: month arithmetic, the month grid by the first day of the
// week, the field's text, and choosing in the drop-down calendar by keys and
// mouse. Today is fixed to Tuesday, 10.09.2024.
#include "menutestutil.h"
#include "bars/bardatecombo.h"
#include "bars/combocontrols.h"
#include "bars/datenavigator.h"
#include "bars/monthlist.h"
#include "platform/runtime/formatsettings.h"
#include "platform/widgets/textbox.h"

using namespace uxbar;

namespace {

QString dmy(TDateTime d)
{
    return d == NullDate ? QStringLiteral("null") : DateToStr(d);
}

} // namespace

TEST(BarDates, MonthArithmetic)
{
    struct Case { int year, month, count, year2, month2; };
    const Case cases[] = {
        {2024, 11, 14, 2026, 1}, {2024, 2, -14, 2022, 12}, {2024, 12, 1, 2025, 1},
        {2024, 1, -1, 2023, 12}, {2024, 6, 0, 2024, 6},    {2024, 6, -24, 2022, 6},
    };
    for (const Case &c : cases) {
        int y = c.year, m = c.month;
        AddMonths(y, m, c.count);
        EXPECT_EQ(y, c.year2) << c.year << "-" << c.month << " + " << c.count;
        EXPECT_EQ(m, c.month2) << c.year << "-" << c.month << " + " << c.count;
    }
    EXPECT_EQ(DaysPerMonth(2000, 2), 29);
    EXPECT_EQ(DaysPerMonth(1900, 2), 28);
    EXPECT_EQ(DaysPerMonth(2024, 2), 29);
    EXPECT_EQ(CheckDay(2024, 2, 31), 29);
    EXPECT_EQ(CheckDay(2024, 2, 0), 1);
    int y = 2024, m = 1;
    PrevMonth(y, m);
    EXPECT_EQ(y * 100 + m, 202312);
    NextMonth(y, m);
    EXPECT_EQ(y * 100 + m, 202401);
}

class DateComboTest : public MenuTest
{
protected:
    void SetUp() override
    {
        SetClock([] { return EncodeDate(2024, 9, 10) + 0.5; });
        MenuTest::SetUp();
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        FormatSettings.FirstDayOfWeek = 2;
        SetClock(nullptr);
    }
    TuxBarDateCombo *dateOnToolbar()
    {
        auto *combo = new TuxBarDateCombo(manager.get());
        combo->SetName(QStringLiteral("datFaellig"));
        combo->SetWidth(120);
        toolbar = manager->Bars()->Add();
        toolbar->SetCaption(QStringLiteral("Termine"));
        toolbar->SetDockingStyle(dsTop);
        toolbar->ItemLinks()->Add()->SetItem(combo);
        toolbar->SetVisible(true);
        manager->AlignDockSites();
        toolbar->Control()->Update();
        return combo;
    }
    TuxBarDateNavigator *open(TuxBarDateCombo *combo)
    {
        auto *c = dynamic_cast<TCustomuxBarComboControl *>(toolbar->ItemLinks()->GetItem(0)->Control());
        EXPECT_TRUE(c);
        c->ControlActivate(false);
        c->SetDroppedDown(true);
        return combo->PopupNavigator();
    }
    static QPoint cellCentre(TuxBarDateNavigator *nav, TDateTime date)
    {
        const int i = int(date - nav->GetFirstDate());
        const int x = nav->SideMargin() + (i % 7) * nav->DayColWidth() + nav->DayColWidth() / 2;
        const int y = nav->DaysTop() + (i / 7) * nav->DayRowHeight() + nav->DayRowHeight() / 2;
        const TPoint p = nav->ClientToWidget(TPoint(x, y));
        return QPoint(p.x, p.y);
    }
    static QPoint rectCentre(TuxBarDateNavigator *nav, const TRect &r)
    {
        const TPoint p = nav->ClientToWidget(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return QPoint(p.x, p.y);
    }
    TuxBar *toolbar = nullptr;
};

TEST_F(DateComboTest, TheGridStartsOnTheFirstDayOfTheWeek)
{
    TuxBarDateNavigator nav(false);
    struct Case { int firstDay; int year, month; const char *first, *last; };
    const Case cases[] = {
        {2, 2024, 9, "26.08.2024", "06.10.2024"},
        {2, 2024, 7, "24.06.2024", "04.08.2024"},   // starts on a Monday: the whole week before
        {1, 2024, 9, "25.08.2024", "05.10.2024"},   // Sunday first, September starts on a Sunday
        {1, 2024, 2, "28.01.2024", "09.03.2024"},
    };
    for (const Case &c : cases) {
        FormatSettings.FirstDayOfWeek = c.firstDay;
        nav.SetFirstDate(EncodeDate(c.year, c.month, 17));
        EXPECT_EQ(dmy(nav.MonthStart()), dmy(EncodeDate(c.year, c.month, 1)));
        EXPECT_EQ(dmy(nav.GetFirstDate()), QString::fromUtf8(c.first)) << c.month;
        EXPECT_EQ(dmy(nav.GetLastDate()), QString::fromUtf8(c.last)) << c.month;
    }
}

// A window holds date fields whose calendar is never opened: a field on a
// shown bar makes its calendar window when it first drops down, once.
TEST_F(DateComboTest, TheCalendarIsMadeWhenTheFieldFirstDropsDown)
{
    const auto calendars = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += dynamic_cast<TuxBarDateNavigator *>(w) ? 1 : 0;
        return n;
    };
    const int before = calendars();
    TuxBarDateCombo *combo = dateOnToolbar();
    EXPECT_EQ(calendars(), before);
    TuxBarDateNavigator *nav = open(combo);
    ASSERT_TRUE(nav);
    EXPECT_TRUE(nav->isVisible());
    EXPECT_EQ(calendars(), before + 1);
    combo->CloseUp();
    EXPECT_EQ(open(combo), nav);
    EXPECT_EQ(calendars(), before + 1);
}

TEST_F(DateComboTest, FieldTextsAreNormalised)
{
    auto *combo = new TuxBarDateCombo(manager.get());
    EXPECT_EQ(combo->Text(), QStringLiteral("Di 10.09.2024"));   // today
    struct Case { const char *typed; const char *shown; };
    const Case cases[] = {
        {"Di 03.09.2024", "Di 03.09.2024"},
        {"3. 9. 2024", "Di 03.09.2024"},     // a blank inside the date is no day name
        {"3.\t9.\xc2\xa0 2024 ", "Di 03.09.2024"},  // any run of white space parts
        {"3 \t 9", "Di 03.09.2024"},         // day and month of this year
        {"3.4.2024", "Mi 03.04.2024"},
        {"Mo 03.09.2024", "Di 03.09.2024"},  // a wrong day name is replaced
        {"03.09.24", "Di 03.09.2024"},
        {"31.02.2024", ""},
        {"heute", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        combo->SetText(QString::fromUtf8(c.typed));
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.shown)) << c.typed;
    }
    combo->SetDate(NullDate);
    EXPECT_EQ(combo->Text(), QString());
    EXPECT_EQ(combo->GetDate(), NullDate);
}

TEST_F(DateComboTest, KeysMoveTheSelection)
{
    TuxBarDateCombo *combo = dateOnToolbar();
    combo->SetText(QStringLiteral("31.03.2024"));
    TuxBarDateNavigator *nav = open(combo);
    ASSERT_TRUE(nav->isVisible());
    EXPECT_FALSE(nav->hasFocus());
    struct Case { Word key; TShiftState shift; const char *expected; const char *month; };
    const Case cases[] = {
        {VK_PRIOR, 0, "29.02.2024", "01.03.2024"},  // day clamped; still in March's grid
        {VK_NEXT, 0, "29.03.2024", "01.03.2024"},
        {VK_HOME, 0, "25.03.2024", "01.03.2024"},   // Monday of the week
        {VK_END, 0, "31.03.2024", "01.03.2024"},    // Sunday
        {VK_HOME, ssCtrl, "01.03.2024", "01.03.2024"},
        {VK_END, ssCtrl, "31.03.2024", "01.03.2024"},
        {VK_DOWN, 0, "07.04.2024", "01.03.2024"},
        {VK_DOWN, 0, "14.04.2024", "01.04.2024"},
        {VK_UP, 0, "07.04.2024", "01.04.2024"},
        {VK_UP, 0, "31.03.2024", "01.04.2024"},     // among April's leading days
        {VK_LEFT, 0, "30.03.2024", "01.04.2024"},
        {VK_HOME, 0, "25.03.2024", "01.04.2024"},
        {VK_LEFT, 0, "24.03.2024", "01.03.2024"},
    };
    for (const Case &c : cases) {
        nav->SendKey(c.key, c.shift);
        EXPECT_EQ(dmy(nav->GetSelStart()), QString::fromUtf8(c.expected)) << c.key;
        EXPECT_EQ(dmy(nav->MonthStart()), QString::fromUtf8(c.month)) << c.key;
    }
    // Left on the first cell: the day before, shown in its month.
    nav->SetFirstDate(EncodeDate(2024, 9, 1));
    nav->SetSelStart(nav->GetFirstDate());
    nav->SendKey(VK_LEFT, 0);
    EXPECT_EQ(dmy(nav->GetSelStart()), QStringLiteral("25.08.2024"));
    EXPECT_EQ(dmy(nav->MonthStart()), QStringLiteral("01.08.2024"));
    // Enter goes to the calendar and takes its date.
    auto *c = dynamic_cast<TCustomuxBarComboControl *>(toolbar->ItemLinks()->GetItem(0)->Control());
    Word enter = VK_RETURN;
    c->Editor()->OnKeyDown(nullptr, enter, 0);
    EXPECT_EQ(combo->Text(), QStringLiteral("So 25.08.2024"));
    EXPECT_FALSE(nav->isVisible());
}

TEST_F(DateComboTest, MouseChoosesDaysTodayAndClear)
{
    TuxBarDateCombo *combo = dateOnToolbar();
    combo->SetText(QStringLiteral("03.09.2024"));
    TuxBarDateNavigator *nav = open(combo);
    // A click on a day chooses it and closes the chain.
    const QPoint day = cellCentre(nav, EncodeDate(2024, 9, 19));
    mouse(nav, QEvent::MouseButtonPress, day);
    mouse(nav, QEvent::MouseButtonRelease, day);
    EXPECT_EQ(combo->Text(), QStringLiteral("Do 19.09.2024"));
    EXPECT_FALSE(nav->isVisible());
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    // Clear pressed and released elsewhere: nothing.
    nav = open(combo);
    ASSERT_FALSE(nav->ClearButtonRect().IsEmpty());
    mouse(nav, QEvent::MouseButtonPress, rectCentre(nav, nav->ClearButtonRect()));
    mouse(nav, QEvent::MouseMove, rectCentre(nav, nav->TodayButtonRect()));
    mouse(nav, QEvent::MouseButtonRelease, rectCentre(nav, nav->TodayButtonRect()));
    EXPECT_EQ(combo->Text(), QStringLiteral("Do 19.09.2024"));
    EXPECT_TRUE(nav->isVisible());
    // Released on it: the field is emptied.
    mouse(nav, QEvent::MouseButtonPress, rectCentre(nav, nav->ClearButtonRect()));
    mouse(nav, QEvent::MouseButtonRelease, rectCentre(nav, nav->ClearButtonRect()));
    EXPECT_EQ(combo->Text(), QString());
    EXPECT_FALSE(nav->isVisible());
    // An empty field opens on today; Today chooses it.
    nav = open(combo);
    EXPECT_EQ(dmy(nav->GetSelStart()), QStringLiteral("10.09.2024"));
    mouse(nav, QEvent::MouseButtonPress, rectCentre(nav, nav->TodayButtonRect()));
    mouse(nav, QEvent::MouseButtonRelease, rectCentre(nav, nav->TodayButtonRect()));
    EXPECT_EQ(combo->Text(), QStringLiteral("Di 10.09.2024"));
    // A press on a day dragged out of the window keeps the old date.
    nav = open(combo);
    mouse(nav, QEvent::MouseButtonPress, cellCentre(nav, EncodeDate(2024, 9, 12)));
    mouse(nav, QEvent::MouseMove, QPoint(-20, -20));
    EXPECT_EQ(dmy(nav->GetSelStart()), QStringLiteral("10.09.2024"));
    mouse(nav, QEvent::MouseButtonRelease, QPoint(-20, -20));
    EXPECT_TRUE(nav->isVisible());
    EXPECT_EQ(combo->Text(), QStringLiteral("Di 10.09.2024"));
}

TEST_F(DateComboTest, HeldArrowsStepTheMonth)
{
    TuxBarDateNavigator nav(false);
    nav.SetFirstDate(EncodeDate(2024, 9, 1));
    nav.SetSelStart(EncodeDate(2024, 9, 10));
    const QPoint right = rectCentre(&nav, nav.RightArrowRect());
    mouse(&nav, QEvent::MouseButtonPress, right);
    EXPECT_EQ(dmy(nav.MonthStart()), QStringLiteral("01.10.2024"));
    time.clock.Advance(170 * 3);
    EXPECT_EQ(dmy(nav.MonthStart()), QStringLiteral("01.01.2025"));
    mouse(&nav, QEvent::MouseMove, QPoint(2, 2));   // off the arrow: pauses
    time.clock.Advance(170 * 2);
    EXPECT_EQ(dmy(nav.MonthStart()), QStringLiteral("01.01.2025"));
    mouse(&nav, QEvent::MouseButtonRelease, QPoint(2, 2));
    time.clock.Advance(1000);
    EXPECT_EQ(dmy(nav.MonthStart()), QStringLiteral("01.01.2025"));
    EXPECT_EQ(dmy(nav.GetSelStart()), QStringLiteral("10.09.2024"));   // the selection stays
}

TEST_F(DateComboTest, TheMonthListChoosesAndScrolls)
{
    TuxBarDateNavigator nav(false);
    nav.show();
    nav.SetFirstDate(EncodeDate(2024, 9, 1));
    const QPoint title = rectCentre(&nav, nav.TitleRect());
    mouse(&nav, QEvent::MouseButtonPress, title);
    TAMonthListBox *list = nav.MonthList();
    ASSERT_TRUE(list);
    EXPECT_EQ(dmy(list->TopDate()), QStringLiteral("01.06.2024"));   // September in the middle row
    EXPECT_FALSE(list->hasFocus());
    auto toNav = [&](int listY) {
        const QPoint g = list->mapToGlobal(QPoint(list->width() / 2, listY + 1));   // + the border
        return nav.mapFromGlobal(g);
    };
    // Below the list: slower near it, faster farther away.
    const int h = list->height() - 2;
    struct Case { int below; int interval; };
    for (const Case &c : {Case{5, 500}, Case{15, 250}, Case{30, 100}, Case{40, 50}, Case{0, 500}, Case{11, 500},
                          Case{12, 250}, Case{36, 50}}) {
        mouse(&nav, QEvent::MouseMove, toNav(h + c.below));
        EXPECT_EQ(list->ScrollInterval(), c.interval) << c.below;
        EXPECT_EQ(list->ScrollDirection(), 1) << c.below;
        EXPECT_EQ(list->SelectedRow(), -1);
    }
    time.clock.Advance(50 * 3);
    EXPECT_EQ(dmy(list->TopDate()), QStringLiteral("01.09.2024"));
    // Above it scrolls back; inside it stops and selects.
    mouse(&nav, QEvent::MouseMove, toNav(-10));
    EXPECT_EQ(list->ScrollDirection(), -1);
    time.clock.Advance(500);
    EXPECT_EQ(dmy(list->TopDate()), QStringLiteral("01.08.2024"));
    mouse(&nav, QEvent::MouseMove, toNav(list->height() / 2));
    EXPECT_EQ(list->ScrollInterval(), 0);
    EXPECT_EQ(list->SelectedRow(), 3);
    mouse(&nav, QEvent::MouseButtonRelease, toNav(list->height() / 2));
    EXPECT_EQ(nav.MonthList(), nullptr);
    EXPECT_EQ(dmy(nav.MonthStart()), QStringLiteral("01.11.2024"));
    // Released outside: the month stays.
    mouse(&nav, QEvent::MouseButtonPress, title);
    ASSERT_TRUE(nav.MonthList());
    mouse(&nav, QEvent::MouseMove, QPoint(-200, 5));
    mouse(&nav, QEvent::MouseButtonRelease, QPoint(-200, 5));
    EXPECT_EQ(dmy(nav.MonthStart()), QStringLiteral("01.11.2024"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
