// Cells painted through their column's editor class, cell colours, custom
// drawing and footers, checked on offscreen renders.
#include "tltestutil.h"

#include "platform/widgets/graphics.h"
#include "treelist/tree/tlcolumnedit.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// An editor kind that records what it is asked to paint.
class RecordingEditClass : public TuxInplaceTreeListTextEditClass
{
public:
    struct Call
    {
        QString text;
        TRect rect;
        TColor bkColor;
        TColor textColor;
        QChar passwordChar;
        TEditCharCase charCase;
        uint8_t drawAlignment;
        TAlignment alignment;
    };
    mutable std::vector<Call> calls;

    bool DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow, TuxEditViewData &vd) const override
    {
        const auto &t = dynamic_cast<const TuxTextEditViewData &>(vd);
        calls.push_back({vd.Data.toString(), rect, vd.BkColor, vd.TextColor, t.PasswordChar, t.CharCase,
                         vd.DrawAlignment, vd.Alignment});
        return TuxInplaceTreeListTextEditClass::DrawContent(canvas, rect, inWindow, vd);
    }
};

class RecordingColumn : public TuxTreeListColumn
{
public:
    RecordingEditClass cls;
    const TuxInplaceEditClass &GetEditorClass() const override { return cls; }
};

// A tree with a name column and a recording value column, three rows.
struct CellTree
{
    TCustomuxTreeListControl tree;
    RecordingColumn *value = new RecordingColumn();
    std::vector<TuxTreeListNode *> rows;

    CellTree()
    {
        tree.resize(300, 200);
        tree.BeginUpdate();
        tree.CreateColumn()->SetCaption(QStringLiteral("Name"));
        tree.AddColumn(value);
        value->SetCaption(QStringLiteral("Wert"));
        for (const char *text : {"eins", "zwei", "drei"}) {
            TuxTreeListNode *n = tree.Add();
            n->SetString(0, QString::fromLatin1(text));
            n->SetString(1, QString::fromLatin1(text).toUpper() + QStringLiteral("x"));
            rows.push_back(n);
        }
        tree.EndUpdate();
    }
};

} // namespace

TEST(TreeListCells, CellsPaintThroughTheEditorClassWithoutEditorWindows)
{
    CellTree t;
    showFocused(t.tree);
    t.tree.SetFocusedNodeColumn(t.rows[1], 0, false);
    t.value->SetPasswordChar(u'*');
    t.value->SetCharCase(ecLowerCase);
    t.value->SetAlignment(taRightJustify);
    t.value->SetVertAlignment(tlBottom);

    QApplication::processEvents();
    t.value->cls.calls.clear();
    const QImage image = t.tree.PaintToImage();
    EXPECT_TRUE(t.tree.findChildren<TuxInplaceEdit *>().isEmpty()) << "no editor window was made to paint";
    ASSERT_EQ(t.value->cls.calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const RecordingEditClass::Call &c = t.value->cls.calls[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.text, t.rows[size_t(i)]->GetString(1));
        EXPECT_EQ(c.passwordChar, QChar(u'*'));
        EXPECT_EQ(c.charCase, ecLowerCase);
        EXPECT_EQ(c.alignment, taRightJustify);
        EXPECT_EQ(c.drawAlignment, daCenter) << "single-line rows centre their text";
        const TRect cell = t.tree.GetCellRect(t.rows[size_t(i)], 1);
        EXPECT_EQ(c.rect.left, cell.left);
        EXPECT_EQ(c.rect.top, cell.top);
        const bool focusedRow = i == 1;
        EXPECT_EQ(c.bkColor, TColor(ColorToRGB(focusedRow ? clHighlight : clWindow)));
        EXPECT_EQ(c.textColor, TColor(ColorToRGB(focusedRow ? clHighlightText : clWindowText)));
    }
    // The password character hides the text: the right-aligned stars are in the cell.
    const TRect cell = t.tree.GetCellRect(t.rows[0], 1);
    EXPECT_GT(countInk(image, cell), 5);
    EXPECT_GT(countColour(image, t.tree.GetCellRect(t.rows[1], 1), ColorToQColor(clHighlight)), 100);
}

