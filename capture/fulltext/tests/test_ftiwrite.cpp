#include "capture/fulltext/ftiwrite.h"
#include "capture/fulltext/ftiwriter.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftisearch.h"
#include "foundation/base/config.h"
#include "platform/db/transaction.h"
#include "ftidbtest.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/db/session.h"

#include <QScopeGuard>
#include <QSet>
#include <functional>
#include <thread>

namespace {

class FtiWriteTest : public FtiDbTest
{
protected:
    void SetUp() override
    {
        FtiDbTest::SetUp();
        CreateFtiTables(db());
        query = std::make_unique<TQuery>(&db());
        query->ParamCheck = false;
    }
    void TearDown() override
    {
        query.reset();
        FtiDbTest::TearDown();
    }
    void post(int docId, const QStringList &words)
    {
        for (const QString &w : words)
            PostWord(*query, w, docId, true, true);
    }
    // A writer as a full build over an emptied index uses it: its pairs kept
    // to the end, the word table taken as holding only what it writes.
    std::unique_ptr<TFtiWordWriter> freshBuildWriter()
    {
        createIdentNo();
        auto writer = std::make_unique<TFtiWordWriter>(db(), true);
        writer->DeferPairs();
        writer->AssumeFreshWordTable();
        return writer;
    }
    // Writes the pairs a build kept, as the data module does at the build's
    // end: one transaction per step of at most perStep pairs, no more than
    // maxSteps steps.
    void writeKeptPairs(TFtiWordWriter &writer, qsizetype perStep, int maxSteps = 1000)
    {
        for (int steps = 0; writer.HasDeferredWrites(); ++steps) {
            if (steps == maxSteps) {
                ADD_FAILURE() << "the kept pairs are not written after " << maxSteps << " steps";
                return;
            }
            TTransactionScope transaction(db());
            writer.WriteDeferredPairs(perStep);
            transaction.Commit();
            writer.Committed();
        }
    }
    std::unique_ptr<TQuery> query;
};

TEST_P(FtiWriteTest, PostedWordsGetNumbersFromANewCounterRowAndOnePairPerDocument)
{
    createIdentNo();
    post(1, {"garten", "haus"});
    post(2, {"garten", "planung"});

    EXPECT_EQ(pairs(), QStringList({"garten:1", "garten:2", "haus:1", "planung:2"}));
    EXPECT_EQ(wordId("garten"), 1);
    EXPECT_EQ(wordId("haus"), 2);
    EXPECT_EQ(wordId("planung"), 3);
    EXPECT_EQ(column("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'FTIWORDID'"), QVariantList({4}));
    const TFtiTimingStats stats = FtiTimingSnapshot();
    EXPECT_EQ(stats.WordCount, 4);
    EXPECT_EQ(stats.NewWordCount, 3);
    EXPECT_EQ(stats.PairCount, 4);
    EXPECT_EQ(FtiErrorCount, 0);
}

TEST_P(FtiWriteTest, PostingAnExistingPairIsLoggedAndCountedNotRaised)
{
    createIdentNo();
    post(7, {"haus"});
    EXPECT_NO_THROW(post(7, {"haus", "dach"}));

    EXPECT_EQ(FtiErrorCount, 1);
    EXPECT_TRUE(errorLog().contains("DocID=7, Wort=haus, SQL.Text=INSERT INTO FTIWID")) << errorLog().toStdString();
    EXPECT_EQ(pairs(), QStringList({"dach:7", "haus:7"}));
}

TEST_P(FtiWriteTest, DeletingWordsRemovesPairsButKeepsTheWords)
{
    createIdentNo();
    post(1, {"garten", "haus"});
    post(2, {"garten", "haus"});

    DeleteWord(*query, 1, "garten");
    EXPECT_EQ(pairs(), QStringList({"garten:2", "haus:1", "haus:2"}));
    DeleteWord(*query, 2, "garten");
    EXPECT_EQ(wordId("garten"), 1) << "the word row stays when no document uses it";
    DeleteWord(*query, 2, "unbekannt");   // not in the table: nothing happens

    DeleteDocumentWords(*query, 2);
    EXPECT_EQ(pairs(), QStringList({"haus:1"}));
    EXPECT_EQ(FtiErrorCount, 0);
}

TEST_P(FtiWriteTest, NextFtiWordIdCountsOnFromTheStoredRow)
{
    createIdentNo();
    db().execute("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('FTIWORDID', 41)");
    EXPECT_EQ(NextFtiWordId(*query), 41);
    EXPECT_EQ(NextFtiWordId(*query), 42);
    EXPECT_FALSE(query->RequestLive) << "the query's own setting comes back";
    EXPECT_FALSE(query->Active());
}

TEST_P(FtiWriteTest, AFailedWordNumberSkipsTheWord)
{
    // The counter may never pass 2, so the second new word gets no number.
    createIdentNo("CHECK (NEXTID < 3)");
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    post(3, {"erstes", "zweites"});

    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.texts().at(0).contains("Fehler beim Speichern von FTIWORDID in Tabelle IDENTNO"));
    EXPECT_EQ(pairs(), QStringList({"erstes:3"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWID"), QVariantList({1}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWORD WHERE WORDID < 1"), QVariantList({0}));
}

// A writer that cannot draw word numbers says so, and the log keeps the
// engine's own words, which tell why.
TEST_P(FtiWriteTest, AFailedDrawOfWordNumbersIsLoggedWithTheEnginesWords)
{
    createIdentNo("CHECK (NEXTID < 3)");
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    TFtiWordWriter writer(db(), true);
    EXPECT_FALSE(writer.ReserveIds(5));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.texts().at(0).contains("Fehler beim Speichern von FTIWORDID in Tabelle IDENTNO"));
    // The line after the message holds the engine's words (they differ from engine to engine).
    const QStringList lines = errorLog().split(u'\n');
    const auto said = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.endsWith(QLatin1String("Fehler beim Speichern von FTIWORDID in Tabelle IDENTNO"));
    });
    ASSERT_NE(said, lines.cend()) << errorLog().toStdString();
    ASSERT_NE(said + 1, lines.cend());
    const qsizetype cause = (said + 1)->indexOf(QLatin1String("]:   "));
    ASSERT_GE(cause, 0) << errorLog().toStdString();
    EXPECT_GT((said + 1)->mid(cause + 5).trimmed().size(), 10) << errorLog().toStdString();
}

