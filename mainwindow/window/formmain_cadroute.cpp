// The CAD functions of the macros (title blocks, drawing attributes, the
// route-information batch) and the API command "traausimportfiles", bound
// to this window's data module.
#include "capture/dialogs/cad/routeimport.h"
#include "capture/dialogs/cad/routeinfomacros.h"
#include "documents/placeholders/macrofile.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/window/formmain.h"

void TFormMain::installCadRouteServices()
{
    InstallCadMacroFunctions(m_dm);
    MacroApiHooks().TraAusImportFiles = [this](const QString &folder) {
        TRouteImportWindow window;
        window.UpdateGridOptions = [this] { UpdateGridOptions(); };
        window.AttachGrid = [this](bool attached) {
            if (attached)
                m_dm.DokSQL.EnableControls();
            else
                m_dm.DokSQL.DisableControls();
        };
        window.SetTableCaption = [this](const QString &text) {
            SetTableTitle(text);
            UpdateTableCaption();
        };
        window.ShowFullTextOptions = [this] { ShowOptionsDialog(QStringLiteral("FullTextIndex"), false); };
        TraAusImportFiles(m_dm, folder.trimmed(), window);
    };
}

void TFormMain::removeCadRouteServices()
{
    UninstallCadMacroFunctions();
    MacroApiHooks().TraAusImportFiles = nullptr;
}
