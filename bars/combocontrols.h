#pragma once
// The controls of combo items: the edit box with a drop-down button
// (TCustomuxBarComboControl) and the string combo's control that remembers the
// row shown in its editor (TuxBarComboControl).
#include "bars/itemcontrols.h"

class TCustomuxBarCombo;

class TCustomuxBarComboControl : public TuxBarEditControl
{
public:
    using TuxBarEditControl::TuxBarEditControl;
    TRect ButtonRect;
    bool DroppedAtPress = false;
    bool ListDroppedDown = false;
    // Set while a press on the control opens the list (the button is still down).
    bool OpeningByPress = false;

    TCustomuxBarCombo *Combo() const;
    // The button at the right end of the link (parent client coordinates).
    TRect CalcButtonRect() const;
    // Opens or closes the item's drop-down window.
    virtual void SetDroppedDown(bool value);
    void CloseUp(bool byMouse) override;
    void ControlActivate(bool byMouse) override;
    void ControlClick(bool byMouse) override;
    void PressWhileEditing() override { ControlActivate(true); }
    void Draw(TCanvas &c, const TRect &rect, int kind) override;

protected:
    bool EditorKeyDown(Word &key, TShiftState shift) override;
    // The press or release point opens the list: the button, or the whole
    // value area when the item shows no editor.
    bool opensList(const TPoint &p) const;
};

class TuxBarComboControl : public TCustomuxBarComboControl
{
public:
    using TCustomuxBarComboControl::TCustomuxBarComboControl;
    // The row shown in the editor (-1: typed text).
    int EditorItemIndex = -1;
    void SetEditorItemIndex(int index);
    void SetFocused(bool value) override;

protected:
    bool EditorKeyDown(Word &key, TShiftState shift) override;
};
