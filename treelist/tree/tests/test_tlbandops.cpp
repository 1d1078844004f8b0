// Band and header operations: moving, showing and hiding with their events,
// who may be dragged, and fitting column widths to texts and captions.
#include "tltestutil.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

struct BandTree
{
    TCustomuxTreeListControl tree;
    BandTree()
    {
        tree.resize(400, 200);
        tree.BeginUpdate();
        tree.SetShowBands(true);
        for (const char *caption : {"A", "B", "C"})
            tree.Bands().Add()->SetCaption(QString::fromLatin1(caption));
        tree.Bands().Delete(0);
        tree.EndUpdate();
    }
    QString order() const
    {
        QStringList captions;
        for (int i = 0; i < tree.Bands().Count(); ++i)
            captions << tree.Bands().GetItem(i)->Caption();
        return captions.join(QLatin1Char(' '));
    }
};

int margin(const TCustomuxTreeList &tree)
{
    return QFontMetrics(tree.Font().toQFont()).horizontalAdvance(QLatin1Char('0')) / 2 + 1;
}

} // namespace

TEST(TreeListBandOperations, MovingDraggingShowingAndHidingBands)
{
    BandTree t;
    ASSERT_EQ(t.order(), "A B C");
    t.tree.MoveBand(1, 1);
    EXPECT_EQ(t.order(), "A B C");
    t.tree.MoveBand(0, 2);
    EXPECT_EQ(t.order(), "B C A");

    int asked = 0;
    t.tree.OnCanBandDragging = [&](TCustomuxTreeListControl &, TuxTreeListBand *, bool &) { ++asked; };
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoBandMoving));
    EXPECT_TRUE(t.tree.CanBandDragging(0));
    EXPECT_EQ(asked, 1);
    t.tree.Bands().GetItem(0)->SetFixed(bfLeft);
    EXPECT_FALSE(t.tree.CanBandDragging(0));
    EXPECT_EQ(asked, 1);                               // a fixed band is not offered to the handler

    BandTree s;
    std::vector<int> shown;
    s.tree.OnShowBand = [&](TCustomuxTreeListControl &, TuxTreeListBand *, int position) { shown.push_back(position); };
    int hidden = 0;
    s.tree.OnHideBand = [&](TCustomuxTreeListControl &, TuxTreeListBand *) { ++hidden; };
    s.tree.HideBand(2);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(s.tree.CanShowBand(2));
    s.tree.ShowBand(-3, 2);                            // C to the first place
    EXPECT_EQ(s.order(), "C A B");
    s.tree.HideBand(0);
    s.tree.ShowBand(7, 0);                             // past the visible count: the last index
    EXPECT_EQ(s.order(), "A B C");
    EXPECT_EQ(shown, (std::vector<int>{0, 7}));
    s.tree.Bands().GetItem(1)->SetDisableCustomizing(true);
    s.tree.HideBand(1);
    EXPECT_FALSE(s.tree.CanShowBand(1));
}

TEST(TreeListBandOperations, ShowingHidingAndMovingColumns)
{
    BandTree t;
    TuxTreeListColumn *name = t.tree.CreateColumn();
    TuxTreeListColumn *size = t.tree.CreateColumn();
    std::vector<std::string> events;
    t.tree.OnHideHeader = [&](TCustomuxTreeListControl &, TuxTreeListColumn *) { events.push_back("hide"); };
    t.tree.OnShowHeader = [&](TCustomuxTreeListControl &, TuxTreeListColumn *, int band, int, int) {
        events.push_back("show " + std::to_string(band));
    };
    t.tree.OnHeaderMoved = [&](TCustomuxTreeListControl &, TuxTreeListColumn *) { events.push_back("moved"); };
    t.tree.HideColumn(1);
    EXPECT_FALSE(size->Visible());
    EXPECT_TRUE(t.tree.IsColumnInCustomizeBox(1));
    EXPECT_FALSE(t.tree.IsColumnShown(1));
    t.tree.ShowColumn(2, 0, 0, 1);
    EXPECT_TRUE(t.tree.IsColumnShown(1));
    EXPECT_EQ(size->BandIndex(), 2);
    t.tree.MoveColumn(t.tree.IndexOfColumn(name), 2, 0, 1);
    EXPECT_EQ(name->BandIndex(), 2);
    EXPECT_EQ(name->ColIndex(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"hide", "show 2", "moved"}));
    // A column of a hidden band is in the customize box only when asked for.
    // (Moving a column within its band row may change its data index.)
    t.tree.Bands().GetItem(2)->SetVisible(false);
    EXPECT_FALSE(t.tree.IsColumnInCustomizeBox(t.tree.IndexOfColumn(name)));
    t.tree.ShowHiddenInCustomizeBox = true;
    EXPECT_TRUE(t.tree.IsColumnInCustomizeBox(t.tree.IndexOfColumn(name)));
    name->SetDisableCustomizing(true);
    EXPECT_FALSE(t.tree.IsColumnInCustomizeBox(t.tree.IndexOfColumn(name)));
}

TEST(TreeListBandOperations, FittingWidths)
{
    TCustomuxTreeListControl tree;
    TuxTreeListColumn *c = tree.CreateColumn();
    c->SetCaption(QStringLiteral("Aktenzeichen"));
    const int caption = QFontMetrics(tree.HeaderFont().toQFont()).horizontalAdvance(c->Caption());
    struct Case { bool disableFilter; bool sizing; int want; };
    const Case cases[] = {
        {false, true, caption + 15 + 2 * margin(tree)},
        {true, true, caption + 2 * margin(tree)},
        {false, false, 77},                             // a column that cannot be sized keeps its width
    };
    for (const Case &k : cases) {
        c->SetWidth(77);
        c->SetDisableFilter(k.disableFilter);
        c->SetSizing(k.sizing);
        tree.FitColumnWidths(c);
        EXPECT_EQ(c->Width(), k.want) << k.disableFilter << k.sizing;
    }

    // The tree column counts each node's level + 1 indents, collapsed or not.
    c->SetSizing(true);
    c->SetDisableFilter(true);
    c->SetCaption(QString());
    TuxTreeListNode *root = addNamed(tree, nullptr, QStringLiteral("x"));
    TuxTreeListNode *child = addNamed(tree, root, QStringLiteral("Sehr langer Text"));
    tree.SetNodeImageIndex(root, -1);
    tree.SetNodeImageIndex(child, -1);
    int changed = 0;
    tree.OnChangedColumnsWidth = [&](TObject *) { ++changed; };
    tree.DoColumnEdgeDblClick(0);
    EXPECT_EQ(c->Width(), c->GetBestFitWidth(child) + 2 * TCustomuxTreeList::Indent + 2 * margin(tree));
    EXPECT_EQ(changed, 1);
}
