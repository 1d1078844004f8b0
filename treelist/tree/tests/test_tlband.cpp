// Bands, columns and the band/column layout of the column-owning control.
#include "tltestutil.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {
// A control with three bands and one column in each band.
struct ThreeBands
{
    TCustomuxTreeListControl tree;
    TuxTreeListColumn *c[3];

    ThreeBands()
    {
        tree.Bands().Add();
        tree.Bands().Add();
        for (int i = 0; i < 3; ++i) {
            c[i] = tree.CreateColumn();
            c[i]->SetBandIndex(i);
        }
    }
    std::vector<int> bandIndexes() const { return {c[0]->BandIndex(), c[1]->BandIndex(), c[2]->BandIndex()}; }
};
} // namespace

TEST(TreeListBands, DeletingABandRenumbersTheColumns)
{
    ThreeBands t;
    t.tree.Bands().Delete(1);
    EXPECT_EQ(t.bandIndexes(), (std::vector<int>{0, -1, 1}));
    EXPECT_EQ(t.tree.Bands().Count(), 2);
}

TEST(TreeListBands, MovingABandTakesItsColumnsAlong)
{
    struct Case { int from, to; std::vector<int> expected; };
    const Case cases[] = {
        {0, 2, {2, 0, 1}},
        {2, 0, {1, 2, 0}},
        {1, 1, {0, 1, 2}},
        {0, 9, {2, 0, 1}},   // clamped to the last index
    };
    for (const Case &c : cases) {
        ThreeBands t;
        TuxTreeListBand *band = t.tree.Bands().GetItem(c.from);
        band->SetCaption("moved");
        band->SetIndex(c.to);
        EXPECT_EQ(t.bandIndexes(), c.expected) << c.from << "->" << c.to;
        EXPECT_EQ(t.tree.Bands().GetItem(std::min(c.to, 2))->Caption(), "moved");
    }
}

TEST(TreeListBands, FixedBands)
{
    ThreeBands t;
    TuxTreeListBands &bands = t.tree.Bands();
    TuxTreeListBand *b2 = bands.GetItem(2);
    b2->SetFixed(bfLeft);                       // moves to the left edge
    EXPECT_EQ(b2->Index(), 0);
    EXPECT_EQ(b2->Fixed(), bfLeft);
    EXPECT_EQ(t.c[2]->BandIndex(), 0);          // its column went along
    EXPECT_EQ(t.tree.GetFixedLeftBandIndex(), 0);

    TuxTreeListBand *other = bands.GetItem(2);
    other->SetFixed(bfLeft);                    // a second left band clears the first
    EXPECT_EQ(other->Index(), 0);
    EXPECT_EQ(b2->Fixed(), bfNone);

    TuxTreeListBand *right = bands.GetItem(1);
    right->SetFixed(bfRight);
    EXPECT_EQ(right->Index(), 2);
    right->SetIndex(0);                         // a fixed band does not move
    EXPECT_EQ(right->Index(), 2);
    EXPECT_EQ(t.tree.GetFixedRightBandIndex(), 2);
    right->SetVisible(false);                   // hiding clears Fixed
    EXPECT_EQ(right->Fixed(), bfNone);

    TuxTreeListBand *hidden = bands.GetItem(1);
    hidden->SetVisible(false);
    hidden->SetFixed(bfLeft);                   // moved to index 0, but not fixed
    EXPECT_EQ(hidden->Index(), 0);
    EXPECT_EQ(hidden->Fixed(), bfNone);
}

TEST(TreeListBands, WidthRulesAndAssign)
{
    TCustomuxTreeListControl tree;
    TuxTreeListBand *band = tree.Bands().GetItem(0);
    band->SetWidth(10);
    EXPECT_EQ(band->Width(), 30);               // MinWidth
    band->SetMinWidth(-5);
    EXPECT_EQ(band->MinWidth(), 0);
    band->SetWidth(10);
    EXPECT_EQ(band->Width(), 10);
    band->SetMinWidth(50);
    EXPECT_EQ(band->Width(), 50);

    TuxTreeListBands other(nullptr);
    TuxTreeListBand *copy = other.Add();
    band->SetCaption("Kopf");
    band->SetDisableCustomizing(true);
    band->SetDisableDragging(true);
    band->SetOnlyOwnColumns(true);
    copy->Assign(*band);
    EXPECT_EQ(copy->Caption(), "Kopf");
    EXPECT_TRUE(copy->OnlyOwnColumns());
    EXPECT_EQ(copy->Width(), 50);
    EXPECT_FALSE(copy->DisableCustomizing());
    EXPECT_FALSE(copy->DisableDragging());
    EXPECT_THROW(other.GetItem(5), EListError);
}

