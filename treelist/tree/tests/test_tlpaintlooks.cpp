// The looks of the tree list on offscreen renders compared with reference
// pictures, and the painting rules that single pixels show: tree lines that
// line up, the ultra-flat shadow, selection colours with and without focus.
#include "tlreference.h"
#include "tltestutil.h"

#include "platform/widgets/graphics.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A control with a preview text under each row.
class PreviewTree : public TCustomuxTreeListControl
{
public:
    QString GetPreviewText(TuxTreeListNode *node) override { return QStringLiteral("Notiz zu ") + node->GetString(0); }
};

// A small tree with two columns: Ordner (children), Akten.
struct LookTree
{
    PreviewTree tree;
    TuxTreeListNode *first = nullptr, *second = nullptr, *child = nullptr;

    explicit LookTree(bool withNodes = true)
    {
        tree.resize(260, 150);
        tree.BeginUpdate();
        TuxTreeListColumn *name = tree.CreateColumn();
        name->SetCaption(QStringLiteral("Ordner"));
        name->SetWidth(150);
        tree.CreateColumn()->SetCaption(QStringLiteral("Akten"));
        if (withNodes) {
            first = addNamed(tree, nullptr, QStringLiteral("Verträge"));
            first->SetString(1, QStringLiteral("12"));
            child = addNamed(tree, first, QStringLiteral("Miete"));
            child->SetString(1, QStringLiteral("3"));
            addNamed(tree, child, QStringLiteral("2025"));
            addNamed(tree, first, QStringLiteral("Strom"))->SetString(1, QStringLiteral("9"));
            second = addNamed(tree, nullptr, QStringLiteral("Rechnungen"));
            addNamed(tree, second, QStringLiteral("Handwerker"));
            addNamed(tree, nullptr, QStringLiteral("Briefe"));
        }
        tree.EndUpdate();
        if (withNodes) {
            first->Expand(false);
            child->Expand(false);
        }
    }
};

TColor lookPixel(const QImage &image, int x, int y)
{
    return QColorToColor(QColor(image.pixel(x, y)));
}

} // namespace

TEST(TreeListLooks, ReferencePictures)
{
    struct Case
    {
        const char *name;
        std::function<void(LookTree &)> setup;
    };
    const Case cases[] = {
        {"standard", [](LookTree &) {}},
        {"lines_solid_grid", [](LookTree &t) {
             t.tree.SetTreeLineStyle(tlSolid);
             t.tree.SetShowGrid(true);
         }},
        {"bands_indicator_footer", [](LookTree &t) {
             t.tree.SetShowBands(true);
             t.tree.Bands().GetItem(0)->SetCaption(QStringLiteral("Ablage"));
             t.tree.SetShowIndicator(true);
             t.tree.SetShowFooter(true);
             t.tree.SetFocusedAbsoluteIndex(1);
         }},
        {"preview_rowselect", [](LookTree &t) {
             t.tree.SetOptions(t.tree.GetOptions().with(aoPreview).with(aoRowSelect));
             t.tree.SetPreviewLines(1);
             t.tree.SetFocusedAbsoluteIndex(0);
         }},
        {"ultraflat_outlook", [](LookTree &t) {
             t.tree.SetLookAndFeel(lfUltraFlat);
             t.tree.SetPaintStyle(TuxTreeListPaintStyle::psOutlook);
             t.tree.SetShowBands(true);
             t.tree.SetShowIndicator(true);
         }},
        {"sorted_header_no_root", [](LookTree &t) {
             t.tree.GetColumn(1)->SetSorted(csUp);
             t.tree.SetShowRoot(false);
         }},
    };
    for (const Case &c : cases) {
        LookTree t;
        c.setup(t);
        EXPECT_TRUE(matchesReference(t.tree.PaintToImage(), QString::fromLatin1(c.name))) << c.name;
    }
    LookTree empty(false);
    empty.tree.SetShowIndicator(true);
    empty.tree.SetShowFooter(true);
    EXPECT_TRUE(matchesReference(empty.tree.PaintToImage(), QStringLiteral("empty")));
}