TEST(TreeListCells, CellColoursFollowFocusHideSelectionAndColumnColours)
{
    CellTree t;
    t.tree.SetHighlightColor(clRed);
    t.tree.SetHighlightTextColor(clYellow);
    t.tree.SetHideSelectionColor(clGreen);
    t.tree.SetHideSelectionTextColor(clBlue);
    t.value->SetColor(clAqua);
    struct Case
    {
        const char *what;
        bool focused, hideSelection, highlighted;
        int column;
        TColor bk, text;
    };
    const Case cases[] = {
        {"plain cell", true, true, false, 0, clWindow, clWindowText},
        {"column colour", false, false, false, 1, clAqua, clWindowText},
        {"highlighted, focused", true, true, true, 1, clRed, clYellow},
        {"highlighted, unfocused, HideSelection", false, true, true, 1, clAqua, clWindowText},
        {"highlighted, unfocused, no HideSelection", false, false, true, 0, clGreen, clBlue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget other;
        if (c.focused) {
            showFocused(t.tree);
        } else {
            t.tree.hide();
            showFocused(other);
        }
        ASSERT_EQ(t.tree.IsPaintFocused(), c.focused);
        t.tree.SetHideSelection(c.hideSelection);
        TColor bk = 0, text = 0;
        t.tree.GetCellColors(t.rows[0], c.highlighted, c.column, false, bk, text);
        EXPECT_EQ(bk, c.bk);
        EXPECT_EQ(text, c.text);
    }

    // Outlook style: rows with children take the group-node colours.
    t.rows[0]->AddChild();
    t.tree.SetPaintStyle(TuxTreeListPaintStyle::psOutlook);
    TColor bk = 0, text = 0;
    t.tree.GetCellColors(t.rows[0], false, 0, false, bk, text);
    EXPECT_EQ(bk, clBtnFace);
    EXPECT_EQ(text, t.tree.Font().Color()) << "GroupNodeTextColor clNone uses the font colour";
    t.tree.SetGroupNodeTextColor(clMaroon);
    t.tree.OnGetLevelColor = [](TCustomuxTreeListControl &, int level, TColor &color) { color = level == 0 ? clLime : color; };
    t.tree.GetCellColors(t.rows[0], false, 0, false, bk, text);
    EXPECT_EQ(bk, clLime);
    EXPECT_EQ(text, clMaroon);
}

TEST(TreeListCells, ColumnsPrepareTheViewDataOfTheirCells)
{
    TCustomuxTreeListControl tree;
    TuxTreeListColumn *column = tree.CreateColumn();
    TuxTreeListCellViewData cell;
    cell.CellRect = TRect(10, 20, 110, 38);
    cell.Text = QStringLiteral("Wert");
    cell.Alignment = taCenter;
    cell.BkColor = clWindow;
    cell.TextColor = clWindowText;
    cell.Selected = true;
    cell.EndEllipsis = true;

    struct Case
    {
        TTextLayout vert;
        bool centre;
        bool transparent;
        TuxLookAndFeel look;
        uint8_t drawAlignment;
        TuxEditButtonViewStyle buttons;
    };
    const Case cases[] = {
        {tlTop, false, false, lfStandard, daTop, bts3D},
        {tlBottom, false, true, lfFlat, daBottom, btsFlat},
        {tlBottom, true, false, lfUltraFlat, daCenter, btsHotFlat},
        {tlCenter, false, false, lfStandard, daCenter, bts3D},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.vert) * 10 + int(c.look));
        column->SetVertAlignment(c.vert);
        tree.SetLookAndFeel(c.look);
        cell.CenterVertically = c.centre;
        cell.Transparent = c.transparent;
        TuxEditViewData *vd = column->GetViewData();
        ASSERT_NE(dynamic_cast<TuxTextEditViewData *>(vd), nullptr);
        column->PrepareViewData(*vd, cell);
        EXPECT_TRUE(vd->Enabled);
        EXPECT_FALSE(vd->Focused);
        EXPECT_TRUE(vd->Selected);
        EXPECT_EQ(vd->BorderStyle, xbsNone);
        EXPECT_EQ(vd->BorderColor, clNone);
        EXPECT_EQ(vd->ButtonStyle, c.buttons);
        EXPECT_EQ(vd->Transparent, c.transparent);
        EXPECT_EQ(vd->DrawAlignment, c.drawAlignment);
        EXPECT_EQ(vd->Offsets, TRect(1, 0, 0, 0));
        EXPECT_EQ(vd->ViewBounds, cell.CellRect);
        EXPECT_EQ(vd->Data.toString(), QStringLiteral("Wert"));
        EXPECT_EQ(vd->DataLength, 4);
        EXPECT_EQ(vd->Alignment, taCenter);
        EXPECT_EQ(vd->BkColor, TColor(ColorToRGB(clWindow))) << "system colours are resolved";
        EXPECT_FALSE(vd->EditWindow);
        EXPECT_TRUE(static_cast<TuxTextEditViewData *>(vd)->EndEllipsis);
    }
}

