// The counters of IDENTNO: first draws, seeds from the maxima, repair, store
// failures, a counter held by another connection, and two connections
// drawing at once.
#include "dmodultest.h"
#include "foundation/base/idcounters.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <set>
#include <vector>
#include <atomic>
#include <thread>

namespace {

class IdCounters : public DbTest
{
protected:
    void createIdentNo()
    {
        db().execute(QStringLiteral("CREATE TABLE IDENTNO (IDNAME CHAR(50) NOT NULL, NEXTID INTEGER, PRIMARY KEY (IDNAME))"));
    }
    void createDocumentAndToDo()
    {
        db().execute(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER NOT NULL, NAME CHAR(20), PRIMARY KEY (DOCID))"));
        db().execute(QStringLiteral("CREATE TABLE TODO (DOCID INTEGER, TODOID INTEGER NOT NULL, PRIMARY KEY (TODOID))"));
    }
    QVariant nextIdOf(const QString &name)
    {
        const QVariantList v = column(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = '%1'").arg(name));
        return v.isEmpty() ? QVariant() : v.first();
    }
};
QV_DB_TEST_WITH_POSTGRES(IdCounters);

TEST_P(IdCounters, FirstDrawsOnAnEmptyTableStartAtOne)
{
    createIdentNo();
    TestDModul dm(db());
    EXPECT_EQ(dm->GetNextId(QStringLiteral("DOCID")), 1);
    EXPECT_EQ(nextIdOf(QStringLiteral("DOCID")).toInt(), 2);
    EXPECT_EQ(dm->GetNextId(QStringLiteral("DOCID")), 2);
    // The name is looked up ignoring case: no second row.
    EXPECT_EQ(dm->GetNextId(QStringLiteral("docid")), 3);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM IDENTNO")).first().toInt(), 1);
    EXPECT_EQ(dm->GetNextId(QStringLiteral("TODOID")), 1);
    EXPECT_EQ(dm->GetNextId(QStringLiteral("DOCID")), 4);
}

TEST_P(IdCounters, SetNextIdSetsOrMakesTheRow)
{
    createIdentNo();
    TestDModul dm(db());
    EXPECT_TRUE(dm->SetNextId(QStringLiteral("tmpDOCID"), 500));
    EXPECT_EQ(nextIdOf(QStringLiteral("tmpDOCID")).toInt(), 500);
    EXPECT_EQ(dm->GetNextId(QStringLiteral("tmpDOCID")), 500);
    EXPECT_TRUE(dm->SetNextId(QStringLiteral("TMPDOCID"), 7));
    EXPECT_EQ(dm->GetNextId(QStringLiteral("tmpDOCID")), 7);
}

TEST_P(IdCounters, MissingTableIsCreatedAndSeededFromTheMaxima)
{
    createDocumentAndToDo();
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (41, 'a')"));
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (3, 'b')"));
    TestDModul dm(db());
    EXPECT_EQ(dm->GetNextId(QStringLiteral("DOCID")), 42);
    EXPECT_EQ(dm->GetNextId(QStringLiteral("TODOID")), 1);
    EXPECT_EQ(nextIdOf(QStringLiteral("DOCID")).toInt(), 43);
}

TEST_P(IdCounters, CreateOverAnExistingTableOnlyLogs)
{
    createIdentNo();
    createDocumentAndToDo();
    db().execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', 9)"));
    EXPECT_NO_THROW(CreateIdentTable(db()));
    EXPECT_EQ(nextIdOf(QStringLiteral("DOCID")).toInt(), 9);
}

TEST_P(IdCounters, MaxIdAndMaxValue)
{
    createDocumentAndToDo();
    EXPECT_EQ(GetMaxId(db(), QStringLiteral("DOCUMENT"), QStringLiteral("DOCID")), 1);
    EXPECT_EQ(GetMaxValue(db(), QStringLiteral("DOCUMENT"), QStringLiteral("DOCID")), 0);
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (7, 'x')"));
    EXPECT_EQ(GetMaxId(db(), QStringLiteral("DOCUMENT"), QStringLiteral("DOCID")), 8);
    EXPECT_EQ(GetMaxValue(db(), QStringLiteral("DOCUMENT"), QStringLiteral("DOCID")), 7);
    EXPECT_EQ(GetMaxId(db(), QStringLiteral("NOSUCHTABLE"), QStringLiteral("DOCID")), 1);
    EXPECT_THROW(GetMaxValue(db(), QStringLiteral("NOSUCHTABLE"), QStringLiteral("DOCID")), EDBEngineError);
    // By the database's name in the default session.
    EXPECT_EQ(GetMaxId(QStringLiteral("QVP_Test"), QStringLiteral("DOCUMENT"), QStringLiteral("DOCID")), 8);
    EXPECT_EQ(GetMaxId(QStringLiteral("NO_SUCH_DB"), QStringLiteral("DOCUMENT"), QStringLiteral("DOCID")), 1);
}

TEST_P(IdCounters, RepairSetsEveryCounterOrNone)
{
    createIdentNo();
    createDocumentAndToDo();
    db().execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', 2)"));
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (12, 'x')"));
    db().execute(QStringLiteral("INSERT INTO TODO (DOCID, TODOID) VALUES (12, 5)"));
    // Without FTIWORD the repair fails and changes nothing.
    EXPECT_THROW(RepairIdentTable(db()), EDBEngineError);
    EXPECT_EQ(nextIdOf(QStringLiteral("DOCID")).toInt(), 2);

    db().execute(QStringLiteral("CREATE TABLE FTIWORD (WORDID INTEGER NOT NULL, WORD CHAR(40), PRIMARY KEY (WORDID))"));
    db().execute(QStringLiteral("INSERT INTO FTIWORD (WORDID, WORD) VALUES (99, 'wort')"));
    RepairIdentTable(db());
    EXPECT_EQ(nextIdOf(QStringLiteral("DOCID")).toInt(), 13);
    EXPECT_EQ(nextIdOf(QStringLiteral("TODOID")).toInt(), 6);
    EXPECT_EQ(nextIdOf(QStringLiteral("FTIWORDID")).toInt(), 100);
}

TEST_P(IdCounters, StoreFailureGivesMinusOneAndTheMessage)
{
    // A counter table without the NEXTID column cannot store any counter.
    db().execute(QStringLiteral("CREATE TABLE IDENTNO (IDNAME CHAR(50) NOT NULL, OTHER INTEGER, PRIMARY KEY (IDNAME))"));
    TestDModul dm(db());
    DialogAnswerer dialogs({mrOk, mrOk});
    EXPECT_EQ(dm->GetNextId(QStringLiteral("DOCID")), -1);
    EXPECT_FALSE(dm->SetNextId(QStringLiteral("DOCID"), 5));
    ASSERT_EQ(dialogs.requests().size(), 2);
    EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Fehler beim Speichern von DOCID in Tabelle IDENTNO")))
        << dialogs.requests().at(0).text.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM IDENTNO")).first().toInt(), 0);
}

TEST(MacroCounters, NameInCapitalsWithUnderscores)
{
    EXPECT_EQ(MacroCounterName(QStringLiteral("Rechnung neu")), QStringLiteral("MACRO_RECHNUNG_NEU"));
    EXPECT_EQ(MacroCounterName(QStringLiteral("x")), QStringLiteral("MACRO_X"));
}

// The embedded driver fails at once while another connection holds the write
// lock; the draw waits in steps, asks after 20 attempts, and a Retry there
// goes on until the counter is free.
TEST_P(IdCounters, HeldCounterIsRetriedThenAsked)
{
    if (!isStandard())
        GTEST_SKIP() << "Firebird waits for the holder inside the engine";
    createIdentNo();
    TestDModul dm(db());
    ASSERT_EQ(dm->GetNextId(QStringLiteral("DOCID")), 1);

    auto other = secondConnection();
    other->Open();
    other->StartTransaction(true);
    other->execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID"));
    int waits = 0;
    testHost(*dm).OnIdRetryWait = [&](int ms) {
        EXPECT_EQ(ms, 150);
        if (++waits == 25)
            other->Rollback();
    };
    DialogAnswerer dialogs({mrRetry});
    EXPECT_EQ(dm->GetNextId(QStringLiteral("DOCID")), 2);
    EXPECT_EQ(waits, 25);
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(
        QStringLiteral("Der Schlüsselwert für \"DOCID\" konnte nicht ermittelt werden:\n")));
    EXPECT_EQ(dialogs.helpTopics().size(), 0);

