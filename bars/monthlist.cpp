#include "bars/monthlist.h"
#include "bars/barhelpers.h"
#include "platform/runtime/formatsettings.h"

namespace uxbar {

TAMonthListBox::TAMonthListBox(const TFont &font, int rowHeight, int width)
    : TCustomControl(nullptr), m_rowHeight(std::max(1, rowHeight))
{
    MakeNoFocusPopup(this);
    SetNonClientInsets(TRect(1, 1, 1, 1));
    SetEraseBackground(false);
    Font().Assign(font);
    resize(width + 2, 2 + 7 * m_rowHeight);
}

TAMonthListBox::~TAMonthListBox()
{
    stopTimer();
}

void TAMonthListBox::SetTopDate(TDateTime date)
{
    if (date != m_topDate) {
        m_topDate = date;
        Invalidate();
    }
}

TDateTime TAMonthListBox::rowDate(int row) const
{
    if (m_topDate == NullDate)
        return NullDate;
    int y, m, d;
    DecodeDate(m_topDate, y, m, d);
    AddMonths(y, m, row);
    return EncodeDate(y, m, 1);
}

TDateTime TAMonthListBox::ChosenDate() const
{
    return m_selected >= 0 ? rowDate(m_selected) : NullDate;
}

int TAMonthListBox::IntervalForDistance(int d)
{
    if (d <= 11)
        return 500;
    if (d <= 23)
        return 250;
    if (d <= 35)
        return 100;
    return 50;
}

void TAMonthListBox::stopTimer()
{
    if (m_timer)
        Clock().StopTimer(m_timer);
    m_timer = 0;
    m_interval = 0;
    m_direction = 0;
}

void TAMonthListBox::TrackMouse(const TPoint &p)
{
    int row = -1;
    if (ClientRect().Contains(p)) {
        row = p.y / m_rowHeight;
        stopTimer();
    } else if (p.y < 0 || p.y >= ClientHeight()) {
        const int direction = p.y < 0 ? -1 : 1;
        // Counted from the first pixel outside.
        const int distance = p.y < 0 ? -p.y - 1 : p.y - ClientHeight();
        const int interval = IntervalForDistance(distance);
        if (interval != m_interval || direction != m_direction) {
            stopTimer();
            m_interval = interval;
            m_direction = direction;
            m_timer = Clock().StartTimer(interval, [this] { SetTopDate(rowDate(m_direction)); });
        }
    } else {
        stopTimer();
    }
    if (row != m_selected) {
        m_selected = row;
        Invalidate();
    }
}

void TAMonthListBox::NCPaint(TCanvas &canvas)
{
    canvas.FillRect(TRect(0, 0, width(), height()), clWindowFrame);
}

void TAMonthListBox::Paint()
{
    TCanvas &c = *Canvas();
    c.Font.Assign(Font());
    c.SetBkMode(TRANSPARENT);
    for (int row = 0; row < 7; ++row) {
        TRect r(0, row * m_rowHeight, ClientWidth(), (row + 1) * m_rowHeight);
        const bool sel = row == m_selected;
        c.FillRect(r, sel ? clWindowText : clWindow);
        c.SetTextColor(sel ? clWindow : clWindowText);
        const TDateTime d = rowDate(row);
        if (d == NullDate)
            continue;
        int y, m, day;
        DecodeDate(d, y, m, day);
        c.DrawText(FormatSettings.LongMonthNames[m - 1] + QLatin1Char(' ') + QString::number(y), r,
                   DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
}

} // namespace uxbar
