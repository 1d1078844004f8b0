// Clearing a large tree: freeing a million nodes (each with its texts and
// values) takes a good part of a second, which would hold up the first screen
// of whatever the control shows next. So ClearNodes tells the control of each
// node at once, as a deletion would (NodeDeleted, OnDeletion), takes them off
// the tree and frees their memory while the application is idle, a few
// milliseconds at a time. Nodes taken off are unreachable: no list of the
// control holds them any more. Where nothing listens for the deletion of
// single nodes (ClearedNodesHearEach), even the walk that tells them is
// left out: visiting a million nodes scattered over the memory costs tens of
// milliseconds, which the next screen would wait for. For the same reason the
// row list drops its blocks without clearing the nodes' marks (TuxFlatRows::
// Drop); the dropped blocks stay until the last node taken off is freed.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

// Below this many nodes (roots and their children) a clearing frees at once.
constexpr size_t kClearedReleaseLaterFrom = 20000;
// Work per idle turn of the release.
constexpr qint64 kClearedReleaseBudgetMs = 8;
// Nodes freed for each node added while some wait.
constexpr int kClearedPerAddedNode = 8;

} // namespace

bool TCustomuxTreeList::mayReleaseLater(const TuxTreeListNodeList &roots) const
{
    // A row list kept across the clearing would still point at the nodes.
    if (d->flatLock > 0 || d->rows.Count() > 0)
        return false;
    size_t count = roots.size();
    for (size_t i = 0; i < roots.size() && count < kClearedReleaseLaterFrom; ++i)
        count += size_t(roots[i]->GetCount());
    return count >= kClearedReleaseLaterFrom;
}

bool TCustomuxTreeList::ClearingNeedsEachNode() const { return OnDeletion || d->boundNode; }

void TCustomuxTreeList::takeOffCleared(TuxTreeListNodeList &roots)
{
    if (!ClearedNodesHearEach()) {
        if (d->clearedNodes.empty())
            d->clearedNodes.swap(roots);
        else
            d->clearedNodes.insert(d->clearedNodes.end(), roots.begin(), roots.end());
        roots.clear();
        queueClearedRelease();
        return;
    }
    // Each node hears of its deletion after its subtree, as the deletion of
    // its root would tell them; a deep chain needs no recursion.
    struct Level
    {
        TuxTreeListNode *node;
        size_t next;
    };
    std::vector<Level> stack;
    for (TuxTreeListNode *root : roots) {
        stack.push_back({root, 0});
        while (!stack.empty()) {
            Level &top = stack.back();
            TuxTreeListNode *node = top.node;
            if (node->m_children && top.next < node->m_children->size()) {
                TuxTreeListNode *child = (*node->m_children)[top.next++];
                stack.push_back({child, 0});   // top is invalid from here
                continue;
            }
            stack.pop_back();
            node->m_deleting = true;
            NodeDeleted(node, nullptr, nullptr, false, false);
        }
    }
    d->clearedNodes.insert(d->clearedNodes.end(), roots.begin(), roots.end());
    roots.clear();
    queueClearedRelease();
}

void TCustomuxTreeList::queueClearedRelease()
{
    if (d->clearedQueued || d->clearedNodes.empty())
        return;
    d->clearedQueued = true;
    QTimer::singleShot(0, this, [this] {
        d->clearedQueued = false;
        releaseCleared(kClearedReleaseBudgetMs);
    });
}

void TCustomuxTreeList::releaseClearedForAdded() { releaseCleared(-1, kClearedPerAddedNode); }

void TCustomuxTreeList::releaseCleared(qint64 budgetMs, int atMost)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<TuxTreeListNode *> &pending = d->clearedNodes;
    int freed = 0;
    while (!pending.empty()) {
        TuxTreeListNode *node = pending.back();
        pending.pop_back();
        // Its subtree joins the nodes to free; the node itself goes without
        // telling anyone again (Unlink has run in effect).
        if (node->m_children) {
            pending.insert(pending.end(), node->m_children->begin(), node->m_children->end());
            delete node->m_children;
            node->m_children = nullptr;
        }
        node->m_parent = nullptr;
        node->m_unlinked = true;
        node->m_deleting = true;
        delete node;
        ++freed;
        if (freed == atMost || (budgetMs >= 0 && (freed & 1023) == 0 && clock.elapsed() >= budgetMs))
            break;
    }
    if (pending.empty()) {
        pending.shrink_to_fit();
        // No node names a block the clearings let go of any more.
        d->rows.ReleaseDropped();
        return;
    }
    queueClearedRelease();
}
