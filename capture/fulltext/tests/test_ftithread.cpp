#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftisearch.h"
#include "capture/fulltext/ftiwrite.h"
#include "capture/fulltext/ftiwriter.h"
#include "foundation/base/config.h"
#include "ftidbtest.h"
#include "platform/db/session.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The window's progress display while it lives: what it was shown, and
// whether the thread ran at each report.
struct RecordedProgress : TFtiHost
{
    QList<std::pair<int, int>> reports;
    bool runningAtEachReport = true;
    void ShowFtiProgress(int total, int done) override
    {
        reports.append({total, done});
        runningAtEachReport = runningAtEachReport && IsFtiThreadRunning();
    }
    const TFtiHostScope installed{*this};
};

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
    RecordedProgress progress;
    const QList<std::pair<int, int>> &reports = progress.reports;
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"garten:1", "neu:1"}));
    // The unknown operation counts as done all the same.
    ASSERT_GE(reports.size(), 2);
    EXPECT_EQ(reports[reports.size() - 2], std::make_pair(4, 4));
    EXPECT_EQ(reports.last().first, 0);
}

// One batch with words shared by its documents, a word the index knew
// before, a removal between adds and an add without a word: each pair is
// written once under one number per word, the known word keeps its number,
// the removal takes only what came before it, and the empty add writes nothing.
TEST_P(FtiThreadTest, ABatchOfManyDocumentsWritesEachPairOnceUnderOneNumberPerWord)
{
    const int errorsBefore = FtiErrorCount;
    FtiUpdateQueue->Add(9, 0, "dach");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    const int dach = wordId("dach");
    ASSERT_GT(dach, 0);
    FtiUpdateQueue->Add(1, 0, QStringList({"haus", "garten", "dach"}), true);
    FtiUpdateQueue->Add(2, 0, QStringList({"garten", "keller", "haus"}), true);
    FtiUpdateQueue->Add(1, 1, "garten");
    FtiUpdateQueue->Add(3, 0, QStringList({"keller", "", "dach", "haus"}), true);
    FtiUpdateQueue->Add(1, 0, "keller");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"dach:1", "dach:3", "dach:9", "garten:2", "haus:1", "haus:2", "haus:3", "keller:1",
                                    "keller:2", "keller:3"}));
    EXPECT_EQ(wordId("dach"), dach);
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWORD"), QVariantList({4}));
    EXPECT_EQ(column("SELECT COUNT(DISTINCT WORDID) FROM FTIWORD"), QVariantList({4}));
    EXPECT_EQ(FtiErrorCount, errorsBefore);
}

TEST_P(FtiThreadTest, AThousandItemsReportTheirProgressAndTheEndHidesIt)
{
    // Firebird's synchronous commits are slow, so it gets a quarter of the
    // documents.
    const int documents = isStandard() ? 100 : 25;
    const int items = documents * 10;
    for (int doc = 1; doc <= documents; ++doc)
        for (int w = 0; w < 10; ++w)
            FtiUpdateQueue->Add(doc, 0, QStringLiteral("wort") + QChar(u'a' + w));
    RecordedProgress progress;
    const QList<std::pair<int, int>> &reports = progress.reports;
    StartFtiUpdate(db());
    EXPECT_TRUE(IsFtiThreadRunning());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_TRUE(progress.runningAtEachReport);

    ASSERT_EQ(reports.size(), items + 1);
    // The progress shows at once with all the work, counts every item and is
    // hidden (total 0) after the last one.
    for (int i = 0; i < items; ++i)
        ASSERT_EQ(reports[i], std::make_pair(items, i + 1)) << i;
    EXPECT_EQ(reports.last().first, 0);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM FTIWID")).first().toInt(), items);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM FTIWORD")).first().toInt(), 10);
    FtiUpdateQueue->Lock();
    EXPECT_EQ(FtiUpdateQueue->Count(), 0);
    FtiUpdateQueue->Unlock();
}

