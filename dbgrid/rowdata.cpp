#include "dbgrid/rowdata.h"

#include "platform/runtime/blockpool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The block:
//   flags (1 byte: 1 texts two bytes a character, 2 a preview text follows)
//   the offset of the values from the block's start (2 bytes; 0xffff: the
//     texts are walked to find them)
//   the block's size class in the pool (1 byte; 0xff: from the heap)
//   texts: their count, then per text its length and its characters
//   values: their count, then per value its column, a byte of kind (bits
//     0-1), text-from-value (bit 2), type (bits 3-5) and key (bit 6), and
//     what the type needs: Boolean one byte, Integer a zigzag number, Float
//     and Date eight bytes, String its length, a byte that says whether it
//     has two bytes a character, and the characters, Bytes its length and
//     the bytes; nothing for Empty, Null and the key
//   the preview text, when flagged: length, width byte, characters
// Counts, lengths and columns are written seven bits a byte, the high bit
// set on every byte but the last. Two-byte characters are in the machine's
// order: the block never leaves the process.

namespace {

enum : unsigned char { rdWideTexts = 1, rdPreview = 2 };
enum : unsigned char { rdTextFromValue = 0x04, rdKey = 0x40 };
constexpr size_t kHeaderBytes = 4;
constexpr unsigned kNoOffset = 0xffff;

// Blocks of up to 512 bytes come from a pool of their sizes: a million-row
// grid allocates a block per row. Under AddressSanitizer each is a heap
// block of its own, so that a block used after it was freed is reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kPooledRowBytes = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kPooledRowBytes = 0;
#else
constexpr size_t kPooledRowBytes = 512;
#endif
#else
constexpr size_t kPooledRowBytes = 512;
#endif
constexpr size_t kRowGranule = 16;
constexpr unsigned char kHeapBlock = 0xff;

// On the GUI thread, as every node; it lives as long as the program (rows
// of nodes destroyed at its end still go back to it).
TBlockPool &rowPool()
{
    static TBlockPool *pool = new TBlockPool(kPooledRowBytes);
    return *pool;
}

size_t putCount(unsigned char *out, uint64_t value)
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

uint64_t getCount(const unsigned char *&p)
{
    uint64_t value = 0;
    int shift = 0;
    for (;;) {
        const unsigned char b = *p++;
        value |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return value;
        shift += 7;
    }
}

bool isWide(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xff)
            return true;
    return false;
}

// Writes the characters of s, one or two bytes each (out null: only counts).
size_t putChars(unsigned char *out, const QString &s, bool wide)
{
    const size_t n = size_t(s.size());
    if (!out)
        return wide ? 2 * n : n;
    if (wide) {
        std::memcpy(out, s.constData(), 2 * n);
        return 2 * n;
    }
    const QChar *c = s.constData();
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(c[i].unicode());
    return n;
}

QString getChars(const unsigned char *&p, size_t length, bool wide)
{
    if (length == 0)
        return QString();
    if (!wide) {
        QString s = QString::fromLatin1(reinterpret_cast<const char *>(p), qsizetype(length));
        p += length;
        return s;
    }
    QString s(qsizetype(length), Qt::Uninitialized);
    std::memcpy(s.data(), p, 2 * length);
    p += 2 * length;
    return s;
}

// A text with its own width byte (a String value, the preview).
size_t putText(unsigned char *out, const QString &s)
{
    const bool wide = isWide(s);
    size_t n = putCount(out, uint64_t(s.size()));
    if (out)
        out[n] = wide ? 1 : 0;
    ++n;
    return n + putChars(out ? out + n : nullptr, s, wide);
}

QString getText(const unsigned char *&p)
{
    const size_t length = size_t(getCount(p));
    const bool wide = *p++ != 0;
    return getChars(p, length, wide);
}

uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t unzigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

size_t putValue(unsigned char *out, const TRowValue &v)
{
    size_t n = putCount(out, uint64_t(v.Column));
    const Variant &value = v.Value;
    const auto type = v.IsKey ? 0u : unsigned(value.type());
    if (out)
        out[n] = static_cast<unsigned char>((v.Kind & 0x03) | (v.TextFromValue ? rdTextFromValue : 0) | (type << 3)
                                            | (v.IsKey ? rdKey : 0));
    ++n;
    if (v.IsKey)
        return n;
    unsigned char *at = out ? out + n : nullptr;
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
        break;
    case VarType::Boolean:
        if (at)
            *at = value.toBool() ? 1 : 0;
        ++n;
        break;
    case VarType::Integer:
        n += putCount(at, zigzag(value.toInt64()));
        break;
    case VarType::Float:
    case VarType::Date: {
        const double d = value.type() == VarType::Date ? value.toDate() : value.toDouble();
        if (at)
            std::memcpy(at, &d, sizeof d);
        n += sizeof d;
        break;
    }
    case VarType::String:
        n += putText(at, value.toString());
        break;
    case VarType::Bytes: {
        const QByteArray b = value.toBytes();
        const size_t k = putCount(at, uint64_t(b.size()));
        if (at)
            std::memcpy(at + k, b.constData(), size_t(b.size()));
        n += k + size_t(b.size());
        break;
    }
    }
    return n;
}

