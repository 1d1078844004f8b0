// The record editor's writes under bad luck, with real second programs: a
// program posting an edited record or replacing values in the found documents
// is killed with SIGKILL at each commit point of its database work (the
// kill-point library, preloaded), and the next start finds each document old
// or new, its full-text words those of the row; a full disk while the field
// defaults are saved keeps the old file and shows the error; two programs
// archiving one document at once get two versions with a file each.
//
// The programs are this test program again (RecEditProgram.Runs) on the
// folders of the test (data, cache, registry, the recording opener).
#include "mainwindowtest.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/docversdlg.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/sqlstatement.h"
#include "mainwindow/common/layoutfile.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/registry.h"
#include "platform/widgets/action.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <algorithm>

namespace {

// "<folder>|<job>|<kill point>|<barrier>": set for a program of these tests.
const char *const JobVariable = "QV_RECEDIT_PROGRAM";
const QString NewName = QStringLiteral("Zeltlager Nordsee");

// A query on the document database, by sqlite3 itself; the full-text
// index's tables are reached by their names also where they have files of
// their own beside it.
QString runSql(const QString &database, const QString &query)
{
    QStringList arguments{QStringLiteral("-cmd"), QStringLiteral(".timeout 10000")};
    const QString folder = QFileInfo(database).path() + u'/';
    for (const char *table : {"FTIWID", "FTIWORD"}) {
        const QString file = folder + QLatin1String(table) + QStringLiteral(".DB");
        if (QFile::exists(file))
            arguments << QStringLiteral("-cmd") << QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(file, QString::fromLatin1(table).toLower());
    }
    QProcess p;
    p.start(QStringLiteral("sqlite3"), arguments + QStringList{database, query});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QLineEdit *nameEdit(TFormDBEdit &form)
{
    for (QLineEdit *e : form.findChildren<QLineEdit *>())
        if (IsQvLayCompo(e) && LayoutFieldName(e) == QLatin1String("NAME"))
            return e;
    return nullptr;
}

// Arms the kill point from now on (the library reads it at every removal).
void armKill(const QString &killAt)
{
    if (!killAt.isEmpty())
        qputenv("QV_KILL_AT", killAt.toUtf8());
}

bool waitForFile(const QString &file, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!QFile::exists(file) && !deadline.hasExpired())
        QThread::msleep(20);
    return QFile::exists(file);
}

} // namespace

// A program of the tests below, on the folders of its parent.
class RecEditProgram : public MainWindowTest
{
protected:
    void SetUp() override
    {
        m_job = qEnvironmentVariable(JobVariable).split(u'|');
        if (m_job.size() != 4)
            GTEST_SKIP() << "runs only as a program of the record editor's kill tests";
        MainWindowTest::SetUp();
        const QString folder = m_job[0];
        useParentFolders(folder, {.programs = true, .registry = true});
        m_dialogs->setFallback(mrYes);
    }
    // Runs the command; fill gets the editor as the program shows it.
    void runEditor(const char *command, const std::function<void(TFormDBEdit &)> &fill)
    {
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
            if (!form)
                return int(mrCancel);
            form->setResult(0);
            fill(*form);
            return form->result();
        });
        window().UpdateActions();
        ASSERT_TRUE(window().ExecuteAction(QLatin1String(command))) << command;
    }
    QStringList m_job;
};

TEST_F(RecEditProgram, Runs)
{
    const QString job = m_job[1];
    const QString killAt = m_job[2];
    const QString barrier = m_job[3];
    start();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    if (job == QLatin1String("post")) {
        selectDocs({2});
        runEditor("ActDocEditDB", [&](TFormDBEdit &form) {
            nameEdit(form)->setText(NewName);
            armKill(killAt);
            form.BtnOk->click();
        });
    } else if (job.startsWith(QLatin1String("replace"))) {
        // "replace:<n>": n documents to a commit.
        runEditor("ActEditReplaceValues", [&](TFormDBEdit &form) {
            if (job.contains(u':'))
                form.ReplaceGroupSize = job.section(u':', 1).toInt();
            nameEdit(form)->setText(NewName);
            armKill(killAt);
            form.BtnOk->click();
        });
    } else if (job == QLatin1String("archive")) {
        selectDocs({2});
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *dlg = dynamic_cast<TFormDocVers *>(r.dialog);
            if (!dlg)
                return int(mrCancel);
            // Both programs have the dialog open before either presses OK.
            QFile ready(barrier + QStringLiteral(".") + QString::number(QCoreApplication::applicationPid()));
            EXPECT_TRUE(ready.open(QIODevice::WriteOnly));
            ready.close();
            EXPECT_TRUE(waitForFile(barrier, 60000));
            dlg->BtnOk->click();
            return dlg->result();
        });
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocVersNew")));
    }
    waitForIndex();
    EXPECT_TRUE(stop());
}

