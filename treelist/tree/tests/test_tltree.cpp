// The control core: update brackets, display order and flat lists, focus,
// navigation, clearing, sorting and text lines.
#include "tltestutil.h"
#include "treelist/tree/tlsort.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

namespace {
// Counts completed layouts; the hook runs once per re-layout.
class CountingTree : public TCustomuxTreeListControl
{
public:
    int layouts = 0;
    void AfterLayoutChanged() override { ++layouts; }
};
} // namespace

TEST(TreeListCore, OnlyTheOutermostEndUpdateRelaysOut)
{
    CountingTree tree;
    tree.layouts = 0;
    tree.BeginUpdate();
    tree.BeginUpdate();
    tree.Add();
    tree.EndUpdate();
    EXPECT_EQ(tree.layouts, 0);
    EXPECT_EQ(tree.UpdateLock(), 1);
    tree.EndUpdate();
    EXPECT_EQ(tree.layouts, 1);
    EXPECT_EQ(tree.UpdateLock(), 0);
    tree.EndUpdate();                 // an unbalanced end does not go negative
    EXPECT_EQ(tree.UpdateLock(), 0);
}

TEST(TreeListCore, EmptyTree)
{
    TCustomuxTreeListControl tree;
    EXPECT_EQ(tree.GetAbsoluteCount(), 0);
    EXPECT_EQ(tree.GetTopIndex(), -1);
    EXPECT_EQ(tree.GetAbsoluteNode(0), nullptr);
    EXPECT_TRUE(tree.IsBOF());
    EXPECT_TRUE(tree.IsEOF());
    EXPECT_EQ(tree.GetItem(0), nullptr);
    EXPECT_EQ(tree.GetLastNode(), nullptr);
    EXPECT_FALSE(tree.GotoNext(false));
    tree.SetFocusedAbsoluteIndex(3);
    EXPECT_EQ(tree.FocusedNode(), nullptr);
    tree.FullExpand();
    tree.FullCollapse();
    TCustomuxTreeListControl other;
    TuxTreeListNode *foreign = other.Add();
    EXPECT_EQ(tree.GetAbsoluteIndex(foreign), -1);
}

TEST(TreeListCore, FirstNodeBecomesTopAndFocused)
{
    SmallTree t;
    EXPECT_EQ(t.tree.TopVisibleNode(), t.a);
    EXPECT_EQ(t.tree.FocusedNode(), t.a);
    EXPECT_EQ(t.tree.GetTopIndex(), 0);
    EXPECT_EQ(displayOrder(t.tree), "a b c");
    EXPECT_EQ(t.tree.GetLastNode(), t.c);
}

TEST(TreeListCore, FocusedAbsoluteIndexIsClamped)
{
    SmallTree t;
    t.tree.FullExpand();
    t.tree.SetFocusedAbsoluteIndex(-5);
    EXPECT_EQ(t.tree.FocusedNode(), t.a);
    t.tree.SetFocusedAbsoluteIndex(100);
    EXPECT_EQ(t.tree.FocusedNode(), t.c);
    t.tree.SetFocusedAbsoluteIndex(2);
    EXPECT_EQ(t.tree.FocusedNode(), t.a11);
    EXPECT_EQ(t.tree.GetFocusedAbsoluteIndex(), 2);
}

TEST(TreeListCore, RelativeNavigation)
{
    SmallTree t;
    // a is collapsed: with the flag GotoNext goes into its children
    EXPECT_TRUE(t.tree.GotoNext(true));
    EXPECT_EQ(t.tree.FocusedNode(), t.a1);
    EXPECT_TRUE(t.a->Expanded());           // focusing a hidden node shows it
    t.a->Collapse(true);
    EXPECT_EQ(t.tree.FocusedNode(), t.a);
    EXPECT_TRUE(t.tree.GotoNext(false));
    EXPECT_EQ(t.tree.FocusedNode(), t.b);
    EXPECT_TRUE(t.tree.GotoPrev(false));
    EXPECT_EQ(t.tree.FocusedNode(), t.a);
    EXPECT_TRUE(t.tree.IsBOF());
    EXPECT_EQ(t.tree.GetRelativeNode(t.a, 3, false), t.c);
    EXPECT_EQ(t.tree.GetRelativeNode(t.a, 3, true), t.c);
    EXPECT_EQ(t.tree.GetRelativeNode(t.b, 0, false), t.a);
    EXPECT_EQ(t.tree.GetRelativeNode(t.b, 9, false), nullptr);
    EXPECT_EQ(t.tree.GetRelativeNode(nullptr, 0, false), nullptr);
    t.tree.GotoRelativeNode(3, false);
    EXPECT_TRUE(t.tree.IsEOF());
}

