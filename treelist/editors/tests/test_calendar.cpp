#include "treelist/editors/calendar.h"
#include "treelist/editors/textedit.h"
#include "treelist/editors/tests/edit_mouse.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/widgets/clock.h"

#include <gtest/gtest.h>

namespace {

struct WeekStart
{
    explicit WeekStart(int day) : saved(FirstWeekDay) { FirstWeekDay = day; }
    ~WeekStart() { FirstWeekDay = saved; }
    int saved;
};

struct CalendarFixture
{
    CalendarFixture()
    {
        edit = new TuxInplaceTextEdit(w.host);
        cal = new TuxGridDatePopup(edit);
        cal->OnDatePicked = [this](TCustomuxCalendar *c) { picked.push_back(c->GetSelStart()); };
        cal->SetDate(EncodeDate(2024, 3, 31));
        cal->SetSelStart(EncodeDate(2024, 3, 31));
        cal->ShowPopup(TPoint(50, 50));
        QApplication::processEvents();
    }
    ~CalendarFixture() { delete cal; }
    QPoint widgetPt(const TRect &clientRect) const
    {
        return cal->ClientToWidget(TPoint((clientRect.left + clientRect.right) / 2,
                                          (clientRect.top + clientRect.bottom) / 2)).toQPoint();
    }
    TFakeClockScope clock;
    TestEditWindow w;
    TuxInplaceTextEdit *edit = nullptr;
    TuxGridDatePopup *cal = nullptr;
    std::vector<TDateTime> picked;
};

} // namespace

TEST(CalendarDates, LeapYearsAndMonthLengths)
{
    struct Case { int year; bool leap; };
    for (const Case &k : {Case{1900, false}, Case{2000, true}, Case{2023, false}, Case{2024, true}, Case{2100, false}}) {
        EXPECT_EQ(LeapYear(k.year), k.leap) << k.year;
        EXPECT_EQ(DaysPerMonth(k.year, 2), k.leap ? 29 : 28) << k.year;
    }
    EXPECT_EQ(DaysPerMonth(2023, 4), 30);
    EXPECT_EQ(CheckDay(2023, 2, 31), 28);
    EXPECT_EQ(CheckDay(2023, 2, 0), 1);
    struct Move { int year, month, delta, wantYear, wantMonth; };
    const Move moves[] = {
        {2024, 1, -1, 2023, 12}, {2024, 12, 1, 2025, 1}, {2024, 3, -15, 2022, 12}, {2024, 3, 22, 2026, 1},
        {2024, 5, -12, 2023, 5},
    };
    for (const Move &m : moves) {
        int y = m.year, mo = m.month;
        ChangeMonth(y, mo, m.delta);
        EXPECT_EQ(y, m.wantYear) << m.month << " + " << m.delta;
        EXPECT_EQ(mo, m.wantMonth) << m.month << " + " << m.delta;
    }
    EXPECT_EQ(DatePart(45000.75), 45000.0);
    EXPECT_EQ(DatePart(-3.5), -3.0);
    EXPECT_NEAR(TimePart(45000.75), 0.75, 1e-9);
    EXPECT_EQ(GetDateElement(2, EncodeDate(2024, 7, 9)), 7);
    EXPECT_EQ(GetDateElement(4, EncodeDate(2024, 7, 9)), -1);
}

TEST(Calendar, FirstRowIsAlwaysAWeekOfThePreviousMonth)
{
    CalendarFixture f;
    struct Case { int weekStart; int year, month; TDateTime firstCell; };
    const Case cases[] = {
        {1, 2024, 1, EncodeDate(2023, 12, 25)},  // 1 Jan 2024 is a Monday
        {0, 2024, 9, EncodeDate(2024, 8, 25)},   // 1 Sep 2024 is a Sunday
        {1, 2024, 9, EncodeDate(2024, 8, 26)},
    };
    for (const Case &k : cases) {
        WeekStart ws(k.weekStart);
        f.cal->SetDate(EncodeDate(k.year, k.month, 15));
        EXPECT_EQ(f.cal->Date(), EncodeDate(k.year, k.month, 1));
        EXPECT_EQ(f.cal->CellDate(0, 0), k.firstCell) << k.weekStart << " " << k.month;
        EXPECT_EQ(f.cal->GetLastDate(), k.firstCell + 41);
    }
}

TEST(Calendar, KeysMoveTheSelection)
{
    WeekStart ws(1);
    struct Case { TDateTime from; Word key; TShiftState shift; TDateTime want; };
    const Case cases[] = {
        {EncodeDate(2023, 3, 31), VK_PRIOR, TShiftState(), EncodeDate(2023, 2, 28)},
        {EncodeDate(2024, 3, 31), VK_PRIOR, TShiftState(), EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 1, 31), VK_NEXT, TShiftState(), EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 3, 13), VK_END, TShiftState(ssCtrl), EncodeDate(2024, 3, 31)},
        {EncodeDate(2024, 3, 13), VK_END, TShiftState(ssCtrl) | ssShift, EncodeDate(2024, 3, 17)},
        {EncodeDate(2024, 3, 13), VK_HOME, TShiftState(), EncodeDate(2024, 3, 11)},
        {EncodeDate(2024, 3, 13), VK_HOME, TShiftState(ssCtrl), EncodeDate(2024, 3, 1)},
        {EncodeDate(2024, 3, 1), VK_LEFT, TShiftState(), EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 3, 31), VK_DOWN, TShiftState(), EncodeDate(2024, 4, 7)},
        {EncodeDate(2024, 3, 3), VK_UP, TShiftState(), EncodeDate(2024, 2, 25)},
    };
    CalendarFixture f;
    for (const Case &k : cases) {
        f.cal->SetSelStart(k.from);
        f.cal->SendKey(k.key, k.shift);
        EXPECT_EQ(f.cal->GetSelStart(), k.want) << k.key;
        const TDateTime s = f.cal->GetSelStart();
        EXPECT_TRUE(f.cal->GetFirstDate() <= s && s <= f.cal->GetLastDate()) << "the selection stays visible";
    }
    EXPECT_TRUE(f.picked.empty());
    f.cal->SendKey(VK_ESCAPE, TShiftState());
    EXPECT_FALSE(f.cal->isVisible());
    EXPECT_TRUE(f.picked.empty()) << "Esc takes no date";
}

