// Widths, metrics, the layout record and hit testing.
#include "tltestutil.h"
#include "treelist/tree/tlmetrics.h"
#include "platform/widgets/imagelist.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The areas that only descendants switch on: a group panel, a status panel and
// footers below the rows of level 0.
class FullTree : public TCustomuxTreeListControl
{
public:
    int GetGroupPanelHeight() const override { return 20; }
    bool IsStatusPanelVisible() const override { return true; }
    bool IsLevelFooter(int level) const override { return level == 0; }
};

std::vector<int> displayWidths(TCustomuxTreeListControl &tree)
{
    std::vector<int> widths;
    for (int i = 0; i < tree.GetColumnCount(); ++i)
        widths.push_back(tree.GetColumnDisplayWidth(i));
    return widths;
}

std::vector<int> headerWidths(TCustomuxTreeListControl &tree)
{
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    std::vector<int> widths;
    for (const TuxTreeListDrawHeader &h : info.Headers)
        widths.push_back(h.HeaderRect.Width());
    tree.FreeDrawInfo(info);
    return widths;
}

} // namespace

TEST(TreeListWidths, MulDivRoundsToNearest)
{
    EXPECT_EQ(MulDiv(280, 50, 150), 93);
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(2000000000, 3, 3), 2000000000);   // 64-bit product
}

TEST(TreeListWidths, ColumnsShareTheirBand)
{
    TCustomuxTreeListControl tree;
    tree.resize(600, 200);
    tree.BeginUpdate();
    tree.SetOptionsEx(tree.GetOptionsEx().without(aoBandHeaderWidth));
    tree.Bands().Add();                      // leaves the default layout
    tree.Bands().GetItem(0)->SetWidth(400);
    for (int w : {50, 50, 100})
        tree.CreateColumn()->SetWidth(w);
    tree.EndUpdate();
    EXPECT_EQ(displayWidths(tree), (std::vector<int>{100, 100, 200}));
    EXPECT_EQ(headerWidths(tree), (std::vector<int>{100, 100, 200}));

    // The first column's minimum of 120 raises its width to 120; the shares
    // are rounded to the nearest pixel.
    tree.GetColumn(0)->SetMinWidth(120);
    EXPECT_EQ(tree.GetColumn(0)->Width(), 120);
    EXPECT_EQ(displayWidths(tree), (std::vector<int>{178, 74, 148}));
    EXPECT_EQ(headerWidths(tree), displayWidths(tree));

    // In a narrower band the first column is held at its minimum and the
    // width above all minimums goes to the others by their widths.
    tree.Bands().GetItem(0)->SetWidth(200);
    EXPECT_EQ(displayWidths(tree), (std::vector<int>{120, 33, 47}));
    EXPECT_EQ(headerWidths(tree), displayWidths(tree));
}

