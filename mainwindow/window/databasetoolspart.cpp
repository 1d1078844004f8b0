// TDatabaseToolsPart (databasetoolspart.h). For the field dialog the window
// stops following the current document while the columns change, and
// afterwards makes the temporary table, the mandatory-field list, the layout
// file and its own view agree with the new columns.
#include "mainwindow/window/databasetoolspart.h"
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
#include "mainwindow/window/searchsql.h"
#include "foundation/dialogs/admin/menuedit.h"
#include "foundation/dialogs/admin/sqlabfrage.h"
#include "foundation/dialogs/admin/sqlmoni.h"
#include "mainwindow/window/adminpart.h"
#include "foundation/dialogs/admin/changedocpath.h"
#include "foundation/dialogs/admin/checkrecords.h"
#include "foundation/dialogs/admin/dbnew.h"
#include "foundation/dialogs/sync/dbmatch.h"
#include "platform/shell/process.h"

#include <QTabWidget>
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QThread>
#include <QLineEdit>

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

TDatabaseToolsPart::TDatabaseToolsPart(TFormMain &window) : m_window(window), m_dm(window.DM())
{
    SynchronizeFromCommandLine = [this](const QString &accessFile) { synchronizeFromCommandLine(accessFile); };
}

TDatabaseToolsPart::~TDatabaseToolsPart() = default;

void TDatabaseToolsPart::ActFileDbRepairExecute()
{
    if (m_dm.DokSQL.Active() && (m_dm.DokSQL.State() == dsEdit || m_dm.DokSQL.State() == dsInsert))
        m_dm.DokSQL.Post();
    auto dialog = std::make_unique<TFormDbRepair>(m_dm, &m_window);
    ShowModal(*dialog);
}

void TDatabaseToolsPart::ActFileDbPropertiesExecute()
{
    auto dialog = std::make_unique<TFormDbProps>(m_dm, &m_window);
    ShowModal(*dialog);
    if (dialog->ReopenDoc)
        m_window.ReopenDocumentDatabase();
    if (dialog->ReopenAppl)
        m_dm.OpenDatabaseFile(CurrCfg.ApplDbFile);
}

void TDatabaseToolsPart::ActSearchDefineSQLExecute()
{
    if (m_dm.DokSQL.Active() && !PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    // The WHERE line of the search panel, without the panel's search
    // taking the place of the current one.
    TAction *all = m_window.Action(QStringLiteral("ActSearchAll"));
    TAction *current = m_window.Action(QStringLiteral("ActSearchCurrent"));
    const bool allChecked = all && all->Checked();
    const bool currentChecked = current && current->Checked();
    const QString where = m_window.Search().BuildSearchWhere();
    if (all)
        all->SetChecked(allChecked);
    if (current)
        current->SetChecked(currentChecked);
    ShowSqlQueryWindow(DocumentQueryLines(where));
}

void TDatabaseToolsPart::ActSearchSQLSetMenuExecute()
{
    TMenuEditForm form(m_dm.LocateDescriptionFile(QStringLiteral("sqlmnu.itm")), &m_window);
    if (ShowModal(form) == QDialog::Accepted)
        m_window.Commands().LoadSqlMenu();
}

void TDatabaseToolsPart::ActFileDbCheckFilesExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    m_window.Search().SearchAllDocuments();
    CheckDocumentRecords(m_dm, &m_window, [this](const QStringList &lines) {
        m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Suchergebnis"));
        m_window.Search().QueryDocuments(lines.value(2));
    });
    m_window.Status().UpdateDocumentCount();
}

void TDatabaseToolsPart::ActFileDbChangeFilePathExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    m_dm.DokSQL.DisableControls();
    const auto enable = onScopeExit([this] { m_dm.DokSQL.EnableControls(); });
    auto dialog = std::make_unique<TFormChangeDocPath>(m_dm, &m_window);
    ShowModal(*dialog);
}

void TDatabaseToolsPart::ActFileDBFieldsExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    const bool loadAll = AdminCfg.LoadAllRecords;
    if (loadAll) {
        AdminCfg.LoadAllRecords = false;
        m_window.DocGrid().UpdateGridOptions();
    }
    if (TAction *all = m_window.Action(QStringLiteral("ActSearchAll")); !all || !all->Checked())
        m_window.Search().SearchAllDocuments();
    QStringList pages;
    for (int i = 0; i < m_window.Records().RecordEditor().PageControl->count(); ++i)
        pages << m_window.Records().RecordEditor().PageControl->tabText(i);
    m_dm.DokSQL.DisableControls();
    const auto onChange = m_dm.DokDataSource.OnDataChange;
    m_dm.DokDataSource.OnDataChange = nullptr;
    bool descriptionsChanged = false;
    const auto restore = onScopeExit([&] {
        m_dm.DokSQL.EnableControls();
        if (descriptionsChanged)
            m_window.ReopenDocumentDatabase();
        m_dm.DokDataSource.OnDataChange = onChange;
        if (loadAll) {
            AdminCfg.LoadAllRecords = true;
            m_window.DocGrid().UpdateGridOptions();
        }
    });
    auto dialog = std::make_unique<TFormDBFields>(m_dm, pages, &m_window);
    ShowModal(*dialog);
    m_window.repaint();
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

int TDatabaseToolsPart::ConvertOlderDocumentDatabase()
{
    return ConvertDocumentDatabase(m_dm, &m_window);
}

