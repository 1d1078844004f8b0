// Taking watched files over under bad luck, with real programs: a program
// taking files over is killed with SIGKILL at each step of a take-over (its
// claim, the commit of the new document, the rename onto the document's file,
// the removal of the source) and the next start finishes or redoes what it
// began; two programs on one database and one folder take each file once.
// Afterwards each file is either still in the folder with no document, or in
// exactly one document with its bytes; never both (a copy keeps its source).
//
// The programs are this test program again (WatchProgram.Runs) on the folders
// of the test; the database is read back by sqlite3 itself.
#include "mainwindowtest.h"
#include "mainwindow/window/dirwatch.h"
#include "foundation/base/config.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <sys/stat.h>

namespace {

// "<folder>|<watched folder>|<file operation>|<kill point>|<files in all>|<name prefix>"
const char *const WatchJobVariable = "QV_WATCH_PROGRAM";

QString sqliteQuery(const QString &database, const QString &query)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), database, query});
    p.waitForFinished(30000);
    const QByteArray errors = p.readAllStandardError();
    EXPECT_TRUE(errors.isEmpty()) << database.toStdString() << ": " << errors.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray sha256Of(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

class WatchTest : public MainWindowTest
{
protected:
    void watch(const QString &folder, int fileOperation)
    {
        QDir().mkpath(folder);
        AdminCfg.DefaultFilePath = m_dir.filePath(QStringLiteral("ablage/"));
        AdminCfg.FileOperation = fileOperation;
        AdminCfg.Watch = true;
        AdminCfg.Path = folder + u'/';
        AdminCfg.TimerInterval = 100;
        AdminCfg.ShowPropDlg = false;
        window().ApplyOptions();
        ASSERT_TRUE(window().DirWatchRunning());
        window().activateWindow();
        QApplication::setActiveWindow(&window());
    }
    int documentCount(const QString &prefix)
    {
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME LIKE :P"),
                                                {{QStringLiteral("P"), prefix + u'%'}});
        return r.next() ? r.value(0).toInt() : -1;
    }
    bool waitFor(const std::function<bool()> &pred, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < ms) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        return pred();
    }
};

} // namespace

// A program of the tests below: watches the folder until every file is a
// document (or nothing happened for a while).
class WatchProgram : public WatchTest
{
protected:
    void SetUp() override
    {
        m_job = qEnvironmentVariable(WatchJobVariable).split(u'|');
        if (m_job.size() != 6)
            GTEST_SKIP() << "runs only as a program of the take-over tests";
        MainWindowTest::SetUp();
        const QString folder = m_job[0];
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(folder + QStringLiteral("/cache")));
        m_dialogs->setFallback(mrCancel);
    }
    QStringList m_job;
};

TEST_F(WatchProgram, Runs)
{
    start();
    watch(m_job[1], m_job[2].toInt());
    AdminCfg.DefaultFilePath = m_job[0] + QStringLiteral("/ablage/");
    if (!m_job[3].isEmpty())
        qputenv("QV_KILL_AT", m_job[3].toUtf8());
    QFile ready(m_job[0] + QStringLiteral("/ready.") + QString::number(QCoreApplication::applicationPid()));
    EXPECT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    const int all = m_job[4].toInt();
    int last = -1;
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 4000) {
        QApplication::processEvents();
        QThread::msleep(20);
        const int now = documentCount(m_job[5]);
        if (now != last) {
            last = now;
            quiet.restart();
        }
        if (now >= all && window().DirWatchQueue()->Count() == 0)
            break;
    }
    std::fprintf(stderr, "Dokumente: %d\n%s\n", last, qPrintable(m_dialogs->texts().join(u'\n')));
    EXPECT_TRUE(stop());
}