TEST(TreeListCells, EditStyleDefaultsFollowTheTreeList)
{
    TCustomuxTreeListControl tree;
    std::unique_ptr<TuxEditStyle> style = tree.CreateEditStyle(nullptr);
    ASSERT_NE(dynamic_cast<TuxTreeListEditStyle *>(style.get()), nullptr);
    EXPECT_EQ(style->BorderStyle(), xbsSingle);
    EXPECT_EQ(style->BorderColor(), clWindowFrame);
    EXPECT_EQ(style->ButtonStyle(), bts3D);
    EXPECT_EQ(style->ButtonTransparence(), ebtNone);
    EXPECT_EQ(style->Edges(), edgAll);
    EXPECT_FALSE(style->HotTrack());
    EXPECT_FALSE(style->Shadow());
    tree.SetShowGrid(true);
    tree.SetLookAndFeel(lfUltraFlat);
    EXPECT_EQ(style->BorderStyle(), xbsNone);
    EXPECT_EQ(style->ButtonStyle(), btsHotFlat);
    style->SetBorderStyle(xbsThick);
    EXPECT_EQ(style->BorderStyle(), xbsThick) << "an assigned value wins";
    EXPECT_EQ(tree.GetDefaultPopupBorder(), pbSingle);
}

TEST(TreeListCells, CustomDrawingIsAskedInItsOrder)
{
    // A control whose first row is a group row.
    class GroupTree : public TCustomuxTreeListControl
    {
    public:
        TuxTreeListNode *group = nullptr;
        bool editDataActive = true;
        bool IsGroupNode(TuxTreeListNode *node) const override { return node == group; }
        bool IsEditDataActive() const override { return editDataActive; }
    };
    GroupTree tree;
    TuxTreeListColumn *column = tree.CreateColumn();
    tree.group = tree.Add();
    TuxTreeListNode *plain = tree.Add();
    std::vector<std::string> order;
    bool allDone = false, controlDone = false;
    tree.OnCustomDraw = [&](TCustomuxTreeListControl &, TCanvas &, const TRect &, TuxTreeListNode *, TuxTreeListColumn *,
                            const QString &, TFont &, TColor &, bool, bool, bool &done) {
        order.push_back("OnCustomDraw");
        done = allDone;
    };
    tree.OnCustomDrawCell = [&](TCustomuxTreeListControl &, TCanvas &, const TRect &, TuxTreeListNode *,
                                TuxTreeListColumn *, bool, bool, bool, QString &, TColor &, TFont &, TAlignment &,
                                bool &done) {
        order.push_back("OnCustomDrawCell");
        done = controlDone;
    };
    column->OnCustomDrawCell = [&](TCustomuxTreeListControl &, TCanvas &, const TRect &, TuxTreeListNode *,
                                   TuxTreeListColumn *, bool, bool, bool, QString &, TColor &, TFont &, TAlignment &,
                                   bool &) { order.push_back("column"); };
    QImage image(50, 20, QImage::Format_RGB32);
    TCanvas canvas(&image);
    auto draw = [&](TuxTreeListNode *node, bool newItemRow) {
        order.clear();
        QString text;
        TColor color = clWindow;
        TAlignment alignment = taLeftJustify;
        TBrush brush;
        bool done = false;
        tree.DoCustomDrawCell(canvas, TRect(0, 0, 50, 20), node, 0, false, false, newItemRow, true, true, brush, text,
                              color, canvas.Font, alignment, done);
        std::string s;
        for (const std::string &o : order)
            s += (s.empty() ? "" : " ") + o;
        return s;
    };
    EXPECT_TRUE(tree.IsCustomDrawCell(plain, 0));
    EXPECT_EQ(draw(plain, false), "OnCustomDraw OnCustomDrawCell column");
    EXPECT_EQ(draw(tree.group, false), "OnCustomDraw OnCustomDrawCell") << "no column handler for group rows";
    tree.editDataActive = false;
    EXPECT_EQ(draw(plain, true), "OnCustomDraw OnCustomDrawCell") << "nor for an inactive new-item row";
    tree.editDataActive = true;
    EXPECT_EQ(draw(plain, true), "OnCustomDraw OnCustomDrawCell column");
    controlDone = true;
    EXPECT_EQ(draw(plain, false), "OnCustomDraw OnCustomDrawCell");
    allDone = true;
    EXPECT_EQ(draw(plain, false), "OnCustomDraw") << "done stops the later handlers";
}

