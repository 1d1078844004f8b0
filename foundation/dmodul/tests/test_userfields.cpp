// User-defined columns of DOCUMENT: the statements, changes that keep every
// value on each driver, a failed change that leaves the old column, another
// program connected, and a program killed at each step of a change and (the
// embedded engine) before each page write of its first commits.
#include "foundation/dmodul/userfields.h"
#include "dmodultest.h"
#include "foundation/base/config.h"
#include "foundation/base/qvdbfields.h"
#include "platform/db/tests/dbfixture.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>

namespace {

const char *const UserFieldsChildFolder = "QV_USERFIELDS_CHILD_FOLDER";
const char *const UserFieldsChildDriver = "QV_USERFIELDS_CHILD_DRIVER";
const char *const UserFieldsChildKillStep = "QV_USERFIELDS_CHILD_KILL_STEP";

// A share folder whose reserved-word list names ORDER.
class TReservedWords
{
public:
    TReservedWords()
    {
        m_saved = qgetenv("QUARVO_SHARE_DIR");
        QFile f(m_dir.path() + "/sqlres.txt");
        if (f.open(QIODevice::WriteOnly))
            f.write("SELECT\nORDER\nVALUE\n");
        qputenv("QUARVO_SHARE_DIR", m_dir.path().toUtf8());
    }
    ~TReservedWords() { m_saved.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", m_saved); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

void createDocumentTable(TDatabase &db)
{
    db.CreateTable("DOCUMENT", {{"DOCID", ftInteger, 0, true}, {"NAME", ftString, 40, false},
                                {"KUNDE", ftString, 40, false}, {"NUMMER", ftString, 10, false}},
                   {"DOCID"});
    db.execute("INSERT INTO DOCUMENT (DOCID, NAME, KUNDE, NUMMER) VALUES (1, 'Brief', 'Meier', '42')");
    db.execute("INSERT INTO DOCUMENT (DOCID, NAME, KUNDE, NUMMER) VALUES (2, 'Rechnung', 'Schulze-Hinterberger', '7')");
    db.execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (3, 'Notiz')");
}

// Copies the files of a test's database folder to a folder of its own
// under the temporary folder, for a look after a failed run; returns it.
QString keepDatabaseFiles(const QString &folder, const QString &name)
{
    const QString target = QDir::tempPath() + QStringLiteral("/qv-failed-%1-%2").arg(name).arg(QCoreApplication::applicationPid());
    QDir().mkpath(target);
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
        QFile::copy(f.absoluteFilePath(), target + u'/' + f.fileName());
    return target;
}

QStringList columnNames(TDatabase &db)
{
    QStringList names;
    for (const TFieldDef &def : db.fieldDefsOf("DOCUMENT"))
        names << def.Name.toUpper();
    return names;
}

QVariantList valuesOf(TDatabase &db, const QString &column)
{
    QVariantList values;
    TSqlResult q = db.execute("SELECT " + column + " FROM DOCUMENT ORDER BY DOCID");
    while (q.next())
        values << (q.value(0).isNull() ? QVariant() : QVariant(q.value(0).toString().trimmed()));
    return values;
}

// The message of an error with the engine's own texts behind it.
QString engineTexts(const Exception &e)
{
    QString text = e.message();
    if (const auto *engine = dynamic_cast<const EDBEngineError *>(&e))
        for (int i = 1; i < engine->ErrorCount(); ++i)
            text += QStringLiteral(" | ") + engine->Errors(i).Message;
    return text;
}

bool pendingChangeLeft(TDatabase &db)
{
    if (!db.TableExists(kFieldChangeTable))
        return false;
    TSqlResult q = db.execute(QStringLiteral("SELECT COUNT(*) FROM ") + kFieldChangeTable);
    return q.next() && q.value(0).toInt() > 0;
}

} // namespace

TEST(UserFieldStatements, DropQuotesOnlyAReservedColumn)
{
    TReservedWords words;
    EXPECT_EQ(AddFieldSql("KUNDE", "CHAR(40)"), "ALTER TABLE DOCUMENT ADD KUNDE CHAR(40)");
    EXPECT_EQ(CopyFieldSql("KUNDE", "QVTMPFIELD"), "UPDATE DOCUMENT SET QVTMPFIELD=KUNDE");
    EXPECT_EQ(CopyFieldSql("KUNDE", "QVTMPFIELD", 20), "UPDATE DOCUMENT SET QVTMPFIELD=SUBSTRING(KUNDE FROM 1 FOR 20)");
    EXPECT_EQ(DropFieldSql("KUNDE"), "ALTER TABLE DOCUMENT DROP KUNDE");
    EXPECT_EQ(DropFieldSql("Order"), "ALTER TABLE DOCUMENT DROP \"Order\"");
}

class UserFields : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            createDocumentTable(db());
    }
    TReservedWords m_words;
};
QV_DB_TEST_ON_ALL_DRIVERS(UserFields);

