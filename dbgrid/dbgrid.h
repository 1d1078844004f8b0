#pragma once
// TCustomuxDBGrid / TuxDBGrid: the grid over a dataset. On every call it
// decides from its options, its grouping and its data link which data mode
// it is in: buffer mode (the nodes are the data link's buffer rows), partial
// loading (a window of records around the current one) or load-all mode
// (every record a node, grouped under group nodes). The parts live in
// dbgridmodes.cpp (modes, buffer rows, partial window), dbgridload.cpp (node
// building and grouping), dbgridsync.cpp (focus and current record),
// dbgridselect.cpp (selection and deleting), dbgridsort.cpp, dbgridkeys.cpp
// and dbgridstore.cpp (options and the saved layout).
#include "dbgrid/dbgridoptions.h"
#include "dbgrid/dbtreelist.h"
#include "dbgrid/summary.h"

#include <QPointer>
#include <memory>
#include <unordered_map>
#include <vector>

class TCustomuxDBGrid;

// The grid's node: a record node with its group value and the position of
// its record (group nodes copy both from their first record).
class TuxDBGridNode : public TuxDBTreeListControlNode
{
public:
    explicit TuxDBGridNode(TCustomuxDBGrid *owner);
    ~TuxDBGridNode() override { Unlink(); }

    int RecordIndex = 0;
    // The value a group node stands for (Null on record nodes).
    Variant GroupValue() const { return m_group ? m_group->Value.toVariant() : Variant::Null(); }
    void SetGroupValue(const Variant &value);
    // A group node's summaries: the group column's own, then one per item of
    // its summary group; null while none are collected (and on record nodes).
    std::vector<TuxSummaryAccumulator> *Summaries() const
    {
        return m_group && m_group->HasSummaries ? &m_group->Summaries : nullptr;
    }
    // Empty summaries to collect into.
    std::vector<TuxSummaryAccumulator> &MakeSummaries();
    void ResetSummaries();
    // The group column's summary; 0 without one.
    double SummaryValue() const;

    void DeleteRecord() override;

private:
    // What only group nodes have: a grid keeps a node per record, so a
    // record node holds a null pointer of it.
    struct GroupPart
    {
        TCellValue Value = Variant::Null();
        bool HasSummaries = false;
        std::vector<TuxSummaryAccumulator> Summaries;
    };
    std::unique_ptr<GroupPart> m_group;
};

class TuxGridDataLink : public TuxDBTreeListControlDataLink
{
public:
    explicit TuxGridDataLink(TCustomuxDBGrid *grid);

protected:
    void FocusControl(TField **field) override;
    void LayoutChanged() override;

private:
    TCustomuxDBGrid *m_grid;
};

// The focused record as OnChangeNodeEx compares it.
struct TuxChangeNodeInfo
{
    Variant Key = Variant::Null();
    int Level = -1;
    bool Selected = false;
};

class TuxDBGridFilter;
class TuxDBGridFilterPopupListBox;

class TCustomuxDBGrid : public TCustomuxDBTreeListControl
{
public:
    explicit TCustomuxDBGrid(QWidget *parent = nullptr);
    ~TCustomuxDBGrid() override;

    // ---- events ----
    // Asked before a column becomes a grouping column; a blob or memo column
    // comes with allow false, which the handler cannot change.
    std::function<void(TCustomuxDBGrid &, TuxDBTreeListColumn *, bool &)> OnAddGroupColumn;
    std::function<void(TCustomuxDBGrid &, TuxDBTreeListColumn *, int, bool &)> OnEndDragGroupColumn;
    std::function<void(TCustomuxDBGrid &)> OnReloadGroupList;
    std::function<void(TCustomuxDBGrid &)> OnClearNodeData;
    std::function<void(TCustomuxDBGrid &, TuxTreeListNode *, bool &)> OnCanNodeSelected;
    std::function<void(TCustomuxDBGrid &, Word &, TShiftState)> OnKeyDown;

