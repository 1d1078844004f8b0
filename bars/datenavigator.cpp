#include "bars/datenavigator.h"
#include "bars/barhelpers.h"
#include "bars/bartypes.h"
#include "bars/monthlist.h"
#include "platform/runtime/formatsettings.h"
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

using namespace uxbar;

namespace {

TDateTime firstOfMonth(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, m, 1);
}

} // namespace

// ---- TuxBarCustomCalendar -------------------------------------------------------------

TuxBarCustomCalendar::TuxBarCustomCalendar(QWidget *parent) : TCustomControl(parent)
{
    m_firstDate = m_anchor = m_end = DatePart(Date());
    SetEraseBackground(false);
}

TDateTime TuxBarCustomCalendar::GetSelStart() const
{
    return m_end == NullDate ? m_anchor : std::min(m_anchor, m_end);
}

TDateTime TuxBarCustomCalendar::GetSelFinish() const
{
    return m_end == NullDate ? m_anchor : std::max(m_anchor, m_end);
}

void TuxBarCustomCalendar::SetFirstDate(TDateTime date)
{
    if (date != m_firstDate) {
        m_firstDate = date;
        Invalidate();
    }
}

void TuxBarCustomCalendar::SetSelStart(TDateTime date)
{
    m_anchor = date;
    m_end = NullDate;
    SetSelFinish(date);
}

void TuxBarCustomCalendar::SetSelFinish(TDateTime date)
{
    if (date == m_end)
        return;
    MakeSelectionVisible();
    m_end = date;
    MakeSelectionVisible();
    Invalidate();
}

void TuxBarCustomCalendar::RestoreSelection(TDateTime date)
{
    if (date != NullDate && date != GetSelFinish())
        SetSelFinish(date);
    else
        Invalidate();
}

void TuxBarCustomCalendar::CancelMode()
{
    m_tracking = false;
    SetMouseCapture(false);
}

void TuxBarCustomCalendar::DateTimeChanged()
{
    if (OnDateTimeChanged)
        OnDateTimeChanged(this);
}

void TuxBarCustomCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || shift.Contains(ssDouble))
        return;
    m_savedStart = GetSelStart();
    m_tracking = true;
    SetMouseCapture(true);
    const TDateTime d = PosToDateTime(TPoint(x, y));
    if (d != NullDate)
        SetSelStart(d);
}

void TuxBarCustomCalendar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (!m_tracking)
        return;
    const TPoint p(x, y);
    if (!ClientRect().Contains(p)) {
        RestoreSelection(m_savedStart);
    } else {
        const TDateTime d = PosToDateTime(p);
        if (d != NullDate)
            SetSelFinish(d);
    }
}

// ---- TuxBarDateNavigator ----------------------------------------------------------------

TuxBarDateNavigator::TuxBarDateNavigator(bool popupMode) : TuxBarCustomCalendar(nullptr), m_popupMode(popupMode)
{
    m_firstDate = firstOfMonth(m_firstDate);
    SetNonClientInsets(TRect(1, 1, 1, 1));
    SetColor(clWindow);
    if (popupMode) {
        MakeNoFocusPopup(this);
        hide();
    }
    CalcMetrics();
}

TuxBarDateNavigator::~TuxBarDateNavigator()
{
    stopArrowTimer();
}

void TuxBarDateNavigator::FontChanged()
{
    CalcMetrics();
    TuxBarCustomCalendar::FontChanged();
}

void TuxBarDateNavigator::CalcMetrics()
{
    const QFontMetrics fm(Font().toDrawingFont());
    const int zero = fm.horizontalAdvance(QLatin1Char('0'));
    const int th = fm.height();
    m_colWidth = 3 * zero;
    m_sideWidth = 2 * zero;
    m_rowHeight = th + 2;
    m_headerHeight = th + 1 + 4;
    m_daysOfWeekHeight = th + 3;
    m_todayWidth = fm.horizontalAdvance(uxBarResString(39450)) + m_colWidth;
    m_clearWidth = fm.horizontalAdvance(uxBarResString(39451)) + m_colWidth;
    const int size = std::max(1, Font().Size());
    m_buttonTop = size / 2;
    m_buttonHeight = (size * 5 + 1) / 2;
    m_buttonsHeight = size * 3 / 4 + m_buttonHeight + m_buttonTop;
    const int w = 2 + 2 * m_sideWidth + 7 * m_colWidth;
    int h = 2 + m_headerHeight + m_daysOfWeekHeight + 6 * m_rowHeight + 1;
    if (hasButtons())
        h += m_buttonsHeight;
    resize(w, h);
}