TEST(TreeListBands, VisibleIndexes)
{
    ThreeBands t;
    TuxTreeListBands &bands = t.tree.Bands();
    bands.GetItem(0)->SetVisible(false);
    EXPECT_EQ(bands.GetVisibleCount(), 2);
    EXPECT_EQ(bands.GetVisibleIndex(0), -1);
    EXPECT_EQ(bands.GetVisibleIndex(1), 0);
    EXPECT_EQ(bands.GetAbsoluteIndex(0), 1);
    EXPECT_EQ(bands.GetAbsoluteIndex(2), -1);
    EXPECT_EQ(bands.GetVisibleIndex(7), -1);
    // the columns of band 1 are found at visible band 0
    EXPECT_EQ(t.tree.GetColumnAt(0, 0, 0), 1);
    EXPECT_EQ(t.tree.GetVisibleBandCount(), 2);
}

// ---- columns -------------------------------------------------------------------------

TEST(TreeListColumns, DetachedColumn)
{
    TuxTreeListColumn column;
    column.SetRowIndex(3);
    EXPECT_EQ(column.GetIndex(), -1);
    EXPECT_EQ(column.ColIndex(), -1);
    EXPECT_EQ(column.RowIndex(), 3);
}

TEST(TreeListColumns, AssignedValues)
{
    TuxTreeListColumn column;
    column.SetWidth(100);                     // the default: stays unassigned
    EXPECT_FALSE(column.AssignedValues() & cavWidth);
    column.SetWidth(101);
    EXPECT_TRUE(column.AssignedValues() & cavWidth);
    column.SetWidth(5);
    EXPECT_EQ(column.Width(), 20);            // MinWidth
    column.SetMinWidth(-3);
    EXPECT_EQ(column.MinWidth(), 0);

    TuxTreeListColumn fresh;
    fresh.SetCaption("Titel");               // re-applies the default width
    EXPECT_EQ(fresh.Width(), 100);
    EXPECT_EQ(fresh.Caption(), "Titel");
    EXPECT_EQ(fresh.Alignment(), taLeftJustify);
    fresh.SetAlignment(taLeftJustify);        // equal to the default, still assigned
    EXPECT_TRUE(fresh.AssignedValues() & cavAlignment);
    fresh.SetHeaderMaxLineCount(-2);
    EXPECT_EQ(fresh.HeaderMaxLineCount(), 0);

    TuxTreeListColumn copy;
    fresh.SetDisableEditor(true);
    fresh.SetMaxLength(12);
    fresh.SetCharCase(ecUpperCase);
    copy.Assign(fresh);
    EXPECT_EQ(copy.Caption(), "Titel");
    EXPECT_TRUE(copy.DisableEditor());
    EXPECT_EQ(copy.MaxLength(), 0);          // not copied
    EXPECT_EQ(copy.CharCase(), ecNormal);    // not copied
}

TEST(TreeListColumns, RowIndexFollowsTheHeaderPanelRows)
{
    TCustomuxTreeListControl tree;
    tree.SetHeaderPanelRowCount(3);
    TuxTreeListColumn *r0 = tree.CreateColumn();
    TuxTreeListColumn *r1 = tree.CreateColumn();
    TuxTreeListColumn *c = tree.CreateColumn();
    r1->SetRowIndex(1);
    c->SetRowIndex(2);
    EXPECT_EQ(c->RowIndex(), 2);
    tree.SetHeaderPanelRowCount(1);
    EXPECT_EQ(c->RowIndex(), 0);
    EXPECT_EQ(c->StoredRowIndex(), 2);
    tree.SetHeaderPanelRowCount(3);
    EXPECT_EQ(c->RowIndex(), 2);
    EXPECT_EQ(r0->RowIndex(), 0);
    EXPECT_EQ(r1->RowIndex(), 1);
}

