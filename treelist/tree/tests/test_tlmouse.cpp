// Mouse input of the tree list: what a click on each part of a row does, the
// drag threshold of a band, column sizing, the click-to-edit timer and
// mouse scrolling on the control's own clock, and hot tracking.
#include "tlselecttree.h"
#include "tltestutil.h"

#include "platform/widgets/clock.h"
#include "platform/widgets/metrics.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// a (a1, a2), b, c in two columns, a expanded.
struct MouseTree
{
    SelectTree tree;
    TuxTreeListNode *a, *a1, *a2, *b, *c;

    MouseTree()
    {
        tree.resize(300, 200);
        tree.BeginUpdate();
        tree.CreateColumn()->SetCaption(QStringLiteral("Name"));
        tree.CreateColumn()->SetCaption(QStringLiteral("Wert"));
        a = addNamed(tree, nullptr, QStringLiteral("a"));
        a1 = addNamed(tree, a, QStringLiteral("a1"));
        a2 = addNamed(tree, a, QStringLiteral("a2"));
        b = addNamed(tree, nullptr, QStringLiteral("b"));
        c = addNamed(tree, nullptr, QStringLiteral("c"));
        tree.SetOptions(tree.GetOptions().without(aoRowSelect));   // cells, not rows, take the focus
        tree.EndUpdate();
        a->Expand(false);
        tree.SetFocusedNodeColumn(b, 0, false);
    }
    TPoint cellCentre(TuxTreeListNode *node, int column)
    {
        const TRect r = tree.GetCellRect(node, column);
        return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void click(TPoint p, TShiftState shift = TShiftState(), TMouseButton button = mbLeft)
    {
        tree.MouseDown(button, shift, p.x, p.y);
        tree.MouseUp(button, shift, p.x, p.y);
    }
};

} // namespace

TEST(TreeListMouse, WhatAClickOnEachPartOfARowDoes)
{
    MouseTree t;
    int downs = 0;
    TuxTreeListNode *focusAtDown = nullptr;
    t.tree.OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int, int) {
        ++downs;
        focusAtDown = t.tree.FocusedNode();
    };
    const TRect row = t.tree.GetNodeRect(t.a1);

    // The indent of a child neither focuses nor selects it.
    t.click(TPoint(row.left + 3, (row.top + row.bottom) / 2));
    EXPECT_EQ(t.tree.FocusedNode(), t.b);
    EXPECT_FALSE(t.a1->GetSelected());

    // A cell focuses its node and column before OnMouseDown fires.
    downs = 0;
    t.click(t.cellCentre(t.a1, 1));
    EXPECT_EQ(t.tree.FocusedNode(), t.a1);
    EXPECT_EQ(t.tree.GetFocusedColumn(), 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(focusAtDown, t.a1);

    // The expand button toggles its node and fires no OnMouseDown.
    downs = 0;
    const TRect aRow = t.tree.GetNodeRect(t.a);
    t.click(TPoint(aRow.left + TCustomuxTreeList::Indent / 2, (aRow.top + aRow.bottom) / 2));
    EXPECT_FALSE(t.a->Expanded());
    EXPECT_EQ(downs, 0);

    // A double click on a cell toggles the node.
    const TPoint cell = t.cellCentre(t.a, 0);
    t.tree.MouseDown(mbLeft, TShiftState(), cell.x, cell.y);
    t.tree.MouseUp(mbLeft, TShiftState(), cell.x, cell.y);
    t.tree.MouseDown(mbLeft, TShiftState(ssDouble), cell.x, cell.y);
    t.tree.MouseUp(mbLeft, TShiftState(), cell.x, cell.y);
    EXPECT_TRUE(t.a->Expanded());
}

