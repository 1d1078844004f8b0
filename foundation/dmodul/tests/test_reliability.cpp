// The data module under bad luck: programs that post and delete documents
// through it are killed with SIGKILL at random moments and at the exact commit
// points of the engine, and several of them post and delete on one embedded
// database at once. Afterwards the database must be sound: the engine's check
// finds nothing, every word pair belongs to a document, every document has
// its protocol line once and (after the next start) its words, the counter is
// ahead of every key, and no document file is left that neither a document
// names nor the start reported.
//
// The programs are this test program again (ReliabilityChild.PostsAndDeletes),
// for the exact points preloaded with the kill-point library. The runs are a
// few seconds each; QV_RELIABILITY_SECONDS makes the runs of the programs
// posting together longer, QV_RELIABILITY_ROUNDS gives more kills.
#include "dmodultest.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/db/tests/testservers.h"
#include "platform/db/dberrors.h"
#include "platform/db/database.h"
#include "platform/db/sqlstatement.h"
#include "platform/runtime/exception.h"

#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/sidetables.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/stringlist.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const char *const ChildVariable = "QV_RELIABILITY_CHILD";
const char *const SearcherVariable = "QV_RELIABILITY_SEARCHER";

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// The settings of a program of the test: one document type with text files,
// automatic file names after the key, the protocol and the full-text index
// through the update thread on.
void configure(const QString &folder)
{
    AdminCfg = TAdminCfgRec();
    CurrCfg = TCurrConfigRec();
    CurrCfg.CommonFilesPath = folder + QStringLiteral("common/");
    ForceDirectories(CurrCfg.CommonFilesPath);
    FtiCfg = TFtiCfgRec();
    FtiCfg.CreateMode = 1;
    SetWordChars(FtiCfg.IgnoreDigits);
    CurrCfg.FtiCreateMode = 1;
    CurrCfg.FtiUseIndexer = false;
    AdminCfg.DefaultFilePath = folder + QStringLiteral("docs/");
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:DocID}");
    AdminCfg.Protocol = true;
    CurrentUserName = QStringLiteral("Anna");
    IsAdmin = true;
    QuoteChar = u'\'';
}

// The engine of the test: the embedded default or a server of the test run
// (the programs of a test get it from their parent).
TTestDriver g_driver = TTestDriver::Standard;

std::unique_ptr<TDatabase> database(const QString &folder)
{
    if (g_driver != TTestDriver::Standard)
        return makeTestDatabase(g_driver, folder);
    auto db = std::make_unique<TDatabase>();
    db->DriverName = QStringLiteral("STANDARD");
    db->Params = {QStringLiteral("PATH=") + folder};
    return db;
}

void createDatabase(const QString &folder)
{
    auto db = database(folder);
    db->Open();
    QStringList lines;
    BuildDocumentTableSql(lines, *db, QStringLiteral("DOCUMENT"));
    db->execute(lines, {}, false);
    CreateToDoTable(*db);
    CreateDocVersTable(*db);
    CreateDocPrtclTable(*db);
    CreateDocBlobsTable(*db);
    CreateFtiTables(*db);
    CreateIdentTable(*db);
    CreateApplicationTables(*db, folder);
    db->execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT) VALUES ('Brief', 'D', 'txt')"));
}

// A program of the test: opens the module as the program does and runs.
struct Program
{
    explicit Program(const QString &folder) : like(database(folder)), module(*like)
    {
        TDModul &m = *module;
        testHost(m).OnIdRetryWait = [](int ms) { QThread::msleep(ulong(ms)); };
        m.DatabaseAppl.DriverName = like->DriverName;
        m.DatabaseAppl.Params = like->Params;
        m.DatabaseDoc.Open();
        m.SetCachedUpdatesByDriver(m.DatabaseDoc);
        m.OpenApplDB();
        m.DokSQL.Open();
        CreateFtiUpdateQueue();
    }
    ~Program() { FreeFtiUpdateQueue(); }
    // Runs events until the update thread has written everything.
    bool drain(int milliseconds = 60000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            bool empty = true;
            if (FtiUpdateQueue) {
                FtiUpdateQueue->Lock();
                empty = FtiUpdateQueue->Count() == 0;
                FtiUpdateQueue->Unlock();
            }
            if (empty && !IsFtiThreadRunning())
                return true;
            StartFtiUpdate(module->DatabaseDoc);   // work put back after an error goes on
        }
        return false;
    }
    std::unique_ptr<TDatabase> like;
    TestDModul module;
};

const QStringList Words{QStringLiteral("Angebot"), QStringLiteral("Rechnung"), QStringLiteral("Gartenhaus"),
                        QStringLiteral("Planung"), QStringLiteral("Lieferung"), QStringLiteral("Vertrag"),
                        QStringLiteral("Mahnung"), QStringLiteral("Baustelle"), QStringLiteral("Garage")};

