#include "treelist/tree/tlnode.h"

#include "treelist/tree/tlimpl.h"

#include "platform/runtime/blockpool.h"
#include "platform/runtime/scopeguard.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// ---------------------------------------------------------------------------
// Node pool. Nodes are allocated and freed on the GUI thread only, from a
// pool of blocks by size (platform/runtime/blockpool.h): a million nodes cost
// a few dozen chunks, mapped a huge page at a time.
// Under AddressSanitizer every node is a heap allocation of its own: a node
// used after its deletion is then reported instead of hidden in the pool.
#if defined(__SANITIZE_ADDRESS__)
#define QV_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_NODE_POOL 0
#endif
#endif
#ifndef QV_NODE_POOL
#define QV_NODE_POOL 1
#endif

namespace {

// Sizes up to 256 bytes are pooled. The pool lives as long as the program:
// nodes of objects destroyed at its end still go back to it.
TBlockPool &nodePool()
{
    static TBlockPool *pool = new TBlockPool(QV_NODE_POOL ? 256 : 0);
    return *pool;
}

} // namespace

void *TuxTreeListNode::operator new(size_t size)
{
    return nodePool().allocate(size);
}

void TuxTreeListNode::operator delete(void *p, size_t size)
{
    if (p)
        nodePool().release(p, size);
}

// ---------------------------------------------------------------------------

TuxTreeListNode::TuxTreeListNode(TCustomuxTreeList *owner)
    : m_owner(owner)
{
    if (!owner)
        throw EInvaliduxTreeListOperation(TreeListTexts::InvalidOwner());
}

TuxTreeListNode::~TuxTreeListNode()
{
    Unlink();
}

void TuxTreeListNode::Unlink()
{
    if (m_unlinked)
        return;
    TCustomuxTreeList *owner = m_owner;
    m_unlinked = true;
    m_deleting = true;
    const bool clearingAll = owner->m_clearingAll;

    if (m_children)
        freeDescendants(clearingAll);

    TuxTreeListNode *prevSiblingOrParent = nullptr;
    TuxTreeListNode *nextVisible = nullptr;
    bool wasLast = false;
    bool displayed = false;
    if (!clearingAll) {
        prevSiblingOrParent = GetPrevSiblingOrParent();
        nextVisible = owner->GetNextVisibleNode(this);
        wasLast = IsLast();
        displayed = IsVisible();
    }

    // Unlink.
    if (m_parent)
        m_parent->childLeft(this);
    else if (!clearingAll)
        owner->rootLeft(this);
    m_parent = nullptr;
    delete m_children;
    m_children = nullptr;
    // Out of the row list now, whatever the update state: a list kept stale
    // inside an update bracket is cleared or refilled later, and both write
    // into every node it still holds.
    owner->d->rows.Forget(this);

    owner->NodeDeleted(this, prevSiblingOrParent, nextVisible, wasLast, displayed);
}

void TuxTreeListNode::freeDescendants(bool clearingAll)
{
    // Children before their parent, the first child's subtree first, as a
    // recursive walk would free them, but without recursion: a chain of
    // single children (a node file may hold one) can be deeper than the stack.
    // A node whose subtree goes is marked deleting before its subtree, as its
    // own deletion would have marked it; once its subtree is gone it is a
    // leaf, and deleting it frees nothing more.
    if (clearingAll) {
        // Every node goes: each list is taken from its node at once, so no
        // node looks for itself among its siblings when it leaves.
        struct Level
        {
            TuxTreeListNode *node;
            TuxTreeListNodeList *list;
            size_t next;
        };
        std::vector<Level> stack;
        stack.push_back({this, m_children, 0});
        m_children = nullptr;
        while (!stack.empty()) {
            Level &top = stack.back();
            if (top.next < top.list->size()) {
                TuxTreeListNode *child = (*top.list)[top.next++];
                if (child->m_children) {
                    child->m_deleting = true;
                    TuxTreeListNodeList *list = child->m_children;
                    child->m_children = nullptr;
                    stack.push_back({child, list, 0});     // top is invalid from here
                } else {
                    delete child;
                }
                continue;
            }
            TuxTreeListNode *done = top.node;
            delete top.list;
            stack.pop_back();
            if (done != this)
                delete done;
        }
        return;
    }
    TuxTreeListNode *node = this;
    while (true) {
        if (node->m_children && !node->m_children->empty()) {
            node = node->m_children->front();
            node->m_deleting = true;
            continue;
        }
        if (node == this)
            return;
        TuxTreeListNode *parent = node->m_parent;
        delete node;
        node = parent;
    }
}

TuxTreeListNodeList &TuxTreeListNode::ensureChildren()
{
    if (!m_children)
        m_children = new TuxTreeListNodeList();
    return *m_children;
}

