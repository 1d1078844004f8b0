#include "platform/runtime/numbers.h"
#include "platform/runtime/exception.h"

#include <QStringList>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// value = 0.d1 d2 d3 ... x 10^exponent; digits without leading or trailing zeros.
struct Decimal
{
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool isZero() const { return digits.empty(); }
};

void normalise(Decimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

Decimal toDecimal(double v)
{
    Decimal d;
    d.negative = std::signbit(v);
    v = std::fabs(v);
    if (v == 0.0)
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", v);    // 18 significant digits, as the classic runtime used
    std::string s(buf);
    const size_t e = s.find('e');
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    d.exponent = std::stoi(s.substr(e + 1)) + 1;
    normalise(d);
    return d;
}

// Keeps the first `keep` digits, rounding the rest half away from zero.
void roundAt(Decimal &d, int keep)
{
    if (keep >= int(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        normalise(d);
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    normalise(d);
}

char digitAt(const Decimal &d, int index)   // index 0 = first significant digit
{
    return index >= 0 && index < int(d.digits.size()) ? d.digits[index] : '0';
}

QString special(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString groupThousands(const QString &intPart, QChar sep)
{
    QString out;
    const int n = int(intPart.size());
    for (int i = 0; i < n; ++i) {
        out += intPart[i];
        const int rest = n - 1 - i;
        if (rest > 0 && rest % 3 == 0)
            out += sep;
    }
    return out;
}

// Integer and fraction digits of a rounded decimal in fixed notation.
QString intDigits(const Decimal &d)
{
    QString s;
    for (int i = 0; i < d.exponent; ++i)
        s += QLatin1Char(digitAt(d, i));
    return s.isEmpty() ? QStringLiteral("0") : s;
}

QString fracDigits(const Decimal &d, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QLatin1Char(digitAt(d, d.exponent + i));
    return s;
}

QString exponentText(int exp, bool alwaysSign, int minDigits)
{
    QString s = exp < 0 ? QStringLiteral("-") : (alwaysSign ? QStringLiteral("+") : QString());
    return s + QString::number(std::abs(exp)).rightJustified(minDigits, QLatin1Char('0'));
}

QString exponentFormat(Decimal d, int precision, int digits, const TFormatSettings &fs)
{
    roundAt(d, precision);
    QString s(QLatin1Char(digitAt(d, 0)));
    if (precision > 1) {
        s += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            s += QLatin1Char(digitAt(d, i));
    }
    s += QLatin1Char('E') + exponentText(d.isZero() ? 0 : d.exponent - 1, true, digits);
    return (d.negative && !d.isZero() ? QStringLiteral("-") : QString()) + s;
}

QString currencyText(const QString &number, bool negative, const TFormatSettings &fs)
{
    const QString &c = fs.CurrencyString;
    const QString &n = number;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 0: return c + n;
        case 1: return n + c;
        case 2: return c + QLatin1Char(' ') + n;
        default: return n + QLatin1Char(' ') + c;
        }
    }
    const QString m = QStringLiteral("-");
    switch (fs.NegCurrFormat) {
    case 0: return QLatin1Char('(') + c + n + QLatin1Char(')');
    case 1: return m + c + n;
    case 2: return c + m + n;
    case 3: return c + n + m;
    case 4: return QLatin1Char('(') + n + c + QLatin1Char(')');
    case 5: return m + n + c;
    case 6: return n + m + c;
    case 7: return n + c + m;
    case 9: return m + c + QLatin1Char(' ') + n;
    case 10: return n + QLatin1Char(' ') + c + m;
    case 11: return c + QLatin1Char(' ') + n + m;
    case 12: return c + QLatin1Char(' ') + m + n;
    case 13: return n + m + QLatin1Char(' ') + c;
    case 14: return QStringLiteral("(") + c + QLatin1Char(' ') + n + QLatin1Char(')');
    case 15: return QLatin1Char('(') + n + QLatin1Char(' ') + c + QLatin1Char(')');
    default: return m + n + QLatin1Char(' ') + c;
    }
}

// --- FormatFloat -------------------------------------------------------------

struct SectionInfo
{
    int intPlaceholders = 0;
    int firstZeroInt = -1;
    bool point = false;
    int fracPlaceholders = 0;
    int lastZeroFrac = 0;
    bool thousands = false;
    bool scientific = false;
};

bool isExponentAt(const QString &s, int i)
{
    return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size()
        && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

SectionInfo analyse(const QString &s)
{
    SectionInfo info;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = s.indexOf(c, i + 1);
            i = end < 0 ? int(s.size()) : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!info.point) {
                if (c == QLatin1Char('0') && info.firstZeroInt < 0)
                    info.firstZeroInt = info.intPlaceholders;
                ++info.intPlaceholders;
            } else {
                ++info.fracPlaceholders;
                if (c == QLatin1Char('0'))
                    info.lastZeroFrac = info.fracPlaceholders;
            }
        } else if (c == QLatin1Char('.')) {
            info.point = true;
        } else if (c == QLatin1Char(',')) {
            info.thousands = true;
        } else if (isExponentAt(s, i)) {
            info.scientific = true;
            break;
        }
    }
    return info;
}

