#include "mainwindow/window/windowhosts.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/cadscanpart.h"
#include "mainwindow/window/databasetoolspart.h"
#include "mainwindow/window/layoutpart.h"
#include "mainwindow/window/recordspart.h"
#include "mainwindow/window/statuspart.h"
#include "capture/dialogs/mail/mailview.h"
#include "capture/dialogs/mail/outlookmail.h"
#include "documents/dialogs/views/textint.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/todo.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/optionen.h"
#include "mainwindow/common/warten.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

TWindowHosts::TWindowHosts(TFormMain &window)
    : m_window(window), m_executor(*this), m_dataModule(window.DM(), *this), m_macroApi(*this), m_fti(*this), m_cad(*this),
      m_appException(*this), m_docTypeSetup(*this), m_docForms(*this),
      m_options(*this), m_adminTools(*this), m_exchange(*this)
{
}

TWindowHosts::~TWindowHosts() = default;

void TWindowHosts::ShowPreviewWindow() { m_window.Documents().ShowPreviewWindow(); }

void TWindowHosts::OpenInternalText(const QString &verb)
{
    ShowRtfTextEditor(m_window.DM().DokSQL, m_window.DM().QueryBlobs, verb, &m_window);
}

void TWindowHosts::ShowMailViewer(const QString &fileName, const QString &verb) { ::ShowMailViewer(fileName, verb); }

void TWindowHosts::SetStatusText(const QString &text) { m_window.Status().SetStatusText(text); }

void TWindowHosts::CreateMailDocument() { ::CreateMailDocument(m_window.DM()); }

void TWindowHosts::OpenOutlookMail(const QString &fileName) { ::OpenOutlookMail(m_window.DM(), fileName); }

// The executor adds to the recent documents after this call.
void TWindowHosts::EnableReopenMenu()
{
    QTimer::singleShot(0, &m_window, [w = &m_window] { w->Commands().UpdateMenuItemStates(); });
}

bool TWindowHosts::CloseDocDatabase()
{
    m_window.CloseDocumentDatabase();
    return true;
}

void TWindowHosts::BuildDocView() { m_window.OpenDocumentDatabaseView(); }

bool TWindowHosts::AdminIniChanged()
{
    ApplyAdminIni(::AdminIniPath(), [w = &m_window] { w->applyAdminIniToWindow(); });
    return true;
}

void TWindowHosts::WriteAdminIni() { ::WriteAdminIni(::AdminIniPath()); }

void TWindowHosts::CreationStep()
{
    if (!WartenForm)
        return;
    if (!WartenForm->isVisible()) {
        WartenForm->setWindowTitle(QStringLiteral("Datenbank wird erstellt..."));
        WartenForm->ProgressBar->setMaximum(40);
        WartenForm->show();
    }
    WartenForm->StepProgress();
    if (WartenForm->ProgressBar->value() >= WartenForm->ProgressBar->maximum())
        WartenForm->ProgressBar->setValue(0);
}

void TWindowHosts::ConvertApplDatabase() { m_window.DatabaseTools().ConvertOlderApplDatabase(); }

int TWindowHosts::ConvertDocumentDatabase() { return m_window.DatabaseTools().ConvertOlderDocumentDatabase(); }

void TWindowHosts::DocTypesChanged()
{
    m_window.DocGrid().LoadDocTypeImages();
    m_window.Documents().UpdateDocTypeActions();
}

void TWindowHosts::DocRecordChanged() { m_window.Documents().UpdateCurrentDocInfo(); }

void TWindowHosts::ShowAllDocuments() { m_window.Search().ShowAllDocuments(); }

void TWindowHosts::RunDocQuery(const QStringList &lines) { m_window.RunDocQuery(lines, 0); }

int TWindowHosts::ShowRecordEditor(int editorMode, TDataSet &record)
{
    return m_window.Records().ShowRecordEditor(editorMode, record);
}

void TWindowHosts::RecordEditorPosted()
{
    if (TFormDBEdit *editor = m_window.Records().MadeRecordEditor())
        editor->FinishAfterPost();
}

void TWindowHosts::ReloadToDoWindowLists()
{
    if (FormToDoEdit)
        FormToDoEdit->LoadChoiceLists();
    if (FormToDo)
        FormToDo->LoadChoiceLists();
}

// A full build of the index shows its progress in the progress window.
bool TWindowHosts::FtiBuildProgress(int position, int count, const QString &text)
{
    if (!WartenForm)
        return true;
    if (!WartenForm->isVisible()) {
        WartenForm->setWindowTitle(QStringLiteral("Volltextindex erstellen"));
        WartenForm->LabelTop->setVisible(true);
        WartenForm->BtnCancel->setVisible(true);
        WartenForm->ProgressBar->setMaximum(qMax(1, count));
        WartenForm->show();
    }
    WartenForm->SetTopText(text);
    WartenForm->ProgressBar->setValue(qMin(position, WartenForm->ProgressBar->maximum()));
    QApplication::processEvents();
    const bool goOn = !WartenForm->Cancelled;
    if (!goOn || position >= count)
        WartenForm->close();
    return goOn;
}