TDateTime TuxBarDateNavigator::GetFirstDate() const
{
    const int col = WeekDayColumn(m_firstDate);
    return m_firstDate - (col == 0 ? 7 : col);
}

TDateTime TuxBarDateNavigator::GetLastMonthDate() const
{
    int y, m, d;
    DecodeDate(m_firstDate, y, m, d);
    return EncodeDate(y, m, DaysPerMonth(y, m));
}

TDateTime TuxBarDateNavigator::GetLastDate() const
{
    return GetFirstDate() + 41;
}

void TuxBarDateNavigator::SetFirstDate(TDateTime date)
{
    TuxBarCustomCalendar::SetFirstDate(firstOfMonth(DatePart(date)));
}

void TuxBarDateNavigator::SetSelFinish(TDateTime date)
{
    // Single days: the anchor follows.
    m_anchor = date;
    TuxBarCustomCalendar::SetSelFinish(date);
}

void TuxBarDateNavigator::MakeSelectionVisible()
{
    if (m_anchor == NullDate)
        return;
    if (m_anchor < GetFirstDate()) {
        int y, m, d;
        DecodeDate(m_anchor, y, m, d);
        PrevMonth(y, m);
        SetFirstDate(EncodeDate(y, m, 1));
    }
    if (m_anchor > GetLastDate())
        SetFirstDate(m_anchor);
}

TDateTime TuxBarDateNavigator::PosToDateTime(const TPoint &p) const
{
    if (!ClientRect().Contains(p))
        return NullDate;
    const int top = DaysTop();
    if (p.y < top || p.y >= top + 6 * m_rowHeight || p.x < m_sideWidth || p.x >= m_sideWidth + 7 * m_colWidth)
        return NullDate;
    const int col = (p.x - m_sideWidth) / m_colWidth;
    const int row = (p.y - top) / m_rowHeight;
    return GetFirstDate() + 7 * row + col;
}

TRect TuxBarDateNavigator::LeftArrowRect() const
{
    return TRect(0, 0, m_colWidth, m_headerHeight);
}

TRect TuxBarDateNavigator::RightArrowRect() const
{
    return TRect(ClientWidth() - m_colWidth, 0, ClientWidth(), m_headerHeight);
}

TRect TuxBarDateNavigator::TitleRect() const
{
    return TRect(m_colWidth, 0, ClientWidth() - m_colWidth, m_headerHeight);
}

void TuxBarDateNavigator::openMonthList()
{
    m_monthList = std::make_unique<TAMonthListBox>(Font(), m_headerHeight - 2, 6 * m_colWidth);
    const TRect t = TitleRect();
    const TPoint centre = ClientToScreen(TPoint((t.left + t.right) / 2, (t.top + t.bottom) / 2));
    m_monthList->move(centre.x - m_monthList->width() / 2, centre.y - m_monthList->height() / 2);
    int y, m, d;
    DecodeDate(m_firstDate, y, m, d);
    AddMonths(y, m, -3);
    m_monthList->SetTopDate(EncodeDate(y, m, 1));
    m_monthList->show();
    SetMouseCapture(true);
}

void TuxBarDateNavigator::closeMonthList()
{
    if (m_monthList)
        m_monthList.release()->deleteLater();
}

TRect TuxBarDateNavigator::TodayButtonRect() const
{
    if (!m_popupMode || !ShowTodayButton)
        return TRect();
    const int top = ClientHeight() + m_buttonTop - m_buttonsHeight;
    const int free = ClientWidth() - m_todayWidth - (ShowClearButton ? m_clearWidth : 0);
    const int left = ShowClearButton ? free / 3 : free / 2;
    return TRect(left, top, left + m_todayWidth, top + m_buttonHeight);
}

TRect TuxBarDateNavigator::ClearButtonRect() const
{
    if (!m_popupMode || !ShowClearButton)
        return TRect();
    const int top = ClientHeight() + m_buttonTop - m_buttonsHeight;
    const int free = ClientWidth() - m_clearWidth - (ShowTodayButton ? m_todayWidth : 0);
    const int right = ShowTodayButton ? ClientWidth() - free / 3 : (ClientWidth() + m_clearWidth) / 2;
    return TRect(right - m_clearWidth, top, right, top + m_buttonHeight);
}

void TuxBarDateNavigator::StepMonth(int delta)
{
    int y, m, d;
    DecodeDate(m_firstDate, y, m, d);
    AddMonths(y, m, delta);
    SetFirstDate(EncodeDate(y, m, 1));
}

void TuxBarDateNavigator::stopArrowTimer()
{
    if (m_arrowTimer)
        Clock().StopTimer(m_arrowTimer);
    m_arrowTimer = 0;
}

