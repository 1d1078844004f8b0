// The main window's menu bar: the menus of the commands in the order users
// know them. Every command the window has is placed, also those whose windows
// are not built yet (their actions are disabled and say so in their hint).
#include "mainwindow/window/commandspart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/docgridpart.h"
#include "mainwindow/window/documentspart.h"
#include "mainwindow/window/searchpart.h"
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/foldertakeover.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/popupmenu.h"
#include "bars/subitems.h"
#include "documents/handling/doccommands.h"
#include "documents/handling/docexec.h"
#include "documents/placeholders/macrofile.h"
#include "mainwindow/window/commandtable.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/shortcut.h"
#include "platform/widgets/action.h"
#include "mainwindow/common/menubar.h"

namespace {

// One entry of a menu: a command (with an item caption of its own, or none),
// a sub-menu with its entries (named when other code finds it), a list the
// window fills at run time, or a separator before the next entry.
struct TMenuEntry
{
    const char *Command = nullptr;
    const char *Caption = nullptr;   // UTF-8; the sub-menu's caption or the item's own caption
    std::vector<TMenuEntry> Entries;
    bool IsSeparator = false;
    const char *Name = nullptr;      // sub-menus, lists and the window's own items
    bool IsList = false;
    bool IsOwnItem = false;          // an item the window made beforehand (not a command)
};

// A button of a menu of its own (not a command of the table).
TuxBarButton *menuButton(TuxBarManager *manager, const QString &name, const QString &caption, std::function<void()> click)
{
    auto *button = new TuxBarButton(manager);
    button->SetName(name);
    button->SetCategory(0);
    button->SetCaption(caption);
    button->OnClick = [click = std::move(click)](TObject *) { click(); };
    return button;
}

TMenuEntry cmd(const char *name, const char *caption = nullptr) { return {name, caption, {}, false}; }
TMenuEntry sub(const char *caption, std::vector<TMenuEntry> entries, const char *name = nullptr)
{
    return {nullptr, caption, std::move(entries), false, name};
}
TMenuEntry list(const char *name, const char *caption) { return {nullptr, caption, {}, false, name, true}; }
TMenuEntry own(const char *name) { return {nullptr, nullptr, {}, false, name, false, true}; }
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
                   cmd("ActHelpWebSupportMail"), cmd("ActHelpWebSupportSeiten")},
                  "MFileInternet"),
              cmd("ActFileExecute"), sep, cmd("ActFileExit")})},
        {"MMainMenuDocument",
         sub("&Dokument",
             {sub("&Neu",
                  {cmd("ActDocNewDefault"), cmd("ActDocNewEmpty"), cmd("ActDocNewCopy"), cmd("ActDocNewScan"),
                   cmd("ActDocNewCaptureURL"), sep, cmd("ActDocExplorer"), cmd("ActFileDbSearchFiles")},
                  "MDocNew"),
              cmd("ActDocOpen"), cmd("ActDocOpenWith"),
              sub("&Erneut öffnen", {list("MDocOpenLastItems", "Zuletzt geöffnete Dokumente")}, "MDocOpenLast"), sep,
              cmd("ActDocPreview"), cmd("ActDocPrint"),
              sub("&Senden an",
                  {cmd("ActDocSendToDisk"), cmd("ActDocSendTo"),
                   cmd("ActDocSendToEMail", "Senden an E&Mail-Empfänger")},
                  "MDocSendTo"),
              sep, list("MDocOtherCmds", "benutzerdefinierte Befehle"), sep, cmd("ActDocDelete"), cmd("ActDocEditDB"), cmd("ActDocVersNew"),
              cmd("ActDocDefaultEntries", "Feldstandard&werte...")})},
        {"MMainMenuEdit",
         sub("&Bearbeiten",
             {cmd("ActEditCut"), cmd("ActEditCopy"), cmd("ActEditPaste"), sep, cmd("ActEditDelete"),
              cmd("ActEditSelectAll"), sep, cmd("ActEditReplaceValues")})},
        {"MMainMenuSearch",
         sub("&Suchen",
             {cmd("ActSearchExecute"), cmd("ActSearchLock"), sep, cmd("ActSearchLastSearch"),
              list("MSearchOtherFields", "Suche nach Feldern"), sep, cmd("ActSearchFulltextIndex"),
              cmd("ActSearchOthers"), cmd("ActSearchDefineSQL"),
              sub("Ab&fragen", {cmd("ActSearchSQLExecute"), cmd("ActSearchSQLSetMenu")}, "MSucheAbfrage"), sep,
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
                        cmd("ActOptionsLayout_DBEditEditing"), cmd("ActOptionsLayout_DBEditOther")},
                       "MLayoutSubMenu"),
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
        {"MMainMenuDev",
         sub("&Entwickler",
             {cmd("ActAdminLogin"), cmd("ActAdminTestMode"), sep, own("MDevMacroMonitor"), own("MDevStepMacro"), sep,
              own("MDevDirWatchPause"), own("MDevDirWatchShowFileList"), sep, cmd("ActAdminQvAPI")})},
        {"MMainMenuHelp",
         sub("&Hilfe", {cmd("ActHelpContents"), cmd("ActHelpToSearch"), cmd("ActHelpContextHelp"), sep, cmd("ActHelpAbout")})},
    };
    return menus;
}

} // namespace

