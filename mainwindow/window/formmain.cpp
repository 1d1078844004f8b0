#include "mainwindow/window/formmain.h"
#include "mainwindow/window/windowprompts.h"
#include "mainwindow/window/commandimages.h"
#include "platform/widgets/imagelist.h"
#include "mainwindow/common/adminpass.h"
#include "mainwindow/common/dblogin.h"
#include "mainwindow/window/commandtable.h"
#include "mainwindow/window/dirwatch.h"
#include "mainwindow/common/layoutfile.h"
#include "mainwindow/window/searchsql.h"
#include "mainwindow/window/windowhosts.h"
#include "mainwindow/window/foldertakeover.h"
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/databasetoolspart.h"
#include "mainwindow/window/sendingpart.h"
#include "mainwindow/window/fileexchangepart.h"
#include "mainwindow/window/cadscanpart.h"
#include "mainwindow/window/dropimportpart.h"
#include "mainwindow/window/editpart.h"
#include "mainwindow/window/layoutpart.h"
#include "mainwindow/window/navigatorpart.h"
#include "mainwindow/common/treecomb.h"
#include "mainwindow/common/warten.h"
#include "documents/handling/docexec.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvmessages.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "platform/db/dberrors.h"
#include "platform/db/session.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/registry.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

TFormMain *FormMain = nullptr;

