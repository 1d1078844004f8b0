// The layout record: areas, band items, header items and row items.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include <algorithm>

bool TCustomuxTreeList::IsRectsOverlap(int a, int b, int c, int d)
{
    return (a >= c && a <= d) || (b >= c && b <= d) || (a < c && d < b);
}

void TCustomuxTreeList::CalcRectInfo(TuxTreeListDrawInfo &info)
{
    info = TuxTreeListDrawInfo();
    const TRect client = ClientRect();
    const int w = client.Width(), h = client.Height();
    info.CRect = TRect(0, 0, w, h);
    int y = 0;
    const int group = GetGroupPanelHeight();
    if (group > 0)
        info.GroupPanelRect = TRect(0, 0, w, group);
    y += group;
    const int ind = m_indicatorWidth;
    info.BandRect = TRect(ind, y, w, y + m_bandPanelHeight);
    info.BandButtonRect = TRect(0, y, ind, y + m_bandPanelHeight);
    y += m_bandPanelHeight;
    info.HeaderRect = TRect(ind, y, w, y + m_headerPanelHeight);
    info.HeaderButtonRect = TRect(0, y, ind, y + m_headerPanelHeight);
    y += m_headerPanelHeight;
    if (m_newItemRowHeight > 0 && GetHeaderPanelRowCount() == 1 && GetVisibleBandCount() > 0) {
        info.NewItemRowRect = TRect(0, y, w, y + m_newItemRowHeight);
        y += m_newItemRowHeight;
    }
    const int bottom = std::max(h - m_footerHeight - m_statusPanelHeight, y);
    info.RowsRect = TRect(ind, y, w, bottom);
    info.IndRect = TRect(0, y, ind, bottom);
    if (m_footerHeight > 0)
        info.FooterRect = TRect(0, bottom, w, bottom + m_footerHeight);
    if (m_statusPanelHeight > 0)
        info.StatusRect = TRect(0, bottom + m_footerHeight, w, bottom + m_footerHeight + m_statusPanelHeight);
    info.RowSeparatorWidth = m_showGrid ? GetRowSeparatorLineWidth() : 0;
    for (TRect *r : {&info.BandRect, &info.BandButtonRect, &info.HeaderRect, &info.HeaderButtonRect})
        if (r->Height() <= 0 || r->Width() <= 0)
            *r = TRect();
}

void TCustomuxTreeList::FreeDrawInfo(TuxTreeListDrawInfo &info)
{
    info.Bands.clear();
    info.Headers.clear();
    info.EmptyBands.clear();
    info.Rows.clear();
}

void TCustomuxTreeList::InvalidateLayout()
{
    d->layoutValid = false;
}

void TCustomuxTreeList::ResetColumnWidths()
{
    InvalidateLayout();
}

void TCustomuxTreeList::CalcDrawInfo(TuxTreeListDrawInfo &info)
{
    info = drawInfo();
}

const TuxTreeListDrawInfo &TCustomuxTreeList::drawInfo()
{
    const TRect client = ClientRect();
    if (!d->layoutValid || d->layoutLeftCoord != m_leftCoord || !(d->layoutClient == client)) {
        calcBandsAndHeaders(d->layout);
        d->layoutIndRect = d->layout.IndRect;
        d->layoutLeftCoord = m_leftCoord;
        d->layoutClient = client;
        d->layoutValid = true;
    }
    calcRows(d->layout);
    return d->layout;
}

