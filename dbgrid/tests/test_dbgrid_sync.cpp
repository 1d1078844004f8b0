// Focused node and current record: focus moves position the dataset (by the
// record index or by locate), dataset moves focus the record's node, records
// that others added or removed meanwhile, and OnChangeNodeEx.
#include "gridtestutil.h"

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"

#include <QApplication>

namespace {

// Writes the scroll and change notifications of a dataset.
class MoveLog : public TDataLink
{
public:
    QStringList log;

protected:
    void DataSetChanged() override { log << "changed"; }
    void DataSetScrolled(int distance) override { log << QStringLiteral("scrolled:%1").arg(distance); }
};

TuxTreeListNode *nodeOfKey(TCustomuxDBGrid &grid, int key)
{
    for (int i = 0; i < grid.GetAbsoluteCount(); ++i)
        if (keyOf(grid.GetAbsoluteNode(i)) == key)
            return grid.GetAbsoluteNode(i);
    return nullptr;
}

} // namespace

class GridSync : public GridTest
{
};
QV_DB_TEST_ON_ALL_DRIVERS(GridSync);

TEST_P(GridSync, AClickMovesByRecordIndexOrLocates)
{
    createDocs(db(), 10);
    for (bool useLocate : {false, true}) {
        SCOPED_TRACE(useLocate ? "egoUseLocate" : "record index");
        openGrid(15, [&](TuxDBGrid &g) {
            TuxDBGridOptions o = g.Options().with(egoLoadAllRecords);
            g.SetOptions(useLocate ? o.with(egoUseLocate) : o);
        });
        MoveLog log;
        log.setDataSource(&source());
        ASSERT_EQ(keyOf(grid().FocusedNode()), 1);
        grid().SetFocusedNodeColumn(nodeOfKey(grid(), 7), 0, true);
        EXPECT_EQ(currentId(), 7);
        EXPECT_EQ(keyOf(grid().FocusedNode()), 7);
        EXPECT_EQ(log.log, useLocate ? QStringList{"changed"} : QStringList{"scrolled:6"});
        // Another control moves the dataset: the focus follows.
        query().Prior();
        EXPECT_EQ(keyOf(grid().FocusedNode()), 6);
        query().Last();
        EXPECT_EQ(keyOf(grid().FocusedNode()), 10);
        log.setDataSource(nullptr);
    }
}