TEST_P(FtiThreadTest, AnItemQueuedWhileTheThreadEndsIsNeverStranded)
{
    // The moment that matters: the thread has found the queue empty and is
    // ending, but its end has not been handled yet, so a producer still sees a
    // running thread. The hook holds the thread there while a producer on the
    // main thread queues an item.
    std::atomic<bool> once{false};
    TUpdateFtiThread *first = nullptr;
    bool runningWhenQueued = false;
    FtiThreadEndingHook = [&] {
        if (once.exchange(true))
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                first = UpdateFtiThread;
                runningWhenQueued = IsFtiThreadRunning();
                FtiUpdateQueue->Add(2, 0, QStringLiteral("spaet"));
                StartFtiUpdate(db());
            },
            Qt::BlockingQueuedConnection);
    };
    FtiUpdateQueue->Add(1, 0, QStringLiteral("frueh"));
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());

    EXPECT_TRUE(once);
    EXPECT_TRUE(runningWhenQueued);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(pairs(), QStringList({"frueh:1", "spaet:2"}));
    FtiUpdateQueue->Lock();
    EXPECT_EQ(FtiUpdateQueue->Count(), 0);
    EXPECT_FALSE(FtiUpdateQueue->Processing);
    FtiUpdateQueue->Unlock();
}

QV_DB_TEST_ON_ALL_DRIVERS(FtiThreadTest);

// Work piles up and is written in few transactions. When one of them cannot
// be committed (here another program reads the pair table all the while),
// nothing of it is lost: it waits in the queue, in its order, and the next
// thread writes it.
TEST_P(FtiThreadTest, WorkThatCannotBeCommittedWaitsForTheNextThread)
{
    if (!isStandard())
        GTEST_SKIP() << "readers never hold up a server's commit";
    FtiUpdateQueue->Add(5, 0, "alt");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    auto reader = secondConnection();
    reader->Open();
    reader->StartTransaction();
    TSqlResult reading = reader->execute(QStringLiteral("SELECT COUNT(*) FROM FTIWID"));
    reading.next();
    reading.finish();
    FtiUpdateQueue->Add(5, 2);
    FtiUpdateQueue->Add(5, 0, "neu");
    FtiUpdateQueue->Add(6, 0, "neu");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    reader->Rollback();
    EXPECT_EQ(pairs(), QStringList{"alt:5"});
    EXPECT_TRUE(errorLog().contains(QStringLiteral("TUpdateFtiThread.Execute: "))) << errorLog().toStdString();
    FtiUpdateQueue->Lock();
    EXPECT_EQ(FtiUpdateQueue->Count(), 3);
    FtiUpdateQueue->Unlock();

    FtiUpdateQueue->Add(6, 0, "garten");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"garten:6", "neu:5", "neu:6"}));
}

// A pair the index holds already is logged as the single writer logs it; the
// rest of the work written with it is kept.
TEST_P(FtiThreadTest, APairStoredTwiceIsLoggedAndTheRestIsWritten)
{
    FtiUpdateQueue->Add(7, 0, "haus");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    const int errorsBefore = FtiErrorCount;
    FtiUpdateQueue->Add(7, 0, "garten");
    FtiUpdateQueue->Add(7, 0, "haus");
    FtiUpdateQueue->Add(8, 0, "haus");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"garten:7", "haus:7", "haus:8"}));
    EXPECT_EQ(FtiErrorCount, errorsBefore + 1);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("DocID=7, Wort=haus, SQL.Text=INSERT INTO FTIWID")))
        << errorLog().toStdString();
}

} // namespace

namespace {

// Pairs are written many to a statement; one that the index holds already
// fails its statement, whose other rows are then written one by one.
TEST_P(FtiThreadTest, APairStoredTwiceAmongManyIsLoggedAndTheOthersAreWritten)
{
    FtiUpdateQueue->Add(9, 0, "wort050");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    const int errorsBefore = FtiErrorCount;
    for (int i = 0; i < 150; ++i)
        FtiUpdateQueue->Add(9, 0, QStringLiteral("wort%1").arg(i, 3, 10, QChar(u'0')));
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs().size(), 150);
    EXPECT_EQ(FtiErrorCount, errorsBefore + 1);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("DocID=9, Wort=wort050, SQL.Text=INSERT INTO FTIWID")))
        << errorLog().toStdString();
}

} // namespace

