// The main window's menu bar: the menus of the commands in the order users
// know them. Every command the window has is placed, also those whose windows
// are not built yet (their actions are disabled and say so in their hint).
#include "mainwindow/formmain.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/subitems.h"
#include "foundation/base/globals.h"
#include "platform/widgets/action.h"

namespace {

// One entry of a menu: a command (with an item caption of its own, or none),
// a sub-menu with its entries, or a separator before the next entry.
struct TMenuEntry
{
    const char *Command = nullptr;
    const char *Caption = nullptr;   // UTF-8; the sub-menu's caption or the item's own caption
    std::vector<TMenuEntry> Entries;
    bool IsSeparator = false;
};

TMenuEntry cmd(const char *name, const char *caption = nullptr) { return {name, caption, {}, false}; }
TMenuEntry sub(const char *caption, std::vector<TMenuEntry> entries) { return {nullptr, caption, std::move(entries), false}; }
const TMenuEntry sep{nullptr, nullptr, {}, true};

// The menus of the bar, left to right; the sub-item names are those the
// stored layouts know.
struct TMainMenu
{
    const char *Name;
    TMenuEntry Menu;
};

const std::vector<TMainMenu> &mainMenus()
{
    static const std::vector<TMainMenu> menus{
        {"MMainMenuFile",
         sub("Da&tei",
             {cmd("ActFileDbOpen", "Datenbank ö&ffnen..."), cmd("ActFileDbInfo"),
              sub("&Datenbank",
                  {cmd("ActFileDBNew"), cmd("ActFileDbClose"), sep, cmd("ActFileDbImport"), cmd("ActFileDbExport"),
                   cmd("ActFileDbExportHtml"), cmd("ActFileDbMatch"), sep, cmd("ActFileDBFields"),
                   cmd("ActFileDbProperties"), sep, cmd("ActFileDbChangeFilePath"), cmd("ActFileDbCheckFiles"),
                   cmd("ActFileDbRepair"), cmd("ActFileDbCreateIni"), cmd("ActFileDbFtiUpdateDocFiles")}),
              sep,
              sub("&Internet",
                  {cmd("ActHelpWebHome"), sep, cmd("ActHelpWebOrder"), sep, cmd("ActHelpWebUpdate"),
                   cmd("ActHelpWebSupportMail"), cmd("ActHelpWebSupportSeiten")}),
              cmd("ActFileExecute"), sep, cmd("ActFileExit")})},
        {"MMainMenuDocument",
         sub("&Dokument",
             {sub("&Neu",
                  {cmd("ActDocNewDefault"), cmd("ActDocNewEmpty"), cmd("ActDocNewCopy"), cmd("ActDocNewScan"),
                   cmd("ActDocNewCaptureURL"), sep, cmd("ActDocExplorer"), cmd("ActFileDbSearchFiles")}),
              cmd("ActDocOpen"), cmd("ActDocOpenWith"), sep, cmd("ActDocPreview"), cmd("ActDocPrint"),
              sub("&Senden an",
                  {cmd("ActDocSendToDisk"), cmd("ActDocSendTo"),
                   cmd("ActDocSendToEMail", "Senden an E&Mail-Empfänger")}),
              sep, cmd("ActDocDelete"), cmd("ActDocEditDB"), cmd("ActDocVersNew"),
              cmd("ActDocDefaultEntries", "Feldstandard&werte...")})},
        {"MMainMenuEdit",
         sub("&Bearbeiten",
             {cmd("ActEditCut"), cmd("ActEditCopy"), cmd("ActEditPaste"), sep, cmd("ActEditDelete"),
              cmd("ActEditSelectAll"), sep, cmd("ActEditReplaceValues")})},
        {"MMainMenuSearch",
         sub("&Suchen",
             {cmd("ActSearchExecute"), cmd("ActSearchLock"), sep, cmd("ActSearchLastSearch"), sep,
              cmd("ActSearchFulltextIndex"), cmd("ActSearchOthers"), cmd("ActSearchDefineSQL"),
              sub("Ab&fragen", {cmd("ActSearchSQLExecute"), cmd("ActSearchSQLSetMenu")}), sep,
              cmd("ActSearchCurrent"), cmd("ActSearchAll"), cmd("ActSearchClearEdits"), cmd("ActSearchReset")})},
        {"MMainMenuView",
         sub("&Ansicht",
             {cmd("ActViewGridNormal"), cmd("ActViewGridCtrl", "Gra&fische Tabelle"), cmd("ActViewGridFree"), sep,
              cmd("ActViewShowProjectNav"), cmd("ActViewShowGroupPanel", "Gru&ppieren"), cmd("ActViewGridEditing"),
              sep, cmd("ActViewToDo"), sep,
              sub("&Anpassen",
                  {cmd("ActOptionsExBarColorBtn", "&Farbige Symbole"),
                   cmd("ActOptionsExBarCustomizing", "&Menüs anpassen..."),
                   cmd("ActOptionsExBarReset", "Menüs &zurücksetzen"), sep, cmd("ActViewGridColCustomiz"), sep,
                   sub("Layout &entwerfen",
                       {cmd("ActOptionsLayout_SearchFields"), cmd("ActOptionsLayout_DocGridFree"), sep,
                        cmd("ActOptionsLayout_DBEditDefault"), cmd("ActOptionsLayout_DBEditDrawing"),
                        cmd("ActOptionsLayout_DBEditEditing"), cmd("ActOptionsLayout_DBEditOther")}),
                   cmd("ActOptionsUpdateLayoutFile")}),
              sub("&Optionen",
                  {cmd("ActOptionsChoiceLists"), cmd("ActOptionsApplication", "Dokumentt&yp..."), sep,
                   cmd("ActOptionsAssist"), sep, cmd("ActAdminLogin"), cmd("ActAdminPreferences")})})},
        {"MMainMenuAdmin",
         sub("Ad&ministrator",
             {cmd("ActAdminLogin"), cmd("ActAdminPreferences"), cmd("ActAdminCorvane"), cmd("ActAdminOpenIni"),
              cmd("ActAdminReloadIni"), sep, cmd("ActAdminShowErrorLog"), cmd("ActOptionsUpdateLayoutFile"),
              cmd("ActAdminQvAPI", "API-Befehl..."), sep, cmd("ActFileDbInfo"), cmd("ActAdminInfoFTI"), sep,
              cmd("ActHelpAdmin")})},
        {"MMainMenuDev", sub("&Entwickler", {cmd("ActAdminLogin"), cmd("ActAdminTestMode"), sep, cmd("ActAdminQvAPI")})},
        {"MMainMenuHelp",
         sub("&Hilfe", {cmd("ActHelpContents"), cmd("ActHelpToSearch"), cmd("ActHelpContextHelp"), sep, cmd("ActHelpAbout")})},
    };
    return menus;
}

} // namespace