TEST(TreeListColumns, EmptyHeaderRowsAreClosedUp)
{
    TCustomuxTreeListControl tree;
    tree.BeginUpdate();
    tree.SetHeaderPanelRowCount(3);
    TuxTreeListColumn *top = tree.CreateColumn();
    TuxTreeListColumn *low = tree.CreateColumn();
    low->SetRowIndex(2);
    tree.EndUpdate();
    EXPECT_EQ(top->RowIndex(), 0);
    EXPECT_EQ(low->RowIndex(), 1);
    EXPECT_EQ(tree.GetBandRowCount(0), 2);
}

TEST(TreeListColumns, ColIndexMovesTheColumnInsideItsRow)
{
    TCustomuxTreeListControl tree;
    TuxTreeListColumn *a = tree.CreateColumn();
    TuxTreeListColumn *b = tree.CreateColumn();
    TuxTreeListColumn *c = tree.CreateColumn();
    a->SetCaption("a");
    b->SetCaption("b");
    c->SetCaption("c");
    auto order = [&] {
        QStringList names;
        for (int i = 0; i < tree.GetColumnCount(); ++i)
            names << tree.GetColumn(i)->Caption();
        return names.join(' ');
    };
    EXPECT_EQ(c->ColIndex(), 2);
    c->SetColIndex(0);
    EXPECT_EQ(order(), "c a b");
    c->SetColIndex(9);
    EXPECT_EQ(order(), "a b c");
    a->SetColIndex(1);
    EXPECT_EQ(order(), "b a c");
    b->SetVisible(false);
    EXPECT_EQ(a->ColIndex(), 0);
}

TEST(TreeListColumns, CellTextsStayWithTheirColumn)
{
    SmallTree t;
    TuxTreeListColumn *cols[3];
    for (auto &c : cols)
        c = t.tree.CreateColumn();
    t.b1->SetString(0, "A");
    t.b1->SetString(1, "B");
    t.b1->SetString(2, "C");
    cols[0]->SetIndex(2);                    // A, B, C -> B, C, A
    EXPECT_EQ(t.b1->GetString(0), "B");
    EXPECT_EQ(t.b1->GetString(1), "C");
    EXPECT_EQ(t.b1->GetString(2), "A");
    EXPECT_EQ(cols[0]->GetIndex(), 2);
    cols[0]->SetIndex(0);                    // and back
    EXPECT_EQ(t.b1->GetString(0), "A");
    EXPECT_EQ(t.b1->GetString(2), "C");

    delete cols[1];                          // the data of later columns moves down
    EXPECT_EQ(t.tree.GetColumnCount(), 2);
    EXPECT_EQ(t.b1->GetString(0), "A");
    EXPECT_EQ(t.b1->GetString(1), "C");
    EXPECT_EQ(cols[2]->GetIndex(), 1);
}

TEST(TreeListColumns, NodeStringsGrowOnDemand)
{
    SmallTree t;
    auto *node = static_cast<TuxTreeListTextNode *>(t.c);
    node->Strings = {"x", "y"};
    EXPECT_EQ(t.tree.GetNodeString(t.c, 4), QString());
    EXPECT_EQ(node->Strings.size(), 2);
    t.tree.SetNodeString(t.c, 5, "z");
    EXPECT_EQ(node->Strings.size(), 6);
    EXPECT_EQ(node->Strings[3], QString());
    EXPECT_THROW(t.tree.SetNodeString(t.c, -1, "bad"), EListError);
}

TEST(TreeListColumns, ImageIndexEventsAndStores)
{
    SmallTree t;
    t.tree.OnGetImageIndex = [](TCustomuxTreeListControl &, TuxTreeListNode *, int &index) { index = 5; };
    auto *node = static_cast<TuxTreeListTextNode *>(t.b);
    t.b->SetImageIndex(5);                   // the event already answers 5: nothing stored
    EXPECT_EQ(node->ImageIndex, 0);
    t.b->SetImageIndex(2);
    EXPECT_EQ(node->ImageIndex, 2);
    EXPECT_EQ(t.b->GetImageIndex(), 5);
}

