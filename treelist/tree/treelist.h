#pragma once
// TCustomuxTreeList: the abstract tree-list control. It owns the root nodes,
// the display order of the rows and its flat lists, focus and top row, update
// brackets, metrics, the layout record and hit testing. Everything about bands,
// columns and cell values is asked through virtual operations that the
// column-owning control (TCustomuxTreeListControl) answers.
#include "treelist/tree/tllayout.h"
#include "treelist/tree/tlnode.h"
#include "treelist/tree/tloptions.h"

#include "platform/widgets/control.h"
#include "treelist/editors/editcontainer.h"
#include "treelist/editors/inplaceedit.h"
#include "treelist/editors/reginiwrapper.h"
#include "platform/runtime/stringlist.h"

#include <QFont>
#include <QImage>
#include <functional>
#include <utility>
#include <vector>

struct TuxTreeListCellViewData;
class TChangeLink;
class TImageList;
class TOverlay;

class TCustomuxTreeList : public TCustomuxContainer
{
public:
    explicit TCustomuxTreeList(QWidget *parent = nullptr);
    ~TCustomuxTreeList() override;

    // ---- events (fired only when assigned) ----
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *, bool &)> OnExpanding;
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *, bool &)> OnCollapsing;
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *)> OnExpanded;
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *)> OnCollapsed;
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *, TuxTreeListNode *)> OnChangeNode;
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *, int)> OnChangeColumn;
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *)> OnChangeTopVisibleNode;
    std::function<void(TCustomuxTreeList &)> OnChangeLeftCoord;
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *)> OnDeletion;
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *, TuxTreeListNode *, int &)> OnCompare;
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *, bool &)> OnEditing;
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *)> OnEdited;

    // ---- root nodes ----
    TuxTreeListNode *Add();
    TuxTreeListNode *Insert(TuxTreeListNode *before);
    void ClearNodes();
    int GetCount() const { return int(m_roots.size()); }
    TuxTreeListNode *GetItem(int index) const;
    TuxTreeListNode *GetFirstNode() const { return m_roots.empty() ? nullptr : m_roots.front(); }
    TuxTreeListNode *GetLastNode() const;
    const TuxTreeListNodeList &RootNodes() const { return m_roots; }
    TuxTreeListNodeList ExtraNodes;

    // ---- display order and flat lists ----
    int GetAbsoluteCount();
    int GetAbsoluteIndex(const TuxTreeListNode *node);
    TuxTreeListNode *GetAbsoluteNode(int index);
    // The display-order indexes of two nodes, the smaller first; false when
    // either of them is not displayed.
    bool GetAbsoluteRange(const TuxTreeListNode *node1, const TuxTreeListNode *node2, int &first, int &last);
    virtual TuxTreeListNode *GetNextVisibleNode(const TuxTreeListNode *node);
    int GetFocusedAbsoluteIndex();
    int GetTopIndex();
    virtual void BuildFlatLists();
    void MarkFlatListChanged(TuxTreeListNode *node, bool removed);
    // A node was expanded or collapsed: its displayed descendants join or
    // leave the row list as one run.
    void ExpansionChanged(TuxTreeListNode *node);
    virtual void ResetCaches();
    virtual void ResetRowHeights();
    bool HasFlatList();
    int FindFlatIndex(const TuxTreeListNode *node);

    // ---- update brackets ----
    void BeginUpdate();
    void EndUpdate();
    void UnlockUpdate();
    void LayoutChanged();
    int UpdateLock() const { return m_updateLock; }
    // Loading from a form text: notifications wait until Loaded.
    void BeginLoading() { m_loading = true; }
    virtual void Loaded();
    bool IsLoading() const { return m_loading; }
    bool IsDestroying() const { return m_destroying; }
    bool IsClearingAll() const { return m_clearingAll; }

    // ---- focus, top node, navigation ----
    TuxTreeListNode *FocusedNode() const { return m_focusedNode; }
    TuxTreeListNode *TopVisibleNode() const { return m_topVisibleNode; }
    TuxTreeListNode *SelectionAnchor() const { return m_selectionAnchor; }
    TuxTreeListNode *SelectionStartNode() const { return m_selectionStartNode; }
    TuxTreeListNode *DragNode() const { return m_dragNode; }
    TuxTreeListNode *HotTrackNode() const { return m_hotTrackNode; }
    void SetDragNode(TuxTreeListNode *node) { m_dragNode = node; }
    void SetSelectionAnchor(TuxTreeListNode *node) { m_selectionAnchor = node; }
    void SetSelectionStartNode(TuxTreeListNode *node) { m_selectionStartNode = node; }
    void SetHotTrackNode(TuxTreeListNode *node) { m_hotTrackNode = node; }
    virtual void SetFocusedNodeColumn(TuxTreeListNode *node, int column, bool makeVisible);
    virtual void SetFocusedAbsoluteIndex(int index);
    void SetFocusedColumn(int visibleIndex);
    int GetFocusedColumn() const;
    int GetFocusedAbsoluteColumn();
    virtual void ChangeTopVisibleNode(TuxTreeListNode *node);
    void MakeNodeVisible(TuxTreeListNode *node);
    // Kinds of GetRelativeNode: the first root, the row above, the row below
    // (with flag: the next node in tree order), the last root (with flag: its
    // deepest last descendant).
    enum TuxRelativeNodeKind : int { rnFirst = 0, rnPrev = 1, rnNext = 2, rnLast = 3 };
    virtual TuxTreeListNode *GetRelativeNode(TuxTreeListNode *node, int kind, bool flag);
    TuxTreeListNode *GotoRelativeNode(int kind, bool flag);
    bool GotoNext(bool flag) { return GotoRelativeNode(rnNext, flag) != nullptr; }
    bool GotoPrev(bool flag) { return GotoRelativeNode(rnPrev, flag) != nullptr; }
    bool IsBOF() const;
    bool IsEOF() const;
    virtual bool IsFirstNode(const TuxTreeListNode *node) const;
    virtual bool IsLastNode(const TuxTreeListNode *node) const;
    virtual bool IsFocusedOrEditing() const;
    bool IsControlFocused() const;
    void FullExpand();
    void FullCollapse();
    void InitFocusedAndTopNode();
    virtual void ResetNodeReferences();

    // ---- node block (called by the nodes) ----
    virtual bool FocusCollapsingNode(TuxTreeListNode *node);
    virtual bool CanClickActivateEditor() const;
    virtual void InvalidateNode(TuxTreeListNode *node, bool toBottom);
    virtual bool CanSetNodeData() const { return true; }
    virtual TuxTreeListNode *CreateNode() = 0;
    virtual int GetNodeImageIndex(TuxTreeListNode *node) = 0;
    virtual int GetNodeSelectedIndex(TuxTreeListNode *node) = 0;
    virtual int GetNodeStateIndex(TuxTreeListNode *node) = 0;
    virtual Variant GetNodeValue(TuxTreeListNode *node, int column) = 0;
    virtual QString GetNodeString(TuxTreeListNode *node, int column) = 0;
    virtual Variant GetSortValue(TuxTreeListNode *node, int column);
    // Whether text sort values sort in German dictionary order (germancollation.h)
    // rather than by their code units.
    virtual bool SortsTextByCollation() const { return IsAnsiSort(); }
    virtual void SetNodeImageIndex(TuxTreeListNode *node, int value) = 0;
    virtual void SetNodeSelectedIndex(TuxTreeListNode *node, int value) = 0;
    virtual void SetNodeStateIndex(TuxTreeListNode *node, int value) = 0;
    virtual void SetNodeString(TuxTreeListNode *node, int column, const QString &value) = 0;
    virtual void SetNodeValue(TuxTreeListNode *node, int column, const Variant &value) = 0;
    virtual bool NodeHasChildren(TuxTreeListNode *node) const { return node && node->GetCount() != 0; }
    virtual void NodeAdded(TuxTreeListNode *node);
    virtual void NodeDeleted(TuxTreeListNode *node, TuxTreeListNode *prevSiblingOrParent,
                             TuxTreeListNode *nextVisible, bool wasLast, bool wasDisplayed);
    // Whether the nodes of a large ClearNodes must each hear of their
    // deletion (NodeDeleted) before the clearing returns. A control whose
    // NodeDeleted only forgets references says no while it holds none: its
    // nodes then leave in one step and are freed while idle without being
    // walked first (tlcleared.cpp).
    virtual bool ClearedNodesHearEach() const { return true; }
    // What NodeDeleted of this class does during a ClearNodes needs the
    // nodes one by one: an OnDeletion handler, or the node an editor is bound to.
    bool ClearingNeedsEachNode() const;
    virtual void DeleteNodeColumnData(TuxTreeListNode *node, int index);

    // ---- selection (the multi-selection is kept by the descendants; tlselection.cpp) ----
    virtual bool CanRangeSelect() const { return true; }
    // OnCanNodeSelected may refuse; without aoExtMultiSelect the node must
    // also share the parent of the selection's start node.
    virtual bool CanNodeSelected(TuxTreeListNode *node);
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *, bool &)> OnCanNodeSelected;
    virtual void ClearSelection();
    // -1, 0 or 1 by display index against the selection anchor.
    int CompareWithSelectionAnchor(TuxTreeListNode *node);
    virtual void DeleteSelection();
    // Fires OnSelectedCountChange, not while destroying or inside a selection bracket.
    virtual void DoSelectedCountChange();
    std::function<void(TCustomuxTreeList &)> OnSelectedCountChange;
    virtual int GetSelectedCount() const { return 0; }
    virtual TuxTreeListNode *GetSelectedItem(int index) const { return nullptr; }
    // Repaints the focused row and the selected rows; more than 10 selected rows repaint the whole control.
    void InvalidateSelection();
    virtual bool IsNodeSelected(const TuxTreeListNode *node) const { return false; }
    virtual void SetNodeSelected(TuxTreeListNode *node, bool value);
    // Selects every displayed node from one node to the other, both included.
    virtual void SelectNodes(TuxTreeListNode *node1, TuxTreeListNode *node2);
    // The first selected node, or the remembered start node while nothing is selected.
    TuxTreeListNode *GetSelectionStartNode() const;
    void BeginSelectionUpdate();
    void EndSelectionUpdate();
    virtual int CompareSelectionItems(const TuxTreeListNode *a, const TuxTreeListNode *b) const;
    // A Shift+arrow extension of the selection is under way.
    bool IsRangeExtending() const;
    void SetRangeExtending(bool value);
    // Text copies: the header line, then one line per displayed node or per
    // selected node (the focused node without aoMultiSelect).
    void SaveAllToStrings(TStringList &strings);
    void SaveSelectedToStrings(TStringList &strings);
    void CopySelectedToClipboard();

    // ---- mouse and hot tracking (tlmouse.cpp) ----
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // A double click is the tree list's own: MouseDown fires OnDblClick on a
    // node (with CanDblClick), never the control's double click as well.
    void DblClick() override {}
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The hot part under the pointer: a cell or a header.
    struct TuxTreeListHotTrackInfo
    {
        TuxTreeListNode *Node = nullptr;
        int Column = -1;
        int Kind = 0;          // 0 none, 1 cell, 2 header, 3 header with its button pressed
        bool operator==(const TuxTreeListHotTrackInfo &o) const
        {
            return Node == o.Node && Column == o.Column && Kind == o.Kind;
        }
    };
    virtual void HotTrack(const TuxTreeListHitInfo &hit);
    virtual void DoHotTrackNode(const TuxTreeListHotTrackInfo &info, int &cursor);
    std::function<void(TCustomuxTreeList &, const TuxTreeListHotTrackInfo &, int &)> OnHotTrackNode;
    TuxTreeListHotTrackInfo HotTrackInfo() const;
    bool IsHotTrackCell(TuxTreeListNode *node, int column) const;
    // The pressed band and column (-1 when none).
    int PressedBand() const;
    int PressedColumn() const;
    // Starts dragging a column's header from elsewhere than the header panel
    // (the grid's group buttons); hotSpot is the grip inside the drag image.
    void BeginHeaderDrag(int column, const TPoint &hotSpot, const TPoint &point);
    // Timers of this control: click-to-edit and mouse scrolling (handles,
    // -1 when not running). Every tree list has its own.
    int ClickEditTimer() const;
    int MouseScrollTimer() const;
    void KillEditorTimer();
    void MouseScrollProc();
    // The end of sizing: the new widths, row counts and row height.
    void SizeColumn(int column, int width);
    void SizeBand(int visibleBand, int width);
    // The position of a sizing line kept between the limits of the sizing state.
    int ClampSizingPosition(int pos) const;

    // ---- keyboard and auto search (tlkeys.cpp) ----
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    // Starts an auto search in a column (-1: the focused one) with a text;
    // answers whether the text is not empty.
    bool StartSearch(int column, const QString &text);
    // Directions of the search: from the focused node itself, backwards, forwards.
    enum TuxSearchDirection : int { sdFromFocused = 0, sdBackward = 1, sdForward = 2 };
    virtual void DoAutoSearch(int direction, bool clearOnFailure);
    virtual bool FindNodeByText(int column, const QString &text, TuxTreeListNode *&node, int direction);
    void FlushFocusedRowRepaint();
    void CheckSearchColumn();
    bool Searching() const;
    int SearchColumn() const;
    QString SearchText() const;
    // Helpers of KeyDown.
    void MoveFocusVertically(bool up, TShiftState shift);
    void MovePage(bool up, TShiftState shift);
    // The next (previous) visible column after visible index from that is a
    // tab stop; -1 when there is none.
    int FindTabColumn(int from, bool backward) const;
    bool GotoPrevRowLastColumn();
    bool GotoNextRowFirstColumn();
    bool MoveInBandRows(bool up);
    bool IsCtrlOnlyDown() const;
    // A key the filter refuses is dropped before handling; every key passes in the base.
    virtual bool FilterKey(Word key, TShiftState shift) { return true; }
    // Ends a sizing or dragging state without applying it.
    virtual void CancelState();
    // Opens the editor and hands it a typed character.
    bool ShowEditorWithChar(QChar ch);

    // ---- editing seams (the editor host is further below) ----
    void ForgetEditPosition() { m_editNode = nullptr; m_editColumn = -1; }
    TuxTreeListState State() const { return m_state; }
    virtual void SetState(TuxTreeListState state) { m_state = state; }

    // ---- events dispatch ----
    virtual void DoExpanding(TuxTreeListNode *node, bool &allow);
    virtual void DoCollapsing(TuxTreeListNode *node, bool &allow);
    virtual void DoExpanded(TuxTreeListNode *node);
    virtual void DoCollapsed(TuxTreeListNode *node);
    virtual void DoChangeNode(TuxTreeListNode *oldNode, TuxTreeListNode *newNode);
    virtual void DoChangeColumn(TuxTreeListNode *node, int column);
    virtual void DoChangeLeftCoord();
    virtual void DoEditing(TuxTreeListNode *node, bool &allow);
    virtual void DoEdited(TuxTreeListNode *node);

    // ---- sorting ----
    virtual void SortNodes(int level, int column, bool descending);
    void SortNodeList(TuxTreeListNodeList *list, int column, bool descending);
    virtual int GetSortedColumnCount() const { return 0; }
    virtual bool IsSortedColumnDown(int i) const { return false; }
    virtual int GetSortedColumnIndex(int i) const { return -1; }
    virtual bool CanMultiSort(int column) const { return m_optionsEx.contains(aoMultiSort); }
    virtual void ClearSorting() {}

    // ---- options and properties ----
    TuxTreeListOptions GetOptions() const { return m_options; }
    TuxTreeListOptionsEx GetOptionsEx() const { return m_optionsEx; }
    void SetOptions(TuxTreeListOptions value);
    void SetOptionsEx(TuxTreeListOptionsEx value);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    bool IsDefaultRowHeightAssigned() const { return m_defaultRowHeightAssigned; }
    void SetDefaultRowHeight(int value);
    virtual void ChangeDefaultRowHeight(int value) { SetDefaultRowHeight(value); }
    int CustomizingRowCount() const { return m_customizingRowCount; }
    void SetCustomizingRowCount(int value) { m_customizingRowCount = value < 2 ? 2 : value; }
    int FixedBandLineWidth() const { return m_fixedBandLineWidth; }
    void SetFixedBandLineWidth(int value);
    int RowSeparatorLineWidth() const { return m_rowSeparatorLineWidth; }
    void SetRowSeparatorLineWidth(int value);
    int IndentDesc() const { return m_indentDesc; }
    void SetIndentDesc(int value);
    int MaxRowLineCount() const { return m_maxRowLineCount; }
    void SetMaxRowLineCount(int value);
    int PreviewLines() const { return m_previewLines; }
    void SetPreviewLines(int value);
    int WaitForExpandNodeTime = 500;
    bool AutoExpandOnSearch = true;
    bool DblClkExpanding = true;
    bool SimpleCustomizeBox = false;
    bool ShowHiddenInCustomizeBox = false;
    QString IniFileName, IniSectionName, RegistryPath;

    bool ShowBands() const { return m_showBands; }
    bool ShowHeader() const { return m_showHeader; }
    bool ShowFooter() const { return m_showFooter; }
    bool ShowGrid() const { return m_showGrid; }
    bool ShowPreviewGrid() const { return m_showPreviewGrid; }
    bool ShowRowFooter() const { return m_showRowFooter; }
    bool ShowIndicator() const { return m_showIndicator; }
    bool ShowRoot() const { return m_showRoot || m_paintStyle == TuxTreeListPaintStyle::psOutlook; }
    bool ShowButtons() const { return m_showButtons; }
    bool ShowLines() const { return m_showLines; }
    bool ShowNewItemRow() const { return m_showNewItemRow; }
    bool HideFocusRect() const { return m_hideFocusRect; }
    bool HideSelection() const { return m_hideSelection; }
    TuxTreeListPaintStyle PaintStyle() const { return m_paintStyle; }
    TuxLookAndFeel LookAndFeel() const { return m_lookAndFeel; }
    TuxScrollStyle ScrollBars() const { return m_scrollBars; }
    TuxBorderStyle BorderStyle() const { return m_borderStyle; }
    TuxTreeLineStyle TreeLineStyle() const { return m_treeLineStyle; }
    void SetShowBands(bool v) { setLayoutFlag(m_showBands, v); }
    void SetShowHeader(bool v) { setLayoutFlag(m_showHeader, v); }
    void SetShowFooter(bool v) { setLayoutFlag(m_showFooter, v); }
    void SetShowGrid(bool v) { setLayoutFlag(m_showGrid, v); }
    void SetShowPreviewGrid(bool v) { setLayoutFlag(m_showPreviewGrid, v); }
    void SetShowRowFooter(bool v) { setLayoutFlag(m_showRowFooter, v); }
    void SetShowIndicator(bool v) { setLayoutFlag(m_showIndicator, v); }
    void SetShowRoot(bool v) { setLayoutFlag(m_showRoot, v); }
    void SetShowButtons(bool v) { m_showButtons = v; update(); }
    void SetShowLines(bool v) { m_showLines = v; update(); }
    void SetHideFocusRect(bool v) { m_hideFocusRect = v; update(); }
    void SetHideSelection(bool v) { m_hideSelection = v; update(); }
    void SetShowNewItemRow(bool v);
    void SetPaintStyle(TuxTreeListPaintStyle v);
    void SetLookAndFeel(TuxLookAndFeel v);
    void SetScrollBars(TuxScrollStyle v);
    void SetBorderStyle(TuxBorderStyle v);
    void SetTreeLineStyle(TuxTreeLineStyle v) { m_treeLineStyle = v; update(); }
    const TFont &BandFont() const { return m_bandFont; }
    const TFont &HeaderFont() const { return m_headerFont; }
    const TFont &PreviewFont() const { return m_previewFont; }
    void SetBandFont(const TFont &f);
    void SetHeaderFont(const TFont &f);
    void SetPreviewFont(const TFont &f);
    // The node images and the state images. The lists belong to the form: the
    // control watches them, lays itself out again when one changes and lets go
    // of one that is destroyed.
    TImageList *Images() const;
    void SetImages(TImageList *list);
    TImageList *StateImages() const;
    void SetStateImages(TImageList *list);
    // Width and height of Images and of StateImages (0 without a list).
    QSize ImagesSize() const;
    QSize StateImagesSize() const;
    // The images of one of the two lists changed.
    void ImageListChanged(TImageList &sender);

    // Behaviour queries from the options.
    bool IsRowSelect() const { return m_options.contains(aoRowSelect); }
    bool IsMultiSelect() const { return m_options.contains(aoMultiSelect); }
    bool IsAutoWidth() const { return m_options.contains(aoAutoWidth); }
    bool IsPreview() const { return m_options.contains(aoPreview) && m_previewLines != 0; }
    bool IsCaseInsensitive() const { return m_options.contains(aoCaseInsensitive); }
    bool IsAutoSort() const { return m_options.contains(aoAutoSort); }
    bool IsEditingAllowed() const { return m_options.contains(aoEditing); }
    bool IsTabThrough() const { return m_options.contains(aoTabThrough); }
    bool IsAnsiSort() const { return m_optionsEx.contains(aoAnsiSort); }
    bool IsMultiSort() const { return m_optionsEx.contains(aoMultiSort); }
    bool IsShowHourGlass() const { return m_optionsEx.contains(aoShowHourGlass); }
    bool IsRowAutoHeight() const { return m_optionsEx.contains(aoRowAutoHeight); }
    bool IsAutoCalcPreviewLines() const { return m_optionsEx.contains(aoAutoCalcPreviewLines); }
    bool IsBandPanelSizing() const { return m_optionsEx.contains(aoBandPanelSizing); }
    bool IsHeaderPanelSizing() const { return m_optionsEx.contains(aoHeaderPanelSizing); }
    bool IsRowSizing() const { return m_optionsEx.contains(aoRowSizing); }
    bool IsColumnSizing(int column) const { return m_options.contains(aoColumnSizing) && CanSizeColumn(column); }
    virtual bool IsBandHeaderWidth() const { return m_optionsEx.contains(aoBandHeaderWidth); }
    bool IsHeaderWidthLimited() const { return m_optionsEx.contains(aoBandHeaderWidth) && !m_showBands; }
    bool HasHorzScrollBar() const { return m_scrollBars == ssHorizontal || m_scrollBars == ssBoth; }
    bool HasVertScrollBar() const { return m_scrollBars == ssVertical || m_scrollBars == ssBoth; }
    virtual bool IsNewItemRowVisible() const { return m_showNewItemRow && m_newItemRowHeight > 0; }
    virtual bool IsNewItemRowActive() const { return m_newItemRowActive; }
    virtual void SetNewItemRowActive(bool value)
    {
        if (m_newItemRowActive == value)
            return;
        m_newItemRowActive = value;
        if (IsNewItemRowVisible())
            update();
    }
    virtual bool IsShowRowFooter() const { return m_showRowFooter; }

    // ---- layout queries answered by the descendants (base answers) ----
    virtual int GetGroupPanelHeight() const { return 0; }
    virtual int GetBandCount() const { return 0; }
    virtual int GetVisibleBandCount() const { return 0; }
    virtual int GetColumnCount() const { return 0; }
    virtual int VisibleToAbsoluteBandIndex(int index) const { return index; }
    virtual int AbsoluteToVisibleBandIndex(int index) const { return index; }
    virtual TAlignment GetBandAlignment(int band) const { return taLeftJustify; }
    virtual TAlignment GetVisibleBandAlignment(int band) const { return taLeftJustify; }
    virtual TAlignment GetHeaderAlignment(int column) const { return taLeftJustify; }
    virtual TAlignment GetColumnAlignment(TuxTreeListNode *node, int column) const { return taLeftJustify; }
    virtual QString GetBandCaption(int band) const { return QString(); }
    virtual QString GetVisibleBandCaption(int band) const { return QString(); }
    virtual QString GetHeaderCaption(int column) const { return QString(); }
    virtual QString GetColumnCaption(int column) const { return GetHeaderCaption(column); }
    virtual QString GetCellText(TuxTreeListNode *node, int column) { return QString(); }
    virtual QString GetPreviewText(TuxTreeListNode *node) { return QString(); }
    virtual QString GetStatusText() const { return QString(); }
    virtual QString GetFooterCellText(TuxTreeListNode *node, int column, int footerIndex) { return QString(); }
    virtual int GetBandWidth(int band) const { return 0; }
    virtual int GetVisibleBandWidth(int band) const { return 0; }
    virtual int GetVisibleBandMinWidth(int band) const { return 0; }
    virtual int GetColumnWidth(int column) const { return 0; }
    virtual int GetColumnMinWidth(int column) const { return 0; }
    virtual int GetIndentAreaWidth() const { return 0; }
    virtual int GetFixedLeftBandIndex() const { return -1; }
    virtual int GetFixedRightBandIndex() const { return -1; }
    virtual int GetColumnAt(int visibleBand, int row, int position) const { return -1; }
    virtual int GetColumnBandIndex(int column) const { return 0; }
    virtual int GetColumnRowIndex(int column) const { return 0; }
    virtual int GetColumnColIndex(int column) const { return 0; }
    virtual int GetRowColumnCount(int visibleBand, int row) const { return 0; }
    virtual int GetBandRowCount(int visibleBand) const { return 0; }
    virtual int GetHeaderMaxLineCount(int column) const { return 1; }
    virtual bool IsBandOnlyOwnColumns(int visibleBand) const { return false; }
    virtual bool HasColumnFont(int column) const { return false; }
    virtual QFont GetColumnFont(int column) const { return Font().toQFont(); }
    virtual bool IsColumnMultiLine(int column) const { return false; }
    virtual bool IsExistFooterCell(int column) const { return false; }
    virtual bool IsLevelFooter(int level) const { return false; }
    virtual bool IsGroupNode(TuxTreeListNode *node) const { return false; }
    virtual bool IsStatusPanelVisible() const { return false; }
    virtual bool KeepScrollBars() const { return false; }
    virtual bool IsColumnTabStop(int column) const { return true; }
    virtual bool CanSizeBand(int visibleBand) const { return true; }
    virtual bool CanSizeColumn(int column) const { return true; }
    virtual bool CanCacheRowHeight() const { return true; }
    virtual bool IsEditDataActive() const { return true; }
    virtual TuxTreeListColumnSort GetColumnSorted(int column) { return csNone; }
    virtual int GetIndicatorKind(TuxTreeListNode *node, bool selected);
    virtual int GetGrIndicatorWidth() const { return 12; }
    virtual int GetColumnLineHeight(int column) const;
    int GetMaxColumnLineHeight() const;
    virtual bool CalcRowLineHeight(const QString &text, int width, int textHeight, int &lineHeight, int &lineCount) { return false; }
    // Measures the text lines of one cell for automatic row heights: the
    // cell's node and column, the width of its text, the text height, the
    // most lines wanted (-1: any), whether the cell is inflated for
    // aoInvertSelect and whether grid lines lie inside. Answers whether
    // lineCount and lineHeight were measured; the base asks the overload above.
    virtual bool CalcRowLineHeight(TuxTreeListNode *node, int column, const QString &text, int width, int textHeight,
                                   int maxLineCount, bool inflate, bool grid, int &lineCount, int &lineHeight)
    {
        return CalcRowLineHeight(text, width, textHeight, lineHeight, lineCount);
    }
    virtual int GetBandMaxRowCount() const { return 5; }
    virtual int GetBandPanelRowCount() const { return 1; }
    virtual int GetHeaderPanelMaxRowCount() const { return 4; }
    virtual int GetHeaderPanelRowCount() const { return 1; }
    virtual int GetHeaderMinRowCount() const { return 1; }
    virtual void SetBandRowCount(int value) {}
    virtual void SetVisibleBandWidth(int visibleBand, int width) {}
    virtual void SetHeaderPanelRowCount(int value) {}
    virtual void SetColumnWidth(int column, int width) {}
    virtual void ScaleHiddenBandWidths(int numerator, int denominator) {}
    virtual void ScaleHiddenColumnWidths(int visibleBand, int numerator, int denominator) {}
    virtual void AfterNodesChanged() {}
    virtual void ResetColumnWidths();
    virtual void ColumnsChanged() {}
    virtual void CalcColumnWidths() {}
    virtual void CalcAutoHeaderPanelRowCount() {}
    virtual void AfterLayoutChanged() {}
    virtual void LoadStoredLayout() {}
    virtual void SaveStoredLayout() {}
    virtual void DoColumnClick(int column) {}
    virtual void DoBandClick(int visibleBand) {}
    virtual void KeepDisplayWidths();

    // ---- visible columns ----
    int GetVisibleColumnCount() const;
    int GetVisibleColumn(int visibleIndex) const;
    int GetColumnVisibleIndex(int column) const;

    // ---- metrics, widths, heights and scrolling ----
    void RecalcMetrics();
    // How often RecalcMetrics measured its fonts (once while they stay the same).
    int FontMeasureCount() const;
    int GetBandMinWidth(int visibleBand) const;
    int GetBandPreferredWidth(int visibleBand) const;
    int GetBandDisplayWidth(int visibleBand) const;
    int GetDataWidth() const;
    virtual int GetColumnDisplayWidth(int column) const;
    std::vector<int> GetRowDisplayWidths(int visibleBand, int row) const;
    int GetRowWidthSum(int visibleBand, int row) const;
    int GetRowMinWidthSum(int visibleBand, int row) const;
    int GetScrollableWidth() const;
    TRect GetScrollableAreaRect() const;
    int GetScrollableAreaWidth() const { return GetScrollableAreaRect().Width(); }
    int GetBandOffset(int visibleBand) const;
    TRect GetBandsClientRect() const;
    int GetHeaderRowSpan(int visibleBand, int row, int position) const;
    int GetRowHeight(TuxTreeListNode *node, int lineHeight, bool recalculate);
    int GetRowLineCount(TuxTreeListNode *node, int &lineHeight);
    int GetPreviewLineCount(TuxTreeListNode *node);
    int GetRowSeparatorLineWidth() const { return m_rowSeparatorLineWidth < 1 ? 1 : m_rowSeparatorLineWidth; }
    int GetRowFooterCount(TuxTreeListNode *node) const;
    int GetRowFooterLevel(TuxTreeListNode *node, int i) const;
    int GetRowFooterBelowCount(TuxTreeListNode *node, int level) const;
    void GetIndentWidths(TuxTreeListNode *node, int &textIndent, int &contentIndent);
    int GetNodeContentWidth(TuxTreeListNode *node);
    bool IsRowAutoHeightActive() const;
    int GetMinRowLineHeight() const { return m_textHeight + 3; }
    int GetBandPanelHeight(int rowCount) const;
    virtual void UpdateRowCount();
    virtual void GetVertScrollInfo(int &min, int &max, int &page, int &pos);
    void CalcRowsInHeight(TuxTreeListNode *start, int height, int &visibleCount, int &fullVisibleCount);
    int GetVisibleRowCount() const { return m_visibleRowCount; }
    int FullVisibleRowCount() const { return m_fullVisibleRowCount; }
    int GetRowsHeight(int n);
    int GetTopIndexForLastRow(int index);

    // ---- scrolling and the scroll bars (tlscroll.cpp) ----
    int LeftCoord() const { return m_leftCoord; }
    void SetLeftCoord(int x);
    void SetTopIndex(int index);
    void MakeBandVisible(int visibleBand);
    void MakeColumnVisible(int visibleIndex);
    void FitScrollPositions();
    void UpdateScrollBars();
    void UpdateHorzScrollBar();
    void UpdateVertScrollBar();
    void DropUnneededScrollBars();
    // Move the painted pixels of the scrolled area (columns) or of the rows
    // area by dx or dy and invalidate the uncovered strip.
    virtual void ScrollHorizontally(int dx);
    virtual void ScrollRowsBy(int dy);
    virtual bool CanScroll() const { return true; }
    // The values last written to the control's own scroll bars.
    struct ScrollBarInfo { int Min = 0, Max = 0, Page = 0, Pos = 0; bool Visible = false; };
    ScrollBarInfo HorzScrollInfo() const { return scrollBarInfo(SB_HORZ); }
    ScrollBarInfo VertScrollInfo() const { return scrollBarInfo(SB_VERT); }

    // ---- window frame (tlwindow.cpp) ----
    // Width of the border on every side: 2 for the sunken client edge of the
    // standard look, 1 for the flat looks, 0 without a border.
    int GetBorderWidth() const;

    // ---- drag feedback: sizing line, drag arrows, drag image (tldragdraw.cpp) ----
    // Drawn on an overlay above the control instead of XOR on the screen. Every
    // scroll, paint and scroll-bar change is wrapped in HideDragFeedback /
    // ShowDragFeedback; the pair nests.
    void HideDragFeedback();
    void ShowDragFeedback();
    bool IsDragFeedbackHidden() const { return m_dragFeedbackHidden > 0; }
    TColor ArrowsColor = 0x00FF00;
    // Sizing position: x of the line in states 1 and 8, y in states 12 to 14.
    int SizingPos = 0;
    void ToggleSizingLine();
    bool IsSizingLineShown() const { return m_sizingLineShown; }
    TRect SizingLineRect() const { return m_sizingLineRect; }
    // The drop arrows of a dragged band (band) or header: a box 11 pixels wide,
    // placed with its top-left corner at DragArrowsPos (client coordinates).
    void SetDragArrowsSize(bool band);
    TPoint DragArrowsPos;
    void ToggleDragArrows();
    bool IsDragArrowsShown() const { return m_dragArrowsShown; }
    TRect DragArrowsRect() const { return m_dragArrowsRect; }
    // A picture that follows the mouse while a band, header or node is dragged.
    void BeginDragImage(const QImage &image, const TPoint &hotSpot);
    void MoveDragImage(const TPoint &clientPt);
    void EndDragImage();
    bool IsDragImageShown() const { return !m_dragImage.isNull(); }
    TRect DragImageRect() const;
    // Where the drag image stands on the screen while the pointer is outside
    // the client area (empty while it is drawn on the overlay).
    TRect DragPictureScreenRect() const;
    QImage CreateBandDragImage(int visibleBand);
    QImage CreateHeaderDragImage(int column);
    // The feedback layer as it would be shown now (tests).
    QImage RenderDragFeedback();

    // ---- dragging headers and bands onto a new place (tldragdrop.cpp) ----
    // Where a dragged header or band would land. For a header: visible band,
    // band row, position in the row and the target (a column, or one of the
    // TuxDropTarget values). For a band only BandIndex is used: the new
    // visible index, dtNoPlace or dtNoMove.
    enum TuxDropTarget : int { dtNoPlace = -1, dtNoMove = -2, dtNewPlace = -3 };
    struct TuxHeaderPosInfo
    {
        int BandIndex = dtNoPlace;
        int RowIndex = 0;
        int ColIndex = 0;
        int Column = dtNoPlace;
    };
    static void FillDragDropInfo(TuxHeaderPosInfo *info, int band, int row, int position, int target);
    // The drop place for a client point; answers whether a place was found,
    // then arrows holds the drop arrows' position (client coordinates).
    // item: the dragged column, or the dragged band's absolute index.
    virtual bool CalcDragDropInfo(TPoint pt, TuxHeaderPosInfo &info, int item, bool fromCustomizeBox, bool band,
                                  TPoint &arrows);
    // Starts dragging a band (absolute index) or a header (column index), from
    // the panels or from the customize box.
    virtual void StartBandDrag(int band, bool fromCustomizeBox = false);
    virtual void StartHeaderDrag(int column, bool fromCustomizeBox = false);
    // Every mouse move of a drag (client coordinates).
    void TrackBandDrag(TPoint pt);
    void TrackHeaderDrag(TPoint pt);
    // Ends a drag; apply moves, shows or hides what was dragged.
    virtual void EndBandDrag(bool apply);
    virtual void EndHeaderDrag(bool apply);
    // Hooks of the descendants: the drag-over question and the end of a drag,
    // which may refuse (dtNoPlace) or change the drop place.
    virtual bool DragOverBand(int band, int newIndex) { return true; }
    virtual bool DoDragOverHeader(int column, const TuxHeaderPosInfo &info) { return true; }
    virtual void DoDragEndBand(int band, int &newIndex) {}
    virtual void DoDragEndHeader(int column, TuxHeaderPosInfo &info) {}
    // The cursor over the customize box for the running drag.
    virtual TCursor GetCustomizeDropInfo(bool band);
    // The client point of the last move of a header or band drag.
    TPoint LastDragPoint() const;
    int DraggedBand() const;
    int DraggedColumn() const;
    bool IsDragFromCustomizeBox() const;
    TuxHeaderPosInfo DropInfo() const;
    // The cursor shown while a header or band is dragged.
    TCursor DragCursor() const;
    // Horizontal scrolling near the edges while dragging (timer handle, -1 when off).
    int AutoScrollTimer() const;

    // ---- the customize box (tlcustomize.cpp) ----
    virtual void ColumnsCustomizing();
    virtual bool IsCustomizing() const;
    virtual bool HasCustomizeForm() const { return IsCustomizing(); }
    class TCustomizeForm *CustomizeForm() const;
    bool IsPointInCustomizeForm(TPoint screenPt) const;
    void CustomizeFormClosed();
    std::function<void(TCustomuxTreeList &)> OnEndColumnsCustomizing;
    // The remembered place of the box and the item indexes of its lists.
    TPoint CustomizeFormPos() const;

    // ---- sizing limits and the sharing of widths (tlsizing.cpp) ----
    void GetBandSizingLimits(int visibleBand, int &minX, int &maxX);
    void GetColumnSizingLimits(int column, int &minX, int &maxX);
    void GetRowSizingLimits(TuxTreeListNode *node, int &minY, int &maxY);
    int GetRowLineCountForHeight(TuxTreeListNode *node, int height);
    void SizeBandAutoWidth(int visibleBand, int width);
    void SizeColumnInRow(int visibleBand, int column, int width);
    void SizeColumn(int visibleBand, int column, int width);
    void ScaleBandColumns(int visibleBand, int width);

    // ---- full-scroll mode of the middle button (tlfullscroll.cpp) ----
    // Starts at a client point; the pointer's distance from it sets direction and speed.
    void FullScroll(TPoint pt);
    bool IsFullScrolling() const;
    // Direction (0 none, 1 left, 2 up, 3 right, 4 down) and speed (0..12) of a
    // pointer offset from the origin, for a scroll picture of the given size.
    static void FullScrollDirection(int dx, int dy, bool horzBar, bool vertBar, TSize picture, int &direction,
                                    int &speed);
    void EndFullScroll();

    // ---- dragging nodes (tlnodedrag.cpp) ----
    // Nodes are dragged onto a place in this control or onto another control
    // of the program; a drag from any control of the program is taken here
    // with the same feedback (focus under the pointer, scrolling, opening).
    enum TuxDragMode { dmManual, dmAutomatic };
    TuxDragMode DragMode = dmManual;
    // Starts a node drag (the focused node or the node under the pointer).
    void BeginDrag(TPoint pt);
    virtual void DoStartDrag();
    // The pointer moved to a client point while this control's nodes are
    // dragged; answers whether the control under it would take the drop.
    bool DragOver(TPoint pt);
    // A drag (source: this control or another) is over the control: the
    // feedback, then OnDragOver decides.
    bool DragOver(TObject *source, TPoint pt, TDragState state) override;
    void DragDrop(TObject *source, TPoint pt) override;
    // This control's node drag ends at a client point: dropped or cancelled.
    virtual void DoEndDrag(TPoint pt, bool drop);
    virtual void DoBeginDragNode(TuxTreeListNode *node, bool &allow);
    std::function<void(TCustomuxTreeList &, TuxTreeListNode *, bool &)> OnBeginDragNode;
    // source: the control the drag came from (this one for its own nodes);
    // called with dsDragLeave when the drag leaves or ends (accept unused).
    std::function<void(TCustomuxTreeList &, TObject *source, int x, int y, TDragState state, bool &accept)> OnDragOver;
    std::function<void(TCustomuxTreeList &, TObject *source, int x, int y)> OnDragDrop;
    // target: the control that took the drop (nullptr when none did); x, y
    // in its client coordinates.
    std::function<void(TCustomuxTreeList &, TObject *target, int x, int y)> OnEndDrag;
    bool UseDragImages = true;
    // The node's drag picture (none without UseDragImages).
    QImage GetDragImages() const;
    QImage CreateNodeDragImage(TuxTreeListNode *node, int column);
    virtual QString GetNodeDragText(TuxTreeListNode *node, int column) { return GetNodeString(node, column); }
    int ExpandOnDragTimer() const;
    // A drag (of this control's nodes or from another control) is over the control.
    bool IsDragObjectOver() const;


    // Metrics (valid after the first layout).
    int TextHeight() const { return m_textHeight; }
    int BandLineHeight() const { return m_bandLineHeight; }
    int BandPanelHeight() const { return m_bandPanelHeight; }
    int HeaderLineHeight() const { return m_headerLineHeight; }
    int HeaderPanelHeight() const { return m_headerPanelHeight; }
    int FooterLineHeight() const { return m_footerLineHeight; }
    int FooterHeight() const { return m_footerHeight; }
    int RowFooterHeight() const { return m_rowFooterHeight; }
    int StatusPanelHeight() const { return m_statusPanelHeight; }
    int IndicatorWidth() const { return m_indicatorWidth; }
    int RowLineHeight() const { return m_rowLineHeight; }
    int MinRowLineHeight() const { return m_minRowLineHeight; }
    int NewItemRowHeight() const { return m_newItemRowHeight; }
    int PreviewLineHeight() const { return m_previewLineHeight; }
    static constexpr int Indent = 16;

    // ---- layout record and hit testing ----
    void CalcRectInfo(TuxTreeListDrawInfo &info);
    // A copy of the layout record with its rows (the record itself is cached).
    void CalcDrawInfo(TuxTreeListDrawInfo &info);
    // Forgets the cached layout record; the next use computes it anew.
    void InvalidateLayout();
    void FreeDrawInfo(TuxTreeListDrawInfo &info);
    static bool IsRectsOverlap(int a, int b, int c, int d);
    TRect GetCellRect(TuxTreeListNode *node, int visibleColumn);
    TRect GetNodeRect(TuxTreeListNode *node);
    TRect GetNodeRectToBottom(TuxTreeListNode *node);
    TRect GetRowsAreaRect();
    virtual void GetHitInfo(QPoint p, TuxTreeListHitInfo &info);
    uint8_t GetHitTestCode(int x, int y);
    TuxTreeListNode *GetNodeAt(int x, int y);
    TuxTreeListHitInfo LastHitInfo;

    // ==== colour properties (clNone: the computed default) ====
    TColor BandColor() const { return m_bandColor; }
    void SetBandColor(TColor c) { setPaintColor(m_bandColor, c); }
    TColor HeaderColor() const { return m_headerColor; }
    void SetHeaderColor(TColor c) { setPaintColor(m_headerColor, c); }
    TColor GroupNodeColor() const { return m_groupNodeColor; }
    void SetGroupNodeColor(TColor c) { setPaintColor(m_groupNodeColor, c); }
    TColor GroupNodeTextColor() const { return m_groupNodeTextColor; }
    void SetGroupNodeTextColor(TColor c) { setPaintColor(m_groupNodeTextColor, c); }
    TColor HighlightColor() const { return m_highlightColor; }
    void SetHighlightColor(TColor c) { setPaintColor(m_highlightColor, c); }
    TColor HighlightTextColor() const { return m_highlightTextColor; }
    void SetHighlightTextColor(TColor c) { setPaintColor(m_highlightTextColor, c); }
    TColor HideSelectionColor() const { return m_hideSelectionColor; }
    void SetHideSelectionColor(TColor c) { setPaintColor(m_hideSelectionColor, c); }
    TColor HideSelectionTextColor() const { return m_hideSelectionTextColor; }
    void SetHideSelectionTextColor(TColor c) { setPaintColor(m_hideSelectionTextColor, c); }
    TColor RowFooterColor() const { return m_rowFooterColor; }
    void SetRowFooterColor(TColor c) { setPaintColor(m_rowFooterColor, c); }
    TColor RowFooterTextColor() const { return m_rowFooterTextColor; }
    void SetRowFooterTextColor(TColor c) { setPaintColor(m_rowFooterTextColor, c); }
    TColor FixedBandLineColor() const { return m_fixedBandLineColor; }
    void SetFixedBandLineColor(TColor c) { setPaintColor(m_fixedBandLineColor, c); }
    TColor GridLineColor() const { return m_gridLineColor; }
    void SetGridLineColor(TColor c) { setPaintColor(m_gridLineColor, c); }
    TColor TreeLineColor() const { return m_treeLineColor; }
    void SetTreeLineColor(TColor c) { setPaintColor(m_treeLineColor, c); }
    // Used at the next auto search; no repaint.
    TColor AutoSearchColor = clNone;
    TColor AutoSearchTextColor = clNone;
    virtual TColor GetActualGridLineColor() const { return m_gridLineColor == clNone ? clBtnShadow : m_gridLineColor; }

    // ==== further behaviour queries and neutral answers of the descendants' hooks ====
    bool IsDrawEndEllipsis() const { return m_options.contains(aoDrawEndEllipsis); }
    bool IsExtMultiSelect() const { return m_options.contains(aoExtMultiSelect); }
    bool IsExtCustomizing() const { return m_options.contains(aoExtCustomizing); }
    bool IsUseBitmap() const { return m_optionsEx.contains(aoUseBitmap); }
    bool IsHorzThrough() const { return m_optionsEx.contains(aoHorzThrough); }
    bool IsVertThrough() const { return m_optionsEx.contains(aoVertThrough); }
    bool IsCellMultiSelect() const { return m_optionsEx.contains(aoCellMultiSelect); }
    bool IsEnterShowEditor() const { return m_optionsEx.contains(aoEnterShowEditor); }
    bool IsEnterThrough() const { return m_optionsEx.contains(aoEnterThrough) && IsEnterShowEditor(); }
    bool CanBandFullSize() const { return m_optionsEx.contains(aoFullSizing); }
    bool CanColumnFullSize() const { return m_optionsEx.contains(aoFullSizing); }
    bool IsDragScroll() const { return m_optionsEx.contains(aoDragScroll); }
    bool IsDragExpand() const { return m_optionsEx.contains(aoDragExpand); }
    bool IsDragCollapse() const { return m_optionsEx.contains(aoDragCollapse); }
    bool IsBandButtonClicking() const { return m_optionsEx.contains(aoBandButtonClicking); }
    bool IsHeaderButtonClicking() const { return m_optionsEx.contains(aoHeaderButtonClicking); }
    bool IsAutoSortRefresh() const { return m_optionsEx.contains(aoAutoSortRefresh); }
    bool IsAutoHeaderPanelHeight() const { return m_optionsEx.contains(aoAutoHeaderPanelHeight); }
    bool IsMouseScroll() const
    {
        return m_optionsEx.contains(aoMouseScroll) && (IsRowSelect() || !IsEditingAllowed());
    }
    bool IsAutoSearch() const { return m_optionsEx.contains(aoAutoSearch); }
    bool IsHotTrack() const { return m_optionsEx.contains(aoHotTrack); }
    virtual bool CanDblClick() const { return true; }
    virtual QString GetNewItemRowCellText(int column) { return QString(); }
    virtual QString GetStatusButtonHint() const { return QString(); }
    virtual bool HasStatusButton() const { return false; }
    virtual bool HasHeaderGlyph(int column) const { return false; }
    virtual bool IsDragCopy() const { return false; }
    virtual TColor GetColumnColor(int column) const { return Color(); }
    virtual void DoBandButtonClick() {}
    virtual void DoHeaderButtonClick() {}
    virtual void DoChangedColumnsWidth() {}
    virtual void DoBandEdgeDblClick(int visibleBand) {}
    virtual void DoColumnEdgeDblClick(int column) {}
    // Band and header operations that the column-owning control fills in.
    virtual bool CanBandDragging(int visibleBand) { return m_optionsEx.contains(aoBandMoving); }
    virtual bool CanHeaderDragging(int column) { return m_options.contains(aoColumnMoving); }
    virtual void MoveBand(int fromVisible, int toVisible) {}
    virtual bool IsBandCustomizingDisabled(int band) const { return false; }
    virtual void HideBand(int band) {}
    virtual bool CanShowBand(int band) const { return false; }
    virtual void ShowBand(int visiblePosition, int band) {}
    virtual void MoveColumn(int column, int visibleBand, int row, int position) {}
    virtual bool IsColumnCustomizingDisabled(int column) const { return false; }
    virtual bool IsColumnInCustomizeBox(int column) const { return false; }
    virtual bool IsColumnShown(int column) const { return false; }
    virtual void HideColumn(int column) {}
    virtual void ShowColumn(int visibleBand, int row, int position, int column) {}
    virtual TAlignment GetCellDrawAlignment(TuxTreeListNode *node, int column) const
    {
        return GetColumnAlignment(node, column);
    }
    virtual QImage GetHeaderGlyph(int column) const { return QImage(); }
    // State bits of a header's drop-down button; 0: the control shows none
    // (the data-aware grid shows them for its filter).
    virtual int GetHeaderButtonState(int column) const { return 0; }
    // A press on a shown header drop-down button, and a click on the status
    // panel's button; nothing in the base.
    virtual void DoHeaderDropDown(int column) {}
    virtual void DoStatusButtonClick() {}
    // Whether a point lies on the header of a column; part becomes 1 for the
    // header and 2 for its drop-down button (the rightmost 15 pixels).
    virtual bool IsOnHeaderButton(QPoint point, int &part, int column);
    virtual bool IsHotTrack(QPoint point, TuxTreeListNode *node, int column) const { return IsHotTrack(); }
    virtual bool CanClickActivateEditor(QPoint point, int column, bool defaultValue) const
    {
        return CanClickActivateEditor();
    }
    bool IsHeaderDropLocked() const { return false; }
    bool IsBandDropLocked() const { return false; }
    // A dragged column would change between bands of which one keeps its own columns.
    bool IsOwnColumnsBandChange(int column, int targetBand, int targetColumn) const;

    // ==== the layout store: registry and ini file ====
    void LoadFromIniFile(const QString &fileName);
    void SaveToIniFile(const QString &fileName);
    void LoadFromRegistry(const QString &key);
    void SaveToRegistry(const QString &key);
    // The section of the layout in an ini file: IniSectionName, else form name + "_" + control name.
    QString LayoutIniSection(bool forSaving) const;
    // Name of the control and of the window it lies on, as the layout sections use them.
    virtual QString LayoutControlName() const { return objectName(); }
    virtual QString LayoutFormName() const;
    // The layout itself (bands, columns and their places); nothing in the base.
    virtual void LoadLayout(TuxRegIniWrapper &store, const QString &path) {}
    virtual void SaveLayout(TuxRegIniWrapper &store, const QString &path) {}
    // The form name remembered when the control last got a parent (saving
    // works while the form is being destroyed); none in the base.
    virtual QString LayoutRememberedFormName() const { return QString(); }

    // ==== cell painting, custom drawing and footers ====
    // Kinds of cells for the cell drawers.
    enum TuxCellKind { ckNodeCell = 0, ckFooterCell = 1, ckNewItemRowCell = 2, ckGroupRow = 3 };
    // A node cell or a new-item-row cell: custom drawing first, then the column's editor class.
    virtual void DrawCell(TCanvas &canvas, const TRect &rect, const TBrush &brush, TColor bkColor, TColor textColor,
                          bool lastInRow, bool firstInRow, int kind, bool multiLine, bool focused, bool selected,
                          int column, TuxTreeListNode *node);
    // A plain text cell: footer and row-footer cells, group rows.
    virtual void DrawTextCell(TCanvas &canvas, const TRect &rect, bool lastInRow, bool firstInRow, int kind,
                              TAlignment alignment, const TBrush &brush, TColor bkColor, TColor textColor,
                              bool focused, bool selected, int footerIndex, int column, TuxTreeListNode *node);
    // The preview text under a row, in PreviewFont.
    virtual void DrawPreview(TCanvas &canvas, const TRect &rect, bool selected, TColor bkColor, TColor textColor,
                             TuxTreeListNode *node);
    // Paints a prepared cell through the column's editor class; nothing in the base.
    virtual void DrawCellView(TCanvas &canvas, TuxTreeListCellViewData &cell) {}
    // The cell shows the typed prefix of a running auto search: the focused
    // node's cell in the search column while the search text is not empty.
    bool IsAutoSearchCell(TuxTreeListNode *node, int column) const;
    // Paints the search prefix over a drawn cell text, on AutoSearchColor
    // (clNone: the cell's background inverted) in AutoSearchTextColor (clNone:
    // the text colour inverted), and the focus frame inside the cell.
    void DrawAutoSearchPrefix(TCanvas &canvas, const TRect &rect, const QString &text, TAlignment alignment,
                              TColor bkColor, TColor textColor, bool firstInRow, bool lastInRow, bool multiLine);
    virtual void BeginDrawNode(TuxTreeListNode *node) {}
    virtual void EndDrawNode(TuxTreeListNode *node) {}
    // Background and text colour of a cell (column -1: the row).
    void GetCellColors(TuxTreeListNode *node, bool highlighted, int column, bool groupRow, TColor &bkColor,
                       TColor &textColor);
    // The control or its editor holds the keyboard focus.
    bool IsPaintFocused() const;
    // Frame of a footer cell; the rectangle shrinks by the frame.
    void DrawCellFrame(TCanvas &canvas, TRect &rect);
    virtual bool IsExistRowFooterCell(TuxTreeListNode *node, int column, int footerIndex) const { return false; }

    virtual bool IsCustomDrawBand() const { return false; }
    virtual bool IsCustomDrawCell(TuxTreeListNode *node, int column) const { return false; }
    virtual bool IsCustomDrawFooter(int footerIndex) const { return false; }
    virtual bool IsCustomDrawColumnHeader(int column) const { return false; }
    virtual bool IsCustomDrawPreview() const { return false; }
    virtual bool HasLevelColor() const { return false; }
    virtual void DoCustomDrawBand(int visibleBand, TCanvas &canvas, const TRect &rect, QString &text, TColor &color,
                                  TFont &font, TAlignment &alignment, bool &done) {}
    virtual void DoCustomDrawCell(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, int column,
                                  bool selected, bool focused, bool newItemRow, bool firstCell, bool lastCell,
                                  TBrush &brush, QString &text, TColor &color, TFont &font, TAlignment &alignment,
                                  bool &done) {}
    virtual void DoCustomDrawFooter(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, int column,
                                    int footerIndex, QString &text, TColor &color, TFont &font,
                                    TAlignment &alignment, bool &done) {}
    virtual void DoCustomDrawColumnHeader(int column, TCanvas &canvas, const TRect &rect, QString &text,
                                          TColor &color, TFont &font, TAlignment &alignment,
                                          TuxTreeListColumnSort &sorted, bool &done) {}
    virtual void DoCustomDrawPreview(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, bool selected,
                                     QString &text, TColor &color, TColor &textColor, TFont &font, bool &done) {}
    virtual void DoGetLevelColor(int level, TColor &color) {}

    // ==== the in-place editor ====
    TNotifyEvent OnEditChange;              // Sender: the editor
    TuxEditValidateEvent OnEditValidate;    // Sender: the editor
    // Opens the editor on the focused cell; answers whether editing runs.
    bool ShowEditor();
    // Validates (may raise EuxEditInvalidInput and leave the editor open), then
    // hides the editor and stores a modified value.
    virtual void EndEditing();
    void EndEditingAndFocus();
    virtual void HideEditor(bool giveFocus = false);
    // Hides the editor without validating or storing its value (its node or
    // column is going away).
    void DropEditor();
    void UpdateEditor(bool activate);
    void RefreshEditor();
    virtual bool IsEditorActive() const;
    // The editor of the running or last edit (none before the first).
    TuxInplaceEdit *InplaceEditor() const { return m_inplaceEditor; }
    virtual TuxInplaceEdit *CreateInplaceEditor(int visibleColumn);
    virtual TuxInplaceEdit *GetInplaceEditor(int visibleColumn);
    virtual void PrepareEditor(TuxInplaceEdit *editor);
    virtual void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value);
    virtual void StoreEditValue(TuxTreeListNode *node, int visibleColumn, TuxInplaceEdit *editor, Variant &value);
    TRect GetEditorRect(TuxTreeListNode *node, int visibleColumn);
    QString GetEditorText();
    void SetEditorText(const QString &text);
    virtual void DoEditChange(TObject *editor);
    virtual void DoEditValidate(TObject *editor, QString &errorText, bool &accept);

    // Answers to the editors.
    bool CanEditModify() override { return true; }
    bool IsEditValidChar(QChar) override { return true; }
    std::unique_ptr<TuxEditStyle> CreateEditStyle(TuxInplaceEdit *edit) override;
    // The focused column's colour, then OnGetEditColor may change it.
    TColor GetEditColor() override;
    std::function<void(TCustomuxTreeList &, TColor &)> OnGetEditColor;
    bool IsFocusRectHidden() override { return GetOptions().contains(aoHideFocusRect); }
    bool IgnoreEditorKeys() override;
    bool IsImmediateEditor() override { return GetOptions().contains(aoImmediateEditor); }
    bool IsButtonAlwaysShown() override { return GetOptionsEx().contains(aoShowButtonAlways); }
    bool IsTabNavigation() override;
    void MoveEditorFocus(bool backward) override;
    void EditorFocusChanged() override;
    TuxPopupBorder GetDefaultPopupBorder() override { return m_lookAndFeel == lfStandard ? pbFrame3D : pbSingle; }

    // ---- text lines ----
    QString GetHeaderLineText();
    QString GetNodeLineText(TuxTreeListNode *node);

    // ---- focus, cursor, status hint and parent fonts (tlfocus.cpp) ----
    // The cursor for a hit in the current state: the split cursors over
    // sizing edges and while sizing, else the control's Cursor.
    TCursor GetSizingCursor(const TuxTreeListHitInfo &hit) const;
    // The delayed hint of the status panel's button: false arms the delay
    // (1000 ms), true shows it for 5000 ms.
    void ShowStatusHint(bool show);
    void HideStatusHint();
    bool IsStatusHintShown() const;
    TRect GetStatusButtonRect();
    // With ParentFont set, a font of the parent is taken as the control's
    // font, the band and header fonts and (in blue) the preview font.
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool value);
    void ParentFontChanged(const TFont &font);
    // A band, header or preview font was set: ParentFont goes off.
    void SubFontChanged();
    unsigned GetDlgCode() override;

