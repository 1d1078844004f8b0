// The filter buttons in the column headers, the value list they drop down
// (its entries, size, place, keys and mouse) and the status panel with the
// filter text and its clear button.
#include "gridtestutil.h"

#include "dbgrid/gridfilter.h"
#include "dbgrid/gridfilterpopup.h"
#include "treelist/tree/tllayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

class FilterButtons : public GridTest
{
protected:
    void openWith(const QStringList &typs)
    {
        createDocs(db(), int(typs.size()), [typs](int id) { return typs.at(id - 1); });
        openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
        grid().show();
        grid().Filter().SetActive(true);
        grid().LayoutChanged();
    }
    TRect statusRect()
    {
        TuxTreeListDrawInfo info;
        grid().CalcDrawInfo(info);
        return info.StatusRect;
    }
    // A press and release on the drop-down button of the column's header.
    void clickButton(TuxTreeListColumn *column)
    {
        const TRect h = headerRect(column);
        grid().MouseDown(mbLeft, TShiftState(ssLeft), h.right - 8, h.top + h.Height() / 2);
        grid().MouseUp(mbLeft, TShiftState(), h.right - 8, h.top + h.Height() / 2);
    }
    void key(Word k)
    {
        grid().KeyDown(k, TShiftState());
    }
    TuxDBGridFilterPopupListBox *popup() { return grid().FilterPopup(); }
    QStringList shownItems()
    {
        QStringList items = popup() ? popup()->Items() : QStringList();
        for (QString &s : items)
            s = s.trimmed();
        return items;
    }
};
QV_GRID_TEST_ON_STANDARD(FilterButtons);

TEST_P(FilterButtons, ShownWhileTheFilterIsActiveAndMarkedWhereAColumnIsFiltered)
{
    openWith({"C", "B", "", "C", "A"});
    TuxDBTreeListColumn *id = grid().ColumnByFieldName("ID");
    EXPECT_EQ(grid().GetHeaderButtonState(typColumn()->GetIndex()), 1);
    id->SetDisableFilter(true);
    EXPECT_EQ(grid().GetHeaderButtonState(id->GetIndex()), 0) << "a column that takes no filter has no button";

    grid().Filter().FilterByValue(typColumn(), Variant(QStringLiteral("C")), QStringLiteral("C"));
    EXPECT_EQ(grid().GetHeaderButtonState(typColumn()->GetIndex()), 1 | 8);

    // A press on the header beside the button is a column click, no drop-down.
    const TRect h = headerRect(typColumn());
    grid().MouseDown(mbLeft, TShiftState(ssLeft), h.left + 5, h.top + 5);
    grid().MouseUp(mbLeft, TShiftState(), h.left + 5, h.top + 5);
    EXPECT_FALSE(grid().IsFilterDropDownShown());

    grid().Filter().SetActive(false);
    EXPECT_EQ(grid().GetHeaderButtonState(typColumn()->GetIndex()), 0);
    EXPECT_TRUE(grid().Filter().IsEmpty()) << "switching the filter off clears it";
    clickButton(typColumn());
    EXPECT_FALSE(grid().IsFilterDropDownShown());
}