TuxBarItem *TCommandsPart::CommandItem(const QString &actionName)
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
    // With a picture the toolbars show it, the menus picture and caption.
    button->SetPaintStyle(action->ImageIndex() >= 0 ? psStandard : psCaption);
    m_commandItems.insert(actionName, button);
    return button;
}

void TCommandsPart::createDeveloperItems()
{
    TuxBarManager *m = m_barManager;
    const auto item = [this, m](const char *name, const char *caption, std::function<void()> click, bool check = false) {
        TuxBarButton *button = menuButton(m, QLatin1String(name), QString::fromUtf8(caption), std::move(click));
        if (check)
            button->SetButtonStyle(bsChecked);
        m_menus.insert(QLatin1String(name), button);
        return button;
    };
    item("MDevMacroMonitor", "Makromonitor", [this] { m_window.Admin().ShowMacroMonitor(); });
    TuxBarButton *step = item("MDevStepMacro", "Makro Eingabeaufforderung", {}, true);
    step->SetHint(QStringLiteral("Eingabe vor jeder Anweisung nötig"));
    step->OnClick = [step](TObject *) { MacroStepMode = step->Down(); };
    // Up pauses taking watched files over; the queue still fills.
    TuxBarButton *pause = item("MDevDirWatchPause", "Verzeichnisüberwachung", {}, true);
    pause->SetDown(true);
    item("MDevDirWatchShowFileList", "Dateiliste Überwachung", [this] { m_window.FolderTakeOver().ShowDirWatchFileList(); });
    // Not placed in the menu; reachable through customizing.
    item("MDevExecuteMacroFile", "Makrodatei ausführen...", [this] {
        const QString file = m_window.chooseFileToOpen(QStringLiteral("Makro ausführen"), CommonFilesPath(),
                                              QStringLiteral("Alle Dateien (*)"));
        if (!file.isEmpty())
            ExecuteMacroFile(file);
    });
    TuxBarButton *log = item("DevDirWatchLog", "Überwachung aufzeichnen...", {}, true);
    log->OnClick = [log](TObject *) {
        if (!log->Down())
            return;
        if (MessageDlg(QStringLiteral("Verzeichnisüberwachung in Logdatei aufzeichnen?\r(Diese Funktion dient nur zu Testzwecken)"),
                       mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
            writeErrorLogQuietly(QStringLiteral("** Aufzeichnung der Verzeichnisüberwachung (DirWatch) **"));
        else
            log->SetDown(false);
    };
}

bool TCommandsPart::DirWatchPaused() const
{
    const auto *pause = static_cast<TuxBarButton *>(m_menus.value(QStringLiteral("MDevDirWatchPause")));
    return pause && !pause->Down();
}

bool TCommandsPart::DirWatchLogging() const
{
    const auto *log = static_cast<TuxBarButton *>(m_menus.value(QStringLiteral("DevDirWatchLog")));
    return log && log->Down();
}

void TCommandsPart::createMainMenu()
{
    TuxBarManager &m = *m_barManager;
    TuxBar *bar = AddMainMenuBar(m);
    createDeveloperItems();

    // A list of the window: its click runs the entry's command.
    auto createMenuList = [this](TuxBarManager &manager, const QString &name, const QString &caption) {
        auto *l = new TuxBarListItem(&manager);
        l->SetName(name);
        l->SetCategory(0);
        l->SetCaption(caption);
        l->ShowNumbers = name == QLatin1String("MDocOpenLastItems");
        l->OnClick = [this, l, name](TObject *) {
            const int index = l->ItemIndex;
            if (index < 0 || index >= l->Items().Count())
                return;
            const QString text = l->Items()[index];
            if (name == QLatin1String("MDocOpenLastItems"))
                m_window.Documents().MDocOpenLastItemsClick(text);
            else if (name == QLatin1String("MDocOtherCmds"))
                m_window.Documents().MDocOtherCmdsClick(text);
            else if (index < m_window.Search().SearchMenuFields().size())
                m_window.Search().SearchOtherFields(m_window.Search().SearchMenuFields().at(index).second);
            UpdateActions();
        };
        m_menus.insert(name, l);
        return l;
    };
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
                item = CommandItem(QLatin1String(e.Command));
            } else if (e.IsOwnItem) {
                item = m_menus.value(QLatin1String(e.Name));
            } else if (e.IsList) {
                item = createMenuList(m, QLatin1String(e.Name), QString::fromUtf8(e.Caption));
            } else {
                auto *s = new TuxBarSubItem(&m);
                s->SetName(e.Name ? QString::fromLatin1(e.Name) : QStringLiteral("MSub%1").arg(++subCount));
                s->SetCategory(0);
                s->SetCaption(QString::fromUtf8(e.Caption));
                fill(s->ItemLinks(), e.Entries);
                if (e.Name)
                    m_menus.insert(QLatin1String(e.Name), s);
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
        // A menu shows its commands as they stand now (the clipboard's files
        // for "Einfügen", the control with the focus).
        s->OnPopup = [this](TObject *) { UpdateActions(); };
        bar->ItemLinks()->Add()->SetItem(s);
        m_menus.insert(QLatin1String(menu.Name), s);
    }
    // Shown in administrator mode and with the developer setting.
    for (const char *hidden : {"MMainMenuAdmin", "MMainMenuDev"})
        m_menus.value(QLatin1String(hidden))->SetVisible(ivNever);
    // The test mode is switched on and off: its item is a check button.
    if (auto *testMode = static_cast<TuxBarButton *>(CommandItem(QStringLiteral("ActAdminTestMode"))))
        testMode->SetButtonStyle(bsChecked);
    // The recent documents are read when their menu opens; it is disabled
    // while the list is empty.
    if (auto *reopen = static_cast<TuxBarSubItem *>(m_menus.value(QStringLiteral("MDocOpenLast")))) {
        reopen->SetEnabled(false);
        reopen->OnPopup = [this](TObject *) { UpdateMenuLists(); };
    }
    showBar(bar, true);
}

namespace {

// Sets the lines of a list; nothing when they are the same.
void setListLines(TuxBarItem *item, const QStringList &lines)
{
    auto *list = static_cast<TuxBarListItem *>(item);
    if (!list || list->Items().toQStringList() == lines)
        return;
    list->Items().Clear();
    for (const QString &line : lines)
        list->Items().Append(line);
    list->ItemIndex = -1;
    list->MarkChanged();
}

} // namespace

void TCommandsPart::UpdateMenuLists()
{
    QStringList fields;
    for (const auto &field : std::as_const(m_window.Search().SearchMenuFields()))
        fields << field.first;
    setListLines(m_menus.value(QStringLiteral("MSearchOtherFields")), fields);
    setListLines(m_menus.value(QStringLiteral("MDocOtherCmds")), m_window.Documents().OtherCommandNames());
    setListLines(m_menus.value(QStringLiteral("MDocOpenLastItems")), RecentDocuments());
}

void TCommandsPart::UpdateMenuItemStates()
{
    UpdateMenuLists();
    const TAction *search = Action(QStringLiteral("ActSearchExecute"));
    const bool searching = search && search->Enabled();
    if (TuxBarItem *fields = m_menus.value(QStringLiteral("MSearchOtherFields")))
        fields->SetEnabled(searching);
    for (TuxBarItem *query : std::as_const(m_sqlMenuButtons))
        query->SetEnabled(searching);
    if (TuxBarItem *reopen = m_menus.value(QStringLiteral("MDocOpenLast")))
        reopen->SetEnabled(!RecentDocuments().isEmpty());
}

void TCommandsPart::EnableLayoutSubMenu()
{
    if (TuxBarItem *layout = m_menus.value(QStringLiteral("MLayoutSubMenu")))
        layout->SetEnabled(true);
}

void TCommandsPart::ClearRecentDocuments()
{
    RecentDocuments().clear();
    setListLines(m_menus.value(QStringLiteral("MDocOpenLastItems")), {});
    if (TuxBarItem *reopen = m_menus.value(QStringLiteral("MDocOpenLast")))
        reopen->SetEnabled(false);
}

void TCommandsPart::LoadSqlMenu()
{
    auto *queries = static_cast<TuxBarSubItem *>(m_menus.value(QStringLiteral("MSucheAbfrage")));
    if (!queries)
        return;
    // The two commands stay; the saved queries before them go.
    qDeleteAll(std::exchange(m_sqlMenuButtons, {}));
    TuxBarItemLinks *links = queries->ItemLinks();
    const int keep = 2;
    for (int i = links->Count() - 1; i >= keep; --i)
        links->Delete(i);
    const QString file = m_dm.LocateDescriptionFile(QStringLiteral("sqlmnu.itm"));
    if (!FileExists(file))
        return;
    QList<TListFileEntry> entries;
    try {
        entries = ReadListFile(file, true);
    } catch (const Exception &e) {
        writeErrorLogQuietly(e.message());
        return;
    }
    for (const TListFileEntry &entry : std::as_const(entries)) {
        auto *button = new TuxBarButton(m_barManager);
        button->SetCategory(0);
        button->SetCaption(entry.Caption);
        button->SetHint(entry.Value);
        if (m_sqlMenuButtons.size() < 9)
            button->SetShortCut(TShortCut(scCtrl | TShortCut('1' + m_sqlMenuButtons.size())));
        button->OnClick = [this, caption = entry.Caption, path = entry.Value](TObject *) {
            m_window.Search().GespAbfrageClick(caption, path);
            UpdateActions();
        };
        TuxBarItemLink *link = links->Add();
        link->SetItem(button);
        link->SetBeginGroup(links->Count() == keep + 1);
        m_sqlMenuButtons << button;
    }
    UpdateMenuItemStates();
}

void TCommandsPart::UpdateMainMenuVisibility()
{
    if (TuxBarItem *admin = m_menus.value(QStringLiteral("MMainMenuAdmin")))
        admin->SetVisible(IsAdmin ? ivAlways : ivNever);
    if (TuxBarItem *developer = m_menus.value(QStringLiteral("MMainMenuDev")))
        developer->SetVisible(DeveloperMode ? ivAlways : ivNever);
    // The administrator's lock on customizing layouts hides their sub-menu.
    const bool customizing = IsAdmin || !AdminCfg.HideLayoutCustomize;
    if (TuxBarItem *layout = m_menus.value(QStringLiteral("MLayoutSubMenu")))
        layout->SetVisible(customizing ? ivAlways : ivNever);
    // The same lock holds for customizing the bars.
    for (int i = 0; i < m_barManager->Bars()->Count(); ++i) {
        TuxBar *bar = m_barManager->Bars()->GetItem(i);
        bar->AllowCustomizing = customizing;
        bar->SetAllowQuickCustomizing(customizing);
    }
}

// ---- the grid's menus

void TCommandsPart::fillPopupMenu(TuxBarPopupMenu *menu, std::initializer_list<const char *> names)
{
    bool group = false;
    for (const char *n : names) {
        const QString name = QLatin1String(n);
        if (name == QLatin1String("-")) {
            group = true;
            continue;
        }
        TuxBarItem *item = name.startsWith(QLatin1String("Act")) ? CommandItem(name)
                           : name.startsWith(QLatin1String("Popup")) ? m_headerItems.value(name)
                                                                    : m_menus.value(name);
        if (!item)
            continue;
        TuxBarItemLink *link = menu->ItemLinks()->Add();
        link->SetItem(item);
        link->SetBeginGroup(group && menu->ItemLinks()->Count() > 1);
        group = false;
    }
}

void TCommandsPart::createPopupMenus()
{
    TuxBarManager *m = m_barManager;
    const auto header = [this, m](const char *name, const char *caption, std::function<void()> click) {
        TuxBarButton *button = menuButton(m, QLatin1String(name), QString::fromUtf8(caption), std::move(click));
        m_headerItems.insert(QLatin1String(name), button);
        return button;
    };
    const auto checked = [](TuxBarButton *button) {
        button->SetButtonStyle(bsChecked);
        return button;
    };
    // Each entry acts on the column of the last right click; without one it does nothing.
    TDocGridPart &grid = m_window.DocGrid();
    checked(header("PopupDokDBGridHeaderSortAscending", "&Aufsteigend sortieren", [&grid] { grid.HeaderSortAscending(grid.HeaderColumn()); }));
    checked(header("PopupDokDBGridHeaderSortDescending", "A&bsteigend sortieren", [&grid] { grid.HeaderSortDescending(grid.HeaderColumn()); }));
    header("PopupDokDBGridHeaderResetSorting", "&Sortierung zurücksetzen", [&grid] { grid.HeaderResetSorting(); });
    header("PopupDokDBGridHeaderGroupByThisField", "Nach diesem Feld &gruppieren", [&grid] { grid.HeaderGroupByColumn(grid.HeaderColumn()); });
    header("PopupDokDBGridHeaderRemoveThisColumn", "Spalte a&usblenden", [&grid] { grid.HeaderRemoveColumn(grid.HeaderColumn()); });
    const struct { const char *name, *caption; TAlignment alignment; } aligns[] = {
        {"PopupDokDBGridHeaderAlignLeft", "&Links", taLeftJustify},
        {"PopupDokDBGridHeaderAlignRight", "&Rechts", taRightJustify},
        {"PopupDokDBGridHeaderAlignCenter", "&Zentriert", taCenter}};
    for (const auto &a : aligns)
        checked(header(a.name, a.caption, [&grid, al = a.alignment] { grid.HeaderAlign(grid.HeaderColumn(), al); }));
    header("PopupDokDBGridHeaderBestFit", "&Optimale Breite", [&grid] { grid.HeaderBestFit(grid.HeaderColumn()); });
    header("PopupDokDBGridHeaderBestFitallColumns", "Optimale Breite a&ller Spalten", [&grid] { grid.ColumnsBestFit(); });

    m_headerMenu = new TuxBarPopupMenu(m);
    m_headerMenu->NonModal = true;
    fillPopupMenu(m_headerMenu, {"PopupDokDBGridHeaderSortAscending", "PopupDokDBGridHeaderSortDescending",
                        "PopupDokDBGridHeaderResetSorting", "-", "PopupDokDBGridHeaderGroupByThisField",
                        "ActViewEndGrouping", "-", "PopupDokDBGridHeaderRemoveThisColumn",
                        "ActViewGridColCustomiz", "-", "PopupDokDBGridHeaderAlignLeft", "PopupDokDBGridHeaderAlignRight",
                        "PopupDokDBGridHeaderAlignCenter", "-", "PopupDokDBGridHeaderBestFit",
                        "PopupDokDBGridHeaderBestFitallColumns", "-", "ActFileDbExportHtml"});
    m_tableMenu = new TuxBarPopupMenu(m);
    m_tableMenu->NonModal = true;
    fillPopupMenu(m_tableMenu, {"MDocNew", "ActDocOpen", "ActDocPreview", "-", "MDocSendTo", "ActDocEditDB", "ActViewGridEditing",
                       "ActDocDelete", "-", "MDocOtherCmds", "-", "ActViewShowGroupPanel", "ActViewEndGrouping",
                       "ActViewFullExpand", "ActViewFullCollapse", "-", "ActSearchCurrent", "ActSearchAll"});
}

void TCommandsPart::PopupHeaderMenu(TuxDBTreeListColumn *column, const QPoint &screenPoint)
{
    const auto state = m_window.DocGrid().HeaderMenuState(column);
    const auto item = [this](const char *name) { return static_cast<TuxBarButton *>(m_headerItems.value(QLatin1String(name))); };
    UpdateActions();
    if (TAction *end = Action(QStringLiteral("ActViewEndGrouping")))
        end->SetVisible(state.AnyGrouped);
    item("PopupDokDBGridHeaderResetSorting")->SetVisible(state.AnySorted ? ivAlways : ivNever);
    item("PopupDokDBGridHeaderSortAscending")->SetDown(state.SortUp);
    item("PopupDokDBGridHeaderSortDescending")->SetDown(state.SortDown);
    // Disabled, the sort entries say why, and so does the status bar.
    for (const char *sort : {"PopupDokDBGridHeaderSortAscending", "PopupDokDBGridHeaderSortDescending"}) {
        item(sort)->SetEnabled(state.Sortable);
        item(sort)->SetHint(state.SortHint);
    }
    if (!state.Sortable)
        m_window.Status().SetStatusText(state.SortHint);
    item("PopupDokDBGridHeaderAlignLeft")->SetDown(state.Alignment == taLeftJustify);
    item("PopupDokDBGridHeaderAlignRight")->SetDown(state.Alignment == taRightJustify);
    item("PopupDokDBGridHeaderAlignCenter")->SetDown(state.Alignment == taCenter);
    item("PopupDokDBGridHeaderGroupByThisField")->SetEnabled(state.CanGroup);
    item("PopupDokDBGridHeaderRemoveThisColumn")->SetEnabled(state.CanRemove);
    item("PopupDokDBGridHeaderRemoveThisColumn")->SetVisible(IsAdmin || !AdminCfg.HideLayoutCustomize ? ivAlways : ivNever);
    m_headerMenu->Popup(screenPoint.x(), screenPoint.y());
}

void TCommandsPart::PopupTableMenu(const QPoint &screenPoint)
{
    UpdateActions();
    m_tableMenu->Popup(screenPoint.x(), screenPoint.y());
}