    // ---- data source and the data protocol ----
    TDataSource *DataSource() const { return m_dataLink->DataSource(); }
    void SetDataSource(TDataSource *source);
    TuxDBTreeListControlDataLink *GetDataLink() const override { return m_dataLink.get(); }
    TDataSource *GetDataSource() const override { return DataSource(); }
    bool GetDefaultFields() const override { return m_defaultFields; }
    void SetDefaultFields(bool value);
    bool IsCancelOnExit() const override { return m_words.words[owOptions] & (1u << egoCancelOnExit); }
    bool CanInsert() const override { return hasOption(egoCanInsert); }
    bool CanNavigate() const override { return IsBufferMode() || hasOption(egoCanNavigation); }
    bool UsesBufferRows() const override { return IsBufferMode(); }
    bool IsKeyFieldMissing() const override { return !m_keyField && !IsBufferMode(); }
    bool IsAllRecordsLoaded() const override;
    bool IsBookmarkSelection() const override { return UseBookmarks() || IsBufferMode(); }
    void SetLockDataChange(bool value) override { m_dataChangeLock = value; }
    bool IsDataChangeLocked() const override { return m_dataChangeLock || m_locating; }
    virtual bool NeedsLocate() const { return hasOption(egoUseLocate) || hasOption(egoSmartRefresh); }

    // ---- modes ----
    bool IsGridMode() const;
    bool IsPartialLoadMode() const { return IsGridMode() && PartialLoad(); }
    bool IsBufferMode() const { return IsGridMode() && !IsPartialLoadMode(); }
    bool IsLoadAllMode() const { return !IsBufferMode() && !IsPartialLoadMode(); }
    virtual bool GetLoadAllMode() const { return IsLoadAllMode(); }
    bool IsBOFReached() const { return m_bofReached; }
    bool IsEOFReached() const { return m_eofReached; }

    // ---- options ----
    TuxDBGridOptions Options() const { return TuxDBGridOptions::fromValue(m_words.words[owOptions]); }
    TuxDBGridOptionsEx OptionsEx() const { return TuxDBGridOptionsEx::fromValue(m_words.words[owOptionsEx]); }
    TuxDBGridOptionsBehavior OptionsBehavior() const { return TuxDBGridOptionsBehavior::fromValue(m_words.words[owBehavior]); }
    TuxDBGridOptionsCustomize OptionsCustomize() const { return TuxDBGridOptionsCustomize::fromValue(m_words.words[owCustomize]); }
    TuxDBGridOptionsDB OptionsDB() const { return TuxDBGridOptionsDB::fromValue(m_words.words[owDB]); }
    TuxDBGridOptionsView OptionsView() const { return TuxDBGridOptionsView::fromValue(m_words.words[owView]); }
    void SetOptions(TuxDBGridOptions value);
    void SetOptionsEx(TuxDBGridOptionsEx value);
    void SetOptionsBehavior(TuxDBGridOptionsBehavior value);
    void SetOptionsCustomize(TuxDBGridOptionsCustomize value);
    void SetOptionsDB(TuxDBGridOptionsDB value);
    void SetOptionsView(TuxDBGridOptionsView value);
    bool PartialLoad() const { return OptionsDB().contains(edgoPartialLoad); }
    void SetPartialLoad(bool value);
    bool UseBookmarks() const { return OptionsDB().contains(edgoUseBookmarks); }
    void SetUseBookmarks(bool value);
    int PartialLoadBufferCount = 100;
    bool ShowGroupPanel() const { return m_showGroupPanel; }
    void SetShowGroupPanel(bool value);
    bool GetShowGroupPanel() const { return m_showGroupPanel; }
    bool ShowSummaryFooter() const { return ShowFooter(); }
    void SetShowSummaryFooter(bool value) { SetShowFooter(value); }
    bool IsMultiSortAllowed() const override { return hasOption(egoMultiSort) && !IsBufferMode(); }
    bool IsAutoSortAllowed() const override { return hasOption(egoAutoSort) && IsLoadAllMode(); }

