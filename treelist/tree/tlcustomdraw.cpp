// Custom drawing, footer cells and level colours of the column-owning control
// (its published events), and the painting of a cell through its column's
// editor class.
#include "treelist/tree/tlcolumnedit.h"
#include "treelist/tree/tlcontrol.h"

bool TCustomuxTreeListControl::IsCustomDrawCell(TuxTreeListNode *, int column) const
{
    if (OnCustomDrawCell || OnCustomDraw)
        return true;
    return column >= 0 && column < GetColumnCount() && m_columns[size_t(column)]->HasCustomDrawCell();
}

bool TCustomuxTreeListControl::IsCustomDrawFooter(int footerIndex) const
{
    return footerIndex == -1 ? bool(OnCustomDrawFooter) : bool(OnCustomDrawFooterNode);
}

bool TCustomuxTreeListControl::IsCustomDrawColumnHeader(int column) const
{
    if (OnCustomDrawColumnHeader)
        return true;
    return column >= 0 && column < GetColumnCount() && bool(m_columns[size_t(column)]->OnCustomDrawColumnHeader);
}

void TCustomuxTreeListControl::DoCustomDrawBand(int visibleBand, TCanvas &canvas, const TRect &rect, QString &text,
                                                TColor &color, TFont &font, TAlignment &alignment, bool &done)
{
    const int band = VisibleToAbsoluteBandIndex(visibleBand);
    if (OnCustomDrawBand && band >= 0 && band < Bands().Count())
        OnCustomDrawBand(*this, Bands().GetItem(band), canvas, rect, text, color, font, alignment, done);
}

void TCustomuxTreeListControl::DoCustomDrawCell(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, int column,
                                                bool selected, bool focused, bool newItemRow, bool firstCell,
                                                bool lastCell, TBrush &brush, QString &text, TColor &color,
                                                TFont &font, TAlignment &alignment, bool &done)
{
    TuxTreeListColumn *c = column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)] : nullptr;
    if (OnCustomDraw)
        OnCustomDraw(*this, canvas, rect, node, c, text, font, color, selected, focused, done);
    if (!done && OnCustomDrawCell)
        OnCustomDrawCell(*this, canvas, rect, node, c, selected, focused, newItemRow, text, color, font, alignment,
                         done);
    if (done || !c)
        return;
    // The column's own handler is not asked for group rows, nor for the
    // new-item row while its data is not being edited.
    const bool ask = newItemRow ? IsEditDataActive() : !IsGroupNode(node);
    if (ask)
        c->DoCustomDrawCell(canvas, rect, node, selected, focused, newItemRow, firstCell, lastCell, brush, text, color,
                            font, alignment, done);
}

void TCustomuxTreeListControl::DoCustomDrawFooter(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node,
                                                  int column, int footerIndex, QString &text, TColor &color,
                                                  TFont &font, TAlignment &alignment, bool &done)
{
    TuxTreeListColumn *c = column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)] : nullptr;
    if (footerIndex == -1) {
        if (OnCustomDrawFooter)
            OnCustomDrawFooter(*this, canvas, rect, node, c, text, color, font, alignment, done);
    } else if (OnCustomDrawFooterNode) {
        OnCustomDrawFooterNode(*this, canvas, rect, node, c, footerIndex, text, color, font, alignment, done);
    }
}

void TCustomuxTreeListControl::DoCustomDrawColumnHeader(int column, TCanvas &canvas, const TRect &rect,
                                                        QString &text, TColor &color, TFont &font,
                                                        TAlignment &alignment, TuxTreeListColumnSort &sorted,
                                                        bool &done)
{
    TuxTreeListColumn *c = column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)] : nullptr;
    if (OnCustomDrawColumnHeader)
        OnCustomDrawColumnHeader(*this, c, canvas, rect, text, color, font, alignment, sorted, done);
    if (!done && c && c->OnCustomDrawColumnHeader)
        c->OnCustomDrawColumnHeader(*this, c, canvas, rect, text, color, font, alignment, sorted, done);
}

void TCustomuxTreeListControl::DoCustomDrawPreview(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node,
                                                   bool selected, QString &text, TColor &color, TColor &textColor,
                                                   TFont &font, bool &done)
{
    if (OnCustomDrawPreview)
        OnCustomDrawPreview(*this, canvas, rect, node, selected, text, done);
    if (!done && OnCustomDrawPreviewCell)
        OnCustomDrawPreviewCell(*this, canvas, rect, node, selected, text, color, textColor, font, done);
}

void TCustomuxTreeListControl::DoGetLevelColor(int level, TColor &color)
{
    if (OnGetLevelColor)
        OnGetLevelColor(*this, level, color);
}

bool TCustomuxTreeListControl::IsExistFooterCell(int column) const
{
    bool exist = false;
    if (OnIsExistFooterCell)
        OnIsExistFooterCell(const_cast<TCustomuxTreeListControl &>(*this), column, exist);
    return exist;
}

TColor TCustomuxTreeListControl::GetColumnColor(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->Color() : Color();
}

void TCustomuxTreeListControl::DrawCellView(TCanvas &canvas, TuxTreeListCellViewData &cell)
{
    if (cell.Column < 0 || cell.Column >= GetColumnCount())
        return;
    TuxTreeListColumn *column = m_columns[size_t(cell.Column)];
    // The node is known before the view data is asked for: a column may
    // paint each node through another column.
    column->CurrentNode = cell.Node;
    struct Forget { TuxTreeListColumn *c; ~Forget() { c->CurrentNode = nullptr; } } forget{column};
    TuxEditViewData *viewData = column->GetViewData();
    column->PrepareViewData(*viewData, cell);
    viewData->ViewBounds = GetCellViewBounds(cell.CellRect);
    if (cell.Inactive)
        viewData->Enabled = false;
    column->GetEditorClass().DrawContent(canvas, cell.CellRect, false, *viewData);
}

// ---- header glyphs, hot tracking and header buttons of the columns ------------------------------

bool TCustomuxTreeListControl::HasHeaderGlyph(int column) const
{
    return column >= 0 && column < GetColumnCount() && !m_columns[size_t(column)]->HeaderGlyph().isNull();
}

QImage TCustomuxTreeListControl::GetHeaderGlyph(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->HeaderGlyph() : QImage();
}

bool TCustomuxTreeListControl::IsHotTrack(QPoint point, TuxTreeListNode *node, int column) const
{
    if (TCustomuxTreeList::IsHotTrack(point, node, column))
        return true;
    return column >= 0 && column < GetColumnCount() && m_columns[size_t(column)]->IsCellHotTrack(point, node);
}

bool TCustomuxTreeListControl::CanClickActivateEditor(QPoint point, int column, bool defaultValue) const
{
    if (!TCustomuxTreeList::CanClickActivateEditor(point, column, defaultValue))
        return false;
    if (column < 0 || column >= GetColumnCount())
        return true;
    return m_columns[size_t(column)]->NeedShowButton(defaultValue);
}

bool TCustomuxTreeListControl::IsOnHeaderButton(QPoint point, int &part, int column)
{
    if (!TCustomuxTreeList::IsOnHeaderButton(point, part, column))
        return false;
    int state = 0;
    return column >= 0 && column < GetColumnCount() && m_columns[size_t(column)]->IsHeaderHotTrack(point, state);
}