// Reads a value; with out null it is only skipped.
void getValue(const unsigned char *&p, TRowValue *out)
{
    const int column = int(getCount(p));
    const unsigned char bits = *p++;
    const auto type = VarType((bits >> 3) & 0x07);
    const bool key = bits & rdKey;
    if (out) {
        out->Column = column;
        out->Kind = bits & 0x03;
        out->TextFromValue = bits & rdTextFromValue;
        out->IsKey = key;
        out->Value = Variant();
    }
    if (key)
        return;
    switch (type) {
    case VarType::Empty:
        break;
    case VarType::Null:
        if (out)
            out->Value = Variant::Null();
        break;
    case VarType::Boolean:
        if (out)
            out->Value = Variant(*p != 0);
        ++p;
        break;
    case VarType::Integer: {
        const int64_t i = unzigzag(getCount(p));
        if (out)
            out->Value = Variant(qint64(i));
        break;
    }
    case VarType::Float:
    case VarType::Date: {
        double d;
        std::memcpy(&d, p, sizeof d);
        p += sizeof d;
        if (out)
            out->Value = type == VarType::Date ? Variant::fromDate(d) : Variant(d);
        break;
    }
    case VarType::String:
        if (out)
            out->Value = Variant(getText(p));
        else
            getText(p);
        break;
    case VarType::Bytes: {
        const size_t length = size_t(getCount(p));
        if (out)
            out->Value = Variant(QByteArray(reinterpret_cast<const char *>(p), qsizetype(length)));
        p += length;
        break;
    }
    }
}

void skipTexts(const unsigned char *&p, bool wide)
{
    const size_t count = size_t(getCount(p));
    for (size_t i = 0; i < count; ++i)
        p += size_t(getCount(p)) * (wide ? 2 : 1);
}

const unsigned char *valuesOf(const unsigned char *block)
{
    const unsigned offset = unsigned(block[1]) | unsigned(block[2]) << 8;
    if (offset != kNoOffset)
        return block + offset;
    const unsigned char *p = block + kHeaderBytes;
    skipTexts(p, block[0] & rdWideTexts);
    return p;
}

} // namespace

void TRowData::clear()
{
    if (!m_block)
        return;
    const unsigned char sizeClass = m_block[3];
    rowPool().release(m_block, sizeClass == kHeapBlock ? SIZE_MAX : (size_t(sizeClass) + 1) * kRowGranule);
    m_block = nullptr;
}

size_t TRowData::byteSize() const
{
    if (!m_block)
        return 0;
    const unsigned char *p = valuesOf(m_block);
    const size_t count = size_t(getCount(p));
    for (size_t i = 0; i < count; ++i)
        getValue(p, nullptr);
    if (m_block[0] & rdPreview)
        getText(p);
    return size_t(p - m_block);
}

std::vector<TRowValue> TRowData::values() const
{
    std::vector<TRowValue> list;
    if (!m_block)
        return list;
    const unsigned char *p = valuesOf(m_block);
    const size_t count = size_t(getCount(p));
    list.resize(count);
    for (size_t i = 0; i < count; ++i)
        getValue(p, &list[i]);
    return list;
}

bool TRowData::findValue(int column, uint8_t kind, TRowValue &out) const
{
    if (!m_block)
        return false;
    const unsigned char *p = valuesOf(m_block);
    const size_t count = size_t(getCount(p));
    for (size_t i = 0; i < count; ++i) {
        // The column and kind byte are looked at before the value is read.
        const unsigned char *at = p;
        const int c = int(getCount(at));
        if (c > column)
            return false;
        if (c == column && (*at & 0x03) == kind) {
            getValue(p, &out);
            return true;
        }
        getValue(p, nullptr);
    }
    return false;
}

bool TRowData::hasValues() const
{
    if (!m_block)
        return false;
    const unsigned char *p = valuesOf(m_block);
    return getCount(p) != 0;
}

int TRowData::textCount() const
{
    if (!m_block)
        return 0;
    const unsigned char *p = m_block + kHeaderBytes;
    return int(getCount(p));
}

