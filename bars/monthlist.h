#pragma once
// TAMonthListBox: the list of seven months the date calendar opens on its
// title. The calendar keeps the mouse and passes its moves on; outside the
// list it scrolls faster the farther the mouse is away.
#include "bars/bardates.h"
#include "platform/widgets/control.h"

namespace uxbar {

class TAMonthListBox : public TCustomControl
{
public:
    // rowHeight: the calendar's header height - 2; width: six day columns.
    TAMonthListBox(const TFont &font, int rowHeight, int width);
    ~TAMonthListBox() override;

    // The first day of the month in the first row.
    TDateTime TopDate() const { return m_topDate; }
    void SetTopDate(TDateTime date);
    int SelectedRow() const { return m_selected; }
    // The first day of the selected row's month, NullDate without selection.
    TDateTime ChosenDate() const;
    // A move of the mouse, in the list's client coordinates.
    void TrackMouse(const TPoint &p);
    // The scroll period now (0: not scrolling) and its direction (-1 up, 1 down).
    int ScrollInterval() const { return m_interval; }
    int ScrollDirection() const { return m_direction; }
    static int IntervalForDistance(int pixelsOutside);

protected:
    void Paint() override;
    void NCPaint(TCanvas &canvas) override;

private:
    TDateTime rowDate(int row) const;
    void stopTimer();
    TDateTime m_topDate = NullDate;
    int m_rowHeight;
    int m_selected = -1;
    int m_timer = 0;
    int m_interval = 0;
    int m_direction = 0;
};

} // namespace uxbar