QStringList splitSections(const QString &fmt)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : fmt) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

QString renderSection(const QString &s, const SectionInfo &info, Decimal d, const TFormatSettings &fs)
{
    QString ints, frac;
    int exp10 = 0;
    if (info.scientific) {
        roundAt(d, std::max(1, info.intPlaceholders + info.fracPlaceholders));
        for (int i = 0; i < info.intPlaceholders; ++i)
            ints += QLatin1Char(digitAt(d, i));
        for (int i = 0; i < info.fracPlaceholders; ++i)
            frac += QLatin1Char(digitAt(d, info.intPlaceholders + i));
        exp10 = d.isZero() ? 0 : d.exponent - info.intPlaceholders;
        while (ints.size() > 1 && ints.startsWith(QLatin1Char('0')) && info.firstZeroInt != 0)
            ints.remove(0, 1);
    } else {
        roundAt(d, d.exponent + info.fracPlaceholders);
        for (int i = 0; i < d.exponent; ++i)
            ints += QLatin1Char(digitAt(d, i));
        frac = fracDigits(d, info.fracPlaceholders);
    }
    const int minInt = info.firstZeroInt >= 0 ? info.intPlaceholders - info.firstZeroInt : 0;
    if (ints.size() < minInt)
        ints = ints.rightJustified(minInt, QLatin1Char('0'));
    while (frac.size() > info.lastZeroFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    QString out;
    const int len = int(ints.size());
    auto emitInt = [&](int idx) {
        out += ints[idx];
        const int rest = len - 1 - idx;
        if (info.thousands && rest > 0 && rest % 3 == 0)
            out += fs.ThousandSeparator;
    };
    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false, intsDone = info.intPlaceholders == 0 ? false : false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int end = s.indexOf(c, i + 1);
            if (end < 0)
                end = int(s.size());
            out += s.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                if (intSeen == 0)
                    for (int k = 0; k < len - info.intPlaceholders; ++k)
                        emitInt(k);
                const int fromRight = info.intPlaceholders - 1 - intSeen;
                if (fromRight < len)
                    emitInt(len - 1 - fromRight);
                ++intSeen;
            } else {
                if (fracSeen < frac.size())
                    out += frac[fracSeen];
                ++fracSeen;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            if (info.intPlaceholders == 0 && !intsDone)
                for (int k = 0; k < len; ++k)
                    emitInt(k);
            intsDone = true;
            if (!frac.isEmpty())
                out += fs.DecimalSeparator;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            // grouping is decided for the whole section; a second point is dropped
        } else if (info.scientific && isExponentAt(s, i)) {
            const bool alwaysSign = s[i + 1] == QLatin1Char('+');
            int zeros = 0;
            int j = i + 2;
            while (j < s.size() && s[j] == QLatin1Char('0')) {
                ++zeros;
                ++j;
            }
            out += c;
            out += exponentText(exp10, alwaysSign, zeros);
            i = j - 1;
            afterPoint = true;    // digits after the exponent are not placeholders
            fracSeen = int(frac.size());
        } else {
            out += c;
        }
    }
    return out;
}

bool roundsToZero(const QString &section, const SectionInfo &info, Decimal d)
{
    if (info.scientific)
        return d.isZero();
    roundAt(d, d.exponent + info.fracPlaceholders);
    return d.isZero();
}

} // namespace

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &fs)
{
    if (!std::isfinite(value))
        return special(value);
    precision = std::clamp(precision, 1, 18);
    Decimal d = toDecimal(value);
    switch (format) {
    case ffGeneral: {
        roundAt(d, precision);
        if (d.isZero())
            return QStringLiteral("0");
        const QString sign = d.negative ? QStringLiteral("-") : QString();
        if (d.exponent > precision || d.exponent < -4) {
            QString s(QLatin1Char(d.digits[0]));
            if (d.digits.size() > 1)
                s += fs.DecimalSeparator + QString::fromLatin1(d.digits.substr(1));
            return sign + s + QLatin1Char('E') + exponentText(d.exponent - 1, false, std::clamp(digits, 0, 4));
        }
        QString frac = fracDigits(d, std::max(0, int(d.digits.size()) - d.exponent));
        return sign + intDigits(d) + (frac.isEmpty() ? QString() : fs.DecimalSeparator + frac);
    }
    case ffExponent:
        return exponentFormat(d, precision, std::clamp(digits, 0, 4), fs);
    case ffFixed: case ffNumber: case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        if (d.exponent > precision)
            return exponentFormat(d, precision, 0, fs);
        roundAt(d, std::min(precision, d.exponent + digits));
        QString ints = intDigits(d);
        if (format != ffFixed)
            ints = groupThousands(ints, fs.ThousandSeparator);
        const QString number = ints + (digits > 0 ? fs.DecimalSeparator + fracDigits(d, digits) : QString());
        const bool negative = d.negative && !d.isZero();
        if (format == ffCurrency)
            return currencyText(number, negative, fs);
        return (negative ? QStringLiteral("-") : QString()) + number;
    }
    }
    return QString();
}

