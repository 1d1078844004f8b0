// The focused node and the current record follow each other: focus moves
// position the dataset, dataset moves focus the record's node, and dataset
// changes refresh the nodes.
#include "dbgrid/dbgrid.h"
#include "dbgrid/gridparts.h"

#include "platform/db/dataset.h"
#include "platform/runtime/scopeguard.h"

#include <algorithm>

namespace {

using gridparts::isEditingState;

using gridparts::gridNode;

TuxTreeListNode *firstLeaf(TuxTreeListNode *n)
{
    while (n && n->GetFirstChild())
        n = n->GetFirstChild();
    return n;
}

bool sameKey(const Variant &a, const Variant &b) { return !a.isEmpty() && Variant::compare(a, b) == 0; }

// A node without a record of its own to locate (a new record's node).
bool toGroupOrEmpty(TuxTreeListNode *, const Variant &key) { return key.isEmptyOrNull(); }

} // namespace

bool TCustomuxDBGrid::SyncRecordToNode(TuxTreeListNode *fromNode, TuxTreeListNode *toNode, bool byLocate,
                                       const Variant &key)
{
    TDataSet *ds = LinkedDataSet();
    if (m_dataChangeLock || !ds || !toNode)
        return true;
    if (m_keyField && toNode == fromNode && sameKey(m_keyField->Value(), gridNode(toNode)->KeyValue))
        return true;
    if (toNode == m_pendingNode && ds->State() == dsInsert)
        return true;
    if (!hasOption(egoCanNavigation))
        return true;
    m_dataChangeLock = true;
    if (m_dataLink->Active())
        m_dataChangeLock = !isEditingState(ds->State());
    struct Clear
    {
        TCustomuxDBGrid *g;
        ~Clear()
        {
            g->m_dataChangeLock = false;
            g->m_locating = false;
            g->m_movingByOffset = false;
        }
    } clear{this};
    if (byLocate) {
        m_locating = true;
        const bool found = !key.isEmptyOrNull() && ds->Locate(KeyField(), key);
        m_locating = false;
        if (!found && !toGroupOrEmpty(toNode, key)) {
            // The record is gone: the nodes are read again and the focus
            // stays on the current record.
            m_dataChangeLock = false;
            m_internalReload = true;
            RefreshNodes();
            FocusKeyNode();
            return false;
        }
        return true;
    }
    m_movingByOffset = true;
    TuxTreeListNode *reference = fromNode;
    if (ds->State() == dsInsert && fromNode && fromNode != GetLastNode()) {
        TuxTreeListNode *next = GetNextVisibleNode(fromNode);
        reference = next ? next : (fromNode->GetPrevVisible() ? fromNode->GetPrevVisible() : fromNode);
    }
    const QString before = ds->GetBookmark();
    const int distance = gridNode(toNode)->RecordIndex - (reference ? gridNode(reference)->RecordIndex : 0);
    // The move may post an edit, which rebuilds the nodes: what is needed of
    // the target is taken first.
    const Variant want = gridNode(toNode)->KeyValue;
    const bool toGroup = IsGroupNode(toNode);
    ds->MoveBy(distance);
    // The record index is only where the record was when the nodes were
    // built: rows other users added or removed since shift it. The key tells.
    if (m_keyField && !toGroup && !sameKey(m_keyField->Value(), want)) {
        m_locating = true;
        const bool found = !want.isEmptyOrNull() && ds->Locate(KeyField(), want);
        m_locating = false;
        if (!found) {
            // The record is gone: back to where the dataset was, the nodes
            // are read again and the focus stays on that record.
            if (!before.isEmpty() && ds->BookmarkValid(before))
                ds->GotoBookmark(before);
            m_movingByOffset = false;
            m_dataChangeLock = false;
            m_internalReload = true;
            RefreshNodes();
            FocusKeyNode();
            return false;
        }
    }
    Scroll(0);
    m_movingByOffset = false;
    return true;
}

