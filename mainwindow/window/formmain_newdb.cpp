// The database menu's "&Neu...": the new-database wizard (foundation/dialogs/admin/dbnew.*),
// shown modally and freed. The wizard opens nothing for the window; the user
// opens the new access file afterwards as usual.
#include "mainwindow/window/formmain.h"
#include "foundation/dialogs/admin/dbnew.h"
#include "platform/dialogs/dialoghook.h"

#include <memory>

void TFormMain::ActFileDBNewExecute()
{
    auto dialog = std::make_unique<TFormDbNew>(m_dm, this);
    ShowModal(*dialog);
}

void TFormMain::bindNewDatabaseAction(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActFileDBNew", [this] { ActFileDBNewExecute(); });
}
