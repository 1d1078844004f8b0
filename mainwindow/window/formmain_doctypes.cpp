// The document-type command of the main window (formmain.h): the dialog over
// the application database's types, shown modally with the database wait
// cursor while it is made, then the window follows the edited types.
#include "mainwindow/window/formmain.h"
#include "documents/dialogs/setup/formappl.h"
#include "documents/dialogs/setup/setupassistent.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/scopeguard.h"

#include <QApplication>
#include <QCheckBox>
#include <memory>

void TFormMain::ActOptionsApplicationExecute()
{
    m_dm.ApplChanged = false;
    TFormAppl::AboutBoxHook() = [this](QWidget *) { ActHelpAboutExecute(); };
    // The dialog's assistant sets up programs only.
    TFormAppl::SetupAssistantHook() = [this](QWidget *parent) {
        TFormSetupAssistent assistant(m_dm, parent);
        for (QCheckBox *box : {assistant.CheckDocument, assistant.CheckDatabase, assistant.CheckAdmin, assistant.CheckLinks,
                               assistant.CheckShowHelp})
            box->setChecked(false);
        assistant.CheckAppl->setChecked(true);
        ShowModal(assistant);
    };
    TFormAppl::CadSetupHook() = [this](QWidget *, const QString &cad) { RunCadSetup(cad); };
    const auto unhook = onScopeExit([] {
        TFormAppl::CadSetupHook() = nullptr;
        TFormAppl::AboutBoxHook() = nullptr;
        TFormAppl::SetupAssistantHook() = nullptr;
    });
    std::unique_ptr<TFormAppl> dialog;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = onScopeExit([] { QApplication::restoreOverrideCursor(); });
        dialog = std::make_unique<TFormAppl>(m_dm, this);
    }
    ShowModal(*dialog);
    dialog.reset();   // writes the choice lists of the types and templates
    repaint();
    UpdateCurrentDocInfo();
}
