// A program killed in the middle of a commit that spans several table files:
// the files are all changed or none is. The child is this test program again,
// preloaded with the kill-point library, which kills it with SIGKILL at the
// exact removal of a journal (the commit points of SQLite).
#include "dbfixture.h"
#include "platform/db/transaction.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const char *const KilledChildVariable = "QV_ENGINE_KILL_CHILD";

int count(TDatabase &db, const QString &sql)
{
    TSqlResult r = db.execute(sql);
    return r.next() ? r.value(0).toInt() : -1;
}

} // namespace

// One document with its word pairs is deleted in one transaction that writes
// DOCUMENT.DB and FTIWID.DB; the program dies at each commit point in turn.
TEST(EngineKilled, ACommitOverSeveralFilesIsAllOrNothing)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    struct Case
    {
        const char *killAt;   // QV_KILL_AT of the child
        bool mustDie;         // the point is reached by every commit of this kind
    };
    const Case cases[] = {
        {"unlink:FTIWID.DB-journal", true},    // after the super-journal went: committed
        {"unlink:DOCUMENT.DB-journal", true},  // the main file's journal, also after
        {"unlink:DOCUMENT.DB-mj", true},       // the super-journal itself: the commit point
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.killAt);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        {
            auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
            db->Open();
            db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME CHAR(40), PRIMARY KEY (DOCID))");
            db->execute("CREATE TABLE FTIWID (WORDID INTEGER, DOCID INTEGER, PRIMARY KEY (WORDID, DOCID))");
            db->execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (1, 'Brief')");
            for (int w = 1; w <= 50; ++w)
                db->execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (%1, 1)").arg(w));
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(KilledChildVariable), dir.path());
        env.insert(QStringLiteral("QV_KILL_AT"), QString::fromLatin1(c.killAt));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EngineKilledChild.*")});
        ASSERT_TRUE(child.waitForFinished(60000));
        if (c.mustDie) {
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
        }

        auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
        db->Open();
        EXPECT_EQ(db->checkIntegrity(), QStringList());
        const int documents = count(*db, "SELECT COUNT(*) FROM DOCUMENT WHERE DOCID = 1");
        const int pairs = count(*db, "SELECT COUNT(*) FROM FTIWID WHERE DOCID = 1");
        EXPECT_TRUE((documents == 1 && pairs == 50) || (documents == 0 && pairs == 0))
            << "document rows " << documents << ", word pairs " << pairs;
    }
#endif
}

