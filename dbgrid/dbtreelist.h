#pragma once
// TCustomuxDBTreeListControl: the tree list bound to a dataset through a data
// link. It keeps the columns in step with the dataset's fields, reads records
// into nodes, keeps the selection (by node or by bookmark), writes edited
// values back, and turns the dataset's notifications into the data protocol
// below, which the grid (TCustomuxDBGrid) fills in.
#include "dbgrid/dbcolumn.h"

#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "treelist/tree/tlcontrol.h"

#include <QString>
#include <functional>
#include <vector>

class TCustomuxDBTreeListControl;

// A column of another class where a data-aware one is asked for.
class EInvalidCast : public Exception
{
public:
    using Exception::Exception;
};

// Resource texts of the data-aware tree list and the grid.
namespace DBTreeListTexts {
inline QString Confirm() { return QStringLiteral("Bestätigen"); }
inline QString DeleteRecord() { return QStringLiteral("Möchten Sie den markierten Datensatz löschen?"); }
inline QString DeleteRecords() { return QStringLiteral("Möchten Sie alle markierten Datensätze löschen?"); }
inline QString DefaultFieldsSet() { return QStringLiteral("DefaultFields property should be set to False"); }
inline QString GroupPanelHint() { return QStringLiteral("Drag&Drop: Tabelle gruppieren"); }
} // namespace DBTreeListTexts

class TuxDBTreeListControlDataLink : public TDataLink
{
public:
    explicit TuxDBTreeListControlDataLink(TCustomuxDBTreeListControl *control);
    ~TuxDBTreeListControlDataLink() override;

    bool Modified = false;
    int FieldCount() const { return int(m_fieldMap.size()); }
    void AddField(const QString &fieldName);
    void AddFieldIndex(int index) { m_fieldMap.push_back(index); }
    void ClearFieldMap() { m_fieldMap.clear(); }
    TField *GetField(int index) const;
    // A modified record is read again, else the dataset's edit is cancelled.
    void Reset();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(TField *field) override;
    void UpdateData() override;
    void FieldsDestroying() override;
    TCustomuxDBTreeListControl *control() const { return m_control; }

private:
    TCustomuxDBTreeListControl *m_control;
    std::vector<int> m_fieldMap;
};

class TCustomuxDBTreeListControl : public TCustomuxTreeListControl
{
public:
    explicit TCustomuxDBTreeListControl(QWidget *parent = nullptr);
    ~TCustomuxDBTreeListControl() override;

    // ---- events ----
    std::function<void(TCustomuxDBTreeListControl &, TuxTreeListNode *, TuxTreeListColumn *, TColor &)> OnGetEditColorEx;
    std::function<void(TCustomuxDBTreeListControl &)> OnChangeNodeEx;
    std::function<void(TCustomuxDBTreeListControl &, TuxTreeListNode *)> OnRefreshNodeData;
    std::function<void(TCustomuxDBTreeListControl &)> OnBeforeCalcSummary;
    std::function<void(TCustomuxDBTreeListControl &)> OnCalcSummary;
    std::function<void(TCustomuxDBTreeListControl &, TuxTreeListNode *, QString &)> OnGetPreviewText;

