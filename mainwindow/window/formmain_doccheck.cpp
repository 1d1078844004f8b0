// "Verknüpfungen &prüfen" and "Dateipfade &ändern..." of the database menu:
// the check of the documents' files over all documents of the search and
// the change of their folders (foundation/dialogs/admin/).
#include "mainwindow/window/formmain.h"
#include "foundation/dialogs/admin/changedocpath.h"
#include "foundation/dialogs/admin/checkrecords.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/scopeguard.h"

#include <memory>

void TFormMain::bindDocCheckActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActFileDbCheckFiles", [this] {
        if (!PostOrCancelQuery(m_dm.DokSQL, 1))
            return;
        SearchAllDocuments();
        CheckDocumentRecords(m_dm, this, [this](const QStringList &lines) {
            m_tableTitle = QStringLiteral("Tabelle: Suchergebnis");
            QueryDocuments(lines.value(2));
        });
        UpdateDocumentCount();
    });
    on("ActFileDbChangeFilePath", [this] {
        if (!PostOrCancelQuery(m_dm.DokSQL, 1))
            return;
        m_dm.DokSQL.DisableControls();
        const auto enable = onScopeExit([this] { m_dm.DokSQL.EnableControls(); });
        auto dialog = std::make_unique<TFormChangeDocPath>(m_dm, this);
        dialog->AdminLogin = [this] { ActAdminLoginExecute(false); };
        ShowModal(*dialog);
    });
}
