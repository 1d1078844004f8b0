// Selection per mode: buffer-mode range selection over the dataset, select
// all, which nodes may be selected, and deleting the selection with its
// confirmation and its failures.
#include "gridtestutil.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialogtesting.h"

namespace {

QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

void press(TuxDBGrid &grid, Word key, TShiftState shift = TShiftState())
{
    grid.KeyDown(key, shift);
}

} // namespace

class GridSelect : public GridTest
{
};
QV_DB_TEST_ON_ALL_DRIVERS(GridSelect);

TEST_P(GridSelect, ShiftEndAndHomeSelectFromTheAnchorInBufferMode)
{
    createDocs(db(), 60);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoMultiSelect)); });
    ASSERT_TRUE(query().Locate("ID", Variant(40)));
    press(grid(), VK_END, TShiftState(ssShift));
    EXPECT_EQ(selectedIds(), range(40, 60));
    EXPECT_EQ(currentId(), 60);
    press(grid(), VK_HOME, TShiftState(ssShift));
    EXPECT_EQ(selectedIds(), range(1, 40));
    EXPECT_EQ(currentId(), 1);
    EXPECT_TRUE(grid().IsNodeSelected(grid().FocusedNode()));
    EXPECT_TRUE(grid().IsNodeSelected(grid().GetItem(14))) << "record 15";
    query().MoveBy(40);
    EXPECT_FALSE(grid().IsNodeSelected(grid().FocusedNode())) << "record 41";
    EXPECT_TRUE(grid().IsNodeSelected(grid().GetItem(grid().FocusedNode()->GetIndex() - 1))) << "record 40";
    // End without Shift goes to the last record and leaves only it selected (row select).
    grid().SetOptions(grid().Options().with(egoRowSelect));
    press(grid(), VK_END);
    EXPECT_EQ(currentId(), 60);
    EXPECT_EQ(selectedIds(), QList<int>{60});
}

TEST_P(GridSelect, ShiftPageDownAddsAPageLessOne)
{
    createDocs(db(), 100);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoMultiSelect)); });
    query().MoveBy(14);   // record 15 on the last row
    ASSERT_EQ(grid().FocusedNode(), grid().GetItem(14));
    press(grid(), VK_NEXT, TShiftState(ssShift));
    EXPECT_EQ(selectedIds(), range(15, 29));
    press(grid(), VK_NEXT, TShiftState(ssShift));
    EXPECT_EQ(selectedIds(), range(15, 43));
    EXPECT_EQ(grid().FocusedNode(), grid().GetItem(14)) << "the new end is on the last row";
    press(grid(), VK_PRIOR, TShiftState(ssShift));
    EXPECT_EQ(selectedIds(), range(15, 29)) << "back up: the range shrinks towards the anchor";
}

TEST_P(GridSelect, CtrlDeleteAsksAndCancelDeletesNothing)
{
    createDocs(db(), 10);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoMultiSelect)); });
    ASSERT_TRUE(query().Locate("ID", Variant(3)));
    {
        DialogAnswerer dialogs({mrCancel, mrOk});
        press(grid(), VK_DELETE, TShiftState(ssCtrl));
        EXPECT_EQ(column("SELECT COUNT(*) FROM DOCS").value(0).toInt(), 10);
        press(grid(), VK_DELETE, TShiftState(ssCtrl));
        ASSERT_EQ(dialogs.requests().size(), 2);
        EXPECT_EQ(dialogs.requests()[0].caption, "Bestätigen");
        EXPECT_EQ(dialogs.requests()[0].text, "Möchten Sie den markierten Datensatz löschen?");
        EXPECT_EQ(column("SELECT COUNT(*) FROM DOCS WHERE ID = 3").value(0).toInt(), 0);
    }
    ASSERT_TRUE(query().Locate("ID", Variant(5)));
    press(grid(), VK_END, TShiftState(ssShift));
    press(grid(), VK_HOME, TShiftState(ssShift));   // 1, 2, 4, 5
    ASSERT_EQ(selectedIds(), (QList<int>{1, 2, 4, 5}));
    {
        DialogAnswerer dialogs({mrCancel, mrOk});
        press(grid(), VK_DELETE, TShiftState(ssCtrl));
        EXPECT_EQ(dialogs.requests()[0].text, "Möchten Sie alle markierten Datensätze löschen?");
        EXPECT_EQ(column("SELECT COUNT(*) FROM DOCS").value(0).toInt(), 9);
        press(grid(), VK_DELETE, TShiftState(ssCtrl));
    }
    EXPECT_EQ(column("SELECT COUNT(*) FROM DOCS").value(0).toInt(), 5);
    EXPECT_EQ(grid().GetSelectedCount(), 0);
    EXPECT_EQ(grid().GetNodeString(grid().GetItem(0), 0), "6");
}