    // ---- partial loading and buffer rows (dbgridmodes.cpp) ----
    void LoadPartialWindow(int mode, int scrollMode, bool keepSelection);
    // Rows area height in whole default rows, as the partial window counts them.
    int EstimatedVisibleRows();
    int BufferVisibleRows() const { return m_bufferFullRows; }
    void GetVertScrollInfo(int &min, int &max, int &page, int &pos) override;
    // True once the buffer-mode scroll bar shows the exact record count.
    bool IsScrollCountExact() const { return m_recordCountReady && isRecordCountCurrent(); }
    void UpdateRowCount() override;
    // Matches the root nodes to the data link's buffered records (buffer mode).
    void SyncBufferRows();
    void BeginBufferAccess(TuxTreeListNode *node);
    void EndBufferAccess();
    void ChangeTopVisibleNode(TuxTreeListNode *node) override;
    bool IsFirstNode(const TuxTreeListNode *node) const override;
    bool IsLastNode(const TuxTreeListNode *node) const override;
    bool GridIsBOF() const;
    bool GridIsEOF() const;
    TuxTreeListNode *GetRelativeNode(TuxTreeListNode *node, int kind, bool flag) override;
    void SetFocusedAbsoluteIndex(int index) override;
    bool CanCacheRowHeight() const override { return !IsBufferMode(); }
    bool KeepScrollBars() const override;
    QString GetNodeString(TuxTreeListNode *node, int column) override;
    Variant GetNodeValue(TuxTreeListNode *node, int column) override;
    QString GetPreviewText(TuxTreeListNode *node) override;
    void Scroll(int distance) override;
    // Buffer mode: the rows scroll by lines (negative: up), the current record
    // kept while it stays in view.
    void ScrollBufferRows(int lines);

    // ---- loading every record in slices (dbgridslices.cpp) ----
    // On: load-all mode builds the nodes of the first records at once and
    // the rest in slices while the application is idle, so that the first
    // screen and the input do not wait for a large result. Off (the
    // default): every record is read before the build returns. Grouped
    // grids, a node filter and a rebuild that keeps selection or top row
    // always read every record at once.
    void SetLoadInSlices(bool value) { m_loadInSlices = value; }
    bool LoadInSlices() const { return m_loadInSlices; }
    // True while records are still to be loaded in slices.
    bool IsLoadingSlices() const { return m_sliceLoading; }
    // Reads the records still to be loaded at once (an export, a caller that
    // needs every record).
    void FinishLoadingSlices();
    // After each slice: the records loaded so far and the dataset's count
    // (done once every record is a node).
    std::function<void(TCustomuxDBGrid &, int loaded, int total, bool done)> OnLoadProgress;

