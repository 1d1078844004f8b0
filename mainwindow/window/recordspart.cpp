// TRecordsPart (recordspart.h): the record commands of the main window:
// editing a record, the new-document commands, the field defaults, deleting
// documents and the versions, all through the record editor and the delete
// confirmation of documents/dialogs/forms.
#include "mainwindow/window/recordspart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/dropimportpart.h"
#include "mainwindow/window/navigatorpart.h"
#include "mainwindow/window/databasetoolspart.h"
#include "mainwindow/common/warten.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/dbeditnewdoc.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "documents/dialogs/forms/docverscmds.h"
#include "documents/dialogs/forms/optitems.h"
#include "documents/dialogs/forms/todo.h"
#include "documents/handling/doccreation.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The editor bound to a dataset for one use.
class TEditorBinding
{
public:
    TEditorBinding(TFormDBEdit &editor, TDataSet *dataSet, int mode) : m_editor(editor)
    {
        editor.DBEditDataSource.setDataSet(dataSet);
        DBEditMode = quint8(mode);
    }
    ~TEditorBinding() { m_editor.DBEditDataSource.setDataSet(nullptr); }
    TEditorBinding(const TEditorBinding &) = delete;
    TEditorBinding &operator=(const TEditorBinding &) = delete;

private:
    TFormDBEdit &m_editor;
};

// The record editor and the grid's marks as the creation sequence needs them.
class TWindowNewDocumentParts final : public TNewDocumentEditor, public TDocumentMarks
{
public:
    explicit TWindowNewDocumentParts(TFormMain &window, TRecordsPart &records)
        : m_window(window), m_records(records), m_editor(records.RecordEditor())
    {
    }
    int ExecuteNewDocument(int mode, TDataSet &row) override
    {
        const int result = m_editor.ExecuteNewDocument(mode, row);
        m_window.repaint();
        return result;
    }
    void NewDocumentStored() override { m_editor.NewDocumentStored(); }
    QList<std::pair<int, QString>> MarkedRows() const override { return m_records.MarkedRows(); }
    void ReplaceMarks(const std::function<void()> &walk) override
    {
        TuxDBGrid *grid = m_window.DokDBGrid();
        if (!grid)
            return;
        TSelectionUpdateScope update(*grid);
        grid->ClearSelection();
        walk();
    }
    void MarkCurrentRow() override
    {
        if (TuxTreeListNode *node = m_window.DokDBGrid() ? m_window.DokDBGrid()->FocusedNode() : nullptr)
            m_window.DokDBGrid()->SetNodeSelected(node, true);
    }

private:
    TFormMain &m_window;
    TRecordsPart &m_records;
    TDBEditNewDocument m_editor;
};

} // namespace

TRecordsPart::TRecordsPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TRecordsPart::~TRecordsPart() = default;

void TRecordsPart::DestroyRecordForms()
{
    DestroyToDoForms();
    m_dm.RecordEditor = nullptr;
    m_dm.RecordEditorDataSource = nullptr;
    m_deleteDlg.reset();
    m_dbEdit.reset();
}

TFormDBEdit &TRecordsPart::RecordEditor()
{
    if (m_dbEdit)
        return *m_dbEdit;
    m_dbEdit = std::make_unique<TFormDBEdit>(m_dm, &m_window);
    FormDBEdit = m_dbEdit.get();
    if (m_window.m_hosts) {   // bound to the data module
        m_dm.RecordEditor = m_dbEdit.get();
        m_dm.RecordEditorDataSource = &m_dbEdit->DBEditDataSource;
    }
    // The open document database's layout, as the editor would have had
    // it had it been made at start.
    if (m_recordEditorLayout)
        m_dbEdit->LoadLayout(m_dm.DocumentLayoutPath(false));
    return *m_dbEdit;
}

TFormDeleteFileDlg &TRecordsPart::DeleteConfirmation()
{
    if (!m_deleteDlg) {
        m_deleteDlg = std::make_unique<TFormDeleteFileDlg>(&m_window);
        FormDeleteFileDlg = m_deleteDlg.get();
    }
    return *m_deleteDlg;
}