TEST_P(GridSync, RowsOthersAddedOrRemovedDoNotMisplaceTheMove)
{
    createDocs(db(), 10);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    auto second = secondConnection();
    second->Open();
    // The dataset reads rows another user added before the grid's nodes know
    // of them (here: while the grid holds its data changes back).
    second->execute("INSERT INTO DOCS (ID, TYP, NAME) VALUES (0, 'T0', 'Fremd')");
    grid().SetLockDataChange(true);
    query().Refresh();
    grid().SetLockDataChange(false);
    ASSERT_EQ(grid().GetCount(), 10) << "the nodes are the old ones";
    grid().SetFocusedNodeColumn(nodeOfKey(grid(), 8), 0, true);
    EXPECT_EQ(currentId(), 8) << "the key decides, not the shifted record index";
    EXPECT_EQ(keyOf(grid().FocusedNode()), 8);

    // The clicked record is gone: the dataset stays, the nodes are read again.
    second->execute("DELETE FROM DOCS WHERE ID = 3");
    grid().SetLockDataChange(true);
    query().Refresh();
    grid().SetLockDataChange(false);
    TuxTreeListNode *gone = nodeOfKey(grid(), 3);
    ASSERT_NE(gone, nullptr);
    grid().SetFocusedNodeColumn(gone, 0, true);
    EXPECT_EQ(currentId(), 8);
    EXPECT_EQ(keyOf(grid().FocusedNode()), 8);
    EXPECT_EQ(nodeOfKey(grid(), 3), nullptr);
    EXPECT_EQ(rootKeys(), (QList<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_P(GridSync, EditingThenClickingPostsAndLandsOnTheClickedRecord)
{
    createDocs(db(), 10);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    ASSERT_TRUE(query().Locate("ID", Variant(4)));
    query().Edit();
    query().FieldByName("NAME")->setAsString("Geändert");
    grid().SetFocusedNodeColumn(nodeOfKey(grid(), 9), 0, true);
    EXPECT_EQ(query().State(), dsBrowse);
    EXPECT_EQ(currentId(), 9);
    EXPECT_EQ(keyOf(grid().FocusedNode()), 9);
    EXPECT_EQ(column("SELECT NAME FROM DOCS WHERE ID = 4").value(0).toString().trimmed(), "Geändert");
    EXPECT_EQ(column("SELECT NAME FROM DOCS WHERE ID = 9").value(0).toString().trimmed(), "Dok9");
    EXPECT_EQ(grid().GetNodeString(nodeOfKey(grid(), 4), 2), "Geändert");
}

TEST_P(GridSync, ChangeNodeExFiresOncePerRecordChange)
{
    createDocs(db(), 30);
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode == 0 ? "buffer" : (mode == 1 ? "partial" : "load all"));
        openGrid(10, [&](TuxDBGrid &g) {
            if (mode == 1)
                g.SetPartialLoad(true);
            if (mode == 2)
                g.SetOptions(g.Options().with(egoLoadAllRecords));
        });
        int fired = 0;
        grid().OnChangeNodeEx = [&](TCustomuxDBTreeListControl &) { ++fired; };
        query().Next();
        EXPECT_EQ(fired, 1);
        grid().repaint();
        QApplication::processEvents();
        grid().LayoutChanged();
        EXPECT_EQ(fired, 1) << "a repaint is no change";
        query().Refresh();
        EXPECT_EQ(fired, 1) << "a refresh that keeps the record is no change";
        Word key = VK_DOWN;
        grid().KeyDown(key, TShiftState());
        EXPECT_EQ(fired, 2);
        EXPECT_EQ(currentId(), 3);
        query().MoveBy(12);
        EXPECT_EQ(fired, 3);
        EXPECT_EQ(keyOf(grid().FocusedNode()) == 15 || mode == 0, true);
        grid().OnChangeNodeEx = nullptr;
    }
}

TEST_P(GridSync, DatasetsClosedOrRefreshedUnderTheGrid)
{
    createDocs(db(), 12);
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        openGrid(10, [&](TuxDBGrid &g) {
            if (mode == 1)
                g.SetPartialLoad(true);
            if (mode == 2)
                g.SetOptions(g.Options().with(egoLoadAllRecords));
        });
        query().MoveBy(4);
        query().DisableControls();
        query().Refresh();
        query().Close();
        query().EnableControls();
        EXPECT_EQ(grid().GetCount(), mode == 0 ? 1 : 0) << "buffer mode keeps one empty row";
        Word key = VK_DOWN;
        grid().KeyDown(key, TShiftState());   // keys on a closed dataset do nothing
        query().Open();
        EXPECT_EQ(currentId(), 1);
        EXPECT_EQ(grid().GetNodeString(grid().FocusedNode(), 0), "1");
        query().DisableControls();
        query().Close();
        query().Open();
        query().MoveBy(5);
        query().EnableControls();
        EXPECT_EQ(grid().GetNodeString(grid().FocusedNode(), 0), "6");
        EXPECT_EQ(grid().GetNodeString(grid().FocusedNode(), 2), "Dok6");
    }
}

TEST_P(GridSync, FailingPostsAndLocatesLeaveTheGridUsable)
{
    createDocs(db(), 10);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords).with(egoUseLocate)); });
    // A record another user removed: the locate fails, the dataset stays.
    ASSERT_TRUE(query().Locate("ID", Variant(2)));
    auto second = secondConnection();
    second->Open();
    second->execute("DELETE FROM DOCS WHERE ID = 6");
    grid().SetLockDataChange(true);
    query().Refresh();
    grid().SetLockDataChange(false);
    TuxTreeListNode *gone = nodeOfKey(grid(), 6);
    ASSERT_NE(gone, nullptr);
    grid().SetFocusedNodeColumn(gone, 0, true);
    EXPECT_EQ(currentId(), 2);
    EXPECT_EQ(keyOf(grid().FocusedNode()), 2);
    EXPECT_EQ(nodeOfKey(grid(), 6), nullptr) << "the nodes were read again";

    // A post that fails (a key taken) while moving to another row: the edit
    // stays on its record and the focus with it.
    ASSERT_TRUE(query().Locate("ID", Variant(4)));
    TuxTreeListNode *edited = grid().FocusedNode();
    ASSERT_EQ(keyOf(edited), 4);
    query().Edit();
    query().FieldByName("ID")->setAsInteger(5);
    EXPECT_EQ(keyOf(edited), 5) << "the node shows the record as it is edited";
    EXPECT_THROW(grid().SetFocusedNodeColumn(nodeOfKey(grid(), 9), 0, true), EDatabaseError);
    EXPECT_EQ(query().State(), dsEdit);
    EXPECT_EQ(grid().FocusedNode(), edited);
    query().Cancel();
    EXPECT_EQ(keyOf(grid().FocusedNode()), 4);
    EXPECT_EQ(currentId(), 4);
    grid().SetFocusedNodeColumn(nodeOfKey(grid(), 9), 0, true);
    EXPECT_EQ(currentId(), 9);
    EXPECT_EQ(keyOf(grid().FocusedNode()), 9);
}

