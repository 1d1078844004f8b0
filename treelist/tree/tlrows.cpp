// Display order, the flat row list, row rectangles, focus moves and text lines.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include "platform/runtime/scopeguard.h"

#include <algorithm>

namespace {

// Pre-order walk over displayed nodes; visit returns false to stop.
template <typename Visit>
void walkDisplayed(const TuxTreeListNodeList &roots, Visit visit)
{
    struct Level { const TuxTreeListNodeList *list; size_t index; };
    std::vector<Level> stack;
    stack.push_back({&roots, 0});
    while (!stack.empty()) {
        Level &top = stack.back();
        if (top.index >= top.list->size()) {
            stack.pop_back();
            continue;
        }
        TuxTreeListNode *node = (*top.list)[top.index++];
        if (!visit(node))
            return;
        if (node->Expanded() && node->Children() && !node->Children()->empty())
            stack.push_back({node->Children(), 0});
    }
}

// The node that follows a node's subtree in display order.
TuxTreeListNode *nodeAfterSubtree(const TuxTreeListNode *node)
{
    for (const TuxTreeListNode *n = node; n; n = n->Parent())
        if (TuxTreeListNode *s = n->GetNextSibling())
            return s;
    return nullptr;
}

// The displayed descendants of an expanded node, in display order.
std::vector<TuxTreeListNode *> displayedDescendants(const TuxTreeListNode *node)
{
    std::vector<TuxTreeListNode *> run;
    if (node->Expanded() && node->Children())
        walkDisplayed(*node->Children(), [&](TuxTreeListNode *n) {
            run.push_back(n);
            return true;
        });
    return run;
}

// The row shown just above a displayed node, from the tree alone.
TuxTreeListNode *rowAbove(const TuxTreeListNode *node)
{
    if (TuxTreeListNode *prev = node->GetPrevSibling()) {
        while (prev->Expanded() && prev->GetLastChild())
            prev = prev->GetLastChild();
        return prev;
    }
    return node->Parent();
}

} // namespace

// ---- display order ------------------------------------------------------------

int TCustomuxTreeList::GetAbsoluteCount()
{
    if (HasFlatList())
        return d->rows.Count();
    int count = 0;
    walkDisplayed(m_roots, [&](TuxTreeListNode *) { ++count; return true; });
    return count;
}

int TCustomuxTreeList::FindFlatIndex(const TuxTreeListNode *node)
{
    return d->rows.IndexOf(node);
}

int TCustomuxTreeList::GetAbsoluteIndex(const TuxTreeListNode *node)
{
    if (!node || m_roots.empty())
        return -1;
    if (HasFlatList())
        return d->rows.IndexOf(node);
    if (!node->IsVisible())
        return -1;
    int index = -1, i = 0;
    walkDisplayed(m_roots, [&](TuxTreeListNode *n) {
        if (n == node) {
            index = i;
            return false;
        }
        ++i;
        return true;
    });
    return index;
}

TuxTreeListNode *TCustomuxTreeList::GetAbsoluteNode(int index)
{
    if (index < 0)
        return nullptr;
    if (HasFlatList())
        return d->rows.At(index);
    TuxTreeListNode *found = nullptr;
    int i = 0;
    walkDisplayed(m_roots, [&](TuxTreeListNode *n) {
        if (i++ == index) {
            found = n;
            return false;
        }
        return true;
    });
    return found;
}

TuxTreeListNode *TCustomuxTreeList::GetNextVisibleNode(const TuxTreeListNode *node)
{
    if (!node)
        return nullptr;
    if (HasFlatList() && d->rows.IndexOf(node) >= 0)
        return d->rows.After(node);
    if (node->Expanded() && node->GetFirstChild())
        return node->GetFirstChild();
    return nodeAfterSubtree(node);
}

int TCustomuxTreeList::GetFocusedAbsoluteIndex()
{
    return m_focusedNode ? GetAbsoluteIndex(m_focusedNode) : 0;
}

int TCustomuxTreeList::GetTopIndex()
{
    return m_topVisibleNode ? GetAbsoluteIndex(m_topVisibleNode) : -1;
}

// ---- flat lists ----------------------------------------------------------------

bool TCustomuxTreeList::HasFlatList()
{
    // A list that no longer matches the tree is not asked until it is rebuilt.
    if (m_destroying || d->rowsStale)
        return false;
    if (d->flatWanted && !d->flatBuilt)
        fillFlatLists();
    return d->flatBuilt && !d->rows.Empty();
}

