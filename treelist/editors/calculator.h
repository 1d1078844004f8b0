#pragma once
// A pocket calculator drawn as 27 buttons. It has no display of its own: the
// number it works on is read and written as text through GetDisplayText and
// SetDisplayText, so that the calc editor's popup computes directly in the
// editor's text. Memory register, a pending two-operand operation and an error
// state; driven by mouse and keyboard.
#include "treelist/editors/popupcontrol.h"

#include <array>

enum TuxButtonStyle : uint8_t { bsStandard, bsFlat, bsExtraFlat };

// Button indexes.
enum TuxCalcButton : int {
    cbBack = 0, cbCancelEntry = 1, cbClear = 2, cbMC = 3, cbMR = 4, cbMS = 5, cbMPlus = 6,
    cbDigit0 = 7, cbDigit9 = 16, cbSign = 17, cbDecimal = 18,
    cbDiv = 19, cbMul = 20, cbSub = 21, cbAdd = 22, cbSqrt = 23, cbPercent = 24, cbRev = 25, cbEqual = 26,
    cbNone = 27
};

// Entry states.
enum : uint8_t { csValue = 0, csFirst = 1, csError = 2 };

struct TuxCalcButtonInfo
{
    int Index = cbNone;
    QString Caption;
    TColor Color = clBlack;
    TRect Rect;
    bool Pressed = false;
    bool Grayed = false;
};

using TuxCalcButtonClickEvent = std::function<void(TObject *Sender, int &Button)>;

class TCustomuxCalculator : public TuxInplacePopupControl
{
public:
    explicit TCustomuxCalculator(TuxInplaceEdit *editor = nullptr);

    // ---- the display ----
    virtual QString GetDisplayText() const { return QString(); }
    virtual void SetDisplayText(const QString &text) {}
    double GetDisplayValue() const;
    void SetDisplayValue(double x);

    // ---- operations ----
    void ButtonClick(int button);
    void ClearAll();
    void SetError();
    void CopyToClipboard();
    void PasteFromClipboard();
    int ButtonAt(int x, int y) const;
    void LayoutButtons();
    void FitToSize();
    void PressButton(int button);
    void ReleaseButton();

    // ---- state ----
    uint8_t EntryState() const { return m_entryState; }
    double Memory() const { return m_memory; }
    int PendingOperation() const { return m_pending; }
    const TuxCalcButtonInfo &Button(int index) const { return m_buttons.at(size_t(index)); }
    int ButtonHeight() const { return m_buttonHeight; }

    // ---- properties ----
    bool AutoFontSize() const { return m_autoFontSize; }
    void SetAutoFontSize(bool value) { m_autoFontSize = value; Invalidate(); }
    bool BeepOnError() const { return m_beepOnError; }
    void SetBeepOnError(bool value) { m_beepOnError = value; }
    TuxButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TuxButtonStyle value) { m_buttonStyle = value; Invalidate(); }
    bool ShowButtonFrame() const { return m_showButtonFrame; }
    void SetShowButtonFrame(bool value) { m_showButtonFrame = value; Invalidate(); }
    bool ShowFocusRect() const { return m_showFocusRect; }
    void SetShowFocusRect(bool value) { m_showFocusRect = value; Invalidate(); }
    int Precision() const { return m_precision; }
    void SetPrecision(int value) { m_precision = value; }
    bool PopupMode() const { return m_popupMode; }
    void SetPopupMode(bool value) { m_popupMode = value; }

    TNotifyEvent OnDisplayChange;
    TuxCalcButtonClickEvent OnButtonClick;
    TNotifyEvent OnError;
    TNotifyEvent OnResult;

protected:
    void Paint() override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void KeyUp(Word &key, TShiftState shift) override;
    unsigned GetDlgCode() override { return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseLeave() override;
    void Resize() override;

    void drawButton(TCanvas &c, const TuxCalcButtonInfo &b);
    void writeDisplay(const QString &text);
    void beginEntry();
    void beep() const;
    void updateMemoryButtons();

private:
    std::array<TuxCalcButtonInfo, 27> m_buttons;
    bool m_autoFontSize = true;
    bool m_beepOnError = true;
    TuxButtonStyle m_buttonStyle = bsStandard;
    bool m_showButtonFrame = false;
    bool m_showFocusRect = true;
    int m_fontSize = 8, m_buttonWidth = 28, m_buttonHeight = 22, m_wideWidth = 47, m_gapX = 4, m_gapY = 4;
    double m_memory = 0;
    int m_pending = cbEqual;
    int m_precision = 13;
    uint8_t m_entryState = csValue;
    double m_operand = 0;
    int m_mouseButton = cbNone, m_keyButton = cbNone, m_hotButton = cbNone;
    bool m_tracking = false;
    bool m_popupMode = false;
    bool m_fitting = false;
};
