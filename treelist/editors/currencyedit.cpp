#include "treelist/editors/currencyedit.h"

#include "platform/runtime/numbers.h"
#include "platform/widgets/textbox.h"
#include "treelist/editors/edithelpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cmath>

bool TextToCurrencyValue(const QString &text, double &value)
{
    value = 0;
    QString t = text;
    t.remove(FormatSettings.ThousandSeparator);
    t = t.trimmed();
    int i = 0;
    const int n = int(t.size());
    QString plain;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        plain += t[i++];
    bool digit = false, separator = false;
    while (i < n && t[i].isDigit()) {
        plain += t[i++];
        digit = true;
    }
    if (i < n && t[i] == FormatSettings.DecimalSeparator) {
        separator = true;
        plain += u'.';
        ++i;
        while (i < n && t[i].isDigit()) {
            plain += t[i++];
            digit = true;
        }
    }
    if (!digit && !separator)
        return false;
    if (i < n && (t[i] == u'E' || t[i] == u'e')) {
        ++i;
        QString exp;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            exp += t[i++];
        QString digits;
        while (i < n && t[i].isDigit())
            digits += t[i++];
        plain += u'e' + exp + (digits.isEmpty() ? QStringLiteral("0") : digits);
    }
    if (i != n)
        return false;
    if (plain == u'.' || plain == QStringLiteral("-.") || plain == QStringLiteral("+."))
        plain.replace(u'.', QStringLiteral("0"));
    else if (plain.startsWith(u'.') || plain.startsWith(QStringLiteral("-.")) || plain.startsWith(QStringLiteral("+.")))
        plain.insert(plain.indexOf(u'.'), u'0');
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    const double a = std::fabs(v);
    if (v != 0 && (a < 5.0e-324 || a > 1.7e308))
        return false;
    value = v;
    return true;
}

TuxInplaceEdit *TuxInplaceCurrencyEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceCurrencyEdit(host, parent);
}

const TuxInplaceEditClass &TuxInplaceCurrencyEdit::ClassType()
{
    static const TuxInplaceCurrencyEditClass cls;
    return cls;
}

TuxInplaceCurrencyEdit::TuxInplaceCurrencyEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceCurrencyEdit(ClassType(), host, parent)
{
}

TuxInplaceCurrencyEdit::TuxInplaceCurrencyEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceMaskEdit(cls, host, parent)
{
    m_displayFormat = GetDefaultDisplayFormat();
}

void TuxInplaceCurrencyEdit::SetDisplayFormat(const QString &format)
{
    SetStoredValues(StoredValues() | svDisplayFormat);
    SetDisplayFormatValue(format);
}

void TuxInplaceCurrencyEdit::SetDisplayFormatValue(const QString &text)
{
    if (m_displayFormat == text)
        return;
    m_displayFormat = text;
    Invalidate();
}

void TuxInplaceCurrencyEdit::SetMinMax(double minValue, double maxValue)
{
    SetStoredValues(StoredValues() | svMinValue | svMaxValue);
    SetMinMaxValues(minValue, maxValue);
}

void TuxInplaceCurrencyEdit::SetNullable(bool value)
{
    if (m_nullable == value)
        return;
    m_nullable = value;
    Invalidate();
}

void TuxInplaceCurrencyEdit::SetNullString(const QString &value)
{
    if (m_nullString == value)
        return;
    m_nullString = value;
    Invalidate();
}

double TuxInplaceCurrencyEdit::GetValue()
{
    const QString text = GetText();
    if (text.isEmpty())
        return 0;
    double v = 0;
    return TextToCurrencyValue(text, v) ? v : m_minValue;
}

void TuxInplaceCurrencyEdit::SetValue(double x)
{
    if (m_minValue != m_maxValue) {
        if (x < m_minValue)
            x = m_minValue;
        else if (x > m_maxValue)
            x = m_maxValue;
    }
    const QString text = FloatToStrF(x, ffGeneral, 15, 0);
    if (text == GetText())
        return;
    const bool modified = GetModified();
    SetText(text);
    SetModified(modified);
}

void TuxInplaceCurrencyEdit::SetMaxValue(double x)
{
    x = qMax(x, m_minValue);
    if (x == m_maxValue)
        return;
    m_maxValue = x;
    SetValue(GetValue());
}

void TuxInplaceCurrencyEdit::SetMinValue(double x)
{
    x = qMin(x, m_maxValue);
    if (x == m_minValue)
        return;
    m_minValue = x;
    SetValue(GetValue());
}

void TuxInplaceCurrencyEdit::SetMinMaxValues(double minValue, double maxValue)
{
    m_minValue = qMin(minValue, maxValue);
    m_maxValue = maxValue < minValue ? minValue : maxValue;
    if (!GetText().isEmpty())
        SetValue(GetValue());
}

QString TuxInplaceCurrencyEdit::GetDefaultDisplayFormat()
{
    return GetCurrencyDisplayFormat();
}

void TuxInplaceCurrencyEdit::FormatSettingsChanged()
{
    if (!(StoredValues() & svDisplayFormat))
        SetDisplayFormatValue(GetDefaultDisplayFormat());
}

