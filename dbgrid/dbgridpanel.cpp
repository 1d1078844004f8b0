// The group panel above the headers: its staircase of group buttons, how it
// is painted, how it slides in and out on the control's clock, pressing and
// dragging its buttons, and headers dropped onto it (grouping) or group
// buttons dropped elsewhere (ungrouping).
#include "dbgrid/dbgrid.h"
#include "dbgrid/gridfilterpopup.h"

#include "platform/widgets/canvassavers.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/metrics.h"
#include "treelist/tree/tldraw.h"
#include "treelist/tree/tllayout.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kButtonLeft = 8, kButtonStep = 104, kButtonWidth = 100, kButtonTop = 8;
constexpr int kDragThreshold = 5;
constexpr int kSlideInterval = 10;
constexpr qint64 kSlideLimit = 400;

} // namespace

// ---- geometry --------------------------------------------------------------------------------------------

int TCustomuxDBGrid::GroupPanelHeightFor(int h, int n)
{
    return (n - 1) * (h / 2) + h + 16;
}

TRect TCustomuxDBGrid::GroupButtonRectFor(int h, int index)
{
    const int left = kButtonLeft + kButtonStep * index, top = kButtonTop + index * (h / 2);
    return TRect(left, top, left + kButtonWidth, top + h);
}

int TCustomuxDBGrid::GetGroupPanelHeight() const
{
    if (m_slideTimer > 0)
        return m_slideHeight;
    return m_showGroupPanel ? GroupPanelHeightFor(HeaderLineHeight(), GetGroupColumnCount()) : 0;
}

TRect TCustomuxDBGrid::GetGroupButtonRect(int index) const { return GroupButtonRectFor(HeaderLineHeight(), index); }

int TCustomuxDBGrid::GetGroupDropIndex(int x) const
{
    const int n = GetGroupColumnCount();
    for (int i = 0; i < n; ++i) {
        const TRect r = GetGroupButtonRect(i);
        if ((r.left + r.right) / 2 > x)
            return i;
    }
    return n;
}

TuxDBTreeListColumn *TCustomuxDBGrid::GetGroupColumnAt(int x, int y) const
{
    if (!m_showGroupPanel || m_slideTimer > 0 || y < 0 || y >= GetGroupPanelHeight())
        return nullptr;
    for (int i = 0; i < GetGroupColumnCount(); ++i)
        if (GetGroupButtonRect(i).Contains(x, y))
            return GetGroupColumn(i);
    return nullptr;
}

void TCustomuxDBGrid::SetGroupPanelColor(TColor value)
{
    m_groupPanelColor = value;
    if (m_showGroupPanel)
        update();
}

void TCustomuxDBGrid::SetGroupPanelFontColor(TColor value)
{
    m_groupPanelFontColor = value;
    if (m_showGroupPanel)
        update();
}

// ---- painting --------------------------------------------------------------------------------------------

void TCustomuxDBGrid::DrawGroupPanel(TCanvas &canvas, const TRect &rect, TColor shadowColor, TColor headerColor)
{
    if (m_slideTimer > 0) {
        // While it slides the panel is an empty strip.
        canvas.FillRect(rect, clBtnShadow);
        return;
    }
    if (OnBackgroundDrawEvent) {
        OnBackgroundDrawEvent(*this, canvas, rect);
        return;
    }
    TCanvasSaver keep(canvas);
    canvas.FillRect(rect, LookAndFeel() == lfUltraFlat && m_groupPanelColor == clBtnShadow ? shadowColor
                                                                                           : m_groupPanelColor);
    canvas.Font.Assign(HeaderFont());
    const int n = GetGroupColumnCount();
    if (n == 0) {
        canvas.SetTextColor(m_groupPanelFontColor);
        canvas.SetBkMode(TRANSPARENT);
        TRect r = rect;
        canvas.DrawText(QStringLiteral(" ") + DBTreeListTexts::GroupPanelHint(), r,
                        DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS);
        return;
    }
    // The connectors of the staircase: down from the middle of a button, then
    // right to the next one.
    canvas.Pen.SetColor(clBtnText);
    for (int i = 0; i + 1 < n; ++i) {
        const TRect a = GetGroupButtonRect(i), b = GetGroupButtonRect(i + 1);
        const int x = (a.left + a.right) / 2, y = a.bottom - 1;
        canvas.Polyline({TPoint(x, y), TPoint(x, y + 3), TPoint(b.left + 1, y + 3)});
    }
    const TuxFaceLook look = FaceLookOf(LookAndFeel());
    for (int i = 0; i < n; ++i) {
        TRect r = GetGroupButtonRect(i);
        if (!canvas.RectVisible(r))
            continue;
        TuxDBTreeListColumn *column = GetGroupColumn(i);
        TBrush brush;
        brush.SetColor(headerColor);
        DrawPanelFace(canvas, r, brush, look, emAlone, column == m_pressedGroupColumn && !m_buttonDragPending);
        if (r.Width() > 15 && column->Sorted() != csNone) {
            DrawSortMark(canvas, TRect(r.right - 16, r.top, r.right, r.bottom), column->Sorted() == csUp);
            r.right -= 16;
        }
        canvas.Font.Assign(HeaderFont());
        canvas.SetTextColor(HeaderFont().Color());
        canvas.SetBkMode(TRANSPARENT);
        r.Inflate(-1, 0);
        canvas.DrawText(column->Caption(), r,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_EXPANDTABS
                            | AlignmentTextFlags(column->HeaderAlignment()));
    }
}

