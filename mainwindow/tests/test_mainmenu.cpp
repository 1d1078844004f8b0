// The main window's menu bar: the menus in their order, the commands in their
// menus (with the item captions of their own), commands not built yet shown
// disabled with their hint, the administrator menu, clicks that run commands,
// and a stored layout without the menu bar repaired.
#include "mainwindowtest.h"
#include "mainwindow/treecomb.h"
#include "bars/bar.h"
#include "bars/barmanager.h"
#include "bars/baritem.h"
#include "bars/itemlinks.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/widgets/action.h"

#include <QFile>

namespace {

QStringList captionsOf(const TuxBarItemLinks *links)
{
    QStringList captions;
    for (int i = 0; i < links->Count(); ++i) {
        const TuxBarItemLink *l = links->GetItem(i);
        captions << (l->BeginGroup() ? QStringLiteral("— ") : QString()) + l->Caption();
    }
    return captions;
}

TuxBarItemLink *linkOf(const TuxBarItemLinks *links, const QString &caption)
{
    for (int i = 0; i < links->Count(); ++i)
        if (links->GetItem(i)->Caption() == caption)
            return links->GetItem(i);
    return nullptr;
}

} // namespace

class MainMenu : public MainWindowTest
{
protected:
    TuxBar *menuBar() { return window().BarManager()->Bars()->GetItem(0); }
    QStringList visibleMenus()
    {
        QStringList names;
        const TuxBarItemLinks *links = menuBar()->ItemLinks();
        for (int i = 0; i < links->Count(); ++i)
            if (links->GetItem(i)->Item()->Visible() == ivAlways)
                names << links->GetItem(i)->Caption();
        return names;
    }
};

TEST_F(MainMenu, MenusInTheirOrderWithTheirCommands)
{
    start();
    ASSERT_TRUE(menuBar());
    EXPECT_TRUE(menuBar()->IsMainMenu());
    EXPECT_EQ(window().BarManager()->MainMenuBar(), menuBar());
    EXPECT_TRUE(menuBar()->Visible());
    EXPECT_EQ(visibleMenus(), (QStringList{"Da&tei", "&Dokument", "&Bearbeiten", "&Suchen", "&Ansicht", "&Hilfe"}));

    // Each case: a menu and the path of sub-menus in it, then its entries: a
    // command name stands for its caption, "=" for an item caption of its own,
    // "-" before an entry for a separator.
    const struct { const char *menu; QStringList path; QStringList entries; } cases[] = {
        {"MMainMenuFile", {},
         {"=Datenbank ö&ffnen...", "ActFileDbInfo", "=&Datenbank", "-=&Internet", "ActFileExecute", "-ActFileExit"}},
        {"MMainMenuFile", {"&Datenbank"},
         {"ActFileDBNew", "ActFileDbClose", "-ActFileDbImport", "ActFileDbExport", "ActFileDbExportHtml",
          "ActFileDbMatch", "-ActFileDBFields", "ActFileDbProperties", "-ActFileDbChangeFilePath",
          "ActFileDbCheckFiles", "ActFileDbRepair", "ActFileDbCreateIni", "ActFileDbFtiUpdateDocFiles"}},
        {"MMainMenuDocument", {},
         {"=&Neu", "ActDocOpen", "ActDocOpenWith", "=&Erneut öffnen", "-ActDocPreview", "ActDocPrint", "=&Senden an",
          "-=benutzerdefinierte Befehle", "-ActDocDelete", "ActDocEditDB", "ActDocVersNew", "=Feldstandard&werte..."}},
        {"MMainMenuDocument", {"&Erneut öffnen"}, {"=Zuletzt geöffnete Dokumente"}},
        {"MMainMenuSearch", {},
         {"ActSearchExecute", "ActSearchLock", "-ActSearchLastSearch", "=Suche nach Feldern", "-ActSearchFulltextIndex",
          "ActSearchOthers", "ActSearchDefineSQL", "=Ab&fragen", "-ActSearchCurrent", "ActSearchAll",
          "ActSearchClearEdits", "ActSearchReset"}},
        {"MMainMenuDocument", {"&Senden an"}, {"ActDocSendToDisk", "ActDocSendTo", "=Senden an E&Mail-Empfänger"}},
        {"MMainMenuEdit", {},
         {"ActEditCut", "ActEditCopy", "ActEditPaste", "-ActEditDelete", "ActEditSelectAll", "-ActEditReplaceValues"}},
        {"MMainMenuSearch", {"Ab&fragen"}, {"ActSearchSQLExecute", "ActSearchSQLSetMenu"}},
        {"MMainMenuView", {"&Anpassen", "Layout &entwerfen"},
         {"ActOptionsLayout_SearchFields", "ActOptionsLayout_DocGridFree", "-ActOptionsLayout_DBEditDefault",
          "ActOptionsLayout_DBEditDrawing", "ActOptionsLayout_DBEditEditing", "ActOptionsLayout_DBEditOther"}},
        {"MMainMenuHelp", {}, {"ActHelpContents", "ActHelpToSearch", "ActHelpContextHelp", "-ActHelpAbout"}},
    };
    for (const auto &c : cases) {
        TuxBarItem *menu = window().MainMenu(QLatin1String(c.menu));
        ASSERT_TRUE(menu) << c.menu;
        const TuxBarItemLinks *links = menu->SubItemLinks();
        for (const QString &step : c.path) {
            TuxBarItemLink *l = linkOf(links, step);
            ASSERT_TRUE(l && l->Item()->SubItemLinks()) << c.menu << " " << qPrintable(step);
            links = l->Item()->SubItemLinks();
        }
        QStringList expected;
        for (QString e : c.entries) {
            const QString group = e.startsWith(u'-') ? QStringLiteral("— ") : QString();
            if (!group.isEmpty())
                e.remove(0, 1);
            if (e.startsWith(u'=')) {
                expected << group + e.mid(1);
            } else {
                TAction *a = window().Action(e);
                ASSERT_TRUE(a) << qPrintable(e);
                expected << group + a->Caption();
            }
        }
        EXPECT_EQ(captionsOf(links), expected) << c.menu << " " << qPrintable(c.path.join(u'/'));
    }
    ASSERT_TRUE(stop());
}