class RecEditKilled : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_dialogs->setFallback(mrOk);
    }
    QString database() const { return CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"); }
    QString sql(const QString &query) const { return runSql(database(), query); }
    // The names of the documents and, for each, whether the index holds the
    // new name's word for it.
    QString state() const
    {
        return sql(QStringLiteral("SELECT D.DOCID, D.NAME, EXISTS (SELECT 1 FROM FTIWID I JOIN FTIWORD W ON W.WORDID = I.WORDID "
                                  "WHERE I.DOCID = D.DOCID AND UPPER(W.WORD) = 'ZELTLAGER') FROM DOCUMENT D ORDER BY D.DOCID"));
    }
    std::unique_ptr<QProcess> startProgram(const QString &job, const QString &killAt, const QString &barrier = {})
    {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(JobVariable), QStringList{m_dir.path(), job, killAt, barrier}.join(u'|'));
        env.remove(QStringLiteral("QV_KILL_AT"));
        if (!killAt.isEmpty())
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RecEditProgram.Runs")});
        return child;
    }
    // The data folder as the first start left it, to start each round from.
    void keepData()
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), m_dir.filePath(QStringLiteral("data")),
                                                           m_dir.filePath(QStringLiteral("data.kept"))}),
                  0);
    }
    void restoreData()
    {
        QDir(m_dir.filePath(QStringLiteral("data"))).removeRecursively();
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), m_dir.filePath(QStringLiteral("data.kept")),
                                                           m_dir.filePath(QStringLiteral("data"))}),
                  0);
    }
    // Runs the job killed at the n-th removal of a journal or super-journal of
    // any of the databases (their commit points), n = 1, 2, ...,
    // until the job ends by itself; after each run check() looks at the next start.
    void killAtEachCommit(const QString &job, const std::function<void(int round)> &check)
    {
        start();
        waitForIndex();
        ASSERT_TRUE(stop());
        keepData();
        for (int n = 1; n <= 60; ++n) {
            SCOPED_TRACE(n);
            restoreData();
            auto child = startProgram(job, QStringLiteral("unlink:.DB-:%1").arg(n));
            ASSERT_TRUE(child->waitForFinished(120000));
            const bool killed = child->exitStatus() == QProcess::CrashExit;
            if (!killed) {
                ASSERT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
            }
            start();
            waitForIndex();
            check(n);
            ASSERT_TRUE(stop());
            if (!killed)
                return;
        }
        ADD_FAILURE() << "the job was still killed after 60 commits";
    }
    void killReplacementAtEachCommit(const QString &job, const QList<int> &possiblyChanged);
};