protected:
    void Resize() override;
    void Paint() override;
    void DoExit() override;
    void DoEnter() override;
    void MouseEnter() override;
    void MouseLeave() override;
public:
    // The steps of Paint, in the order it calls them; each draws one area of
    // the layout record and nothing when the area is empty.
    void PaintGroupPanel(TCanvas &canvas, const TuxTreeListDrawInfo &info);
    void PaintBands(TCanvas &canvas, const TuxTreeListDrawInfo &info);
    void PaintHeaders(TCanvas &canvas, const TuxTreeListDrawInfo &info);
    void PaintNewItemRow(TCanvas &canvas, const TuxTreeListDrawInfo &info);
    void PaintIndicator(TCanvas &canvas, const TuxTreeListDrawInfo &info);
    void PaintStatusPanel(TCanvas &canvas, const TuxTreeListDrawInfo &info);
    void PaintRows(TCanvas &canvas, const TuxTreeListDrawInfo &info);
    // Parts of a row: the tree part (level cells, tree lines, expand button),
    // the cells, a group row, the preview and the focus mark around the row.
    void PaintTreePart(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row, int top, int bottom);
    void PaintRowCells(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row, int top, int bottom);
    void PaintGroupRow(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row, int top, int bottom);
    void PaintPreview(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row, int top, int bottom);
    void PaintRowFocus(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row, int top, int bottom);
    // The state image and the image of a node, from the left of the area (the
    // selected index for a selected row); answers where the text starts.
    int PaintNodeImages(TCanvas &canvas, TuxTreeListNode *node, const TRect &area, bool selected);
    // The group panel's content; nothing in the base (the grid draws its grouping buttons).
    virtual void DrawGroupPanel(TCanvas &canvas, const TRect &rect, TColor shadowColor, TColor headerColor) {}
    // Shadow of empty areas: clBtnShadow, $A0A0A0 in the ultra-flat look.
    TColor GetShadowColor() const;
    // A corner or panel face in the control's look.
    void DrawPanelButton(TCanvas &canvas, const TRect &rect, TColor color, bool pressed);
    // Where the row separator of a row starts, from the rows' left edge.
    int GetTreeLineStart(const TuxTreeListDrawInfo &info, TuxTreeListNode *node);
    // Paints the footer and the row footers of one row.
    void PaintFooter(TCanvas &canvas, const TuxTreeListDrawInfo &info);

