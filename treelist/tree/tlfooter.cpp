// The footer under the rows and the row footers under the last child of a
// level: a framed strip with one framed text cell per column that has one.
#include "treelist/tree/treelist.h"

#include "platform/widgets/gdiconst.h"

void TCustomuxTreeList::PaintFooter(TCanvas &canvas, const TuxTreeListDrawInfo &info)
{
    if (info.FooterRect.IsEmpty())
        return;
    TClipSaver clip(canvas);
    canvas.IntersectClipRect(info.FooterRect);
    TRect r = info.FooterRect;
    // At a scrolled edge the frame's side edges lie outside.
    const int edge = m_lookAndFeel == lfStandard ? 2 : 1;
    if (GetFixedLeftBandIndex() < 0 && m_leftCoord != 0)
        r.left -= edge;
    if (GetFixedRightBandIndex() < 0 && info.DataRight >= info.RowsRect.right - 1 && m_leftCoord < GetScrollableWidth())
        r.right += edge;

    TRect interior;
    if (m_lookAndFeel == lfStandard) {
        canvas.Brush.SetColor(clWindowFrame);
        canvas.FrameRect(r);
        TRect inner = r.Inflated(-1, -1);
        inner.left -= 1;
        TRect edgeRect = inner;
        canvas.DrawEdge(edgeRect, BDR_RAISEDINNER, BF_RECT);
        interior = inner.Inflated(-1, -1);
    } else {
        TRect top = r;
        canvas.DrawEdge(top, BDR_SUNKENOUTER, BF_TOP);
        TRect rest(r.left, r.top + 1, r.right, r.bottom);
        if (m_lookAndFeel == lfUltraFlat)
            canvas.FillRect(rest, m_headerColor);
        TRect edgeRect = rest;
        canvas.DrawEdge(edgeRect, BDR_RAISEDINNER, BF_RECT);
        interior = rest.Inflated(-1, -1);
    }
    canvas.FillRect(interior, m_headerColor);

    TBrush brush;
    brush.SetColor(m_headerColor);
    for (const TuxTreeListDrawHeader &h : info.Headers) {
        if (!IsExistFooterCell(h.AbsoluteIndex))
            continue;
        TRect cell(h.HeaderRect.left, interior.top + h.RowIndex * m_footerLineHeight, h.HeaderRect.right,
                   interior.top + (h.RowIndex + h.LineCount) * m_footerLineHeight);
        if (h.FirstOfAll)
            cell.left = std::max(cell.left, info.RowsRect.left);
        PaintFooterCell(canvas, cell, h, brush, m_headerColor, Font().Color(), -1, nullptr);
    }
}

void TCustomuxTreeList::PaintFooterCell(TCanvas &canvas, TRect cell, const TuxTreeListDrawHeader &h, const TBrush &brush,
                                        TColor color, TColor textColor, int footerIndex, TuxTreeListNode *node)
{
    if (h.FirstOfAll)
        cell.left += 1;
    if (h.LastOfAll)
        cell.right -= 2;
    cell.Inflate(-1, -1);
    DrawCellFrame(canvas, cell);
    cell.Inflate(-1, -1);
    if (cell.IsEmpty())
        return;
    DrawTextCell(canvas, cell, h.LastInRow, h.FirstInRow, ckFooterCell, GetColumnAlignment(node, h.AbsoluteIndex), brush,
                 color, textColor, false, false, footerIndex, h.AbsoluteIndex, node);
}

void TCustomuxTreeList::PaintRowFooters(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row,
                                        int rowTop)
{
    if (row.RowFooterCount <= 0)
        return;
    const int shift = GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0;
    const int right = info.DataRight + 1;
    for (int i = 0; i < row.RowFooterCount; ++i) {
        const int level = GetRowFooterLevel(row.Node, i);
        const int top = rowTop + row.RowHeight - row.RowFooterHeight + i * m_rowFooterHeight;
        TRect strip(info.RowsRect.left + (level + 1) * Indent - (ShowRoot() ? 0 : Indent) - shift, top, right,
                    top + m_rowFooterHeight);
        TColor stripColor = m_rowFooterColor;
        if (HasLevelColor())
            DoGetLevelColor(level, stripColor);
        canvas.FillRect(strip, stripColor);
        TBrush brush;
        brush.SetColor(stripColor);
        for (const TuxTreeListDrawHeader &h : info.Headers) {
            if (!IsExistRowFooterCell(row.Node, h.AbsoluteIndex, i))
                continue;
            const TRect cell(std::max(h.HeaderRect.left, strip.left), strip.top + 1 + h.RowIndex * m_footerLineHeight,
                             h.HeaderRect.right, strip.top + 1 + (h.RowIndex + h.LineCount) * m_footerLineHeight);
            PaintFooterCell(canvas, cell, h, brush, stripColor, m_rowFooterTextColor, i, row.Node);
        }
    }
}