class WatchKilled : public WatchTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_dialogs->setFallback(mrOk);
        // The watched folder on another file system than the store: a move
        // is a copy and a removal.
        for (const char *base : {"/dev/shm", "/var/tmp"}) {
            struct stat a, b;
            if (::stat(base, &a) == 0 && ::stat(QFile::encodeName(m_dir.path()).constData(), &b) == 0 && a.st_dev != b.st_dev) {
                m_watched = std::make_unique<QTemporaryDir>(QLatin1String(base) + QStringLiteral("/qv-watch-XXXXXX"));
                break;
            }
        }
        if (!m_watched || !m_watched->isValid())
            GTEST_SKIP() << "no second file system for the watched folder";
    }
    QString database() const { return m_database; }
    // The first start makes the databases; the programs run on them.
    void prepare()
    {
        start();
        waitForIndex();
        m_database = CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB");
        ASSERT_TRUE(stop());
    }
    QString watched() const { return m_watched->filePath(QStringLiteral("scan")); }
    std::unique_ptr<QProcess> startProgram(int fileOperation, const QString &killAt, int files)
    {
        const QString prefix = m_prefix;
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(WatchJobVariable),
                   QStringList{m_dir.path(), watched(), QString::number(fileOperation), killAt, QString::number(files), prefix}.join(u'|'));
        env.remove(QStringLiteral("QV_KILL_AT"));
        if (!killAt.isEmpty())
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WatchProgram.Runs")});
        EXPECT_TRUE(child->waitForStarted());
        return child;
    }
    // Files f0.pdf ... with contents of their own; their sha256 by name.
    void makeFiles(int count)
    {
        m_staging = std::make_unique<QTemporaryDir>();
        QDir().mkpath(watched());
        for (int i = 0; i < count; ++i) {
            QByteArray data = "%PDF-1.4\n" + QByteArray::number(i) + '\n';
            for (int k = 0; k < 64; ++k)
                data += char(QRandomGenerator::global()->bounded(256));
            const QString name = m_prefix + QString::number(i);
            QFile f(m_staging->filePath(name + QStringLiteral(".pdf")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(data);
            m_hashes[name] = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
        }
    }
    // Waits until the program watches, then a second program (cp) writes the files in.
    void copyInWhenWatching(QProcess &program)
    {
        const QString ready = m_dir.filePath(QStringLiteral("ready.%1").arg(program.processId()));
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(ready) && t.elapsed() < 60000 && program.state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_TRUE(QFile::exists(ready)) << qPrintable(ready) << " " << qPrintable(QDir(m_dir.path()).entryList().join(u' '))
                                          << t.elapsed() << " " << program.readAll().toStdString();
        QThread::msleep(200);
        ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QStringLiteral("cp '%1'/*.pdf '%2'/").arg(m_staging->path(), watched())}),
                  0);
    }
    int documentsNow()
    {
        return sqliteQuery(database(), QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME LIKE '%1%'").arg(m_prefix)).toInt();
    }
    // Each file in the folder with no document, or in exactly one document
    // with its bytes; the source stays beside its document only when copied.
    void checkEachFileOnce(int fileOperation, bool allTaken = true)
    {
        std::map<QString, int> documents;
        const QStringList rows = sqliteQuery(database(), QStringLiteral("SELECT NAME, FILENAME, DOCID FROM DOCUMENT WHERE NAME LIKE '%1%'").arg(m_prefix))
                                     .split(u'\n', Qt::SkipEmptyParts);
        for (const QString &row : rows) {
            const QString name = row.section(u'|', 0, 0), file = row.section(u'|', 1, 1);
            ++documents[name];
            EXPECT_EQ(sha256Of(file), m_hashes.value(name)) << qPrintable(row) << ": the document's file is not the source's bytes";
        }
        for (auto it = m_hashes.cbegin(); it != m_hashes.cend(); ++it) {
            const bool inFolder = QFileInfo::exists(watched() + u'/' + it.key() + QStringLiteral(".pdf"));
            const int docs = documents.count(it.key()) ? documents[it.key()] : 0;
            EXPECT_LE(docs, 1) << qPrintable(it.key()) << " taken twice: " << qPrintable(rows.filter(it.key() + u'|').join(u' '));
            if (fileOperation == 1) {
                EXPECT_NE(inFolder, docs == 1) << qPrintable(it.key()) << (inFolder ? " in the folder and a document" : " lost");
            } else {
                EXPECT_TRUE(inFolder) << qPrintable(it.key());
            }
            if (allTaken) {
                EXPECT_EQ(docs, 1) << qPrintable(it.key());
            }
        }
    }
    std::unique_ptr<QTemporaryDir> m_watched, m_staging;
    QHash<QString, QByteArray> m_hashes;
    QString m_database;
    QString m_prefix = QStringLiteral("f");
};

