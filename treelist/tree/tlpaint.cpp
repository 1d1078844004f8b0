// Painting of the tree list from its layout record: band and header cells,
// the indicator column, the tree part of each row, the cells (through the
// cell drawers) and the footers.
#include "treelist/tree/treelist.h"

#include "platform/widgets/canvas.h"
#include "platform/widgets/gdiconst.h"

#include <algorithm>

namespace {

// The raised face of a band or header cell in color, ready for its caption in
// textColor; returns the rectangle left for the caption.
TRect drawHeaderFace(TCanvas &canvas, TRect r, TColor color, TColor textColor)
{
    canvas.FillRect(r, color);
    TRect edge = r;
    canvas.DrawEdge(edge, BDR_RAISEDINNER, BF_RECT);
    canvas.SetTextColor(textColor);
    canvas.SetBkMode(TRANSPARENT);
    r.Inflate(-2, -1);
    return r;
}

} // namespace

void TCustomuxTreeList::Paint()
{
    TCanvas *canvasPtr = Canvas();
    if (!canvasPtr || m_updateLock > 0)
        return;
    TCanvas &canvas = *canvasPtr;
    TuxTreeListDrawInfo info;
    CalcDrawInfo(info);

    // Bands.
    canvas.Font.Assign(m_bandFont);
    for (const TuxTreeListDrawBand &band : info.Bands) {
        TRect r = band.BandRect;
        canvas.SaveClip();
        canvas.IntersectClipRect(band.VisibleRect);
        QString caption = GetVisibleBandCaption(band.BandIndex);
        TAlignment alignment = GetVisibleBandAlignment(band.BandIndex);
        TColor color = m_bandColor;
        bool done = false;
        if (IsCustomDrawBand()) {
            TFont saved;
            saved.Assign(canvas.Font);
            DoCustomDrawBand(band.BandIndex, canvas, r, caption, color, canvas.Font, alignment, done);
            canvas.Font.Assign(saved);
        }
        if (!done) {
            r = drawHeaderFace(canvas, r, color, m_bandFont.Color());
            canvas.DrawText(caption, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | AlignmentTextFlags(alignment));
        }
        canvas.RestoreClip();
    }
    if (!info.BandButtonRect.IsEmpty())
        canvas.FillRect(info.BandButtonRect, m_bandColor);

    // Headers.
    canvas.Font.Assign(m_headerFont);
    for (const TuxTreeListDrawHeader &header : info.Headers) {
        TRect r = header.HeaderRect;
        canvas.SaveClip();
        canvas.IntersectClipRect(header.VisibleRect);
        QString caption = GetHeaderCaption(header.AbsoluteIndex);
        TAlignment alignment = GetHeaderAlignment(header.AbsoluteIndex);
        TuxTreeListColumnSort sorted = GetColumnSorted(header.AbsoluteIndex);
        TColor color = m_headerColor;
        bool done = false;
        if (IsCustomDrawColumnHeader(header.AbsoluteIndex)) {
            TFont saved;
            saved.Assign(canvas.Font);
            DoCustomDrawColumnHeader(header.AbsoluteIndex, canvas, r, caption, color, canvas.Font, alignment, sorted, done);
            canvas.Font.Assign(saved);
        }
        if (!done) {
            r = drawHeaderFace(canvas, r, color, m_headerFont.Color());
            if (HasHeaderGlyph(header.AbsoluteIndex)) {
                // The glyph sits at the left, the caption after it.
                const QImage glyph = GetHeaderGlyph(header.AbsoluteIndex);
                canvas.Draw(r.left, r.top + (r.Height() - glyph.height()) / 2, glyph);
                r.left += glyph.width() + 2;
            }
            canvas.DrawText(caption, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | AlignmentTextFlags(alignment));
        }
        canvas.RestoreClip();
        if (!header.EmptyBelowRect.IsEmpty())
            canvas.FillRect(header.EmptyBelowRect, clBtnShadow);
    }
    for (const TuxTreeListDrawEmptyBand &empty : info.EmptyBands)
        canvas.FillRect(empty.Rect, clBtnShadow);
    if (!info.HeaderButtonRect.IsEmpty())
        canvas.FillRect(info.HeaderButtonRect, m_headerColor);

    // Rows.
    canvas.Font.Assign(Font());
    int top = info.RowsRect.top;
    for (const TuxTreeListDrawRow &row : info.Rows) {
        const int bottom = top + row.RowHeight;
        const bool selected = row.Selected;
        if (m_showIndicator) {
            const TRect ind(info.IndRect.left, top, info.IndRect.right, bottom);
            canvas.FillRect(ind, clBtnFace);
            if (row.IndicatorKind == ikFocused || row.IndicatorKind == ikFocusedSelected) {
                const int cy = (top + bottom) / 2;
                canvas.Brush.SetColor(clWindowText);
                canvas.Pen.SetColor(clWindowText);
                canvas.Polygon({TPoint(ind.left + 3, cy - 4), TPoint(ind.left + 7, cy), TPoint(ind.left + 3, cy + 4)});
            }
        }
        int textIndent = 0, contentIndent = 0;
        GetIndentWidths(row.Node, textIndent, contentIndent);
        const int shift = GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0;
        const bool controlFocused = IsPaintFocused();
        const int focusedColumn = m_focusedNode == row.Node ? GetVisibleColumn(GetFocusedColumn()) : -1;
        const int previewHeight = row.PreviewLineCount > 0 && !row.GroupRow ? row.PreviewLineCount * m_previewLineHeight + 2 : 0;
        const int cellsBottom = bottom - info.RowSeparatorWidth - row.RowFooterHeight - previewHeight;
        BeginDrawNode(row.Node);
        for (const TuxTreeListDrawHeader &header : info.Headers) {
            TRect cell(header.HeaderRect.left, top + m_rowLineHeight * header.RowIndex, header.HeaderRect.right,
                       top + m_rowLineHeight * (header.RowIndex + header.LineCount));
            if (GetHeaderPanelRowCount() == 1 || row.GroupRow)
                cell.bottom = cellsBottom;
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
            if (cell.left < cell.right && !row.GroupRow) {
                // Highlight: the whole row, or only the focused cell (inverted with aoInvertSelect).
                const bool isFocusedCell = header.AbsoluteIndex == focusedColumn;
                const bool invert = m_optionsEx.contains(aoInvertSelect);
                const bool highlighted = selected
                    && (IsRowSelect() || (IsMultiSelect() && !invert) || (IsMultiSelect() && row.Node != m_focusedNode)
                        || (isFocusedCell != invert));
                TColor bk = Color(), text = Font().Color();
                GetCellColors(row.Node, highlighted, header.AbsoluteIndex, false, bk, text);
                TBrush brush;
                brush.SetColor(bk);
                const bool multiLine = header.LineCount > 1 || row.RowLineCount > 1 || header.MultiLine;
                const bool focusedCell = controlFocused && row.Node == m_focusedNode
                    && (IsRowSelect() || invert || isFocusedCell);
                DrawCell(canvas, cell, brush, bk, text, header.LastOfAll, header.FirstOfAll, ckNodeCell, multiLine,
                         focusedCell, highlighted, header.AbsoluteIndex, row.Node);
                if (isFocusedCell && !IsRowSelect() && !invert && !IsNewItemRowActive())
                    DrawFocusMark(canvas, cell);
            }
            if (m_showGrid) {
                canvas.Pen.SetColor(GetActualGridLineColor());
                canvas.MoveTo(cell.right - 1, cell.top);
                canvas.LineTo(cell.right - 1, bottom);
                canvas.MoveTo(cell.left, bottom - 1);
                canvas.LineTo(cell.right, bottom - 1);
            }
            canvas.RestoreClip();
        }
        EndDrawNode(row.Node);
        if (row.GroupRow) {
            // A group row is one cell across the row.
            const TRect groupRect(info.RowsRect.left + contentIndent - shift, top, info.DataRight + 1, cellsBottom);
            TColor bk = Color(), text = Font().Color();
            GetCellColors(row.Node, selected, -1, true, bk, text);
            TBrush brush;
            brush.SetColor(bk);
            canvas.SaveClip();
            canvas.IntersectClipRect(info.RowsRect);
            DrawTextCell(canvas, groupRect, true, true, ckGroupRow, taLeftJustify, brush, bk, text,
                         row.Node == m_focusedNode && controlFocused, selected, -1, GetVisibleColumn(0), row.Node);
            if (row.Node == m_focusedNode && !IsNewItemRowActive())
                DrawFocusMark(canvas, groupRect);
            canvas.RestoreClip();
        }
        if (previewHeight > 0) {
            const TRect previewRect(info.RowsRect.left + textIndent - shift, cellsBottom, info.DataRight + 1,
                                    cellsBottom + previewHeight);
            TColor bk = Color(), text = Font().Color();
            GetCellColors(row.Node, selected, -1, false, bk, text);
            canvas.SaveClip();
            canvas.IntersectClipRect(info.RowsRect);
            DrawPreview(canvas, previewRect, selected, bk, text, row.Node);
            if (m_showGrid) {
                canvas.Pen.SetColor(GetActualGridLineColor());
                canvas.MoveTo(previewRect.left, previewRect.top);
                canvas.LineTo(previewRect.right, previewRect.top);
            }
            canvas.RestoreClip();
        }
        if (row.RowFooterCount > 0) {
            canvas.SaveClip();
            canvas.IntersectClipRect(info.RowsRect);
            PaintRowFooters(canvas, info, row, top);
            canvas.RestoreClip();
        }
        // With whole-row highlighting the focus mark surrounds the row.
        if (row.Node == m_focusedNode && !row.GroupRow && (IsRowSelect() || m_optionsEx.contains(aoInvertSelect))) {
            canvas.SaveClip();
            canvas.IntersectClipRect(info.RowsRect);
            DrawFocusMark(canvas, TRect(info.RowsRect.left + textIndent - shift, top, info.DataRight + 1,
                                        bottom - info.RowSeparatorWidth - row.RowFooterHeight));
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
    PaintFooter(canvas, info);
    FreeDrawInfo(info);
}