TEST(TreeListColumns, ClickingHeadersToggleTheSort)
{
    TCustomuxTreeListControl tree;
    tree.SetOptions(tree.GetOptions().with(aoAutoSort));
    TuxTreeListColumn *c = tree.CreateColumn();
    tree.DoColumnClick(0);
    EXPECT_EQ(c->Sorted(), csUp);
    tree.DoColumnClick(0);
    EXPECT_EQ(c->Sorted(), csDown);
    tree.DoColumnClick(0);
    EXPECT_EQ(c->Sorted(), csUp);
    EXPECT_EQ(tree.GetSortedColumnCount(), 1);
    tree.HeaderClickCtrl = true;
    tree.DoColumnClick(0);
    EXPECT_EQ(c->Sorted(), csNone);
    EXPECT_EQ(tree.GetSortedColumnCount(), 0);
    tree.HeaderClickCtrl = false;

    tree.OnColumnSorting = [](TCustomuxTreeListControl &, TuxTreeListColumn *, bool &allow) { allow = false; };
    tree.DoColumnClick(0);
    EXPECT_EQ(c->Sorted(), csNone);
}

TEST(TreeListColumns, DisabledEditorRefusesEditing)
{
    SmallTree t;
    TuxTreeListColumn *c = t.tree.CreateColumn();
    bool allow = true;
    t.tree.DoEditing(t.a, allow);
    EXPECT_TRUE(allow);
    c->SetDisableEditor(true);
    t.tree.OnEditing = [](TCustomuxTreeList &, TuxTreeListNode *, bool &a) { a = true; };
    t.tree.DoEditing(t.a, allow);
    EXPECT_FALSE(allow);
}

TEST(TreeListColumns, ReadOnlyWhileTheControlIsReadOnly)
{
    class ReadOnlyTree : public TCustomuxTreeListControl
    {
    public:
        bool readOnly = true;
        bool IsReadOnly() override { return readOnly; }
    } tree;
    TuxTreeListColumn *plain = tree.CreateColumn();
    TuxTreeListColumn *writable = tree.CreateColumn();
    writable->SetReadOnly(false);
    EXPECT_TRUE(plain->ReadOnly());
    EXPECT_TRUE(writable->ReadOnly()) << "the control's answer wins over the column's own value";
    tree.readOnly = false;
    EXPECT_FALSE(plain->ReadOnly());
    EXPECT_FALSE(writable->ReadOnly());
    writable->SetReadOnly(true);
    EXPECT_TRUE(writable->ReadOnly());
}

