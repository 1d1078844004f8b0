// The administrator, developer and help commands of the main window: the
// administrator login and the system test mode, the full-text information,
// admin.ini, the API command, the macro monitor, the system information, the
// about box, the help and the maker's web pages; and what the macros' API
// commands reach of the window while it is open.
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/foldertakeover.h"
#include "mainwindow/window/aboutform.h"
#include "mainwindow/window/sysinfo.h"
#include "mainwindow/common/adminpass.h"
#include "mainwindow/common/helpform.h"
#include "mainwindow/common/infoform.h"
#include "bars/barcategories.h"
#include "bars/baritem.h"
#include "bars/barmanager.h"
#include "capture/fulltext/ftilists.h"
#include "documents/handling/docexec.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrofile.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/shell/process.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QWhatsThis>

namespace {

// Context help: in "What's This" mode a click on a control shows the help
// page of the nearest control (itself or a parent) with a help context.
class TContextHelp : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::QueryWhatsThis && event->type() != QEvent::WhatsThis)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::QueryWhatsThis) {
            event->accept();
            return true;
        }
        int context = 0;
        for (QWidget *w = widget; w && context == 0; w = w->parentWidget())
            context = w->property("HelpContext").toInt();
        QWhatsThis::leaveWhatsThisMode();
        ShowHelpContext(context);
        return true;
    }
};

} // namespace

void TFormMain::bindAdminHelpActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActAdminLogin", [this] { ActAdminLoginExecute(true); });
    on("ActAdminTestMode", [this] { ActAdminTestModeExecute(); });
    on("ActAdminInfoFTI", [this] { ActAdminInfoFTIExecute(); });
    on("ActAdminOpenIni", [this] { ActAdminOpenIniExecute(); });
    on("ActAdminReloadIni", [this] {
        const QString file = CurrCfg.AdminINI;
        if (ApplyAdminIni(file, [this] { applyAdminIniToWindow(); }))
            MessageDlg(QStringLiteral("'") + file + QStringLiteral("' eingelesen."), mtInformation, TMsgDlgButtons{mbOK}, 0);
    });
    on("ActAdminQvAPI", [this] { ActAdminQvAPIExecute(); });
    on("ActFileDbInfo", [this] { ShowSystemInfo(); });
    on("ActHelpContents", [] { ShowHelpContext(0); });
    on("ActHelpToSearch", [] { ShowHelpContext(1500); });
    on("ActHelpAdmin", [] { ShowHelpContext(21); });
    on("ActHelpContextHelp", [] { QWhatsThis::enterWhatsThisMode(); });
    on("ActHelpAbout", [this] { ActHelpAboutExecute(); });
    on("ActOptionsApplication", [this] { ActOptionsApplicationExecute(); });
    on("ActOptionsAssist", [this] { ActOptionsAssistExecute(); });
    on("ActHelpWebHome", [] { OpenMakerAddress(MakerHomePage()); });
    on("ActHelpWebOrder", [] { OpenMakerAddress(MakerHomePage() + QStringLiteral("preise/")); });
    on("ActHelpWebUpdate", [] { OpenMakerAddress(MakerHomePage() + QStringLiteral("download/")); });
    on("ActHelpWebSupportMail", [] { OpenMakerAddress(SupportMailUrl()); });
    on("ActHelpWebSupportSeiten", [] { OpenMakerAddress(MakerHomePage() + QStringLiteral("support/")); });
}

void TFormMain::installAdminHelpServices()
{
    InstallHelpViewer(this);
    auto *contextHelp = new TContextHelp(this);
    qApp->installEventFilter(contextHelp);
    // What the grid, the search panel and the navigator are about.
    setProperty("HelpContext", 500);
    if (m_panelSearchFields)
        m_panelSearchFields->setProperty("HelpContext", 1500);
    if (m_panelProjectNav)
        m_panelProjectNav->setProperty("HelpContext", 1511);

    TMacroApiHooks &api = MacroApiHooks();
    api.CurrentDocFileName = [this] { return m_dm.DokSQL.Active() ? m_dm.GetDocFileName() : QString(); };
    api.AddDemoDocuments = [this] { m_dm.AddDemoDocuments(); };
    api.SetNetDir = [this](const QString &folder) { m_dm.SetNetDir(folder, true); };
    api.SetPrivateDir = [this](const QString &folder) { m_dm.SetPrivateDir(folder, true); };
    api.UpdateItemList = [this](const QString &field) {
        m_dm.AddFieldValuesToItemList(field);
        ReopenDocumentDatabase();
    };
    api.ListMainMenuEntries = [this] { ListMainMenuEntries(); };
    api.ExecuteMainAction = [this](const QString &name) {
        for (const QString &action : std::as_const(m_actionOrder))
            if (action.compare(name, Qt::CaseInsensitive) == 0) {
                ExecuteAction(action);
                return true;
            }
        return false;
    };
    api.AdminIniPath = [] { return AdminIniPath(); };
}

void TFormMain::removeAdminHelpServices()
{
    MacroApiHooks() = TMacroApiHooks();
    SetMacroMonitor({});
    delete m_macroMonitor;
    m_macroMonitor = nullptr;
    RemoveHelpViewer();
}

// ---------------------------------------------------------------------------
// Administrator mode and the test mode

void TFormMain::SetTestMode(bool on)
{
    TestMode = on;
    if (TAction *a = Action(QStringLiteral("ActAdminTestMode")))
        a->SetChecked(on);
    showSqlMonitor(on);
}