    // ---- the data protocol ----
    virtual TuxDBTreeListControlDataLink *GetDataLink() const = 0;
    virtual TDataSource *GetDataSource() const = 0;
    virtual bool GetDefaultFields() const = 0;
    virtual bool IsCancelOnExit() const { return true; }
    virtual bool CanInsert() const = 0;
    virtual bool CanNavigate() const = 0;
    virtual bool UsesBufferRows() const { return false; }
    virtual bool IsKeyFieldMissing() const = 0;
    virtual bool IsAllRecordsLoaded() const = 0;
    virtual bool IsBookmarkSelection() const = 0;
    virtual void SetLockDataChange(bool value) = 0;
    virtual void CheckFocusedEditor();
    virtual void DataChanged() {}
    virtual bool IsDataChangeLocked() const { return false; }
    virtual void LinkActive(bool value) {}
    virtual void RecordChanged(TField *field) {}
    virtual void Scroll(int distance) {}
    virtual void UpdateData() { EndEditing(); }
    virtual void SyncFocusedNode(TuxTreeListNode *&node) {}
    virtual void ColumnFieldChanged(TuxDBTreeListColumn *column) {}
    virtual void SetColumnGroupIndex(TuxDBTreeListColumn *column, int index) {}
    virtual void PrepareSummaries() {}
    virtual void ResetFooterSummaries() {}
    virtual void DoBeforeCalcSummary();
    virtual void DoRefreshNodeData(TuxTreeListNode *node);
    virtual void RenameSummaryColumn(const QString &oldName, const QString &newName) {}
    // A column of the control is being destroyed (it is still in the list).
    virtual void ColumnRemoving(TuxDBTreeListColumn *column) {}
    virtual void GetColumnRecordValue(TuxDBTreeListControlNode *node, TuxDBTreeListColumn *column);
    virtual void RefreshNodeData(TuxDBTreeListControlNode *node);
    virtual void BuildFieldMap();
    virtual void DoChangeNodeEx();
    virtual bool IsEmptyWithoutInsert() const;
    virtual void ClearGroupColumns() {}
    virtual TuxDBTreeListColumn *CreateColumnEx(TuxDBTreeListColumn *column, QObject *owner);
    virtual void CreateDefaultColumns(TDataSet *dataSet, QObject *owner);
    virtual void ReloadData() { LayoutChanged(); }
    virtual TuxDBTreeListColumn *NewColumnForField(TField *field);
    virtual TuxDBTreeListColumn *NewDefaultColumn();
    // The fields of the dataset go away: references to them are dropped.
    virtual void FieldsDestroying();
    // Drops an open editor without storing its value.
    void EndEditingSafely();

    // ---- public operations ----
    template <typename C = TuxDBTreeListColumn> C *CreateColumn()
    {
        return static_cast<C *>(CreateColumnEx(new C(), this));
    }
    TuxDBTreeListColumn *GetColumnAt(int x, int y);
    TuxDBTreeListColumn *ColumnByFieldName(const QString &fieldName) const;
    TuxDBTreeListColumn *ColumnByName(const QString &name) const;
    TuxDBTreeListColumn *DBColumn(int index) const;
    QString GetSelectedBookmark(int index) const;
    TField *GetFocusedField() const;
    void FocusColumnOfField(TField *field);
    TuxTreeListColumn *GetFirstSortedColumn();
    void KeepSingleSort();
    virtual bool IsMultiSortAllowed() const { return IsMultiSort(); }
    virtual bool IsAutoSortAllowed() const { return IsAutoSort(); }
    int CompareBookmarks(const QString &a, const QString &b) const;
    bool FindBookmark(const QString &bookmark, int &index) const;
    bool FindSelectedNode(const TuxTreeListNode *node, int &index) const;
    void ResolvePreviewField();
    void RefreshFocusedRecord(TField *field, TuxTreeListNode *&node);
    Variant GetNodeColumnValue(TuxTreeListNode *node, TuxDBTreeListColumn *column);
    double GetNodeValueAsFloat(TuxTreeListNode *node, TuxDBTreeListColumn *column);
    void SyncSelectionToFocusedNode();
    static bool IsDataSetChangeLocked(TDataSet *dataSet);
    // The auto search in the dataset (Direction 0: the current record first,
    // 1 backward, else forward).
    bool FindNodeByText(int columnIndex, const QString &text, TuxTreeListNode *&node, int direction);

    TDataSet *LinkedDataSet() const;
    bool IsLinkActive() const { return GetDataLink() && GetDataLink()->Active(); }

    // ---- properties ----
    const QString &KeyField() const { return m_keyFieldName; }
    void SetKeyField(const QString &name);
    const QString &PreviewFieldName() const { return m_previewFieldName; }
    void SetPreviewFieldName(const QString &name);
    int PreviewMaxLength() const { return m_previewMaxLength; }
    void SetPreviewMaxLength(int value);
    int GrIndicatorWidth() const { return m_grIndicatorWidth; }
    void SetGrIndicatorWidth(int value);
    TField *KeyFieldRef() const { return m_keyField; }
    TField *PreviewField() const { return m_previewField; }
    // Set by the grid while a key is handled: DoChangeNodeEx does not flush.
    bool SuppressRepaint = false;
    Variant LastEditValue;

