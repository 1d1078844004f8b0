// The group panel: its staircase of buttons, drops of headers onto it and of
// its buttons elsewhere, clicks on its buttons, sliding in and out on the
// control's clock, and how it looks.
#include "gridtestutil.h"

#include "platform/db/dataset.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/metrics.h"
#include "treelist/tree/tlcustomize.h"
#include "treelist/tree/tllayout.h"

#include <QApplication>

namespace {

QString panelTypOf(int id) { return id % 3 == 0 ? QStringLiteral("Angebot") : QStringLiteral("Rechnung"); }

// A header font whose header rows are h pixels high (the test fonts are fixed).
bool setHeaderRowHeight(TuxDBGrid &grid, int h)
{
    for (int size = 6; size <= 30; ++size) {
        TFont font = grid.HeaderFont();
        font.SetHeight(size);
        grid.SetHeaderFont(font);
        grid.LayoutChanged();
        if (grid.HeaderLineHeight() == h)
            return true;
    }
    return false;
}

} // namespace

TEST(GroupPanelGeometry, StaircaseOfButtons)
{
    const struct
    {
        int h, n, height;
    } panels[] = {{20, 0, 26}, {20, 1, 36}, {20, 2, 46}, {18, 3, 52}, {18, 0, 25}};
    for (const auto &p : panels)
        EXPECT_EQ(TCustomuxDBGrid::GroupPanelHeightFor(p.h, p.n), p.height) << p.h << " " << p.n;
    const struct
    {
        int h, index;
        TRect rect;
    } buttons[] = {{20, 0, TRect(8, 8, 108, 28)}, {20, 1, TRect(112, 18, 212, 38)}, {18, 2, TRect(216, 26, 316, 44)}};
    for (const auto &b : buttons)
        EXPECT_EQ(TCustomuxDBGrid::GroupButtonRectFor(b.h, b.index), b.rect) << b.h << " " << b.index;
}

class GroupPanel : public GridTest
{
protected:
    // The grid grouped by TYP, panel shown, header rows 20 high.
    void openGrouped()
    {
        createDocs(db(), 9, panelTypOf);
        openGrid(15, [](TuxDBGrid &g) {
            g.SetOptions(g.Options().with(egoLoadAllRecords));
            g.SetShowGroupPanel(true);
        });
        ASSERT_TRUE(setHeaderRowHeight(grid(), 20));
        typColumn()->SetGroupIndex(0);
    }
    // Presses at from, moves in two steps to to and lets go there.
    void drag(TPoint from, TPoint to)
    {
        grid().MouseDown(mbLeft, TShiftState(ssLeft), from.x, from.y);
        grid().MouseMove(TShiftState(ssLeft), (from.x + to.x) / 2, (from.y + to.y) / 2);
        grid().MouseMove(TShiftState(ssLeft), to.x, to.y);
        grid().MouseUp(mbLeft, TShiftState(), to.x, to.y);
    }
    TuxDBTreeListColumn *column(const char *field) { return grid().ColumnByFieldName(QString::fromLatin1(field)); }
    // Shows the grid and its customize box to the right of it; null when
    // the grid does not go into customizing.
    TCustomizeForm *customizeBoxBeside()
    {
        grid().show();
        QApplication::processEvents();
        grid().ColumnsCustomizing();
        if (!grid().IsCustomizing())
            return nullptr;
        TCustomizeForm *box = grid().CustomizeForm();
        box->move(grid().mapToGlobal(QPoint(grid().width() + 20, 0)));
        QApplication::processEvents();
        return box;
    }
};
QV_GRID_TEST_ON_STANDARD(GroupPanel);