// ---- showing and hiding: the panel slides ----------------------------------------------------------------

void TCustomuxDBGrid::SetShowGroupPanel(bool value)
{
    if (value == m_showGroupPanel)
        return;
    EndEditingSafely();
    const int from = GetGroupPanelHeight();
    m_showGroupPanel = value;
    const bool slide = isVisible() && UpdateLock() == 0 && !IsLoading() && State() == tsNormal;
    stopSliding();
    if (!slide) {
        LayoutChanged();
        return;
    }
    // From what is shown now towards the panel of the current group count;
    // the first step follows the height of what moves.
    m_slideHeight = value ? std::min(from, GroupPanelHeightFor(HeaderLineHeight(), GetGroupColumnCount())) : from;
    m_slideTarget = value ? GroupPanelHeightFor(HeaderLineHeight(), GetGroupColumnCount()) : 0;
    m_slideStep = std::max(1, (ClientHeight() - m_slideHeight) / 256);
    m_slideDone = 0;
    m_slideStart = Clock().Now();
    m_slideTimer = Clock().StartTimer(kSlideInterval, [this] { slideStep(); });
    LayoutChanged();
}

void TCustomuxDBGrid::slideStep()
{
    const int remaining = std::abs(m_slideTarget - m_slideHeight);
    int step = m_slideStep;
    if (step > remaining || 2 * step > remaining || Clock().Now() - m_slideStart >= kSlideLimit)
        step = remaining;
    m_slideHeight += m_slideTarget > m_slideHeight ? step : -step;
    m_slideDone += step;
    if (m_slideDone > 20)
        ++m_slideStep;
    if (m_slideHeight == m_slideTarget)
        stopSliding();
    LayoutChanged();
}

void TCustomuxDBGrid::stopSliding()
{
    if (m_slideTimer > 0)
        Clock().StopTimer(m_slideTimer);
    m_slideTimer = -1;
}

// ---- mouse -----------------------------------------------------------------------------------------------

void TCustomuxDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    m_pressedGroupColumn = nullptr;
    m_buttonDragPending = false;
    if (TuxDBTreeListColumn *c = GetGroupColumnAt(x, y); c && CanHeaderDragging(c->GetIndex())) {
        m_pressedGroupColumn = c;
        if (button == mbLeft) {
            m_pressPoint = TPoint(x, y);
            m_buttonDragPending = true;
            shift = TShiftState(uint8_t(shift.bits & ~ssDouble));
        }
        update();
    }
    TCustomuxDBTreeListControl::MouseDown(button, shift, x, y);
}

void TCustomuxDBGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (m_buttonDragPending && m_pressedGroupColumn
        && (std::abs(x - m_pressPoint.x) > kDragThreshold || std::abs(y - m_pressPoint.y) > kDragThreshold)) {
        m_buttonDragPending = false;
        const TRect r = GetGroupButtonRect(m_pressedGroupColumn->GroupIndex());
        BeginHeaderDrag(m_pressedGroupColumn->GetIndex(), TPoint(m_pressPoint.x - r.left, m_pressPoint.y - r.top),
                        TPoint(x, y));
        update();
    }
    TCustomuxDBTreeListControl::MouseMove(shift, x, y);
    if (State() == tsColumnDragging)
        updateGroupDropFeedback(x, y);
}

bool TCustomuxDBGrid::dropsOnGroupPanel(int x, int y) const
{
    return m_showGroupPanel && m_slideTimer < 0 && x >= 0 && x < ClientWidth() && y >= 0 && y < GetGroupPanelHeight()
        && !IsPointInCustomizeForm(ClientToScreen(TPoint(x, y)));
}

