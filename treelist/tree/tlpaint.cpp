// Painting of the tree list from its layout record, one step per area: group
// panel, bands, headers, new-item row, indicator column, footer, status
// panel and rows (tree part, cells, group rows, previews, row footers and
// focus marks).
#include "treelist/tree/treelist.h"

#include "platform/widgets/canvassavers.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/imagelist.h"
#include "treelist/tree/tldraw.h"

#include <algorithm>

namespace {

TuxEdgeMode edgeModeOf(const TuxTreeListDrawHeader &h)
{
    if (h.FirstInRow && h.LastInRow)
        return emAlone;
    if (h.FirstInRow)
        return emFirst;
    return h.LastInRow ? emLast : emMiddle;
}

TBrush solidBrush(TColor c)
{
    TBrush b;
    b.SetColor(c);
    return b;
}

constexpr unsigned kCaptionFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_EXPANDTABS;
constexpr unsigned kMultiLineCaptionFormat = DT_NOPREFIX | DT_WORDBREAK | DT_EXPANDTABS;

} // namespace

TColor TCustomuxTreeList::GetShadowColor() const
{
    return m_lookAndFeel == lfUltraFlat ? RGB(160, 160, 160) : clBtnShadow;
}

void TCustomuxTreeList::DrawPanelButton(TCanvas &canvas, const TRect &rect, TColor color, bool pressed)
{
    if (rect.IsEmpty())
        return;
    TRect r = rect;
    DrawPanelFace(canvas, r, solidBrush(color), FaceLookOf(m_lookAndFeel), emAlone, pressed);
}

void TCustomuxTreeList::Paint()
{
    TCanvas *canvasPtr = Canvas();
    if (!canvasPtr || m_updateLock > 0)
        return;
    TCanvas &canvas = *canvasPtr;
    HideDragFeedback();
    struct ShowFeedbackAtEnd
    {
        TCustomuxTreeList &tree;
        ~ShowFeedbackAtEnd() { tree.ShowDragFeedback(); }
    } showAtEnd{*this};
    TCanvasSaver keep(canvas);
    // A copy: cell drawers may ask for cell rectangles while the rows are painted.
    TuxTreeListDrawInfo info;
    CalcDrawInfo(info);
    PaintGroupPanel(canvas, info);
    PaintBands(canvas, info);
    PaintHeaders(canvas, info);
    PaintNewItemRow(canvas, info);
    PaintIndicator(canvas, info);
    PaintFooter(canvas, info);
    PaintStatusPanel(canvas, info);
    PaintRows(canvas, info);
}

// ---- panels ------------------------------------------------------------------------

void TCustomuxTreeList::PaintGroupPanel(TCanvas &canvas, const TuxTreeListDrawInfo &info)
{
    if (info.GroupPanelRect.IsEmpty() || !canvas.RectVisible(info.GroupPanelRect))
        return;
    TCanvasSaver keep(canvas);
    canvas.FillRect(info.GroupPanelRect, GetShadowColor());
    DrawGroupPanel(canvas, info.GroupPanelRect, GetShadowColor(), m_headerColor);
}

void TCustomuxTreeList::PaintBands(TCanvas &canvas, const TuxTreeListDrawInfo &info)
{
    DrawPanelButton(canvas, info.BandButtonRect, m_bandColor, false);
    if (info.BandRect.IsEmpty() || !canvas.RectVisible(info.BandRect))
        return;
    TCanvasSaver keep(canvas);
    const TuxFaceLook look = FaceLookOf(m_lookAndFeel);
    const bool multiLine = GetBandPanelRowCount() > 1;
    for (const TuxTreeListDrawBand &band : info.Bands) {
        TClipSaver clip(canvas);
        canvas.IntersectClipRect(band.VisibleRect);
        canvas.Font.Assign(m_bandFont);
        QString caption = GetVisibleBandCaption(band.BandIndex);
        TAlignment alignment = GetVisibleBandAlignment(band.BandIndex);
        TColor color = m_bandColor;
        bool done = false;
        if (IsCustomDrawBand()) {
            TFontSaver font(canvas);
            DoCustomDrawBand(band.BandIndex, canvas, band.BandRect, caption, color, canvas.Font, alignment, done);
        }
        if (done)
            continue;
        TRect r = band.BandRect;
        DrawPanelFace(canvas, r, solidBrush(color), look, emAlone, false);
        canvas.SetTextColor(m_bandFont.Color());
        canvas.SetBkMode(TRANSPARENT);
        r.Inflate(-1, 0);
        canvas.DrawText(caption, r, (multiLine ? kMultiLineCaptionFormat : kCaptionFormat) | AlignmentTextFlags(alignment));
    }
    // The lines that set the fixed bands off.
    if (!info.FixedLeftRect.IsEmpty())
        canvas.FillRect(TRect(info.FixedLeftRect.right - m_fixedBandLineWidth, info.BandRect.top, info.FixedLeftRect.right,
                              info.BandRect.bottom),
                        m_fixedBandLineColor);
    if (!info.FixedRightRect.IsEmpty())
        canvas.FillRect(TRect(info.FixedRightRect.left, info.BandRect.top, info.FixedRightRect.left + m_fixedBandLineWidth,
                              info.BandRect.bottom),
                        m_fixedBandLineColor);
}

