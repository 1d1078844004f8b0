// Clearing a large tree frees its nodes while the application is idle: every
// node hears of its deletion at once (unless nothing listens), none is
// written to after it went, and none is left behind (the control's end frees
// what is still waiting).
#include "tltestutil.h"
#include "retainednodes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>

namespace {

class ClearedNode : public TRetainedNode<TuxTreeListTextNode>
{
public:
    using TRetainedNode::TRetainedNode;
};

class ClearedTree : public TCustomuxTreeListControl
{
protected:
    TuxTreeListNode *CreateNode() override { return new ClearedNode(this); }
};

// A control whose NodeDeleted holds nothing of its own to forget: its
// nodes need hear of a clearing only for what the base control does.
class QuietClearedTree : public ClearedTree
{
public:
    bool ClearedNodesHearEach() const override { return ClearingNeedsEachNode(); }
};

// roots root nodes; the first groups of them hold children each.
int fillTree(ClearedTree &tree, int roots, int groups, int children)
{
    tree.BeginUpdate();
    int count = 0;
    for (int r = 0; r < roots; ++r) {
        TuxTreeListNode *root = tree.Add();
        root->SetString(0, QStringLiteral("r%1").arg(r));
        ++count;
        for (int c = 0; r < groups && c < children; ++c) {
            root->AddChild()->SetString(0, QStringLiteral("r%1.%2").arg(r).arg(c));
            ++count;
        }
    }
    tree.EndUpdate();
    return count;
}

void waitUntilFreed(int count)
{
    QElapsedTimer clock;
    clock.start();
    while (TNodeGraveyard::Count() < count && clock.elapsed() < 20000)
        QApplication::processEvents();
}

} // namespace

TEST(TreeListClearing, EveryNodeHearsAtOnceAndGoesOnceWithoutBeingWrittenTo)
{
    struct Case
    {
        const char *name;
        int roots, groups, children;
        bool freedAtOnce;
    };
    const Case cases[] = {
        {"a few roots", 50, 0, 0, true},
        {"a few groups", 3, 3, 40, true},
        {"many roots", 30000, 0, 0, false},
        {"a few large groups", 3, 3, 10000, false},
        {"many roots, some of them groups", 25000, 10, 30, false},
    };
    for (const Case &c : cases) {
        {
            ClearedTree tree;
            tree.resize(300, 400);
            tree.CreateColumn();
            const int count = fillTree(tree, c.roots, c.groups, c.children);
            tree.FullExpand();
            tree.GetLastNode()->SetFocused(true);
            tree.grab();                         // the row list is built
            int heard = 0;
            bool childBeforeParent = true;
            tree.OnDeletion = [&](TCustomuxTreeList &, TuxTreeListNode *n) {
                ++heard;
                for (int i = 0; i < n->GetCount(); ++i)
                    childBeforeParent = childBeforeParent && n->GetItem(i)->Deleting();
            };
            tree.ClearNodes();
            EXPECT_EQ(heard, count) << c.name;
            EXPECT_TRUE(childBeforeParent) << c.name;
            EXPECT_EQ(tree.GetCount(), 0) << c.name;
            EXPECT_EQ(tree.FocusedNode(), nullptr) << c.name;
            EXPECT_EQ(TNodeGraveyard::Count(), c.freedAtOnce ? count : 0) << c.name;
            tree.OnDeletion = nullptr;

            // New nodes come and are shown while the old ones are freed.
            fillTree(tree, 20, 0, 0);
            tree.grab();
            waitUntilFreed(count);
            EXPECT_EQ(TNodeGraveyard::Count(), count) << c.name;
            EXPECT_EQ(tree.GetCount(), 20) << c.name;
            EXPECT_EQ(tree.GetItem(19)->GetString(0), QStringLiteral("r19")) << c.name;
            EXPECT_EQ(TNodeGraveyard::Touched(), 0) << c.name << ": a freed node was written to";
        }
        EXPECT_EQ(TNodeGraveyard::Count(), c.roots + c.groups * c.children + 20) << c.name;
        TNodeGraveyard::Release();
    }
}

TEST(TreeListClearing, NodesAddedRightAfterAClearingFreeTheOldOnesAsTheyCome)
{
    {
        ClearedTree tree;
        tree.CreateColumn();
        const int count = fillTree(tree, 40000, 0, 0);
        tree.ClearNodes();
        ASSERT_EQ(TNodeGraveyard::Count(), 0);
        // A load at once, with no idle time between: by its end the old
        // nodes have gone, not waited beside the new ones.
        fillTree(tree, 5000, 0, 0);
        EXPECT_EQ(TNodeGraveyard::Count(), count);
        EXPECT_EQ(tree.GetCount(), 5000);
        EXPECT_EQ(TNodeGraveyard::Touched(), 0);
    }
    TNodeGraveyard::Release();
}