TEST_P(GroupPanel, HeadersDropOntoThePanelAtTheirPlace)
{
    openGrouped();
    EXPECT_EQ(grid().GetGroupPanelHeight(), 36);
    // NAME dropped behind TYP's button.
    TRect name = headerRect(column("NAME"));
    ASSERT_FALSE(name.IsEmpty());
    drag(TPoint(name.left + 10, name.top + 5), TPoint(300, 20));
    ASSERT_EQ(grid().GetGroupColumnCount(), 2);
    EXPECT_EQ(grid().GetGroupColumn(1), column("NAME"));
    EXPECT_FALSE(column("NAME")->Visible());
    EXPECT_EQ(grid().GetGroupPanelHeight(), 46);
    EXPECT_EQ(grid().GetGroupButtonRect(1), TRect(112, 18, 212, 38));
    EXPECT_EQ(grid().GetGroupColumnAt(150, 25), column("NAME"));
    EXPECT_EQ(grid().GetGroupColumnAt(110, 25), nullptr) << "between the buttons";
    EXPECT_EQ(grid().GetGroupDropIndex(161), 1);
    EXPECT_EQ(grid().GetGroupDropIndex(162), 2);
    EXPECT_EQ(grid().State(), tsNormal);
    EXPECT_FALSE(grid().IsDragArrowsShown());

    // The only visible column stays where it is.
    TRect id = headerRect(column("ID"));
    drag(TPoint(id.left + 5, id.top + 5), TPoint(161, 20));
    EXPECT_EQ(grid().GetGroupColumnCount(), 2);
    EXPECT_TRUE(column("ID")->Visible());

    // With grouped columns kept in the header ID can go, at x 161 between them.
    grid().SetOptionsEx(grid().OptionsEx().with(egoNotHideColumn));
    column("NAME")->SetVisible(true);
    id = headerRect(column("ID"));
    int endDrags = 0, endIndex = -1;
    grid().OnEndDragGroupColumn = [&](TCustomuxDBGrid &, TuxDBTreeListColumn *, int index, bool &) {
        ++endDrags;
        endIndex = index;
    };
    grid().MouseDown(mbLeft, TShiftState(ssLeft), id.left + 5, id.top + 5);
    grid().MouseMove(TShiftState(ssLeft), 100, 100);
    grid().MouseMove(TShiftState(ssLeft), 161, 20);
    EXPECT_TRUE(grid().IsDragArrowsShown()) << "the arrows point at the drop place";
    EXPECT_EQ(grid().DragArrowsRect().TopLeft(), TPoint(112 - 5, 18 - 9));
    grid().MouseUp(mbLeft, TShiftState(), 161, 20);
    ASSERT_EQ(grid().GetGroupColumnCount(), 3);
    EXPECT_EQ(grid().GetGroupColumn(1), column("ID"));
    EXPECT_EQ(endDrags, 1);
    EXPECT_EQ(endIndex, 1);
    EXPECT_TRUE(column("ID")->Visible());
    EXPECT_EQ(grid().GetGroupColumnAt(0, 0), nullptr);

    // A group button dropped beyond the last one moves its column to the last level.
    const TRect first = grid().GetGroupButtonRect(0);
    drag(TPoint(first.left + 10, first.top + 5), TPoint(380, 20));
    ASSERT_EQ(grid().GetGroupColumnCount(), 3);
    EXPECT_EQ(grid().GetGroupColumn(2), typColumn());
    EXPECT_EQ(grid().GetGroupColumn(0), column("ID"));
    EXPECT_EQ(endIndex, 2);
}

