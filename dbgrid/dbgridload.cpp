// Node building in load-all mode: the walk over the dataset, the group
// levels, refreshing that keeps nodes, moving one record to its new group,
// and the list of grouped columns.
#include "dbgrid/dbgrid.h"
#include "dbgrid/gridparts.h"
#include "platform/runtime/germancollation.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/errorsink.h"
#include "platform/runtime/scopeguard.h"
#include "platform/widgets/updatebracket.h"
#include "treelist/tree/tlsort.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <climits>

namespace {

using gridparts::isEditingState;

const TuxTreeListNodeList &childrenOf(TuxTreeListNode *parent, const TuxTreeListNodeList &roots)
{
    static const TuxTreeListNodeList none;
    if (!parent)
        return roots;
    return parent->Children() ? *parent->Children() : none;
}

using gridparts::gridNode;

// The record nodes below a node, depth first.
void collectLeaves(TuxTreeListNode *node, std::vector<TuxTreeListNode *> &out)
{
    if (!node->HasChildren()) {
        out.push_back(node);
        return;
    }
    for (int i = 0; i < node->GetCount(); ++i)
        collectLeaves(node->GetItem(i), out);
}

bool keyLess(TuxTreeListNode *a, TuxTreeListNode *b)
{
    return CompareVariants(gridNode(a)->KeyValue, gridNode(b)->KeyValue) < 0;
}

} // namespace

TuxTreeListNode *TCustomuxDBGrid::CreateNode() { return new TuxDBGridNode(this); }

void TCustomuxDBGrid::NodeDeleted(TuxTreeListNode *node, TuxTreeListNode *prevSiblingOrParent,
                                  TuxTreeListNode *nextVisible, bool wasLast, bool wasDisplayed)
{
    if (node == m_topToRestore)
        m_topToRestore = nullptr;
    TCustomuxDBTreeListControl::NodeDeleted(node, prevSiblingOrParent, nextVisible, wasLast, wasDisplayed);
}

bool TCustomuxDBGrid::ClearedNodesHearEach() const
{
    return m_topToRestore || TCustomuxDBTreeListControl::ClearedNodesHearEach();
}

void TCustomuxDBGrid::resolveKeyField()
{
    TDataSet *ds = LinkedDataSet();
    m_keyField = m_dataLink->Active() && ds && !KeyField().isEmpty() ? ds->FindField(KeyField()) : nullptr;
    if (m_keyField)
        m_missingKeyReported.clear();
}

void TCustomuxDBGrid::reportMissingKeyField()
{
    // Once per key field name: the grid stays empty and read-only until the
    // field is there.
    const QString name = KeyField().isEmpty() ? QStringLiteral("\x01") : KeyField();
    if (m_missingKeyReported == name)
        return;
    m_missingKeyReported = name;
    if (KeyField().isEmpty())
        ReportError(QStringLiteral("Für die Tabelle ist kein Schlüsselfeld angegeben. Ohne Schlüsselfeld kann sie "
                                   "keine Datensätze zeigen."));
    else
        ReportError(QStringLiteral("Das Schlüsselfeld \"%1\" fehlt in der Datenmenge. Ohne Schlüsselfeld kann die "
                                   "Tabelle keine Datensätze zeigen.")
                        .arg(KeyField()));
}

int TCustomuxDBGrid::CompareGroupValues(const Variant &nodeValue, const Variant &value) const
{
    if (nodeValue.type() == VarType::String && value.type() == VarType::String && IsCaseInsensitive())
        return compareGroupValuesOf(Variant(nodeValue.toString().toUpper()), Variant(value.toString().toUpper()));
    return compareGroupValuesOf(nodeValue, value);
}

int TCustomuxDBGrid::compareGroupValuesOf(const Variant &a, const Variant &b) const
{
    if (a.isEmptyOrNull() && b.isEmptyOrNull())
        return 0;
    if (Variant::compare(a, b) == 0)
        return 0;
    if (a.isEmptyOrNull())
        return -1;
    if (b.isEmptyOrNull())
        return 1;
    // As SortNodeList orders the group nodes, or the search misses groups.
    if (a.type() == VarType::String && b.type() == VarType::String)
        return compareGerman(a.toString(), b.toString());
    return Variant::compare(a, b) < 0 ? -1 : 1;
}

