#pragma once
// What the data module asks of the window above it: TDataModuleHost,
// implemented by the main window and installed on the module while it lives
// (TDataModuleHostScope). Each default is what the module does without a
// window; the questions ("Builds...", "Has...") tell whether the host does
// a part at all. TDataModuleHostOverride changes one answer for a while and
// leaves the others to the host installed before it.
#include <QString>
#include <QStringList>

class TDataSet;
class TDModul;

class TDataModuleHost
{
public:
    virtual ~TDataModuleHost() = default;

    // ---- opening
    // Closes the document database with its view; false: the module closes it itself.
    virtual bool CloseDocDatabase() { return false; }
    // Builds the view of a newly configured document database (BuildsDocView:
    // the host has one; without it the module builds nothing but at its start).
    virtual bool BuildsDocView() const { return false; }
    virtual void BuildDocView() {}
    // Applies a changed admin.ini (read again and applied by the settings
    // store); false: not applied by the host.
    virtual bool AdminIniChanged() { return false; }
    // Writes admin.ini after AdminCfg changed (without a host nothing is written).
    virtual void WriteAdminIni() {}
    // One step of the progress window during a creation.
    virtual void CreationStep() {}
    // Waits between two attempts to take a counter that another program holds.
    virtual void IdRetryWait(int milliseconds);

    // ---- conversions of older databases
    virtual bool ConvertsApplDatabase() const { return false; }
    virtual void ConvertApplDatabase() {}
    // An older document database (ConvertsDocumentDatabase false: left as it
    // is); the result as the conversion reports it: -1 failed, 5 nothing to index.
    virtual bool ConvertsDocumentDatabase() const { return false; }
    virtual int ConvertDocumentDatabase() { return -1; }

    // ---- documents and their types
    // Reloads the document-type images after a type was posted or deleted.
    virtual void DocTypesChanged() {}
    // Shows the information on the current record.
    virtual void DocRecordChanged() {}
    // Shows all documents (before a rebuild of the index and before a
    // document type is deleted); without a host DokSQL stays as it is.
    virtual void ShowAllDocuments() {}
    // Runs lines in the document query as a search (RunsDocQuery: the host can).
    virtual bool RunsDocQuery() const { return false; }
    virtual void RunDocQuery(const QStringList &lines) { (void)lines; }
    // Shows the record editor modally in a mode, bound to record: its modal
    // result (mrOk, mrNo, mrCancel, or mrAll for OK on this and every
    // following record). After a post of what it closed with OK or All,
    // RecordEditorPosted finishes its work.
    virtual bool HasRecordEditor() const { return false; }
    virtual int ShowRecordEditor(int editorMode, TDataSet &record);
    virtual void RecordEditorPosted() {}
    // The pick lists of the record editor's task grid columns, and the task
    // window and task editor reloading theirs.
    virtual void ApplyRecordEditorToDoLists(const QStringList &names, const QStringList &priorities,
                                            const QStringList &types, const QStringList &users);
    virtual void ReloadToDoWindowLists() {}
    // The picture file of a document type's image ("" none chosen).
    virtual QString ChooseImageFile() { return QString(); }
    // The set-up windows of the CAD programs for ".dwg" and ".prt": false
    // when the set-up did not happen (HasCadSetup false: none is offered).
    virtual bool HasCadSetup() const { return false; }
    virtual bool SetupCadFromAssistant(const QString &extension, const QString &program);

    // ---- the full-text index
    // The busy window of a full build: (position, count, top line); false
    // when the user cancelled (ShowsFtiBuildProgress false: no window).
    virtual bool ShowsFtiBuildProgress() const { return false; }
    virtual bool FtiBuildProgress(int position, int count, const QString &text);
};

// Installs a host on a module while it lives; the host before it comes back at its end.
class TDataModuleHostScope
{
public:
    TDataModuleHostScope(TDModul &dm, TDataModuleHost &host);
    ~TDataModuleHostScope();
    TDataModuleHostScope(const TDataModuleHostScope &) = delete;
    TDataModuleHostScope &operator=(const TDataModuleHostScope &) = delete;

private:
    TDModul &m_dm;
    TDataModuleHost *m_previous;
};

// A host that answers as the one installed before it, except where a
// subclass says otherwise; installed on the module while it lives.
class TDataModuleHostOverride : public TDataModuleHost
{
public:
    explicit TDataModuleHostOverride(TDModul &dm);
    ~TDataModuleHostOverride() override;
    TDataModuleHostOverride(const TDataModuleHostOverride &) = delete;
    TDataModuleHostOverride &operator=(const TDataModuleHostOverride &) = delete;

    bool CloseDocDatabase() override { return m_inner.CloseDocDatabase(); }
    bool BuildsDocView() const override { return m_inner.BuildsDocView(); }
    void BuildDocView() override { m_inner.BuildDocView(); }
    bool AdminIniChanged() override { return m_inner.AdminIniChanged(); }
    void WriteAdminIni() override { m_inner.WriteAdminIni(); }
    void CreationStep() override { m_inner.CreationStep(); }
    void IdRetryWait(int milliseconds) override { m_inner.IdRetryWait(milliseconds); }
    bool ConvertsApplDatabase() const override { return m_inner.ConvertsApplDatabase(); }
    void ConvertApplDatabase() override { m_inner.ConvertApplDatabase(); }
    bool ConvertsDocumentDatabase() const override { return m_inner.ConvertsDocumentDatabase(); }
    int ConvertDocumentDatabase() override { return m_inner.ConvertDocumentDatabase(); }
    void DocTypesChanged() override { m_inner.DocTypesChanged(); }
    void DocRecordChanged() override { m_inner.DocRecordChanged(); }
    void ShowAllDocuments() override { m_inner.ShowAllDocuments(); }
    bool RunsDocQuery() const override { return m_inner.RunsDocQuery(); }
    void RunDocQuery(const QStringList &lines) override { m_inner.RunDocQuery(lines); }
    bool HasRecordEditor() const override { return m_inner.HasRecordEditor(); }
    int ShowRecordEditor(int editorMode, TDataSet &record) override { return m_inner.ShowRecordEditor(editorMode, record); }
    void RecordEditorPosted() override { m_inner.RecordEditorPosted(); }
    void ApplyRecordEditorToDoLists(const QStringList &names, const QStringList &priorities, const QStringList &types,
                                    const QStringList &users) override
    {
        m_inner.ApplyRecordEditorToDoLists(names, priorities, types, users);
    }
    void ReloadToDoWindowLists() override { m_inner.ReloadToDoWindowLists(); }
    QString ChooseImageFile() override { return m_inner.ChooseImageFile(); }
    bool HasCadSetup() const override { return m_inner.HasCadSetup(); }
    bool SetupCadFromAssistant(const QString &extension, const QString &program) override
    {
        return m_inner.SetupCadFromAssistant(extension, program);
    }
    bool ShowsFtiBuildProgress() const override { return m_inner.ShowsFtiBuildProgress(); }
    bool FtiBuildProgress(int position, int count, const QString &text) override
    {
        return m_inner.FtiBuildProgress(position, count, text);
    }

private:
    TDataModuleHost &m_inner;
    TDataModuleHostScope m_installed;
};