TEST_F(MainMenu, CommandsInMenusFollowTheirActions)
{
    start();
    // A command not built yet: disabled, and its hint says so.
    const TuxBarItemLinks *database = linkOf(window().MainMenu(QStringLiteral("MMainMenuFile"))->SubItemLinks(),
                                             QStringLiteral("&Datenbank"))->Item()->SubItemLinks();
    TuxBarItemLink *fields = linkOf(database, window().Action(QStringLiteral("ActFileDBFields"))->Caption());
    ASSERT_TRUE(fields);
    EXPECT_FALSE(fields->Item()->Enabled());
    EXPECT_TRUE(fields->Item()->Hint().endsWith(QStringLiteral("(noch nicht verfügbar)"))) << qPrintable(fields->Item()->Hint());

    // The same item serves the toolbar and the menu: a click in the menu runs the command.
    const TuxBarItemLinks *view = window().MainMenu(QStringLiteral("MMainMenuView"))->SubItemLinks();
    TuxBarItemLink *nav = linkOf(view, window().Action(QStringLiteral("ActViewShowProjectNav"))->Caption());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(nav->Item()->Enabled());
    QWidget *panel = window().ProjectNavigator()->parentWidget();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isHidden());
    nav->Item()->Click();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(window().Action(QStringLiteral("ActViewShowProjectNav"))->Checked());
    nav->Item()->Click();
    EXPECT_FALSE(panel->isHidden());

    // The administrator menu follows the administrator mode.
    EXPECT_FALSE(visibleMenus().contains(QStringLiteral("Ad&ministrator")));
    IsAdmin = true;
    window().ApplyAdminSecure();
    EXPECT_EQ(visibleMenus(), (QStringList{"Da&tei", "&Dokument", "&Bearbeiten", "&Suchen", "&Ansicht",
                                           "Ad&ministrator", "&Hilfe"}));
    IsAdmin = false;
    window().ApplyAdminSecure();
    EXPECT_FALSE(visibleMenus().contains(QStringLiteral("Ad&ministrator")));

    // The lock on customizing layouts hides their sub-menu, except for administrators.
    TuxBarItem *layouts = window().MainMenu(QStringLiteral("MLayoutSubMenu"));
    ASSERT_TRUE(layouts);
    for (const bool admin : {false, true}) {
        IsAdmin = admin;
        AdminCfg.HideLayoutCustomize = true;
        window().ApplyAdminSecure();
        EXPECT_EQ(layouts->Visible(), admin ? ivAlways : ivNever) << admin;
        AdminCfg.HideLayoutCustomize = false;
        window().ApplyAdminSecure();
        EXPECT_EQ(layouts->Visible(), ivAlways) << admin;
    }
    IsAdmin = false;
    ASSERT_TRUE(stop());
}

TEST_F(MainMenu, AStoredLayoutWithoutTheMenuBarIsRepaired)
{
    start();
    for (int i = 0; i < window().BarManager()->Bars()->Count(); ++i)
        window().BarManager()->Bars()->GetItem(i)->SetVisible(false);
    ASSERT_TRUE(stop());
    start();
    TuxBars *bars = window().BarManager()->Bars();
    for (int i : {0, 1, 2, 3, 4})
        EXPECT_TRUE(bars->GetItem(i)->Visible()) << i;
    QFile log(CommonFilesPath() + QStringLiteral("Error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Beim Start war das Hauptmenü unsichtbar, Einstellung zurückgesetzt")));
    ASSERT_TRUE(stop());
}
