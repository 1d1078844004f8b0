// Dragging nodes: the drag picture, focusing the row under the pointer,
// scrolling near the edges of the rows, opening a node the pointer rests on,
// and the drop. The drag runs through a control drag, so nodes can also be
// dropped onto another control of the program, and a drag from another
// control gets the same feedback over this one.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlcursors.h"
#include "treelist/tree/tlimpl.h"

#include "platform/widgets/gdiconst.h"
#include "platform/widgets/metrics.h"

#include <algorithm>

namespace {

constexpr int kNodeScrollInterval = 100;
constexpr int kNodeScrollStep = 32;
constexpr int kNodeScrollZone = 12;

enum TuxNodeScroll { nsNone = 0, nsUp = 1, nsDown = 2, nsLeft = 3, nsRight = 4 };

bool isNodeArea(uint8_t area)
{
    return (area >= htButton && area <= htRight) || area == htRowFooter || area == htPreview;
}

} // namespace

int TCustomuxTreeList::ExpandOnDragTimer() const { return d->expandOnDrag.handle; }

QImage TCustomuxTreeList::GetDragImages() const
{
    return UseDragImages ? d->nodeDragImage : QImage();
}

void TCustomuxTreeList::DoBeginDragNode(TuxTreeListNode *node, bool &allow)
{
    if (OnBeginDragNode)
        OnBeginDragNode(*this, node, allow);
}

QImage TCustomuxTreeList::CreateNodeDragImage(TuxTreeListNode *node, int column)
{
    if (!node)
        return QImage();
    TRect r(0, 0, m_rowLineHeight, 16);
    QString text;
    if (GetVisibleColumnCount() > 0) {
        const int visible = std::clamp(column, 0, GetVisibleColumnCount() - 1);
        const TRect cell = GetCellRect(node, visible);
        if (cell.right > cell.left && cell.bottom > cell.top)
            r = TRect(0, 0, cell.Width(), cell.Height());
        else
            r = TRect(0, 0, std::max(GetColumnDisplayWidth(GetVisibleColumn(visible)), 20), m_rowLineHeight);
        text = GetNodeDragText(node, GetVisibleColumn(visible));
    }
    const int width = std::min(r.Width() + 26, GetSystemMetrics(SM_CXSCREEN));
    QImage image(std::max(width, 1), r.Height() + 6, QImage::Format_RGB32);
    TCanvas canvas(&image);
    canvas.FillRect(TRect(0, 0, image.width(), image.height()), Color());
    TRect frame(20, 0, image.width(), image.height());
    for (int i = 0; i < 3; ++i) {
        canvas.DrawFocusRect(frame);
        frame.Inflate(-1, -1);
    }
    canvas.Font.Assign(Font());
    canvas.SetBkMode(TRANSPARENT);
    TRect textRect = frame.Inflated(-1, 0);
    textRect.left = PaintNodeImages(canvas, node, textRect, false);
    canvas.DrawText(text, textRect, DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK);
    // The control's colour is see-through: only the frames and the text show
    // over what the picture is dragged across.
    QImage picture = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColorToQColor(Color()).rgb();
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    return picture;
}

// ---- start ------------------------------------------------------------------------

void TCustomuxTreeList::BeginDrag(TPoint pt)
{
    if (m_state == tsNodeDragging || m_roots.empty())
        return;
    d->lastDragPoint = pt;
    DoStartDrag();
}

void TCustomuxTreeList::DoStartDrag()
{
    if (m_state == tsEditing)
        EndEditing();
    KillEditorTimer();
    if (!m_dragNode)
        m_dragNode = GetNodeAt(d->lastDragPoint.x, d->lastDragPoint.y);
    if (!m_dragNode) {
        if (m_state == tsNodeDown)
            SetState(tsNormal);
        return;
    }
    bool allow = true;
    DoBeginDragNode(m_dragNode, allow);
    if (!allow) {
        m_dragNode = nullptr;
        if (m_state == tsNodeDown)
            SetState(tsNormal);
        return;
    }
    EnsureTreeListCursors();
    d->nodeDragImage = CreateNodeDragImage(m_dragNode, GetFocusedColumn());
    d->dragTargetNode = nullptr;
    d->expandNode = nullptr;
    SetState(tsNodeDragging);
    d->controlDrag = std::make_unique<TControlDrag>(this);
    d->controlDrag->DragCursor = GetSelectedCount() > 1 ? crMultiDrag : crDrag;
    d->controlDrag->OnCancel = [this] { DoEndDrag(TPoint(-1, -1), false); };
    if (UseDragImages && !d->nodeDragImage.isNull())
        BeginDragImage(d->nodeDragImage, TPoint(20, d->nodeDragImage.height() / 2));
}

