#pragma once
// TCustomuxTreeListControl: the tree list that owns real bands and columns,
// keeps one text per column in its text nodes, and holds the sorted columns.
// It answers the layout queries of TCustomuxTreeList from cached lists.
#include "treelist/tree/tlband.h"
#include "treelist/tree/tlcolumn.h"
#include "treelist/tree/treelist.h"

#include <memory>
#include <vector>

struct TFormObject;
struct TFormValue;

class TCustomuxTreeListControl : public TCustomuxTreeList
{
public:
    explicit TCustomuxTreeListControl(QWidget *parent = nullptr);
    ~TCustomuxTreeListControl() override;

    // ---- events ----
    std::function<void(TCustomuxTreeListControl &, TuxTreeListNode *, int &)> OnGetImageIndex;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListNode *, int &)> OnGetSelectedIndex;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListNode *, int &)> OnGetStateIndex;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListColumn *)> OnColumnClick;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListColumn *, bool &)> OnColumnSorting;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListColumn *, TuxTreeListColumnSort &)> OnColumnSorted;

    // ---- bands and columns ----
    TuxTreeListBands &Bands() { return *m_bands; }
    const TuxTreeListBands &Bands() const { return *m_bands; }
    void SetBands(const TuxTreeListBands &bands) { m_bands->Assign(bands); }
    TuxTreeListColumn *GetColumn(int index) const;   // throws EListError out of range
    int GetColumnCount() const override { return int(m_columns.size()); }
    TuxTreeListColumn *ColumnByName(const QString &name) const;
    TuxTreeListColumn *GetVisibleColumnItem(int n) const;
    int IndexOfColumn(const TuxTreeListColumn *column) const;
    void AddColumn(TuxTreeListColumn *column);       // takes ownership
    void RemoveColumn(TuxTreeListColumn *column);    // gives ownership back
    TuxTreeListColumn *CreateColumn();
    template <typename C> C *CreateColumnOf() { return static_cast<C *>(adoptNewColumn(new C())); }
    void DestroyColumns();
    void RestoreColumnsDefaultWidths();
    TuxTreeListColumn *GetColumnAtPoint(int x, int y);
    bool IsTreeColumn(const TuxTreeListColumn *column) const;
    QString ControlName;

    // ---- notifications from bands and columns ----
    void ColumnChanged(TuxTreeListColumn *column);
    void BandsChanged();
    void HeaderRowsChanged() { LayoutChanged(); }
    void NormalizeColumnRows();
    std::vector<int> GetBandsUsedRowCounts() const;

    // ---- row-count properties ----
    int BandMaxRowCount() const { return m_bandMaxRowCount; }
    void SetBandMaxRowCount(int value);
    int BandRowCount() const { return m_bandRowCount; }
    void SetBandRowCount(int value) override;
    int HeaderPanelMaxRowCount() const { return m_headerPanelMaxRowCount; }
    void SetHeaderPanelMaxRowCount(int value);
    int HeaderPanelRowCount() const { return m_headerPanelRowCount; }
    void SetHeaderPanelRowCount(int value) override;
    int HeaderMinRowCount() const { return m_headerMinRowCount; }
    void SetHeaderMinRowCount(int value);
    bool DefaultLayout() const { return m_defaultLayout; }
    void SetDefaultLayout(bool value);
    void RestoreDefaultLayout();
    void ClearAutoHeaderPanelHeight();
    void CalcAutoHeaderPanelRowCount() override;
    // ---- band and header operations, width fitting (tlbandops.cpp) ----
    bool CanBandDragging(int visibleBand) override;
    bool CanHeaderDragging(int column) override;
    void MoveBand(int fromVisible, int toVisible) override;
    bool IsBandCustomizingDisabled(int band) const override;
    void HideBand(int band) override;
    bool CanShowBand(int band) const override;
    void ShowBand(int visiblePosition, int band) override;
    void MoveColumn(int column, int visibleBand, int row, int position) override;
    bool IsColumnCustomizingDisabled(int column) const override;
    void HideColumn(int column) override;
    bool IsColumnInCustomizeBox(int column) const override;
    bool IsColumnShown(int column) const override;
    void ShowColumn(int visibleBand, int row, int position, int column) override;
    void DoBandClick(int visibleBand) override;
    void DoBandButtonClick() override;
    void DoHeaderButtonClick() override;
    void DoChangedColumnsWidth() override;
    void DoBandEdgeDblClick(int visibleBand) override;
    void DoColumnEdgeDblClick(int column) override;
    // Widths that fit the texts of every node and the caption (column nullptr: all columns).
    virtual void FitColumnWidths(TuxTreeListColumn *column);
    std::function<void(TCustomuxTreeListControl &, TuxTreeListBand *, bool &)> OnCanBandDragging;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListBand *, int)> OnShowBand;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListBand *)> OnHideBand;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListBand *)> OnBandClick;
    TNotifyEvent OnBandButtonClick;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListColumn *, bool &)> OnCanHeaderDragging;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListColumn *, int, int, int)> OnShowHeader;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListColumn *)> OnHideHeader;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListColumn *)> OnHeaderMoved;
    TNotifyEvent OnHeaderButtonClick;
    // Dragging bands and headers: the drag-over question (accept) and the end
    // of a drag, which may change the drop place or refuse it (dtNoPlace).
    bool DragOverBand(int band, int newIndex) override;
    bool DoDragOverHeader(int column, const TuxHeaderPosInfo &info) override;
    void DoDragEndBand(int band, int &newIndex) override;
    void DoDragEndHeader(int column, TuxHeaderPosInfo &info) override;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListBand *, int, bool &)> OnDragOverBand;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListColumn *, const TuxHeaderPosInfo &, bool &)> OnDragOverHeader;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListBand *, int &)> OnDragEndBand;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListColumn *, TuxHeaderPosInfo &)> OnDragEndHeader;
    TNotifyEvent OnChangedColumnsWidth;
    // The drag of a band (absolute index) or a header starts: inherited, then the event.
    void StartBandDrag(int band, bool fromCustomizeBox = false) override;
    void StartHeaderDrag(int column, bool fromCustomizeBox = false) override;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListBand *)> OnStartBandDragging;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListColumn *)> OnStartHeaderDragging;
    // After a header drag with exactly one visible band: the column's ColIndex
    // before and the one it is dropped at; then OnEndDragColumn may change
    // the position (client coordinates of the drop).
    std::function<void(TCustomuxTreeListControl &, int FromIndex, int ToIndex)> OnColumnMoved;
    std::function<void(TCustomuxTreeListControl &, int X, int Y, TuxTreeListColumn *, int &NewPosition)>
        OnEndDragColumn;
    // The text a dragged node shows: inherited, then the event.
    QString GetNodeDragText(TuxTreeListNode *node, int column) override;
    std::function<void(TCustomuxTreeListControl &, TuxTreeListNode *, TuxTreeListColumn *, QString &AText)>
        OnGetNodeDragText;
    // The text lines of a cell: the event first (Done: its answer counts),
    // else the column's editor class measures the text as it would paint it.
    using TCustomuxTreeList::CalcRowLineHeight;
    bool CalcRowLineHeight(TuxTreeListNode *node, int column, const QString &text, int width, int textHeight,
                           int maxLineCount, bool inflate, bool grid, int &lineCount, int &lineHeight) override;
    using TuxTLCalcRowLineHeight = std::function<void(
        TCustomuxTreeListControl &Sender, TuxTreeListNode *Node, TuxTreeListColumn *Column, const QString &Text,
        int BoundsWidth, int TextHeight, int MaxLineCount, bool InflateFlag, bool GridFlag, int &LineCount,
        int &LineHeight, bool &Done)>;
    TuxTLCalcRowLineHeight OnCalcRowLineHeight;

    // ---- the layout store (tlstorelayout.cpp) ----
    void LoadLayout(TuxRegIniWrapper &store, const QString &path) override;
    void SaveLayout(TuxRegIniWrapper &store, const QString &path) override;
    virtual void BeginLoadLayout();
    virtual void EndLoadLayout();
    virtual void LoadControlLayout(TuxRegIniWrapper &store, const QString &path);
    virtual void SaveControlLayout(TuxRegIniWrapper &store, const QString &path);
    virtual void LoadColumnLayout(TuxRegIniWrapper &store, const QString &key, TuxTreeListColumn *column);
    virtual void SaveColumnLayout(TuxRegIniWrapper &store, const QString &key, TuxTreeListColumn *column);
    // Load after loading and save in the destructor, once each, by aoStoreToRegistry and aoStoreToIniFile.
    void LoadStoredLayout() override;
    void SaveStoredLayout() override;
    void BeginLayoutLoading() { ++m_layoutLoading; }
    void EndLayoutLoading() { if (m_layoutLoading > 0) --m_layoutLoading; }

    // ---- layout queries ----
    int GetBandCount() const override { return m_bands->Count(); }
    TAlignment GetBandAlignment(int band) const override;
    QString GetBandCaption(int band) const override;
    int GetBandWidth(int band) const override;
    int GetVisibleBandCount() const override;
    TAlignment GetVisibleBandAlignment(int band) const override;
    QString GetVisibleBandCaption(int band) const override;
    int GetVisibleBandMinWidth(int band) const override;
    int GetVisibleBandWidth(int band) const override;
    int VisibleToAbsoluteBandIndex(int index) const override;
    int AbsoluteToVisibleBandIndex(int index) const override;
    int GetFixedLeftBandIndex() const override;
    int GetFixedRightBandIndex() const override;
    bool IsBandOnlyOwnColumns(int visibleBand) const override;
    bool CanSizeBand(int visibleBand) const override;
    void SetVisibleBandWidth(int visibleBand, int width) override;
    void ScaleHiddenBandWidths(int numerator, int denominator) override;
    int GetColumnAt(int visibleBand, int row, int position) const override;
    int GetRowColumnCount(int visibleBand, int row) const override;
    int GetBandRowCount(int visibleBand) const override;
    int GetColumnBandIndex(int column) const override;
    int GetColumnRowIndex(int column) const override;
    int GetColumnColIndex(int column) const override;
    int GetColumnDisplayWidth(int column) const override;
    int GetColumnWidth(int column) const override;
    int GetColumnMinWidth(int column) const override;
    bool CanSizeColumn(int column) const override;
    void SetColumnWidth(int column, int width) override;
    void ScaleHiddenColumnWidths(int visibleBand, int numerator, int denominator) override;
    QString GetHeaderCaption(int column) const override;
    QString GetColumnCaption(int column) const override;
    TAlignment GetHeaderAlignment(int column) const override;
    int GetHeaderMaxLineCount(int column) const override;
    bool HasColumnFont(int column) const override;
    QFont GetColumnFont(int column) const override;
    bool IsColumnTabStop(int column) const override;
    TAlignment GetColumnAlignment(TuxTreeListNode *node, int column) const override;
    QString GetCellText(TuxTreeListNode *node, int column) override;
    bool IsColumnMultiLine(int column) const override;
    int GetColumnLineHeight(int column) const override;
    bool IsBandHeaderWidth() const override;
    int GetBandMaxRowCount() const override { return m_bandMaxRowCount; }
    int GetBandPanelRowCount() const override { return m_bandRowCount; }
    int GetHeaderPanelMaxRowCount() const override { return m_headerPanelMaxRowCount; }
    int GetHeaderPanelRowCount() const override { return m_headerPanelRowCount; }
    int GetHeaderMinRowCount() const override;

    // ---- layout caches ----
    void ColumnsChanged() override;
    void CalcColumnWidths() override;
    void ResetColumnWidths() override;
    void ResetCaches() override;
    void ResetRowHeights() override;
    void AfterNodesChanged() override;
    void BuildFlatLists() override;

    // ---- node values ----
    TuxTreeListNode *CreateNode() override;
    int GetNodeImageIndex(TuxTreeListNode *node) override;
    int GetNodeSelectedIndex(TuxTreeListNode *node) override;
    int GetNodeStateIndex(TuxTreeListNode *node) override;
    void SetNodeImageIndex(TuxTreeListNode *node, int value) override;
    void SetNodeSelectedIndex(TuxTreeListNode *node, int value) override;
    void SetNodeStateIndex(TuxTreeListNode *node, int value) override;
    QString GetNodeString(TuxTreeListNode *node, int column) override;
    void SetNodeString(TuxTreeListNode *node, int column, const QString &value) override;
    Variant GetNodeValue(TuxTreeListNode *node, int column) override;
    void SetNodeValue(TuxTreeListNode *node, int column, const Variant &value) override;
    Variant GetSortValue(TuxTreeListNode *node, int column) override;
    void DeleteNodeColumnData(TuxTreeListNode *node, int index) override;
    void MoveNodeColumnData(int oldIndex, int newIndex);
    void DoEditing(TuxTreeListNode *node, bool &allow) override;

    // ---- sorted columns ----
    void BeginSorting() { ++m_sortLock; }
    void EndSorting();
    bool IsSortingLocked() const { return m_sortLock != 0; }
    virtual void SortingChanged() {}
    void ClearSorting() override { m_sortedColumns.clear(); }
    void AddSortedColumn(TuxTreeListColumn *column);
    void RemoveSortedColumn(TuxTreeListColumn *column);
    virtual void BeforeColumnSort(TuxTreeListColumn *column) {}
    virtual void ColumnSortChanged(TuxTreeListColumn *column);
    void RebuildSortedColumns();
    TuxTreeListColumn *GetSortedColumn(int i) const;
    int GetSortedColumnCount() const override { return int(m_sortedColumns.size()); }
    bool IsSortedColumnDown(int i) const override;
    int GetSortedColumnIndex(int i) const override;
    TuxTreeListColumnSort GetColumnSorted(int column) override;
    bool CanColumnSort(TuxTreeListColumn *column);
    void ToggleColumnSort(TuxTreeListColumn *column);
    void DoColumnClick(int column) override;
    // Modifier keys of the header click being handled (set by the mouse code).
    bool HeaderClickCtrl = false;
    bool HeaderClickMultiSort = false;

    // ==== custom drawing, footers and level colours (tlcustomdraw.cpp) ====
    using TuxTLCustomDrawBand = std::function<void(TCustomuxTreeListControl &Sender, TuxTreeListBand *ABand,
                                                   TCanvas &ACanvas, const TRect &ARect, QString &AText,
                                                   TColor &AColor, TFont &AFont, TAlignment &AAlignment, bool &ADone)>;
    using TuxTLCustomDrawFooterNode = std::function<void(TCustomuxTreeListControl &Sender, TCanvas &ACanvas,
                                                         const TRect &ARect, TuxTreeListNode *ANode,
                                                         TuxTreeListColumn *AColumn, int AFooterIndex, QString &AText,
                                                         TColor &AColor, TFont &AFont, TAlignment &AAlignment,
                                                         bool &ADone)>;
    using TuxTLCustomDrawFooter = std::function<void(TCustomuxTreeListControl &Sender, TCanvas &ACanvas,
                                                     const TRect &ARect, TuxTreeListNode *ANode,
                                                     TuxTreeListColumn *AColumn, QString &AText, TColor &AColor,
                                                     TFont &AFont, TAlignment &AAlignment, bool &ADone)>;
    using TuxTLCustomDrawPreview = std::function<void(TCustomuxTreeListControl &Sender, TCanvas &ACanvas,
                                                      const TRect &ARect, TuxTreeListNode *ANode, bool ASelected,
                                                      QString &AText, TColor &AColor, TColor &ATextColor,
                                                      TFont &AFont, bool &ADone)>;
    using TTLCustomDrawEvent = std::function<void(TCustomuxTreeListControl &Sender, TCanvas &ACanvas,
                                                  const TRect &ARect, TuxTreeListNode *ANode,
                                                  TuxTreeListColumn *AColumn, const QString &AText, TFont &AFont,
                                                  TColor &AColor, bool ASelected, bool AFocused, bool &ADone)>;
    using TTLCustomDrawPreviewEvent = std::function<void(TCustomuxTreeListControl &Sender, TCanvas &ACanvas,
                                                         const TRect &ARect, TuxTreeListNode *ANode, bool ASelected,
                                                         const QString &AText, bool &ADone)>;
    TuxTLCustomDrawBand OnCustomDrawBand;
    TuxTLCustomDrawHeader OnCustomDrawColumnHeader;
    TuxTLCustomDrawCell OnCustomDrawCell;
    TuxTLCustomDrawFooterNode OnCustomDrawFooterNode;
    TuxTLCustomDrawFooter OnCustomDrawFooter;
    TuxTLCustomDrawPreview OnCustomDrawPreviewCell;
    TTLCustomDrawEvent OnCustomDraw;
    TTLCustomDrawPreviewEvent OnCustomDrawPreview;
    std::function<void(TCustomuxTreeListControl &, int ALevel, TColor &AColor)> OnGetLevelColor;
    std::function<void(TCustomuxTreeListControl &, int AColumn, bool &AExist)> OnIsExistFooterCell;

    bool IsCustomDrawBand() const override { return bool(OnCustomDrawBand); }
    bool IsCustomDrawCell(TuxTreeListNode *node, int column) const override;
    bool IsCustomDrawFooter(int footerIndex) const override;
    bool IsCustomDrawColumnHeader(int column) const override;
    bool IsCustomDrawPreview() const override { return OnCustomDrawPreviewCell || OnCustomDrawPreview; }
    bool HasLevelColor() const override { return bool(OnGetLevelColor); }
    void DoCustomDrawBand(int visibleBand, TCanvas &canvas, const TRect &rect, QString &text, TColor &color,
                          TFont &font, TAlignment &alignment, bool &done) override;
    void DoCustomDrawCell(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, int column, bool selected,
                          bool focused, bool newItemRow, bool firstCell, bool lastCell, TBrush &brush, QString &text,
                          TColor &color, TFont &font, TAlignment &alignment, bool &done) override;
    void DoCustomDrawFooter(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, int column, int footerIndex,
                            QString &text, TColor &color, TFont &font, TAlignment &alignment, bool &done) override;
    void DoCustomDrawColumnHeader(int column, TCanvas &canvas, const TRect &rect, QString &text, TColor &color,
                                  TFont &font, TAlignment &alignment, TuxTreeListColumnSort &sorted,
                                  bool &done) override;
    void DoCustomDrawPreview(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, bool selected, QString &text,
                             TColor &color, TColor &textColor, TFont &font, bool &done) override;
    void DoGetLevelColor(int level, TColor &color) override;
    bool IsExistFooterCell(int column) const override;
    bool HasHeaderGlyph(int column) const override;
    QImage GetHeaderGlyph(int column) const override;
    using TCustomuxTreeList::IsHotTrack;
    bool IsHotTrack(QPoint point, TuxTreeListNode *node, int column) const override;
    using TCustomuxTreeList::CanClickActivateEditor;
    bool CanClickActivateEditor(QPoint point, int column, bool defaultValue) const override;
    bool IsOnHeaderButton(QPoint point, int &part, int column) override;
    TColor GetColumnColor(int column) const override;
    // Paints a cell through its column's editor class (no editor window).
    void DrawCellView(TCanvas &canvas, TuxTreeListCellViewData &cell) override;
    TRect GetCellViewBounds(const TRect &rect) const { return rect.Inflated(2, 2); }

    // ==== the columns' editors (tlcolumnhost.cpp) ====
    bool CanEditModify() override;
    const TFont &GetEditFont() override;
    void PrepareEditor(TuxInplaceEdit *editor) override;
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, int visibleColumn, TuxInplaceEdit *editor, Variant &value) override;
    TuxInplaceEdit *CreateInplaceEditor(int visibleColumn) override;
    TuxInplaceEdit *GetInplaceEditor(int visibleColumn) override;
    // The column of the focused cell, or none.
    TuxTreeListColumn *FocusedColumnItem() const;

    // ---- streaming of bands and columns, owner form (tlstream.cpp) ----
    // Streaming hands every column to the writer, whatever its owner.
    bool StreamAllColumns = false;
    // Calls proc for each column that a form text written for root holds:
    // the columns owned by root (a column without owner belongs to the
    // control; a null root stands for the control).
    void GetChildren(const std::function<void(TuxTreeListColumn *)> &proc, const QObject *root) const;
    void SetChildOrder(TuxTreeListColumn *column, int order);
    // Replaces the columns with copies (same class, name and values) of the
    // other control's; the copies get the owner of this control's first column.
    virtual void AssignColumns(const TCustomuxTreeListControl &other);
    QString WriteFormText(const QObject *root = nullptr) const;
    // Replaces the bands, the columns and the band and header properties with
    // those of a form text; the new columns get the given owner. Raises
    // EReadError and leaves the control as it was when the text is bad.
    void ReadFormText(const QString &text, QObject *owner = nullptr);
    void Loaded() override;
    // Name of the form the control lies on, remembered when its parent is set.
    const QString &OwnerFormName() const { return m_ownerFormName; }
    QString LayoutRememberedFormName() const override { return m_ownerFormName; }