    // ---- node building and grouping (dbgridload.cpp) ----
    TuxTreeListNode *CreateNode() override;
    bool IsGroupNode(TuxTreeListNode *node) const override { return node && node->HasChildren(); }
    virtual void LoadNodes(std::vector<TuxTreeListNode *> *reuse);
    void ReloadGroupList();
    void RefreshNodes();
    void RegroupNode(TuxTreeListNode *node);
    bool FindGroupNode(TuxTreeListNode *sibling, const Variant &value, int low, bool descending,
                       TuxTreeListNode *&node);
    // Siblings form: the list that holds the siblings of a node at level.
    bool FindGroupNodeIn(TuxTreeListNode *parent, int level, const Variant &value, int low, bool descending,
                         TuxTreeListNode *&node);
    int CompareGroupValues(const Variant &nodeValue, const Variant &value) const;
    bool CanSmartReload() const;
    int RecordCount() const { return m_recordCount; }
    int GetGroupColumnCount() const { return int(m_groupColumns.size()); }
    TuxDBTreeListColumn *GetGroupColumn(int index) const;
    bool AddGroupColumn(int index, TuxDBTreeListColumn *column);
    void RemoveGroupColumn(int index);
    void ClearGroupColumns() override;
    virtual bool CanGroupColumn(TuxDBTreeListColumn *column);
    void SetColumnGroupIndex(TuxDBTreeListColumn *column, int index) override;
    void ColumnFieldChanged(TuxDBTreeListColumn *column) override;
    void BeginGroupUpdate();
    void EndGroupUpdate();
    void ReapplyGrouping();
    void ReloadData() override;
    // Copies the other control's columns; a grid's grouping comes along.
    void AssignColumns(const TCustomuxTreeListControl &other) override;
    // After a form text is read: the grouping it stored is applied.
    void Loaded() override;
    // ---- filter (gridfilter.cpp) ----
    // The grid's filter, made on first use.
    TuxDBGridFilter &Filter();
    bool HasFilter() const { return m_filter != nullptr; }
    // In load-all mode with conditions: whether the node passes them.
    virtual bool NodeFilterAccepts(TuxTreeListNode *node);
    // The conditions changed: nodes, the dataset's filter and OnFilterChanged follow.
    void FilterChanged();
    void FilterCleared();
    std::function<void(TCustomuxDBGrid &Sender, TDataSet *ADataSet, const QString &AFilterText)> OnFilterChanged;
    // The header filter buttons (shown while the filter is active), their
    // drop-down list and the status panel with the filter text and its
    // clear button (gridfilterpopup.cpp).
    int GetHeaderButtonState(int column) const override;
    void DoHeaderDropDown(int column) override;
    bool IsFilterDropDownShown() const;
    // The drop-down list, made on the first drop-down (nullptr before).
    TuxDBGridFilterPopupListBox *FilterPopup() const;
    bool IsStatusPanelVisible() const override;
    bool HasStatusButton() const override;
    QString GetStatusText() const override;
    QString GetStatusButtonHint() const override;
    void DoStatusButtonClick() override;
    void KeyPress(QChar &key) override;
    void DoExit() override;
    // While the list is shown every key is the grid's (also Enter and Esc in a dialog).
    unsigned GetDlgCode() override;
    std::function<void(TCustomuxDBGrid &Sender, TuxDBTreeListColumn *AColumn, Variant &AValue, QString &ADisplayText,
                       bool &ARepeatEnumeration)>
        OnEnumFilterValues;
    QString GroupRowText(TuxTreeListNode *node);
    // Without grouped columns and without a colour of their own the grid
    // lines take the button face, or the shadow where the face would not show.
    TColor GetActualGridLineColor() const override;
    // Group rows are not edited; their custom drawing names the group column.
    void DoEditing(TuxTreeListNode *node, bool &allow) override;
    void DoCustomDrawCell(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, int column, bool selected,
                          bool focused, bool newItemRow, bool firstCell, bool lastCell, TBrush &brush, QString &text,
                          TColor &color, TFont &font, TAlignment &alignment, bool &done) override;

