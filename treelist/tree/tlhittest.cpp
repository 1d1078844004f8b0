// Hit testing: what lies under a client point.
#include "treelist/tree/treelist.h"

#include <algorithm>

namespace {
constexpr int kSizingTolerance = 4;

bool inSpan(int x, int left, int right) { return x >= left && x < right; }
} // namespace

int TCustomuxTreeList::findHeaderColumnAt(const TuxTreeListDrawInfo &info, int x, int y, int rowTop, int row) const
{
    const TuxTreeListDrawRow &r = info.Rows[size_t(row)];
    const bool singleRow = GetHeaderPanelRowCount() == 1;
    for (const TuxTreeListDrawHeader &h : info.Headers) {
        if (!inSpan(x, h.HeaderRect.left, h.HeaderRect.right) || !inSpan(x, h.VisibleRect.left, h.VisibleRect.right))
            continue;
        const int top = rowTop + m_rowLineHeight * h.RowIndex;
        int bottom = top + m_rowLineHeight * h.LineCount;
        if (singleRow)
            bottom = rowTop + r.RowHeight;
        if (y >= top && y < bottom)
            return h.AbsoluteIndex;
    }
    return -1;
}

void TCustomuxTreeList::hitTreePart(const TuxTreeListDrawInfo &info, int rowTop, int rowHeight, TuxTreeListNode *node,
                                    int x, int y, TuxTreeListHitInfo &hit)
{
    const int level = node->GetLevel();
    const int shift = ShowRoot() ? 0 : Indent;
    const int origin = info.RowsRect.left - (GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0) - shift;
    const int clipRight = info.RowsRect.left + info.FirstBandWidth;
    const bool outlookLeaf = m_paintStyle == TuxTreeListPaintStyle::psOutlook && !node->HasChildren();
    auto span = [&](int left, int w) { return std::make_pair(origin + left, std::min(origin + left + w, clipRight)); };

    std::pair<int, int> button(0, 0), state(0, 0), image(0, 0);
    bool hasButton = node->HasChildren() && m_showButtons;
    if (hasButton)
        button = span(level * Indent, Indent);
    const bool hasState = node->GetStateIndex() != -1;
    int stateLeft = (level + 1) * Indent - (outlookLeaf ? Indent : 0);
    if (hasState)
        state = span(stateLeft, std::max(StateImagesSize().width(), 0));
    const bool hasImage = node->GetSelectedIndex() != -1 || node->GetImageIndex() != -1;
    if (hasImage) {
        if (hasState)
            image = span(stateLeft + std::max(StateImagesSize().width(), 0), std::max(ImagesSize().width(), 0));
        else
            image = span((level + 1) * Indent - (outlookLeaf ? Indent : 0), std::max(std::max(ImagesSize().width(), 0) - 1, 0));
    }
    int indentRight = clipRight;
    if (hasButton)
        indentRight = button.first;
    else if (hasState)
        indentRight = state.first;
    else if (hasImage)
        indentRight = image.first;
    if (y < rowTop || y >= rowTop + rowHeight)
        return;
    if (x < indentRight)
        hit.HitTest = htIndent;
    else if (hasButton && inSpan(x, button.first, button.second))
        hit.HitTest = htButton;
    else if (hasState && inSpan(x, state.first, state.second))
        hit.HitTest = htStateIcon;
    else if (hasImage && inSpan(x, image.first, image.second))
        hit.HitTest = htIcon;
    else
        hit.HitTest = htNowhere;
}

void TCustomuxTreeList::GetHitInfo(QPoint p, TuxTreeListHitInfo &hit)
{
    hit = TuxTreeListHitInfo();
    hit.X = p.x();
    hit.Y = p.y();
    const TuxTreeListDrawInfo &info = drawInfo();
    const int x = p.x(), y = p.y();
    if (!info.CRect.Contains(x, y)) {
        hit.HitTest = htOutside;
        return;
    }
    hit.HitTest = htNowhere;
    // The zones in the order in which they are asked; the first that answers wins.
    hitGroupPanel(info, x, y, hit) || hitBandPanel(info, x, y, hit) || hitHeaderPanel(info, x, y, hit)
        || hitNewItemRow(info, x, y, hit) || hitIndicator(info, x, y, hit) || hitStatusPanel(info, x, y, hit)
        || hitFooter(info, x, y, hit) || hitRows(info, x, y, hit);
}