void TuxBarDateNavigator::ResetState()
{
    stopArrowTimer();
    closeMonthList();
    SetMouseCapture(false);
    m_tracking = false;
    m_todayPressed = m_todayInside = m_clearPressed = m_clearInside = false;
}

void TuxBarDateNavigator::CancelMode()
{
    ResetState();
}

void TuxBarDateNavigator::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    const TPoint p(x, y);
    if (button == mbLeft && hasButtons() && p.y >= ClientHeight() - m_buttonsHeight) {
        if (TodayButtonRect().Contains(p))
            m_todayPressed = m_todayInside = true;
        else if (ClearButtonRect().Contains(p))
            m_clearPressed = m_clearInside = true;
        if (m_todayPressed || m_clearPressed)
            SetMouseCapture(true);
        Invalidate();
        return;
    }
    TuxBarCustomCalendar::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (TitleRect().Contains(p) && !shift.Contains(ssDouble)) {
        m_tracking = false;
        openMonthList();
        return;
    }
    const int delta = LeftArrowRect().Contains(p) ? -1 : RightArrowRect().Contains(p) ? 1 : 0;
    if (delta) {
        m_tracking = false;
        StepMonth(delta);
        m_arrowDelta = delta;
        m_arrowInside = true;
        SetMouseCapture(true);
        m_arrowTimer = Clock().StartTimer(170, [this] {
            if (m_arrowInside)
                StepMonth(m_arrowDelta);
        });
    }
}

void TuxBarDateNavigator::MouseMove(TShiftState shift, int x, int y)
{
    const TPoint p(x, y);
    if (m_arrowTimer) {
        m_arrowInside = (m_arrowDelta < 0 ? LeftArrowRect() : RightArrowRect()).Contains(p);
        return;
    }
    if (m_monthList) {
        m_monthList->TrackMouse(m_monthList->ScreenToClient(ClientToScreen(p)));
        return;
    }
    if (m_todayPressed || m_clearPressed) {
        const bool inside = (m_todayPressed ? TodayButtonRect() : ClearButtonRect()).Contains(p);
        bool &flag = m_todayPressed ? m_todayInside : m_clearInside;
        if (inside != flag) {
            flag = inside;
            Invalidate();
        }
        return;
    }
    TuxBarCustomCalendar::MouseMove(shift, x, y);
}

void TuxBarDateNavigator::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft)
        return;
    SetMouseCapture(false);
    if (m_arrowTimer) {
        stopArrowTimer();
        return;
    }
    if (m_monthList) {
        const TDateTime chosen = m_monthList->ChosenDate();
        closeMonthList();
        if (chosen != NullDate)
            SetFirstDate(chosen);
        return;
    }
    const TPoint p(x, y);
    bool onButton = false;
    if (m_todayPressed || m_clearPressed) {
        const bool today = m_todayPressed;
        const bool inside = (today ? TodayButtonRect() : ClearButtonRect()).Contains(p);
        m_todayPressed = m_todayInside = m_clearPressed = m_clearInside = false;
        Invalidate();
        if (!inside)
            return;
        SetSelStart(today ? DatePart(Date()) : NullDate);
        onButton = true;
    } else if (!m_tracking) {
        return;
    }
    m_tracking = false;
    if (onButton || (ClientRect().Contains(p) && PosToDateTime(p) != NullDate))
        DateTimeChanged();
    else
        RestoreSelection(m_savedStart);
}

void TuxBarDateNavigator::KeyDown(Word &key, TShiftState shift)
{
    if (!m_popupMode)
        return TuxBarCustomCalendar::KeyDown(key, shift);
    TDateTime d = GetSelStart();
    if (d == NullDate)
        d = DatePart(Date());
    int y, m, day;
    DecodeDate(d, y, m, day);
    const bool ctrl = shift == TShiftState(ssCtrl);
    switch (key) {
    case VK_RETURN:
        if (!m_monthList)
            DateTimeChanged();
        key = 0;
        return;
    case VK_PRIOR:
    case VK_NEXT:
        AddMonths(y, m, key == VK_PRIOR ? -1 : 1);
        d = EncodeDate(y, m, CheckDay(y, m, day));
        break;
    case VK_HOME: d = ctrl ? EncodeDate(y, m, 1) : d - WeekDayColumn(d); break;
    case VK_END: d = ctrl ? EncodeDate(y, m, DaysPerMonth(y, m)) : d + 6 - WeekDayColumn(d); break;
    case VK_LEFT: d -= 1; break;
    case VK_RIGHT: d += 1; break;
    case VK_UP: d -= 7; break;
    case VK_DOWN: d += 7; break;
    default: return TuxBarCustomCalendar::KeyDown(key, shift);
    }
    key = 0;
    SetSelStart(d);
}