// What a connection of this program sees of the table files of folder, for
// a search that failed: the files this process holds open there (inode, and
// "(deleted)" for one removed since), the folder's table files with their
// inodes, and per schema of the connection its file and the tables SQLite
// lists in it. Read in this order: the last part asks the connection, which
// may look at the folder again.
std::string connectionPicture(TDatabase &db, const QString &folder)
{
    std::string text = "open files:";
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (!target.startsWith(canonical) && !target.startsWith(folder))
            continue;
        struct stat st{};
        const bool known = ::stat(QFile::encodeName(fd.absoluteFilePath()).constData(), &st) == 0;
        text += QStringLiteral(" %1=%2").arg(target.mid(target.lastIndexOf(u'/') + 1)).arg(known ? qulonglong(st.st_ino) : 0).toStdString();
    }
    text += "\nfolder:";
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.DB"), QStringLiteral("*.db")}, QDir::Files)) {
        struct stat st{};
        const bool known = ::stat(QFile::encodeName(file.absoluteFilePath()).constData(), &st) == 0;
        text += QStringLiteral(" %1=%2/%3").arg(file.fileName()).arg(known ? qulonglong(st.st_ino) : 0).arg(file.size()).toStdString();
    }
    text += "\nschemas:";
    try {
        QStringList schemas;
        TSqlResult list = db.execute(QStringLiteral("PRAGMA database_list"), {}, false);
        while (list.next()) {
            schemas << list.value(1).toString();
            text += QStringLiteral(" %1=%2").arg(list.value(1).toString(), list.value(2).toString().section(u'/', -1)).toStdString();
        }
        for (const QString &schema : std::as_const(schemas)) {
            QStringList tables;
            TSqlResult names = db.execute(QStringLiteral("SELECT name FROM \"%1\".sqlite_master WHERE type = 'table'").arg(schema), {}, false);
            while (names.next())
                tables << names.value(0).toString();
            text += QStringLiteral("\n  %1: %2").arg(schema, tables.join(u' ')).toStdString();
        }
    } catch (const Exception &e) {
        text += " (" + e.message().toStdString() + ')';
    }
    return text;
}

struct Outcome
{
    QString problems;   // one line per broken rule
    int documents = 0;
    int withoutWords = 0;
    int withoutWordsOrJob = 0;   // without words and without the job that gets them at the next start
    // Deleted documents whose pairs are still there, with a job that removes
    // them at the next start: a program or server that died between a commit
    // and the look after it leaves them.
    int strayPairsWithJob = 0;
};

// The checks after the programs ended, and after the start of the next program.
Outcome check(const QString &folder, const QStringList &deletedByIntent)
{
    Outcome out;
    QStringList problems;
    configure(folder);
    Program next(folder);   // the next start
    TDModul &m = *next.module;
    TDatabase &db = m.DatabaseDoc;
    const auto ints = [&](const QString &sql) {
        QList<int> values;
        try {
            TSqlResult r = db.execute(sql);
            while (r.next())   // MAX over no rows gives Null: no value
                if (const Variant v = r.value(0); !v.isNull())
                    values << v.toInt();
        } catch (const EDBEngineError &e) {
            ADD_FAILURE() << sql.toStdString() << ": " << e.what() << '\n' << connectionPicture(db, folder);
            throw;
        }
        return values;
    };
    for (const QString &p : db.checkIntegrity())
        problems << QStringLiteral("integrity: ") + p;
    const QList<int> docs = ints(QStringLiteral("SELECT DOCID FROM DOCUMENT"));
    out.documents = int(docs.size());
    const QString straySql = QStringLiteral("SELECT DISTINCT DOCID FROM FTIWID WHERE DOCID NOT IN (SELECT DOCID FROM DOCUMENT)");
    const QList<int> strayWithoutJob = ints(straySql + QStringLiteral(" AND DOCID NOT IN (SELECT DOCID FROM INDEXER WHERE OPERATION IN (%1, %2))")
                                                            .arg(IndexJobOperation)
                                                            .arg(DeleteJobOperation));
    if (!strayWithoutJob.isEmpty())
        problems << QStringLiteral("word pairs of %1 deleted documents without a job, first %2")
                        .arg(strayWithoutJob.size())
                        .arg(strayWithoutJob.first());
    out.strayPairsWithJob = int(ints(straySql).size() - strayWithoutJob.size());
    if (const QList<int> bad = ints(QStringLiteral("SELECT DOCID FROM DOCUMENT D WHERE (SELECT COUNT(*) FROM DOCPRTCL P "
                                                   "WHERE P.DOCID = D.DOCID AND P.PROTOCOL = 'Dokument erstellt') <> 1"));
        !bad.isEmpty())
        problems << QStringLiteral("%1 documents without their protocol line once, first %2").arg(bad.size()).arg(bad.first());
    if (const QList<int> strayLines = ints(QStringLiteral("SELECT DISTINCT DOCID FROM DOCPRTCL WHERE DOCID NOT IN (SELECT DOCID FROM DOCUMENT)"));
        !strayLines.isEmpty())
        problems << QStringLiteral("protocol lines of %1 missing documents").arg(strayLines.size());
    const QList<int> next_ = ints(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID'"));
    const QList<int> maxId = ints(QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT"));
    if (!docs.isEmpty() && (next_.isEmpty() || next_.first() <= maxId.value(0)))
        problems << QStringLiteral("the counter %1 is not ahead of the key %2").arg(next_.value(0)).arg(maxId.value(0));
    const QString withoutWordsSql = QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID NOT IN (SELECT DOCID FROM FTIWID)");
    out.withoutWords = ints(withoutWordsSql).value(0);
    out.withoutWordsOrJob = ints(withoutWordsSql + QStringLiteral(" AND DOCID NOT IN (SELECT DOCID FROM INDEXER WHERE OPERATION = %1)")
                                                       .arg(IndexJobOperation))
                                .value(0);

    // The start: work left undone is resumed, files without documents reported.
    m.ReportOrphanDocumentFiles();
    m.ResumeIndexJobs();
    if (!next.drain())
        problems << QStringLiteral("the update thread did not finish");
    if (const int lacking = ints(withoutWordsSql).value(0); lacking > 0)
        problems << QStringLiteral("%1 documents without words after the start").arg(lacking);
    if (const QList<int> stray = ints(straySql); !stray.isEmpty())
        problems << QStringLiteral("word pairs of %1 deleted documents after the start").arg(stray.size());

    // Files: named by a document, of a document deleted on purpose, or reported.
    QSet<QString> named;
    {
        TSqlResult r = db.execute(QStringLiteral("SELECT FILENAME FROM DOCUMENT"));
        while (r.next())
            named.insert(r.value(0).toString().trimmed());
    }
    QFile log(CurrCfg.CommonFilesPath + QStringLiteral("Error.log"));
    const QString logText = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    const QString docs_ = folder + QStringLiteral("docs/");
    for (const QString &file : QDir(docs_).entryList(QDir::Files)) {
        const QString path = docs_ + file;
        if (named.contains(path) || deletedByIntent.contains(path))
            continue;
        if (!logText.contains(QStringLiteral("Dokumentdatei ohne Dokument")) || !logText.contains(path))
            problems << QStringLiteral("orphan file not reported: ") + file;
    }
    out.problems = problems.join(u'\n');
    return out;
}

// The files of the documents a program announced it would delete ("D <file>").
QStringList deletedFiles(const QString &folder)
{
    QStringList ids;
    for (const QFileInfo &fi : QDir(folder).entryInfoList({QStringLiteral("program*.log")}, QDir::Files)) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("D "))
                ids << QString::fromUtf8(line.mid(2)).trimmed();
    }
    return ids;
}