TEST_P(GridSelect, ADeadBookmarkNeverDeletesTheCurrentRecord)
{
    createDocs(db(), 10);
    for (bool ext : {false, true}) {
        SCOPED_TRACE(ext ? "egoExtMultiSelect" : "plain");
        db().execute("DELETE FROM DOCS");
        db().execute("INSERT INTO DOCS (ID, NAME) VALUES (1, 'a')");
        for (int id : {2, 3, 4, 5, 6})
            db().execute(QStringLiteral("INSERT INTO DOCS (ID, NAME) VALUES (%1, 'x')").arg(id));
        openGrid(15, [&](TuxDBGrid &g) {
            TuxDBGridOptions o = g.Options().with(egoMultiSelect);
            g.SetOptions(ext ? o.with(egoExtMultiSelect) : o);
        });
        ASSERT_TRUE(query().Locate("ID", Variant(2)));
        press(grid(), VK_NEXT, TShiftState(ssShift));   // 2 .. 6
        ASSERT_TRUE(query().Locate("ID", Variant(2)));
        grid().SetSelectionAnchorNode(nullptr);
        // Select 2, 4 and 6 one by one (the rows show 1..6).
        grid().ClearSelection();
        for (int row : {1, 3, 5})
            grid().SetNodeSelected(grid().GetItem(row), true);
        ASSERT_EQ(selectedIds(), (QList<int>{2, 4, 6}));
        auto second = secondConnection();
        second->Open();
        second->execute("DELETE FROM DOCS WHERE ID = 4");   // another user removes the middle one
        ErrorRecorder errors;
        if (ext) {
            grid().DeleteSelection();
            ASSERT_EQ(errors.messages().size(), 1);
            EXPECT_TRUE(errors.messages()[0].startsWith("1 von 3 markierten Datensätzen konnten nicht gelöscht werden"))
                << errors.messages()[0].toStdString();
        } else {
            EXPECT_THROW(grid().DeleteSelection(), EDatabaseError);
        }
        const QVariantList left = column("SELECT ID FROM DOCS ORDER BY ID");
        QList<int> ids;
        for (const QVariant &v : left)
            ids << v.toInt();
        EXPECT_EQ(ids, ext ? (QList<int>{1, 3, 5}) : (QList<int>{1, 2, 3, 5})) << "entries go from the last to the first";
        EXPECT_EQ(grid().GetSelectedCount(), 0);
        EXPECT_EQ(currentId(), 2 + (ext ? 1 : 0)) << "the dataset is back on its record, or beside it";
    }
}

TEST_P(GridSelect, SelectAllPerMode)
{
    createDocs(db(), 500);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoMultiSelect)); });
    query().MoveBy(40);
    grid().SelectAll();
    EXPECT_EQ(grid().GetSelectedCount(), 500);
    EXPECT_EQ(currentId(), 41) << "the dataset returns to its record";
    grid().ClearSelection();
    grid().SetPartialLoad(true);
    ASSERT_FALSE(grid().IsAllRecordsLoaded());
    grid().SelectAll();
    EXPECT_TRUE(grid().IsAllRecordsLoaded()) << "every record is loaded first";
    EXPECT_EQ(grid().GetCount(), 500);
    EXPECT_EQ(grid().GetSelectedCount(), 500);
    EXPECT_EQ(currentId(), 41);
    EXPECT_EQ(keyOf(grid().FocusedNode()), 41);
}