// A program killed while it rolls back the journals of an earlier killed
// commit, at the removal of the super-journal they named: no journal names it
// any more. The next opening of the folder removes it, and a super-journal
// some journal still names is left alone (SQLite rolls those back itself).
TEST(EngineKilled, StaleSuperJournalsAreRemovedWhenTheFolderOpens)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
        db->Open();
        db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME CHAR(40), PRIMARY KEY (DOCID))");
        db->execute("CREATE TABLE FTIWID (WORDID INTEGER, DOCID INTEGER, PRIMARY KEY (WORDID, DOCID))");
        db->execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (1, 'Brief')");
        for (int w = 1; w <= 50; ++w)
            db->execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (%1, 1)").arg(w));
    }
    const auto runChild = [&](const char *test) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(KilledChildVariable), dir.path());
        env.insert(QStringLiteral("QV_KILL_AT"), QStringLiteral("unlink:DOCUMENT.DB-mj"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EngineKilledChild.") + test});
        EXPECT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << test << ": " << child.readAll().toStdString();
    };
    const auto superJournals = [&] {
        return QDir(dir.path()).entryList({QStringLiteral("*-mj*")}, QDir::Files);
    };
    runChild("DeletesTheDocumentWithItsWords");   // killed at the commit point
    ASSERT_EQ(superJournals().size(), 1);
    ASSERT_EQ(QDir(dir.path()).entryList({QStringLiteral("*-journal")}, QDir::Files).size(), 2);
    runChild("OpensTheFolder");   // killed as it removes the super-journal after the rollback
    ASSERT_EQ(superJournals().size(), 1);
    ASSERT_EQ(QDir(dir.path()).entryList({QStringLiteral("*-journal")}, QDir::Files).size(), 0);

    // A super-journal that a journal names stays: the journal's rollback needs it.
    QFile named(dir.path() + QStringLiteral("/DOCUMENT.DB-mj00000009AA"));
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.write(QFile::encodeName(dir.path() + QStringLiteral("/FTIWID.DB-journal")) + '\0');
    named.close();
    {
        QFile journal(dir.path() + QStringLiteral("/SPARE.DB-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        const QByteArray name = QFile::encodeName(named.fileName());
        quint32 sum = 0;
        for (const char c : name)
            sum += quint32(int(static_cast<signed char>(c)));
        QByteArray tail(512, '\0');
        tail += name;
        for (const quint32 v : {quint32(name.size()), sum})
            for (int shift = 24; shift >= 0; shift -= 8)
                tail += char((v >> shift) & 0xff);
        tail += QByteArray::fromHex("d9d505f920a163d7");
        journal.write(tail);
    }

    auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
    db->Open();
    EXPECT_EQ(superJournals().join(u' ').toStdString(), "DOCUMENT.DB-mj00000009AA");
    EXPECT_EQ(db->checkIntegrity(), QStringList());
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM DOCUMENT WHERE DOCID = 1"), 1);   // rolled back
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM FTIWID WHERE DOCID = 1"), 50);
#endif
}

// Compacting DOCUMENT.DB rewrites the file through its journal; the program is
// killed at each removal of that journal in turn: the file is the old one or
// the compacted one, whole, with every row.
TEST(EngineKilled, ACompactionKilledAtItsCommitLeavesTheFileWhole)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        {
            auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
            db->Open();
            db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME CHAR(40), PRIMARY KEY (DOCID))");
            db->execute("CREATE TABLE DOCVERS (DOCID INTEGER, VERSION INTEGER)");
            TTransactionScope transaction(*db);
            for (int i = 1; i <= 2000; ++i) {
                db->execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (:I, 'Dokument mit einem langen Namen')", {{"I", i}});
                db->execute("INSERT INTO DOCVERS (DOCID, VERSION) VALUES (:I, 1)", {{"I", i}});
            }
            transaction.Commit();
            db->execute("DELETE FROM DOCUMENT WHERE DOCID > 500");
        }
        const qint64 before = QFileInfo(dir.path() + "/DOCUMENT.DB").size();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(KilledChildVariable), dir.path());
        env.insert(QStringLiteral("QV_KILL_AT"), QStringLiteral("unlink:DOCUMENT.DB-journal:%1").arg(n));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EngineKilledPackChild.*")});
        ASSERT_TRUE(child.waitForFinished(60000));

        auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
        db->Open();
        EXPECT_EQ(db->checkIntegrity(), QStringList());
        EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM DOCUMENT"), 500);
        EXPECT_EQ(count(*db, "SELECT SUM(DOCID) FROM DOCUMENT"), 500 * 501 / 2);
        EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM DOCVERS"), 2000);
        if (n == 1) {
            // The first removal of the journal is the commit: killed before it, the file stays as it was.
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
            EXPECT_EQ(QFileInfo(dir.path() + "/DOCUMENT.DB").size(), before);
        }
    }
#endif
}

// The child of the test above; skipped when the test program runs by itself.
TEST(EngineKilledChild, DeletesTheDocumentWithItsWords)
{
    const QString folder = qEnvironmentVariable(KilledChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as a child of EngineKilled";
    auto db = makeTestDatabase(TTestDriver::Standard, folder);
    db->Open();
    TTransactionScope transaction(*db);
    db->execute("DELETE FROM FTIWID WHERE DOCID = 1");
    db->execute("DELETE FROM DOCUMENT WHERE DOCID = 1");
    transaction.Commit();
}

// A program that opens the folder and reads both tables.
TEST(EngineKilledChild, OpensTheFolder)
{
    const QString folder = qEnvironmentVariable(KilledChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as a child of EngineKilled";
    auto db = makeTestDatabase(TTestDriver::Standard, folder);
    db->Open();
    count(*db, "SELECT COUNT(*) FROM DOCUMENT");
    count(*db, "SELECT COUNT(*) FROM FTIWID");
}

// The child of the compaction test: compacts the file of DOCUMENT.
TEST(EngineKilledPackChild, CompactsTheDocumentFile)
{
    const QString folder = qEnvironmentVariable(KilledChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as a child of EngineKilled";
    auto db = makeTestDatabase(TTestDriver::Standard, folder);
    db->Open();
    db->PackTable("DOCUMENT");
}
