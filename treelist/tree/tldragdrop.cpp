// Dragging headers and bands onto a new place: where a drop would land, the
// arrows and the cursor while the mouse moves, scrolling near the edges, and
// moving, showing or hiding what was dropped.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlcursors.h"
#include "treelist/tree/tlimpl.h"

#include <algorithm>

namespace {

constexpr int kAutoScrollInterval = 100;
constexpr int kAutoScrollStep = 32;
constexpr int kAutoScrollZone = 12;
// Width of the delete cursor: the drag image stands beside it.
constexpr int kDeleteCursorWidth = 32;

bool holdsX(const TRect &r, int x) { return x >= r.left && x < r.right; }
bool holdsY(const TRect &r, int y) { return y >= r.top && y < r.bottom; }

} // namespace

// As the last visible column stays, so does the band that holds every visible column.
bool TCustomuxTreeList::holdsAllVisibleColumns(int band) const
{
    const int count = GetVisibleColumnCount();
    if (count == 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (GetColumnBandIndex(GetVisibleColumn(i)) != band)
            return false;
    return true;
}

TPoint TCustomuxTreeList::LastDragPoint() const { return d->lastDragPoint; }
int TCustomuxTreeList::DraggedBand() const { return d->dragBand; }
int TCustomuxTreeList::DraggedColumn() const { return d->dragColumn; }
bool TCustomuxTreeList::IsDragFromCustomizeBox() const { return d->dragFromCustomize; }
TCustomuxTreeList::TuxHeaderPosInfo TCustomuxTreeList::DropInfo() const { return d->dropInfo; }
TCursor TCustomuxTreeList::DragCursor() const { return d->dragCursor; }
int TCustomuxTreeList::AutoScrollTimer() const { return d->autoScroll.handle; }

void TCustomuxTreeList::FillDragDropInfo(TuxHeaderPosInfo *info, int band, int row, int position, int target)
{
    if (!info)
        return;
    info->BandIndex = band;
    info->RowIndex = row;
    info->ColIndex = position;
    info->Column = target;
}

// ---- where a drop lands -----------------------------------------------------------

bool TCustomuxTreeList::CalcDragDropInfo(TPoint pt, TuxHeaderPosInfo &info, int item, bool fromCustomizeBox,
                                         bool band, TPoint &arrows)
{
    FillDragDropInfo(&info, dtNoPlace, 0, 0, dtNoPlace);
    if (IsPointInCustomizeForm(ClientToScreen(pt)))
        return false;
    const TuxTreeListDrawInfo &di = drawInfo();

    if (band) {
        const TRect panel = di.BandRect;
        if (panel.IsEmpty() || !holdsY(panel, pt.y))
            return false;
        const int dragged = fromCustomizeBox ? -1 : AbsoluteToVisibleBandIndex(item);
        auto place = [&](int index, int x, int top) {
            info.BandIndex = index;
            arrows = TPoint(std::clamp(x - 5, panel.left - 5, panel.right), top - 9);
            return true;
        };
        if (di.Bands.empty())
            return place(0, panel.left, panel.top);
        const int fixedLeft = GetFixedLeftBandIndex(), fixedRight = GetFixedRightBandIndex();
        auto dropBeside = [&](const TuxTreeListDrawBand &b, bool before) {
            const int target = b.BandIndex;
            if (target == dragged || (before && target == fixedLeft) || (!before && target == fixedRight)
                || (dragged >= 0 && ((before && target == dragged + 1) || (!before && target == dragged - 1)))) {
                info.BandIndex = dtNoMove;
                return false;
            }
            int index = target;
            if (before && dragged >= 0 && dragged < target)
                --index;
            if (!before && (dragged < 0 || dragged > target))
                ++index;
            return place(index, before ? b.BandRect.left : b.BandRect.right, b.BandRect.top);
        };
        for (const TuxTreeListDrawBand &b : di.Bands)
            if (holdsX(b.VisibleRect, pt.x) && holdsY(b.BandRect, pt.y))
                return dropBeside(b, pt.x < (b.BandRect.left + b.BandRect.right) / 2);
        const TuxTreeListDrawBand &last = di.Bands.back();
        if (pt.x >= last.VisibleRect.right)
            return dropBeside(last, false);
        return false;
    }

    const TRect panel = di.HeaderRect;
    if (panel.IsEmpty() || !holdsY(panel, pt.y))
        return false;
    const bool shown = !fromCustomizeBox && IsColumnShown(item);
    const int ownBand = shown ? AbsoluteToVisibleBandIndex(GetColumnBandIndex(item)) : -1;
    const int ownRow = shown ? GetColumnRowIndex(item) : -1;
    const int ownPos = shown ? GetColumnColIndex(item) : -1;
    const int areaLeft = GetScrollableAreaRect().left;
    auto arrowsAt = [&](int x, int top) { arrows = TPoint(std::clamp(x - 5, areaLeft - 5, panel.right), top - 9); };
    // Position in a row once the dragged column has left it.
    auto positionWithout = [&](int visibleBand, int row, int position) {
        return shown && ownBand == visibleBand && ownRow == row && ownPos < position ? position - 1 : position;
    };
    auto dropBeside = [&](const TuxTreeListDrawHeader &h, bool before) {
        if (h.AbsoluteIndex == item) {
            FillDragDropInfo(&info, h.BandIndex, h.RowIndex, h.ColIndex, dtNoMove);
            return false;
        }
        if (IsOwnColumnsBandChange(item, h.BandIndex, h.AbsoluteIndex)
            || (shown && ownBand == h.BandIndex && ownRow == h.RowIndex
                && ((before && ownPos == h.ColIndex - 1) || (!before && ownPos == h.ColIndex + 1)))) {
            FillDragDropInfo(&info, h.BandIndex, h.RowIndex, h.ColIndex, dtNoMove);
            return false;
        }
        const int position = positionWithout(h.BandIndex, h.RowIndex, h.ColIndex) + (before ? 0 : 1);
        FillDragDropInfo(&info, h.BandIndex, h.RowIndex, position, h.AbsoluteIndex);
        arrowsAt(before ? h.HeaderRect.left : h.HeaderRect.right, h.HeaderRect.top);
        return true;
    };
    for (const TuxTreeListDrawHeader &h : di.Headers)
        if (holdsX(h.VisibleRect, pt.x) && holdsY(h.HeaderRect, pt.y))
            return dropBeside(h, pt.x < (h.HeaderRect.left + h.HeaderRect.right) / 2);
    if (di.Bands.empty() && di.Headers.empty())
        return false;
    int lastRight = 0;
    if (!di.Bands.empty())
        lastRight = di.Bands.back().VisibleRect.right;
    for (const TuxTreeListDrawHeader &h : di.Headers)
        lastRight = std::max(lastRight, h.VisibleRect.right);
    if (pt.x < lastRight) {
        // Below a header: a new row under it; else an empty band.
        for (auto it = di.Headers.rbegin(); it != di.Headers.rend(); ++it)
            if (holdsX(it->VisibleRect, pt.x) && pt.y >= it->HeaderRect.bottom) {
                if (IsOwnColumnsBandChange(item, it->BandIndex, -1)) {
                    FillDragDropInfo(&info, it->BandIndex, it->RowIndex + 1, it->ColIndex, dtNoMove);
                    return false;
                }
                FillDragDropInfo(&info, it->BandIndex, it->RowIndex + 1, it->ColIndex, dtNewPlace);
                arrowsAt(it->HeaderRect.left, it->HeaderRect.bottom);
                return true;
            }
        for (const TuxTreeListDrawBand &b : di.Bands)
            if (holdsX(b.VisibleRect, pt.x)) {
                if (IsOwnColumnsBandChange(item, b.BandIndex, -1)) {
                    FillDragDropInfo(&info, b.BandIndex, 0, 0, dtNoMove);
                    return false;
                }
                FillDragDropInfo(&info, b.BandIndex, 0, 0, dtNewPlace);
                arrowsAt(b.VisibleRect.left, panel.top);
                return true;
            }
        return false;
    }
    // Right of all bands: after the last header at the pointer's height.
    const TuxTreeListDrawHeader *last = nullptr;
    for (const TuxTreeListDrawHeader &h : di.Headers)
        if (holdsX(h.VisibleRect, lastRight - 1) && holdsY(h.HeaderRect, pt.y))
            last = &h;
    return last ? dropBeside(*last, false) : false;
}

// ---- start ------------------------------------------------------------------------

namespace {

TPoint centreHotSpot(const QImage &image, bool deleteCursor)
{
    const int e = deleteCursor ? kDeleteCursorWidth : 0;
    return TPoint((image.width() - e) / 2, image.height() / 2);
}

} // namespace

void TCustomuxTreeList::StartBandDrag(int band, bool fromCustomizeBox)
{
    if (band < 0 || band >= GetBandCount())
        return;
    EnsureTreeListCursors();
    d->dragBand = band;
    d->dragColumn = -1;
    d->dragFromCustomize = fromCustomizeBox;
    d->dropInfo = TuxHeaderPosInfo();
    d->dragCursor = Cursor();
    if (IsDragArrowsShown())
        ToggleDragArrows();
    SetDragArrowsSize(true);
    const QImage image = CreateBandDragImage(band);
    BeginDragImage(image, centreHotSpot(image, false));
    SetState(tsBandDragging);
    customizeBoxShowsPage(true);
}

void TCustomuxTreeList::StartHeaderDrag(int column, bool fromCustomizeBox)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    EnsureTreeListCursors();
    d->dragColumn = column;
    d->dragBand = -1;
    d->dragFromCustomize = fromCustomizeBox;
    d->dropInfo = TuxHeaderPosInfo();
    d->dragCursor = Cursor();
    if (IsDragArrowsShown())
        ToggleDragArrows();
    SetDragArrowsSize(false);
    const QImage image = CreateHeaderDragImage(column);
    BeginDragImage(image, centreHotSpot(image, false));
    SetState(tsColumnDragging);
    customizeBoxShowsPage(false);
}