TEST(TreeListCells, ACellDrawnByItsHandlerStaysAsDrawn)
{
    CellTree t;
    t.value->cls.calls.clear();
    t.value->OnCustomDrawCell = [&](TCustomuxTreeListControl &, TCanvas &canvas, const TRect &rect,
                                    TuxTreeListNode *node, TuxTreeListColumn *, bool, bool, bool, QString &text,
                                    TColor &color, TFont &, TAlignment &, bool &done) {
        if (node == t.rows[2]) {
            canvas.FillRect(rect, clFuchsia);
            done = true;
        } else if (node == t.rows[0]) {
            text = QStringLiteral("ersetzt");
            color = clYellow;
        }
    };
    const QImage image = t.tree.PaintToImage();
    ASSERT_EQ(t.value->cls.calls.size(), 2u) << "the done cell is not painted by the editor class";
    EXPECT_EQ(t.value->cls.calls[0].text, QStringLiteral("ersetzt"));
    EXPECT_EQ(t.value->cls.calls[0].bkColor, TColor(ColorToRGB(clYellow)));
    const TPoint origin = t.tree.ClientToWidget(TPoint(0, 0));   // the image holds the frame too
    const TRect handled = t.tree.GetCellRect(t.rows[2], 1).Offsetted(origin.x, origin.y);
    EXPECT_EQ(countColour(image, handled, ColorToQColor(clFuchsia)), handled.Width() * handled.Height());
}

