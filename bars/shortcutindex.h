#pragma once
// The shortcuts reachable from one link collection, found by key: for each
// shortcut the paths (the link in this collection, then the links down through
// the sub-menus) in the order a walk over the shown links meets them. A key
// press then looks at the few paths of its shortcut instead of every link.
// The index is rebuilt when any collection's shown links or any item's
// shortcut changed since it was made (one generation count for all).
#include "platform/runtime/shortcut.h"
#include <QHash>
#include <cstdint>
#include <vector>

class TuxBarItemLink;
class TuxBarItemLinks;

// Counts a change that may move shortcuts between collections.
void BarShortCutsChanged();

class TuxBarShortCutIndex
{
public:
    using Path = std::vector<TuxBarItemLink *>;
    // The paths of shortCut reachable from links; maxDepth sub-menu levels at most.
    const std::vector<Path> *Find(const TuxBarItemLinks &links, TShortCut shortCut, int maxDepth);

private:
    void build(const TuxBarItemLinks &links, int depth, int maxDepth, Path &path);

    QHash<TShortCut, std::vector<Path>> m_paths;
    std::uint64_t m_generation = 0;   // 0: never built
};
