#include "dbgrid/cellvalue.h"

static_assert(sizeof(TCellValue) == 16, "a cell value stays two words");

void TCellValue::assign(const Variant &v)
{
    switch (v.type()) {
    case VarType::Boolean: m_bits.integer = v.toBool() ? 1 : 0; break;
    case VarType::Integer: m_bits.integer = v.toInt64(); break;
    case VarType::Float: m_bits.real = v.toDouble(); break;
    case VarType::Date: m_bits.real = v.toDate(); break;
    case VarType::String: m_bits.text = new QString(v.toString()); break;
    case VarType::Bytes: m_bits.bytes = new QByteArray(v.toBytes()); break;
    case VarType::Empty:
    case VarType::Null: m_bits.integer = 0; break;
    }
    m_type = uint8_t(v.type());
}

void TCellValue::copyFrom(const TCellValue &o)
{
    Tag = o.Tag;
    Flags = o.Flags;
    switch (o.type()) {
    case VarType::String: m_bits.text = new QString(*o.m_bits.text); break;
    case VarType::Bytes: m_bits.bytes = new QByteArray(*o.m_bits.bytes); break;
    default: m_bits = o.m_bits; break;
    }
    m_type = o.m_type;
}

void TCellValue::release() noexcept
{
    if (type() == VarType::String)
        delete m_bits.text;
    else if (type() == VarType::Bytes)
        delete m_bits.bytes;
    m_type = uint8_t(VarType::Empty);
}

Variant TCellValue::toVariant() const
{
    switch (type()) {
    case VarType::Empty: return Variant();
    case VarType::Null: return Variant::Null();
    case VarType::Boolean: return Variant(m_bits.integer != 0);
    case VarType::Integer: return Variant(m_bits.integer);
    case VarType::Float: return Variant(m_bits.real);
    case VarType::Date: return Variant::fromDate(m_bits.real);
    case VarType::String: return Variant(*m_bits.text);
    case VarType::Bytes: return Variant(*m_bits.bytes);
    }
    return Variant();
}
