#pragma once
// The flat list of displayed rows in display order, kept in blocks of a few
// hundred nodes so that inserting or removing a run of rows costs in
// proportion to the run and the block size, not to the whole list. Every
// node in the list knows its block, so its index is found without a search
// over the list.
#include "treelist/tree/tlnode.h"

#include <memory>
#include <vector>

class TuxFlatRows
{
public:
    TuxFlatRows() = default;
    ~TuxFlatRows() { Clear(); }
    TuxFlatRows(const TuxFlatRows &) = delete;
    TuxFlatRows &operator=(const TuxFlatRows &) = delete;

    // Forgets every row (the nodes' marks are cleared).
    void Clear();
    // Forgets every row without writing into the nodes, for a clearing after
    // which none of them stays in the control: a million rows' nodes lie
    // scattered over the memory, and the walk that clears their marks would
    // cost the next screen several milliseconds. Their blocks are kept, empty
    // and marked as dropped, so that a node still naming one is out of the
    // list, until ReleaseDropped.
    void Drop();
    // Frees the blocks Drop kept: no node that names one exists any more.
    void ReleaseDropped() { m_dropped.clear(); }
    // Replaces the list by rows in display order.
    void Assign(const std::vector<TuxTreeListNode *> &rows);
    int Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    TuxTreeListNode *At(int index) const;
    // The row of a node, -1 when the node is not in the list.
    int IndexOf(const TuxTreeListNode *node) const;
    // The row after a node's row, nullptr after the last or for a node not in the list.
    TuxTreeListNode *After(const TuxTreeListNode *node) const;
    void Insert(int index, const std::vector<TuxTreeListNode *> &rows);
    void Remove(int index, int count);
    // Takes a node out of the list if it is there (a node about to be freed:
    // the list never holds a node that no longer exists, also while it is
    // stale, since every clearing or refilling writes into the nodes it holds).
    void Forget(const TuxTreeListNode *node);

private:
    struct Block
    {
        std::vector<TuxTreeListNode *> rows;
        int start = 0;        // index of the first row, valid for blocks before m_startsValid
        int position = 0;     // place in m_blocks
        bool dropped = false; // let go of by Drop: its nodes are out of the list
    };
    static constexpr int kBlockSize = 512;

    void ensureStarts(int upToBlock) const;
    int blockOf(int index) const;          // the block holding a row index (index < Count)
    void renumber(int fromBlock);
    void splitIfLarge(int block);
    // The block of a node in the list; nullptr for a node out of it.
    static Block *mark(const TuxTreeListNode *node)
    {
        Block *block = static_cast<Block *>(node->m_flatBlock);
        return block && !block->dropped ? block : nullptr;
    }
    static void setMark(const TuxTreeListNode *node, Block *block) { node->m_flatBlock = block; }

    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<std::unique_ptr<Block>> m_dropped;
    mutable int m_startsValid = 0;        // blocks [0, m_startsValid) have their start right
    int m_count = 0;
};
