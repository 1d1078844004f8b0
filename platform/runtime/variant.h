#pragma once
// Variant: the value type of fields, cells and settings. Unlike QVariant it keeps
// Empty (never assigned) apart from Null (assigned "no value"). Dates and times
// are day counts from 30 Dec 1899 held as double (see datetime.h).
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>

enum class VarType { Empty, Null, Boolean, Integer, Float, Date, String, Bytes };

class Variant
{
public:
    Variant() = default;                      // Empty
    Variant(bool v) : m_type(VarType::Boolean), m_int(v ? 1 : 0) {}
    Variant(int v) : m_type(VarType::Integer), m_int(v) {}
    Variant(qint64 v) : m_type(VarType::Integer), m_int(v) {}
    Variant(double v) : m_type(VarType::Float), m_float(v) {}
    Variant(const QString &v) : m_type(VarType::String), m_str(v) {}
    Variant(const char *v) : m_type(VarType::String), m_str(QString::fromUtf8(v)) {}
    Variant(const QByteArray &v) : m_type(VarType::Bytes), m_bytes(v) {}

    static Variant Null() { Variant v; v.m_type = VarType::Null; return v; }
    static Variant fromDate(double dayCount) { Variant v; v.m_type = VarType::Date; v.m_float = dayCount; return v; }
    static Variant fromQVariant(const QVariant &v);   // invalid -> Empty, null -> Null

    VarType type() const { return m_type; }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isEmptyOrNull() const { return m_type == VarType::Empty || m_type == VarType::Null; }
    bool isNumeric() const { return m_type == VarType::Integer || m_type == VarType::Float || m_type == VarType::Boolean; }

    // Conversions. Empty converts to 0 / "" / false; Null raises EVariantError
    // for numbers and gives "" for text; text that is no number raises.
    // Numbers and dates become text in the current format settings ("1,5",
    // "05.03.2026 14:07:09"); text becomes a number with the settings' decimal
    // separator or a point, and a date from the short date format.
    QString toString() const;
    qint64 toInt64() const;
    int toInt() const { return static_cast<int>(toInt64()); }
    double toDouble() const;
    bool toBool() const;
    double toDate() const;            // day count
    QByteArray toBytes() const;
    QVariant toQVariant() const;      // Empty -> invalid, Null -> null QVariant

    // Strict equality of type class and value (Integer 1 == Float 1.0).
    bool operator==(const Variant &o) const { return compare(*this, o) == 0; }
    bool operator!=(const Variant &o) const { return !(*this == o); }

    // A total order over all values: Empty < Null < numbers, booleans and dates
    // (by value) < strings (case-sensitive, by code unit) < bytes.
    static int compare(const Variant &a, const Variant &b);

private:
    VarType m_type = VarType::Empty;
    qint64 m_int = 0;
    double m_float = 0.0;
    QString m_str;
    QByteArray m_bytes;
};
