#pragma once
// A tree list with a selection of its own for the tests of keys, mouse and
// the selection protocol: the selected nodes in a set, repaint areas recorded.
#include "treelist/tree/tlcontrol.h"

#include <set>
#include <vector>

class SelectTree : public TCustomuxTreeListControl
{
public:
    std::set<const TuxTreeListNode *> selected;
    std::vector<TRect> painted;     // the clip box of every paint
    int countChanges = 0;

    SelectTree() { OnSelectedCountChange = [this](TCustomuxTreeList &) { ++countChanges; }; }

    bool IsNodeSelected(const TuxTreeListNode *node) const override { return selected.count(node) != 0; }
    void SetNodeSelected(TuxTreeListNode *node, bool value) override
    {
        if (!IsMultiSelect() || !node)
            return;
        if (value && !selected.count(node) && CanNodeSelected(node))
            selected.insert(node);
        else if (!value)
            selected.erase(node);
        TCustomuxTreeListControl::SetNodeSelected(node, value);
    }
    void ClearSelection() override
    {
        if (selected.empty())
            return;
        selected.clear();
        TCustomuxTreeListControl::ClearSelection();
    }
    int GetSelectedCount() const override { return int(selected.size()); }
    TuxTreeListNode *GetSelectedItem(int index) const override
    {
        if (index < 0 || index >= int(selected.size()))
            return nullptr;
        return const_cast<TuxTreeListNode *>(*std::next(selected.begin(), index));
    }
    void NodeDeleted(TuxTreeListNode *node, TuxTreeListNode *prev, TuxTreeListNode *next, bool wasLast,
                     bool wasDisplayed) override
    {
        selected.erase(node);
        TCustomuxTreeListControl::NodeDeleted(node, prev, next, wasLast, wasDisplayed);
    }

protected:
    void Paint() override
    {
        if (Canvas())
            painted.push_back(Canvas()->ClipRect());
        TCustomuxTreeListControl::Paint();
    }
};
