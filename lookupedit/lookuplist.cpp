#include "lookupedit/lookupcontrol.h"
#include "lookupedit/drawutils.h"
#include "platform/widgets/metrics.h"

namespace {
constexpr int kAutoScrollTimer = 1;
}

TCeDBLookupList::TCeDBLookupList(QWidget *parent) : TCeLookupControl(parent)
{
    SetNonClientInsets(TRect(2, 2, 2, 2));
    ShowScrollBar(SB_VERT, false);
    resize(121, 7 * RowHeight() + NonClientHeight());
    Resize();
}

int TCeDBLookupList::NonClientHeight() const
{
    const TRect i = NonClientInsets();
    return i.top + i.bottom;
}

void TCeDBLookupList::SetBorderStyle(TLookupBorderStyle s)
{
    if (s == m_borderStyle)
        return;
    m_borderStyle = s;
    SetNonClientInsets(s == lbsSingle ? TRect(2, 2, 2, 2) : TRect());
    if (!m_loading)
        SetRowCountHeight(m_rowCount);
}

void TCeDBLookupList::SetRowCountHeight(int rows)
{
    rows = std::clamp(rows, 1, 50);
    resize(width(), rows * RowHeight() + NonClientHeight());
    Resize();
}

void TCeDBLookupList::Resize()
{
    const int rh = RowHeight();
    m_rowCount = std::clamp((height() - NonClientHeight()) / rh, 1, 50);
    LookupLink()->setBufferCount(std::max(1, m_rowCount - EmptyRows()));
    const int snapped = NonClientHeight() + m_rowCount * rh;
    if (!m_loading && height() != snapped) {
        resize(width(), snapped);
        return;
    }
    RefreshRows();
}

void TCeDBLookupList::EmptyTextChanged(const QString &text)
{
    LookupLink()->setBufferCount(std::max(1, m_rowCount - (text.isEmpty() ? 0 : 1)));
}

void TCeDBLookupList::RefreshRows()
{
    TDataSet *ds = LookupDataSet();
    if (ListActive() && ds) {
        m_recordIndex = LookupLink()->ActiveRecord();
        m_recordCount = LookupLink()->RecordCount();
        m_keyFound = !(KeyText() == EmptyValue() && ds->Bof());
    } else {
        m_recordIndex = m_recordCount = 0;
        m_keyFound = false;
    }
    SyncScrollBar();
    Invalidate();
}

void TCeDBLookupList::KeyChanged()
{
    if (ListActive() && !m_locked && !FindKeyText()) {
        try {
            ForgetPending();
            if (TDataSet *ds = LookupDataSet())
                ds->First();
        } catch (const Exception &) {
        }
    }
    RefreshShownText();
}

void TCeDBLookupList::ShownTextChanged()
{
    if (ListActive() && !m_locked && !FindShownText()) {
        try {
            ForgetPending();
            if (TDataSet *ds = LookupDataSet())
                ds->First();
        } catch (const Exception &) {
        }
    }
}

void TCeDBLookupList::LookupLinkActivated()
{
    struct After
    {
        TCeDBLookupList &l;
        ~After()
        {
            if (!l.ListActive() || l.m_locked)
                l.RefreshRows();
            else
                l.KeyChanged();
        }
    } after{*this};
    TCeLookupControl::LookupLinkActivated();
}

int TCeDBLookupList::KeyRowIndex()
{
    if (KeyText() == EmptyValue() || !KeyField())
        return -1;
    PlaceDataSet();
    TDataLink *link = LookupLink();
    const int active = link->ActiveRecord(), n = link->RecordCount();
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i) {
        link->setActiveRecord(i);
        if (KeyField()->AsString() == KeyText())
            found = i;
    }
    if (n > 0)
        link->setActiveRecord(active);
    return found;
}

// ---------------------------------------------------------------- choosing

void TCeDBLookupList::PickCurrent()
{
    if (m_locked) {
        if (m_selectEmpty)
            ChooseEmpty();
        else if (KeyField())
            ChooseKey(KeyField()->AsString());
    }
    m_selectEmpty = false;
    m_locked = false;
}

void TCeDBLookupList::stepBy(int distance)
{
    TDataSet *ds = LookupDataSet();
    if (!ds)
        return;
    PlaceDataSet();
    m_locked = true;
    ds->MoveBy(distance);
    PickCurrent();
}

