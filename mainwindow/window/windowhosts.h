#pragma once
// What the libraries below the window ask of it, one interface per library
// and direction: the executor's TExecutorHost, the data module's
// TDataModuleHost, the placeholders' TMacroApiHost, the full-text thread's
// TFtiHost, the CAD dialogs' TCadHost, the application object's
// TAppExceptionHost, the document types' dialog's TDocTypeSetupHost, the
// record forms' TDocFormsHost, the options dialog's TOptionsHost, the
// database tools' TAdminToolsHost and the file take-over's TExchangeHost. TWindowHosts implements them for the main
// window and installs them while it lives (the window makes it when its
// start binds the data module and drops it before the window goes).
#include "capture/dialogs/cad/cadhost.h"
#include "capture/dialogs/exchange/exchangehost.h"
#include "capture/fulltext/ftithread.h"
#include "documents/dialogs/forms/formshost.h"
#include "documents/dialogs/setup/setuphost.h"
#include "documents/handling/docexec.h"
#include "documents/placeholders/macrohost.h"
#include "foundation/dialogs/admin/admintoolshost.h"
#include "foundation/dmodul/dmhost.h"
#include "mainwindow/dialogs/options/optionshost.h"
#include "mainwindow/common/appexception.h"

class TFormMain;

class TWindowHosts : public TExecutorHost,
                     public TDataModuleHost,
                     public TMacroApiHost,
                     public TFtiHost,
                     public TCadHost,
                     public TAppExceptionHost,
                     public TDocTypeSetupHost,
                     public TDocFormsHost,
                     public TOptionsHost,
                     public TAdminToolsHost,
                     public TExchangeHost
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
    void SetStatusText(const QString &text) override;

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

    // The full-text thread's, the CAD dialogs' and the application object's.
    void ShowFtiProgress(int total, int done) override;
    void ShowCadMenu(const QString &menu) override;
    void UpdateGridOptions() override;
    void AttachGrid(bool attached) override;
    void SetTableCaption(const QString &text) override;
    void ShowFullTextOptions() override;
    void AppException(const QString &message) override;

    // The document types' dialog's and the record forms'.
    void ShowSetupAssistant(QWidget *parent) override;
    void SetupCad(QWidget *parent, const QString &cad) override;
    void ShowAboutBox(QWidget *parent) override;
    void ShowToDoDocuments(const QStringList &lines) override;
    void OpenCurrentDocument() override;
    bool EditChoiceLists() override;
    void DesignLayout(QWidget &target, const QString &layoutFile) override;
    bool IsLayoutDesignerVisible() override;
    bool MakeSql(const QStringList &lines) override;

    // The options dialog's, the database tools' and the file take-over's
    // (the settings, the login and the about box serve several of them).
    void ApplyOptionsToWindow() override;
    void SaveWindowSettings() override;
    void AdminLogin() override;
    void ApplyAdminSecure() override;
    QList<QPair<QString, QString>> ListActions() override;
    int RunQuery(const QStringList &lines, int mode, bool expand, const QString &title) override;
    QStringList CurrentSql() override;
    void EditTakeOverValues() override;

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
    TOptionsHostScope m_options;
    TAdminToolsHostScope m_adminTools;
    TExchangeHostScope m_exchange;
};