    // ---- the group panel: geometry, painting, sliding, mouse and drops (dbgridpanel.cpp) ----
    std::function<void(TCustomuxDBGrid &, TCanvas &, const TRect &)> OnBackgroundDrawEvent;
    TColor GroupPanelColor() const { return m_groupPanelColor; }
    void SetGroupPanelColor(TColor value);
    TColor GroupPanelFontColor() const { return m_groupPanelFontColor; }
    void SetGroupPanelFontColor(TColor value);
    // Geometry for a header row height h: the panel with n groups, button i.
    static int GroupPanelHeightFor(int h, int n);
    static TRect GroupButtonRectFor(int h, int index);
    int GetGroupPanelHeight() const override;
    TRect GetGroupButtonRect(int index) const;
    // The group level a header dropped at client x goes to (the count after the last).
    int GetGroupDropIndex(int x) const;
    TuxDBTreeListColumn *GetGroupColumnAt(int x, int y) const;
    bool IsGroupPanelSliding() const { return m_slideTimer > 0; }
    virtual void DoEndDragGroupColumn(TuxDBTreeListColumn *column, int newGroupIndex, bool &allow);
    TuxDBTreeListColumn *PressedGroupColumn() const { return m_pressedGroupColumn; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CancelState() override;
    bool CanDblClick() const override { return hasOption(egoDblClick); }
    // A header dragged off the header, or one dropped from the customize box:
    // after the tree list's own handling (and its OnHideHeader, OnShowHeader).
    std::function<void(TCustomuxDBGrid &, TuxDBTreeListColumn *)> OnHideColumn, OnShowColumn;
    void HideColumn(int column) override;
    void ShowColumn(int visibleBand, int row, int position, int column) override;

    // ---- summaries of groups, group footers and the footer (dbgridsummary.cpp) ----
    // Fired for every value a group node collects (not published).
    std::function<void(TCustomuxDBGrid &, TuxTreeListNode *, double &, TDataSet *)> OnGroupSummary;
    // Completes the text of a group row (not published; the text starts empty).
    std::function<void(TCustomuxDBGrid &, TuxTreeListNode *, QString &)> OnGetGroupRowText;
    TuxDBGridSummaryGroups *SummaryGroups() { return m_summaryGroups.get(); }
    void SetSummaryGroups(const TuxDBGridSummaryGroups &value) { m_summaryGroups->Assign(value); }
    const QString &SummarySeparator() const { return m_summarySeparator; }
    void SetSummarySeparator(const QString &value);
    void PrepareSummaries() override;
    void ResetFooterSummaries() override;
    void RenameSummaryColumn(const QString &oldName, const QString &newName) override;
    // A removed column takes its filter conditions with it and leaves the drop-down list.
    void ColumnRemoving(TuxDBTreeListColumn *column) override;
    double GetSummaryValueAsFloat(TuxTreeListNode *node) const;
    // Each group level whose column sorts by its summary is put in that order.
    void SortBySummaries();
    // The finished value of item of a group node's summary group (0 when none).
    double GetSummaryItemValue(TuxTreeListNode *node, int item) const;
    // The footer summary of a column as collected by the last build.
    TuxSummaryAccumulator FooterSummary(const TuxDBTreeListColumn *column) const;
    QString GroupRowSummaryText(TuxTreeListNode *node, TuxDBTreeListColumn *column) const;
    QString GetFooterCellText(TuxTreeListNode *node, int column, int footerIndex) override;
    bool IsExistFooterCell(int column) const override;
    bool IsLevelFooter(int level) const override;
    bool IsExistRowFooterCell(TuxTreeListNode *node, int column, int footerIndex) const override;

    // ---- focus and current record (dbgridsync.cpp) ----
    bool SyncRecordToNode(TuxTreeListNode *fromNode, TuxTreeListNode *toNode, bool byLocate, const Variant &key);
    void SyncFocusToRecord();
    void FocusKeyNode();
    void SmartRefresh();
    void InsertRecordNode(bool atEnd);
    void SetFocusedNodeColumn(TuxTreeListNode *node, int column, bool makeVisible) override;
    void SyncFocusedNode(TuxTreeListNode *&node) override;
    void LinkActive(bool value) override;
    void RecordChanged(TField *field) override;
    void DataChanged() override;
    void AfterLayoutChanged() override;
    void FieldsDestroying() override;
    void DeleteNodeRecord(TuxDBGridNode *node);
    TuxTreeListNode *PendingNode() const { return m_pendingNode; }

    // ---- selection and deleting (dbgridselect.cpp) ----
    void SelectAll();
    bool CanNodeSelected(TuxTreeListNode *node) override;
    void SetNodeSelected(TuxTreeListNode *node, bool value) override;
    bool IsNodeSelected(const TuxTreeListNode *node) const override;
    void SelectNodes(TuxTreeListNode *node1, TuxTreeListNode *node2) override;
    void SetSelectionAnchorNode(TuxTreeListNode *node);
    const QString &AnchorBookmark() const { return m_anchorBookmark; }
    // Shifted Page Up / Page Down / Home / End in buffer mode.
    void BufferRangeSelect(bool forward, int steps);
    void DeleteSelection();
    // Asks before deleting by the keyboard; false when refused.
    bool ConfirmDelete();

    // ---- sorting (dbgridsort.cpp) ----
    void SortingChanged() override;
    // After a column's sort order changed (the tree list sets it, then lays out).
    void ColumnSortApplied(TuxTreeListColumn *column);
    void BeforeColumnSort(TuxTreeListColumn *column) override;
    void SortNodes(int level, int column, bool descending) override;
    void ClearUngroupedSorting();
    Variant GetSortValue(TuxTreeListNode *node, int column) override;
    // Texts sort as the database's collation GERMAN sorts them.
    bool SortsTextByCollation() const override { return true; }
    void DoColumnClick(int column) override;

    // ---- keys and layout (dbgridkeys.cpp, dbgridstore.cpp) ----
    void KeyDown(Word &key, TShiftState shift) override;
    void LoadLayout(TuxRegIniWrapper &store, const QString &path) override;
    void SaveLayout(TuxRegIniWrapper &store, const QString &path) override;

    bool hasOption(TuxDBGridOption o) const { return m_words.words[owOptions] & (1u << o); }
    bool hasOption(TuxDBGridOptionEx o) const { return m_words.words[owOptionsEx] & (1u << o); }

protected:
    friend class TuxGridDataLink;
    friend class TuxDBGridNode;
    TuxDBTreeListColumn *NewColumnForField(TField *field) override;
    TuxDBTreeListColumn *NewDefaultColumn() override;
    void Resize() override;
    void DrawGroupPanel(TCanvas &canvas, const TRect &rect, TColor shadowColor, TColor headerColor) override;
    void WMVScroll(int code, int pos) override;
    void MouseWheelScroll(bool up, int lines) override;
    void NodeDeleted(TuxTreeListNode *node, TuxTreeListNode *prevSiblingOrParent, TuxTreeListNode *nextVisible,
                     bool wasLast, bool wasDisplayed) override;
    bool ClearedNodesHearEach() const override;

    // Flags of the synchronisation; each is cleared by the call that set it.
    bool m_dataChangeLock = false;
    bool m_locating = false;
    bool m_skipNextRefresh = false;
    bool m_syncingFocus = false;
    bool m_movingByOffset = false;
    bool m_refreshing = false;
    bool m_internalReload = false;
    bool m_groupListChanged = false;
    bool m_reapplying = false;
    bool m_fieldChangeGuard = false;
    bool m_selectAllWhileLoading = false;
    bool m_sortLockedByGroup = false;
    TuxTreeListColumn *m_pendingSortColumn = nullptr;

private:
    void applyGroupedSet(int set, uint32_t value);
    void applyLegacySet(int legacy, uint32_t value);
    void resolveKeyField();
    bool loadNodesWalk(std::vector<TuxTreeListNode *> *reuse);
    // One record of the dataset's current row into the nodes (a load's walk).
    void addCurrentRecordNode(std::vector<TuxTreeListNode *> *list, int &accepted);
    // Whether a load starting now may go in slices, and the rows of its first one.
    bool beginSlices(const std::vector<TuxTreeListNode *> *reuse) const;
    int firstSliceRows();
    void scheduleSlice(int delayMs);
    void loadSlice(unsigned generation);
    // Loads records for at most budgetMs (all when negative); true at the end.
    bool loadSliceRows(TDataSet *ds, int budgetMs);
    void finishSlices();
    void stopSlices();
    TuxTreeListNode *placeInGroups(const std::function<Variant(TuxDBTreeListColumn *)> &valueOf,
                                   TuxDBGridNode *source, bool fromRecord, int rootLow = 0);
    // Per group level the group placeInGroups gave last (cleared whenever
    // nodes may go away between two calls).
    std::vector<TuxTreeListNode *> m_lastPlaced;
    void copyFirstChildKeys();
    void snapshotChangeNode();
    void compareChangeNode();
    void saveSelection();
    void clearSavedSelection();
    bool restoreSelectionBookmark(const QString &bookmark, TuxTreeListNode *node, bool atFront);
    void compactSelection(bool clearNodes);
    void fillPartialNode(TuxDBGridNode *node, int counter, bool atFront, int mode, bool keepSelection,
                         const QString &low, const QString &high);
    void reportMissingKeyField();
    void restoreBufferPosition(TDataSet *ds, int remembered);
    // Counts the records when the application is next idle, then sets the
    // scroll bar exactly.
    void queueRecordCount();
    // Summaries: collecting from the current record or a record node, and finishing.
    struct SummaryLevel
    {
        TuxDBTreeListColumn *column = nullptr;
        TField *field = nullptr;                      // the group summary's field
        TuxDBTreeListColumn *source = nullptr;        // its column, for values from nodes
        TuxDBGridSummaryGroup *group = nullptr;
        std::vector<TField *> itemFields;
        std::vector<TuxDBTreeListColumn *> itemSources;
    };
    struct FooterSource
    {
        TuxDBTreeListColumn *column = nullptr;
        TField *field = nullptr;
        TuxDBTreeListColumn *source = nullptr;
    };
    void addRecordSummaries(TuxTreeListNode *parent);
    void addNodeSummaries(TuxDBGridNode *node);
    // valueOf(-1) is the value of the group column's own summary, valueOf(i) that of item i.
    template <typename F> void addGroupValue(TuxDBGridNode *group, const SummaryLevel &level, const F &valueOf);
    int compareGroupValuesOf(const Variant &a, const Variant &b) const;
    void finishSummaries();
    void recalcSummariesFromNodes();
    int itemIndexForColumn(int level, int column) const;
    void slideStep();
    void stopSliding();
    void updateGroupDropFeedback(int x, int y);
    bool dropsOnGroupPanel(int x, int y) const;
    TuxDBGridSummaryGroup *summaryGroupOf(const TuxDBTreeListColumn *column) const;

    std::unique_ptr<TuxGridDataLink> m_dataLink;
    TuxDBGridOptionWords m_words;
    bool m_defaultFields = false;
    bool m_showGroupPanel = false;
    bool m_bofReached = false, m_eofReached = false;
    int m_bufferAccessDepth = 0;
    int m_savedActiveRecord = 0;
    int m_partialDepth = 0;
    bool m_scrollGuard = false;
    // The buffer-mode scroll bar takes the dataset's record count only once
    // the count ran when the application was idle: counting a large result
    // (a COUNT over its key index) would otherwise hold up the first screen.
    bool m_recordCountReady = false;
    // The dataset's rows the count was made for: a statement run again on
    // the open dataset has its count still to make.
    quint64 m_recordCountVersion = 0;
    bool isRecordCountCurrent() const;
    bool m_recordCountQueued = false;
    int m_bufferFullRows = 1;
    int m_bufferRows = 1;
    Variant m_savedTopKey;
    int m_savedTopLevel = 0;
    // The node of the saved top row while LoadNodes builds the tree; cleared
    // when that node is deleted (a group the filter empties, say).
    TuxTreeListNode *m_topToRestore = nullptr;
    int m_recordCount = 0;
    TuxTreeListNode *m_pendingNode = nullptr;
    Variant m_pendingKey = Variant::Null();
    int m_rememberedColumn = -1;
    TuxChangeNodeInfo m_changeNode;
    std::vector<TuxDBTreeListColumn *> m_groupColumns;
    int m_groupUpdateDepth = 0;
    QStringList m_groupSnapshot;
    int m_snapshotMode = 0;
    QString m_anchorBookmark;
    std::vector<QString> m_savedBookmarks;
    std::vector<Variant> m_savedKeys;
    QString m_missingKeyReported;
    std::unique_ptr<TuxDBGridSummaryGroups> m_summaryGroups;
    QString m_summarySeparator = QStringLiteral(", ");
    std::vector<SummaryLevel> m_summaryLevels;
    std::vector<FooterSource> m_footerSources;
    std::unordered_map<const TuxDBTreeListColumn *, TuxSummaryAccumulator> m_footerSums;
    bool m_collectSummaries = false;
    TColor m_groupPanelColor = clBtnShadow;
    TColor m_groupPanelFontColor = clBtnFace;
    TuxDBTreeListColumn *m_pressedGroupColumn = nullptr;
    bool m_buttonDragPending = false;
    TPoint m_pressPoint;
    bool m_noDropCursor = false;
    int m_savedCursor = 0;
    // Sliding the panel in or out: the height shown so far, towards the target.
    int m_slideTimer = -1;
    int m_slideHeight = 0;
    int m_slideTarget = 0;
    int m_slideStep = 1;
    int m_slideDone = 0;
    qint64 m_slideStart = 0;
    std::unique_ptr<TuxDBGridFilter> m_filter;
    // The drop-down list; a child of the grid's window, so it may go first.
    QPointer<QObject> m_filterPopup;
    bool m_nodeFilterActive = false;
    bool m_loadInSlices = false;
    bool m_rebuildAtOnce = false;  // a rebuild that restores selection and top row
    bool m_sliceLoading = false;
    // A load in slices was given up before its last record: the nodes hold
    // only the records it had reached, until the next walk over the dataset.
    // Regrouping them alone would show their groups as those of every record.
    bool m_nodesPartial = false;
    // The dataset and its data version the nodes were read from by the last
    // walk over every record (null: the nodes may lack records).
    const TDataSet *m_nodesDataSet = nullptr;
    quint64 m_nodesVersion = 0;
    QList<qint64> m_nodesTableStamp;   // the table's stamp when that walk began
    // The nodes hold every record of the dataset, and the dataset's table is
    // as it was when they were read (no connection changed it since): a new
    // group list regroups the nodes without reading the records again.
    bool nodesHoldTable(TDataSet *ds) const;
    // The nodes hold every record of the dataset as it is: a jump to another
    // record needs no rebuild.
    bool nodesHoldDataSet(const TDataSet *ds) const;
    bool m_sliceQueued = false;
    unsigned m_sliceGeneration = 0;
    int m_sliceRoots = 0;          // the root nodes after the last slice
    int m_sliceTotal = -1;         // the dataset's count, asked for once per load
    // Takes the records that fail the filter out of the tree (load-all mode).
    void removeFilteredNodes();
};

// The published grid.
class TuxDBGrid : public TCustomuxDBGrid
{
public:
    explicit TuxDBGrid(QWidget *parent = nullptr) : TCustomuxDBGrid(parent) {}

    // Exports (dbgridexports.cpp): every record, or with saveAll false only
    // the selected ones; a target that cannot be written raises EInOutError
    // and stays as it was. The spreadsheet writes a character outside
    // Windows-1252 as "?" and then says once in how many cells it did.
    void SaveToHTML(const QString &fileName, bool saveAll);
    void SaveToXLS(const QString &fileName, bool saveAll);
    void SaveToText(const QString &fileName, bool saveAll, const QString &separator, const QString &beginStr,
                    const QString &endStr);
    void SaveToXML(const QString &fileName, bool saveAll);
};

// The column classes of the grid; they add no behaviour.
class TuxDBGridColumn : public TuxDBTreeListColumn
{
};
class TuxDBGridMaskColumn : public TuxDBTreeListMaskColumn
{
};