// ---- every mouse move -------------------------------------------------------------

void TCustomuxTreeList::trackDrag(TPoint pt, bool band)
{
    d->autoScroll.Stop();
    d->lastDragPoint = pt;
    if (!updateDropPlace(pt, band))
        return;

    // Scrolling sideways near the edges of the panel.
    const TuxTreeListDrawInfo &di = drawInfo();
    const TRect panel = band ? di.BandRect : di.HeaderRect;
    if (IsPointInCustomizeForm(ClientToScreen(pt)) || panel.IsEmpty())
        return;
    int left = panel.left, right = panel.right;
    if (!di.FixedLeftRect.IsEmpty())
        left = di.FixedLeftRect.right;
    if (!di.FixedRightRect.IsEmpty())
        right = di.FixedRightRect.left;
    bool toLeft;
    if (pt.x >= left && pt.x < left + kAutoScrollZone)
        toLeft = true;
    else if (pt.x < right && pt.x >= right - kAutoScrollZone)
        toLeft = false;
    else
        return;
    if ((toLeft && m_leftCoord <= 0) || (!toLeft && m_leftCoord >= GetScrollableWidth()))
        return;
    d->autoScrollLeft = toLeft;
    d->autoScroll.Start(Clock(), kAutoScrollInterval, [this, band] {
        if (m_destroying || (m_state != tsBandDragging && m_state != tsColumnDragging)) {
            d->autoScroll.Stop();
            return;
        }
        const int old = m_leftCoord;
        SetLeftCoord(old + (d->autoScrollLeft ? -kAutoScrollStep : kAutoScrollStep));
        if (m_leftCoord == old)
            d->autoScroll.Stop();
        else
            updateDropPlace(d->lastDragPoint, band);   // the place under the pointer moved with the view
    });
}

