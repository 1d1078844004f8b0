// The main window's menu bar: the menus in their order, the commands in their
// menus (with the item captions of their own), commands not built yet shown
// disabled with their hint, the administrator menu, clicks that run commands,
// and a stored layout without the menu bar repaired.
#include "mainwindowtest.h"
#include "mainwindow/common/treecomb.h"
#include "bars/bar.h"
#include "bars/barmanager.h"
#include "bars/baritem.h"
#include "bars/itemlinks.h"
#include "bars/barcontrol.h"
#include "bars/subitems.h"
#include "bars/submenu.h"
#include "bars/toolbar.h"
#include "documents/handling/docexec.h"
#include "platform/db/sqlstatement.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>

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
        {"MMainMenuDev", {},
         {"ActAdminLogin", "ActAdminTestMode", "-=Makromonitor", "=Makro Eingabeaufforderung", "-=Verzeichnisüberwachung",
          "=Dateiliste Überwachung", "-ActAdminQvAPI"}},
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
    // A command that is not built: disabled in its menu, and its hint says so.
    const TuxBarItemLinks *viewMenu = window().MainMenu(QStringLiteral("MMainMenuView"))->SubItemLinks();
    TuxBarItemLink *fields = linkOf(viewMenu, window().Action(QStringLiteral("ActViewGridEditing"))->Caption());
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
        for (int i = 0; i < window().BarManager()->Bars()->Count(); ++i) {
            const TuxBar *bar = window().BarManager()->Bars()->GetItem(i);
            EXPECT_EQ(bar->AllowCustomizing && bar->AllowQuickCustomizing(), admin) << admin << " " << qPrintable(bar->Caption());
        }
        AdminCfg.HideLayoutCustomize = false;
        window().ApplyAdminSecure();
        EXPECT_EQ(layouts->Visible(), ivAlways) << admin;
    }
    IsAdmin = false;
    // Loading a layout makes its sub-menu usable.
    layouts->SetEnabled(false);
    window().Search().LoadLayoutFile(dm().DocumentLayoutPath(false));
    EXPECT_TRUE(layouts->Enabled());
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

namespace {

// A left click in the middle of a link of a bar window, as the mouse gives it.
void clickLink(TCustomuxBarControl *w, TuxBarItemLink *l)
{
    const TRect r = l->ItemRect;
    const TPoint c = w->ClientToWidget(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(c.x, c.y), QPointF(w->mapToGlobal(QPoint(c.x, c.y))), button,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    QApplication::processEvents();
}

void savePicture(QWidget *w, const QString &name)
{
    QDir().mkpath(QDir::currentPath() + QStringLiteral("/screenshots"));
    w->grab().save(QDir::currentPath() + QStringLiteral("/screenshots/") + name + QStringLiteral(".png"));
}

} // namespace

TEST_F(MainMenu, TheDocumentMenuShowsItsListsWhenItOpens)
{
    start();
    ASSERT_TRUE(ExecuteDocument(dm(), 3, QStringLiteral("open")));
    const QString third = RecentDocuments().constLast();
    ASSERT_TRUE(ExecuteDocument(dm(), 1, QStringLiteral("open")));
    dm().DatabaseAppl.execute(QStringLiteral("INSERT INTO APPLCMD (APPLNAME, COMMANDNAME, VISIBLE) VALUES "
                                             "('Internetseite', 'Anzeigen', 'T'), ('Internetseite', 'Prüfen', 'T')"));
    dm().ApplCmdTable.Refresh();
    ASSERT_TRUE(dm().DokSQL.Locate(QStringLiteral("DOCID"), Variant(4)));
    window().Documents().UpdateCurrentDocInfo();
    window().Documents().UpdateDocTypeActions();
    QApplication::processEvents();
    window().UpdateActions();

    TuxBarItemLink *documentLink = menuBar()->ItemLinks()->GetItem(1);
    ASSERT_EQ(documentLink->Caption(), QStringLiteral("&Dokument"));
    clickLink(menuBar()->Control(), documentLink);
    auto *document = static_cast<TCustomuxBarSubItem *>(window().MainMenu(QStringLiteral("MMainMenuDocument")));
    auto *menu = dynamic_cast<TuxBarSubMenuControl *>(document->ItemLinks()->BarControl());
    ASSERT_TRUE(menu) << "the click opens the document menu";
    // In the open menu the list's lines stand in its place, between separators.
    const QStringList shown = captionsOf(document->ItemLinks());
    const qsizetype commands = shown.indexOf(QStringLiteral("— Anzeigen"));
    ASSERT_GE(commands, 0) << qPrintable(shown.join(u'|'));
    EXPECT_EQ(shown.at(commands + 1), QStringLiteral("Prüfen"));
    EXPECT_TRUE(shown.at(commands + 2).startsWith(QStringLiteral("— "))) << qPrintable(shown.join(u'|'));

    // "&Erneut öffnen" opens on the recent documents, numbered.
    TuxBarItemLink *reopenLink = linkOf(document->ItemLinks(), QStringLiteral("&Erneut öffnen"));
    ASSERT_TRUE(reopenLink);
    EXPECT_TRUE(reopenLink->Item()->Enabled());
    clickLink(menu, reopenLink);
    auto *reopen = static_cast<TCustomuxBarSubItem *>(reopenLink->Item());
    auto *recent = dynamic_cast<TuxBarSubMenuControl *>(reopen->ItemLinks()->BarControl());
    ASSERT_TRUE(recent);
    EXPECT_EQ(captionsOf(reopen->ItemLinks()),
              (QStringList{QStringLiteral("&1 ") + third, QStringLiteral("&2 ") + RecentDocuments().constLast()}));
    savePicture(menu, QStringLiteral("mainwindow_document_menu"));
    savePicture(recent, QStringLiteral("mainwindow_recent_documents"));
    if (TCustomuxBarControl *active = TCustomuxBarControl::ActiveBarControl())
        active->DeactivateChain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(stop());
}