bool TuxInplaceCurrencyEdit::IsValidCurrencyChar(QChar ch)
{
    const QChar dec = FormatSettings.DecimalSeparator;
    const bool allowed = ch == u'+' || ch == u'-' || ch.isDigit() || ch == u'E' || ch == u'e' || ch == dec
        || (m_useThousandSeparator && ch == FormatSettings.ThousandSeparator);
    if (!allowed)
        return false;
    QString candidate = GetText();
    int caret = GetSelStart();
    candidate.remove(caret, GetSelLength());
    if (ch == u'-' && candidate.isEmpty())
        return true;
    caret = qBound(0, caret, int(candidate.size()));
    candidate.insert(caret, ch);
    const int sep = int(candidate.indexOf(dec));
    if (sep >= 0) {
        int decimals = 0;
        for (int i = sep + 1; i < candidate.size() && candidate[i].toUpper() != u'E'; ++i)
            if (candidate[i].isDigit())
                ++decimals;
        if (decimals > int(m_decimalPlaces))
            return false;
    }
    double v = 0;
    return TextToCurrencyValue(candidate, v);
}

void TuxInplaceCurrencyEdit::PasteText(const QString &clip)
{
    if (!CanEdit() || !HasTextWindow())
        return;
    const QString before = GetText();
    ReplaceSel(clip);
    double v = 0;
    if (!TryStrToFloat(GetText(), v)) {
        SetText(before);
        SelectAll();
    }
}

void TuxInplaceCurrencyEdit::PasteFromClipboard()
{
    PasteText(QGuiApplication::clipboard()->text());
}

void TuxInplaceCurrencyEdit::GetDisplayValue(Variant &value, bool forPaint)
{
    if (m_displayFormat.isEmpty()) {
        TuxInplaceMaskEdit::GetDisplayValue(value, forPaint);
        return;
    }
    auto formatted = [this](double v) { return Variant(FormatFloat(m_displayFormat, v)); };
    if (DataDefinition() && forPaint) {
        const Variant v = DataDefinition()->DisplayValue();
        if (!v.isEmptyOrNull() && !(v.type() == VarType::String && v.toString().isEmpty()))
            value = formatted(v.toDouble());
        else
            value = m_nullable ? Variant(m_nullString) : formatted(0);
        return;
    }
    Variant base;
    TuxInplaceMaskEdit::GetDisplayValue(base, forPaint);
    const QString text = base.isEmptyOrNull() ? QString() : base.toString();
    if (text.isEmpty()) {
        value = m_nullable ? Variant(m_nullString) : formatted(0);
        return;
    }
    double v = 0;
    if (!TextToCurrencyValue(text, v))
        v = 0;
    value = formatted(v);
}

void TuxInplaceCurrencyEdit::GetEditValue(Variant &value)
{
    if (m_nullable && GetText().isEmpty()) {
        value = Variant::Null();
        return;
    }
    TuxInplaceMaskEdit::GetEditValue(value);
}

void TuxInplaceCurrencyEdit::RefreshDefaults()
{
    TuxInplaceMaskEdit::RefreshDefaults();
    if (!(StoredValues() & svDisplayFormat))
        SetDisplayFormatValue(GetDefaultDisplayFormat());
    if (!(StoredValues() & (svMinValue | svMaxValue)))
        SetMinMaxValues(GetDefaultMinValue(), GetDefaultMaxValue());
}

void TuxInplaceCurrencyEdit::RestoreDefaults()
{
    TuxInplaceMaskEdit::RestoreDefaults();
    SetDisplayFormatValue(GetDefaultDisplayFormat());
    SetMinMaxValues(GetDefaultMinValue(), GetDefaultMaxValue());
}

void TuxInplaceCurrencyEdit::ValidateEdit()
{
    TuxInplaceMaskEdit::ValidateEdit();
    if (Modified() && (!GetText().isEmpty() || !m_nullable))
        SetValue(GetValue());
}

bool TuxInplaceCurrencyEdit::RepaintOnActivate()
{
    return TuxInplaceMaskEdit::RepaintOnActivate() || !m_displayFormat.isEmpty();
}

void TuxInplaceCurrencyEdit::KeyDown(Word &key, TShiftState shift)
{
    const bool onlyShift = (shift.bits & (ssShift | ssAlt | ssCtrl)) == ssShift;
    const bool onlyCtrl = (shift.bits & (ssShift | ssAlt | ssCtrl)) == ssCtrl;
    if ((key == u'V' && onlyCtrl) || (key == VK_INSERT && onlyShift)) {
        PasteFromClipboard();
        key = 0;
        DropPendingKeyPress();
        return;
    }
    TuxInplaceMaskEdit::KeyDown(key, shift);
}

void TuxInplaceCurrencyEdit::KeyPress(QChar &key)
{
    if ((key == u',' || key == u'.') && !(m_useThousandSeparator && key == FormatSettings.ThousandSeparator))
        key = FormatSettings.DecimalSeparator;
    if (key.unicode() > 31 && !IsValidCurrencyChar(key)) {
        Beep();
        key = QChar();
        return;
    }
    TuxInplaceMaskEdit::KeyPress(key);
}