// ---- over the control -------------------------------------------------------------

bool TCustomuxTreeList::DragOver(TPoint pt)
{
    if (m_state != tsNodeDragging || !d->controlDrag)
        return false;
    if (IsDragImageShown())
        MoveDragImage(pt);
    d->controlDrag->Move(ClientToScreen(pt));
    return d->controlDrag->Accepted();
}

void TCustomuxTreeList::stopNodeDragFeedback()
{
    d->nodeScroll.Stop();
    d->nodeScrollDirection = nsNone;
    d->expandOnDrag.Stop();
    d->expandNode = nullptr;
    if (d->dragSourceOver) {
        d->dragSourceOver = nullptr;
        InvalidateNode(m_focusedNode, false);
    }
}

bool TCustomuxTreeList::IsDragObjectOver() const
{
    return d->dragSourceOver != nullptr;
}

bool TCustomuxTreeList::DragOver(TObject *source, TPoint pt, TDragState state)
{
    bool accept = false;
    if (state == dsDragLeave) {
        stopNodeDragFeedback();
        if (OnDragOver)
            OnDragOver(*this, source, pt.x, pt.y, state, accept);
        return false;
    }
    if (!d->dragSourceOver)
        InvalidateNode(m_focusedNode, false);
    d->dragSourceOver = source;
    d->lastDragPoint = pt;
    d->nodeScroll.Stop();
    d->nodeScrollDirection = nsNone;
    TuxTreeListHitInfo hit;
    GetHitInfo(QPoint(pt.x, pt.y), hit);

    // A collapsed node opens when the pointer rests on its button.
    if (IsDragExpand() && hit.HitTest == htButton && hit.Node) {
        if (hit.Node != d->expandNode) {
            d->expandNode = hit.Node;
            d->expandOnDrag.Start(Clock(), std::max(WaitForExpandNodeTime, 1), [this] {
                d->expandOnDrag.Stop();
                if (m_destroying || !d->dragSourceOver)
                    return;
                TuxTreeListNode *node = GetNodeAt(d->lastDragPoint.x, d->lastDragPoint.y);
                if (!node || node != d->expandNode)
                    return;
                if (IsDragCollapse()) {
                    node->SetExpanded(!node->Expanded());
                    d->expandOnDrag.Start(Clock(), std::max(2 * WaitForExpandNodeTime, 1), [this] {
                        d->expandOnDrag.Stop();
                        d->expandNode = nullptr;
                    });
                } else if (!node->Expanded()) {
                    node->Expand(false);
                }
            });
        }
    } else if (hit.Node != d->expandNode) {
        d->expandOnDrag.Stop();
        d->expandNode = nullptr;
    }

    if (IsDragScroll()) {
        const TuxTreeListDrawInfo &di = drawInfo();
        int left = di.RowsRect.left, right = di.RowsRect.right;
        if (!di.FixedLeftRect.IsEmpty())
            left = di.FixedLeftRect.right;
        if (!di.FixedRightRect.IsEmpty())
            right = di.FixedRightRect.left;
        if (pt.x >= left && pt.x < left + kNodeScrollZone && m_leftCoord > 0)
            d->nodeScrollDirection = nsLeft;
        else if (pt.x < right && pt.x >= right - kNodeScrollZone && m_leftCoord < GetScrollableWidth())
            d->nodeScrollDirection = nsRight;
        if (isNodeArea(hit.HitTest) && hit.Node) {
            d->dragTargetNode = hit.Node;
            const int column = hit.Column >= 0 ? GetColumnVisibleIndex(hit.Column) : GetFocusedColumn();
            if (hit.Node != m_focusedNode || (!IsRowSelect() && column != GetFocusedColumn()))
                SetFocusedNodeColumn(hit.Node, column >= 0 ? column : GetFocusedColumn(), false);
            if (d->nodeScrollDirection == nsNone) {
                const int index = GetAbsoluteIndex(hit.Node);
                const int top = GetTopIndex();
                if (hit.Node == m_topVisibleNode && index > 0)
                    d->nodeScrollDirection = nsUp;
                else if (index >= top + std::max(m_fullVisibleRowCount, 1) - 1 && index < GetAbsoluteCount() - 1)
                    d->nodeScrollDirection = nsDown;
            }
        }
        if (d->nodeScrollDirection != nsNone)
            d->nodeScroll.Start(Clock(), kNodeScrollInterval, [this] { nodeDragScrollTick(); });
    } else if (isNodeArea(hit.HitTest)) {
        d->dragTargetNode = hit.Node;
    }

    if (OnDragOver)
        OnDragOver(*this, source, pt.x, pt.y, state, accept);
    if (source == this) {
        TCursor cursor = crNoDrop;
        if (accept)
            cursor = GetSelectedCount() > 1 ? crMultiDrag : crDrag;
        setCursor(CursorOf(cursor));
        d->dragCursor = cursor;
    }
    return accept;
}

