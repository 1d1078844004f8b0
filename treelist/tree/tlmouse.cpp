// Mouse input of the tree list: sizing starts and ends, band and header
// presses, node clicks with selection, expand buttons, the click-to-edit and
// mouse-scroll timers of the control, and hot tracking.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include "platform/widgets/metrics.h"
#include "platform/widgets/updatebracket.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kDragThreshold = 5;
constexpr int kMouseScrollInterval = 60;

bool isFocusArea(uint8_t area, bool singleLeft)
{
    switch (area) {
    case htIcon: case htStateIcon: case htLabel: case htNewRow: case htRowFooter: case htPreview:
        return true;
    case htIndicator:
        return singleLeft;
    default:
        return false;
    }
}

bool isSizingState(TuxTreeListState s)
{
    return s == tsColumnSizing || s == tsBandSizing || s == tsBandPanelSizing || s == tsHeaderPanelSizing
        || s == tsRowSizing;
}

} // namespace

// ---- small queries ----------------------------------------------------------------------

int TCustomuxTreeList::PressedBand() const { return d->pressedBand; }
int TCustomuxTreeList::PressedColumn() const { return d->pressedColumn; }
int TCustomuxTreeList::ClickEditTimer() const { return d->clickEditTimer; }
int TCustomuxTreeList::MouseScrollTimer() const { return d->mouseScrollTimer; }
TCustomuxTreeList::TuxTreeListHotTrackInfo TCustomuxTreeList::HotTrackInfo() const { return d->hotTrack; }

bool TCustomuxTreeList::IsHotTrackCell(TuxTreeListNode *node, int column) const
{
    return d->hotTrack.Kind == 1 && d->hotTrack.Node == node && d->hotTrack.Column == column;
}

void TCustomuxTreeList::KillEditorTimer()
{
    if (d->clickEditTimer > 0)
        Clock().StopTimer(d->clickEditTimer);
    d->clickEditTimer = -1;
}

void TCustomuxTreeList::BeginHeaderDrag(int column, const TPoint &hotSpot, const TPoint &point)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    d->pressedColumn = column;
    d->mouseDownPoint = point;
    SetState(tsColumnDragging);
    BeginDragImage(CreateHeaderDragImage(column), hotSpot);
    MoveDragImage(point);
}

// ---- sizing ------------------------------------------------------------------------------

int TCustomuxTreeList::ClampSizingPosition(int pos) const
{
    pos = std::clamp(pos, d->sizingLimitLow, std::max(d->sizingLimitLow, d->sizingLimitHigh));
    const int top = d->sizingItemLeft;
    if (m_state == tsHeaderPanelSizing && m_headerLineHeight > 0) {
        // The line snaps to the bottom of a whole number of header rows.
        const int k = std::clamp((pos + m_headerLineHeight / 2 - top) / m_headerLineHeight, 1,
                                 std::max(GetHeaderPanelMaxRowCount(), 1));
        return top + k * m_headerLineHeight;
    }
    if (m_state == tsBandPanelSizing) {
        // The nearest bottom edge of 1 to the most band rows; the larger count on a tie.
        int best = top + GetBandPanelHeight(1);
        for (int k = 2; k <= GetBandMaxRowCount(); ++k) {
            const int edge = top + GetBandPanelHeight(k);
            if (std::abs(pos - edge) <= std::abs(pos - best))
                best = edge;
        }
        return best;
    }
    return pos;
}

void TCustomuxTreeList::SizeColumn(int column, int width)
{
    {
        // The width setters of the sizing steps do not relayout by themselves.
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
        SetColumnWidth(column, std::max(width, GetColumnMinWidth(column)));
    }
    DoChangedColumnsWidth();
}

void TCustomuxTreeList::SizeBand(int visibleBand, int width)
{
    {
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
        SetVisibleBandWidth(visibleBand, std::max(width, GetVisibleBandMinWidth(visibleBand)));
    }
    DoChangedColumnsWidth();
}

// ---- MouseDown --------------------------------------------------------------------------