TEST(TreeListCore, FocusEventsForNodeAndColumn)
{
    SmallTree t;
    auto *c0 = t.tree.CreateColumn();
    auto *c1 = t.tree.CreateColumn();
    (void)c0;
    (void)c1;
    int nodeChanges = 0, columnChanges = 0;
    t.tree.OnChangeNode = [&](TCustomuxTreeList &, TuxTreeListNode *, TuxTreeListNode *) { ++nodeChanges; };
    t.tree.OnChangeColumn = [&](TCustomuxTreeList &, TuxTreeListNode *, int) { ++columnChanges; };

    // row select: a column change alone does nothing
    t.tree.SetFocusedNodeColumn(t.a, 1, false);
    EXPECT_EQ(nodeChanges, 0);
    EXPECT_EQ(columnChanges, 0);

    t.tree.SetOptions(t.tree.GetOptions().without(aoRowSelect));
    t.tree.SetFocusedNodeColumn(t.a, 1, false);
    EXPECT_EQ(nodeChanges, 0);
    EXPECT_EQ(columnChanges, 1);
    EXPECT_EQ(t.tree.GetFocusedColumn(), 1);

    t.tree.SetFocusedNodeColumn(t.b, 1, false);
    EXPECT_EQ(nodeChanges, 1);
    EXPECT_EQ(columnChanges, 1);
    t.tree.SetFocusedColumn(7);            // out of range: ignored
    EXPECT_EQ(t.tree.GetFocusedColumn(), 1);
}

