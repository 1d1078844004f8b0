#include "treelist/editors/calendar.h"

#include "platform/widgets/uierror.h"
#include "treelist/editors/editresources.h"

#include <QLocale>
#include <cmath>

// ---- date helpers -------------------------------------------------------------------------

int FirstWeekDay = 1;

void InitFirstWeekDay()
{
    // Qt counts Monday 1 .. Sunday 7; the calendar Sunday 0 .. Saturday 6.
    FirstWeekDay = int(QLocale::system().firstDayOfWeek()) % 7;
}

TDateTime TimePart(TDateTime date)
{
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(date, h, m, s, ms);
    return EncodeTime(h, m, s, ms);
}

// ---- calendar base ------------------------------------------------------------------------

TCustomuxCalendar::TCustomuxCalendar(TuxInplaceEdit *editor) : TuxInplacePopupControl(editor)
{
    m_date = ::Date();
    m_selStart = m_date;
    m_selFinish = m_date;
    SetColor(clWindow);
}

TDateTime TCustomuxCalendar::GetSelStart()
{
    if (m_selFinish <= m_selStart && m_selFinish != NullDate)
        return m_selFinish;
    return m_selStart;
}

TDateTime TCustomuxCalendar::GetSelFinish()
{
    return qMax(m_selStart, m_selFinish);
}

void TCustomuxCalendar::SetDate(TDateTime date)
{
    if (m_date != date) {
        m_date = date;
        Invalidate();
    }
}

void TCustomuxCalendar::SetSelStart(TDateTime date)
{
    m_selStart = date;
    m_selFinish = NullDate;
    SetSelFinish(date);
}

void TCustomuxCalendar::SetSelFinish(TDateTime date)
{
    if (date == m_selFinish)
        return;
    MakeSelectionVisible();
    m_selFinish = date;
    MakeSelectionVisible();
    Invalidate();
}

void TCustomuxCalendar::UpdateSelFinish(TDateTime date)
{
    if (date == NullDate || date == GetSelFinish())
        return;
    const TDateTime before = m_selFinish;
    SetSelFinish(date);
    if (m_selFinish == before)
        Invalidate();
}

void TCustomuxCalendar::DoClick()
{
    if (OnDatePicked)
        OnDatePicked(this);
}

void TCustomuxCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TuxInplacePopupControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || shift.Contains(ssDouble))
        return;
    m_savedStart = GetSelStart();
    const TDateTime d = GetDateAtPoint(TPoint(x, y));
    if (d != NullDate)
        SetSelStart(d);
}

void TCustomuxCalendar::MouseMove(TShiftState shift, int x, int y)
{
    TuxInplacePopupControl::MouseMove(shift, x, y);
    if (!shift.Contains(ssLeft))
        return;
    const TDateTime d = GetDateAtPoint(TPoint(x, y));
    if (d != NullDate)
        SetSelFinish(d);
    else if (!ClientRect().Contains(ClientToWidget(TPoint(x, y))))
        UpdateSelFinish(m_savedStart);
}

void TCustomuxCalendar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TuxInplacePopupControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && !shift.Contains(ssDouble) && x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight())
        DoClick();
}

// ---- month list ---------------------------------------------------------------------------

TAMonthListBox::TAMonthListBox(TuxGridDatePopup *calendar) : TCustomControl(calendar), m_calendar(calendar)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    SetNonClientInsets(TRect(1, 1, 1, 1));
    SetColor(clWindow);
}

TAMonthListBox::~TAMonthListBox()
{
    StopTimer();
}

void TAMonthListBox::UpdateMetrics()
{
    Font().Assign(m_calendar->Font());
    m_rowHeight = m_calendar->HeaderHeight() - 2;
    resize(2 * GetSystemMetrics(SM_CXBORDER) + 6 * m_calendar->DayColumnWidth(),
           2 * GetSystemMetrics(SM_CYBORDER) + 7 * m_rowHeight);
}