TEST(TreeListWidths, RowRuleCases)
{
    struct Case { int band; std::vector<TuxRowColumnWidth> columns; std::vector<int> want; };
    const Case cases[] = {
        {400, {{120, 120, true}, {50, 20, true}, {100, 20, true}}, {178, 74, 148}},
        {200, {{120, 120, true}, {50, 20, true}, {100, 20, true}}, {120, 33, 47}},
        {300, {{50, 20, false}, {100, 20, true}, {100, 20, true}}, {50, 125, 125}},   // a fixed column keeps its width
        {100, {{0, 0, true}, {0, 0, true}}, {0, 100}},                               // no widths to share by
        {90, {{40, 40, true}, {40, 40, true}, {40, 40, true}}, {40, 40, 10}},         // narrower than the minimums
        {100, {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RowDisplayWidths(c.band, c.columns), c.want) << c.band;
}

TEST(TreeListWidths, AutoWidthSharesTheClientByPreferredWidth)
{
    TCustomuxTreeListControl tree;
    tree.SetBorderStyle(bsNone);   // the client is the whole control
    tree.resize(800, 200);
    tree.BeginUpdate();
    tree.SetOptions(tree.GetOptions().with(aoAutoWidth));
    tree.SetOptionsEx(tree.GetOptionsEx().without(aoBandHeaderWidth));
    tree.Bands().Add();
    tree.Bands().GetItem(0)->SetWidth(100);
    tree.Bands().GetItem(1)->SetWidth(300);
    tree.EndUpdate();
    EXPECT_EQ(tree.GetBandDisplayWidth(0), 200);
    EXPECT_EQ(tree.GetBandDisplayWidth(1), 600);

    tree.Bands().GetItem(0)->SetMinWidth(500);   // its share is below MinWidth
    EXPECT_EQ(tree.GetBandDisplayWidth(0), 500);
    EXPECT_EQ(tree.GetBandDisplayWidth(1), 300);

    tree.Bands().GetItem(0)->SetSizing(false);   // nothing sizable: the minimal widths
    tree.Bands().GetItem(1)->SetSizing(false);
    EXPECT_EQ(tree.GetDataWidth(), 500 + 300);
}

TEST(TreeListWidths, KeepColumnWidthWhenAutoWidthGoesOff)
{
    TCustomuxTreeListControl tree;
    tree.SetBorderStyle(bsNone);
    tree.resize(400, 200);
    TuxTreeListColumn *c = tree.CreateColumn();
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoKeepColumnWidth));
    tree.SetOptions(tree.GetOptions().with(aoAutoWidth));
    const int shown = tree.GetColumnDisplayWidth(0);
    EXPECT_EQ(shown, 400);
    tree.SetOptions(tree.GetOptions().without(aoAutoWidth));
    EXPECT_EQ(c->Width(), shown);
    EXPECT_EQ(tree.GetColumnDisplayWidth(0), shown);
}

TEST(TreeListMetrics, PanelsAndRowHeights)
{
    TCustomuxTreeListControl tree;
    tree.SetShowHeader(false);
    EXPECT_EQ(tree.HeaderPanelHeight(), 0);
    tree.SetBandRowCount(3);
    EXPECT_EQ(tree.BandPanelHeight(), 0);       // bands hidden
    tree.SetShowBands(true);
    EXPECT_EQ(tree.BandPanelHeight(), 3 * tree.BandLineHeight() + 6);

    const int minimal = std::max(tree.TextHeight() + 3, 16);
    EXPECT_EQ(tree.MinRowLineHeight(), minimal);
    TImageList tall(16, 40);
    tree.SetImages(&tall);
    EXPECT_EQ(tree.MinRowLineHeight(), 40);
    tree.SetImages(nullptr);
    EXPECT_EQ(tree.MinRowLineHeight(), minimal);

    tree.SetDefaultRowHeight(minimal - 5);      // below the minimum
    EXPECT_EQ(tree.DefaultRowHeight(), minimal);
    EXPECT_FALSE(tree.IsDefaultRowHeightAssigned());
    tree.SetDefaultRowHeight(minimal + 10);
    EXPECT_EQ(tree.DefaultRowHeight(), minimal + 10);
    EXPECT_TRUE(tree.IsDefaultRowHeightAssigned());

    TuxTreeListNode *n = tree.Add();
    EXPECT_EQ(tree.GetRowHeight(n, tree.RowLineHeight(), false), minimal + 10);
    tree.SetShowGrid(true);
    EXPECT_EQ(tree.GetRowHeight(n, tree.RowLineHeight(), false), minimal + 10 + 1 - 1);
}

