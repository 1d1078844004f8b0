// Scrolling of the tree list: the own scroll bars kept in step with rows and
// widths, the scroll codes, the pixel scrolling of rows and columns, and the
// drag feedback drawn over the control.
#include "tltestutil.h"

#include "platform/widgets/gdiconst.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/metrics.h"

#include <QCoreApplication>
#include <climits>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// The real control; it only notes how the painted pixels were moved and
// whether the drag feedback was out of the way at that moment.
class ScrollRecorder : public TCustomuxTreeListControl
{
public:
    std::vector<int> RowMoves, ColumnMoves;
    bool FeedbackHiddenWhileMoving = true;
    bool Scrollable = true;

    void ScrollRowsBy(int dy) override
    {
        RowMoves.push_back(dy);
        FeedbackHiddenWhileMoving = FeedbackHiddenWhileMoving && IsDragFeedbackHidden();
        TCustomuxTreeListControl::ScrollRowsBy(dy);
    }
    void ScrollHorizontally(int dx) override
    {
        ColumnMoves.push_back(dx);
        FeedbackHiddenWhileMoving = FeedbackHiddenWhileMoving && IsDragFeedbackHidden();
        TCustomuxTreeListControl::ScrollHorizontally(dx);
    }
    bool CanScroll() const override { return Scrollable; }
};

// 200 x 100 pixels without border, one column 500 wide, 50 rows.
void fill(TCustomuxTreeListControl &tree, int rows = 50, int width = 500)
{
    tree.SetBorderStyle(bsNone);
    tree.resize(200, 100);
    tree.BeginUpdate();
    tree.CreateColumn()->SetWidth(width);
    for (int i = 0; i < rows; ++i)
        tree.Add()->SetString(0, QString::number(i));
    tree.EndUpdate();
}

QColor pixelAt(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

} // namespace