// The update thread and the main thread write new words through connections
// of their own at the same time: every word gets a number of its own, and no
// draw is lost to the other writer (a lost draw would drop its word).
TEST_P(FtiWriteTest, TwoWritersPostingNewWordsAtOnceGiveEachWordItsOwnNumber)
{
    createIdentNo();
    constexpr int PerWriter = 60;
    const TTestDriver kind = driver();
    const QString where = folder();
    auto writer = [&](int index) {
        TSession session;
        std::unique_ptr<TDatabase> own = makeTestDatabase(kind, where, &session);
        own->Open();
        TQuery q(own.get());
        q.ParamCheck = false;
        for (int i = 0; i < PerWriter; ++i)
            PostWord(q, QStringLiteral("wort") + QChar(u'a' + index) + QString::number(1000 + i), 10 + index, true, true);
    };
    const auto savedWait = FtiIdRetryWait;
    FtiIdRetryWait = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    FtiIdRetryWait = savedWait;
    EXPECT_EQ(FtiErrorCount, 0) << errorLog().toStdString();
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWID"), QVariantList({2 * PerWriter}));
    EXPECT_EQ(column("SELECT COUNT(DISTINCT WORDID) FROM FTIWORD"), QVariantList({2 * PerWriter}));
    EXPECT_EQ(column("SELECT MIN(WORDID) FROM FTIWORD"), QVariantList({1}));
    EXPECT_EQ(column("SELECT MAX(WORDID) FROM FTIWORD"), QVariantList({2 * PerWriter}));
    EXPECT_EQ(column("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'FTIWORDID'"), QVariantList({2 * PerWriter + 1}));
}

