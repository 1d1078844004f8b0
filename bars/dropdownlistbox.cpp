#include "bars/dropdownlistbox.h"
#include "bars/barhelpers.h"
#include "bars/barcontrol.h"
#include "bars/combocontrols.h"
#include "bars/itemlinks.h"
#include "platform/widgets/metrics.h"
#include <algorithm>

TuxBarDropDownListBox::TuxBarDropDownListBox(TuxBarCustomCombo *combo) : TCustomControl(nullptr), m_combo(combo)
{
    MakeNoFocusPopup(this);
    setMouseTracking(true);
    SetNonClientInsets(TRect(2, 2, 2, 2));
    SetColor(clWindow);
    hide();
}

void TuxBarDropDownListBox::SetItems(const QStringList &items)
{
    m_items = items;
    m_itemIndex = -1;
    m_topIndex = 0;
    UpdateScrollBar();
    Invalidate();
}

int TuxBarDropDownListBox::rowHeight(int index) const
{
    return std::max(1, m_combo->GetItemHeight(index));
}

int TuxBarDropDownListBox::VisibleRows() const
{
    int h = 0, n = 0;
    for (int i = m_topIndex; i < m_items.size(); ++i) {
        h += rowHeight(i);
        if (h > ClientHeight())
            break;
        ++n;
    }
    return std::max(1, n);
}

void TuxBarDropDownListBox::UpdateScrollBar()
{
    const int rows = std::min<int>(m_combo->DropDownCount, m_items.size());
    const bool scrolls = m_items.size() > rows;
    ShowScrollBar(SB_VERT, scrolls);
    if (!scrolls)
        return;
    TScrollInfo si;
    si.nMin = 0;
    si.nMax = m_items.size() - 1;
    si.nPage = rows;
    si.nPos = m_topIndex;
    SetScrollInfo(SB_VERT, si);
}

void TuxBarDropDownListBox::SetTopIndex(int index)
{
    const int rows = std::min<int>(m_combo->DropDownCount, m_items.size());
    index = std::clamp(index, 0, std::max(0, int(m_items.size()) - rows));
    if (index == m_topIndex)
        return;
    m_topIndex = index;
    UpdateScrollBar();
    Invalidate();
}

TRect TuxBarDropDownListBox::ItemRect(int index) const
{
    if (index < m_topIndex || index >= m_items.size())
        return TRect();
    int y = 0;
    for (int i = m_topIndex; i < index; ++i)
        y += rowHeight(i);
    return TRect(0, y, ClientWidth(), y + rowHeight(index));
}

int TuxBarDropDownListBox::ItemAtPos(const TPoint &p) const
{
    if (!ClientRect().Contains(p))
        return -1;
    int y = 0;
    for (int i = m_topIndex; i < m_items.size() && y < ClientHeight(); ++i) {
        y += rowHeight(i);
        if (p.y < y)
            return i;
    }
    return -1;
}

void TuxBarDropDownListBox::SelectRow(int index)
{
    if (index < -1 || index >= m_items.size())
        index = -1;
    m_itemIndex = index;
    if (index >= 0) {
        if (index < m_topIndex)
            SetTopIndex(index);
        else if (index >= m_topIndex + VisibleRows())
            SetTopIndex(index - VisibleRows() + 1);
    }
    Invalidate();
}

void TuxBarDropDownListBox::setCurrent(int index)
{
    if (index == m_itemIndex)
        return;
    SelectRow(index);
    if (index < 0)
        return;
    // The editor shows the row the user is on.
    if (TuxBarItemLink *l = m_combo->FindActiveLink())
        if (auto *c = dynamic_cast<TuxBarComboControl *>(l->Control()))
            c->SetEditorItemIndex(index);
}

void TuxBarDropDownListBox::Paint()
{
    TCanvas &c = *Canvas();
    c.Font.Assign(Font());
    c.FillRect(ClientRect(), clWindow);
    int y = 0;
    for (int i = m_topIndex; i < m_items.size() && y < ClientHeight(); ++i) {
        const int h = rowHeight(i);
        const TRect r(0, y, ClientWidth(), y + h);
        const bool sel = i == m_itemIndex;
        c.Brush.SetColor(sel ? clHighlight : clWindow);
        c.Font.SetColor(sel ? clHighlightText : clWindowText);
        c.SetTextColor(sel ? clHighlightText : clWindowText);
        // The list draws focused (it never takes the focus itself).
        m_combo->DrawItem(i, r, sel ? (odSelected | odFocused) : 0);
        y += h;
    }
}

void TuxBarDropDownListBox::NCPaint(TCanvas &canvas)
{
    TRect r(0, 0, width(), height());
    canvas.DrawEdge(r, EDGE_RAISED, BF_RECT);
}

void TuxBarDropDownListBox::Resize()
{
    TCustomControl::Resize();
    UpdateScrollBar();
}

void TuxBarDropDownListBox::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    const TPoint p(x, y);
    if (PressPending && MouseCapture() && ClientRect().Contains(p))
        PressPending = false;
    const int row = ItemAtPos(p);
    if (row >= 0)
        setCurrent(row);
}

void TuxBarDropDownListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (PressPending) {
        PressPending = false;
        SetMouseCapture(false);
        return;
    }
    SetMouseCapture(false);
    if (!ClientRect().Contains(TPoint(x, y)))
        return;
    choose();
}

void TuxBarDropDownListBox::choose()
{
    TuxBarCustomCombo *combo = m_combo;
    const int index = m_itemIndex;
    combo->ChooseRow(index);
}

void TuxBarDropDownListBox::KeyDown(Word &key, TShiftState shift)
{
    if (m_items.isEmpty())
        return;
    if (m_itemIndex < 0 && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT)) {
        setCurrent(m_topIndex);
        key = 0;
        return;
    }
    const int page = std::max(1, VisibleRows() - 1);
    int next = m_itemIndex;
    switch (key) {
    case VK_UP: next -= 1; break;
    case VK_DOWN: next += 1; break;
    case VK_PRIOR: next -= page; break;
    case VK_NEXT: next += page; break;
    default: TCustomControl::KeyDown(key, shift); return;
    }
    setCurrent(std::clamp(next, 0, int(m_items.size()) - 1));
    key = 0;
}

bool TuxBarDropDownListBox::DoMouseWheel(TShiftState, int wheelDelta, const TPoint &)
{
    SetTopIndex(m_topIndex - wheelDelta / 120 * 3);
    return true;
}

void TuxBarDropDownListBox::WMVScroll(int code, int pos)
{
    const int rows = VisibleRows();
    switch (code) {
    case SB_LINEUP: SetTopIndex(m_topIndex - 1); break;
    case SB_LINEDOWN: SetTopIndex(m_topIndex + 1); break;
    case SB_PAGEUP: SetTopIndex(m_topIndex - rows); break;
    case SB_PAGEDOWN: SetTopIndex(m_topIndex + rows); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetTopIndex(pos); break;
    default: break;
    }
}