TEST_P(GroupPanel, RefusedDropsLeaveTheGrouping)
{
    openGrouped();
    // The application refuses the drop.
    grid().OnEndDragGroupColumn = [](TCustomuxDBGrid &, TuxDBTreeListColumn *, int, bool &allow) { allow = false; };
    TRect name = headerRect(column("NAME"));
    drag(TPoint(name.left + 10, name.top + 5), TPoint(300, 20));
    EXPECT_EQ(grid().GetGroupColumnCount(), 1);
    EXPECT_TRUE(column("NAME")->Visible());
    grid().OnEndDragGroupColumn = nullptr;

    // A column that may not be grouped: no arrows, the no-drop cursor, nothing grouped.
    column("NAME")->SetDisableGrouping(true);
    grid().MouseDown(mbLeft, TShiftState(ssLeft), name.left + 10, name.top + 5);
    grid().MouseMove(TShiftState(ssLeft), 200, 100);
    grid().MouseMove(TShiftState(ssLeft), 300, 20);
    EXPECT_FALSE(grid().IsDragArrowsShown());
    EXPECT_EQ(grid().cursor().shape(), Qt::ForbiddenCursor);
    grid().MouseUp(mbLeft, TShiftState(), 300, 20);
    EXPECT_NE(grid().cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(grid().GetGroupColumnCount(), 1);
    EXPECT_TRUE(column("NAME")->Visible());
}

TEST_P(GroupPanel, GroupButtonsSortAndDragOffTheGrouping)
{
    openGrouped();
    ASSERT_EQ(groupSummary(), (QStringList{"Angebot (3)", "Rechnung (6)"}));
    const TRect button = grid().GetGroupButtonRect(0);
    // A click turns the level's order round.
    grid().MouseDown(mbLeft, TShiftState(ssLeft), button.left + 10, button.top + 5);
    EXPECT_EQ(grid().PressedGroupColumn(), typColumn());
    grid().MouseUp(mbLeft, TShiftState(), button.left + 10, button.top + 5);
    EXPECT_EQ(typColumn()->Sorted(), csDown);
    EXPECT_EQ(groupSummary(), (QStringList{"Rechnung (6)", "Angebot (3)"}));
    EXPECT_EQ(grid().PressedGroupColumn(), nullptr);
    // A move within five pixels is still a click; the application may veto the sort.
    grid().OnColumnSorting = [](TCustomuxTreeListControl &, TuxTreeListColumn *, bool &allow) { allow = false; };
    drag(TPoint(button.left + 10, button.top + 5), TPoint(button.left + 15, button.top + 10));
    EXPECT_EQ(typColumn()->Sorted(), csDown);
    EXPECT_EQ(grid().GetGroupColumnCount(), 1);
    grid().OnColumnSorting = nullptr;
    // A pressed button whose column goes away is forgotten.
    grid().MouseDown(mbLeft, TShiftState(ssLeft), button.left + 10, button.top + 5);
    ASSERT_EQ(grid().PressedGroupColumn(), typColumn());
    typColumn()->SetGroupIndex(-1);
    EXPECT_EQ(grid().PressedGroupColumn(), nullptr);
    grid().MouseMove(TShiftState(ssLeft), 150, 150);
    grid().MouseUp(mbLeft, TShiftState(), 150, 150);
    EXPECT_EQ(grid().State(), tsNormal);
    typColumn()->SetGroupIndex(0);

    // Dragged into the rows, the button's column leaves the grouping and comes back.
    drag(TPoint(button.left + 10, button.top + 5), TPoint(150, 150));
    EXPECT_EQ(grid().GetGroupColumnCount(), 0);
    EXPECT_TRUE(typColumn()->Visible());
    EXPECT_EQ(typColumn()->GroupIndex(), -1);
    EXPECT_EQ(grid().State(), tsNormal);
    EXPECT_EQ(grid().GetGroupPanelHeight(), 26);
    EXPECT_EQ(rootKeys().size(), 9);
}

TEST_P(GroupPanel, GroupButtonsDroppedOntoTheCustomizeBox)
{
    openGrouped();
    TCustomizeForm *box = customizeBoxBeside();
    ASSERT_TRUE(box);
    const TPoint inBox = grid().ScreenToClient(box->HeadersListBox()->ClientToScreen(TPoint(5, 5)));
    QList<TuxTreeListColumn *> hidden, hiddenColumns;
    grid().OnHideHeader = [&](TCustomuxTreeListControl &, TuxTreeListColumn *c) { hidden << c; };
    grid().OnHideColumn = [&](TCustomuxDBGrid &, TuxDBTreeListColumn *c) { hiddenColumns << c; };
    const TRect button = grid().GetGroupButtonRect(0);
    const TPoint onButton(button.left + 10, button.top + 5);

    // The header went into the box when it was grouped: it goes back there.
    ASSERT_FALSE(typColumn()->Visible());
    drag(onButton, inBox);
    EXPECT_EQ(grid().State(), tsNormal);
    EXPECT_EQ(grid().GetGroupColumnCount(), 0);
    EXPECT_FALSE(typColumn()->Visible());
    EXPECT_EQ(hidden, (QList<TuxTreeListColumn *>{typColumn()}));
    EXPECT_TRUE(hiddenColumns.isEmpty()) << "no header was dragged off the header";
    EXPECT_EQ(rootKeys().size(), 9);

    // A column that may not be customized comes back into the header.
    typColumn()->SetDisableCustomizing(true);
    typColumn()->SetGroupIndex(0);
    ASSERT_FALSE(typColumn()->Visible());
    drag(onButton, inBox);
    EXPECT_EQ(grid().GetGroupColumnCount(), 0);
    EXPECT_TRUE(typColumn()->Visible());
    typColumn()->SetDisableCustomizing(false);

    // Nor does a column go that would leave no header.
    column("ID")->SetVisible(false);
    typColumn()->SetGroupIndex(0);
    ASSERT_EQ(grid().GetGroupColumnCount(), 1);
    column("NAME")->SetVisible(false);
    ASSERT_EQ(grid().GetVisibleColumnCount(), 0);
    drag(onButton, inBox);
    EXPECT_TRUE(typColumn()->Visible());
    EXPECT_EQ(hidden.size(), 1);

    // A header dropped onto the box where it lies over the panel is not grouped.
    column("NAME")->SetVisible(true);
    typColumn()->SetGroupIndex(0);
    ASSERT_EQ(grid().GetGroupColumnCount(), 1);
    const TPoint overPanel(200, 20);
    const TPoint listCorner = box->HeadersListBox()->ClientToScreen(TPoint(5, 5));
    const TPoint wanted = grid().ClientToScreen(overPanel);
    box->move(box->pos() + QPoint(wanted.x - listCorner.x, wanted.y - listCorner.y));
    QApplication::processEvents();
    ASSERT_EQ(grid().ScreenToClient(box->HeadersListBox()->ClientToScreen(TPoint(5, 5))), overPanel);
    TRect name = headerRect(column("NAME"));
    drag(TPoint(name.left + 10, name.top + 5), overPanel);
    EXPECT_EQ(grid().GetGroupColumnCount(), 1);
    EXPECT_EQ(column("NAME")->GroupIndex(), -1);
}

TEST_P(GroupPanel, HeadersHiddenAndShownThroughTheCustomizeBox)
{
    openGrouped();
    TCustomizeForm *box = customizeBoxBeside();
    ASSERT_TRUE(box);
    TuxHeadersListBox *list = box->HeadersListBox();
    QStringList events;
    grid().OnHideHeader = [&](TCustomuxTreeListControl &, TuxTreeListColumn *c) { events << "HideHeader " + c->Caption(); };
    grid().OnShowHeader = [&](TCustomuxTreeListControl &, TuxTreeListColumn *c, int, int, int) {
        events << "ShowHeader " + c->Caption();
    };
    grid().OnHideColumn = [&](TCustomuxDBGrid &, TuxDBTreeListColumn *c) {
        events << QStringLiteral("HideColumn %1 %2").arg(c->Caption()).arg(c->Visible());
    };
    grid().OnShowColumn = [&](TCustomuxDBGrid &, TuxDBTreeListColumn *c) {
        events << QStringLiteral("ShowColumn %1 %2").arg(c->Caption()).arg(c->Visible());
    };

    // NAME dragged off the header into the box.
    const TRect name = headerRect(column("NAME"));
    drag(TPoint(name.left + 10, name.top + 5), grid().ScreenToClient(list->ClientToScreen(TPoint(5, 5))));
    EXPECT_FALSE(column("NAME")->Visible());
    EXPECT_EQ(events, (QStringList{"HideHeader NAME", "HideColumn NAME 0"}));

    // And back from the box onto the header, before ID.
    events.clear();
    int item = -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Caption(i) == "NAME")
            item = i;
    ASSERT_GE(item, 0);
    list->SetItemIndex(item);
    const TRect r = list->ItemRect(item);
    const TPoint inItem((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    list->MouseDown(mbLeft, TShiftState(), inItem.x, inItem.y);
    list->MouseMove(TShiftState(ssLeft), inItem.x + 10, inItem.y);
    ASSERT_EQ(grid().State(), tsColumnDragging);
    const TRect id = headerRect(column("ID"));
    const TPoint target = list->ScreenToClient(grid().ClientToScreen(TPoint(id.left + 3, (id.top + id.bottom) / 2)));
    list->MouseMove(TShiftState(ssLeft), target.x, target.y);
    list->MouseUp(mbLeft, TShiftState(), target.x, target.y);
    EXPECT_TRUE(column("NAME")->Visible());
    EXPECT_EQ(events, (QStringList{"ShowHeader NAME", "ShowColumn NAME 1"}));
}

TEST_P(GroupPanel, GridLinesOfUngroupedGrids)
{
    openGrouped();
    const QPalette saved = QApplication::palette();
    const QColor face = saved.color(QPalette::Button);
    ASSERT_NE(face, QColor(Qt::black));
    ASSERT_NE(face, QColor(Qt::white));
    const struct
    {
        bool grouped;
        TColor lines, background;
        QColor face;
        TColor expected;
    } cases[] = {
        {false, clNone, clWindow, face, clBtnFace},
        {false, clNone, clBtnFace, face, clBtnShadow},                    // the face would not show
        {false, clNone, TColor(RGB(face.red(), face.green(), face.blue())), face, clBtnShadow},
        {false, clNone, clWindow, QColor(Qt::white), clBtnShadow},
        {false, clNone, clWindow, QColor(Qt::black), clBtnShadow},
        {false, clRed, clBtnFace, face, clRed},                           // the grid's own colour
        {true, clNone, clWindow, face, clBtnShadow},                      // the tree list's colour
        {true, clNone, clWindow, QColor(Qt::white), clBtnShadow},
        {true, clRed, clWindow, face, clRed},
    };
    for (const auto &c : cases) {
        QPalette palette = saved;
        palette.setColor(QPalette::Button, c.face);
        QApplication::setPalette(palette);
        typColumn()->SetGroupIndex(c.grouped ? 0 : -1);
        grid().SetGridLineColor(c.lines);
        grid().SetColor(c.background);
        EXPECT_EQ(grid().GetActualGridLineColor(), c.expected)
            << c.grouped << " " << uint32_t(c.lines) << " " << uint32_t(c.background) << " " << c.face.name().toStdString();
    }
    QApplication::setPalette(saved);
}

TEST_P(GroupPanel, SlidesInAndOutOnTheClock)
{
    TFakeClockScope clock;
    createDocs(db(), 30);
    openGrid(20);
    ASSERT_TRUE(setHeaderRowHeight(grid(), 20));
    grid().show();
    grid().resize(400, 400);
    const int rowsTop = grid().GetRowsAreaRect().top;
    grid().SetShowGroupPanel(true);
    ASSERT_TRUE(grid().IsGroupPanelSliding());
    QList<int> heights{grid().GetGroupPanelHeight()};
    for (int t = 0; t < 400 && grid().IsGroupPanelSliding(); t += 10) {
        clock.clock.Advance(10);
        heights << grid().GetGroupPanelHeight();
        EXPECT_EQ(grid().GetRowsAreaRect().top, rowsTop + heights.last()) << "the rows move down with the panel";
    }
    EXPECT_FALSE(grid().IsGroupPanelSliding()) << "within 400 ms";
    EXPECT_EQ(heights.last(), 26);
    EXPECT_GT(heights.size(), 5) << "in steps";
    EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
    EXPECT_EQ(heights.at(1) - heights.at(0), 1) << "the first step of a 400-pixel grid is one pixel";

    grid().SetShowGroupPanel(false);
    ASSERT_TRUE(grid().IsGroupPanelSliding());
    clock.clock.Advance(400);
    EXPECT_FALSE(grid().IsGroupPanelSliding());
    EXPECT_EQ(grid().GetGroupPanelHeight(), 0);
    EXPECT_EQ(grid().GetRowsAreaRect().top, rowsTop);
    EXPECT_EQ(clock.clock.ActiveTimers(), 0);

    // A hidden grid shows the panel at once; destroying a sliding grid stops its timer.
    grid().SetShowGroupPanel(true);
    EXPECT_TRUE(grid().IsGroupPanelSliding());
    grid().hide();
    grid().SetShowGroupPanel(false);
    EXPECT_FALSE(grid().IsGroupPanelSliding());
    EXPECT_EQ(grid().GetGroupPanelHeight(), 0);
    EXPECT_EQ(clock.clock.ActiveTimers(), 0);
}

TEST_P(GroupPanel, AsPainted)
{
    createDocs(db(), 9, panelTypOf);
    openGrid(10, [](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoLoadAllRecords));
        g.SetShowGroupPanel(true);
    });
    grid().resize(420, grid().height());
    expectLooksLike(grid().grab().toImage(), "group_panel_empty");
    grid().SetOptionsEx(grid().OptionsEx().with(egoNotHideColumn));
    typColumn()->SetSummaryType(cstCount);
    typColumn()->SetGroupIndex(0);
    grid().ColumnByFieldName("NAME")->SetGroupIndex(1);
    grid().GetItem(0)->Expand(false);
    grid().GetItem(0)->GetItem(0)->Expand(false);
    ASSERT_EQ(grid().GetNodeString(grid().GetItem(0), 0), "Typ : Angebot (COUNT=3) ");
    expectLooksLike(grid().grab().toImage(), "group_panel_two_levels");
    // The application's drawing of a group row is told the group column.
    QStringList drawn;
    grid().OnCustomDraw = [&](TCustomuxTreeListControl &, TCanvas &, const TRect &, TuxTreeListNode *node,
                              TuxTreeListColumn *column, const QString &text, TFont &, TColor &, bool, bool, bool &) {
        if (node == grid().GetItem(0))
            drawn << column->Caption() + QStringLiteral(": ") + text;
    };
    grid().grab();
    EXPECT_EQ(drawn, QStringList{"Typ: Typ : Angebot (COUNT=3) "});
    grid().OnCustomDraw = nullptr;
    // A group row is not edited, its record rows are.
    grid().SetFocusedNodeColumn(grid().GetItem(0), 2, false);
    EXPECT_FALSE(grid().ShowEditor());
    grid().SetFocusedNodeColumn(grid().GetItem(0)->GetItem(0)->GetItem(0), 2, false);
    EXPECT_TRUE(grid().ShowEditor());
    grid().EndEditingSafely();
}