void TCustomuxTreeList::DragDrop(TObject *source, TPoint pt)
{
    stopNodeDragFeedback();
    if (OnDragDrop)
        OnDragDrop(*this, source, pt.x, pt.y);
}

void TCustomuxTreeList::nodeDragScrollTick()
{
    if (m_destroying || !d->dragSourceOver || !ClientRect().Contains(d->lastDragPoint)) {
        d->nodeScroll.Stop();
        return;
    }
    switch (d->nodeScrollDirection) {
    case nsLeft:
    case nsRight: {
        const int old = m_leftCoord;
        SetLeftCoord(old + (d->nodeScrollDirection == nsLeft ? -kNodeScrollStep : kNodeScrollStep));
        if (m_leftCoord == old)
            d->nodeScroll.Stop();
        break;
    }
    case nsUp:
    case nsDown: {
        const int index = GetFocusedAbsoluteIndex() + (d->nodeScrollDirection == nsUp ? -1 : 1);
        if (index < 0 || index >= GetAbsoluteCount()) {
            d->nodeScroll.Stop();
            break;
        }
        SetFocusedAbsoluteIndex(index);
        d->dragTargetNode = m_focusedNode;
        if (index == 0 || index == GetAbsoluteCount() - 1)
            d->nodeScroll.Stop();
        break;
    }
    default:
        d->nodeScroll.Stop();
        break;
    }
}

// ---- end ----------------------------------------------------------------------------

void TCustomuxTreeList::DoEndDrag(TPoint pt, bool drop)
{
    if (m_state != tsNodeDragging)
        return;
    // The place is found before the drag state ends; the drop is delivered after.
    TDropPlace place;
    if (d->controlDrag)
        place = d->controlDrag->Finish(ClientToScreen(pt), drop);
    stopNodeDragFeedback();
    EndDragImage();
    d->nodeDragImage = QImage();
    SetState(tsNormal);
    setCursor(CursorOf(Cursor()));
    d->dragCursor = Cursor();
    TCustomControl *target = place.Accepted ? place.Target.data() : nullptr;
    {
        // The dragged node is known while the drop runs, and forgotten after
        // it, also when the drop fails.
        struct ForgetDragNode
        {
            TCustomuxTreeList *tree;
            ~ForgetDragNode()
            {
                tree->m_dragNode = nullptr;
                tree->d->dragTargetNode = nullptr;
            }
        } forget{this};
        if (target)
            target->DragDrop(this, place.Point);
    }
    const TPoint at = target ? place.Point : pt;
    if (OnEndDrag)
        OnEndDrag(*this, target, at.x, at.y);
}