TEST(TreeListCells, FooterCellsExistWhereTheEventSaysAndCanBeCustomDrawn)
{
    CellTree t;
    t.tree.SetShowFooter(true);
    t.tree.SetHeaderColor(clSilver);
    t.tree.OnIsExistFooterCell = [](TCustomuxTreeListControl &, int column, bool &exist) { exist = column == 1; };
    std::vector<int> footerCalls;
    t.tree.OnCustomDrawFooter = [&](TCustomuxTreeListControl &, TCanvas &, const TRect &, TuxTreeListNode *,
                                    TuxTreeListColumn *column, QString &text, TColor &color, TFont &, TAlignment &,
                                    bool &) {
        footerCalls.push_back(column ? column->GetIndex() : -1);
        text = QStringLiteral("Summe 123");
        color = clYellow;
    };
    EXPECT_TRUE(t.tree.IsCustomDrawFooter(-1));
    EXPECT_FALSE(t.tree.IsCustomDrawFooter(0)) << "row footers have an event of their own";
    const QImage image = t.tree.PaintToImage();
    EXPECT_EQ(footerCalls, std::vector<int>{1});

    TuxTreeListDrawInfo info;
    t.tree.CalcDrawInfo(info);
    ASSERT_FALSE(info.FooterRect.IsEmpty());
    ASSERT_EQ(info.Headers.size(), 2u);
    const TRect nameFooter(info.Headers[0].HeaderRect.left, info.FooterRect.top, info.Headers[0].HeaderRect.right,
                           info.FooterRect.bottom);
    const TRect valueFooter(info.Headers[1].HeaderRect.left, info.FooterRect.top, info.Headers[1].HeaderRect.right,
                            info.FooterRect.bottom);
    EXPECT_GT(countColour(image, valueFooter, ColorToQColor(clYellow)), 100);
    EXPECT_GT(countInk(image, valueFooter.Inflated(-4, -4)), 10) << "the footer text";
    EXPECT_EQ(countColour(image, nameFooter, ColorToQColor(clYellow)), 0);
    EXPECT_GT(countColour(image, nameFooter, ColorToQColor(clSilver)), 100) << "no cell: the header colour";
}

TEST(TreeListCells, GroupRowsAreOneCellAndPreviewsShowUnderTheirRows)
{
    class PreviewTree : public TCustomuxTreeListControl
    {
    public:
        TuxTreeListNode *group = nullptr;
        bool IsGroupNode(TuxTreeListNode *node) const override { return node == group; }
        QString GetPreviewText(TuxTreeListNode *node) override { return QStringLiteral("Vorschau ") + node->GetString(0); }
    };
    PreviewTree tree;
    tree.resize(300, 220);
    tree.BeginUpdate();
    tree.CreateColumn()->SetCaption(QStringLiteral("Name"));
    auto *value = new RecordingColumn();
    tree.AddColumn(value);
    tree.group = tree.Add();
    tree.group->SetString(0, QStringLiteral("Gruppe"));
    TuxTreeListNode *plain = tree.Add();
    plain->SetString(0, QStringLiteral("Zeile"));
    tree.EndUpdate();
    tree.SetPreviewLines(1);
    tree.SetOptionsEx(tree.GetOptionsEx().without(aoAutoCalcPreviewLines));
    tree.SetOptions(tree.GetOptions().with(aoPreview));
    int previewHandler = 0;
    tree.OnCustomDrawPreviewCell = [&](TCustomuxTreeListControl &, TCanvas &, const TRect &, TuxTreeListNode *node,
                                       bool, QString &text, TColor &, TColor &, TFont &, bool &) {
        ++previewHandler;
        EXPECT_EQ(text, QStringLiteral("Vorschau ") + node->GetString(0));
    };

    value->cls.calls.clear();
    const QImage image = tree.PaintToImage();
    EXPECT_EQ(value->cls.calls.size(), 1u) << "only the plain row paints its value cell";
    EXPECT_EQ(previewHandler, 1) << "group rows have no preview";

    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    ASSERT_EQ(info.Rows.size(), 2u);
    EXPECT_TRUE(info.Rows[0].GroupRow);
    const int plainTop = info.RowsRect.top + info.Rows[0].RowHeight;
    const int cellBottom = tree.GetCellRect(plain, 0).bottom;
    const TRect preview(info.RowsRect.left + 20, cellBottom, info.DataRight, plainTop + info.Rows[1].RowHeight);
    int blue = 0;
    for (int y = preview.top; y < preview.bottom; ++y)
        for (int x = preview.left; x < preview.right; ++x) {
            const QColor c(image.pixel(x, y));
            blue += c.blue() > 150 && c.red() < 100 && c.green() < 100;
        }
    EXPECT_GT(blue, 10) << "the preview text in the blue preview font";
    // The group row's text spans the value column too.
    const TRect groupCells(info.RowsRect.left + 16, info.RowsRect.top, info.DataRight, info.RowsRect.top + info.Rows[0].RowHeight);
    EXPECT_GT(countInk(image, groupCells), 10);
}
