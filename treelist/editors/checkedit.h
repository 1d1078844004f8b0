#pragma once
// The check editor: a three-state check box with an optional caption beside it.
// It has no text window; the class paints box and caption for cells and for the
// live editor alike. The value is the state as an integer (0 unchecked,
// 1 checked, 2 grayed); turning field values into states is the owner's work.
#include "treelist/editors/inplaceedit.h"

#include <QImage>

class QShortcut;

using TuxCheckBoxState = int;
enum : int { cbsUnchecked = 0, cbsChecked = 1, cbsGrayed = 2 };

// How the grayed state is drawn.
enum TuxShowNullFieldStyle : uint8_t { nsUnchecked, nsInactive, nsGrayedChecked };

// Unset style values of check editors default to no border and 3D boxes.
class TuxCheckEditStyleController : public TuxEditStyleController
{
public:
    TuxCheckEditStyleController();
    void RestoreDefaults() override;
};

// The process-wide default controller of the check editors.
TuxCheckEditStyleController *CheckEditDefaultStyleController();

class TuxCheckEditStyle : public TuxEditStyle
{
public:
    explicit TuxCheckEditStyle(TuxStyleListener *edit);
    ~TuxCheckEditStyle() override;

protected:
    const TuxEditStyleController *KindDefaultController() const override;
};

class TuxCheckEditViewData : public TuxEditViewData
{
public:
    QString Caption;
    QImage Glyph;
    int GlyphCount = 6;
    TuxShowNullFieldStyle NullStyle = nsGrayedChecked;
    bool Pressed = false;
};

// The size of one box: the system check box, or one image of the glyph when a
// glyph with images is given (then the answer is true).
bool GetCheckGlyphSize(const QImage &glyph, int count, TSize &size);
// The box rectangle for a box of w x h in the text rectangle r; r is narrowed
// to the caption's place.
TRect CalcCheckBoxRect(int w, int h, TAlignment alignment, TRect &r);

class TuxInplaceCheckEditClass : public TuxInplaceEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceCheckEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    std::unique_ptr<TuxEditViewData> CreateViewDataObject() const override;
    std::unique_ptr<TuxEditStyle> CreateEditStyle(TuxInplaceEdit *edit) const override;
    bool DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow, TuxEditViewData &viewData) const override;
    int GetMinHeight(const TuxEditViewData &viewData) const override;
};

class TuxInplaceCheckEdit : public TuxInplaceEdit
{
public:
    TuxInplaceCheckEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();

    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool value) { m_allowGrayed = value; }
    // Created empty on first read.
    QImage &GetGlyph() { return m_glyph; }
    void SetGlyph(const QImage *glyph);
    int GlyphCount() const { return m_glyphCount; }
    void SetGlyphCount(int value);
    TuxShowNullFieldStyle ShowNullFieldStyle() const { return m_nullStyle; }
    void SetShowNullFieldStyle(TuxShowNullFieldStyle value);
    TuxCheckBoxState State() const { return m_state; }
    void SetState(TuxCheckBoxState value);
    bool Pressed() const { return m_pressed; }
    QString Caption() const { return WindowText(); }
    void SetCaption(const QString &caption) { SetWindowText(caption); }
    void InvalidateCheckBox();

    virtual void Toggle();

    void SetEditValue(const Variant &value) override;
    void GetEditValue(Variant &value) override;
    void GetDisplayValue(Variant &value, bool forPaint) override;
    std::unique_ptr<TuxEditViewData> CreateViewData(bool forPaint) override;
    void MouseUpFromContainer() override { Toggle(); }
    void SetWindowText(const QString &text) override;

protected:
    // For kinds of their own (stand-alone check boxes).
    TuxInplaceCheckEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);

    void KeyDown(Word &key, TShiftState shift) override;
    void KeyUp(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    unsigned GetDlgCode() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // A mouse click of the control itself: the state change fires the events.
    void Click() override {}

private:
    void stateClick();
    void setPressed(bool value);

    bool m_allowGrayed = false;
    QImage m_glyph;
    int m_glyphCount = 6;
    TuxShowNullFieldStyle m_nullStyle = nsGrayedChecked;
    bool m_pressed = false;
    TuxCheckBoxState m_state = cbsUnchecked;
    bool m_tracking = false;
    QShortcut *m_accelerator = nullptr;  // the caption's "&" letter, stand-alone
};