int TRecordsPart::ShowRecordEditor(int mode, TDataSet &record)
{
    const int result = ShowRecordEditorOn(RecordEditor(), mode, record, m_dm.RecordEditorTakeOverButtons);
    m_window.repaint();
    return result;
}

void TRecordsPart::SetEditorLayout(bool loaded)
{
    m_recordEditorLayout = loaded;
    if (!m_dbEdit)
        return;
    if (loaded)
        m_dbEdit->LoadLayout(m_dm.DocumentLayoutPath(false));
    else
        m_dbEdit->DestroyLayout();
}

// ---------------------------------------------------------------------------
// Editing

void TRecordsPart::ActDocEditDBExecute()
{
    if (!m_window.DokDBGrid() || m_window.DokDBGrid()->GetSelectedCount() != 1)
        return;
    TFormDBEdit &editor = RecordEditor();
    TQuery &doc = m_dm.DokSQL;
    TEditorBinding bound(editor, &doc, dmEdit);
    if (doc.State() == dsBrowse)
        doc.Edit();
    const auto cancelUnposted = onScopeFailure([&doc] {
        if (doc.State() == dsEdit || doc.State() == dsInsert)
            doc.Cancel();
    });
    for (;;) {
        const int result = editor.Execute();
        m_window.repaint();
        if (result != mrOk) {
            if (doc.State() == dsEdit || doc.State() == dsInsert)
                doc.Cancel();
            return;
        }
        if (doc.State() != dsEdit && doc.State() != dsInsert)
            break;
        try {
            doc.Post();
            break;
        } catch (const Exception &e) {
            // Another program holds the database, the disk is full: the row
            // keeps what was typed, and the editor shows it again to store
            // it once more or to cancel.
            if (doc.State() != dsEdit && doc.State() != dsInsert)
                throw;
            MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        }
    }
    editor.FinishAfterPost();
    const int id = m_dm.GetCurrentDocId();
    m_dm.WriteProtocol(id, QStringLiteral("Datensatz bearbeitet"));
    if (editor.LastRemarkModified())
        m_dm.WriteProtocol(id, editor.FieldCaptionLastRemark->text() + QStringLiteral(": ") + editor.DBEditLastRemark->text());
}

// ---------------------------------------------------------------------------
// New documents

bool TRecordsPart::CreateNewDocument(const TNewDocumentRecipe &recipe)
{
    TNewDocumentRecipe withDropPoint = recipe;
    // The grouped columns' values of the focused row, and the navigator's project.
    if (m_window.DokDBGrid() && m_window.DokDBGrid()->FocusedNode())
        m_window.DropImport().GetGroupFieldValues(withDropPoint.DropPoint, m_window.DokDBGrid()->FocusedNode());
    withDropPoint.Project = m_window.Search().GetSelectedProject();
    TWindowNewDocumentParts parts(m_window, *this);
    TDocumentCreation creation(m_dm, &parts, &parts);
    const auto count = onScopeExit([this, &creation] {
        if (creation.EditorResult() == mrOk)
            m_window.Status().UpdateDocumentCount();
    });
    if (!creation.Run(std::move(withDropPoint)))
        return false;
    m_window.Documents().MarkCurrentDocumentRow();
    return true;
}

QList<std::pair<int, QString>> TRecordsPart::MarkedRows() const
{
    QList<std::pair<int, QString>> rows;
    for (int i = 0, n = m_window.DokDBGrid() ? m_window.DokDBGrid()->GetSelectedCount() : 0; i < n; ++i) {
        const TuxTreeListNode *node = m_window.DokDBGrid()->GetSelectedNode(i);
        rows.append({node ? static_cast<const TuxDBGridNode *>(node)->KeyValue.toInt() : 0,
                     node ? QString() : m_window.DokDBGrid()->GetSelectedBookmark(i)});
    }
    return rows;
}

void TRecordsPart::ActDocNewExecute(bool withDefaults) { CreateNewDocument(TDocumentCreation::NewDocument(withDefaults)); }

void TRecordsPart::ActDocNewCopyExecute() { CreateNewDocument(TDocumentCreation::Copy()); }

