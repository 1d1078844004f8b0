// The block list of displayed rows against a plain vector: inserting and
// removing runs anywhere, across block boundaries, and forgetting single
// rows, with every index and neighbour answer checked.
#include "tltestutil.h"
#include "retainednodes.h"
#include "treelist/tree/tlflatrows.h"

#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <random>

namespace {

// Nodes of a control whose own row list stays unused, for a row list of the test's own.
std::vector<TuxTreeListNode *> nodesOfIdleTree(TCustomuxTreeListControl &tree, int count)
{
    tree.BeginUpdate();
    tree.CreateColumn();
    std::vector<TuxTreeListNode *> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(tree.Add());
    return nodes;
}

} // namespace

TEST(TreeListRowList, RunsInsertedAndRemovedAnywhereMatchAPlainList)
{
    TCustomuxTreeListControl tree;
    const std::vector<TuxTreeListNode *> pool = nodesOfIdleTree(tree, 4000);
    TuxFlatRows rows;
    std::vector<TuxTreeListNode *> model;
    std::vector<TuxTreeListNode *> unused = pool;
    std::mt19937 rng(7);
    auto rnd = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };

    auto check = [&](bool full) {
        ASSERT_EQ(rows.Count(), int(model.size()));
        const int samples = full ? int(model.size()) : std::min(int(model.size()), 20);
        for (int k = 0; k < samples; ++k) {
            const int i = full ? k : rnd(0, int(model.size()) - 1);
            ASSERT_EQ(rows.At(i), model[size_t(i)]) << i;
            ASSERT_EQ(rows.IndexOf(model[size_t(i)]), i) << i;
            ASSERT_EQ(rows.After(model[size_t(i)]), i + 1 < int(model.size()) ? model[size_t(i) + 1] : nullptr) << i;
        }
        for (int k = 0; k < 5 && !unused.empty(); ++k)
            ASSERT_EQ(rows.IndexOf(unused[size_t(rnd(0, int(unused.size()) - 1))]), -1);
        EXPECT_EQ(rows.At(-1), nullptr);
        EXPECT_EQ(rows.At(int(model.size())), nullptr);
    };

    // A first fill, then runs of up to 1,500 rows in and out.
    for (int i = 0; i < 1000; ++i) {
        model.push_back(unused.back());
        unused.pop_back();
    }
    rows.Assign(model);
    check(true);
    for (int step = 0; step < 3000; ++step) {
        if (rnd(0, 1) && !unused.empty()) {
            const int n = std::min(int(unused.size()), rnd(0, 9) == 0 ? rnd(100, 1500) : rnd(1, 20));
            const int at = rnd(0, int(model.size()));
            std::vector<TuxTreeListNode *> run(unused.end() - n, unused.end());
            unused.resize(unused.size() - size_t(n));
            rows.Insert(at, run);
            model.insert(model.begin() + at, run.begin(), run.end());
        } else if (!model.empty() && rnd(0, 3) == 0) {
            // Single rows forgotten (a node deleted), now and then one that is not there.
            for (int k = rnd(1, 30); k > 0 && !model.empty(); --k) {
                const int at = rnd(0, int(model.size()) - 1);
                rows.Forget(model[size_t(at)]);
                unused.push_back(model[size_t(at)]);
                model.erase(model.begin() + at);
            }
            rows.Forget(unused.front());
        } else if (!model.empty()) {
            const int at = rnd(0, int(model.size()) - 1);
            const int n = std::min(int(model.size()) - at, rnd(0, 9) == 0 ? rnd(100, 1500) : rnd(1, 20));
            rows.Remove(at, n);
            unused.insert(unused.end(), model.begin() + at, model.begin() + at + n);
            model.erase(model.begin() + at, model.begin() + at + n);
        }
        check(step % 500 == 0);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    check(true);
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.IndexOf(pool.front()), -1);
    tree.EndUpdate();
}