void TCustomuxTreeList::PaintHeaders(TCanvas &canvas, const TuxTreeListDrawInfo &info)
{
    DrawPanelButton(canvas, info.HeaderButtonRect, m_headerColor, false);
    if (info.HeaderRect.IsEmpty() || !canvas.RectVisible(info.HeaderRect))
        return;
    TCanvasSaver keep(canvas);
    const TuxFaceLook look = FaceLookOf(m_lookAndFeel);
    for (const TuxTreeListDrawHeader &header : info.Headers) {
        {
            TClipSaver clip(canvas);
            canvas.IntersectClipRect(header.VisibleRect);
            canvas.Font.Assign(m_headerFont);
            const int column = header.AbsoluteIndex;
            QString caption = GetHeaderCaption(column);
            TAlignment alignment = GetHeaderAlignment(column);
            TuxTreeListColumnSort sorted = GetColumnSorted(column);
            TColor color = m_headerColor;
            bool done = false;
            if (IsCustomDrawColumnHeader(column)) {
                TFontSaver font(canvas);
                DoCustomDrawColumnHeader(column, canvas, header.HeaderRect, caption, color, canvas.Font, alignment, sorted, done);
            }
            if (!done) {
                TRect r = header.HeaderRect;
                DrawPanelFace(canvas, r, solidBrush(color), look, edgeModeOf(header), false);
                const int buttonState = GetHeaderButtonState(column);
                const TRect buttonArea = header.HeaderRect.Inflated(-2, -2);
                if (buttonState != 0 && buttonArea.Width() >= 16) {
                    // The drop-down button takes the rightmost 15 pixels, where
                    // IsOnHeaderButton finds it.
                    DrawHeaderDropDownButton(canvas, TRect(buttonArea.right - 15, buttonArea.top, buttonArea.right,
                                                           buttonArea.bottom),
                                             buttonState, look);
                    r.right = std::min(r.right, buttonArea.right - 16);
                }
                if (r.Width() > 15 && sorted != csNone) {
                    DrawSortMark(canvas, TRect(r.right - 16, r.top, r.right, r.bottom), sorted == csUp);
                    r.right -= 16;
                }
                if (HasHeaderGlyph(column)) {
                    // The glyph sits at the left, the caption after it.
                    const QImage glyph = GetHeaderGlyph(column);
                    canvas.Draw(r.left, r.top + (r.Height() - glyph.height()) / 2, glyph);
                    r.left += glyph.width() + 2;
                }
                canvas.SetTextColor(m_headerFont.Color());
                canvas.SetBkMode(TRANSPARENT);
                r.Inflate(-1, 0);
                const bool multiLine = header.LineCount > 1 || GetHeaderMaxLineCount(column) > 1;
                canvas.DrawText(caption, r, (multiLine ? kMultiLineCaptionFormat : kCaptionFormat) | AlignmentTextFlags(alignment));
            }
        }
        if (!header.EmptyBelowRect.IsEmpty())
            canvas.FillRect(header.EmptyBelowRect, GetShadowColor());
    }
    for (const TuxTreeListDrawEmptyBand &empty : info.EmptyBands)
        if (!empty.Rect.IsEmpty())
            canvas.FillRect(empty.Rect, GetShadowColor());
}