TEST_P(GroupPanel, BackgroundColoursAndTheApplicationsOwnDrawing)
{
    createDocs(db(), 3);
    openGrid(10, [](TuxDBGrid &g) { g.SetShowGroupPanel(true); });
    grid().resize(420, grid().height());
    auto panelPixel = [&] {
        const TPoint o = grid().ClientOrigin();
        return grid().grab().toImage().pixelColor(o.x + 380, o.y + 4);
    };
    grid().SetGroupPanelColor(RGB(255, 0, 0));
    EXPECT_EQ(panelPixel(), QColor(255, 0, 0));
    grid().SetLookAndFeel(lfUltraFlat);
    EXPECT_EQ(panelPixel(), QColor(255, 0, 0)) << "a colour of its own stays";
    grid().SetGroupPanelColor(clBtnShadow);
    EXPECT_EQ(panelPixel(), QColor(160, 160, 160)) << "the ultra-flat look's shadow";
    int drawn = 0;
    grid().OnBackgroundDrawEvent = [&](TCustomuxDBGrid &, TCanvas &canvas, const TRect &rect) {
        ++drawn;
        EXPECT_EQ(rect.Height(), grid().GetGroupPanelHeight());
        canvas.FillRect(rect, RGB(0, 0, 255));
    };
    EXPECT_EQ(panelPixel(), QColor(0, 0, 255));
    EXPECT_GE(drawn, 1);
}