void TCeDBLookupList::ListKeyDown(Word &key, TShiftState shift)
{
    m_selectEmpty = false;
    if (!CanModifyData())
        return;
    const int e = EmptyRows();
    int step;
    switch (key) {
    case VK_UP: case VK_LEFT: step = -1; break;
    case VK_DOWN: case VK_RIGHT: step = 1; break;
    case VK_PRIOR: step = -(m_rowCount - e - 1); break;
    case VK_NEXT: step = m_rowCount - e - 1; break;
    case VK_HOME: case VK_END: step = 0; break;
    default: return;
    }
    ClearSearchBuffer();
    TDataSet *ds = LookupDataSet();
    if (!ds || !ds->Active())
        return;
    PlaceDataSet();
    m_locked = true;
    if (key == VK_HOME) {
        ds->First();
    } else if (key == VK_END) {
        ds->Last();
    } else if (step < 0 && e && KeyText() == EmptyValue()) {
        m_selectEmpty = true;
    } else {
        if (KeyRowIndex() < 0) {
            m_locked = false;
            KeyChanged();
            m_locked = true;
            step = 0;
        }
        const int moved = ds->MoveBy(step);
        if (step < 0 && e && ds->Bof() && moved > step)
            m_selectEmpty = true;
    }
    PickCurrent();
    key = 0;
}

void TCeDBLookupList::KeyDown(Word &key, TShiftState shift)
{
    TCeLookupControl::KeyDown(key, shift);
    if (key)
        ListKeyDown(key, shift);
}

void TCeDBLookupList::KeyPress(QChar &key)
{
    TCeLookupControl::KeyPress(key);
    if (!key.isNull())
        HandleSearchKey(key);
}

// ---------------------------------------------------------------- mouse

void TCeDBLookupList::PickRowAt(int y)
{
    TDataSet *ds = LookupDataSet();
    if (!ds || !ds->Active())
        return;
    PlaceDataSet();
    const int rh = RowHeight();
    y = std::clamp(y, 0, std::max(0, ClientHeight() - 1));
    const int row = y / rh, e = EmptyRows();
    m_locked = true;
    if (row == 0 && e)
        m_selectEmpty = true;
    else
        ds->MoveBy(row - m_recordIndex - e);
    PickCurrent();
}