TEST_P(FtiWriteTest, AWordStoredByAnotherWriterMeanwhileKeepsItsNumber)
{
    createIdentNo();
    db().execute("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('FTIWORDID', 10)");
    // Another writer stores the word between the look-up and the insert: the
    // counter update is the moment in between.
    if (isStandard())
        db().execute("CREATE TEMP TRIGGER OTHERWRITER AFTER UPDATE ON IDENTNO "
                     "BEGIN INSERT INTO FTIWORD (WORD, WORDID) VALUES ('rennen', 77); END");
    else
        db().execute(QStringLiteral("CREATE TRIGGER OTHERWRITER FOR IDENTNO AFTER UPDATE AS "
                                    "BEGIN INSERT INTO FTIWORD (WORD, WORDID) VALUES ('rennen', 77); END"),
                     {}, false);
    post(4, {"rennen"});

    EXPECT_EQ(FtiErrorCount, 1) << "the failed word insert is logged";
    EXPECT_EQ(pairs(), QStringList({"rennen:4"}));
    EXPECT_EQ(column("SELECT WORDID FROM FTIWID"), QVariantList({77}));
}

// The writer of many documents looks its unknown words up together and
// stores the new ones together. A word another writer stored between the
// look-up and the insert keeps that writer's number, and the other words of
// the batch are stored all the same.
TEST_P(FtiWriteTest, ABatchOfNewWordsKeepsTheNumberOfAWordStoredMeanwhile)
{
    createIdentNo();
    db().execute("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('FTIWORDID', 10)");
    db().execute("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('alt', 5)");
    TFtiWordWriter writer(db(), true);
    QStringList words{QStringLiteral("alt")};
    for (int i = 0; i < 20; ++i)
        words << QStringLiteral("neu") + QChar(u'a' + i);
    QHash<QString, int> ids;
    writer.KnownWordIds(words, ids, 7);
    EXPECT_EQ(ids.value("alt"), 5);
    EXPECT_EQ(ids.value("neuc"), 0);
    db().execute("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('neuc', 77)");   // the other writer

    db().StartTransaction();
    writer.NewWordIds(ids, 7);
    for (const QString &w : std::as_const(words))
        writer.StorePair(w, ids.value(w), 7);
    writer.Flush();
    db().Commit();
    writer.Committed();

    EXPECT_EQ(ids.value("neuc"), 77);
    EXPECT_EQ(FtiErrorCount, 1) << "the failed insert of the word is logged";
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWORD"), QVariantList({21}));
    EXPECT_EQ(column("SELECT COUNT(DISTINCT WORDID) FROM FTIWORD"), QVariantList({21}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWID WHERE DOCID = 7"), QVariantList({21}));
    EXPECT_EQ(wordId("neuc"), 77);
    EXPECT_EQ(wordId("alt"), 5);
    EXPECT_EQ(column("SELECT MIN(WORDID) FROM FTIWORD WHERE WORD <> 'alt' AND WORD <> 'neuc'"), QVariantList({10}));
}

// The update thread stages a batch before its transaction (embedded engine)
// and copies it into the index tables in it. A word another writer stored
// after the staging keeps that writer's number, also in the pairs; a pair the
// index holds already is logged, and the rest of the batch is written.
TEST_P(FtiWriteTest, ABatchKeepsWordsStoredMeanwhileAndLogsAPairStoredTwice)
{
    createIdentNo();
    db().execute("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('FTIWORDID', 10)");
    db().execute("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('alt', 5)");
    db().execute("INSERT INTO FTIWID (WORDID, DOCID) VALUES (5, 8)");
    TFtiWordWriter writer(db(), true);
    // As the update thread writes a batch: words looked up and numbers drawn
    // before the transaction, new words and pairs in it.
    const auto writeBatch = [&](const QStringList &words, int docId, const QList<std::pair<int, int>> &knownPairs,
                                const std::function<void()> &beforeTransaction, bool commit) {
        QHash<QString, int> ids;
        writer.KnownWordIds(words, ids, docId);
        int fresh = 0;
        for (const int id : std::as_const(ids))
            fresh += id == 0;
        ASSERT_TRUE(writer.ReserveIds(fresh));
        if (beforeTransaction)
            beforeTransaction();
        db().StartTransaction();
        writer.NewWordIds(ids, docId);
        for (const QString &w : words)
            if (const int id = ids.value(w); id > 0)
                writer.StorePair(w, id, docId);
        for (const auto &[wordId, doc] : knownPairs)
            writer.StorePair(QString(), wordId, doc);
        writer.Flush();
        if (commit) {
            db().Commit();
            writer.Committed();
        } else {
            db().Rollback();
            writer.RolledBack();
        }
    };
    QStringList words{QStringLiteral("alt")};
    for (int i = 0; i < 20; ++i)
        words << QStringLiteral("neu") + QChar(u'a' + i);
    // Another writer stores one of the new words first; a pair is stored already.
    writeBatch(words, 7, {{5, 8}}, [&] { db().execute("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('neuc', 77)"); }, true);

    EXPECT_EQ(FtiErrorCount, 2) << "the failed insert of the word and the pair stored twice are logged";
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWORD"), QVariantList({21}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWID WHERE DOCID = 7"), QVariantList({21}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWID WHERE DOCID = 7 AND WORDID = 77"), QVariantList({1}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWID WHERE DOCID = 8"), QVariantList({1}));
    EXPECT_EQ(writer.KnownWordId("neuc", 0), 77) << "the number given up is not remembered";
    EXPECT_EQ(writer.KnownWordId("neua", 0), wordId("neua"));

    // A rolled-back batch leaves nothing behind; the next one is written whole.
    writeBatch({QStringLiteral("spaet")}, 9, {{5, 9}}, {}, false);
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWID WHERE DOCID = 9"), QVariantList({0}));
    EXPECT_EQ(wordId("spaet"), 0);
    writeBatch({QStringLiteral("spaet")}, 9, {{5, 9}}, {}, true);
    EXPECT_EQ(pairs().filter(QStringLiteral(":9")), QStringList({"alt:9", "spaet:9"}));
}

