// The data modes: which mode the grid is in, buffer rows and their scroll
// bar, and the partial window of records around the current one.
#include "gridtestutil.h"

#include "platform/db/dataset.h"
#include "platform/widgets/gdiconst.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

class GridModes : public GridTest
{
};
QV_DB_TEST_ON_ALL_DRIVERS(GridModes);

namespace {
// A node made for a record being inserted carries no key yet.
bool gridNodeIsNew(TuxTreeListNode *node)
{
    auto *n = dynamic_cast<TuxDBGridNode *>(node);
    return n && n->KeyValue.isEmptyOrNull();
}
} // namespace

TEST_P(GridModes, TheModeFollowsOptionsGroupingAndTheLink)
{
    createDocs(db(), 30);
    openGrid();
    EXPECT_TRUE(grid().IsBufferMode());
    EXPECT_EQ(grid().GetCount(), 15) << "one node per buffered record";
    grid().SetPartialLoad(true);
    EXPECT_TRUE(grid().IsPartialLoadMode());
    EXPECT_EQ(grid().GetCount(), 30);
    EXPECT_TRUE(grid().IsAllRecordsLoaded()) << "both ends reached";
    grid().SetPartialLoad(false);
    typColumn()->SetGroupIndex(0);
    EXPECT_TRUE(grid().IsLoadAllMode()) << "grouping forces load-all mode";
    EXPECT_EQ(grid().GetCount(), 3);
    query().Close();
    EXPECT_TRUE(grid().IsGridMode()) << "an inactive link counts as grid mode";
    EXPECT_EQ(grid().GetCount(), 1) << "one empty row";
    query().Open();
    EXPECT_TRUE(grid().IsLoadAllMode());
    grid().SetOptions(grid().Options().with(egoLoadAllRecords));
    typColumn()->SetGroupIndex(-1);
    EXPECT_TRUE(grid().IsLoadAllMode());
    EXPECT_EQ(rootKeys().size(), 30);
}

TEST_P(GridModes, BufferRowsScrollByMovingTheDataset)
{
    createDocs(db(), 1000);
    openGrid(25);
    ASSERT_EQ(grid().BufferVisibleRows(), 25);
    query().MoveBy(40);   // the window scrolled; then up inside it to its row 8
    query().MoveBy(8 - grid().GetDataLink()->ActiveRecord());
    ASSERT_EQ(grid().GetDataLink()->ActiveRecord(), 8);
    ASSERT_EQ(grid().GetDataLink()->RecordCount(), 25);
    const int at = currentId();
    grid().SendScroll(SB_LINEDOWN);
    EXPECT_EQ(currentId(), at + 17) << "to the record just below the last row";
    query().MoveBy(8 - grid().GetDataLink()->ActiveRecord());
    ASSERT_EQ(grid().GetDataLink()->ActiveRecord(), 8);
    const int back = currentId();
    grid().SendScroll(SB_LINEUP);
    EXPECT_EQ(currentId(), back - 9) << "to the record just above the first row";
    EXPECT_EQ(grid().FocusedNode(), grid().GetItem(grid().GetDataLink()->ActiveRecord()));
    EXPECT_EQ(grid().GetNodeString(grid().FocusedNode(), 2), QStringLiteral("Dok%1").arg(currentId()));
    grid().SendScroll(SB_BOTTOM);
    EXPECT_EQ(currentId(), 1000);
    grid().SendScroll(SB_THUMBPOSITION, 500);
    EXPECT_EQ(currentId(), 500);
    grid().SendScroll(SB_PAGEUP);
    EXPECT_EQ(currentId(), 475);
}

namespace {
// Runs the event loop until the grid's idle count has set its scroll bar.
bool waitForScrollCount(TuxDBGrid &grid)
{
    QElapsedTimer t;
    t.start();
    while (!grid.IsScrollCountExact() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return grid.IsScrollCountExact();
}
} // namespace

TEST_P(GridModes, BufferScrollBarShowsTheDataset)
{
    createDocs(db(), 1000);
    openGrid(20);
    ASSERT_TRUE(query().Locate("ID", Variant(300)));
    ASSERT_TRUE(waitForScrollCount(grid()));
    int min = 0, max = 0, page = 0, pos = 0;
    grid().GetVertScrollInfo(min, max, page, pos);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 1019);
    EXPECT_EQ(page, 20);
    EXPECT_EQ(pos, 300);
    TScrollInfo bar;
    ASSERT_TRUE(grid().GetScrollInfo(SB_VERT, bar));
    EXPECT_EQ(std::tuple(bar.nMin, bar.nMax, bar.nPos), std::tuple(1, 1019, 300)) << "the bar itself was set";
    query().Close();
    grid().GetVertScrollInfo(min, max, page, pos);
    EXPECT_EQ(std::tuple(min, max, page, pos), std::tuple(0, 4, 0, 0));
}

