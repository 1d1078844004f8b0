// Load-all mode in slices: the first records are nodes when the dataset
// opens, the others come while the application is idle; the dataset stays
// where the user put it, and sorting, grouping, selecting all, editing and a
// new query while the slices come leave every record in the grid.
#include "gridtestutil.h"

#include "platform/db/dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

class GridSlices : public GridTest
{
protected:
    static constexpr int kRecords = 2000;

    void SetUp() override
    {
        GridTest::SetUp();
        createDocs(db(), kRecords, [](int id) { return id % 3 == 0 ? QStringLiteral("Angebot") : QStringLiteral("Brief"); });
    }
    void openSliced()
    {
        openGrid(15, [this](TuxDBGrid &g) {
            g.SetOptions(g.Options().with(egoLoadAllRecords).with(egoMultiSelect));
            g.SetLoadInSlices(true);
            g.OnLoadProgress = [this](TCustomuxDBGrid &, int loaded, int total, bool done) {
                m_progress.push_back({loaded, total, done});
            };
        });
    }
    // Runs the event loop until the last slice is in (false after 20 s).
    bool waitLoaded()
    {
        QElapsedTimer t;
        t.start();
        while (grid().IsLoadingSlices() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return !grid().IsLoadingSlices();
    }
    static QList<int> ids(int from, int to)
    {
        QList<int> list;
        for (int i = from; i <= to; ++i)
            list << i;
        return list;
    }

    struct Progress
    {
        int loaded, total;
        bool done;
    };
    std::vector<Progress> m_progress;
};
QV_DB_TEST_ON_ALL_DRIVERS(GridSlices);

TEST_P(GridSlices, TheFirstScreenComesBeforeTheOtherRecordsAndTheDatasetStaysWhereTheUserPutIt)
{
    openSliced();
    ASSERT_TRUE(grid().IsLoadAllMode());
    ASSERT_TRUE(grid().IsLoadingSlices());
    const int first = grid().GetCount();
    EXPECT_GE(first, 15) << "at least the first screen";
    EXPECT_LT(first, kRecords) << "not every record before the first screen";
    EXPECT_EQ(rootKeys(), ids(1, first));
    EXPECT_EQ(grid().GetNodeString(grid().GetItem(0), 2), QStringLiteral("Dok1"));
    EXPECT_FALSE(grid().grab().isNull());
    EXPECT_TRUE(m_progress.empty()) << "the first screen reports nothing yet";

    // The user goes to the tenth record before the rest is there.
    grid().GetItem(9)->SetFocused(true);
    ASSERT_EQ(currentId(), 10);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rootKeys(), ids(1, kRecords)) << "every record once, in the dataset's order";
    EXPECT_EQ(currentId(), 10) << "the slices put the dataset back";
    EXPECT_EQ(keyOf(grid().FocusedNode()), 10);
    EXPECT_EQ(grid().RecordCount(), kRecords);
    ASSERT_FALSE(m_progress.empty());
    EXPECT_TRUE(m_progress.back().done);
    EXPECT_EQ(m_progress.back().loaded, kRecords);
    for (const Progress &p : m_progress) {
        EXPECT_EQ(p.total, kRecords) << "the dataset's count";
        EXPECT_GT(p.loaded, first);
    }
    // Moving through the grid reaches the last record.
    grid().GetItem(kRecords - 1)->SetFocused(true);
    EXPECT_EQ(currentId(), kRecords);
}