    // Cancel gives the engine error to the caller; nothing is drawn.
    other->StartTransaction(true);
    other->execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID"));
    waits = 0;
    testHost(*dm).OnIdRetryWait = [&](int) { ++waits; };
    DialogAnswerer cancel({mrCancel});
    EXPECT_THROW(dm->GetNextId(QStringLiteral("DOCID")), EDBEngineError);
    EXPECT_EQ(waits, 20);
    other->Rollback();
    EXPECT_EQ(nextIdOf(QStringLiteral("DOCID")).toInt(), 3);
}

TEST_P(IdCounters, TwoConnectionsDrawingAtOnceGetDistinctValuesWithoutGaps)
{
    createIdentNo();
    constexpr int PerThread = 200;
    std::vector<qint32> drawn[2];
    const TDatabase &like = db();
    // A long wait is answered with Retry (from either thread).
    std::atomic<int> asked{0};
    const DialogHandler previous = SetDialogHandler([&](const DialogRequest &) {
        ++asked;
        return mrRetry;
    });
    auto worker = [&](int index) {
        TestDModul dm(like);
        // A short real pause: the holder needs a moment to commit.
        testHost(*dm).OnIdRetryWait = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
        try {
            for (int i = 0; i < PerThread; ++i)
                drawn[index].push_back(dm->GetNextId(QStringLiteral("DOCID")));
        } catch (const Exception &e) {
            ADD_FAILURE() << "thread " << index << " after " << drawn[index].size() << ": " << e.what();
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    SetDialogHandler(previous);
    std::set<qint32> all(drawn[0].begin(), drawn[0].end());
    all.insert(drawn[1].begin(), drawn[1].end());
    ASSERT_EQ(all.size(), size_t(2 * PerThread));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2 * PerThread);
    EXPECT_EQ(nextIdOf(QStringLiteral("DOCID")).toInt(), 2 * PerThread + 1);
}

// A range of keys for an import: one step on the counter, never below the
// table's maximum, a held counter retried every 100 ms and asked after ten.
TEST_P(IdCounters, RangesAreReservedInOneStepAboveTheTable)
{
    createIdentNo();
    createDocumentAndToDo();
    TestDModul dm(db());
    const struct { const char *what; int nextId; int maxDocId; int count; int first, after; } cases[] = {
        {"counter ahead", 500, 0, 100, 500, 600},
        {"counter lagging behind the table", 10, 700, 5, 701, 706},
        {"no counter row", -1, 41, 3, 42, 45},
        {"nothing to reserve", 20, 0, 0, 20, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(QStringLiteral("DELETE FROM IDENTNO"));
        db().execute(QStringLiteral("DELETE FROM DOCUMENT"));
        if (c.nextId >= 0)
            db().execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', %1)").arg(c.nextId));
        if (c.maxDocId > 0)
            db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (%1, 'x')").arg(c.maxDocId));
        EXPECT_EQ(dm->ReserveDocIdRange(c.count), c.first);
        EXPECT_EQ(nextIdOf(QStringLiteral("DOCID")).toInt(), c.after);
    }
    // A single draw afterwards gets the next key after the range.
    EXPECT_EQ(dm->GetNextId(QStringLiteral("DOCID")), 20);

    if (!isStandard())
        return;   // Firebird waits for the holder inside the engine
    auto other = secondConnection();
    other->Open();
    other->StartTransaction(true);
    other->execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID"));
    int waits = 0;
    testHost(*dm).OnIdRetryWait = [&](int ms) {
        EXPECT_EQ(ms, 100);
        ++waits;
    };
    DialogAnswerer cancel({mrCancel});
    EXPECT_EQ(dm->ReserveDocIdRange(50), -1);
    EXPECT_EQ(waits, 10);
    ASSERT_EQ(cancel.requests().size(), 1);
    EXPECT_TRUE(cancel.requests().at(0).text.startsWith(QStringLiteral("Der Schlüsselwert für \"DOCID\" konnte nicht ermittelt werden:")));
    other->Rollback();
    EXPECT_EQ(nextIdOf(QStringLiteral("DOCID")).toInt(), 21) << "nothing reserved";
}

// A program drawing single keys while another reserves ranges: no key twice.
TEST_P(IdCounters, RangesAndSingleDrawsAtOnceNeverMeet)
{
    createIdentNo();
    createDocumentAndToDo();
    const TDatabase &like = db();
    std::atomic<int> asked{0};
    const DialogHandler previous = SetDialogHandler([&](const DialogRequest &) {
        ++asked;
        return mrRetry;
    });
    std::vector<qint32> singles, rangeStarts;
    constexpr int Ranges = 40, RangeSize = 25, Singles = 200;
    std::thread ranges([&] {
        TestDModul dm(like);
        testHost(*dm).OnIdRetryWait = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
        for (int i = 0; i < Ranges; ++i)
            rangeStarts.push_back(dm->ReserveDocIdRange(RangeSize));
    });
    std::thread draws([&] {
        TestDModul dm(like);
        testHost(*dm).OnIdRetryWait = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
        for (int i = 0; i < Singles; ++i)
            singles.push_back(dm->GetNextId(QStringLiteral("DOCID")));
    });
    ranges.join();
    draws.join();
    SetDialogHandler(previous);
    std::set<qint32> all(singles.begin(), singles.end());
    for (qint32 first : rangeStarts) {
        ASSERT_GT(first, 0);
        for (int k = 0; k < RangeSize; ++k)
            EXPECT_TRUE(all.insert(first + k).second) << "key " << first + k << " handed out twice";
    }
    EXPECT_EQ(all.size(), size_t(Singles + Ranges * RangeSize));
    EXPECT_EQ(*all.rbegin(), Singles + Ranges * RangeSize) << "no gaps";
}

// Several programs at once: this test binary started two and four times as
// the child below, each drawing 200 DOCID values from the same database: on
// the embedded default and on the Firebird server. (The embedded Firebird
// engine of the tests opens a database file for one process only, so there
// the writers are the two connections of the test above.)
TEST_P(IdCounters, SeveralProcessesDrawingAtOnceGetDistinctValuesWithoutGaps)
{
    if (driver() == TTestDriver::InterBase)
        GTEST_SKIP() << "embedded Firebird serves one process per database file";
    createIdentNo();
    constexpr int PerProcess = 200;
    db().Close();
    int drawnBefore = 0;
    for (const int count : {2, 4}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < count; ++i) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QV_IDCOUNTER_CHILD"),
                       QStringList{QString::number(int(driver())), folder(), QString::number(PerProcess),
                                   folder() + QStringLiteral("drawn%1_%2.txt").arg(count).arg(i)}
                           .join(u'|'));
            children.push_back(std::make_unique<QProcess>());
            children.back()->setProcessEnvironment(env);
            children.back()->setProcessChannelMode(QProcess::MergedChannels);
            children.back()->start(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--gtest_filter=IdCounterChild.DrawsForTheParent")});
        }
        std::set<qint32> all;
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(children[i]->waitForFinished(120000));
            EXPECT_EQ(children[i]->exitCode(), 0) << children[i]->readAll().toStdString();
            QFile f(folder() + QStringLiteral("drawn%1_%2.txt").arg(count).arg(i));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            int drawn = 0;
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty()) {
                    all.insert(line.toInt());
                    ++drawn;
                }
            EXPECT_EQ(drawn, PerProcess);
        }
        // No value twice, none skipped, the counter just past the last one.
        ASSERT_EQ(all.size(), size_t(count * PerProcess));
        EXPECT_EQ(*all.begin(), drawnBefore + 1);
        EXPECT_EQ(*all.rbegin(), drawnBefore + count * PerProcess);
        drawnBefore += count * PerProcess;
        db().Open();
        EXPECT_EQ(nextIdOf(QStringLiteral("DOCID")).toInt(), drawnBefore + 1);
        db().Close();
    }
}

// The child of the test above; skipped when the test binary runs by itself.
TEST(IdCounterChild, DrawsForTheParent)
{
    const QStringList job = qEnvironmentVariable("QV_IDCOUNTER_CHILD").split(u'|');
    if (job.size() != 4)
        GTEST_SKIP() << "runs only as a child of SeveralProcessesDrawingAtOnce";
    const std::unique_ptr<TDatabase> like = makeTestDatabase(TTestDriver(job[0].toInt()), job[1]);
    TestDModul dm(*like);
    // A short real pause: the other program needs a moment to commit.
    testHost(*dm).OnIdRetryWait = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    const DialogHandler previous = SetDialogHandler([](const DialogRequest &) { return mrRetry; });
    QFile out(job[3]);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (int i = 0, n = job[2].toInt(); i < n; ++i) {
        const qint32 value = dm->GetNextId(QStringLiteral("DOCID"));
        ASSERT_GT(value, 0);
        out.write(QByteArray::number(value) + '\n');
    }
    SetDialogHandler(previous);
}

} // namespace
