#pragma once
// Nodes of the tree list. A node holds the tree's shape and a few cached row
// metrics; every value access is forwarded to the owning control, which decides
// where texts, values and images live.
#include "platform/runtime/exception.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TCustomuxTreeList;

// Misuse of the tree list's node model (for example a node without owner).
class EInvaliduxTreeListOperation : public Exception
{
public:
    using Exception::Exception;
};

// Resource texts of the tree list.
namespace TreeListTexts {
inline QString InvalidOwner() { return QStringLiteral("Invalid Owner TuxTreeListNode"); }
}

// Attach modes of TuxTreeListNode::MoveTo.
enum TuxTreeListNodeAttachMode {
    natlAdd = 0,          // last sibling of the destination
    natlAddFirst = 1,     // first sibling of the destination
    natlAddChild = 2,     // last child of the destination
    natlAddChildFirst = 3,// first child of the destination
    natlInsert = 4        // directly before the destination
};

using TuxTreeListNodeList = std::vector<class TuxTreeListNode *>;

class TuxTreeListNode
{
public:
    explicit TuxTreeListNode(TCustomuxTreeList *owner);
    virtual ~TuxTreeListNode();
    TuxTreeListNode(const TuxTreeListNode &) = delete;
    TuxTreeListNode &operator=(const TuxTreeListNode &) = delete;

    // Nodes come in large numbers: they are carved from pooled blocks instead
    // of one heap allocation each.
    static void *operator new(size_t size);
    static void operator delete(void *p, size_t size);

    // Fields (read access; writes go through the operations below).
    uint32_t Data() const { return m_data; }
    bool Deleting() const { return m_deleting; }
    bool Expanded() const { return m_expanded; }
    bool HasChildren() const { return m_hasChildren; }
    const TuxTreeListNodeList *Children() const { return m_children; }
    TCustomuxTreeList *Owner() const { return m_owner; }
    TuxTreeListNode *Parent() const { return m_parent; }
    int32_t CachedRowHeight = 0;
    int32_t CachedRowLineCount = 0;
    // The cached values count while this matches the control's generation of
    // row heights; dropping every cached height is a new generation.
    uint32_t CachedRowGeneration = 0;

    // Creation of children.
    TuxTreeListNode *AddChild();
    TuxTreeListNode *InsertChild(TuxTreeListNode *before);
    void DeleteChildren();

    // Structure.
    int GetCount() const { return m_children ? int(m_children->size()) : 0; }
    TuxTreeListNode *GetItem(int index) const;
    TuxTreeListNode *GetFirstChild() const;
    TuxTreeListNode *GetLastChild() const;
    int IndexOf(const TuxTreeListNode *node) const;
    int GetIndex() const;
    int GetLevel() const;
    bool IsLast() const;
    bool HasAsParent(const TuxTreeListNode *node) const;
    bool IsVisible() const;
    int GetAbsoluteIndex() const;

    // Navigation.
    TuxTreeListNode *GetNextSibling() const;
    TuxTreeListNode *GetPrevSibling() const;
    TuxTreeListNode *GetNext() const;
    TuxTreeListNode *GetPrev() const;
    TuxTreeListNode *GetNextVisible() const;
    TuxTreeListNode *GetPrevVisible() const;
    TuxTreeListNode *GetLastVisibleDescendant() const;
    TuxTreeListNode *GetPrevSiblingOrParent() const;

    // State.
    void SetExpanded(bool value);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    void SetHasChildren(bool value);
    bool GetFocused() const;
    void SetFocused(bool value);
    bool GetSelected() const;
    void SetSelected(bool value);
    void MakeVisible();

    // Values (forwarded to the owner).
    QString GetString(int column) const;
    void SetString(int column, const QString &value);
    Variant GetValue(int column) const;
    void SetValue(int column, const Variant &value);
    int GetImageIndex() const;
    void SetImageIndex(int value);
    int GetSelectedIndex() const;
    void SetSelectedIndex(int value);
    int GetStateIndex() const;
    void SetStateIndex(int value);
    void SetData(uint32_t value);

    // Moves.
    bool CanMoveTo(const TuxTreeListNode *destination, TuxTreeListNodeAttachMode mode) const;
    void MoveTo(TuxTreeListNode *destination, TuxTreeListNodeAttachMode mode);
    void InternalMove(TuxTreeListNode *destination, TuxTreeListNodeAttachMode mode);
    void Detach();
    void MoveFromRootTo(TuxTreeListNode *newParent, int knownRootIndex);
    void AddToRoot();
    void MoveChildrenToRoot();
    void AddChildrenToList(TuxTreeListNodeList &list) const;

protected:
    // Frees the subtree, leaves the tree and tells the owner. The destructor
    // runs it; a subclass whose data the owner's deletion event may read calls
    // it first in its own destructor, while that data still exists.
    void Unlink();

private:
    friend class TCustomuxTreeList;
    friend class TuxFlatRows;
    TuxTreeListNodeList &ensureChildren();
    void childLeft(TuxTreeListNode *child); // unlinks and applies the last-child rule
    void loseLastChild();
    void freeDescendants(bool clearingAll);
    const TuxTreeListNodeList &siblings() const;

    uint32_t m_data = 0;
    // The block of the control's row list that holds the node, while it is displayed there.
    mutable void *m_flatBlock = nullptr;
    bool m_deleting = false;     // the node is being deleted (its subtree goes first)
    bool m_unlinked = false;     // Unlink ran (a subclass destructor runs it before the base one)
    bool m_expanded = false;
    bool m_hasChildren = false;
    TuxTreeListNodeList *m_children = nullptr;
    TCustomuxTreeList *m_owner = nullptr;
    TuxTreeListNode *m_parent = nullptr;
};

// The node of the column-owning control: one text per column data index and
// three image indexes.
class TuxTreeListTextNode : public TuxTreeListNode
{
public:
    explicit TuxTreeListTextNode(TCustomuxTreeList *owner) : TuxTreeListNode(owner) {}
    ~TuxTreeListTextNode() override { Unlink(); }

    int32_t ImageIndex = 0;
    int32_t SelectedIndex = -1;
    int32_t StateIndex = -1;
    QStringList Strings;
};
