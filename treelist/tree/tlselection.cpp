// The selection protocol of the tree list: the questions and brackets that
// the descendants with real selection storage fill in, range selection,
// repainting the selection and copying it as text.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include "treelist/tree/tlsort.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

bool TCustomuxTreeList::CanNodeSelected(TuxTreeListNode *node)
{
    bool allow = true;
    if (OnCanNodeSelected)
        OnCanNodeSelected(*this, node, allow);
    if (allow && !IsExtMultiSelect())
        if (TuxTreeListNode *start = GetSelectionStartNode())
            allow = node && node->Parent() == start->Parent();
    return allow;
}

void TCustomuxTreeList::ClearSelection()
{
    d->rangeExtending = false;
    DoSelectedCountChange();
}

int TCustomuxTreeList::CompareWithSelectionAnchor(TuxTreeListNode *node)
{
    const int a = GetAbsoluteIndex(node), b = GetAbsoluteIndex(m_selectionAnchor);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void TCustomuxTreeList::DeleteSelection()
{
    d->rangeExtending = false;
}

void TCustomuxTreeList::DoSelectedCountChange()
{
    if (m_destroying || d->selectionUpdate > 0)
        return;
    if (OnSelectedCountChange)
        OnSelectedCountChange(*this);
}

void TCustomuxTreeList::SetNodeSelected(TuxTreeListNode *, bool)
{
    DoSelectedCountChange();
}

void TCustomuxTreeList::InvalidateSelection()
{
    if (m_updateLock > 0 || m_destroying)
        return;
    const int count = GetSelectedCount();
    if (count > 10) {
        update();
        return;
    }
    InvalidateNode(m_focusedNode, false);
    for (int i = 0; i < count; ++i)
        InvalidateNode(GetSelectedItem(i), false);
}

bool TCustomuxTreeList::GetAbsoluteRange(const TuxTreeListNode *node1, const TuxTreeListNode *node2, int &first,
                                         int &last)
{
    first = GetAbsoluteIndex(node1);
    last = GetAbsoluteIndex(node2);
    if (first < 0 || last < 0)
        return false;
    if (first > last)
        std::swap(first, last);
    return true;
}

void TCustomuxTreeList::SelectNodes(TuxTreeListNode *node1, TuxTreeListNode *node2)
{
    if (!node1 || !node2)
        return;
    TSelectionUpdateScope update(*this);
    int a = 0, b = 0;
    if (!GetAbsoluteRange(node1, node2, a, b))
        return;
    try {
        TuxTreeListNode *node = GetAbsoluteNode(a);
        for (int i = a; i <= b && node; ++i, node = GetNextVisibleNode(node))
            SetNodeSelected(node, true);
    } catch (...) {
        // A node that refuses to be selected ends the range quietly.
    }
}

TuxTreeListNode *TCustomuxTreeList::GetSelectionStartNode() const
{
    if (GetSelectedCount() > 0)
        return GetSelectedItem(0);
    return m_selectionStartNode;
}

void TCustomuxTreeList::BeginSelectionUpdate()
{
    if (d->selectionUpdate++ == 0)
        d->selectionCountAtStart = GetSelectedCount();
}

void TCustomuxTreeList::EndSelectionUpdate()
{
    if (d->selectionUpdate == 0)
        return;
    if (--d->selectionUpdate == 0 && GetSelectedCount() != d->selectionCountAtStart)
        DoSelectedCountChange();
}

bool TCustomuxTreeList::IsRangeExtending() const
{
    return d->rangeExtending;
}

void TCustomuxTreeList::SetRangeExtending(bool value)
{
    d->rangeExtending = value;
}

void TCustomuxTreeList::SaveAllToStrings(TStringList &strings)
{
    strings.Add(GetHeaderLineText());
    for (TuxTreeListNode *node = GetFirstNode(); node; node = GetNextVisibleNode(node))
        strings.Add(GetNodeLineText(node));
}

void TCustomuxTreeList::SaveSelectedToStrings(TStringList &strings)
{
    strings.Add(GetHeaderLineText());
    if (IsMultiSelect()) {
        std::vector<TuxTreeListNode *> nodes;
        for (int i = 0, n = GetSelectedCount(); i < n; ++i)
            if (TuxTreeListNode *node = GetSelectedItem(i))
                nodes.push_back(node);
        std::sort(nodes.begin(), nodes.end(),
                  [](const TuxTreeListNode *x, const TuxTreeListNode *y) { return CompareNodesByPosition(x, y) < 0; });
        for (TuxTreeListNode *node : nodes)
            strings.Add(GetNodeLineText(node));
    } else if (m_focusedNode) {
        strings.Add(GetNodeLineText(m_focusedNode));
    }
}

void TCustomuxTreeList::CopySelectedToClipboard()
{
    TStringList strings;
    SaveSelectedToStrings(strings);
    QStringList lines = strings.toQStringList();
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}
