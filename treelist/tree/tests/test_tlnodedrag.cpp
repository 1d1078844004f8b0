// Dragging nodes inside the tree list: the start beyond the threshold,
// scrolling at the lower edge, opening a node the pointer rests on, the drop
// and cancelling, on the control's own clock.
#include "tltestutil.h"

#include "platform/widgets/clock.h"

#include <gtest/gtest.h>

namespace {

// 30 roots n0..n29, n3 with two children, collapsed.
struct DragTree
{
    TCustomuxTreeListControl tree;
    std::vector<TuxTreeListNode *> roots;
    std::vector<QPoint> drops;

    DragTree()
    {
        tree.resize(300, 200);
        tree.BeginUpdate();
        tree.CreateColumn()->SetCaption(QStringLiteral("Name"));
        for (int i = 0; i < 30; ++i)
            roots.push_back(addNamed(tree, nullptr, QStringLiteral("n%1").arg(i)));
        addNamed(tree, roots[3], QStringLiteral("c1"));
        addNamed(tree, roots[3], QStringLiteral("c2"));
        tree.EndUpdate();
        tree.DragMode = TCustomuxTreeList::dmAutomatic;
        tree.OnDragOver = [](TCustomuxTreeList &, TObject *, int, int, TDragState, bool &accept) { accept = true; };
        tree.OnDragDrop = [this](TCustomuxTreeList &, TObject *, int x, int y) { drops.emplace_back(x, y); };
    }
    TPoint centre(TuxTreeListNode *node)
    {
        const TRect r = tree.GetCellRect(node, 0);
        return TPoint(r.left + 30, (r.top + r.bottom) / 2);
    }
    void startDrag(TuxTreeListNode *node)
    {
        const TPoint p = centre(node);
        tree.MouseDown(mbLeft, TShiftState(), p.x, p.y);
        tree.MouseMove(TShiftState(ssLeft), p.x + 6, p.y);
    }
};

} // namespace

TEST(TreeListNodeDrag, StartsBeyondFivePixelsAndDropsWhereAccepted)
{
    DragTree t;
    const TPoint p = t.centre(t.roots[1]);
    t.tree.MouseDown(mbLeft, TShiftState(), p.x, p.y);
    t.tree.MouseMove(TShiftState(ssLeft), p.x + 5, p.y);
    EXPECT_EQ(t.tree.State(), tsNodeDown);
    t.tree.MouseMove(TShiftState(ssLeft), p.x + 6, p.y);
    ASSERT_EQ(t.tree.State(), tsNodeDragging);
    EXPECT_EQ(t.tree.DragNode(), t.roots[1]);
    EXPECT_TRUE(t.tree.IsDragImageShown());
    EXPECT_FALSE(t.tree.GetDragImages().isNull());
    const TPoint target = t.centre(t.roots[4]);
    t.tree.MouseMove(TShiftState(ssLeft), target.x, target.y);
    EXPECT_EQ(t.tree.FocusedNode(), t.roots[4]);
    t.tree.MouseUp(mbLeft, TShiftState(), target.x, target.y);
    EXPECT_EQ(t.tree.State(), tsNormal);
    EXPECT_FALSE(t.tree.IsDragImageShown());
    EXPECT_EQ(t.tree.DragNode(), nullptr);
    ASSERT_EQ(t.drops.size(), 1u);
    EXPECT_EQ(t.drops[0], QPoint(target.x, target.y));

    // Refused or cancelled: no drop.
    t.tree.OnDragOver = [](TCustomuxTreeList &, TObject *, int, int, TDragState, bool &accept) { accept = false; };
    t.startDrag(t.roots[1]);
    t.tree.MouseUp(mbLeft, TShiftState(), target.x, target.y);
    t.tree.OnDragOver = [](TCustomuxTreeList &, TObject *, int, int, TDragState, bool &accept) { accept = true; };
    t.startDrag(t.roots[1]);
    Word key = VK_ESCAPE;
    t.tree.KeyDown(key, TShiftState());
    EXPECT_EQ(t.tree.State(), tsNormal);
    t.tree.MouseUp(mbLeft, TShiftState(), target.x, target.y);
    EXPECT_EQ(t.drops.size(), 1u);
    // Without the automatic drag mode a press and move never drag.
    t.tree.DragMode = TCustomuxTreeList::dmManual;
    t.startDrag(t.roots[1]);
    EXPECT_NE(t.tree.State(), tsNodeDragging);
    t.tree.MouseUp(mbLeft, TShiftState(), target.x, target.y);
}

