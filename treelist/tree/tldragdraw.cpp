// Feedback of the tree list while the mouse sizes or drags: the sizing line,
// the drop arrows and the drag image. They are drawn on an overlay above the
// control, so that hiding them brings back exactly what was painted below.
// Where the pointer leaves the client area the drag image goes on in a
// picture window that follows it over the other windows.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include "platform/widgets/gdiconst.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/overlay.h"

#include <algorithm>

namespace {

// A band or header face for a drag image: button face, raised edge, caption.
QImage headerFace(int width, int height, const TFont &font, const QString &caption, TAlignment alignment, bool multiLine)
{
    width = std::clamp(width, 1, GetSystemMetrics(SM_CXSCREEN));
    height = std::max(height, 1);
    QImage image(width, height, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TRect r(0, 0, width, height);
    canvas.FillRect(r, clBtnFace);
    TRect edge = r;
    canvas.DrawEdge(edge, BDR_RAISEDINNER, BF_RECT);
    canvas.Font.Assign(font);
    canvas.SetBkMode(TRANSPARENT);
    r.Inflate(-2, -1);
    const unsigned lines = multiLine ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
    canvas.DrawText(caption, r, lines | DT_NOPREFIX | DT_END_ELLIPSIS | AlignmentTextFlags(alignment));
    return image;
}

} // namespace

// ---- hiding around scrolls, paints and scroll-bar changes ----------------------------

void TCustomuxTreeList::HideDragFeedback()
{
    if (m_dragFeedbackHidden++ == 0)
        updateFeedbackLayer();
}

void TCustomuxTreeList::ShowDragFeedback()
{
    if (m_dragFeedbackHidden > 0 && --m_dragFeedbackHidden == 0)
        updateFeedbackLayer();
}

void TCustomuxTreeList::updateFeedbackLayer()
{
    const bool wanted = !m_destroying && m_dragFeedbackHidden == 0
        && (m_sizingLineShown || m_dragArrowsShown || !m_dragImage.isNull());
    if (!wanted) {
        if (d->feedbackLayer)
            d->feedbackLayer->HideOverlay();
        return;
    }
    if (!d->feedbackLayer) {
        d->feedbackLayer = new TOverlay(this);
        d->feedbackLayer->OnPaint = [this](TCanvas &canvas) { drawDragFeedback(canvas); };
    }
    d->feedbackLayer->ShowOverlay();
}

void TCustomuxTreeList::drawDragFeedback(TCanvas &canvas)
{
    // The overlay paints in widget coordinates; the feedback is kept in client
    // coordinates.
    const TPoint o = ClientOrigin();
    if (m_sizingLineShown)
        canvas.FillRect(m_sizingLineRect.Offsetted(o.x, o.y), clBlack);
    if (m_dragArrowsShown) {
        const TRect box = m_dragArrowsRect.Offsetted(o.x, o.y);
        canvas.Pen.SetColor(clBlack);
        canvas.Brush.SetColor(ArrowsColor);
        const int l = box.left, t = box.top, b = box.bottom;
        // Upper arrow pointing down, lower arrow pointing up.
        canvas.Polygon({TPoint(l + 5, t + 8), TPoint(l + 0, t + 3), TPoint(l + 3, t + 3), TPoint(l + 3, t + 0),
                        TPoint(l + 7, t + 0), TPoint(l + 7, t + 3), TPoint(l + 10, t + 3)});
        canvas.Polygon({TPoint(l + 5, b - 9), TPoint(l + 10, b - 4), TPoint(l + 7, b - 4), TPoint(l + 7, b - 1),
                        TPoint(l + 3, b - 1), TPoint(l + 3, b - 4), TPoint(l + 0, b - 4)});
    }
    if (!m_dragImage.isNull() && d->dragImageInside)
        canvas.Draw(d->dragImagePos.x + o.x, d->dragImagePos.y + o.y, m_dragImage);
}

QImage TCustomuxTreeList::RenderDragFeedback()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (d->feedbackLayer && !d->feedbackLayer->isHidden()) {
        TCanvas canvas(&image);
        drawDragFeedback(canvas);
    }
    return image;
}

// ---- sizing line ------------------------------------------------------------------------

