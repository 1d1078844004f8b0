// The flat row list of the tree list in blocks.
#include "treelist/tree/tlflatrows.h"

#include <algorithm>

void TuxFlatRows::Clear()
{
    for (const auto &block : m_blocks)
        for (TuxTreeListNode *node : block->rows)
            setMark(node, nullptr);
    m_blocks.clear();
    m_startsValid = 0;
    m_count = 0;
}

void TuxFlatRows::Drop()
{
    for (auto &block : m_blocks) {
        block->dropped = true;
        block->rows = {};
        m_dropped.push_back(std::move(block));
    }
    m_blocks.clear();
    m_startsValid = 0;
    m_count = 0;
}

void TuxFlatRows::Assign(const std::vector<TuxTreeListNode *> &rows)
{
    Clear();
    for (size_t i = 0; i < rows.size(); i += kBlockSize) {
        auto block = std::make_unique<Block>();
        block->rows.assign(rows.begin() + qsizetype(i), rows.begin() + qsizetype(std::min(rows.size(), i + kBlockSize)));
        for (TuxTreeListNode *node : block->rows)
            setMark(node, block.get());
        m_blocks.push_back(std::move(block));
    }
    m_count = int(rows.size());
    renumber(0);
}

void TuxFlatRows::renumber(int fromBlock)
{
    for (size_t b = size_t(std::max(fromBlock, 0)); b < m_blocks.size(); ++b)
        m_blocks[b]->position = int(b);
    m_startsValid = std::min(m_startsValid, std::max(fromBlock, 0));
}

void TuxFlatRows::ensureStarts(int upToBlock) const
{
    if (upToBlock < m_startsValid)
        return;
    int start = m_startsValid == 0 ? 0 : m_blocks[size_t(m_startsValid - 1)]->start
                                             + int(m_blocks[size_t(m_startsValid - 1)]->rows.size());
    for (int b = m_startsValid; b <= upToBlock && b < int(m_blocks.size()); ++b) {
        m_blocks[size_t(b)]->start = start;
        start += int(m_blocks[size_t(b)]->rows.size());
        m_startsValid = b + 1;
    }
}

int TuxFlatRows::blockOf(int index) const
{
    ensureStarts(int(m_blocks.size()) - 1);
    const auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                                     [](int i, const std::unique_ptr<Block> &b) { return i < b->start; });
    return int(it - m_blocks.begin()) - 1;
}

TuxTreeListNode *TuxFlatRows::At(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    const Block &block = *m_blocks[size_t(blockOf(index))];
    return block.rows[size_t(index - block.start)];
}

int TuxFlatRows::IndexOf(const TuxTreeListNode *node) const
{
    const Block *block = node ? mark(node) : nullptr;
    if (!block)
        return -1;
    const auto it = std::find(block->rows.begin(), block->rows.end(), node);
    if (it == block->rows.end())
        return -1;
    ensureStarts(block->position);
    return block->start + int(it - block->rows.begin());
}

TuxTreeListNode *TuxFlatRows::After(const TuxTreeListNode *node) const
{
    const Block *block = node ? mark(node) : nullptr;
    if (!block)
        return nullptr;
    const auto it = std::find(block->rows.begin(), block->rows.end(), node);
    if (it == block->rows.end())
        return nullptr;
    if (it + 1 != block->rows.end())
        return *(it + 1);
    for (size_t b = size_t(block->position) + 1; b < m_blocks.size(); ++b)
        if (!m_blocks[b]->rows.empty())
            return m_blocks[b]->rows.front();
    return nullptr;
}

void TuxFlatRows::splitIfLarge(int b)
{
    Block *block = m_blocks[size_t(b)].get();
    if (int(block->rows.size()) <= 2 * kBlockSize)
        return;
    std::vector<std::unique_ptr<Block>> parts;
    for (size_t i = kBlockSize; i < block->rows.size(); i += kBlockSize) {
        auto part = std::make_unique<Block>();
        part->rows.assign(block->rows.begin() + qsizetype(i),
                          block->rows.begin() + qsizetype(std::min(block->rows.size(), i + kBlockSize)));
        for (TuxTreeListNode *node : part->rows)
            setMark(node, part.get());
        parts.push_back(std::move(part));
    }
    block->rows.resize(kBlockSize);
    m_blocks.insert(m_blocks.begin() + b + 1, std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    renumber(b);
}

void TuxFlatRows::Insert(int index, const std::vector<TuxTreeListNode *> &rows)
{
    if (rows.empty())
        return;
    index = std::clamp(index, 0, m_count);
    if (m_blocks.empty()) {
        m_blocks.push_back(std::make_unique<Block>());
        renumber(0);
    }
    int b;
    if (index == m_count) {
        b = int(m_blocks.size()) - 1;
        ensureStarts(b);
    } else {
        b = blockOf(index);
    }
    Block *block = m_blocks[size_t(b)].get();
    block->rows.insert(block->rows.begin() + (index - block->start), rows.begin(), rows.end());
    for (TuxTreeListNode *node : rows)
        setMark(node, block);
    m_count += int(rows.size());
    m_startsValid = std::min(m_startsValid, b + 1);
    splitIfLarge(b);
}

void TuxFlatRows::Remove(int index, int count)
{
    if (index < 0 || count <= 0 || index >= m_count)
        return;
    count = std::min(count, m_count - index);
    int b = blockOf(index);
    const int firstTouched = b;
    int left = count;
    int offset = index - m_blocks[size_t(b)]->start;
    while (left > 0 && b < int(m_blocks.size())) {
        Block *block = m_blocks[size_t(b)].get();
        const int n = std::min(left, int(block->rows.size()) - offset);
        for (int i = offset; i < offset + n; ++i)
            setMark(block->rows[size_t(i)], nullptr);
        block->rows.erase(block->rows.begin() + offset, block->rows.begin() + offset + n);
        left -= n;
        offset = 0;
        ++b;
    }
    m_count -= count;
    // Blocks left empty go.
    const auto empty = std::remove_if(m_blocks.begin() + firstTouched, m_blocks.begin() + b,
                                      [](const std::unique_ptr<Block> &blk) { return blk->rows.empty(); });
    m_blocks.erase(empty, m_blocks.begin() + b);
    renumber(firstTouched);
}

void TuxFlatRows::Forget(const TuxTreeListNode *node)
{
    if (!node || !node->m_flatBlock)
        return;
    Block *block = mark(node);
    setMark(node, nullptr);
    if (!block)
        return;
    const auto it = std::find(block->rows.begin(), block->rows.end(), node);
    if (it == block->rows.end())
        return;
    block->rows.erase(it);
    --m_count;
    const int b = block->position;
    if (block->rows.empty()) {
        m_blocks.erase(m_blocks.begin() + b);
        renumber(b);
    } else {
        // The blocks after this one start a row earlier now.
        m_startsValid = std::min(m_startsValid, b + 1);
    }
}