// The first screen does not wait for the record count: until the application
// is idle the bar reaches a page past the buffered records (exactly to the
// last record once the dataset has shown its end), then the count sets it.
TEST_P(GridModes, BufferScrollBarCountsWhenIdle)
{
    createDocs(db(), 1000);
    openGrid(20);
    struct Case
    {
        const char *name;
        std::function<void()> move;
        int lowest, highest;   // of the bar's maximum before the count
    };
    const Case cases[] = {
        {"first record", [this] { query().First(); }, 20 + 19, 20 + 20 + 19},
        {"record 300", [this] { query().Locate("ID", Variant(300)); }, 300 + 19, 340 + 20 + 19},
        {"last record", [this] { query().Last(); }, 1019, 1019},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        query().Close();
        query().Open();
        c.move();
        ASSERT_FALSE(grid().IsScrollCountExact()) << "an opened dataset is counted when idle";
        int min = 0, max = 0, page = 0, pos = 0;
        grid().GetVertScrollInfo(min, max, page, pos);
        EXPECT_EQ(std::tuple(min, page, pos), std::tuple(1, 20, currentId()));
        EXPECT_GE(max, c.lowest);
        EXPECT_LE(max, c.highest);
        ASSERT_TRUE(waitForScrollCount(grid()));
        grid().GetVertScrollInfo(min, max, page, pos);
        EXPECT_EQ(std::tuple(min, max, page, pos), std::tuple(1, 1019, 20, currentId()));
        TScrollInfo bar;
        ASSERT_TRUE(grid().GetScrollInfo(SB_VERT, bar));
        EXPECT_EQ(bar.nMax, 1019);
    }
}

TEST_P(GridModes, PartialWindowAroundTheCurrentRecord)
{
    if (!isStandard())
        GTEST_SKIP() << "2,000 rows: the embedded driver covers the window on the smaller table below";
    createDocs(db(), 2000);
    struct Case
    {
        int rows, key, first, last;
        bool bof, eof;
    };
    const Case cases[] = {
        {15, 1001, 952, 1051, false, false},
        {15, 1981, 1932, 2000, false, true},
        {15, 10, 1, 100, true, false},
        {25, 1001, 937, 1066, false, false},   // 5 x 26 = 130 records
    };
    openGrid(15);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, key " << c.key);
        grid().SetPartialLoad(false);
        setRowsArea(c.rows);
        ASSERT_TRUE(query().Locate("ID", Variant(c.key)));
        grid().SetPartialLoad(true);
        const QList<int> keys = rootKeys();
        ASSERT_FALSE(keys.isEmpty());
        EXPECT_EQ(keys.first(), c.first);
        EXPECT_EQ(keys.last(), c.last);
        EXPECT_EQ(keys.size(), c.last - c.first + 1);
        for (int i = 1; i < keys.size(); ++i)
            ASSERT_EQ(keys[i], keys[i - 1] + 1) << "consecutive records";
        EXPECT_EQ(grid().IsBOFReached(), c.bof);
        EXPECT_EQ(grid().IsEOFReached(), c.eof);
        EXPECT_EQ(currentId(), c.key) << "the dataset stays on its record";
        EXPECT_EQ(keyOf(grid().FocusedNode()), c.key);
    }
}

