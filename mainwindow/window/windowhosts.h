#pragma once
// What the libraries below the window ask of it, one interface per library
// and direction: the executor's TExecutorHost, the data module's
// TDataModuleHost, the placeholders' TMacroApiHost, the full-text thread's
// TFtiHost, the CAD set-ups' TCadHost, the application object's
// TAppExceptionHost, the document types' dialog's TDocTypeSetupHost and the
// record forms' TDocFormsHost. TWindowHosts implements them for the main
// window and installs them while it lives (the window makes it when its
// start binds the data module and drops it before the window goes).
#include "capture/dialogs/cad/acadsetupbase.h"
#include "capture/fulltext/ftithread.h"
#include "documents/dialogs/forms/formshost.h"
#include "documents/dialogs/setup/setuphost.h"
#include "documents/handling/docexec.h"
#include "documents/placeholders/macrohost.h"
#include "foundation/dmodul/dmhost.h"
#include "mainwindow/common/appexception.h"

class TFormMain;

class TWindowHosts : public TExecutorHost,
                     public TDataModuleHost,
                     public TMacroApiHost,
                     public TFtiHost,
                     public TCadHost,
                     public TAppExceptionHost,
                     public TDocTypeSetupHost,
                     public TDocFormsHost
{
public:
    explicit TWindowHosts(TFormMain &window);
    ~TWindowHosts() override;
    TWindowHosts(const TWindowHosts &) = delete;
    TWindowHosts &operator=(const TWindowHosts &) = delete;

    // The executor's.
    void ShowPreviewWindow() override;
    void OpenInternalText(const QString &verb) override;
    void ShowMailViewer(const QString &fileName, const QString &verb) override;
    void CreateMailDocument() override;
    void OpenOutlookMail(const QString &fileName) override;
    void EnableReopenMenu() override;

    // The data module's.
    bool CloseDocDatabase() override;
    bool BuildsDocView() const override { return true; }
    void BuildDocView() override;
    bool AdminIniChanged() override;
    void WriteAdminIni() override;
    void CreationStep() override;
    bool ConvertsApplDatabase() const override { return true; }
    void ConvertApplDatabase() override;
    bool ConvertsDocumentDatabase() const override { return true; }
    int ConvertDocumentDatabase() override;
    void DocTypesChanged() override;
    void DocRecordChanged() override;
    void ShowAllDocuments() override;
    bool RunsDocQuery() const override { return true; }
    void RunDocQuery(const QStringList &lines) override;
    bool HasRecordEditor() const override { return true; }
    int ShowRecordEditor(int editorMode, TDataSet &record) override;
    void RecordEditorPosted() override;
    void ReloadToDoWindowLists() override;
    bool ShowsFtiBuildProgress() const override { return true; }
    bool FtiBuildProgress(int position, int count, const QString &text) override;

    // The placeholders' API commands and macro files (the busy notice as without a window).
    QString CurrentDocFileName() override;
    QString AdminIniPath() override;
    bool AddDemoDocuments() override;
    bool SetNetDir(const QString &folder) override;
    bool SetPrivateDir(const QString &folder) override;
    bool TraAusImportFiles(const QString &folder) override;
    bool UpdateItemList(const QString &fieldName) override;
    bool ListMainMenuEntries() override;
    bool HasMainActions() const override { return true; }
    bool ExecuteMainAction(const QString &name) override;

    // The full-text thread's, the CAD set-ups' and the application object's.
    void ShowFtiProgress(int total, int done) override;
    void ShowCadMenu(const QString &menu) override;
    void AppException(const QString &message) override;

    // The document types' dialog's and the task window's.
    void ShowSetupAssistant(QWidget *parent) override;
    void SetupCad(QWidget *parent, const QString &cad) override;
    void ShowAboutBox(QWidget *parent) override;
    void ShowToDoDocuments(const QStringList &lines) override;
    void OpenCurrentDocument() override;

private:
    TFormMain &m_window;
    TExecutorHostScope m_executor;
    TDataModuleHostScope m_dataModule;
    TMacroApiHostScope m_macroApi;
    TFtiHostScope m_fti;
    TCadHostScope m_cad;
    TAppExceptionHostScope m_appException;
    TDocTypeSetupHostScope m_docTypeSetup;
    TDocFormsHostScope m_docForms;
};