void TDatabaseToolsPart::ConvertOlderApplDatabase()
{
    ConvertApplicationDatabase(m_dm, &m_window);
}

// ---------------------------------------------------------------------------
// The window's SQL tools: "S&QL-Abfrage..." opens the query window on the
// current search, "&Menü belegen..." the editor of the saved-query list
// (both foundation/dialogs/admin/), and the test mode shows the monitor, which the
// window fills after each search.

bool TDatabaseToolsPart::ShowSqlQueryWindow(const QStringList &lines)
{
    auto form = std::make_unique<TSQLAbfrageForm>(&m_window);
    form->SetLines(lines);
    return ShowModal(*form) == QDialog::Accepted;
}

int TDatabaseToolsPart::RunQueryWindowSql(const QStringList &lines, int mode, bool expand, const QString &title)
{
    m_window.repaint();
    if (TAction *a = m_window.Action(QStringLiteral("ActSearchAll")))
        a->SetChecked(false);
    if (TAction *a = m_window.Action(QStringLiteral("ActSearchCurrent")))
        a->SetChecked(false);
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Ergebnis der SQL-Abfrage: ") + title);
    int rowsChanged = -1;
    try {
        rowsChanged = m_window.Search().RunDocQuery(lines, mode, expand);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        // A statement the database refuses leaves the documents shown before.
        if (!m_dm.DokSQL.Active() && !m_dm.PrevDocSql.toQStringList().isEmpty()) {
            try {
                m_window.Search().RunDocQuery(m_dm.PrevDocSql.toQStringList(), 1, false);
            } catch (const Exception &again) {
                writeErrorLogQuietly(again.message());
            }
        }
    }
    m_window.Status().UpdateTableCaption();
    return rowsChanged;
}

void TDatabaseToolsPart::ShowSqlMonitor(bool on)
{
    if (!on) {
        if (m_sqlMoni)
            m_sqlMoni->close();
        return;
    }
    if (!m_sqlMoni)
        m_sqlMoni = new TSQLMoniForm(m_dm, &m_window);
    m_sqlMoni->show();
    UpdateSqlMonitor();
}

void TDatabaseToolsPart::UpdateSqlMonitor()
{
    if (!TestMode || !m_sqlMoni)
        return;
    m_sqlMoni->ShowSearch(m_window.Search().SearchCount(), m_dm.DokSQL.SQL, m_dm.DokSQL.RequestLive);
}

// ---------------------------------------------------------------------------
// The database menu's "&Neu...": the new-database wizard (foundation/dialogs/admin/dbnew.*),
// shown modally and freed. The wizard opens nothing for the window; the user
// opens the new access file afterwards as usual.

void TDatabaseToolsPart::ActFileDBNewExecute()
{
    auto dialog = std::make_unique<TFormDbNew>(m_dm, &m_window);
    ShowModal(*dialog);
}

// ---------------------------------------------------------------------------
// "S&ynchronisieren..." of the database menu and the synchronisation that a
// "SYNCHRONIZE=<access file>" argument starts (foundation/dialogs/sync/).

void TDatabaseToolsPart::ActFileDbMatchExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    {
        auto dialog = std::make_unique<TFormDbMatch>(m_dm, &m_window);
        ShowModal(*dialog);
    }
    m_window.repaint();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const auto cursor = onScopeExit([] { QApplication::restoreOverrideCursor(); });
    m_dm.DokSQL.Close();
    m_dm.DokSQL.Open();
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle"));
    m_window.Status().UpdateDocumentCount();
}

void TDatabaseToolsPart::SynchronizeFromArguments(const QStringList &arguments)
{
    const QString prefix = QStringLiteral("SYNCHRONIZE=");
    for (const QString &argument : arguments) {
        if (!argument.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString accessFile = argument.mid(prefix.size());
        if (SynchronizeFromCommandLine) {
            SynchronizeFromCommandLine(accessFile);
            continue;
        }
        // The synchronisation dialog is not built yet: the user learns that
        // nothing was synchronised.
        ShowErrorMessage(QStringLiteral("Die automatische Datensynchronisierung mit \"") + accessFile
                         + QStringLiteral("\" ist in dieser Version noch nicht verfügbar."));
    }
}

void TDatabaseToolsPart::synchronizeFromCommandLine(const QString &accessFile)
{
    WriteErrorLog(QStringLiteral("Starte automatische Datensynchronisierung (Parameterstart)"));
    m_dm.DokSQL.Close();
    m_dm.DokSQL.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
    m_dm.DokSQL.Open();
    QString logFile;
    bool logged = false;
    {
        auto dialog = std::make_unique<TFormDbMatch>(m_dm, &m_window);
        dialog->show();
        dialog->setWindowTitle(QStringLiteral("Synchronisierung wurde automatisch gestartet..."));
        dialog->EditSyncDB->setText(accessFile);
        dialog->BtnExecuteClick(false);
        dialog->close();
        logged = dialog->CBLogFile->isChecked();
        logFile = dialog->LogFileName();
    }
    // The log is shown by the desktop's program for text files.
    if (logged && FileExists(logFile))
        shell::shellOpen(QStringLiteral("open"), logFile);
    // Nobody is there to answer the close handling's note that the full-text
    // update of documents taken over still runs: the program ends once it is
    // done (at most ten minutes later, then the note comes).
    QElapsedTimer waited;
    waited.start();
    while (m_dm.IsFtiThreadRunning() && waited.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    m_window.close();
}
