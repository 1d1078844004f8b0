#pragma once
// The document grid, a part of the main window: the grid of the documents
// found and its large view, the columns made from the field descriptions,
// the grid styles, the document-type pictures, the column captions, and the
// commands of the header menu and of grouping.
#include <QString>
#include <memory>

class QPoint;
class QWidget;
class TDModul;
class TDocGridFree;
class TFormMain;
class TImageList;
class TuxDBGrid;
class TuxDBTreeListColumn;

class TDocGridPart
{
public:
    explicit TDocGridPart(TFormMain &window);
    ~TDocGridPart();
    TDocGridPart(const TDocGridPart &) = delete;
    TDocGridPart &operator=(const TDocGridPart &) = delete;

    // The grid and the large view (grid style 3) as children of parent.
    QWidget *CreateGrid(QWidget *parent);
    QWidget *CreateLargeView(QWidget *parent);
    TuxDBGrid *DokDBGrid() const { return m_grid; }
    TDocGridFree *DocGridFree() const { return m_docGridFree; }

    void CreateGridColumns();
    void ClearGridColumns();
    void SetGridColumnVisible(const QString &fieldName, bool visible);
    void UpdateGridOptions();
    void ApplyGridStyle();
    // 1 the plain table, 2 the graphic table, 3 the large view.
    int GridStyle() const { return m_gridStyle; }
    void SetGridStyle(int style);
    // The style and the check of its command, without showing it yet.
    void SelectGridStyle(int style);
    void ColumnsBestFit();
    void LoadFieldCaptions();
    // The document-type pictures of the APPLNAME column, one per row of APPL
    // with the type's name as description and value; shown in the graphic table.
    void LoadDocTypeImages();
    TImageList *ImageListAppl() const { return m_imageListAppl.get(); }

    // The header menu's commands on a column.
    void HeaderSortAscending(TuxDBTreeListColumn *column);
    void HeaderSortDescending(TuxDBTreeListColumn *column);
    void HeaderResetSorting();
    void HeaderRemoveColumn(TuxDBTreeListColumn *column);
    void HeaderAlign(TuxDBTreeListColumn *column, int alignment);
    void HeaderBestFit(TuxDBTreeListColumn *column);
    // What the header menu shows for a column: its checks and which entries
    // are enabled or visible.
    struct THeaderMenuState
    {
        bool SortUp = false, SortDown = false, Sortable = false, AnySorted = false, AnyGrouped = false;
        bool CanGroup = false, CanRemove = false;
        int Alignment = 0;   // TAlignment
        QString SortHint;    // why the sort entries are disabled ("" when they are not)
    };
    THeaderMenuState HeaderMenuState(TuxDBTreeListColumn *column) const;
    // The column of the last right click on the header or the group panel.
    TuxDBTreeListColumn *HeaderColumn() const { return m_headerColumn; }
    // Why a click on a header or the header menu does not sort.
    static QString SortingNeedsAllRecordsText();
    // The column becomes the innermost grouping level.
    void HeaderGroupByColumn(TuxDBTreeListColumn *column);
    // Removes the grouping levels, the last one first.
    void EndGrouping();
    bool AnyColumnGrouped() const;
    void ActViewShowGroupPanelExecute();

private:
    void loadChoiceList(const QString &fieldName);
    // A right click on the grid: the header menu on a column, else the grid's menu.
    void headerMouseUp(int x, int y);

    TFormMain &m_window;
    TDModul &m_dm;
    TuxDBGrid *m_grid = nullptr;           // children of the window's widgets
    TDocGridFree *m_docGridFree = nullptr;
    int m_gridStyle = 2;
    TuxDBTreeListColumn *m_headerColumn = nullptr;
    std::unique_ptr<TImageList> m_imageListAppl;   // a picture per document type
};