void TCustomuxTreeList::calcBandsAndHeaders(TuxTreeListDrawInfo &info)
{
    CalcRectInfo(info);
    const int bands = GetVisibleBandCount();
    const int indentArea = GetIndentAreaWidth();
    const int panelLeft = info.RowsRect.left;
    int panelRight = info.RowsRect.right;
    const int bandTop = info.GroupPanelRect.bottom;
    const int bandBottom = bandTop + m_bandPanelHeight;
    const int fixedBottom = info.RowsRect.top - (info.NewItemRowRect.IsEmpty() ? 0 : (m_lookAndFeel == lfStandard ? 6 : 5));
    const int fixedLeft = GetFixedLeftBandIndex();
    const int fixedRight = GetFixedRightBandIndex();
    const int headerRows = GetHeaderPanelRowCount();

    info.Bands.reserve(size_t(bands));
    int scrollLeft = panelLeft, scrollRight = panelRight;
    std::vector<int> bandWidths(static_cast<size_t>(bands), 0);
    int total = indentArea;
    for (int b = 0; b < bands; ++b) {
        bandWidths[size_t(b)] = GetBandDisplayWidth(b) + (b == 0 ? indentArea : 0);
        total += GetBandDisplayWidth(b);
    }
    if (IsAutoWidth())
        total = GetDataWidth();

    TuxTreeListDrawBand leftItem, rightItem;
    if (fixedLeft >= 0 && bands > 0) {
        const int w = bandWidths[size_t(fixedLeft)];
        info.FixedLeftRect = TRect(panelLeft, bandTop, panelLeft + w, fixedBottom);
        leftItem.BandIndex = fixedLeft;
        leftItem.BandRect = TRect(panelLeft, bandTop, panelLeft + w - m_fixedBandLineWidth, bandBottom);
        leftItem.VisibleRect = leftItem.BandRect;
        scrollLeft = info.FixedLeftRect.right;
    }
    if (bands > 0 && total < panelRight - panelLeft) {
        panelRight = panelLeft + total;
        info.BandRect.right = std::min(info.BandRect.right, panelRight);
        info.HeaderRect.right = std::min(info.HeaderRect.right, panelRight);
        info.EmptyRectRight = TRect(panelRight, bandTop, info.CRect.right, info.RowsRect.bottom);
        if (!info.NewItemRowRect.IsEmpty())
            info.NewItemRowRect.right = panelRight;
        scrollRight = panelRight;
    }
    if (fixedRight >= 0 && bands > 0) {
        const int w = bandWidths[size_t(fixedRight)];
        int left = panelRight - w;
        const int minLeft = std::max(info.FixedLeftRect.IsEmpty() ? panelLeft : info.FixedLeftRect.right, panelLeft);
        if (left < minLeft)
            left = minLeft;
        info.FixedRightRect = TRect(left, bandTop, left + w, fixedBottom);
        rightItem.BandIndex = fixedRight;
        rightItem.BandRect = TRect(left + m_fixedBandLineWidth, bandTop, left + w, bandBottom);
        rightItem.VisibleRect = TRect(rightItem.BandRect.left, bandTop, panelRight, bandBottom);
        scrollRight = left;
    }

    if (leftItem.BandIndex >= 0) {
        info.FixedLeftItem = int(info.Bands.size());
        info.Bands.push_back(leftItem);
    }
    const int firstScrolled = fixedLeft >= 0 ? fixedLeft + 1 : 0;
    const int lastScrolled = fixedRight >= 0 ? fixedRight - 1 : bands - 1;
    int offset = -m_leftCoord;
    for (int b = firstScrolled; b <= lastScrolled; ++b) {
        const int w = bandWidths[size_t(b)];
        const int l = scrollLeft + offset;
        if (l < scrollRight && l + w > scrollLeft) {
            TuxTreeListDrawBand item;
            item.BandIndex = b;
            item.BandRect = TRect(l, bandTop, l + w, bandBottom);
            item.VisibleRect = TRect(std::max(l, scrollLeft), bandTop, std::min(l + w, scrollRight), bandBottom);
            info.Bands.push_back(item);
            if (fixedRight >= 0)
                info.LastScrolledBand = b;
        }
        offset += w;
        if (scrollLeft + offset >= scrollRight)
            break;
    }
    if (rightItem.BandIndex >= 0) {
        info.FixedRightItem = int(info.Bands.size());
        info.Bands.push_back(rightItem);
    }

    // Headers.
    const int headerTop = bandBottom;
    for (const TuxTreeListDrawBand &band : info.Bands) {
        const int b = band.BandIndex;
        const int rows = GetBandRowCount(b);
        const int fullWidth = bandWidths[size_t(b)];
        if (rows == 0) {
            TuxTreeListDrawEmptyBand empty;
            empty.BandIndex = b;
            empty.Rect = TRect(band.BandRect.left, headerTop, band.BandRect.left + fullWidth, headerTop + m_headerPanelHeight);
            empty.Clipped = band.VisibleRect.right < band.BandRect.left + fullWidth;
            info.EmptyBands.push_back(empty);
            continue;
        }
        for (int r = 0; r < rows; ++r) {
            const int count = GetRowColumnCount(b, r);
            const std::vector<int> widths = GetRowDisplayWidths(b, r);
            int x = band.BandRect.left;
            for (int i = 0; i < count; ++i) {
                const int w = widths[size_t(i)];
                TuxTreeListDrawHeader header;
                header.AbsoluteIndex = GetColumnAt(b, r, i);
                header.BandIndex = b;
                header.RowIndex = r;
                header.ColIndex = i;
                header.LineCount = GetHeaderRowSpan(b, r, i);
                header.HeaderRect = TRect(x, headerTop + m_headerLineHeight * r, x + w,
                                            headerTop + m_headerLineHeight * (r + header.LineCount));
                header.VisibleRect = TRect(std::max(x, band.VisibleRect.left), header.HeaderRect.top,
                                             std::min(x + w, band.VisibleRect.right), header.HeaderRect.bottom);
                header.FirstInRow = i == 0;
                header.LastInRow = i == count - 1;
                header.FirstOfAll = b == 0 && i == 0;
                header.LastOfAll = header.LastInRow && b == (fixedRight >= 0 ? fixedRight - 1 : bands - 1);
                header.MultiLine = IsColumnMultiLine(header.AbsoluteIndex);
                if (r == rows - 1 && r + header.LineCount < headerRows)
                    header.EmptyBelowRect = TRect(header.VisibleRect.left, header.HeaderRect.bottom,
                                                    header.VisibleRect.right, headerTop + m_headerPanelHeight);
                if (header.VisibleRect.left < header.VisibleRect.right)
                    info.Headers.push_back(header);
                x += w;
            }
        }
    }

    info.DataRight = info.RowsRect.left + total - 1 - (fixedLeft < 0 ? m_leftCoord : 0);
    if (bands == 0)
        info.DataRight = info.RowsRect.left - 1 - m_leftCoord;
    if (fixedRight >= 0)
        info.DataRight = std::min(info.DataRight, info.RowsRect.right - 1);
    if (bands > 0) {
        int first = bandWidths[0];
        if (fixedRight >= 0 && fixedRight != 0)
            first = std::min(first, info.FixedRightRect.left - info.RowsRect.left + (fixedLeft < 0 ? m_leftCoord : 0));
        info.FirstBandWidth = std::max(first, 0);
    }
}

