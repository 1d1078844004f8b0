// Sorting of node lists and the comparers.
#include "treelist/tree/tlsort.h"

#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include <QApplication>
#include <algorithm>

namespace {
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int compareKey(const TNodeVariant *a, const TNodeVariant *b)
{
    const int result = a->Text && b->Text ? a->Text->compare(*b->Text) : CompareVariants(a->Value, b->Value);
    return a->Descending ? -result : result;
}

} // namespace

int CompareVariants(const Variant &a, const Variant &b)
{
    return sign(Variant::compare(a, b));
}

int ComparePointers(const void *a, const void *b)
{
    std::less<const void *> less;
    if (less(a, b))
        return -1;
    return less(b, a) ? 1 : 0;
}

int CompareNodesByPosition(const TuxTreeListNode *a, const TuxTreeListNode *b)
{
    if (a == b)
        return 0;
    if (a->HasAsParent(b))
        return 1;
    if (b->HasAsParent(a))
        return -1;
    int la = a->GetLevel(), lb = b->GetLevel();
    while (la > lb) { a = a->Parent(); --la; }
    while (lb > la) { b = b->Parent(); --lb; }
    while (a->Parent() != b->Parent()) {
        a = a->Parent();
        b = b->Parent();
    }
    return sign(a->GetIndex() - b->GetIndex());
}

int CompareNodeVariants(const TNodeVariant *a, const TNodeVariant *b)
{
    for (; a && b; a = a->Next, b = b->Next)
        if (const int r = compareKey(a, b))
            return r;
    return 0;
}

int CompareSortRecords(const TCustomuxTreeList &owner, const TNodeVariant *a, const TNodeVariant *b)
{
    if (const int r = CompareNodeVariants(a, b))
        return r;
    return owner.CompareSelectionItems(a->Node, b->Node);
}

int CompareSortRecordsByEvent(TCustomuxTreeList &owner, const TNodeVariant *a, const TNodeVariant *b)
{
    int compare = 0;
    if (owner.OnCompare)
        owner.OnCompare(owner, a->Node, b->Node, compare);
    if (compare != 0)
        return sign(compare);
    return owner.CompareSelectionItems(a->Node, b->Node);
}

void TCustomuxTreeList::SortNodeList(TuxTreeListNodeList *list, int column, bool descending)
{
    if (!list || list->size() < 2)
        return;
    const bool multi = CanMultiSort(column) && GetSortedColumnCount() > 1;
    const int keyCount = multi ? GetSortedColumnCount() : 1;
    const size_t n = list->size();

    // All keys of all nodes in one block: node i's chain is keys[i*keyCount ...].
    std::vector<TNodeVariant> keys(n * size_t(keyCount));
    for (size_t i = 0; i < n; ++i) {
        TuxTreeListNode *node = (*list)[i];
        for (int k = 0; k < keyCount; ++k) {
            TNodeVariant &key = keys[i * size_t(keyCount) + size_t(k)];
            const int col = multi ? GetSortedColumnIndex(k) : column;
            key.Node = node;
            key.Descending = multi ? IsSortedColumnDown(k) : descending;
            key.Value = GetSortValue(node, col);
            key.Next = k + 1 < keyCount ? &key + 1 : nullptr;
        }
    }
    // Texts in German order: each text's collation key made once.
    std::vector<GermanSortKey> textKeys;
    if (!OnCompare && SortsTextByCollation()) {
        textKeys.reserve(keys.size());
        for (TNodeVariant &key : keys)
            if (key.Value.type() == VarType::String)
                key.Text = &textKeys.emplace_back(key.Value.toString());
    }
    std::vector<const TNodeVariant *> records(n);
    for (size_t i = 0; i < n; ++i)
        records[i] = &keys[i * size_t(keyCount)];

    if (OnCompare)
        std::stable_sort(records.begin(), records.end(), [&](const TNodeVariant *a, const TNodeVariant *b) {
            return CompareSortRecordsByEvent(*this, a, b) < 0;
        });
    else
        std::stable_sort(records.begin(), records.end(), [&](const TNodeVariant *a, const TNodeVariant *b) {
            return CompareSortRecords(*this, a, b) < 0;
        });
    for (size_t i = 0; i < n; ++i)
        (*list)[i] = records[i]->Node;
}

void TCustomuxTreeList::sortLevel(TuxTreeListNodeList *list, int depth, int level, int column, bool descending)
{
    if (!list)
        return;
    if (level < 0 || depth == level)
        SortNodeList(list, column, descending);
    if (level >= 0 && depth >= level)
        return;
    for (TuxTreeListNode *node : *list)
        sortLevel(node->m_children, depth + 1, level, column, descending);
}

void TCustomuxTreeList::SortNodes(int level, int column, bool descending)
{
    struct HourGlass
    {
        bool shown;
        explicit HourGlass(bool show) : shown(show)
        {
            if (shown)
                QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~HourGlass()
        {
            if (shown)
                QApplication::restoreOverrideCursor();
        }
    } hourGlass(IsShowHourGlass() && qobject_cast<QApplication *>(QCoreApplication::instance()));
    sortLevel(&m_roots, 0, level, column, descending);
    // The display rows follow the new order at once, inside an update
    // bracket or not.
    if (d->flatBuilt)
        fillFlatLists();
    // The rows are shown from the first of the new order, the focused one
    // kept in view (the old top node now stands anywhere).
    if (m_topVisibleNode && !m_roots.empty()) {
        ChangeTopVisibleNode(m_roots.front());
        MakeNodeVisible(m_focusedNode);
        UpdateScrollBars();
    }
    if (m_updateLock == 0)
        update();
}
