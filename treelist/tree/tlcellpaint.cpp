// The cell drawers of the tree list: cell colours, node cells painted through
// the column's editor class after custom drawing had its say, plain text cells
// (footers, group rows), the prefix of a running auto search and the focus mark.
#include "treelist/tree/tlcolumnedit.h"
#include "treelist/tree/tldraw.h"
#include "treelist/tree/tlimpl.h"
#include "treelist/tree/treelist.h"

#include "platform/widgets/gdiconst.h"

#include <QApplication>
#include <algorithm>

namespace {

// Calls EndDrawNode however the cell drawer is left.
struct DrawNodeBracket
{
    TCustomuxTreeList &tree;
    TuxTreeListNode *node;
    DrawNodeBracket(TCustomuxTreeList &t, TuxTreeListNode *n) : tree(t), node(n) { tree.BeginDrawNode(node); }
    ~DrawNodeBracket() { tree.EndDrawNode(node); }
};

// Restores the canvas font however the cell drawer is left.
struct CanvasFontKeeper
{
    TCanvas &canvas;
    TFont saved;
    explicit CanvasFontKeeper(TCanvas &c) : canvas(c) { saved.Assign(c.Font); }
    ~CanvasFontKeeper() { canvas.Font.Assign(saved); }
};
} // namespace

bool TCustomuxTreeList::IsPaintFocused() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    return focus == this || isAncestorOf(focus);
}

void TCustomuxTreeList::GetCellColors(TuxTreeListNode *node, bool highlighted, int column, bool groupRow,
                                      TColor &bkColor, TColor &textColor)
{
    const bool focused = IsPaintFocused();
    // While something is dragged over the control without focus, the focused
    // node shows where a drop would land.
    if (!focused && node && node == m_focusedNode && IsDragObjectOver()) {
        bkColor = m_highlightColor;
        textColor = m_highlightTextColor;
        return;
    }
    if (!highlighted || (m_hideSelection && !focused)) {
        if (m_paintStyle == TuxTreeListPaintStyle::psOutlook && ((node && node->HasChildren()) || groupRow)) {
            bkColor = m_groupNodeColor;
            if (HasLevelColor() && node)
                DoGetLevelColor(node->GetLevel(), bkColor);
            textColor = m_groupNodeTextColor == clNone ? Font().Color() : m_groupNodeTextColor;
            return;
        }
        textColor = Font().Color();
        bkColor = column >= 0 ? GetColumnColor(column) : Color();
        return;
    }
    if (focused) {
        bkColor = m_highlightColor;
        textColor = m_highlightTextColor;
    } else {
        bkColor = m_hideSelectionColor;
        textColor = m_hideSelectionTextColor;
    }
}

void TCustomuxTreeList::DrawCell(TCanvas &canvas, const TRect &rect, const TBrush &brush, TColor bkColor,
                                 TColor textColor, bool lastInRow, bool firstInRow, int kind, bool multiLine,
                                 bool focused, bool selected, int column, TuxTreeListNode *node)
{
    DrawNodeBracket bracket(*this, node);
    QString text = kind == ckNewItemRowCell ? GetNewItemRowCellText(column) : GetCellText(node, column);
    TAlignment alignment = GetColumnAlignment(node, column);

    CanvasFontKeeper keepFont(canvas);
    if (HasColumnFont(column))
        canvas.Font.Assign(TFont::fromQFont(GetColumnFont(column)));
    else
        canvas.Font.Assign(Font());
    canvas.Font.SetColor(textColor);

    TBrush cellBrush = brush;
    TColor color = bkColor;
    if (IsCustomDrawCell(node, column)) {
        bool done = false;
        DoCustomDrawCell(canvas, rect, node, column, selected, focused, kind == ckNewItemRowCell, firstInRow,
                         lastInRow, cellBrush, text, color, canvas.Font, alignment, done);
        if (done)
            return;
    }
    if (color != bkColor)
        cellBrush.SetColor(color);

    TuxTreeListCellViewData cell;
    cell.Node = node;
    cell.Column = column;
    cell.CellRect = rect;
    cell.Text = text;
    cell.Alignment = alignment;
    cell.Font.Assign(canvas.Font);
    cell.Brush = cellBrush;
    cell.BkColor = color;
    cell.TextColor = canvas.Font.Color();
    cell.Selected = selected;
    cell.Focused = focused;
    cell.CenterVertically = !multiLine;
    cell.EndEllipsis = m_options.contains(aoDrawEndEllipsis);
    cell.MultiLine = multiLine;
    cell.Inactive = kind == ckNewItemRowCell && focused && !IsEditDataActive();
    DrawCellView(canvas, cell);
    if (kind == ckNodeCell && IsAutoSearchCell(node, column))
        DrawAutoSearchPrefix(canvas, rect, text, alignment, color, cell.TextColor, firstInRow, lastInRow, multiLine);
}