QString TRowData::text(int index) const
{
    if (!m_block || index < 0)
        return QString();
    const bool wide = m_block[0] & rdWideTexts;
    const unsigned char *p = m_block + kHeaderBytes;
    const size_t count = size_t(getCount(p));
    if (size_t(index) >= count)
        return QString();
    for (int i = 0;; ++i) {
        const size_t length = size_t(getCount(p));
        if (i == index)
            return getChars(p, length, wide);
        p += length * (wide ? 2 : 1);
    }
}

QStringList TRowData::texts() const
{
    QStringList list;
    if (!m_block)
        return list;
    const bool wide = m_block[0] & rdWideTexts;
    const unsigned char *p = m_block + kHeaderBytes;
    const size_t count = size_t(getCount(p));
    list.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t length = size_t(getCount(p));
        list.append(getChars(p, length, wide));
    }
    return list;
}

QString TRowData::preview() const
{
    if (!m_block || !(m_block[0] & rdPreview))
        return QString();
    const unsigned char *p = valuesOf(m_block);
    const size_t count = size_t(getCount(p));
    for (size_t i = 0; i < count; ++i)
        getValue(p, nullptr);
    return getText(p);
}

void TLatin1Texts::set(qsizetype index, QLatin1StringView text)
{
    if (index < 0)
        return;
    if (qsizetype(spans.size()) <= index)
        spans.resize(size_t(index) + 1, {-1, 0});
    spans[size_t(index)] = {qsizetype(bytes.size()), text.size()};
    bytes.append(text.data(), size_t(text.size()));
}

void TRowData::assign(const std::vector<TRowValue> &values, const QStringList &texts, const QString &preview)
{
    assign(values, texts, preview, TLatin1Texts());
}

void TRowData::assign(const std::vector<TRowValue> &values, const QStringList &texts, const QString &preview,
                      const TLatin1Texts &latin1)
{
    const auto length = [&](qsizetype i) {
        return latin1.has(i) ? latin1.at(i).size() : i < texts.size() ? texts[i].size() : 0;
    };
    qsizetype textCount = std::max(texts.size(), qsizetype(latin1.spans.size()));
    while (textCount > 0 && length(textCount - 1) == 0)
        --textCount;
    if (textCount == 0 && values.empty() && preview.isEmpty()) {
        clear();
        return;
    }
    bool wide = false;
    for (qsizetype i = 0; i < textCount && !wide; ++i)
        wide = !latin1.has(i) && i < texts.size() && isWide(texts[i]);
    // Measured first, then written into a block of exactly that size.
    size_t textBytes = putCount(nullptr, uint64_t(textCount));
    for (qsizetype i = 0; i < textCount; ++i)
        textBytes += putCount(nullptr, uint64_t(length(i))) + size_t(length(i)) * (wide ? 2 : 1);
    size_t valueBytes = putCount(nullptr, values.size());
    for (const TRowValue &v : values)
        valueBytes += putValue(nullptr, v);
    const size_t previewBytes = preview.isEmpty() ? 0 : putText(nullptr, preview);
    const size_t size = kHeaderBytes + textBytes + valueBytes + previewBytes;
    auto *block = static_cast<unsigned char *>(rowPool().allocate(size));
    const size_t offset = kHeaderBytes + textBytes;
    block[0] = static_cast<unsigned char>((wide ? rdWideTexts : 0) | (preview.isEmpty() ? 0 : rdPreview));
    const unsigned stored = offset < kNoOffset ? unsigned(offset) : kNoOffset;
    block[1] = static_cast<unsigned char>(stored & 0xff);
    block[2] = static_cast<unsigned char>(stored >> 8);
    block[3] = rowPool().pooled(size) ? static_cast<unsigned char>((size - 1) / kRowGranule) : kHeapBlock;
    unsigned char *p = block + kHeaderBytes;
    p += putCount(p, uint64_t(textCount));
    for (qsizetype i = 0; i < textCount; ++i) {
        p += putCount(p, uint64_t(length(i)));
        if (!latin1.has(i)) {
            if (i < texts.size())
                p += putChars(p, texts[i], wide);
            continue;
        }
        const QLatin1StringView bytes = latin1.at(i);
        if (!wide) {
            std::memcpy(p, bytes.data(), size_t(bytes.size()));
            p += bytes.size();
            continue;
        }
        for (const char c : bytes) {
            const char16_t wideChar = char16_t(static_cast<unsigned char>(c));
            std::memcpy(p, &wideChar, 2);
            p += 2;
        }
    }
    p += putCount(p, values.size());
    for (const TRowValue &v : values)
        p += putValue(p, v);
    if (!preview.isEmpty())
        p += putText(p, preview);
    clear();
    m_block = block;
}