// What the programs of one run report at their end ("Q <questions>", ...).
int reported(const QString &folder, const char *key, const QString &programs = QStringLiteral("program*.log"))
{
    int sum = 0;
    for (const QFileInfo &fi : QDir(folder).entryInfoList({programs}, QDir::Files)) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(QByteArray(key) + ' '))
                sum += line.mid(int(qstrlen(key)) + 1).toInt();
    }
    return sum;
}

// A program works for milliseconds, or until it has posted documents when
// that is above 0; it is one of programs working together (numbered from
// index - index % 10 on).
std::unique_ptr<QProcess> startProgram(const QString &folder, int index, int milliseconds, const QString &killAt = {},
                                       int programs = 1, int documents = 0)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildVariable),
               QStringList{folder, QString::number(index), QString::number(milliseconds), QString::number(int(g_driver)),
                           QString::number(programs), QString::number(documents)}
                   .join(u'|'));
    if (!killAt.isEmpty()) {
#ifdef QV_KILLPOINT_LIB
        env.insert(QStringLiteral("QV_KILL_AT"), killAt);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
#endif
    }
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ReliabilityChild.*")});
    return child;
}

class Reliability : public ::testing::Test
{
protected:
    virtual TTestDriver engine() const { return TTestDriver::Standard; }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        g_driver = engine();
        QString whyNot;
        if (g_driver == TTestDriver::FirebirdServer && !testServer(TTestServerKind::Firebird, &whyNot))
            GTEST_FAIL() << whyNot.toStdString();
        if (g_driver == TTestDriver::Postgres && !testServer(TTestServerKind::Postgres, &whyNot))
            GTEST_FAIL() << whyNot.toStdString();
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("QV_RELIABILITY_KEEP"));   // to look at a failed run
        configure(folder());
        createDatabase(folder());
    }
    void TearDown() override
    {
        AdminCfg = TAdminCfgRec();
        CurrCfg = TCurrConfigRec();
        IsAdmin = false;
        g_driver = TTestDriver::Standard;
    }
    QString folder() const { return dir.path() + u'/'; }
    QTemporaryDir dir;
};

// The runs of several programs at once and of killed programs, on the
// embedded default, on the Firebird server and on PostgreSQL over ODBC.
class ReliabilityOnEngines : public Reliability, public ::testing::WithParamInterface<TTestDriver>
{
protected:
    TTestDriver engine() const override { return GetParam(); }
};

class ReliabilityOnServer : public Reliability
{
protected:
    TTestDriver engine() const override { return TTestDriver::FirebirdServer; }
};

INSTANTIATE_TEST_SUITE_P(Engines, ReliabilityOnEngines,
                         ::testing::Values(TTestDriver::Standard, TTestDriver::FirebirdServer, TTestDriver::Postgres),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

} // namespace

TEST_P(ReliabilityOnEngines, ProgramsKilledAtRandomMomentsLeaveASoundDatabase)
{
    const int rounds = envInt("QV_RELIABILITY_ROUNDS", 4);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        auto child = startProgram(folder(), round, 60000);
        ASSERT_TRUE(child->waitForStarted());
        QThread::msleep(300 + QRandomGenerator::global()->bounded(700));
        child->kill();   // SIGKILL
        ASSERT_TRUE(child->waitForFinished(10000));
        const Outcome outcome = check(folder(), deletedFiles(folder()));
        EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.toStdString();
    }
}

