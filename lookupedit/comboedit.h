#pragma once
// TCustomComboEdit: a one-line edit (optionally masked) with a small button
// inside its right edge and a popup control that drops down below or above
// it. The button and ClickKey (Alt+Down) open and close the popup; Enter
// accepts the popup's value into the text, Escape closes it unchanged.
// Derived classes create the popup and exchange values with it.
#include "lookupedit/speedbutton.h"
#include "platform/runtime/variant.h"
#include "platform/widgets/keyshortcut.h"
#include "platform/widgets/popup.h"
#include "platform/widgets/textbox.h"

enum TPopupAlign { epaRight, epaLeft };


class TCustomComboEdit;

// The button of the combo edit: a speed button with a separator line at its
// left that swallows the click following a press which closed the popup.
class TEditButton : public TCeSpeedButton
{
public:
    TEditButton(TCustomComboEdit *combo, QWidget *parent);
    bool NoAction() const { return m_noAction; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoClick() override;

private:
    TCustomComboEdit *m_combo;
    bool m_noAction = false;
};

class TCustomComboEdit : public TCustomControl
{
public:
    explicit TCustomComboEdit(QWidget *parent = nullptr);
    ~TCustomComboEdit() override;

    // ---- text
    QString Text() const { return m_edit->Text(); }
    void SetText(const QString &text);
    bool Modified() const { return m_edit->Modified(); }
    void SetModified(bool on) { m_edit->SetModified(on); }
    TTextBox *TextWindow() const { return m_edit; }
    int SelStart() const { return m_edit->SelStart(); }
    int SelLength() const { return m_edit->SelLength(); }
    QString SelText() const { return m_edit->SelText(); }
    void SelectAll() { m_edit->SelectAll(); }
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask);
    int MaxLength() const { return m_edit->MaxLength(); }
    void SetMaxLength(int n) { m_edit->SetMaxLength(n); }
    void PasteFromClipboard();
    void CutToClipboard();

    // ---- properties
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);
    bool AutoSelect = true;
    QString ButtonHint() const { return m_button->toolTip(); }
    void SetButtonHint(const QString &s) { m_button->setToolTip(s); }
    Word ClickKey = scAlt | VK_DOWN;
    bool DirectInput() const { return m_directInput; }
    virtual void SetDirectInput(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    TPopupAlign PopupAlign = epaRight;
    int ButtonGlyphKind() const { return m_glyphKind; }
    void SetButtonGlyphKind(int kind);   // 0 custom, 1 default, 2 drop-down arrow, 3 ellipsis
    QImage ButtonGlyph() const { return m_button->Glyph(); }
    void SetButtonGlyph(const QImage &glyph);
    int ButtonGlyphCount() const;
    int EditButtonWidth() const { return m_buttonWidth; }
    void SetEditButtonWidth(int w);
    TEditButton *Button() const { return m_button; }
    QWidget *ButtonContainer() const { return m_container; }
    int MinEditHeight() const;

    TNotifyEvent OnButtonClick, OnChange;

    // ---- popup
    TPopupWindow *Popup() const { return m_popup; }
    bool PopupVisible() const { return m_popupVisible; }
    virtual void OpenPopup(bool disableEdit);
    void FinishPopup(bool accept);
    void ButtonClicked();

    // Where a popup of that size opens for an edit at editRect (screen
    // coordinates), within the available geometry of the edit's screen.
    static TPoint PopupPosition(const TRect &available, const TRect &editRect, TSize popup, TPopupAlign align);
    // The monochrome ellipsis glyph of a button of that width.
    static QImage EllipsisGlyph(int buttonWidth);
    static QImage DropDownArrowGlyph();

protected:
    virtual QImage DefaultButtonGlyph() { return {}; }
    virtual void PlacePopup(const TPoint &origin);
    virtual void HidePopupWindow();
    virtual bool CanAcceptPopup(Variant &value) { return true; }
    virtual void AcceptPopupValue(const Variant &value);
    virtual void PassValueToPopup(const Variant &value) {}
    virtual void TakeValueFromPopup(Variant &value) { value = Variant(QString()); }
    virtual void PopupTextChanged() {}
    virtual bool ReadOnlyState() const { return m_readOnly; }
    virtual void DoButtonClick();
    virtual void TextChanged();

    void SetPopup(TPopupWindow *popup);
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void Resize() override;
    void NCPaint(TCanvas &canvas) override;
    void DoEnter() override;
    void DoExit() override;
    void changeEvent(QEvent *e) override;
    void UpdateButtonBounds();
    void SetEditRect();
    void fireChange() { if (OnChange) OnChange(this); }
    bool m_creating = true;

private:
    friend class TEditButton;
    void RebuildGlyph();
    void applyEditReadOnly();
    bool sendDialogKey(int key);

    TTextBox *m_edit;
    QWidget *m_container;
    TEditButton *m_button;
    TPopupWindow *m_popup = nullptr;
    QString m_editMask;
    TAlignment m_alignment = taLeftJustify;
    bool m_directInput = true, m_readOnly = false, m_popupVisible = false;
    int m_glyphKind = 0;
    int m_buttonWidth = 21;
};
