// The set-up assistant of the main window (formmain.h): "A&ssistent..." of
// the options menu and the first start show it modally; afterwards the
// window follows the document types it may have registered and the
// administrator's locks it may have set.
#include "mainwindow/window/formmain.h"
#include "documents/dialogs/setup/formappl.h"
#include "documents/dialogs/setup/setupassistent.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/optionen.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/scopeguard.h"

#include <memory>

void TFormMain::ActOptionsAssistExecute()
{
    m_dm.ApplChanged = false;
    {
        auto assistant = std::make_unique<TFormSetupAssistent>(m_dm, this);
        assistant->SaveRegistrySettings = [this] {
            m_settings = CurrentUserSettings();
            SaveSettings(m_settings);
        };
        ShowModal(*assistant);
    }
    m_dm.ApplyToDoListsToForms();
    ApplyAdminSecure();
    repaint();
    UpdateCurrentDocInfo();
}