// A build over emptied tables keeps its pairs and new words (on the embedded
// engine) and writes them at its end, in key order, a few pairs per
// transaction. What it writes is what a writer writing at once would: a
// rolled-back transaction leaves nothing, a deleted document's pairs are not
// written, and a word another writer stored meanwhile keeps that writer's
// number for the pairs too.
TEST_P(FtiWriteTest, ABuildKeepingItsPairsWritesWhatItWasGiven)
{
    createIdentNo();
    db().execute("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('FTIWORDID', 10)");
    TFtiWordWriter writer(db(), true);
    writer.DeferPairs();
    writer.AssumeFreshWordTable();
    const auto document = [&](int docId, const QStringList &words, bool commit) {
        TTransactionScope transaction(db());
        writer.PostWords(words, docId);
        writer.Flush();
        if (!commit) {
            transaction.Rollback();
            writer.RolledBack();
            return;
        }
        transaction.Commit();
        writer.Committed();
    };
    document(1, {"haus", "garten"}, true);
    if (isStandard()) {
        EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWID"), QVariantList({0})) << "kept until the end";
        EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWORD"), QVariantList({0})) << "kept until the end";
    }
    document(2, {"haus", "keller"}, false);
    db().execute("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('dach', 77)");   // another writer
    document(3, {"dach", "haus"}, true);
    document(4, {"garten", "wand"}, true);
    // Document 4 is deleted as the data module deletes one during a build.
    db().execute("DELETE FROM FTIWID WHERE DOCID = 4");
    writer.ForgetDocument(4);

    writeKeptPairs(writer, 2, 9);
    EXPECT_EQ(pairs(), QStringList({"dach:3", "garten:1", "haus:1", "haus:3"}));
    EXPECT_EQ(wordId("dach"), 77);
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWORD WHERE WORD = 'keller'"), QVariantList({0}));
    EXPECT_EQ(column("SELECT COUNT(DISTINCT WORDID) FROM FTIWORD"), column("SELECT COUNT(*) FROM FTIWORD"));
    EXPECT_EQ(FtiErrorCount, 0);
    // The numbers the writer stored count for the next writer of the process.
    TFtiWordWriter next(db());
    EXPECT_EQ(next.KnownWordId("haus", 0), wordId("haus"));
}

