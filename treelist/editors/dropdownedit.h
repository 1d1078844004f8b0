#pragma once
// TuxInplaceDropDownEdit: the base of every editor with buttons and a popup
// (date, button, image, pick, calculator, blob, MRU and lookup editors). Its
// buttons sit in the non-client area right (or left) of the text; it tracks
// the hot and pressed button, opens and closes the popup of the derived editor
// below the editor inside the work area of its screen, routes keys to the open
// popup and steps values with the mouse wheel. The base itself opens nothing:
// derived editors supply the popup and the actions of DropDown, CloseUp,
// StepItem and SyncPopupItem.
#include "treelist/editors/maskedit.h"

#include <QImage>
#include <array>

class TuxInplacePopupControl;

enum TuxEditButtonKind : uint8_t { bkEllipsis, bkDown, bkGlyph };

constexpr int MaxEditButtons = 8;

// One button as the view data carries it.
struct TuxEditButtonViewInfo
{
    QImage Glyph;
    int Index = 0;
    TuxEditButtonKind Kind = bkDown;
    bool LeftAlignment = false;
    int Width = 0;
};

class TuxDropDownEditViewData : public TuxTextEditViewData
{
public:
    int ButtonCount = 0;
    std::array<TuxEditButtonViewInfo, MaxEditButtons> Buttons;
    QImage Glyph;
    bool ButtonsHidden = false;
    int HotButton = -1;
    int PressedButton = -1;
};

class TuxInplaceDropDownEditClass : public TuxInplaceMaskEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceDropDownEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    std::unique_ptr<TuxEditViewData> CreateViewDataObject() const override;
    void CalcViewInfo(const TuxEditViewData &viewData, bool autoSize, TuxEditViewInfo &viewInfo) const override;
    void ExcludeFromRegion(TCanvas &canvas, TuxEditViewData &viewData, QRegion *region) const override;
    void DrawBorder(TCanvas &canvas, const TuxEditViewInfo &viewInfo, const TuxEditViewData &viewData) const override;

    // Fills the button records of the view data: none when the buttons are
    // hidden, else one right-aligned drop-down button (a glyph button when a
    // glyph is set).
    virtual void CalcButtons(TuxDropDownEditViewData &viewData) const;
    static int GetButtonWidth(const TuxDropDownEditViewData &viewData, const TuxEditButtonViewInfo &button);
    // The button rectangles inside the border, in button order (window coordinates).
    static std::vector<TRect> ButtonRects(const TuxEditViewInfo &viewInfo, const TuxDropDownEditViewData &viewData);
    // One button face with its symbol.
    static void DrawButton(TCanvas &canvas, TRect rect, const TuxEditButtonViewInfo &button,
                           const TuxDropDownEditViewData &viewData, bool pressed, bool hot, bool transparent);
};

class TuxInplaceDropDownEdit : public TuxInplaceMaskEdit
{
public:
    TuxInplaceDropDownEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceDropDownEdit() override;
    static const TuxInplaceEditClass &ClassType();

    // ---- virtual operations of the drop-down editors ----
    virtual void PositionPopup(TCustomControl *popup, bool widen);
    virtual void CloseUp(bool accept) {}
    virtual void ButtonDown(bool noCapture, int index);
    virtual void ButtonClick(int index) {}
    virtual void DoCloseUp(Variant &value, bool &accept);
    virtual void DropDownKeyDown(Word &key, TShiftState shift);
    virtual void StepItem(int delta, bool firstAtEnd = false) {}
    virtual void DropDown() {}
    virtual void DoEditButtonClick();
    virtual void SyncPopupItem(const QString &text) {}

    // ---- operations ----
    void SetButtonGlyph(const QImage &glyph);
    QImage ButtonGlyph() const { return m_glyph; }
    TuxPopupBorder GetPopupBorder();
    bool IsPopupActive();
    // Opening goes through the event queue; closing calls CloseUp(false).
    void SetPopupOpen(bool open);
    void FocusEditor();
    bool DroppedDown() const { return m_droppedDown; }
    int HotButton() const { return m_hotButton; }
    int PressedButton() const { return m_pressedButton; }
    // The popup of the derived editor (not owned).
    TCustomControl *Popup() const { return m_popup; }