void TCustomuxTreeList::PaintNewItemRow(TCanvas &canvas, const TuxTreeListDrawInfo &info)
{
    if (info.NewItemRowRect.IsEmpty() || !canvas.RectVisible(info.NewItemRowRect))
        return;
    TCanvasSaver keep(canvas);
    const TRect area = info.NewItemRowRect;
    const int margin = m_lookAndFeel == lfStandard ? 6 : 5;
    const int cellsBottom = area.bottom - margin;
    if (m_showIndicator)
        DrawIndicator(canvas, TRect(area.left, area.top, m_indicatorWidth, cellsBottom), solidBrush(m_headerColor),
                      FaceLookOf(m_lookAndFeel), ikInserting);
    {
        TClipSaver clip(canvas);
        canvas.IntersectClipRect(TRect(info.RowsRect.left, area.top, info.RowsRect.right, area.bottom));
        const int shift = GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0;
        TRect strip(info.RowsRect.left - shift, cellsBottom, info.DataRight + 1, area.bottom);
        DrawPanelFace(canvas, strip, solidBrush(m_headerColor), FaceLookOf(m_lookAndFeel), emAlone, false);
        const bool active = IsNewItemRowActive();
        const int focusedColumn = GetVisibleColumn(GetFocusedColumn());
        for (const TuxTreeListDrawHeader &header : info.Headers) {
            const TRect cell(header.HeaderRect.left, area.top, header.HeaderRect.right, cellsBottom);
            const bool highlighted = active && (IsRowSelect() || header.AbsoluteIndex == focusedColumn);
            TColor bk = Color(), text = Font().Color();
            GetCellColors(m_focusedNode, highlighted, header.AbsoluteIndex, false, bk, text);
            DrawCell(canvas, cell, solidBrush(bk), bk, text, header.LastOfAll, header.FirstOfAll, ckNewItemRowCell, false,
                     active && IsPaintFocused(), highlighted, header.AbsoluteIndex, m_focusedNode);
            if (active && highlighted && !IsRowSelect())
                DrawFocusMark(canvas, cell);
        }
        if (active && IsRowSelect())
            DrawFocusMark(canvas, TRect(info.RowsRect.left - shift, area.top, info.DataRight + 1, cellsBottom));
    }
}

void TCustomuxTreeList::PaintIndicator(TCanvas &canvas, const TuxTreeListDrawInfo &info)
{
    if (!m_showIndicator || info.IndRect.IsEmpty())
        return;
    if (canvas.RectVisible(info.IndRect)) {
        TCanvasSaver keep(canvas);
        const TuxFaceLook look = FaceLookOf(m_lookAndFeel);
        const TBrush brush = solidBrush(m_headerColor);
        int top = info.RowsRect.top;
        for (const TuxTreeListDrawRow &row : info.Rows) {
            int bottom = top + row.RowHeight;
            if (!info.FooterRect.IsEmpty())
                bottom = std::min(bottom, info.FooterRect.top);
            DrawIndicator(canvas, TRect(info.IndRect.left, top, info.IndRect.right, bottom), brush, look, row.IndicatorKind);
            top += row.RowHeight;
        }
    }
    canvas.ExcludeClipRect(info.IndRect);
}

void TCustomuxTreeList::PaintStatusPanel(TCanvas &canvas, const TuxTreeListDrawInfo &info)
{
    if (info.StatusRect.IsEmpty())
        return;
    if (canvas.RectVisible(info.StatusRect)) {
        TCanvasSaver keep(canvas);
        canvas.FillRect(info.StatusRect, GetShadowColor());
        TRect r = info.StatusRect.Inflated(-2, -2);
        if (HasStatusButton()) {
            const int top = info.StatusRect.top + (info.StatusRect.Height() - 11) / 2;
            const TRect button(info.StatusRect.left + 3, top, info.StatusRect.left + 15, top + 11);
            canvas.FillRect(button, clBtnFace);
            TPenSaver pen(canvas);
            canvas.Pen.SetColor(clBtnText);
            const TRect cross = button.Inflated(-2, -2);
            for (int dx = 0; dx < 2; ++dx) {
                canvas.MoveTo(cross.left + dx, cross.top);
                canvas.LineTo(cross.right + dx, cross.bottom);
                canvas.MoveTo(cross.right - 1 - dx, cross.top);
                canvas.LineTo(cross.left - 1 - dx, cross.bottom);
            }
            r.left += 18;
        }
        canvas.Font.Assign(Font());
        canvas.SetTextColor(clBtnHighlight);
        canvas.SetBkMode(TRANSPARENT);
        canvas.DrawText(GetStatusText(), r, kCaptionFormat);
    }
    canvas.ExcludeClipRect(info.StatusRect);
}