int TRecordsPart::RunScratchEditor(int mode, const std::function<void()> &onOk)
{
    TTable &tmp = m_dm.TableTmp;
    const auto closeRow = qScopeGuard([&tmp] {
        if (tmp.Active()) {
            if (tmp.State() == dsInsert || tmp.State() == dsEdit)
                tmp.Cancel();
            tmp.Close();
        }
    });
    if (!tmp.Active())
        tmp.Open();
    tmp.Append();
    const int result = ShowRecordEditorOn(RecordEditor(), mode, tmp, false, onOk);
    m_window.repaint();
    return result;
}

void TRecordsPart::ActDocDefaultEntriesExecute() { RunScratchEditor(dmFieldDefaults); }

void TRecordsPart::ActEditReplaceValuesExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    RunScratchEditor(dmReplaceValues);
}

void TRecordsPart::ActSearchOthersExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    QString where;
    bool search = false;
    RunScratchEditor(dmExtendedSearch, [this, &where, &search] {
        RecordEditor().BuildWhereClause(where);
        search = true;
    });
    if (!search)
        return;
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Ergebnis der erweiterten Suche"));
    m_window.Search().QueryDocuments(where);
}

// ---------------------------------------------------------------------------
// Deleting

void TRecordsPart::ActDocDeleteExecute()
{
    TAction *action = m_window.Action(QStringLiteral("ActDocDelete"));
    const int selected = m_window.DokDBGrid() ? m_window.DokDBGrid()->GetSelectedCount() : 0;
    if (!action || !action->Visible() || selected < 1)
        return;
    if (selected == 1 && m_window.DokDBGrid()->FocusedNode() && m_window.DokDBGrid()->FocusedNode()->HasChildren())
        return;
    TQuery &doc = m_dm.DokSQL;
    QString name = doc.FieldByName(QStringLiteral("NAME"))->AsString();
    if (name.isEmpty())
        name = QString::number(m_dm.GetCurrentDocId());
    TFormDeleteFileDlg &dlg = DeleteConfirmation();
    int answer;
    if (selected == 1) {
        dlg.CBDelFiles->setEnabled(FileExists(m_dm.GetDocFileName()) && m_dm.CanDeleteDocumentFile());
        answer = dlg.Execute(QStringLiteral("Soll der markierte Datensatz '") + QString(name).replace(u'\'', QStringLiteral("''"))
                                 + QStringLiteral("' aus der Datenbank entfernt werden?"),
                             QStringLiteral("Datei löschen"));
    } else {
        dlg.CBDelFiles->setEnabled(m_dm.CanDeleteDocumentFile());
        answer = dlg.Execute(QStringLiteral("Sollen die ") + QString::number(selected) + QStringLiteral(" markierten Datensätze ")
                                 + QStringLiteral("aus der Datenbank entfernt werden?"),
                             QStringLiteral("Dateien löschen"));
    }
    if (answer != mrYes)
        return;
    m_window.repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] {
        QApplication::restoreOverrideCursor();
        if (WartenForm && WartenForm->isVisible())
            WartenForm->close();
    });
    const bool deleteFiles = dlg.CBDelFiles->isChecked() && m_dm.CanDeleteDocumentFile();
    const bool confirmEach = dlg.CBDelConfirm->isChecked();
    // Files first, records after: a cancel while the files go deletes no
    // record. The busy window is shown only while files are deleted.
    const bool busy = WartenForm && deleteFiles && !confirmEach && selected > 1;
    if (busy) {
        WartenForm->setWindowTitle(QStringLiteral("Datensätze und Dateien löschen..."));
        WartenForm->LabelTop->setVisible(true);
        WartenForm->LabelBottom->setVisible(true);
        WartenForm->BtnCancel->setVisible(true);
        WartenForm->BtnCancel->setEnabled(true);
        WartenForm->Cancelled = false;
        WartenForm->ProgressBar->setMaximum(int(selected * 1.3));
        WartenForm->ProgressBar->setValue(0);
        WartenForm->SetTopText(QStringLiteral("lösche Dateien"));
        WartenForm->show();
    }
    if (deleteFiles) {
        const auto trash = [confirmEach](const QString &file) {
            if (!file.isEmpty() && FileExists(file) && !DeleteFilesShell({file}, confirmEach))
                writeErrorLogQuietly(file + QStringLiteral(" konnte nicht gelöscht werden."));
        };
        bool cancelled = false;
        m_window.Documents().ForEachSelectedDocument([&] {
            if (cancelled || doc.IsEmpty())
                return;
            const QString file = m_dm.GetDocFileName();
            if (m_dm.CanDeleteDocument()) {
                if (busy)
                    WartenForm->SetBottomFileName(file);
                trash(file);
                m_dm.OpenDocVersions(m_dm.GetCurrentDocId());
                TQuery &versions = m_dm.QueryDocVers;
                for (versions.First(); !versions.Eof(); versions.Next())
                    trash(versions.FieldByName(QStringLiteral("FILENAME"))->AsString());
            } else if (busy) {
                WartenForm->SetBottomText(QStringLiteral("Löschen verweigert: ") + file);
            }
            if (busy) {
                WartenForm->StepProgress();
                QApplication::processEvents();
                cancelled = WartenForm->Cancelled;
            }
        });
        if (cancelled)
            return;
    }
    if (busy) {
        WartenForm->BtnCancel->setEnabled(false);
        WartenForm->SetTopText(QStringLiteral("lösche Datensätze"));
        WartenForm->SetBottomText(QStringLiteral("(Hinweis: Fortschrittsbalken bewegt sich länger nicht)"));
        QApplication::processEvents();
    }
    int failed = 0;
    QString reason;
    m_window.Documents().ForEachSelectedDocument([&] {
        if (doc.IsEmpty())
            return;
        try {
            doc.Delete();
        } catch (const Exception &e) {
            if (++failed == 1)
                reason = e.message();
        }
    });
    m_window.DokDBGrid()->ClearSelection();
    m_window.Status().UpdateDocumentCount();
    if (failed > 0)
        MessageDlg(QStringLiteral("%1 von %2 markierten Datensätzen konnten nicht gelöscht werden: %3").arg(failed).arg(selected).arg(reason),
                   mtError, TMsgDlgButtons{mbOK}, 0);
}

