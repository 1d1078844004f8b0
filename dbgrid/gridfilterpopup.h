#pragma once
// The list a filter button drops down under its column header: "(All)",
// "(Custom...)", "(Blanks)" and "(NonBlanks)" when a value is empty, then the
// column's values. Choosing an entry changes the grid's filter. The list never
// takes the focus: the grid hands it the keys while it is shown.
#include "dbgrid/gridfilter.h"
#include "treelist/editors/popuplistbox.h"

class TuxDBTreeListColumn;

class TuxDBGridFilterPopupListBox : public TCustomuxPopupPickListBox
{
public:
    explicit TuxDBGridFilterPopupListBox(TCustomuxDBGrid *grid);

    TuxDBTreeListColumn *Column() const { return m_column; }
    // The column is going away: the list closes and forgets it.
    void ForgetColumn(TuxDBTreeListColumn *column);
    const TuxDBGridFilterValues &Values() const { return m_values; }

    // Fills the list for the column, sizes it, places it below the column's
    // header (inside the screen's work area) and shows it. Nothing when the
    // header is not in view.
    void DropDown(TuxDBTreeListColumn *column);
    // Hides the list; with apply the selected entry becomes the column's filter.
    void Close(bool apply);
    bool IsShown() const { return IsPopupVisible(); }
    // A key the grid received while the list is shown: Enter closes applying,
    // Esc and F4 close without; the rest move the selection.
    void HandleGridKey(Word &key, TShiftState shift);
    void HandleGridChar(QChar &key) { KeyPress(key); }
    // The press being handled closed the list open for this column (a second
    // press on its button closes the list and does not open it again).
    bool ClosedByThisPress(TuxDBTreeListColumn *column) const { return column && m_closedByPress == column; }

protected:
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CloseUp(bool outsideClick) override;

private:
    TCustomuxDBGrid *m_grid;
    TuxDBTreeListColumn *m_column = nullptr;
    TuxDBTreeListColumn *m_closedByPress = nullptr;
    TuxDBGridFilterValues m_values;
};
