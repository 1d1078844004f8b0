#pragma once
// TRowData: what a record node keeps of its record besides the key, in one
// block of memory behind a single pointer: the raw values of the cells that
// keep one, the cell texts and the preview text. A grid in load-all mode
// holds a million of them, so the block is packed: a value takes a few bytes
// for its column and kind and then only what its type needs (nothing for
// Null, eight bytes for a number or a date, a text's characters one byte
// each up to U+00FF), and a text is its length and its characters. A cell
// whose text is what its field shows of its value keeps only the value (the
// control makes the text when asked); a cell of the key's field keeps only a
// mark, its value being the node's key.
//
// The block is written once, when a record is read, from the values and
// texts collected for it; changing one value or text later writes it anew.
#include "platform/runtime/variant.h"

#include <QString>
#include <QStringList>
#include <algorithm>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A value of a row with its column (data index), its kind (a value or a
// lookup value, TNodeVariantData's bits) and whether the cell's text is the
// one its field shows of it.
struct TRowValue
{
    int Column = 0;
    uint8_t Kind = 0;
    bool TextFromValue = false;
    bool IsKey = false;      // the value is the node's key (not held)
    Variant Value = Variant::Null();
};

// Cell texts of a record being read that came as Latin-1 bytes (the
// characters of U+0000..U+00FF, one byte each), in one buffer: per text
// index the offset of its bytes and their length; an offset of -1 (or an
// index beyond) leaves the index's text to the list of QStrings beside it.
struct TLatin1Texts
{
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    std::string bytes;

    bool isEmpty() const
    {
        return std::none_of(spans.begin(), spans.end(), [](const auto &span) { return span.first >= 0; });
    }
    // The places stay (marked unset): the next record sets the same columns
    // again without growing the list one call at a time.
    void clear()
    {
        std::fill(spans.begin(), spans.end(), std::pair<qsizetype, qsizetype>(-1, 0));
        bytes.clear();
    }
    bool has(qsizetype index) const { return index >= 0 && index < qsizetype(spans.size()) && spans[size_t(index)].first >= 0; }
    QLatin1StringView at(qsizetype index) const
    {
        const auto &[offset, length] = spans[size_t(index)];
        return QLatin1StringView(bytes.data() + offset, length);
    }
    void set(qsizetype index, QLatin1StringView text);
    void drop(qsizetype index)
    {
        if (has(index))
            spans[size_t(index)].first = -1;
    }
};

class TRowData
{
public:
    TRowData() = default;
    TRowData(const TRowData &) = delete;
    TRowData &operator=(const TRowData &) = delete;
    ~TRowData() { clear(); }

    bool isEmpty() const { return m_block == nullptr; }
    void clear();
    // The bytes of the block (0 without one).
    size_t byteSize() const;

    // Values, in the order of their column, a value before a lookup value.
    std::vector<TRowValue> values() const;
    // The value of a column and kind; false when the row keeps none.
    bool findValue(int column, uint8_t kind, TRowValue &out) const;
    bool hasValues() const;

    // Texts by column data index; an empty text for an index not held.
    int textCount() const;
    QString text(int index) const;
    QStringList texts() const;

    QString preview() const;

    // Writes the block anew from these parts (values ordered as values()
    // gives them; trailing empty texts are dropped).
    void assign(const std::vector<TRowValue> &values, const QStringList &texts, const QString &preview);
    // The same with some texts as Latin-1 bytes: those of the indexes
    // latin1 has stand for the list's (written without a QString between).
    void assign(const std::vector<TRowValue> &values, const QStringList &texts, const QString &preview,
                const TLatin1Texts &latin1);

private:
    unsigned char *m_block = nullptr;
};