// Every layout change recalculates the metrics; the fonts are measured again
// only when one of them changed, and the heights follow that change.
TEST(TreeListMetrics, FontsAreMeasuredOnceWhileTheyStayTheSame)
{
    TCustomuxTreeListControl tree;
    tree.SetShowBands(true);
    const int measures = tree.FontMeasureCount();
    const int text = tree.TextHeight(), band = tree.BandLineHeight();
    for (int i = 0; i < 5; ++i)
        tree.LayoutChanged();
    tree.SetShowGrid(true);
    tree.SetBandRowCount(2);
    EXPECT_EQ(tree.FontMeasureCount(), measures);

    struct Change { const char *what; std::function<void(TCustomuxTreeListControl &)> apply; };
    const Change changes[] = {
        {"control font", [](auto &t) { TFont f = t.Font(); f.SetSize(16); t.Font().Assign(f); }},
        {"band font", [](auto &t) { TFont f = t.BandFont(); f.SetSize(20); t.SetBandFont(f); }},
        {"header font", [](auto &t) { TFont f = t.HeaderFont(); f.SetStyle(fsBold); t.SetHeaderFont(f); }},
    };
    for (const Change &c : changes) {
        const int before = tree.FontMeasureCount();
        c.apply(tree);
        tree.LayoutChanged();
        EXPECT_EQ(tree.FontMeasureCount(), before + 1) << c.what;
    }
    EXPECT_GT(tree.TextHeight(), text);
    EXPECT_GT(tree.BandLineHeight(), band);
}

TEST(TreeListMetrics, ScrollingStaysInRange)
{
    TCustomuxTreeListControl tree;
    tree.resize(200, 100);
    tree.CreateColumn()->SetWidth(500);
    tree.BeginUpdate();
    for (int i = 0; i < 50; ++i)
        tree.Add()->SetString(0, QString::number(i));
    tree.EndUpdate();
    tree.SetLeftCoord(10000);
    EXPECT_EQ(tree.LeftCoord(), tree.GetScrollableWidth() - tree.GetScrollableAreaWidth());
    tree.SetLeftCoord(-3);
    EXPECT_EQ(tree.LeftCoord(), 0);

    tree.SetTopIndex(1000);
    EXPECT_EQ(tree.GetTopIndex(), 50 - tree.FullVisibleRowCount());
    tree.SetFocusedAbsoluteIndex(20);
    tree.SetFocusedAbsoluteIndex(0);
    EXPECT_EQ(tree.GetTopIndex(), 0);
    tree.SetFocusedAbsoluteIndex(49);            // focusing shows the last row at the bottom
    EXPECT_EQ(tree.GetTopIndex() + tree.FullVisibleRowCount() - 1, 49);
    EXPECT_EQ(tree.VertScrollInfo().Max, 49);
    EXPECT_EQ(tree.VertScrollInfo().Pos, tree.GetTopIndex());

    TCustomuxTreeListControl one;
    one.Add();
    one.SetTopIndex(3);                          // a single row: nothing to scroll
    EXPECT_EQ(one.GetTopIndex(), 0);
}

TEST(TreeListLayout, NoBands)
{
    TCustomuxTreeListControl tree;
    tree.resize(300, 200);
    tree.Bands().Delete(0);
    tree.SetLeftCoord(0);
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    EXPECT_TRUE(info.Bands.empty());
    EXPECT_TRUE(info.Headers.empty());
    EXPECT_TRUE(info.Rows.empty());
    EXPECT_EQ(info.DataRight, info.RowsRect.left - 1);
}

TEST(TreeListLayout, FewRowsLeaveAnEmptyBottom)
{
    TCustomuxTreeListControl tree;
    tree.resize(300, 200);
    tree.SetShowIndicator(true);
    tree.CreateColumn();
    tree.Add();
    tree.Add();
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    ASSERT_EQ(info.Rows.size(), 2u);
    const int rowsBottom = info.RowsRect.top + info.Rows[0].RowHeight + info.Rows[1].RowHeight;
    EXPECT_EQ(info.LastRowBottom, rowsBottom - 1);
    EXPECT_EQ(info.EmptyRectBottom.top, rowsBottom);
    EXPECT_EQ(info.IndRect.bottom, rowsBottom);
    EXPECT_EQ(info.Rows[0].IndicatorKind, 1);     // the focused row
    EXPECT_EQ(info.Rows[1].IndicatorKind, 0);
}

