// Horizontal and vertical scrolling of the tree list: the left coordinate, the
// top row, the pixel scrolling of the painted area and the control's own
// scroll bars with their scroll codes.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include "platform/runtime/scopeguard.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/metrics.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Keeps the drag feedback hidden for the lifetime of the guard.
class FeedbackHidden
{
public:
    explicit FeedbackHidden(TCustomuxTreeList &tree) : m_tree(tree) { m_tree.HideDragFeedback(); }
    ~FeedbackHidden() { m_tree.ShowDragFeedback(); }
    FeedbackHidden(const FeedbackHidden &) = delete;
    FeedbackHidden &operator=(const FeedbackHidden &) = delete;

private:
    TCustomuxTreeList &m_tree;
};

} // namespace

// ---- left coordinate -----------------------------------------------------------

void TCustomuxTreeList::SetLeftCoord(int x)
{
    EndEditing();
    if (x == m_leftCoord)
        return;
    x = std::min(x, GetScrollableWidth() - GetScrollableAreaWidth());
    x = std::max(x, 0);
    if (x == m_leftCoord)
        return;
    const int old = m_leftCoord;
    m_leftCoord = x;
    UpdateScrollBars();
    if (m_updateLock == 0 && !m_destroying) {
        // Areas that do not move with the columns (footer, fixed bands) are
        // painted again; so is everything after a jump wider than the area.
        if (m_showFooter || std::abs(old - x) > GetScrollableAreaWidth() || GetFixedLeftBandIndex() >= 0
            || GetFixedRightBandIndex() >= 0) {
            Invalidate();
        } else {
            FeedbackHidden hidden(*this);
            ScrollHorizontally(old - x);
        }
    }
    DoChangeLeftCoord();
}

void TCustomuxTreeList::ScrollHorizontally(int dx)
{
    const TRect area = GetScrollableAreaRect();
    ScrollWindowEx(dx, 0, &area, &area);
}

// ---- top row -----------------------------------------------------------------------

void TCustomuxTreeList::SetTopIndex(int index)
{
    EndEditing();
    const int count = GetAbsoluteCount();
    const int oldTop = GetTopIndex();
    if (index == oldTop || count < 2)
        return;
    index = std::max(index, 0);
    // The last page is always full: from the node at the index the rows must
    // fill the rows area, else the top moves up (CalcRowsInHeight counts the
    // rows that would scroll in from above).
    int visible = 0, full = 0;
    CalcRowsInHeight(GetAbsoluteNode(std::min(index, count - 1)), GetRowsAreaRect().Height(), visible, full);
    if (index > count - full)
        index = std::max(count - full, 0);
    if (index == oldTop)
        return;

    const int distance = oldTop - index;   // in rows; positive moves the rows down
    const bool byPixels = oldTop >= 0 && std::abs(distance) <= m_fullVisibleRowCount;
    int dy = 0;
    if (byPixels)
        dy = distance < 0 ? -GetRowsHeight(distance) : GetRowsHeight(distance);
    const TRect oldFocused = GetNodeRect(m_focusedNode);
    ChangeTopVisibleNode(GetAbsoluteNode(index));
    UpdateScrollBars();
    if (m_updateLock > 0 || m_destroying)
        return;
    if (!byPixels) {
        Invalidate();
        return;
    }
    {
        FeedbackHidden hidden(*this);
        ScrollRowsBy(dy);
    }
    // The focused row is painted again where it was and where it is now.
    if (oldFocused.top >= 0)
        InvalidateRect(oldFocused);
    const TRect newFocused = GetNodeRect(m_focusedNode);
    if (newFocused.top >= 0)
        InvalidateRect(newFocused);
    if (m_paintStyle == TuxTreeListPaintStyle::psStandard && m_treeLineStyle == tlDot && GetVisibleBandCount() > 0) {
        // Dotted tree lines are drawn in phase with the row tops: the strip
        // of the first band is painted again instead of moved.
        const TRect rows = GetRowsAreaRect();
        const int shift = GetFixedLeftBandIndex() == 0 ? 0 : m_leftCoord;
        const int left = GetBandsClientRect().left - shift;
        const int right = left + GetBandDisplayWidth(0) + GetIndentAreaWidth();
        const TRect strip(std::max(rows.left, left), rows.top, std::min(rows.right, right), rows.bottom);
        if (!strip.IsEmpty())
            InvalidateRect(strip);
    }
}