// Words that JSON must escape or that lie beyond ASCII (a side file's words
// are taken as they stand) are stored, and found again by a later writer,
// under their own spelling: many to a statement, as a bulk writer writes.
TEST_P(FtiWriteTest, WordsOfAnySpellingAreStoredAndFoundManyAtOnce)
{
    if (!isStandard())
        GTEST_SKIP() << "a server's writer takes the words one to a statement";
    createIdentNo();
    const QStringList words{QStringLiteral("a\"b"),          QStringLiteral("c\\d"),
                            QStringLiteral("mueller"),        QString::fromUtf8("m\xc3\xbcller"),
                            QString::fromUtf16(u"\u0161koda"), QStringLiteral("tab\tword"),
                            QStringLiteral("zeile\nzwei"),    QStringLiteral("plain"),
                            QStringLiteral("plainer")};
    {
        TFtiWordWriter writer(db(), true);
        TTransactionScope transaction(db());
        writer.PostWords(words, 1);
        writer.Flush();
        transaction.Commit();
        writer.Committed();
    }
    EXPECT_EQ(FtiErrorCount, 0);
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWID WHERE DOCID = 1"), QVariantList({int(words.size())}));
    ForgetFtiWords(db());   // the next writer asks the table
    TFtiWordWriter next(db(), true);
    QHash<QString, int> ids;
    next.KnownWordIds(words, ids, 2);
    for (const QString &word : words) {
        SCOPED_TRACE(word.toStdString());
        EXPECT_GT(ids.value(word), 0);
        EXPECT_EQ(ids.value(word), wordId(word));
    }
    EXPECT_NE(ids.value(QStringLiteral("mueller")), ids.value(QString::fromUtf8("m\xc3\xbcller")));
}

// A build handed the words of its documents as they are found: the texts of
// one document may repeat words, each pair is stored once; the new words of
// a document are numbered in the order of their spelling, as a word list's
// are; words known before the build (or numbered by an earlier document)
// keep their numbers; a rolled-back document leaves nothing.
TEST_P(FtiWriteTest, ABuildTakingWordsAsTheyAreFoundStoresEachPairOnce)
{
    createIdentNo();
    db().execute("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('dach', 77)");
    TFtiWordWriter writer(db(), true);
    writer.DeferPairs();
    const auto document = [&](int docId, const QStringList &texts, bool commit) {
        TTransactionScope transaction(db());
        TFtiWordSink &sink = writer.BeginDocument(docId);
        for (const QString &text : texts)
            ExtractWords(text, sink);
        writer.EndDocument();
        writer.Flush();
        if (!commit) {
            transaction.Rollback();
            writer.RolledBack();
            return;
        }
        transaction.Commit();
        writer.Committed();
    };
    SetWordChars(true);
    document(1, {"Haus und Garten", "garten HAUS Äpfel"}, true);
    document(2, {"Keller Wand", "wand"}, false);
    document(3, {"Haus Keller Dach", "Dach, Keller und Haus"}, true);
    writeKeptPairs(writer, TFtiWordWriter::MaxDeferredPairs);
    EXPECT_EQ(pairs(), QStringList({"aepfel:1", "dach:3", "garten:1", "haus:1", "haus:3", "keller:3"}));
    EXPECT_EQ(wordId("dach"), 77);
    EXPECT_EQ(wordId("garten"), wordId("aepfel") + 1);
    EXPECT_EQ(wordId("haus"), wordId("garten") + 1);
    EXPECT_GT(wordId("keller"), wordId("haus"));
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWORD WHERE WORD = 'wand'"), QVariantList({0}));
    EXPECT_EQ(FtiErrorCount, 0);
}

// A build of more documents than its marks count: a word met in the second
// document and not again until the marks have started over (the same mark
// comes round again) still gets the pair of the later document.
TEST_P(FtiWriteTest, ABuildOfMoreDocumentsThanMarksLosesNoPair)
{
    if (!isStandard())
        GTEST_SKIP() << "a server's writer writes its pairs at once";
    const std::unique_ptr<TFtiWordWriter> built = freshBuildWriter();
    TFtiWordWriter &writer = *built;
    SetWordChars(true);
    constexpr int Documents = 65536 + 2;
    {
        TTransactionScope transaction(db());
        for (int docId = 1; docId <= Documents; ++docId) {
            TFtiWordSink &sink = writer.BeginDocument(docId);
            ExtractWords(docId <= 2 || docId == 65535 + 2 ? QStringLiteral("Haus Wand") : QStringLiteral("Haus"), sink);
            writer.EndDocument();
        }
        transaction.Commit();
        writer.Committed();
    }
    writeKeptPairs(writer, TFtiWordWriter::MaxDeferredPairs);
    EXPECT_EQ(column("SELECT COUNT(*) FROM FTIWID WHERE WORDID = (SELECT WORDID FROM FTIWORD WHERE WORD = 'haus')"),
              QVariantList({Documents}));
    EXPECT_EQ(column("SELECT DOCID FROM FTIWID WHERE WORDID = (SELECT WORDID FROM FTIWORD WHERE WORD = 'wand') ORDER BY DOCID"),
              QVariantList({1, 2, 65535 + 2}));
    EXPECT_EQ(FtiErrorCount, 0);
}

