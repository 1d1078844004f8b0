// The main window's layout commands: bringing the layout file up to date
// after field changes, and loading another layout file into the search panel.
#include "mainwindow/window/formmain.h"
#include "mainwindow/common/layoutdefinition.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"


void TFormMain::ActOptionsUpdateLayoutFileExecute()
{
    const QString file = m_dm.DocumentLayoutPath(false);
    if (MessageDlg(QStringLiteral("Soll die Layoutdatei \"") + file
                       + QStringLiteral("\" aktualisiert werden? Diese Dienstfunktion muss nur ausgeführt ")
                       + QStringLiteral("werden, wenn beim Laden des Layouts Fehler aufgetreten sind."),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return;
    TQvDBFields fields;
    fields.LoadFromFile(m_dm.FieldDescriptionFilePath());
    try {
        if (!UpdateLayoutFile(file, fields)) {
            ShowErrorMessage(QStringLiteral("Layoutdatei \"") + file + QStringLiteral("\" nicht gefunden."));
            return;
        }
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Die Layoutdatei konnte nicht aktualisiert werden:\n") + e.message());
        return;
    }
    MessageDlg(QStringLiteral("Die Datenbank wird jetzt geschlossen und erneut geöffnet"), mtInformation,
               TMsgDlgButtons{mbOK}, 0);
    ReopenDocumentDatabase();
}

void TFormMain::ActOptionsLoadLayoutExecute()
{
    const QString file = chooseFileToOpen(QStringLiteral("Layoutdatei öffnen"), ExtractFilePath(CurrCfg.DocDbFile),
                                          QStringLiteral("Layout-Datei (*.lay)"));
    if (file.isEmpty())
        return;
    // The panel shows the chosen file alone: the components of the layout
    // shown so far go first, also those whose names the new file uses for
    // other fields.
    destroySearchPanelLayout();
    LoadLayoutFile(file);
}