void TCustomuxDBGrid::SetFocusedNodeColumn(TuxTreeListNode *node, int column, bool makeVisible)
{
    if (!node)
        return;
    m_changedNodes.push_back(node);
    struct Drop { TCustomuxDBGrid *g; TuxTreeListNode *n; ~Drop() { g->removeChangedNode(n); } } drop{this, node};
    TDataSet *ds = LinkedDataSet();
    if (!m_syncingFocus && m_dataLink->Active() && ds) {
        if (column != GetFocusedColumn() && FocusedNode())
            TCustomuxDBTreeListControl::SetFocusedNodeColumn(FocusedNode(), column, false);
        if (IsBufferMode()) {
            const int index = node->GetIndex();
            const int focused = FocusedNode() ? FocusedNode()->GetIndex() : 0;
            if (index != focused && !node->Parent())
                ds->MoveBy(index - focused);
            node = GetItem(m_dataLink->ActiveRecord());
            if (!node)
                return;
            m_changedNodes.push_back(node);
        } else if (!m_refreshing) {
            if (NeedsLocate()) {
                if (!SyncRecordToNode(FocusedNode(), node, true, gridNode(node)->KeyValue))
                    return;
            } else {
                const bool wasEditing = isEditingState(ds->State());
                if (!SyncRecordToNode(FocusedNode(), node, false, Variant()))
                    return;
                if (wasEditing) {
                    if (!inChangedNodes(node))
                        return;
                    if (m_keyField && !sameKey(m_keyField->Value(), gridNode(node)->KeyValue)) {
                        removeChangedNode(node);
                        return;
                    }
                }
            }
        }
    }
    if (!inChangedNodes(node))
        return;
    TCustomuxDBTreeListControl::SetFocusedNodeColumn(node, column, makeVisible);
    if (m_rememberedColumn == -1)
        m_rememberedColumn = 0;
    if (FocusedNode() && !IsGroupNode(FocusedNode()))
        m_rememberedColumn = GetFocusedColumn();
    compareChangeNode();
}

void TCustomuxDBGrid::SetFocusedAbsoluteIndex(int index)
{
    TDataSet *ds = LinkedDataSet();
    if (IsBufferMode()) {
        if (GetCount() > 0 && m_dataLink->Active() && ds)
            ds->MoveBy(index - std::max(GetFocusedAbsoluteIndex(), 0));
        return;
    }
    const int count = GetAbsoluteCount();
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (index == GetFocusedAbsoluteIndex() && FocusedNode())
        return;
    if (TuxTreeListNode *node = GetAbsoluteNode(index))
        SetFocusedNodeColumn(node, m_rememberedColumn > 0 ? m_rememberedColumn : GetFocusedColumn(), true);
}

void TCustomuxDBGrid::SyncFocusToRecord()
{
    TDataSet *ds = LinkedDataSet();
    if (!m_dataLink->Active() || IsLoading() || !ds || !ds->Active() || m_syncingFocus)
        return;
    m_syncingFocus = true;
    struct Clear { bool &f; ~Clear() { f = false; } } clear{m_syncingFocus};
    if (IsBufferMode()) {
        const int active = m_dataLink->ActiveRecord();
        TuxTreeListNode *node = GetItem(active);
        if (node && node != FocusedNode()) {
            EndEditingSafely();
            TCustomuxDBTreeListControl::SetFocusedNodeColumn(node, GetFocusedColumn(), false);
        }
    } else {
        if (!m_refreshing)
            FocusKeyNode();
    }
    CheckFocusedEditor();
}

