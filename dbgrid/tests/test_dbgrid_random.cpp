// Random operations on a real table: opening and closing, refreshing, rows
// changed by another connection, mode switches, grouping, sorting, moves,
// selections and deletes. After every step the grid must agree with the
// dataset, on both drivers. QV_RANDOM_SEED=<n> runs that sequence instead of
// the fixed ones.
#include "gridtestutil.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialogtesting.h"

#include <random>

class GridRandom : public GridTest
{
protected:
    QList<int> tableIds()
    {
        QList<int> out;
        for (const QVariant &v : column("SELECT ID FROM DOCS ORDER BY ID"))
            out << v.toInt();
        return out;
    }

    // stale: another connection changed the table since the dataset last read it.
    void checkInvariants(const QString &step, bool stale)
    {
        SCOPED_TRACE(step.toStdString());
        TuxDBGrid &g = grid();
        TQuery &q = query();
        if (!q.Active() || q.IsEmpty() || q.State() != dsBrowse)
            return;
        if (!g.IsBufferMode()) {
            ASSERT_NE(g.FocusedNode(), nullptr);
            ASSERT_EQ(keyOf(g.FocusedNode()), currentId()) << "the focused node is the current record";
        } else {
            ASSERT_EQ(g.GetNodeString(g.FocusedNode(), 0).toInt(), currentId());
        }
        if (g.IsPartialLoadMode() && !stale) {
            // The window is a run of consecutive records of the dataset.
            const QList<int> keys = rootKeys();
            const QList<int> all = tableIds();
            ASSERT_FALSE(keys.isEmpty());
            const int start = int(all.indexOf(keys.first()));
            ASSERT_GE(start, 0);
            for (int i = 0; i < keys.size(); ++i)
                ASSERT_EQ(keys[i], all.value(start + i)) << "at " << i;
            ASSERT_EQ(g.IsBOFReached(), start == 0);
        }
        const auto &sel = g.SelectionList();
        for (size_t i = 1; i < sel.size(); ++i) {
            if (g.IsBookmarkSelection())
                ASSERT_LT(g.CompareBookmarks(sel[i - 1].bookmark, sel[i].bookmark), 0) << "sorted, no duplicates";
            else
                ASSERT_TRUE(std::less<>()(sel[i - 1].node, sel[i].node)) << "sorted, no duplicates";
        }
    }

    void runSequence(unsigned seed);

private:
    bool m_tableMade = false;
};
QV_DB_TEST_ON_ALL_DRIVERS(GridRandom);

