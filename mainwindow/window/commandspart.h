#pragma once
// The commands of the main window, a part of it: one action per row of the
// command table with its handler, keys and enabled state, the commands'
// pictures, the bar manager with its toolbars and the stored bar layout, the
// menu bar, the drop-downs of the document bar and the grid's menus.
//   commandspart.cpp        the actions, their handlers, keys and enabled states
//   commandspart_bars.cpp   the bar manager, its toolbars, the stored layout, the pictures
//   commandspart_menus.cpp  the menu bar, its lists, the header and grid menus
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>

class QPoint;
class TAction;
class TDModul;
class TFormMain;
class TuxBar;
class TuxBarButton;
class TuxBarItem;
class TuxBarManager;
class TuxBarPopupMenu;
class TuxDBTreeListColumn;
struct TCommandImages;

class TCommandsPart
{
public:
    explicit TCommandsPart(TFormMain &window);
    // Frees the grid's menus and the drop-downs, then the bar manager with
    // its bars and items, then the actions they show.
    ~TCommandsPart();
    TCommandsPart(const TCommandsPart &) = delete;
    TCommandsPart &operator=(const TCommandsPart &) = delete;

    // ---- the making, in the window's order (commandspart_bars.cpp)
    void CreateBarManager();
    // One action per row of the command table, its key and its picture (commandspart.cpp).
    void CreateActions();
    // The menu bar, the toolbars, the drop-downs and the grid's menus.
    void CreateToolbars();
    // Every action runs its row's handler (commandspart.cpp).
    void BindActions();
    // Holds the bar manager's update lock while the returned object lives:
    // the bars made, filled and loaded meanwhile are laid out once, at its end.
    std::shared_ptr<void> HoldBarLayout();
    // The user's stored bar layout over the bars as made.
    void LoadBarLayout();
    // At closing: the user's bar layout is stored.
    void SaveBarLayout();

    // ---- commands (commandspart.cpp)
    TAction *Action(const QString &name) const;
    QStringList ActionNames() const { return m_actionOrder; }
    std::function<void()> HandlerOf(const QString &command) const { return m_handlers.value(command); }
    // Runs a command as a click on it would (false when it is disabled or has no handler).
    bool ExecuteAction(const QString &name);
    // Sets the enabled state of every command (the window does so after each change).
    void UpdateActions();
    // Disabled with the hint "(noch nicht verfügbar)": the commands without a handler.
    void MarkMissingCommands();
    // The enabled rule of a command with an update of its own (erOwnHandler,
    // the edit commands and the index server); without a rule it is enabled.
    QHash<QString, std::function<bool()>> OwnEnabling;
    const TCommandImages *CommandImages() const { return m_commandImages.get(); }

    // ---- bars (commandspart_bars.cpp)
    TuxBarManager *BarManager() const { return m_barManager; }
    // "Farbige Symbole": withSender switches it; the bars show the coloured
    // pictures when it is checked, their subdued copies otherwise.
    void ActOptionsExBarColorBtnExecute(bool withSender);
    void ActOptionsExBarCustomizingExecute();
    // Yes: the bars as shipped now; All: every stored layout goes at closing.
    void ActOptionsExBarResetExecute();
    // Asked at closing: the menu and grid layouts of this user are deleted.
    bool MenuResetRequested() const { return m_resetMenus; }
    void RequestMenuReset(bool on) { m_resetMenus = on; }
    // The drop-down of a document-bar button ("PopupNewDoc", ...), and the button of a command that has one.
    TuxBarPopupMenu *DropDownPopup(const QString &name) const { return m_dropDownPopups.value(name); }
    TuxBarButton *DropDownButton(const QString &command) const { return m_dropDownButtons.value(command); }

    // ---- menus (commandspart_menus.cpp)
    // A menu of the menu bar by its name ("MMainMenuFile", ...), or nullptr.
    TuxBarItem *MainMenu(const QString &name) const { return m_menus.value(name); }
    // A menu other parts add to the bar, found by its name from then on.
    void AddMainMenu(const QString &name, TuxBarItem *menu) { m_menus.insert(name, menu); }
    // The one bar item of a command, made on its first use.
    TuxBarItem *CommandItem(const QString &actionName);
    const QHash<QString, TuxBarItem *> &CommandItems() const { return m_commandItems; }
    // The administrator menu follows the administrator mode.
    void UpdateMainMenuVisibility();
    // The saved queries of the menu "Ab&fragen", read from sqlmnu.itm.
    void LoadSqlMenu();
    // The menu lists from the window's lists (search fields, the type's commands, recent documents).
    void UpdateMenuLists();
    // The enabled states of the menu lists and of "&Erneut öffnen".
    void UpdateMenuItemStates();
    // Empties the recent documents and disables "&Erneut öffnen".
    void ClearRecentDocuments();
    // "Layout &entwerfen", with every layout loaded.
    void EnableLayoutSubMenu();
    // The developer menu's switches: taking files over paused, events logged.
    bool DirWatchPaused() const;
    bool DirWatchLogging() const;
    // The header menu "PopupDokDBGridHeader" and the grid's menu "DokTablePopup":
    // prepared for the column and opened at a screen point.
    void PopupHeaderMenu(TuxDBTreeListColumn *column, const QPoint &screenPoint);
    void PopupTableMenu(const QPoint &screenPoint);
    TuxBarPopupMenu *HeaderMenu() const { return m_headerMenu; }
    TuxBarPopupMenu *TableMenu() const { return m_tableMenu; }

private:
    void registerMenuDesign();   // the bars as made, for resetting them
    // A bar made by CreateToolbars shown or hidden, or, when a stored layout
    // follows that decides it anew, marked so in the bars' design.
    void showBar(TuxBar *bar, bool visible);
    void createMainMenu();
    void createDeveloperItems();
    void createDropDownPopups();
    void createFilterBar();
    // Entries by name: a command ("Act..."), an entry of the header menu
    // ("Popup..."), an item of the window ("M..."), "-" a separator.
    void fillPopupMenu(TuxBarPopupMenu *menu, std::initializer_list<const char *> names);
    void createPopupMenus();

    TFormMain &m_window;
    TDModul &m_dm;
    QHash<QString, TAction *> m_actions;
    QStringList m_actionOrder;
    QHash<QString, std::function<void()>> m_handlers;
    std::unique_ptr<TCommandImages> m_commandImages;   // the commands' pictures (commandimages.h)
    TuxBarManager *m_barManager = nullptr;
    QHash<QString, TuxBarItem *> m_commandItems;   // owned by the bar manager
    QHash<QString, TuxBarItem *> m_menus;          // the menu bar's menus and lists, owned by the bar manager
    QHash<QString, TuxBarItem *> m_headerItems;    // the header menu's own entries
    QList<TuxBarItem *> m_sqlMenuButtons;          // owned by the bar manager
    QHash<QString, TuxBarPopupMenu *> m_dropDownPopups;   // the toolbar buttons' drop-downs
    QHash<QString, TuxBarButton *> m_dropDownButtons;     // by command, owned by the bar manager
    TuxBarPopupMenu *m_headerMenu = nullptr;
    TuxBarPopupMenu *m_tableMenu = nullptr;
    bool m_barsWaitForLayout = false;   // the bars get their windows from the stored layout
    bool m_resetMenus = false;
};