TEST(TreeListNodeDrag, TheLowerEdgeScrollsOneRowPer100MsUntilTheLastNode)
{
    TFakeClockScope fake;
    DragTree t;
    t.startDrag(t.roots[0]);
    const int lastFull = t.tree.FullVisibleRowCount() - 1;
    TuxTreeListNode *edge = t.tree.GetAbsoluteNode(lastFull);
    const TPoint p = t.centre(edge);
    t.tree.MouseMove(TShiftState(ssLeft), p.x, p.y);
    EXPECT_EQ(t.tree.FocusedNode(), edge);
    fake.clock.Advance(99);
    EXPECT_EQ(t.tree.GetFocusedAbsoluteIndex(), lastFull);
    fake.clock.Advance(1);
    EXPECT_EQ(t.tree.GetFocusedAbsoluteIndex(), lastFull + 1);
    EXPECT_GT(t.tree.GetTopIndex(), 0);
    fake.clock.Advance(100);
    EXPECT_EQ(t.tree.GetFocusedAbsoluteIndex(), lastFull + 2);
    fake.clock.Advance(100 * 40);
    EXPECT_EQ(t.tree.FocusedNode(), t.roots.back());
    EXPECT_EQ(fake.clock.ActiveTimers(), 0);
    t.tree.CancelState();
}

TEST(TreeListNodeDrag, RestingOnAnExpandButtonOpensTheNode)
{
    TFakeClockScope fake;
    DragTree t;
    t.tree.WaitForExpandNodeTime = 300;
    t.startDrag(t.roots[0]);
    const TRect row = t.tree.GetNodeRect(t.roots[3]);
    const int y = (row.top + row.bottom) / 2;
    int x = row.left;
    while (x < row.right && t.tree.GetHitTestCode(x, y) != htButton)
        ++x;
    ASSERT_LT(x, row.right);
    t.tree.MouseMove(TShiftState(ssLeft), x, y);
    EXPECT_GT(t.tree.ExpandOnDragTimer(), 0);
    t.tree.MouseMove(TShiftState(ssLeft), x + 1, y);    // a small move does not restart the wait
    fake.clock.Advance(299);
    EXPECT_FALSE(t.roots[3]->Expanded());
    fake.clock.Advance(1);
    EXPECT_TRUE(t.roots[3]->Expanded());
    // Numeric-pad minus closes the node under the pointer.
    ASSERT_EQ(t.tree.State(), tsNodeDragging);
    ASSERT_EQ(t.tree.GetNodeAt(x + 1, y), t.roots[3]);
    Word minus = VK_SUBTRACT;
    t.tree.KeyDown(minus, TShiftState());
    EXPECT_FALSE(t.roots[3]->Expanded());
    t.tree.CancelState();
}

TEST(TreeListNodeDrag, TimersEndWithTheControl)
{
    TFakeClockScope fake;
    auto t = std::make_unique<DragTree>();
    t->startDrag(t->roots[0]);
    const TPoint p = t->centre(t->tree.GetAbsoluteNode(t->tree.FullVisibleRowCount() - 1));
    t->tree.MouseMove(TShiftState(ssLeft), p.x, p.y);
    ASSERT_GT(fake.clock.ActiveTimers(), 0);
    t.reset();
    EXPECT_EQ(fake.clock.ActiveTimers(), 0);
    fake.clock.Advance(1000);
}
