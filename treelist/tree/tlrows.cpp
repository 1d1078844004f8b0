// Display order, the flat row list, row rectangles, focus moves and text lines.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include <algorithm>

namespace {

using FlatEntry = std::pair<const TuxTreeListNode *, int>;

struct FlatEntryLess
{
    bool operator()(const FlatEntry &a, const TuxTreeListNode *b) const { return std::less<const TuxTreeListNode *>()(a.first, b); }
    bool operator()(const FlatEntry &a, const FlatEntry &b) const { return std::less<const TuxTreeListNode *>()(a.first, b.first); }
};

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

} // namespace

// ---- display order ------------------------------------------------------------

int TCustomuxTreeList::GetAbsoluteCount()
{
    if (HasFlatList())
        return int(d->flatIndex.size());
    int count = 0;
    walkDisplayed(m_roots, [&](TuxTreeListNode *) { ++count; return true; });
    return count;
}

int TCustomuxTreeList::FindFlatIndex(const TuxTreeListNode *node)
{
    auto it = std::lower_bound(d->flatIndex.begin(), d->flatIndex.end(), node, FlatEntryLess());
    if (it == d->flatIndex.end() || it->first != node)
        return -1;
    return int(it - d->flatIndex.begin());
}

int TCustomuxTreeList::GetAbsoluteIndex(const TuxTreeListNode *node)
{
    if (!node || m_roots.empty())
        return -1;
    if (HasFlatList()) {
        const int p = FindFlatIndex(node);
        return p < 0 ? -1 : d->flatIndex[size_t(p)].second;
    }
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
        return index < int(d->flatDisplay.size()) ? d->flatDisplay[size_t(index)] : nullptr;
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
    if (HasFlatList()) {
        const int p = FindFlatIndex(node);
        if (p >= 0) {
            const size_t next = size_t(d->flatIndex[size_t(p)].second) + 1;
            return next < d->flatDisplay.size() ? d->flatDisplay[next] : nullptr;
        }
    }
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
    if (m_destroying)
        return false;
    if (d->flatWanted && !d->flatBuilt)
        fillFlatLists();
    return d->flatBuilt && !d->flatIndex.empty();
}

void TCustomuxTreeList::fillFlatLists()
{
    // The last size is a good guess for the new one.
    const size_t expected = std::max(d->flatDisplay.size(), m_roots.size());
    d->flatDisplay.clear();
    d->flatIndex.clear();
    d->flatDisplay.reserve(expected);
    d->flatIndex.reserve(expected);
    walkDisplayed(m_roots, [&](TuxTreeListNode *n) {
        d->flatIndex.emplace_back(n, int(d->flatDisplay.size()));
        d->flatDisplay.push_back(n);
        return true;
    });
    // Pooled nodes are mostly allocated in tree order, so the index is often
    // sorted already.
    if (!std::is_sorted(d->flatIndex.begin(), d->flatIndex.end(), FlatEntryLess()))
        std::sort(d->flatIndex.begin(), d->flatIndex.end(), FlatEntryLess());
    d->flatBuilt = true;
}

void TCustomuxTreeList::BuildFlatLists()
{
    if (m_destroying)
        return;
    if (d->pendingNode && d->flatBuilt && !d->flatIndex.empty()) {
        TuxTreeListNode *node = d->pendingNode;
        if (d->pendingRemoved) {
            const int p = FindFlatIndex(node);
            if (p >= 0) {
                const int at = d->flatIndex[size_t(p)].second;
                for (FlatEntry &e : d->flatIndex)
                    if (e.second > at)
                        --e.second;
                d->flatIndex.erase(d->flatIndex.begin() + p);
                d->flatDisplay.erase(d->flatDisplay.begin() + at);
            }
        } else if (node->IsVisible() && FindFlatIndex(node) < 0) {
            int at = int(d->flatDisplay.size());
            if (TuxTreeListNode *after = nodeAfterSubtree(node)) {
                const int p = FindFlatIndex(after);
                if (p >= 0)
                    at = d->flatIndex[size_t(p)].second;
            }
            for (FlatEntry &e : d->flatIndex)
                if (e.second >= at)
                    ++e.second;
            auto it = std::lower_bound(d->flatIndex.begin(), d->flatIndex.end(), node, FlatEntryLess());
            d->flatIndex.insert(it, FlatEntry(node, at));
            d->flatDisplay.insert(d->flatDisplay.begin() + at, node);
        }
    } else {
        // A full rebuild; the lists are filled on their first use.
        d->flatWanted = true;
        d->flatBuilt = false;
    }
    if (d->flatLock == 0 && IsRowAutoHeight())
        ResetRowHeights();
    d->flatValid = true;
}

void TCustomuxTreeList::MarkFlatListChanged(TuxTreeListNode *node, bool removed)
{
    d->pendingNode = node;
    d->pendingRemoved = removed;
    try {
        BuildFlatLists();
    } catch (...) {
        d->pendingNode = nullptr;
        throw;
    }
    d->pendingNode = nullptr;
}

void TCustomuxTreeList::ResetCaches()
{
    InvalidateLayout();
    if (d->flatLock > 0)
        return;
    d->flatValid = false;
    d->flatWanted = false;
    d->flatBuilt = false;
    d->flatDisplay.clear();
    d->flatIndex.clear();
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
    for (TuxTreeListNode *node : m_roots)
        resetRowHeightsOf(node);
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
    auto finish = [&] {
        if (makeVisible)
            MakeNodeVisible(m_focusedNode);
        if (m_focusedNode != oldNode)
            DoChangeNode(oldNode, m_focusedNode);
        if (d->focusedColumn != oldColumn)
            DoChangeColumn(m_focusedNode, d->focusedColumn);
    };
    try {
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
    } catch (...) {
        finish();
        throw;
    }
    finish();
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