void TCustomuxDBGrid::FocusKeyNode()
{
    if (!m_keyField || !hasOption(egoCanNavigation) || m_dataChangeLock || GetCount() == 0)
        return;
    const Variant key = m_keyField->Value();
    auto focus = [&](TuxTreeListNode *n) {
        if (hasOption(egoSeekDetail))
            n = firstLeaf(n);
        const bool syncing = m_syncingFocus;
        m_syncingFocus = true;
        struct Back { bool &f; bool v; ~Back() { f = v; } } back{m_syncingFocus, syncing};
        // The node becomes focused before the rows scroll to it: in partial
        // loading a scroll near the window's edge loads more records counted
        // from the focused node, which must already be the current record.
        for (TuxTreeListNode *p = n->Parent(); p; p = p->Parent())
            if (!p->Expanded())
                p->SetExpanded(true);
        TCustomuxDBTreeListControl::SetFocusedNodeColumn(n, GetFocusedColumn(), true);
    };
    if (m_groupColumns.empty()) {
        // In a load-all grid the record's node mostly stands at its number.
        if (TDataSet *ds = LinkedDataSet(); ds && IsLoadAllMode()) {
            const int at = ds->RecNo() - 1;
            if (at >= 0 && at < GetCount() && sameKey(gridNode(RootNodes()[size_t(at)])->KeyValue, key)) {
                focus(RootNodes()[size_t(at)]);
                return;
            }
        }
        for (TuxTreeListNode *n : RootNodes())
            if (sameKey(gridNode(n)->KeyValue, key)) {
                focus(n);
                return;
            }
        return;
    }
    TuxTreeListNode *parent = nullptr, *group = nullptr;
    for (int level = 0; level < GetGroupColumnCount(); ++level) {
        TuxDBTreeListColumn *c = GetGroupColumn(level);
        if (!c->Field())
            return;
        Variant value = c->Field()->Value();
        if (value.isEmpty())
            value = Variant::Null();
        TuxTreeListNode *found = nullptr;
        if (!FindGroupNodeIn(parent, level, value, 0, c->Sorted() == csDown, found) || !found
            || !found->HasChildren())
            return;
        group = parent = found;
    }
    if (!group)
        return;
    TuxTreeListNode *first = group->GetFirstChild();
    if (sameKey(gridNode(group)->KeyValue, key) && first && sameKey(gridNode(first)->KeyValue, key)) {
        if (first == FocusedNode()) {
            focus(first);
            return;
        }
        // The group row stands for the group's first record.
        while ((m_dataChangeLock || m_syncingFocus) && group->Parent() && !group->IsVisible()
               && sameKey(gridNode(group->Parent())->KeyValue, key))
            group = group->Parent();
        focus(group);
        return;
    }
    for (int i = 0; i < group->GetCount(); ++i)
        if (sameKey(gridNode(group->GetItem(i))->KeyValue, key)) {
            focus(group->GetItem(i));
            return;
        }
}

void TCustomuxDBGrid::SyncFocusedNode(TuxTreeListNode *&node)
{
    if (IsBufferMode() || !hasOption(egoCanNavigation) || !node || !m_keyField)
        return;
    if (IsGroupNode(node)) {
        const Variant key = m_keyField->Value();
        std::function<TuxTreeListNode *(TuxTreeListNode *)> find = [&](TuxTreeListNode *n) -> TuxTreeListNode * {
            for (int i = 0; i < n->GetCount(); ++i) {
                TuxTreeListNode *c = n->GetItem(i);
                if (!c->HasChildren() && sameKey(gridNode(c)->KeyValue, key))
                    return c;
                if (TuxTreeListNode *d = c->HasChildren() ? find(c) : nullptr)
                    return d;
            }
            return nullptr;
        };
        node = find(node);
    }
    if (node) {
        RefreshNodeData(gridNode(node));
        DoRefreshNodeData(node);
        InvalidateNode(node, false);
    }
}

void TCustomuxDBGrid::LinkActive(bool value)
{
    if (!value) {
        EndEditingSafely();
        m_pendingNode = nullptr;
    }
    // A dataset opened (or closed) has its count still to make.
    m_recordCountReady = false;
    ReloadGroupList();
    if (IsBufferMode())
        value ? UpdateRowCount() : SyncBufferRows();
    snapshotChangeNode();
}

void TCustomuxDBGrid::RecordChanged(TField *field)
{
    TDataSet *ds = LinkedDataSet();
    if (!ds)
        return;
    if (!IsBufferMode() && ((ds->State() == dsInsert && !m_pendingNode) || ds->State() == dsSetKey))
        return;
    TuxTreeListNode *node = FocusedNode();
    if (IsBufferMode()) {
        update();
        return;
    }
    RefreshFocusedRecord(field, node);
    if (!m_pendingNode && node) {
        m_pendingNode = node;
        m_pendingKey = gridNode(node)->KeyValue;
    }
}