TEST(TreeListLayout, FixedRightBandKeepsItsWidth)
{
    TCustomuxTreeListControl tree;
    tree.resize(300, 200);
    tree.BeginUpdate();
    tree.SetOptionsEx(tree.GetOptionsEx().without(aoBandHeaderWidth));
    tree.Bands().Add();
    tree.Bands().Add();
    tree.Bands().GetItem(0)->SetWidth(200);
    tree.Bands().GetItem(0)->SetFixed(bfLeft);
    tree.Bands().GetItem(2)->SetWidth(250);
    tree.Bands().GetItem(2)->SetFixed(bfRight);
    tree.EndUpdate();
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    EXPECT_EQ(info.FixedLeftRect.right, 200);
    EXPECT_EQ(info.FixedRightRect.left, 200);     // starts at the fixed-left edge
    EXPECT_EQ(info.FixedRightRect.Width(), 250);
    ASSERT_GE(info.FixedRightItem, 0);
    EXPECT_EQ(info.Bands[size_t(info.FixedRightItem)].BandIndex, 2);
}

// ---- hit testing ------------------------------------------------------------------------

TEST(TreeListHitTest, EveryArea)
{
    TImageList images(16, 16), stateImages(16, 16);
    FullTree tree;
    tree.resize(400, 400);
    tree.BeginUpdate();
    tree.SetShowBands(true);
    tree.SetShowIndicator(true);
    tree.SetShowFooter(true);
    tree.SetShowRowFooter(true);
    tree.SetShowNewItemRow(true);
    tree.SetOptions(tree.GetOptions().with(aoPreview));
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoBandPanelSizing).with(aoHeaderPanelSizing).with(aoRowSizing)
                          .without(aoAutoCalcPreviewLines));
    tree.Bands().Add();
    tree.SetImages(&images);
    tree.SetStateImages(&stateImages);
    TuxTreeListColumn *c0 = tree.CreateColumn();
    TuxTreeListColumn *c1 = tree.CreateColumn();
    TuxTreeListColumn *c2 = tree.CreateColumn();
    c2->SetBandIndex(1);
    TuxTreeListNode *root = tree.Add();
    TuxTreeListNode *child = root->AddChild();
    child->SetStateIndex(0);
    root->Expand(false);
    tree.EndUpdate();
    (void)c0;
    (void)c1;

    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    ASSERT_EQ(info.Rows.size(), 2u);
    ASSERT_EQ(info.Headers.size(), 3u);
    const TuxTreeListDrawHeader &h0 = info.Headers[0];
    const TuxTreeListDrawHeader &h2 = info.Headers[2];
    const int row0 = info.RowsRect.top;
    const int row1 = row0 + info.Rows[0].RowHeight;
    const int row1Bottom = row1 + info.Rows[1].RowHeight;
    const int mid0 = row0 + tree.RowLineHeight() / 2;
    const int mid1 = row1 + tree.RowLineHeight() / 2;
    const int left = info.RowsRect.left;

    struct Probe { const char *area; int x, y; int code; int column; };
    const Probe probes[] = {
        {"tree part away from button and images", left + 31, mid0, htNowhere, -1},
        {"header", h0.HeaderRect.left + 20, h0.HeaderRect.top + 5, htColumn, 0},
        {"header edge", h0.HeaderRect.right - 2, h0.HeaderRect.top + 5, htColumnEdge, 0},
        {"button", left + 8, mid0, htButton, -1},
        {"image", left + 16 + 16 + 20, mid1, htIcon, -1},
        {"state image", left + 16 + 16 + 4, mid1, htStateIcon, -1},
        {"indent", left + 4, mid1, htIndent, -1},
        {"cell", h0.HeaderRect.right + 20, mid0, htLabel, 1},
        {"right of the data", tree.ClientWidth() - 1, mid0, htRight, -1},
        {"outside", 400, 400, htOutside, -1},
        {"group panel", 100, 10, htGroupPanel, -1},
        {"band corner", 5, info.BandRect.top + 3, htBandButton, -1},
        {"band", info.Bands[0].BandRect.left + 20, info.BandRect.top + 3, htBand, -1},
        {"band edge", info.Bands[0].BandRect.right - 2, info.BandRect.top + 3, htBandEdge, -1},
        {"header corner", 5, info.HeaderRect.top + 5, htHeaderButton, -1},
        {"indicator", 5, mid0, htIndicator, -1},
        {"new-item row", h2.HeaderRect.left + 10, info.NewItemRowRect.top + 8, htNewRow, 2},
        {"row footer", h0.HeaderRect.right + 20, row1Bottom - 3, htRowFooter, 1},
        {"footer", h2.HeaderRect.left + 10, info.FooterRect.top + 3, htFooter, 2},
        {"band-panel edge", 100, info.BandRect.bottom - 1, htBandPanelEdge, -1},
        {"header-panel edge", 100, info.HeaderRect.bottom - 1, htHeaderPanelEdge, -1},
        {"row edge", 5, row1 + 3, htRowEdge, -1},
        {"preview", h0.HeaderRect.right + 20, row0 + info.Rows[0].RowHeight - 4, htPreview, -1},
        {"status panel", 100, info.StatusRect.top + 3, htStatusPanel, -1},
        {"empty rows area", h0.HeaderRect.right + 20, row1Bottom + 20, htNowhere, -1},
    };
    for (const Probe &p : probes) {
        TuxTreeListHitInfo hit;
        tree.GetHitInfo(QPoint(p.x, p.y), hit);
        EXPECT_EQ(int(hit.HitTest), p.code) << p.area << " at " << p.x << "," << p.y;
        if (p.column >= 0) {
            EXPECT_EQ(hit.Column, p.column) << p.area;
        }
    }

    TuxTreeListHitInfo outside;
    tree.GetHitInfo(QPoint(400, 400), outside);
    EXPECT_EQ(outside.Band, -1);
    EXPECT_EQ(outside.Column, -1);
    EXPECT_EQ(outside.Row, -1);
    EXPECT_EQ(outside.Node, nullptr);

    TuxTreeListHitInfo rowEdge;
    tree.GetHitInfo(QPoint(5, row1 + 3), rowEdge);
    EXPECT_EQ(rowEdge.Row, 0);
    EXPECT_EQ(rowEdge.Node, root);
    EXPECT_EQ(tree.GetNodeAt(h0.HeaderRect.right + 20, mid1), child);
}