    // ---- the selection ----
    struct SelectionEntry
    {
        QString bookmark;
        TuxTreeListNode *node = nullptr;
    };
    const std::vector<SelectionEntry> &SelectionList() const { return m_selection; }
    bool IsNodeSelected(const TuxTreeListNode *node) const override;
    void SetNodeSelected(TuxTreeListNode *node, bool value) override;
    void ClearSelection() override;
    void DoSelectedCountChange() override;
    int GetSelectedCount() const override { return int(m_selection.size()); }
    TuxTreeListNode *GetSelectedNode(int index) const;
    virtual void SelectNodes(TuxTreeListNode *node1, TuxTreeListNode *node2);
    virtual bool CanNodeSelected(TuxTreeListNode *node) { return true; }
    int CompareSelectionItems(const TuxTreeListNode *a, const TuxTreeListNode *b) const override;

    // ---- overrides of the tree list ----
    TuxTreeListNode *CreateNode() override;
    void AfterNodesChanged() override;
    void DoEditing(TuxTreeListNode *node, bool &allow) override;
    void NodeDeleted(TuxTreeListNode *node, TuxTreeListNode *prevSiblingOrParent, TuxTreeListNode *nextVisible,
                     bool wasLast, bool wasDisplayed) override;
    bool ClearedNodesHearEach() const override;
    void DeleteNodeColumnData(TuxTreeListNode *node, int index) override;
    // Record nodes keep their values and texts in their row block, and no image indexes.
    int GetNodeImageIndex(TuxTreeListNode *node) override;
    int GetNodeSelectedIndex(TuxTreeListNode *node) override;
    int GetNodeStateIndex(TuxTreeListNode *node) override;
    void SetNodeImageIndex(TuxTreeListNode *node, int value) override;
    void SetNodeSelectedIndex(TuxTreeListNode *node, int value) override;
    void SetNodeStateIndex(TuxTreeListNode *node, int value) override;
    QString GetNodeString(TuxTreeListNode *node, int column) override;
    void SetNodeString(TuxTreeListNode *node, int column, const QString &value) override;
    void moveNodeData(TuxTreeListNode *node, int oldIndex, int newIndex) override;
    bool CanEditModify() override;
    bool IsReadOnly() override { return TCustomuxTreeListControl::IsReadOnly() || IsEmptyWithoutInsert() || IsKeyFieldMissing(); }
    bool IsEditValidChar(QChar key) override;
    TColor GetEditColor() override;
    bool IsEditDataActive() const override;
    int GetGrIndicatorWidth() const override { return m_grIndicatorWidth; }
    int GetIndicatorKind(TuxTreeListNode *node, bool selected) override;
    bool IsEditorActive() const override;
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, int visibleColumn, TuxInplaceEdit *editor, Variant &value) override;
    void ClearSorting() override;
    void BeforeColumnSort(TuxTreeListColumn *column) override;
    QString GetPreviewText(TuxTreeListNode *node) override;
    // Destroying the columns by hand is refused while DefaultFields is on.
    void DestroyColumns();

protected:
    void DoExit() override;
    // The control clears the columns DefaultFields made.
    bool m_destroyingDefaultColumns = false;
    TField *m_keyField = nullptr;
    TField *m_previewField = nullptr;
    std::vector<TuxTreeListNode *> m_changedNodes;
    bool inChangedNodes(TuxTreeListNode *node) const;
    void removeChangedNode(TuxTreeListNode *node);
    std::vector<SelectionEntry> m_selection;
    // Every change of the selection list ends here: a changed count is
    // reported (OnSelectedCountChange; inside a selection bracket once at its end).
    void selectionChanged()
    {
        m_cacheIndex = -1;
        if (int(m_selection.size()) != m_reportedSelectedCount)
            DoSelectedCountChange();
    }
    QString previewTextOf(TField *field);

private:
    QString m_keyFieldName;
    QString m_previewFieldName;
    int m_previewMaxLength = 0;
    int m_grIndicatorWidth = 12;
    bool m_exiting = false;
    // The bookmark search cache.
    mutable QString m_cacheBookmark;
    mutable bool m_cacheFound = false;
    mutable int m_cacheIndex = -1;
    int m_reportedSelectedCount = 0;
};

// Throws the exception the control raises for column changes while
// DefaultFields is on.
[[noreturn]] void RaiseDefaultFieldsSet();
