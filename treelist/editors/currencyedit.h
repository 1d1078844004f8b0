#pragma once
// The currency editor: a decimal number edited as plain text and shown, when it
// is not being edited, through a float display format (the locale's currency
// format by default). Typing is filtered so that the text stays a number with
// at most DecimalPlaces digits after the separator; the value is limited to an
// optional range when the editor is left; an empty text may stand for Null.
#include "treelist/editors/maskedit.h"

// The text as a number: thousands separators dropped, an optional exponent.
bool TextToCurrencyValue(const QString &text, double &value);

class TuxInplaceCurrencyEditClass : public TuxInplaceMaskEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceCurrencyEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
};

class TuxInplaceCurrencyEdit : public TuxInplaceMaskEdit
{
public:
    TuxInplaceCurrencyEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();

    unsigned DecimalPlaces() const { return m_decimalPlaces; }
    void SetDecimalPlaces(unsigned value) { m_decimalPlaces = value; }
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);
    double MaxValue() const { return m_maxValue; }
    double MinValue() const { return m_minValue; }
    void SetMinMax(double minValue, double maxValue);
    bool Nullable() const { return m_nullable; }
    void SetNullable(bool value);
    QString NullString() const { return m_nullString; }
    void SetNullString(const QString &value);
    bool UseThousandSeparator() const { return m_useThousandSeparator; }
    void SetUseThousandSeparator(bool value) { m_useThousandSeparator = value; }

    double GetValue();
    void SetValue(double x);

    virtual bool IsValidCurrencyChar(QChar ch);
    virtual void SetDisplayFormatValue(const QString &text);
    virtual void SetMaxValue(double x);
    virtual void SetMinValue(double x);
    virtual void SetMinMaxValues(double minValue, double maxValue);
    virtual QString GetDefaultDisplayFormat();
    virtual double GetDefaultMaxValue() { return 0; }
    virtual double GetDefaultMinValue() { return 0; }
    // Pastes only a text that leaves a number; otherwise the text stays, selected.
    void PasteText(const QString &clip);
    void PasteFromClipboard() override;
    // The locale's formats changed.
    void FormatSettingsChanged();

    void GetDisplayValue(Variant &value, bool forPaint) override;
    void GetEditValue(Variant &value) override;
    void RefreshDefaults() override;
    void RestoreDefaults() override;
    void ValidateEdit() override;
    bool RepaintOnActivate() override;
    bool HasDataDefinition() override { return true; }
    void SetEditMaskValue(const QString &) override {}

protected:
    // For kinds of this editor with their own class.
    TuxInplaceCurrencyEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

private:
    unsigned m_decimalPlaces = 2;
    QString m_displayFormat;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_nullable = false;
    QString m_nullString;
    bool m_useThousandSeparator = false;
};
