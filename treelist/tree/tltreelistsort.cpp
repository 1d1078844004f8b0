// Sorting of the stand-alone tree list by its node texts: the sort column,
// clearing the other marks when a column is sorted, and the re-sort after
// changes with aoAutoSortRefresh; an edited value also measures its row anew.
#include "treelist/tree/tltreelist.h"

#include "platform/widgets/updatebracket.h"

TuxTreeListColumn *TuxTreeList::GetSortColumn()
{
    if (IsMultiSort() && GetSortedColumnCount() > 0)
        return GetSortedColumn(0);
    for (int i = 0, n = GetColumnCount(); i < n; ++i) {
        TuxTreeListColumn *column = GetColumn(i);
        if (column->Sorted() == csNone)
            continue;
        if (IsMultiSort())
            AddSortedColumn(column);
        return column;
    }
    return nullptr;
}

void TuxTreeList::SortingChanged()
{
    if (!IsAutoSort())
        return;
    TUpdateBracket<TCustomuxTreeList> bracket(*this);
    TuxTreeListColumn *column = GetSortColumn();
    if (column && column->Sorted() != csNone)
        SortNodes(-1, column->GetIndex(), column->Sorted() == csDown);
}

void TuxTreeList::BeforeColumnSort(TuxTreeListColumn *column)
{
    TCustomuxTreeListControl::BeforeColumnSort(column);
    if (!IsAutoSort() || (HeaderClickMultiSort && IsMultiSort()) || IsSortingLocked())
        return;
    ClearSorting();
}

void TuxTreeList::ClearSorting()
{
    TCustomuxTreeListControl::ClearSorting();
    // Directly: clearing is part of setting another column's mark.
    for (int i = 0, n = GetColumnCount(); i < n; ++i)
        GetColumn(i)->m_sorted = csNone;
}

void TuxTreeList::ColumnSortChanged(TuxTreeListColumn *column)
{
    if (IsMultiSort())
        GetSortColumn();
    TCustomuxTreeListControl::ColumnSortChanged(column);
    if (column && IsAutoSort() && !IsSortingLocked())
        SortNodes(-1, column->GetIndex(), column->Sorted() == csDown);
}

void TuxTreeList::RequestResort()
{
    if (IsClearingAll() || IsDestroying() || !IsAutoSortRefresh())
        return;
    if (UpdateLock() > 0) {
        m_resortPending = true;
        return;
    }
    SortingChanged();
}

void TuxTreeList::NodeAdded(TuxTreeListNode *node)
{
    TCustomuxTreeListControl::NodeAdded(node);
    RequestResort();
}

void TuxTreeList::SetNodeString(TuxTreeListNode *node, int column, const QString &value)
{
    TCustomuxTreeListControl::SetNodeString(node, column, value);
    RequestResort();
}

void TuxTreeList::AfterNodesChanged()
{
    TCustomuxTreeListControl::AfterNodesChanged();
    const bool pending = m_resortPending;
    m_resortPending = false;
    if (pending && IsAutoSortRefresh() && !IsDestroying())
        SortingChanged();
}

void TuxTreeList::StoreEditValue(TuxTreeListNode *node, int visibleColumn, TuxInplaceEdit *editor, Variant &value)
{
    TCustomuxTreeListControl::StoreEditValue(node, visibleColumn, editor, value);
    // The row's height may follow the new text.
    if (node && ((IsRowAutoHeight() && MaxRowLineCount() != 0) || (IsPreview() && IsAutoCalcPreviewLines()))) {
        node->CachedRowHeight = 0;
        node->CachedRowLineCount = 0;
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
    }
    if (IsAutoSortRefresh() && !IsDestroying() && UpdateLock() == 0 && node) {
        SortingChanged();
        node->MakeVisible();
    }
}