TEST(TreeListHitTest, SizingEdgesFollowTheOptions)
{
    TCustomuxTreeListControl tree;
    tree.resize(400, 200);
    tree.CreateColumn()->SetWidth(100);
    tree.CreateColumn()->SetWidth(100);
    tree.Add();
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    const TuxTreeListDrawHeader h0 = info.Headers[0], h1 = info.Headers[1];
    const int y = h0.HeaderRect.top + 5;

    // default layout: bands hidden and aoBandHeaderWidth set, so the band-width
    // mode sizes the last column at the band's edge
    EXPECT_EQ(tree.GetHitTestCode(h0.HeaderRect.right - 2, y), htColumnEdge);
    EXPECT_EQ(tree.GetHitTestCode(h1.HeaderRect.right - 2, y), htColumnEdge);
    EXPECT_EQ(tree.GetHitTestCode(h1.HeaderRect.left + 2, y), htColumnEdge);   // just right of the previous edge

    tree.SetShowBands(true);     // outside band-width mode the last column's edge sizes the band
    tree.CalcDrawInfo(info);
    const int y2 = info.Headers[1].HeaderRect.top + 5;
    EXPECT_EQ(tree.GetHitTestCode(info.Headers[1].HeaderRect.right - 2, y2), htBandEdge);

    tree.SetOptions(tree.GetOptions().without(aoColumnSizing));
    EXPECT_EQ(tree.GetHitTestCode(info.Headers[0].HeaderRect.right - 2, y2), htColumn);
}

