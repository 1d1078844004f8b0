#pragma once
// The records and versions of documents, a part of the main window: the
// record editor and the delete confirmation (made on their first use), editing
// a record, the new-document commands, the field defaults, replacing values,
// the extended search, deleting documents, the choice lists, the task list and
// the commands of the document versions.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class TDataSet;
class TDModul;
class TFormDBEdit;
class TFormDeleteFileDlg;
class TFormMain;
struct TNewDocumentRecipe;

class TRecordsPart
{
public:
    explicit TRecordsPart(TFormMain &window);
    ~TRecordsPart();
    TRecordsPart(const TRecordsPart &) = delete;
    TRecordsPart &operator=(const TRecordsPart &) = delete;

    // The record editor and the delete confirmation, made on their first use.
    TFormDBEdit &RecordEditor();
    TFormDBEdit *MadeRecordEditor() const { return m_dbEdit.get(); }
    TFormDeleteFileDlg &DeleteConfirmation();
    // Frees both and the task list (the window does so when it closes).
    void DestroyRecordForms();
    // The open database's layout is the editor's (loaded now when it is made),
    // or it has none.
    void SetEditorLayout(bool loaded);
    // The record editor shown modally in a mode on record (the data module's host asks for it).
    int ShowRecordEditor(int mode, TDataSet &record);
    // The record editor on a new TEMPDOC row in mode; onOk runs after OK, before the row goes.
    int RunScratchEditor(int mode, const std::function<void()> &onOk = {});

    void ActDocEditDBExecute();
    // A new document by the creation sequence (documents/handling/doccreation.h)
    // with this window's record editor, grid marks, drop point and project;
    // true when it was stored, whose row is then the one marked.
    bool CreateNewDocument(const TNewDocumentRecipe &recipe);
    // The marked rows: a row of every record by its document's number, a row
    // of the buffer (number 0) by its bookmark.
    QList<std::pair<int, QString>> MarkedRows() const;
    void ActDocNewExecute(bool withDefaults);
    void ActDocNewCopyExecute();
    void ActDocDefaultEntriesExecute();
    void ActDocDeleteExecute();
    void ActEditReplaceValuesExecute();
    // The extended search: the editor's conditions as the search.
    void ActSearchOthersExecute();
    // The choice-list editor; true when lists changed (the window's and the editor's controls are reloaded).
    bool EditChoiceLists();
    // The task list (made on first use).
    void ActViewToDoExecute();

    // A new version of the current document (or the properties of the current version).
    void ActDocVersEditDBExecute(bool newVersion);
    void ActDocVersDeleteExecute();
    void ActDocVersOpenExecute(const QString &verb);
    void UpdateDocVersActions();

private:
    TFormMain &m_window;
    TDModul &m_dm;
    std::unique_ptr<TFormDBEdit> m_dbEdit;   // through RecordEditor()
    bool m_recordEditorLayout = false;       // the open database's layout is the editor's
    std::unique_ptr<TFormDeleteFileDlg> m_deleteDlg;
};