// Runs of many thousand pairs (as a build's transactions gather them), with
// document numbers far apart, out of order from run to run and near the
// largest number, and a large run rolled back: every pair of the committed
// runs is written once, and nothing of the rolled-back one.
TEST_P(FtiWriteTest, ABuildWritesEveryPairOfItsLargeRunsOnce)
{
    if (!isStandard())
        GTEST_SKIP() << "a server's writer writes its pairs at once";
    const std::unique_ptr<TFtiWordWriter> built = freshBuildWriter();
    TFtiWordWriter &writer = *built;
    QStringList words;
    for (int w = 0; w < 300; ++w)
        words << QStringLiteral("wort%1").arg(w, 3, 10, QLatin1Char('0'));
    // The words of a document: about two thirds of them, another share each.
    const auto wordsOf = [&words](int docId) {
        QStringList some;
        for (int w = 0; w < words.size(); ++w)
            if ((qint64(docId) * 31 + w) % 3 != 0)
                some << words.at(w);
        return some;
    };
    const struct
    {
        int firstDoc, docs, step;
        bool commit;
    } runs[] = {
        {1000, 40, 1, true},
        {5000, 40, 7, false},
        {2147483647 - 39 * 3, 40, 3, true},
        {1, 40, 11, true},
        {600000, 1, 1, true},   // a short run: sorted the other way
    };
    QSet<QString> expected;
    for (const auto &run : runs) {
        TTransactionScope transaction(db());
        for (int i = 0; i < run.docs; ++i) {
            const int docId = run.firstDoc + i * run.step;
            const QStringList some = wordsOf(docId);
            writer.PostWords(some, docId);
            if (run.commit)
                for (const QString &word : some)
                    expected.insert(word + u':' + QString::number(docId));
        }
        writer.Flush();
        if (run.commit) {
            transaction.Commit();
            writer.Committed();
        } else {
            transaction.Rollback();
            writer.RolledBack();
        }
    }
    ASSERT_GT(expected.size(), 3 * 4096) << "the runs are long";
    writeKeptPairs(writer, 5000, 19);
    const QStringList written = pairs();
    EXPECT_EQ(written.size(), expected.size()) << "no pair twice";
    EXPECT_EQ(QSet<QString>(written.cbegin(), written.cend()), expected);
    EXPECT_EQ(FtiErrorCount, 0);
}

