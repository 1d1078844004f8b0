#pragma once
// TFormMain: the program's main window, a front over its parts
// (windowparts.h), which own their members and register their commands. The
// window makes the parts and the widgets, lays them out, and keeps the search
// panel, the document grid, the bars and menus, the status bar and the
// record commands. Its own members by file:
//   formmain.cpp         creation, the start sequence, opening and closing the
//                        document database view, caption, closing the window
//   formmain_start.cpp   the user check at start, the files of a first start
//   formmain_widgets.cpp the panels, the search panel's own controls, status bar
//   formmain_bars.cpp    the bar manager and its toolbars, placing the client area
//   formmain_menus.cpp   the menu bar, the header and grid menus, the menu lists
//   formmain_actions.cpp the command table as actions, their handlers, enabled states
//   formmain_search.cpp  the search panel, the search commands and RunDocQuery
//   formmain_grid.cpp    grid columns, styles, the header menu's commands
//   formmain_docs.cpp    open, print and preview, selection and current document
//   formmain_preview.cpp the preview's dock site beside the grid
//   formmain_records.cpp the record editor, new documents, deleting, versions
//   formmain_status.cpp  status bar, table caption, document count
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

    // ---- search (formmain_search.cpp)
    // The search the panel holds, and its WHERE line (the data module's).
    TDocumentSearch PanelSearch();
    QString BuildSearchWhere();
    QString ProjectFilter();
    QString GetSelectedProject();
    // Runs SQL lines in the document query: mode 1 opens, 2 executes, 0 decides
    // by the text. expand: the lines go through the placeholder expander first
    // (never for lines built from what the user typed).
    // Runs the lines in the document query; gives the rows an executed
    // statement changed, -1 when the rows were opened.
    int RunDocQuery(const QStringList &lines, int mode, bool expand = true);
    void QueryDocuments(const QString &where, const QString &order = QString());
    void ShowAllDocuments();
    void SearchAllDocuments();
    void ActSearchExecute(bool fromNavigator = false);
    void ClearSearchPanel();
    void LoadLayoutFile(const QString &path);
    // Frees every layout component of the search panel (and the record
    // editor's); the project search control is forgotten first.
    void DestroyLayout();
    void SaveSearchFieldValues();
    void SearchFieldChange(QWidget *sender);
    void SearchFieldExit(QWidget *sender);
    void SuchTimerOnTimer();
    QLineEdit *EditFTI() const { return m_editFti; }
    QWidget *PanelSearchFields() const { return m_panelSearchFields; }
    QTimer *SuchTimer() const { return m_suchTimer; }
    // The search-panel control of a field (nullptr when the layout has none).
    QWidget *SearchControl(const QString &fieldName) const;
    // A search in one field through an input box (the list "Suche nach Feldern").
    void SearchOtherFields(const QString &fieldName);
    // Runs a saved query: the lines of the SQL file path (an item of "Ab&fragen").
    void GespAbfrageClick(const QString &caption, const QString &path);
    // "&Abfrage ausführen...": the lines of an SQL file the user chooses.
    void ActSearchSQLExecuteExecute();
    // The fields of "Suche nach Feldern": caption + "..." and field name, in
    // the order of the document query.
    QList<QPair<QString, QString>> SearchMenuFields() const { return m_searchFields; }

    // ---- grid (formmain_grid.cpp)
    TuxDBGrid *DokDBGrid() const { return m_grid; }
    // The preview window, once the first preview made it.
    TFormPreview *PreviewWindow() const;
    // The large view (grid style 3).
    TDocGridFree *DocGridFree() const { return m_docGridFree; }
    TQvTreeView *ProjectNavigator() const { return m_projectNavigator; }
    void CreateGridColumns();
    void ClearGridColumns();
    void SetGridColumnVisible(const QString &fieldName, bool visible);
    void UpdateGridOptions();
    void ApplyGridStyle();
    void ColumnsBestFit();
    void LoadFieldCaptions();
    // The document-type pictures of the APPLNAME column, one per row of APPL
    // with the type's name as description and value; shown in the graphic table.
    void LoadDocTypeImages();
    TImageList *ImageListAppl() const { return m_imageListAppl.get(); }
    // The header menu's commands on a column.
    void HeaderSortAscending(TuxDBTreeListColumn *column);
    void HeaderSortDescending(TuxDBTreeListColumn *column);
    void HeaderResetSorting();
    void HeaderRemoveColumn(TuxDBTreeListColumn *column);
    void HeaderAlign(TuxDBTreeListColumn *column, int alignment);
    void HeaderBestFit(TuxDBTreeListColumn *column);
    // What the header menu shows for a column: its checks and which entries
    // are enabled or visible.
    struct THeaderMenuState
    {
        bool SortUp = false, SortDown = false, Sortable = false, AnySorted = false, AnyGrouped = false;
        bool CanGroup = false, CanRemove = false;
        int Alignment = 0;   // TAlignment
        QString SortHint;    // why the sort entries are disabled ("" when they are not)
    };
    // Why a click on a header or the header menu does not sort.
    static QString SortingNeedsAllRecordsText();
    THeaderMenuState HeaderMenuState(TuxDBTreeListColumn *column) const;
    // The column becomes the innermost grouping level.
    void HeaderGroupByColumn(TuxDBTreeListColumn *column);
    // Removes the grouping levels, the last one first.
    void EndGrouping();
    bool AnyColumnGrouped() const;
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
    void ActViewShowGroupPanelExecute();
    int GridStyle() const { return m_gridStyle; }
    void SetGridStyle(int style);

    // ---- documents (formmain_docs.cpp)
    void ActDocOpenExecute();
    // "Öffnen mit": the program the user names opens each selected document.
    void ActDocOpenWithExecute();
    // "Ausführen...": the same dialog names a program that runs on its own.
    void ActFileExecuteExecute();
    void ActDocPrintExecute();
    void ActDocPreviewExecute();
    void DokDBGridSelectedCountChange();
    void UpdateCurrentDocInfo();
    void UpdateDocTypeActions();
    // The visible user-defined commands of the current document's type (the
    // list "benutzerdefinierte Befehle"), filled by UpdateDocTypeActions.
    QStringList OtherCommandNames() const { return m_otherCommands; }
    // Runs a user-defined command for each selected document whose type has it.
    void MDocOtherCmdsClick(const QString &command);
    // Opens a document of the recent list ("<docid>: <name>").
    void MDocOpenLastItemsClick(const QString &item);
    void ActDocApiShowPropDlgExecute();
    void ActDocExplorerExecute();
    // The document type's icon beside the table caption (nullptr: none shown).
    QLabel *IconImage() const { return m_iconImage; }
    // Moves the document query to each selected row in turn and runs act.
    // Makes the current document's row, which the grid focused, its one
    // marked row (after a new document, a move by the navigation buttons).
    void MarkCurrentDocumentRow();
    void ForEachSelectedDocument(const std::function<void()> &act);

    // ---- record commands (formmain_records.cpp)
    // The record editor and the delete confirmation, made on their first use.
    TFormDBEdit *DBEdit() { return &recordEditor(); }
    bool IsRecordEditorMade() const { return m_dbEdit != nullptr; }
    TFormDeleteFileDlg *DeleteFileDlg() { return &deleteConfirmation(); }
    void ActDocEditDBExecute();
    // A new document by the creation sequence (documents/handling/doccreation.h)
    // with this window's record editor, grid marks, drop point and project;
    // true when it was stored, whose row is then the one marked.
    bool CreateNewDocument(const TNewDocumentRecipe &recipe);
    // The marked rows: a row of every record by its document's number, a row
    // of the buffer (number 0) by its bookmark.
    QList<std::pair<int, QString>> markedRows() const;
    void ActDocNewExecute(bool withDefaults);
    void ActDocNewCopyExecute();
    void ActDocDefaultEntriesExecute();
    void ActDocDeleteExecute();
    void ActEditReplaceValuesExecute();
    // The extended search: the editor's conditions as the search.
    void ActSearchOthersExecute();
    // The choice-list editor; true when lists changed (the window's and the editor's controls are reloaded).
    bool EditChoiceLists();
    // The task list (made on first use).
    void ActViewToDoExecute();
    // A new version of the current document (or the properties of the current version).
    void ActDocVersEditDBExecute(bool newVersion);
    void ActDocVersDeleteExecute();
    void ActDocVersOpenExecute(const QString &verb);
    void UpdateDocVersActions();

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

    // ---- status (formmain_status.cpp)
    void SetStatusText(const QString &text);
    QString StatusText() const;
    void UpdateTableCaption();
    // The count of the documents found, in the table caption and in
    // DocumentCount. Unless the grid reads every record, it follows when the
    // application is next idle (pending until then).
    void UpdateDocumentCount();
    bool DocumentCountPending() const;
    QString TableCaption() const;
    void SetTableTitle(const QString &title) { m_tableTitle = title; }
    void ShowFtiProgress(int max, int position);
    // The progress of loading the documents of a large result into the grid
    // (max 0: done, the bar goes).
    void ShowLoadProgress(int max, int position);
    QProgressBar *StatusProgressBar() const { return m_statusProgress; }
    int DocumentCount = 0;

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
    QWidget *createGrid();     // formmain_grid.cpp
    QWidget *createLargeView();
    QWidget *createGridDockSite();   // formmain_preview.cpp
    void showPreviewWindow();
    void destroyPreviewWindow();
    void loadChoiceList(const QString &fieldName);
    void addSearchField(const TQvDBField &description);   // "Suche nach Feldern"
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
    void createRecordForms();     // formmain_records.cpp
    TFormDBEdit &recordEditor();  // made on its first use
    TFormDeleteFileDlg &deleteConfirmation();   // made on its first use
    void destroyRecordForms();
    // The record editor shown modally in a mode on record (the data module's host asks for it).
    int showRecordEditor(int mode, TDataSet &record);
    void bindRecordActions(const std::function<void(const char *, std::function<void()>)> &on);
    // Frees the layout components of the search panel (the project search control is forgotten first).
    void destroySearchPanelLayout();
    void updateSqlMonitor();   // after each search
    QStringList choiceListOf(const QString &field) const;
    // The record editor on a new TEMPDOC row in mode; onOk runs after OK, before the row goes.
    int runScratchEditor(int mode, const std::function<void()> &onOk = {});
    void installDataModuleHooks();
    void terminateProgram();      // formmain_start.cpp
    void updateTypeIcon();        // formmain_docs.cpp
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
    void runSqlFile(const QString &path, const QString &title);
    // The open dialog for an existing file ("" when cancelled or the file is gone).
    QString chooseFileToOpen(const QString &title, const QString &folder, const QString &filter);
    bool inputQuery(const QString &caption, const QString &prompt, QString &value);
    void walkSearchPanel(const std::function<void(QWidget *)> &visit) const;
    void orderSearchPanelTabs();
    void headerMouseUp(int x, int y);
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
    QWidget *m_panelProjectNav = nullptr;
    QLabel *m_labelProjectNav = nullptr;
    TQvTreeView *m_projectNavigator = nullptr;
    QSplitter *m_splitterMain = nullptr;
    QWidget *m_panelSearchFields = nullptr;
    QToolButton *m_btnLockSearch = nullptr;
    QToolButton *m_btnSearch = nullptr;
    QLabel *m_labelFti = nullptr;
    QLineEdit *m_editFti = nullptr;
    QWidget *m_panelDBGrid = nullptr;
    QSplitter *m_splitterDockingAtGrid = nullptr;
    QWidget *m_panelDockingAtGrid = nullptr;   // the preview's dock site right of the grid
    TFormPreview *m_preview = nullptr;
    QLabel *m_panelTableInfo = nullptr;
    QLabel *m_iconImage = nullptr;
    // The file the type picture beside the caption was last made from (none
    // for no picture): a new current row of the same type keeps it.
    std::optional<QString> m_typeIconSource;
    TuxDBGrid *m_grid = nullptr;
    TDocGridFree *m_docGridFree = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_statusText = nullptr;
    QProgressBar *m_statusProgress = nullptr;
    bool m_loadProgressShown = false;   // the bar shows the grid's loading
    QTimer *m_suchTimer = nullptr;
    QTimer *m_updateTimer = nullptr;
    QWidget *m_placard = nullptr;
    bool m_placardWanted = false;   // the client shows no database: the page says so once the window is seen
    QString m_lastDocDbFile;    // the file that opened the document database closed last
    QString m_openDbFolder;     // where the open dialog starts ("" the common archive folder)
    QPointer<QWidget> m_projectSearchControl;
    TuxDBTreeListColumn *m_headerColumn = nullptr;

    QStringList m_otherCommands;
    QList<QPair<QString, QString>> m_searchFields;
    QList<TuxBarItem *> m_sqlMenuButtons;   // owned by the bar manager
    QString m_tableTitle;
    // The search fields changed since the hits shown were found (live
    // search off): the table caption says so.
    bool m_searchFieldsChanged = false;
    QString m_countText;
    bool m_countQueued = false;
    void countDocuments();
    QString m_selectionText = QStringLiteral("0 markiert");
    int m_gridStyle = 2;
    int m_searchCount = 0;
    int m_createdWidth = 0, m_createdHeight = 0;
    int m_searchPanelHeight = 180;   // as the user or the settings set it
    bool m_runningQuery = false;
    bool m_resetMenus = false;
    bool m_barsWaitForLayout = false;   // the bars get their windows from the stored layout
    std::unique_ptr<TWindowParts> m_parts;   // made with the window
    std::unique_ptr<TCommandImages> m_commandImages;   // the commands' pictures (commandimages.h)
    std::unique_ptr<TImageList> m_imageListAppl;       // a picture per document type
    std::unique_ptr<TFormDBEdit> m_dbEdit;   // through recordEditor()
    bool m_recordEditorLayout = false;       // the open database's layout is the editor's
    std::unique_ptr<TFormDeleteFileDlg> m_deleteDlg;
};

// The one main window (nullptr while there is none).
extern TFormMain *FormMain;