protected:
    void PaintRowFooters(TCanvas &canvas, const TuxTreeListDrawInfo &info, const TuxTreeListDrawRow &row, int rowTop);
    // One cell of the footer or of a row footer (footerIndex -1: the footer).
    void PaintFooterCell(TCanvas &canvas, TRect cell, const TuxTreeListDrawHeader &h, const TBrush &brush, TColor color,
                         TColor textColor, int footerIndex, TuxTreeListNode *node);
    void DrawFocusMark(TCanvas &canvas, const TRect &rect);
    void setPaintColor(TColor &field, TColor value)
    {
        if (field == value)
            return;
        field = value;
        update();
    }
    // Editors made so far (children of the control, one per editor kind).
    std::vector<TuxInplaceEdit *> m_editors;
    void FontChanged() override;
    void NCPaint(TCanvas &canvas) override;
    void WMHScroll(int code, int pos) override;
    void WMVScroll(int code, int pos) override;
    void PrepareForDestroy();
    void setLayoutFlag(bool &flag, bool value);
    void markLoaded() { m_loading = false; }

    bool m_destroying = false;
    bool m_loading = false;

private:
    friend class TuxTreeListNode;
    // The control's internal state (tlimpl.h).
    struct Impl;
    std::unique_ptr<Impl> d;
    // The heights and digit width of the fonts, measured when one changed.
    void measureFonts();
    void rootLeft(TuxTreeListNode *node);
    // ClearNodes of a large tree: every node hears that it goes at once
    // (NodeDeleted), their memory is freed while the application is idle
    // (tlcleared.cpp).
    bool mayReleaseLater(const TuxTreeListNodeList &roots) const;
    void takeOffCleared(TuxTreeListNodeList &roots);
    void queueClearedRelease();
    // Frees for at most budgetMs (all when negative) and at most atMost nodes
    // (any number when negative).
    void releaseCleared(qint64 budgetMs, int atMost = -1);
    // A few of them go for each node added: a load right after a clearing
    // does not hold both trees at once.
    void releaseClearedForAdded();
    void scrollSpanIntoView(int left, int right);
    void walkCount(const TuxTreeListNode *node, int &count) const;
    void fillFlatLists();
    void resetRowHeightsOf(TuxTreeListNode *node);
    void sortLevel(TuxTreeListNodeList *list, int depth, int level, int column, bool descending);
    void hitTreePart(const TuxTreeListDrawInfo &info, int rowTop, int rowHeight, TuxTreeListNode *node,
                     int x, int y, TuxTreeListHitInfo &hit);
    int findHeaderColumnAt(const TuxTreeListDrawInfo &info, int x, int y, int rowTop, int row) const;
    // Hit testing by zone; each answers true when the point lies in its zone.
    bool hitGroupPanel(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit);
    bool hitBandPanel(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit);
    bool hitHeaderPanel(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit);
    bool hitNewItemRow(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit);
    bool hitIndicator(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit);
    bool hitStatusPanel(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit);
    bool hitFooter(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit);
    bool hitRows(const TuxTreeListDrawInfo &info, int x, int y, TuxTreeListHitInfo &hit);
    bool isBandEdgeSizable(int visibleBand) const;
    bool isColumnEdgeSizable(int column) const;
    int lastColumnOfBand(int visibleBand) const;
    // The cached layout record with fresh rows; valid until the next call.
    const TuxTreeListDrawInfo &drawInfo();
    void calcBandsAndHeaders(TuxTreeListDrawInfo &info);
    void calcRows(TuxTreeListDrawInfo &info);

    TuxTreeListNodeList m_roots;
    int m_updateLock = 0;
    TuxTreeListNode *m_focusedNode = nullptr;
    TuxTreeListNode *m_selectionStartNode = nullptr;
    TuxTreeListNode *m_topVisibleNode = nullptr;
    TuxTreeListNode *m_dragNode = nullptr;
    TuxTreeListNode *m_selectionAnchor = nullptr;
    TuxTreeListNode *m_hotTrackNode = nullptr;
    TuxTreeListNode *m_editNode = nullptr;
    int m_editColumn = -1;
    TuxTreeListState m_state = tsNormal;
    bool m_clearingAll = false;
    bool m_newItemRowActive = false;

    TuxTreeListOptions m_options = TuxTreeListOptions::fromValue(kDefaultTreeListOptions);
    TuxTreeListOptionsEx m_optionsEx = TuxTreeListOptionsEx::fromValue(kDefaultTreeListOptionsEx);
    int m_defaultRowHeight = 18;
    bool m_defaultRowHeightAssigned = false;
    int m_customizingRowCount = 11;
    int m_fixedBandLineWidth = 2;
    int m_rowSeparatorLineWidth = 1;
    int m_indentDesc = 20;
    int m_maxRowLineCount = -1;
    int m_previewLines = 2;
    bool m_showBands = false, m_showHeader = true, m_showFooter = false, m_showGrid = false;
    bool m_showPreviewGrid = true, m_showRowFooter = false, m_showIndicator = false;
    bool m_showRoot = true, m_showButtons = true, m_showLines = true, m_showNewItemRow = false;
    bool m_hideFocusRect = true, m_hideSelection = true;
    TuxTreeListPaintStyle m_paintStyle = TuxTreeListPaintStyle::psStandard;
    TuxLookAndFeel m_lookAndFeel = lfStandard;
    TuxScrollStyle m_scrollBars = ssBoth;
    TuxBorderStyle m_borderStyle = bsSingle;
    TuxTreeLineStyle m_treeLineStyle = tlDot;
    TFont m_bandFont, m_headerFont, m_previewFont;
    TColor m_bandColor = clBtnFace, m_headerColor = clBtnFace, m_groupNodeColor = clBtnFace;
    TColor m_groupNodeTextColor = clNone, m_highlightColor = clHighlight, m_highlightTextColor = clHighlightText;
    TColor m_hideSelectionColor = clBtnFace, m_hideSelectionTextColor = clBtnText;
    TColor m_rowFooterColor = cl3DLight, m_rowFooterTextColor = clWindowText, m_fixedBandLineColor = clWindowFrame;
    TColor m_gridLineColor = clNone, m_treeLineColor = clGrayText;

    // The editor and its binding (edited node and visible column).
    TuxInplaceEdit *m_inplaceEditor = nullptr;
    void bindEditor();
    void postEditValue();

    // Metrics.
    int m_textHeight = 11, m_bandLineHeight = 11, m_bandPanelHeight = 0;
    int m_headerLineHeight = 18, m_headerPanelHeight = 18;
    int m_footerLineHeight = 18, m_footerHeight = 0, m_rowFooterHeight = 18, m_statusPanelHeight = 0;
    int m_indicatorWidth = 0, m_rowLineHeight = 18, m_minRowLineHeight = 18, m_newItemRowHeight = 0;
    int m_previewLineHeight = 11;
    int m_leftCoord = 0;
    int m_visibleRowCount = 1, m_fullVisibleRowCount = 1;

    // Scroll bars and drag feedback.
    ScrollBarInfo scrollBarInfo(int bar) const;
    void writeScrollBar(int bar, int min, int max, int page, int pos);
    void applyScrollBarStyle();
    void applyWindowFrame();
    void drawDragFeedback(TCanvas &canvas);
    // Header and band dragging (tldragdrop.cpp) and the customize box.
    void trackDrag(TPoint pt, bool band);
    bool updateDropPlace(TPoint pt, bool band);
    void finishDragFeedback();
    bool holdsAllVisibleColumns(int band) const;
    void customizeBoxShowsPage(bool bands);
    // Refills the customize box's lists (after a drop or a relayout).
    void refreshCustomizeBox();
    void destroyCustomizeBox();
    // Node dragging and full scrolling.
    void nodeDragScrollTick();
    void stopNodeDragFeedback();
    void fullScrollTick();
    void updateMouseCursor(const TuxTreeListHitInfo &hit);
    void statusHintTrack(const TuxTreeListHitInfo &hit);
    bool m_parentFont = true;
    bool m_fontGuard = false;
    void fullScrollMove(TPoint pt);
    // Mouse messages while full scrolling (kind 0 press, 1 move, 2 release);
    // answers whether the mode took them.
    bool fullScrollMouse(int kind, TMouseButton button, TPoint pt);
    // Display widths of a band row without the indent area.
    std::vector<int> rowWidthsWithoutIndent(int visibleBand, int row) const;
    int columnLeft(int column);
    void updateFeedbackLayer();
    void setImageList(TImageList *&member, TChangeLink &link, TImageList *list);
    // The height of a row's preview strip (0 without one).
    int rowPreviewHeight(const TuxTreeListDrawRow &row) const;
    int m_dragFeedbackHidden = 0;
    bool m_sizingLineShown = false;
    TRect m_sizingLineRect;
    bool m_dragArrowsShown = false;
    TRect m_dragArrowsRect;
    QImage m_dragImage;
};

// Holds the selection's change notice back from construction to the end of
// the scope (BeginSelectionUpdate ... EndSelectionUpdate).
class TSelectionUpdateScope
{
public:
    explicit TSelectionUpdateScope(TCustomuxTreeList &tree) : m_tree(tree) { m_tree.BeginSelectionUpdate(); }
    ~TSelectionUpdateScope() { m_tree.EndSelectionUpdate(); }
    TSelectionUpdateScope(const TSelectionUpdateScope &) = delete;
    TSelectionUpdateScope &operator=(const TSelectionUpdateScope &) = delete;

private:
    TCustomuxTreeList &m_tree;
};