// Indexes and widths from callers that are out of range: each call answers
// "nothing" or raises EListError, and the control stays usable.
TEST(TreeListColumns, BadIndexesAndWidthsFromCallers)
{
    ThreeBands t;
    TCustomuxTreeListControl &tree = t.tree;
    tree.resize(300, 200);
    for (int i = 0; i < 4; ++i)
        tree.Add()->SetString(0, QString::number(i));
    TuxTreeListNode *node = tree.GetFirstNode();
    const int huge = std::numeric_limits<int>::max();
    const int tiny = std::numeric_limits<int>::min();

    struct Call { const char *what; std::function<void()> call; bool raises; };
    const Call calls[] = {
        {"column width of a missing column", [&] { EXPECT_EQ(tree.GetColumnDisplayWidth(99), 0); }, false},
        {"setting a missing column's width", [&] { tree.SetColumnWidth(-1, 50); tree.SetColumnWidth(99, 50); }, false},
        {"cell of a missing column", [&] { EXPECT_EQ(tree.GetCellRect(node, 99), TRect(-1, -1, -1, -1)); }, false},
        {"cell text of a missing column", [&] { EXPECT_EQ(tree.GetCellText(node, -1), QString()); }, false},
        {"missing band", [&] { EXPECT_EQ(tree.GetVisibleBandWidth(9), 0); EXPECT_EQ(tree.GetBandCaption(-1), QString()); }, false},
        {"missing band row", [&] { EXPECT_EQ(tree.GetColumnAt(0, 9, 0), -1); EXPECT_EQ(tree.GetRowColumnCount(9, 0), 0); }, false},
        {"row widths of a missing band", [&] { EXPECT_TRUE(tree.GetRowDisplayWidths(9, 9).empty()); }, false},
        {"visible column out of range", [&] { EXPECT_EQ(tree.GetVisibleColumn(-1), -1); }, false},
        {"focusing a missing column", [&] { tree.SetFocusedNodeColumn(node, 99, true); tree.SetFocusedNodeColumn(node, -5, true); }, false},
        {"clicking a missing header", [&] { tree.DoColumnClick(99); tree.DoColumnClick(-1); }, false},
        {"sorting by a missing column", [&] { tree.SortNodes(0, 99, false); tree.SortNodes(7, -1, true); }, false},
        {"top index out of range", [&] { tree.SetTopIndex(-5); tree.SetTopIndex(999); }, false},
        {"drag image of a missing column", [&] { tree.CreateHeaderDragImage(99); }, false},
        {"band index of a column", [&] { t.c[0]->SetBandIndex(99); t.c[1]->SetBandIndex(-7); }, false},
        {"row and column index of a column", [&] { t.c[2]->SetRowIndex(-3); t.c[2]->SetRowIndex(99); t.c[2]->SetColIndex(-5); }, false},
        {"column moved far", [&] { t.c[0]->SetIndex(99); t.c[0]->SetIndex(-4); }, false},
        {"band moved far", [&] { tree.Bands().GetItem(1)->SetIndex(-3); }, false},
        {"extreme widths", [&] {
             t.c[1]->SetWidth(tiny);
             t.c[2]->SetWidth(huge);
             tree.Bands().GetItem(0)->SetWidth(huge);
             tree.Bands().GetItem(2)->SetWidth(tiny);
             t.c[0]->SetMinWidth(huge);
             tree.Bands().GetItem(1)->SetMinWidth(huge);
             // No screen is that wide: the widths stop at the largest one taken.
             EXPECT_EQ(t.c[2]->Width(), MaxTreeListWidth);
             EXPECT_EQ(t.c[0]->MinWidth(), MaxTreeListWidth);
             EXPECT_EQ(tree.Bands().GetItem(0)->Width(), MaxTreeListWidth);
             EXPECT_EQ(tree.Bands().GetItem(1)->Width(), MaxTreeListWidth);
             EXPECT_GT(tree.GetDataWidth(), 2 * MaxTreeListWidth) << "the sum does not overflow";
         }, false},
        {"panel row counts", [&] { tree.SetHeaderPanelRowCount(-1); tree.SetBandRowCount(-3); tree.SetDefaultRowHeight(-5); }, false},
        {"missing column object", [&] { tree.GetColumn(3); }, true},
        {"missing band object", [&] { tree.Bands().GetItem(-1); }, true},
        {"deleting a missing band", [&] { tree.Bands().Delete(3); }, true},
        {"string of a negative column", [&] { tree.SetNodeString(node, -1, QStringLiteral("x")); }, true},
    };
    for (const Call &c : calls) {
        SCOPED_TRACE(c.what);
        if (c.raises)
            EXPECT_THROW(c.call(), EListError);
        else
            EXPECT_NO_THROW(c.call());
        // Still usable: a layout, a paint, a hit test and a focus move.
        TuxTreeListDrawInfo info;
        tree.CalcDrawInfo(info);
        EXPECT_FALSE(tree.PaintToImage().isNull());
        tree.GetHitTestCode(150, 100);
        tree.SetFocusedAbsoluteIndex(2);
        EXPECT_EQ(tree.GetFocusedAbsoluteIndex(), 2);
    }
    EXPECT_EQ(tree.Bands().Count(), 3);
    EXPECT_EQ(tree.GetColumnCount(), 3);
    EXPECT_EQ(tree.GetAbsoluteCount(), 4);
}

// ---- control layout --------------------------------------------------------------------

TEST(TreeListControl, NewControlHasTheDefaultLayout)
{
    TCustomuxTreeListControl tree;
    EXPECT_EQ(tree.Bands().Count(), 1);
    EXPECT_TRUE(tree.Bands().GetItem(0)->Visible());
    EXPECT_TRUE(tree.DefaultLayout());
    EXPECT_EQ(tree.BandRowCount(), 1);
    EXPECT_EQ(tree.HeaderPanelRowCount(), 1);
    EXPECT_EQ(tree.GetColumnCount(), 0);
}