void TAMonthListBox::SetTopDate(TDateTime date)
{
    if (m_topDate == date)
        return;
    m_topDate = date;
    Invalidate();
}

void TAMonthListBox::SetSelectedRow(int row)
{
    if (m_selectedRow == row)
        return;
    m_selectedRow = row;
    Invalidate();
}

TDateTime TAMonthListBox::GetSelectedDate() const
{
    if (m_selectedRow == -1 || m_topDate == NullDate)
        return NullDate;
    int y = 0, m = 0, d = 0;
    DecodeDate(m_topDate, y, m, d);
    ChangeMonth(y, m, m_selectedRow);
    return EncodeDate(y, m, 1);
}

void TAMonthListBox::StopTimer()
{
    if (m_timerId != 0) {
        KillTimer(m_timerId);
        m_timerId = 0;
    }
}

void TAMonthListBox::TrackMouse(int x, int y)
{
    const int w = ClientWidth();
    const int h = ClientHeight();
    if (x >= 0 && y >= 0 && x < w && y < h) {
        StopTimer();
        SetSelectedRow(m_rowHeight > 0 ? y / m_rowHeight : 0);
        return;
    }
    SetSelectedRow(-1);
    if (y >= 0 && y < h)
        return;
    const int d = y < 0 ? y : y + 1 - h;
    int s = (d > 0 ? 1 : -1) + d / 12;
    s = qBound(-4, s, 4);
    const int id = s + 5;
    if (m_timerId == id)
        return;
    StopTimer();
    static const int intervals[5] = {0, 500, 250, 100, 50};
    SetTimer(id, intervals[qAbs(s)]);
    m_timerId = id;
}

void TAMonthListBox::TimerEvent(int id)
{
    if (m_topDate == NullDate)
        return;
    int y = 0, m = 0, d = 0;
    DecodeDate(m_topDate, y, m, d);
    ChangeMonth(y, m, id < 6 ? -1 : 1);
    SetTopDate(EncodeDate(y, m, 1));
}

void TAMonthListBox::Paint()
{
    TCanvas &c = *Canvas();
    c.Font.Assign(Font());
    if (m_topDate == NullDate)
        return;
    int y = 0, m = 0, d = 0;
    DecodeDate(m_topDate, y, m, d);
    for (int row = 0; row < 7; ++row) {
        const bool selected = row == m_selectedRow;
        TRect r(0, row * m_rowHeight, ClientWidth(), (row + 1) * m_rowHeight);
        c.FillRect(r, selected ? clWindowText : clWindow);
        c.SetTextColor(selected ? clWindow : clWindowText);
        c.SetBkMode(TRANSPARENT);
        const QString text = FormatSettings.LongMonthNames[size_t(m - 1)] + QLatin1Char(' ') + QString::number(y);
        c.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        IncMonth(y, m);
    }
}

// ---- grid popup ---------------------------------------------------------------------------

TuxGridDatePopup::TuxGridDatePopup(TuxInplaceEdit *editor) : TCustomuxCalendar(editor)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(::Date(), y, m, d);
    m_date = EncodeDate(y, m, 1);
    resize(20, 20);
    UpdateMetrics();
}

TuxGridDatePopup::~TuxGridDatePopup()
{
    closeMonthList();
}

void TuxGridDatePopup::SetShowToday(bool value)
{
    if (m_showToday == value)
        return;
    m_showToday = value;
    UpdateSize();
}

void TuxGridDatePopup::SetShowClear(bool value)
{
    if (m_showClear == value)
        return;
    m_showClear = value;
    UpdateSize();
}

int TuxGridDatePopup::GetDayColumn(TDateTime date) const
{
    int c = DayOfWeek(date) - FirstWeekDay - 1;
    if (c < 0)
        c += 7;
    return c;
}