TEST(TreeListCore, RepaintsOnlyTheRowsThatChange)
{
    class CountingTree : public TCustomuxTreeListControl
    {
    public:
        std::vector<TuxTreeListNode *> invalidated;
        void InvalidateNode(TuxTreeListNode *node, bool toBottom) override
        {
            invalidated.push_back(node);
            TCustomuxTreeListControl::InvalidateNode(node, toBottom);
        }
    };
    struct Case
    {
        const char *what;
        bool rowSelect;
        int column;
        size_t repaints;
        int columnEvents;
    };
    const Case cases[] = {
        {"row select: a column change alone", true, 1, 0, 0},
        {"cell select: another cell of the row", false, 1, 1, 1},
        {"cell select: the same cell", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CountingTree tree;
        tree.CreateColumn();
        tree.CreateColumn();
        TuxTreeListNode *a = addNamed(tree, nullptr, QStringLiteral("a"));
        addNamed(tree, nullptr, QStringLiteral("b"));
        if (!c.rowSelect)
            tree.SetOptions(tree.GetOptions().without(aoRowSelect));
        tree.SetFocusedNodeColumn(a, 0, false);
        int columnEvents = 0, nodeEvents = 0;
        tree.OnChangeColumn = [&](TCustomuxTreeList &, TuxTreeListNode *, int) { ++columnEvents; };
        tree.OnChangeNode = [&](TCustomuxTreeList &, TuxTreeListNode *, TuxTreeListNode *) { ++nodeEvents; };
        tree.invalidated.clear();
        tree.SetFocusedNodeColumn(a, c.column, false);
        EXPECT_EQ(tree.invalidated.size(), c.repaints);
        EXPECT_EQ(columnEvents, c.columnEvents);
        EXPECT_EQ(nodeEvents, 0);
    }

    // An image index equal to what OnGetImageIndex answers is not stored, but
    // the row is repainted.
    CountingTree tree;
    TuxTreeListNode *n = addNamed(tree, nullptr, QStringLiteral("n"));
    tree.OnGetImageIndex = [](TCustomuxTreeListControl &, TuxTreeListNode *, int &index) { index = 4; };
    tree.invalidated.clear();
    n->SetImageIndex(4);
    EXPECT_EQ(static_cast<TuxTreeListTextNode *>(n)->ImageIndex, 0);
    EXPECT_EQ(tree.invalidated, std::vector<TuxTreeListNode *>{n});
}

TEST(TreeListCore, ClearNodesResetsEveryReference)
{
    SmallTree t;
    t.tree.FullExpand();
    t.tree.SetFocusedAbsoluteIndex(3);
    t.tree.SetDragNode(t.a2);
    t.tree.SetSelectionAnchor(t.b);
    int deletions = 0;
    t.tree.OnDeletion = [&](TCustomuxTreeList &, TuxTreeListNode *) { ++deletions; };
    t.tree.ClearNodes();
    EXPECT_EQ(deletions, 7);
    EXPECT_EQ(t.tree.FocusedNode(), nullptr);
    EXPECT_EQ(t.tree.TopVisibleNode(), nullptr);
    EXPECT_EQ(t.tree.SelectionAnchor(), nullptr);
    EXPECT_EQ(t.tree.DragNode(), nullptr);
    EXPECT_EQ(t.tree.GetAbsoluteCount(), 0);
    t.tree.OnDeletion = nullptr;
}

TEST(TreeListCore, DeletingTheFocusedAndTopNodeMovesThem)
{
    SmallTree t;
    t.tree.FullExpand();
    t.tree.SetFocusedNodeColumn(t.a2, 0, false);
    t.tree.SetSelectionAnchor(t.a2);
    delete t.a2;
    EXPECT_EQ(t.tree.FocusedNode(), t.a1);     // previous sibling
    EXPECT_EQ(t.tree.SelectionAnchor(), t.a1);
    delete t.a;                                // the top node: no previous sibling, next displayed
    EXPECT_EQ(t.tree.TopVisibleNode(), t.b);
    EXPECT_EQ(t.tree.FocusedNode(), t.b);
    EXPECT_EQ(displayOrder(t.tree), "b b1 c");
}

// The flat lists must always answer like a walk of the tree: random edits,
// expansions and deletions, each followed by a full comparison.
TEST(TreeListCore, FlatListsFollowEveryChange)
{
    TCustomuxTreeListControl tree;
    std::mt19937 rng(7);
    std::vector<TuxTreeListNode *> nodes;
    for (int i = 0; i < 20; ++i)
        nodes.push_back(addNamed(tree, nullptr, QString::number(i)));
    auto walkOrder = [&] {
        QStringList names;
        std::function<void(TuxTreeListNode *)> visit = [&](TuxTreeListNode *n) {
            names << n->GetString(0);
            if (n->Expanded())
                for (int i = 0; i < n->GetCount(); ++i)
                    visit(n->GetItem(i));
        };
        for (TuxTreeListNode *r : tree.RootNodes())
            visit(r);
        return names.join(' ');
    };
    int next = 20;
    for (int step = 0; step < 300; ++step) {
        TuxTreeListNode *n = nodes[rng() % nodes.size()];
        switch (rng() % 4) {
        case 0:
        case 1:
            nodes.push_back(addNamed(tree, n, QString::number(next++)));
            break;
        case 2:
            if (n->HasChildren())
                n->SetExpanded(!n->Expanded());
            break;
        case 3:
            if (nodes.size() > 5 && n->GetCount() == 0) {
                nodes.erase(std::find(nodes.begin(), nodes.end(), n));
                delete n;
            }
            break;
        }
        ASSERT_TRUE(tree.HasFlatList() || tree.GetCount() == 0);
        ASSERT_EQ(displayOrder(tree), walkOrder()) << "step " << step;
        for (TuxTreeListNode *node : nodes)
            ASSERT_EQ(tree.GetAbsoluteIndex(node) >= 0, node->IsVisible());
    }
}

TEST(TreeListCore, VisibleColumnsRunRowByRowOverTheBands)
{
    TCustomuxTreeListControl tree;
    tree.BeginUpdate();
    tree.Bands().Add();
    tree.SetHeaderPanelRowCount(2);
    auto add = [&](int band, int row, const char *caption) {
        TuxTreeListColumn *c = tree.CreateColumn();
        c->SetBandIndex(band);
        c->SetRowIndex(row);
        c->SetCaption(QString::fromLatin1(caption));
    };
    add(0, 0, "A0");
    add(0, 1, "A1");
    add(1, 0, "B0");
    add(1, 1, "B1");
    tree.EndUpdate();
    QStringList order;
    for (int i = 0; i < tree.GetVisibleColumnCount(); ++i)
        order << tree.GetHeaderCaption(tree.GetVisibleColumn(i));
    EXPECT_EQ(order.join(' '), "A0 B0 A1 B1");
    EXPECT_EQ(tree.GetVisibleColumn(4), -1);
    EXPECT_EQ(tree.GetColumnVisibleIndex(1), 2);
}

TEST(TreeListCore, TextLines)
{
    SmallTree t;
    TuxTreeListColumn *c0 = t.tree.CreateColumn();
    c0->SetCaption("Name");
    EXPECT_EQ(t.tree.GetHeaderLineText(), "Name\r\n");
    EXPECT_EQ(t.tree.GetNodeLineText(t.a), "a");
    TuxTreeListColumn *c1 = t.tree.CreateColumn();
    c1->SetCaption("Wert");
    c1->SetDisableCaption(true);
    t.a->SetString(1, "x");
    EXPECT_EQ(t.tree.GetHeaderLineText(), "Name\t\r\n");
    EXPECT_EQ(t.tree.GetNodeLineText(t.a), "a\tx");
}

// ---- sorting ------------------------------------------------------------------------

TEST(TreeListSort, VariantComparisonIsATotalOrder)
{
    const std::vector<Variant> ordered = {Variant(), Variant::Null(), Variant(1), Variant(2.5), Variant("b")};
    for (size_t i = 0; i < ordered.size(); ++i)
        for (size_t j = 0; j < ordered.size(); ++j)
            EXPECT_EQ(CompareVariants(ordered[i], ordered[j]), i < j ? -1 : (i > j ? 1 : 0)) << i << "," << j;

    // Values of every kind, also those a plain conversion would make equal or
    // incomparable: the answers must be antisymmetric and transitive, or
    // std::stable_sort may misbehave.
    const qint64 big = qint64(1) << 53;
    const std::vector<Variant> pool = {
        Variant(), Variant::Null(), Variant(true), Variant(false), Variant(0), Variant(1), Variant(-1),
        Variant(big), Variant(big + 1), Variant(double(big)), Variant(double(big) + 2.0), Variant(0.5),
        Variant(std::nan("")), Variant(-HUGE_VAL), Variant(HUGE_VAL), Variant::fromDate(1.0),
        Variant(std::numeric_limits<qint64>::max()), Variant(9.3e18), Variant(QString()), Variant("10"),
        Variant("9"), Variant("a"), Variant(QByteArray("x")),
    };
    for (const Variant &a : pool)
        for (const Variant &b : pool) {
            const int ab = CompareVariants(a, b);
            ASSERT_EQ(ab, -CompareVariants(b, a)) << a.toString().toStdString() << " / " << b.toString().toStdString();
            for (const Variant &c : pool)
                if (ab <= 0 && CompareVariants(b, c) <= 0) {
                    ASSERT_LE(CompareVariants(a, c), 0) << a.toString().toStdString() << " <= "
                                                        << b.toString().toStdString() << " <= "
                                                        << c.toString().toStdString();
                }
        }
    EXPECT_EQ(CompareVariants(Variant(big + 1), Variant(double(big))), 1) << "no precision lost on large integers";
    EXPECT_EQ(CompareVariants(Variant(std::nan("")), Variant("a")), -1) << "NaN stays among the numbers";
}

TEST(TreeListSort, NodesByPosition)
{
    SmallTree t;
    EXPECT_EQ(CompareNodesByPosition(t.a, t.a11), -1);
    EXPECT_EQ(CompareNodesByPosition(t.a11, t.a), 1);
    EXPECT_EQ(CompareNodesByPosition(t.a11, t.b1), -1);   // cousins: order of their parents' lines
    EXPECT_EQ(CompareNodesByPosition(t.b1, t.a2), 1);
    EXPECT_EQ(CompareNodesByPosition(t.c, t.c), 0);
}

TEST(TreeListSort, SingleColumnBothDirections)
{
    TCustomuxTreeListControl tree;
    for (const char *s : {"b", "a", "c"})
        addNamed(tree, nullptr, s);
    tree.SortNodes(0, 0, true);
    EXPECT_EQ(namesOf(tree.RootNodes()), "c b a");
    tree.SortNodes(0, 0, false);
    EXPECT_EQ(namesOf(tree.RootNodes()), "a b c");
}

TEST(TreeListSort, AnsiSortOrdersTextsAsGermanDictionariesDo)
{
    // Whatever the process's locale: the order of the databases' collation
    // GERMAN, lower case before upper case of the same word.
    TCustomuxTreeListControl tree;
    for (const char *s : {"zettel", "Brief", "\u00c4rger", "Zahl", "aktennotiz", "brief"})
        addNamed(tree, nullptr, QString::fromUtf8(s));
    tree.SortNodes(0, 0, false);
    EXPECT_EQ(namesOf(tree.RootNodes()), QString::fromUtf8("Brief Zahl aktennotiz brief zettel \u00c4rger"))
        << "without the option texts sort by their code units";
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoAnsiSort));
    tree.SortNodes(0, 0, false);
    EXPECT_EQ(namesOf(tree.RootNodes()), QString::fromUtf8("aktennotiz \u00c4rger brief Brief Zahl zettel"));
    tree.SortNodes(0, 0, true);
    EXPECT_EQ(namesOf(tree.RootNodes()), QString::fromUtf8("zettel Zahl Brief brief \u00c4rger aktennotiz"));
}

