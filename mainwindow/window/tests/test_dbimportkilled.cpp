// The record import under bad luck: a real second program importing 1,000
// records is killed with SIGKILL at each commit from the append on (the
// kill-point library, preloaded), and the next start finds all of them with
// their protocol lines or none; a full disk during the append leaves the
// database whole and names the cause.
//
// The programs are this test program again (DbImportProgram.Runs) on the
// folders of the test (data, cache, registry).
#include "mainwindowtest.h"
#include "capture/dialogs/exchange/recordimport.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// "<folder>|<source file>|<kill point>": set for a program of these tests.
const char *const ImportJobVariable = "QV_DBIMPORT_PROGRAM";

// A source table of count rows "Import <n>" in the folder.
QString importSource(TDModul &dm, const QString &folder, int count, int titleLength = 12)
{
    QDir().mkpath(folder);
    auto db = OpenTableFolder(dm.Session(), folder, "TEST_KillSource");
    TFieldDef title;
    title.Name = QStringLiteral("TITEL");
    title.DataType = ftString;
    title.Size = 100;
    db->CreateTable(QStringLiteral("Quelle"), {title});
    db->StartTransaction();
    TSqlStatement insert(*db, QStringLiteral("INSERT INTO Quelle VALUES (?)"), false);
    for (int i = 0; i < count; ++i) {
        insert.bindValue(0, (QStringLiteral("Import %1 ").arg(i, 5, 10, QLatin1Char('0'))).leftJustified(titleLength, u'x'));
        insert.execute().finish();
    }
    db->Commit();
    const QString file = db->tableFilePath(QStringLiteral("Quelle"));
    db->Close();
    return file;
}

const QString appendStep = QStringLiteral("Importiere Datensätze in Dokument-Datenbank");

} // namespace

class DbImportProgram : public MainWindowTest
{
protected:
    void SetUp() override
    {
        m_job = qEnvironmentVariable(ImportJobVariable).split(u'|');
        if (m_job.size() != 3)
            GTEST_SKIP() << "runs only as a program of the record import's kill tests";
        MainWindowTest::SetUp();
        const QString folder = m_job[0];
        useParentFolders(folder, {.registry = true});
        m_dialogs->setFallback(mrOk);
    }
    QStringList m_job;
};

TEST_F(DbImportProgram, Runs)
{
    start();
    AdminCfg.Protocol = true;
    TRecordImport import(dm());
    import.SourceFile = m_job[1];
    import.Mappings = {QStringLiteral("NAME=TITEL")};
    import.OnStep = [&](const QString &text) {
        // From the append on: its commit and every one after it.
        if (text == appendStep)
            qputenv("QV_KILL_AT", m_job[2].toUtf8());
    };
    ASSERT_TRUE(import.Execute());
    EXPECT_EQ(import.Stored, 1000);
    EXPECT_TRUE(stop());
}

class DbImportKilled : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_dialogs->setFallback(mrOk);
    }
    QString one(const QString &sql)
    {
        TSqlResult r = dm().DatabaseDoc.execute(sql, {}, false);
        return r.next() ? r.value(0).toString().trimmed() : QStringLiteral("<none>");
    }
    void copyData(const QString &from, const QString &to)
    {
        QDir(m_dir.filePath(to)).removeRecursively();
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), m_dir.filePath(from), m_dir.filePath(to)}), 0);
    }
};

// Killed at any commit from the append on, the next start finds the 1,000
// records with a protocol line each, or none of them and no line.
TEST_F(DbImportKilled, AnImportKilledAtACommitLeavesAllOrNoneOfItsRecords)
{
    start();
    const QString source = importSource(dm(), m_dir.filePath(QStringLiteral("quelle/")), 1000);
    ASSERT_TRUE(stop());
    copyData(QStringLiteral("data"), QStringLiteral("data.kept"));
    QList<int> seen;
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        copyData(QStringLiteral("data.kept"), QStringLiteral("data"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ImportJobVariable),
                   QStringList{m_dir.path(), source, QStringLiteral("unlink:.DB-:%1").arg(n)}.join(u'|'));
        env.remove(QStringLiteral("QV_KILL_AT"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DbImportProgram.Runs")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        if (!killed) {
            ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        }
        start();
        const int stored = one(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME LIKE 'Import %'")).toInt();
        EXPECT_TRUE(stored == 0 || stored == 1000) << stored;
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = 'Datensatz importiert'")).toInt(), stored);
        EXPECT_EQ(one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        if (stored == 1000) {
            EXPECT_EQ(one(QStringLiteral("SELECT MAX(DOCID) - MIN(DOCID) + 1 FROM DOCUMENT WHERE NAME LIKE 'Import %'")),
                      QStringLiteral("1000"));
        }
        if (!seen.contains(stored))
            seen << stored;
        ASSERT_TRUE(stop());
        if (!killed) {
            EXPECT_EQ(stored, 1000);
            EXPECT_EQ(seen.size(), 2) << "both outcomes met";
            return;
        }
    }
    ADD_FAILURE() << "the import was still killed after 30 commits";
}

// A full disk during the append: the cause is shown, the database is whole,
// and no record of the import is stored.
TEST_F(DbImportKilled, AFullDiskLeavesTheDatabaseWholeAndNamesTheCause)
{
    TSmallDisk disk(8192);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    start();
    const QString source = importSource(dm(), m_dir.filePath(QStringLiteral("quelle/")), 6000, 95);
    const QString folder = QDir(CurrCfg.DocDbPath).absolutePath();
    ASSERT_TRUE(stop());
    // The document database moves onto the small disk.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), folder + QStringLiteral("/."), disk.path()}), 0);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(disk.path(), folder));
    disk.fill(QStringLiteral("ballast"));
    {
        QFile ballast(disk.path() + QStringLiteral("/ballast"));
        ASSERT_TRUE(ballast.resize(std::max<qint64>(0, ballast.size() - 256 * 1024)));
    }
    start();
    const QString documents = one(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
    AdminCfg.Protocol = true;
    TRecordImport import(dm());
    import.SourceFile = source;
    import.Mappings = {QStringLiteral("NAME=TITEL")};
    QString message;
    try {
        import.Execute();
    } catch (const Exception &e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("Datenträger ist voll"))) << message.toStdString();
    EXPECT_GT(import.First, 0) << "the range was reserved: the append met the full disk";
    EXPECT_FALSE(dm().DatabaseDoc.InTransaction());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), documents);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = 'Datensatz importiert'")), QStringLiteral("0"));
    EXPECT_EQ(one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    ASSERT_TRUE(stop());
    QFile::remove(disk.path() + QStringLiteral("/ballast"));
}
