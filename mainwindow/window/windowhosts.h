#pragma once
// What the libraries below the window ask of it, one interface per direction
// (the executor's TExecutorHost, the data module's TDataModuleHost):
// TWindowHosts implements them for the main window and installs them while
// it lives (the window makes it when its start binds the data module and
// drops it before the window goes).
#include "documents/handling/docexec.h"
#include "foundation/dmodul/dmhost.h"

class TFormMain;

class TWindowHosts : public TExecutorHost, public TDataModuleHost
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

private:
    TFormMain &m_window;
    TExecutorHostScope m_executor;
    TDataModuleHostScope m_dataModule;
};
