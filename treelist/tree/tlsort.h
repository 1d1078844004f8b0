#pragma once
// Comparers of the tree list: node positions, Variants, pointers and the sort
// records of TCustomuxTreeList::SortNodeList. Every comparer answers -1, 0 or 1
// and is a consistent total order, so it may drive std::stable_sort.
#include "platform/runtime/germancollation.h"
#include "platform/runtime/variant.h"

class TCustomuxTreeList;
class TuxTreeListNode;

// One sort key of one node; further keys of the same node hang from Next.
struct TNodeVariant
{
    TuxTreeListNode *Node = nullptr;
    Variant Value;
    // The collation key of a text value when texts sort in German order.
    const GermanSortKey *Text = nullptr;
    bool Descending = false;
    TNodeVariant *Next = nullptr;
};

// Empty first, then Null, then the values in the runtime's total order.
int CompareVariants(const Variant &a, const Variant &b);
// Tree order: an ancestor before its descendants, siblings by index.
int CompareNodesByPosition(const TuxTreeListNode *a, const TuxTreeListNode *b);
int ComparePointers(const void *a, const void *b);
int CompareNodeVariants(const TNodeVariant *a, const TNodeVariant *b);
int CompareSortRecords(const TCustomuxTreeList &owner, const TNodeVariant *a, const TNodeVariant *b);
int CompareSortRecordsByEvent(TCustomuxTreeList &owner, const TNodeVariant *a, const TNodeVariant *b);