bool TCustomuxTreeList::isBandEdgeSizable(int visibleBand) const
{
    if (visibleBand < 0 || !m_optionsEx.contains(aoBandSizing) || !CanSizeBand(visibleBand))
        return false;
    return !m_optionsEx.contains(aoBandHeaderWidth) || m_showBands;
}

bool TCustomuxTreeList::isColumnEdgeSizable(int column) const
{
    return column >= 0 && IsColumnSizing(column);
}

int TCustomuxTreeList::lastColumnOfBand(int visibleBand) const
{
    const int rows = GetBandRowCount(visibleBand);
    if (rows == 0)
        return -1;
    const int count = GetRowColumnCount(visibleBand, rows - 1);
    return count > 0 ? GetColumnAt(visibleBand, rows - 1, count - 1) : -1;
}

// The group panel.
bool TCustomuxTreeList::hitGroupPanel(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit)
{
    if (info.GroupPanelRect.Contains(x, y)) {
        hit.HitTest = htGroupPanel;
        return true;
    }
    return false;
}

// The band panel: its bottom edge, the band corner, the bands and their edges.
bool TCustomuxTreeList::hitBandPanel(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit)
{
    const TRect scrollArea = GetScrollableAreaRect();
    if (IsBandPanelSizing() && !info.BandRect.IsEmpty()) {
        const int left = info.BandButtonRect.IsEmpty() ? info.BandRect.left : info.BandButtonRect.left;
        if (inSpan(x, left, info.BandRect.right) && y >= info.BandRect.bottom - kSizingTolerance
            && y < info.BandRect.bottom + kSizingTolerance) {
            hit.HitTest = htBandPanelEdge;
            return true;
        }
    }
    // The band corner.
    if (info.BandButtonRect.Contains(x, y)) {
        hit.HitTest = htBandButton;
        return true;
    }
    // The bands and their edges.
    if (!info.BandRect.IsEmpty() && y >= info.BandRect.top && y < info.BandRect.bottom) {
        if (info.BandRect.Contains(x, y)) {
            hit.HitTest = htBand;
            for (size_t i = 0; i < info.Bands.size(); ++i) {
                const TuxTreeListDrawBand &band = info.Bands[i];
                if (!band.BandRect.Contains(x, y) || !band.VisibleRect.Contains(x, y))
                    continue;
                hit.Band = band.BandIndex;
                const int edge = std::min(band.BandRect.right, band.BandRect.right > scrollArea.right && int(i) != info.FixedRightItem
                                                                   ? scrollArea.right : band.BandRect.right);
                if (isBandEdgeSizable(band.BandIndex) && x >= edge - kSizingTolerance)
                    hit.HitTest = htBandEdge;
                else if (i > 0 && x < band.BandRect.left + kSizingTolerance && isBandEdgeSizable(info.Bands[i - 1].BandIndex)) {
                    hit.Band = info.Bands[i - 1].BandIndex;
                    hit.HitTest = htBandEdge;
                }
                return true;
            }
            return true;
        }
        if (x >= info.BandRect.right && x < info.BandRect.right + kSizingTolerance && !info.Bands.empty()) {
            const int last = info.Bands.back().BandIndex;
            if (isBandEdgeSizable(last)) {
                hit.Band = last;
                hit.HitTest = htBandEdge;
                return true;
            }
        }
    }
    return false;
}