// ---- rows ------------------------------------------------------------------------------

int TCustomuxTreeList::GetTreeLineStart(const TuxTreeListDrawInfo &info, TuxTreeListNode *node)
{
    const int level = node->GetLevel();
    int start;
    TuxTreeListNode *next = GetNextVisibleNode(node);
    if (m_paintStyle == TuxTreeListPaintStyle::psOutlook && !m_showGrid && node->HasChildren())
        return std::clamp(level * Indent, 0, std::max(info.FirstBandWidth, 0));
    if (!next)
        return 0;
    if (next->GetLevel() < level)
        start = next->GetLevel() * Indent;
    else if (node->Expanded() && node->HasChildren())
        start = level * Indent + Indent - 1;
    else if (!node->HasChildren() && node->IsLast())
        start = level * Indent - Indent;
    else
        start = level * Indent;
    if (!ShowRoot())
        start -= Indent;
    return std::clamp(start, 0, std::max(info.FirstBandWidth, 0));
}

void TCustomuxTreeList::PaintRows(TCanvas &canvas, const TuxTreeListDrawInfo &info)
{
    if (!info.EmptyRectBottom.IsEmpty() && canvas.RectVisible(info.EmptyRectBottom))
        canvas.FillRect(info.EmptyRectBottom, Color());
    if (!info.EmptyRectRight.IsEmpty()) {
        const TRect right(info.EmptyRectRight.left, info.HeaderRect.IsEmpty() ? info.RowsRect.top : info.EmptyRectRight.top,
                          info.EmptyRectRight.right, info.EmptyRectRight.bottom);
        if (canvas.RectVisible(right))
            canvas.FillRect(right, Color());
    }
    if (info.RowsRect.IsEmpty() || !canvas.RectVisible(info.RowsRect) || GetVisibleBandCount() == 0 || info.Rows.empty())
        return;
    TCanvasSaver keep(canvas);
    canvas.IntersectClipRect(info.RowsRect);
    int top = info.RowsRect.top;
    for (const TuxTreeListDrawRow &row : info.Rows) {
        const int bottom = top + row.RowHeight;
        if (canvas.RectVisible(TRect(info.RowsRect.left, top, info.RowsRect.right, bottom))) {
            BeginDrawNode(row.Node);
            struct EndDraw
            {
                TCustomuxTreeList &tree;
                TuxTreeListNode *node;
                ~EndDraw() { tree.EndDrawNode(node); }
            } endDraw{*this, row.Node};
            PaintTreePart(canvas, info, row, top, bottom);
            if (row.GroupRow)
                PaintGroupRow(canvas, info, row, top, bottom);
            else
                PaintRowCells(canvas, info, row, top, bottom);
            PaintPreview(canvas, info, row, top, bottom);
            if (row.RowFooterCount > 0)
                PaintRowFooters(canvas, info, row, top);
            PaintRowFocus(canvas, info, row, top, bottom);
        }
        top = bottom;
    }
    if (m_showGrid && info.DataRight < info.RowsRect.right) {
        // The last vertical line closes the rows.
        const int bottom = info.LastRowBottom >= 0 ? info.LastRowBottom + 1 : info.RowsRect.bottom;
        canvas.FillRect(TRect(info.DataRight, info.RowsRect.top, info.DataRight + 1, bottom), GetActualGridLineColor());
    }
}