void TuxTreeListNode::loseLastChild()
{
    delete m_children;
    m_children = nullptr;
    m_hasChildren = m_owner->NodeHasChildren(this);
    m_expanded = false;
}

void TuxTreeListNode::childLeft(TuxTreeListNode *child)
{
    if (!m_children)
        return;
    // From the end: children mostly leave the end of the list.
    auto it = std::find(m_children->rbegin(), m_children->rend(), child);
    if (it != m_children->rend())
        m_children->erase(std::next(it).base());
    if (m_children->empty())
        loseLastChild();
}

const TuxTreeListNodeList &TuxTreeListNode::siblings() const
{
    static const TuxTreeListNodeList none;
    if (m_parent)
        return m_parent->m_children ? *m_parent->m_children : none;
    return m_owner->m_roots;
}

// ---- creation --------------------------------------------------------------

TuxTreeListNode *TuxTreeListNode::AddChild()
{
    return InsertChild(nullptr);
}

TuxTreeListNode *TuxTreeListNode::InsertChild(TuxTreeListNode *before)
{
    TuxTreeListNode *node = m_owner->CreateNode();
    TuxTreeListNodeList &list = ensureChildren();
    auto it = before ? std::find(list.begin(), list.end(), before) : list.end();
    list.insert(it, node);
    node->m_parent = this;
    if (!m_hasChildren) {
        m_hasChildren = true;
        m_owner->InvalidateNode(this, false);
    }
    m_owner->NodeAdded(node);
    return node;
}

void TuxTreeListNode::DeleteChildren()
{
    while (m_children && !m_children->empty())
        delete m_children->front();
}

// ---- structure ---------------------------------------------------------------

TuxTreeListNode *TuxTreeListNode::GetItem(int index) const
{
    if (!m_children || index < 0 || index >= int(m_children->size()))
        return nullptr;
    return (*m_children)[size_t(index)];
}

TuxTreeListNode *TuxTreeListNode::GetFirstChild() const
{
    return m_children && !m_children->empty() ? m_children->front() : nullptr;
}

TuxTreeListNode *TuxTreeListNode::GetLastChild() const
{
    return m_children && !m_children->empty() ? m_children->back() : nullptr;
}

int TuxTreeListNode::IndexOf(const TuxTreeListNode *node) const
{
    if (!m_children)
        return -1;
    auto it = std::find(m_children->begin(), m_children->end(), node);
    return it == m_children->end() ? -1 : int(it - m_children->begin());
}

