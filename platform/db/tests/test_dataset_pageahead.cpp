// A walk in large pages reads the page after the current one on a thread of
// its own; the page is taken only while it holds what reading it then would
// give: not after another connection or the dataset's own connection changed
// its rows, nor while the own connection has uncommitted changes.
#include "datasettestutil.h"
#include "platform/db/datasetcursor.h"

namespace {

class DatasetPageAhead : public DbTest
{
protected:
    static constexpr int kRows = 1000;
    // Pages larger than a screen's, as a control that loads every row asks for.
    std::unique_ptr<TRowCursor> cursor()
    {
        TCursorPlan plan;
        plan.sql = QStringLiteral("SELECT ID, NAME FROM PEOPLE");
        auto c = std::make_unique<TRowCursor>(&db(), plan, 200, 80);
        c->open();
        return c;
    }
    static QString nameAt(TRowCursor &c, int pos) { return c.valuesAt(pos).value(1).toString(); }
};

INSTANTIATE_TEST_SUITE_P(Standard, DatasetPageAhead, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &) { return std::string("Standard"); });

TEST_P(DatasetPageAhead, WalkGivesEveryRowAndTakesPagesReadAhead)
{
    createPeople(db(), kRows);
    auto c = cursor();
    ASSERT_EQ(c->count(), kRows);
    for (int p = 0; p < kRows; ++p)
        ASSERT_EQ(nameAt(*c, p), QStringLiteral("Name%1").arg(p + 1, 2, 10, QLatin1Char('0'))) << p;
    EXPECT_GT(c->pagesReadAhead(), 2);
    // Every page on the same thread: a walk over a million rows reads
    // hundreds of pages ahead.
    EXPECT_EQ(c->pageAheadThreads(), 1);
}

// The row changed after the page holding it was read ahead shows its new
// name when the walk gets there; every other row its own.
TEST_P(DatasetPageAhead, RowsChangedAfterTheirPageWasReadAheadShowTheChange)
{
    enum Change { OtherConnection, OwnConnection, OwnUncommitted };
    const struct
    {
        const char *name;
        Change change;
    } cases[] = {
        {"another connection's commit", OtherConnection},
        {"the own connection's commit", OwnConnection},
        {"the own connection's open transaction", OwnUncommitted},
    };
    createPeople(db(), kRows);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        auto c = cursor();
        ASSERT_EQ(c->count(), kRows);
        // The walk is under way: the page after the current one is read ahead.
        int p = 0;
        for (; p < 300; ++p)
            ASSERT_FALSE(nameAt(*c, p).isEmpty());
        c->waitForPageAhead();
        // Every row from the page read ahead on (the rows read before stay
        // as they were read: the cursor keeps its last pages).
        const int from = c->pageAheadFrom();
        ASSERT_GT(from, p);
        ASSERT_LT(from, kRows);
        const QString sql = QStringLiteral("UPDATE PEOPLE SET NAME = 'Neu' || ID WHERE ID > %1").arg(from);
        std::unique_ptr<TDatabase> other;
        if (k.change == OtherConnection) {
            other = secondConnection();
            other->execute(sql);
        } else {
            if (k.change == OwnUncommitted)
                db().StartTransaction();
            db().execute(sql);
        }
        // The first row that differs, if any.
        for (; p < kRows; ++p) {
            const QString want = p < from ? QStringLiteral("Name%1").arg(p + 1, 2, 10, QLatin1Char('0'))
                                          : QStringLiteral("Neu%1").arg(p + 1);
            const QString name = nameAt(*c, p);
            if (name != want) {
                ADD_FAILURE() << "row " << p << ": " << name.toStdString() << " instead of " << want.toStdString();
                break;
            }
        }
        if (k.change == OwnUncommitted)
            db().Rollback();
        else
            db().execute(QStringLiteral("UPDATE PEOPLE SET NAME = 'Name' || ID WHERE ID > %1").arg(from));
    }
}

} // namespace
