// Full-scroll mode of the middle button: direction and speed from the
// pointer's distance, steps on the control's clock, and how it ends.
#include "tltestutil.h"

#include "platform/widgets/clock.h"

#include <gtest/gtest.h>

TEST(TreeListFullScroll, DirectionAndSpeedFromThePointer)
{
    const TSize picture(28, 28);
    struct Case { int dx, dy; bool horz, vert; int direction, speed; };
    const Case cases[] = {
        {0, 0, true, true, 0, 0},
        {14, -14, true, true, 0, 0},          // inside the mark
        {0, 15, true, true, 4, 1},            // just outside: the slowest speed
        {0, -15, true, true, 2, 1},
        {-20, 5, true, true, 1, 2},
        {30, 0, true, true, 3, 4},
        {0, 14 + 60, true, true, 4, 12},      // 60 pixels beyond half the mark: the fastest
        {0, 500, true, true, 4, 12},
        {300, 0, false, true, 0, 0},          // only a vertical bar: sideways never scrolls
        {300, 20, false, true, 4, 2},
        {20, 300, true, false, 3, 2},         // only a horizontal bar
    };
    for (const Case &k : cases) {
        int direction = -1, speed = -1;
        TCustomuxTreeList::FullScrollDirection(k.dx, k.dy, k.horz, k.vert, picture, direction, speed);
        EXPECT_EQ(direction, k.direction) << k.dx << "," << k.dy;
        EXPECT_EQ(speed, k.speed) << k.dx << "," << k.dy;
    }
}

namespace {

struct ScrollTree
{
    TCustomuxTreeListControl tree;
    ScrollTree()
    {
        tree.resize(200, 150);
        tree.BeginUpdate();
        tree.CreateColumn()->SetWidth(150);
        for (int i = 0; i < 200; ++i)
            addNamed(tree, nullptr, QStringLiteral("n%1").arg(i));
        tree.SetOptionsEx(tree.GetOptionsEx().with(aoMouseScroll));
        tree.EndUpdate();
        tree.LayoutChanged();
    }
};

} // namespace

TEST(TreeListFullScroll, StepsOnTheClockAndEndsByEscOrAButton)
{
    TFakeClockScope fake;
    ScrollTree t;
    ASSERT_TRUE(t.tree.IsMouseScroll());
    ASSERT_TRUE(t.tree.VertScrollInfo().Visible);
    const TPoint origin(100, 70);
    t.tree.MouseDown(mbMiddle, TShiftState(), origin.x, origin.y);
    ASSERT_TRUE(t.tree.IsFullScrolling());
    // A click without movement keeps the mode.
    t.tree.MouseUp(mbMiddle, TShiftState(), origin.x, origin.y);
    EXPECT_TRUE(t.tree.IsFullScrolling());
    // Just outside the mark: one line every 12 ticks of 20 ms.
    t.tree.MouseMove(TShiftState(), origin.x, origin.y + 15);
    fake.clock.Advance(239);
    EXPECT_EQ(t.tree.GetTopIndex(), 0);
    fake.clock.Advance(1);
    EXPECT_EQ(t.tree.GetTopIndex(), 1);
    // 60 pixels beyond: a line on every tick.
    t.tree.MouseMove(TShiftState(), origin.x, origin.y + 14 + 60);
    fake.clock.Advance(100);
    EXPECT_EQ(t.tree.GetTopIndex(), 6);
    // Back inside the mark: nothing scrolls.
    t.tree.MouseMove(TShiftState(), origin.x, origin.y);
    fake.clock.Advance(1000);
    EXPECT_EQ(t.tree.GetTopIndex(), 6);
    // Esc ends it and leaves what was scrolled.
    Word key = VK_ESCAPE;
    t.tree.KeyDown(key, TShiftState());
    EXPECT_FALSE(t.tree.IsFullScrolling());
    EXPECT_EQ(fake.clock.ActiveTimers(), 0);
    EXPECT_EQ(t.tree.GetTopIndex(), 6);

    // After a move, releasing the middle button ends it; any other press too.
    t.tree.MouseDown(mbMiddle, TShiftState(), origin.x, origin.y);
    t.tree.MouseMove(TShiftState(), origin.x, origin.y - 40);
    t.tree.MouseUp(mbMiddle, TShiftState(), origin.x, origin.y - 40);
    EXPECT_FALSE(t.tree.IsFullScrolling());
    t.tree.MouseDown(mbMiddle, TShiftState(), origin.x, origin.y);
    t.tree.MouseDown(mbLeft, TShiftState(), origin.x, origin.y);
    EXPECT_FALSE(t.tree.IsFullScrolling());
    EXPECT_EQ(fake.clock.ActiveTimers(), 0);
}

TEST(TreeListFullScroll, OnlyWhenMouseScrollingIsAllowed)
{
    TFakeClockScope fake;
    ScrollTree t;
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().without(aoMouseScroll));
    t.tree.MouseDown(mbMiddle, TShiftState(), 50, 50);
    EXPECT_FALSE(t.tree.IsFullScrolling());
    // The control going away in the mode stops its timer.
    auto other = std::make_unique<ScrollTree>();
    other->tree.MouseDown(mbMiddle, TShiftState(), 50, 50);
    ASSERT_TRUE(other->tree.IsFullScrolling());
    other.reset();
    EXPECT_EQ(fake.clock.ActiveTimers(), 0);
    fake.clock.Advance(500);
}