TEST(TreeListLooks, DottedLinesLineUpAcrossRows)
{
    LookTree t;
    const QImage image = clientImage(t.tree);
    TuxTreeListDrawInfo info;
    t.tree.CalcDrawInfo(info);
    // The vertical line of the root level runs through the rows of the first
    // root's children: every other pixel, without two inked pixels in a row
    // where two rows meet.
    const int x = info.RowsRect.left + TCustomuxTreeList::Indent / 2;
    const TColor line = ColorToRGB(t.tree.TreeLineColor());
    int inked = 0;
    const int from = info.RowsRect.top + info.Rows[0].RowHeight + 1;
    const int to = info.RowsRect.top + 3 * info.Rows[0].RowHeight;
    for (int y = from; y < to; ++y) {
        const bool here = lookPixel(image, x, y) == line;
        const bool below = lookPixel(image, x, y + 1) == line;
        EXPECT_FALSE(here && below) << y;
        inked += here;
    }
    EXPECT_GE(inked, (to - from) / 2 - 1);
}

TEST(TreeListLooks, UltraFlatShadowAndEmptyTree)
{
    LookTree t(false);
    t.tree.SetShowBands(true);
    t.tree.Bands().GetItem(0)->SetWidth(120);        // an empty band part shows the shadow
    t.tree.SetLookAndFeel(lfUltraFlat);
    EXPECT_EQ(t.tree.GetShadowColor(), RGB(160, 160, 160));
    t.tree.SetLookAndFeel(lfStandard);
    EXPECT_EQ(t.tree.GetShadowColor(), clBtnShadow);

    // Without rows the rows area is the background, and nothing is drawn into it.
    const QImage image = clientImage(t.tree);
    TuxTreeListDrawInfo info;
    t.tree.CalcDrawInfo(info);
    EXPECT_TRUE(info.Rows.empty());
    EXPECT_EQ(countColour(image, info.RowsRect, ColorToQColor(t.tree.Color())), info.RowsRect.Width() * info.RowsRect.Height());
}

TEST(TreeListLooks, SelectionColoursFollowTheFocus)
{
    struct Case { bool focused; bool hideSelection; TColor want; };
    const Case cases[] = {
        {true, true, clHighlight},
        {false, true, clWindow},                 // hidden while the control is not focused
        {false, false, clBtnFace},               // HideSelectionColor
    };
    for (const Case &c : cases) {
        LookTree t;
        t.tree.SetOptions(t.tree.GetOptions().with(aoRowSelect));
        t.tree.SetHideSelection(c.hideSelection);
        if (c.focused)
            showFocused(t.tree);
        t.tree.SetFocusedAbsoluteIndex(1);
        t.tree.FocusedNode()->SetSelected(true);
        const QImage image = clientImage(t.tree);
        const TRect cell = t.tree.GetCellRect(t.tree.FocusedNode(), 1);
        EXPECT_EQ(lookPixel(image, cell.left + cell.Width() - 4, cell.top + 3), ColorToRGB(c.want))
            << c.focused << c.hideSelection;
        if (c.focused)
            t.tree.hide();
    }
}