// One sequence of random operations on a fresh table of 120 rows.
void GridRandom::runSequence(unsigned seed)
{
    closeGrid();
    if (m_tableMade)
        db().execute(QStringLiteral("DROP TABLE DOCS"));
    m_tableMade = true;
    createDocs(db(), 120);
    openGrid(12, [](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoMultiSelect).with(egoCanAppend));
        g.PartialLoadBufferCount = 40;
    });
    auto second = secondConnection();
    second->Open();
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    int nextId = 1000;
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    ErrorRecorder errors;
    bool stale = false;
    qsizetype confirmations = 0;
    for (int step = 0; step < 400; ++step) {
        const int op = pick(15);
        QString what = QStringLiteral("step %1 op %2").arg(step).arg(op);
        try {
            switch (op) {
            case 0:
                query().Close();
                query().Open();
                stale = false;
                break;
            case 1:
                query().Refresh();
                stale = false;
                break;
            case 2:
                second->execute(QStringLiteral("INSERT INTO DOCS (ID, TYP, NAME) VALUES (%1, 'T%2', 'Neu')")
                                    .arg(pick(2) ? nextId++ : -(nextId++))
                                    .arg(pick(4)));
                stale = true;
                if (pick(2)) {
                    query().Refresh();
                    stale = false;
                }
                break;
            case 3: {
                const QList<int> ids = tableIds();
                if (ids.size() > 20)
                    second->execute(QStringLiteral("DELETE FROM DOCS WHERE ID = %1").arg(ids[pick(int(ids.size()))]));
                query().Refresh();
                stale = false;
                break;
            }
            case 4: {
                const QList<int> ids = tableIds();
                if (!ids.isEmpty())
                    second->execute(QStringLiteral("UPDATE DOCS SET TYP = 'T%1' WHERE ID = %2")
                                        .arg(pick(4))
                                        .arg(ids[pick(int(ids.size()))]));
                query().Refresh();
                stale = false;
                break;
            }
            case 5: {
                const int mode = pick(3);
                what += QStringLiteral(" mode %1").arg(mode);
                grid().SetPartialLoad(mode == 1);
                grid().SetOptions(mode == 2 ? grid().Options().with(egoLoadAllRecords)
                                            : grid().Options().without(egoLoadAllRecords));
                break;
            }
            case 6:
                typColumn()->SetGroupIndex(typColumn()->GroupIndex() < 0 ? 0 : -1);
                break;
            case 7:
                grid().DoColumnClick(pick(3));
                break;
            case 8:
                switch (pick(4)) {
                case 0: query().MoveBy(pick(60) - 30); break;
                case 1: query().First(); break;
                case 2: query().Last(); break;
                default: query().Locate("ID", Variant(1 + pick(120))); break;
                }
                break;
            case 9:
                if (grid().GetAbsoluteCount() > 0)
                    grid().SetFocusedNodeColumn(grid().GetAbsoluteNode(pick(grid().GetAbsoluteCount())), 0, true);
                break;
            case 10: {
                const Word keys[] = {VK_END, VK_HOME, VK_NEXT, VK_PRIOR};
                Word key = keys[pick(4)];
                grid().KeyDown(key, TShiftState(ssShift));
                break;
            }
            case 11:
                if (pick(4) == 0)
                    grid().SelectAll();
                else if (grid().FocusedNode())
                    grid().SetNodeSelected(grid().FocusedNode(), pick(3) != 0);
                break;
            case 12:
                if (pick(3) == 0) {
                    if (pick(2))
                        grid().DeleteSelection();
                    else {
                        // Ctrl+Delete on a record asks once before it deletes.
                        if (grid().FocusedNode() && !grid().IsGroupNode(grid().FocusedNode()) && query().Active()
                            && !query().IsEmpty())
                            ++confirmations;
                        Word key = VK_DELETE;
                        grid().KeyDown(key, TShiftState(ssCtrl));
                    }
                }
                break;
            case 13: {
                Word key = pick(2) ? VK_DOWN : VK_UP;
                grid().KeyDown(key, TShiftState());
                if (query().State() == dsInsert)
                    query().Cancel();
                break;
            }
            default:
                grid().ClearSelection();
                grid().SetUseBookmarks(pick(2));
                break;
            }
        } catch (const Exception &) {
            // A failing step (a record another user removed, say) leaves the
            // grid usable; the checks below still hold.
        }
        checkInvariants(what, stale);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(dialogs.requests().size(), confirmations) << "every Ctrl+Delete on a record was confirmed";
}

TEST_P(GridRandom, TheGridFollowsTheDatasetThroughRandomOperations)
{
    // QV_RANDOM_SEED=<n> in the environment runs that sequence alone. The
    // fixed seeds after the first once failed: the partial window scrolled
    // before the focus had moved to the current record, so records were
    // loaded from the wrong place (BOF reached in mid-table, gaps and
    // repeats in the window).
    QList<unsigned> seeds{20261212u, 55u, 68u, 100u, 103u, 159u, 285u};
    if (GetParam() != TTestDriver::Standard)
        seeds = seeds.mid(0, 2);   // the server is slower; the same code runs on both
    if (qEnvironmentVariableIsSet("QV_RANDOM_SEED"))
        seeds = {unsigned(qEnvironmentVariableIntValue("QV_RANDOM_SEED"))};
    for (unsigned seed : seeds) {
        runSequence(seed);
        if (HasFatalFailure())
            return;
    }
}
