#include "platform/runtime/variant.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"

#include <QDateTime>
#include <cmath>

Variant Variant::fromQVariant(const QVariant &v)
{
    if (!v.isValid())
        return Variant();
    if (v.isNull())
        return Null();
    switch (v.typeId()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
        return Variant(v.toLongLong());
    case QMetaType::ULongLong: case QMetaType::ULong:
        return Variant(static_cast<qint64>(v.toULongLong()));
    case QMetaType::Double: case QMetaType::Float: return Variant(v.toDouble());
    case QMetaType::QByteArray: return Variant(v.toByteArray());
    case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QTime: {
        static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
        QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                     : v.typeId() == QMetaType::QTime ? QDateTime(QDate(1899, 12, 30), v.toTime())
                     : v.toDateTime();
        dt.setTimeSpec(Qt::LocalTime);
        const qint64 days = epoch.date().daysTo(dt.date());
        const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
        return fromDate(days >= 0 ? days + frac : days - frac);
    }
    default: return Variant(v.toString());
    }
}

QString Variant::toString() const
{
    switch (m_type) {
    case VarType::Empty: case VarType::Null: return QString();
    case VarType::Boolean: return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer: return QString::number(m_int);
    case VarType::Float: return FloatToStr(m_float);
    case VarType::Date: return std::isfinite(m_float) && std::fabs(m_float) < 2958466.0 ? DateTimeToStr(m_float)
                                                                                       : FloatToStr(m_float);
    case VarType::String: return m_str;
    case VarType::Bytes: return QString::fromLatin1(m_bytes);
    }
    return QString();
}

qint64 Variant::toInt64() const
{
    switch (m_type) {
    case VarType::Empty: return 0;
    case VarType::Null: throw EVariantError(QStringLiteral("Invalid variant type conversion"));
    case VarType::Boolean: return m_int ? -1 : 0;
    case VarType::Integer: return m_int;
    case VarType::Float: case VarType::Date: return static_cast<qint64>(std::nearbyint(m_float));
    case VarType::String: {
        bool ok = false;
        const qint64 v = m_str.trimmed().toLongLong(&ok);
        if (!ok)
            throw EVariantError(QStringLiteral("Could not convert variant of type (String) into type (Integer)"));
        return v;
    }
    case VarType::Bytes: break;
    }
    throw EVariantError(QStringLiteral("Invalid variant type conversion"));
}

double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty: return 0.0;
    case VarType::Null: throw EVariantError(QStringLiteral("Invalid variant type conversion"));
    case VarType::Boolean: return m_int ? -1.0 : 0.0;
    case VarType::Integer: return static_cast<double>(m_int);
    case VarType::Float: case VarType::Date: return m_float;
    case VarType::String: {
        double v = 0;
        if (TryStrToFloat(m_str, v))
            return v;
        bool ok = false;
        QString s = m_str.trimmed();
        v = s.toDouble(&ok);
        if (!ok) {
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            v = s.toDouble(&ok);
        }
        if (!ok)
            throw EVariantError(QStringLiteral("Could not convert variant of type (String) into type (Double)"));
        return v;
    }
    case VarType::Bytes: break;
    }
    throw EVariantError(QStringLiteral("Invalid variant type conversion"));
}

bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Empty: return false;
    case VarType::String: {
        const QString s = m_str.trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        return toDouble() != 0.0;
    }
    default: return toDouble() != 0.0;
    }
}

double Variant::toDate() const
{
    if (m_type == VarType::String) {
        TDateTime d;
        if (TryStrToDateTime(m_str, d))
            return d;
    }
    return toDouble();
}

QByteArray Variant::toBytes() const
{
    if (m_type == VarType::Bytes)
        return m_bytes;
    return toString().toUtf8();
}

QVariant Variant::toQVariant() const
{
    switch (m_type) {
    case VarType::Empty: return QVariant();
    case VarType::Null: return QVariant(QMetaType(QMetaType::QString));
    case VarType::Boolean: return QVariant(m_int != 0);
    case VarType::Integer: return QVariant(m_int);
    case VarType::Float: case VarType::Date: return QVariant(m_float);
    case VarType::String: return QVariant(m_str);
    case VarType::Bytes: return QVariant(m_bytes);
    }
    return QVariant();
}

// An integer against a float without rounding the integer to a double
// (which would make 2^53 + 1 equal to 2^53 and break transitivity).
static int compareIntToDouble(qint64 i, double d)
{
    if (d >= 9223372036854775808.0)
        return -1;
    if (d < -9223372036854775808.0)
        return 1;
    const double whole = std::trunc(d);
    const qint64 w = qint64(whole);
    if (i != w)
        return i < w ? -1 : 1;
    return d > whole ? -1 : (d < whole ? 1 : 0);
}

static int rank(VarType t)
{
    switch (t) {
    case VarType::Empty: return 0;
    case VarType::Null: return 1;
    case VarType::Boolean: case VarType::Integer: case VarType::Float: case VarType::Date: return 2;
    case VarType::String: return 3;
    case VarType::Bytes: return 4;
    }
    return 5;
}

int Variant::compare(const Variant &a, const Variant &b)
{
    const int ra = rank(a.m_type), rb = rank(b.m_type);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 2: {
        const bool ia = a.m_type == VarType::Integer || a.m_type == VarType::Boolean;
        const bool ib = b.m_type == VarType::Integer || b.m_type == VarType::Boolean;
        if (ia && ib)
            return a.m_int < b.m_int ? -1 : (a.m_int > b.m_int ? 1 : 0);
        // NaN sorts after every number so the order stays total.
        const bool nx = !ia && std::isnan(a.m_float), ny = !ib && std::isnan(b.m_float);
        if (nx || ny)
            return nx == ny ? 0 : (nx ? 1 : -1);
        if (ia)
            return compareIntToDouble(a.m_int, b.m_float);
        if (ib)
            return -compareIntToDouble(b.m_int, a.m_float);
        const double x = a.m_float, y = b.m_float;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 3: {
        const int c = QString::compare(a.m_str, b.m_str, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 4: {
        const int c = a.m_bytes.compare(b.m_bytes);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: return 0;
    }
}