void TuxBarDateNavigator::NCPaint(TCanvas &canvas)
{
    TRect r(0, 0, width(), height());
    canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
}

void TuxBarDateNavigator::paintButton(TCanvas &c, const TRect &r, const QString &caption, bool pushed)
{
    c.FillRect(r, clBtnFace);
    TRect e = r;
    c.DrawEdge(e, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    TRect t = r;
    if (pushed)
        t.Offset(1, 1);
    c.SetBkMode(TRANSPARENT);
    c.SetTextColor(clBtnText);
    c.DrawText(caption, t, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

void TuxBarDateNavigator::Paint()
{
    TCanvas &c = *Canvas();
    c.Font.Assign(Font());
    c.SetBkMode(TRANSPARENT);
    const int w = ClientWidth();
    c.FillRect(ClientRect(), clWindow);
    // Header: arrows and the month's title.
    TRect header(0, 0, w, m_headerHeight);
    c.FillRect(header, clBtnFace);
    TRect he = header;
    c.DrawEdge(he, BDR_RAISEDINNER, BF_RECT);
    const int s = std::max(2, m_headerHeight / 4);
    const int cy = m_headerHeight / 2;
    for (int i = 0; i < s; ++i) {
        const int lx = m_colWidth / 2 - s / 2 + i;
        c.FillRect(TRect(lx, cy - i, lx + 1, cy + i + 1), clBtnText);
        const int rx = w - m_colWidth / 2 + s / 2 - i;
        c.FillRect(TRect(rx, cy - i, rx + 1, cy + i + 1), clBtnText);
    }
    int y, m, d;
    DecodeDate(m_firstDate, y, m, d);
    c.SetTextColor(clBtnText);
    c.DrawText(FormatSettings.LongMonthNames[m - 1] + QLatin1Char(' ') + QString::number(y), header,
               DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    // Day names from the first day of the week.
    c.SetTextColor(clWindowText);
    const int namesTop = m_headerHeight;
    for (int col = 0; col < 7; ++col) {
        const int dow = (FormatSettings.FirstDayOfWeek - 1 + col) % 7;
        TRect r(m_sideWidth + col * m_colWidth, namesTop, m_sideWidth + (col + 1) * m_colWidth - 3,
                namesTop + m_daysOfWeekHeight - 2);
        c.DrawText(FormatSettings.ShortDayNames[dow].left(1), r, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
    }
    const int lineY = namesTop + m_daysOfWeekHeight - 2;
    c.FillRect(TRect(m_sideWidth, lineY, w - m_sideWidth, lineY + 1), clBtnShadow);
    // The days.
    const TDateTime first = GetFirstDate();
    const TDateTime today = DatePart(Date());
    const TDateTime selA = GetSelStart(), selB = GetSelFinish();
    for (int i = 0; i < 42; ++i) {
        const TDateTime day = first + i;
        TRect r(m_sideWidth + (i % 7) * m_colWidth, DaysTop() + (i / 7) * m_rowHeight,
                m_sideWidth + (i % 7 + 1) * m_colWidth, DaysTop() + (i / 7 + 1) * m_rowHeight);
        const bool selected = selA != NullDate && day >= selA && day <= selB;
        TRect inner = r;
        if (day == today) {
            c.FillRect(TRect(r.left, r.top, r.right, r.top + 1), TColor(0x000080));
            c.FillRect(TRect(r.left, r.bottom - 1, r.right, r.bottom), TColor(0x000080));
            c.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom), TColor(0x000080));
            c.FillRect(TRect(r.right - 1, r.top, r.right, r.bottom), TColor(0x000080));
            inner = r.Inflated(-1, -1);
        }
        c.FillRect(inner, selected ? clHighlight : clWindow);
        const bool inMonth = day >= m_firstDate && day <= GetLastMonthDate();
        c.SetTextColor(selected ? clHighlightText : inMonth ? clWindowText : clGrayText);
        TRect t = inner;
        t.right -= 3;
        c.DrawText(QString::number(GetDateElement(3, day)), t, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
    }
    if (hasButtons()) {
        const int lineTop = ClientHeight() - m_buttonsHeight;
        c.FillRect(TRect(m_sideWidth, lineTop, w - m_sideWidth, lineTop + 1), clBtnShadow);
        if (ShowTodayButton)
            paintButton(c, TodayButtonRect(), uxBarResString(39450), m_todayPressed && m_todayInside);
        if (ShowClearButton)
            paintButton(c, ClearButtonRect(), uxBarResString(39451), m_clearPressed && m_clearInside);
    }
}