TEST(TreeListRowList, ExpandAndCollapseChangeOnlyTheirRun)
{
    SmallTree t;
    t.tree.FullExpand();
    EXPECT_EQ(displayOrder(t.tree), "a a1 a11 a2 b b1 c");
    t.a1->Collapse(false);
    EXPECT_EQ(displayOrder(t.tree), "a a1 a2 b b1 c");
    t.a->Collapse(false);
    EXPECT_EQ(displayOrder(t.tree), "a b b1 c");
    t.a->Expand(false);                          // a1 stays collapsed
    EXPECT_EQ(displayOrder(t.tree), "a a1 a2 b b1 c");
    addNamed(t.tree, t.a1, QStringLiteral("a12"));   // a hidden child changes no row
    addNamed(t.tree, t.b, QStringLiteral("b2"));
    EXPECT_EQ(displayOrder(t.tree), "a a1 a2 b b1 b2 c");
    delete t.a;                                  // the node and its shown children leave
    EXPECT_EQ(displayOrder(t.tree), "b b1 b2 c");
    EXPECT_EQ(t.tree.GetAbsoluteIndex(t.c), 3);
    EXPECT_EQ(t.tree.GetNextVisibleNode(t.b1)->GetString(0), QStringLiteral("b2"));
}

TEST(TreeListRowList, ChangesInsideAnUpdateBracketAreSeenAtOnce)
{
    SmallTree t;
    t.tree.FullExpand();
    EXPECT_EQ(displayOrder(t.tree), "a a1 a11 a2 b b1 c");
    t.tree.BeginUpdate();
    addNamed(t.tree, t.b, QStringLiteral("b2"));
    EXPECT_EQ(displayOrder(t.tree), "a a1 a11 a2 b b1 b2 c");
    t.a->Collapse(false);
    EXPECT_EQ(displayOrder(t.tree), "a b b1 b2 c");
    delete t.c;
    EXPECT_EQ(t.tree.GetAbsoluteCount(), 4);
    t.tree.EndUpdate();
    EXPECT_EQ(displayOrder(t.tree), "a b b1 b2");
    // A relayout without node changes keeps the rows and their order.
    t.tree.BeginUpdate();
    t.tree.EndUpdate();
    EXPECT_EQ(displayOrder(t.tree), "a b b1 b2");
    EXPECT_EQ(t.tree.GetAbsoluteIndex(t.b1), 2);
}

// Records loaded in slices are roots appended in one bracket each: their rows
// join the end of the list, which must still match a walk of the tree, also
// when a bracket appends beside other changes.
TEST(TreeListRowList, RootsAppendedInsideBracketsJoinTheEnd)
{
    SmallTree t;
    t.tree.FullExpand();
    EXPECT_EQ(displayOrder(t.tree), "a a1 a11 a2 b b1 c");
    struct Case
    {
        const char *name;
        std::function<void(SmallTree &)> change;   // inside one bracket
        const char *order;
    };
    const std::vector<Case> cases = {
        {"roots alone", [](SmallTree &s) { addNamed(s.tree, nullptr, "d"); addNamed(s.tree, nullptr, "e"); },
         "a a1 a11 a2 b b1 c d e"},
        {"a root that gets a shown child",
         [](SmallTree &s) {
             TuxTreeListNode *f = addNamed(s.tree, nullptr, "f");
             addNamed(s.tree, f, "f1");
             f->Expand(false);
             addNamed(s.tree, nullptr, "g");
         },
         "a a1 a11 a2 b b1 c d e f f1 g"},
        {"after a collapse", [](SmallTree &s) { s.a->Collapse(false); addNamed(s.tree, nullptr, "h"); },
         "a b b1 c d e f f1 g h"},
        {"after a deletion", [](SmallTree &s) { delete s.c; s.c = nullptr; addNamed(s.tree, nullptr, "i"); },
         "a b b1 d e f f1 g h i"},
        {"a root moved to the end without a notice, then one appended",
         [](SmallTree &s) {
             s.b->Detach();
             s.b->AddToRoot();
             addNamed(s.tree, nullptr, "j");
         },
         "a d e f f1 g h i b b1 j"},
    };
    for (const Case &c : cases) {
        t.tree.BeginUpdate();
        c.change(t);
        EXPECT_EQ(displayOrder(t.tree), c.order) << c.name << ", inside the bracket";
        t.tree.EndUpdate();
        EXPECT_EQ(displayOrder(t.tree), c.order) << c.name;
        TuxTreeListNode *last = t.tree.GetLastNode();
        EXPECT_EQ(t.tree.GetAbsoluteIndex(last), t.tree.GetAbsoluteCount() - 1) << c.name;
        EXPECT_EQ(t.tree.GetNextVisibleNode(last), nullptr) << c.name;
    }
}

