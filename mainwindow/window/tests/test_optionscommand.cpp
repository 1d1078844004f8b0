// "Ad&min Einstellungen...": the options dialog with all its pages while
// the document database is open, only its database page otherwise; after
// OK the running window follows (grid reading mode, the navigator's first
// entry) and a second start reads the same settings.
#include "mainwindowtest.h"
#include "mainwindow/dialogs/options/optionsform.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/treecomb.h"
#include "platform/runtime/inifile.h"
#include "platform/widgets/action.h"

#include <QCheckBox>
#include <algorithm>
#include <QListWidget>
#include <QTreeWidget>

namespace {

class OptionsCommand : public MainWindowTest
{
};

} // namespace

TEST_F(OptionsCommand, TheDialogChangesTheRunningWindowAndTheNextStart)
{
    start();
    TAction *command = window().Action(QStringLiteral("ActAdminPreferences"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->Enabled());
    bool shown = false;
    QStringList actionLines;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormOptions *>(r.dialog);
        EXPECT_TRUE(form);
        if (!form)
            return int(mrCancel);
        shown = true;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Administrator-Einstellungen"));
        EXPECT_TRUE(form->ShowCategoryTree);
        form->show();
        EXPECT_TRUE(form->TreeViewOpt->isVisible());
        // The developer's page lists the window's commands.
        form->AddDeveloperNode();
        form->SelectPage(QStringLiteral("AdminSecure"));
        for (int i = 0; i < form->CheckListBoxAction->count(); ++i)
            actionLines << form->CheckListBoxAction->item(i)->text();
        form->CBOptimPrjPreselect->setChecked(true);
        form->CBOptimAllowAllProjects->setChecked(false);
        form->CBLoadAllRecords->setChecked(!AdminCfg.LoadAllRecords);
        const bool ok = form->OkBitBtnClick();
        EXPECT_TRUE(ok) << qPrintable(m_dialogs->texts().join(u'|'));
        return int(ok ? mrOk : mrCancel);
    });
    const bool loadAll = !AdminCfg.LoadAllRecords;
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActAdminPreferences")));
    ASSERT_TRUE(shown);
    // Sorted, each command once, as "category.caption" without the ampersand.
    EXPECT_GT(actionLines.size(), 50);
    EXPECT_TRUE(std::is_sorted(actionLines.begin(), actionLines.end()));
    EXPECT_EQ(actionLines.removeDuplicates(), 0);
    EXPECT_FALSE(actionLines.join(u'|').contains(u'&'));
    EXPECT_EQ(window().ProjectNavigator()->topLevelItem(0)->text(0), QStringLiteral("[ohne Projekt]"));
    EXPECT_EQ(window().DokDBGrid()->Options().contains(egoLoadAllRecords), loadAll);
    const TMemIniFile ini(AdminIniPath());
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Optimize"), QStringLiteral("PrjPreselect"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Optimize"), QStringLiteral("AllowAllProjects"), true));

    ASSERT_TRUE(stop());
    AdminCfg = TAdminCfgRec();
    start();
    EXPECT_EQ(window().ProjectNavigator()->topLevelItem(0)->text(0), QStringLiteral("[ohne Projekt]"));
    EXPECT_EQ(AdminCfg.LoadAllRecords, loadAll);
    EXPECT_TRUE(stop());
}

TEST_F(OptionsCommand, WithoutTheDocumentDatabaseOnlyTheDatabasePageIsOffered)
{
    start();
    waitForIndex();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbClose")));
    ASSERT_FALSE(dm().DokSQL.Active());
    bool shown = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormOptions *>(r.dialog);
        if (!form)
            return int(mrCancel);
        shown = true;
        form->show();
        EXPECT_FALSE(form->TreeViewOpt->isVisible());
        EXPECT_EQ(form->ActivePageName(), QStringLiteral("Database"));
        return int(mrCancel);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActAdminPreferences")));
    EXPECT_TRUE(shown);
}