// Rows that go while the grid is inside its own update bracket: buffer rows
// dropped because another connection deleted records or the grid got
// smaller, partial windows and loaded lists read again. The grid's nodes stay
// readable after their deletion (retainednodes.h), so a write into a deleted
// node (a heap corruption in the program) fails here in every build.
namespace {

QString bufferIds(TCustomuxDBGrid &grid)
{
    QStringList ids;
    for (int i = 0; i < grid.GetCount(); ++i)
        ids << grid.GetNodeString(grid.GetItem(i), 0);
    return ids.join(u' ');
}

} // namespace

class GridRowsGone : public GridTest
{
protected:
    std::unique_ptr<TestGrid> makeGrid() override { return std::make_unique<RetainingGrid>(); }
    void TearDown() override
    {
        GridTest::TearDown();
        EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "the grid's end wrote into a deleted node";
        TNodeGraveyard::Release();
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(GridRowsGone);

TEST_P(GridRowsGone, RecordsAnotherConnectionDeletesLeaveNoTraceInTheBufferRows)
{
    createDocs(db(), 8);
    openGrid(12);
    ASSERT_TRUE(grid().IsBufferMode());
    ASSERT_EQ(bufferIds(grid()), "1 2 3 4 5 6 7 8");
    ASSERT_EQ(grid().GetAbsoluteCount(), 8);       // the row list is built
    const int before = TNodeGraveyard::Count();
    auto second = secondConnection();
    second->Open();
    second->execute("DELETE FROM DOCS WHERE ID IN (3, 5, 7)");
    query().Refresh();                              // three buffer rows go inside the grid's bracket
    EXPECT_EQ(TNodeGraveyard::Count() - before, 3);
    grid().LayoutChanged();                         // the row list is built again
    EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "a deleted buffer row was written to";
    EXPECT_EQ(bufferIds(grid()), "1 2 4 6 8");
    EXPECT_EQ(grid().GetAbsoluteCount(), 5);
    EXPECT_EQ(grid().GetNodeString(grid().FocusedNode(), 0).toInt(), currentId());

    // All of them: one empty row stays.
    second->execute("DELETE FROM DOCS");
    query().Refresh();
    grid().LayoutChanged();
    EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "a deleted buffer row was written to";
    EXPECT_EQ(grid().GetCount(), 1);
}

TEST_P(GridRowsGone, ABufferGridMadeSmallerLeavesNoTrace)
{
    createDocs(db(), 40);
    openGrid(12);
    ASSERT_EQ(grid().GetCount(), 12);
    const int before = TNodeGraveyard::Count();
    setRowsArea(4);
    EXPECT_EQ(grid().GetCount(), 4);
    EXPECT_GE(TNodeGraveyard::Count() - before, 8);
    EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "a deleted buffer row was written to";
    EXPECT_EQ(bufferIds(grid()), "1 2 3 4");
}

TEST_P(GridRowsGone, RecordsDeletedUnderAPartialWindowOrALoadedListLeaveNoTrace)
{
    createDocs(db(), 60);
    openGrid(12, [](TuxDBGrid &g) { g.PartialLoadBufferCount = 20; });
    auto second = secondConnection();
    second->Open();
    for (bool partial : {true, false}) {
        SCOPED_TRACE(partial ? "partial window" : "load all");
        grid().SetPartialLoad(partial);
        grid().SetOptions(partial ? grid().Options().without(egoLoadAllRecords)
                                  : grid().Options().with(egoLoadAllRecords));
        ASSERT_EQ(partial, grid().IsPartialLoadMode());
        ASSERT_TRUE(query().Locate("ID", Variant(partial ? 10 : 40)));
        const QList<int> ids = rootKeys();
        ASSERT_GE(ids.size(), 5);
        second->execute(QStringLiteral("DELETE FROM DOCS WHERE ID IN (%1, %2, %3)")
                            .arg(ids[1]).arg(ids[2]).arg(ids.last()));
        query().Refresh();
        grid().LayoutChanged();
        EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "a deleted node was written to";
        EXPECT_FALSE(rootKeys().contains(ids[1]));
        EXPECT_EQ(keyOf(grid().FocusedNode()), currentId());
    }
}