bool TCustomuxDBGrid::FindGroupNode(TuxTreeListNode *sibling, const Variant &value, int low, bool descending,
                                    TuxTreeListNode *&node)
{
    if (!sibling) {
        node = nullptr;
        return false;
    }
    return FindGroupNodeIn(sibling->Parent(), sibling->GetLevel(), value, low, descending, node);
}

bool TCustomuxDBGrid::FindGroupNodeIn(TuxTreeListNode *parent, int level, const Variant &value, int low,
                                      bool descending, TuxTreeListNode *&node)
{
    node = nullptr;
    const TuxTreeListNodeList &list = childrenOf(parent, RootNodes());
    const int count = int(list.size());
    TuxDBTreeListColumn *column = GetGroupColumn(level);
    if (column && column->SortBySummary()) {
        for (int i = low; i < count; ++i) {
            node = list[size_t(i)];
            if (CompareGroupValues(gridNode(node)->GroupValue(), value) == 0)
                return true;
        }
        return false;
    }
    int lo = low, hi = count - 1;
    if (!descending) {
        while (hi >= lo) {
            const int mid = int((unsigned(lo) + unsigned(hi)) / 2);
            const int c = CompareGroupValues(gridNode(list[size_t(mid)])->GroupValue(), value);
            if (c == 0) {
                node = list[size_t(mid)];
                return true;
            }
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
    } else {
        while (hi >= lo) {
            const int mid = int((unsigned(lo) + unsigned(hi)) / 2);
            const int c = CompareGroupValues(gridNode(list[size_t(mid)])->GroupValue(), value);
            if (c == 0) {
                node = list[size_t(mid)];
                return true;
            }
            if (c > 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
    }
    node = lo < count ? list[size_t(lo)] : nullptr;
    return false;
}

TuxTreeListNode *TCustomuxDBGrid::placeInGroups(const std::function<Variant(TuxDBTreeListColumn *)> &valueOf,
                                                TuxDBGridNode *source, bool fromRecord, int rootLow)
{
    TuxTreeListNode *parent = nullptr;
    for (int level = 0; level < GetGroupColumnCount(); ++level) {
        TuxDBTreeListColumn *column = GetGroupColumn(level);
        const Variant value = valueOf(column);
        TuxTreeListNode *found = nullptr;
        // Records mostly come in runs of one group: the group of the record
        // before is tried first.
        TuxTreeListNode *last = size_t(level) < m_lastPlaced.size() ? m_lastPlaced[size_t(level)] : nullptr;
        if (last && last->Parent() == parent && (level > 0 || rootLow == 0)
            && CompareGroupValues(gridNode(last)->GroupValue(), value) == 0) {
            parent = last;
        } else if (FindGroupNodeIn(parent, level, value, level == 0 ? rootLow : 0, column->Sorted() == csDown, found)) {
            parent = found;
        } else {
            TuxTreeListNode *created;
            if (found)
                created = found->Parent() ? found->Parent()->InsertChild(found) : Insert(found);
            else
                created = parent ? parent->AddChild() : Add();
            auto *g = gridNode(created);
            g->SetGroupValue(value);
            if (fromRecord) {
                g->KeyValue = m_keyField ? m_keyField->Value() : Variant::Null();
                GetColumnRecordValue(g, column);
                g->RecordIndex = m_recordCount;
            } else if (source) {
                g->KeyValue = source->KeyValue;
                g->SetString(column->GetIndex(), source->GetString(column->GetIndex()));
                g->SetVariantData(column->GetIndex(), source->GetVariantData(column->GetIndex()));
                g->RecordIndex = source->RecordIndex;
            }
            DoRefreshNodeData(g);
            parent = created;
        }
        if (m_lastPlaced.size() <= size_t(level))
            m_lastPlaced.resize(size_t(level) + 1);
        m_lastPlaced[size_t(level)] = parent;
        // Select all by bookmark selects each record once; the group rows
        // stand for their records then. Node selection takes them as nodes.
        if (m_selectAllWhileLoading && !IsBookmarkSelection() && !IsNodeSelected(parent)) {
            int index = 0;
            FindSelectedNode(parent, index);
            m_selection.insert(m_selection.begin() + index, SelectionEntry{QString(), parent});
            selectionChanged();
        }
    }
    return parent;
}

void TCustomuxDBGrid::copyFirstChildKeys()
{
    std::function<void(TuxTreeListNode *)> walk = [&](TuxTreeListNode *n) {
        if (!n->HasChildren())
            return;
        for (int i = 0; i < n->GetCount(); ++i)
            walk(n->GetItem(i));
        gridNode(n)->KeyValue = gridNode(n->GetFirstChild())->KeyValue;
        gridNode(n)->RecordIndex = gridNode(n->GetFirstChild())->RecordIndex;
    };
    for (TuxTreeListNode *r : RootNodes())
        walk(r);
}

bool TCustomuxDBGrid::CanSmartReload() const
{
    // Regrouping the nodes alone would lose the records still to be loaded,
    // or those a load given up never reached.
    if (!m_groupListChanged || IsBufferMode() || m_sliceLoading || m_nodesPartial)
        return false;
    return hasOption(egoSmartReload) || nodesHoldTable(LinkedDataSet());
}

bool TCustomuxDBGrid::nodesHoldTable(TDataSet *ds) const
{
    // Records a node filter took out of the tree would stay out.
    return !m_nodeFilterActive && !m_nodesTableStamp.isEmpty() && nodesHoldDataSet(ds)
           && ds->TableStamp() == m_nodesTableStamp;
}

void TCustomuxDBGrid::ReloadGroupList()
{
    BeginUpdate();
    struct End { TCustomuxDBGrid *g; ~End() { g->EndUpdate(); } } end{this};
    EndEditingSafely();
    if (!CanSmartReload())
        ClearNodes();
    ClearSelection();
    m_dataLink->ClearFieldMap();
    if (m_dataLink->Active())
        BuildFieldMap();
    for (int i = 0, n = GetColumnCount(); i < n; ++i)
        if (TuxDBTreeListColumn *c = DBColumn(i); c && !GetDefaultFields())
            c->bindField(m_dataLink->Active() && LinkedDataSet() && !c->FieldName().isEmpty()
                             ? LinkedDataSet()->FindField(c->FieldName())
                             : nullptr);
    LoadNodes(nullptr);
    if (OnReloadGroupList)
        OnReloadGroupList(*this);
}

void TCustomuxDBGrid::RefreshNodes()
{
    m_savedTopKey = Variant::Null();
    m_savedTopLevel = 0;
    m_groupListChanged = false;
    m_internalReload = false;
    if (IsBufferMode()) {
        ClearNodes();
        compactSelection(true);
        SyncBufferRows();
        return;
    }
    BeginUpdate();
    struct End { TCustomuxDBGrid *g; ~End() { g->clearSavedSelection(); g->EndUpdate(); } } end{this};
    // The selection and the top row come back while the records are placed:
    // this rebuild reads them all at once.
    const QScopedValueRollback keepAtOnce(m_rebuildAtOnce, true);
    saveSelection();
    if (TuxTreeListNode *top = TopVisibleNode()) {
        m_savedTopKey = gridNode(top)->KeyValue;
        m_savedTopLevel = top->GetLevel();
    }
    if (IsLoadAllMode() && (m_groupColumns.empty() || (GetCount() == 1 && !GetItem(0)->HasChildren()))) {
        ClearNodes();
        ClearSelection();
    }
    std::vector<TuxTreeListNode *> reuse;
    const bool grouped = GetFirstNode() && GetFirstNode()->HasChildren();
    if (grouped) {
        for (TuxTreeListNode *r : RootNodes())
            collectLeaves(r, reuse);
        std::stable_sort(reuse.begin(), reuse.end(), keyLess);
    }
    LoadNodes(grouped ? &reuse : nullptr);
}

void TCustomuxDBGrid::LoadNodes(std::vector<TuxTreeListNode *> *reuse)
{
    if (IsLoading())
        return;
    // Whatever is built now replaces a load in slices under way.
    stopSlices();
    // Nodes regrouped go on holding every record of the table as it is.
    const bool regroupHeld = m_groupListChanged && !IsBufferMode() && nodesHoldTable(LinkedDataSet());
    m_nodesDataSet = nullptr;
    if (IsPartialLoadMode()) {
        ResolvePreviewField();
        LoadPartialWindow(0, 0, false);
        return;
    }
    m_dataChangeLock = true;
    struct Unlock
    {
        TCustomuxDBGrid *g;
        ~Unlock()
        {
            g->m_dataChangeLock = false;
            g->m_groupListChanged = false;
        }
    } unlock{this};
    resolveKeyField();
    TDataSet *ds = LinkedDataSet();
    if (!m_keyField && hasOption(egoCanNavigation) && !IsBufferMode()) {
        if (m_dataLink->Active() && ds && ds->Active())
            reportMissingKeyField();
        return;
    }
    {
        ++m_groupUpdateDepth;
        const auto leave = onScopeExit([this] { --m_groupUpdateDepth; });
        if (m_dataLink->Active() && ds && ds->Active())
            for (int i = GetGroupColumnCount() - 1; i >= 0; --i)
                if (!GetGroupColumn(i)->Field())
                    RemoveGroupColumn(i);
    }
    if (IsBufferMode() || !ds || !ds->Active() || !m_dataLink->Active())
        return;
    for (TuxDBTreeListColumn *c : m_groupColumns)
        if (!c->Field() || c->Field()->IsBlob())
            return;
    SetSelectionAnchor(nullptr);
    m_anchorBookmark.clear();
    const bool smart = regroupHeld || CanSmartReload();
    if (regroupHeld)
        m_nodesDataSet = ds;
    ResolvePreviewField();
    PrepareSummaries();
    if (!smart)
        ResetFooterSummaries();
    m_topToRestore = nullptr;
    const auto forgetTop = onScopeExit([this] { m_topToRestore = nullptr; });
    if (m_savedTopKey.isEmpty()) {
        m_savedTopKey = Variant::Null();
        m_savedTopLevel = 0;
    }
    QString bookmark;
    int recNo = -1;
    if (!smart) {
        ds->DisableControls();
        if (isEditingState(ds->State()))
            ds->Cancel();
        bookmark = ds->GetBookmark();
        recNo = ds->RecNo();
    }
    const bool bof = ds->Bof(), eof = ds->Eof();
    {
        const auto finish = onScopeExit([&] {
            if (!smart) {
                try {
                    // The walk changed nothing, so the record mostly stands
                    // where it stood; asking the dataset for the bookmark's
                    // place would make it look up every row it walked.
                    if (recNo > 0 && !bookmark.isEmpty()) {
                        ds->setRecNo(recNo);
                        if (ds->GetBookmark() == bookmark)
                            bookmark.clear();
                    }
                    if (!bookmark.isEmpty() && ds->BookmarkValid(bookmark))
                        ds->GotoBookmark(bookmark);
                    if (bof && !ds->Bof())
                        ds->Prior();
                    if (eof && !ds->Eof())
                        ds->Next();
                } catch (const std::exception &) {
                }
                ds->EnableControls();
            }
        });
        // The groups the records went into last hold only while this load
        // places records.
        m_lastPlaced.clear();
        const auto forgetPlaced = onScopeExit([this] { m_lastPlaced.clear(); });
        int accepted = 0;
        m_recordCount = 0;
        if (OnClearNodeData)
            OnClearNodeData(*this);
        DoBeforeCalcSummary();
        if (!smart) {
            // The walk only moves: the version stays what it is now.
            m_nodesDataSet = ds;
            m_nodesPartial = false;
            m_nodesVersion = ds->DataVersion();
            m_nodesTableStamp = ds->TableStamp();
            ds->First();
            std::vector<TuxTreeListNode *> *list = reuse;
            // A grid that loads in slices shows the first page at once; the
            // rest follows while the application is idle (dbgridslices.cpp).
            const bool slices = beginSlices(reuse);
            const int firstSlice = slices ? firstSliceRows() : INT_MAX;
            while (!ds->Eof() && m_recordCount < firstSlice) {
                addCurrentRecordNode(list, accepted);
                ds->Next();
                ++m_recordCount;
            }
            if (slices && !ds->Eof()) {
                m_sliceLoading = true;
                m_sliceRoots = GetCount();
                scheduleSlice(0);
            }
            if (!TopVisibleNode())
                InitFocusedAndTopNode();
        } else {
            // Regrouping without walking the dataset: every record node leaves
            // its group (the last first, so that each leaves the end of its
            // list), the old groups go, and the records go into the new groups
            // in the dataset's order.
            std::vector<TuxTreeListNode *> leaves;
            std::vector<TuxTreeListNode *> oldGroups;
            for (TuxTreeListNode *r : RootNodes()) {
                collectLeaves(r, leaves);
                if (r->HasChildren())
                    oldGroups.push_back(r);
            }
            ResetCaches();
            for (auto it = leaves.rbegin(); it != leaves.rend(); ++it)
                (*it)->Detach();
            for (TuxTreeListNode *g : oldGroups)
                delete g;
            // The records in the dataset's order, as a walk would bring them
            // (in place: a million records need no second list).
            const auto byRecord = [](TuxTreeListNode *a, TuxTreeListNode *b) {
                return gridNode(a)->RecordIndex < gridNode(b)->RecordIndex;
            };
            if (!std::is_sorted(leaves.begin(), leaves.end(), byRecord))
                std::stable_sort(leaves.begin(), leaves.end(), byRecord);
            m_recordCount = int(leaves.size());
            for (TuxTreeListNode *leaf : leaves) {
                auto *node = gridNode(leaf);
                TuxTreeListNode *parent = nullptr;
                if (!m_groupColumns.empty())
                    parent = placeInGroups([&](TuxDBTreeListColumn *c) { return GetNodeColumnValue(node, c); }, node,
                                           false);
                else
                    node->SetGroupValue(Variant::Null());
                leaf->AddToRoot();
                if (parent)
                    leaf->MoveFromRootTo(parent, GetCount() - 1);
                if (NodeFilterAccepts(node))
                    ++accepted;
            }
            ResetCaches();
            if (!m_groupColumns.empty() || !TopVisibleNode())
                InitFocusedAndTopNode();
        }
        if (reuse)
            for (TuxTreeListNode *n : *reuse)
                FreeNodeUpward(n);
        if (reuse)
            reuse->clear();
        // Records the grid's filter refuses leave before the summaries are
        // finished, so groups and the footer count only what is shown. A
        // load in slices finishes with its last slice.
        if (!m_sliceLoading) {
            removeFilteredNodes();
            if (smart || m_nodeFilterActive)
                recalcSummariesFromNodes();
            else
                finishSummaries();
            SortingChanged();
            SortBySummaries();
            copyFirstChildKeys();
        }
    }
    if (hasOption(egoCollapsedReload) && !m_groupColumns.empty() && GetFirstNode() && hasOption(egoCanNavigation)
        && GetGroupColumn(0)->Field()) {
        TuxTreeListNode *group = nullptr;
        if (FindGroupNodeIn(nullptr, 0, GetGroupColumn(0)->Field()->Value(), 0, GetGroupColumn(0)->Sorted() == csDown,
                            group)
            && group && !group->Expanded()) {
            if (NeedsLocate()) {
                m_dataChangeLock = false;
                SyncRecordToNode(FocusedNode(), group, true, gridNode(group)->KeyValue);
                m_dataChangeLock = true;
            } else {
                ds->DisableControls();
                ds->First();
                ds->MoveBy(gridNode(group)->RecordIndex);
                ds->EnableControls();
            }
        }
    }
    // The node may have gone since (records the filter refuses leave after
    // the build, and with them groups left empty): NodeDeleted forgot it.
    if (m_topToRestore)
        SetTopIndex(GetAbsoluteIndex(m_topToRestore));
}

void TCustomuxDBGrid::addCurrentRecordNode(std::vector<TuxTreeListNode *> *list, int &accepted)
{
    TDataSet *ds = LinkedDataSet();
    TuxTreeListNode *parent = nullptr;
    if (!m_groupColumns.empty())
        parent = placeInGroups(
            [](TuxDBTreeListColumn *c) {
                Variant v = c->Field()->Value();
                return v.isEmpty() ? Variant::Null() : v;
            },
            nullptr, true);
    TuxTreeListNode *node = nullptr;
    if (m_groupColumns.empty()) {
        node = Add();
        gridNode(node)->SetGroupValue(Variant::Null());
        if (IsBookmarkSelection() && !m_savedBookmarks.empty())
            restoreSelectionBookmark(ds->GetBookmark(), node, false);
    } else {
        if (list && m_keyField && !list->empty()) {
            const Variant key = m_keyField->Value();
            auto it = std::lower_bound(list->begin(), list->end(), key, [](TuxTreeListNode *n, const Variant &k) {
                return CompareVariants(gridNode(n)->KeyValue, k) < 0;
            });
            for (auto j = it; j != list->end() && CompareVariants(gridNode(*j)->KeyValue, key) == 0; ++j)
                if ((*j)->Parent() == parent) {
                    node = *j;
                    list->erase(j);
                    break;
                }
        }
        if (!node)
            node = parent->AddChild();
    }
    auto *g = gridNode(node);
    RefreshNodeData(g);
    g->RecordIndex = m_recordCount;
    DoRefreshNodeData(node);
    if (NodeFilterAccepts(node)) {
        ++accepted;
        addRecordSummaries(m_groupColumns.empty() ? nullptr : parent);
        if (m_selectAllWhileLoading) {
            if (!IsNodeSelected(node)) {
                int index = 0;
                if (IsBookmarkSelection()) {
                    const QString b = ds->GetBookmark();
                    if (FindBookmark(b, index))
                        m_selection[size_t(index)].node = node;
                    else
                        m_selection.insert(m_selection.begin() + index, SelectionEntry{b, node});
                } else {
                    FindSelectedNode(node, index);
                    m_selection.insert(m_selection.begin() + index, SelectionEntry{QString(), node});
                }
                selectionChanged();
            }
        } else if (!IsBookmarkSelection() && !m_savedKeys.empty()) {
            auto it = std::lower_bound(m_savedKeys.begin(), m_savedKeys.end(), g->KeyValue,
                                       [](const Variant &a, const Variant &b) { return CompareVariants(a, b) < 0; });
            if (it != m_savedKeys.end() && CompareVariants(*it, g->KeyValue) == 0) {
                m_savedKeys.erase(it);
                int index = 0;
                if (!FindSelectedNode(node, index)) {
                    m_selection.insert(m_selection.begin() + index, SelectionEntry{QString(), node});
                    selectionChanged();
                }
            }
        }
        if (!m_savedTopKey.isNull() && Variant::compare(g->KeyValue, m_savedTopKey) == 0 && !m_topToRestore) {
            m_topToRestore = node;
            while (m_topToRestore->Parent() && m_topToRestore->GetLevel() > m_savedTopLevel)
                m_topToRestore = m_topToRestore->Parent();
        }
    }
}

void TCustomuxDBGrid::RegroupNode(TuxTreeListNode *node)
{
    BeginUpdate();
    struct End { TCustomuxDBGrid *g; ~End() { g->EndUpdate(); } } end{this};
    if (!m_groupColumns.empty() && GetFirstNode() && GetFirstNode()->HasChildren() && node) {
        auto *g = gridNode(node);
        m_lastPlaced.clear();
        TuxTreeListNode *parent =
            placeInGroups([&](TuxDBTreeListColumn *c) { return GetNodeColumnValue(g, c); }, g, false);
        m_lastPlaced.clear();
        TuxTreeListNode *old = node->Parent();
        if (parent && old != parent) {
            node->MoveTo(parent, natlAddChild);
            if (old && !old->HasChildren())
                FreeNodeUpward(old);
        }
    }
    if (IsLoadAllMode()) {
        PrepareSummaries();
        recalcSummariesFromNodes();
    }
    SortingChanged();
    SortBySummaries();
    copyFirstChildKeys();
}

QString TCustomuxDBGrid::GroupRowText(TuxTreeListNode *node)
{
    const int level = node->GetLevel();
    TuxDBTreeListColumn *column = GetGroupColumn(level);
    if (!column)
        return QString();
    QString value = TCustomuxDBTreeListControl::GetNodeString(node, column->GetIndex());
    if (column->OnGetText)
        column->OnGetText(*column, node, value);
    QString completion;
    if (OnGetGroupRowText)
        OnGetGroupRowText(*this, node, completion);
    return column->Caption() + QStringLiteral(" : ") + value + QLatin1Char(' ') + GroupRowSummaryText(node, column)
           + completion;
}

void TCustomuxDBGrid::DoEditing(TuxTreeListNode *node, bool &allow)
{
    TCustomuxDBTreeListControl::DoEditing(node, allow);
    allow = allow && !(IsGroupNode(node) && !IsBufferMode());
}

void TCustomuxDBGrid::DoCustomDrawCell(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, int column,
                                       bool selected, bool focused, bool newItemRow, bool firstCell, bool lastCell,
                                       TBrush &brush, QString &text, TColor &color, TFont &font, TAlignment &alignment,
                                       bool &done)
{
    if (node && !newItemRow && !IsBufferMode() && IsGroupNode(node))
        if (TuxDBTreeListColumn *group = GetGroupColumn(node->GetLevel()))
            column = group->GetIndex();
    TCustomuxDBTreeListControl::DoCustomDrawCell(canvas, rect, node, column, selected, focused, newItemRow, firstCell,
                                                 lastCell, brush, text, color, font, alignment, done);
}

// ---- the grouped columns ------------------------------------------------------------------------------------

TuxDBTreeListColumn *TCustomuxDBGrid::GetGroupColumn(int index) const
{
    return index >= 0 && index < int(m_groupColumns.size()) ? m_groupColumns[size_t(index)] : nullptr;
}

bool TCustomuxDBGrid::CanGroupColumn(TuxDBTreeListColumn *column)
{
    if (GetDefaultFields())
        return false;
    if (!column)
        return false;
    // A blob or memo column is never grouped; the handler still hears of it
    // (to tell the user) but cannot allow it.
    const bool blob = !m_reapplying && column->Field() && column->Field()->IsBlob();
    if (!m_reapplying) {
        if (column->DisableGrouping())
            return false;
        if (column->Visible() && GetVisibleColumnCount() <= 1)
            return false;
    }
    for (TuxDBTreeListColumn *c : m_groupColumns)
        if (c == column || (c->Field() && c->Field() == column->Field())
            || (!c->FieldName().isEmpty() && c->FieldName().compare(column->FieldName(), Qt::CaseInsensitive) == 0))
            return false;
    bool allow = !blob;
    if (OnAddGroupColumn)
        OnAddGroupColumn(*this, column, allow);
    return allow && !blob;
}

bool TCustomuxDBGrid::AddGroupColumn(int index, TuxDBTreeListColumn *column)
{
    if (!CanGroupColumn(column))
        return false;
    index = std::clamp(index, 0, int(m_groupColumns.size()));
    m_groupColumns.insert(m_groupColumns.begin() + index, column);
    if (!IsGridMode())
        m_groupListChanged = true;
    for (int i = 0; i < int(m_groupColumns.size()); ++i)
        m_groupColumns[size_t(i)]->StoreGroupIndex(i);
    // The column's new order is applied to the nodes once the layout is
    // done: after the reload, so that the groups are sorted and not the
    // records as they stood before (a million of them, in vain).
    BeginUpdate();
    const auto endUpdate = onScopeExit([this] { EndUpdate(); });
    BeginSorting();
    {
        const auto endSorting = onScopeExit([this] {
            m_sortLockedByGroup = true;
            EndSorting();
            m_sortLockedByGroup = false;
        });
        if (column->Sorted() == csNone)
            column->SetSorted(csUp);
        RemoveSortedColumn(column);
        if (!hasOption(egoNotHideColumn))
            column->SetVisible(false);
    }
    if (m_groupUpdateDepth == 0)
        ReloadGroupList();
    return true;
}

void TCustomuxDBGrid::RemoveGroupColumn(int index)
{
    if (index < 0 || index >= int(m_groupColumns.size()))
        return;
    TuxDBTreeListColumn *column = m_groupColumns[size_t(index)];
    if (m_pressedGroupColumn == column) {
        m_pressedGroupColumn = nullptr;
        m_buttonDragPending = false;
    }
    BeginUpdate();
    {
        const auto endUpdate = onScopeExit([this] { EndUpdate(); });
        const auto unlock = onScopeFailure([this] { m_sortLockedByGroup = false; });
        column->SetVisible(true);
        BeginSorting();
        m_sortLockedByGroup = true;
        column->SetSorted(csNone);
        EndSorting();
        m_sortLockedByGroup = false;
        column->StoreGroupIndex(-1);
        m_groupColumns.erase(m_groupColumns.begin() + index);
        for (int i = 0; i < int(m_groupColumns.size()); ++i)
            m_groupColumns[size_t(i)]->StoreGroupIndex(i);
        m_groupListChanged = true;
    }
    // In the grid modes the records come in the dataset's order.
    if (IsGridMode())
        ClearUngroupedSorting();
    if (m_groupUpdateDepth == 0)
        ReloadGroupList();
}

void TCustomuxDBGrid::ClearGroupColumns()
{
    const TUpdateBracket<TCustomuxDBGrid> update(*this);
    BeginGroupUpdate();
    const auto endGroups = onScopeExit([this] { EndGroupUpdate(); });
    while (!m_groupColumns.empty())
        RemoveGroupColumn(0);
}

void TCustomuxDBGrid::SetColumnGroupIndex(TuxDBTreeListColumn *column, int index)
{
    if (!column || (index == column->GroupIndex() && !m_reapplying))
        return;
    const TUpdateBracket<TCustomuxDBGrid> update(*this);
    BeginGroupUpdate();
    const auto endGroups = onScopeExit([this] { EndGroupUpdate(); });
    if (!m_reapplying) {
        auto it = std::find(m_groupColumns.begin(), m_groupColumns.end(), column);
        if (it != m_groupColumns.end())
            RemoveGroupColumn(int(it - m_groupColumns.begin()));
    }
    if (index != -1)
        AddGroupColumn(index, column);
}

void TCustomuxDBGrid::BeginGroupUpdate()
{
    if (m_groupUpdateDepth++ == 0) {
        m_groupSnapshot.clear();
        for (TuxDBTreeListColumn *c : m_groupColumns)
            m_groupSnapshot << c->FieldName();
        m_snapshotMode = IsBufferMode() ? 1 : 2;
    }
}

void TCustomuxDBGrid::EndGroupUpdate()
{
    if (m_groupUpdateDepth > 0)
        --m_groupUpdateDepth;
    if (m_groupUpdateDepth == 0) {
        if (m_snapshotMode == 1)
            m_groupListChanged = false;
        bool differs = int(m_groupColumns.size()) != m_groupSnapshot.size();
        for (int i = 0; !differs && i < int(m_groupColumns.size()); ++i)
            differs = m_groupColumns[size_t(i)]->FieldName().compare(m_groupSnapshot[i], Qt::CaseInsensitive) != 0;
        m_snapshotMode = 0;
        m_groupSnapshot.clear();
        if (differs)
            ReloadGroupList();
        else
            RefreshNodes();
        return;
    }
    m_groupSnapshot.clear();
}

void TCustomuxDBGrid::ColumnFieldChanged(TuxDBTreeListColumn *column)
{
    if (m_fieldChangeGuard || IsLoading())
        return;
    m_fieldChangeGuard = true;
    struct Guard { bool &g; ~Guard() { g = false; } } guard{m_fieldChangeGuard};
    TDataSet *ds = LinkedDataSet();
    if (column && column->GroupIndex() >= 0
        && (column->FieldName().isEmpty() || (column->Field() && column->Field()->IsBlob())
            || (ds && ds->Active() && !ds->FindField(column->FieldName())))) {
        SetColumnGroupIndex(column, -1);
        return;
    }
    if (!m_dataLink->Active())
        return;
    BeginGroupUpdate();
    EndGroupUpdate();
}

void TCustomuxDBGrid::ReapplyGrouping()
{
    if (!(hasOption(egoSmartRefresh) && !m_internalReload && !IsBufferMode())) {
        m_reapplying = true;
        struct Guard { bool &g; ~Guard() { g = false; } } guard{m_reapplying};
        std::vector<TuxDBTreeListColumn *> grouped;
        for (int i = 0; i < GetColumnCount(); ++i)
            if (TuxDBTreeListColumn *c = DBColumn(i); c && c->GroupIndex() >= 0)
                grouped.push_back(c);
        std::stable_sort(grouped.begin(), grouped.end(),
                         [](TuxDBTreeListColumn *a, TuxDBTreeListColumn *b) { return a->GroupIndex() < b->GroupIndex(); });
        if (!grouped.empty()) {
            BeginGroupUpdate();
            const auto endGroupUpdate = onScopeExit([this] { EndGroupUpdate(); });
            m_groupColumns.clear();
            for (TuxDBTreeListColumn *c : grouped) {
                const int index = c->GroupIndex();
                c->StoreGroupIndex(-1);
                AddGroupColumn(index, c);
            }
            m_groupListChanged = false;
        } else if (!IsBufferMode()) {
            ReloadGroupList();
        }
        return;
    }
    BeginUpdate();
    m_groupListChanged = true;
    RegroupNode(nullptr);
    EndUpdate();
}

void TCustomuxDBGrid::AssignColumns(const TCustomuxTreeListControl &other)
{
    if (&other == this)
        return;
    const TUpdateBracket<TCustomuxDBGrid> update(*this);
    BeginGroupUpdate();
    const auto endGroups = onScopeExit([this] { EndGroupUpdate(); });
    ClearGroupColumns();
    TCustomuxDBTreeListControl::AssignColumns(other);
    const auto *grid = dynamic_cast<const TCustomuxDBGrid *>(&other);
    for (int i = 0; grid && i < grid->GetGroupColumnCount(); ++i)
        if (auto *own = dynamic_cast<TuxDBTreeListColumn *>(ColumnByName(grid->GetGroupColumn(i)->Name())))
            own->SetGroupIndex(i);
}

void TCustomuxDBGrid::Loaded()
{
    const TUpdateBracket<TCustomuxDBGrid> update(*this);
    TCustomuxDBTreeListControl::Loaded();
    m_internalReload = true;
    ReapplyGrouping();
}

void TCustomuxDBGrid::ReloadData()
{
    if (IsBufferMode()) {
        LayoutChanged();
        return;
    }
    m_internalReload = true;
    ReapplyGrouping();
}
