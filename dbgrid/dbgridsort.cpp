// Sorting: only what is held as nodes (load-all mode); each group level by
// its group column, the record level by the first sorted ungrouped column.
#include "dbgrid/dbgrid.h"
#include "dbgrid/gridparts.h"

namespace {

using gridparts::gridNode;

} // namespace

void TCustomuxDBGrid::SortingChanged()
{
    if (!IsLoadAllMode() || GetCount() == 0)
        return;
    auto *column = dynamic_cast<TuxDBTreeListColumn *>(GetFirstSortedColumn());
    if (!column || column->Sorted() == csNone)
        return;
    BeginUpdate();
    struct End { TCustomuxDBGrid *g; ~End() { g->EndUpdate(); } } end{this};
    SortNodes(GetGroupColumnCount(), column->GetIndex(), column->Sorted() == csDown);
}

void TCustomuxDBGrid::SortNodes(int level, int column, bool descending)
{
    TCustomuxDBTreeListControl::SortNodes(level, column, descending);
    // Group nodes stand for their first record.
    std::function<void(TuxTreeListNode *)> walk = [&](TuxTreeListNode *n) {
        if (!n->HasChildren())
            return;
        for (int i = 0; i < n->GetCount(); ++i)
            walk(n->GetItem(i));
        gridNode(n)->KeyValue = gridNode(n->GetFirstChild())->KeyValue;
        gridNode(n)->RecordIndex = gridNode(n->GetFirstChild())->RecordIndex;
    };
    for (TuxTreeListNode *r : RootNodes())
        walk(r);
}

void TCustomuxDBGrid::ClearUngroupedSorting()
{
    if (!IsBufferMode() && !IsPartialLoadMode())
        return;
    BeginSorting();
    m_sortLockedByGroup = true;
    for (int i = 0; i < GetColumnCount(); ++i)
        if (TuxDBTreeListColumn *c = DBColumn(i); c && c->GroupIndex() < 0 && c->Sorted() != csNone)
            c->SetSorted(csNone);
    EndSorting();
    m_sortLockedByGroup = false;
}

Variant TCustomuxDBGrid::GetSortValue(TuxTreeListNode *node, int column)
{
    TuxDBTreeListColumn *c = DBColumn(column);
    if (c && c->GroupIndex() >= 0 && IsGroupNode(node)) {
        if (c->SortBySummary())
            return Variant(gridNode(node)->SummaryValue());
        const Variant v = gridNode(node)->GroupValue();
        if (v.type() == VarType::String && IsCaseInsensitive())
            return Variant(v.toString().toUpper());
        return v;
    }
    if (auto *n = dynamic_cast<TuxDBTreeListControlNode *>(node)) {
        const TNodeVariantData d = n->GetVariantData(column);
        if ((d.AssignedValues & nvdValue) && d.Value.type() != VarType::String)
            return d.Value;
    }
    const QString text = TCustomuxDBTreeListControl::GetNodeString(node, column);
    return Variant(IsCaseInsensitive() ? text.toUpper() : text);
}

void TCustomuxDBGrid::BeforeColumnSort(TuxTreeListColumn *column)
{
    TCustomuxDBTreeListControl::BeforeColumnSort(column);
    // The tree list sets the new order after this and then lays out: the
    // nodes are sorted when the layout is done (AfterLayoutChanged).
    m_pendingSortColumn = column;
}

void TCustomuxDBGrid::ColumnSortApplied(TuxTreeListColumn *column)
{
    auto *c = dynamic_cast<TuxDBTreeListColumn *>(column);
    if (!c || IsLoading() || c->Sorted() == csNone || m_sortLockedByGroup)
        return;
    if (c->GroupIndex() < 0)
        for (TuxDBTreeListColumn *g : m_groupColumns)
            if (g->FieldName().compare(c->FieldName(), Qt::CaseInsensitive) == 0)
                return;
    if (IsMultiSortAllowed())
        GetFirstSortedColumn();
    if (c->GroupIndex() >= 0)
        RemoveSortedColumn(c);
    if (!IsAutoSortAllowed() || IsSortingLocked())
        return;
    BeginUpdate();
    struct End { TCustomuxDBGrid *g; ~End() { g->EndUpdate(); } } end{this};
    SortNodes(c->GroupIndex() >= 0 ? c->GroupIndex() : GetGroupColumnCount(), c->GetIndex(), c->Sorted() == csDown);
}

void TCustomuxDBGrid::DoColumnClick(int column)
{
    // In the grid modes the records come in the dataset's order.
    if (!IsAutoSortAllowed()) {
        TuxTreeListColumn *c = column >= 0 && column < GetColumnCount() ? GetColumn(column) : nullptr;
        if (OnColumnClick)
            OnColumnClick(*this, c);
        return;
    }
    TCustomuxDBTreeListControl::DoColumnClick(column);
}