TEST_P(GridModes, PartialWindowGrowsAndMovesWithTheDataset)
{
    createDocs(db(), 400);
    openGrid(15, [](TuxDBGrid &g) { g.SetPartialLoad(true); });
    EXPECT_EQ(rootKeys().first(), 1);
    EXPECT_EQ(rootKeys().size(), 100) << "what cannot come before the first record comes after it";
    EXPECT_TRUE(grid().IsBOFReached());
    // The dataset jumping far beyond the window rebuilds it around the new record.
    ASSERT_TRUE(query().Locate("ID", Variant(300)));
    EXPECT_EQ(keyOf(grid().FocusedNode()), 300);
    EXPECT_EQ(rootKeys().first(), 251);
    EXPECT_EQ(rootKeys().last(), 350);
    // A move inside the window only moves the focus.
    query().MoveBy(10);
    EXPECT_EQ(keyOf(grid().FocusedNode()), 310);
    EXPECT_EQ(rootKeys().first(), 251);
    // Scrolling the top row near the end loads the next records.
    grid().SetTopIndex(grid().GetAbsoluteCount() - 15);
    EXPECT_GT(rootKeys().last(), 350);
    const QList<int> keys = rootKeys();
    for (int i = 1; i < keys.size(); ++i)
        ASSERT_EQ(keys[i], keys[i - 1] + 1);
    EXPECT_EQ(currentId(), 310);
}

TEST_P(GridModes, ANewRecordAtTheEdgeOfThePartialWindowStaysInserted)
{
    createDocs(db(), 400);
    openGrid(15, [](TuxDBGrid &g) { g.SetPartialLoad(true); });
    ASSERT_EQ(rootKeys().last(), 100);
    // Inserting before the window's last record and appending at the end
    // of the table: the new row scrolls into view, which may load records,
    // and the insert goes on.
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "insert");
        ASSERT_TRUE(query().Locate("ID", Variant(append ? 400 : 100)));
        append ? query().Append() : query().Insert();
        EXPECT_EQ(query().State(), dsInsert);
        ASSERT_NE(grid().FocusedNode(), nullptr);
        EXPECT_TRUE(gridNodeIsNew(grid().FocusedNode()));
        query().FieldByName("ID")->setValue(Variant(append ? 1001 : -1));
        query().FieldByName("NAME")->setValue(Variant(QStringLiteral("Neu")));
        query().Post();
        EXPECT_EQ(currentId(), append ? 1001 : -1);
        EXPECT_EQ(keyOf(grid().FocusedNode()), currentId());
    }
}

TEST_P(GridModes, EmptyTableInEveryMode)
{
    createDocs(db(), 0);
    openGrid();
    EXPECT_TRUE(grid().IsBufferMode());
    EXPECT_EQ(grid().GetCount(), 1) << "one empty row";
    EXPECT_EQ(grid().GetNodeString(grid().GetItem(0), 0), QString());
    grid().SetPartialLoad(true);
    EXPECT_TRUE(grid().IsBOFReached());
    EXPECT_TRUE(grid().IsEOFReached());
    EXPECT_TRUE(grid().IsAllRecordsLoaded());
    EXPECT_EQ(grid().GetCount(), 0);
    grid().SetOptions(grid().Options().with(egoLoadAllRecords));
    EXPECT_EQ(grid().GetCount(), 0);
}

TEST_P(GridModes, BestFitMeasuresEachRecordsOwnText)
{
    // Whichever record is current, a node's width is that of its own text,
    // so fitting a column to its widest content sees every record.
    const QStringList types = {QStringLiteral("A"), QStringLiteral("Längere Dokumentart"), QStringLiteral("BB")};
    createDocs(db(), 3, [&](int id) { return types[id - 1]; });
    openGrid();
    for (const bool partial : {true, false}) {
        SCOPED_TRACE(partial ? "partial load" : "load all");
        grid().SetPartialLoad(partial);
        if (!partial)
            grid().SetOptions(grid().Options().with(egoLoadAllRecords));
        ASSERT_TRUE(query().Locate("ID", Variant(1)));
        const QFontMetrics metrics(typColumn()->Font());
        ASSERT_EQ(grid().GetAbsoluteCount(), 3);
        for (int i = 0; i < 3; ++i) {
            TuxTreeListNode *node = grid().GetAbsoluteNode(i);
            const QString own = types[keyOf(node) - 1];
            EXPECT_EQ(typColumn()->GetBestFitWidth(node), metrics.horizontalAdvance(own)) << own.toStdString();
        }
        EXPECT_EQ(currentId(), 1) << "measuring moves no record";
    }
}