TEST(TreeListSort, LevelOneSortsOnlyChildLists)
{
    SmallTree t;
    addNamed(t.tree, t.a, "a0");
    addNamed(t.tree, t.b, "b0");
    t.c->MoveTo(t.a, natlAddFirst);   // roots: c a b
    t.tree.SortNodes(1, 0, false);
    EXPECT_EQ(namesOf(t.tree.RootNodes()), "c a b");
    EXPECT_EQ(namesOf(*t.a->Children()), "a0 a1 a2");
    EXPECT_EQ(namesOf(*t.b->Children()), "b0 b1");
    t.tree.SortNodes(-1, 0, true);
    EXPECT_EQ(namesOf(t.tree.RootNodes()), "c b a");
    EXPECT_EQ(namesOf(*t.a->Children()), "a2 a1 a0");
}

TEST(TreeListSort, MultiSortUsesEachColumnsDirection)
{
    TCustomuxTreeListControl tree;
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoMultiSort));
    TuxTreeListColumn *c0 = tree.CreateColumn();
    TuxTreeListColumn *c1 = tree.CreateColumn();
    for (auto [k, v] : {std::pair("x", "1"), std::pair("y", "2"), std::pair("x", "3"), std::pair("y", "1")}) {
        TuxTreeListNode *n = tree.Add();
        n->SetString(0, k);
        n->SetString(1, v);
    }
    c0->SetSorted(csUp);
    c1->SetSorted(csDown);
    ASSERT_EQ(tree.GetSortedColumnCount(), 2);
    tree.SortNodes(0, 0, false);
    QStringList rows;
    for (TuxTreeListNode *n : tree.RootNodes())
        rows << n->GetString(0) + n->GetString(1);
    EXPECT_EQ(rows.join(' '), "x3 x1 y2 y1");
}

