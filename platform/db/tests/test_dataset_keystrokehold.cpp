// The keys of a control's incremental search (loKeystroke): on SQLite the
// first key's search leaves its read transaction open, and the next keys'
// searches read in it without taking the file's lock again. It must never be
// in anyone's way: a statement of this program ends it first (so its writes
// are committed at once), a connection of this program that waits for the
// lock ends it, the event loop ends it soon after the last key, and another
// program's commit waits no longer than that.
#include "namestable.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/query.h"
#include "platform/db/statementlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdio>
#include <functional>

namespace {

class DataSetKeystrokeHold : public NamesTableTest
{
protected:
    // How many read transactions the statements logged began and ended.
    static int count(const TStatementLog &log, const char *statement)
    {
        int n = 0;
        for (const QString &sql : log.statements())
            n += sql == QLatin1String(statement);
        return n;
    }

    // Another program (a real second process on the table files) opens the
    // database; once it is ready, keyAfterReady runs, and then the other
    // program inserts a row while this one waits with the event loop running.
    // How long the other program's insert took (ms), -1 when it failed.
    qint64 otherProgramInserts(int id, const QString &name, const std::function<void()> &keyAfterReady)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_KEYSTROKEHOLD_CHILD"), QStringList{folder(), QString::number(id), name}.join(u'|'));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DataSetKeystrokeHoldChild.InsertsForTheParent")});
        QByteArray output;
        QElapsedTimer limit;
        limit.start();
        const auto waitFor = [&](const char *text) {
            while (!output.contains(text) && child.state() != QProcess::NotRunning && limit.elapsed() < 60000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                child.waitForReadyRead(5);
                output += child.readAll();
            }
        };
        waitFor("ready\n");
        keyAfterReady();
        child.write("go\n");
        waitFor("[  PASSED  ]");
        child.waitForFinished(60000);
        output += child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        const qsizetype at = output.indexOf("insert took ");
        if (!output.contains("[  PASSED  ] 1 test") || at < 0) {
            ADD_FAILURE() << output.toStdString();
            return -1;
        }
        return output.mid(at + 12, output.indexOf(" ms", at) - at - 12).toLongLong();
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(DataSetKeystrokeHold);

} // namespace

// The child of the test below; skipped when the test program runs by itself.
TEST(DataSetKeystrokeHoldChild, InsertsForTheParent)
{
    const QStringList args = qEnvironmentVariable("QV_KEYSTROKEHOLD_CHILD").split(u'|');
    if (args.size() != 3)
        GTEST_SKIP() << "runs as the second program of the keystroke hold tests";
    auto other = makeTestDatabase(TTestDriver::Standard, args[0]);
    other->Open();
    std::printf("ready\n");
    std::fflush(stdout);
    QFile in;
    ASSERT_TRUE(in.open(stdin, QIODevice::ReadOnly));
    in.readLine();
    QElapsedTimer took;
    took.start();
    other->execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (%1, '%2')").arg(args[1], args[2]));
    std::printf("insert took %lld ms\n", static_cast<long long>(took.elapsed()));
    std::fflush(stdout);
    other->Close();
}

