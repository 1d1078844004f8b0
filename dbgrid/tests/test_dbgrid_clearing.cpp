// A new query on a grid that holds every record of a large result: the old
// nodes leave at once and are freed while the application is idle; they hear
// of it one by one only where something listens (a deletion handler), and
// none is written to after it went.
#include "gridtestutil.h"

#include "platform/db/dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>

class GridClearing : public GridTest
{
protected:
    // Above the size from which a clearing frees while idle.
    static constexpr int kRecords = 21000;

    std::unique_ptr<TestGrid> makeGrid() override { return std::make_unique<RetainingGrid>(); }
    void TearDown() override
    {
        GridTest::TearDown();
        EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "the grid's end wrote into a deleted node";
        TNodeGraveyard::Release();
    }
    void requery(const QString &sql)
    {
        query().Close();
        query().SQL.clear();
        query().SQL << sql;
        query().Open();
    }
    static bool waitFreed(int count)
    {
        QElapsedTimer t;
        t.start();
        while (TNodeGraveyard::Count() < count && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return TNodeGraveyard::Count() >= count;
    }
};
QV_GRID_TEST_ON_STANDARD(GridClearing);

TEST_P(GridClearing, ANewQueryShowsItsRecordsAtOnceAndTheOldNodesGoWhileIdle)
{
    createDocs(db(), kRecords, [](int id) { return id % 3 == 0 ? QStringLiteral("Angebot") : QStringLiteral("Brief"); });
    for (const bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "a deletion handler" : "nobody listens");
        openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords).with(egoMultiSelect)); });
        ASSERT_TRUE(grid().IsLoadAllMode());
        ASSERT_EQ(grid().GetCount(), kRecords);
        // The user selected a few records and went far down.
        for (const int row : {3, kRecords - 1}) {
            grid().GetItem(row)->SetFocused(true);
            grid().SetNodeSelected(grid().FocusedNode(), true);
        }
        ASSERT_GE(grid().GetSelectedCount(), 1);
        ASSERT_FALSE(grid().grab().isNull());
        int heard = 0;
        if (listening)
            grid().OnDeletion = [&](TCustomuxTreeList &, TuxTreeListNode *) { ++heard; };
        const int before = TNodeGraveyard::Count();

        requery(QStringLiteral("SELECT * FROM DOCS WHERE ID <= 30 ORDER BY ID"));
        EXPECT_EQ(heard, listening ? kRecords : 0);
        EXPECT_LT(TNodeGraveyard::Count() - before, kRecords) << "the old nodes are freed while idle";
        QList<int> first30;
        for (int i = 1; i <= 30; ++i)
            first30 << i;
        EXPECT_EQ(rootKeys(), first30);
        EXPECT_EQ(grid().GetSelectedCount(), 0);
        EXPECT_EQ(keyOf(grid().FocusedNode()), currentId());
        EXPECT_EQ(grid().GetNodeString(grid().GetItem(29), 2), QStringLiteral("Dok30"));
        EXPECT_FALSE(grid().grab().isNull());
        grid().OnDeletion = nullptr;

        ASSERT_TRUE(waitFreed(before + kRecords));
        EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "a node was written to after it went";
        // The grid goes on as before: every record again.
        requery(QStringLiteral("SELECT * FROM DOCS ORDER BY ID"));
        EXPECT_EQ(grid().GetCount(), kRecords);
        EXPECT_EQ(grid().GetNodeString(grid().GetItem(kRecords - 1), 2), QStringLiteral("Dok%1").arg(kRecords));
        closeGrid();
    }
}
