// Band and header operations: moving, showing and hiding with their events,
// who may be dragged, fitting column widths to texts and captions, the text
// of a dragged node, and measuring the text lines of cells for row heights.
#include "tltestutil.h"

#include "treelist/tree/tlcolumnedit.h"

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

// A column whose cells wrap their words; counts the cells it prepared.
class WrapColumn : public TuxTreeListColumn
{
public:
    int prepared = 0;
    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        TuxTreeListColumn::PrepareViewData(viewData, cell);
        viewData.DrawAlignment = daWordWrap;
        ++prepared;
    }
};

// One word-wrapping column 'narrow' enough for one word "Akte" per line.
struct WrapTree
{
    TCustomuxTreeListControl tree;
    WrapColumn *column = nullptr;
    int width = 0;
    TuxTreeListNode *longText = nullptr, *shortText = nullptr;

    WrapTree()
    {
        tree.resize(300, 300);
        tree.BeginUpdate();
        column = tree.CreateColumnOf<WrapColumn>();
        width = QFontMetrics(tree.Font().toQFont()).horizontalAdvance(QStringLiteral("Akte Akte")) - 4;
        column->SetWidth(width + TCustomuxTreeList::Indent);   // the first column holds the tree indent
        longText = addNamed(tree, nullptr, QStringLiteral("Akte Akte Akte Akte Akte"));
        shortText = addNamed(tree, nullptr, QStringLiteral("Akte"));
        tree.EndUpdate();
    }
    int rowHeight(TuxTreeListNode *node) { return tree.GetNodeRect(node).Height(); }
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

TEST(TreeListBandOperations, ADraggedNodeShowsTheTextTheHandlerGives)
{
    SmallTree t;
    t.tree.CreateColumn()->SetCaption(QStringLiteral("Name"));
    EXPECT_EQ(t.tree.GetNodeDragText(t.b, 0), QStringLiteral("b"));
    t.tree.OnGetNodeDragText = [](TCustomuxTreeListControl &, TuxTreeListNode *node, TuxTreeListColumn *column,
                                  QString &text) { text = column->Caption() + QLatin1Char(':') + text; };
    EXPECT_EQ(t.tree.GetNodeDragText(t.b, 0), QStringLiteral("Name:b"));
}

TEST(TreeListBandOperations, CellTextLinesAreMeasuredByTheColumnsEditor)
{
    WrapTree t;
    const int th = t.tree.TextHeight();
    struct Case { int maxLines; int wantLines; };
    const Case cases[] = {{-1, 5}, {2, 2}, {7, 5}, {1, 1}};
    for (const Case &c : cases) {
        int lines = 0, height = 0;
        ASSERT_TRUE(t.tree.CalcRowLineHeight(t.longText, 0, t.longText->GetString(0), t.width, th, c.maxLines, false,
                                             false, lines, height));
        EXPECT_EQ(lines, c.wantLines) << c.maxLines;
        if (c.maxLines != -1 && c.maxLines < 5) {
            EXPECT_EQ(height, c.wantLines * th + 3) << c.maxLines;   // lines of one line's height, plus 3
        } else {
            EXPECT_GE(height, 5 * th + 3) << c.maxLines;
        }
    }
    int lines = 0, height = 0;
    ASSERT_TRUE(t.tree.CalcRowLineHeight(t.shortText, 0, t.shortText->GetString(0), t.width, th, -1, false, false,
                                         lines, height));
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(height, th + 3);
    EXPECT_EQ(t.column->CurrentNode, nullptr);

    // A handler that says done answers alone; the editor is not asked.
    const int prepared = t.column->prepared;
    t.tree.OnCalcRowLineHeight = [](TCustomuxTreeListControl &, TuxTreeListNode *, TuxTreeListColumn *column,
                                    const QString &, int, int, int, bool, bool, int &count, int &lineHeight,
                                    bool &done) {
        count = 4;
        lineHeight = 50;
        done = column != nullptr;
    };
    ASSERT_TRUE(t.tree.CalcRowLineHeight(t.longText, 0, QString(), t.width, th, -1, false, false, lines, height));
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(height, 50);
    EXPECT_EQ(t.column->prepared, prepared);
}

TEST(TreeListBandOperations, AutoHeightRowsGrowWithTheirText)
{
    WrapTree t;
    const int plain = t.rowHeight(t.shortText);
    EXPECT_EQ(t.rowHeight(t.longText), plain);          // without aoRowAutoHeight every row is one line
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoRowAutoHeight));
    EXPECT_EQ(t.rowHeight(t.shortText), plain);
    int lineHeight = t.tree.RowLineHeight();
    EXPECT_GE(t.tree.GetRowLineCount(t.longText, lineHeight), 4);
    EXPECT_GE(t.rowHeight(t.longText), plain + 3 * t.tree.TextHeight());
    t.tree.SetMaxRowLineCount(2);
    EXPECT_EQ(t.rowHeight(t.longText), 2 * t.tree.TextHeight() + 3);

    // The handler's answer makes the row as high as it says.
    t.tree.OnCalcRowLineHeight = [](TCustomuxTreeListControl &, TuxTreeListNode *node, TuxTreeListColumn *,
                                    const QString &text, int, int, int maxLines, bool, bool, int &count,
                                    int &lineHeight, bool &done) {
        EXPECT_EQ(maxLines, 2);
        count = text.size() > 10 ? 2 : 1;
        lineHeight = count * 30;
        done = true;
    };
    t.tree.SetMaxRowLineCount(2);
    t.tree.ResetRowHeights();
    t.tree.InvalidateLayout();
    t.tree.LayoutChanged();
    EXPECT_EQ(t.rowHeight(t.longText), 60);
}