TEST(Calendar, TodayAndClearButtons)
{
    CalendarFixture f;
    const QPoint today = f.widgetPt(f.cal->GetTodayButtonRect());
    pressAt(f.cal, today);
    moveTo(f.cal, QPoint(-20, -20));
    releaseAt(f.cal, QPoint(-20, -20));
    EXPECT_TRUE(f.picked.empty()) << "released outside the button";
    EXPECT_TRUE(f.cal->isVisible());
    clickAt(f.cal, today);
    ASSERT_EQ(f.picked.size(), 1u);
    EXPECT_EQ(f.picked[0], ::Date());
    EXPECT_FALSE(f.cal->isVisible());

    f.cal->ShowPopup(TPoint(50, 50));
    clickAt(f.cal, f.widgetPt(f.cal->GetClearButtonRect()));
    ASSERT_EQ(f.picked.size(), 2u);
    EXPECT_EQ(f.picked[1], NullDate);
}

TEST(Calendar, ClickOnADayPicksIt)
{
    WeekStart ws(1);
    CalendarFixture f;
    const int top = f.cal->HeaderHeight() + f.cal->DayNameRowHeight();
    const TRect cell(f.cal->Margin() + 2 * f.cal->DayColumnWidth(), top + 2 * f.cal->WeekRowHeight(),
                     f.cal->Margin() + 3 * f.cal->DayColumnWidth(), top + 3 * f.cal->WeekRowHeight());
    clickAt(f.cal, f.widgetPt(cell));
    ASSERT_EQ(f.picked.size(), 1u);
    EXPECT_EQ(f.picked[0], f.cal->CellDate(2, 2));
    EXPECT_EQ(f.picked[0], EncodeDate(2024, 3, 13));
}

TEST(Calendar, HeldArrowStepsEvery170ms)
{
    CalendarFixture f;
    const QPoint arrow = f.widgetPt(f.cal->GetRightArrowRect());
    pressAt(f.cal, arrow);
    EXPECT_EQ(f.cal->Date(), EncodeDate(2024, 4, 1));
    f.clock.clock.Advance(169);
    EXPECT_EQ(f.cal->Date(), EncodeDate(2024, 4, 1));
    f.clock.clock.Advance(1);
    EXPECT_EQ(f.cal->Date(), EncodeDate(2024, 5, 1));
    f.clock.clock.Advance(340);
    EXPECT_EQ(f.cal->Date(), EncodeDate(2024, 7, 1));
    moveTo(f.cal, QPoint(5, f.cal->height() - 5));
    f.clock.clock.Advance(340);
    EXPECT_EQ(f.cal->Date(), EncodeDate(2024, 7, 1)) << "off the arrow nothing steps";
    releaseAt(f.cal, arrow);
    f.clock.clock.Advance(1000);
    EXPECT_EQ(f.cal->Date(), EncodeDate(2024, 7, 1));
    EXPECT_TRUE(f.picked.empty());
}

TEST(Calendar, MonthListScrollsWhenDraggedBelowIt)
{
    CalendarFixture f;
    pressAt(f.cal, f.widgetPt(f.cal->GetCaptionRect()));
    TAMonthListBox *list = f.cal->MonthList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->TopDate(), EncodeDate(2023, 12, 1)) << "the shown month is in the middle";
    // 30 pixels below the list.
    const QPoint below = list->mapToGlobal(QPoint(10, list->height() - 1 + 30));
    moveTo(f.cal, f.cal->mapFromGlobal(below));
    EXPECT_EQ(list->SelectedRow(), -1);
    f.clock.clock.Advance(100);
    EXPECT_EQ(list->TopDate(), EncodeDate(2024, 1, 1));
    f.clock.clock.Advance(200);
    EXPECT_EQ(list->TopDate(), EncodeDate(2024, 3, 1));
    // Back inside, on the fifth row: June 2024.
    const QPoint row = list->mapToGlobal(list->ClientToWidget(TPoint(10, 4 * list->RowHeight() + 2)).toQPoint());
    moveTo(f.cal, f.cal->mapFromGlobal(row));
    f.clock.clock.Advance(500);
    EXPECT_EQ(list->TopDate(), EncodeDate(2024, 3, 1)) << "inside the list the scrolling stops";
    releaseAt(f.cal, f.cal->mapFromGlobal(row));
    EXPECT_EQ(f.cal->MonthList(), nullptr);
    EXPECT_EQ(f.cal->Date(), EncodeDate(2024, 7, 1));
    EXPECT_TRUE(f.picked.empty());
}
