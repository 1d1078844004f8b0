// Painting of the tree list from its layout record: band and header cells,
// the indicator column, the tree part of each row and the cells.
#include "treelist/tree/treelist.h"

#include "platform/widgets/canvas.h"
#include "platform/widgets/gdiconst.h"

#include <algorithm>

namespace {
unsigned alignmentFlags(TAlignment a)
{
    switch (a) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}
} // namespace

void TCustomuxTreeList::DrawCell(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, int column, bool selected)
{
    canvas.FillRect(rect, selected ? clHighlight : Color());
    canvas.SetTextColor(selected ? clHighlightText : Font().Color());
    canvas.SetBkMode(TRANSPARENT);
    TRect text = rect;
    text.left += 2;
    text.right -= 2;
    canvas.DrawText(GetCellText(node, column), text,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | alignmentFlags(GetColumnAlignment(node, column)));
}

void TCustomuxTreeList::Paint()
{
    TCanvas *canvasPtr = Canvas();
    if (!canvasPtr || m_updateLock > 0)
        return;
    TCanvas &canvas = *canvasPtr;
    TuxTreeListDrawInfo info;
    CalcDrawInfo(info);
    canvas.Font.Assign(Font());

    // Bands.
    canvas.Font.Assign(m_bandFont);
    for (const TuxTreeListDrawBand &band : info.Bands) {
        TRect r = band.BandRect;
        canvas.SaveClip();
        canvas.IntersectClipRect(band.VisibleRect);
        canvas.FillRect(r, clBtnFace);
        TRect edge = r;
        canvas.DrawEdge(edge, BDR_RAISEDINNER, BF_RECT);
        canvas.SetTextColor(m_bandFont.Color());
        canvas.SetBkMode(TRANSPARENT);
        r.Inflate(-2, -1);
        canvas.DrawText(GetVisibleBandCaption(band.BandIndex), r,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | alignmentFlags(GetVisibleBandAlignment(band.BandIndex)));
        canvas.RestoreClip();
    }
    if (!info.BandButtonRect.IsEmpty())
        canvas.FillRect(info.BandButtonRect, clBtnFace);

    // Headers.
    canvas.Font.Assign(m_headerFont);
    for (const TuxTreeListDrawHeader &header : info.Headers) {
        TRect r = header.HeaderRect;
        canvas.SaveClip();
        canvas.IntersectClipRect(header.VisibleRect);
        canvas.FillRect(r, clBtnFace);
        TRect edge = r;
        canvas.DrawEdge(edge, BDR_RAISEDINNER, BF_RECT);
        canvas.SetTextColor(m_headerFont.Color());
        canvas.SetBkMode(TRANSPARENT);
        r.Inflate(-2, -1);
        canvas.DrawText(GetHeaderCaption(header.AbsoluteIndex), r,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | alignmentFlags(GetHeaderAlignment(header.AbsoluteIndex)));
        canvas.RestoreClip();
        if (!header.EmptyBelowRect.IsEmpty())
            canvas.FillRect(header.EmptyBelowRect, clBtnFace);
    }
    for (const TuxTreeListDrawEmptyBand &empty : info.EmptyBands)
        canvas.FillRect(empty.Rect, clBtnFace);
    if (!info.HeaderButtonRect.IsEmpty())
        canvas.FillRect(info.HeaderButtonRect, clBtnFace);

    // Rows.
    canvas.Font.Assign(Font());
    int top = info.RowsRect.top;
    for (const TuxTreeListDrawRow &row : info.Rows) {
        const int bottom = top + row.RowHeight;
        const bool selected = row.Selected;
        if (m_showIndicator) {
            const TRect ind(info.IndRect.left, top, info.IndRect.right, bottom);
            canvas.FillRect(ind, clBtnFace);
            if (row.IndicatorKind == 1 || row.IndicatorKind == 5) {
                const int cy = (top + bottom) / 2;
                canvas.Brush.SetColor(clWindowText);
                canvas.Pen.SetColor(clWindowText);
                canvas.Polygon({TPoint(ind.left + 3, cy - 4), TPoint(ind.left + 7, cy), TPoint(ind.left + 3, cy + 4)});
            }
        }
        int textIndent = 0, contentIndent = 0;
        GetIndentWidths(row.Node, textIndent, contentIndent);
        const int shift = GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0;
        for (const TuxTreeListDrawHeader &header : info.Headers) {
            TRect cell(header.HeaderRect.left, top + m_rowLineHeight * header.RowIndex, header.HeaderRect.right,
                       top + m_rowLineHeight * (header.RowIndex + header.LineCount));
            if (GetHeaderPanelRowCount() == 1)
                cell.bottom = bottom - info.RowSeparatorWidth;
            canvas.SaveClip();
            canvas.IntersectClipRect(TRect(header.VisibleRect.left, top, header.VisibleRect.right, bottom));
            if (header.FirstOfAll) {
                // The tree part: indent, expand button, state image and image.
                const TRect tree(info.RowsRect.left - shift, cell.top, info.RowsRect.left + contentIndent - shift, cell.bottom);
                canvas.FillRect(tree, Color());
                if (row.Node->HasChildren() && m_showButtons) {
                    const int level = row.Node->GetLevel() - (ShowRoot() ? 0 : 1);
                    const int cx = tree.left + level * Indent + Indent / 2;
                    const int cy = (cell.top + cell.bottom) / 2;
                    canvas.Brush.SetColor(clWindow);
                    canvas.Pen.SetColor(clGrayText);
                    canvas.Rectangle(cx - 4, cy - 4, cx + 5, cy + 5);
                    canvas.Pen.SetColor(clWindowText);
                    canvas.MoveTo(cx - 2, cy);
                    canvas.LineTo(cx + 3, cy);
                    if (!row.Node->Expanded()) {
                        canvas.MoveTo(cx, cy - 2);
                        canvas.LineTo(cx, cy + 3);
                    }
                }
                cell.left = std::max(cell.left, tree.right);
            }
            DrawCell(canvas, cell, row.Node, header.AbsoluteIndex, selected);
            if (m_showGrid) {
                canvas.Pen.SetColor(clBtnShadow);
                canvas.MoveTo(cell.right - 1, cell.top);
                canvas.LineTo(cell.right - 1, bottom);
                canvas.MoveTo(cell.left, bottom - 1);
                canvas.LineTo(cell.right, bottom - 1);
            }
            canvas.RestoreClip();
        }
        top = bottom;
    }
    if (!info.EmptyRectBottom.IsEmpty())
        canvas.FillRect(info.EmptyRectBottom, Color());
    if (!info.EmptyRectRight.IsEmpty())
        canvas.FillRect(TRect(info.EmptyRectRight.left, info.HeaderRect.IsEmpty() ? info.RowsRect.top : info.EmptyRectRight.top,
                              info.EmptyRectRight.right, info.EmptyRectRight.bottom),
                        Color());
    FreeDrawInfo(info);
}