TFormMain::TFormMain(TDModul &dm, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_parts(std::make_unique<TWindowParts>(*this))
{
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    FormCreate();
}

TFormMain::~TFormMain()
{
    removeDataModuleHooks();
    CadScan().RemoveServices();
    Admin().RemoveServices();
    Records().DestroyRecordForms();
    FolderTakeOver().StopDirWatch();
    if (!Commands().MenuResetRequested()) {
        Commands().SaveBarLayout();
    } else if (!deleteComponentSettings()) {
        // The user asked for the layouts as shipped: they go instead of being saved.
        MessageDlg(QStringLiteral("Die Funktion \"Menüs zurücksetzen\" konnte nicht ausgeführt werden. Vermutlich besitzen "
                                  "Sie nicht die erforderlichen Rechte, um die Einträge aus der Registerdatenbank zu löschen."),
                   mtError, TMsgDlgButtons{mbOK}, 0);
    }
    delete WartenForm;
    WartenForm = nullptr;
    delete HinweisForm;
    HinweisForm = nullptr;
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::FormCreate()
{
    // The settings are read from the user's hive as it is now; while the
    // window is made, its many reads trust that reading instead of asking
    // the file system whether another program changed the file before each.
    const TRegistryBatch settings(HKEY_CURRENT_USER);
    setWindowTitle(ProductTitle);
    resize(809, 574);
    m_createdWidth = width();
    m_createdHeight = height();
    buildWidgets();
    TCommandsPart &commands = Commands();
    commands.CreateActions();
    // The toolbars find their rows by the point they are docked at, among the
    // rows laid out before them; once made, they are bound, given their stored
    // layout and their pictures under one lock: the dock sites lay out once,
    // when it ends.
    commands.CreateToolbars();
    {
        const std::shared_ptr<void> barsBuilt = commands.HoldBarLayout();
        commands.BindActions();
        Navigator().CreateMenu();
        Navigator().CreateDatabaseSelect();
        // The home page is named in its caption and hint; the large view's and
        // the editing page's layout commands and "Layout laden..." are not
        // offered in the menus.
        if (TAction *home = Action(QStringLiteral("ActHelpWebHome"))) {
            home->SetCaption(ProductTitle + QStringLiteral("-Homepage"));
            home->SetHint(QStringLiteral("https://www.quarvo.example/"));
        }
        for (const char *name : {"ActOptionsLayout_DocGridFree", "ActOptionsLayout_DBEditEditing", "ActOptionsLoadLayout"})
            if (TAction *a = Action(QLatin1String(name)))
                a->SetVisible(false);
        commands.RequestMenuReset(false);

        if (!LoadSettings(m_settings, [this] { m_dm.ReadCommandLineDatabases(QCoreApplication::arguments().mid(1)); }))
            ShowErrorMessage(QStringLiteral("Fehler beim Lesen der Konfiguration"));
        commands.LoadBarLayout();
        // The pictures as the settings want them.
        if (TAction *colours = Action(QStringLiteral("ActOptionsExBarColorBtn")))
            colours->SetChecked(Cfg.MenuHotColor);
        commands.ActOptionsExBarColorBtnExecute(false);
    }

    WartenForm = new TWartenForm(this);
    HinweisForm = new THinweisForm(this);
    CadScan().BuildCadMenus();
    // Commands without a handler are disabled and say so; the others follow their rules.
    commands.MarkMissingCommands();
    UpdateActions();
    installDataModuleHooks();
    Admin().InstallServices();
    CadScan().InstallServices();
    m_dm.LoadUserList();
    placePanels(m_settings);
    DocGrid().UpdateGridOptions();
    applyAdminIniToWindow();
    Status().SetSelectedCount(0);
    DropImport().InstallDropTarget();
    ShowDatabaseView(false);
    if (AdminCfg.Watch)
        FolderTakeOver().StartDirWatch();
}

void TFormMain::placePanels(const TUserSettings &s)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect bounds;
    if (!UserSettingsFound) {
        // A first start for this user: near the top-left corner, as wide as
        // the full-text box needs, 700 high, never larger than the screen.
        int w = Search().EditFTI() ? Search().EditFTI()->x() + Search().EditFTI()->width() + 50 + 134 : width();
        w = qMax(w, 809);
        if (w > available.width())
            w = available.width() - 20;
        int h = 700;
        if (h > available.height())
            h = available.height() - 20;
        bounds = QRect(available.left() + 10, available.top() + 10, w, h);
        Navigator().NavigatorPanel()->resize(134, Navigator().NavigatorPanel()->height());
        m_splitterProjectNav->setSizes({134, qMax(1, w - 134)});
    } else {
        bounds = QRect(s.FormLeft, s.FormTop, s.FormWidth > 0 ? s.FormWidth : width(),
                       s.FormHeight > 0 ? s.FormHeight : height());
        // A place stored on another screen arrangement is pulled back onto this one.
        bounds.setWidth(qMin(bounds.width(), available.width()));
        bounds.setHeight(qMin(bounds.height(), available.height()));
        if (!available.intersects(bounds))
            bounds.moveTopLeft(available.topLeft() + QPoint(10, 10));
        Navigator().NavigatorPanel()->setVisible(s.PanelProjectNavVisible);
        int navWidth = s.PanelProjectNavWidth > 0 ? s.PanelProjectNavWidth : 134;
        if (navWidth > bounds.width() / 2)
            navWidth = qRound(bounds.width() / 2.0);
        m_splitterProjectNav->setSizes({navWidth, qMax(1, bounds.width() - navWidth)});
        if (s.PanelSearchHeight > 0) {
            m_searchPanelHeight = s.PanelSearchHeight;
            m_splitterMain->setSizes({s.PanelSearchHeight, qMax(1, bounds.height() - s.PanelSearchHeight)});
        }
        DocGrid().SelectGridStyle(s.GridStyle);
    }
    move(bounds.topLeft());
    resize(bounds.size());
    // Maximised as it closed, over the normal place kept for its restoring;
    // before the window is shown this takes effect when it is.
    if (s.FormMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    Search().SearchButton()->setChecked(s.LockSearch);
    if (TAction *lock = Action(QStringLiteral("ActSearchLock")))
        lock->SetChecked(s.LockSearch);
    DocGrid().SelectGridStyle(DocGrid().GridStyle());
}

TUserSettings TFormMain::CurrentUserSettings() const
{
    TUserSettings s = m_settings;
    s.MenuHotColor = Cfg.MenuHotColor;
    s.FormStateNormal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    s.FormMaximized = windowState() & Qt::WindowMaximized;
    if (s.FormStateNormal) {
        // The place of the frame (as move() takes it) and the size of the client area.
        s.FormLeft = pos().x();
        s.FormTop = pos().y();
        s.FormWidth = width();
        s.FormHeight = height();
    }
    s.PanelSearchHeight = m_searchPanelHeight;
    s.PanelProjectNavVisible = !m_parts->Navigator.NavigatorPanel()->isHidden();
    s.PanelProjectNavWidth = m_parts->Navigator.NavigatorPanel()->width();
    s.LockSearch = m_parts->Search.SearchButton()->isChecked();
    s.GridStyle = m_parts->DocGrid.GridStyle();
    return s;
}

void TFormMain::installDataModuleHooks()
{
    m_hosts = std::make_unique<TWindowHosts>(*this);
    TFormDBEdit *editor = Records().MadeRecordEditor();
    m_dm.RecordEditor = editor;
    m_dm.RecordEditorDataSource = editor ? &editor->DBEditDataSource : nullptr;
    // A server database whose access file asks for the login at opening.
    m_dm.Session().OnLogin = [this](TDatabase &db, QStringList &login) { return AskDatabaseLogin(db, login, this); };
}

void TFormMain::removeDataModuleHooks()
{
    m_dm.Session().OnLogin = nullptr;
    m_dm.RecordEditor = nullptr;
    m_dm.RecordEditorDataSource = nullptr;
    m_hosts.reset();
    Documents().DestroyPreviewWindow();
}

void TFormMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutClient();
    if (!m_shown) {
        m_shown = true;
        // The start runs once the window is on the screen.
        QTimer::singleShot(0, this, [this] { FormShow(); });
    }
    // The page without a database, when the start (queued before) leaves the
    // window without one.
    if (m_placardWanted && !m_placard)
        QTimer::singleShot(0, this, [this] {
            if (m_placardWanted && !m_placard)
                ShowDatabaseView(false);
        });
}

void TFormMain::FormShow()
{
    if (m_startDone)
        return;
    m_startDone = true;
    if (!CheckUserLogin())
        return;
    applyPrivateDir();   // a wrong folder is reported; the start goes on
    QStringList report;
    if (!m_dm.DatabaseAppl.Connected() || !m_dm.DatabaseDoc.Connected()) {
        // The table caption shows the number of documents.
        m_dm.OpenStartDatabases(report, false);
        // The progress of creating new databases ends with the opening.
        if (WartenForm && WartenForm->isVisible())
            WartenForm->close();
    }
    // Opening the database above built its view through the data module's
    // hook; one connected before the window was there has none yet.
    if (!m_dm.DatabaseDoc.Connected())
        ShowDatabaseView(false);
    else if (!DokDBGrid() || DokDBGrid()->GetColumnCount() == 0)
        OpenDocumentDatabaseView();
    Commands().LoadSqlMenu();
    if (FirstRun) {
        ProjectNavigator()->expandAll();
        for (const char *field : {"DOCID", "PRIVAT", "DV", "NOTE"})
            DocGrid().SetGridColumnVisible(QLatin1String(field), false);
        DocGrid().ColumnsBestFit();
        DocGrid().ApplyGridStyle();
        if (!deleteComponentSettings())   // grid and bar layouts start fresh
            writeErrorLogQuietly(QStringLiteral("Die gespeicherten Menü- und Tabellenlayouts konnten nicht gelöscht werden."));
        // A new installation is set up before the first help page shows; an
        // account that joins one whose shared admin.ini was made already (by
        // another workstation's set-up) is offered its programs and links
        // only, and keeps the office's settings.
        Admin().ActOptionsAssistExecute();
        writeFirstStartFiles();
        FirstRun = false;
    }
    ApplyAdminSecure();
    if (TAction *group = Action(QStringLiteral("ActViewShowGroupPanel")))
        group->SetChecked(DokDBGrid() && DokDBGrid()->ShowGroupPanel());
    if (TAction *nav = Action(QStringLiteral("ActViewShowProjectNav")))
        nav->SetChecked(!Navigator().NavigatorPanel()->isHidden());
    Documents().UpdateCurrentDocInfo();
    UpdateActions();
    if (DokDBGrid())
        DokDBGrid()->setFocus();
    // Without the application database the start ends on the placard.
    if (!m_dm.DatabaseAppl.Connected())
        return;
    // The watching began with the window, before the databases were open and
    // its files' types could be told: the claims a killed program left are
    // taken over now.
    FolderTakeOver().recoverWatchClaims();
    DatabaseTools().SynchronizeFromArguments(QCoreApplication::arguments().mid(1));
    installActivationHandler();
}

bool TFormMain::deleteComponentSettings()
{
    if (ComponentSettingsKey.isEmpty())
        return true;
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    QString key = ComponentSettingsKey;
    while (key.endsWith(u'\\'))
        key.chop(1);
    try {
        return !registry.KeyExists(key) || registry.DeleteKey(key);
    } catch (const Exception &e) {
        writeErrorLogQuietly(e.message());
        return false;
    }
}

void TFormMain::OpenDocumentDatabaseView()
{
    // The grid's and the search panel's stored layouts: the hive is read as
    // it is now, once for all of them (as in FormCreate).
    const TRegistryBatch layouts(HKEY_CURRENT_USER);
    Search().SearchButton()->setChecked(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        UpdateCaption();
        // The query is opened here for its fields: the columns are made from
        // them, and the search below fills the grid. Where the stored layout
        // sets the columns' widths it is opened without a row; a layout fitted
        // to the columns' contents fits them to the first document.
        try {
            Search().RunDocQuery(DocumentQueryLines(UserSettingsFound ? QStringLiteral("WHERE 1 = 0") : QStringLiteral("WHERE DocID=1")),
                        1, false);
        } catch (const EDatabaseError &) {
            Search().RunDocQuery(DocumentQueryLines(QString()), 1, false);
        }
    }
    if (!m_dm.DokSQL.Active()) {
        m_dm.CloseDocDB();
        ShowDatabaseView(false);
        return;
    }
    DocGrid().CreateGridColumns();
    if (const TQvDBField *project = m_dm.QvDBFields ? m_dm.QvDBFields->GetDBField(QStringLiteral("PROJECT")) : nullptr)
        Navigator().SetNavigatorCaption(project->Caption);
    // A first start fits the columns once it has hidden some (FormShow).
    if (UserSettingsFound) {
        DokDBGrid()->LoadFromRegistry(ComponentSettingsKey + QStringLiteral("FormMain.DBGridDoc"));
    } else if (FileExists(ProgramPath + QStringLiteral("default.grd"))) {
        DokDBGrid()->LoadFromIniFile(ProgramPath + QStringLiteral("default.grd"));
        if (!FirstRun)
            DocGrid().ColumnsBestFit();
    } else if (!FirstRun) {
        DocGrid().ColumnsBestFit();
    }
    Search().LoadLayoutFile(m_dm.DocumentLayoutPath(false));
    Records().SetEditorLayout(true);
    Navigator().LoadPrjNavItems();
    DocGrid().LoadFieldCaptions();
    if (Search().SearchButton()->isChecked() || (Action(QStringLiteral("ActSearchLock")) && Action(QStringLiteral("ActSearchLock"))->Checked()))
        ActSearchExecute();
    else
        Search().SearchAllDocuments();
    Search().SearchButton()->setChecked(Action(QStringLiteral("ActSearchLock"))->Checked());
    ShowDatabaseView(true);
    DocGrid().ApplyGridStyle();
    Documents().UpdateDocTypeActions();
    UpdateActions();
}

bool TFormMain::CloseDocumentDatabase()
{
    if (m_dm.IsFtiThreadRunning()) {
        ShowIndexUpdateRunning();
        return false;
    }
    int position = 1;
    try {
        Search().SaveSearchFieldValues();
        position = 2;
        if (DokDBGrid() && DokDBGrid()->GetColumnCount() > 0)
            DokDBGrid()->SaveToRegistry(ComponentSettingsKey + QStringLiteral("FormMain.DBGridDoc"));
        UserSettingsFound = true;
        position = 3;
        m_dm.CloseDocDB();
        position = 4;
        if (!CurrCfg.DocDbFile.isEmpty())
            m_lastDocDbFile = CurrCfg.DocDbFile;
        CurrCfg.Caption.clear();
        CurrCfg.DocDbFile.clear();
        CurrCfg.DocDbPath.clear();
        UpdateCaption();
        Documents().UpdateDocTypeActions();
        Commands().ClearRecentDocuments();
        position = 5;
        DestroyLayout();
        position = 6;
        DocGrid().ClearGridColumns();
        position = 7;
        UpdateActions();
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("TFormMain.CloseDocumentDatabase, Exception bei Pos. ") + QString::number(position)
                             + QStringLiteral(": ") + e.message());
    }
    return true;
}