void TCeDBLookupList::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        ClearSearchBuffer();
        if (!m_popup) {
            SetFocus();
            if (!Focused() && CanFocus())
                return;
        }
        if (CanModifyData()) {
            if (shift.Contains(ssDouble)) {
                if (y / RowHeight() == m_recordIndex + EmptyRows())
                    TCeLookupControl::DblClick();
            } else {
                SetMouseCapture(true);
                m_tracking = true;
                PickRowAt(y);
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCeDBLookupList::MouseMove(TShiftState shift, int x, int y)
{
    if (m_tracking) {
        PickRowAt(y);
        AutoScrollStep(y);
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCeDBLookupList::StopTracking()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    KillTimer(kAutoScrollTimer);
    m_timerOn = false;
    SetMouseCapture(false);
}

void TCeDBLookupList::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (m_tracking) {
        StopTracking();
        PickRowAt(y);
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCeDBLookupList::AutoScrollStep(int y)
{
    int distance = 0;
    m_scrollStep = 0;
    if (y < 0) {
        m_scrollStep = -1;
        distance = -y;
    } else if (y >= ClientHeight()) {
        m_scrollStep = 1;
        distance = y - ClientHeight() + 1;
    }
    if (!m_scrollStep) {
        KillTimer(kAutoScrollTimer);
        m_timerOn = false;
        return;
    }
    stepBy(m_scrollStep);
    SetTimer(kAutoScrollTimer, std::max(0, 200 - 15 * distance));
    m_timerOn = true;
}

void TCeDBLookupList::TimerEvent(int id)
{
    if (id == kAutoScrollTimer && m_scrollStep)
        stepBy(m_scrollStep);
}

bool TCeDBLookupList::DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    WMVScroll(wheelDelta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    return true;
}

// ---------------------------------------------------------------- scroll bar

void TCeDBLookupList::SyncScrollBar()
{
    TDataSet *ds = LookupDataSet();
    if (ListActive() && ds && m_rowCount - EmptyRows() == m_recordCount && m_recordCount > 0) {
        TScrollInfo info;
        info.nMin = 0;
        info.nMax = 4;
        info.nPage = 0;
        info.nPos = ds->Bof() ? 0 : (ds->Eof() ? 4 : 2);
        ShowScrollBar(SB_VERT, true);
        SetScrollInfo(SB_VERT, info);
    } else {
        ShowScrollBar(SB_VERT, false);
    }
}

void TCeDBLookupList::WMVScroll(int code, int pos)
{
    ClearSearchBuffer();
    TDataSet *ds = LookupDataSet();
    if (!ds || !ds->Active())
        return;
    PlaceDataSet();
    const int ri = m_recordIndex, rc = m_recordCount;
    switch (code) {
    case SB_LINEUP: ds->MoveBy(-(ri + 1)); break;
    case SB_LINEDOWN: ds->MoveBy(rc - ri); break;
    case SB_PAGEUP: ds->MoveBy(1 - ri - rc); break;
    case SB_PAGEDOWN: ds->MoveBy(2 * rc - ri - 2); break;
    case SB_THUMBPOSITION:
        if (pos == 0) ds->First();
        else if (pos == 1) ds->MoveBy(1 - ri - rc);
        else if (pos == 3) ds->MoveBy(2 * rc - ri - 2);
        else if (pos == 4) ds->Last();
        break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    default: break;
    }
}

// ---------------------------------------------------------------- painting

void TCeDBLookupList::NCPaint(TCanvas &canvas)
{
    if (m_borderStyle != lbsSingle)
        return;
    TRect r(0, 0, width(), height());
    canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
}

void TCeDBLookupList::Paint()
{
    TCanvas &c = *Canvas();
    c.Font.Assign(Font());
    const bool faceBack = Color() == clBtnFace;
    c.Pen.SetColor(faceBack ? clBtnShadow : clBtnFace);
    const int rh = RowHeight(), e = EmptyRows(), cw = ClientWidth();
    TDataLink *link = LookupLink();
    const int active = link->Active() ? link->ActiveRecord() : 0;
    for (int i = 0; i < m_rowCount; ++i) {
        const TRect r(0, i * rh, cw, (i + 1) * rh);
        const int record = i - e;
        const bool isEmpty = i == 0 && e;
        if (!isEmpty && (record >= m_recordCount || !ListActive())) {
            c.FillRect(r, Color());
            continue;
        }
        bool selected;
        if (isEmpty) {
            selected = KeyText() == EmptyValue();
        } else {
            link->setActiveRecord(record);
            selected = (KeyText() != EmptyValue() && KeyField() && KeyField()->AsString() == KeyText())
                       || (!m_keyFound && !e && record == 0);
        }
        if (selected) {
            c.Font.SetColor(clHighlightText);
            c.Brush.SetColor(clHighlight);
        } else {
            c.Font.SetColor(Font().Color());
            c.Brush.SetColor(isEmpty ? EmptyItemColor() : Color());
        }
        QImage picture;
        int margin = 0;
        FetchPicture(isEmpty, picture, margin);
        c.FillRect(r);
        if (margin > 0) {
            PaintPicture(c, TRect(r.left, r.top, r.left + margin, r.bottom), picture);
            DrawRowText(c, TRect(r.left + margin, r.top, r.right, r.bottom), isEmpty, selected);
        } else {
            DrawRowText(c, r, isEmpty, selected);
        }
        if (selected && (Focused() || m_popup))
            c.DrawFocusRect(r);
    }
    if (link->Active() && m_recordCount > 0)
        link->setActiveRecord(std::clamp(active, 0, m_recordCount - 1));
}

void TCeDBLookupList::DrawRowText(TCanvas &c, const TRect &r, bool isEmpty, bool selected)
{
    const int ty = (r.top + r.bottom - c.TextHeight(QStringLiteral("Xy"))) / 2;
    c.SetBkMode(TRANSPARENT);
    if (ListStyle() == lsDelimited) {
        QString text;
        if (isEmpty) {
            text = DisplayEmpty();
        } else {
            QStringList parts;
            for (TField *f : ListFields())
                parts << f->DisplayText();
            text = parts.join(QString(FieldsDelimiter()) + QLatin1Char(' '));
        }
        c.TextRect(r, r.left + 2, ty, text);
        return;
    }
    const int m = c.TextWidth(QStringLiteral("M"));
    int x = r.left;
    const QList<TField *> &fields = ListFields();
    for (int i = 0; i < fields.size() && x < r.right; ++i) {
        TField *f = fields[i];
        const int dw = f->DisplayWidth();
        const bool last = i == fields.size() - 1;
        const int right = last ? r.right : std::min(r.right, x + dw * m + 4);
        const TRect col(x, r.top, right, r.bottom);
        const QString text = isEmpty ? (i == 0 ? DisplayEmpty() : QString()) : f->DisplayText();
        const bool numeric = !isEmpty && (f->DataType() == ftInteger || f->DataType() == ftSmallint
                                          || f->DataType() == ftFloat || f->DataType() == ftLargeint
                                          || f->DataType() == ftCurrency || f->DataType() == ftWord);
        const int tx = numeric ? col.right - 3 - c.TextWidth(text) : col.left + 2;
        c.TextRect(col, tx, ty, text);
        if (!last) {
            c.MoveTo(col.right - 1, r.top);
            c.LineTo(col.right - 1, r.bottom);
        }
        x = right;
    }
}