TEST_P(UserFields, ChangesKeepEveryValue)
{
    struct Case
    {
        const char *oldName;
        const char *newName;
        TFieldType type;
        int size;
        QVariantList values;
    } cases[] = {
        // A text shrunk: the longer value is cut to the new size.
        {"KUNDE", "", ftString, 12, {"Meier", "Schulze-Hint", QVariant()}},
        // Renamed with the same type.
        {"KUNDE", "KUNDENNAME", ftString, 40, {"Meier", "Schulze-Hint", QVariant()}},
        // Text into a number: Firebird refuses it as a type change of the column.
        {"NUMMER", "", ftInteger, 0, {"42", "7", QVariant()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.oldName);
        std::vector<int> steps;
        TFieldChangeObserver observer;
        observer.Step = [&](int step, const QString &, const QString &) { steps.push_back(step); };
        ChangeDocumentField(db(), c.oldName, c.newName, c.type, c.size, observer);
        const QString name = QString(c.newName).isEmpty() ? QString(c.oldName) : QString(c.newName);
        EXPECT_EQ(valuesOf(db(), name), c.values);
        EXPECT_FALSE(columnNames(db()).contains("QVTMPFIELD"));
        EXPECT_FALSE(pendingChangeLeft(db()));
        if (!isStandard()) {
            EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
        }
    }
    // The rebuild keeps a column's place, the six steps move it to the end.
    EXPECT_EQ(columnNames(db()), (QStringList{"DOCID", "NAME", "KUNDENNAME", "NUMMER"}));
    EXPECT_EQ(db().fieldDefsOf("DOCUMENT").at(3).DataType, ftInteger);
    EXPECT_EQ(valuesOf(db(), "NAME"), (QVariantList{"Brief", "Rechnung", "Notiz"}));
}

TEST_P(UserFields, AddAndDropAColumnWithAReservedName)
{
    AddDocumentField(db(), "\"ORDER\"", ftInteger, 0);
    db().execute("UPDATE DOCUMENT SET \"ORDER\" = DOCID");
    EXPECT_TRUE(columnNames(db()).contains("ORDER"));
    DropDocumentField(db(), "ORDER");
    DropDocumentField(db(), "kunde");
    EXPECT_EQ(columnNames(db()), (QStringList{"DOCID", "NAME", "NUMMER"}));
    EXPECT_EQ(valuesOf(db(), "NUMMER"), (QVariantList{"42", "7", QVariant()}));
}

TEST_P(UserFields, AFailedCopyLeavesTheOldColumn)
{
    if (isStandard())
        GTEST_SKIP() << "the embedded engine converts every text into a number";
    db().execute("UPDATE DOCUMENT SET NUMMER = 'abc' WHERE DOCID = 2");
    EXPECT_NE(firstCode([&] { ChangeDocumentField(db(), "NUMMER", "", ftInteger, 0); }), 0);
    EXPECT_EQ(columnNames(db()), (QStringList{"DOCID", "NAME", "KUNDE", "NUMMER"}));
    EXPECT_EQ(valuesOf(db(), "NUMMER"), (QVariantList{"42", "abc", QVariant()}));
    EXPECT_FALSE(pendingChangeLeft(db()));
}

// The child: changes KUNDE into KUNDENNAME CHAR(10) and dies at the chosen
// step, as the progress window shows it (after the step was recorded,
// before its statement ran).
TEST(UserFieldsChild, ChangesAndIsKilled)
{
    const QString folder = qEnvironmentVariable(UserFieldsChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as the child of KilledAtEachStepLeavesOldOrNew";
    TReservedWords words;
    const int killStep = qEnvironmentVariableIntValue(UserFieldsChildKillStep);
    auto db = makeTestDatabase(TTestDriver(qEnvironmentVariableIntValue(UserFieldsChildDriver)), folder);
    db->Open();
    TFieldChangeObserver observer;
    observer.Step = [&](int step, const QString &, const QString &) {
        if (step == killStep)
            std::raise(SIGKILL);
    };
    try {
        ChangeDocumentField(*db, "KUNDE", "KUNDENNAME", ftString, 10, observer);
    } catch (const Exception &e) {
        FAIL() << engineTexts(e).toStdString();
    }
    // Tells a parent that counts kill points that the change ran to its end.
    std::fputs("change finished\n", stdout);
    std::fflush(stdout);
    std::raise(SIGKILL);
}

namespace {

// Runs the child that changes KUNDE into KUNDENNAME with the extra
// environment, checks that it was killed and returns its output.
std::string runKilledChild(const QString &folder, TTestDriver driver, const QProcessEnvironment &extra)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(UserFieldsChildFolder, folder);
    env.insert(UserFieldsChildDriver, QString::number(int(driver)));
    env.insert(extra);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=UserFieldsChild.ChangesAndIsKilled"});
    const bool ended = child.waitForFinished(60000);
    const std::string output = child.readAll().toStdString();
    EXPECT_TRUE(ended) << output;
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << output;
    return output;
}

// After a killed change: the next opening settles it, and the table holds the
// old column with its values or the new one with the cut values, nothing
// else, in a sound database; then it goes back to the old column for the
// next round when reset. finishedExpected: -1 either, 0 the old column, 1
// the new one.
void expectOldOrNew(TDatabase &db, const QString &folder, const QString &round, int finishedExpected, bool reset)
{
    // An engine error names the round and keeps the database file for a look.
    try {
        db.Open();
        // The server may list the killed program's attachment for a moment.
        QString why;
        bool settled = false;
        for (int attempt = 0; attempt < 50 && !(settled = FinishPendingFieldChange(db, &why)); ++attempt)
            QThread::msleep(100);
        ASSERT_TRUE(settled) << why.toStdString();
        QStringList columns = columnNames(db);
        columns.sort();
        EXPECT_FALSE(pendingChangeLeft(db));
        const bool finished = columns.contains("KUNDENNAME");
        if (finishedExpected >= 0) {
            EXPECT_EQ(finished, finishedExpected == 1);
        }
        EXPECT_EQ(columns, (QStringList{"DOCID", finished ? "KUNDENNAME" : "KUNDE", "NAME", "NUMMER"}));
        EXPECT_EQ(valuesOf(db, finished ? "KUNDENNAME" : "KUNDE"),
                  (QVariantList{"Meier", finished ? "Schulze-Hi" : "Schulze-Hinterberger", QVariant()}));
        EXPECT_EQ(valuesOf(db, "NAME"), (QVariantList{"Brief", "Rechnung", "Notiz"}));
        EXPECT_EQ(db.checkIntegrity(), QStringList());
        // Back to the start for the next kill.
        if (reset && finished)
            ChangeDocumentField(db, "KUNDENNAME", "KUNDE", ftString, 40);
        if (reset)
            db.execute("UPDATE DOCUMENT SET KUNDE = 'Schulze-Hinterberger' WHERE DOCID = 2");
        db.Close();
    } catch (const Exception &e) {
        const QString text = engineTexts(e);
        const QString kept = keepDatabaseFiles(folder, "userfields-" + round);
        FAIL() << round.toStdString() << ": " << text.toStdString() << " (database kept in " << kept.toStdString()
               << ")";
    }
}

} // namespace

// Killed at each step on a server; on STANDARD at each removal of the
// journal of DOCUMENT.DB (the commit points of the rebuild).
TEST_P(UserFields, KilledAtEachStepLeavesOldOrNew)
{
#ifndef QV_KILLPOINT_LIB
    if (isStandard())
        GTEST_SKIP() << "the kill-point library is not built";
#endif
    db().Close();
    for (int kill = 1; kill <= (isStandard() ? 3 : 7); ++kill) {
        SCOPED_TRACE(kill);
        QProcessEnvironment env;
        if (isStandard()) {
#ifdef QV_KILLPOINT_LIB
            env.insert("QV_KILL_AT", QString("unlink:DOCUMENT.DB-journal:%1").arg(kill));
            env.insert("LD_PRELOAD", QV_KILLPOINT_LIB);
#endif
        } else {
            env.insert(UserFieldsChildKillStep, QString::number(kill));
        }
        runKilledChild(folder(), driver(), env);
        if (HasFailure())
            return;
        // On a server: before the old column was dropped the change is undone, after it finished.
        expectOldOrNew(db(), folder(), QStringLiteral("kill%1").arg(kill), isStandard() ? -1 : kill >= 3, true);
    }
}

// The embedded engine killed before each of the first writes of database
// pages while it changes the column: those of the commit that makes the
// change table and of the first statements. The rounds go on on one database
// as a user's program would, each opening settling what the last kill left:
// every opening finds the old or the new column in a sound database. A table
// takes only so many changes of its columns before Firebird wants it
// restored: the start's copy comes back every so many rounds.
// Not yet held further on: a kill at a later write (the 103rd) can leave a
// row whose older version the engine never wrote, and Firebird 3 then stops
// reading the table with "internal Firebird consistency check (cannot find
// record back version (291))".
TEST_P(UserFields, KilledBetweenPageWritesLeavesOldOrNew)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    if (driver() != TTestDriver::InterBase)
        GTEST_SKIP() << "the pages are written by this program only with the embedded engine";
    db().Close();
    const QString file = folder() + "test.fdb", start = folder() + "start.fdb";
    ASSERT_TRUE(QFile::copy(file, start));
    const int lastWrite = 60, roundsPerCopy = 20;
    for (int kill = 1; kill <= lastWrite; ++kill) {
        SCOPED_TRACE(kill);
        if (kill % roundsPerCopy == 0) {
            ASSERT_TRUE(QFile::remove(file) && QFile::copy(start, file));
        }
        QProcessEnvironment env;
        env.insert("QV_KILL_AT", QString("write:test.fdb:%1").arg(kill));
        env.insert("LD_PRELOAD", QV_KILLPOINT_LIB);
        // Each of these kills comes before the change's end.
        EXPECT_EQ(runKilledChild(folder(), driver(), env).find("change finished"), std::string::npos);
        if (HasFailure())
            return;
        expectOldOrNew(db(), folder(), QStringLiteral("write%1").arg(kill), -1, true);
        if (HasFailure())
            return;
    }
#endif
}

