#pragma once
// TCellValueList: the raw cell values of a record node, in one block led by
// its size and room, reached through a single pointer (a node of a grid that
// holds a million records is a pointer smaller than with a std::vector). Only
// what a node needs: walking, inserting one value, erasing by a condition,
// room ahead of a fill and none left after it.
#include "dbgrid/cellvalue.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

class TCellValueList
{
public:
    TCellValueList() = default;
    TCellValueList(const TCellValueList &) = delete;
    TCellValueList &operator=(const TCellValueList &) = delete;
    ~TCellValueList() { clear(); }

    size_t size() const { return m_block ? m_block->size : 0; }
    size_t capacity() const { return m_block ? m_block->room : 0; }
    bool empty() const { return size() == 0; }
    TCellValue *begin() { return m_block ? m_block->values() : nullptr; }
    TCellValue *end() { return begin() + size(); }
    const TCellValue *begin() const { return m_block ? m_block->values() : nullptr; }
    const TCellValue *end() const { return begin() + size(); }

    void reserve(size_t room)
    {
        if (room > capacity())
            resize(room);
    }
    void shrink_to_fit()
    {
        if (empty())
            clear();
        else if (capacity() > size())
            resize(size());
    }
    // Inserts before at; returns the place of the inserted value.
    TCellValue *insert(TCellValue *at, TCellValue &&value)
    {
        const size_t index = size_t(at - begin());
        if (size() == capacity())
            resize(size() < 2 ? 2 : size() * 2);
        TCellValue *v = begin();
        const size_t n = size();
        if (index < n) {
            new (v + n) TCellValue(std::move(v[n - 1]));
            for (size_t i = n - 1; i > index; --i)
                v[i] = std::move(v[i - 1]);
            v[index] = std::move(value);
        } else {
            new (v + n) TCellValue(std::move(value));
        }
        ++m_block->size;
        return v + index;
    }
    template <typename Pred> void eraseIf(Pred pred)
    {
        TCellValue *v = begin();
        size_t kept = 0;
        for (size_t i = 0; i < size(); ++i) {
            if (pred(std::as_const(v[i])))
                continue;
            if (kept != i)
                v[kept] = std::move(v[i]);
            ++kept;
        }
        for (size_t i = kept; i < size(); ++i)
            v[i].~TCellValue();
        if (m_block)
            m_block->size = uint32_t(kept);
    }
    void clear()
    {
        if (!m_block)
            return;
        for (TCellValue &v : *this)
            v.~TCellValue();
        std::free(m_block);
        m_block = nullptr;
    }

private:
    struct Block
    {
        uint32_t size;
        uint32_t room;
        TCellValue *values() { return reinterpret_cast<TCellValue *>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(TCellValue) == 0);

    void resize(size_t room)
    {
        auto *block = static_cast<Block *>(std::malloc(sizeof(Block) + room * sizeof(TCellValue)));
        if (!block)
            throw std::bad_alloc();
        block->size = 0;
        block->room = uint32_t(room);
        TCellValue *to = block->values();
        for (TCellValue &v : *this) {
            new (to + block->size) TCellValue(std::move(v));
            ++block->size;
        }
        clear();
        m_block = block;
    }

    Block *m_block = nullptr;
};
