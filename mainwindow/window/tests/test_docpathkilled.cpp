// The change of document paths under bad luck: a real second program moving
// the folders of every document (files moved along) is killed with SIGKILL
// at each commit point of its database work (the kill-point library,
// preloaded); the next start finds each record old or new, the database file
// whole, and each document's file at its old or its new place, never lost.
//
// The programs are this test program again (DocPathProgram.Runs) on the
// folders of the test.
#include "mainwindowtest.h"
#include "foundation/dialogs/admin/changedocpath.h"
#include "foundation/base/globals.h"
#include "platform/runtime/registry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

namespace {

// "<folder>|<kill point>": set for a program of these tests.
const char *const DocPathJobVariable = "QV_DOCPATH_PROGRAM";

QString docPathSql(const QString &database, const QString &query)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);   // an error of the engine shows in the result
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), database, query});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAll()).trimmed();
}

QString oldFolder(const QString &root) { return root + QStringLiteral("/data/akten/alt/"); }
QString newFolder(const QString &root) { return root + QStringLiteral("/data/akten/neu/"); }

} // namespace

class DocPathProgram : public MainWindowTest
{
protected:
    void SetUp() override
    {
        m_job = qEnvironmentVariable(DocPathJobVariable).split(u'|');
        if (m_job.size() != 2)
            GTEST_SKIP() << "runs only as a program of the path change's kill tests";
        MainWindowTest::SetUp();
        const QString folder = m_job[0];
        useParentFolders(folder, {.programs = true, .registry = true});
    }
    QStringList m_job;
};

TEST_F(DocPathProgram, Runs)
{
    const QString root = m_job[0];
    start();
    IsAdmin = true;
    window().ApplyAdminSecure();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormChangeDocPath *>(r.dialog);
        if (!form)
            return int(mrCancel);
        form->EditOldPath->setText(oldFolder(root));
        form->EditNewPath->setText(newFolder(root));
        form->ComboBoxFileOperation->setCurrentIndex(2);
        m_dialogs->answer(mrAll);
        m_dialogs->answer(mrOk);
        qputenv("QV_KILL_AT", m_job[1].toUtf8());
        form->BtnExecuteClick();
        return int(mrCancel);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbChangeFilePath")));
    EXPECT_TRUE(stop());
}

class DocPathKilled : public MainWindowTest
{
protected:
    QString database() const { return CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"); }
    void copyFolder(const QString &from, const QString &to)
    {
        QDir(to).removeRecursively();
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}), 0);
    }
};

TEST_F(DocPathKilled, EachRecordOldOrNewAndNoFileLostAtEveryCommit)
{
    const QString root = m_dir.path();
    start();
    for (int id = 1; id <= 5; ++id) {
        const QString file = oldFolder(root) + QStringLiteral("doc%1.txt").arg(id);
        QDir().mkpath(oldFolder(root));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(id));
        f.close();
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '") + file + QStringLiteral("' WHERE DOCID = ")
                                 + QString::number(id));
    }
    ASSERT_TRUE(stop());
    const QString data = m_dir.filePath(QStringLiteral("data"));
    const QString kept = m_dir.filePath(QStringLiteral("data.kept"));
    copyFolder(data, kept);
    QList<int> changedCounts;
    bool finished = false;
    for (int n = 1; n <= 60 && !finished; ++n) {
        SCOPED_TRACE(n);
        copyFolder(kept, data);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(DocPathJobVariable), root + QStringLiteral("|unlink:.DB-:") + QString::number(n));
        env.remove(QStringLiteral("QV_KILL_AT"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DocPathProgram.Runs")});
        ASSERT_TRUE(child.waitForFinished(120000));
        finished = child.exitStatus() != QProcess::CrashExit;
        if (finished) {
            ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        }
        start();
        const QString db = database();
        const QStringList rows = docPathSql(db, QStringLiteral("SELECT DOCID, FILENAME FROM DOCUMENT ORDER BY DOCID")).split(u'\n');
        ASSERT_EQ(rows.size(), 5);
        int changed = 0;
        for (const QString &row : rows) {
            const QStringList cells = row.split(u'|');
            ASSERT_EQ(cells.size(), 2);
            const QString name = QStringLiteral("doc") + cells[0] + QStringLiteral(".txt");
            const bool isNew = cells[1] == newFolder(root) + name;
            EXPECT_TRUE(isNew || cells[1] == oldFolder(root) + name) << row.toStdString();
            changed += isNew;
            // The file is in one of the two places, whole.
            const bool atOld = QFile::exists(oldFolder(root) + name);
            const bool atNew = QFile::exists(newFolder(root) + name);
            EXPECT_TRUE(atOld != atNew) << row.toStdString();
            QFile f(atNew ? newFolder(root) + name : oldFolder(root) + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), cells[0].toUtf8());
            if (!isNew) {
                EXPECT_TRUE(atOld) << "a file moved for a record that kept its old name: " << row.toStdString();
            }
        }
        if (!changedCounts.contains(changed))
            changedCounts << changed;
        ASSERT_TRUE(stop());
        EXPECT_EQ(docPathSql(db, QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));   // the full check needs the program's functions
        if (finished) {
            EXPECT_EQ(changed, 5);
        }
    }
    EXPECT_TRUE(finished) << "still killed after 60 commits";
    EXPECT_GT(changedCounts.size(), 2);   // kills met the run between its records
}