TEST_P(FtiWriteTest, TheIndexerTableIsCreatedWithTheFirstJob)
{
    EXPECT_TRUE(db().TableExists("FTIWORD"));
    EXPECT_TRUE(db().TableExists("FTIWID"));
    ASSERT_TRUE(db().TableExists("INDEXER"));
    db().DeleteTable("INDEXER");

    QueueIndexerRequest(*query, 5);
    QueueIndexerRequest(*query, 6);

    EXPECT_EQ(column("SELECT DOCID FROM INDEXER ORDER BY DOCID"), QVariantList({5, 6}));
    EXPECT_EQ(column("SELECT DISTINCT OPERATION FROM INDEXER"), QVariantList({1}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM INDEXER WHERE POSTDATE IS NULL"), QVariantList({0}));
    EXPECT_EQ(errorLog().count("Volltextindex-Tabelle INDEXER nicht vorhanden, wird erstellt..."), 1);
    EXPECT_EQ(FtiErrorCount, 0);
}

// The embedded tables get no NOT NULL; every other driver does.
TEST_P(FtiWriteTest, OnlyTheStandardDriverLeavesTheColumnsNullable)
{
    const int code = firstCode([&] { db().execute("INSERT INTO INDEXER (DOCID, OPERATION) VALUES (NULL, 1)"); });
    EXPECT_EQ(code == 0, isStandard()) << code;
}

// New word and pair tables of the embedded engine have no row ids; tables
// made before (with row ids) are written and searched alike.
TEST_P(FtiWriteTest, TablesOfEitherFormAreWrittenAndSearchedAlike)
{
    createIdentNo();
    const TFtiCfgRec savedCfg = FtiCfg;
    FtiCfg = TFtiCfgRec();
    SetWordChars(FtiCfg.IgnoreDigits);
    const auto restore = qScopeGuard([&] { FtiCfg = savedCfg; });
    query.reset();
    QStringList conditions;
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "tables with row ids" : "new tables");
        if (before) {
            if (!isStandard())
                break;   // a server's tables have one form
            ForgetFtiWords(db());
            db().execute("DROP TABLE FTIWORD");
            db().execute("DROP TABLE FTIWID");
            db().execute("CREATE TABLE FTIWORD (WORD CHAR(30), WORDID INTEGER, PRIMARY KEY (WORD))");
            db().execute("CREATE TABLE FTIWID (WORDID INTEGER, DOCID INTEGER, PRIMARY KEY (WORDID,DOCID))");
        }
        if (isStandard()) {
            for (const char *table : {"FTIWORD", "FTIWID"})
                EXPECT_EQ(firstCode([&] { db().execute(QStringLiteral("SELECT rowid FROM ") + QLatin1String(table)).finish(); })
                              == 0,
                          before)
                    << table;
        }
        {
            TFtiWordWriter writer(db(), true);
            TTransactionScope transaction(db());
            writer.PostWords({"haus", "garten", "hausbau"}, 1);
            writer.PostWords({"garten", "planung"}, 2);
            writer.PostWords({"hausboot", "planung", "garten"}, 3);
            writer.Flush();
            transaction.Commit();
            writer.Committed();
        }
        EXPECT_EQ(pairs(), QStringList({"garten:1", "garten:2", "garten:3", "haus:1", "hausbau:1", "hausboot:3",
                                        "planung:2", "planung:3"}));
        for (const bool like : {false, true}) {
            FtiCfg.SearchLike = like;
            for (const char *mode : {"OR", "AND"})
                for (const char *text : {"haus", "garten planung", "haus planung", "hausb garten", "nichts"})
                    conditions << QStringLiteral("%1 %2 %3: ").arg(like).arg(QLatin1String(mode), QLatin1String(text))
                                      + BuildFullTextCondition(db(), QLatin1String(text), QLatin1String(mode));
        }
    }
    const QStringList expected{
        "0 OR haus: DOCID=1",                 "0 OR garten planung: DOCID IN (1,2,3)",
        "0 OR haus planung: DOCID IN (1,2,3)", "0 OR hausb garten: DOCID IN (1,2,3)",
        "0 OR nichts: DOCID=0",               "0 AND haus: DOCID=1",
        "0 AND garten planung: DOCID IN (2,3)", "0 AND haus planung: DOCID=0",
        "0 AND hausb garten: DOCID=0",         "0 AND nichts: DOCID=0",
        "1 OR haus: DOCID IN (1,3)",           "1 OR garten planung: DOCID IN (1,2,3)",
        "1 OR haus planung: DOCID IN (1,2,3)", "1 OR hausb garten: DOCID IN (1,2,3)",
        "1 OR nichts: DOCID=0",               "1 AND haus: DOCID IN (1,3)",
        "1 AND garten planung: DOCID IN (2,3)", "1 AND haus planung: DOCID=3",
        "1 AND hausb garten: DOCID IN (1,3)",  "1 AND nichts: DOCID=0",
    };
    EXPECT_EQ(conditions.mid(0, expected.size()), expected);
    if (isStandard()) {
        EXPECT_EQ(conditions.mid(expected.size()), expected);
    }
}

QV_DB_TEST_ON_ALL_DRIVERS(FtiWriteTest);

} // namespace