protected:
    TuxTreeListColumn *adoptNewColumn(TuxTreeListColumn *column);
    // Moves a node's text of a column data index to another (and its children's).
    virtual void moveNodeData(TuxTreeListNode *node, int oldIndex, int newIndex);
    bool event(QEvent *e) override;
    void FontChanged() override;

private:
    friend class TuxTreeListBands;
    friend class TuxTreeListColumn;
    TuxTreeListTextNode *textNode(TuxTreeListNode *node) const;
    bool cachesReady() const { return !m_bandRowsRebuilding && !m_visibleBands.empty(); }

    std::vector<TuxTreeListColumn *> m_columns;
    std::unique_ptr<TuxTreeListBands> m_bands;
    int m_bandMaxRowCount = 5;
    int m_bandRowCount = 1;
    bool m_defaultLayout = true;
    int m_headerMinRowCount = 1;
    int m_headerPanelMaxRowCount = 5;
    int m_headerPanelRowCount = 1;
    int m_sortLock = 0;
    bool m_autoRowsGuard = false;
    std::vector<TuxTreeListColumn *> m_sortedColumns;
    int m_layoutLoading = 0;
    TFont m_editFont;
    QString m_ownerFormName;
    bool m_storedLayoutLoaded = false;
    bool m_storedLayoutSaved = false;
    // Reading a form text: the whole object, then its parts.
    void readForm(const TFormObject &form, QObject *owner);
    void readFormControl(const TFormObject &form);
    void readFormBands(const TFormValue &bands);
    void readFormColumn(const TFormObject &child, QObject *owner);

    // Caches: visible band -> absolute band, absolute band -> visible band,
    // the used header rows of each visible band with their column data
    // indexes, and the display width of every column.
    std::vector<int> m_visibleBands;
    std::vector<int> m_bandVisibleIndexes;
    std::vector<std::vector<std::vector<int>>> m_bandRows;
    bool m_bandRowsRebuilding = false;
    mutable std::vector<int> m_columnWidths;
    mutable bool m_widthsRebuilding = false;
};