TEST_P(DataSetKeystrokeHold, TheKeysOfABurstTakeTheLockOnce)
{
    auto q = openNames();
    TStatementLog log(&db());
    // "z" and "m" are not among the first candidates of the others: each
    // key seeks, all in one read transaction.
    const std::pair<const char *, const char *> keys[] = {
        {"m", "Mühle"}, {"z", "Zorn"}, {"münsterx", ""}, {"mül", "Müller"}, {"a", "Abel"}};
    for (const auto &[text, found] : keys)
        EXPECT_EQ(keystroke(*q, utf8Text(text)), utf8Text(found)) << text;
    if (!isStandard())
        return;
    EXPECT_EQ(count(log, "BEGIN"), 1) << log.statements().join(u'\n').toStdString();
    EXPECT_EQ(count(log, "COMMIT"), 0);
    // The event loop ends it once the keys stop.
    QElapsedTimer waited;
    waited.start();
    while (count(log, "COMMIT") == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(count(log, "COMMIT"), 1);
    EXPECT_LT(waited.elapsed(), 1000);
}

TEST_P(DataSetKeystrokeHold, TheProgramsOwnStatementsRunOutsideIt)
{
    // Each step right after a key, the event loop never running: the write
    // must be committed at once (another connection sees it), and the
    // transaction of the program must begin.
    struct Case
    {
        const char *what;
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"a write on the search's connection",
         [this] { db().execute(utf8Text("INSERT INTO NAMES (ID, NAME) VALUES (6, 'Müab')")); }},
        {"a transaction of the program",
         [this] {
             db().StartTransaction();
             db().execute(utf8Text("INSERT INTO NAMES (ID, NAME) VALUES (6, 'Müab')"));
             db().Commit();
         }},
        {"a write of another connection of the program",
         [this] {
             auto other = secondConnection();
             other->Open();
             QElapsedTimer took;
             took.start();
             other->execute(utf8Text("INSERT INTO NAMES (ID, NAME) VALUES (6, 'Müab')"));
             // Not the whole wait for a lock: the transaction held was ended.
             EXPECT_LT(took.elapsed(), 1000);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto q = openNames();
        EXPECT_EQ(keystroke(*q, utf8Text("mü")), utf8Text("Mühle"));
        EXPECT_EQ(keystroke(*q, utf8Text("müa")), QString());
        ASSERT_NO_THROW(c.write());
        auto reader = secondConnection();
        reader->Open();
        TSqlResult r = reader->execute(QStringLiteral("SELECT NAME FROM NAMES WHERE ID = 6"));
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.value(0).toString().trimmed(), utf8Text("Müab"));
        r.finish();
        reader->Close();
        EXPECT_EQ(keystroke(*q, utf8Text("müa")), utf8Text("Müab"));
        q->Close();
        db().execute(QStringLiteral("DELETE FROM NAMES WHERE ID = 6"));
    }
}

TEST_P(DataSetKeystrokeHold, AnotherProgramsCommitWaitsNoLongerThanTheKeys)
{
    if (!isStandard())
        GTEST_SKIP() << "another program on the same database: the SQLite table files";
    auto q = openNames();
    EXPECT_EQ(keystroke(*q, utf8Text("mü")), utf8Text("Mühle"));
    EXPECT_EQ(keystroke(*q, utf8Text("müa")), QString());
    // A key while the other program gets ready, then the keys stop: the
    // other program's commit waits for the transaction held only until the
    // event loop ends it, not for the whole wait for a lock.
    // (Not a longer text of "mü": its candidates are all kept, no seek.)
    const qint64 took =
        otherProgramInserts(7, utf8Text("Müab"), [&] { EXPECT_EQ(keystroke(*q, utf8Text("z")), utf8Text("Zorn")); });
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 1000);
    QThread::msleep(TRowCursor::TrustedStampMs + 20);
    EXPECT_EQ(keystroke(*q, utf8Text("müa")), utf8Text("Müab"));
}

TEST_P(DataSetKeystrokeHold, TheDatabaseClosesAfterTheSearchWasReadiedOrUsed)
{
    if (!isStandard())
        GTEST_SKIP() << "the SQLite table files";
    // What the search keeps on the connection between bursts (readied while
    // nobody types, or left by the keys) must not keep it open.
    using Burst = std::function<void(TQuery &)>;
    const auto key = [](const char *text) {
        return Burst([text](TQuery &q) { EXPECT_FALSE(keystroke(q, utf8Text(text)).isEmpty()) << text; });
    };
    struct Case
    {
        const char *what;
        bool readied;
        std::vector<Burst> bursts;   // each one read transaction, ended by the event loop
    };
    // (A readied table's leading letters are answered from what the readying
    // kept, without a transaction: the keys read where nothing was readied.)
    const std::vector<Case> cases = {
        {"readied only", true, {}},
        {"after two bursts of keys", false, {key("mü"), key("z")}},
        {"readied, and the next key after a key",
         true,
         {[](TQuery &q) { q.PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text("m"), 1000); }}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db().Open();
        auto q = openNames();
        if (c.readied)
            q->PrepareKeystrokeSearch(QStringLiteral("NAME"), 1000);
        TStatementLog log(&db());
        for (const Burst &burst : c.bursts) {
            burst(*q);
            const int commits = count(log, "COMMIT");
            QElapsedTimer waited;
            waited.start();
            while (count(log, "COMMIT") == commits && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_EQ(count(log, "COMMIT"), commits + 1);
        }
        EXPECT_EQ(count(log, "BEGIN"), int(c.bursts.size()));
        q->Close();
        db().Close();
        // No file of the database stays open in this process.
        const QString dir = QFileInfo(folder()).canonicalFilePath();
        QStringList open;
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd"))
                                       .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (const QString target = fd.symLinkTarget(); target.startsWith(dir + u'/'))
                open << target;
        EXPECT_TRUE(open.isEmpty()) << open.join(u' ').toStdString();
    }
}