// Killed at each step of a take-over, the next start finishes what was
// begun: every file becomes one document with its bytes.
TEST_F(WatchKilled, AKillAtAnyStepOfATakeOverLosesNoFileAndTakesNoneTwice)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    prepare();
    const struct { int operation; const char *killAt; } cases[] = {
        {1, "unlink:/.quarvo/.new-:3"},       // the third claim, just made
        {1, "unlink:DOCUMENT.DB-journal:2"},  // the commit of a new document
        {1, "rename:.qvcopy-:2"},             // the copy gets the document's name
        {1, "unlink:/scan/r"},                // the source goes after the copy
        {0, "rename:.qvcopy-:2"},
        {0, "unlink:DOCUMENT.DB-journal:3"},
    };
    int round = 0, taken = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.killAt);
        SCOPED_TRACE(c.operation);
        QDir(watched()).removeRecursively();
        m_hashes.clear();
        m_prefix = QStringLiteral("r%1f").arg(round);
        makeFiles(6);
        auto killed = startProgram(c.operation, QString::fromLatin1(c.killAt), 6);
        copyInWhenWatching(*killed);
        ASSERT_TRUE(killed->waitForFinished(120000));
        EXPECT_EQ(killed->exitStatus(), QProcess::CrashExit) << "not killed: " << killed->readAll().toStdString();
        // The next start finishes the claims the killed program left.
        auto next = startProgram(c.operation, QString(), 6);
        ASSERT_TRUE(next->waitForFinished(120000));
        const QByteArray said = next->readAll();
        EXPECT_EQ(next->exitCode(), 0) << said.toStdString();
        checkEachFileOnce(c.operation, false);
        if (::testing::Test::HasFailure())
            std::fprintf(stderr, "%s\n", said.right(3000).constData());
        taken += documentsNow();
        ++round;
    }
    EXPECT_GE(taken, 6) << "the programs took hardly anything";
    EXPECT_EQ(round, 6);
#endif
}

// Two programs on one database watch one folder: each file becomes one
// document, and when one program is killed the other finishes its claims.
TEST_F(WatchKilled, TwoProgramsTakeEachFileOnceAlsoWhenOneIsKilled)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    prepare();
    constexpr int files = 2000;
    QDir().mkpath(watched());
    auto first = startProgram(1, QString(), files);
    auto second = startProgram(1, QStringLiteral("unlink:/scan/f:40"), files);
    QTemporaryDir source;
    {
        for (int i = 0; i < files; ++i) {
            QByteArray data = "%PDF-1.4\n" + QByteArray::number(i) + '\n' + QByteArray::number(QRandomGenerator::global()->generate64());
            const QString name = m_prefix + QString::number(i);
            QFile f(source.filePath(name + QStringLiteral(".pdf")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(data);
            m_hashes[name] = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
        }
        for (QProcess *p : {first.get(), second.get()}) {
            const QString ready = m_dir.filePath(QStringLiteral("ready.%1").arg(p->processId()));
            QElapsedTimer t;
            t.start();
            while (!QFile::exists(ready) && t.elapsed() < 60000)
                QThread::msleep(20);
            ASSERT_TRUE(QFile::exists(ready));
        }
        QThread::msleep(200);
        ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cp '%1'/*.pdf '%2'/").arg(source.path(), watched())}), 0);
    }
    ASSERT_TRUE(second->waitForFinished(180000)) << second->readAll().toStdString();
    EXPECT_EQ(second->exitStatus(), QProcess::CrashExit) << second->readAll().toStdString();
    ASSERT_TRUE(first->waitForFinished(180000)) << first->readAll().toStdString();
    EXPECT_EQ(first->exitCode(), 0) << first->readAll().toStdString();
    checkEachFileOnce(1, true);
#endif
}