namespace {

// The bounding box of the pixels of one colour inside a rectangle (empty when none).
TRect colourBox(const QImage &image, const TRect &r, TColor colour)
{
    TRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (lookPixel(image, x, y) == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.left == INT_MAX ? TRect() : box;
}

} // namespace

TEST(TreeListLooks, AutoSearchHighlightsTheTypedPrefixOfTheFocusedCell)
{
    const TColor yellow = clYellow;
    struct Case
    {
        const char *name;
        int searchColumn;        // -1: no search
        const char *typed;
        TAlignment alignment;
        int paintedRow;          // the row whose cell in column 1 is looked at
        bool highlighted;
    };
    const Case cases[] = {
        {"prefix at the text start", 1, "12", taLeftJustify, 0, true},
        {"right aligned text", 1, "12", taRightJustify, 0, true},
        {"centred text", 1, "123", taCenter, 0, true},
        {"another row", 1, "12", taLeftJustify, 2, false},
        {"another column searched", 0, "Ver", taLeftJustify, 0, false},
        {"nothing typed yet", 1, "", taLeftJustify, 0, false},
        {"no search", -1, "", taLeftJustify, 0, false},
    };
    for (const Case &c : cases) {
        LookTree t;
        t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoAutoSearch));
        t.tree.GetColumn(1)->SetAlignment(c.alignment);
        t.first->SetString(1, QStringLiteral("1234"));
        t.tree.AutoSearchColor = yellow;
        t.tree.AutoSearchTextColor = clRed;
        t.tree.SetFocusedAbsoluteIndex(0);
        if (c.searchColumn >= 0)
            t.tree.StartSearch(c.searchColumn, QString::fromLatin1(c.typed));
        ASSERT_EQ(t.tree.FocusedNode(), t.first) << c.name;
        const QImage image = clientImage(t.tree);
        const TRect cell = t.tree.GetCellRect(t.tree.GetAbsoluteNode(c.paintedRow), 1);
        const TRect box = colourBox(image, cell, yellow);
        EXPECT_EQ(!box.IsEmpty(), c.highlighted) << c.name;
        if (!c.highlighted || box.IsEmpty())
            continue;
        // As wide as the typed characters, where the whole text starts.
        const QFontMetrics fm(t.tree.Font().toQFont());
        const int whole = fm.horizontalAdvance(QStringLiteral("1234"));
        const int left = c.alignment == taRightJustify ? cell.right - 2 - whole
                         : c.alignment == taCenter      ? (cell.left + 2 + cell.right - 1 - whole) / 2
                                                        : cell.left + 2;
        EXPECT_EQ(box.left, left) << c.name;
        EXPECT_EQ(box.Width(), fm.horizontalAdvance(QString::fromLatin1(c.typed))) << c.name;
        EXPECT_GT(countColour(image, box, ColorToQColor(clRed)), 0) << c.name;   // the characters in the text colour
    }
}

TEST(TreeListLooks, AutoSearchWithoutColoursInvertsTheCell)
{
    // AutoSearchColor clNone on a white cell: the prefix stands on black.
    LookTree t;
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoAutoSearch));
    t.first->SetString(1, QStringLiteral("1234"));
    t.tree.SetFocusedAbsoluteIndex(0);
    const TRect cell = t.tree.GetCellRect(t.first, 1);
    const TRect inner = cell.Inflated(-2, -2);
    const int before = countColour(clientImage(t.tree), inner, Qt::black);
    t.tree.StartSearch(1, QStringLiteral("12"));
    const QImage image = clientImage(t.tree);
    const QFontMetrics fm(t.tree.Font().toQFont());
    const int prefixArea = fm.horizontalAdvance(QStringLiteral("12")) * std::min(fm.height(), inner.Height());
    EXPECT_GT(countColour(image, inner, Qt::black), before + prefixArea / 2);
    EXPECT_GT(countColour(image, inner, Qt::white), 0);     // the characters inverted to white

    EXPECT_TRUE(matchesReference(t.tree.PaintToImage(), QStringLiteral("auto_search_prefix")));
}

TEST(TreeListLooks, ADragOverTheUnfocusedControlHighlightsTheFocusedNode)
{
    struct Case { const char *name; bool over; bool left; int row; TColor want; };
    const Case cases[] = {
        {"no drag", false, false, 1, clWindow},
        {"drag over", true, false, 1, clHighlight},
        {"another row under the drag", true, false, 2, clWindow},
        {"the drag left again", true, true, 1, clWindow},
    };
    for (const Case &c : cases) {
        LookTree t;
        t.tree.SetOptions(t.tree.GetOptions().with(aoRowSelect));
        t.tree.SetOptionsEx(t.tree.GetOptionsEx().without(aoDragScroll));
        t.tree.SetFocusedAbsoluteIndex(1);
        TCustomuxTreeListControl source;
        if (c.over) {
            const TRect row = t.tree.GetNodeRect(t.tree.GetAbsoluteNode(4));
            t.tree.DragOver(&source, TPoint(row.left + 60, row.top + 2), dsDragMove);
            EXPECT_TRUE(t.tree.IsDragObjectOver()) << c.name;
        }
        if (c.left)
            t.tree.DragOver(&source, TPoint(0, 0), dsDragLeave);
        ASSERT_EQ(t.tree.GetFocusedAbsoluteIndex(), 1) << c.name;
        const QImage image = clientImage(t.tree);
        const TRect cell = t.tree.GetCellRect(t.tree.GetAbsoluteNode(c.row), 1);
        EXPECT_EQ(lookPixel(image, cell.right - 4, cell.top + 3), ColorToRGB(c.want)) << c.name;
    }
}