void TCustomuxTreeList::ScrollRowsBy(int dy)
{
    const TRect rows = GetRowsAreaRect();
    ScrollWindowEx(0, dy, &rows, &rows);
}

// ---- fitting after size and layout changes ------------------------------------------------

void TCustomuxTreeList::FitScrollPositions()
{
    const int count = GetAbsoluteCount();
    const int top = GetTopIndex();
    if (top > 0 && count > 0) {
        const int best = GetTopIndexForLastRow(count - 1);
        if (top > best)
            SetTopIndex(std::max(best, 0));
    }
    const int scrollable = GetScrollableWidth(), area = GetScrollableAreaWidth();
    if (scrollable > area) {
        if (m_leftCoord > scrollable - area) {
            m_leftCoord = scrollable - area;
            UpdateHorzScrollBar();
            Invalidate();
        }
    } else if (m_leftCoord != 0) {
        SetLeftCoord(0);
    }
}

void TCustomuxTreeList::MakeBandVisible(int visibleBand)
{
    if (visibleBand < 0 || visibleBand >= GetVisibleBandCount() || visibleBand == GetFixedLeftBandIndex()
        || visibleBand == GetFixedRightBandIndex())
        return;
    const int left = GetBandOffset(visibleBand);
    const int right = left + GetBandDisplayWidth(visibleBand) + (visibleBand == 0 ? GetIndentAreaWidth() : 0);
    scrollSpanIntoView(left, right);
}

void TCustomuxTreeList::MakeColumnVisible(int visibleIndex)
{
    const int column = GetVisibleColumn(visibleIndex);
    if (column < 0)
        return;
    const int band = AbsoluteToVisibleBandIndex(GetColumnBandIndex(column));
    if (band < 0 || band == GetFixedLeftBandIndex() || band == GetFixedRightBandIndex())
        return;
    const int row = GetColumnRowIndex(column);
    const std::vector<int> widths = GetRowDisplayWidths(band, row);
    int left = GetBandOffset(band);
    for (int i = 0, n = GetRowColumnCount(band, row); i < n; ++i) {
        if (GetColumnAt(band, row, i) == column) {
            scrollSpanIntoView(left, left + widths[size_t(i)]);
            return;
        }
        left += widths[size_t(i)];
    }
}

void TCustomuxTreeList::scrollSpanIntoView(int left, int right)
{
    const int area = GetScrollableAreaWidth();
    if (left < m_leftCoord)
        SetLeftCoord(left);
    else if (right > m_leftCoord + area)
        SetLeftCoord(std::min(left, right - area));
}

// ---- scroll bars -----------------------------------------------------------------------------

TCustomuxTreeList::ScrollBarInfo TCustomuxTreeList::scrollBarInfo(int bar) const
{
    TScrollInfo i;
    i.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(bar, i);
    ScrollBarInfo s;
    s.Min = i.nMin;
    s.Max = i.nMax;
    s.Page = int(i.nPage);
    s.Pos = i.nPos;
    s.Visible = ScrollBarVisible(bar);
    return s;
}

void TCustomuxTreeList::writeScrollBar(int bar, int min, int max, int page, int pos)
{
    max = std::max(max, min);
    page = std::clamp(page, 0, max - min + 1);
    const ScrollBarInfo now = scrollBarInfo(bar);
    if (now.Min == min && now.Max == max && now.Page == page && now.Pos == pos)
        return;
    ++d->scrollBarWrites;
    FeedbackHidden hidden(*this);
    TScrollInfo i;
    i.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    i.nMin = min;
    i.nMax = max;
    i.nPage = unsigned(page);
    i.nPos = pos;
    SetScrollInfo(bar, i, true);
}

void TCustomuxTreeList::UpdateHorzScrollBar()
{
    if (m_destroying || !HasHorzScrollBar())
        return;
    const int scrollable = GetScrollableWidth(), area = GetScrollableAreaWidth();
    writeScrollBar(SB_HORZ, 0, scrollable > area ? scrollable - 1 : 0, area, m_leftCoord);
}

void TCustomuxTreeList::UpdateVertScrollBar()
{
    UpdateRowCount();
    if (m_destroying || !HasVertScrollBar())
        return;
    int min = 0, max = 0, page = 0, pos = 0;
    GetVertScrollInfo(min, max, page, pos);
    writeScrollBar(SB_VERT, min, max, page, pos);
}