void TCustomuxDBGrid::updateGroupDropFeedback(int x, int y)
{
    TuxDBTreeListColumn *column = DBColumn(PressedColumn());
    bool arrows = false, refused = false;
    if (column && dropsOnGroupPanel(x, y)) {
        refused = column->GroupIndex() < 0 && !CanGroupColumn(column);
        arrows = !refused;
    }
    if (arrows) {
        int index = GetGroupDropIndex(x);
        if (column->GroupIndex() >= 0)
            index = std::min(index, GetGroupColumnCount() - 1);
        const TRect r = GetGroupButtonRect(index);
        const TPoint pos(r.left - 5, r.top - 9);
        if (IsDragArrowsShown() && !(DragArrowsPos == pos))
            ToggleDragArrows();
        if (!IsDragArrowsShown()) {
            SetDragArrowsSize(false);
            DragArrowsPos = pos;
            ToggleDragArrows();
        }
    } else if (IsDragArrowsShown() && dropsOnGroupPanel(x, y)) {
        ToggleDragArrows();
    }
    const bool noDrop = refused && !m_pressedGroupColumn;
    if (noDrop != m_noDropCursor) {
        if (noDrop) {
            m_savedCursor = Cursor();
            SetCursor(TCursor(crNoDrop));
        } else {
            SetCursor(TCursor(m_savedCursor));
        }
        m_noDropCursor = noDrop;
    }
}

void TCustomuxDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TuxDBTreeListColumn *pressed = m_pressedGroupColumn;
    m_pressedGroupColumn = nullptr;
    m_buttonDragPending = false;
    if (m_noDropCursor) {
        SetCursor(TCursor(m_savedCursor));
        m_noDropCursor = false;
    }
    TuxDBTreeListColumn *dragged = State() == tsColumnDragging ? DBColumn(PressedColumn()) : nullptr;
    if (dragged && dropsOnGroupPanel(x, y)) {
        // Dropped onto the panel: the header drag ends without moving anything.
        CancelState();
        int index = GetGroupDropIndex(x);
        if (dragged->GroupIndex() >= 0)
            index = std::min(index, GetGroupColumnCount() - 1);
        bool allow = true;
        DoEndDragGroupColumn(dragged, index, allow);
        if (allow)
            dragged->SetGroupIndex(index);
        if (!dragged->Visible() && dragged->GroupIndex() < 0 && OnShowHeader)
            OnShowHeader(*this, dragged, -1, -1, -1);
        if (OnMouseUp)
            OnMouseUp(this, button, shift, x, y);
        update();
        return;
    }
    if (dragged && pressed) {
        // A group button dropped elsewhere: its column leaves the grouping
        // and comes back into the header, unless it was dropped onto the
        // customize box from which the header had gone.
        const bool wasHidden = !pressed->Visible();
        const bool ontoBox = IsPointInCustomizeForm(ClientToScreen(TPoint(x, y)));
        TCustomuxDBTreeListControl::MouseUp(button, shift, x, y);
        if (pressed->GroupIndex() >= 0)
            RemoveGroupColumn(pressed->GroupIndex());
        if (wasHidden && ontoBox && pressed->Visible() && !pressed->DisableCustomizing()
            && GetVisibleColumnCount() > 1) {
            pressed->SetVisible(false);
            if (OnHideHeader)
                OnHideHeader(*this, pressed);
        }
        update();
        return;
    }
    if (pressed && button == mbLeft && !dragged) {
        // A click on a group button sorts its level the other way round.
        CancelState();
        if (IsAutoSortAllowed() && GetGroupColumnAt(x, y) == pressed) {
            bool allow = true;
            if (OnColumnSorting)
                OnColumnSorting(*this, pressed, allow);
            if (allow)
                pressed->SetSorted(pressed->Sorted() == csUp ? csDown : csUp);
        }
        update();
    }
    TCustomuxDBTreeListControl::MouseUp(button, shift, x, y);
}

void TCustomuxDBGrid::CancelState()
{
    if (IsDragArrowsShown())
        ToggleDragArrows();
    if (IsFilterDropDownShown())
        FilterPopup()->Close(false);
    TCustomuxDBTreeListControl::CancelState();
}

void TCustomuxDBGrid::DoEndDragGroupColumn(TuxDBTreeListColumn *column, int newGroupIndex, bool &allow)
{
    if (OnEndDragGroupColumn)
        OnEndDragGroupColumn(*this, column, newGroupIndex, allow);
}

void TCustomuxDBGrid::HideColumn(int column)
{
    TuxDBTreeListColumn *c = DBColumn(column);
    TCustomuxDBTreeListControl::HideColumn(column);
    if (OnHideColumn && c)
        OnHideColumn(*this, c);
}

void TCustomuxDBGrid::ShowColumn(int visibleBand, int row, int position, int column)
{
    // Placing the column may move it in the column list.
    TuxDBTreeListColumn *c = DBColumn(column);
    TCustomuxDBTreeListControl::ShowColumn(visibleBand, row, position, column);
    if (OnShowColumn && c)
        OnShowColumn(*this, c);
}

// ---- grid lines -------------------------------------------------------------------------------------

TColor TCustomuxDBGrid::GetActualGridLineColor() const
{
    if (GridLineColor() != clNone || GetGroupColumnCount() > 0)
        return TCustomuxDBTreeListControl::GetActualGridLineColor();
    const COLORREF face = ColorToRGB(clBtnFace);
    if (ColorToRGB(Color()) == face || face == RGB(0, 0, 0) || face == RGB(255, 255, 255))
        return clBtnShadow;
    return clBtnFace;
}
