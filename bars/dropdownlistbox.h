#pragma once
// TuxBarDropDownListBox: the drop-down list of string combo items. A
// top-level window that never takes the focus (the combo's editor keeps it and
// passes the navigation keys on); rows are drawn and measured by the combo.
#include "bars/barcombo.h"
#include "platform/widgets/control.h"

class TuxBarDropDownListBox : public TCustomControl
{
public:
    explicit TuxBarDropDownListBox(TuxBarCustomCombo *combo);

    TuxBarCustomCombo *ComboItem() const { return m_combo; }
    // The list opened on a press that is still held (dragged in from the combo).
    bool PressPending = false;

    void SetItems(const QStringList &items);
    int Count() const { return m_items.size(); }
    // The current row (-1 none); selecting shows it in the combo's editor.
    int ItemIndex() const { return m_itemIndex; }
    void SelectRow(int index);
    int TopIndex() const { return m_topIndex; }
    void SetTopIndex(int index);
    int ItemAtPos(const TPoint &clientPt) const;
    TRect ItemRect(int index) const;
    // Rows shown at once in the current height, and the scroll bar for the rest.
    int VisibleRows() const;
    void UpdateScrollBar();

protected:
    void Paint() override;
    void NCPaint(TCanvas &canvas) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(Word &key, TShiftState shift) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos) override;
    void WMVScroll(int code, int pos) override;
    void Resize() override;

private:
    void setCurrent(int index);
    void choose();
    int rowHeight(int index) const;

    TuxBarCustomCombo *m_combo;
    QStringList m_items;
    int m_itemIndex = -1;
    int m_topIndex = 0;
};
