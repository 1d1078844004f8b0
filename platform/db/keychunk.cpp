// The identities a cursor holds: whole numbers as numbers, others as text
// (keychunk.h).
#include "platform/db/keychunk.h"

#include <algorithm>
#include <charconv>

bool identityNumber(const QString &id, qint64 &number)
{
    // "I", an optional minus and the digits, without a leading zero (but
    // "I0") and without "-0": exactly the text numberIdentity makes.
    const qsizetype n = id.size();
    if (n < 2 || n > 21 || id[0] != QLatin1Char('I'))
        return false;
    char digits[24];
    for (qsizetype i = 1; i < n; ++i) {
        const char16_t c = id[i].unicode();
        const bool minus = c == u'-' && i == 1;
        if (!minus && (c < u'0' || c > u'9'))
            return false;
        digits[i - 1] = char(c);
    }
    const char *begin = digits, *end = digits + (n - 1);
    const char *first = *begin == '-' ? begin + 1 : begin;
    if (first == end || (*first == '0' && (end - first > 1 || first != begin)))
        return false;
    const auto [ptr, ec] = std::from_chars(begin, end, number);
    return ec == std::errc() && ptr == end;
}

QString numberIdentity(qint64 number)
{
    char text[24];
    text[0] = 'I';
    const auto end = std::to_chars(text + 1, text + sizeof text, number).ptr;
    return QString::fromLatin1(text, qsizetype(end - text));
}

// ---------------------------------------------------------------- TKeyChunk

void TKeyChunk::reserve(int rows)
{
    if (m_texts)
        m_textIds.reserve(size_t(rows));
    else
        m_numbers.reserve(size_t(rows));
    m_order.reserve(size_t(rows) * size_t(m_orderCount));
}

void TKeyChunk::clear()
{
    m_texts = false;
    m_numbers.clear();
    m_textIds.clear();
    m_order.clear();
}

void TKeyChunk::keepTexts()
{
    if (m_texts)
        return;
    m_textIds.reserve(std::max(m_numbers.capacity(), m_numbers.size() + 1));
    for (qint64 n : m_numbers)
        m_textIds.push_back(numberIdentity(n));
    m_numbers.clear();
    m_numbers.shrink_to_fit();
    m_texts = true;
}

void TKeyChunk::appendNumberId(qint64 number)
{
    if (m_texts)
        m_textIds.push_back(numberIdentity(number));
    else
        m_numbers.push_back(number);
}

void TKeyChunk::appendTextId(const QString &id)
{
    qint64 number = 0;
    if (!m_texts && identityNumber(id, number)) {
        m_numbers.push_back(number);
        return;
    }
    keepTexts();
    m_textIds.push_back(id);
}

void TKeyChunk::append(const QList<Variant> &order, const QString &id)
{
    for (int k = 0; k < m_orderCount; ++k)
        m_order.push_back(order.value(k));
    appendTextId(id);
}

void TKeyChunk::append(const TKeyChunk &other)
{
    if (other.m_texts)
        keepTexts();
    if (m_texts) {
        for (int i = 0; i < other.size(); ++i)
            m_textIds.push_back(other.id(i));
    } else {
        m_numbers.insert(m_numbers.end(), other.m_numbers.begin(), other.m_numbers.end());
    }
    m_order.insert(m_order.end(), other.m_order.begin(), other.m_order.end());
}

void TKeyChunk::reverse()
{
    std::reverse(m_numbers.begin(), m_numbers.end());
    std::reverse(m_textIds.begin(), m_textIds.end());
    // Row by row: the values within a row keep their order.
    const size_t rows = size_t(size()), k = size_t(m_orderCount);
    for (size_t i = 0; k > 0 && i < rows / 2; ++i)
        std::swap_ranges(m_order.begin() + i * k, m_order.begin() + (i + 1) * k, m_order.begin() + (rows - 1 - i) * k);
}

void TKeyChunk::truncate(int count)
{
    if (count >= size())
        return;
    if (m_texts)
        m_textIds.resize(size_t(count));
    else
        m_numbers.resize(size_t(count));
    m_order.resize(size_t(count) * size_t(m_orderCount));
}

QString TKeyChunk::id(int i) const
{
    return m_texts ? m_textIds[size_t(i)] : numberIdentity(m_numbers[size_t(i)]);
}

bool TKeyChunk::numberAt(int i, qint64 &number) const
{
    if (m_texts)
        return false;
    number = m_numbers[size_t(i)];
    return true;
}

QList<Variant> TKeyChunk::order(int i) const
{
    QList<Variant> values;
    values.reserve(m_orderCount);
    for (int k = 0; k < m_orderCount; ++k)
        values << orderValue(i, k);
    return values;
}

int TKeyChunk::find(const QString &id) const
{
    if (m_texts) {
        const auto it = std::find(m_textIds.begin(), m_textIds.end(), id);
        return it == m_textIds.end() ? -1 : int(it - m_textIds.begin());
    }
    qint64 number = 0;
    if (!identityNumber(id, number))
        return -1;
    const auto it = std::find(m_numbers.begin(), m_numbers.end(), number);
    return it == m_numbers.end() ? -1 : int(it - m_numbers.begin());
}

bool TKeyChunk::isId(int i, const QString &id) const
{
    if (m_texts)
        return m_textIds[size_t(i)] == id;
    qint64 number = 0;
    return identityNumber(id, number) && m_numbers[size_t(i)] == number;
}

// ---------------------------------------------------------------- TKeyPositions

void TKeyPositions::clear()
{
    m_numbers.clear();
    m_texts.clear();
}

int TKeyPositions::find(const QString &id) const
{
    qint64 number = 0;
    if (identityNumber(id, number))
        return m_numbers.value(number, -1);
    return m_texts.value(id, -1);
}

void TKeyPositions::insert(const QString &id, int pos)
{
    qint64 number = 0;
    if (identityNumber(id, number))
        m_numbers.insert(number, pos);
    else
        m_texts.insert(id, pos);
}

void TKeyPositions::insertChunk(const TKeyChunk &chunk, int first)
{
    const int n = chunk.size();
    qint64 number = 0;
    if (chunk.keepsNumbers()) {
        m_numbers.reserve(m_numbers.size() + n);
        for (int i = 0; i < n; ++i)
            if (chunk.numberAt(i, number))
                m_numbers.insert(number, first + i);
        return;
    }
    for (int i = 0; i < n; ++i)
        insert(chunk.id(i), first + i);
}

void TKeyPositions::eraseChunk(const TKeyChunk &chunk, int first)
{
    qint64 number = 0;
    for (int i = 0; i < chunk.size(); ++i) {
        if (chunk.numberAt(i, number)) {
            const auto it = m_numbers.find(number);
            if (it != m_numbers.end() && it.value() == first + i)
                m_numbers.erase(it);
            continue;
        }
        // A text identity may still be a whole number another chunk keeps as one.
        const QString id = chunk.id(i);
        if (identityNumber(id, number)) {
            const auto it = m_numbers.find(number);
            if (it != m_numbers.end() && it.value() == first + i)
                m_numbers.erase(it);
            continue;
        }
        const auto it = m_texts.find(id);
        if (it != m_texts.end() && it.value() == first + i)
            m_texts.erase(it);
    }
}
