#pragma once
// The calc editor: a text editor for a number whose drop-down is a calculator
// that computes directly in the editor's text. A calculator error leaves the
// text "0" when the popup closes.
#include "treelist/editors/calculator.h"
#include "treelist/editors/dropdownedit.h"

class TuxInplaceCalcEdit;

class TuxPopupCalculator : public TCustomuxCalculator
{
public:
    explicit TuxPopupCalculator(TuxInplaceCalcEdit *editor);
    TuxInplaceCalcEdit *CalcEditor() const { return m_calcEditor; }
    bool QuickClose() const { return m_quickClose; }
    void SetQuickClose(bool value) { m_quickClose = value; }

    QString GetDisplayText() const override;
    void SetDisplayText(const QString &text) override;
    void ClosePopup() override;

protected:
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

private:
    TuxInplaceCalcEdit *m_calcEditor;
    bool m_quickClose = false;
};

class TuxInplaceCalcEditClass : public TuxInplaceDropDownEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceCalcEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
};

class TuxInplaceCalcEdit : public TuxInplaceDropDownEdit
{
public:
    TuxInplaceCalcEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceCalcEdit() override;
    static const TuxInplaceEditClass &ClassType();

    bool BeepOnError() const { return m_beepOnError; }
    void SetBeepOnError(bool value) { m_beepOnError = value; }
    TuxButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TuxButtonStyle value) { m_buttonStyle = value; }
    bool QuickClose() const { return m_quickClose; }
    void SetQuickClose(bool value) { m_quickClose = value; }
    int Precision() const { return m_precision; }
    void SetPrecision(int value) { m_precision = value; }
    bool ShowButtonFrame() const { return m_showButtonFrame; }
    void SetShowButtonFrame(bool value) { m_showButtonFrame = value; }
    TuxPopupCalculator *Calculator() const { return m_calculator; }

    void DropDown() override;
    void CloseUp(bool accept) override;
    void DropDownKeyDown(Word &key, TShiftState shift) override;

protected:
    // For kinds of this editor with their own class.
    TuxInplaceCalcEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);

private:
    bool m_beepOnError = true;
    TuxButtonStyle m_buttonStyle = bsStandard;
    bool m_quickClose = false;
    TuxPopupCalculator *m_calculator = nullptr;
    int m_precision = 13;
    bool m_showButtonFrame = false;
};