bool TCustomuxTreeList::updateDropPlace(TPoint pt, bool band)
{
    const int item = band ? d->dragBand : d->dragColumn;
    if (item < 0)
        return false;
    TPoint arrows;
    TuxHeaderPosInfo info;
    const bool found = CalcDragDropInfo(pt, info, item, d->dragFromCustomize, band, arrows);
    d->dropInfo = info;
    if (found != IsDragArrowsShown() || (found && arrows != DragArrowsPos)) {
        if (IsDragArrowsShown())
            ToggleDragArrows();
        if (found) {
            DragArrowsPos = arrows;
            ToggleDragArrows();
        }
    }

    const TuxTreeListDrawInfo &di = drawInfo();
    const TRect panel = band ? di.BandRect : di.HeaderRect;
    const bool overCustomizeBox = IsPointInCustomizeForm(ClientToScreen(pt));
    TCursor cursor = Cursor();
    if (overCustomizeBox)
        cursor = GetCustomizeDropInfo(band);
    else if (!holdsY(panel, pt.y) || pt.x < 0 || pt.x >= ClientWidth())
        cursor = crUxTLDelete;
    if (!overCustomizeBox && cursor != crUxTLDelete) {
        const bool accept = band ? DragOverBand(item, info.BandIndex) : DoDragOverHeader(item, info);
        if (!accept)
            cursor = crUxTLDelete;
    }
    if (cursor != d->dragCursor) {
        d->dragCursor = cursor;
        setCursor(CursorOf(cursor));
    }
    if (!m_dragImage.isNull()) {
        d->dragImageHotSpot = centreHotSpot(m_dragImage, cursor == crUxTLDelete);
        MoveDragImage(TPoint(pt.x - (cursor == crUxTLDelete ? kDeleteCursorWidth / 2 : 0), pt.y));
    }
    return true;
}

