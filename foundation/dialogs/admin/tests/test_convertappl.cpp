// The conversion of an older application database on table files: command
// columns renamed, the newer ones added, BOOLEAN columns made one-character
// text, the old "Other." columns dropped, the field defaults written as
// DefField.fvl, a shared list moved to its newer name; a cancel; and a
// second program killed at each commit point of the conversion.
#include "foundation/dialogs/admin/convertappl.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/tests/dbfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/textcodec.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char *const ConvertApplChildFolder = "QV_CONVERT_APPL_CHILD_FOLDER";

// The older layout: BOOLEAN columns, command columns with a point, the old
// "Other." columns, the field defaults as a table, the old name of a list.
void createOlderApplTables(TDatabase &db, const QString &folder)
{
    db.execute("CREATE TABLE APPL (APPLNAME CHAR(40), DOCTYPE CHAR(2), CHANGEDIR BOOLEAN, \"Open.ApplExe\" CHAR(254), "
               "\"Open.Visible\" BOOLEAN, \"Other.FileAsParam\" BOOLEAN, \"Other.DDE\" BOOLEAN, APPLID INTEGER, "
               "PRIMARY KEY (APPLNAME))");
    db.execute("INSERT INTO APPL (APPLNAME, DOCTYPE, CHANGEDIR, \"Open.ApplExe\", \"Open.Visible\") "
               "VALUES ('Brief', 'D', 'T', '/usr/bin/lowriter', 'F')");
    db.execute("CREATE TABLE APPLCMD (APPLNAME CHAR(40), COMMANDNAME CHAR(40), \"Cmd.ApplExe\" CHAR(254), \"Cmd.Wait\" BOOLEAN)");
    db.execute("CREATE TABLE APPLEXT (APPLNAME CHAR(40), FILEEXT CHAR(10))");
    db.execute("CREATE TABLE TEMPLATE (APPLNAME CHAR(40), NAME CHAR(40), ASKNAME BOOLEAN)");
    db.execute("CREATE TABLE DEFFIELD (DOCID INTEGER, STATE CHAR(20), PROJECT CHAR(40), NUMBER CHAR(20))");
    db.execute("INSERT INTO DEFFIELD (DOCID, STATE, PROJECT) VALUES (7, 'neu', 'Allgemein')");
    QFile group(folder + "/group.itm");
    ASSERT_TRUE(group.open(QIODevice::WriteOnly));
    group.write("Briefe\r\n");
}

class ConvertAppl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CurrCfg = TCurrConfigRec();
        CurrCfg.ApplDbPath = m_dir.path() + "/";
        m_dm = std::make_unique<TDModul>(&m_session);
        SetParadoxParams(db(), m_dir.path() + "/");
        db().Open();
        createOlderApplTables(db(), m_dir.path());
    }
    void TearDown() override
    {
        m_dm->CloseApplDB();
        m_dm.reset();
        CurrCfg = TCurrConfigRec();
    }
    TDatabase &db() { return m_dm->DatabaseAppl; }
    QStringList columns(const QString &table)
    {
        QStringList names;
        for (const TFieldDef &def : db().fieldDefsOf(table))
            names << def.Name;
        return names;
    }

    QTemporaryDir m_dir;
    TSession m_session;
    std::unique_ptr<TDModul> m_dm;
};

} // namespace

TEST_F(ConvertAppl, TheOlderColumnsAndFilesBecomeTheCurrentOnes)
{
    DialogAnswerer dialogs({mrOk});
    ASSERT_TRUE(ConvertApplicationDatabase(*m_dm));
    EXPECT_EQ(dialogs.texts().size(), 1);
    const QStringList appl = columns("APPL");
    for (const char *now : {"Open_ApplExe", "Open_Visible", "Open_CreateNewProc", "Open_ExecMacro", "New_CreateNewProc",
                            "Print_ExecMacro"})
        EXPECT_TRUE(appl.contains(now)) << now << " " << appl.join(',').toStdString();
    for (const char *gone : {"Open.ApplExe", "Other.FileAsParam", "Other.DDE", "APPLID"})
        EXPECT_FALSE(appl.contains(gone, Qt::CaseInsensitive)) << gone;
    EXPECT_EQ(db().declaredTypeOf("APPL", "CHANGEDIR"), "CHAR(1)");
    EXPECT_EQ(db().declaredTypeOf("APPL", "Open_ApplExe"), "CHAR(254)");   // type and size unchanged
    EXPECT_EQ(db().declaredTypeOf("TEMPLATE", "ASKNAME"), "CHAR(1)");
    EXPECT_TRUE(columns("APPLCMD").contains("Cmd_ApplExe"));
    {
        TSqlResult q = db().execute("SELECT \"Open_ApplExe\", CHANGEDIR FROM APPL");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString().trimmed(), "/usr/bin/lowriter");
        EXPECT_EQ(q.value(1).toString(), "T");
    }
    EXPECT_EQ(ReadTextFile(m_dir.path() + "/DefField.fvl"), "[Default]\r\nSTATE=neu\r\nPROJECT=Allgemein\r\n");
    EXPECT_TRUE(QFile::exists(m_dir.path() + "/category.itm"));
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/group.itm"));
    EXPECT_EQ(db().checkIntegrity(), QStringList());
    EXPECT_FALSE(db().isExclusive());
}