TEST(TreeListSort, EqualValuesAndSingleNodes)
{
    TCustomuxTreeListControl tree;
    int asked = 0;
    class Probe : public TCustomuxTreeListControl
    {
    public:
        int *asked = nullptr;
        Variant GetSortValue(TuxTreeListNode *n, int c) override { ++*asked; return TCustomuxTreeListControl::GetSortValue(n, c); }
    } probe;
    probe.asked = &asked;
    probe.Add();
    probe.SortNodes(-1, 0, false);
    EXPECT_EQ(asked, 0);   // a single node: nothing asked, nothing moved

    // An event answering "equal" for every pair leaves the nodes in address order.
    std::vector<TuxTreeListNode *> nodes;
    for (int i = 0; i < 6; ++i)
        nodes.push_back(tree.Add());
    tree.OnCompare = [](TCustomuxTreeList &, TuxTreeListNode *, TuxTreeListNode *, int &compare) { compare = 0; };
    tree.SortNodes(0, 0, true);
    std::sort(nodes.begin(), nodes.end(), std::less<TuxTreeListNode *>());
    EXPECT_EQ(tree.RootNodes(), nodes);
}

TEST(TreeListSort, ARaisingComparerRestoresTheCursorAndKeepsTheNodes)
{
    TCustomuxTreeListControl tree;
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoShowHourGlass));
    for (const char *s : {"b", "a", "c"})
        addNamed(tree, nullptr, s);
    tree.OnCompare = [](TCustomuxTreeList &, TuxTreeListNode *, TuxTreeListNode *, int &) {
        throw Exception(QStringLiteral("Vergleich fehlgeschlagen"));
    };
    EXPECT_THROW(tree.SortNodes(0, 0, false), Exception);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    EXPECT_EQ(namesOf(tree.RootNodes()), "b a c") << "a failed sort loses no node";
    tree.OnCompare = nullptr;
    tree.SortNodes(0, 0, false);
    EXPECT_EQ(namesOf(tree.RootNodes()), "a b c");
}

TEST(TreeListSort, DisplayRowsFollowASortOutsideABracket)
{
    TCustomuxTreeListControl tree;
    tree.CreateColumn();
    for (const char *name : {"c", "b", "a"})
        addNamed(tree, nullptr, QString::fromLatin1(name));
    addNamed(tree, tree.GetFirstNode(), QStringLiteral("c1"));
    tree.GetFirstNode()->Expand(false);
    EXPECT_EQ(displayOrder(tree), "c c1 b a");            // the flat rows are in use
    tree.SortNodes(-1, 0, false);
    EXPECT_EQ(namesOf(tree.RootNodes()), "a b c");
    EXPECT_EQ(displayOrder(tree), "a b c c1");
    EXPECT_EQ(tree.GetAbsoluteIndex(tree.GetFirstNode()), 0);
    EXPECT_EQ(tree.GetNextVisibleNode(tree.GetFirstNode())->GetString(0), "b");
}