void TCustomuxTreeList::fillFlatLists()
{
    std::vector<TuxTreeListNode *> all;
    all.reserve(size_t(std::max(d->rows.Count(), int(m_roots.size()))));
    walkDisplayed(m_roots, [&](TuxTreeListNode *n) {
        all.push_back(n);
        return true;
    });
    d->rows.Assign(all);
    d->flatBuilt = true;
}

void TCustomuxTreeList::BuildFlatLists()
{
    if (m_destroying)
        return;
    TuxTreeListNode *node = d->pendingNode;
    bool patched = false;
    if (node && d->flatBuilt && !d->rows.Empty()) {
        if (d->pendingRemoved) {
            // The node's displayed descendants left before it, one by one.
            const int at = d->rows.IndexOf(node);
            if (at >= 0)
                d->rows.Remove(at, 1);
            patched = true;
        } else if (node->IsVisible() && d->rows.IndexOf(node) < 0) {
            TuxTreeListNode *above = rowAbove(node);
            const int at = above ? d->rows.IndexOf(above) : -1;
            if (!above || at >= 0) {
                std::vector<TuxTreeListNode *> run{node};
                const std::vector<TuxTreeListNode *> below = displayedDescendants(node);
                run.insert(run.end(), below.begin(), below.end());
                d->rows.Insert(at + 1, run);
                patched = true;
            }
        } else {
            patched = true;
        }
    }
    if (!patched && !(d->keepRows && !d->rowsStale && d->flatBuilt)) {
        // A full rebuild. At the end of an update bracket or outside one the
        // list is filled now, as the scroll bars count the rows at once
        // anyway; inside a bracket, on its first use.
        d->flatWanted = true;
        d->flatBuilt = false;
        d->rowsStale = false;
        if ((m_updateLock == 0 || d->fillRowsNow) && d->flatLock == 0 && !m_loading)
            fillFlatLists();
    }
    if (d->flatLock == 0 && IsRowAutoHeight())
        ResetRowHeights();
    d->flatValid = true;
}

void TCustomuxTreeList::ExpansionChanged(TuxTreeListNode *node)
{
    if (m_destroying)
        return;
    if (m_updateLock > 0) {
        d->rowsStale = true;
        return;
    }
    const int at = d->flatBuilt ? d->rows.IndexOf(node) : -1;
    if (at < 0) {
        // Not a displayed row of a built list: a hidden node changes no row.
        if (!d->flatBuilt || node->IsVisible())
            BuildFlatLists();
        return;
    }
    if (node->Expanded()) {
        d->rows.Insert(at + 1, displayedDescendants(node));
    } else {
        TuxTreeListNode *after = nodeAfterSubtree(node);
        const int end = after ? d->rows.IndexOf(after) : d->rows.Count();
        if (end < 0) {
            BuildFlatLists();
            return;
        }
        d->rows.Remove(at + 1, end - at - 1);
    }
    if (d->flatLock == 0 && IsRowAutoHeight())
        ResetRowHeights();
    d->flatValid = true;
}

void TCustomuxTreeList::MarkFlatListChanged(TuxTreeListNode *node, bool removed)
{
    d->pendingNode = node;
    d->pendingRemoved = removed;
    const auto done = onScopeExit([this] { d->pendingNode = nullptr; });
    BuildFlatLists();
}

void TCustomuxTreeList::ResetCaches()
{
    InvalidateLayout();
    if (d->flatLock > 0)
        return;
    d->flatValid = false;
    if (!(d->keepRows && !d->rowsStale && d->flatBuilt)) {
        d->flatWanted = false;
        d->flatBuilt = false;
        d->rowsStale = false;
        // Nodes that all leave need not have their marks cleared.
        if (m_clearingAll)
            d->rows.Drop();
        else
            d->rows.Clear();
    }
    d->focusedAbsoluteColumnCache = -1;
    ResetRowHeights();
}

void TCustomuxTreeList::resetRowHeightsOf(TuxTreeListNode *node)
{
    node->CachedRowHeight = 0;
    node->CachedRowLineCount = 0;
    if (const TuxTreeListNodeList *children = node->Children())
        for (TuxTreeListNode *child : *children)
            resetRowHeightsOf(child);
}

void TCustomuxTreeList::ResetRowHeights()
{
    if (m_clearingAll || m_destroying)
        return;
    // Every cached height of an older generation is stale.
    if (++d->rowGeneration == 0)
        for (TuxTreeListNode *node : m_roots)
            resetRowHeightsOf(node);      // the counter went round: no stale value may match again
}

