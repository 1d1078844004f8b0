// The administrator's database tools in the window's "Datenbank" menu: the
// maintenance dialog, the database properties, and the field dialog over the columns of DOCUMENT
// (foundation/dialogs/admin/), and the conversions of older document and application
// databases when the data module finds one. For the field dialog the window
// stops following the current document while the columns change, and
// afterwards makes the temporary table, the mandatory-field list, the layout
// file and its own view agree with the new columns.
#include "mainwindow/window/formmain.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/dialogs/admin/convertappl.h"
#include "foundation/dialogs/admin/convertdoc.h"
#include "foundation/dialogs/admin/dbfields.h"
#include "foundation/dialogs/admin/dbprops.h"
#include "foundation/dialogs/admin/dbrepair.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/layoutdefinition.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/action.h"

#include <QTabWidget>
#include <memory>

namespace {

// The lines of the mandatory-field list that still name a column of the query.
void keepRequiredFieldsOf(const TQuery &query)
{
    const QString path = RequiredFieldsFilePath();
    if (!FileExists(path))
        return;
    const QStringList lines = ReadTextFile(path).split(u'\n');
    QStringList kept;
    for (const QString &line : lines) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && query.FindField(name))
            kept << name;
    }
    WriteTextFile(path, kept.join(QStringLiteral("\r\n")) + (kept.isEmpty() ? QString() : QStringLiteral("\r\n")));
}

} // namespace

void TFormMain::bindAdminToolActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActFileDBFields", [this] { ActFileDBFieldsExecute(); });
    on("ActFileDbRepair", [this] {
        if (m_dm.DokSQL.Active() && (m_dm.DokSQL.State() == dsEdit || m_dm.DokSQL.State() == dsInsert))
            m_dm.DokSQL.Post();
        auto dialog = std::make_unique<TFormDbRepair>(m_dm, this);
        dialog->ShowAllDocuments = [this] { ShowAllDocuments(); };
        ShowModal(*dialog);
    });
    on("ActFileDbProperties", [this] {
        auto dialog = std::make_unique<TFormDbProps>(m_dm, this);
        ShowModal(*dialog);
        if (dialog->ReopenDoc)
            ReopenDocumentDatabase();
        if (dialog->ReopenAppl)
            m_dm.OpenDatabaseFile(CurrCfg.ApplDbFile);
    });
}

void TFormMain::ActFileDBFieldsExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    const bool loadAll = AdminCfg.LoadAllRecords;
    if (loadAll) {
        AdminCfg.LoadAllRecords = false;
        UpdateGridOptions();
    }
    if (TAction *all = Action(QStringLiteral("ActSearchAll")); !all || !all->Checked())
        SearchAllDocuments();
    QStringList pages;
    for (int i = 0; i < recordEditor().PageControl->count(); ++i)
        pages << recordEditor().PageControl->tabText(i);
    m_dm.DokSQL.DisableControls();
    const auto onChange = m_dm.DokDataSource.OnDataChange;
    m_dm.DokDataSource.OnDataChange = nullptr;
    bool descriptionsChanged = false;
    const auto restore = onScopeExit([&] {
        m_dm.DokSQL.EnableControls();
        if (descriptionsChanged)
            ReopenDocumentDatabase();
        m_dm.DokDataSource.OnDataChange = onChange;
        if (loadAll) {
            AdminCfg.LoadAllRecords = true;
            UpdateGridOptions();
        }
    });
    auto dialog = std::make_unique<TFormDBFields>(m_dm, pages, this);
    ShowModal(*dialog);
    repaint();
    if (dialog->StructureChanged) {
        try {
            m_dm.RecreateTempDocTable();
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("TEMPDOC: ") + e.message());
        }
        keepRequiredFieldsOf(m_dm.DokSQL);
    }
    descriptionsChanged = dialog->DescriptionsSaved || dialog->LayoutAffected;
    if (descriptionsChanged && m_dm.QvDBFields)
        UpdateLayoutFile(m_dm.DocumentLayoutPath(true), *m_dm.QvDBFields);
}

int TFormMain::ConvertOlderDocumentDatabase()
{
    return ConvertDocumentDatabase(m_dm, this);
}

void TFormMain::ConvertOlderApplDatabase()
{
    ConvertApplicationDatabase(m_dm, this);
}