TEST_P(GridSelect, NodeSelectionInLoadAllMode)
{
    createDocs(db(), 9);
    openGrid(15, [](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoMultiSelect).with(egoLoadAllRecords));
        g.SetUseBookmarks(false);
    });
    typColumn()->SetGroupIndex(0);
    TuxTreeListNode *group = grid().GetItem(0);
    group->Expand(false);
    grid().SetNodeSelected(group->GetItem(0), true);
    grid().SetNodeSelected(grid().GetItem(1), true);
    EXPECT_EQ(grid().GetSelectedCount(), 1) << "a group row cannot join a selection of records";
    grid().SetNodeSelected(group->GetItem(1), true);
    EXPECT_EQ(grid().GetSelectedCount(), 2);
    // A refresh keeps the selected records selected by their keys.
    const QList<int> before = selectedIds();
    query().Refresh();
    grid().RefreshNodes();
    QList<int> after = selectedIds();
    std::sort(after.begin(), after.end());
    QList<int> sortedBefore = before;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    EXPECT_EQ(after, sortedBefore);
    grid().SetUseBookmarks(true);
    EXPECT_EQ(grid().GetSelectedCount(), 0) << "switching to bookmarks empties the selection";
}

// Every change of the selected count reaches OnSelectedCountChange, whatever
// changed the selection: keys, select all, clearing, a refresh that drops
// selected rows, and node selection in load-all mode.
TEST_P(GridSelect, EveryChangeOfTheSelectedCountIsReported)
{
    createDocs(db(), 30);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoMultiSelect)); });
    QList<int> reported;
    grid().OnSelectedCountChange = [&](TCustomuxTreeList &list) { reported << list.GetSelectedCount(); };
    struct Step
    {
        const char *what;
        std::function<void()> act;
    };
    const std::vector<Step> steps{
        {"Shift+End", [&] { press(grid(), VK_END, TShiftState(ssShift)); }},
        {"select all", [&] { grid().SelectAll(); }},
        {"clear", [&] { grid().ClearSelection(); }},
        {"Shift+Down", [&] { press(grid(), VK_DOWN, TShiftState(ssShift)); }},
        {"Shift+Up back to one row", [&] { press(grid(), VK_UP, TShiftState(ssShift)); }},
        {"select all again", [&] { grid().SelectAll(); }},
        {"clear again", [&] { grid().ClearSelection(); }},
    };
    for (const Step &step : steps) {
        const int before = grid().GetSelectedCount();
        reported.clear();
        step.act();
        const int after = grid().GetSelectedCount();
        if (after != before) {
            ASSERT_FALSE(reported.isEmpty()) << step.what << ": " << before << " -> " << after << " not reported";
            EXPECT_EQ(reported.last(), after) << step.what;
        }
    }
    // Node selection in load-all mode: selecting and a refresh that removes
    // the selected record.
    grid().SetOptions(grid().Options().with(egoLoadAllRecords));
    grid().SetUseBookmarks(false);
    reported.clear();
    grid().SetNodeSelected(grid().GetItem(2), true);
    grid().SetNodeSelected(grid().GetItem(3), true);
    EXPECT_EQ(reported, (QList<int>{1, 2}));
    reported.clear();
    db().execute("DELETE FROM DOCS WHERE ID IN (3, 4)");
    query().Refresh();
    grid().RefreshNodes();
    EXPECT_EQ(grid().GetSelectedCount(), 0);
    ASSERT_FALSE(reported.isEmpty()) << "the removed rows left the selection unreported";
    EXPECT_EQ(reported.last(), 0);
}