void TCustomuxTreeList::PaintTreePart(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row,
                                      int top, int bottom)
{
    TuxTreeListNode *node = row.Node;
    int textIndent = 0, contentIndent = 0;
    GetIndentWidths(node, textIndent, contentIndent);
    if (contentIndent <= 0 || info.Headers.empty())
        return;
    const int shift = GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0;
    const int left = info.RowsRect.left - shift;
    const int cellsBottom = bottom - info.RowSeparatorWidth - row.RowFooterHeight;
    const int rootShift = ShowRoot() ? 0 : 1;
    const int level = node->GetLevel() - rootShift;
    // The first child's line continues from the bottom of its parent's image,
    // in the parent's row just above; not through a preview or row footers
    // below that image.
    int lineTop = top;
    const int imagesHeight = ImagesSize().height();
    if (imagesHeight > 0 && node->Parent() && node->Parent()->GetFirstChild() == node && &row != &info.Rows.front()) {
        const TuxTreeListDrawRow &parent = *(&row - 1);
        if (parent.Node == node->Parent() && parent.PreviewLineCount <= 0 && parent.RowFooterCount == 0)
            lineTop = top - std::max((parent.RowHeight - imagesHeight) / 2, 0);
    }
    TClipSaver clip(canvas);
    canvas.IntersectClipRect(
        TRect(info.RowsRect.left, lineTop, std::min(info.RowsRect.right, left + info.FirstBandWidth), bottom));

    // Level cells.
    if (m_paintStyle == TuxTreeListPaintStyle::psOutlook) {
        for (int l = 0; l * Indent < textIndent; ++l) {
            TColor color = m_groupNodeColor;
            if (l + rootShift <= node->GetLevel() && HasLevelColor())
                DoGetLevelColor(l + rootShift, color);
            canvas.FillRect(TRect(left + l * Indent, top, left + (l + 1) * Indent - 1, cellsBottom), color);
        }
    } else {
        canvas.FillRect(TRect(left, top, left + textIndent, cellsBottom), Color());
    }

    const int cy = (top + cellsBottom) / 2;
    const bool button = m_showButtons && node->HasChildren();
    if (m_paintStyle == TuxTreeListPaintStyle::psStandard && m_showLines && level >= 0) {
        const bool dotted = m_treeLineStyle == tlDot;
        // Dots line up across rows: the pattern is anchored at the rows' corner.
        const int phase = -(info.RowsRect.left + info.RowsRect.top);
        auto line = [&](const TRect &r) { FillTreeLine(canvas, r, m_treeLineColor, Color(), dotted, phase); };
        const int cx = left + level * Indent + Indent / 2;
        const bool firstRoot = node == GetFirstNode();
        const bool last = node->IsLast();
        line(TRect(button ? cx + 5 : cx, cy, left + (level + 1) * Indent, cy + 1));
        if (button) {
            if (!firstRoot)
                line(TRect(cx, lineTop, cx + 1, cy - 4));
            if (!last)
                line(TRect(cx, cy + 5, cx + 1, cellsBottom));
        } else {
            line(TRect(cx, firstRoot ? cy : lineTop, cx + 1, last ? cy : cellsBottom));
        }
        // The lines of the ancestors that have siblings below.
        int l = level - 1;
        for (TuxTreeListNode *a = node->Parent(); a && l >= 0; a = a->Parent(), --l)
            if (!a->IsLast())
                line(TRect(left + l * Indent + Indent / 2, top, left + l * Indent + Indent / 2 + 1, cellsBottom));
    }
    if (button && level >= 0) {
        const TRect cell(left + level * Indent, top, left + (level + 1) * Indent, cellsBottom);
        if (m_paintStyle == TuxTreeListPaintStyle::psStandard)
            DrawTreeButton(canvas, cell, cy, !node->Expanded());
        else if (m_lookAndFeel == lfUltraFlat)
            DrawFlatNodeButton(canvas, cell, !node->Expanded());
        else
            DrawOutlookNodeButton(canvas, cell, node->Expanded());
    }
    // The images stand beside the cells, above the preview.
    PaintNodeImages(canvas, node, TRect(left + textIndent, top, left + contentIndent, cellsBottom - rowPreviewHeight(row)),
                    row.Selected);
}

int TCustomuxTreeList::rowPreviewHeight(const TuxTreeListDrawRow &row) const
{
    return row.PreviewLineCount > 0 ? row.PreviewLineCount * m_previewLineHeight + 2 : 0;
}