// A double click as the window system delivers it (press, release, double
// click, release): OnDblClick fires once on a node, and not on the header.
TEST(TreeListMouse, ADoubleClickFiresOnDblClickOnceOnANode)
{
    MouseTree t;
    t.tree.show();
    int fired = 0;
    t.tree.OnDblClick = [&](TObject *) { ++fired; };
    const auto doubleClick = [&](TPoint client) {
        const QPointF at = t.tree.ClientToWidget(client).toQPoint();
        const QPointF global = t.tree.mapToGlobal(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(&t.tree, &e);
        }
    };
    doubleClick(t.cellCentre(t.b, 0));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(t.tree.FocusedNode(), t.b);
    TuxTreeListHitInfo header;
    const TRect cell = t.tree.GetCellRect(t.a, 0);
    t.tree.GetHitInfo(QPoint(cell.left + 20, cell.top - 5), header);
    ASSERT_EQ(header.HitTest, htColumn);
    doubleClick(TPoint(cell.left + 20, cell.top - 5));
    EXPECT_EQ(fired, 1) << "a double click on the header opens nothing";
}

TEST(TreeListMouse, ClicksWithShiftAndCtrlSelect)
{
    MouseTree t;
    t.tree.SetOptions(t.tree.GetOptions().with(aoMultiSelect).with(aoExtMultiSelect));
    t.click(t.cellCentre(t.a1, 0));
    t.click(t.cellCentre(t.b, 0), TShiftState(ssShift));
    EXPECT_EQ(t.tree.GetSelectedCount(), 3);                // a1, a2, b
    t.click(t.cellCentre(t.a2, 0), TShiftState(ssCtrl));
    EXPECT_EQ(t.tree.GetSelectedCount(), 2);
    EXPECT_FALSE(t.a2->GetSelected());
    // A plain click on a selected node selects it alone on release.
    t.click(t.cellCentre(t.b, 0));
    EXPECT_EQ(t.tree.GetSelectedCount(), 1);
    EXPECT_TRUE(t.b->GetSelected());
}

TEST(TreeListMouse, BandDragStartsBeyondFivePixels)
{
    for (const int distance : {5, 6}) {
        MouseTree t;
        t.tree.SetShowBands(true);
        t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoBandMoving));
        TuxTreeListDrawInfo info;
        t.tree.CalcDrawInfo(info);
        ASSERT_FALSE(info.Bands.empty());
        const TRect band = info.Bands[0].BandRect;
        const int x = band.left + 20, y = (band.top + band.bottom) / 2;
        t.tree.MouseDown(mbLeft, TShiftState(), x, y);
        EXPECT_EQ(t.tree.State(), tsBandDown);
        t.tree.MouseMove(TShiftState(ssLeft), x + distance, y);
        EXPECT_EQ(t.tree.State(), distance > 5 ? tsBandDragging : tsBandDown) << distance;
        EXPECT_EQ(t.tree.IsDragImageShown(), distance > 5);
        t.tree.MouseUp(mbLeft, TShiftState(), x + distance, y);
        EXPECT_EQ(t.tree.State(), tsNormal);
        EXPECT_FALSE(t.tree.IsDragImageShown());
    }
}

TEST(TreeListMouse, SizingAColumnByItsEdge)
{
    MouseTree t;
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().without(aoBandHeaderWidth));
    TuxTreeListDrawInfo info;
    t.tree.CalcDrawInfo(info);
    const TRect header = info.Headers[0].HeaderRect;
    const int y = (header.top + header.bottom) / 2;
    ASSERT_EQ(t.tree.GetHitTestCode(header.right - 1, y), htColumnEdge);
    const int before = t.tree.GetColumnWidth(0);
    t.tree.MouseDown(mbLeft, TShiftState(), header.right - 1, y);
    EXPECT_EQ(t.tree.State(), tsColumnSizing);
    EXPECT_TRUE(t.tree.IsSizingLineShown());
    t.tree.MouseMove(TShiftState(ssLeft), header.right - 31, y);
    EXPECT_EQ(t.tree.SizingLineRect().left, header.right - 31);
    // Below the minimum width the line stops.
    t.tree.MouseMove(TShiftState(ssLeft), header.left - 50, y);
    EXPECT_EQ(t.tree.SizingLineRect().left, header.left + t.tree.GetColumnMinWidth(0));
    t.tree.MouseMove(TShiftState(ssLeft), header.right - 31, y);
    t.tree.MouseUp(mbLeft, TShiftState(), header.right - 31, y);
    EXPECT_EQ(t.tree.State(), tsNormal);
    EXPECT_FALSE(t.tree.IsSizingLineShown());
    EXPECT_EQ(t.tree.GetColumnWidth(0), before - 30);
}

