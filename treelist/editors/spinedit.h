#pragma once
// The spin editor: an integer or floating-point number as text with two stacked
// arrow buttons (up above, down below) at the right edge, in the non-client
// area of the editor and in painted cells. A button press, Up and Down and the
// mouse wheel change the value by an increment; a held button repeats (once at
// once, after 400 ms, then every 100 ms). The value stays within optional
// limits. The time editor builds on it.
#include "treelist/editors/maskedit.h"

enum TuxValueType : uint8_t { vtInt, vtFloat };

// The spin buttons: 0 none, 1 up, 2 down (apart from the columns' sbNone).
enum : uint8_t { sbnNone = 0, sbnUp = 1, sbnDown = 2 };

class TuxSpinEditViewData : public TuxTextEditViewData
{
public:
    bool ButtonsShown = true;
    uint8_t HotButton = sbnNone;
    uint8_t HeldButton = sbnNone;
};

class TuxInplaceSpinEditClass : public TuxInplaceMaskEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceSpinEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    std::unique_ptr<TuxEditViewData> CreateViewDataObject() const override;
    void CalcViewInfo(const TuxEditViewData &viewData, bool autoSize, TuxEditViewInfo &viewInfo) const override;
    void DrawBorder(TCanvas &canvas, const TuxEditViewInfo &viewInfo, const TuxEditViewData &viewData) const override;

    static int GetSpinButtonWidth(const TuxEditViewData &viewData);
    // The area of both buttons (window coordinates), empty when none are shown.
    static TRect SpinButtonsRect(const TuxEditViewInfo &viewInfo, const TuxEditViewData &viewData);
};

class TuxInplaceSpinEdit : public TuxInplaceMaskEdit
{
public:
    TuxInplaceSpinEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceSpinEdit() override;
    static const TuxInplaceEditClass &ClassType();

    // ---- properties ----
    bool EditorEnabled() const { return m_editorEnabled; }
    void SetEditorEnabled(bool value) { m_editorEnabled = value; }
    double Increment() const { return m_increment; }
    void SetIncrement(double value) { m_increment = value; }
    bool UseCtrlIncrement() const { return m_useCtrlIncrement; }
    void SetUseCtrlIncrement(bool value) { m_useCtrlIncrement = value; }
    double MaxValue() const { return m_maxValue; }
    double MinValue() const { return m_minValue; }
    TuxValueType ValueType() const { return m_valueType; }
    void SetMinMax(double minValue, double maxValue);
    void SetValueType(TuxValueType value);
    uint8_t HotButton() const { return m_hotButton; }
    uint8_t HeldButton() const { return m_heldButton; }

    // ---- virtual operations ----
    virtual double GetIncrement() { return m_increment; }
    virtual double GetValue();
    virtual bool IsValidSpinChar(QChar ch);
    virtual void SetMaxValue(double x);
    virtual void SetMinValue(double x);
    virtual void SetMinMaxValues(double minValue, double maxValue);
    virtual void SetValueTypeValue(TuxValueType type);
    virtual void SetValue(double x);
    virtual double GetDefaultMaxValue() { return 0; }
    virtual double GetDefaultMinValue() { return 0; }
    virtual TuxValueType GetDefaultValueType() { return vtInt; }

    double CheckValue(double x) const;
    void DoSpin();
    void ReleaseButton();

    // ---- overrides ----
    void RefreshDefaults() override;
    void RestoreDefaults() override;
    void ValidateEdit() override;
    std::unique_ptr<TuxEditViewData> CreateViewData(bool forPaint) override;
    bool GetPendingFlag() override { return false; }
    bool HandlesMouseWheel() override { return true; }
    void SetSelected(bool value) override;
    void MouseDownFromContainer(TMouseButton button, TShiftState shift, int x, int y) override;
    // Cut, paste and clear only while the text may be typed.
    void ClearSelection() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;

    // The repeat timer's id.
    static constexpr int RepeatTimerId = 100;

protected:
    TuxInplaceSpinEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);

    void SetHotButton(uint8_t n);
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyUp(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    int NCHitTest(const TPoint &widgetPt) override;
    void NCMouseDown(int hit, TMouseButton button, TShiftState shift, const TPoint &widgetPt) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos) override;
    void TimerEvent(int id) override;
    QWidget *FocusLost(QWidget *newFocus) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool m_editorEnabled = true;
    double m_increment = 1.0;
    double m_maxValue = 0;
    double m_minValue = 0;
    uint8_t m_hotButton = sbnNone;
    uint8_t m_heldButton = sbnNone;
    bool m_timerRunning = false;
    bool m_useCtrlIncrement = false;
    TuxValueType m_valueType = vtInt;
};
