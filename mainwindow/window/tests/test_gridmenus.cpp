// The document grid's menus and grouping as a user meets them: a right click
// on a column header or a group button opens the header menu for that column
// with its checks and enabled entries, grouping by a column and ending the
// grouping, the group panel, the large view (without grouping), the column customizing
// window, and the grid's own menu elsewhere.
#include "mainwindowtest.h"
#include "barmenutest.h"
#include "mainwindow/window/docgridfree.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <functional>

class GridMenus : public MainWindowTest
{
protected:
    TuxDBGrid &grid() { return *window().DokDBGrid(); }
    // A right click as the grid gets it (grid coordinates).
    void rightClick(const QPoint &at)
    {
        QTest::mouseClick(&grid(), Qt::RightButton, {}, at);
        QApplication::processEvents();
    }
    // The first point of the grid (rows first) where found holds.
    QPoint findPoint(const std::function<bool(int, int)> &found)
    {
        for (int y = 0; y < grid().height(); y += 2)
            for (int x = 0; x < grid().width(); x += 4)
                if (found(x, y))
                    return QPoint(x, y);
        ADD_FAILURE() << "no such point";
        return QPoint();
    }
    bool down(TuxBarPopupMenu *menu, const char *caption) { return PopupEntry(menu, QString::fromUtf8(caption)).Down; }
    bool enabled(TuxBarPopupMenu *menu, const char *caption) { return PopupEntry(menu, QString::fromUtf8(caption)).Enabled; }
    void click(TuxBarPopupMenu *menu, const char *caption) { ASSERT_TRUE(ClickPopupEntry(menu, QString::fromUtf8(caption))) << caption; }
    void saveMenuPicture(TuxBarPopupMenu *menu, const QString &name)
    {
        QDir().mkpath(QDir::currentPath() + QStringLiteral("/screenshots"));
        SavePopupMenuPicture(menu, QDir::currentPath() + QStringLiteral("/screenshots/") + name + QStringLiteral(".png"));
    }
};

TEST_F(GridMenus, TheHeaderMenuActsOnTheClickedColumnAndGroupsByIt)
{
    start();
    TuxBarPopupMenu *menu = window().Commands().HeaderMenu();
    ASSERT_TRUE(menu);
    TuxDBTreeListColumn *name = grid().ColumnByFieldName(QStringLiteral("NAME"));
    TuxDBTreeListColumn *project = grid().ColumnByFieldName(QStringLiteral("PROJECT"));
    ASSERT_TRUE(name && project);
    name->SetSorted(csUp);
    rightClick(gridHeaderPoint(name));
    ASSERT_TRUE(PopupMenuOpen(menu)) << "a right click on the header opens the header menu";
    EXPECT_EQ(window().DocGrid().HeaderColumn(), name);
    EXPECT_TRUE(down(menu, "&Aufsteigend sortieren"));
    EXPECT_FALSE(down(menu, "A&bsteigend sortieren"));
    EXPECT_TRUE(PopupEntry(menu, QStringLiteral("&Sortierung zurücksetzen")).Visible);
    EXPECT_TRUE(enabled(menu, "Nach diesem Feld &gruppieren"));
    EXPECT_FALSE(window().Action(QStringLiteral("ActViewEndGrouping"))->Visible()) << "nothing is grouped yet";
    saveMenuPicture(menu, QStringLiteral("mainwindow_header_menu"));
    ASSERT_TRUE(ClosePopupMenu(menu));

    // Ascending twice leaves the column unsorted; alignment is checked as set.
    click(menu, "&Aufsteigend sortieren");
    EXPECT_EQ(name->Sorted(), csNone);
    click(menu, "&Rechts");
    EXPECT_EQ(name->Alignment(), taRightJustify);

    // Grouped by the project, the column can neither be grouped again nor hidden.
    rightClick(gridHeaderPoint(project));
    ASSERT_EQ(window().DocGrid().HeaderColumn(), project);
    ASSERT_TRUE(ClosePopupMenu(menu));
    click(menu, "Nach diesem Feld &gruppieren");
    ASSERT_EQ(grid().GetGroupColumnCount(), 1);
    EXPECT_EQ(project->GroupIndex(), 0);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewShowGroupPanel")));
    EXPECT_TRUE(grid().ShowGroupPanel());
    EXPECT_TRUE(window().Action(QStringLiteral("ActViewShowGroupPanel"))->Checked());
    // The panel slides open.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !grid().IsGroupPanelSliding(); }, 5000));
    const QPoint groupButton = findPoint([&](int x, int y) {
        return grid().GetHitTestCode(x, y) == 10 && grid().GetGroupColumnAt(x, y) == project;
    });
    rightClick(groupButton + QPoint(12, 6));   // inside the button, off its edge
    ASSERT_TRUE(PopupMenuOpen(menu)) << "a right click on a group button opens the header menu";
    EXPECT_EQ(window().DocGrid().HeaderColumn(), project);
    EXPECT_FALSE(enabled(menu, "Nach diesem Feld &gruppieren"));
    EXPECT_FALSE(enabled(menu, "Spalte a&usblenden"));
    EXPECT_TRUE(window().Action(QStringLiteral("ActViewEndGrouping"))->Visible());
    ASSERT_TRUE(ClosePopupMenu(menu));
    saveScreenshot(QStringLiteral("mainwindow_grouped_by_project"));
    // Outside every group button nothing opens.
    rightClick(findPoint([&](int x, int y) { return grid().GetHitTestCode(x, y) == 10 && !grid().GetGroupColumnAt(x, y); }));
    EXPECT_FALSE(PopupMenuOpen(menu));

    window().DocGrid().HeaderGroupByColumn(name);
    ASSERT_EQ(grid().GetGroupColumnCount(), 2);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewEndGrouping")));
    EXPECT_EQ(grid().GetGroupColumnCount(), 0);
    EXPECT_EQ(docIds().size(), 5) << "ending the grouping shows every document again";
    ASSERT_TRUE(stop());
}

