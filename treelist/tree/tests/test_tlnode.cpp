#include "tltestutil.h"

#include <gtest/gtest.h>

TEST(TreeListNode, NodeWithoutOwnerIsRefused)
{
    try {
        TuxTreeListTextNode node(nullptr);
        FAIL() << "no exception";
    } catch (const EInvaliduxTreeListOperation &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid Owner TuxTreeListNode"));
    }
}

TEST(TreeListNode, StructureQueries)
{
    SmallTree t;
    EXPECT_EQ(t.a->GetCount(), 2);
    EXPECT_EQ(t.a->GetItem(1), t.a2);
    EXPECT_EQ(t.a->GetItem(2), nullptr);
    EXPECT_EQ(t.a->GetItem(-1), nullptr);
    EXPECT_EQ(t.c->GetFirstChild(), nullptr);
    EXPECT_EQ(t.c->IndexOf(t.a), -1);
    EXPECT_EQ(t.b->GetIndex(), 1);
    EXPECT_EQ(t.a2->GetIndex(), 1);
    EXPECT_EQ(t.a11->GetLevel(), 2);
    EXPECT_TRUE(t.c->IsLast());
    EXPECT_TRUE(t.a2->IsLast());
    EXPECT_FALSE(t.a1->IsLast());
    EXPECT_TRUE(t.a11->HasAsParent(t.a));
    EXPECT_FALSE(t.a->HasAsParent(t.a));
    EXPECT_FALSE(t.a11->IsVisible());
    EXPECT_EQ(t.a11->GetAbsoluteIndex(), -1);
    EXPECT_EQ(t.tree.GetNodeRect(t.a11), TRect(-1, -1, -1, -1)) << "inside a collapsed parent: no rectangle";
    EXPECT_EQ(t.tree.GetCellRect(t.a11, 0), TRect(-1, -1, -1, -1));
    EXPECT_NE(t.tree.GetNodeRect(t.a), TRect(-1, -1, -1, -1));
    EXPECT_TRUE(t.a->HasChildren());
    EXPECT_FALSE(t.c->HasChildren());
}

TEST(TreeListNode, NavigationIgnoresOrFollowsExpansion)
{
    SmallTree t;
    // tree order, expansion ignored
    QStringList order;
    for (TuxTreeListNode *n = t.a; n; n = n->GetNext())
        order << n->GetString(0);
    EXPECT_EQ(order.join(' '), "a a1 a11 a2 b b1 c");
    QStringList back;
    for (TuxTreeListNode *n = t.c; n; n = n->GetPrev())
        back << n->GetString(0);
    EXPECT_EQ(back.join(' '), "c b1 b a2 a11 a1 a");
    EXPECT_EQ(t.b->GetPrevSibling(), t.a);
    EXPECT_EQ(t.c->GetNextSibling(), nullptr);
    EXPECT_EQ(t.a1->GetPrevSiblingOrParent(), t.a);
    EXPECT_EQ(t.a2->GetPrevSiblingOrParent(), t.a1);

    // display order
    EXPECT_EQ(t.a->GetNextVisible(), t.b);
    t.tree.FullExpand();
    EXPECT_EQ(t.a->GetNextVisible(), t.a1);
    EXPECT_EQ(t.a1->GetPrevVisible(), t.a);                 // first child: the parent
    EXPECT_EQ(t.b->GetPrevVisible(), t.a2);
    t.a2->AddChild()->SetString(0, "a21");
    t.a2->Expand(false);
    EXPECT_EQ(t.b->GetPrevVisible()->GetString(0), "a21");  // deepest last expanded descendant
    t.a1->Collapse(false);
    EXPECT_EQ(t.a2->GetPrevVisible(), t.a1);
    EXPECT_EQ(t.a->GetLastVisibleDescendant()->GetString(0), "a21");
}

TEST(TreeListNode, LosingTheLastChildCollapsesTheParent)
{
    SmallTree t;
    t.b->Expand(false);
    ASSERT_TRUE(t.b->Expanded());
    delete t.b1;
    EXPECT_FALSE(t.b->Expanded());
    EXPECT_FALSE(t.b->HasChildren());
    EXPECT_EQ(t.b->Children(), nullptr);
    EXPECT_EQ(t.b->GetCount(), 0);
}

