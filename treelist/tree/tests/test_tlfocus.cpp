// Focus, the keys the control asks for, cursors over sizing edges, the
// status button's delayed hint and fonts taken from the parent.
#include "tltestutil.h"

#include "platform/widgets/clock.h"
#include "platform/widgets/gdiconst.h"

#include <gtest/gtest.h>

namespace {

class StatusTree : public TCustomuxTreeListControl
{
public:
    bool IsStatusPanelVisible() const override { return true; }
    bool HasStatusButton() const override { return true; }
    QString GetStatusButtonHint() const override { return QStringLiteral("Filter entfernen"); }
};

} // namespace

TEST(TreeListFocus, KeysTheControlAsksFor)
{
    struct Case { bool editing; bool autoSearch; bool tabs; unsigned want; };
    const Case cases[] = {
        {false, false, false, DLGC_WANTARROWS},
        {true, false, false, DLGC_WANTARROWS | DLGC_WANTCHARS},
        {false, true, false, DLGC_WANTARROWS | DLGC_WANTCHARS},
        {false, false, true, DLGC_WANTARROWS | DLGC_WANTTAB},
    };
    for (const Case &k : cases) {
        TCustomuxTreeListControl tree;
        TuxTreeListOptions o = tree.GetOptions().without(aoEditing).without(aoTabs);
        if (k.editing)
            o = o.with(aoEditing);
        if (k.tabs)
            o = o.with(aoTabs);
        tree.SetOptions(o);
        tree.SetOptionsEx(k.autoSearch ? tree.GetOptionsEx().with(aoAutoSearch) : tree.GetOptionsEx().without(aoAutoSearch));
        EXPECT_EQ(tree.GetDlgCode(), k.want) << k.editing << k.autoSearch << k.tabs;
    }
}

TEST(TreeListFocus, GettingTheFocusFocusesTheTopNodeWithoutEvents)
{
    SmallTree t;
    t.tree.resize(200, 150);
    t.tree.CreateColumn();
    t.tree.SetOptions(t.tree.GetOptions().without(aoRowSelect));
    int changes = 0;
    t.tree.OnChangeNode = [&](TCustomuxTreeList &, TuxTreeListNode *, TuxTreeListNode *) { ++changes; };
    showFocused(t.tree);
    EXPECT_EQ(t.tree.FocusedNode(), t.tree.TopVisibleNode());
    EXPECT_EQ(t.tree.GetFocusedColumn(), 0);
    EXPECT_EQ(changes, 0);
    t.tree.hide();
}

TEST(TreeListFocus, SplitCursorsOverSizingEdges)
{
    TCustomuxTreeListControl tree;
    tree.resize(300, 200);
    tree.SetShowBands(true);
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoBandPanelSizing));
    tree.CreateColumn()->SetWidth(80);
    tree.CreateColumn()->SetWidth(80);
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    TuxTreeListHitInfo hit;
    const TRect header = info.Headers[0].HeaderRect;
    tree.GetHitInfo(QPoint(header.right - 1, (header.top + header.bottom) / 2), hit);
    ASSERT_EQ(hit.HitTest, htColumnEdge);
    EXPECT_EQ(tree.GetSizingCursor(hit), crHSplit);
    tree.GetHitInfo(QPoint(20, info.BandRect.bottom - 1), hit);
    ASSERT_EQ(hit.HitTest, htBandPanelEdge);
    EXPECT_EQ(tree.GetSizingCursor(hit), crVSplit);
    tree.GetHitInfo(QPoint(header.left + 20, (header.top + header.bottom) / 2), hit);
    EXPECT_EQ(tree.GetSizingCursor(hit), tree.Cursor());
    // While a column is sized the split cursor stays wherever the pointer is.
    tree.MouseDown(mbLeft, TShiftState(), header.right - 1, (header.top + header.bottom) / 2);
    ASSERT_EQ(tree.State(), tsColumnSizing);
    EXPECT_EQ(tree.GetSizingCursor(hit), crHSplit);
    tree.CancelState();
}

TEST(TreeListFocus, TheStatusButtonHintWaitsASecondAndStaysFiveSeconds)
{
    TFakeClockScope fake;
    auto tree = std::make_unique<StatusTree>();
    tree->resize(300, 200);
    tree->CreateColumn();
    tree->show();
    const TRect button = tree->GetStatusButtonRect();
    ASSERT_FALSE(button.IsEmpty());
    const TPoint p((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    ASSERT_EQ(tree->GetHitTestCode(p.x, p.y), htStatusPanel);
    tree->MouseMove(TShiftState(), p.x, p.y);
    fake.clock.Advance(999);
    EXPECT_FALSE(tree->IsStatusHintShown());
    tree->MouseMove(TShiftState(), p.x + 1, p.y);      // moving on the button does not restart the wait
    fake.clock.Advance(1);
    EXPECT_TRUE(tree->IsStatusHintShown());
    fake.clock.Advance(4999);
    EXPECT_TRUE(tree->IsStatusHintShown());
    fake.clock.Advance(1);
    EXPECT_FALSE(tree->IsStatusHintShown());
    EXPECT_EQ(fake.clock.ActiveTimers(), 0);
    // Leaving the button before the delay: no hint; the control going away
    // with a running delay stops it.
    tree->MouseMove(TShiftState(), p.x, p.y);
    tree->MouseMove(TShiftState(), 5, 5);
    fake.clock.Advance(2000);
    EXPECT_FALSE(tree->IsStatusHintShown());
    tree->MouseMove(TShiftState(), p.x, p.y);
    tree.reset();
    EXPECT_EQ(fake.clock.ActiveTimers(), 0);
    fake.clock.Advance(2000);
}

TEST(TreeListFocus, FontsOfTheParentUntilASubFontIsSet)
{
    TCustomuxTreeListControl tree;
    EXPECT_TRUE(tree.ParentFont());
    TFont font;
    font.SetName(QStringLiteral("DejaVu Sans"));
    font.SetSize(11);
    tree.ParentFontChanged(font);
    EXPECT_EQ(tree.BandFont().Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(tree.HeaderFont().Size(), 11);
    EXPECT_EQ(tree.PreviewFont().Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(tree.PreviewFont().Color(), clBlue);
    EXPECT_TRUE(tree.ParentFont());
    TFont band;
    band.SetSize(14);
    tree.SetBandFont(band);
    EXPECT_FALSE(tree.ParentFont());
    tree.ParentFontChanged(font);
    EXPECT_EQ(tree.BandFont().Size(), 14);
}