TEST(TreeListClearing, TheControlsEndFreesWhatAClearingLeft)
{
    int count = 0;
    {
        ClearedTree tree;
        tree.CreateColumn();
        count = fillTree(tree, 30000, 2, 5);
        tree.ClearNodes();
        EXPECT_EQ(TNodeGraveyard::Count(), 0);
        tree.ClearNodes();                       // nothing more to take off
        count += fillTree(tree, 1000, 0, 0);     // frees some of the first ones
        const int freedBefore = TNodeGraveyard::Count();
        EXPECT_GE(freedBefore, 1000);
        EXPECT_LT(freedBefore, count - 1000);
    }
    // No event loop ran: the control freed what waited as it went.
    EXPECT_EQ(TNodeGraveyard::Count(), count);
    EXPECT_EQ(TNodeGraveyard::Touched(), 0);
    TNodeGraveyard::Release();
}

namespace {

// Every node of the tree, with a copy of its bytes.
std::vector<std::pair<TuxTreeListNode *, std::vector<unsigned char>>> nodeBytes(TCustomuxTreeList &tree)
{
    std::vector<std::pair<TuxTreeListNode *, std::vector<unsigned char>>> out;
    for (TuxTreeListNode *n = tree.GetFirstNode(); n; n = n->GetNext()) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(n);
        out.emplace_back(n, std::vector<unsigned char>(bytes, bytes + sizeof(ClearedNode)));
    }
    return out;
}

} // namespace

TEST(TreeListClearing, NodesNobodyListensForLeaveWithoutBeingVisited)
{
    // A node that heard of its deletion is marked as going; one that was
    // only taken off is not touched until its memory is freed (neither by
    // the control nor by its row list, which held each of them).
    struct Case
    {
        const char *name;
        bool listening;      // an OnDeletion handler is set
        int roots, groups, children;
    };
    const Case cases[] = {
        {"many roots, no handler", false, 30000, 0, 0},
        {"large groups, no handler", false, 3, 3, 10000},
        {"many roots, a handler", true, 30000, 0, 0},
        {"large groups, a handler", true, 3, 3, 10000},
    };
    for (const Case &c : cases) {
        {
            QuietClearedTree tree;
            tree.resize(300, 400);
            tree.CreateColumn();
            const int count = fillTree(tree, c.roots, c.groups, c.children);
            tree.FullExpand();
            tree.grab();
            TuxTreeListNode *firstLeaf = tree.GetItem(0)->HasChildren() ? tree.GetItem(0)->GetItem(0) : tree.GetItem(0);
            TuxTreeListNode *lastLeaf = tree.GetLastNode();
            int heard = 0;
            if (c.listening)
                tree.OnDeletion = [&](TCustomuxTreeList &, TuxTreeListNode *) { ++heard; };
            const auto before = nodeBytes(tree);
            ASSERT_EQ(int(before.size()), count) << c.name;
            tree.ClearNodes();
            ASSERT_EQ(TNodeGraveyard::Count(), 0) << c.name;    // the pointers above are still nodes
            if (!c.listening) {
                int written = 0;
                for (const auto &[node, bytes] : before)
                    written += std::memcmp(node, bytes.data(), bytes.size()) != 0;
                EXPECT_EQ(written, 0) << c.name << ": nodes taken off were written to";
            }
            EXPECT_EQ(heard, c.listening ? count : 0) << c.name;
            EXPECT_EQ(firstLeaf->Deleting(), c.listening) << c.name;
            EXPECT_EQ(lastLeaf->Deleting(), c.listening) << c.name;
            EXPECT_EQ(tree.GetCount(), 0) << c.name;
            EXPECT_EQ(tree.FocusedNode(), nullptr) << c.name;
            tree.OnDeletion = nullptr;

            fillTree(tree, 20, 0, 0);
            tree.grab();
            waitUntilFreed(count);
            EXPECT_EQ(TNodeGraveyard::Count(), count) << c.name;
            EXPECT_EQ(tree.GetItem(19)->GetString(0), QStringLiteral("r19")) << c.name;
            EXPECT_EQ(TNodeGraveyard::Touched(), 0) << c.name << ": a freed node was written to";
        }
        EXPECT_EQ(TNodeGraveyard::Count(), c.roots + c.groups * c.children + 20) << c.name;
        TNodeGraveyard::Release();
    }
}