bool TCustomuxTreeList::IsAutoSearchCell(TuxTreeListNode *node, int column) const
{
    return d->searching && node && node == m_focusedNode && !d->searchText.isEmpty() && column >= 0
        && column == GetVisibleColumn(d->searchColumn);
}

void TCustomuxTreeList::DrawAutoSearchPrefix(TCanvas &canvas, const TRect &rect, const QString &text,
                                             TAlignment alignment, TColor bkColor, TColor textColor, bool firstInRow,
                                             bool lastInRow, bool multiLine)
{
    const int length = int(std::min(d->searchText.size(), text.size()));
    if (length > 0) {
        // Placed where the cell's text editor put the whole text.
        TRect textRect = rect.Inflated(-1, -1);
        textRect.left += 1;
        if (alignment == taRightJustify)
            textRect.right -= 1;
        const TSize extent = canvas.TextExtent(text);
        int x = textRect.left;
        if (extent.cx <= textRect.Width()) {
            if (alignment == taCenter)
                x = (textRect.left + textRect.right - extent.cx) / 2;
            else if (alignment == taRightJustify)
                x = textRect.right - extent.cx;
        }
        const int y = multiLine ? textRect.top : (textRect.top + textRect.bottom - extent.cy) / 2;
        const TColor back = AutoSearchColor == clNone ? TColor(ColorToRGB(bkColor) ^ 0xFFFFFF) : AutoSearchColor;
        const TColor fore = AutoSearchTextColor == clNone ? TColor(ColorToRGB(textColor) ^ 0xFFFFFF)
                                                          : AutoSearchTextColor;
        const TColor oldBack = canvas.SetBkColor(back);
        const TColor oldText = canvas.SetTextColor(fore);
        const int oldMode = canvas.SetBkMode(OPAQUE);
        canvas.ExtTextOut(x, y, ETO_CLIPPED, &textRect, text, length);
        canvas.SetBkMode(oldMode);
        canvas.SetTextColor(oldText);
        canvas.SetBkColor(oldBack);
    }
    TRect frame = rect.Inflated(-1, -1);
    if (IsRowSelect() || m_optionsEx.contains(aoInvertSelect)) {
        if (!firstInRow)
            frame.left -= 1;
        if (!lastInRow)
            frame.right += 1;
    }
    DrawFocusFrame(canvas, frame);
}

