#pragma once
// TuxBarSpinEdit: a numeric edit item with up and down buttons, an optional
// prefix or suffix text and an optional range. TuxBarSpinEditControl: its
// control, the edit box with a column of two buttons that repeat while held.
#include "bars/barbutton.h"
#include "bars/extitemsformtext.h"
#include "bars/itemcontrols.h"
#include <memory>

enum TuxBarSpinEditPrefixPlace { ppStart, ppEnd };
enum TuxBarSpinEditValueType { svtInteger, svtFloat };
// 1 up, 2 down.
using TuxBarSpinEditButton = int;

class TuxBarSpinEdit : public TuxBarEdit, public TFormKeptProperties
{
public:
    explicit TuxBarSpinEdit(TuxBarManager *manager);
    QString ClassName() const override { return QStringLiteral("TuxBarSpinEdit"); }

    double Increment() const { return m_increment; }
    void SetIncrement(double v);
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double v);
    double MinValue() const { return m_minValue; }
    void SetMinValue(double v);
    const QString &Prefix() const { return m_prefix; }
    void SetPrefix(const QString &v);
    TuxBarSpinEditPrefixPlace PrefixPlace() const { return m_prefixPlace; }
    void SetPrefixPlace(TuxBarSpinEditPrefixPlace v);
    TuxBarSpinEditValueType ValueType() const { return m_valueType; }
    void SetValueType(TuxBarSpinEditValueType v);
    std::function<void(TuxBarSpinEdit *, TuxBarSpinEditButton)> OnButtonClick;

    double Value() const { return ParseSpinText(Text()); }
    void SetValue(double v);
    double GetCurValue() const { return ParseSpinText(GetCurText()); }
    void SetCurValue(double v);
    // Text that is no number of the value type (after the prefix) is ignored.
    void SetText(const QString &v) override;

    double ParseSpinText(const QString &text) const;
    QString FormatSpinValue(double x) const;
    double CheckValue(double x) const;
    bool RangeActive() const { return m_minValue != m_maxValue || m_minValue != 0; }
    virtual void ButtonClick(TuxBarSpinEditButton button);
    // Whether a typed character may go into the editor.
    bool AcceptsChar(QChar ch) const;

private:
    bool parseNumber(const QString &text, double &value) const;
    QString withoutPrefix(const QString &text) const;
    double m_increment = 1;
    double m_maxValue = 0;
    double m_minValue = 0;
    QString m_prefix;
    TuxBarSpinEditPrefixPlace m_prefixPlace = ppEnd;
    TuxBarSpinEditValueType m_valueType = svtInteger;
};

class TuxBarSpinEditControl : public TuxBarEditControl
{
public:
    explicit TuxBarSpinEditControl(TuxBarItemLink *link);
    ~TuxBarSpinEditControl() override;

    // The button under a point of the parent (0 none, 1 up, 2 down).
    int HitTest(const TPoint &p) const;
    // The button column beside the edit part (empty when the item is too narrow).
    TRect ButtonsRect() const;
    int PressedButton() const { return m_pressed; }
    bool PressedDrawnPushed() const { return m_pushed; }
    bool Repeating() const { return m_timer != 0; }

    void ControlActivate(bool byMouse) override;
    void ControlClick(bool byMouse) override;
    void PressWhileEditing() override;
    void SetFocused(bool value) override;
    void Draw(TCanvas &c, const TRect &rect, int kind) override;

protected:
    void CreateEditorWindow() override;
    bool EditorKeyDown(Word &key, TShiftState shift) override;

private:
    class MouseWatch;
    TuxBarSpinEdit *spin() const;
    void pressButton(int button);
    void releaseButton();
    void stopTimer();
    // The mouse moved to a point of the parent while a button is held.
    void trackMouse(const TPoint &p);
    int m_pressed = 0;
    bool m_pushed = false;
    int m_timer = 0;
    std::unique_ptr<MouseWatch> m_watch;
};
