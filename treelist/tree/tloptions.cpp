// Options and appearance properties of the tree list.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include "platform/widgets/updatebracket.h"

void TCustomuxTreeList::SetOptions(TuxTreeListOptions value)
{
    if (value == m_options)
        return;
    EndEditing();
    TUpdateBracket<TCustomuxTreeList> update(*this);
    if (value.contains(aoRowSelect))
        m_optionsEx = m_optionsEx.without(aoInvertSelect);
    if (value.contains(aoAutoSort) && !m_options.contains(aoAutoSort))
        ClearSorting();
    if (m_optionsEx.contains(aoKeepColumnWidth) && m_options.contains(aoAutoWidth) && !value.contains(aoAutoWidth))
        KeepDisplayWidths();
    m_options = value;
    if (!m_loading) {
        ClearSelection();
        if (m_focusedNode)
            SetNodeSelected(m_focusedNode, true);
        if (!value.contains(aoRowSelect) && d->focusedColumn < 0)
            d->focusedColumn = 0;
    }
}

void TCustomuxTreeList::SetOptionsEx(TuxTreeListOptionsEx value)
{
    if (value == m_optionsEx)
        return;
    EndEditing();
    TUpdateBracket<TCustomuxTreeList> update(*this);
    if (value.contains(aoInvertSelect))
        m_options = m_options.without(aoRowSelect);
    if ((m_optionsEx.contains(aoMultiSort) && !value.contains(aoMultiSort))
        || m_optionsEx.contains(aoAnsiSort) != value.contains(aoAnsiSort))
        ClearSorting();
    const bool autoRowsOn = value.contains(aoAutoHeaderPanelHeight) && !m_optionsEx.contains(aoAutoHeaderPanelHeight);
    m_optionsEx = value;
    if (autoRowsOn)
        CalcAutoHeaderPanelRowCount();
}

void TCustomuxTreeList::SetDefaultRowHeight(int value)
{
    m_defaultRowHeight = value;
    m_defaultRowHeightAssigned = true;
    LayoutChanged();
}

void TCustomuxTreeList::SetFixedBandLineWidth(int value)
{
    m_fixedBandLineWidth = value < 1 ? 1 : value;
    LayoutChanged();
}

void TCustomuxTreeList::SetRowSeparatorLineWidth(int value)
{
    m_rowSeparatorLineWidth = value < 1 ? 1 : value;
    LayoutChanged();
}

void TCustomuxTreeList::SetIndentDesc(int value)
{
    m_indentDesc = value < 0 ? 0 : value;
    LayoutChanged();
}

void TCustomuxTreeList::SetMaxRowLineCount(int value)
{
    m_maxRowLineCount = value < -1 ? -1 : value;
    LayoutChanged();
}

void TCustomuxTreeList::SetPreviewLines(int value)
{
    m_previewLines = value < -1 ? -1 : value;
    LayoutChanged();
}

void TCustomuxTreeList::setLayoutFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    LayoutChanged();
}

void TCustomuxTreeList::SetShowNewItemRow(bool v)
{
    if (m_showNewItemRow == v)
        return;
    if (!v && IsNewItemRowActive())
        SetNewItemRowActive(false);
    m_showNewItemRow = v;
    LayoutChanged();
}

void TCustomuxTreeList::SetPaintStyle(TuxTreeListPaintStyle v)
{
    if (m_paintStyle == v)
        return;
    m_paintStyle = v;
    LayoutChanged();
}

void TCustomuxTreeList::SetLookAndFeel(TuxLookAndFeel v)
{
    if (m_lookAndFeel == v)
        return;
    EndEditing();
    m_lookAndFeel = v;
    applyWindowFrame();
    LayoutChanged();
}

void TCustomuxTreeList::SetBandFont(const TFont &f)
{
    m_bandFont.Assign(f);
    SubFontChanged();
}

void TCustomuxTreeList::SetHeaderFont(const TFont &f)
{
    m_headerFont.Assign(f);
    SubFontChanged();
}

void TCustomuxTreeList::SetPreviewFont(const TFont &f)
{
    m_previewFont.Assign(f);
    SubFontChanged();
}

int TCustomuxTreeList::GetIndicatorKind(TuxTreeListNode *node, bool selected)
{
    const bool focused = node && node == m_focusedNode;
    if (focused && selected && IsMultiSelect())
        return ikFocusedSelected;
    if (focused)
        return ikFocused;
    return selected ? ikSelected : ikNone;
}

bool TCustomuxTreeList::IsOwnColumnsBandChange(int column, int targetBand, int targetColumn) const
{
    const int from = AbsoluteToVisibleBandIndex(GetColumnBandIndex(column));
    const int to = targetColumn >= 0 ? AbsoluteToVisibleBandIndex(GetColumnBandIndex(targetColumn)) : targetBand;
    return from != to && (IsBandOnlyOwnColumns(from) || IsBandOnlyOwnColumns(to));
}
