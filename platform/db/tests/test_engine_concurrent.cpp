// Several programs writing one folder of table files at once: DOCUMENT.DB (the
// main file, with the documents and their protocol lines) and FTIWID.DB
// (attached, the word pairs). Each program posts and deletes documents on its
// main thread and writes their word pairs on a second thread through
// connections of its own, opened for every batch as the program's update
// thread does. After every round the engine's check must find nothing, and
// every row must be where the programs put it: no word pair of a deleted
// document, one protocol line per document, the words of every document.
//
// The programs are this test program again (EngineConcurrentChild). A round
// lasts a few seconds; QV_ENGINE_CONCURRENT_SECONDS makes it longer.
#include "dbfixture.h"
#include "platform/db/session.h"
#include "platform/db/transaction.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>

namespace {

const char *const ConcurrentChildVariable = "QV_ENGINE_CONCURRENT_CHILD";
constexpr int WordsPerDocument = 8;

QList<qint64> ints(TDatabase &db, const QString &sql)
{
    QList<qint64> values;
    TSqlResult r = db.execute(sql);
    while (r.next())
        values << r.value(0).toInt64();
    return values;
}

// An error; of the engine with every entry, its own text included.
std::string describe(const std::exception &error)
{
    const auto *e = dynamic_cast<const EDBEngineError *>(&error);
    if (!e)
        return error.what();
    QString text;
    for (int i = 0; i < e->ErrorCount(); ++i)
        text += QStringLiteral("%1: %2\n").arg(e->Errors(i).ErrorCode).arg(e->Errors(i).Message);
    return text.toStdString();
}

// Runs one write of a program, again while another connection holds the
// lock longer than the engine waits; counts those waits. Any other error
// ends the program.
void writeRetrying(const std::function<void()> &write, std::atomic<int> &lockErrors)
{
    for (int attempt = 1;; ++attempt) {
        try {
            write();
            return;
        } catch (const EDBEngineError &e) {
            if (e.firstCode() != DBIERR_LOCKED || attempt >= 20)
                throw;
            ++lockErrors;
        }
        QThread::msleep(5);
    }
}

struct RoundResult
{
    qint64 posted = 0, deleted = 0, lockErrors = 0;
    QString failures;
};

RoundResult runPrograms(const QString &folder, int count, int milliseconds)
{
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < count; ++i) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ConcurrentChildVariable),
                   QStringList{folder, QString::number(count * 10 + i), QString::number(milliseconds)}.join(u'|'));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EngineConcurrentChild.*")});
        children.push_back(std::move(child));
    }
    RoundResult result;
    for (auto &child : children) {
        const bool finished = child->waitForFinished(milliseconds + 120000);
        const QByteArray output = child->readAll();
        if (!finished || child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0)
            result.failures += QString::fromUtf8(output.right(2000)) + u'\n';
        for (const QByteArray &line : output.split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 4 && parts[0] == "RESULT") {
                result.posted += parts[1].toLongLong();
                result.deleted += parts[2].toLongLong();
                result.lockErrors += parts[3].toLongLong();
            }
        }
    }
    return result;
}

} // namespace

TEST(EngineConcurrent, ProgramsWritingTogetherKeepTheTableFilesSound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    {
        auto db = makeTestDatabase(TTestDriver::Standard, folder);
        db->Open();
        db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME CHAR(60), PRIMARY KEY (DOCID))");
        db->execute("CREATE TABLE DOCPRTCL (DOCID INTEGER, PROTOCOL CHAR(60))");
        db->execute("CREATE TABLE FTIWID (WORDID INTEGER, DOCID INTEGER, PRIMARY KEY (WORDID, DOCID))");
    }
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QV_ENGINE_CONCURRENT_SECONDS", &ok);
    const int milliseconds = (ok && seconds > 0 ? seconds : 3) * 1000;
    qint64 expected = 0;
    for (const int count : {2, 4}) {
        SCOPED_TRACE(count);
        const RoundResult round = runPrograms(folder, count, milliseconds);
        EXPECT_TRUE(round.failures.isEmpty()) << round.failures.toStdString();
        EXPECT_GT(round.posted, 0);
        expected += round.posted - round.deleted;

        auto db = makeTestDatabase(TTestDriver::Standard, folder);
        db->Open();
        EXPECT_EQ(db->checkIntegrity(), QStringList());
        EXPECT_EQ(ints(*db, "SELECT COUNT(*) FROM DOCUMENT").value(0), expected);
        EXPECT_EQ(ints(*db, "SELECT COUNT(DISTINCT DOCID) FROM FTIWID WHERE DOCID NOT IN (SELECT DOCID FROM DOCUMENT)").value(0), 0)
            << "word pairs of deleted documents";
        EXPECT_EQ(ints(*db, "SELECT COUNT(*) FROM DOCUMENT D WHERE (SELECT COUNT(*) FROM DOCPRTCL P WHERE P.DOCID = D.DOCID) <> 1").value(0), 0)
            << "documents without their protocol line once";
        EXPECT_EQ(ints(*db, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT D WHERE (SELECT COUNT(*) FROM FTIWID W WHERE W.DOCID = D.DOCID) <> %1")
                                .arg(WordsPerDocument)).value(0), 0)
            << "documents without all their words";
        std::printf("%d programs, %d ms: %lld documents posted, %lld deleted, %lld waits longer than the engine's\n", count,
                    milliseconds, round.posted, round.deleted, round.lockErrors);
    }
}

