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

TColor pixel(const QImage &image, int x, int y)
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
             t.tree.SetPaintStyle(psOutlook);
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
        const bool here = pixel(image, x, y) == line;
        const bool below = pixel(image, x, y + 1) == line;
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
        EXPECT_EQ(pixel(image, cell.left + cell.Width() - 4, cell.top + 3), ColorToRGB(c.want))
            << c.focused << c.hideSelection;
        if (c.focused)
            t.tree.hide();
    }
}
