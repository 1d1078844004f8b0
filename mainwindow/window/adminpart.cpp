// TAdminPart (adminpart.h): the administrator login and the system test
// mode, the full-text information, admin.ini, the API command, the macro
// monitor, the system information, the about box, the help and the maker's
// web pages, the options dialog, the set-up assistant and the document
// types; and what the macros' API commands reach of the window while it is open.
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/navigatorpart.h"
#include "mainwindow/window/databasetoolspart.h"
#include "mainwindow/window/cadscanpart.h"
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
#include "documents/dialogs/setup/formappl.h"
#include "documents/dialogs/setup/setupassistent.h"
#include "mainwindow/common/optionen.h"
#include "platform/runtime/scopeguard.h"
#include "mainwindow/dialogs/options/optionsform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QWhatsThis>
#include <memory>
#include <QHash>
#include <QCheckBox>

namespace {

// Context help: in "What's This" mode a click on a control shows the help
// page of the nearest control (itself or a parent) with a help context.
class TContextHelp : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        switch (event->type()) {
        case QEvent::QueryWhatsThis:
            event->accept();
            return true;
        case QEvent::WhatsThis:
            QWhatsThis::leaveWhatsThisMode();
            ShowHelpContext(contextOf(widget));
            return true;
        case QEvent::KeyPress: {
            // F1 opens the help of the control with the focus, or of what holds it.
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
                return false;
            const int context = contextOf(widget, true);
            if (context == 0)
                return false;
            ShowHelpContext(context);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The first help context of the widget and its parents; within its window only.
    static int contextOf(QWidget *widget, bool ownWindow = false)
    {
        int context = 0;
        for (QWidget *w = widget; w && context == 0; w = ownWindow && w->isWindow() ? nullptr : w->parentWidget())
            context = w->property("HelpContext").toInt();
        return context;
    }
};

} // namespace

TAdminPart::TAdminPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TAdminPart::~TAdminPart() = default;

void TAdminPart::ActAdminPreferencesExecute()
{
    if (m_dm.DokSQL.Active())
        ShowOptionsDialog(QString(), true);
    else
        ShowOptionsDialog(QStringLiteral("Database"), false);
}

void TAdminPart::ActAdminReloadIniExecute()
{
    const QString file = CurrCfg.AdminINI;
    if (ApplyAdminIni(file, [this] { m_window.applyAdminIniToWindow(); }))
        MessageDlg(QStringLiteral("'") + file + QStringLiteral("' eingelesen."), mtInformation, TMsgDlgButtons{mbOK}, 0);
}

void TAdminPart::ShowHelpPage(int context) { ShowHelpContext(context); }

void TAdminPart::OpenMakerPage(const QString &path) { OpenMakerAddress(MakerHomePage() + path); }

void TAdminPart::ActHelpWebSupportMailExecute() { OpenMakerAddress(SupportMailUrl()); }

void TAdminPart::InstallServices()
{
    InstallHelpViewer(&m_window);
    auto *contextHelp = new TContextHelp(&m_window);
    qApp->installEventFilter(contextHelp);
    // What the grid, the search panel and the navigator are about.
    m_window.setProperty("HelpContext", 500);
    if (m_window.Search().PanelSearchFields())
        m_window.Search().PanelSearchFields()->setProperty("HelpContext", 1500);
    if (m_window.Navigator().NavigatorPanel())
        m_window.Navigator().NavigatorPanel()->setProperty("HelpContext", 1511);
}

bool TAdminPart::ExecuteMainAction(const QString &name)
{
    for (const QString &action : m_window.ActionNames())
        if (action.compare(name, Qt::CaseInsensitive) == 0) {
            m_window.ExecuteAction(action);
            return true;
        }
    return false;
}

void TAdminPart::RemoveServices()
{
    SetMacroMonitor({});
    delete m_macroMonitor;
    m_macroMonitor = nullptr;
    RemoveHelpViewer();
}

// ---------------------------------------------------------------------------
// Administrator mode and the test mode

void TAdminPart::SetTestMode(bool on)
{
    TestMode = on;
    if (TAction *a = m_window.Action(QStringLiteral("ActAdminTestMode")))
        a->SetChecked(on);
    m_window.DatabaseTools().ShowSqlMonitor(on);
}

void TAdminPart::ActAdminLoginExecute(bool withSender)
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
    m_window.ApplyAdminSecure();
    m_window.UpdateCaption();
}

void TAdminPart::ActAdminTestModeExecute()
{
    if (!IsAdmin)
        ActAdminLoginExecute(true);
    if (IsAdmin)
        SetTestMode(!m_window.Action(QStringLiteral("ActAdminTestMode"))->Checked());
}

// ---------------------------------------------------------------------------
// Administrator menu

