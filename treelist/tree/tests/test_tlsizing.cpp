// Sizing: the limits of the sizing lines and how a new band or column width
// is shared with its neighbours.
#include "tltestutil.h"

#include <numeric>
#include <gtest/gtest.h>

namespace {

// Bands of 100, 150 and 250 pixels in a control whose data width they fill
// exactly, one column per band.
struct SizingTree
{
    TCustomuxTreeListControl tree;
    SizingTree(bool autoWidth, std::vector<int> bandWidths = {100, 150, 250})
    {
        tree.BeginUpdate();
        tree.SetShowBands(true);
        tree.SetOptionsEx(tree.GetOptionsEx().without(aoBandHeaderWidth));
        for (size_t i = 0; i < bandWidths.size(); ++i) {
            TuxTreeListBand *b = i == 0 ? tree.Bands().GetItem(0) : tree.Bands().Add();
            b->SetMinWidth(10);
            b->SetWidth(bandWidths[i]);
            TuxTreeListColumn *c = tree.CreateColumn();
            c->SetBandIndex(int(i));
            c->SetMinWidth(10);
            c->SetWidth(bandWidths[i]);
        }
        if (autoWidth)
            tree.SetOptions(tree.GetOptions().with(aoAutoWidth));
        tree.EndUpdate();
        const int sum = std::accumulate(bandWidths.begin(), bandWidths.end(), 0);
        // The data width equals the bands' sum: no sharing by the control itself.
        tree.resize(sum + 2 * tree.GetBorderWidth(), 200);
        tree.LayoutChanged();
    }
    std::vector<int> bandWidths()
    {
        std::vector<int> w;
        for (int b = 0; b < tree.GetVisibleBandCount(); ++b)
            w.push_back(tree.GetBandDisplayWidth(b));
        return w;
    }
};

} // namespace

TEST(TreeListSizing, ABandWithAutoWidthSharesWithItsNeighbours)
{
    struct Case { int band; int width; std::vector<int> want; };
    const Case cases[] = {
        {0, 150, {150, 131, 219}},      // the bands after it share the change in proportion
        {1, 100, {100, 100, 300}},
        {2, 200, {120, 180, 200}},      // the last band: the bands before it share
        {2, 250, {100, 150, 250}},
    };
    for (const Case &k : cases) {
        SizingTree t(true);
        ASSERT_EQ(t.bandWidths(), (std::vector<int>{100, 150, 250}));
        t.tree.SizeBandAutoWidth(k.band, k.width);
        const std::vector<int> got = t.bandWidths();
        EXPECT_EQ(got, k.want) << k.band << " " << k.width;
        EXPECT_EQ(std::accumulate(got.begin(), got.end(), 0), 500);
    }
}

TEST(TreeListSizing, AColumnWithAutoWidthSharesWithinItsRowAndTheSumStays)
{
    TCustomuxTreeListControl tree;
    tree.BeginUpdate();
    tree.SetOptionsEx(tree.GetOptionsEx().without(aoBandHeaderWidth));
    for (int w : {100, 100, 100}) {
        TuxTreeListColumn *c = tree.CreateColumn();
        c->SetMinWidth(10);
        c->SetWidth(w);
    }
    tree.Bands().GetItem(0)->SetWidth(300);
    tree.SetOptions(tree.GetOptions().with(aoAutoWidth));
    tree.EndUpdate();
    tree.resize(300 + 2 * tree.GetBorderWidth(), 200);
    tree.LayoutChanged();
    auto widths = [&] {
        std::vector<int> w;
        for (int i = 0; i < 3; ++i)
            w.push_back(tree.GetColumnDisplayWidth(i));
        return w;
    };
    ASSERT_EQ(widths(), (std::vector<int>{100, 100, 100}));
    tree.SizeColumnInRow(0, 0, 133);
    EXPECT_EQ(widths(), (std::vector<int>{133, 84, 83}));    // 83.5 rounds to the nearest
    tree.SizeColumnInRow(0, 2, 50);      // the last column: the columns before it share
    const std::vector<int> w = widths();
    EXPECT_EQ(w[2], 50);
    EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), 300);
}

TEST(TreeListSizing, AColumnWithoutAutoWidthWidensItsBand)
{
    TCustomuxTreeListControl tree;
    tree.resize(600, 200);
    tree.BeginUpdate();
    tree.SetShowBands(true);
    tree.SetOptionsEx(tree.GetOptionsEx().without(aoBandHeaderWidth));
    tree.SetHeaderPanelRowCount(2);
    const int widths[] = {60, 90, 100, 50};
    const int rows[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        TuxTreeListColumn *c = tree.CreateColumn();
        c->SetMinWidth(10);
        c->SetWidth(widths[i]);
        c->SetRowIndex(rows[i]);
    }
    tree.Bands().GetItem(0)->SetWidth(150);
    tree.EndUpdate();
    tree.SizeColumn(0, 0, 90);          // the band grows by 30 to 180
    EXPECT_EQ(tree.GetBandWidth(0), 180);
    EXPECT_EQ(tree.GetColumnWidth(0), 90);
    EXPECT_EQ(tree.GetColumnWidth(1), 90);
    // The other row is scaled by 180 / 150; its last column takes the rest.
    EXPECT_EQ(tree.GetColumnWidth(2), 120);
    EXPECT_EQ(tree.GetColumnWidth(3), 60);
}