// The header panel: its bottom edge, the header corner, the headers and their edges, the strip right of it.
bool TCustomuxTreeList::hitHeaderPanel(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit)
{
    const TRect scrollArea = GetScrollableAreaRect();
    if (IsHeaderPanelSizing() && !info.HeaderRect.IsEmpty()) {
        const int left = info.HeaderButtonRect.IsEmpty() ? info.HeaderRect.left : info.HeaderButtonRect.left;
        if (inSpan(x, left, info.HeaderRect.right) && y >= info.HeaderRect.bottom - kSizingTolerance
            && y < info.HeaderRect.bottom + kSizingTolerance) {
            hit.HitTest = htHeaderPanelEdge;
            return true;
        }
    }
    // The header corner.
    if (info.HeaderButtonRect.Contains(x, y)) {
        hit.HitTest = htHeaderButton;
        return true;
    }
    // The headers and their edges.
    if (info.HeaderRect.Contains(x, y)) {
        hit.HitTest = htColumn;
        for (size_t i = 0; i < info.Headers.size(); ++i) {
            const TuxTreeListDrawHeader &h = info.Headers[i];
            if (!h.HeaderRect.Contains(x, y) || !h.VisibleRect.Contains(x, y))
                continue;
            hit.Band = h.BandIndex;
            hit.Column = h.AbsoluteIndex;
            const int edge = h.HeaderRect.right > scrollArea.right ? scrollArea.right : h.HeaderRect.right;
            if (x >= edge - kSizingTolerance) {
                if (!h.LastInRow) {
                    if (isColumnEdgeSizable(h.AbsoluteIndex))
                        hit.HitTest = htColumnEdge;
                } else if (IsHeaderWidthLimited()) {
                    if (isColumnEdgeSizable(h.AbsoluteIndex))
                        hit.HitTest = htColumnEdge;
                } else if (isBandEdgeSizable(h.BandIndex)) {
                    hit.HitTest = htBandEdge;
                }
            } else if (!h.FirstInRow) {
                if (i > 0) {
                    const TuxTreeListDrawHeader &prev = info.Headers[i - 1];
                    if (prev.BandIndex == h.BandIndex && prev.RowIndex == h.RowIndex
                        && x < prev.HeaderRect.right + kSizingTolerance && isColumnEdgeSizable(prev.AbsoluteIndex)) {
                        hit.Column = prev.AbsoluteIndex;
                        hit.HitTest = htColumnEdge;
                    }
                }
            } else if (h.BandIndex > 0 && x < h.HeaderRect.left + kSizingTolerance) {
                const int prevBand = h.BandIndex - 1;
                if (!IsHeaderWidthLimited() && isBandEdgeSizable(prevBand)) {
                    hit.Band = prevBand;
                    hit.Column = -1;
                    hit.HitTest = htBandEdge;
                } else if (IsHeaderWidthLimited() && isColumnEdgeSizable(lastColumnOfBand(prevBand))) {
                    hit.Band = prevBand;
                    hit.Column = lastColumnOfBand(prevBand);
                    hit.HitTest = htColumnEdge;
                }
            }
            return true;
        }
        return true;
    }
    // The strip right of the header panel.
    if (!info.HeaderRect.IsEmpty() && y >= info.HeaderRect.top && y < info.HeaderRect.bottom
        && x >= info.HeaderRect.right && x < info.HeaderRect.right + kSizingTolerance && GetVisibleBandCount() > 0) {
        const int last = GetVisibleBandCount() - 1;
        hit.Band = last;
        if (!IsHeaderWidthLimited() && isBandEdgeSizable(last)) {
            hit.HitTest = htBandEdge;
            return true;
        }
        if (IsHeaderWidthLimited() && isColumnEdgeSizable(lastColumnOfBand(last))) {
            hit.Column = lastColumnOfBand(last);
            hit.HitTest = htColumnEdge;
            return true;
        }
        hit.Band = -1;
    }
    return false;
}

// The new-item row and its column.
bool TCustomuxTreeList::hitNewItemRow(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit)
{
    if (info.NewItemRowRect.Contains(x, y)) {
        hit.HitTest = htNewRow;
        for (const TuxTreeListDrawHeader &h : info.Headers)
            if (inSpan(x, h.HeaderRect.left, h.HeaderRect.right) && inSpan(x, h.VisibleRect.left, h.VisibleRect.right)) {
                hit.Band = h.BandIndex;
                hit.Column = h.AbsoluteIndex;
                break;
            }
        return true;
    }
    return false;
}

// The indicator column and the row edges.
bool TCustomuxTreeList::hitIndicator(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit)
{
    {
        const int stripRight = m_showIndicator ? info.IndRect.right : info.RowsRect.right;
        if (x >= info.CRect.left && x < stripRight && y >= info.RowsRect.top && y < info.RowsRect.bottom + kSizingTolerance) {
            int top = info.RowsRect.top;
            int rowIndex = -1;
            for (size_t i = 0; i < info.Rows.size(); ++i) {
                const int bottom = top + info.Rows[i].RowHeight;
                if (y >= top && y < bottom) {
                    rowIndex = int(i);
                    break;
                }
                top = bottom;
            }
            uint8_t code = htIndicator;
            int edgeRow = -1;
            if (IsRowSizing()) {
                if (rowIndex > 0 && y <= top + kSizingTolerance)
                    edgeRow = rowIndex - 1;
                else if (rowIndex >= 0 && y >= top + info.Rows[size_t(rowIndex)].RowHeight - kSizingTolerance)
                    edgeRow = rowIndex;
                else if (rowIndex < 0 && !info.Rows.empty() && y >= top && y < top + kSizingTolerance)
                    edgeRow = int(info.Rows.size()) - 1;
                if (edgeRow >= 0)
                    code = htRowEdge;
            }
            if (code == htRowEdge) {
                hit.HitTest = htRowEdge;
                hit.Row = edgeRow;
                hit.Node = info.Rows[size_t(edgeRow)].Node;
                return true;
            }
            if (m_showIndicator && y < info.RowsRect.bottom) {
                hit.HitTest = htIndicator;
                if (rowIndex >= 0) {
                    hit.Row = rowIndex;
                    hit.Node = info.Rows[size_t(rowIndex)].Node;
                }
                return true;
            }
        }
    }
    return false;
}