// A program of the test above; skipped when the test program runs by itself.
// Prints "RESULT <posted> <deleted> <lock errors>" at its end.
TEST(EngineConcurrentChild, PostsDeletesAndIndexes)
{
    const QStringList job = qEnvironmentVariable(ConcurrentChildVariable).split(u'|');
    if (job.size() != 3)
        GTEST_SKIP() << "runs only as a program of EngineConcurrent";
    const QString folder = job[0];
    const qint64 firstId = job[1].toLongLong() * 10000000;
    const int milliseconds = job[2].toInt();
    std::atomic<int> lockErrors{0};
    std::atomic<bool> posting{true};
    QMutex queueMutex;
    QList<qint64> queue;   // documents whose words are still to be written

    // The update thread: a connection of its own for every batch of words.
    std::atomic<int> indexFailures{0};
    std::unique_ptr<QThread> indexer(QThread::create([&] {
        for (;;) {
            QList<qint64> batch;
            {
                QMutexLocker lock(&queueMutex);
                batch.swap(queue);
            }
            if (batch.isEmpty()) {
                if (!posting)
                    return;
                QThread::msleep(2);
                continue;
            }
            try {
                TSession session;
                auto db = makeTestDatabase(TTestDriver::Standard, folder, &session);
                db->Open();
                writeRetrying([&] {
                    TTransactionScope transaction(*db);
                    QStringList ids;
                    for (const qint64 docId : std::as_const(batch)) {
                        ids << QString::number(docId);
                        for (int w = 1; w <= WordsPerDocument; ++w)
                            db->execute("INSERT INTO FTIWID (WORDID, DOCID) VALUES (:W, :D)",
                                        {{QStringLiteral("W"), w}, {QStringLiteral("D"), docId}});
                    }
                    // The pairs of a document deleted meanwhile go again.
                    db->execute(QStringLiteral("DELETE FROM FTIWID WHERE DOCID IN (%1) AND DOCID NOT IN "
                                               "(SELECT DOCID FROM DOCUMENT WHERE DOCID IN (%1))").arg(ids.join(u',')));
                    transaction.Commit();
                }, lockErrors);
            } catch (const std::exception &e) {
                std::printf("index: %s\n", describe(e).c_str());
                ++indexFailures;
                return;
            }
        }
    }));
    indexer->start();

    auto db = makeTestDatabase(TTestDriver::Standard, folder);
    db->Open();
    QRandomGenerator random(quint32(firstId / 1000));
    QList<qint64> own;
    qint64 posted = 0, deleted = 0;
    QElapsedTimer clock;
    clock.start();
    try {
        while (clock.elapsed() < milliseconds && indexFailures == 0) {
            if (own.size() < 3 || random.bounded(4) != 0) {
                const qint64 docId = firstId + posted + 1;
                writeRetrying([&] {
                    TTransactionScope transaction(*db);
                    db->execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (:D, :N)",
                                {{QStringLiteral("D"), docId}, {QStringLiteral("N"), QStringLiteral("Angebot %1").arg(docId)}});
                    db->execute("INSERT INTO DOCPRTCL (DOCID, PROTOCOL) VALUES (:D, 'Dokument erstellt')",
                                {{QStringLiteral("D"), docId}});
                    transaction.Commit();
                }, lockErrors);
                ++posted;
                own << docId;
                QMutexLocker lock(&queueMutex);
                queue << docId;
            } else {
                const qint64 docId = own.takeAt(random.bounded(int(own.size())));
                writeRetrying([&] {
                    TTransactionScope transaction(*db);
                    for (const char *table : {"FTIWID", "DOCPRTCL", "DOCUMENT"})
                        db->execute(QStringLiteral("DELETE FROM %1 WHERE DOCID = :D").arg(QString::fromLatin1(table)),
                                    {{QStringLiteral("D"), docId}});
                    transaction.Commit();
                }, lockErrors);
                ++deleted;
            }
        }
    } catch (const std::exception &e) {
        ADD_FAILURE() << describe(e);
    }
    posting = false;
    indexer->wait();
    EXPECT_EQ(indexFailures, 0);
    std::printf("RESULT %lld %lld %d\n", posted, deleted, int(lockErrors));
}
