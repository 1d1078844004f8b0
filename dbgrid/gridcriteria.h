#pragma once
// The grid's criteria: leaves bound to the grid's columns by the columns'
// names. A leaf reads a node's value through its column and writes the
// column's field name into filter texts.
#include "dbgrid/criteria.h"

class TCustomuxDBTreeListControl;
class TuxDBTreeListColumn;
class TuxTreeListNode;

// The value of a node's cell that filters compare: the lookup key for lookup
// columns, the node's value otherwise (Null for none).
Variant FilterCellValue(TuxDBTreeListColumn *column, TuxTreeListNode *node);

// A node as the criteria read it.
class TuxDBGridCriteriaRow : public TuxCriteriaRow
{
public:
    explicit TuxDBGridCriteriaRow(TuxTreeListNode *node) : Node(node) {}
    TuxTreeListNode *Node;
};

class TuxDBGridCriteriaItem : public TuxCriteriaItem
{
public:
    using TuxCriteriaItem::TuxCriteriaItem;
    // The column of the leaf; none until bound, and when it no longer exists.
    TuxDBTreeListColumn *Column = nullptr;

    QString GetCaption() const override;
    Variant GetValue(const TuxCriteriaRow &row) const override;
    // The field's origin when set, else its name (a lookup field: its key
    // field), in brackets when it is no plain identifier; empty without one.
    QString GetFilterName() const override;
    // A lookup field over several key fields compares each key field with
    // its part of the key: (A = 1 AND B = 'x').
    QString GetFilterCondition() const override;
};

class TuxDBGridCriteria : public TuxCriteria
{
public:
    explicit TuxDBGridCriteria(TCustomuxDBTreeListControl *grid) : m_grid(grid) {}

    // String values are compared upper-cased when set.
    bool CaseInsensitive = false;

    TuxCriteriaItem *CreateItem(TuxCriteriaItemList *parent) const override;
    Variant PrepareValue(const Variant &value) const override;
    // Binds every leaf to the grid's column of its name; the conditions of a
    // column that was bound and is gone are removed.
    void BindItems() override;

    // A leaf for the column under list (the root when none).
    TuxDBGridCriteriaItem *AddColumnCondition(TuxCriteriaItemList *list, TuxDBTreeListColumn *column, bool isNot,
                                              const QString &displayValue, const Variant &value, int op);
    bool EvaluateNode(TuxTreeListNode *node) const { return Evaluate(TuxDBGridCriteriaRow(node)); }
    TuxDBGridCriteriaItem *FindColumnItem(TuxDBTreeListColumn *column) const;
    void RemoveColumnItems(TuxDBTreeListColumn *column);
    // Anything but no leaf or a single "=" directly under the root.
    bool HasCustomFilter(TuxDBTreeListColumn *column) const;
    // Runs the custom filter dialog on this criteria; true when confirmed.
    bool ShowCustomFilterDialog(TuxDBTreeListColumn *column);

private:
    TCustomuxDBTreeListControl *m_grid;
};