void TFormMain::ActAdminLoginExecute(bool withSender)
{
    if (IsAdmin) {
        if (MessageDlg(QStringLiteral("Administratorebene verlassen?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
            IsAdmin = false;
        if (!IsAdmin)
            SetTestMode(false);
    } else if (AdminPasswordSet()) {
        bool testMode = false;
        CheckAdminPassword(QString(), AdminPasswordPrompt, &testMode);
        if (IsAdmin && testMode)
            SetTestMode(true);
    } else {
        IsAdmin = true;
        if (withSender) {
            MessageDlg(QStringLiteral("Administrator-Zugriff aktiviert.\n\nHinweis: Um das System vor unberechtigten Zugriffen zu "
                                      "schützen, können Sie ein Administrator-Passwort definieren (Menü "
                                      "Ansicht-Optionen-Admin Einstellungen)."),
                       mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 21);
            writeErrorLogQuietly(QStringLiteral("Administratorebene aktiviert. Es ist kein Passwort definiert!"));
        }
    }
    ApplyAdminSecure();
    UpdateCaption();
}

void TFormMain::ActAdminTestModeExecute()
{
    if (!IsAdmin)
        ActAdminLoginExecute(true);
    if (IsAdmin)
        SetTestMode(!Action(QStringLiteral("ActAdminTestMode"))->Checked());
}

// ---------------------------------------------------------------------------
// Administrator menu

void TFormMain::ActAdminInfoFTIExecute()
{
    TInfoForm info(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    info.setWindowTitle(QStringLiteral("Info Volltextindex"));
    info.InfoMemo->clear();
    QStringList lines;
    lines << QStringLiteral("Gesamt-Index:          ") + m_dm.GetFtiStatistics();
    lines << QStringLiteral("Ignorierte Wörter:     ") + GetStopWordFileName();
    if (CurrCfg.FtiCreateMode == 2)
        lines << QStringLiteral("Liste Dateiendungen:   ") + GetFtiExtFileName();
    info.InfoMemo->setPlainText(lines.join(u'\n'));
    TInfoForm::AddSeparatorLine(info, 60);
    info.InfoMemo->appendPlainText(m_dm.GetDocumentWordList(m_dm.GetCurrentDocId()));
    info.InfoMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    info.InfoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    info.setWindowState(Qt::WindowMaximized);
    restore.dismiss();
    QApplication::restoreOverrideCursor();
    ShowModal(info);
}

void TFormMain::ActAdminOpenIniExecute()
{
    const QString adminIni = AdminIniPath();
    const auto open = [this](const QString &file) { ShellExecuteFile(m_dm, QStringLiteral("open"), file, QString(), 1, QString()); };
    const QString macros = ExtractFilePath(adminIni) + QStringLiteral("dwmacro.ini");
    if (FileExists(macros))
        open(macros);
    if (!FtiCfg.ExeNameClient.isEmpty()) {
        const QString indexer = ExtractFilePath(FtiCfg.ExeNameClient) + QStringLiteral("indexer.ini");
        if (FileExists(indexer))
            open(indexer);
    }
    if (FileExists(adminIni))
        open(adminIni);
    else
        ShowErrorMessage(adminIni + QStringLiteral(" nicht gefunden."), 0);
}

void TFormMain::ActAdminQvAPIExecute()
{
    QString command = QStringLiteral("QvAPI:ListMainMenuEntries");
    if (!inputQuery(ProductName + QStringLiteral(" API"), QStringLiteral("Geben Sie einen Befehl ein"), command)
        || command.isEmpty())
        return;
    if (!command.startsWith(u'{'))
        command = u'{' + command + u'}';
    QString dropped;
    ExpandMacroString(command, dropped);
}

void TFormMain::ListMainMenuEntries()
{
    QStringList entries;
    for (auto it = m_commandItems.cbegin(); it != m_commandItems.cend(); ++it) {
        const TuxBarItem *item = it.value();
        QString text;
        const int category = item->Category();
        if (category >= 0 && category < m_barManager->Categories().Count())
            text = m_barManager->Categories()[category] + u'.';
        QString caption = Action(it.key())->Caption();
        text += caption.remove(u'&');
        text = text.leftJustified(37, u' ') + QStringLiteral(": ") + it.key();
        if (!entries.contains(text))
            entries << text;
    }
    entries.sort();
    const QString dashes(57, u'-');
    TInfoForm info(this);
    info.setWindowTitle(ProductName + QStringLiteral(" Menüeinträge"));
    info.InfoMemo->setPlainText((QStringList{QStringLiteral("ACHTUNG: Führen Sie die API-Befehle nicht unüberlegt aus!"), dashes,
                                             QStringLiteral("Menüeintrag                            API-Befehl"), dashes}
                                 + entries)
                                    .join(u'\n'));
    ShowModal(info);
}

// ---------------------------------------------------------------------------
// Developer menu

void TFormMain::ShowMacroMonitor()
{
    if (!m_macroMonitor) {
        m_macroMonitor = new TInfoForm(this);
        SetMacroMonitor([monitor = m_macroMonitor](const QString &line) { monitor->AddLine(line); });
    }
    m_macroMonitor->ShowAsMacroMonitor();
}

// ---------------------------------------------------------------------------
// Information and help

void TFormMain::ShowSystemInfo()
{
    TSysInfoWindowFacts facts;
    facts.DirMonitorRunning = m_folderTakeOver->DirWatchRunning();
    facts.DirMonitorFolder = m_folderTakeOver->DirWatchFolder();
    facts.DirWatchPaused = DirWatchPaused();
    TFormQvSysInfo window(m_dm, facts, this);
    ShowModal(window);
}

void TFormMain::ActHelpAboutExecute()
{
    TAboutForm about(this);
    about.OnSysInfo = [this] { ExecuteAction(QStringLiteral("ActFileDbInfo")); };
    ShowModal(about);
}