TEST(TreeListNode, HasChildrenStaysTrueWhileChildrenExist)
{
    SmallTree t;
    t.a->SetHasChildren(false);
    EXPECT_TRUE(t.a->HasChildren());
    t.c->SetHasChildren(true);   // lazy filling: a button without children
    EXPECT_TRUE(t.c->HasChildren());
    t.c->SetHasChildren(false);
    EXPECT_FALSE(t.c->HasChildren());
}

TEST(TreeListNode, MoveModes)
{
    struct Case {
        const char *moved;
        const char *destination;
        TuxTreeListNodeAttachMode mode;
        const char *roots;      // root list afterwards
        const char *childrenOfA;
    };
    const Case cases[] = {
        {"c", "a1", natlAdd, "a b", "a1 a2 c"},
        {"c", "a2", natlAddFirst, "a b", "c a1 a2"},
        {"c", "a", natlAddChild, "a b", "a1 a2 c"},
        {"c", "a", natlAddChildFirst, "a b", "c a1 a2"},
        {"c", "a2", natlInsert, "a b", "a1 c a2"},
        {"a2", "b", natlInsert, "a a2 b c", "a1"},
        {"b", "b", natlAdd, "a c b", "a1 a2"},        // onto itself: to the end of its list
        {"c", "c", natlAddFirst, "c a b", "a1 a2"},
        {"a", "a11", natlAddChild, "a b c", "a1 a2"},  // into its own descendant: refused
        {"a", "a", natlInsert, "a b c", "a1 a2"},      // before itself: refused
        {"a", "a", natlAddChild, "a b c", "a1 a2"},
    };
    for (const Case &c : cases) {
        SmallTree t;
        auto find = [&](const char *name) {
            for (TuxTreeListNode *n = t.a; n; n = n->GetNext())
                if (n->GetString(0) == QLatin1String(name))
                    return n;
            return static_cast<TuxTreeListNode *>(nullptr);
        };
        TuxTreeListNode *moved = find(c.moved);
        moved->MoveTo(find(c.destination), c.mode);
        EXPECT_EQ(namesOf(t.tree.RootNodes()), QString::fromLatin1(c.roots)) << c.moved << " -> " << c.destination;
        EXPECT_EQ(namesOf(*t.a->Children()), QString::fromLatin1(c.childrenOfA)) << c.moved << " -> " << c.destination;
    }
}

TEST(TreeListNode, MoveFocusesAndShowsTheMovedNode)
{
    SmallTree t;
    t.c->MoveTo(t.a11, natlAdd);
    EXPECT_EQ(t.c->Parent(), t.a1);
    EXPECT_EQ(t.tree.FocusedNode(), t.c);
    EXPECT_TRUE(t.c->IsVisible());
    EXPECT_EQ(displayOrder(t.tree), "a a1 a11 c a2 b");
}

TEST(TreeListNode, MoveFromRootChecksAStaleIndex)
{
    SmallTree t;
    // The caller believes c is root 0; it is root 2.
    t.c->MoveFromRootTo(t.b, 0);
    EXPECT_EQ(namesOf(t.tree.RootNodes()), "a b");
    EXPECT_EQ(namesOf(*t.b->Children()), "b1 c");
    EXPECT_EQ(t.c->Parent(), t.b);
    // An index out of range is searched for as well.
    TuxTreeListNode *d = addNamed(t.tree, nullptr, "d");
    d->MoveFromRootTo(t.a, 99);
    EXPECT_EQ(namesOf(t.tree.RootNodes()), "a b");
    EXPECT_EQ(namesOf(*t.a->Children()), "a1 a2 d");
    // The right index is taken as given.
    t.b->MoveFromRootTo(t.a, 1);
    EXPECT_EQ(namesOf(t.tree.RootNodes()), "a");
    // A node that is no root leaves its parent; it never hangs in two lists.
    t.a1->MoveFromRootTo(t.b, 0);
    EXPECT_EQ(namesOf(*t.a->Children()), "a2 d b");
    EXPECT_EQ(namesOf(*t.b->Children()), "b1 c a1");
    EXPECT_EQ(t.a1->Parent(), t.b);
    // Into itself or its own subtree: refused.
    t.a->MoveFromRootTo(t.a11, 0);
    t.a->MoveFromRootTo(t.a, 0);
    EXPECT_EQ(namesOf(t.tree.RootNodes()), "a");
    EXPECT_EQ(t.a->Parent(), nullptr);
}