namespace {

// Another program holds the pair table for longer than the lock wait: no
// pair is given up for it. A short hold delays the batch, which the same
// thread writes once the table is free; a long one may make the batch wait
// whole for the next thread. Written row by row instead, each pair would wait for
// the lock in turn, and those that waited too long would be logged and lost.
TEST_P(FtiThreadTest, APairTableHeldByAnotherProgramDelaysTheBatchButLosesNothing)
{
    if (!isStandard())
        GTEST_SKIP() << "a server's writers wait for rows, not for the table";
    struct Case
    {
        int holdMilliseconds;
        bool writtenBySameThread;
    };
    int docId = 20;
    for (const Case c : {Case{3000, true}, Case{7000, false}}) {
        SCOPED_TRACE(c.holdMilliseconds);
        ++docId;
        const int errorsBefore = FtiErrorCount;
        auto other = secondConnection();
        other->Open();
        other->StartTransaction();
        other->execute(QStringLiteral("DELETE FROM FTIWID WHERE DOCID = -1"));   // holds the file for writing
        QTimer::singleShot(c.holdMilliseconds, [&other] { other->Rollback(); });
        for (int i = 0; i < 150; ++i)
            FtiUpdateQueue->Add(docId, 0, QStringLiteral("wort%1").arg(i, 3, 10, QChar(u'0')));
        StartFtiUpdate(db());
        ASSERT_TRUE(waitForThreadEnd());
        FtiUpdateQueue->Lock();
        const int waiting = FtiUpdateQueue->Count();
        FtiUpdateQueue->Unlock();
        if (c.writtenBySameThread)
            EXPECT_EQ(waiting, 0);
        else
            EXPECT_TRUE(waiting == 0 || waiting == 150) << waiting;   // the batch stays whole
        QDeadlineTimer released(c.holdMilliseconds + 5000);
        while (other->InTransaction() && !released.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (waiting > 0) {
            StartFtiUpdate(db());
            ASSERT_TRUE(waitForThreadEnd());
        }
        int written = 0;
        for (const QString &pair : pairs())
            written += pair.endsWith(u':' + QString::number(docId));
        EXPECT_EQ(written, 150);
        EXPECT_EQ(FtiErrorCount, errorsBefore) << errorLog().toStdString();
    }
}

// The writers remember the numbers of the words they have met; when another
// program has rebuilt the index meanwhile (the words have new numbers), what
// they remember is dropped, and a dropped table is forgotten at once.
TEST_P(FtiThreadTest, RememberedWordNumbersFollowARebuild)
{
    FtiUpdateQueue->Add(1, 0, "haus");
    FtiUpdateQueue->Add(1, 0, "garten");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    ASSERT_EQ(RememberedFtiWordCount(db()), 2);

    // Another program rebuilds: the same words under other numbers.
    db().execute(QStringLiteral("DELETE FROM FTIWID"));
    db().execute(QStringLiteral("DELETE FROM FTIWORD"));
    db().execute(QStringLiteral("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('haus', 50)"));
    db().execute(QStringLiteral("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('garten', 51)"));
    FtiUpdateQueue->Add(2, 0, "haus");
    FtiUpdateQueue->Add(2, 0, "garten");
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"garten:2", "haus:2"}));
    EXPECT_EQ(wordId(QStringLiteral("haus")), 50);

    // This program drops the word table: nothing is remembered any more.
    DropFtiTable(db(), QStringLiteral("FTIWORD"));
    EXPECT_EQ(RememberedFtiWordCount(db()), 0);
}

} // namespace

