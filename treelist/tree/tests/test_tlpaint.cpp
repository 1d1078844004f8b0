// A whole tree list at work, checked on offscreen renders.
#include "tltestutil.h"

#include "platform/widgets/graphics.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(TreeListPaint, BuildNavigateSortAndPaint)
{
    TCustomuxTreeListControl tree;
    tree.resize(300, 200);
    showFocused(tree);      // the selection shows in highlight colours only while focused
    tree.BeginUpdate();
    TuxTreeListColumn *name = tree.CreateColumn();
    name->SetCaption("Name");
    name->SetWidth(150);
    tree.CreateColumn()->SetCaption("Wert");
    for (const char *root : {"Zeta", "Alpha", "Mitte"}) {
        TuxTreeListNode *r = tree.Add();
        r->SetString(0, root);
        r->SetString(1, "1");
        for (const char *child : {"b", "a"})
            addNamed(tree, r, child);
    }
    tree.EndUpdate();

    tree.SortNodes(-1, 0, false);
    EXPECT_EQ(namesOf(tree.RootNodes()), "Alpha Mitte Zeta");
    tree.FullExpand();
    EXPECT_EQ(displayOrder(tree), "Alpha a b Mitte a b Zeta a b");
    tree.SetFocusedAbsoluteIndex(0);
    EXPECT_TRUE(tree.GotoNext(false));
    EXPECT_TRUE(tree.GotoNext(false));
    EXPECT_EQ(tree.FocusedNode()->GetString(0), "b");
    EXPECT_EQ(tree.GetFocusedAbsoluteIndex(), 2);

    QImage image = tree.PaintToImage();
    ASSERT_FALSE(image.isNull());
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    ASSERT_EQ(info.Headers.size(), 2u);
    const TRect header = info.Headers[0].HeaderRect;
    EXPECT_GT(countInk(image, header.Inflated(-3, -3)), 10);            // the caption
    EXPECT_GT(countColour(image, header.Inflated(-3, -3), ColorToQColor(clBtnFace)), 50);

    // The focused row is highlighted across its cells; the others are not.
    const int rowHeight = info.Rows[0].RowHeight;
    const TRect focusedRow(info.Headers[1].HeaderRect.left, info.RowsRect.top + 2 * rowHeight,
                           info.Headers[1].HeaderRect.right, info.RowsRect.top + 3 * rowHeight);
    const TRect plainRow = focusedRow.Offsetted(0, -rowHeight);
    const QColor highlight = ColorToQColor(clHighlight);
    EXPECT_GT(countColour(image, focusedRow, highlight), focusedRow.Width() * rowHeight / 2);
    EXPECT_EQ(countColour(image, plainRow, highlight), 0);

    // Cell texts and the expand buttons are drawn.
    const TRect rootCell(info.RowsRect.left + 20, info.RowsRect.top, info.Headers[0].HeaderRect.right,
                         info.RowsRect.top + rowHeight);
    EXPECT_GT(countInk(image, rootCell), 10);                            // "Alpha"
    const TRect button(info.RowsRect.left + 2, info.RowsRect.top + 2, info.RowsRect.left + 14,
                       info.RowsRect.top + rowHeight - 2);
    EXPECT_GT(countInk(image, button), 3);

    // Collapsing everything repaints fewer rows.
    tree.FullCollapse();
    EXPECT_EQ(displayOrder(tree), "Alpha Mitte Zeta");
    EXPECT_EQ(tree.FocusedNode()->GetString(0), "Alpha");
    image = tree.PaintToImage();
    const TRect belowRows(info.RowsRect.left, info.RowsRect.top + 3 * rowHeight + 2, 300,
                          info.RowsRect.top + 5 * rowHeight);
    EXPECT_EQ(countInk(image, belowRows), 0);
}

TEST(TreeListPaint, UpdateBracketsHoldTheLayout)
{
    TCustomuxTreeListControl tree;
    tree.resize(300, 200);
    tree.CreateColumn();
    tree.BeginUpdate();
    for (int i = 0; i < 30; ++i)
        tree.Add()->SetString(0, QString::number(i));
    tree.SetFocusedAbsoluteIndex(25);
    EXPECT_EQ(tree.GetTopIndex(), 0);          // nothing scrolls inside the bracket
    tree.EndUpdate();
    tree.MakeNodeVisible(tree.FocusedNode());
    EXPECT_GT(tree.GetTopIndex(), 0);
    EXPECT_LE(tree.GetTopIndex(), 25);
    EXPECT_GE(tree.GetTopIndex() + tree.FullVisibleRowCount() - 1, 25);
    const QImage image = tree.PaintToImage();
    EXPECT_FALSE(image.isNull());
}
