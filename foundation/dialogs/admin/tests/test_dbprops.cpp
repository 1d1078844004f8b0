// The database properties dialog: pages only for databases opened through an
// access file, the login box of the embedded engine, a changed page writing
// only its own access file, and an applied change surviving Cancel.
#include "foundation/dialogs/admin/dbprops.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DbPropsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CurrCfg = TCurrConfigRec();
        m_dm = std::make_unique<TDModul>(&m_session);
        for (TDatabase *db : {&m_dm->DatabaseDoc, &m_dm->DatabaseAppl}) {
            db->DriverName = "STANDARD";
            db->LoginPrompt = true;
            db->Params = QStringList{"PATH=" + m_dir.path() + "/", "DEFAULT DRIVER=PARADOX"};
        }
    }
    void TearDown() override
    {
        m_dm.reset();
        CurrCfg = TCurrConfigRec();
    }
    // Both databases opened through access files of their own.
    void openedThroughAccessFiles()
    {
        CurrCfg.DocDbFile = docFile();
        CurrCfg.DocDbPath = m_dir.path() + "/";
        CurrCfg.Caption = "Archiv";
        CurrCfg.ApplDbFile = applFile();
        CurrCfg.ApplDbPath = m_dir.path() + "/";
        for (const QString &file : {docFile(), applFile()}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Program]\nName=Quarvo\n");
        }
    }
    QString docFile() const { return m_dir.path() + "/archiv.qvp"; }
    QString applFile() const { return m_dir.path() + "/typen.qvp"; }
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    TSession m_session;
    std::unique_ptr<TDModul> m_dm;
};

} // namespace

TEST_F(DbPropsTest, DatabasesOpenedFromTheirTablesHaveNoPage)
{
    CurrCfg.DocDbFile = m_dir.path() + "/DOCUMENT.DB";
    CurrCfg.ApplDbFile = m_dir.path() + "/APPL.DB";
    TFormDbProps form(*m_dm);
    EXPECT_EQ(form.windowTitle(), "Datenbank-Eigenschaften");
    EXPECT_EQ(form.PageControl->count(), 0);
    EXPECT_FALSE(form.BtnApply->isEnabled());
    form.BtnOk->click();
    EXPECT_FALSE(form.ReopenDoc);
    EXPECT_FALSE(form.ReopenAppl);
}

TEST_F(DbPropsTest, OnlyTheChangedPageWritesItsAccessFile)
{
    openedThroughAccessFiles();
    TFormDbProps form(*m_dm);
    ASSERT_EQ(form.PageControl->count(), 2);
    EXPECT_EQ(form.PageControl->currentWidget(), form.TabSheetDocDB);
    EXPECT_EQ(form.DocEditCaption->text(), "Archiv");
    EXPECT_EQ(form.DocEditDriver->text(), "STANDARD");
    // The embedded engine never asks for a login.
    EXPECT_FALSE(form.DocCBLogin->isEnabled());
    EXPECT_FALSE(form.DocCBLogin->isChecked());
    EXPECT_FALSE(form.BtnApply->isEnabled());
    {
        form.show();
        QApplication::processEvents();
        QDir().mkpath(QDir::currentPath() + "/screenshots");
        form.grab().save(QDir::currentPath() + "/screenshots/dbprops.png");
    }

    const QByteArray docBefore = contents(docFile());
    form.ApplMemoParams->setPlainText(form.ApplMemoParams->toPlainText() + "\nLANGDRIVER=ascii");
    EXPECT_TRUE(form.BtnApply->isEnabled());
    DialogAnswerer none;
    form.BtnOk->click();
    EXPECT_TRUE(none.texts().isEmpty()) << none.texts().join('|').toStdString();
    EXPECT_TRUE(form.ReopenAppl);
    EXPECT_FALSE(form.ReopenDoc);
    EXPECT_EQ(contents(docFile()), docBefore);
    TMemIniFile written(applFile());
    EXPECT_EQ(written.ReadString("ApplDB_Params", "LANGDRIVER", QString()), "ascii");
    EXPECT_EQ(written.ReadString("ApplDB", "DriverName", QString()), "STANDARD");
    EXPECT_TRUE(written.ReadString("DocDB", "DriverName", QString()).isEmpty());
}