TDateTime TuxGridDatePopup::GetFirstDate()
{
    const int c = GetDayColumn(m_date);
    return c == 0 ? m_date - 7 : m_date - c;
}

TDateTime TuxGridDatePopup::GetMonthEnd()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    return EncodeDate(y, m, DaysPerMonth(y, m));
}

TDateTime TuxGridDatePopup::GetLastDate()
{
    return GetFirstDate() + 41;
}

void TuxGridDatePopup::SetDate(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(DatePart(date), y, m, d);
    TCustomuxCalendar::SetDate(EncodeDate(y, m, 1));
}

void TuxGridDatePopup::SetSelFinish(TDateTime date)
{
    if (date != m_selFinish)
        m_selStart = date;
    TCustomuxCalendar::SetSelFinish(date);
}

void TuxGridDatePopup::MakeSelectionVisible()
{
    const TDateTime s = GetSelStart();
    if (s == NullDate)
        return;
    if (GetFirstDate() > s) {
        int y = 0, m = 0, d = 0;
        DecodeDate(s, y, m, d);
        DecMonth(y, m);
        SetDate(EncodeDate(y, m, CheckDay(y, m, d)));
    }
    if (GetLastDate() < s)
        SetDate(DatePart(s));
}

TDateTime TuxGridDatePopup::CellDate(int row, int column) const
{
    const int d = GetDayColumn(m_date);
    int k = 7 * row + column + 1 - d;
    if (d == 0)
        k -= 7;
    return m_date - 1 + k;
}

TDateTime TuxGridDatePopup::GetDateAtPoint(const TPoint &p)
{
    const int left = m_margin;
    const int top = m_headerHeight + m_dayNameHeight;
    if (p.x < left || p.x >= left + 7 * m_colWidth || p.y < top || p.y >= top + 6 * m_weekRowHeight
        || p.x >= ClientWidth() || p.y >= ClientHeight())
        return NullDate;
    return CellDate((p.y - top) / m_weekRowHeight, (p.x - left) / m_colWidth);
}

void TuxGridDatePopup::PrevMonth()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    DecMonth(y, m);
    SetDate(EncodeDate(y, m, 1));
    Invalidate();
}

void TuxGridDatePopup::NextMonth()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    IncMonth(y, m);
    SetDate(EncodeDate(y, m, 1));
    Invalidate();
}

void TuxGridDatePopup::MoveSelectionByMonth(int delta)
{
    const TDateTime s = GetSelStart();
    if (s == NullDate)
        return;
    int y = 0, m = 0, d = 0;
    DecodeDate(s, y, m, d);
    ChangeMonth(y, m, delta);
    SetSelStart(EncodeDate(y, m, CheckDay(y, m, d)));
}

void TuxGridDatePopup::stopRepeat()
{
    if (m_repeatTimer != 0) {
        KillTimer(m_repeatTimer);
        m_repeatTimer = 0;
    }
}

void TuxGridDatePopup::closeMonthList()
{
    delete m_monthList;
    m_monthList = nullptr;
}

void TuxGridDatePopup::ClosePopup()
{
    if (isVisible()) {
        if (MouseCapture())
            SetMouseCapture(false);
        stopRepeat();
        closeMonthList();
        m_todayPressed = m_todayDown = false;
        m_clearPressed = m_clearDown = false;
    }
    TuxInplacePopupControl::ClosePopup();
}

// ---- metrics and geometry ----

void TuxGridDatePopup::UpdateMetrics()
{
    const QFontMetrics fm(Font().toQFont());
    const int zero = fm.horizontalAdvance(QLatin1Char('0'));
    const int th = fm.height();
    m_colWidth = 3 * zero;
    m_margin = 2 * zero;
    m_weekRowHeight = th + 2;
    m_headerHeight = th + 5;
    m_dayNameHeight = th + 3;
    m_todayWidth = fm.horizontalAdvance(LoadEditorStr(uxSToday)) + m_colWidth;
    m_clearWidth = fm.horizontalAdvance(LoadEditorStr(uxSClear)) + m_colWidth;
    m_buttonGap = Font().Size() / 2;
    m_buttonHeight = MulDiv(th, 20, 13);
    m_buttonAreaHeight = Font().Size() * 3 / 4 + m_buttonHeight + m_buttonGap;
    UpdateSize();
}