TEST(TreeListNode, GroupingHelpers)
{
    SmallTree t;
    t.a->Expand(false);
    t.a->MoveChildrenToRoot();
    EXPECT_EQ(namesOf(t.tree.RootNodes()), "a b c a1 a2");
    EXPECT_EQ(t.a1->Parent(), nullptr);
    EXPECT_FALSE(t.a->HasChildren());
    EXPECT_FALSE(t.a->Expanded());
    EXPECT_EQ(t.tree.FocusedNode(), t.a);

    TuxTreeListNodeList list;
    t.b->AddChildrenToList(list);
    t.c->AddChildrenToList(list);
    EXPECT_EQ(namesOf(list), "b1");

    t.b1->Detach();
    EXPECT_FALSE(t.b->HasChildren());
    t.b1->AddToRoot();
    EXPECT_EQ(namesOf(t.tree.RootNodes()), "a b c a1 a2 b1");
}

TEST(TreeListNode, CollapsingMovesTheFocusUnlessRefused)
{
    SmallTree t;
    t.tree.FullExpand();
    t.a11->SetFocused(true);
    ASSERT_EQ(t.tree.FocusedNode(), t.a11);

    t.tree.OnCollapsing = [](TCustomuxTreeList &, TuxTreeListNode *, bool &allow) { allow = false; };
    t.a->Collapse(false);
    EXPECT_TRUE(t.a->Expanded());
    EXPECT_EQ(t.tree.FocusedNode(), t.a11);

    t.tree.OnCollapsing = nullptr;
    int collapsed = 0;
    t.tree.OnCollapsed = [&](TCustomuxTreeList &, TuxTreeListNode *n) { collapsed += n == t.a; };
    t.a->Collapse(false);
    EXPECT_FALSE(t.a->Expanded());
    EXPECT_EQ(t.tree.FocusedNode(), t.a);
    EXPECT_EQ(collapsed, 1);
    EXPECT_TRUE(t.a1->Expanded());   // only the node itself without the recurse flag

    // A refused expand leaves the tree as it was.
    t.tree.OnExpanding = [](TCustomuxTreeList &, TuxTreeListNode *, bool &allow) { allow = false; };
    t.a->Expand(true);
    EXPECT_FALSE(t.a->Expanded());
    EXPECT_EQ(displayOrder(t.tree), "a b b1 c");
    EXPECT_EQ(t.tree.FocusedNode(), t.a);
}

TEST(TreeListNode, FreeingARootFreesItsSubtreeFirst)
{
    SmallTree t;
    t.tree.FullExpand();
    QStringList deleted;
    t.tree.OnDeletion = [&](TCustomuxTreeList &, TuxTreeListNode *n) { deleted << n->GetString(0); };
    delete t.a;
    EXPECT_EQ(deleted.join(' '), "a11 a1 a2 a");
    EXPECT_EQ(namesOf(t.tree.RootNodes()), "b c");
    EXPECT_EQ(displayOrder(t.tree), "b b1 c");
    t.tree.OnDeletion = nullptr;
}

TEST(TreeListNode, ValuesGoThroughTheOwner)
{
    SmallTree t;
    t.b->SetValue(2, Variant(42));
    EXPECT_EQ(t.b->GetString(2), "42");
    EXPECT_EQ(t.b->GetValue(2).toString(), "42");
    EXPECT_EQ(t.b->GetString(7), QString());
    t.b->SetImageIndex(3);
    t.b->SetStateIndex(1);
    EXPECT_EQ(t.b->GetImageIndex(), 3);
    EXPECT_EQ(t.b->GetSelectedIndex(), -1);
    EXPECT_EQ(t.b->GetStateIndex(), 1);
    t.b->SetData(7);
    EXPECT_EQ(t.b->Data(), 7u);
}