void TCustomuxTreeList::ToggleSizingLine()
{
    if (m_sizingLineShown) {
        m_sizingLineShown = false;
        m_sizingLineRect = TRect();
        updateFeedbackLayer();
        return;
    }
    TuxTreeListDrawInfo info;
    CalcRectInfo(info);
    const int bottom = info.RowsRect.bottom;
    const int x = SizingPos, y = SizingPos;
    TRect line;
    switch (m_state) {
    case tsBandSizing: {
        int top = info.RowsRect.top;
        if (!info.BandRect.IsEmpty())
            top = info.BandRect.top;
        else if (!info.HeaderRect.IsEmpty())
            top = info.HeaderRect.top;
        line = TRect(x, top, x + 2, bottom);
        break;
    }
    case tsColumnSizing:
        line = TRect(x, info.HeaderRect.IsEmpty() ? info.RowsRect.top : info.HeaderRect.top, x + 1, bottom);
        break;
    case tsBandPanelSizing:
    case tsHeaderPanelSizing:
        line = TRect(info.RowsRect.left, y, info.RowsRect.right, y + 2);
        break;
    case tsRowSizing:
        line = TRect(info.IndRect.IsEmpty() ? info.RowsRect.left : info.IndRect.left, y, info.RowsRect.right, y + 1);
        break;
    default:
        return;   // only the sizing states have a line
    }
    m_sizingLineShown = true;
    m_sizingLineRect = line;
    updateFeedbackLayer();
}

// ---- drop arrows ------------------------------------------------------------------------

void TCustomuxTreeList::SetDragArrowsSize(bool band)
{
    d->dragArrowsHeight = (band ? m_bandPanelHeight : m_headerLineHeight) + 18;
}

void TCustomuxTreeList::ToggleDragArrows()
{
    if (m_dragArrowsShown) {
        m_dragArrowsShown = false;
        m_dragArrowsRect = TRect();
    } else {
        if (d->dragArrowsHeight <= 0)
            SetDragArrowsSize(m_state == tsBandDragging);
        m_dragArrowsShown = true;
        m_dragArrowsRect = Bounds(DragArrowsPos.x, DragArrowsPos.y, 11, d->dragArrowsHeight);
    }
    updateFeedbackLayer();
}

// ---- drag image -------------------------------------------------------------------------

void TCustomuxTreeList::BeginDragImage(const QImage &image, const TPoint &hotSpot)
{
    m_dragImage = image;
    d->dragImageHotSpot = hotSpot;
    d->dragImageInside = true;
    updateFeedbackLayer();
}

void TCustomuxTreeList::MoveDragImage(const TPoint &clientPt)
{
    d->dragImagePos = TPoint(clientPt.x - d->dragImageHotSpot.x, clientPt.y - d->dragImageHotSpot.y);
    if (m_dragImage.isNull())
        return;
    // A control that is not on the screen keeps the picture on its overlay.
    d->dragImageInside = ClientRect().Contains(clientPt) || !isVisible();
    if (d->dragImageInside) {
        if (d->dragPicture)
            d->dragPicture->Hide();
    } else {
        if (!d->dragPicture)
            d->dragPicture = std::make_unique<TDragPicture>();
        d->dragPicture->Show(m_dragImage, ClientToScreen(d->dragImagePos));
    }
    updateFeedbackLayer();
}

void TCustomuxTreeList::EndDragImage()
{
    m_dragImage = QImage();
    d->dragImageInside = true;
    if (d->dragPicture)
        d->dragPicture->Hide();
    updateFeedbackLayer();
}

TRect TCustomuxTreeList::DragPictureScreenRect() const
{
    return d->dragPicture ? d->dragPicture->ScreenRect() : TRect();
}

TRect TCustomuxTreeList::DragImageRect() const
{
    if (m_dragImage.isNull())
        return TRect();
    return Bounds(d->dragImagePos.x, d->dragImagePos.y, m_dragImage.width(), m_dragImage.height());
}

QImage TCustomuxTreeList::CreateBandDragImage(int band)
{
    if (band < 0 || band >= GetBandCount())
        return QImage();
    const int visible = AbsoluteToVisibleBandIndex(band);
    int width = GetBandWidth(band);
    if (visible >= 0 && visible < GetVisibleBandCount())
        width = GetBandDisplayWidth(visible) + (visible == 0 ? GetIndentAreaWidth() : 0);
    // With the band panel hidden the image is one band row high.
    const int height = m_bandPanelHeight > 0 ? m_bandPanelHeight : m_bandLineHeight + 5 + (m_lookAndFeel == lfStandard ? 1 : 0);
    return headerFace(width, height, m_bandFont, GetBandCaption(band), GetBandAlignment(band), GetBandPanelRowCount() > 1);
}

QImage TCustomuxTreeList::CreateHeaderDragImage(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return QImage();
    int width = 0;
    for (int i = 0, n = GetVisibleColumnCount(); i < n; ++i)
        if (GetVisibleColumn(i) == column) {
            width = GetColumnDisplayWidth(column);
            break;
        }
    if (width == 0)
        width = GetColumnWidth(column);
    if (width < 1)
        width = 20;
    return headerFace(width, m_headerLineHeight, m_headerFont, GetHeaderCaption(column), GetHeaderAlignment(column), false);
}