void TCustomuxTreeList::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (fullScrollMouse(0, button, TPoint(x, y)))
        return;
    if (button == mbMiddle && m_state == tsNormal && IsMouseScroll()) {
        FullScroll(TPoint(x, y));
        return;
    }
    if (button == mbLeft)
        KillEditorTimer();
    HideStatusHint();
    if (m_state == tsEditing && m_inplaceEditor)
        EndEditing();
    d->mouseSelect1 = d->mouseSelect2 = d->mouseSelect3 = false;
    d->nodeDragPending = false;
    d->hadFocusAtPress = IsControlFocused();
    GetHitInfo(QPoint(x, y), LastHitInfo);
    const TuxTreeListHitInfo hit = LastHitInfo;
    const bool dbl = shift.Contains(ssDouble);

    if (button == mbRight && m_state != tsNormal) {
        CancelState();
        return;
    }
    if (button == mbLeft && m_state == tsNormal) {
        auto startSizing = [&](TuxTreeListState state, int pos, int low, int high, int itemLeft) {
            SetState(state);
            d->sizingStart = pos;
            d->sizingLimitLow = low;
            d->sizingLimitHigh = high;
            d->sizingItemLeft = itemLeft;
            SizingPos = pos;
            ToggleSizingLine();
        };
        TuxTreeListDrawInfo info;
        CalcDrawInfo(info);
        switch (hit.HitTest) {
        case htBandEdge:
            if (hit.Band >= 0) {
                if (dbl) {
                    DoBandEdgeDblClick(hit.Band);
                    return;
                }
                int low = 0, high = 0;
                GetBandSizingLimits(hit.Band, low, high);
                startSizing(tsBandSizing, x, low, high, x);
                return;
            }
            break;
        case htColumnEdge:
            if (hit.Column >= 0) {
                if (dbl) {
                    DoColumnEdgeDblClick(hit.Column);
                    return;
                }
                int low = 0, high = 0;
                GetColumnSizingLimits(hit.Column, low, high);
                startSizing(tsColumnSizing, x, low, high, x);
                return;
            }
            break;
        case htBandPanelEdge:
            startSizing(tsBandPanelSizing, y, info.BandRect.top + GetBandPanelHeight(1),
                        info.BandRect.top + GetBandPanelHeight(GetBandMaxRowCount()), info.BandRect.top);
            return;
        case htHeaderPanelEdge:
            startSizing(tsHeaderPanelSizing, y, info.HeaderRect.top + m_headerLineHeight,
                        info.HeaderRect.top + m_headerLineHeight * GetHeaderPanelMaxRowCount(), info.HeaderRect.top);
            return;
        case htRowEdge: {
            const TRect r = GetNodeRect(hit.Node);
            const int top = r.top >= 0 ? r.top : y - m_rowLineHeight;
            int low = 0, high = 0;
            GetRowSizingLimits(hit.Node, low, high);
            d->sizingNode = hit.Node;
            startSizing(tsRowSizing, y, low, high, top);
            return;
        }
        case htBand:
            SetState(tsBandDown);
            d->pressedBand = hit.Band;
            d->mouseDownPoint = TPoint(x, y);
            update();
            break;
        case htColumn: {
            int part = 0;
            if (GetHeaderButtonState(hit.Column) != 0 && IsOnHeaderButton(QPoint(x, y), part, hit.Column) && part == 2) {
                SetState(tsHeaderDropDownButtonDown);
                d->pressedColumn = hit.Column;
                update();
                DoHeaderDropDown(hit.Column);
                return;
            }
            SetState(tsColumnDown);
            d->pressedColumn = hit.Column;
            d->mouseDownPoint = TPoint(x, y);
            update();
            break;
        }
        case htStatusPanel:
            if (HasStatusButton() && GetStatusButtonRect().Contains(x, y))
                SetState(tsStatusButtonDown);
            break;
        case htBandButton:
            if (IsBandButtonClicking())
                SetState(tsBandButtonDown);
            break;
        case htHeaderButton:
            if (IsHeaderButtonClicking())
                SetState(tsHeaderButtonDown);
            break;
        default:
            break;
        }
    }

    // Node clicks.
    const bool singleLeft = button == mbLeft && !dbl;
    if (m_state == tsNormal && hit.Node
        && (button == mbLeft || (button == mbRight && isFocusArea(hit.HitTest, false)))) {
        if (hit.HitTest == htButton || (dbl && isFocusArea(hit.HitTest, false))) {
            KillEditorTimer();
            if (hit.HitTest == htButton || DblClkExpanding)
                hit.Node->SetExpanded(!hit.Node->Expanded());
            if (dbl && CanDblClick() && OnDblClick)
                OnDblClick(this);
            return;     // no OnMouseDown for an expand button
        }
        if (isFocusArea(hit.HitTest, singleLeft) && hit.HitTest != htNewRow) {
            TuxTreeListNode *node = hit.Node;
            const bool wasFocused = node == m_focusedNode;
            const int oldColumn = GetFocusedColumn();
            if (button == mbLeft && hit.HitTest != htIndicator)
                SetState(tsNodeDown);
            m_dragNode = node;
            d->nodeDragPending = button == mbLeft && DragMode == dmAutomatic && hit.HitTest != htIndicator;
            d->mouseDownPoint = TPoint(x, y);
            if (IsNewItemRowActive())
                SetNewItemRowActive(false);
            BeginSelectionUpdate();
            struct End
            {
                TCustomuxTreeList *tree;
                ~End() { tree->EndSelectionUpdate(); }
            } end{this};
            m_selectionStartNode = m_focusedNode;
            const int column = hit.Column >= 0 ? GetColumnVisibleIndex(hit.Column) : GetFocusedColumn();
            SetFocusedNodeColumn(node, column >= 0 ? column : GetFocusedColumn(), true);
            if (IsMultiSelect()) {
                d->rangeExtending = false;
                const bool withShift = shift.Contains(ssShift), withCtrl = shift.Contains(ssCtrl);
                if (withShift) {
                    if (!m_selectionAnchor || !m_selectionAnchor->IsVisible())
                        m_selectionAnchor = m_selectionStartNode;
                    TuxTreeListNode *start = withCtrl ? m_selectionStartNode : m_selectionAnchor;
                    if (!withCtrl)
                        ClearSelection();
                    if (start)
                        SelectNodes(start, m_focusedNode);
                    else
                        SetNodeSelected(m_focusedNode, !IsNodeSelected(m_focusedNode));
                } else if (withCtrl) {
                    SetNodeSelected(m_focusedNode, !IsNodeSelected(m_focusedNode));
                    m_selectionAnchor = m_focusedNode;
                }
                if (withShift || withCtrl) {
                    d->mouseSelect1 = true;
                    return;
                }
                if (IsNodeSelected(node)) {
                    if (button == mbLeft)
                        d->mouseSelect2 = true;
                } else {
                    ClearSelection();
                    SetNodeSelected(node, true);
                    m_selectionAnchor = node;
                }
            }
            if (button == mbLeft && hit.HitTest == htLabel && hit.Column >= 0 && !IsRowSelect()) {
                if (CanClickActivateEditor(QPoint(x, y), hit.Column, wasFocused)) {
                    SetState(tsNormal);
                    if (ShowEditor() && m_inplaceEditor)
                        m_inplaceEditor->MouseDownFromContainer(button, shift, x, y);
                } else if (wasFocused && oldColumn == GetFocusedColumn() && d->hadFocusAtPress
                           && m_state != tsEditing && d->clickEditTimer < 0) {
                    // A second click on the focused cell opens the editor
                    // after the double-click time, unless a double click follows.
                    d->clickEditTimer = Clock().StartTimer(GetDoubleClickTime(), [this] {
                        KillEditorTimer();
                        if (m_state == tsNormal || m_state == tsNodeDown) {
                            SetState(tsNormal);
                            ShowEditor();
                        }
                    });
                }
            }
        }
    }
    if (m_state == tsEditing && button != mbLeft)
        EndEditing();
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