TEST(TreeListMouse, ClickToEditWaitsForTheDoubleClickTime)
{
    TFakeClockScope fake;
    MouseTree t;
    t.tree.SetOptions(t.tree.GetOptions().with(aoEditing));
    showFocused(t.tree);
    const TPoint cell = t.cellCentre(t.b, 0);
    t.click(cell);                           // b is focused already: the timer starts
    EXPECT_GT(t.tree.ClickEditTimer(), 0);
    fake.clock.Advance(GetDoubleClickTime() - 1);
    EXPECT_NE(t.tree.State(), tsEditing);
    fake.clock.Advance(1);
    EXPECT_EQ(t.tree.State(), tsEditing);
    EXPECT_EQ(t.tree.ClickEditTimer(), -1);
    t.tree.EndEditing();
    t.tree.hide();
}

TEST(TreeListMouse, EachControlOwnsItsTimers)
{
    TFakeClockScope fake;
    auto first = std::make_unique<MouseTree>();
    MouseTree second;
    for (MouseTree *t : {first.get(), &second}) {
        t->tree.SetOptions(t->tree.GetOptions().with(aoEditing));
        showFocused(t->tree);
        t->click(t->cellCentre(t->b, 0));
    }
    ASSERT_GT(first->tree.ClickEditTimer(), 0);
    ASSERT_GT(second.tree.ClickEditTimer(), 0);
    EXPECT_NE(first->tree.ClickEditTimer(), second.tree.ClickEditTimer());
    // The first control goes away: its timer with it, the second's keeps running.
    first.reset();
    EXPECT_EQ(fake.clock.ActiveTimers(), 1);
    fake.clock.Advance(GetDoubleClickTime());
    EXPECT_EQ(second.tree.State(), tsEditing);
    second.tree.EndEditing();
    second.tree.hide();
}

TEST(TreeListMouse, HotTrackingReportsTheCellUnderThePointer)
{
    MouseTree t;
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoHotTrack));
    std::vector<std::pair<TuxTreeListNode *, int>> reported;
    t.tree.OnHotTrackNode = [&](TCustomuxTreeList &, const TCustomuxTreeList::TuxTreeListHotTrackInfo &info, int &) {
        reported.emplace_back(info.Node, info.Column);
    };
    const TPoint p = t.cellCentre(t.c, 1);
    t.tree.MouseMove(TShiftState(), p.x, p.y);
    t.tree.MouseMove(TShiftState(), p.x + 1, p.y);          // the same cell: no new report
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, t.c);
    EXPECT_EQ(reported[0].second, 1);
    EXPECT_TRUE(t.tree.IsHotTrackCell(t.c, 1));
    EXPECT_EQ(t.tree.HotTrackNode(), t.c);
}

// The hot cell's node goes (deleted, or every node cleared): the control
// forgets it, so the next move repaints no freed node and a new node that
// gets the old one's memory is not taken for the hot cell.
TEST(TreeListMouse, AHotTrackedNodeThatGoesIsForgotten)
{
    MouseTree t;
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoHotTrack));
    TPoint p = t.cellCentre(t.c, 1);
    t.tree.MouseMove(TShiftState(), p.x, p.y);
    ASSERT_EQ(t.tree.HotTrackInfo().Node, t.c);
    delete t.c;
    EXPECT_EQ(t.tree.HotTrackInfo().Node, nullptr);
    EXPECT_EQ(t.tree.HotTrackNode(), nullptr);

    p = t.cellCentre(t.b, 1);
    t.tree.MouseMove(TShiftState(), p.x, p.y);
    ASSERT_EQ(t.tree.HotTrackInfo().Node, t.b);
    t.tree.ClearNodes();
    EXPECT_EQ(t.tree.HotTrackInfo().Node, nullptr);
    EXPECT_EQ(t.tree.HotTrackNode(), nullptr);
    t.tree.MouseMove(TShiftState(), p.x, p.y + 1);
}