TEST(TreeListSizing, AColumnStopsAtItsBandUnlessFullSizingIsOn)
{
    SizingTree t(false);
    t.tree.resize(700, 200);
    t.tree.LayoutChanged();
    int low = 0, high = 0;
    t.tree.GetColumnSizingLimits(1, low, high);
    TuxTreeListDrawInfo info;
    t.tree.CalcDrawInfo(info);
    EXPECT_EQ(high, info.Bands[1].BandRect.right);
    EXPECT_EQ(low, info.Bands[1].BandRect.left + 10);
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoFullSizing));
    t.tree.GetColumnSizingLimits(1, low, high);
    EXPECT_EQ(high, 100000);
    t.tree.GetBandSizingLimits(1, low, high);
    EXPECT_EQ(high, 100000);
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().without(aoFullSizing));
    t.tree.GetBandSizingLimits(1, low, high);
    EXPECT_EQ(high, t.tree.ClientWidth() - 2);
}

TEST(TreeListSizing, PanelSizingSnapsToWholeRows)
{
    TCustomuxTreeListControl tree;
    tree.resize(400, 300);
    tree.SetShowBands(true);
    tree.CreateColumn();
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoBandPanelSizing).with(aoHeaderPanelSizing));
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    // Band panel: press on its lower edge, release between two row edges.
    const int top = info.BandRect.top;
    const int one = top + tree.GetBandPanelHeight(1), two = top + tree.GetBandPanelHeight(2);
    ASSERT_EQ(tree.GetHitTestCode(50, info.BandRect.bottom - 1), htBandPanelEdge);
    tree.MouseDown(mbLeft, TShiftState(), 50, info.BandRect.bottom - 1);
    ASSERT_EQ(tree.State(), tsBandPanelSizing);
    tree.MouseMove(TShiftState(ssLeft), 50, (one + two) / 2 + ((one + two) % 2 ? 1 : 0));
    EXPECT_EQ(tree.SizingLineRect().top, two);       // the midpoint takes the larger count
    tree.MouseMove(TShiftState(ssLeft), 50, top + 1000);
    EXPECT_EQ(tree.SizingLineRect().top, top + tree.GetBandPanelHeight(5));
    tree.MouseMove(TShiftState(ssLeft), 50, two + 1);
    tree.MouseUp(mbLeft, TShiftState(), 50, two + 1);
    EXPECT_EQ(tree.GetBandPanelRowCount(), 2);
    // Header panel: k = (y + line / 2 - top) / line, between 1 and 4.
    tree.CalcDrawInfo(info);
    const int line = tree.HeaderLineHeight();
    ASSERT_EQ(tree.GetHitTestCode(50, info.HeaderRect.bottom - 1), htHeaderPanelEdge);
    tree.MouseDown(mbLeft, TShiftState(), 50, info.HeaderRect.bottom - 1);
    ASSERT_EQ(tree.State(), tsHeaderPanelSizing);
    tree.MouseMove(TShiftState(ssLeft), 50, info.HeaderRect.top + 3 * line - line / 2);
    EXPECT_EQ(tree.SizingLineRect().top, info.HeaderRect.top + 3 * line);
    tree.MouseUp(mbLeft, TShiftState(), 50, info.HeaderRect.top + 3 * line - line / 2);
    EXPECT_EQ(tree.GetHeaderPanelRowCount(), 3);
}

TEST(TreeListSizing, RowLineHeightForAHeight)
{
    TCustomuxTreeListControl tree;
    tree.resize(300, 200);
    tree.CreateColumn();
    TuxTreeListNode *node = addNamed(tree, nullptr, QStringLiteral("a"));
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoRowSizing));
    const int minimal = tree.GetMinRowLineHeight();
    EXPECT_EQ(tree.GetRowLineCountForHeight(nullptr, 40), tree.RowLineHeight());
    EXPECT_EQ(tree.GetRowLineCountForHeight(node, minimal - 1), tree.RowLineHeight());
    EXPECT_EQ(tree.GetRowLineCountForHeight(node, 40), 40);
    // With the preview two lines below the row the line gets what remains.
    tree.SetOptions(tree.GetOptions().with(aoPreview));
    tree.SetOptionsEx(tree.GetOptionsEx().without(aoAutoCalcPreviewLines));
    const int withPreview = tree.GetRowLineCountForHeight(node, 60);
    EXPECT_LT(withPreview, 60);
    EXPECT_LE(tree.GetRowHeight(node, withPreview, true), 60);
    EXPECT_GT(tree.GetRowHeight(node, withPreview + 1, true), 60);
}
