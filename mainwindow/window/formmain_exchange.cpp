// Documents carried in and out of the database: the record import dialog, the
// file search, and the export command with its dialog (a new document
// database, a table, or a file of the grid).
#include "mainwindow/window/formmain.h"
#include "capture/dialogs/exchange/dbimportform.h"
#include "capture/dialogs/exchange/exportgridform.h"
#include "capture/dialogs/exchange/filesearchform.h"
#include "dbgrid/dbgrid.h"
#include "documents/handling/docexec.h"
#include "foundation/base/apitools.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/exception.h"

#include <QApplication>
#include <QFileInfo>

namespace {

struct TExchangeWaitCursor
{
    TExchangeWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TExchangeWaitCursor() { QApplication::restoreOverrideCursor(); }
    TExchangeWaitCursor(const TExchangeWaitCursor &) = delete;
    TExchangeWaitCursor &operator=(const TExchangeWaitCursor &) = delete;
};

} // namespace

void TFormMain::bindExchangeActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActFileDbExport", [this] { ActFileDbExportExecute(); });
    on("ActFileDbSearchFiles", [this] { ActFileDbSearchFilesExecute(); });
    on("ActFileDbImport", [this] { ActFileDbImportExecute(); });
}

void TFormMain::ActFileDbImportExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    {
        TFormDBImport dialog(m_dm, this);
        ShowModal(dialog);
    }
    SetTableTitle(QStringLiteral("Tabelle"));
    UpdateDocumentCount();
}

void TFormMain::ActFileDbSearchFilesExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    ShowAllDocuments();
    {
        TDateiSuchenForm dialog(m_dm, this);
        dialog.EditFieldValues = [this] { runScratchEditor(dmTakeoverValues); };
        ShowModal(dialog);
    }
    UpdateDocumentCount();
    m_dm.ApplyToDoListsToForms();
}

void TFormMain::ActFileDbExportExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    TFormExportGrid dialog(this);
    if (m_grid->GetSelectedCount() == 0) {
        dialog.SetExportRange(1);
        dialog.SetExportRangeEnabled(false);
    }
    const int result = ShowModal(dialog);
    repaint();
    if (result != QDialog::Accepted)
        return;
    const bool exportAll = dialog.ExportRange() == 1;
    const QString fileName = dialog.FileName().trimmed();
    try {
        switch (dialog.Format()) {
        case TFormExportGrid::efQuarvoDatabase: {
            bool done = false;
            {
                const TExchangeWaitCursor wait;
                done = m_dm.ExportDocumentsToTable(fileName, QString());
            }
            if (!done)
                return;
            // The layout and the field descriptions go with the database.
            QString folder = QFileInfo(fileName).isFile() ? QFileInfo(fileName).absolutePath() : fileName;
            if (!folder.endsWith(u'/'))
                folder += u'/';
            const QString layout = m_dm.DocumentLayoutPath(false);
            if (!layout.isEmpty() && FileExists(layout))
                CopyFileChecked(layout, folder + QStringLiteral("document.lay"), 1, true);
            const QString fields = m_dm.FieldDescriptionFilePath();
            if (!fields.isEmpty() && FileExists(fields))
                CopyFileChecked(fields, folder + QStringLiteral("document.fld"), 1, true);
            break;
        }
        case TFormExportGrid::efTable: {
            const QFileInfo target(fileName);
            bool done = false;
            {
                const TExchangeWaitCursor wait;
                done = m_dm.ExportDocumentsToTable(target.absolutePath(), target.fileName());
            }
            if (done && dialog.OpenFile())
                ShellExecuteFile(m_dm, QStringLiteral("open"), fileName, QString(), 5, QString());
            break;
        }
        default:
            ExportGridFile(dialog.Format(), fileName, exportAll, dialog.OpenFile());
            break;
        }
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
}