TEST_F(DbPropsTest, AnAppliedChangeStaysAfterCancel)
{
    openedThroughAccessFiles();
    TFormDbProps form(*m_dm);
    form.DocEditCaption->setText("Neues Archiv");
    emit form.DocEditCaption->textEdited("Neues Archiv");
    ASSERT_TRUE(form.BtnApply->isEnabled());
    form.BtnApply->click();
    EXPECT_FALSE(form.BtnApply->isEnabled());
    form.BtnCancel->click();
    EXPECT_TRUE(form.ReopenDoc);
    EXPECT_FALSE(form.ReopenAppl);
    EXPECT_EQ(TMemIniFile(docFile()).ReadString("DocDB", "Caption", QString()), "Neues Archiv");
}

// A server database's access file as an office writes it: the password is
// shown masked until revealed, and applying a change adds no folder to the
// file and leaves the common folder as it stands.
TEST_F(DbPropsTest, TheServerPasswordIsMaskedAndNoFolderIsAdded)
{
    const QString file = m_dir.path() + "/buero.qvp";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DocDB]\nCaption=Büro\nDriverName=INTRBASE\n\n[DocDB_Params]\nSERVER NAME=dbhost:/srv/quarvo/quarvo.fdb\n"
                "USER NAME=SYSDBA\nPASSWORD=geheim\n\n[CommonFiles]\nPath=/srv/quarvo/gemeinsam/\n");
    }
    CurrCfg.DocDbFile = file;
    CurrCfg.Caption = "Büro";
    m_dm->DatabaseDoc.DriverName = "INTRBASE";
    m_dm->DatabaseDoc.LoginPrompt = false;
    m_dm->DatabaseDoc.Params = {"SERVER NAME=dbhost:/srv/quarvo/quarvo.fdb", "USER NAME=SYSDBA", "PASSWORD=geheim"};
    TFormDbProps form(*m_dm);
    EXPECT_FALSE(form.DocMemoParams->toPlainText().contains("geheim")) << form.DocMemoParams->toPlainText().toStdString();
    EXPECT_EQ(form.DocEditPassword->text(), "geheim");
    EXPECT_EQ(form.DocEditPassword->echoMode(), QLineEdit::Password);
    form.DocBtnShowPassword->click();
    EXPECT_EQ(form.DocEditPassword->echoMode(), QLineEdit::Normal);
    form.DocBtnShowPassword->click();
    EXPECT_EQ(form.DocEditPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form.BtnApply->isEnabled());

    form.DocMemoParams->setPlainText(form.DocMemoParams->toPlainText().replace("dbhost", "server2"));
    DialogAnswerer none;
    form.BtnOk->click();
    EXPECT_TRUE(none.texts().isEmpty()) << none.texts().join('|').toStdString();
    EXPECT_TRUE(form.ReopenDoc);
    const TMemIniFile written(file);
    EXPECT_EQ(written.ReadString("DocDB_Params", "SERVER NAME", {}), "server2:/srv/quarvo/quarvo.fdb");
    EXPECT_EQ(written.ReadString("DocDB_Params", "PASSWORD", {}), "geheim");
    EXPECT_EQ(written.ReadString("CommonFiles", "Path", {}), "/srv/quarvo/gemeinsam/");
    EXPECT_FALSE(written.ValueExists("DocDB", "Path"));
    EXPECT_FALSE(contents(file).contains("buero/")) << contents(file).toStdString();
    EXPECT_EQ(m_dm->DatabaseDoc.Params,
              (QStringList{"SERVER NAME=server2:/srv/quarvo/quarvo.fdb", "USER NAME=SYSDBA", "PASSWORD=geheim"}));
}
