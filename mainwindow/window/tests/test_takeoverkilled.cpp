// Taking files over with "All" under bad luck: a real second program taking
// three files over is killed with SIGKILL at each commit (the kill-point
// library, preloaded), and the next start finds each file's document with
// both of its protocol lines, or not at all.
//
// The programs are this test program again (TakeOverProgram.Runs) on the
// folders of the test (data, cache, registry).
#include "mainwindowtest.h"
#include "capture/dialogs/exchange/filesearchform.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// "<folder>|<type>|<kill point>|<file>|<file>...": set for a program of these tests.
const char *const TakeOverJobVariable = "QV_TAKEOVER_PROGRAM";

const QString takenOverLine = QStringLiteral("Dokument durch automatische Indizierung eingetragen");

} // namespace

class TakeOverProgram : public MainWindowTest
{
protected:
    void SetUp() override
    {
        m_job = qEnvironmentVariable(TakeOverJobVariable).split(u'|');
        if (m_job.size() < 4)
            GTEST_SKIP() << "runs only as a program of the take-over's kill tests";
        MainWindowTest::SetUp();
        useParentFolders(m_job[0], {.registry = true});
        m_dialogs->setFallback(mrOk);
    }
    QStringList m_job;
};

TEST_F(TakeOverProgram, Runs)
{
    start();
    AdminCfg.Protocol = true;
    TDateiSuchenForm dialog(dm());
    const QStringList files = m_job.mid(3);
    qputenv("QV_KILL_AT", m_job[2].toUtf8());
    EXPECT_EQ(dialog.TakeOverFiles(files, m_job[1], false), int(files.size()));
    qunsetenv("QV_KILL_AT");
    EXPECT_TRUE(stop());
}

class TakeOverKilled : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_dialogs->setFallback(mrOk);
    }
    QString one(const QString &sql, const QString &file = QString())
    {
        TSqlResult r = file.isEmpty() ? dm().DatabaseDoc.execute(sql, {}, false)
                                      : dm().DatabaseDoc.execute(sql, {{QStringLiteral("F"), file}});
        return r.next() ? r.value(0).toString().trimmed() : QStringLiteral("<none>");
    }
    void copyData(const QString &from, const QString &to)
    {
        QDir(m_dir.filePath(to)).removeRecursively();
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), m_dir.filePath(from), m_dir.filePath(to)}), 0);
    }
};

// Killed at any commit, each file is a document with its creation line and
// its take-over line, or no document at all: the take-over line is written
// in the document's own transaction.
TEST_F(TakeOverKilled, EachFileIsADocumentWithBothProtocolLinesOrNone)
{
    start();
    TSqlResult type = dm().DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME FROM APPL WHERE DOCTYPE = 'D'"));
    ASSERT_TRUE(type.next());
    const QString typeName = type.value(0).toString().trimmed();
    type.finish();
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        files << m_dir.filePath(QStringLiteral("Eingang/plan%1.txt").arg(i));
        QDir().mkpath(QFileInfo(files.last()).absolutePath());
        QFile f(files.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        QFile fvl(SearchHdFilePath());
        ASSERT_TRUE(fvl.open(QIODevice::WriteOnly));
        fvl.write("[Default]\nName={DATEINAME,O}\n");
    }
    ASSERT_TRUE(stop());
    copyData(QStringLiteral("data"), QStringLiteral("data.kept"));
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        copyData(QStringLiteral("data.kept"), QStringLiteral("data"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(TakeOverJobVariable),
                   (QStringList{m_dir.path(), typeName, QStringLiteral("unlink:.DB-:%1").arg(n)} + files).join(u'|'));
        env.remove(QStringLiteral("QV_KILL_AT"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TakeOverProgram.Runs")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        if (!killed) {
            ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        }
        start();
        int documents = 0;
        for (const QString &file : files) {
            const QString docId = one(QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE FILENAME = :F"), file);
            if (docId == QLatin1String("<none>"))
                continue;
            ++documents;
            EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE DOCID = %1 AND PROTOCOL = 'Dokument erstellt'").arg(docId)),
                      QStringLiteral("1"))
                << file.toStdString();
            EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE DOCID = %1 AND PROTOCOL = '%2'").arg(docId, takenOverLine)),
                      QStringLiteral("1"))
                << file.toStdString();
        }
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = '%1'").arg(takenOverLine)).toInt(), documents);
        EXPECT_EQ(one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        ASSERT_TRUE(stop());
        if (!killed) {
            EXPECT_EQ(documents, 3);
            return;
        }
    }
    ADD_FAILURE() << "the take-over was still killed after 30 commits";
}