namespace {

// Documents are posted while the thread writes the index: a post commits even
// while the thread commits, and the pairs of a document that is not (or no
// longer) there are not kept.
TEST_P(FtiThreadTest, APostCommitsDuringTheCommitOfTheIndexAndPairsOfMissingDocumentsGo)
{
    db().execute(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))"));
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (1, 'eins')"));
    // Enough words that they go to the engine many to a statement.
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words << QStringLiteral("wort%1").arg(i, 2, 10, QChar(u'0'));
    FtiUpdateQueue->Add(1, 0, words, true);
    FtiUpdateQueue->Add(2, 0, QStringList{"wort00", "keller"}, true);   // no such document
    const auto noHook = onScopeExit([] { FtiBeforeCommitHook = {}; });
    // Another program posts a document (on the thread: a connection belongs
    // to the thread that opened it) while the thread is about to commit.
    QString posted = QStringLiteral("not run");
    const TTestDriver driver = GetParam();
    const QString where = folder();
    FtiBeforeCommitHook = [&posted, driver, where] {
        if (posted != QLatin1String("not run"))
            return;
        try {
            TSession session;
            auto other = makeTestDatabase(driver, where, &session);
            other->Open();
            other->StartTransaction();
            other->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (3, 'drei')"));
            other->Commit();
            posted = QStringLiteral("committed");
        } catch (const std::exception &e) {
            posted = QString::fromUtf8(e.what());
        }
    };
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(posted.toStdString(), "committed");
    QStringList expected;
    for (const QString &word : std::as_const(words))
        expected << word + QStringLiteral(":1");
    EXPECT_EQ(pairs(), expected);
    EXPECT_GT(wordId(QStringLiteral("keller")), 0);   // the word stays, without pairs
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).value(0).toInt(), 2);
}

} // namespace

namespace {

// A batch is sized by the time the last full one took, within bounds.
TEST(FtiThreadBatch, TheNextBatchTakesAboutTheTargetTime)
{
    const int target = TUpdateFtiThread::TransactionMilliseconds;
    const struct
    {
        int taken;
        qint64 elapsed;
        int expected;
    } cases[] = {
        {50000, target, 50000},                                            // on target
        {50000, target / 2, 100000},                                       // twice as fast: twice as many
        {50000, target * 2, 25000},                                        // slower: fewer
        {50000, 0, TUpdateFtiThread::MaxItemsPerTransaction},              // no time measured
        {200000, target / 10, TUpdateFtiThread::MaxItemsPerTransaction},   // never more than the bound
        {50000, target * 100, TUpdateFtiThread::MinItemsPerTransaction},   // a stalled disk: still some
    };
    for (const auto &c : cases)
        EXPECT_EQ(TUpdateFtiThread::NextBatchItems(c.taken, c.elapsed), c.expected) << c.taken << " in " << c.elapsed << " ms";
}

} // namespace