// ---------------------------------------------------------------------------
// Versions

void TRecordsPart::ActDocVersEditDBExecute(bool newVersion)
{
    const auto update = onScopeExit([this] { UpdateDocVersActions(); });
    EditDocVersion(m_dm, newVersion, &m_window);
}

void TRecordsPart::ActDocVersDeleteExecute()
{
    TAction *action = m_window.Action(QStringLiteral("ActDocVersDelete"));
    if (action && action->Visible() && DeleteDocVersion(m_dm, DeleteConfirmation()))
        UpdateDocVersActions();
}

void TRecordsPart::ActDocVersOpenExecute(const QString &verb)
{
    OpenDocVersion(m_dm, verb);
}

void TRecordsPart::UpdateDocVersActions()
{
    const TDocVersionStates states = DocVersionStates(m_dm);
    const std::pair<const char *, bool> enabled[] = {{"ActDocVersDelete", states.remove},
                                                     {"ActDocVersEditDB", states.edit},
                                                     {"ActDocVersOpen", states.open},
                                                     {"ActDocVersPreview", states.preview}};
    for (const auto &[name, on] : enabled)
        if (TAction *a = m_window.Action(QLatin1String(name)))
            a->SetEnabled(on);
}

// ---------------------------------------------------------------------------
// Choice lists

bool TRecordsPart::EditChoiceLists()
{
    TOptItemsForm dialog(m_dm, &m_window);
    ShowModal(dialog);
    if (!dialog.ListsChanged())
        return false;
    RefreshChoiceListControls(m_window, [this](const QString &field) { return FieldChoiceList(m_dm, field); });
    if (m_dbEdit)
        RefreshChoiceListControls(*m_dbEdit, [this](const QString &field) { return FieldChoiceList(m_dm, field); });
    m_window.Navigator().LoadPrjNavItems();
    return true;
}

// ---------------------------------------------------------------------------
// Tasks

void TRecordsPart::ActViewToDoExecute()
{
    CreateToDoForms(m_dm, &m_window);
    FormToDo->ApplyFilter();
    FormToDo->show();
    if (FormToDo->isMinimized())
        FormToDo->showNormal();
    FormToDo->raise();
}