TEST_F(Reliability, ProgramsKilledAtTheCommitPointsLeaveASoundDatabase)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    // The super-journal of a commit over several files, the journals of the
    // files a post and a delete write, and the file of a document.
    const QStringList points{QStringLiteral("unlink:DOCUMENT.DB-mj"), QStringLiteral("unlink:DOCUMENT.DB-journal"),
                             QStringLiteral("unlink:FTIWID.DB-journal"), QStringLiteral("unlink:INDEXER.DB-journal"),
                             QStringLiteral("unlink:FTIWORD.DB-journal")};
    int killed = 0;
    for (int i = 0; i < points.size(); ++i) {
        const QString point = points[i] + u':' + QString::number(2 + QRandomGenerator::global()->bounded(12));
        SCOPED_TRACE(point.toStdString());
        // The program works until the point stops it; on a busy machine it
        // may need much longer than usual to get there.
        auto child = startProgram(folder(), 100 + i, 30000, point);
        ASSERT_TRUE(child->waitForFinished(60000));
        if (child->exitStatus() == QProcess::CrashExit)
            ++killed;
        const Outcome outcome = check(folder(), deletedFiles(folder()));
        EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.toStdString();
    }
    EXPECT_GE(killed, 4) << "the programs were not stopped at their commit points";
#endif
}

namespace {

// Programs posting, editing and deleting on one database together: count of
// them (numbered from first on) for seconds each, or until each has posted
// documents when that is above 0. With restartAt above 0 the Firebird server
// is killed after that many milliseconds and is back 2 s later; the file
// "server-back" tells the programs it answers again. What holds for every
// such run is checked here, and its figures are printed.
void runProgramsTogether(const QString &folder, int first, int count, int seconds, int documents = 0, int restartAt = 0)
{
    const int waitMs = documents > 0 ? documents * 2000 + 120000 : seconds * 1000 + 120000;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < count; ++i)
        children.push_back(startProgram(folder, first + i, seconds * 1000, {}, count, documents));
    for (auto &child : children)
        ASSERT_TRUE(child->waitForStarted());
    if (restartAt > 0) {
        QThread::msleep(ulong(restartAt));
        ASSERT_TRUE(restartFirebirdTestServer(2000));
        QThread::msleep(2000);
        bool answered = false;
        for (QDeadlineTimer deadline(60000); !answered && !deadline.hasExpired(); QThread::msleep(200)) {
            try {
                database(folder)->Open();
                answered = true;
            } catch (const EDatabaseError &) {
            }
        }
        ASSERT_TRUE(answered) << "the server did not come back";
        QFile(folder + QStringLiteral("server-back")).open(QIODevice::WriteOnly);
    }
    for (auto &child : children) {
        ASSERT_TRUE(child->waitForFinished(waitMs));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().right(3000).toStdString();
    }
    const qint64 elapsed = clock.elapsed();
    const QString run = QStringLiteral("program%1*.log").arg(first / 10);
    // The document query stands on the row it posted and finds every
    // committed row ("L": a program's own committed document it could not
    // locate), or the protocol line goes onto another document.
    EXPECT_EQ(reported(folder, "L", run), 0) << "committed documents the document query did not find";
    // Each program's refreshed document query shows what all of them kept
    // and nothing one of them deleted.
    EXPECT_EQ(reported(folder, "V", run), 0) << "changes of other programs a refreshed document query did not show";
    if (documents > 0) {
        EXPECT_GE(reported(folder, "P", run), documents * count);
    }
    if (restartAt > 0) {
        for (int i = first; i < first + count; ++i) {
            const QString program = QStringLiteral("program%1.log").arg(i);
            SCOPED_TRACE(program.toStdString());
            EXPECT_GT(reported(folder, "B", program), 0) << "no document posted once the server was back";
            int failures = 0;
            QFile log(folder + program);
            if (log.open(QIODevice::ReadOnly))
                for (const QByteArray &line : log.readAll().split('\n'))
                    failures += line.startsWith("E ") ? 1 : 0;
            EXPECT_LT(failures, 200) << "a program retried without pause";
        }
    } else {
        EXPECT_EQ(reported(folder, "Q", run), 0) << "questions shown to programs that only had to wait";
    }
    // The database is sound, and a post the server's death cut off left no
    // file behind that nobody reports.
    const Outcome outcome = check(folder, deletedFiles(folder));
    EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.toStdString();
    // Once the queues drained every document has its words already. A
    // commit the server made just before it went down may have reached the
    // program as a failure, with the words never queued: such a document
    // keeps its job, and the start above wrote its words.
    // Likewise a delete whose look after the commit the server's death cut
    // off leaves its job, and the start removes the pairs written beside it.
    if (restartAt > 0) {
        EXPECT_EQ(outcome.withoutWordsOrJob, 0) << "of " << outcome.documents << " documents";
    } else {
        EXPECT_EQ(outcome.withoutWords, 0) << "of " << outcome.documents << " documents";
        EXPECT_EQ(outcome.strayPairsWithJob, 0) << "deleted documents whose pairs were left to the next start";
    }
    EXPECT_GT(reported(folder, "P", run), 0);
    const QString length = documents > 0 ? QStringLiteral("%1 documents each").arg(documents) : QStringLiteral("%1 s").arg(seconds);
    std::printf("%d programs, %s%s: %d documents posted, %d deleted, %d edited, %d in the database; %d posts failed, "
                "%d deletes and %d edits refused, %d questions; %d posted after the restart; %d deleted documents' pairs left to "
                "the next start; %.1f s\n",
                count, qPrintable(length), restartAt > 0 ? " with a server restart" : "", reported(folder, "P", run),
                reported(folder, "X", run), reported(folder, "M", run), outcome.documents, reported(folder, "U", run),
                reported(folder, "R", run), reported(folder, "F", run), reported(folder, "Q", run),
                reported(folder, "B", run), outcome.strayPairsWithJob, double(elapsed) / 1000.0);
}

} // namespace