void TCustomuxTreeList::TrackBandDrag(TPoint pt)
{
    if (m_state == tsBandDragging)
        trackDrag(pt, true);
}

void TCustomuxTreeList::TrackHeaderDrag(TPoint pt)
{
    if (m_state == tsColumnDragging)
        trackDrag(pt, false);
}

TCursor TCustomuxTreeList::GetCustomizeDropInfo(bool band)
{
    if (band)
        return d->dragBand >= 0 && IsBandCustomizingDisabled(d->dragBand) ? crUxTLDelete : crDrag;
    const int column = d->dragColumn;
    if (column >= 0 && !d->dragFromCustomize && IsColumnShown(column) && GetVisibleColumnCount() == 1)
        return Cursor();
    if ((column >= 0 && IsColumnCustomizingDisabled(column)) || GetVisibleBandCount() == 0)
        return crUxTLDelete;
    return crDrag;
}

// ---- end ---------------------------------------------------------------------------

void TCustomuxTreeList::finishDragFeedback()
{
    d->autoScroll.Stop();
    SetState(tsNormal);
    EndDragImage();
    if (IsDragArrowsShown())
        ToggleDragArrows();
    if (d->dragCursor != Cursor())
        setCursor(CursorOf(Cursor()));
    d->dragCursor = Cursor();
    d->pressedBand = d->pressedColumn = -1;
    update();
}

void TCustomuxTreeList::EndBandDrag(bool apply)
{
    const int band = d->dragBand;
    const bool fromBox = d->dragFromCustomize;
    if (apply && band >= 0 && m_state == tsBandDragging)
        trackDrag(d->lastDragPoint, true);
    const bool overBox = IsPointInCustomizeForm(ClientToScreen(d->lastDragPoint));
    finishDragFeedback();
    d->dragBand = -1;
    d->dragFromCustomize = false;
    if (!apply || band < 0 || band >= GetBandCount())
        return;
    int index = overBox ? int(dtNoPlace) : d->dropInfo.BandIndex;
    DoDragEndBand(band, index);
    const bool placed = index != dtNoPlace && index != dtNoMove;
    if (fromBox) {
        if (IsCustomizing() && placed && CanShowBand(band))
            ShowBand(index, band);
    } else if (placed && index != AbsoluteToVisibleBandIndex(band)) {
        MoveBand(AbsoluteToVisibleBandIndex(band), index);
        const int now = AbsoluteToVisibleBandIndex(band);
        if (now >= 0)
            MakeBandVisible(now);
    } else if (index == dtNoPlace && (IsCustomizing() || IsExtCustomizing()) && !IsBandCustomizingDisabled(band)
               && !holdsAllVisibleColumns(band)) {
        HideBand(band);
    }
    refreshCustomizeBox();
}

void TCustomuxTreeList::EndHeaderDrag(bool apply)
{
    const int column = d->dragColumn;
    const bool fromBox = d->dragFromCustomize;
    if (apply && column >= 0 && m_state == tsColumnDragging)
        trackDrag(d->lastDragPoint, false);
    const bool overBox = IsPointInCustomizeForm(ClientToScreen(d->lastDragPoint));
    finishDragFeedback();
    d->dragColumn = -1;
    d->dragFromCustomize = false;
    if (!apply || column < 0 || column >= GetColumnCount())
        return;
    TuxHeaderPosInfo info = d->dropInfo;
    if (overBox)
        FillDragDropInfo(&info, dtNoPlace, 0, 0, dtNoPlace);
    DoDragEndHeader(column, info);
    const bool placed = info.Column != dtNoPlace && info.Column != dtNoMove;
    if (fromBox || !IsColumnShown(column)) {
        if (IsCustomizing() && placed && info.BandIndex >= 0)
            ShowColumn(info.BandIndex, info.RowIndex, info.ColIndex, column);
    } else if (placed && info.Column != column && info.BandIndex >= 0) {
        MoveColumn(column, info.BandIndex, info.RowIndex, info.ColIndex);
        const int visible = GetColumnVisibleIndex(column);
        if (visible >= 0)
            MakeColumnVisible(visible);
    } else if (info.Column == dtNoPlace && (IsCustomizing() || IsExtCustomizing())
               && !IsColumnCustomizingDisabled(column) && GetVisibleColumnCount() > 1) {
        HideColumn(column);
    }
    refreshCustomizeBox();
}
