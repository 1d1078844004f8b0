#pragma once
// TCellValue: a value as the grid's nodes keep it, in 16 bytes instead of a
// Variant's 72. Numbers, booleans and dates are held inline, a text or a
// byte array in a block of its own (sharing the characters with the Variant
// it came from). A grid in load-all mode keeps a key and a few raw values for
// each of a million records, so the size counts. Six bytes of the padding
// are left to the owner (a record node keeps its column index there).
#include "platform/runtime/variant.h"

#include <cstdint>

class TCellValue
{
public:
    TCellValue() = default;  // Empty
    TCellValue(const Variant &v) { assign(v); }
    TCellValue(const TCellValue &o) { copyFrom(o); }
    TCellValue(TCellValue &&o) noexcept { take(o); }
    ~TCellValue() { release(); }
    TCellValue &operator=(const TCellValue &o)
    {
        if (this != &o) {
            release();
            copyFrom(o);
        }
        return *this;
    }
    TCellValue &operator=(TCellValue &&o) noexcept
    {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    TCellValue &operator=(const Variant &v)
    {
        TCellValue copy(v);
        return *this = std::move(copy);
    }

    VarType type() const { return VarType(m_type); }
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    bool isEmptyOrNull() const { return isEmpty() || isNull(); }
    Variant toVariant() const;
    operator Variant() const { return toVariant(); }
    QString toString() const { return toVariant().toString(); }
    int toInt() const { return toVariant().toInt(); }

    // Free for the owner; copied with the value.
    uint16_t Tag = 0;
    uint8_t Flags = 0;

private:
    void assign(const Variant &v);
    void copyFrom(const TCellValue &o);
    void take(TCellValue &o) noexcept
    {
        m_type = o.m_type;
        Tag = o.Tag;
        Flags = o.Flags;
        m_bits = o.m_bits;
        o.m_type = uint8_t(VarType::Empty);
    }
    void release() noexcept;

    uint8_t m_type = uint8_t(VarType::Empty);
    union Bits
    {
        qint64 integer;
        double real;
        QString *text;
        QByteArray *bytes;
    } m_bits{0};
};
