#pragma once
// The calendars of the date items: TuxBarCustomCalendar (selection and mouse
// tracking) and TuxBarDateNavigator, the one-month grid with its header arrows
// and, as the date combo's drop-down, the Today and Clear buttons. In pop-up
// mode it is a top-level window that never takes the focus.
#include "bars/bardates.h"
#include "platform/widgets/control.h"
#include <functional>
#include <memory>

namespace uxbar {
class TAMonthListBox;
}

class TuxBarCustomCalendar : public TCustomControl
{
public:
    explicit TuxBarCustomCalendar(QWidget *parent = nullptr);

    virtual TDateTime GetFirstDate() const { return m_firstDate; }
    virtual TDateTime GetLastDate() const { return GetLastMonthDate(); }
    virtual TDateTime GetLastMonthDate() const = 0;
    TDateTime GetSelStart() const;
    TDateTime GetSelFinish() const;
    virtual void SetFirstDate(TDateTime date);
    void SetSelStart(TDateTime date);
    virtual void SetSelFinish(TDateTime date);
    virtual void MakeSelectionVisible() = 0;
    virtual TDateTime PosToDateTime(const TPoint &p) const = 0;
    void RestoreSelection(TDateTime date);
    virtual void CancelMode();
    virtual void DateTimeChanged();

    std::function<void(TObject *)> OnDateTimeChanged;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    TDateTime m_savedStart = uxbar::NullDate;
    TDateTime m_firstDate;
    TDateTime m_anchor;
    TDateTime m_end;
    bool m_tracking = false;
};

class TuxBarDateNavigator : public TuxBarCustomCalendar
{
public:
    explicit TuxBarDateNavigator(bool popupMode);
    ~TuxBarDateNavigator() override;

    bool PopupMode() const { return m_popupMode; }
    bool ShowTodayButton = true;
    bool ShowClearButton = true;

    TDateTime GetFirstDate() const override;
    TDateTime GetLastDate() const override;
    TDateTime GetLastMonthDate() const override;
    // The first day of the shown month.
    TDateTime MonthStart() const { return m_firstDate; }
    void SetFirstDate(TDateTime date) override;
    void SetSelFinish(TDateTime date) override;
    void MakeSelectionVisible() override;
    TDateTime PosToDateTime(const TPoint &p) const override;
    void CancelMode() override;

    // Metrics from the font, and the window size they give.
    void CalcMetrics();
    int DayColWidth() const { return m_colWidth; }
    int DayRowHeight() const { return m_rowHeight; }
    int HeaderHeight() const { return m_headerHeight; }
    int SideMargin() const { return m_sideWidth; }
    int DaysTop() const { return m_headerHeight + m_daysOfWeekHeight; }
    // The Today button's width and the buttons' height (also the date
    // dialog's measures).
    int TodayButtonWidth() const { return m_todayWidth; }
    int ButtonHeight() const { return m_buttonHeight; }
    TRect TodayButtonRect() const;
    TRect ClearButtonRect() const;
    TRect LeftArrowRect() const;
    TRect RightArrowRect() const;
    // Clears pressed buttons and the arrow timer (the drop-down closes).
    void ResetState();
    void StepMonth(int delta);
    // The month list opened by a press on the title (nullptr when closed).
    uxbar::TAMonthListBox *MonthList() const { return m_monthList.get(); }
    TRect TitleRect() const;

protected:
    void Paint() override;
    void NCPaint(TCanvas &canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(Word &key, TShiftState shift) override;
    void FontChanged() override;

private:
    bool hasButtons() const { return m_popupMode && (ShowTodayButton || ShowClearButton); }
    void stopArrowTimer();
    void openMonthList();
    void closeMonthList();
    std::unique_ptr<uxbar::TAMonthListBox> m_monthList;
    void paintButton(TCanvas &c, const TRect &r, const QString &caption, bool pushed);

    bool m_popupMode;
    int m_colWidth = 0, m_sideWidth = 0, m_rowHeight = 0, m_headerHeight = 0, m_daysOfWeekHeight = 0;
    int m_todayWidth = 0, m_clearWidth = 0, m_buttonTop = 0, m_buttonHeight = 0, m_buttonsHeight = 0;
    int m_arrowTimer = 0;
    int m_arrowDelta = 0;
    bool m_arrowInside = false;
    bool m_todayPressed = false, m_todayInside = false;
    bool m_clearPressed = false, m_clearInside = false;
};
