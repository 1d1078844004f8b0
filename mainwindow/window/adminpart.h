#pragma once
// The administrator, developer, help and option commands, a part of the main
// window: the administrator login and the test mode, the full-text
// information, admin.ini, the API command, the macro monitor, the system
// information, the about box, help and the maker's web pages, the options
// dialog, the set-up assistant and the document types; and what the macros'
// API commands reach of the window while it is open. The window makes it and
// registers its commands through it.
#include "mainwindow/window/commandtable.h"
#include "mainwindow/common/optionen.h"

#include <QList>
#include <QPair>
#include <QString>

class TDModul;
class TFormMain;
class TInfoForm;

class TAdminPart
{
public:
    explicit TAdminPart(TFormMain &window);
    ~TAdminPart();
    TAdminPart(const TAdminPart &) = delete;
    TAdminPart &operator=(const TAdminPart &) = delete;

    // The help viewer and context help; removed before the window goes.
    void InstallServices();
    void RemoveServices();

    // The administrator login; withSender: without a password the hint box and the log line.
    void ActAdminLoginExecute(bool withSender);
    void ActAdminTestModeExecute();
    void SetTestMode(bool on);
    void ActAdminInfoFTIExecute();
    void ActAdminOpenIniExecute();
    // "A&PI-Befehl": an API command typed in, expanded as a macro.
    void ActAdminQvAPIExecute();
    // The commands of the window with their API names in a text window.
    void ListMainMenuEntries();
    // Runs the window's command of that name, in any case; false when there is none.
    bool ExecuteMainAction(const QString &name);
    // The macro monitor (made on first use, kept while the window lives).
    void ShowMacroMonitor();
    TInfoForm *MacroMonitorForm() const { return m_macroMonitor; }
    // "System-Informationen", modal.
    void ShowSystemInfo();
    void ActHelpAboutExecute();
    // "Dokument&typ...": the document-type dialog, then the window follows the edited types.
    void ActOptionsApplicationExecute();
    // That dialog's "&Assistent...": the set-up assistant with its program part only.
    void ShowApplSetupAssistant(QWidget *parent);
    // The options dialog on a page ("" the first) with or without its category
    // tree; afterwards the window follows the settings.
    void ShowOptionsDialog(const QString &pageName, bool showTree);
    // What the options dialog and the set-up assistant have the window do:
    // follow the stored options (grid options, locks, the navigator's first
    // entry), write the window's settings of the user, list the bars'
    // commands as "Kategorie.Caption" with their names.
    void ApplyOptionsToWindow();
    void SaveWindowSettings();
    QList<QPair<QString, QString>> ListBarActions() const;
    // "A&ssistent..." and the first start: the set-up assistant.
    void ActOptionsAssistExecute();
    // "Ad&min Einstellungen...": the options dialog, on the database page while no documents are open.
    void ActAdminPreferencesExecute();
    // admin.ini read again and applied to the window.
    void ActAdminReloadIniExecute();
    // The help on a context; a page of the maker's web site ("" its home page); a mail to the support.
    void ShowHelpPage(int context);
    void OpenMakerPage(const QString &path);
    void ActHelpWebSupportMailExecute();

    // What the administrator login asks (tests answer it); unset: the password dialog.
    TPasswordPrompt AdminPasswordPrompt;

private:
    TFormMain &m_window;
    TDModul &m_dm;
    TInfoForm *m_macroMonitor = nullptr;   // a child of the window
};
