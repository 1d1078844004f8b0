// Band and header operations of the column-owning control: moving, hiding
// and showing bands and columns with their events, clicks on bands and
// corner buttons, the events of band, header and node drags, fitting column
// widths to their texts, and measuring a cell's text lines for row heights.
#include "treelist/tree/tlcolumnedit.h"
#include "treelist/tree/tlcontrol.h"

#include "platform/widgets/updatebracket.h"

#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <functional>

bool TCustomuxTreeListControl::CanBandDragging(int visibleBand)
{
    bool allow = TCustomuxTreeList::CanBandDragging(visibleBand);
    const int band = VisibleToAbsoluteBandIndex(visibleBand);
    if (band < 0 || band >= m_bands->Count())
        return allow;
    TuxTreeListBand *b = m_bands->GetItem(band);
    allow = allow && b->Fixed() == bfNone && !b->DisableDragging();
    if (allow && OnCanBandDragging)
        OnCanBandDragging(*this, b, allow);
    return allow;
}

bool TCustomuxTreeListControl::CanHeaderDragging(int column)
{
    bool allow = TCustomuxTreeList::CanHeaderDragging(column);
    if (column < 0 || column >= GetColumnCount())
        return false;
    TuxTreeListColumn *c = GetColumn(column);
    allow = allow && !c->DisableDragging();
    if (allow && OnCanHeaderDragging)
        OnCanHeaderDragging(*this, c, allow);
    return allow;
}

void TCustomuxTreeListControl::MoveBand(int fromVisible, int toVisible)
{
    if (fromVisible == toVisible)
        return;
    const int from = VisibleToAbsoluteBandIndex(fromVisible), to = VisibleToAbsoluteBandIndex(toVisible);
    if (from < 0 || to < 0 || from >= m_bands->Count() || to >= m_bands->Count())
        return;
    m_bands->GetItem(from)->SetIndex(to);
}

bool TCustomuxTreeListControl::IsBandCustomizingDisabled(int band) const
{
    return band >= 0 && band < m_bands->Count() && m_bands->GetItem(band)->DisableCustomizing();
}

void TCustomuxTreeListControl::HideBand(int band)
{
    if (band < 0 || band >= m_bands->Count())
        return;
    TuxTreeListBand *b = m_bands->GetItem(band);
    b->SetVisible(false);
    if (OnHideBand)
        OnHideBand(*this, b);
}

bool TCustomuxTreeListControl::CanShowBand(int band) const
{
    return band >= 0 && band < m_bands->Count() && !m_bands->GetItem(band)->Visible()
        && !m_bands->GetItem(band)->DisableCustomizing();
}

void TCustomuxTreeListControl::ShowBand(int visiblePosition, int band)
{
    if (band < 0 || band >= m_bands->Count())
        return;
    TuxTreeListBand *b = m_bands->GetItem(band);
    {
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
        b->SetVisible(true);
        visiblePosition = std::max(visiblePosition, 0);
        const int visible = GetVisibleBandCount();
        if (visible > 1) {
            if (visiblePosition >= visible)
                b->SetIndex(m_bands->Count() - 1);
            else
                b->SetIndex(VisibleToAbsoluteBandIndex(visiblePosition));
        }
    }
    if (OnShowBand)
        OnShowBand(*this, b, visiblePosition);
}

void TCustomuxTreeListControl::MoveColumn(int column, int visibleBand, int row, int position)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    TuxTreeListColumn *c = GetColumn(column);
    {
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
        c->SetBandIndex(VisibleToAbsoluteBandIndex(visibleBand));
        c->SetRowIndex(row);
        c->SetColIndex(position);
    }
    if (OnHeaderMoved)
        OnHeaderMoved(*this, c);
}

bool TCustomuxTreeListControl::IsColumnCustomizingDisabled(int column) const
{
    return column >= 0 && column < GetColumnCount() && GetColumn(column)->DisableCustomizing();
}

void TCustomuxTreeListControl::HideColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    TuxTreeListColumn *c = GetColumn(column);
    c->SetVisible(false);
    if (OnHideHeader)
        OnHideHeader(*this, c);
}

bool TCustomuxTreeListControl::IsColumnShown(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    const TuxTreeListColumn *c = GetColumn(column);
    return c->Visible() && c->BandIndex() >= 0 && c->BandIndex() < m_bands->Count()
        && m_bands->GetItem(c->BandIndex())->Visible();
}