int TuxGridDatePopup::CalcWidth() const
{
    const TRect in = NonClientInsets();
    return in.left + in.right + 2 * m_margin + 7 * m_colWidth;
}

int TuxGridDatePopup::CalcHeight() const
{
    const TRect in = NonClientInsets();
    return in.top + in.bottom + m_headerHeight + m_dayNameHeight + 6 * m_weekRowHeight + 1
        + (buttonShown() ? m_buttonAreaHeight : 0);
}

void TuxGridDatePopup::UpdateSize()
{
    if (m_sizing)
        return;
    m_sizing = true;
    resize(CalcWidth(), CalcHeight());
    m_sizing = false;
    Invalidate();
}

TRect TuxGridDatePopup::GetHeaderRect() const
{
    return TRect(0, 0, ClientWidth(), m_headerHeight);
}

TRect TuxGridDatePopup::GetDaysRect() const
{
    return TRect(0, m_headerHeight, ClientWidth(), m_headerHeight + m_dayNameHeight + 6 * m_weekRowHeight + 1);
}

TRect TuxGridDatePopup::GetLeftArrowRect() const
{
    return TRect(1, 1, m_colWidth - 1, m_headerHeight - 1);
}

TRect TuxGridDatePopup::GetRightArrowRect() const
{
    return TRect(ClientWidth() - m_colWidth, 1, ClientWidth() - 1, m_headerHeight - 1);
}

TRect TuxGridDatePopup::GetCaptionRect() const
{
    const TRect days = GetDaysRect();
    TRect r(days.left + m_colWidth, 0, days.right - m_colWidth, days.top - 1);
    r.top = r.bottom - m_headerHeight + 2;
    return r;
}

TRect TuxGridDatePopup::GetTodayButtonRect() const
{
    const int w = ClientWidth();
    const int left = (w - m_todayWidth - (m_showClear ? m_clearWidth : 0)) / (m_showClear ? 3 : 2);
    const int top = ClientHeight() + m_buttonGap - m_buttonAreaHeight;
    return TRect(left, top, left + m_todayWidth, top + m_buttonHeight);
}

TRect TuxGridDatePopup::GetClearButtonRect() const
{
    const int w = ClientWidth();
    const int spacing = (w - (m_showToday ? m_todayWidth : 0) - m_clearWidth) / (m_showToday ? 3 : 2);
    const int left = w - m_clearWidth - spacing;
    const int top = ClientHeight() + m_buttonGap - m_buttonAreaHeight;
    return TRect(left, top, left + m_clearWidth, top + m_buttonHeight);
}

// ---- painting ----