TEST(TreeListHitTest, TreePartWithoutChildrenOrImages)
{
    TCustomuxTreeListControl tree;
    tree.resize(400, 200);
    tree.CreateColumn();
    TuxTreeListNode *n = tree.Add();
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    const int y = info.RowsRect.top + 5;
    for (int x = info.RowsRect.left; x < info.RowsRect.left + 16; ++x) {
        const int code = tree.GetHitTestCode(x, y);
        EXPECT_TRUE(code == htIndent || code == htNowhere) << x << ": " << code;
    }
    EXPECT_EQ(tree.GetNodeAt(50, y), n);

    TCustomuxTreeListControl empty;
    empty.resize(300, 200);
    empty.CreateColumn();
    EXPECT_EQ(empty.GetHitTestCode(100, 100), htNowhere);
}

namespace {

// The parts of a layout record that the cache keeps, as text.
std::string layoutText(const TuxTreeListDrawInfo &info)
{
    std::string s;
    auto rect = [&](const TRect &r) {
        s += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
            + std::to_string(r.bottom) + " ";
    };
    for (const TRect &r : {info.BandRect, info.HeaderRect, info.RowsRect, info.IndRect, info.FooterRect,
                           info.EmptyRectRight, info.EmptyRectBottom, info.FixedLeftRect})
        rect(r);
    for (const TuxTreeListDrawBand &b : info.Bands)
        rect(b.VisibleRect);
    for (const TuxTreeListDrawHeader &h : info.Headers) {
        s += std::to_string(h.AbsoluteIndex) + ":";
        rect(h.HeaderRect);
    }
    for (const TuxTreeListDrawRow &r : info.Rows)
        s += r.Node->GetString(0).toStdString() + "/" + std::to_string(r.IndicatorKind) + " ";
    s += std::to_string(info.DataRight);
    return s;
}

} // namespace

TEST(TreeListLayout, CachedRecordFollowsEveryChange)
{
    TCustomuxTreeListControl tree;
    tree.resize(300, 160);
    tree.BeginUpdate();
    tree.SetShowBands(true);
    tree.Bands().Add();
    for (int i = 0; i < 3; ++i) {
        TuxTreeListColumn *c = tree.CreateColumn();
        c->SetWidth(80);
        c->SetBandIndex(i == 2 ? 1 : 0);
    }
    for (int i = 0; i < 12; ++i)
        addNamed(tree, i % 3 ? tree.GetLastNode() : nullptr, QString::number(i));
    tree.EndUpdate();

    const std::pair<const char *, std::function<void()>> steps[] = {
        {"width", [&] { tree.GetColumn(0)->SetWidth(150); }},
        {"hide column", [&] { tree.GetColumn(1)->SetVisible(false); }},
        {"band width", [&] { tree.Bands().GetItem(1)->SetWidth(40); }},
        {"resize", [&] { tree.resize(200, 120); }},
        {"scroll sideways", [&] { tree.SetLeftCoord(30); }},
        {"expand", [&] { tree.FullExpand(); }},
        {"scroll down", [&] { tree.SetTopIndex(3); }},
        {"focus", [&] { tree.SetFocusedAbsoluteIndex(4); }},
        {"header off", [&] { tree.SetShowHeader(false); }},
        {"indicator", [&] { tree.SetShowIndicator(true); }},
        {"fixed band", [&] { tree.Bands().GetItem(0)->SetFixed(bfLeft); }},
        {"delete", [&] { delete tree.GetFirstNode(); }},
        {"collapse", [&] { tree.FullCollapse(); }},
        {"auto width", [&] { tree.SetOptions(tree.GetOptions().with(aoAutoWidth)); }},
    };
    for (const auto &[name, step] : steps) {
        TuxTreeListDrawInfo before;
        tree.CalcDrawInfo(before);     // fills the cache before the change
        step();
        TuxTreeListDrawInfo cached, fresh;
        tree.CalcDrawInfo(cached);
        tree.InvalidateLayout();
        tree.CalcDrawInfo(fresh);
        EXPECT_EQ(layoutText(cached), layoutText(fresh)) << name;
    }
}
