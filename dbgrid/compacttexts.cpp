#include "dbgrid/compacttexts.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The block: a length-prefixed count, a flag byte (1: two bytes a character,
// in the machine's order; the block never leaves the process), then per text its length in characters and its characters.
// Lengths are written seven bits a byte, the high bit set on every byte but
// the last.

namespace {

size_t putLength(unsigned char *out, size_t value)
{
    size_t n = 0;
    do {
        unsigned char b = value & 0x7f;
        value >>= 7;
        if (value)
            b |= 0x80;
        if (out)
            out[n] = b;
        ++n;
    } while (value);
    return n;
}

size_t getLength(const unsigned char *&p)
{
    size_t value = 0;
    int shift = 0;
    for (;;) {
        const unsigned char b = *p++;
        value |= size_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return value;
        shift += 7;
    }
}

bool needsWide(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xff)
            return true;
    return false;
}

} // namespace

int TCompactTexts::count() const
{
    if (!m_block)
        return 0;
    const unsigned char *p = m_block;
    return int(getLength(p));
}

QString TCompactTexts::at(int index) const
{
    if (!m_block || index < 0)
        return QString();
    const unsigned char *p = m_block;
    const size_t count = getLength(p);
    if (size_t(index) >= count)
        return QString();
    const bool wide = *p++ != 0;
    const size_t width = wide ? 2 : 1;
    for (int i = 0;; ++i) {
        const size_t length = getLength(p);
        if (i == index) {
            if (length == 0)
                return QString();
            if (!wide)
                return QString::fromLatin1(reinterpret_cast<const char *>(p), qsizetype(length));
            QString text(qsizetype(length), Qt::Uninitialized);
            std::memcpy(text.data(), p, length * 2);
            return text;
        }
        p += length * width;
    }
}

QStringList TCompactTexts::toList() const
{
    QStringList list;
    const int n = count();
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(at(i));
    return list;
}

void TCompactTexts::assign(const QStringList &texts)
{
    qsizetype n = texts.size();
    while (n > 0 && texts[n - 1].isEmpty())
        --n;
    if (n == 0) {
        clear();
        return;
    }
    bool wide = false;
    for (qsizetype i = 0; i < n && !wide; ++i)
        wide = needsWide(texts[i]);
    const size_t width = wide ? 2 : 1;
    size_t size = putLength(nullptr, size_t(n)) + 1;
    for (qsizetype i = 0; i < n; ++i)
        size += putLength(nullptr, size_t(texts[i].size())) + size_t(texts[i].size()) * width;
    auto *block = static_cast<unsigned char *>(std::malloc(size));
    if (!block)
        throw std::bad_alloc();
    unsigned char *p = block;
    p += putLength(p, size_t(n));
    *p++ = wide ? 1 : 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &s = texts[i];
        p += putLength(p, size_t(s.size()));
        if (wide) {
            std::memcpy(p, s.constData(), size_t(s.size()) * 2);
            p += size_t(s.size()) * 2;
        } else {
            for (QChar c : s)
                *p++ = static_cast<unsigned char>(c.unicode());
        }
    }
    clear();
    m_block = block;
}

void TCompactTexts::set(int index, const QString &text)
{
    if (index < 0)
        return;
    QStringList list = toList();
    while (list.size() <= index)
        list.append(QString());
    list[index] = text;
    assign(list);
}

void TCompactTexts::clear()
{
    std::free(m_block);
    m_block = nullptr;
}