bool TCustomuxTreeListControl::IsColumnInCustomizeBox(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    const TuxTreeListColumn *c = GetColumn(column);
    if (c->DisableCustomizing())
        return false;
    if (!c->Visible() || c->BandIndex() < 0)
        return true;
    return ShowHiddenInCustomizeBox && !IsColumnShown(column);
}

void TCustomuxTreeListControl::ShowColumn(int visibleBand, int row, int position, int column)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    TuxTreeListColumn *c = GetColumn(column);
    {
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
        c->SetBandIndex(VisibleToAbsoluteBandIndex(visibleBand));
        c->SetVisible(true);
        c->SetRowIndex(row);
        c->SetColIndex(position);
    }
    if (OnShowHeader)
        OnShowHeader(*this, c, visibleBand, row, position);
}

void TCustomuxTreeListControl::DoBandClick(int visibleBand)
{
    const int band = VisibleToAbsoluteBandIndex(visibleBand);
    if (OnBandClick && band >= 0 && band < m_bands->Count())
        OnBandClick(*this, m_bands->GetItem(band));
}

void TCustomuxTreeListControl::DoBandButtonClick()
{
    if (OnBandButtonClick)
        OnBandButtonClick(this);
}

void TCustomuxTreeListControl::DoHeaderButtonClick()
{
    if (OnHeaderButtonClick)
        OnHeaderButtonClick(this);
}

void TCustomuxTreeListControl::DoChangedColumnsWidth()
{
    if (OnChangedColumnsWidth)
        OnChangedColumnsWidth(this);
}

void TCustomuxTreeListControl::DoBandEdgeDblClick(int visibleBand)
{
    {
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
        for (int r = 0, rows = GetBandRowCount(visibleBand); r < rows; ++r)
            for (int i = 0, n = GetRowColumnCount(visibleBand, r); i < n; ++i) {
                const int column = GetColumnAt(visibleBand, r, i);
                if (column >= 0)
                    FitColumnWidths(GetColumn(column));
            }
    }
    DoChangedColumnsWidth();
}

void TCustomuxTreeListControl::DoColumnEdgeDblClick(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    FitColumnWidths(GetColumn(column));
    DoChangedColumnsWidth();
}

void TCustomuxTreeListControl::FitColumnWidths(TuxTreeListColumn *only)
{
    const QFontMetrics controlFont(Font().toQFont());
    const int margin = controlFont.horizontalAdvance(QLatin1Char('0')) / 2 + 1;
    const QFontMetrics headerFont(HeaderFont().toQFont());
    auto fit = [&](TuxTreeListColumn *column) {
        if (!column->Sizing())
            return;
        const bool tree = IsTreeColumn(column);
        int best = 0;
        // Every node, expanded or not: the children first, then the node.
        std::function<void(TuxTreeListNode *)> visit = [&](TuxTreeListNode *node) {
            for (int i = 0; i < node->GetCount(); ++i)
                visit(node->GetItem(i));
            if (IsGroupNode(node))
                return;
            int w = column->GetBestFitWidth(node);
            if (tree) {
                const int levels = node->GetLevel() + (ShowRoot() && PaintStyle() == TuxTreeListPaintStyle::psStandard ? 1 : 0);
                w += levels * Indent - GetIndentAreaWidth();
                if (GetNodeStateIndex(node) != -1)
                    w += StateImagesSize().width();
                if (GetNodeImageIndex(node) != -1 || GetNodeSelectedIndex(node) != -1)
                    w += ImagesSize().width();
            }
            best = std::max(best, w);
        };
        for (TuxTreeListNode *root : RootNodes())
            visit(root);
        best = std::max(best, headerFont.horizontalAdvance(column->Caption()) + (column->DisableFilter() ? 0 : 15));
        column->SetWidth(best + 2 * margin);
    };
    if (only) {
        fit(only);
        return;
    }
    TUpdateBracket<TCustomuxTreeList> bracket(*this);
    for (TuxTreeListColumn *column : std::vector<TuxTreeListColumn *>(m_columns))
        fit(column);
}

// ---- dragging -----------------------------------------------------------------------

bool TCustomuxTreeListControl::DragOverBand(int band, int newIndex)
{
    bool accept = true;
    if (OnDragOverBand && band >= 0 && band < m_bands->Count())
        OnDragOverBand(*this, m_bands->GetItem(band), newIndex, accept);
    return accept;
}

bool TCustomuxTreeListControl::DoDragOverHeader(int column, const TuxHeaderPosInfo &info)
{
    bool accept = true;
    if (OnDragOverHeader && column >= 0 && column < GetColumnCount())
        OnDragOverHeader(*this, GetColumn(column), info, accept);
    return accept;
}