TEST_F(GridMenus, TheLargeViewShowsOneDocumentPerPanelAndOpensIt)
{
    start();
    TDocGridFree &large = *window().DocGrid().DocGridFree();
    EXPECT_FALSE(large.Bound()) << "hidden, the large view reads nothing";
    TAction &panel = *window().Action(QStringLiteral("ActViewShowGroupPanel"));
    window().UpdateActions();
    EXPECT_TRUE(panel.Enabled());

    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewGridFree")));
    EXPECT_TRUE(window().Action(QStringLiteral("ActViewGridFree"))->Checked());
    EXPECT_FALSE(window().Action(QStringLiteral("ActViewGridCtrl"))->Checked());
    EXPECT_FALSE(large.isHidden());
    EXPECT_TRUE(grid().isHidden());
    ASSERT_TRUE(large.Bound());
    // Grouping has no place here.
    EXPECT_FALSE(panel.Enabled());
    EXPECT_FALSE(window().ExecuteAction(QStringLiteral("ActViewShowGroupPanel")));
    EXPECT_FALSE(grid().ShowGroupPanel());

    // The panels show the documents from the current one on.
    dm().DokSQL.First();
    QApplication::processEvents();
    ASSERT_GE(large.PanelCount(), 2);
    const auto text = [&](int panel, const char *label) {
        for (const auto &t : large.PanelTexts(panel))
            if (t.first == QLatin1String(label))
                return t.second;
        return QStringLiteral("(none)");
    };
    const QString firstName = dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString();
    EXPECT_EQ(text(0, "Name"), firstName);
    EXPECT_EQ(text(0, "Nummer"), dm().DokSQL.FieldByName(QStringLiteral("NUMBER"))->AsString());
    EXPECT_EQ(large.PanelTexts(0).size(), 11);
    saveScreenshot(QStringLiteral("mainwindow_large_view"));

    // A click on the second panel makes its document current; a double click opens it.
    const QPoint second = large.mapFromGlobal(large.mapToGlobal(QPoint(40, TDocGridFree::PanelHeight + 40)));
    ASSERT_EQ(large.PanelAt(second), 1);
    const QString secondName = text(1, "Name");
    QTest::mouseClick(&large, Qt::LeftButton, {}, second);
    EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString(), secondName);
    EXPECT_EQ(dm().DokSQL.RecNo(), 2);
    QTest::keyClick(&large, Qt::Key_Down);
    EXPECT_EQ(dm().DokSQL.RecNo(), 3);
    QTest::keyClick(&large, Qt::Key_Up);
    QTest::mouseDClick(&large, Qt::LeftButton, {}, second);
    ASSERT_EQ(openedAfter(1).size(), 1);

    // Back in the table the large view lets go of the documents.
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewGridCtrl")));
    EXPECT_FALSE(large.Bound());
    EXPECT_FALSE(grid().isHidden());
    window().UpdateActions();
    EXPECT_TRUE(panel.Enabled());
    ASSERT_TRUE(stop());
}

TEST_F(GridMenus, ColumnCustomizingAndTheGridMenu)
{
    start();
    // The first start hides some columns; the customizing window offers them.
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewGridColCustomiz")));
    EXPECT_TRUE(grid().IsCustomizing());
    grid().CustomizeFormClosed();

    // Elsewhere in the grid its own menu opens; the grouping entries show only while grouped.
    TuxBarPopupMenu *menu = window().Commands().TableMenu();
    const TRect rows = grid().GetRowsAreaRect();
    rightClick(QPoint(rows.left + 40, rows.top + 5));
    ASSERT_TRUE(PopupMenuOpen(menu));
    EXPECT_FALSE(window().Action(QStringLiteral("ActViewFullExpand"))->Visible());
    ASSERT_TRUE(ClosePopupMenu(menu));
    window().DocGrid().HeaderGroupByColumn(grid().ColumnByFieldName(QStringLiteral("PROJECT")));
    rightClick(QPoint(rows.left + 40, rows.top + 5));
    ASSERT_TRUE(PopupMenuOpen(menu));
    EXPECT_TRUE(window().Action(QStringLiteral("ActViewFullExpand"))->Visible());
    saveMenuPicture(menu, QStringLiteral("mainwindow_grid_menu"));
    ASSERT_TRUE(ClosePopupMenu(menu));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewFullExpand")));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewFullCollapse")));
    ASSERT_TRUE(stop());
}