TEST(TreeListScrollBars, FollowRowsAndWidths)
{
    TCustomuxTreeListControl tree;
    fill(tree);
    TCustomuxTreeList::ScrollBarInfo v = tree.VertScrollInfo(), h = tree.HorzScrollInfo();
    ASSERT_TRUE(v.Visible);
    ASSERT_TRUE(h.Visible);
    EXPECT_EQ(v.Max, 49);
    EXPECT_EQ(v.Page, tree.FullVisibleRowCount());
    EXPECT_EQ(h.Max, tree.GetScrollableWidth() - 1);
    EXPECT_EQ(h.Page, tree.GetScrollableAreaWidth());
    // Both bars take their room from the client.
    EXPECT_EQ(tree.ClientWidth(), 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(tree.ClientHeight(), 100 - GetSystemMetrics(SM_CYHSCROLL));

    tree.SetTopIndex(7);
    tree.SetLeftCoord(33);
    EXPECT_EQ(tree.VertScrollInfo().Pos, 7);
    EXPECT_EQ(tree.HorzScrollInfo().Pos, 33);

    // The content shrinks: the bars go and the positions return to 0.
    tree.BeginUpdate();
    tree.GetColumn(0)->SetWidth(50);
    while (tree.GetCount() > 2)
        delete tree.GetItem(tree.GetCount() - 1);
    tree.EndUpdate();
    EXPECT_FALSE(tree.VertScrollInfo().Visible);
    EXPECT_FALSE(tree.HorzScrollInfo().Visible);
    EXPECT_EQ(tree.GetTopIndex(), 0);
    EXPECT_EQ(tree.LeftCoord(), 0);
    EXPECT_EQ(tree.ClientWidth(), 200);
}

TEST(TreeListScrollBars, AutoWidthScrollsOnlyWhenNoBandCanShrink)
{
    TCustomuxTreeListControl tree;
    tree.SetBorderStyle(bsNone);
    tree.resize(200, 100);
    tree.BeginUpdate();
    tree.SetOptions(tree.GetOptions().with(aoAutoWidth));
    tree.SetOptionsEx(tree.GetOptionsEx().without(aoBandHeaderWidth));
    tree.Bands().Add();
    for (int b : {0, 1}) {
        tree.Bands().GetItem(b)->SetWidth(b == 0 ? 150 : 120);
        tree.Bands().GetItem(b)->SetSizing(false);
    }
    tree.EndUpdate();
    // No sizable band: the minimal widths, wider than the client.
    EXPECT_TRUE(tree.HorzScrollInfo().Visible);
    EXPECT_EQ(tree.HorzScrollInfo().Max, 150 + 120 - 1);
    tree.Bands().GetItem(1)->SetSizing(true);   // shares the client again
    tree.Bands().GetItem(1)->SetMinWidth(10);
    EXPECT_FALSE(tree.HorzScrollInfo().Visible);
    EXPECT_EQ(tree.GetDataWidth(), tree.ClientWidth());
}

TEST(TreeListScrollBars, ScrollBarsPropertyDecidesWhichMayShow)
{
    struct Case { TuxScrollStyle style; bool horz, vert; };
    for (const Case c : {Case{ssBoth, true, true}, Case{ssVertical, false, true}, Case{ssHorizontal, true, false},
                         Case{ssNone, false, false}}) {
        TCustomuxTreeListControl tree;
        fill(tree);
        tree.SetScrollBars(c.style);
        EXPECT_EQ(tree.HorzScrollInfo().Visible, c.horz) << c.style;
        EXPECT_EQ(tree.VertScrollInfo().Visible, c.vert) << c.style;
        tree.Add();   // later updates keep to the style
        tree.GetColumn(0)->SetWidth(600);
        EXPECT_EQ(tree.HorzScrollInfo().Visible, c.horz) << c.style;
        EXPECT_EQ(tree.VertScrollInfo().Visible, c.vert) << c.style;
    }
}

TEST(TreeListScrollBars, BarsThatOnlyNeedEachOtherAreDropped)
{
    // Everything fits into the whole control, but not once either bar takes
    // its room: the first layout with both bars shown drops them.
    TCustomuxTreeListControl tree;
    fill(tree, 60, 1000);
    ASSERT_TRUE(tree.VertScrollInfo().Visible && tree.HorzScrollInfo().Visible);
    const int rowHeight = tree.GetRowHeight(tree.GetFirstNode(), tree.RowLineHeight(), true);
    const int rowsNoBars = 100 - tree.HeaderPanelHeight();
    const int rows = rowsNoBars / rowHeight;
    ASSERT_GT(rows * rowHeight, rowsNoBars - GetSystemMetrics(SM_CYHSCROLL));
    tree.BeginUpdate();
    tree.GetColumn(0)->SetWidth(200 - 2);
    while (tree.GetCount() > rows)
        delete tree.GetItem(tree.GetCount() - 1);
    tree.EndUpdate();
    EXPECT_FALSE(tree.VertScrollInfo().Visible);
    EXPECT_FALSE(tree.HorzScrollInfo().Visible);
    EXPECT_EQ(tree.FullVisibleRowCount(), rows);

    // A control that keeps its bars keeps them.
    class Keeping : public TCustomuxTreeListControl
    {
    public:
        bool KeepScrollBars() const override { return true; }
    } keeping;
    fill(keeping, 60, 1000);
    keeping.BeginUpdate();
    keeping.GetColumn(0)->SetWidth(200 - 2);
    while (keeping.GetCount() > rows)
        delete keeping.GetItem(keeping.GetCount() - 1);
    keeping.EndUpdate();
    EXPECT_TRUE(keeping.VertScrollInfo().Visible);
    EXPECT_TRUE(keeping.HorzScrollInfo().Visible);
}

TEST(TreeListScrollCodes, Vertical)
{
    ScrollRecorder tree;
    fill(tree);
    const int page = tree.FullVisibleRowCount();
    const int last = 50 - page;
    struct Case { int from, code, pos, top; };
    const Case cases[] = {
        {0, SB_LINEDOWN, 0, 1},
        {5, SB_LINEUP, 0, 4},
        {0, SB_LINEUP, 0, 0},
        {0, SB_PAGEDOWN, 0, page},
        {last, SB_PAGEDOWN, 0, last},        // the last page stays full
        {20, SB_PAGEUP, 0, 20 - page},
        {20, SB_TOP, 0, 0},
        {0, SB_BOTTOM, 0, last},
        {0, SB_THUMBTRACK, 12, 12},
        {0, SB_THUMBPOSITION, 30, 30},
        {10, SB_THUMBTRACK, -4, 0},
        {0, SB_THUMBTRACK, 500, last},
        {9, SB_ENDSCROLL, 0, 9},             // codes above 7 are ignored
        {9, 42, 0, 9},
    };
    for (const Case &c : cases) {
        tree.SetTopIndex(c.from);
        ASSERT_EQ(tree.GetTopIndex(), c.from);
        tree.SendScroll(SB_VERT, c.code, c.pos);
        EXPECT_EQ(tree.GetTopIndex(), c.top) << "code " << c.code << " from " << c.from;
        EXPECT_EQ(tree.VertScrollInfo().Pos, c.top);
    }
    tree.Scrollable = false;
    tree.SendScroll(SB_VERT, SB_LINEDOWN);
    EXPECT_EQ(tree.GetTopIndex(), 9);
}

TEST(TreeListScrollCodes, Horizontal)
{
    ScrollRecorder tree;
    fill(tree);
    const int area = tree.GetScrollableAreaWidth();
    const int scrollable = tree.GetScrollableWidth();
    const int last = scrollable - area;
    const int digit = QFontMetrics(tree.Font().toQFont()).horizontalAdvance(QLatin1Char('0'));
    struct Case { int from, code, pos, left; };
    const Case cases[] = {
        {0, SB_LINERIGHT, 0, digit},
        {20, SB_LINELEFT, 0, 20 - digit},
        {0, SB_PAGERIGHT, 0, area},
        {200, SB_PAGELEFT, 0, 200 - area},
        {100, SB_LEFT, 0, 0},
        {0, SB_RIGHT, 0, last},
        {50, SB_THUMBTRACK, 0, 0},
        {0, SB_THUMBTRACK, 10, 8},            // steps of 4 pixels
        {0, SB_THUMBPOSITION, 101, 100},
        {0, SB_THUMBTRACK, last - 2, last - 4},
        {0, SB_THUMBTRACK, last - 1, last},   // near the right end: no step
        {0, SB_THUMBTRACK, scrollable + 50, last},
        {30, SB_ENDSCROLL, 0, 30},
    };
    for (const Case &c : cases) {
        tree.SetLeftCoord(c.from);
        ASSERT_EQ(tree.LeftCoord(), c.from);
        tree.SendScroll(SB_HORZ, c.code, c.pos);
        EXPECT_EQ(tree.LeftCoord(), c.left) << "code " << c.code << " from " << c.from;
        EXPECT_EQ(tree.HorzScrollInfo().Pos, c.left);
    }

    // Without a visible column the codes do nothing.
    tree.GetColumn(0)->SetVisible(false);
    const int before = tree.LeftCoord();
    tree.SendScroll(SB_HORZ, SB_RIGHT);
    EXPECT_EQ(tree.LeftCoord(), before);
}

TEST(TreeListPixelScrolling, RowsMoveByTheirHeights)
{
    ScrollRecorder tree;
    fill(tree);
    tree.SetShowGrid(true);
    const int h = tree.GetRowHeight(tree.GetFirstNode(), tree.RowLineHeight(), true);
    tree.GetItem(3)->AddChild();   // no effect on heights: collapsed
    tree.SetTopIndex(1);
    tree.SetTopIndex(3);
    tree.SetTopIndex(1);
    EXPECT_EQ(tree.RowMoves, (std::vector<int>{-h, -2 * h, 2 * h}));

    // A jump further than a page repaints instead of moving pixels.
    tree.RowMoves.clear();
    tree.SetTopIndex(1 + tree.FullVisibleRowCount() + 1);
    EXPECT_TRUE(tree.RowMoves.empty());
    // Inside an update bracket nothing is painted or moved.
    tree.BeginUpdate();
    tree.SetTopIndex(tree.GetTopIndex() - 1);
    EXPECT_TRUE(tree.RowMoves.empty());
    tree.EndUpdate();
    EXPECT_TRUE(tree.FeedbackHiddenWhileMoving);
}

TEST(TreeListPixelScrolling, ColumnsMoveUnlessSomethingStaysFixed)
{
    ScrollRecorder tree;
    fill(tree);
    tree.SetLeftCoord(30);
    tree.SetLeftCoord(10);
    EXPECT_EQ(tree.ColumnMoves, (std::vector<int>{-30, 20}));
    EXPECT_EQ(tree.LeftCoord(), 10);

    // A jump wider than the scrolled area, a footer or a fixed band: repaint.
    tree.ColumnMoves.clear();
    tree.SetLeftCoord(10 + tree.GetScrollableAreaWidth() + 1);
    tree.SetShowFooter(true);
    tree.SetLeftCoord(0);
    tree.SetShowFooter(false);
    tree.Bands().Add()->SetWidth(100);
    tree.Bands().GetItem(0)->SetFixed(bfLeft);
    tree.SetLeftCoord(5);
    EXPECT_TRUE(tree.ColumnMoves.empty());
    EXPECT_TRUE(tree.FeedbackHiddenWhileMoving);

    int changes = 0;
    tree.OnChangeLeftCoord = [&](TCustomuxTreeList &) { ++changes; };
    tree.SetLeftCoord(tree.LeftCoord());
    EXPECT_EQ(changes, 0);
    tree.SetLeftCoord(tree.LeftCoord() + 1);
    EXPECT_EQ(changes, 1);
}

TEST(TreeListPixelScrolling, ScrolledPictureMatchesAFreshPaint)
{
    // The window's own pixels (its backing store) after moving the rows and
    // the columns by pixels are those of a full paint at the new position.
    TCustomuxTreeListControl tree;
    fill(tree);
    tree.SetShowGrid(true);
    tree.SetTreeLineStyle(tlSolid);   // dotted lines repaint their band instead
    tree.SetBorderStyle(bsSingle);    // client pixels sit inside the frame
    tree.show();
    auto onScreen = [&] {
        QCoreApplication::processEvents();
        return tree.screen()->grabWindow(tree.winId()).toImage();
    };
    const QImage before = onScreen();
    tree.SetTopIndex(2);
    tree.SetLeftCoord(24);
    const QImage scrolled = onScreen();
    tree.Invalidate();
    const QImage fresh = onScreen();
    EXPECT_FALSE(scrolled.isNull());
    EXPECT_EQ(scrolled, fresh);
    EXPECT_NE(scrolled, before);
}

TEST(TreeListDragFeedback, SizingLineOfEachState)
{
    TCustomuxTreeListControl tree;
    fill(tree);
    tree.SetShowBands(true);
    TuxTreeListDrawInfo info;
    tree.CalcRectInfo(info);
    struct Case { TuxTreeListState state; TRect line; };
    const int x = 60, y = 70;
    const Case cases[] = {
        {tsBandSizing, TRect(x, info.BandRect.top, x + 2, info.RowsRect.bottom)},
        {tsColumnSizing, TRect(x, info.HeaderRect.top, x + 1, info.RowsRect.bottom)},
        {tsBandPanelSizing, TRect(info.RowsRect.left, y, info.RowsRect.right, y + 2)},
        {tsHeaderPanelSizing, TRect(info.RowsRect.left, y, info.RowsRect.right, y + 2)},
        {tsRowSizing, TRect(info.RowsRect.left, y, info.RowsRect.right, y + 1)},
    };
    for (const Case &c : cases) {
        tree.SetState(c.state);
        const bool vertical = c.state == tsBandSizing || c.state == tsColumnSizing;
        tree.SizingPos = vertical ? x : y;
        tree.ToggleSizingLine();
        EXPECT_TRUE(tree.IsSizingLineShown());
        EXPECT_EQ(tree.SizingLineRect(), c.line) << int(c.state);
        const QImage shown = tree.RenderDragFeedback();
        EXPECT_EQ(pixelAt(shown, c.line.left, c.line.top), QColor(Qt::black)) << int(c.state);
        tree.ToggleSizingLine();   // a second toggle removes it
        EXPECT_FALSE(tree.IsSizingLineShown());
        EXPECT_EQ(pixelAt(tree.RenderDragFeedback(), c.line.left, c.line.top).alpha(), 0);
    }
    // Outside the sizing states there is no line.
    tree.SetState(tsNormal);
    tree.ToggleSizingLine();
    EXPECT_FALSE(tree.IsSizingLineShown());
}

TEST(TreeListDragFeedback, HidingNestsAndScrollingHides)
{
    ScrollRecorder tree;
    fill(tree);
    tree.SetState(tsColumnSizing);
    tree.SizingPos = 40;
    tree.ToggleSizingLine();
    auto lineVisible = [&] { return pixelAt(tree.RenderDragFeedback(), 40, 30) == QColor(Qt::black); };
    ASSERT_TRUE(lineVisible());
    tree.HideDragFeedback();
    tree.HideDragFeedback();
    EXPECT_FALSE(lineVisible());
    tree.ShowDragFeedback();
    EXPECT_FALSE(lineVisible());
    tree.ShowDragFeedback();
    EXPECT_TRUE(lineVisible());
    tree.ShowDragFeedback();   // one show too many does not unbalance the pair
    tree.HideDragFeedback();
    EXPECT_FALSE(lineVisible());
    tree.ShowDragFeedback();

    tree.SetTopIndex(1);
    tree.SetLeftCoord(8);
    EXPECT_EQ(tree.RowMoves.size(), 1u);
    EXPECT_EQ(tree.ColumnMoves.size(), 1u);
    EXPECT_TRUE(tree.FeedbackHiddenWhileMoving);
    EXPECT_TRUE(lineVisible());   // shown again afterwards
}

TEST(TreeListDragFeedback, DropArrowsAndDragImage)
{
    TCustomuxTreeListControl tree;
    fill(tree);
    tree.GetColumn(0)->SetCaption(QStringLiteral("Name"));
    tree.SetDragArrowsSize(false);
    tree.DragArrowsPos = TPoint(40, 2);
    tree.ToggleDragArrows();
    ASSERT_TRUE(tree.IsDragArrowsShown());
    const TRect box = tree.DragArrowsRect();
    EXPECT_EQ(box, Bounds(40, 2, 11, tree.HeaderLineHeight() + 18));
    QImage image = tree.RenderDragFeedback();
    const QColor green(0, 255, 0);
    EXPECT_EQ(pixelAt(image, box.left + 5, box.top + 5), green);        // inside the upper arrow
    EXPECT_EQ(pixelAt(image, box.left + 5, box.bottom - 5), green);     // inside the lower arrow
    EXPECT_EQ(pixelAt(image, box.left + 5, box.top + 12).alpha(), 0);   // between them
    tree.ToggleDragArrows();
    EXPECT_FALSE(tree.IsDragArrowsShown());

    tree.SetDragArrowsSize(true);
    tree.ToggleDragArrows();
    EXPECT_EQ(tree.DragArrowsRect().Height(), tree.BandPanelHeight() + 18);
    tree.ToggleDragArrows();

    const QImage header = tree.CreateHeaderDragImage(0);
    EXPECT_EQ(header.size(), QSize(tree.GetColumnDisplayWidth(0), tree.HeaderLineHeight()));
    const QImage band = tree.CreateBandDragImage(0);
    EXPECT_EQ(band.width(), tree.GetBandDisplayWidth(0));
    tree.BeginDragImage(header, TPoint(header.width() / 2, header.height() / 2));
    tree.MoveDragImage(TPoint(100, 10));
    EXPECT_EQ(tree.DragImageRect(), Bounds(100 - header.width() / 2, 10 - header.height() / 2, header.width(), header.height()));
    image = tree.RenderDragFeedback();
    EXPECT_EQ(pixelAt(image, 100, 10).alpha(), 255);
    tree.EndDragImage();
    EXPECT_FALSE(tree.IsDragImageShown());
    EXPECT_EQ(pixelAt(tree.RenderDragFeedback(), 100, 10).alpha(), 0);

    // Indexes out of range give no image and leave the control usable.
    EXPECT_TRUE(tree.CreateHeaderDragImage(7).isNull());
    EXPECT_TRUE(tree.CreateHeaderDragImage(-1).isNull());
    EXPECT_TRUE(tree.CreateBandDragImage(3).isNull());
    // A hidden column gets its stored width.
    tree.CreateColumn()->SetWidth(77);
    tree.GetColumn(1)->SetVisible(false);
    EXPECT_EQ(tree.CreateHeaderDragImage(1).width(), 77);
}

TEST(TreeListScrolling, PositionsFromCallersAreClamped)
{
    TCustomuxTreeListControl tree;
    fill(tree);
    tree.Bands().Add()->SetWidth(300);
    const int lastTop = 50 - tree.FullVisibleRowCount();
    const int lastLeft = tree.GetScrollableWidth() - tree.GetScrollableAreaWidth();
    struct Case { int top, left, wantTop, wantLeft; };
    for (const Case c : {Case{INT_MIN, INT_MIN, 0, 0}, Case{INT_MAX, INT_MAX, lastTop, lastLeft},
                         Case{-1, -1, 0, 0}, Case{50, 100000, lastTop, lastLeft}}) {
        tree.SetTopIndex(c.top);
        tree.SetLeftCoord(c.left);
        EXPECT_EQ(tree.GetTopIndex(), c.wantTop) << c.top;
        EXPECT_EQ(tree.LeftCoord(), c.wantLeft) << c.left;
        EXPECT_EQ(tree.VertScrollInfo().Pos, c.wantTop);
        EXPECT_EQ(tree.HorzScrollInfo().Pos, c.wantLeft);
    }
    for (int pos : {INT_MIN, INT_MAX}) {
        tree.SendScroll(SB_VERT, SB_THUMBTRACK, pos);
        tree.SendScroll(SB_HORZ, SB_THUMBPOSITION, pos);
    }
    EXPECT_EQ(tree.GetTopIndex(), lastTop);
    EXPECT_EQ(tree.LeftCoord(), lastLeft);
    // Bands and columns out of range: nothing scrolls.
    tree.MakeBandVisible(7);
    tree.MakeBandVisible(-1);
    tree.MakeColumnVisible(9);
    EXPECT_EQ(tree.LeftCoord(), lastLeft);
    tree.MakeBandVisible(0);
    EXPECT_EQ(tree.LeftCoord(), 0);
    tree.MakeColumnVisible(0);
    EXPECT_EQ(tree.LeftCoord(), 0);
    tree.MakeBandVisible(1);   // wider than the area: its left edge shows
    EXPECT_EQ(tree.LeftCoord(), tree.GetBandOffset(1));
}

TEST(TreeListWindowFrame, BorderByStyleAndLook)
{
    struct Case { TuxBorderStyle style; TuxLookAndFeel look; int width; TColor corner; };
    for (const Case c : {Case{bsSingle, lfStandard, 2, clBtnShadow}, Case{bsSingle, lfFlat, 1, clBtnShadow},
                         Case{bsSingle, lfUltraFlat, 1, clBtnShadow}, Case{bsNone, lfStandard, 0, clNone},
                         Case{bsNone, lfUltraFlat, 0, clNone}}) {
        TCustomuxTreeListControl tree;
        tree.resize(200, 100);
        tree.CreateColumn()->SetWidth(150);
        tree.SetLookAndFeel(c.look);
        tree.SetBorderStyle(c.style);
        EXPECT_EQ(tree.GetBorderWidth(), c.width) << c.style << c.look;
        EXPECT_EQ(tree.ClientRect(), TRect(0, 0, 200 - 2 * c.width, 100 - 2 * c.width));
        EXPECT_EQ(tree.ClientToWidget(TPoint(0, 0)), TPoint(c.width, c.width));
        // Everything fits: no scroll bars; the scrolled area is the client.
        EXPECT_FALSE(tree.HorzScrollInfo().Visible);
        EXPECT_EQ(tree.GetScrollableAreaWidth(), 200 - 2 * c.width);
        const QImage image = tree.PaintToImage();
        if (c.width > 0)
            EXPECT_EQ(image.pixel(0, 50), ColorToQColor(c.corner).rgb()) << c.style << c.look;
        else
            EXPECT_EQ(image.pixel(0, 50), ColorToQColor(tree.Color()).rgb());
    }
}