TuxBarItem *TFormMain::commandItem(const QString &actionName)
{
    if (TuxBarItem *item = m_commandItems.value(actionName))
        return item;
    TAction *action = Action(actionName);
    if (!action) {
        writeErrorLogQuietly(QStringLiteral("Hauptmenü: Befehl ") + actionName + QStringLiteral(" nicht gefunden."));
        return nullptr;
    }
    auto *button = new TuxBarButton(m_barManager);
    button->SetName(QStringLiteral("Btn") + actionName);
    button->SetCategory(0);
    button->SetAction(action);
    button->SetPaintStyle(psCaption);
    m_commandItems.insert(actionName, button);
    return button;
}

void TFormMain::createMainMenu()
{
    TuxBarManager &m = *m_barManager;
    TuxBar *bar = m.Bars()->Add();
    bar->SetCaption(QStringLiteral("Hauptmenü"));
    bar->SetName(QStringLiteral("Hauptmenü"));
    bar->SetIsMainMenu(true);
    bar->SetWholeRow(true);
    bar->SetDockingStyle(dsTop);
    bar->SetDockedTop(0);
    bar->SetDockedLeft(0);
    m.SetMainMenuBar(bar);

    // Fills the links of a menu (or of the bar) with the entries.
    std::function<void(TuxBarItemLinks *, const std::vector<TMenuEntry> &)> fill;
    int subCount = 0;
    fill = [&](TuxBarItemLinks *links, const std::vector<TMenuEntry> &entries) {
        bool group = false;
        for (const TMenuEntry &e : entries) {
            if (e.IsSeparator) {
                group = true;
                continue;
            }
            TuxBarItem *item = nullptr;
            if (e.Command) {
                item = commandItem(QLatin1String(e.Command));
            } else {
                auto *s = new TuxBarSubItem(&m);
                s->SetName(QStringLiteral("MSub%1").arg(++subCount));
                s->SetCategory(0);
                s->SetCaption(QString::fromUtf8(e.Caption));
                fill(s->ItemLinks(), e.Entries);
                item = s;
            }
            if (!item)
                continue;
            TuxBarItemLink *link = links->Add();
            link->SetItem(item);
            link->SetBeginGroup(group && links->Count() > 1);
            if (e.Command && e.Caption) {
                link->SetUserCaption(QString::fromUtf8(e.Caption));
                link->SetUserDefine(link->UserDefine() | udCaption);
            }
            group = false;
        }
    };
    for (const TMainMenu &menu : mainMenus()) {
        auto *s = new TuxBarSubItem(&m);
        s->SetName(QLatin1String(menu.Name));
        s->SetCategory(0);
        s->SetCaption(QString::fromUtf8(menu.Menu.Caption));
        fill(s->ItemLinks(), menu.Menu.Entries);
        bar->ItemLinks()->Add()->SetItem(s);
        m_menus.insert(QLatin1String(menu.Name), s);
    }
    // Shown in administrator mode and with the developer setting.
    for (const char *hidden : {"MMainMenuAdmin", "MMainMenuDev"})
        m_menus.value(QLatin1String(hidden))->SetVisible(ivNever);
    bar->SetVisible(true);
}

void TFormMain::UpdateMainMenuVisibility()
{
    if (TuxBarItem *admin = m_menus.value(QStringLiteral("MMainMenuAdmin")))
        admin->SetVisible(IsAdmin ? ivAlways : ivNever);
}

TuxBarItem *TFormMain::MainMenu(const QString &name) const
{
    return m_menus.value(name);
}
