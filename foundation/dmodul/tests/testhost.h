#pragma once
// A data module host for tests: each part the test sets answers, the others
// answer as without a window. TestDModul installs one on its module
// (testHost(dm) finds it); ids are taken again without waiting.
#include "foundation/dmodul/dmhost.h"
#include "foundation/dmodul/dmodul.h"
#include <functional>

struct TTestDataModuleHost : TDataModuleHost
{
    std::function<void()> OnCloseDocDatabase, OnBuildDocView, OnAdminIniChanged, OnWriteAdminIni, OnCreationStep;
    std::function<void(int milliseconds)> OnIdRetryWait;
    std::function<void()> OnConvertApplDatabase;
    std::function<int()> OnConvertDocumentDatabase;
    std::function<void()> OnDocTypesChanged, OnDocRecordChanged, OnShowAllDocuments, OnRecordEditorPosted,
        OnReloadToDoWindowLists;
    std::function<void(const QStringList &lines)> OnRunDocQuery;
    std::function<int(int editorMode, TDataSet &record)> OnShowRecordEditor;
    std::function<void(const QStringList &, const QStringList &, const QStringList &, const QStringList &)>
        OnApplyRecordEditorToDoLists;
    std::function<QString()> OnChooseImageFile;
    std::function<bool(const QString &extension, const QString &program)> OnSetupCadFromAssistant;
    std::function<bool(int position, int count, const QString &text)> OnFtiBuildProgress;

    bool CloseDocDatabase() override { return call(OnCloseDocDatabase); }
    bool BuildsDocView() const override { return bool(OnBuildDocView); }
    void BuildDocView() override { call(OnBuildDocView); }
    bool AdminIniChanged() override { return call(OnAdminIniChanged); }
    void WriteAdminIni() override { call(OnWriteAdminIni); }
    void CreationStep() override { call(OnCreationStep); }
    void IdRetryWait(int milliseconds) override
    {
        if (OnIdRetryWait)
            OnIdRetryWait(milliseconds);
    }
    bool ConvertsApplDatabase() const override { return bool(OnConvertApplDatabase); }
    void ConvertApplDatabase() override { call(OnConvertApplDatabase); }
    bool ConvertsDocumentDatabase() const override { return bool(OnConvertDocumentDatabase); }
    int ConvertDocumentDatabase() override { return OnConvertDocumentDatabase ? OnConvertDocumentDatabase() : -1; }
    void DocTypesChanged() override { call(OnDocTypesChanged); }
    void DocRecordChanged() override { call(OnDocRecordChanged); }
    void ShowAllDocuments() override { call(OnShowAllDocuments); }
    bool RunsDocQuery() const override { return bool(OnRunDocQuery); }
    void RunDocQuery(const QStringList &lines) override
    {
        if (OnRunDocQuery)
            OnRunDocQuery(lines);
    }
    bool HasRecordEditor() const override { return bool(OnShowRecordEditor); }
    int ShowRecordEditor(int editorMode, TDataSet &record) override
    {
        return OnShowRecordEditor ? OnShowRecordEditor(editorMode, record) : TDataModuleHost::ShowRecordEditor(editorMode, record);
    }
    void RecordEditorPosted() override { call(OnRecordEditorPosted); }
    void ApplyRecordEditorToDoLists(const QStringList &names, const QStringList &priorities, const QStringList &types,
                                    const QStringList &users) override
    {
        if (OnApplyRecordEditorToDoLists)
            OnApplyRecordEditorToDoLists(names, priorities, types, users);
    }
    void ReloadToDoWindowLists() override { call(OnReloadToDoWindowLists); }
    QString ChooseImageFile() override { return OnChooseImageFile ? OnChooseImageFile() : QString(); }
    bool HasCadSetup() const override { return bool(OnSetupCadFromAssistant); }
    bool SetupCadFromAssistant(const QString &extension, const QString &program) override
    {
        return OnSetupCadFromAssistant && OnSetupCadFromAssistant(extension, program);
    }
    bool ShowsFtiBuildProgress() const override { return bool(OnFtiBuildProgress); }
    bool FtiBuildProgress(int position, int count, const QString &text) override
    {
        return !OnFtiBuildProgress || OnFtiBuildProgress(position, count, text);
    }

private:
    static bool call(const std::function<void()> &f)
    {
        if (f)
            f();
        return bool(f);
    }
};

// The test host of a module a TestDModul made.
inline TTestDataModuleHost &testHost(TDModul &dm) { return static_cast<TTestDataModuleHost &>(dm.Host()); }