    // ---- properties ----
    int DropDownRows() const { return m_dropDownRows; }
    void SetDropDownRows(int value) { m_dropDownRows = value; }
    int DropDownWidth() const { return m_dropDownWidth; }
    void SetDropDownWidth(int value) { m_dropDownWidth = value; }
    bool ImmediateDropDown() const { return m_immediateDropDown; }
    void SetImmediateDropDown(bool value) { m_immediateDropDown = value; }
    bool ImmediatePopup() const { return m_immediatePopup; }
    void SetImmediatePopup(bool value) { m_immediatePopup = value; }
    TAlignment PopupAlignment() const { return m_popupAlignment; }
    void SetPopupAlignment(TAlignment value) { m_popupAlignment = value; }
    TuxPopupBorder PopupBorder() const { return m_popupBorder; }
    void SetPopupBorder(TuxPopupBorder value) { m_popupBorder = value; }

    // The column's close-up handler.
    std::function<void(TObject *Sender, Variant &Value, bool &Accept)> OnCloseUpCallback;
    // The column's edit-button handler, then the editor's own event.
    TNotifyEvent OnEditButtonCallback;
    TNotifyEvent OnEditButtonClick;

    // ---- overrides of the editor base ----
    void AfterShow() override;
    void Hide() override;
    bool IsFocused() override;
    void MouseDownFromContainer(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUpFromContainer() override;
    void Show() override;
    std::unique_ptr<TuxEditViewData> CreateViewData(bool forPaint) override;
    bool HandlesMouseWheel() override { return true; }
    void SetSelected(bool value) override;
    QWidget *FocusLost(QWidget *newFocus) override;

protected:
    TuxInplaceDropDownEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);

    // Derived editors name their popup here; a popup control tells the editor
    // when it closed by itself (outside click, application switch).
    void SetPopup(TCustomControl *popup);
    void SetDroppedDown(bool value);
    // With the popup open, characters and Backspace/Delete still edit the text
    // (pick and lookup editors).
    void SetEditWhileDropped(bool value) { m_editWhileDropped = value; }
    bool EditWhileDropped() const { return m_editWhileDropped; }
    void SetPopupKeysInWindowProc(bool value) { m_popupKeys = value; }
    // Fills what a kind adds to the view data before the buttons are calculated.
    virtual void PrepareButtonViewData(TuxDropDownEditViewData &viewData) {}
    // Ends the pressed state of a button (capture released, repaint).
    void EndPressed();
    // Before a list drops down: takes the focus (false when the editor cannot
    // get it) and reports the button click.
    bool FocusForDropDown();
    // When a list closes: the mouse is released, the focus goes back to the
    // editor, the list closes and the editor is no longer dropped down.
    void PutListAway(TuxInplacePopupControl *list);

    // Page Up/Down, Up and Down step through the items while the list is
    // closed (not in a cell, not with Alt): true when key was such a step,
    // which is then made and the key consumed.
    bool StepItemByKey(Word &key, TShiftState shift);

    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    unsigned GetDlgCode() override;
    int NCHitTest(const TPoint &widgetPt) override;
    void NCMouseDown(int hit, TMouseButton button, TShiftState shift, const TPoint &widgetPt) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos) override;
    void TextWindowChanged() override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    // The button index at a widget point, -1 for none.
    int buttonAt(const TPoint &widgetPt);
    void setHotButton(int index);

    int m_hotButton = -1;
    QImage m_glyph;
    int m_dropDownRows = 7;
    int m_dropDownWidth = 0;
    bool m_immediateDropDown = true;
    bool m_immediatePopup = false;
    TAlignment m_popupAlignment = taLeftJustify;
    TuxPopupBorder m_popupBorder = pbDefault;
    int m_pressedButton = -1;
    TCustomControl *m_popup = nullptr;
    bool m_droppedDown = false;
    bool m_popupKeys = true;
    bool m_editWhileDropped = false;
    bool m_openPosted = false;
};