// The status panel.
bool TCustomuxTreeList::hitStatusPanel(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit)
{
    if (info.StatusRect.Contains(x, y)) {
        hit.HitTest = htStatusPanel;
        return true;
    }
    return false;
}

// The footer and its column.
bool TCustomuxTreeList::hitFooter(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit)
{
    if (info.FooterRect.Contains(x, y)) {
        hit.HitTest = htFooter;
        for (const TuxTreeListDrawHeader &h : info.Headers) {
            const int top = info.FooterRect.top + m_footerLineHeight * h.RowIndex;
            if (inSpan(x, h.VisibleRect.left, h.VisibleRect.right) && y >= top && y < top + m_footerLineHeight * h.LineCount + 3) {
                hit.Band = h.BandIndex;
                hit.Column = h.AbsoluteIndex;
                break;
            }
        }
        return true;
    }
    return false;
}

// The rows: the tree part, cells, previews and row footers.
bool TCustomuxTreeList::hitRows(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit)
{
    if (!info.RowsRect.Contains(x, y) || info.Rows.empty() || GetVisibleBandCount() == 0)
        return true;
    int top = info.RowsRect.top;
    for (size_t i = 0; i < info.Rows.size(); ++i) {
        const TuxTreeListDrawRow &row = info.Rows[i];
        const int bottom = top + row.RowHeight;
        if (y < top || y >= bottom) {
            top = bottom;
            continue;
        }
        hit.Node = row.Node;
        hit.Row = int(i);
        hit.HitTest = x <= info.DataRight ? htLabel : htRight;
        const int footerTop = bottom - info.RowSeparatorWidth - row.RowFooterHeight;
        if (row.RowFooterCount > 0 && y >= footerTop && y < bottom - info.RowSeparatorWidth) {
            hit.HitTest = htRowFooter;
            hit.RowFooter = (y - footerTop) / std::max(m_rowFooterHeight, 1);
        } else {
            int textIndent = 0, contentIndent = 0;
            GetIndentWidths(row.Node, textIndent, contentIndent);
            const int treeRight = info.RowsRect.left + std::min(contentIndent, info.FirstBandWidth)
                - (GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0);
            if (x < treeRight)
                hitTreePart(info, top, row.RowHeight, row.Node, x, y, hit);
            else if (hit.HitTest == htLabel && row.PreviewLineCount > 0) {
                const int previewTop = bottom - row.PreviewLineCount * m_previewLineHeight - info.RowSeparatorWidth
                    - row.RowFooterHeight - 2;
                if (y >= previewTop && y < bottom - info.RowSeparatorWidth - row.RowFooterHeight)
                    hit.HitTest = htPreview;
            }
        }
        if (hit.HitTest == htLabel || hit.HitTest == htRowFooter) {
            hit.Column = findHeaderColumnAt(info, x, y, top, int(i));
            for (const TuxTreeListDrawHeader &h : info.Headers)
                if (h.AbsoluteIndex == hit.Column) {
                    hit.Band = h.BandIndex;
                    break;
                }
        }
        return true;
    }
    return false;
}

uint8_t TCustomuxTreeList::GetHitTestCode(int x, int y)
{
    TuxTreeListHitInfo hit;
    GetHitInfo(QPoint(x, y), hit);
    return hit.HitTest;
}

TuxTreeListNode *TCustomuxTreeList::GetNodeAt(int x, int y)
{
    TuxTreeListHitInfo hit;
    GetHitInfo(QPoint(x, y), hit);
    return hit.Node;
}
