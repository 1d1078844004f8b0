#pragma once
// TFormMain: the program's main window, a front over its parts
// (windowparts.h), which own their members and handle their commands. The
// window makes the parts and the widgets, lays them out, and keeps the bars,
// the menus and the command table. Its own members by file:
//   formmain.cpp         creation, the start sequence, opening and closing the
//                        document database view, caption, closing the window
//   formmain_start.cpp   the user check at start, the files of a first start
//   formmain_widgets.cpp the panels and splitters, the status bar, the timers
//   formmain_bars.cpp    the bar manager and its toolbars, placing the client area
//   formmain_menus.cpp   the menu bar, the header and grid menus, the menu lists
//   formmain_actions.cpp the command table as actions, their handlers, enabled states
//   formmain_preview.cpp the preview's dock site beside the grid
#include "mainwindow/common/optionen.h"
#include "mainwindow/window/windowparts.h"
#include "capture/tools/dmcomps.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/utf8list.h"
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QTreeWidgetItem;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class TFormPreview;
class QStatusBar;
class QTimer;
class QToolButton;
class TAction;
class TDModul;
struct TDocumentSearch;
class TDocGridFree;
class TQvDBField;
class TQvTreeView;
class TuxBar;
class TuxBarItem;
class TuxBarButton;
class TuxBarManager;
class TuxBarPopupMenu;
class TuxDBGrid;
class TuxDBTreeListColumn;
class TuxTreeListNode;
class TFolderTakeOver;
class QMimeData;
class TStringList;
class TFormDBEdit;
struct TNewDocumentRecipe;
class TFormLayoutDesigner;
class TFormDeleteFileDlg;
class TDataSet;
class TObject;
class TInfoForm;
class TSQLMoniForm;
class TImageList;
struct TCommandImages;

class TWindowHosts;
class TAdminPart;
class TDatabaseToolsPart;
class TSendingPart;
class TFileExchangePart;
class TCadScanPart;
class TDropImportPart;
class TEditPart;
class TLayoutPart;
class TNavigatorPart;
class TDocumentsPart;
class TRecordsPart;
class TDocGridPart;
class TSearchPart;
class TStatusPart;

class TFormMain : public QWidget
{
    friend class TWindowHosts;   // the way up from the libraries below the window
    // The parts of the window reach its widgets and lists.
    friend class TAdminPart;
    friend class TDatabaseToolsPart;
    friend class TSendingPart;
    friend class TFileExchangePart;
    friend class TCadScanPart;
    friend class TDropImportPart;
    friend class TEditPart;
    friend class TLayoutPart;
    friend class TNavigatorPart;
    friend class TDocumentsPart;
    friend class TRecordsPart;
    friend class TDocGridPart;
    friend class TSearchPart;
    friend class TStatusPart;
    friend class TWebCapturePart;

public:
    explicit TFormMain(TDModul &dm, QWidget *parent = nullptr);
    ~TFormMain() override;

    TDModul &DM() const { return m_dm; }

    // ---- life cycle (formmain.cpp)
    // The start sequence of the first showing: databases, view, first start.
    void FormShow();
    // The user check of the start: the system's user name, else the login
    // dialog; a new name joins users.itm. False: the program ends (Terminated()).
    bool CheckUserLogin();
    bool Terminated() const { return m_terminated; }
    // Applies changed options: grid options, the full-text box, index server.
    void ApplyOptions();
    // The application's activation: the index of the document opened last
    // is brought up to date from its file (formmain_start.cpp).
    void UpdateFtiOnActivate();
    // The application's exception handler while the window lives: the
    // message goes to Error.log and to an error box.
    void AppException(const QString &message);
    bool ActivationHandlerInstalled() const { return bool(m_activationHandler); }
    bool FormCloseQuery();
    void FormClose();
    void OpenDocumentDatabaseView();
    bool CloseDocumentDatabase();
    // False when closing was refused (the view stays as it was).
    bool ReopenDocumentDatabase();
    void ShowDatabaseView(bool visible);
    // "Datenbank öffnen...": an access file or a database file chosen in the open dialog.
    void ActFileDbOpenExecute();
    // The page shown while no document database is open: its link opens
    // the database closed last (without one, the open dialog).
    void OpenLastDatabase();
    void ApplyAdminSecure();
    void UpdateCaption();
    void AddSampleDocuments();
    // The window state the settings store writes.
    TUserSettings CurrentUserSettings() const;