QString TWindowHosts::CurrentDocFileName()
{
    TDModul &dm = m_window.DM();
    return dm.DokSQL.Active() ? dm.GetDocFileName() : QString();
}

QString TWindowHosts::AdminIniPath() { return ::AdminIniPath(); }

bool TWindowHosts::AddDemoDocuments()
{
    m_window.DM().AddDemoDocuments();
    return true;
}

bool TWindowHosts::SetNetDir(const QString &folder)
{
    m_window.DM().SetNetDir(folder, true);
    return true;
}

bool TWindowHosts::SetPrivateDir(const QString &folder)
{
    m_window.DM().SetPrivateDir(folder, true);
    return true;
}

bool TWindowHosts::TraAusImportFiles(const QString &folder)
{
    m_window.CadScan().ImportRouteFiles(folder);
    return true;
}

bool TWindowHosts::UpdateItemList(const QString &fieldName)
{
    m_window.DM().AddFieldValuesToItemList(fieldName);
    m_window.ReopenDocumentDatabase();
    return true;
}

bool TWindowHosts::ListMainMenuEntries()
{
    m_window.Admin().ListMainMenuEntries();
    return true;
}

bool TWindowHosts::ExecuteMainAction(const QString &name) { return m_window.Admin().ExecuteMainAction(name); }

void TWindowHosts::ShowFtiProgress(int total, int done) { m_window.Status().ShowFtiProgress(total, done); }

// The CAD's menu once its set-up is done, even while the set-up's dialog is open.
void TWindowHosts::ShowCadMenu(const QString &menu) { m_window.CadScan().AddMainMenuSubItem(menu); }

void TWindowHosts::UpdateGridOptions() { m_window.DocGrid().UpdateGridOptions(); }

void TWindowHosts::AttachGrid(bool attached)
{
    if (attached)
        m_window.DM().DokSQL.EnableControls();
    else
        m_window.DM().DokSQL.DisableControls();
}

void TWindowHosts::SetTableCaption(const QString &text)
{
    m_window.Status().SetTableTitle(text);
    m_window.Status().UpdateTableCaption();
}

void TWindowHosts::ShowFullTextOptions() { m_window.Admin().ShowOptionsDialog(QStringLiteral("FullTextIndex"), false); }

void TWindowHosts::AppException(const QString &message) { m_window.AppException(message); }

void TWindowHosts::ShowSetupAssistant(QWidget *parent) { m_window.Admin().ShowApplSetupAssistant(parent); }

void TWindowHosts::SetupCad(QWidget *parent, const QString &cad)
{
    (void)parent;   // the set-up wizards belong to the window
    m_window.CadScan().RunCadSetup(cad);
}

void TWindowHosts::ShowAboutBox(QWidget *parent)
{
    (void)parent;   // the about box belongs to the window
    m_window.Admin().ActHelpAboutExecute();
}

void TWindowHosts::ShowToDoDocuments(const QStringList &lines)
{
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Dokumente der Aufgaben"));
    m_window.Search().RunDocQuery(lines, 1, false);
}

void TWindowHosts::OpenCurrentDocument() { m_window.ExecuteAction(QStringLiteral("ActDocOpen")); }

bool TWindowHosts::EditChoiceLists() { return m_window.Records().EditChoiceLists(); }

void TWindowHosts::DesignLayout(QWidget &target, const QString &layoutFile)
{
    m_window.Layout().OpenLayoutDesigner(target, layoutFile);
}

bool TWindowHosts::IsLayoutDesignerVisible() { return m_window.Layout().IsLayoutDesignerVisible(); }

bool TWindowHosts::MakeSql(const QStringList &lines) { return m_window.DatabaseTools().ShowSqlQueryWindow(lines); }

void TWindowHosts::ApplyOptionsToWindow() { m_window.Admin().ApplyOptionsToWindow(); }

void TWindowHosts::SaveWindowSettings() { m_window.Admin().SaveWindowSettings(); }

void TWindowHosts::AdminLogin() { m_window.Admin().ActAdminLoginExecute(false); }

void TWindowHosts::ApplyAdminSecure() { m_window.ApplyAdminSecure(); }

QList<QPair<QString, QString>> TWindowHosts::ListActions() { return m_window.Admin().ListBarActions(); }

int TWindowHosts::RunQuery(const QStringList &lines, int mode, bool expand, const QString &title)
{
    return m_window.DatabaseTools().RunQueryWindowSql(lines, mode, expand, title);
}

QStringList TWindowHosts::CurrentSql() { return m_window.DM().DokSQL.SQL; }

void TWindowHosts::EditTakeOverValues() { m_window.Records().RunScratchEditor(dmTakeoverValues); }