namespace {

class RetainedNode : public TRetainedNode<TuxTreeListTextNode>
{
public:
    using TRetainedNode::TRetainedNode;
};

// A tree whose deleted nodes stay readable: see retainednodes.h.
class RetainingTree : public TCustomuxTreeListControl
{
protected:
    TuxTreeListNode *CreateNode() override { return new RetainedNode(this); }
};

} // namespace

TEST(TreeListRowList, NodesDeletedInsideAnUpdateBracketAreNeverTouchedAgain)
{
    {
        RetainingTree tree;
        tree.resize(300, 400);
        tree.CreateColumn();
        tree.BeginUpdate();
        TuxTreeListNode *a = addNamed(tree, nullptr, QStringLiteral("a"));
        addNamed(tree, a, QStringLiteral("a1"));
        TuxTreeListNode *a2 = addNamed(tree, a, QStringLiteral("a2"));
        addNamed(tree, nullptr, QStringLiteral("b"));
        TuxTreeListNode *c = addNamed(tree, nullptr, QStringLiteral("c"));
        addNamed(tree, nullptr, QStringLiteral("d"));
        tree.EndUpdate();
        tree.FullExpand();
        ASSERT_EQ(displayOrder(tree), "a a1 a2 b c d");     // the row list is built and holds every node

        // Displayed rows deleted inside a bracket: the row list, rebuilt at
        // its end or at the next relayout, must not write into them.
        tree.BeginUpdate();
        delete c;
        delete a2;
        tree.EndUpdate();
        tree.LayoutChanged();
        EXPECT_EQ(TNodeGraveyard::Count(), 2);
        EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "a deleted node was written to";
        EXPECT_EQ(displayOrder(tree), "a a1 b d");

        // A relayout inside the bracket, and an expanded subtree at once.
        tree.BeginUpdate();
        delete a;
        tree.LayoutChanged();
        tree.EndUpdate();
        EXPECT_EQ(TNodeGraveyard::Count(), 4);
        EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "a deleted node was written to";
        EXPECT_EQ(displayOrder(tree), "b d");
    }
    EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "the control's end wrote into a deleted node";
    TNodeGraveyard::Release();
}

TEST(TreeListRowList, RowsDroppedLeaveTheListWithoutTheirNodesWritten)
{
    TCustomuxTreeListControl tree;
    const std::vector<TuxTreeListNode *> nodes = nodesOfIdleTree(tree, 1500);
    TuxFlatRows rows;
    rows.Assign(nodes);          // three blocks
    const size_t nodeSize = sizeof(TuxTreeListNode);
    std::vector<unsigned char> before;
    for (TuxTreeListNode *n : nodes)
        before.insert(before.end(), reinterpret_cast<unsigned char *>(n), reinterpret_cast<unsigned char *>(n) + nodeSize);

    rows.Drop();
    int written = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        written += std::memcmp(nodes[i], before.data() + i * nodeSize, nodeSize) != 0;
    EXPECT_EQ(written, 0);
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.At(0), nullptr);
    for (TuxTreeListNode *n : {nodes[0], nodes[511], nodes[512], nodes[1499]}) {
        EXPECT_EQ(rows.IndexOf(n), -1);
        EXPECT_EQ(rows.After(n), nullptr);
    }
    // A dropped node forgotten or added again is an ordinary one; the list
    // fills anew beside the dropped blocks.
    rows.Forget(nodes[3]);
    EXPECT_EQ(rows.Count(), 0);
    const std::vector<TuxTreeListNode *> again{nodes[700], nodes[5], nodes[1200]};
    rows.Insert(0, again);
    EXPECT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows.IndexOf(nodes[5]), 1);
    EXPECT_EQ(rows.After(nodes[700]), nodes[5]);
    EXPECT_EQ(rows.IndexOf(nodes[6]), -1);
    rows.Forget(nodes[5]);
    EXPECT_EQ(rows.IndexOf(nodes[1200]), 1);
    // Dropped twice: the list's own rows go the same way.
    rows.Drop();
    EXPECT_EQ(rows.IndexOf(nodes[700]), -1);
    EXPECT_EQ(rows.Count(), 0);
    // The dropped blocks go once no node names them: these nodes leave the
    // control's own list (which never held them) and the test's.
    for (TuxTreeListNode *n : nodes)
        rows.Forget(n);
    rows.ReleaseDropped();
    rows.Assign(nodes);
    EXPECT_EQ(rows.IndexOf(nodes[1499]), 1499);
}