TEST(TreeListControl, DefaultLayoutComesBack)
{
    ThreeBands t;
    EXPECT_FALSE(t.tree.DefaultLayout());
    t.tree.SetDefaultLayout(true);
    EXPECT_EQ(t.tree.Bands().Count(), 1);
    EXPECT_EQ(t.bandIndexes(), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(t.tree.ShowBands());
}

TEST(TreeListControl, HiddenColumnsLeaveAnEmptyBand)
{
    ThreeBands t;
    t.c[1]->SetVisible(false);
    EXPECT_EQ(t.tree.GetColumnAt(1, 0, 0), -1);
    EXPECT_EQ(t.tree.GetBandRowCount(1), 0);
    EXPECT_EQ(t.tree.GetRowColumnCount(-1, 0), 0);
}

TEST(TreeListControl, HeaderPanelRowCountIsClamped)
{
    TCustomuxTreeListControl tree;
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoAutoHeaderPanelHeight));
    tree.SetHeaderPanelRowCount(0);
    EXPECT_EQ(tree.HeaderPanelRowCount(), 1);
    tree.SetHeaderPanelRowCount(9);
    EXPECT_EQ(tree.HeaderPanelRowCount(), 5);
    EXPECT_FALSE(tree.GetOptionsEx().contains(aoAutoHeaderPanelHeight));
    EXPECT_FALSE(tree.DefaultLayout());
    tree.SetBandMaxRowCount(0);
    EXPECT_EQ(tree.BandMaxRowCount(), 1);
}

TEST(TreeListControl, CreatedColumnsGetFreeNames)
{
    TCustomuxTreeListControl tree;
    tree.ControlName = "Liste";
    tree.CreateColumn();
    tree.CreateColumn();
    EXPECT_EQ(tree.CreateColumn()->Name(), "ListeColumn3");
    tree.GetColumn(0)->SetName("ListeColumn4");
    EXPECT_EQ(tree.CreateColumn()->Name(), "ListeColumn5");
    EXPECT_THROW(tree.GetColumn(1)->SetName("listecolumn3"), EInvaliduxTreeListOperation);
    EXPECT_EQ(tree.ColumnByName("LISTECOLUMN5"), tree.GetColumn(3));
    EXPECT_THROW(tree.GetColumn(9), EListError);
}

TEST(TreeListControl, OptionsThatExcludeEachOther)
{
    TCustomuxTreeListControl tree;
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoInvertSelect));
    EXPECT_FALSE(tree.GetOptions().contains(aoRowSelect));
    tree.SetOptions(tree.GetOptions().with(aoRowSelect));
    EXPECT_FALSE(tree.GetOptionsEx().contains(aoInvertSelect));
    EXPECT_EQ(TuxTreeListOptions::fromValue(kDefaultTreeListOptions),
              (TuxTreeListOptions{aoColumnSizing, aoColumnMoving, aoEditing, aoTabThrough, aoRowSelect}));

    struct Clamp { void (TCustomuxTreeList::*set)(int); int (TCustomuxTreeList::*get)() const; int in, out; };
    const Clamp clamps[] = {
        {&TCustomuxTreeList::SetFixedBandLineWidth, &TCustomuxTreeList::FixedBandLineWidth, 0, 1},
        {&TCustomuxTreeList::SetMaxRowLineCount, &TCustomuxTreeList::MaxRowLineCount, -5, -1},
        {&TCustomuxTreeList::SetCustomizingRowCount, &TCustomuxTreeList::CustomizingRowCount, 1, 2},
        {&TCustomuxTreeList::SetRowSeparatorLineWidth, &TCustomuxTreeList::RowSeparatorLineWidth, -1, 1},
        {&TCustomuxTreeList::SetIndentDesc, &TCustomuxTreeList::IndentDesc, -4, 0},
        {&TCustomuxTreeList::SetPreviewLines, &TCustomuxTreeList::PreviewLines, -9, -1},
    };
    for (const Clamp &c : clamps) {
        (tree.*c.set)(c.in);
        EXPECT_EQ((tree.*c.get)(), c.out) << c.in;
    }
}