void TCustomuxDBGrid::DataChanged()
{
    TDataSet *ds = LinkedDataSet();
    if (!ds)
        return;
    compareChangeNode();
    const bool canSmart = hasOption(egoSmartRefresh) && !m_internalReload && !ds->Bof() && !ds->Eof()
                          && !(!m_groupColumns.empty() && GetCount() == 1 && !GetItem(0)->HasChildren())
                          && !IsPartialLoadMode() && !IsBufferMode();
    if (canSmart && !m_dataChangeLock && !m_skipNextRefresh) {
        m_refreshing = true;
        struct Clear { bool &f; ~Clear() { f = false; } } clear{m_refreshing};
        SmartRefresh();
    }
    m_skipNextRefresh = m_locating && !m_dataChangeLock;
    if (ds->State() != dsInsert)
        m_pendingNode = nullptr;
    if (m_locating) {
        m_locating = false;
        return;
    }
    if (m_dataChangeLock)
        return;
    if (IsDataSetChangeLocked(ds) && IsLoadAllMode()) {
        Scroll(0);
        return;
    }
    if (IsBufferMode()) {
        if (!(ds->State() == dsInsert && ds->IsEmpty()))
            SyncBufferRows();
        if (ds->State() == dsInsert && hasOption(egoResetColumnFocus))
            SetFocusedColumn(0);
        update();
        compareChangeNode();
        return;
    }
    if (ds->State() == dsEdit || ds->State() == dsSetKey)
        return;
    if (ds->State() == dsInsert && m_keyField) {
        InsertRecordNode(ds->Eof());
        if (hasOption(egoResetColumnFocus))
            SetFocusedColumn(0);
        return;
    }
    m_refreshing = true;
    struct Clear { bool &f; ~Clear() { f = false; } } clear{m_refreshing};
    // A jump (Last, RecNo, a bookmark) over records the nodes hold already
    // needs no new nodes: the focus follows the record.
    if (!canSmart && !nodesHoldDataSet(ds))
        RefreshNodes();
    m_refreshing = false;
    if (!m_movingByOffset)
        FocusKeyNode();
    compareChangeNode();
}

bool TCustomuxDBGrid::nodesHoldDataSet(const TDataSet *ds) const
{
    return ds && m_nodesDataSet == ds && m_nodesVersion == ds->DataVersion() && IsLoadAllMode() && !m_sliceLoading
           && !m_internalReload && ds->State() == dsBrowse;
}

void TCustomuxDBGrid::SmartRefresh()
{
    if (IsBufferMode() || !m_keyField || !hasOption(egoCanNavigation))
        return;
    const Variant key = m_keyField->Value();
    TuxTreeListNode *found = nullptr;
    std::function<void(TuxTreeListNode *)> search = [&](TuxTreeListNode *n) {
        if (found)
            return;
        if (!n->HasChildren() && sameKey(gridNode(n)->KeyValue, key)) {
            found = n;
            return;
        }
        for (int i = 0; i < n->GetCount() && !found; ++i)
            search(n->GetItem(i));
    };
    for (TuxTreeListNode *r : RootNodes())
        search(r);
    TuxTreeListNode *changed = found;
    if (found)
        RefreshFocusedRecord(nullptr, found);
    if (m_pendingNode) {
        TuxTreeListNode *leaf = firstLeaf(FocusedNode());
        if (leaf && sameKey(gridNode(m_pendingNode)->KeyValue, gridNode(leaf)->KeyValue)
            && (!sameKey(gridNode(leaf)->KeyValue, key) || (found && found != leaf))) {
            if (sameKey(m_pendingKey, key) || !found) {
                RefreshFocusedRecord(nullptr, leaf);
                changed = leaf;
            } else {
                FreeNodeUpward(leaf);
                changed = nullptr;
            }
        }
        m_pendingNode = nullptr;
    }
    RegroupNode(changed);
}

