// "&Neu..." of the database menu: the new-database wizard over the window's
// open databases; a link file made through it points at the files that opened them.
#include "mainwindowtest.h"
#include "foundation/dialogs/admin/dbnew.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include "platform/widgets/action.h"

#include <QFileDialog>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

class NewDatabaseCommand : public MainWindowTest
{
};

} // namespace

TEST_F(NewDatabaseCommand, OpensTheWizardOverTheOpenDatabasesAndWritesALinkFile)
{
    start();
    IsAdmin = true;
    window().ApplyAdminSecure();
    TAction *command = window().Action(QStringLiteral("ActFileDBNew"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->Enabled());
    QTemporaryDir dir;
    const QString link = dir.path() + QStringLiteral("/schnell.qvp");
    bool shown = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *wizard = dynamic_cast<TFormDbNew *>(r.dialog);
        EXPECT_TRUE(wizard);
        if (!wizard)
            return int(mrCancel);
        shown = true;
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Neue Datenbank"));
        EXPECT_TRUE(wizard->DocDbOpen);
        EXPECT_TRUE(wizard->ApplDbOpen);
        m_dialogs->answerWith([&](const DialogRequest &save) {
            auto *dialog = dynamic_cast<QFileDialog *>(save.dialog);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->selectFile(link);
            return int(QDialog::Accepted);
        });
        m_dialogs->answer(mrOk);   // "Datenbank-Zugriffsdatei ... erstellt"
        wizard->ListBoxType->setCurrentRow(dntLink);
        wizard->ListBoxTypeDblClick();
        return int(mrCancel);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDBNew")));
    IsAdmin = false;
    ASSERT_TRUE(shown);
    TMemIniFile ini(link);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Link"), QStringLiteral("DocDB"), QString()), CurrCfg.DocDbFile);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Link"), QStringLiteral("ApplDB"), QString()), CurrCfg.ApplDbFile);
    EXPECT_FALSE(CurrCfg.DocDbFile.isEmpty());
}
