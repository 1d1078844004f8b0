#include "bars/shortcutindex.h"
#include "bars/baritem.h"
#include "bars/itemlinks.h"

namespace {

std::uint64_t &generation()
{
    static std::uint64_t g = 1;
    return g;
}

} // namespace

void BarShortCutsChanged()
{
    ++generation();
}

const std::vector<TuxBarShortCutIndex::Path> *TuxBarShortCutIndex::Find(const TuxBarItemLinks &links,
                                                                        TShortCut shortCut, int maxDepth)
{
    if (m_generation != generation()) {
        m_paths.clear();
        Path path;
        build(links, 0, maxDepth, path);
        m_generation = generation();
    }
    const auto it = m_paths.constFind(shortCut);
    return it == m_paths.cend() ? nullptr : &*it;
}

void TuxBarShortCutIndex::build(const TuxBarItemLinks &links, int depth, int maxDepth, Path &path)
{
    if (depth > maxDepth)
        return;
    for (TuxBarItemLink *l : links.ShownList()) {
        TuxBarItem *item = l->Item();
        if (!item)
            continue;
        path.push_back(l);
        if (TuxBarItemLinks *sub = item->SubItemLinks())
            build(*sub, depth + 1, maxDepth, path);
        else if (item->ShortCut())
            m_paths[item->ShortCut()].push_back(path);
        path.pop_back();
    }
}
