#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "ftidbtest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

class FtiThreadTest : public FtiDbTest
{
protected:
    void SetUp() override
    {
        FtiDbTest::SetUp();
        CreateFtiTables(db());
        createIdentNo();
        CreateFtiUpdateQueue();
    }
    void TearDown() override
    {
        FtiThreadEndingHook = {};
        FreeFtiUpdateQueue();
        FtiDbTest::TearDown();
    }
    bool waitForThreadEnd()
    {
        QDeadlineTimer deadline(30000);
        while (IsFtiThreadRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !IsFtiThreadRunning();
    }
};

TEST_P(FtiThreadTest, DeleteAllThenAddsLeaveExactlyTheNewWordsAndUnknownWorkIsSkipped)
{
    FtiUpdateQueue->Add(1, 0, "alt");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    FtiUpdateQueue->Add(1, 2);
    FtiUpdateQueue->Add(1, 7, "fremd");
    FtiUpdateQueue->Add(1, 0, "neu");
    FtiUpdateQueue->Add(1, 0, "garten");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"garten:1", "neu:1"}));
}

QV_DB_TEST_ON_ALL_DRIVERS(FtiThreadTest);

} // namespace