void TAdminPart::ActAdminInfoFTIExecute()
{
    TInfoForm info(&m_window);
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

void TAdminPart::ActAdminOpenIniExecute()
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

void TAdminPart::ActAdminQvAPIExecute()
{
    QString command = QStringLiteral("QvAPI:ListMainMenuEntries");
    if (!m_window.inputQuery(ProductName + QStringLiteral(" API"), QStringLiteral("Geben Sie einen Befehl ein"), command)
        || command.isEmpty())
        return;
    if (!command.startsWith(u'{'))
        command = u'{' + command + u'}';
    QString dropped;
    ExpandMacroString(command, dropped);
}

void TAdminPart::ListMainMenuEntries()
{
    QStringList entries;
    for (auto it = m_window.Commands().CommandItems().cbegin(); it != m_window.Commands().CommandItems().cend(); ++it) {
        const TuxBarItem *item = it.value();
        QString text;
        const int category = item->Category();
        if (category >= 0 && category < m_window.BarManager()->Categories().Count())
            text = m_window.BarManager()->Categories()[category] + u'.';
        QString caption = m_window.Action(it.key())->Caption();
        text += caption.remove(u'&');
        text = text.leftJustified(37, u' ') + QStringLiteral(": ") + it.key();
        if (!entries.contains(text))
            entries << text;
    }
    entries.sort();
    const QString dashes(57, u'-');
    TInfoForm info(&m_window);
    info.setWindowTitle(ProductName + QStringLiteral(" Menüeinträge"));
    info.InfoMemo->setPlainText((QStringList{QStringLiteral("ACHTUNG: Führen Sie die API-Befehle nicht unüberlegt aus!"), dashes,
                                             QStringLiteral("Menüeintrag                            API-Befehl"), dashes}
                                 + entries)
                                    .join(u'\n'));
    ShowModal(info);
}

// ---------------------------------------------------------------------------
// Developer menu

void TAdminPart::ShowMacroMonitor()
{
    if (!m_macroMonitor) {
        m_macroMonitor = new TInfoForm(&m_window);
        SetMacroMonitor([monitor = m_macroMonitor](const QString &line) { monitor->AddLine(line); });
    }
    m_macroMonitor->ShowAsMacroMonitor();
}

// ---------------------------------------------------------------------------
// Information and help

void TAdminPart::ShowSystemInfo()
{
    TSysInfoWindowFacts facts;
    facts.DirMonitorRunning = m_window.FolderTakeOver().DirWatchRunning();
    facts.DirMonitorFolder = m_window.FolderTakeOver().DirWatchFolder();
    facts.DirWatchPaused = m_window.Commands().DirWatchPaused();
    TFormQvSysInfo window(m_dm, facts, &m_window);
    ShowModal(window);
}

void TAdminPart::ActHelpAboutExecute()
{
    TAboutForm about(&m_window);
    about.OnSysInfo = [this] { m_window.ExecuteAction(QStringLiteral("ActFileDbInfo")); };
    ShowModal(about);
}

// ---------------------------------------------------------------------------
// The set-up assistant: "A&ssistent..." of
// the options menu and the first start show it modally; afterwards the
// window follows the document types it may have registered and the
// administrator's locks it may have set.

void TAdminPart::ActOptionsAssistExecute()
{
    m_dm.ApplChanged = false;
    {
        auto assistant = std::make_unique<TFormSetupAssistent>(m_dm, &m_window);
        ShowModal(*assistant);
    }
    m_dm.ApplyToDoListsToForms();
    m_window.ApplyAdminSecure();
    m_window.repaint();
    m_window.Documents().UpdateCurrentDocInfo();
}

// ---------------------------------------------------------------------------
// The options command: the dialog made for
// one showing, reaching the window through the options host (TWindowHosts,
// which calls the functions below); afterwards the window follows the
// stored settings.

void TAdminPart::ShowOptionsDialog(const QString &pageName, bool showTree)
{
    TFormOptions dialog(m_dm, &m_window);
    if (!pageName.isEmpty())
        dialog.SelectPage(pageName);
    dialog.ShowCategoryTree = showTree;
    ShowModal(dialog);
    m_window.DocGrid().ApplyGridStyle();
    m_window.ApplyOptions();
}

void TAdminPart::ApplyOptionsToWindow()
{
    m_window.DocGrid().UpdateGridOptions();
    m_window.ApplyAdminSecure();
    m_window.Navigator().SetNavigatorFirstNode();
}

void TAdminPart::SaveWindowSettings()
{
    m_window.m_settings = m_window.CurrentUserSettings();
    SaveSettings(m_window.m_settings);
}

QList<QPair<QString, QString>> TAdminPart::ListBarActions() const
{
    QHash<const TAction *, QString> names;
    for (const QString &name : m_window.ActionNames())
        names.insert(m_window.Action(name), name);
    QList<QPair<QString, QString>> lines;
    const TuxBarManager *bars = m_window.BarManager();
    if (!bars)
        return lines;
    for (int i = 0; i < bars->GetItemCount(); ++i) {
        const TuxBarItem *item = bars->GetItem(i);
        if (!item || !item->Action())
            continue;
        QString line;
        const int category = item->Category();
        if (category >= 0 && category < bars->Categories().Count())
            line = bars->Categories()[category] + u'.';
        line += QString(item->Caption()).remove(u'&');
        lines.append({line, names.value(item->Action())});
    }
    return lines;
}


// ---------------------------------------------------------------------------
// The document-type command: the dialog over
// the application database's types, shown modally with the database wait
// cursor while it is made, then the window follows the edited types.

// The dialog's assistant sets up programs only.
void TAdminPart::ShowApplSetupAssistant(QWidget *parent)
{
    TFormSetupAssistent assistant(m_dm, parent);
    for (QCheckBox *box : {assistant.CheckDocument, assistant.CheckDatabase, assistant.CheckAdmin, assistant.CheckLinks,
                           assistant.CheckShowHelp})
        box->setChecked(false);
    assistant.CheckAppl->setChecked(true);
    ShowModal(assistant);
}

void TAdminPart::ActOptionsApplicationExecute()
{
    m_dm.ApplChanged = false;
    std::unique_ptr<TFormAppl> dialog;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = onScopeExit([] { QApplication::restoreOverrideCursor(); });
        dialog = std::make_unique<TFormAppl>(m_dm, &m_window);
    }
    ShowModal(*dialog);
    dialog.reset();   // writes the choice lists of the types and templates
    m_window.repaint();
    m_window.Documents().UpdateCurrentDocInfo();
}
