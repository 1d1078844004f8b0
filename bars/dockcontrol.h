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
    void RowAtPoint(const TPoint &clientPoint, int &row, bool &newRow) const;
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

    TuxBarManager *m_manager;
    TuxBarDockingStyle m_style;
    std::vector<std::unique_ptr<TuxDockRow>> m_rows;
    int m_thickness = 0;
};