void TCustomuxDBGrid::InsertRecordNode(bool atEnd)
{
    ResetCaches();
    TuxTreeListNode *reference = firstLeaf(FocusedNode());
    TuxTreeListNode *node;
    if (reference) {
        TuxTreeListNode *parent = reference->Parent();
        if (atEnd)
            node = parent ? parent->AddChild() : Add();
        else
            node = parent ? parent->InsertChild(reference) : Insert(reference);
    } else {
        node = Add();
    }
    MakeNodeVisible(node);
    auto *g = gridNode(node);
    g->KeyValue = Variant::Null();
    g->SetGroupValue(Variant::Null());
    g->RecordIndex = m_recordCount;
    RefreshNodeData(g);
    m_pendingNode = node;
    m_pendingKey = g->KeyValue;
    {
        m_syncingFocus = true;
        struct Clear { bool &f; ~Clear() { f = false; } } clear{m_syncingFocus};
        const bool newItemRow = IsNewItemRowActive();
        TCustomuxDBTreeListControl::SetFocusedNodeColumn(node, GetFocusedColumn(), true);
        SetNewItemRowActive(newItemRow);
    }
    // A record inserted inside a group belongs to it.
    TuxTreeListNode *ancestor = node->Parent();
    for (int level = GetGroupColumnCount() - 1; level >= 0 && ancestor; --level, ancestor = ancestor->Parent()) {
        TuxDBTreeListColumn *c = GetGroupColumn(level);
        if (c && c->Field() && c->Field()->CanModify())
            c->Field()->setValue(gridNode(ancestor)->GroupValue());
    }
}

void TCustomuxDBGrid::DeleteNodeRecord(TuxDBGridNode *node)
{
    TDataSet *ds = LinkedDataSet();
    if (!m_dataLink->Active() || !ds)
        return;
    if (IsBufferMode()) {
        if (node != FocusedNode())
            return;
    } else {
        if (IsGroupNode(node) || !hasOption(egoCanNavigation))
            return;
        if (!SyncRecordToNode(FocusedNode(), node, NeedsLocate(), NeedsLocate() ? node->KeyValue.toVariant() : Variant::Null()))
            return;
        if (m_keyField && !sameKey(m_keyField->Value(), node->KeyValue))
            return;
    }
    m_pendingNode = node;
    m_pendingKey = node->KeyValue;
    const auto forget = onScopeFailure([this] {
        m_pendingNode = nullptr;
        m_pendingKey = Variant::Null();
    });
    ds->Delete();
}

void TCustomuxDBGrid::AfterLayoutChanged()
{
    TCustomuxDBTreeListControl::AfterLayoutChanged();
    if (TuxTreeListColumn *column = m_pendingSortColumn) {
        m_pendingSortColumn = nullptr;
        ColumnSortApplied(column);
    }
    if (!m_dataLink->Active())
        return;
    resolveKeyField();
    if (!IsBufferMode() && !m_dataChangeLock && !m_refreshing && m_partialDepth == 0)
        SyncFocusToRecord();
}

void TCustomuxDBGrid::FieldsDestroying()
{
    TCustomuxDBTreeListControl::FieldsDestroying();
    m_pendingNode = nullptr;
    // The nodes keep their texts; the dataset's close follows (at once, or
    // when its controls are enabled again) and rebuilds them.
}

// ---- OnChangeNodeEx ---------------------------------------------------------------------------------------------

void TCustomuxDBGrid::snapshotChangeNode()
{
    TDataSet *ds = LinkedDataSet();
    TuxTreeListNode *node = FocusedNode();
    if (!node || !ds || !ds->Active()) {
        m_changeNode = TuxChangeNodeInfo();
        return;
    }
    m_changeNode.Level = node->GetLevel();
    m_changeNode.Selected = IsNodeSelected(node);
    m_changeNode.Key = m_keyField ? m_keyField->Value() : Variant::Null();
}

void TCustomuxDBGrid::compareChangeNode()
{
    if (!OnChangeNodeEx || UpdateLock() > 0)
        return;
    const TuxChangeNodeInfo old = m_changeNode;
    snapshotChangeNode();
    if (old.Level == m_changeNode.Level && old.Selected == m_changeNode.Selected
        && old.Key.type() == m_changeNode.Key.type() && Variant::compare(old.Key, m_changeNode.Key) == 0)
        return;
    DoChangeNodeEx();
}