// What the user does while the slices come: each leaves every record in the
// grid, in the order or the groups asked for.
TEST_P(GridSlices, SortingGroupingAndSelectingWhileLoadingHoldForEveryRecord)
{
    QList<int> byNameDown = ids(1, kRecords);
    std::sort(byNameDown.begin(), byNameDown.end(),
              [](int a, int b) { return QStringLiteral("Dok%1").arg(a) > QStringLiteral("Dok%1").arg(b); });
    struct Case
    {
        const char *name;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"sorted by name, descending",
         [this] {
             grid().SetOptionsEx(grid().OptionsEx().with(egoAutoSort));
             grid().ColumnByFieldName("NAME")->SetSorted(csDown);
         },
         [this, &byNameDown] { EXPECT_EQ(rootKeys(), byNameDown); }},
        {"grouped by type, then ungrouped",
         [this] {
             typColumn()->SetGroupIndex(0);
             EXPECT_FALSE(grid().IsLoadingSlices()) << "groups are built from every record at once";
             EXPECT_EQ(groupSummary().size(), 2);
             EXPECT_EQ(recordKeys().size(), kRecords);
             typColumn()->SetGroupIndex(-1);
         },
         [this] { EXPECT_EQ(rootKeys(), ids(1, kRecords)); }},
        {"all selected",
         [this] {
             grid().SelectAll();
             EXPECT_FALSE(grid().IsLoadingSlices()) << "all means every record";
         },
         [this] { EXPECT_EQ(grid().GetSelectedCount(), kRecords); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openSliced();
        ASSERT_TRUE(grid().IsLoadingSlices());
        c.act();
        ASSERT_TRUE(waitLoaded());
        c.check();
        EXPECT_EQ(currentId(), keyOf(grid().FocusedNode()));
        closeGrid();
    }
}

// A grid that regroups its nodes without reading the dataset again: grouping
// while the slices come stops the load, and the groups still count every
// record, in the group rows and in the footer; so do the groups after
// ungrouping and grouping again.
TEST_P(GridSlices, RegroupingWithoutTheDatasetWhileLoadingGroupsEveryRecord)
{
    openGrid(15, [this](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoLoadAllRecords).with(egoSmartReload));
        g.SetLoadInSlices(true);
        g.SetShowSummaryFooter(true);
        g.OnLoadProgress = [this](TCustomuxDBGrid &, int loaded, int total, bool done) {
            m_progress.push_back({loaded, total, done});
        };
    });
    grid().ColumnByFieldName("ID")->SetSummaryFooterType(cstCount);
    ASSERT_TRUE(grid().IsLoadingSlices());
    ASSERT_LT(grid().GetCount(), kRecords);
    const QStringList every{"Angebot (666)", "Brief (1334)"};
    typColumn()->SetGroupIndex(0);
    EXPECT_FALSE(grid().IsLoadingSlices());
    EXPECT_EQ(groupSummary(), every);
    EXPECT_EQ(recordKeys().size(), kRecords);
    EXPECT_EQ(grid().GetFooterCellText(nullptr, grid().ColumnByFieldName("ID")->GetIndex(), -1),
              QString::number(kRecords));
    ASSERT_FALSE(m_progress.empty());
    EXPECT_TRUE(m_progress.back().done);
    // Once every record is a node, the nodes regroup alone.
    typColumn()->SetGroupIndex(-1);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rootKeys(), ids(1, kRecords));
    typColumn()->SetGroupIndex(0);
    EXPECT_EQ(groupSummary(), every);
}

// The footer's count while the slices come: never the count of the records
// loaded so far, "…" until the first slice has asked the dataset, then the
// dataset's count, and every record once the last slice is in.
TEST_P(GridSlices, TheFooterCountsEveryRecordWhileTheSlicesCome)
{
    QStringList between;
    const auto footer = [this] {
        return grid().GetFooterCellText(nullptr, grid().ColumnByFieldName("ID")->GetIndex(), -1);
    };
    openGrid(15, [&](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoLoadAllRecords));
        g.SetLoadInSlices(true);
        g.SetShowSummaryFooter(true);
        g.ColumnByFieldName("ID")->SetSummaryFooterType(cstCount);
        g.OnLoadProgress = [&](TCustomuxDBGrid &, int, int, bool done) {
            if (!done)
                between << footer();
        };
    });
    ASSERT_TRUE(grid().IsLoadingSlices());
    EXPECT_EQ(footer(), QStringLiteral("…"));
    ASSERT_TRUE(waitLoaded());
    for (const QString &text : std::as_const(between))
        EXPECT_EQ(text, QString::number(kRecords));
    EXPECT_EQ(footer(), QString::number(kRecords));
}