// Random sequences of band, column, node and option changes, with values in
// and out of range: after every step the layout, hit testing and painting
// work and the columns point at existing bands.
TEST(TreeListControl, RandomLayoutChangesKeepTheControlUsable)
{
    for (int seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        auto rnd = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
        TCustomuxTreeListControl tree;
        tree.resize(300, 200);
        std::vector<TuxTreeListNode *> nodes;
        for (int step = 0; step < 200; ++step) {
            const int op = rnd(0, 24);
            const int bands = tree.Bands().Count();
            const int cols = tree.GetColumnCount();
            std::string what = std::to_string(seed) + ":" + std::to_string(step) + " op " + std::to_string(op);
            SCOPED_TRACE(what);
            try {
                switch (op) {
                case 0: tree.Bands().Add(); break;
                case 1: if (bands) tree.Bands().Delete(rnd(0, bands - 1)); break;
                case 2: if (bands) tree.Bands().GetItem(rnd(0, bands - 1))->SetIndex(rnd(-1, bands + 1)); break;
                case 3: if (bands) tree.Bands().GetItem(rnd(0, bands - 1))->SetFixed(TuxGridBandFixed(rnd(0, 2))); break;
                case 4: if (bands) tree.Bands().GetItem(rnd(0, bands - 1))->SetVisible(rnd(0, 1)); break;
                case 5: if (bands) tree.Bands().GetItem(rnd(0, bands - 1))->SetWidth(rnd(-50, 600)); break;
                case 6: tree.CreateColumn()->SetCaption(QString::number(step)); break;
                case 7: if (cols) delete tree.GetColumn(rnd(0, cols - 1)); break;
                case 8: if (cols) tree.GetColumn(rnd(0, cols - 1))->SetBandIndex(rnd(-2, bands + 1)); break;
                case 9: if (cols) tree.GetColumn(rnd(0, cols - 1))->SetRowIndex(rnd(-1, 4)); break;
                case 10: if (cols) tree.GetColumn(rnd(0, cols - 1))->SetColIndex(rnd(-1, 5)); break;
                case 11: if (cols) tree.GetColumn(rnd(0, cols - 1))->SetIndex(rnd(-1, cols + 1)); break;
                case 12: if (cols) tree.GetColumn(rnd(0, cols - 1))->SetVisible(rnd(0, 1)); break;
                case 13: if (cols) tree.GetColumn(rnd(0, cols - 1))->SetWidth(rnd(-10, 400)); break;
                case 14: if (cols) tree.GetColumn(rnd(0, cols - 1))->SetSorted(TuxTreeListColumnSort(rnd(0, 2))); break;
                case 15: tree.SetHeaderPanelRowCount(rnd(0, 6)); break;
                case 16: tree.SetBandRowCount(rnd(0, 3)); break;
                case 17: {
                    TuxTreeListNode *parent = nodes.empty() || rnd(0, 2) == 0 ? nullptr : nodes[size_t(rnd(0, int(nodes.size()) - 1))];
                    TuxTreeListNode *n = parent ? parent->AddChild() : tree.Add();
                    n->SetString(rnd(0, 4), QString::number(step));
                    nodes.push_back(n);
                    break;
                }
                case 18:
                    if (!nodes.empty()) {
                        const size_t i = size_t(rnd(0, int(nodes.size()) - 1));
                        TuxTreeListNode *n = nodes[i];
                        std::vector<TuxTreeListNode *> keep;
                        for (TuxTreeListNode *m : nodes)
                            if (m != n && !m->HasAsParent(n))
                                keep.push_back(m);
                        nodes = keep;
                        delete n;
                    }
                    break;
                case 19: if (!nodes.empty()) nodes[size_t(rnd(0, int(nodes.size()) - 1))]->SetExpanded(rnd(0, 1)); break;
                case 20: tree.SortNodes(rnd(-1, 2), rnd(-1, cols), rnd(0, 1)); break;
                case 21: tree.SetOptions(rnd(0, 1) ? tree.GetOptions().with(aoAutoWidth) : tree.GetOptions().without(aoAutoWidth)); break;
                case 22: tree.SetShowBands(rnd(0, 1)); tree.SetShowIndicator(rnd(0, 1)); break;
                case 23: tree.resize(rnd(0, 500), rnd(0, 400)); break;
                case 24: if (!nodes.empty()) tree.SetFocusedNodeColumn(nodes[size_t(rnd(0, int(nodes.size()) - 1))], rnd(-1, cols), true); break;
                }
            } catch (const EListError &) {
            }
            TuxTreeListDrawInfo info;
            tree.CalcDrawInfo(info);
            for (int k = 0; k < 5; ++k)
                tree.GetHitTestCode(rnd(-5, 505), rnd(-5, 405));
            if (step % 10 == 0)
                tree.PaintToImage();
            for (int i = 0; i < tree.GetColumnCount(); ++i) {
                ASSERT_GE(tree.GetColumnDisplayWidth(i), 0) << i;
                ASSERT_GE(tree.GetColumn(i)->BandIndex(), -1) << i;
                ASSERT_LT(tree.GetColumn(i)->BandIndex(), std::max(1, tree.Bands().Count())) << i;
            }
            ASSERT_EQ(tree.GetAbsoluteCount() > 0, !tree.RootNodes().empty());
        }
    }
}