void TCustomuxTreeList::UpdateScrollBars()
{
    // A bar that appears or goes resizes the client, and the resize comes
    // back here: the outer call finishes the work.
    if (m_destroying || d->scrollBarsUpdating > 0)
        return;
    ++d->scrollBarsUpdating;
    const auto done = onScopeExit([this] { --d->scrollBarsUpdating; });
    // Each bar can change the other's page: twice, and once more when
    // the second round still had to write (a resize in between moved the
    // top row or the left coordinate).
    for (int round = 0; round < 3; ++round) {
        d->scrollBarWrites = 0;
        UpdateVertScrollBar();
        UpdateHorzScrollBar();
        if (round > 0 && d->scrollBarWrites == 0)
            break;
    }
    DropUnneededScrollBars();
}

void TCustomuxTreeList::DropUnneededScrollBars()
{
    if (!ScrollBarVisible(SB_HORZ) || !ScrollBarVisible(SB_VERT) || KeepScrollBars())
        return;
    // Each bar is shown only because the other takes room: without both,
    // would everything fit?
    TRect rows = GetRowsAreaRect();
    rows.bottom += GetSystemMetrics(SM_CYHSCROLL);
    int visible = 0, full = 0;
    CalcRowsInHeight(GetFirstNode(), rows.Height(), visible, full);
    const int count = GetAbsoluteCount();
    const bool rowsFit = count <= full;
    const bool widthFits = GetScrollableWidth() <= GetScrollableAreaWidth() + GetSystemMetrics(SM_CXVSCROLL);
    if (!rowsFit || !widthFits)
        return;
    writeScrollBar(SB_VERT, 0, 0, 0, 0);
    writeScrollBar(SB_HORZ, 0, 0, 0, 0);
    UpdateVertScrollBar();
    UpdateHorzScrollBar();
}

void TCustomuxTreeList::applyScrollBarStyle()
{
    if (!HasHorzScrollBar()) {
        writeScrollBar(SB_HORZ, 0, 0, 0, 0);
        ShowScrollBar(SB_HORZ, false);
    }
    if (!HasVertScrollBar()) {
        writeScrollBar(SB_VERT, 0, 0, 0, 0);
        ShowScrollBar(SB_VERT, false);
    }
}

void TCustomuxTreeList::SetScrollBars(TuxScrollStyle value)
{
    if (value == m_scrollBars)
        return;
    m_scrollBars = value;
    applyScrollBarStyle();
    if (m_updateLock == 0) {
        UpdateScrollBars();
        FitScrollPositions();
    }
}

// ---- scroll codes --------------------------------------------------------------------------

void TCustomuxTreeList::WMHScroll(int code, int pos)
{
    if (!CanScroll() || GetVisibleColumnCount() == 0 || code < 0 || code > SB_RIGHT)
        return;
    int x = m_leftCoord;
    switch (code) {
    case SB_LINELEFT: x -= d->digitWidth; break;
    case SB_LINERIGHT: x += d->digitWidth; break;
    case SB_PAGELEFT: x -= GetScrollableAreaWidth(); break;
    case SB_PAGERIGHT: x += GetScrollableAreaWidth(); break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = GetScrollableWidth(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The thumb lands on steps of 4 pixels, except near the right end.
        const int scrollable = GetScrollableWidth();
        if (pos <= 0)
            x = 0;
        else if (pos < scrollable)
            x = GetScrollableAreaWidth() + pos + 1 < scrollable ? (pos + 1) / 4 * 4 : pos + 1;
        else
            x = scrollable;
        break;
    }
    default: return;
    }
    SetLeftCoord(x);
}

void TCustomuxTreeList::WMVScroll(int code, int pos)
{
    if (!CanScroll() || code < 0 || code > SB_BOTTOM)
        return;
    const int count = GetAbsoluteCount();
    int top = std::max(GetTopIndex(), 0);
    switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= m_fullVisibleRowCount; break;
    case SB_PAGEDOWN: top += m_fullVisibleRowCount; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = count; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = pos <= 0 ? 0 : (pos >= count ? count : pos); break;
    default: return;
    }
    SetTopIndex(top);
}
