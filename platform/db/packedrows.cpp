#include "platform/db/packedrows.h"

#include <QByteArray>
#include <cstring>
#include <stdexcept>

namespace {

// The kind byte: the Variant's type, and for texts whether the characters
// take one byte each.
constexpr quint8 kLatin1 = 0x80;

bool fitsLatin1(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

} // namespace

TPackedRows::TPackedRows(int rows) : m_starts(size_t(std::max(rows, 0)), kGone) {}

void TPackedRows::reset(int rows)
{
    m_data.clear();
    m_starts.assign(size_t(std::max(rows, 0)), kGone);
    m_open = -1;
    m_openColumns = 0;
    m_openSlot = -1;
    forgetColumns();
}

void TPackedRows::put(const void *p, size_t n)
{
    // One size check and one copy, whatever the length (the block grows by
    // doubling, as push_back would).
    const size_t at = m_data.size();
    m_data.resize(at + n);
    std::memcpy(m_data.data() + at, p, n);
}

void TPackedRows::beginRow(int slot)
{
    if (slot < 0 || m_open >= 0)
        throw std::logic_error("TPackedRows::beginRow");
    if (size_t(slot) >= m_starts.size())
        m_starts.resize(size_t(slot) + 1, kGone);
    if (m_data.size() >= kGone)
        throw std::length_error("TPackedRows: block too large");
    m_open = qsizetype(m_data.size());
    m_openColumns = 0;
    m_openSlot = slot;
    put(&m_openColumns, sizeof m_openColumns);
}

void TPackedRows::endRow()
{
    if (m_open < 0)
        throw std::logic_error("TPackedRows::endRow");
    std::memcpy(m_data.data() + m_open, &m_openColumns, sizeof m_openColumns);
    m_starts[size_t(m_openSlot)] = quint32(m_open);
    m_open = -1;
    forgetColumns();
}

void TPackedRows::addNull()
{
    const quint8 kind = quint8(VarType::Null);
    put(&kind, 1);
    ++m_openColumns;
}

void TPackedRows::addInteger(qint64 v)
{
    const quint8 kind = quint8(VarType::Integer);
    put(&kind, 1);
    put(&v, sizeof v);
    ++m_openColumns;
}

void TPackedRows::addFloat(double v)
{
    const quint8 kind = quint8(VarType::Float);
    put(&kind, 1);
    put(&v, sizeof v);
    ++m_openColumns;
}

void TPackedRows::addLatin1(const char *text, int length)
{
    // Kind, length and characters in one step: most values of a page are texts.
    const quint32 n = quint32(std::max(length, 0));
    const size_t at = m_data.size();
    m_data.resize(at + 1 + sizeof n + n);
    char *to = m_data.data() + at;
    to[0] = char(quint8(VarType::String) | kLatin1);
    std::memcpy(to + 1, &n, sizeof n);
    if (n > 0)
        std::memcpy(to + 1 + sizeof n, text, n);
    ++m_openColumns;
}

void TPackedRows::add(const Variant &v)
{
    const VarType type = v.type();
    switch (type) {
    case VarType::Empty: case VarType::Null: {
        const quint8 kind = quint8(type);
        put(&kind, 1);
        break;
    }
    case VarType::Boolean: case VarType::Integer: {
        const quint8 kind = quint8(type);
        const qint64 i = type == VarType::Boolean ? qint64(v.toBool()) : v.toInt64();
        put(&kind, 1);
        put(&i, sizeof i);
        break;
    }
    case VarType::Float: case VarType::Date: {
        const quint8 kind = quint8(type);
        const double d = type == VarType::Date ? v.toDate() : v.toDouble();
        put(&kind, 1);
        put(&d, sizeof d);
        break;
    }
    case VarType::String: {
        const QString s = v.toString();
        const bool latin1 = fitsLatin1(s);
        const quint8 kind = quint8(type) | (latin1 ? kLatin1 : 0);
        const quint32 n = quint32(s.size());
        put(&kind, 1);
        put(&n, sizeof n);
        if (latin1) {
            const size_t at = m_data.size();
            m_data.resize(at + n);
            for (quint32 i = 0; i < n; ++i)
                m_data[at + i] = char(s[qsizetype(i)].unicode());
        } else {
            put(s.constData(), n * sizeof(QChar));
        }
        break;
    }
    case VarType::Bytes: {
        const quint8 kind = quint8(type);
        const QByteArray b = v.toBytes();
        const quint32 n = quint32(b.size());
        put(&kind, 1);
        put(&n, sizeof n);
        put(b.constData(), n);
        break;
    }
    }
    ++m_openColumns;
}

void TPackedRows::setRow(int slot, const QList<Variant> &values)
{
    // A row without values is a row that is gone, as the cursor reads it.
    if (values.isEmpty()) {
        if (size_t(slot) >= m_starts.size())
            m_starts.resize(size_t(slot) + 1, kGone);
        m_starts[size_t(slot)] = kGone;
        forgetColumns();
        return;
    }
    beginRow(slot);
    for (const Variant &v : values)
        add(v);
    endRow();
}

void TPackedRows::copyRow(int slot, const TPackedRows &from, int row)
{
    if (from.isGone(row)) {
        if (size_t(slot) >= m_starts.size())
            m_starts.resize(size_t(slot) + 1, kGone);
        m_starts[size_t(slot)] = kGone;
        forgetColumns();
        return;
    }
    // The row's bytes: from its start to the end of its last column.
    const qsizetype begin = from.m_starts[size_t(row)];
    qsizetype end = begin + qsizetype(sizeof(quint32));
    const int columns = from.columnCount(row);
    for (int c = 0; c < columns; ++c)
        from.read(end);
    beginRow(slot);
    m_data.resize(size_t(m_open));
    m_data.insert(m_data.end(), from.m_data.begin() + begin, from.m_data.begin() + end);
    m_openColumns = quint32(columns);
    endRow();
}

int TPackedRows::columnCount(int row) const
{
    if (isGone(row))
        return 0;
    quint32 n = 0;
    std::memcpy(&n, m_data.data() + m_starts[size_t(row)], sizeof n);
    return int(n);
}

Variant TPackedRows::read(qsizetype &at) const
{
    const char *p = m_data.data() + at;
    const quint8 kind = quint8(p[0]);
    const VarType type = VarType(kind & ~kLatin1);
    ++at;
    switch (type) {
    case VarType::Empty:
        return Variant();
    case VarType::Null:
        return Variant::Null();
    case VarType::Boolean: case VarType::Integer: {
        qint64 i = 0;
        std::memcpy(&i, p + 1, sizeof i);
        at += qsizetype(sizeof i);
        return type == VarType::Boolean ? Variant(i != 0) : Variant(i);
    }
    case VarType::Float: case VarType::Date: {
        double d = 0;
        std::memcpy(&d, p + 1, sizeof d);
        at += qsizetype(sizeof d);
        return type == VarType::Date ? Variant::fromDate(d) : Variant(d);
    }
    case VarType::String: {
        quint32 n = 0;
        std::memcpy(&n, p + 1, sizeof n);
        at += qsizetype(sizeof n);
        if (kind & kLatin1) {
            at += qsizetype(n);
            return Variant(QString::fromLatin1(p + 1 + sizeof n, qsizetype(n)));
        }
        QString s(qsizetype(n), Qt::Uninitialized);
        std::memcpy(s.data(), p + 1 + sizeof n, n * sizeof(QChar));
        at += qsizetype(n * sizeof(QChar));
        return Variant(s);
    }
    case VarType::Bytes: {
        quint32 n = 0;
        std::memcpy(&n, p + 1, sizeof n);
        at += qsizetype(sizeof n) + qsizetype(n);
        return Variant(QByteArray(p + 1 + sizeof n, qsizetype(n)));
    }
    }
    return Variant();
}

void TPackedRows::findColumns(int row) const
{
    const int columns = columnCount(row);
    m_columnAt.resize(size_t(columns));
    qsizetype at = m_starts[size_t(row)] + qsizetype(sizeof(quint32));
    for (int c = 0; c < columns; ++c) {
        m_columnAt[size_t(c)] = quint32(at);
        // Skipping a value reads only its kind and length.
        const quint8 kind = quint8(m_data[size_t(at)]);
        const VarType type = VarType(kind & ~kLatin1);
        ++at;
        if (type == VarType::String || type == VarType::Bytes) {
            quint32 n = 0;
            std::memcpy(&n, m_data.data() + at, sizeof n);
            at += qsizetype(sizeof n) + qsizetype(n) * (type == VarType::String && !(kind & kLatin1) ? 2 : 1);
        } else if (type != VarType::Empty && type != VarType::Null) {
            at += 8;
        }
    }
    m_columnsRow = row;
}

qsizetype TPackedRows::columnOffset(int row, int column) const
{
    if (column < 0 || column >= columnCount(row))
        return -1;
    if (row != m_columnsRow)
        findColumns(row);
    return qsizetype(m_columnAt[size_t(column)]);
}

Variant TPackedRows::value(int row, int column) const
{
    if (isGone(row))
        return Variant();
    qsizetype at = columnOffset(row, column);
    return at < 0 ? Variant::Null() : read(at);
}

bool TPackedRows::latin1(int row, int column, QLatin1StringView &text) const
{
    if (isGone(row))
        return false;
    const qsizetype at = columnOffset(row, column);
    if (at < 0)
        return false;
    const char *p = m_data.data() + at;
    const quint8 kind = quint8(p[0]);
    if (VarType(kind & ~kLatin1) != VarType::String || !(kind & kLatin1))
        return false;
    quint32 n = 0;
    std::memcpy(&n, p + 1, sizeof n);
    text = QLatin1StringView(p + 1 + sizeof n, qsizetype(n));
    return true;
}

QList<Variant> TPackedRows::row(int row) const
{
    QList<Variant> out;
    const int columns = columnCount(row);
    if (columns == 0)
        return out;
    out.reserve(columns);
    qsizetype at = m_starts[size_t(row)] + qsizetype(sizeof(quint32));
    for (int c = 0; c < columns; ++c)
        out << read(at);
    return out;
}
