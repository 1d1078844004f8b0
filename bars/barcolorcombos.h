#pragma once
// TuxBarColorCombo: the sixteen standard colours (optionally after an
// automatic colour) with swatches, a three-dot button and the colour dialog.
// TuxBarFontNameCombo: the installed font names with their kind, completing
// typed text to a font name, and the font dialog.
#include "bars/barcombo.h"
#include "bars/combocontrols.h"
#include "platform/widgets/wintypes.h"

class TuxBarColorCombo : public TuxBarCustomCombo
{
public:
    explicit TuxBarColorCombo(TuxBarManager *manager);
    QString ClassName() const override { return QStringLiteral("TuxBarColorCombo"); }

    // The table colour of a row (without the automatic row).
    static TColor TableColor(int row);

    TColor AutoColor() const { return m_autoColor; }
    void SetAutoColor(TColor v);
    const QString &AutoColorText() const { return m_autoColorText; }
    void SetAutoColorText(const QString &v);
    TColor Color() const { return m_color; }
    void SetColor(TColor v);
    const QString &CustomColorText() const { return m_customColorText; }
    void SetCustomColorText(const QString &v);
    bool ShowAutoColor() const { return m_showAutoColor; }
    void SetShowAutoColor(bool v);
    bool ShowCustomColorButton() const { return m_showCustomColorButton; }
    void SetShowCustomColorButton(bool v);

    TColor ColorOfIndex(int index) const;
    int IndexOfColor(TColor color) const;
    void Change() override;
    void DrawItem(int index, const TRect &rect, TOwnerDrawState state) override;
    void MeasureItem(int index, int &height) override;
    void MeasureItemWidth(int index, int &width) override;
    void DoClick() override;
    // The three-dot button was used: the dialog starts on the editor's row.
    void ClickCustomButton();

private:
    void followColor();
    TColor m_autoColor;
    QString m_autoColorText;
    TColor m_color = TColor(0);
    QString m_customColorText;
    TColor m_customButtonColor = TColor(0);
    bool m_customButton = false;
    bool m_suppress = false;
    bool m_showAutoColor = false;
    bool m_showCustomColorButton = false;
};

class TuxBarColorComboControl : public TuxBarComboControl
{
public:
    using TuxBarComboControl::TuxBarComboControl;
    // The three-dot button at the right of the link (empty when not shown).
    TRect CustomButtonRect() const;
    bool CustomButtonPressed() const { return m_buttonPressed; }
    void ControlActivate(bool byMouse) override;
    void PressWhileEditing() override;
    void Draw(TCanvas &c, const TRect &rect, int kind) override;

protected:
    bool EditorKeyDown(Word &key, TShiftState shift) override;

private:
    void useButton();
    bool m_buttonPressed = false;
};

class TuxBarFontNameCombo : public TuxBarCustomCombo
{
public:
    explicit TuxBarFontNameCombo(TuxBarManager *manager);
    QString ClassName() const override { return QStringLiteral("TuxBarFontNameCombo"); }

    void FillFontNames();
    // Whether the row is a scalable outline font.
    bool IsTrueType(int index) const;
    void SetText(const QString &value) override;
    void DrawItem(int index, const TRect &rect, TOwnerDrawState state) override;
    void MeasureItemWidth(int index, int &width) override;
    void DoClick() override;

private:
    QStringList m_trueType;
};