    // ---- commands (formmain_actions.cpp)
    TAction *Action(const QString &name) const;
    QStringList ActionNames() const;
    // Runs a command as a click on it would (false when it is disabled or has no handler).
    bool ExecuteAction(const QString &name);
    // Sets the enabled state of every command (the window does so after each change).
    void UpdateActions();
    // The enabled rule of a command with an update of its own (erOwnHandler,
    // the edit commands and the index server); without a rule it is enabled.
    QHash<QString, std::function<bool()>> OwnEnabling;
    TuxBarManager *BarManager() const { return m_barManager; }
    // A menu of the menu bar by its name ("MMainMenuFile", ...), or nullptr.
    TuxBarItem *MainMenu(const QString &name) const;   // formmain_menus.cpp
    // "Farbige Symbole": withSender switches it; the bars show the coloured
    // pictures when it is checked, their subdued copies otherwise (formmain_bars.cpp).
    void ActOptionsExBarColorBtnExecute(bool withSender);
    void ActOptionsExBarCustomizingExecute();
    // Yes: the bars as shipped now; All: every stored layout goes at closing.
    void ActOptionsExBarResetExecute();
    const TCommandImages *CommandImages() const { return m_commandImages.get(); }
    // The administrator menu follows the administrator mode.
    void UpdateMainMenuVisibility();
    // The saved queries of the menu "Ab&fragen", read from sqlmnu.itm.
    void LoadSqlMenu();
    // Empties the recent documents and disables "&Erneut öffnen".
    void ClearRecentDocuments();

    // Frees every layout component of the search panel (and the record
    // editor's); the project search control is forgotten first.
    void DestroyLayout();

    // ---- search (searchpart.h)
    TSearchPart &Search() { return m_parts->Search; }
    int RunDocQuery(const QStringList &lines, int mode, bool expand = true);
    void ActSearchExecute(bool fromNavigator = false);
    void SearchOtherFields(const QString &fieldName);
    void GespAbfrageClick(const QString &caption, const QString &path);

    // ---- grid (docgridpart.h)
    TDocGridPart &DocGrid() { return m_parts->DocGrid; }
    TuxDBGrid *DokDBGrid() const { return m_parts->DocGrid.DokDBGrid(); }
    // The preview window, once the first preview made it.
    TFormPreview *PreviewWindow() const;
    TQvTreeView *ProjectNavigator() const { return m_parts->Navigator.ProjectNavigator(); }
    // The column of the last right click on the header or the group panel.
    TuxDBTreeListColumn *HeaderColumn() const { return m_headerColumn; }
    // The header menu "PopupDokDBGridHeader" and the grid's menu "DokTablePopup"
    // (formmain_menus.cpp): prepared for the column and opened at a screen point.
    void PopupHeaderMenu(TuxDBTreeListColumn *column, const QPoint &screenPoint);
    void PopupTableMenu(const QPoint &screenPoint);
    TuxBarPopupMenu *HeaderMenu() const { return m_headerMenu; }
    TuxBarPopupMenu *TableMenu() const { return m_tableMenu; }
    // The drop-down of a document-bar button ("PopupNewDoc", ...), and the button of a command that has one.
    TuxBarPopupMenu *DropDownPopup(const QString &name) const { return m_dropDownPopups.value(name); }
    TuxBarButton *DropDownButton(const QString &command) const { return m_dropDownButtons.value(command); }

    // ---- documents (documentspart.h)
    TDocumentsPart &Documents() { return m_parts->Documents; }
    void MDocOtherCmdsClick(const QString &command);
    void MDocOpenLastItemsClick(const QString &item);
    void MarkCurrentDocumentRow();

    // ---- records and versions (recordspart.h)
    TRecordsPart &Records() { return m_parts->Records; }
    // The record editor, made on its first use.
    TFormDBEdit *DBEdit() { return &m_parts->Records.RecordEditor(); }

    // ---- the parts of the window
    TAdminPart &Admin() { return m_parts->Admin; }
    TDatabaseToolsPart &DatabaseTools() { return m_parts->DatabaseTools; }
    TSendingPart &Sending() { return m_parts->Sending; }
    TFileExchangePart &FileExchange() { return m_parts->FileExchange; }
    TCadScanPart &CadScan() { return m_parts->CadScan; }
    TDropImportPart &DropImport() { return m_parts->DropImport; }
    TEditPart &Edit() { return m_parts->Edit; }
    TLayoutPart &Layout() { return m_parts->Layout; }
    TNavigatorPart &Navigator() { return m_parts->Navigator; }
    TWebCapturePart &WebCapture() { return m_parts->WebCapture; }
    bool IsLayoutDesignerVisible() const;
    // The window's size as it was made.
    void ResetFormSize();

    // ---- folder watching (foldertakeover.h)
    TFolderTakeOver &FolderTakeOver() { return m_parts->FolderTakeOver; }
    // The developer menu's switches: taking files over paused, events logged.
    bool DirWatchPaused() const;    // formmain_menus.cpp
    bool DirWatchLogging() const;

    // ---- closing
    // Asked at closing: the menu and grid layouts of this user are deleted.
    void RequestMenuReset(bool on) { m_resetMenus = on; }
    bool MenuResetRequested() const { return m_resetMenus; }

