// The maintenance dialog: which jobs it offers, compacting the document
// database with its datasets closed and opened again, a compaction refused
// while another program is connected, and the clean-up of the temporary
// folder (old entries go to the trash; recent ones, a running instance's
// folder and links stay).
#include "dbfieldsfixture.h"
#include "foundation/dialogs/admin/dbrepair.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/lockedfile.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <sys/time.h>

namespace {

void makeFile(const QString &path, const QDateTime &modified)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Dates a folder (or file) back without following a link.
void ageEntry(const QString &path, const QDateTime &modified)
{
    struct timeval times[2] = {};
    times[0].tv_sec = times[1].tv_sec = modified.toSecsSinceEpoch();
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

// Only this job ticked.
void onlyJob(TFormDbRepair &form, QCheckBox *job)
{
    for (QCheckBox *box : {form.CBRepair, form.CBFtiUpdate, form.CBDelTempFiles})
        box->setChecked(box == job);
    form.CBOptionsClick();
}

} // namespace

class DbRepairTest : public DbFieldsTest {};
QV_DB_TEST_ON_ALL_DRIVERS(DbRepairTest);

TEST_P(DbRepairTest, OffersTheJobsTheDatabasesAllow)
{
    CurrCfg.FtiCreateMode = 0;
    TFormDbRepair form(dm());
    EXPECT_EQ(form.windowTitle(), "Datenbankpflege");
    EXPECT_EQ(form.CBRepair->isEnabled(), isStandard());   // servers are never compacted
    EXPECT_EQ(form.CBRepair->isChecked(), isStandard());
    EXPECT_FALSE(form.CBFtiUpdate->isEnabled());
    EXPECT_FALSE(form.CBFtiUpdate->isChecked());
    EXPECT_TRUE(form.BtnExecute->isEnabled());
    EXPECT_EQ(form.LabelHinweis->isVisibleTo(&form), isStandard());
    saveScreenshot(form, QString::fromStdString("dbrepair_" + testDriverLabel(driver())));
    onlyJob(form, nullptr);
    EXPECT_FALSE(form.BtnExecute->isEnabled());
    EXPECT_FALSE(form.LabelHinweis->isVisibleTo(&form));
}

TEST_P(DbRepairTest, CompactsTheDocumentFileAndOpensItsDatasetsAgain)
{
    if (!isStandard())
        GTEST_SKIP() << "only the embedded engine's table files are compacted";
    TDatabase &db = dm().DatabaseDoc;
    db.StartTransaction();
    for (int i = 10; i < 3000; ++i)
        db.execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (:I, 'Platzhalter für eine lange Zeile')", {{"I", i}});
    db.Commit();
    db.execute("DELETE FROM DOCUMENT WHERE DOCID >= 10");
    dm().DokSQL.Close();
    dm().DokSQL.Open();
    const QString file = folder() + "DOCUMENT.DB";
    const qint64 before = QFileInfo(file).size();

    TFormDbRepair form(dm());
    form.Now = QDateTime::currentDateTime();   // no pauses between the tables
    onlyJob(form, form.CBRepair);
    DialogAnswerer none;
    form.BtnExecuteClick();
    EXPECT_TRUE(none.texts().isEmpty()) << none.texts().join('|').toStdString();
    EXPECT_LT(QFileInfo(file).size(), before);
    EXPECT_TRUE(dm().DokSQL.Active());
    EXPECT_EQ(dm().DokSQL.RecordCount(), 2);
    EXPECT_EQ(values("KUNDE"), (QVariantList{"Meier", "Schulze-Hinterberger"}));
    EXPECT_EQ(db.checkIntegrity(), QStringList());
    EXPECT_EQ(form.ProgressBar->value(), form.ProgressBar->maximum());
    EXPECT_TRUE(form.BtnClose->isEnabled());
    EXPECT_TRUE(form.BtnExecute->isVisibleTo(&form));
}

TEST_P(DbRepairTest, ACompactionWaitsForAnotherProgram)
{
    if (!isStandard())
        GTEST_SKIP() << "only the embedded engine's table files are compacted";
    QProcess other;
    QByteArray seen;
    ASSERT_TRUE(startConnectedProgram(other, folder(), driver(), &seen)) << seen.toStdString();

    const QString file = folder() + "DOCUMENT.DB";
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TFormDbRepair form(dm());
    form.Now = QDateTime::currentDateTime();
    onlyJob(form, form.CBRepair);
    DialogAnswerer dialogs({mrOk, mrCancel});   // tries again once, then gives up
    form.BtnExecuteClick();
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Datenbank \"DOCUMENT\" ist in Gebrauch.\nBeenden Sie alle")) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(dialogs.texts()[1], dialogs.texts()[0]);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_TRUE(dm().DokSQL.Active());
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(20000));
}

TEST_P(DbRepairTest, OldTemporaryEntriesGoToTheTrash)
{
    if (!isStandard())
        GTEST_SKIP() << "the temporary folder does not depend on the database";
    QTemporaryDir temp, trashHome, outside;
    const QString savedTemp = TempPath;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    TempPath = temp.path() + '/';
    qputenv("XDG_DATA_HOME", trashHome.path().toUtf8());
    const auto restore = onScopeExit([&] {
        TempPath = savedTemp;
        savedData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedData);
    });
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime old = now.addDays(-3);
    makeFile(TempPath + "alt.tmp", old);
    makeFile(TempPath + "gestern.tmp", now.addDays(-1));
    // The folder of a running instance, dated long ago, and one no instance holds.
    QDir().mkdir(TempPath + "4711");
    shell::TLockedFile running(TempPath + "4711/" + TDModul::PrivateFolderLockName(), shell::TLockedFile::Exclusive, true);
    makeFile(TempPath + "4711/tempdoc.db", old);
    QDir().mkdir(TempPath + "815");
    makeFile(TempPath + "815/" + TDModul::PrivateFolderLockName(), old);
    // A link to an old file outside the folder.
    makeFile(outside.path() + "/fremd.txt", old);
    ASSERT_TRUE(QFile::link(outside.path() + "/fremd.txt", TempPath + "verweis"));
    ageEntry(TempPath + "4711", old);
    ageEntry(TempPath + "815", old);

    TFormDbRepair form(dm());
    form.Now = now.addSecs(60);
    onlyJob(form, form.CBDelTempFiles);
    DialogAnswerer none;
    form.BtnExecuteClick();
    EXPECT_TRUE(none.texts().isEmpty()) << none.texts().join('|').toStdString();

    struct Case
    {
        const char *entry;
        bool stays;
    } cases[] = {{"alt.tmp", false}, {"gestern.tmp", true}, {"4711", true}, {"815", false}, {"verweis", true}};
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(TempPath + c.entry) || QFileInfo(TempPath + c.entry).isSymLink(), c.stays) << c.entry;
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/fremd.txt"));
    EXPECT_TRUE(QFileInfo::exists(trashHome.path() + "/Trash/files/alt.tmp"));
}