// The data module settles a change a killed program left before its
// document query reads the table; it adds the attachment mark of mail
// documents once, with its description.
TEST_P(UserFields, TheModuleSettlesALeftChangeAndAddsTheAttachmentMark)
{
    if (isStandard())
        GTEST_SKIP() << "one transaction of the engine leaves nothing to settle";
    db().Close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(UserFieldsChildFolder, folder());
    env.insert(UserFieldsChildDriver, QString::number(int(driver())));
    env.insert(UserFieldsChildKillStep, "5");   // killed before the values go back
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=UserFieldsChild.ChangesAndIsKilled"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    CurrCfg = TCurrConfigRec();
    CurrCfg.DocDbPath = folder();
    TestDModul dm(db());
    dm->QvDBFields = std::make_unique<TQvDBFields>();
    dm->DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT"};
    // The killed program's attachment may still be listed for a moment.
    for (int attempt = 0; attempt < 50; ++attempt) {
        dm->DokSQL.Open();
        if (!dm->DokSQL.FindField("QVTMPFIELD"))
            break;
        dm->DokSQL.Close();
        QThread::msleep(100);
    }
    ASSERT_TRUE(dm->DokSQL.Active());
    EXPECT_FALSE(dm->DokSQL.FindField("QVTMPFIELD"));
    EXPECT_FALSE(dm->DokSQL.FindField("KUNDE"));
    ASSERT_TRUE(dm->DokSQL.FindField("KUNDENNAME"));
    EXPECT_EQ(valuesOf(dm->DatabaseDoc, "KUNDENNAME"), (QVariantList{"Meier", "Schulze-Hi", QVariant()}));

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(AddMailAttachIconField(*dm));
        EXPECT_TRUE(dm->DokSQL.Active());
        ASSERT_TRUE(dm->DokSQL.FindField("MAILATTACHICO"));
        EXPECT_EQ(dm->DokSQL.FindField("MAILATTACHICO")->Size(), 1);
    }
    const TQvDBField *mark = dm->QvDBFields->GetDBField("MAILATTACHICO");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->Caption, "Anlage");
    EXPECT_EQ(mark->EditStyle, esCheckBox);
    EXPECT_EQ(mark->DBEditTabSh, 0);
    EXPECT_TRUE(mark->Visible);
    EXPECT_FALSE(mark->ShowInSearchMenu);
    TQvDBFields saved;
    ASSERT_TRUE(saved.LoadFromFile(folder() + "document.fld"));
    EXPECT_EQ(saved.Names(), QStringList{"MAILATTACHICO"});
    dm->DokSQL.Close();
    CurrCfg = TCurrConfigRec();
}