int TCustomuxTreeList::PaintNodeImages(TCanvas &canvas, TuxTreeListNode *node, const TRect &area, bool selected)
{
    TRect cell = area;
    if (const TImageList *states = StateImages(); states && node->GetStateIndex() != -1) {
        cell.right = cell.left + states->Width();
        canvas.FillRect(cell, Color());
        DrawImageCentered(canvas, cell, *states, node->GetStateIndex());
        cell.left = cell.right;
    }
    if (const TImageList *images = Images()) {
        cell.right = cell.left + images->Width();
        canvas.FillRect(cell, Color());
        const int index = selected ? node->GetSelectedIndex() : node->GetImageIndex();
        if (index != -1)
            DrawImageCentered(canvas, cell, *images, index);
        cell.left = cell.right;
    }
    return cell.left;
}

void TCustomuxTreeList::PaintRowCells(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row,
                                      int top, int bottom)
{
    TuxTreeListNode *node = row.Node;
    int textIndent = 0, contentIndent = 0;
    GetIndentWidths(node, textIndent, contentIndent);
    const int shift = GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0;
    const bool controlFocused = IsPaintFocused();
    const int focusedColumn = m_focusedNode == node ? GetVisibleColumn(GetFocusedColumn()) : -1;
    const int previewHeight = rowPreviewHeight(row);
    int cellsBottom = bottom - info.RowSeparatorWidth - row.RowFooterHeight - previewHeight;
    if (!info.FooterRect.IsEmpty())
        cellsBottom = std::min(cellsBottom, info.FooterRect.top);
    const bool invert = m_optionsEx.contains(aoInvertSelect);
    const bool grid = m_showGrid && m_showPreviewGrid;
    for (const TuxTreeListDrawHeader &header : info.Headers) {
        TRect cell(header.HeaderRect.left, top + m_rowLineHeight * header.RowIndex, header.HeaderRect.right,
                   top + m_rowLineHeight * (header.RowIndex + header.LineCount) - (grid ? 1 : 0));
        if (GetHeaderPanelRowCount() == 1)
            cell.bottom = cellsBottom;
        if (header.FirstOfAll)
            cell.left = std::max(cell.left, info.RowsRect.left + contentIndent - shift);
        if (m_showGrid && (m_showPreviewGrid || header.LastOfAll))
            cell.right -= 1;
        if (cell.left >= cell.right)
            continue;
        TClipSaver clip(canvas);
        canvas.IntersectClipRect(TRect(header.VisibleRect.left, top, header.VisibleRect.right, bottom));
        const bool isFocusedCell = header.AbsoluteIndex == focusedColumn;
        const bool highlighted = row.Selected
            && (IsRowSelect() || (IsMultiSelect() && !invert) || (IsMultiSelect() && node != m_focusedNode)
                || (isFocusedCell != invert));
        TColor bk = Color(), text = Font().Color();
        GetCellColors(node, highlighted, header.AbsoluteIndex, false, bk, text);
        const bool multiLine = header.LineCount > 1 || row.RowLineCount > 1 || header.MultiLine;
        const bool focusedCell = controlFocused && node == m_focusedNode && (IsRowSelect() || invert || isFocusedCell);
        DrawCell(canvas, cell, solidBrush(bk), bk, text, header.LastOfAll, header.FirstOfAll, ckNodeCell, multiLine,
                 focusedCell, highlighted, header.AbsoluteIndex, node);
        if (isFocusedCell && !IsRowSelect() && !invert && !IsNewItemRowActive())
            DrawFocusMark(canvas, cell);
        if (m_showGrid) {
            const TColor lines = GetActualGridLineColor();
            if (cell.right < header.HeaderRect.right)
                canvas.FillRect(TRect(cell.right, cell.top, cell.right + 1, cellsBottom), lines);
            if (grid && cell.bottom < cellsBottom)
                canvas.FillRect(TRect(cell.left, cell.bottom, cell.right + 1, cell.bottom + 1), lines);
        }
    }
    // The fixed-band separators of the row.
    if (!info.FixedLeftRect.IsEmpty())
        canvas.FillRect(TRect(info.FixedLeftRect.right - m_fixedBandLineWidth, top, info.FixedLeftRect.right, bottom),
                        m_fixedBandLineColor);
    if (!info.FixedRightRect.IsEmpty())
        canvas.FillRect(TRect(info.FixedRightRect.left, top, info.FixedRightRect.left + m_fixedBandLineWidth, bottom),
                        m_fixedBandLineColor);
    // Empty bands take the row's colours.
    for (const TuxTreeListDrawEmptyBand &empty : info.EmptyBands) {
        TColor bk = Color(), text = Font().Color();
        GetCellColors(node, false, -1, false, bk, text);
        canvas.FillRect(TRect(empty.Rect.left, top, empty.Rect.right, cellsBottom), bk);
    }
    // The row separator.
    if (info.RowSeparatorWidth > 0 && row.RowFooterCount == 0 && previewHeight == 0)
        canvas.FillRect(TRect(info.RowsRect.left - shift + GetTreeLineStart(info, node), bottom - info.RowSeparatorWidth,
                              info.DataRight + 1, bottom),
                        GetActualGridLineColor());
}