TEST_P(FilterButtons, TheButtonDropsTheColumnsValuesBelowItsHeaderAndKeysChoose)
{
    openWith({"C", "B", "", "C", "A"});
    clickButton(typColumn());
    ASSERT_TRUE(grid().IsFilterDropDownShown());
    EXPECT_EQ(shownItems(), (QStringList{"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "A", "B", "C"}));
    EXPECT_EQ(popup()->ItemIndex(), 0) << "no condition: (All) is chosen";
    EXPECT_EQ(grid().GetHeaderButtonState(typColumn()->GetIndex()) & 4, 4) << "the button is down while open";
    const TRect h = headerRect(typColumn());
    EXPECT_EQ(popup()->pos(), QPoint(grid().ClientToScreen(TPoint(h.left, h.bottom)).x,
                                     grid().ClientToScreen(TPoint(h.left, h.bottom)).y));
    EXPECT_GE(popup()->width(), h.Width());

    for (int i = 0; i < 5; ++i)
        key(VK_DOWN);
    // Enter as the window system delivers it: the list takes it, and its
    // character does not reach the grid (no editor opens).
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&grid(), &enter);
    EXPECT_FALSE(grid().IsFilterDropDownShown());
    EXPECT_EQ(rootKeys(), QList<int>{2}) << "B chosen";
    EXPECT_NE(grid().State(), tsEditing);

    // Reopened, B is preselected; Esc keeps the filter as it is.
    clickButton(typColumn());
    ASSERT_TRUE(grid().IsFilterDropDownShown());
    EXPECT_EQ(shownItems().value(popup()->ItemIndex()), "B");
    key(VK_DOWN);
    key(VK_ESCAPE);
    EXPECT_FALSE(grid().IsFilterDropDownShown());
    EXPECT_EQ(rootKeys(), QList<int>{2});

    // (NonBlanks) by keys, then (All) by a click in the list.
    clickButton(typColumn());
    key(VK_HOME);
    for (int i = 0; i < 3; ++i)
        key(VK_DOWN);
    key(VK_RETURN);
    EXPECT_EQ(rootKeys(), (QList<int>{1, 2, 4, 5}));
    clickButton(typColumn());
    ASSERT_TRUE(grid().IsFilterDropDownShown());
    const int y = popup()->ItemHeight() / 2;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const QPoint at = popup()->mapFromGlobal(popup()->mapToGlobal(QPoint(0, 0))) + QPoint(10, y);
        const QPoint inside = QPoint(popup()->NonClientInsets().left, popup()->NonClientInsets().top) + at;
        QMouseEvent e(type, inside, popup()->mapToGlobal(inside), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(popup(), &e);
    }
    EXPECT_FALSE(grid().IsFilterDropDownShown());
    EXPECT_TRUE(grid().Filter().IsEmpty());
    EXPECT_EQ(rootKeys(), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_P(FilterButtons, ASecondPressOnTheButtonClosesTheList)
{
    openWith({"C", "B", "", "C", "A"});
    const TRect h = headerRect(typColumn());
    const QPoint at(h.right - 8, h.top + h.Height() / 2);
    auto click = [&](QPoint p) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, grid().mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&grid(), &e);
        }
        QCoreApplication::processEvents();
    };
    click(at);
    ASSERT_TRUE(grid().IsFilterDropDownShown());
    click(at);
    EXPECT_FALSE(grid().IsFilterDropDownShown()) << "closed, not opened again";
    click(at);
    EXPECT_TRUE(grid().IsFilterDropDownShown()) << "the next press opens it";
    // A press on another column's button moves the list there.
    const TRect idHeader = headerRect(grid().ColumnByFieldName("ID"));
    click(QPoint(idHeader.right - 8, idHeader.top + idHeader.Height() / 2));
    ASSERT_TRUE(grid().IsFilterDropDownShown());
    EXPECT_EQ(popup()->Column(), grid().ColumnByFieldName("ID"));
    key(VK_ESCAPE);
    EXPECT_TRUE(grid().Filter().IsEmpty());
}

TEST_P(FilterButtons, TheListIsDropDownCountRowsHighAndDropDownWidthWide)
{
    QStringList typs;
    for (int i = 0; i < 20; ++i)
        typs << QStringLiteral("W%1").arg(i, 2, 10, QLatin1Char('0'));
    openWith(typs);   // 22 entries: no blanks
    const struct
    {
        int count, rows;
    } cases[] = {{12, 12}, {0, 22}, {22, 22}, {30, 22}};
    for (const auto &c : cases) {
        grid().Filter().DropDownCount = c.count;
        clickButton(typColumn());
        ASSERT_TRUE(grid().IsFilterDropDownShown());
        EXPECT_EQ(popup()->ClientHeight(), c.rows * popup()->ItemHeight()) << "DropDownCount " << c.count;
        key(VK_ESCAPE);
    }
    grid().Filter().DropDownWidth = 150;
    clickButton(typColumn());
    EXPECT_EQ(popup()->ClientWidth(), 154);
    key(VK_ESCAPE);
}

TEST_P(FilterButtons, TheStatusPanelShowsTheFilterAndItsButtonClearsIt)
{
    openWith({"C", "B", "", "C", "A"});
    EXPECT_TRUE(statusRect().IsEmpty()) << "fsAuto without conditions";
    grid().Filter().FilterByValue(typColumn(), Variant(QStringLiteral("C")), QStringLiteral("C"));
    ASSERT_FALSE(statusRect().IsEmpty());
    EXPECT_EQ(grid().GetStatusText(), grid().Filter().GetDisplayText());
    EXPECT_TRUE(grid().GetStatusText().contains("C"));
    EXPECT_EQ(grid().GetStatusButtonHint(), "Clear Filter");

    grid().Filter().SetFilterStatus(TuxDBGridFilterStatus::fsNone);
    EXPECT_TRUE(statusRect().IsEmpty());
    grid().Filter().SetFilterStatus(TuxDBGridFilterStatus::fsAuto);

    const TRect button = grid().GetStatusButtonRect();
    ASSERT_FALSE(button.IsEmpty());
    // A press that leaves the button before the release does nothing.
    grid().MouseDown(mbLeft, TShiftState(ssLeft), button.left + 2, button.top + 2);
    grid().MouseUp(mbLeft, TShiftState(), button.right + 40, button.top + 2);
    EXPECT_FALSE(grid().Filter().IsEmpty());
    grid().MouseDown(mbLeft, TShiftState(ssLeft), button.left + 2, button.top + 2);
    grid().MouseUp(mbLeft, TShiftState(), button.left + 2, button.top + 2);
    EXPECT_TRUE(grid().Filter().IsEmpty());
    EXPECT_EQ(rootKeys(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(statusRect().IsEmpty());

    grid().Filter().SetFilterStatus(TuxDBGridFilterStatus::fsAlways);
    EXPECT_FALSE(statusRect().IsEmpty()) << "fsAlways also without conditions";
    EXPECT_FALSE(grid().HasStatusButton());
}

TEST_P(FilterButtons, ARemovedColumnTakesItsConditionsAndClosesItsList)
{
    openWith({"C", "B", "", "C", "A"});
    TuxDBTreeListColumn *name = grid().ColumnByFieldName("NAME");
    grid().Filter().FilterByValue(typColumn(), Variant(QStringLiteral("C")), QStringLiteral("C"));
    grid().Filter().FilterByBlanks(name, true);
    ASSERT_EQ(rootKeys(), (QList<int>{1, 4}));
    clickButton(typColumn());
    ASSERT_TRUE(grid().IsFilterDropDownShown());
    delete typColumn();
    EXPECT_FALSE(grid().IsFilterDropDownShown());
    EXPECT_EQ(rootKeys(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(grid().Filter().HasColumnFilter(name)) << "the other column's condition stays";
    key(VK_RETURN);   // the list is gone: a plain Enter for the grid
    EXPECT_EQ(rootKeys(), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_P(FilterButtons, AsPainted)
{
    openWith({"C", "B", "", "C", "A"});
    grid().Filter().FilterByValue(typColumn(), Variant(QStringLiteral("C")), QStringLiteral("C"));
    expectLooksLike(grid().grab().toImage(), "filter_buttons_status");
    clickButton(typColumn());
    ASSERT_TRUE(grid().IsFilterDropDownShown());
    expectLooksLike(popup()->grab().toImage(), "filter_dropdown");
    key(VK_ESCAPE);
}