bool TFormMain::ReopenDocumentDatabase()
{
    const QString file = CurrCfg.DocDbFile;
    if (!CloseDocumentDatabase())
        return false;
    if (!file.isEmpty())
        m_dm.OpenDatabaseFile(file);
    return true;
}

void TFormMain::ShowDatabaseView(bool visible)
{
    m_panelMain->setVisible(visible);
    // The page is made when it is to be seen: the window is made before its
    // start opens the database, and a start that opens one would lay out the
    // page (its links are rich text) only to hide it again.
    m_placardWanted = !visible;
    if (!visible && !m_placard && isVisible()) {
        m_placard = new QWidget(this);
        m_placard->setObjectName(QStringLiteral("Placard"));
        auto *layout = new QVBoxLayout(m_placard);
        layout->setContentsMargins(110, 80, 20, 20);
        layout->addWidget(new QLabel(QStringLiteral("Es ist keine Dokumentdatenbank (Archiv) geöffnet"), m_placard));
        auto *open = new QLabel(QStringLiteral("<a href=\"open\" style=\"color:blue\">Dokumentdatenbank öffnen</a>"), m_placard);
        open->setObjectName(QStringLiteral("PlacardOpen"));
        open->setToolTip(QStringLiteral("Öffnet eine Dokumentdatenbank (Archiv)"));
        connect(open, &QLabel::linkActivated, this, [this] { OpenLastDatabase(); });
        layout->addWidget(open, 0, Qt::AlignLeft);
        auto *help = new QLabel(QStringLiteral("<a href=\"help\" style=\"color:blue\">Online-Hilfe</a>"), m_placard);
        help->setObjectName(QStringLiteral("PlacardHelp"));
        help->setToolTip(QStringLiteral("Hilfethema \"Datenbank öffnen\""));
        connect(help, &QLabel::linkActivated, this, [] {
            // Without a help viewer the user learns so instead of seeing nothing.
            if (HelpAvailable())
                ShowHelpContext(514);
            else
                ShowMessage(QStringLiteral("Die Online-Hilfe ist in dieser Version noch nicht verfügbar."));
        });
        layout->addWidget(help, 0, Qt::AlignLeft);
        layout->addStretch();
    }
    if (m_placard)
        m_placard->setVisible(!visible);
    // The bars stay as they are: only what fills the client area changed.
    placeClient();
}

