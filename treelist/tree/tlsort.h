#pragma once
// Comparers of the tree list: node positions, Variants, pointers and the sort
// records of TCustomuxTreeList::SortNodeList. Every comparer answers -1, 0 or 1
// and is a consistent total order, so it may drive std::stable_sort.
#include "platform/runtime/variant.h"

class TCustomuxTreeList;
class TuxTreeListNode;

// One sort key of one node; further keys of the same node hang from Next.
struct TNodeVariant
{
    TuxTreeListNode *Node = nullptr;
    Variant Value;
    bool Descending = false;
    TNodeVariant *Next = nullptr;
};

// Empty first, then Null, then the values in the runtime's total order.
int CompareVariants(const Variant &a, const Variant &b);
// Tree order: an ancestor before its descendants, siblings by index.
int CompareNodesByPosition(const TuxTreeListNode *a, const TuxTreeListNode *b);
int ComparePointers(const void *a, const void *b);
int CompareNodeVariants(const TNodeVariant *a, const TNodeVariant *b);
int CompareNodeVariantsAnsi(const TNodeVariant *a, const TNodeVariant *b);
int CompareSortRecords(const TCustomuxTreeList &owner, const TNodeVariant *a, const TNodeVariant *b);
int CompareSortRecordsAnsi(const TCustomuxTreeList &owner, const TNodeVariant *a, const TNodeVariant *b);
int CompareSortRecordsByEvent(TCustomuxTreeList &owner, const TNodeVariant *a, const TNodeVariant *b);