void TCustomuxTreeList::calcRows(TuxTreeListDrawInfo &info)
{
    info.Rows.clear();
    info.LastRowBottom = -1;
    info.EmptyRectBottom = TRect();
    info.IndRect = d->layoutIndRect;
    info.Rows.reserve(size_t(info.RowsRect.Height() / std::max(m_rowLineHeight, 1) + 1));
    int top = info.RowsRect.top;
    {
        for (TuxTreeListNode *node = m_topVisibleNode; node && top < info.RowsRect.bottom; node = GetNextVisibleNode(node)) {
            TuxTreeListDrawRow row;
            row.Node = node;
            row.GroupRow = IsGroupNode(node);
            row.Selected = node->GetSelected();
            row.RowHeight = GetRowHeight(node, m_rowLineHeight, false);
            row.RowFooterCount = GetRowFooterCount(node);
            row.RowFooterHeight = row.RowFooterCount * m_rowFooterHeight;
            row.IndicatorKind = GetIndicatorKind(node, row.Selected);
            row.PreviewLineCount = IsPreview() ? GetPreviewLineCount(node) : 0;
            if (IsRowAutoHeightActive()) {
                int lineHeight = m_rowLineHeight;
                row.RowLineCount = GetRowLineCount(node, lineHeight);
            }
            info.Rows.push_back(row);
            top += row.RowHeight;
        }
    }
    if (top < info.RowsRect.bottom) {
        info.LastRowBottom = top - 1;
        info.EmptyRectBottom = TRect(info.CRect.left, top, info.DataRight + 1, info.RowsRect.bottom);
        if (!info.IndRect.IsEmpty())
            info.IndRect.bottom = top;
    }
}

TRect TCustomuxTreeList::GetCellRect(TuxTreeListNode *node, int visibleColumn)
{
    const TRect none(-1, -1, -1, -1);
    const TuxTreeListDrawInfo &info = drawInfo();
    int top = info.RowsRect.top;
    const TuxTreeListDrawRow *row = nullptr;
    for (const TuxTreeListDrawRow &r : info.Rows) {
        if (r.Node == node) {
            row = &r;
            break;
        }
        top += r.RowHeight;
    }
    const int column = GetVisibleColumn(visibleColumn);
    if (!row || column < 0)
        return none;
    for (const TuxTreeListDrawHeader &h : info.Headers) {
        if (h.AbsoluteIndex != column)
            continue;
        TRect r(h.HeaderRect.left, top + m_rowLineHeight * h.RowIndex, h.HeaderRect.right,
                  top + m_rowLineHeight * (h.RowIndex + h.LineCount));
        if (h.FirstOfAll) {
            int textIndent = 0, contentIndent = 0;
            GetIndentWidths(node, textIndent, contentIndent);
            r.left = std::max(r.left, info.RowsRect.left + textIndent - (GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0));
        }
        if (m_showGrid && m_showPreviewGrid)
            r.bottom -= 1;
        if (row->RowLineCount >= 0)
            r.bottom = top + row->RowHeight - info.RowSeparatorWidth - row->RowFooterHeight;
        return r;
    }
    return none;
}