// Killed at any commit of an edited record's post, the next start shows the
// record old or new, and the index has the words of what the row holds.
TEST_F(RecEditKilled, APostKilledAtACommitLeavesTheRecordOldOrNewWithItsWords)
{
    bool sawNew = false;
    killAtEachCommit(QStringLiteral("post"), [&](int) {
        const QStringList rows = state().split(u'\n');
        ASSERT_EQ(rows.size(), 5);
        for (const QString &row : rows) {
            const QStringList cells = row.split(u'|');
            const bool isNew = cells[1] == NewName;
            if (cells[0] != QLatin1String("2")) {
                EXPECT_FALSE(isNew) << row.toStdString();
            }
            EXPECT_EQ(cells[2] == QLatin1String("1"), isNew) << row.toStdString();
            sawNew = sawNew || isNew;
        }
    });
    EXPECT_TRUE(sawNew);
    EXPECT_EQ(sql(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// Killed at any commit of a replacement over every document, each document
// is old or new, with the words of its row; the documents are stored a group
// at a time, in their order, so only whole groups are new (possiblyChanged:
// how many documents may be new after a kill; each of them is seen); the run
// that is not killed changes all of them. (The n-th commit is not the same
// moment in every run: the index's thread commits beside the posts.)
void RecEditKilled::killReplacementAtEachCommit(const QString &job, const QList<int> &possiblyChanged)
{
    int lastChanged = -1;
    QList<int> seen;
    killAtEachCommit(job, [&](int) {
        const QStringList rows = state().split(u'\n');
        ASSERT_EQ(rows.size(), 5);
        int changed = 0;
        for (const QString &row : rows) {
            const QStringList cells = row.split(u'|');
            const bool isNew = cells[1] == NewName;
            if (isNew) {
                EXPECT_EQ(changed, rows.indexOf(row)) << "not among the first: " << row.toStdString();
            }
            changed += isNew;
            EXPECT_EQ(cells[2] == QLatin1String("1"), isNew) << row.toStdString();
        }
        EXPECT_TRUE(possiblyChanged.contains(changed)) << changed;
        if (!seen.contains(changed))
            seen << changed;
        lastChanged = changed;
    });
    EXPECT_EQ(lastChanged, 5);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, possiblyChanged);
    EXPECT_EQ(sql(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// The five documents in one group: all or none.
TEST_F(RecEditKilled, AReplacementKilledAtACommitLeavesEachDocumentOldOrNewWithItsWords)
{
    killReplacementAtEachCommit(QStringLiteral("replace"), {0, 5});
}

// Two documents to a group: the groups stored before the kill are new.
TEST_F(RecEditKilled, AReplacementInGroupsKilledAtACommitKeepsTheGroupsStoredBefore)
{
    killReplacementAtEachCommit(QStringLiteral("replace:2"), {0, 2, 4, 5});
}

// Two programs archive one document at once: versions 1 and 2, each with a
// file of its own holding the document's content.
TEST_F(RecEditKilled, TwoProgramsArchivingOneDocumentGetTwoVersions)
{
    start();
    const QString folder = m_dir.filePath(QStringLiteral("akten/"));
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("Plan.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Stand 1");
    f.close();
    TSqlResult type = dm().DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME FROM APPL WHERE DOCTYPE = 'D'"));
    ASSERT_TRUE(type.next());
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '") + folder + QStringLiteral("Plan.txt', DOCTYPE = 'D', APPLNAME = '")
                             + type.value(0).toString().trimmed() + QStringLiteral("' WHERE DOCID = 2"));
    ASSERT_TRUE(stop());
    const QString barrier = m_dir.filePath(QStringLiteral("go"));
    auto first = startProgram(QStringLiteral("archive"), {}, barrier);
    auto second = startProgram(QStringLiteral("archive"), {}, barrier);
    QDeadlineTimer deadline(120000);
    while (QDir(m_dir.path()).entryList({QStringLiteral("go.*")}, QDir::Files).size() < 2 && !deadline.hasExpired())
        QThread::msleep(20);
    QFile go(barrier);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    for (auto *child : {first.get(), second.get()}) {
        ASSERT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
    start();
    const QStringList rows = sql(QStringLiteral("SELECT DOCVERS, FILENAME FROM DOCVERS WHERE DOCID = 2 ORDER BY DOCVERS")).split(u'\n');
    ASSERT_EQ(rows.size(), 2) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1|")));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("2|")));
    const QString file1 = rows[0].section(u'|', 1), file2 = rows[1].section(u'|', 1);
    EXPECT_NE(file1, file2);
    for (const QString &file : {file1, file2}) {
        QFile version(file);
        ASSERT_TRUE(version.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(version.readAll(), QByteArray("Stand 1"));
    }
}

// A full disk while the field defaults are saved: the error is shown, the
// form stays open with what was typed, and the old file is kept whole.
TEST_F(RecEditKilled, AFullDiskKeepsTheOldFieldDefaults)
{
    TSmallDisk disk(256);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    start();
    CurrCfg.CommonFilesPath = disk.path() + u'/';
    const QString file = DefaultValuesFilePath();
    ASSERT_TRUE(file.startsWith(disk.path())) << file.toStdString();
    const QByteArray old = "[Default]\r\nNAME=alt\r\nNOTE=\"eins\",\"zwei\"\r\n";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.close();
    disk.fill(QStringLiteral("voll"));
    bool stayedOpen = false;
    QString typed;
    const int asked = int(m_dialogs->requests().size());
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
        if (!form)
            return int(mrCancel);
        form->setResult(0);
        nameEdit(*form)->setText(QStringLiteral("neu und lang ") + QString(200, u'x'));
        form->BtnOk->click();
        stayedOpen = form->result() == 0;
        typed = nameEdit(*form)->text();
        return int(mrCancel);
    });
    window().UpdateActions();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocDefaultEntries")));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(typed.startsWith(QStringLiteral("neu und lang ")));
    QStringList errors;
    for (qsizetype i = asked + 1; i < m_dialogs->requests().size(); ++i)
        if (m_dialogs->requests().at(i).type == mtError)
            errors << m_dialogs->requests().at(i).text;
    ASSERT_FALSE(errors.isEmpty()) << m_dialogs->texts().join(u'\n').toStdString();
    EXPECT_TRUE(errors.last().contains(QStringLiteral("DefField.fvl"))) << errors.join(u'\n').toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // Nothing half-written is left beside it.
    QStringList left = QDir(disk.path()).entryList(QDir::Files);
    left.removeAll(QStringLiteral("voll"));
    left.removeAll(QStringLiteral("DefField.fvl"));
    left.removeAll(QStringLiteral("DefField.~fvl"));
    left.removeAll(QStringLiteral("Error.log"));   // the program's error log of the common folder
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}