TEST_P(ReliabilityOnEngines, ProgramsPostingAndDeletingTogetherNeedNoQuestions)
{
    // QV_RELIABILITY_DOCUMENTS=500: each program posts that many documents
    // (a long run by hand), else each works for a few seconds.
    const int seconds = envInt("QV_RELIABILITY_SECONDS", 3);
    const int documents = envInt("QV_RELIABILITY_DOCUMENTS", 0);
    // QV_RELIABILITY_PROGRAMS=4: only the run of four programs.
    const int only = envInt("QV_RELIABILITY_PROGRAMS", 0);
    for (const int count : {2, 4}) {
        if (only > 0 && count != only)
            continue;
        SCOPED_TRACE(count);
        runProgramsTogether(folder(), 200 + 10 * count, count, seconds, documents);   // "program2<count><i>"
    }
}

// The Firebird server is killed and started again at half time while
// programs post, edit and delete: their connections are opened again at the
// next use (an attempt while the server is away is tried again after a
// pause, so that a program's retries never spin), all go on posting once the
// server is back, and everything the run of programs together must show
// holds. Two programs for 25 s; QV_RELIABILITY_SECONDS=240 and
// QV_RELIABILITY_PROGRAMS=4 make the long run by hand.
TEST_F(ReliabilityOnServer, ProgramsGoOnPostingAfterTheServerRestarted)
{
    const int seconds = envInt("QV_RELIABILITY_SECONDS", 25);
    const int count = qBound(1, envInt("QV_RELIABILITY_PROGRAMS", 2), 10);
    runProgramsTogether(folder(), 300, count, seconds, 0, seconds * 500);
}

// The documents a full-text condition ("DOCID=0", "DOCID=n", "DOCID IN (...)") names.
QSet<int> documentsOf(const QString &condition)
{
    QSet<int> ids;
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (const QRegularExpressionMatch &m : number.globalMatch(condition))
        if (const int id = m.captured().toInt(); id > 0)
            ids.insert(id);
    return ids;
}

const QString SearchWord = QStringLiteral("Gartenhaus");

// The table files below folder with their tables (read by sqlite3 itself)
// and the end of the error log: where a table went that a search misses.
std::string tableFilesOf(const QString &folder)
{
    std::string text;
    QDirIterator it(folder, {QStringLiteral("*.db"), QStringLiteral("*.DB"), QStringLiteral("Error.log")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.fileName() == QLatin1String("Error.log")) {
            QFile log(file.filePath());
            if (!log.open(QIODevice::ReadOnly))
                continue;
            // Every line but those of single words a write refused (one line
            // each, the same cause), counted.
            int wordLines = 0;
            text += "Error.log:\n";
            for (const QByteArray &line : log.readAll().split('\n')) {
                if (line.contains(", DocID=") && line.contains(", Wort="))
                    ++wordLines;
                else
                    text += line.toStdString() + '\n';
            }
            text += std::to_string(wordLines) + " lines of single words\n";
            continue;
        }
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file.filePath(),
                                                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")});
        sqlite.waitForFinished(10000);
        text += QStringLiteral("%1: %2\n")
                    .arg(file.filePath().mid(folder.size()), QString::fromUtf8(sqlite.readAll()).simplified())
                    .toStdString();
    }
    return text;
}