TEST_P(GridSlices, ARecordBeingEditedKeepsTheDatasetUntilItIsPosted)
{
    openSliced();
    const int first = grid().GetCount();
    query().Edit();
    query().FieldByName("NAME")->setValue(Variant(QStringLiteral("Geändert")));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(query().State(), dsEdit) << "no slice moved the dataset off the edited record";
    EXPECT_EQ(grid().GetCount(), first);
    query().Post();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rootKeys(), ids(1, kRecords));
    EXPECT_EQ(grid().GetNodeString(grid().GetItem(0), 2), QStringLiteral("Geändert"));
    EXPECT_EQ(column("SELECT NAME FROM DOCS WHERE ID = 1").value(0).toString().trimmed(), QStringLiteral("Geändert"));
    // The rebuild after the post kept selection and top row; the next
    // opening loads in slices again.
    query().Close();
    query().Open();
    EXPECT_TRUE(grid().IsLoadingSlices());
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rootKeys(), ids(1, kRecords));
}

// A new search while the slices of the last one come: only its records.
TEST_P(GridSlices, ANewQueryWhileLoadingShowsOnlyItsRecords)
{
    openSliced();
    ASSERT_TRUE(grid().IsLoadingSlices());
    query().Close();
    EXPECT_FALSE(grid().IsLoadingSlices());
    query().SQL.clear();
    query().SQL << QStringLiteral("SELECT * FROM DOCS WHERE ID > 1200 ORDER BY ID");
    query().Open();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rootKeys(), ids(1201, kRecords));
    EXPECT_EQ(currentId(), 1201);
    // A result that fits into the first slice is complete at once.
    query().Close();
    query().SQL.clear();
    query().SQL << QStringLiteral("SELECT * FROM DOCS WHERE ID <= 20 ORDER BY ID");
    query().Open();
    EXPECT_FALSE(grid().IsLoadingSlices());
    EXPECT_EQ(rootKeys(), ids(1, 20));
}

// Once every record is a node, a jump of the dataset to another record
// moves the focus over the nodes there are; a change of the rows reads them
// again. The last node's text is changed in the grid alone: a rebuild would
// read it back from the table.
TEST_P(GridSlices, JumpsKeepTheNodesAndChangesReadThemAgain)
{
    openSliced();
    ASSERT_TRUE(waitLoaded());
    TuxTreeListNode *last = grid().GetItem(kRecords - 1);
    last->SetString(2, QStringLiteral("nur im Gitter"));
    query().setRecNo(1500);
    const TBookmark at1500 = query().GetBookmark();
    struct Jump
    {
        const char *name;
        std::function<void()> act;
        int id;
    };
    const Jump jumps[] = {
        {"Last", [this] { query().Last(); }, kRecords},
        {"First", [this] { query().First(); }, 1},
        {"RecNo", [this] { query().setRecNo(700); }, 700},
        {"bookmark", [this, &at1500] { query().GotoBookmark(at1500); }, 1500},
        {"Locate", [this] { query().Locate("ID", Variant(qint64(42))); }, 42},
        {"Last again", [this] { query().Last(); }, kRecords},
    };
    for (const Jump &j : jumps) {
        SCOPED_TRACE(j.name);
        j.act();
        EXPECT_EQ(currentId(), j.id);
        EXPECT_EQ(keyOf(grid().FocusedNode()), j.id) << "the focus follows the record";
        ASSERT_EQ(grid().GetCount(), kRecords);
        EXPECT_EQ(grid().GetItem(kRecords - 1), last);
        EXPECT_EQ(grid().GetNodeString(last, 2), QStringLiteral("nur im Gitter")) << "no node was read again";
    }
    // A refresh is a change: the nodes are read again, and a record another
    // connection added is among them.
    auto other = secondConnection();
    other->Open();
    other->execute(QStringLiteral("INSERT INTO DOCS (ID, TYP, NAME) VALUES (%1, 'Brief', 'Neu')").arg(kRecords + 1));
    other->Close();
    query().Refresh();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rootKeys(), ids(1, kRecords + 1));
    EXPECT_EQ(grid().GetNodeString(grid().GetItem(kRecords - 1), 2), QStringLiteral("Dok%1").arg(kRecords));
    query().Last();
    EXPECT_EQ(keyOf(grid().FocusedNode()), kRecords + 1);
}