void TCustomuxTreeList::PaintGroupRow(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row,
                                      int top, int bottom)
{
    int textIndent = 0, contentIndent = 0;
    GetIndentWidths(row.Node, textIndent, contentIndent);
    const int shift = GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0;
    const TRect rect(info.RowsRect.left + contentIndent - shift, top, info.DataRight + 1,
                     bottom - info.RowSeparatorWidth - row.RowFooterHeight);
    TColor bk = Color(), text = Font().Color();
    GetCellColors(row.Node, row.Selected, -1, true, bk, text);
    const bool focused = row.Node == m_focusedNode;
    DrawTextCell(canvas, rect, true, true, ckGroupRow, taLeftJustify, solidBrush(bk), bk, text, focused && IsPaintFocused(),
                 row.Selected, -1, GetVisibleColumn(0), row.Node);
    if (focused && !IsNewItemRowActive())
        DrawFocusMark(canvas, rect);
    if (info.RowSeparatorWidth > 0)
        canvas.FillRect(TRect(info.RowsRect.left - shift + GetTreeLineStart(info, row.Node), bottom - info.RowSeparatorWidth,
                              info.DataRight + 1, bottom),
                        GetActualGridLineColor());
}

void TCustomuxTreeList::PaintPreview(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row,
                                     int top, int bottom)
{
    if (row.PreviewLineCount <= 0 || row.GroupRow)
        return;
    int textIndent = 0, contentIndent = 0;
    GetIndentWidths(row.Node, textIndent, contentIndent);
    const int shift = GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0;
    const int height = rowPreviewHeight(row);
    const int previewBottom = bottom - info.RowSeparatorWidth - row.RowFooterHeight;
    const TRect rect(info.RowsRect.left + textIndent - shift, previewBottom - height, info.DataRight + 1, previewBottom);
    TColor bk = Color(), text = Font().Color();
    GetCellColors(row.Node, row.Selected, -1, false, bk, text);
    DrawPreview(canvas, rect, row.Selected, bk, text, row.Node);
    if (m_showGrid) {
        canvas.FillRect(TRect(rect.left, rect.top, rect.right, rect.top + 1), GetActualGridLineColor());
        if (info.RowSeparatorWidth > 0 && row.RowFooterCount == 0)
            canvas.FillRect(TRect(info.RowsRect.left - shift + GetTreeLineStart(info, row.Node),
                                  bottom - info.RowSeparatorWidth, info.DataRight + 1, bottom),
                            GetActualGridLineColor());
    }
}

void TCustomuxTreeList::PaintRowFocus(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row,
                                      int top, int bottom)
{
    // With whole-row highlighting the focus mark surrounds the row.
    if (row.Node != m_focusedNode || row.GroupRow || !(IsRowSelect() || m_optionsEx.contains(aoInvertSelect)))
        return;
    int textIndent = 0, contentIndent = 0;
    GetIndentWidths(row.Node, textIndent, contentIndent);
    const int shift = GetFixedLeftBandIndex() < 0 ? m_leftCoord : 0;
    DrawFocusMark(canvas, TRect(info.RowsRect.left + textIndent - shift, top, info.DataRight + 1,
                                bottom - info.RowSeparatorWidth - row.RowFooterHeight));
}