// One program rebuilds the full-text index, twice, while another searches it
// all the time. A search finds no document without the word; a failed search
// names its cause in German; after the rebuild every document with the word is
// found again, and the index is sound.
TEST_P(ReliabilityOnEngines, RebuildingTheIndexWhileAnotherProgramSearches)
{
    QSet<int> withWord;
    {
        Program program(folder());
        TDModul &m = *program.module;
        for (int i = 0; i < 60; ++i) {
            const QString name = Words[i % Words.size()] + u' ' + Words[(i / Words.size()) % Words.size()];
            ASSERT_TRUE(m.AddDocumentToTable(TStringList({QStringLiteral("APPLNAME=Brief"), QStringLiteral("NAME=") + name})));
            if (name.contains(SearchWord))
                withWord.insert(m.NewDocId);
        }
        ASSERT_TRUE(program.drain());
    }
    ASSERT_FALSE(withWord.isEmpty());

    QProcess searcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList expected;
    for (const int id : std::as_const(withWord))
        expected << QString::number(id);
    env.insert(QString::fromLatin1(SearcherVariable), QStringList{folder(), QString::number(int(g_driver)), expected.join(u',')}.join(u'|'));
    searcher.setProcessEnvironment(env);
    searcher.setProcessChannelMode(QProcess::MergedChannels);
    searcher.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ReliabilityChild.Searches")});
    ASSERT_TRUE(searcher.waitForStarted());
    const QString log = folder() + QStringLiteral("searcher.log");
    QDeadlineTimer started(60000);
    while (!QFile::exists(log) && !started.hasExpired())
        QThread::msleep(20);

    QStringList shown;
    SetDialogHandler([&](const DialogRequest &request) {
        shown << request.text;
        return int(mrOk);
    });
    {
        Program program(folder());
        for (int round = 0; round < 2; ++round) {
            shown.clear();
            program.module->RebuildFullTextIndex();
            // Only the closing note, no error.
            ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
            EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Gesamtindex für die Volltextsuche erstellt."))) << shown.first().toStdString();
        }
    }
    SetDialogHandler({});
    QFile rebuilt(folder() + QStringLiteral("rebuilt"));
    ASSERT_TRUE(rebuilt.open(QIODevice::WriteOnly));
    rebuilt.close();
    ASSERT_TRUE(searcher.waitForFinished(120000));
    EXPECT_EQ(searcher.exitCode(), 0) << searcher.readAll().right(3000).toStdString();
    EXPECT_GT(reported(folder(), "S", QStringLiteral("searcher.log")), 0);
    EXPECT_EQ(reported(folder(), "W", QStringLiteral("searcher.log")), 0) << "searches that found documents without the word";
    EXPECT_EQ(reported(folder(), "C", QStringLiteral("searcher.log")), 1)
        << "the search after the rebuild did not find every document; the searcher's log:\n" << [&] {
               QFile f(folder() + QStringLiteral("searcher.log"));
               return f.open(QIODevice::ReadOnly) ? f.readAll().right(3000).toStdString() : std::string();
           }() << "the table files:\n" << tableFilesOf(folder());
    std::printf("%d searches during the rebuilds, %d failed\n", reported(folder(), "S", QStringLiteral("searcher.log")),
                reported(folder(), "F", QStringLiteral("searcher.log")));
    const Outcome outcome = check(folder(), {});
    EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.toStdString();
    EXPECT_EQ(outcome.withoutWords, 0);
    EXPECT_EQ(outcome.strayPairsWithJob, 0);
}

