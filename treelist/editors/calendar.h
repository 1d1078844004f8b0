#pragma once
// The calendar that the date editor drops down: one month as six weeks under a
// caption bar with arrows for the previous and next month, a row of day-name
// letters and, at the bottom, the "Today" and "Clear" buttons. A press on the
// caption opens a list of months to pick another month by dragging. Picking a
// day closes the popup and hands the date to the editor through a callback.
// Also the small date helpers of the calendar and the first day of the week.
#include "platform/runtime/monthdates.h"
#include "treelist/editors/edithelpers.h"
#include "treelist/editors/popupcontrol.h"

#include <QPointer>
#include <climits>

// First day of the week, 0 = Sunday .. 6 = Saturday (German settings: Monday).
extern int FirstWeekDay;
// Sets FirstWeekDay from the system locale.
void InitFirstWeekDay();

// The calendar's names for the shared month routines.
inline void DecMonth(int &year, int &month) { ShiftMonths(year, month, -1); }
inline void IncMonth(int &year, int &month) { ShiftMonths(year, month, 1); }
inline void ChangeMonth(int &year, int &month, int delta) { ShiftMonths(year, month, delta); }
inline bool LeapYear(int year) { return IsLeapYear(year); }
// The time of day of a date.
TDateTime TimePart(TDateTime date);

class TCustomuxCalendar;
using TuxDatePickedEvent = std::function<void(TCustomuxCalendar *calendar)>;

class TCustomuxCalendar : public TuxInplacePopupControl
{
public:
    explicit TCustomuxCalendar(TuxInplaceEdit *editor);

    virtual TDateTime GetFirstDate() { return m_date; }
    virtual TDateTime GetLastDate() { return GetMonthEnd(); }
    virtual TDateTime GetMonthEnd() = 0;
    virtual TDateTime GetSelStart();
    virtual TDateTime GetSelFinish();
    virtual void SetDate(TDateTime date);
    virtual void SetSelStart(TDateTime date);
    virtual void SetSelFinish(TDateTime date);
    virtual void MakeSelectionVisible() = 0;
    virtual TDateTime GetDateAtPoint(const TPoint &clientPt) = 0;

    TDateTime Date() const { return m_date; }
    void UpdateSelFinish(TDateTime date);
    // Hands the selection to the date-picked callback.
    void DoClick();

    TuxDatePickedEvent OnDatePicked;

protected:
    // The control's own click after a release: the calendar picks in MouseUp.
    void Click() override {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    TDateTime m_date;
    TDateTime m_selStart;
    TDateTime m_selFinish;

private:
    TDateTime m_savedStart = NullDate;
};

class TuxGridDatePopup;

// The list of months that a press on the calendar's caption opens.
class TAMonthListBox : public TCustomControl
{
public:
    explicit TAMonthListBox(TuxGridDatePopup *calendar);
    ~TAMonthListBox() override;
    TDateTime TopDate() const { return m_topDate; }
    void SetTopDate(TDateTime date);
    int SelectedRow() const { return m_selectedRow; }
    void SetSelectedRow(int row);
    TDateTime GetSelectedDate() const;
    void StopTimer();
    int RowHeight() const { return m_rowHeight; }
    // A move of the calendar's held mouse, in the list's client coordinates.
    void TrackMouse(int x, int y);
    void UpdateMetrics();

protected:
    void Paint() override;
    void TimerEvent(int id) override;

private:
    TuxGridDatePopup *m_calendar;
    TDateTime m_topDate = NullDate;
    int m_rowHeight = 0;
    int m_selectedRow = 0;
    int m_timerId = 0;
};

class TuxGridDatePopup : public TCustomuxCalendar
{
public:
    explicit TuxGridDatePopup(TuxInplaceEdit *editor);
    ~TuxGridDatePopup() override;

    bool ShowToday() const { return m_showToday; }
    void SetShowToday(bool value);
    bool ShowClear() const { return m_showClear; }
    void SetShowClear(bool value);

    int GetDayColumn(TDateTime date) const;
    TDateTime GetFirstDate() override;
    TDateTime GetMonthEnd() override;
    TDateTime GetLastDate() override;
    void SetDate(TDateTime date) override;
    void SetSelFinish(TDateTime date) override;
    void MakeSelectionVisible() override;
    TDateTime GetDateAtPoint(const TPoint &clientPt) override;
    // The date shown in a cell of the day grid.
    TDateTime CellDate(int row, int column) const;

    void PrevMonth();
    void NextMonth();
    void MoveSelectionByMonth(int delta);
    void ClosePopup() override;
    void UpdateSize();
    void UpdateMetrics();

    TRect GetHeaderRect() const;
    TRect GetDaysRect() const;
    TRect GetLeftArrowRect() const;
    TRect GetRightArrowRect() const;
    TRect GetCaptionRect() const;
    TRect GetTodayButtonRect() const;
    TRect GetClearButtonRect() const;
    int CalcWidth() const;
    int CalcHeight() const;

    int DayColumnWidth() const { return m_colWidth; }
    int Margin() const { return m_margin; }
    int WeekRowHeight() const { return m_weekRowHeight; }
    int HeaderHeight() const { return m_headerHeight; }
    int DayNameRowHeight() const { return m_dayNameHeight; }
    int ButtonAreaHeight() const { return m_buttonAreaHeight; }
    TAMonthListBox *MonthList() const { return m_monthList; }

protected:
    void Paint() override;
    void KeyDown(Word &key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void TimerEvent(int id) override;
    void FontChanged() override;
    void Resize() override;

private:
    void drawMonth(TCanvas &c, QRegion &background);
    void drawButton(TCanvas &c, QRegion &background, const TRect &r, const QString &text, bool pressed);
    bool buttonShown() const { return m_showToday || m_showClear; }
    void stopRepeat();
    void closeMonthList();

    int m_colWidth = 0, m_margin = 0, m_weekRowHeight = 0, m_headerHeight = 0, m_dayNameHeight = 0;
    int m_todayWidth = 0, m_clearWidth = 0, m_buttonGap = 0, m_buttonHeight = 0, m_buttonAreaHeight = 0;
    TAMonthListBox *m_monthList = nullptr;
    int m_repeatTimer = 0;
    bool m_todayPressed = false, m_todayDown = false;
    bool m_clearPressed = false, m_clearDown = false;
    bool m_showToday = true, m_showClear = true;
    bool m_sizing = false;
    TPoint m_lastMouse = TPoint(INT_MIN, INT_MIN);
};