    // ---- status (statuspart.h)
    TStatusPart &Status() { return m_parts->Status; }
    void SetStatusText(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void buildWidgets();
    void createBarManager();   // formmain_bars.cpp
    void registerMenuDesign();   // the bars as made, for resetting them
    void loadBarLayout();
    // The grid and the large view beside the preview's dock site (docgridpart.h).
    QWidget *createGrid();
    QWidget *createLargeView();
    QWidget *createGridDockSite();   // formmain_preview.cpp
    void showPreviewWindow();
    void destroyPreviewWindow();
    void createActions();
    void createToolbars();
    // A bar made by createToolbars shown or hidden, or, when a stored layout
    // follows that decides it anew, marked so in the bars' design.
    void showBar(TuxBar *bar, bool visible);
    // Holds the bar manager's update lock while the returned object lives:
    // the bars made, filled and loaded meanwhile are laid out once, at its end.
    std::shared_ptr<void> holdBarLayout();
    void createMainMenu();                              // formmain_menus.cpp
    void createDeveloperItems();
    void createDropDownPopups();                        // formmain_bars.cpp
    void createFilterBar();
    // Entries by name: a command ("Act..."), an entry of the header menu
    // ("Popup..."), an item of the window ("M..."), "-" a separator.
    void fillPopupMenu(TuxBarPopupMenu *menu, std::initializer_list<const char *> names);
    void createPopupMenus();
    TuxBarItem *commandItem(const QString &actionName); // the one bar item of a command
    void updateMenuLists();      // the menu lists from the window's lists
    void updateMenuItemStates(); // enabled states of the menu lists
    void enableLayoutSubMenu();  // "Layout &entwerfen", with every layout loaded
    void bindActions();
    void destroyRecordForms();   // recordspart.h
    void installDataModuleHooks();
    void terminateProgram();      // formmain_start.cpp
    void writeFirstStartFiles();
    bool applyPrivateDir();
    void applyAdminIniToWindow();   // what admin.ini sets in the window
    void installActivationHandler();
    void removeDataModuleHooks();
    // The dock sites laid out, then the client area between them.
    void layoutClient();
    // The client area between the dock sites as they are laid out.
    void placeClient();
    // The search panel's height for the window's height (formmain_widgets.cpp).
    void fitSearchPanel();
    void placePanels(const TUserSettings &settings);
    // The open dialog for an existing file ("" when cancelled or the file is gone).
    QString chooseFileToOpen(const QString &title, const QString &folder, const QString &filter);
    bool inputQuery(const QString &caption, const QString &prompt, QString &value);
    bool deleteComponentSettings();   // false when the key stays

    TDModul &m_dm;
    std::unique_ptr<TWindowHosts> m_hosts;   // while the data module is bound
    TUserSettings m_settings;
    bool m_shown = false;
    bool m_startDone = false;
    bool m_terminated = false;
    QMetaObject::Connection m_activationHandler;
    TuxBarManager *m_barManager = nullptr;   // owned (deleted by the destructor)
    QHash<QString, TuxBarItem *> m_commandItems;   // owned by the bar manager
    QHash<QString, TuxBarItem *> m_menus;          // the menu bar's menus, owned by the bar manager
    QHash<QString, TuxBarItem *> m_headerItems;    // the header menu's own entries
    TuxBarPopupMenu *m_headerMenu = nullptr;       // owned (deleted before the bar manager)
    TuxBarPopupMenu *m_tableMenu = nullptr;
    QHash<QString, TuxBarPopupMenu *> m_dropDownPopups;   // the toolbar buttons' drop-downs, owned by the bar manager
    QHash<QString, TuxBarButton *> m_dropDownButtons;     // by command, owned by the bar manager
    QHash<QString, TAction *> m_actions;
    QStringList m_actionOrder;
    QHash<QString, std::function<void()>> m_handlers;
    std::function<void()> handlerOf(const QString &command) const;
    void setHandler(const char *command, std::function<void()> handler);
    void markMissingCommands();   // disabled with the hint "(noch nicht verfügbar)" without a handler

    QWidget *m_panelMain = nullptr;
    QSplitter *m_splitterProjectNav = nullptr;
    QSplitter *m_splitterMain = nullptr;
    QWidget *m_panelDBGrid = nullptr;
    QSplitter *m_splitterDockingAtGrid = nullptr;
    QWidget *m_panelDockingAtGrid = nullptr;   // the preview's dock site right of the grid
    TFormPreview *m_preview = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QTimer *m_updateTimer = nullptr;
    QWidget *m_placard = nullptr;
    bool m_placardWanted = false;   // the client shows no database: the page says so once the window is seen
    QString m_lastDocDbFile;    // the file that opened the document database closed last
    QString m_openDbFolder;     // where the open dialog starts ("" the common archive folder)
    TuxDBTreeListColumn *m_headerColumn = nullptr;

    QList<TuxBarItem *> m_sqlMenuButtons;   // owned by the bar manager
    int m_createdWidth = 0, m_createdHeight = 0;
    int m_searchPanelHeight = 180;   // as the user or the settings set it
    bool m_resetMenus = false;
    bool m_barsWaitForLayout = false;   // the bars get their windows from the stored layout
    std::unique_ptr<TWindowParts> m_parts;   // made with the window
    std::unique_ptr<TCommandImages> m_commandImages;   // the commands' pictures (commandimages.h)
};

// The one main window (nullptr while there is none).
extern TFormMain *FormMain;