TEST_F(ConvertAppl, ACancelLeavesTheOlderDatabase)
{
    DialogAnswerer dialogs({mrCancel, mrYes});
    EXPECT_FALSE(ConvertApplicationDatabase(*m_dm));
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].startsWith("Achtung, der ")) << dialogs.texts()[1].toStdString();
    EXPECT_TRUE(columns("APPL").contains("Open.ApplExe"));
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/DefField.fvl"));
    EXPECT_TRUE(QFile::exists(m_dir.path() + "/group.itm"));
}

// The child: converts the folder of its parent and is killed where the
// environment says.
TEST(ConvertApplChild, Converts)
{
    const QString folder = qEnvironmentVariable(ConvertApplChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as the child of ConvertApplKilled.AtEachCommitPointTheDatabaseIsOldOrNew";
    CurrCfg.ApplDbPath = folder + "/";
    TSession session;
    TDModul dm(&session);
    SetParadoxParams(dm.DatabaseAppl, folder + "/");
    dm.DatabaseAppl.Open();
    DialogAnswerer dialogs({mrOk});
    ConvertApplicationDatabase(dm);
}

TEST(ConvertApplKilled, AtEachCommitPointTheDatabaseIsOldOrNew)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    // The n-th removal of a journal (SQLite's commit points) until the child
    // gets through; the field defaults written beside (first rename, before
    // the commit) and put in place (second rename, after it); the shared
    // list's move.
    QStringList killPoints;
    for (int n = 1; n <= 12; ++n)
        killPoints << QString("unlink:-journal:%1").arg(n);
    killPoints << "rename:.qvnew:1" << "renamed:.qvnew:1" << "rename:.qvnew:2" << "renamed:.qvnew:2" << "rename:group.itm";
    int oldSeen = 0, newSeen = 0;
    for (const QString &killAt : killPoints) {
        SCOPED_TRACE(killAt.toStdString());
        QTemporaryDir dir;
        {
            TSession session;
            TDatabase db(&session);
            SetParadoxParams(db, dir.path() + "/");
            db.Open();
            createOlderApplTables(db, dir.path());
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ConvertApplChildFolder, dir.path());
        env.insert("QV_KILL_AT", killAt);
        env.insert("LD_PRELOAD", QV_KILLPOINT_LIB);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ConvertApplChild.Converts"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        if (killAt.startsWith("unlink:") && child.exitStatus() == QProcess::NormalExit) {
            ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
            continue;   // no n-th commit point: the child got through
        }
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << output.toStdString();

        // The next opening of the application table settles the files.
        CurrCfg = TCurrConfigRec();
        CurrCfg.ApplDbPath = dir.path() + "/";
        TSession session;
        TDModul dm(&session);
        SetParadoxParams(dm.DatabaseAppl, dir.path() + "/");
        dm.OpenApplDB();
        TDatabase &db = dm.DatabaseAppl;
        EXPECT_EQ(db.checkIntegrity(), QStringList());
        const bool converted = db.declaredTypeOf("APPL", "CHANGEDIR") == "CHAR(1)";
        converted ? ++newSeen : ++oldSeen;
        QStringList appl;
        for (const TFieldDef &def : db.fieldDefsOf("APPL"))
            appl << def.Name;
        const QString exe = converted ? "Open_ApplExe" : "Open.ApplExe";
        EXPECT_TRUE(appl.contains(exe)) << appl.join(',').toStdString();
        EXPECT_EQ(appl.contains("Other.DDE"), !converted) << appl.join(',').toStdString();
        EXPECT_EQ(appl.contains("Print_ExecMacro"), converted) << appl.join(',').toStdString();
        EXPECT_EQ(db.declaredTypeOf("TEMPLATE", "ASKNAME"), converted ? "CHAR(1)" : "BOOLEAN");
        {
            TSqlResult q = db.execute("SELECT APPLNAME, \"" + exe + "\", CHANGEDIR FROM APPL");
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString().trimmed(), "Brief");
            EXPECT_EQ(q.value(1).toString().trimmed(), "/usr/bin/lowriter");
            if (converted)
                EXPECT_EQ(q.value(2).toString(), "T");
            else
                EXPECT_FALSE(q.value(2).isNull());
            EXPECT_FALSE(q.next());
        }
        EXPECT_TRUE(QDir(dir.path()).entryList({"*.qvnew"}).isEmpty());
        if (converted)
            EXPECT_EQ(ReadTextFile(dir.path() + "/DefField.fvl"), "[Default]\r\nSTATE=neu\r\nPROJECT=Allgemein\r\n");
        else
            EXPECT_FALSE(QFile::exists(dir.path() + "/DefField.fvl"));
        dm.CloseApplDB();
        CurrCfg = TCurrConfigRec();
    }
    EXPECT_GT(oldSeen, 0) << "a kill before the commit";
    EXPECT_GT(newSeen, 0) << "a kill after the commit";
#endif
}
