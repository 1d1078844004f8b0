#pragma once
// TPackedRows: the rows of a page as one block of bytes instead of a list of
// Variants per row (72 bytes a value, a text in an allocation of its own).
// Each value is a kind byte and its payload: nothing for Empty and Null,
// 8 bytes for numbers, booleans and dates, a length and the characters
// (one byte each while every character fits, else two) for a text, a
// length and the bytes for a byte array. A row is written once, in any
// order of the page's slots, and read a value at a time; a slot never
// written is a row that is gone.
//
// TRowRef: one row of a block, keeping the block alive; the dataset's
// current row reads its fields through it without copying the row.
#include "platform/runtime/variant.h"

#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

// The bytes of a block grow without being cleared first: every byte added
// is written at once, so clearing it before is work for nothing.
template <class T>
struct TUnclearedAllocator : std::allocator<T>
{
    using value_type = T;
    TUnclearedAllocator() = default;
    template <class U>
    TUnclearedAllocator(const TUnclearedAllocator<U> &) noexcept {}
    template <class U>
    struct rebind
    {
        using other = TUnclearedAllocator<U>;
    };
    template <class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... A>
    void construct(U *p, A &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(args)...);
    }
};

class TPackedRows
{
public:
    explicit TPackedRows(int rows = 0);

    int count() const { return int(m_starts.size()); }
    // Empty again with rows slots never written, keeping its memory.
    void reset(int rows);
    // Room for bytes of values in all (the block grows as needed).
    void reserveBytes(size_t bytes) { m_data.reserve(bytes); }
    size_t byteCount() const { return m_data.size(); }

    // Writing a row into a slot: beginRow, one add per column, endRow. A
    // slot written again gets the new row.
    void beginRow(int slot);
    void add(const Variant &v);
    void addNull();
    void addInteger(qint64 v);
    void addFloat(double v);
    // Characters of U+0000..U+00FF, one byte each.
    void addLatin1(const char *text, int length);
    void endRow();
    void setRow(int slot, const QList<Variant> &values);
    // Another block's row into a slot of this one (a gone row stays gone).
    void copyRow(int slot, const TPackedRows &from, int row);

    bool isGone(int row) const { return row < 0 || row >= count() || m_starts[size_t(row)] == kGone; }
    int columnCount(int row) const;
    // Null beyond the row's columns; Empty for a gone row.
    Variant value(int row, int column) const;
    // A text value kept one byte a character: its characters where they
    // lie in the block (valid while the block is neither written nor
    // freed); false for any other value.
    bool latin1(int row, int column, QLatin1StringView &text) const;
    QList<Variant> row(int row) const;

private:
    static constexpr quint32 kGone = 0xffffffffu;
    // The offset of a column's kind byte in the row; -1 beyond the row.
    qsizetype columnOffset(int row, int column) const;
    // The offsets of every column of one row, made in one pass: a row's
    // fields are read one after the other, each without skipping the
    // values before it again. Like every read of a block, from the thread
    // of its cursor only.
    void findColumns(int row) const;
    void forgetColumns() const { m_columnsRow = -1; }
    // The value at an offset, and the offset after it.
    Variant read(qsizetype &at) const;
    void put(const void *p, size_t n);

    std::vector<char, TUnclearedAllocator<char>> m_data;
    std::vector<quint32> m_starts;   // per slot: offset of its column count, kGone
    qsizetype m_open = -1;           // the row being written: offset of its column count
    quint32 m_openColumns = 0;
    int m_openSlot = -1;
    mutable int m_columnsRow = -1;            // the row m_columnAt belongs to
    mutable std::vector<quint32> m_columnAt;
};

class TRowRef
{
public:
    TRowRef() = default;
    TRowRef(std::shared_ptr<const TPackedRows> rows, int row) : m_rows(std::move(rows)), m_row(row) {}

    // Of a block at all (the row may be gone).
    bool inBlock() const { return m_rows != nullptr; }
    // A row of a block that is not gone.
    bool isRow() const { return m_rows && !m_rows->isGone(m_row); }
    int size() const { return isRow() ? m_rows->columnCount(m_row) : 0; }
    Variant value(int column) const { return isRow() ? m_rows->value(m_row, column) : Variant::Null(); }
    bool latin1(int column, QLatin1StringView &text) const { return isRow() && m_rows->latin1(m_row, column, text); }
    QList<Variant> toList() const { return isRow() ? m_rows->row(m_row) : QList<Variant>(); }

private:
    std::shared_ptr<const TPackedRows> m_rows;
    int m_row = -1;
};
