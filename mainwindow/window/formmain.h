#pragma once
// TFormMain: the program's main window, a front over its parts
// (windowparts.h), which own their members and handle their commands; the
// commands, bars and menus are the part TCommandsPart. The window makes the
// parts and the widgets and lays them out. Its own members by file:
//   formmain.cpp         creation, the start sequence, opening and closing the
//                        document database view, caption, closing the window
//   formmain_start.cpp   the user check at start, the files of a first start
//   formmain_widgets.cpp the panels and splitters, the status bar, the timers,
//                        placing the client area between the bars' dock sites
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

class QSplitter;
class QStatusBar;
class QTimer;
class TAction;
class TDModul;
class TFormDBEdit;
class TFormPreview;
class TQvTreeView;
class TuxBarItem;
class TuxBarManager;
class TuxDBGrid;
class TWindowHosts;

class TFormMain : public QWidget
{
    friend class TWindowHosts;   // the way up from the libraries below the window
    // The parts of the window reach its widgets and lists.
    friend class TCommandsPart;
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

    // ---- commands, bars and menus (commandspart.h)
    TCommandsPart &Commands() { return m_parts->Commands; }
    TAction *Action(const QString &name) const { return m_parts->Commands.Action(name); }
    QStringList ActionNames() const { return m_parts->Commands.ActionNames(); }
    bool ExecuteAction(const QString &name) { return m_parts->Commands.ExecuteAction(name); }
    void UpdateActions() { m_parts->Commands.UpdateActions(); }
    TuxBarManager *BarManager() const { return m_parts->Commands.BarManager(); }
    TuxBarItem *MainMenu(const QString &name) const { return m_parts->Commands.MainMenu(name); }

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
    // The preview window, once the first preview made it (documentspart.h).
    TFormPreview *PreviewWindow() const { return m_parts->Documents.PreviewWindow(); }
    TQvTreeView *ProjectNavigator() const { return m_parts->Navigator.ProjectNavigator(); }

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

    // ---- status (statuspart.h)
    TStatusPart &Status() { return m_parts->Status; }
    void SetStatusText(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void buildWidgets();   // formmain_widgets.cpp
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
    QWidget *m_panelMain = nullptr;
    QSplitter *m_splitterProjectNav = nullptr;
    QSplitter *m_splitterMain = nullptr;
    QWidget *m_panelDBGrid = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QTimer *m_updateTimer = nullptr;
    QWidget *m_placard = nullptr;
    bool m_placardWanted = false;   // the client shows no database: the page says so once the window is seen
    QString m_lastDocDbFile;    // the file that opened the document database closed last
    QString m_openDbFolder;     // where the open dialog starts ("" the common archive folder)

    int m_createdWidth = 0, m_createdHeight = 0;
    int m_searchPanelHeight = 180;   // as the user or the settings set it
    std::unique_ptr<TWindowParts> m_parts;   // made with the window
};

// The one main window (nullptr while there is none).
extern TFormMain *FormMain;