namespace {

// On a full disk the engine gives the thread's transaction up in the middle
// of its pairs: nothing of the batch is written, its work waits in the queue,
// the error log gets a line or two rather than one per pair, and once there
// is room again the next thread writes it all.
TEST(FtiThreadFullDisk, ALostBatchWaitsWholeAndIsLoggedOnce)
{
    TSmallDisk disk(2048);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    QTemporaryDir common;   // the error log, where there is room
    const QString savedCommon = CurrCfg.CommonFilesPath;
    CurrCfg.CommonFilesPath = common.path() + u'/';
    const auto restore = onScopeExit([&] {
        FreeFtiUpdateQueue();
        CurrCfg.CommonFilesPath = savedCommon;
    });
    ResetFtiTimingStats();
    CreateFtiUpdateQueue();
    TSession session;
    std::unique_ptr<TDatabase> db = makeTestDatabase(TTestDriver::Standard, disk.path() + u'/', &session);
    db->Open();
    CreateFtiTables(*db);
    // The words are known already: the batch is pairs only.
    constexpr int Words = 3000;
    db->StartTransaction();
    for (int i = 1; i <= Words; ++i)
        db->execute(QStringLiteral("INSERT INTO FTIWORD (WORD, WORDID) VALUES (:W, :I)"),
                    {{QStringLiteral("W"), QStringLiteral("wort%1").arg(i)}, {QStringLiteral("I"), i}});
    db->Commit();
    const auto queueAll = [&] {
        for (int doc = 1; doc <= 2; ++doc)
            for (int i = 1; i <= Words; ++i)
                FtiUpdateQueue->Add(doc, TUpdateFtiItem::opAddWord, QStringLiteral("wort%1").arg(i));
    };
    const auto runThread = [&] {
        StartFtiUpdate(*db);
        QDeadlineTimer deadline(30000);
        while (IsFtiThreadRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !IsFtiThreadRunning();
    };
    const auto pairCount = [&] {
        TSqlResult rows = db->execute(QStringLiteral("SELECT COUNT(*) FROM FTIWID"));
        return rows.next() ? rows.value(0).toInt() : -1;
    };
    queueAll();
    disk.fill(QStringLiteral("ballast"));
    ASSERT_TRUE(runThread());
    FtiUpdateQueue->Lock();
    const int waiting = FtiUpdateQueue->Count();
    FtiUpdateQueue->Unlock();
    EXPECT_EQ(waiting, 2 * Words);
    EXPECT_EQ(pairCount(), 0);
    const QString log = ReadTextFile(common.filePath(QStringLiteral("Error.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("TUpdateFtiThread.Execute"))) << log.toStdString();
    EXPECT_LE(log.count(u'\n'), 4) << log.left(2000).toStdString();

    QFile::remove(disk.path() + QStringLiteral("/ballast"));
    ASSERT_TRUE(runThread());
    EXPECT_EQ(pairCount(), 2 * Words);
    db->Close();
}

} // namespace

// A program that ends while its index is being written: it waits for the
// thread, ends cleanly and every queued word is in the index. The program is
// a real second process, this test program started with the child's filter.
namespace {

const char *const EndingProgramFolder = "QV_FTI_ENDING_PROGRAM_FOLDER";
constexpr int EndingProgramDocuments = 300;

} // namespace

TEST(FtiThreadProgramEndChild, QueuesTheIndexAndEnds)
{
    const QString folder = qEnvironmentVariable(EndingProgramFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started by FtiThreadProgramEnd.AProgramEndingWhileTheIndexIsWrittenWaitsForIt";
    CurrCfg.CommonFilesPath = folder;
    auto db = makeTestDatabase(TTestDriver::Standard, folder);
    db->Open();
    CreateFtiUpdateQueue();
    for (int doc = 1; doc <= EndingProgramDocuments; ++doc)
        FtiUpdateQueue->Add(doc, 0, QStringList{"akte", "brief", QStringLiteral("nummer%1").arg(doc)}, true);
    StartFtiUpdate(*db);
    ASSERT_TRUE(IsFtiThreadRunning());
    // No wait here: the program ends at once.
}

TEST(FtiThreadProgramEnd, AProgramEndingWhileTheIndexIsWrittenWaitsForIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    {
        auto db = makeTestDatabase(TTestDriver::Standard, folder);
        db->Open();
        CreateFtiTables(*db);
        db->execute(QStringLiteral("CREATE TABLE IDENTNO (IDNAME CHAR(20) NOT NULL, NEXTID INTEGER, PRIMARY KEY (IDNAME))"));
        db->Close();
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(EndingProgramFolder, folder);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FtiThreadProgramEndChild.*"});
    ASSERT_TRUE(program.waitForFinished(120000));
    const std::string output = program.readAll().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;

    auto db = makeTestDatabase(TTestDriver::Standard, folder);
    db->Open();
    TSqlResult count = db->execute(QStringLiteral("SELECT COUNT(*) FROM FTIWID"));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toQVariant().toInt(), EndingProgramDocuments * 3);
    EXPECT_FALSE(QFile::exists(folder + "Error.log")) << ReadTextFile(folder + "Error.log").toStdString();
}