void TCustomuxTreeList::DrawTextCell(TCanvas &canvas, const TRect &rect, bool lastInRow, bool firstInRow, int kind,
                                     TAlignment alignment, const TBrush &brush, TColor bkColor, TColor textColor,
                                     bool focused, bool selected, int footerIndex, int column, TuxTreeListNode *node)
{
    DrawNodeBracket bracket(*this, node);
    QString text;
    switch (kind) {
    case ckFooterCell: text = GetFooterCellText(node, column, footerIndex); break;
    case ckNewItemRowCell: text = GetNewItemRowCellText(column); break;
    default: text = GetCellText(node, column); break;
    }

    CanvasFontKeeper keepFont(canvas);
    canvas.Font.Assign(column >= 0 && HasColumnFont(column) ? TFont::fromQFont(GetColumnFont(column)) : Font());
    canvas.Font.SetColor(textColor);
    TColor color = bkColor;
    if (kind == ckFooterCell) {
        if (IsCustomDrawFooter(footerIndex)) {
            bool done = false;
            DoCustomDrawFooter(canvas, rect, node, column, footerIndex, text, color, canvas.Font, alignment, done);
            if (done)
                return;
        }
    } else if (IsCustomDrawCell(node, column)) {
        bool done = false;
        TBrush cellBrush = brush;
        DoCustomDrawCell(canvas, rect, node, column, selected, focused, kind == ckNewItemRowCell, firstInRow,
                         lastInRow, cellBrush, text, color, canvas.Font, alignment, done);
        if (done)
            return;
    }

    const TColor oldText = canvas.TextColor();
    const int oldMode = canvas.SetBkMode(TRANSPARENT);
    canvas.FillRect(rect, color);
    canvas.SetTextColor(canvas.Font.Color());
    TRect r = rect;
    const int margin = kind == ckGroupRow && !m_showGrid ? 1 : 2;
    r.Inflate(-2, 0);
    r.top += margin - 1;
    unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS | AlignmentTextFlags(alignment);
    if (m_options.contains(aoDrawEndEllipsis))
        flags |= DT_END_ELLIPSIS;
    canvas.DrawText(text, r, flags);
    canvas.SetTextColor(oldText);
    canvas.SetBkMode(oldMode);
    if (kind == ckNodeCell && IsAutoSearchCell(node, column))
        DrawAutoSearchPrefix(canvas, rect, text, alignment, color, canvas.Font.Color(), firstInRow, lastInRow, false);
}

void TCustomuxTreeList::DrawPreview(TCanvas &canvas, const TRect &rect, bool selected, TColor bkColor,
                                    TColor textColor, TuxTreeListNode *node)
{
    DrawNodeBracket bracket(*this, node);
    QString text = GetPreviewText(node);
    // A row that is not highlighted shows the preview in the preview font's colour.
    TColor color = bkColor;
    TColor textColour = selected && textColor != Font().Color() ? textColor : m_previewFont.Color();
    CanvasFontKeeper keepFont(canvas);
    canvas.Font.Assign(m_previewFont);
    if (IsCustomDrawPreview()) {
        bool done = false;
        DoCustomDrawPreview(canvas, rect, node, selected, text, color, textColour, canvas.Font, done);
        if (done)
            return;
    }
    canvas.FillRect(rect, color);
    const TColor oldText = canvas.SetTextColor(textColour);
    const int oldMode = canvas.SetBkMode(TRANSPARENT);
    TRect r = rect.Inflated(-1, -1);
    r.left += m_indentDesc;
    canvas.DrawText(text, r, DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK);
    canvas.SetTextColor(oldText);
    canvas.SetBkMode(oldMode);
}

void TCustomuxTreeList::DrawFocusMark(TCanvas &canvas, const TRect &rect)
{
    const bool focused = IsPaintFocused();
    const bool wanted = focused ? !m_options.contains(aoHideFocusRect) : !m_hideFocusRect;
    if (!wanted || rect.IsEmpty())
        return;
    if (focused)
        DrawFocusFrame(canvas, rect);
    else if (!IsDragObjectOver())
        InvertFrame(canvas, rect);
}

void TCustomuxTreeList::DrawCellFrame(TCanvas &canvas, TRect &rect)
{
    if (m_lookAndFeel == lfUltraFlat) {
        canvas.Brush.SetColor(clBtnShadow);
        canvas.FrameRect(rect);
        rect.Inflate(-1, -1);
    } else {
        canvas.DrawEdge(rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    }
}