void TFormMain::ActFileDbOpenExecute()
{
    const QString applBefore = CurrCfg.ApplDbFile;
    if (m_dm.DokSQL.Active() && !PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    if (m_dm.IsFtiThreadRunning()) {
        ShowIndexUpdateRunning();
        return;
    }
    // The dialog starts in the common archive folder; where an installation
    // has none (the embedded default keeps its databases elsewhere), in the
    // folder of the document database in use or closed last.
    QString startFolder = m_openDbFolder;
    if (startFolder.isEmpty()) {
        startFolder = CommonArchivePath();
        const QString docDb = m_dm.DatabaseDoc.Connected() || m_lastDocDbFile.isEmpty() ? CurrCfg.DocDbFile : m_lastDocDbFile;
        if (!DirectoryExists(startFolder) && !docDb.isEmpty())
            startFolder = ExtractFilePath(docDb);
    }
    // The names as the program writes them and in capitals.
    const QString file = chooseFileToOpen(
        QStringLiteral("Datenbank öffnen"), startFolder,
        QStringLiteral("Datenbanken (*.qvp *.QVP document.db DOCUMENT.DB appl.db APPL.DB);;Zugriffsdatei (*.qvp *.QVP);;"
                       "Dokumentdatenbank (document.db DOCUMENT.DB);;Anwendungsdatenbank (appl.db APPL.DB)"));
    if (!file.isEmpty()) {
        repaint();
        m_openDbFolder = ExtractFilePath(file);
        try {
            m_dm.OpenDatabaseFile(file);
        } catch (const Exception &e) {
            ShowErrorMessage(QStringLiteral("Datenbank konnte nicht geöffnet werden:\r") + e.message(), 0);
        }
    }
    if (!m_dm.DatabaseDoc.Connected() && CloseDocumentDatabase())
        ShowDatabaseView(false);
    if (CurrCfg.ApplDbFile != applBefore)
        Documents().UpdateDocTypeActions();
    UpdateActions();
}

void TFormMain::OpenLastDatabase()
{
    const QString file = !m_lastDocDbFile.isEmpty() ? m_lastDocDbFile : CurrCfg.DocDbFile;
    if (file.isEmpty() || !FileExists(file)) {
        ActFileDbOpenExecute();
        return;
    }
    try {
        m_dm.OpenDatabaseFile(file);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Datenbank konnte nicht geöffnet werden:\r") + e.message(), 0);
    }
    if (!m_dm.DatabaseDoc.Connected())
        ShowDatabaseView(false);
    UpdateActions();
}

void TFormMain::UpdateCaption()
{
    QString caption = ProductTitle + QStringLiteral(" - ") + CurrentUserName;
    if (IsAdmin)
        caption += QStringLiteral(" (Admin)");
    if (!CurrCfg.Caption.isEmpty())
        caption += QStringLiteral(" an ") + CurrCfg.Caption;
    setWindowTitle(caption);
}

void TFormMain::AddSampleDocuments()
{
    m_dm.AddDemoDocuments();
    DocGrid().ColumnsBestFit();
    Status().UpdateDocumentCount();
}

void TFormMain::ApplyAdminSecure()
{
    Commands().UpdateMainMenuVisibility();
    const bool admin = IsAdmin;
    auto hide = [this, admin](std::initializer_list<const char *> names, bool locked) {
        for (const char *n : names)
            if (TAction *a = Action(QLatin1String(n)))
                a->SetVisible(admin || !locked);
    };
    const TAdminCfgRec &c = AdminCfg;
    hide({"ActFileDbImport", "ActFileDbCheckFiles", "ActFileDbRepair", "ActFileDBFields", "ActFileDBNew",
          "ActFileDbChangeFilePath", "ActEditReplaceValues", "ActFileDbMatch", "ActFileDbProperties"},
         c.HideDBTools);
    hide({"ActDocDelete", "ActDocVersDelete"}, c.HideDocDelete);
    hide({"ActDocDefaultEntries"}, c.HideDocDefaults);
    hide({"ActSearchDefineSQL"}, c.HideSQL);
    hide({"ActOptionsLayout_SearchFields", "ActOptionsLayout_DBEditDefault", "ActOptionsLayout_DBEditDrawing",
          "ActOptionsLayout_DBEditOther", "ActOptionsLoadLayout", "ActViewGridColCustomiz", "ActOptionsExBarReset",
          "ActOptionsExBarCustomizing"},
         c.HideLayoutCustomize);
    hide({"ActOptionsChoiceLists"}, c.HideItemList);
    hide({"ActOptionsApplication", "ActMegaCadExecuteAssist"}, c.HideDoctype);
    hide({"ActAdminPreferences"}, c.HideOptions);
    hide({"ActOptionsAssist"}, c.HideDoctype || c.HideItemList);
    for (const char *n : {"ActOptionsUpdateLayoutFile", "ActAdminQvAPI", "ActAdminOpenIni"})
        if (TAction *a = Action(QLatin1String(n)))
            a->SetVisible(admin);
    UpdateCaption();
}

void TFormMain::DestroyLayout()
{
    Records().SetEditorLayout(false);
    Search().DestroySearchPanelLayout();
}

bool TFormMain::FormCloseQuery()
{
    try {
        // A pending edit is posted; when that fails the user sees why and the
        // window stays open, so the edit is not lost.
        if (m_dm.DokSQL.Active() && (m_dm.DokSQL.State() == dsEdit || m_dm.DokSQL.State() == dsInsert)) {
            try {
                m_dm.DokSQL.Post();
            } catch (const Exception &e) {
                ShowErrorMessage(e.message());
                return false;
            }
        }
        if (m_dm.IsFtiThreadRunning()) {
            ShowIndexUpdateRunning();
            return false;
        }
        // Files that folder watching found and that wait to be taken over.
        if (FolderTakeOver().DirWatchQueue() && FolderTakeOver().DirWatchQueue()->Count() > 0) {
            switch (AskTakeOverWatchedFiles()) {
            case mrYes:
                FolderTakeOver().BatchDirWatchFilelist();
                return false;
            case mrNo:
                break;
            default:
                return false;
            }
        }
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Fehler beim Programmende: ") + e.message());
    }
    return true;
}

void TFormMain::FormClose()
{
    try {
        m_settings = CurrentUserSettings();
        SaveSettings(m_settings);
        CloseDocumentDatabase();
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Exception beim Schließen des Programms: ") + e.message());
    }
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}



void TFormMain::ResetFormSize()
{
    if (width() != m_createdWidth || height() != m_createdHeight)
        resize(m_createdWidth, m_createdHeight);
}

bool TFormMain::IsLayoutDesignerVisible() const { return m_parts->Layout.IsLayoutDesignerVisible(); }

void TFormMain::SetStatusText(const QString &text) { Status().SetStatusText(text); }

int TFormMain::RunDocQuery(const QStringList &lines, int mode, bool expand) { return Search().RunDocQuery(lines, mode, expand); }

void TFormMain::ActSearchExecute(bool fromNavigator) { Search().ActSearchExecute(fromNavigator); }

void TFormMain::SearchOtherFields(const QString &fieldName) { Search().SearchOtherFields(fieldName); }

void TFormMain::GespAbfrageClick(const QString &caption, const QString &path) { Search().GespAbfrageClick(caption, path); }

bool TFormMain::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    return WindowPrompts().InputQuery(this, caption, prompt, value);
}


QString TFormMain::chooseFileToOpen(const QString &title, const QString &folder, const QString &filter)
{
    // A folder that does not exist starts the dialog in the home folder, never
    // in the program's working folder.
    QFileDialog dialog(this, title, DirectoryExists(folder) ? folder : QDir::homePath(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().constFirst();
    if (!FileExists(file)) {
        MessageDlg(QStringLiteral("Datei \"") + file + QStringLiteral("\" nicht gefunden."), mtError, TMsgDlgButtons{mbOK}, 0);
        return QString();
    }
    return file;
}

void TFormMain::MDocOtherCmdsClick(const QString &command) { Documents().MDocOtherCmdsClick(command); }

void TFormMain::MDocOpenLastItemsClick(const QString &item) { Documents().MDocOpenLastItemsClick(item); }

void TFormMain::MarkCurrentDocumentRow() { Documents().MarkCurrentDocumentRow(); }