void TCustomuxTreeListControl::DoDragEndBand(int band, int &newIndex)
{
    if (OnDragEndBand && band >= 0 && band < m_bands->Count())
        OnDragEndBand(*this, m_bands->GetItem(band), newIndex);
}

void TCustomuxTreeListControl::DoDragEndHeader(int column, TuxHeaderPosInfo &info)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    const TPoint point = LastDragPoint();
    TuxTreeListColumn *c = GetColumn(column);
    if (OnDragEndHeader)
        OnDragEndHeader(*this, c, info);
    if (GetVisibleBandCount() != 1)
        return;
    if (OnColumnMoved)
        OnColumnMoved(*this, c->ColIndex(), info.ColIndex);
    if (OnEndDragColumn)
        OnEndDragColumn(*this, point.x, point.y, c, info.ColIndex);
}

void TCustomuxTreeListControl::StartBandDrag(int band, bool fromCustomizeBox)
{
    TCustomuxTreeList::StartBandDrag(band, fromCustomizeBox);
    if (OnStartBandDragging && band >= 0 && band < m_bands->Count())
        OnStartBandDragging(*this, m_bands->GetItem(band));
}

void TCustomuxTreeListControl::StartHeaderDrag(int column, bool fromCustomizeBox)
{
    TCustomuxTreeList::StartHeaderDrag(column, fromCustomizeBox);
    if (OnStartHeaderDragging && column >= 0 && column < GetColumnCount())
        OnStartHeaderDragging(*this, GetColumn(column));
}

QString TCustomuxTreeListControl::GetNodeDragText(TuxTreeListNode *node, int column)
{
    QString text = TCustomuxTreeList::GetNodeDragText(node, column);
    if (OnGetNodeDragText)
        OnGetNodeDragText(*this, node, column >= 0 && column < GetColumnCount() ? GetColumn(column) : nullptr, text);
    return text;
}

// ---- measuring the text lines of a cell ------------------------------------------------

bool TCustomuxTreeListControl::CalcRowLineHeight(TuxTreeListNode *node, int column, const QString &text, int width,
                                                 int textHeight, int maxLineCount, bool inflate, bool grid,
                                                 int &lineCount, int &lineHeight)
{
    TuxTreeListColumn *c = column >= 0 && column < GetColumnCount() ? GetColumn(column) : nullptr;
    bool done = false;
    if (OnCalcRowLineHeight) {
        OnCalcRowLineHeight(*this, node, c, text, width, textHeight, maxLineCount, inflate, grid, lineCount,
                            lineHeight, done);
        if (done)
            return true;
    }
    if (!c)
        return false;
    // The cell as painting describes it, one text line high.
    TuxTreeListCellViewData cell;
    cell.Node = node;
    cell.Column = column;
    cell.CellRect = TRect(0, 0, width, textHeight).Inflated(2, 2);
    cell.Text = text;
    cell.Alignment = GetColumnAlignment(node, column);
    cell.Font.Assign(HasColumnFont(column) ? TFont::fromQFont(GetColumnFont(column)) : Font());
    cell.Brush.SetColor(Color());
    cell.BkColor = HighlightColor();
    cell.TextColor = Font().Color();
    cell.Selected = node && IsNodeSelected(node);

    c->CurrentNode = node;
    struct Forget { TuxTreeListColumn *c; ~Forget() { c->CurrentNode = nullptr; } } forget{c};
    TuxEditViewData *viewData = c->GetViewData();
    c->PrepareViewData(*viewData, cell);
    viewData->ViewBounds = GetCellViewBounds(cell.CellRect);
    TuxEditViewInfo viewInfo;
    c->GetEditorClass().CalcViewInfo(*viewData, false, viewInfo);
    viewData->CalcHeight = true;
    viewData->LineCount = 0;
    struct EndMeasuring { TuxEditViewData *v; ~EndMeasuring() { v->CalcHeight = false; } } endMeasuring{viewData};
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    int height = textHeight;
    if (c->GetEditorClass().DrawContent(canvas, cell.CellRect, false, *viewData)) {
        height = viewData->TextHeight;
        lineCount = viewData->LineCount;
        if (maxLineCount != -1 && lineCount > maxLineCount) {
            lineCount = maxLineCount;
            height = viewData->LineHeight * lineCount;
        }
    } else {
        lineCount = 1;
    }
    lineHeight = height + 3;
    return true;
}