// ---- MouseMove ----------------------------------------------------------------------------

void TCustomuxTreeList::MouseMove(TShiftState shift, int x, int y)
{
    if (fullScrollMouse(1, mbLeft, TPoint(x, y)))
        return;
    TuxTreeListHitInfo hit;
    GetHitInfo(QPoint(x, y), hit);
    if (!shift.Contains(ssLeft) && m_state == tsNodeDown)
        SetState(tsNormal);
    if (isSizingState(m_state)) {
        const bool vertical = m_state == tsColumnSizing || m_state == tsBandSizing;
        const int pos = ClampSizingPosition(vertical ? x : y);
        if (pos != SizingPos) {
            ToggleSizingLine();
            SizingPos = pos;
            ToggleSizingLine();
        }
    } else if (m_state == tsBandDragging) {
        TrackBandDrag(TPoint(x, y));
    } else if (m_state == tsColumnDragging) {
        TrackHeaderDrag(TPoint(x, y));
    } else if (m_state == tsNodeDragging) {
        DragOver(TPoint(x, y));
    } else if ((m_state == tsBandDown && d->pressedBand >= 0) || (m_state == tsColumnDown && d->pressedColumn >= 0)) {
        if (std::abs(x - d->mouseDownPoint.x) > kDragThreshold || std::abs(y - d->mouseDownPoint.y) > kDragThreshold) {
            if (m_state == tsBandDown && CanBandDragging(d->pressedBand)) {
                StartBandDrag(VisibleToAbsoluteBandIndex(d->pressedBand));
                TrackBandDrag(TPoint(x, y));
            } else if (m_state == tsColumnDown && CanHeaderDragging(d->pressedColumn)) {
                StartHeaderDrag(d->pressedColumn);
                TrackHeaderDrag(TPoint(x, y));
            }
        }
    } else if (m_state == tsNodeDown && d->nodeDragPending && shift.Contains(ssLeft)
               && (std::abs(x - d->mouseDownPoint.x) > kDragThreshold
                   || std::abs(y - d->mouseDownPoint.y) > kDragThreshold)) {
        d->nodeDragPending = false;
        BeginDrag(d->mouseDownPoint);
        if (m_state == tsNodeDragging)
            DragOver(TPoint(x, y));
    } else if (m_state == tsNodeDown && IsMouseScroll() && !m_roots.empty()) {
        const TRect rows = GetRowsAreaRect();
        if (y < rows.top || y >= rows.bottom) {
            d->mouseScrollUp = y < rows.top;
            if (d->mouseScrollTimer < 0)
                d->mouseScrollTimer = Clock().StartTimer(kMouseScrollInterval, [this] { MouseScrollProc(); });
        } else {
            if (d->mouseScrollTimer > 0)
                Clock().StopTimer(d->mouseScrollTimer);
            d->mouseScrollTimer = -1;
            if (hit.Node && hit.Node != m_focusedNode) {
                SetFocusedNodeColumn(hit.Node, GetFocusedColumn(), true);
                if (IsMultiSelect()) {
                    ClearSelection();
                    SetNodeSelected(hit.Node, true);
                }
            }
        }
    }
    HotTrack(hit);
    updateMouseCursor(hit);
    statusHintTrack(hit);
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TCustomuxTreeList::MouseScrollProc()
{
    if (m_state != tsNodeDown || m_destroying) {
        if (d->mouseScrollTimer > 0)
            Clock().StopTimer(d->mouseScrollTimer);
        d->mouseScrollTimer = -1;
        return;
    }
    const int index = GetFocusedAbsoluteIndex() + (d->mouseScrollUp ? -1 : 1);
    if (index >= 0 && index < GetAbsoluteCount())
        SetFocusedAbsoluteIndex(index);
}

// ---- MouseUp -------------------------------------------------------------------------------

void TCustomuxTreeList::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (fullScrollMouse(2, button, TPoint(x, y)))
        return;
    BeginSelectionUpdate();
    struct End
    {
        TCustomuxTreeList *tree;
        ~End() { tree->EndSelectionUpdate(); }
    } end{this};
    TuxTreeListHitInfo hit;
    GetHitInfo(QPoint(x, y), hit);
    const TuxTreeListState state = m_state;
    if (d->mouseScrollTimer > 0) {
        Clock().StopTimer(d->mouseScrollTimer);
        d->mouseScrollTimer = -1;
    }
    if (isSizingState(state)) {
        if (IsSizingLineShown())
            ToggleSizingLine();
        const int pos = ClampSizingPosition(SizingPos);
        const bool moved = pos != d->sizingStart;
        SetState(tsNormal);
        if (moved) {
            const int delta = pos - d->sizingStart;
            switch (state) {
            case tsBandSizing: {
                const int band = LastHitInfo.Band;
                const int width = std::max(GetBandDisplayWidth(band) + delta, GetBandMinWidth(band));
                if (IsAutoWidth()) {
                    SizeBandAutoWidth(band, width);
                } else if (IsBandHeaderWidth()) {
                    ScaleBandColumns(band, width);
                    DoChangedColumnsWidth();
                } else {
                    SizeBand(band, width);
                }
                break;
            }
            case tsColumnSizing: {
                const int column = LastHitInfo.Column;
                const int band = AbsoluteToVisibleBandIndex(GetColumnBandIndex(column));
                const int row = GetColumnRowIndex(column);
                int old = GetColumnWidth(column);
                const std::vector<int> widths = rowWidthsWithoutIndent(band, row);
                for (int i = 0, n = GetRowColumnCount(band, row); i < n && i < int(widths.size()); ++i)
                    if (GetColumnAt(band, row, i) == column)
                        old = widths[size_t(i)];
                const int width = std::max(old + delta, GetColumnMinWidth(column));
                if (band < 0)
                    SizeColumn(column, width);
                else if (IsAutoWidth())
                    SizeColumnInRow(band, column, width);
                else
                    SizeColumn(band, column, width);
                break;
            }
            case tsBandPanelSizing:
                for (int k = 1; k <= GetBandMaxRowCount(); ++k)
                    if (d->sizingItemLeft + GetBandPanelHeight(k) == pos)
                        SetBandRowCount(k);
                break;
            case tsHeaderPanelSizing:
                SetHeaderPanelRowCount(std::max(1, (pos - d->sizingItemLeft) / std::max(m_headerLineHeight, 1)));
                break;
            case tsRowSizing: {
                TuxTreeListNode *node = d->sizingNode;
                ChangeDefaultRowHeight(GetRowLineCountForHeight(node, pos - d->sizingItemLeft));
                break;
            }
            default: break;
            }
        }
    } else if (state == tsBandDown) {
        const int band = d->pressedBand;
        CancelState();
        if (hit.HitTest == htBand && hit.Band == band)
            DoBandClick(band);
    } else if (state == tsColumnDown) {
        const int column = d->pressedColumn;
        CancelState();
        if (hit.HitTest == htColumn && hit.Column == column)
            DoColumnClick(column);
    } else if (state == tsBandDragging) {
        d->lastDragPoint = TPoint(x, y);
        EndBandDrag(true);
    } else if (state == tsColumnDragging) {
        d->lastDragPoint = TPoint(x, y);
        EndHeaderDrag(true);
    } else if (state == tsNodeDragging) {
        DoEndDrag(TPoint(x, y), button == mbLeft);
    } else if (state == tsHeaderDropDownButtonDown) {
        SetState(tsNormal);
        update();
    } else if (state == tsStatusButtonDown) {
        SetState(tsNormal);
        if (hit.HitTest == htStatusPanel && GetStatusButtonRect().Contains(x, y))
            DoStatusButtonClick();
    } else if (state == tsBandButtonDown || state == tsHeaderButtonDown) {
        SetState(tsNormal);
        if (state == tsBandButtonDown && hit.HitTest == htBandButton)
            DoBandButtonClick();
        else if (state == tsHeaderButtonDown && hit.HitTest == htHeaderButton)
            DoHeaderButtonClick();
    }
    if (d->mouseSelect2 && m_focusedNode) {
        // A plain click on an already selected node selects it alone.
        ClearSelection();
        SetNodeSelected(m_focusedNode, true);
        m_selectionAnchor = m_focusedNode;
    }
    if ((state == tsNodeDown || d->mouseSelect3) && IsImmediateEditor() && !IsRowSelect() && button == mbLeft
        && hit.HitTest == LastHitInfo.HitTest && hit.Column == LastHitInfo.Column && hit.Node == LastHitInfo.Node
        && (hit.HitTest == htLabel || hit.HitTest == htNewRow) && hit.Node == m_focusedNode) {
        SetState(tsNormal);
        if (!shift.Contains(ssShift) && !shift.Contains(ssCtrl) && ShowEditor() && m_inplaceEditor)
            m_inplaceEditor->MouseUpFromContainer();
    }
    d->mouseSelect3 = false;
    d->mouseSelect2 = false;
    if (m_state == tsNodeDown)
        SetState(tsNormal);
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

// ---- hot tracking ------------------------------------------------------------------------------

void TCustomuxTreeList::HotTrack(const TuxTreeListHitInfo &hit)
{
    if (!IsHotTrack())
        return;
    TuxTreeListHotTrackInfo info;
    if (hit.Node && hit.Column >= 0 && hit.HitTest == htLabel
        && IsHotTrack(QPoint(hit.X, hit.Y), hit.Node, hit.Column)) {
        info.Node = hit.Node;
        info.Column = hit.Column;
        info.Kind = 1;
    } else if (hit.HitTest == htColumn && hit.Column >= 0) {
        info.Column = hit.Column;
        info.Kind = m_state == tsHeaderDropDownButtonDown && d->pressedColumn == hit.Column ? 3 : 2;
    }
    if (info == d->hotTrack)
        return;
    const TuxTreeListHotTrackInfo old = d->hotTrack;
    d->hotTrack = info;
    m_hotTrackNode = info.Node;
    int cursor = Cursor();
    DoHotTrackNode(info, cursor);
    SetCursor(TCursor(cursor));
    if (old.Node)
        InvalidateNode(old.Node, false);
    if (info.Node)
        InvalidateNode(info.Node, false);
}

void TCustomuxTreeList::DoHotTrackNode(const TuxTreeListHotTrackInfo &info, int &cursor)
{
    if (OnHotTrackNode)
        OnHotTrackNode(*this, info, cursor);
}