int TuxTreeListNode::GetIndex() const
{
    const TuxTreeListNodeList &list = siblings();
    // A node just appended is asked most: the last place is looked at first,
    // so that appending a long run of nodes does not search the list each time.
    if (!list.empty() && list.back() == this)
        return int(list.size()) - 1;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

int TuxTreeListNode::GetLevel() const
{
    int level = 0;
    for (const TuxTreeListNode *p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

bool TuxTreeListNode::IsLast() const
{
    const TuxTreeListNodeList &list = siblings();
    return !list.empty() && list.back() == this;
}

bool TuxTreeListNode::HasAsParent(const TuxTreeListNode *node) const
{
    if (!node)
        return false;
    for (const TuxTreeListNode *p = m_parent; p; p = p->m_parent)
        if (p == node)
            return true;
    return false;
}

bool TuxTreeListNode::IsVisible() const
{
    for (const TuxTreeListNode *p = m_parent; p; p = p->m_parent)
        if (!p->m_expanded)
            return false;
    return true;
}

int TuxTreeListNode::GetAbsoluteIndex() const
{
    return m_owner->GetAbsoluteIndex(this);
}

// ---- navigation --------------------------------------------------------------

TuxTreeListNode *TuxTreeListNode::GetNextSibling() const
{
    const int index = GetIndex();
    const TuxTreeListNodeList &list = siblings();
    return index >= 0 && size_t(index) + 1 < list.size() ? list[size_t(index) + 1] : nullptr;
}

TuxTreeListNode *TuxTreeListNode::GetPrevSibling() const
{
    const int index = GetIndex();
    return index > 0 ? siblings()[size_t(index) - 1] : nullptr;
}

TuxTreeListNode *TuxTreeListNode::GetNext() const
{
    if (TuxTreeListNode *child = GetFirstChild())
        return child;
    for (const TuxTreeListNode *n = this; n; n = n->m_parent)
        if (TuxTreeListNode *s = n->GetNextSibling())
            return s;
    return nullptr;
}

TuxTreeListNode *TuxTreeListNode::GetPrev() const
{
    TuxTreeListNode *prev = GetPrevSibling();
    if (!prev)
        return m_parent;
    while (TuxTreeListNode *last = prev->GetLastChild())
        prev = last;
    return prev;
}

TuxTreeListNode *TuxTreeListNode::GetNextVisible() const
{
    return m_owner->GetNextVisibleNode(this);
}

TuxTreeListNode *TuxTreeListNode::GetPrevVisible() const
{
    if (m_owner->HasFlatList()) {
        const int index = m_owner->GetAbsoluteIndex(this);
        return index > 0 ? m_owner->GetAbsoluteNode(index - 1) : nullptr;
    }
    if (TuxTreeListNode *prev = GetPrevSibling())
        return prev->GetLastVisibleDescendant();
    return m_parent;
}

TuxTreeListNode *TuxTreeListNode::GetLastVisibleDescendant() const
{
    const TuxTreeListNode *n = this;
    while (n->m_expanded && n->GetLastChild())
        n = n->GetLastChild();
    return const_cast<TuxTreeListNode *>(n);
}

TuxTreeListNode *TuxTreeListNode::GetPrevSiblingOrParent() const
{
    if (TuxTreeListNode *prev = GetPrevSibling())
        return prev;
    return m_parent;
}

// ---- state -------------------------------------------------------------------

void TuxTreeListNode::SetExpanded(bool value)
{
    if (!m_hasChildren || m_expanded == value)
        return;
    TCustomuxTreeList *owner = m_owner;
    bool allow = true;
    if (value)
        owner->DoExpanding(this, allow);
    else
        owner->DoCollapsing(this, allow);
    if (!allow)
        return;
    if (!value) {
        if (owner->TopVisibleNode() && owner->TopVisibleNode()->HasAsParent(this))
            owner->ChangeTopVisibleNode(this);
        if (owner->FocusedNode() && owner->FocusedNode()->HasAsParent(this)
            && !owner->FocusCollapsingNode(this))
            return;
    }
    m_expanded = value;
    if (!owner->IsDestroying())
        owner->ExpansionChanged(this);
    owner->InvalidateNode(this, true);
    if (value)
        owner->DoExpanded(this);
    else
        owner->DoCollapsed(this);
}

namespace {
// Runs work inside an update bracket of the owner unless one is already open.
template <typename F>
void inUpdate(TCustomuxTreeList *owner, F work)
{
    if (owner->UpdateLock() > 0) {
        work();
        return;
    }
    owner->BeginUpdate();
    const auto endUpdate = onScopeExit([owner] { owner->EndUpdate(); });
    work();
}
} // namespace

void TuxTreeListNode::Expand(bool recurse)
{
    if (!m_hasChildren)
        return;
    inUpdate(m_owner, [&] {
        SetExpanded(true);
        if (recurse) {
            const int count = GetCount();
            for (int i = 0; i < count; ++i)
                if (TuxTreeListNode *child = GetItem(i))
                    child->Expand(true);
        }
    });
}

void TuxTreeListNode::Collapse(bool recurse)
{
    if (!m_hasChildren)
        return;
    inUpdate(m_owner, [&] {
        SetExpanded(false);
        if (recurse) {
            const int count = GetCount();
            for (int i = 0; i < count; ++i)
                if (TuxTreeListNode *child = GetItem(i))
                    child->Collapse(true);
        }
    });
}

void TuxTreeListNode::SetHasChildren(bool value)
{
    if (m_hasChildren == value)
        return;
    const bool newValue = value || GetCount() > 0;
    if (newValue == m_hasChildren)
        return;
    m_hasChildren = newValue;
    m_owner->InvalidateNode(this, false);
}

bool TuxTreeListNode::GetFocused() const
{
    return m_owner->FocusedNode() == this;
}

void TuxTreeListNode::SetFocused(bool value)
{
    if (GetFocused() == value)
        return;
    m_owner->SetFocusedNodeColumn(value ? this : nullptr, m_owner->GetFocusedColumn(), true);
}

bool TuxTreeListNode::GetSelected() const
{
    if (m_owner->GetOptions().contains(aoMultiSelect))
        return m_owner->IsNodeSelected(this);
    return GetFocused();
}

void TuxTreeListNode::SetSelected(bool value)
{
    m_owner->SetNodeSelected(this, value);
}

void TuxTreeListNode::MakeVisible()
{
    m_owner->MakeNodeVisible(this);
}

// ---- values ------------------------------------------------------------------

QString TuxTreeListNode::GetString(int column) const
{
    return m_owner->GetNodeString(const_cast<TuxTreeListNode *>(this), column);
}

void TuxTreeListNode::SetString(int column, const QString &value)
{
    m_owner->SetNodeString(this, column, value);
}

Variant TuxTreeListNode::GetValue(int column) const
{
    return m_owner->GetNodeValue(const_cast<TuxTreeListNode *>(this), column);
}

void TuxTreeListNode::SetValue(int column, const Variant &value)
{
    m_owner->SetNodeValue(this, column, value);
}

int TuxTreeListNode::GetImageIndex() const { return m_owner->GetNodeImageIndex(const_cast<TuxTreeListNode *>(this)); }
void TuxTreeListNode::SetImageIndex(int value) { m_owner->SetNodeImageIndex(this, value); }
int TuxTreeListNode::GetSelectedIndex() const { return m_owner->GetNodeSelectedIndex(const_cast<TuxTreeListNode *>(this)); }
void TuxTreeListNode::SetSelectedIndex(int value) { m_owner->SetNodeSelectedIndex(this, value); }
int TuxTreeListNode::GetStateIndex() const { return m_owner->GetNodeStateIndex(const_cast<TuxTreeListNode *>(this)); }
void TuxTreeListNode::SetStateIndex(int value) { m_owner->SetNodeStateIndex(this, value); }

void TuxTreeListNode::SetData(uint32_t value)
{
    if (m_owner->CanSetNodeData())
        m_data = value;
}

// ---- moves -------------------------------------------------------------------

bool TuxTreeListNode::CanMoveTo(const TuxTreeListNode *destination, TuxTreeListNodeAttachMode mode) const
{
    if (!destination)
        return false;
    if (destination == this && (mode == natlAddChild || mode == natlAddChildFirst || mode == natlInsert))
        return false;
    return !destination->HasAsParent(this);
}

void TuxTreeListNode::MoveTo(TuxTreeListNode *destination, TuxTreeListNodeAttachMode mode)
{
    if (!CanMoveTo(destination, mode))
        return;
    TCustomuxTreeList *owner = m_owner;
    owner->BeginUpdate();
    const auto endUpdate = onScopeExit([owner] { owner->EndUpdate(); });
    InternalMove(destination, mode);
    owner->m_focusedNode = this;
    owner->BuildFlatLists();
    MakeVisible();
}

void TuxTreeListNode::InternalMove(TuxTreeListNode *destination, TuxTreeListNodeAttachMode mode)
{
    Detach();
    const bool siblingMode = mode == natlAdd || mode == natlAddFirst || mode == natlInsert;
    auto place = [&](TuxTreeListNodeList &list) {
        if (mode == natlAdd || mode == natlAddChild)
            list.push_back(this);
        else if (mode == natlAddFirst || mode == natlAddChildFirst)
            list.insert(list.begin(), this);
        else {
            auto it = std::find(list.begin(), list.end(), destination);
            list.insert(it, this);
        }
    };
    if (siblingMode) {
        if (TuxTreeListNode *parent = destination->m_parent) {
            place(parent->ensureChildren());
            m_parent = parent;
            parent->m_hasChildren = true;
        } else {
            place(m_owner->m_roots);
            m_parent = nullptr;
        }
    } else {
        place(destination->ensureChildren());
        m_parent = destination;
        destination->m_hasChildren = true;
    }
}

void TuxTreeListNode::Detach()
{
    if (m_parent)
        m_parent->childLeft(this);
    else
        m_owner->rootLeft(this);
    m_parent = nullptr;
}

void TuxTreeListNode::MoveFromRootTo(TuxTreeListNode *newParent, int knownRootIndex)
{
    // The caller's index may be stale (the root list changed since it was
    // taken): it is checked, and the node is searched for when it is wrong.
    // A node cannot become its own descendant.
    if (!newParent || newParent == this || newParent->HasAsParent(this))
        return;
    TuxTreeListNodeList &roots = m_owner->m_roots;
    if (knownRootIndex < 0 || knownRootIndex >= int(roots.size()) || roots[size_t(knownRootIndex)] != this) {
        auto it = std::find(roots.begin(), roots.end(), this);
        knownRootIndex = it == roots.end() ? -1 : int(it - roots.begin());
    }
    if (knownRootIndex >= 0)
        roots.erase(roots.begin() + knownRootIndex);
    else if (m_parent)
        m_parent->childLeft(this);   // not a root after all: it leaves its parent, never two lists
    newParent->ensureChildren().push_back(this);
    m_parent = newParent;
    newParent->m_hasChildren = true;
}

void TuxTreeListNode::AddToRoot()
{
    m_owner->m_roots.push_back(this);
}

void TuxTreeListNode::MoveChildrenToRoot()
{
    if (m_children) {
        for (TuxTreeListNode *child : *m_children) {
            m_owner->m_roots.push_back(child);
            child->m_parent = nullptr;
        }
        delete m_children;
        m_children = nullptr;
    }
    m_hasChildren = m_owner->NodeHasChildren(this);
    m_expanded = false;
    m_owner->m_focusedNode = this;
}

void TuxTreeListNode::AddChildrenToList(TuxTreeListNodeList &list) const
{
    if (m_children)
        list.insert(list.end(), m_children->begin(), m_children->end());
}
