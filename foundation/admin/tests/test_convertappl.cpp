// The conversion of an older application database on table files: command
// columns renamed, the newer ones added, BOOLEAN columns made one-character
// text, the old "Other." columns dropped, the field defaults written as
// DefField.fvl, a shared list moved to its newer name; and a cancel.
#include "foundation/admin/convertappl.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/tests/dbfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/textcodec.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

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
        db().execute("CREATE TABLE APPL (APPLNAME CHAR(40), DOCTYPE CHAR(2), CHANGEDIR BOOLEAN, \"Open.ApplExe\" CHAR(254), "
                     "\"Open.Visible\" BOOLEAN, \"Other.FileAsParam\" BOOLEAN, \"Other.DDE\" BOOLEAN, APPLID INTEGER, "
                     "PRIMARY KEY (APPLNAME))");
        db().execute("INSERT INTO APPL (APPLNAME, DOCTYPE, CHANGEDIR, \"Open.ApplExe\", \"Open.Visible\") "
                     "VALUES ('Brief', 'D', 'T', '/usr/bin/lowriter', 'F')");
        db().execute("CREATE TABLE APPLCMD (APPLNAME CHAR(40), COMMANDNAME CHAR(40), \"Cmd.ApplExe\" CHAR(254), \"Cmd.Wait\" BOOLEAN)");
        db().execute("CREATE TABLE APPLEXT (APPLNAME CHAR(40), FILEEXT CHAR(10))");
        db().execute("CREATE TABLE TEMPLATE (APPLNAME CHAR(40), NAME CHAR(40), ASKNAME BOOLEAN)");
        db().execute("CREATE TABLE DEFFIELD (DOCID INTEGER, STATE CHAR(20), PROJECT CHAR(40), NUMBER CHAR(20))");
        db().execute("INSERT INTO DEFFIELD (DOCID, STATE, PROJECT) VALUES (7, 'neu', 'Allgemein')");
        QFile group(m_dir.path() + "/group.itm");
        ASSERT_TRUE(group.open(QIODevice::WriteOnly));
        group.write("Briefe\r\n");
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
