#pragma once
// TuxDockControl: a dock site along one edge of the form. It keeps its docked
// toolbars in rows, lays them out along each row (sharing the length when they
// do not fit, hiding the links of those that must shrink) and sizes itself to
// the thickness of its rows.
#include "bars/bartypes.h"
#include "platform/widgets/control.h"
#include <memory>
#include <vector>

class TuxBarControl;
class TuxBarManager;
class TuxDockRow;

class TuxDockCol
{
public:
    TuxBarControl *BarControl = nullptr;
    TuxDockRow *Row = nullptr;
    TPoint Pos;
};

class TuxDockRow
{
public:
    std::vector<std::unique_ptr<TuxDockCol>> Cols;
    int ColCount() const { return int(Cols.size()); }
};

class TuxDockControl : public TCustomControl
{
public:
    TuxDockControl(QWidget *form, TuxBarDockingStyle style, TuxBarManager *manager);
    ~TuxDockControl() override;

    TuxBarDockingStyle DockingStyle() const { return m_style; }
    bool Vertical() const { return IsVerticalStyle(m_style); }
    int RowCount() const { return int(m_rows.size()); }
    TuxDockRow *Row(int i) const { return i >= 0 && i < RowCount() ? m_rows[i].get() : nullptr; }

    // Client coordinates of the site.
    void InsertBar(TuxBarControl *bar, const TPoint &clientPoint, bool apply);
    void RemoveBar(TuxBarControl *bar, bool apply);
    void MoveBar(TuxBarControl *bar, const TPoint &clientPoint);
    // Where a bar dropped at the point goes: into row, or into a new row
    // inserted at row. Each row's band across the rows, and a band of the
    // docking zone's width before the first and after the last row, is split
    // by a 5-pixel insertion line: on the line the bar gets a new row between
    // the band's row and the next one, before the line it joins the band's
    // row, after it the next row.
    void RowAtPoint(const TPoint &clientPoint, int &row, bool &newRow) const;
    // A point (in client coordinates) across the rows that RowAtPoint answers
    // with row and newRow; only the coordinate across the rows is changed.
    void GetInsertLinePoint(int row, bool newRow, TPoint &clientPoint) const;
    // The insertion-line point of a docked bar as if it were taken out of its
    // row: where a drag holds the bar so that it stays where it is.
    TPoint DragPointOf(TuxBarControl *bar, const TPoint &clientPoint);
    int ColAtPoint(int row, const TPoint &clientPoint) const;
    TuxDockCol *FindCol(const TuxBarControl *bar, int *rowIndex = nullptr, int *colIndex = nullptr) const;

    TRect GetRowRect(int index) const;
    int GetRowThickness(int index) const;
    int GetRowsSize() const;
    int GetSiteSize() const;

    void UpdateDock();
    void AlignBars();
    // The thickness the site needs (its width for vertical sites, else height).
    int Thickness() const { return m_thickness; }
    // Empty rows left by a restored layout are dropped.
    void RemoveEmptyRows();

protected:
    void Paint() override;
    // A right click on the empty site lists the bars (not while customizing).
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void alignRow(TuxDockRow *row, int rowPos);
    // The drop zones count their bands outward from the side where the rows
    // start: from the form's edge for left and top sites, from the inner side
    // for right and bottom sites, whose row 0 touches the form's edge.
    bool farSide() const { return m_style == dsRight || m_style == dsBottom; }
    int bandRow(int band) const { return farSide() ? RowCount() - 1 - band : band; }
    // Part 0, 1 (the insertion line) or 2 of band -1 .. RowCount() as
    // [start, end) across the rows; false when the part is empty.
    bool zonePart(int band, int part, int &start, int &end) const;
    void bandExtent(int band, int &start, int &end) const;

    TuxBarManager *m_manager;
    TuxBarDockingStyle m_style;
    std::vector<std::unique_ptr<TuxDockRow>> m_rows;
    int m_thickness = 0;
};