// ---- rectangles -------------------------------------------------------------------

TRect TCustomuxTreeList::GetRowsAreaRect()
{
    TuxTreeListDrawInfo info;
    CalcRectInfo(info);
    TRect r = info.RowsRect;
    if (m_showIndicator)
        r.left = info.IndRect.left;
    return r;
}

TRect TCustomuxTreeList::GetNodeRect(TuxTreeListNode *node)
{
    const TRect none(-1, -1, -1, -1);
    if (!node || !m_topVisibleNode)
        return none;
    const TRect area = GetRowsAreaRect();
    int y = area.top;
    for (TuxTreeListNode *n = m_topVisibleNode; n && y < area.bottom; n = GetNextVisibleNode(n)) {
        const int h = GetRowHeight(n, m_rowLineHeight, false);
        if (n == node)
            return TRect(area.left, y, area.right, y + h);
        y += h;
    }
    return none;
}

TRect TCustomuxTreeList::GetNodeRectToBottom(TuxTreeListNode *node)
{
    TRect r = GetNodeRect(node);
    if (r.top >= 0)
        r.bottom = GetRowsAreaRect().bottom;
    return r;
}

void TCustomuxTreeList::InvalidateNode(TuxTreeListNode *node, bool toBottom)
{
    if (!node || node->Deleting() || m_updateLock > 0 || m_destroying || !node->IsVisible())
        return;
    if (toBottom) {
        UpdateScrollBars();
        FitScrollPositions();
        const TRect r = GetNodeRectToBottom(node);
        if (r.top >= 0)
            InvalidateRect(r);
    } else {
        const TRect r = GetNodeRect(node);
        if (r.top >= 0)
            InvalidateRect(r);
    }
}

// ---- focus moves ----------------------------------------------------------------------

void TCustomuxTreeList::SetFocusedNodeColumn(TuxTreeListNode *node, int column, bool makeVisible)
{
    if (!node)
        return;
    EndEditing();
    d->focusedAbsoluteColumnCache = -1;
    TuxTreeListNode *oldNode = m_focusedNode;
    const int oldColumn = d->focusedColumn;
    if (m_updateLock > 0) {
        m_focusedNode = node;
        d->focusedColumn = column;
        return;
    }
    const auto finish = onScopeExit([&] {
        if (makeVisible)
            MakeNodeVisible(m_focusedNode);
        if (m_focusedNode != oldNode)
            DoChangeNode(oldNode, m_focusedNode);
        if (d->focusedColumn != oldColumn)
            DoChangeColumn(m_focusedNode, d->focusedColumn);
    });
    if (node != oldNode || (!IsRowSelect() && column != d->focusedColumn)) {
        if (node != oldNode || IsRowSelect()) {
            if (!IsRowSelect())
                d->focusedColumn = column;
            const TRect oldRect = GetNodeRect(oldNode);
            m_focusedNode = node;
            if (oldRect.top >= 0)
                InvalidateRect(oldRect);
            InvalidateNode(node, false);
            if (IsNewItemRowActive())
                SetNewItemRowActive(false);
        } else {
            d->focusedColumn = column;
            InvalidateNode(node, false);
        }
    }
}

void TCustomuxTreeList::SetFocusedAbsoluteIndex(int index)
{
    if (m_roots.empty() || index == GetFocusedAbsoluteIndex())
        return;
    const int count = GetAbsoluteCount();
    index = std::clamp(index, 0, std::max(count - 1, 0));
    if (TuxTreeListNode *node = GetAbsoluteNode(index))
        SetFocusedNodeColumn(node, GetFocusedColumn(), true);
}

// ---- text lines ----------------------------------------------------------------------

QString TCustomuxTreeList::GetHeaderLineText()
{
    QStringList parts;
    for (int i = 0, n = GetVisibleColumnCount(); i < n; ++i)
        parts << GetHeaderCaption(GetVisibleColumn(i));
    return parts.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
}

QString TCustomuxTreeList::GetNodeLineText(TuxTreeListNode *node)
{
    if (IsGroupNode(node))
        return node->GetString(0);
    QStringList parts;
    for (int i = 0, n = GetVisibleColumnCount(); i < n; ++i)
        parts << node->GetString(GetVisibleColumn(i));
    return parts.join(QLatin1Char('\t'));
}