// A real full disk under the data module (a small tmpfs): posts fail with the
// cause named, leave no row, no file and no half-written index behind, and
// once there is room again everything goes on and nothing is missing.
TEST(ReliabilityFullDisk, PostsOnAFullDiskLoseNothingAndNameTheCause)
{
    TSmallDisk disk(1536);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString folder = disk.path() + u'/';
    configure(folder);
    createDatabase(folder);
    QStringList shown;
    SetDialogHandler([&](const DialogRequest &request) {
        shown << request.text;
        return int(mrCancel);
    });
    {
        Program program(folder);
        TDModul &m = *program.module;
        const auto post = [&](const QString &name) {
            try {
                return m.AddDocumentToTable(TStringList({QStringLiteral("APPLNAME=Brief"), QStringLiteral("NAME=") + name}));
            } catch (const EAbort &) {
                return false;   // silent: the cause has been shown
            } catch (const Exception &e) {
                shown << e.message();
                return false;
            }
        };
        // The words of two documents wait in the queue while the disk fills up.
        FtiUpdateQueue->Lock();
        FtiUpdateQueue->Processing = true;
        FtiUpdateQueue->Unlock();
        for (const char *name : {"Angebot Gartenhaus", "Rechnung Garage"})
            EXPECT_TRUE(post(QString::fromLatin1(name)));
        disk.fill(QStringLiteral("ballast"));
        FtiUpdateQueue->Lock();
        FtiUpdateQueue->Processing = false;
        FtiUpdateQueue->Unlock();
        StartFtiUpdate(m.DatabaseDoc);
        QDeadlineTimer deadline(20000);
        while (IsFtiThreadRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(IsFtiThreadRunning());
        // The thread wrote no half batch: its work waits in the queue, whole.
        FtiUpdateQueue->Lock();
        const int waiting = FtiUpdateQueue->Count();
        FtiUpdateQueue->Unlock();
        EXPECT_GT(waiting, 0);
        {
            TSqlResult pairs = m.DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM FTIWID"));
            EXPECT_TRUE(pairs.next() && pairs.value(0).toInt() == 0);
        }

        shown.clear();
        int failed = 0;
        for (const char *name : {"Vertrag Baustelle", "Mahnung Lieferung", "Planung Neubau"})
            failed += post(QString::fromLatin1(name)) ? 0 : 1;
        EXPECT_EQ(failed, 3);
        ASSERT_FALSE(shown.isEmpty());
        for (const QString &text : std::as_const(shown))
            EXPECT_TRUE(text.contains(QStringLiteral("Datenträger ist voll"))) << text.toStdString();
        EXPECT_FALSE(m.DatabaseDoc.InTransaction());

        QFile::remove(disk.path() + QStringLiteral("/ballast"));
        shown.clear();
        EXPECT_TRUE(post(QStringLiteral("Vertrag Baustelle")));
        EXPECT_TRUE(program.drain());
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    }
    SetDialogHandler({});
    const Outcome outcome = check(folder, {});
    EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.toStdString();
    EXPECT_EQ(outcome.documents, 3);
    EXPECT_EQ(outcome.withoutWords, 0);   // the queue was written once there was room
    EXPECT_EQ(outcome.strayPairsWithJob, 0);
}

// The searching program of RebuildingTheIndexWhileAnotherProgramSearches: it
// searches until the other program has rebuilt the index, then once more, and
// reports S searches, W searches that named a document without the word,
// F failed searches (each failure's text logged) and C 1
// when the last search found exactly the documents with the word.
TEST(ReliabilityChild, Searches)
{
    const QStringList job = qEnvironmentVariable(SearcherVariable).split(u'|');
    if (job.size() != 3)
        GTEST_SKIP() << "runs only as a program of the reliability tests";
    const QString folder = job[0];
    g_driver = TTestDriver(job[1].toInt());
    QSet<int> expected;
    for (const QString &id : job[2].split(u',', Qt::SkipEmptyParts))
        expected.insert(id.toInt());
    configure(folder);
    QFile log(folder + QStringLiteral("searcher.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    Program program(folder);
    TDModul &m = *program.module;
    int searches = 0, wrong = 0, failed = 0;
    QSet<int> last;
    const auto search = [&] {
        ++searches;
        try {
            last = documentsOf(m.BuildFullTextCondition(SearchWord));
            if (!(last - expected).isEmpty())
                ++wrong;
        } catch (const EDBEngineError &e) {
            ++failed;
            last.clear();
            log.write("E search " + QByteArray(e.what()).replace('\n', ' ') + '\n');
            // The first failures and the ones after the rebuild show what
            // the connection had attached.
            if (failed <= 2 || QFile::exists(folder + QStringLiteral("rebuilt")))
                log.write(QByteArray::fromStdString(connectionPicture(m.DatabaseDoc, folder)).replace('\n', "\n  ") + '\n');
        }
    };
    QDeadlineTimer deadline(90000);
    while (!QFile::exists(folder + QStringLiteral("rebuilt")) && !deadline.hasExpired())
        search();
    search();
    log.write(QStringLiteral("S %1\nW %2\nF %3\nC %4\n").arg(searches).arg(wrong).arg(failed).arg(last == expected ? 1 : 0).toUtf8());
}

namespace {

// Once every program of the run has finished its work, the program's document
// query, refreshed, shows the documents every program kept ("K <id>") and none
// that one deleted ("G <id>"); returns how many it shows wrongly, each logged.
int unseenChanges(TDModul &m, const QString &folder, int index, int programs, QFile &log)
{
    QFile done(folder + QStringLiteral("program%1.done").arg(index));
    if (!done.open(QIODevice::WriteOnly))
        log.write("E cannot write " + done.fileName().toUtf8() + '\n');
    const int first = index - index % 10;
    QDeadlineTimer deadline(180000);
    for (int i = first; i < first + programs; ++i)
        while (!QFile::exists(folder + QStringLiteral("program%1.done").arg(i)) && !deadline.hasExpired())
            QThread::msleep(50);
    QSet<int> kept, gone;
    for (int i = first; i < first + programs; ++i) {
        QFile f(folder + QStringLiteral("program%1.log").arg(i));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith("K "))
                kept.insert(line.mid(2).toInt());
            else if (line.startsWith("G "))
                gone.insert(line.mid(2).toInt());
        }
    }
    // The name each program's last edit gave its documents, in this run and before.
    QHash<int, QString> named;
    for (const QFileInfo &fi : QDir(folder).entryInfoList({QStringLiteral("program*.log")}, QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("N ")) {
                const QString edit = QString::fromUtf8(line.mid(2));
                named.insert(edit.section(u' ', 0, 0).toInt(), edit.section(u' ', 1));
            }
    }
    m.DokSQL.Refresh();
    QSet<int> shown;
    QHash<int, QString> shownNames;
    for (m.DokSQL.First(); !m.DokSQL.Eof(); m.DokSQL.Next()) {
        const int id = m.DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger();
        shown.insert(id);
        shownNames.insert(id, m.DokSQL.FieldByName(QStringLiteral("NAME"))->AsString().trimmed());
    }
    int wrong = 0;
    const auto report = [&](bool bad, const char *what, int id) {
        if (!bad)
            return;
        ++wrong;
        log.write(QByteArray("E ") + what + ' ' + QByteArray::number(id) + '\n');
    };
    for (const int id : std::as_const(kept))
        report(!shown.contains(id), "not shown", id);
    for (const int id : std::as_const(gone))
        report(shown.contains(id), "still shown", id);
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        report(kept.contains(it.key()) && shownNames.value(it.key()) != it.value(), "edit not found", it.key());
    // An edit of one program landing on another program's document.
    for (auto it = shownNames.cbegin(); it != shownNames.cend(); ++it)
        report(it.value().startsWith(QStringLiteral("Bearbeitet ")) && !named.contains(it.key()), "edit misplaced",
               it.key());
    return wrong;
}

} // namespace

// A program of the tests above; skipped when the test program runs by itself.
// It posts documents (through AddDocumentToTable, as an import does) and
// deletes some of its own, until its time is up; then it lets its update
// thread write everything and reports: P posted, X deleted, R deletes refused,
// M edited (each "N <id> <name>"), F edits refused, B posted after the file
// "server-back" appeared in the folder, U posts that failed,
// Q questions it was shown, L own committed documents the document query did
// not find. "D <file>" is written before a document is deleted.
TEST(ReliabilityChild, PostsAndDeletes)
{
    const QStringList job = qEnvironmentVariable(ChildVariable).split(u'|');
    if (job.size() != 6)
        GTEST_SKIP() << "runs only as a program of the reliability tests";
    const QString folder = job[0];
    g_driver = TTestDriver(job[3].toInt());
    configure(folder);
    QFile log(folder + QStringLiteral("program%1.log").arg(job[1]));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    int questions = 0;
    QElapsedTimer operation;   // since the post or delete under way began
    operation.start();
    SetDialogHandler([&](const DialogRequest &request) {
        ++questions;
        log.write(QStringLiteral("? after %1 ms: ").arg(operation.elapsed()).toUtf8()
                  + request.text.left(200).toUtf8().replace('\n', ' ') + '\n');
        return int(mrRetry);
    });
    Program program(folder);
    TDModul &m = *program.module;
    QRandomGenerator random(quint32(job[1].toInt() * 7919 + 1));
    // The message, and the engine's own words and code after it.
    const auto described = [](const std::exception &e) {
        QByteArray text(e.what());
        if (const auto *engine = dynamic_cast<const EDBEngineError *>(&e))
            for (int i = 1; i < engine->ErrorCount(); ++i)
                text += " | " + QByteArray::number(engine->Errors(i).ErrorCode) + ' ' + engine->Errors(i).Message.toUtf8();
        return text.replace('\n', ' ');
    };
    QList<int> own;
    int posted = 0, deleted = 0, refused = 0, lost = 0, edited = 0, editsRefused = 0, postedAfterRestart = 0, postsFailed = 0;
    // A document found shows its own values.
    const auto checkFound = [&](int docId) {
        if (const int shown = m.DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger(); shown != docId) {
            ++lost;
            log.write("E found " + QByteArray::number(docId) + " shows " + QByteArray::number(shown) + '\n');
        }
    };
    const QString serverBack = folder + QStringLiteral("server-back");
    QElapsedTimer clock;
    clock.start();
    const int documents = job[5].toInt();
    while (documents > 0 ? posted < documents : clock.elapsed() < job[2].toInt()) {
        operation.restart();
        const int choice = random.bounded(8);   // 5 in 8 post, 1 edits, 2 delete
        if (own.size() >= 3 && choice == 5) {
            const int docId = own.at(random.bounded(int(own.size())));
            const QString name = QStringLiteral("Bearbeitet %1 %2").arg(job[1]).arg(edited + editsRefused);
            try {
                if (m.DokSQL.Locate(QStringLiteral("DOCID"), Variant(docId))) {
                    checkFound(docId);
                    m.DokSQL.Edit();
                    m.DokSQL.FieldByName(QStringLiteral("NAME"))->setAsString(name);
                    m.DokSQL.Post();
                    ++edited;
                    log.write("N " + QByteArray::number(docId) + ' ' + name.toUtf8() + '\n');
                    // The query stands on the row it posted.
                    if (const int standing = m.DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger(); standing != docId) {
                        ++lost;
                        log.write("E posted " + QByteArray::number(docId) + " stands on " + QByteArray::number(standing) + '\n');
                    }
                } else {
                    ++lost;
                    log.write("E locate " + QByteArray::number(docId) + '\n');
                }
            } catch (const std::exception &e) {
                ++editsRefused;
                if (m.DokSQL.State() == dsEdit)
                    m.DokSQL.Cancel();
                log.write("E edit " + QByteArray::number(docId) + ' ' + described(e) + '\n');
            }
        } else if (own.size() < 3 || choice < 6) {
            // Two common words and one the index may not know yet.
            QString rare;
            for (int i = 0; i < 6; ++i)
                rare += QChar(u'a' + random.bounded(26));
            const QString name = Words[random.bounded(int(Words.size()))] + u' ' + Words[random.bounded(int(Words.size()))]
                                 + u' ' + rare;
            try {
                if (m.AddDocumentToTable(TStringList({QStringLiteral("APPLNAME=Brief"), QStringLiteral("NAME=") + name}))) {
                    own << m.NewDocId;
                    ++posted;
                    if (QFile::exists(serverBack))
                        ++postedAfterRestart;
                }
            } catch (const std::exception &e) {
                ++postsFailed;
                log.write("E post " + described(e) + '\n');
            }
        } else {
            const int docId = own.takeAt(random.bounded(int(own.size())));
            try {
                if (m.DokSQL.Locate(QStringLiteral("DOCID"), Variant(docId))) {
                    checkFound(docId);
                    log.write("D " + m.DokSQL.FieldByName(QStringLiteral("FILENAME"))->AsString().toUtf8() + '\n');
                    m.DokSQL.Delete();
                    ++deleted;
                    log.write("G " + QByteArray::number(docId) + '\n');
                } else {
                    ++lost;
                    log.write("E locate " + QByteArray::number(docId) + '\n');
                }
            } catch (const std::exception &e) {
                ++refused;
                own << docId;
                log.write("E delete " + QByteArray::number(docId) + ' ' + described(e) + '\n');
            }
        }
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(program.drain());
    for (const int docId : std::as_const(own))
        log.write("K " + QByteArray::number(docId) + '\n');
    log.write(QStringLiteral("P %1\nX %2\nR %3\nQ %4\nL %5\nM %6\nF %7\nB %8\nU %9\n")
                  .arg(posted).arg(deleted).arg(refused).arg(questions).arg(lost).arg(edited).arg(editsRefused)
                  .arg(postedAfterRestart).arg(postsFailed)
                  .toUtf8());
    log.write(QStringLiteral("V %1\n").arg(unseenChanges(m, folder, job[1].toInt(), job[4].toInt(), log)).toUtf8());
    SetDialogHandler({});
}