void TuxGridDatePopup::drawButton(TCanvas &c, QRegion &background, const TRect &rect, const QString &text,
                                  bool pressed)
{
    background -= QRegion(rect.toQRect());
    TRect r = rect;
    if (pressed) {
        c.DrawFrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    } else {
        c.FillRect(TRect(r.left, r.bottom - 1, r.right, r.bottom), clBtnText);
        c.FillRect(TRect(r.right - 1, r.top, r.right, r.bottom), clBtnText);
        c.FillRect(TRect(r.left, r.top, r.right - 1, r.top + 1), clBtnFace);
        c.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom - 1), clBtnFace);
        const TRect in = r.Inflated(-1, -1);
        c.FillRect(TRect(in.left, in.bottom - 1, in.right, in.bottom), clBtnShadow);
        c.FillRect(TRect(in.right - 1, in.top, in.right, in.bottom), clBtnShadow);
        c.FillRect(TRect(in.left, in.top, in.right - 1, in.top + 1), clBtnHighlight);
        c.FillRect(TRect(in.left, in.top, in.left + 1, in.bottom - 1), clBtnHighlight);
        c.FillRect(TRect(in.right - 2, in.top, in.right - 1, in.top + 1), clBtnFace);
    }
    TRect t = rect.Inflated(-2, -2);
    c.FillRect(t, clBtnFace);
    if (pressed)
        t = t.Offsetted(1, 1);
    c.Font.Assign(Font());
    c.SetTextColor(clBtnText);
    c.SetBkMode(TRANSPARENT);
    c.DrawText(text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TuxGridDatePopup::drawMonth(TCanvas &c, QRegion &background)
{
    const TRect header = GetHeaderRect();
    background -= QRegion(header.toQRect());
    c.FillRect(header, clBtnFace);
    TRect edge = header;
    c.DrawEdge(edge, BDR_RAISEDINNER, BF_RECT);
    // The arrows.
    int s = m_headerHeight / 2;
    if (s % 2 == 0)
        ++s;
    const int midY = header.top + m_headerHeight / 2;
    c.Pen.SetColor(clBtnText);
    c.Brush.SetColor(clBtnText);
    const int lx = header.left + m_margin - 1;
    c.Polygon({TPoint(lx, midY), TPoint(lx + s / 2, midY - s / 2), TPoint(lx + s / 2, midY + s / 2)});
    const int rx = header.right - m_margin;
    c.Polygon({TPoint(rx, midY), TPoint(rx - s / 2, midY - s / 2), TPoint(rx - s / 2, midY + s / 2)});
    // The caption.
    int year = 0, month = 0, day = 0;
    DecodeDate(m_date, year, month, day);
    c.Font.Assign(Font());
    c.SetTextColor(clBtnText);
    c.SetBkMode(TRANSPARENT);
    TRect caption = header;
    c.DrawText(FormatSettings.LongMonthNames[size_t(month - 1)] + QLatin1Char(' ') + QString::number(year), caption,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    // The day names.
    const int gridLeft = m_margin;
    const TRect names(gridLeft, m_headerHeight, gridLeft + 7 * m_colWidth, m_headerHeight + m_dayNameHeight - 2);
    c.FillRect(TRect(names.left - 8, names.top, names.right + 8, names.bottom), clWindow);
    c.FillRect(TRect(names.left, names.bottom - 1, names.right, names.bottom), clBtnShadow);
    c.FillRect(TRect(names.left, names.bottom, names.right, names.bottom + 1), clWindow);
    c.SetTextColor(clWindowText);
    for (int i = 0; i < 7; ++i) {
        const QString name = FormatSettings.ShortDayNames[size_t((FirstWeekDay + i) % 7)].left(1);
        TRect r(gridLeft + i * m_colWidth, names.top, gridLeft + (i + 1) * m_colWidth - 3, names.bottom - 1);
        c.DrawText(name, r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

    // The weeks.
    const TDateTime today = ::Date();
    const TDateTime monthEnd = GetMonthEnd();
    const TDateTime selStart = GetSelStart();
    const TDateTime selFinish = GetSelFinish();
    const int top = m_headerHeight + m_dayNameHeight;
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col) {
            const TDateTime date = CellDate(row, col);
            TRect cell(gridLeft + col * m_colWidth, top + row * m_weekRowHeight, gridLeft + (col + 1) * m_colWidth,
                       top + (row + 1) * m_weekRowHeight);
            const bool selected = selStart != NullDate && selStart <= date && date <= selFinish;
            TColor back = clWindow;
            TColor text = clWindowText;
            if (selected) {
                back = clBtnFace;
                text = clHighlightText;
            } else if (date < m_date || date > monthEnd) {
                text = clGrayText;
            }
            c.FillRect(cell, back);
            TRect t = cell;
            if (date == today) {
                const TColor old = c.Brush.Color();
                c.Brush.SetColor(RGB(128, 0, 0));
                c.FrameRect(cell);
                c.Brush.SetColor(old);
                t.Inflate(-1, -1);
            }
            int y = 0, m = 0, d = 0;
            DecodeDate(date, y, m, d);
            c.SetTextColor(text);
            t.right -= 3;
            c.DrawText(QString::number(d), t, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        }
    background -= QRegion(QRect(gridLeft, m_headerHeight, 7 * m_colWidth, m_dayNameHeight + 6 * m_weekRowHeight));
}

void TuxGridDatePopup::Paint()
{
    TCanvas &c = *Canvas();
    QRegion background(QRect(0, 0, ClientWidth(), ClientHeight()));
    c.FillRect(TRect(0, 0, ClientWidth(), ClientHeight()), clWindow);
    drawMonth(c, background);
    if (buttonShown()) {
        const int y = ClientHeight() - m_buttonAreaHeight - 1;
        c.FillRect(TRect(m_margin, y, ClientWidth() - m_margin, y + 1), clBtnShadow);
        if (m_showToday)
            drawButton(c, background, GetTodayButtonRect(), LoadEditorStr(uxSToday), m_todayPressed && m_todayDown);
        if (m_showClear)
            drawButton(c, background, GetClearButtonRect(), LoadEditorStr(uxSClear), m_clearPressed && m_clearDown);
    }
}

// ---- keys and mouse ----

void TuxGridDatePopup::KeyDown(Word &key, TShiftState shift)
{
    TCustomuxCalendar::KeyDown(key, shift);
    const TDateTime s = GetSelStart();
    const bool onlyCtrl = (shift.bits & (ssShift | ssAlt | ssCtrl)) == ssCtrl;
    const bool onlyAlt = (shift.bits & (ssShift | ssAlt | ssCtrl)) == ssAlt;
    switch (key) {
    case VK_RETURN:
        if (m_monthList)
            return;
        ClosePopup();
        DoClick();
        return;
    case VK_ESCAPE:
    case VK_F4:
        ClosePopup();
        return;
    default:
        break;
    }
    if (s == NullDate)
        return;
    switch (key) {
    case VK_PRIOR: MoveSelectionByMonth(-1); break;
    case VK_NEXT: MoveSelectionByMonth(1); break;
    case VK_END: {
        if (onlyCtrl) {
            int y = 0, m = 0, d = 0;
            DecodeDate(s, y, m, d);
            SetSelStart(EncodeDate(y, m, DaysPerMonth(y, m)));
        } else {
            SetSelStart(s + 6 - GetDayColumn(s));
        }
        break;
    }
    case VK_HOME: {
        if (onlyCtrl) {
            int y = 0, m = 0, d = 0;
            DecodeDate(s, y, m, d);
            SetSelStart(EncodeDate(y, m, 1));
        } else {
            SetSelStart(s - GetDayColumn(s));
        }
        break;
    }
    case VK_LEFT: SetSelStart(s - 1); break;
    case VK_RIGHT: SetSelStart(s + 1); break;
    case VK_UP:
        if (onlyAlt)
            ClosePopup();
        else
            SetSelStart(s - 7);
        break;
    case VK_DOWN:
        if (onlyAlt)
            ClosePopup();
        else
            SetSelStart(s + 7);
        break;
    default:
        break;
    }
}

void TuxGridDatePopup::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    const TPoint p(x, y);
    m_lastMouse = p;
    if (button == mbLeft) {
        if (m_showToday && GetTodayButtonRect().Contains(p)) {
            m_todayPressed = m_todayDown = true;
            Invalidate();
            return;
        }
        if (m_showClear && GetClearButtonRect().Contains(p)) {
            m_clearPressed = m_clearDown = true;
            Invalidate();
            return;
        }
        if (buttonShown() && y >= ClientHeight() - m_buttonAreaHeight)
            return;
    }
    TCustomuxCalendar::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (GetCaptionRect().Contains(p)) {
        closeMonthList();
        m_monthList = new TAMonthListBox(this);
        m_monthList->UpdateMetrics();
        int yy = 0, mm = 0, dd = 0;
        DecodeDate(m_date, yy, mm, dd);
        ChangeMonth(yy, mm, -3);
        m_monthList->SetTopDate(EncodeDate(yy, mm, 1));
        const TRect cap = GetCaptionRect();
        const TPoint centre = ClientToScreen(TPoint((cap.left + cap.right) / 2, (cap.top + cap.bottom) / 2));
        m_monthList->move(centre.x - m_monthList->width() / 2, centre.y - m_monthList->height() / 2);
        m_monthList->show();
        return;
    }
    if (GetLeftArrowRect().Contains(p) || GetRightArrowRect().Contains(p)) {
        const bool left = GetLeftArrowRect().Contains(p);
        if (left)
            PrevMonth();
        else
            NextMonth();
        if (m_repeatTimer == 0) {
            m_repeatTimer = left ? 1 : 2;
            SetTimer(m_repeatTimer, 170);
        }
    }
}

void TuxGridDatePopup::TimerEvent(int id)
{
    if (id != 1 && id != 2)
        return;
    const TPoint p = ScreenToClient(TPoint::fromQPoint(QCursor::pos()));
    const TRect arrow = id == 1 ? GetLeftArrowRect() : GetRightArrowRect();
    if (!arrow.Contains(m_lastMouse.x == INT_MIN ? p : m_lastMouse))
        return;
    if (id == 1)
        PrevMonth();
    else
        NextMonth();
}

void TuxGridDatePopup::MouseMove(TShiftState shift, int x, int y)
{
    m_lastMouse = TPoint(x, y);
    if (m_repeatTimer != 0)
        return;
    if (m_monthList) {
        const QPoint global = mapToGlobal(ClientToWidget(TPoint(x, y)).toQPoint());
        const TPoint lp = m_monthList->ScreenToClient(TPoint::fromQPoint(global));
        m_monthList->TrackMouse(lp.x, lp.y);
        return;
    }
    const TPoint p(x, y);
    if (m_todayPressed) {
        const bool down = GetTodayButtonRect().Contains(p);
        if (down != m_todayDown) {
            m_todayDown = down;
            Invalidate();
        }
        return;
    }
    if (m_clearPressed) {
        const bool down = GetClearButtonRect().Contains(p);
        if (down != m_clearDown) {
            m_clearDown = down;
            Invalidate();
        }
        return;
    }
    TCustomuxCalendar::MouseMove(shift, x, y);
}

void TuxGridDatePopup::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    m_lastMouse = TPoint(INT_MIN, INT_MIN);
    if (m_repeatTimer != 0) {
        stopRepeat();
        return;
    }
    if (m_monthList) {
        const TDateTime date = m_monthList->GetSelectedDate();
        closeMonthList();
        if (date != NullDate) {
            SetDate(date);
            Invalidate();
        }
        return;
    }
    const bool inside = x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight();
    if (m_todayPressed || m_clearPressed) {
        const bool today = m_todayPressed;
        const bool down = m_todayPressed ? m_todayDown : m_clearDown;
        m_todayPressed = m_todayDown = m_clearPressed = m_clearDown = false;
        Invalidate();
        if (!down)
            return;
        SetSelStart(today ? ::Date() : NullDate);
    }
    if (inside)
        ClosePopup();
    TCustomuxCalendar::MouseUp(button, shift, x, y);
}

void TuxGridDatePopup::FontChanged()
{
    TCustomuxCalendar::FontChanged();
    UpdateMetrics();
}

void TuxGridDatePopup::Resize()
{
    TCustomuxCalendar::Resize();
    UpdateSize();
}