QString FloatToStr(double value, const TFormatSettings &fs)
{
    return FloatToStrF(value, ffGeneral, 15, 0, fs);
}

QString FormatFloat(const QString &format, double value, const TFormatSettings &fs)
{
    if (!std::isfinite(value) || format.isEmpty())
        return FloatToStrF(value, ffGeneral, 15, 0, fs);
    const QStringList sections = splitSections(format);
    auto usable = [&](int i) { return i < sections.size() && !sections[i].isEmpty(); };
    const Decimal d = toDecimal(value);
    int index = 0;
    if (d.isZero())
        index = usable(2) ? 2 : 0;
    else if (d.negative)
        index = usable(1) ? 1 : 0;
    SectionInfo info = analyse(sections[index]);
    if (index != 2 && !d.isZero() && roundsToZero(sections[index], info, d)) {
        // A value that rounds to nothing is shown as zero, without a sign.
        if (usable(2)) {
            index = 2;
            info = analyse(sections[2]);
        }
        Decimal zero;
        return renderSection(sections[index], info, zero, fs);
    }
    QString out = renderSection(sections[index], info, d, fs);
    if (d.negative && !d.isZero() && index == 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

bool TryStrToFloat(const QString &text, double &result, const TFormatSettings &fs)
{
    const QString s = text.trimmed();
    int i = 0;
    const int n = int(s.size());
    std::string c;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        c += char(s[i++].unicode());
    int mantissa = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        c += char(s[i++].unicode());
        ++mantissa;
    }
    if (i < n && s[i] == fs.DecimalSeparator) {
        c += '.';
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            c += char(s[i++].unicode());
            ++mantissa;
        }
    }
    if (mantissa == 0)
        return false;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        c += 'e';
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            c += char(s[i++].unicode());
        int expDigits = 0;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            c += char(s[i++].unicode());
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    char *end = nullptr;
    const double v = std::strtod(c.c_str(), &end);
    if (!std::isfinite(v))
        return false;
    result = v;
    return true;
}

double StrToFloat(const QString &text, const TFormatSettings &fs)
{
    double v;
    if (!TryStrToFloat(text, v, fs))
        throw EConvertError(QLatin1Char('\'') + text + QStringLiteral("' ist kein gültiger Gleitkommawert"));
    return v;
}

double StrToFloatDef(const QString &text, double def, const TFormatSettings &fs)
{
    double v;
    return TryStrToFloat(text, v, fs) ? v : def;
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString IntToHex(qint64 value, int digits)
{
    return QString::number(quint64(value), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

bool TryStrToInt64(const QString &text, qint64 &result)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    quint64 v = 0;
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; i < n; ++i) {
        const int digit = QChar(text[i]).digitValue() >= 0 && text[i].unicode() < 128 ? text[i].digitValue()
                        : (base == 16 && QStringLiteral("abcdef").contains(text[i].toLower()))
                            ? text[i].toLower().unicode() - 'a' + 10 : -1;
        if (digit < 0 || digit >= base)
            return false;
        if (v > (limit - digit) / base)
            return false;
        v = v * base + digit;
    }
    result = negative ? qint64(0 - v) : qint64(v);
    return true;
}

bool TryStrToInt(const QString &text, int &result)
{
    qint64 v;
    if (!TryStrToInt64(text, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    result = int(v);
    return true;
}

qint64 StrToInt64(const QString &text)
{
    qint64 v;
    if (!TryStrToInt64(text, v))
        throw EConvertError(QLatin1Char('\'') + text + QStringLiteral("' ist kein gültiger Integerwert"));
    return v;
}

int StrToInt(const QString &text)
{
    int v;
    if (!TryStrToInt(text, v))
        throw EConvertError(QLatin1Char('\'') + text + QStringLiteral("' ist kein gültiger Integerwert"));
    return v;
}

int StrToIntDef(const QString &text, int def)
{
    int v;
    return TryStrToInt(text, v) ? v : def;
}

bool TryPlainDecimal(QStringView text, qint64 &result)
{
    const bool minus = !text.isEmpty() && text.front() == QLatin1Char('-');
    const qsizetype digits = text.size() - (minus ? 1 : 0);
    if (digits < 1 || digits > 9)
        return false;
    qint64 value = 0;
    for (qsizetype i = minus ? 1 : 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    result = minus ? -value : value;
    return true;
}

qint64 StrToInt64Def(const QString &text, qint64 def)
{
    qint64 v;
    return TryStrToInt64(text, v) ? v : def;
}

qint64 Round(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2233720368547758e18)
        throw EInvalidOp(QStringLiteral("Ungültige Gleitkommaoperation"));
    return static_cast<qint64>(std::nearbyint(value));
}

qint64 Trunc(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2233720368547758e18)
        throw EInvalidOp(QStringLiteral("Ungültige Gleitkommaoperation"));
    return static_cast<qint64>(std::trunc(value));
}

double Frac(double value)
{
    return value - std::trunc(value);
}

double Int(double value)
{
    return std::trunc(value);
}
