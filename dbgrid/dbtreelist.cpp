#include "dbgrid/dbtreelist.h"
#include "dbgrid/gridparts.h"

#include "platform/db/dataset.h"
#include "platform/db/fieldtext.h"
#include "platform/runtime/scopeguard.h"
#include "treelist/tree/tlsort.h"

#include <QApplication>
#include <algorithm>
#include <functional>

namespace {

// The controls of the process, for IsDataSetChangeLocked.
std::vector<TCustomuxDBTreeListControl *> &registeredControls()
{
    static std::vector<TCustomuxDBTreeListControl *> list;
    return list;
}

using gridparts::isEditingState;

} // namespace

[[noreturn]] void RaiseDefaultFieldsSet() { throw EInvaliduxTreeListOperation(DBTreeListTexts::DefaultFieldsSet()); }

// ---- data link ----------------------------------------------------------------------------------------

TuxDBTreeListControlDataLink::TuxDBTreeListControlDataLink(TCustomuxDBTreeListControl *control) : m_control(control)
{
    VisualControl = true;
}

TuxDBTreeListControlDataLink::~TuxDBTreeListControlDataLink() = default;

void TuxDBTreeListControlDataLink::AddField(const QString &fieldName)
{
    TDataSet *ds = DataSet();
    TField *f = ds ? ds->FindField(fieldName) : nullptr;
    m_fieldMap.push_back(f ? f->Index() : -1);
}

TField *TuxDBTreeListControlDataLink::GetField(int index) const
{
    TDataSet *ds = DataSet();
    if (!ds || index < 0 || index >= int(m_fieldMap.size()) || m_fieldMap[size_t(index)] < 0
        || m_fieldMap[size_t(index)] >= ds->FieldCount())
        return nullptr;
    return ds->Fields(m_fieldMap[size_t(index)]);
}

void TuxDBTreeListControlDataLink::Reset()
{
    if (Modified)
        RecordChanged(nullptr);
    else if (DataSet())
        DataSet()->Cancel();
}

void TuxDBTreeListControlDataLink::ActiveChanged() { m_control->LinkActive(Active()); }

void TuxDBTreeListControlDataLink::DataSetChanged()
{
    m_control->DataChanged();
    Modified = false;
}

void TuxDBTreeListControlDataLink::DataSetScrolled(int distance) { m_control->Scroll(-distance); }

void TuxDBTreeListControlDataLink::RecordChanged(TField *field)
{
    m_control->RecordChanged(field);
    Modified = false;
}

void TuxDBTreeListControlDataLink::UpdateData()
{
    if (Modified)
        m_control->UpdateData();
    Modified = false;
}

void TuxDBTreeListControlDataLink::FieldsDestroying()
{
    m_fieldMap.clear();
    m_control->FieldsDestroying();
}

// ---- the control ----------------------------------------------------------------------------------------

TCustomuxDBTreeListControl::TCustomuxDBTreeListControl(QWidget *parent) : TCustomuxTreeListControl(parent)
{
    registeredControls().push_back(this);
}

TCustomuxDBTreeListControl::~TCustomuxDBTreeListControl()
{
    auto &list = registeredControls();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

TDataSet *TCustomuxDBTreeListControl::LinkedDataSet() const
{
    return GetDataLink() ? GetDataLink()->DataSet() : nullptr;
}

bool TCustomuxDBTreeListControl::IsDataSetChangeLocked(TDataSet *dataSet)
{
    for (TCustomuxDBTreeListControl *c : registeredControls())
        if (c->LinkedDataSet() == dataSet && c->IsDataChangeLocked())
            return true;
    return false;
}

void TCustomuxDBTreeListControl::CheckFocusedEditor()
{
    if (State() != tsEditing)
        return;
    auto *column = dynamic_cast<TuxDBTreeListColumn *>(FocusedColumnItem());
    if (column && column->Field() && !column->IsEditValueEqual(LastEditValue))
        RefreshEditor();
}

void TCustomuxDBTreeListControl::DoBeforeCalcSummary()
{
    if (OnBeforeCalcSummary)
        OnBeforeCalcSummary(*this);
}

void TCustomuxDBTreeListControl::DoRefreshNodeData(TuxTreeListNode *node)
{
    if (OnRefreshNodeData)
        OnRefreshNodeData(*this, node);
}

void TCustomuxDBTreeListControl::GetColumnRecordValue(TuxDBTreeListControlNode *node, TuxDBTreeListColumn *column)
{
    column->ReadRecordValue(node);
}

QString TCustomuxDBTreeListControl::previewTextOf(TField *field)
{
    if (field->OnGetText) {
        QString text;
        field->OnGetText(*field, text, true);
        return text;
    }
    QString text = field->AsString();
    if (m_previewMaxLength > 0 && text.size() > m_previewMaxLength)
        text = text.left(m_previewMaxLength) + QStringLiteral("...");
    return text;
}

void TCustomuxDBTreeListControl::RefreshNodeData(TuxDBTreeListControlNode *node)
{
    const Variant key = m_keyField ? m_keyField->Value() : Variant::Null();
    node->KeyValue = key.isEmpty() ? Variant::Null() : key;
    // The record's values and texts are collected and packed into the
    // node's block once, after the last column.
    node->BeginFill(m_keyField);
    const auto packed = onScopeExit([node] { node->EndFill(); });
    for (int i = 0, n = GetColumnCount(); i < n; ++i)
        if (auto *column = DBColumn(i); column && column->Field())
            GetColumnRecordValue(node, column);
    if (m_previewField) {
        try {
            node->SetPreviewText(previewTextOf(m_previewField));
        } catch (const std::exception &) {
            // The node keeps what it had.
        }
    }
}

void TCustomuxDBTreeListControl::BuildFieldMap()
{
    TuxDBTreeListControlDataLink *link = GetDataLink();
    TDataSet *ds = LinkedDataSet();
    if (!link || !ds)
        return;
    if (GetDefaultFields()) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->Visible)
                link->AddFieldIndex(i);
    } else {
        for (int i = 0, n = GetColumnCount(); i < n; ++i)
            link->AddField(DBColumn(i) ? DBColumn(i)->FieldName() : QString());
    }
}

void TCustomuxDBTreeListControl::DoChangeNodeEx()
{
    if (UpdateLock() > 0)
        return;
    if (!SuppressRepaint)
        update();
    if (IsLinkActive() && OnChangeNodeEx)
        OnChangeNodeEx(*this);
}

bool TCustomuxDBTreeListControl::IsEmptyWithoutInsert() const
{
    TDataSet *ds = LinkedDataSet();
    return IsLinkActive() && ds && ds->Active() && !CanInsert() && ds->Bof() && ds->Eof() && ds->State() == dsBrowse;
}

TuxDBTreeListColumn *TCustomuxDBTreeListControl::CreateColumnEx(TuxDBTreeListColumn *column, QObject *owner)
{
    if (GetDefaultFields()) {
        delete column;
        RaiseDefaultFieldsSet();
    }
    column->SetOwner(owner == this ? nullptr : owner);
    AddColumn(column);
    for (int n = GetColumnCount();; ++n) {
        try {
            column->SetName(ControlName + QStringLiteral("Column") + QString::number(n));
            break;
        } catch (const EInvaliduxTreeListOperation &) {
        }
    }
    return column;
}

void TCustomuxDBTreeListControl::CreateDefaultColumns(TDataSet *dataSet, QObject *owner)
{
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField *f = dataSet->Fields(i);
        TuxDBTreeListColumn *column = CreateColumnEx(NewColumnForField(f), owner ? owner : this);
        column->SetFieldName(f->FieldName());
        column->SetVisible(f->Visible);
    }
}

TuxDBTreeListColumn *TCustomuxDBTreeListControl::NewColumnForField(TField *) { return new TuxDBTreeListColumn(); }

TuxDBTreeListColumn *TCustomuxDBTreeListControl::NewDefaultColumn() { return new TuxDBTreeListColumn(); }

void TCustomuxDBTreeListControl::FieldsDestroying()
{
    EndEditingSafely();
    for (int i = 0, n = GetColumnCount(); i < n; ++i)
        if (auto *c = DBColumn(i))
            c->ForgetField();
    m_keyField = nullptr;
    m_previewField = nullptr;
}

void TCustomuxDBTreeListControl::EndEditingSafely()
{
    if (State() == tsEditing)
        DropEditor();
}

// ---- public operations ----------------------------------------------------------------------------------

TuxDBTreeListColumn *TCustomuxDBTreeListControl::DBColumn(int index) const
{
    if (index < 0 || index >= GetColumnCount())
        return nullptr;
    TuxTreeListColumn *column = GetColumn(index);
    return column && column->IsDataColumn() ? static_cast<TuxDBTreeListColumn *>(column) : nullptr;
}

TuxDBTreeListColumn *TCustomuxDBTreeListControl::GetColumnAt(int x, int y)
{
    return dynamic_cast<TuxDBTreeListColumn *>(GetColumnAtPoint(x, y));
}

TuxDBTreeListColumn *TCustomuxDBTreeListControl::ColumnByFieldName(const QString &fieldName) const
{
    for (int i = 0, n = GetColumnCount(); i < n; ++i)
        if (auto *c = DBColumn(i); c && QString::compare(c->FieldName(), fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TuxDBTreeListColumn *TCustomuxDBTreeListControl::ColumnByName(const QString &name) const
{
    TuxTreeListColumn *c = TCustomuxTreeListControl::ColumnByName(name);
    if (!c)
        return nullptr;
    auto *db = dynamic_cast<TuxDBTreeListColumn *>(c);
    if (!db)
        throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung"));
    return db;
}

QString TCustomuxDBTreeListControl::GetSelectedBookmark(int index) const
{
    if (index < 0 || index >= int(m_selection.size()))
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
    return m_selection[size_t(index)].bookmark;
}

TField *TCustomuxDBTreeListControl::GetFocusedField() const
{
    auto *c = dynamic_cast<TuxDBTreeListColumn *>(FocusedColumnItem());
    return c ? c->Field() : nullptr;
}

void TCustomuxDBTreeListControl::FocusColumnOfField(TField *field)
{
    if (!field)
        return;
    for (int v = 0, n = GetVisibleColumnCount(); v < n; ++v)
        if (auto *c = DBColumn(GetVisibleColumn(v)); c && c->Field() == field) {
            SetFocusedColumn(v);
            return;
        }
}

TuxTreeListColumn *TCustomuxDBTreeListControl::GetFirstSortedColumn()
{
    TuxDBTreeListColumn *found = nullptr;
    for (int i = 0, n = GetColumnCount(); i < n && !found; ++i)
        if (auto *c = DBColumn(i); c && c->GroupIndex() < 0 && c->Sorted() != csNone)
            found = c;
    if (IsMultiSortAllowed()) {
        if (GetSortedColumnCount() > 0)
            return GetSortedColumn(0);
        if (found)
            AddSortedColumn(found);
    }
    return found;
}

void TCustomuxDBTreeListControl::KeepSingleSort()
{
    if (IsMultiSortAllowed())
        return;
    bool kept = false;
    for (int i = 0, n = GetColumnCount(); i < n; ++i) {
        auto *c = DBColumn(i);
        if (!c || c->GroupIndex() >= 0 || c->Sorted() == csNone)
            continue;
        if (kept)
            c->SetSorted(csNone);
        kept = true;
    }
}

int TCustomuxDBTreeListControl::CompareBookmarks(const QString &a, const QString &b) const
{
    TDataSet *ds = LinkedDataSet();
    return IsLinkActive() && ds ? ds->CompareBookmarks(a, b) : -1;
}

bool TCustomuxDBTreeListControl::FindBookmark(const QString &bookmark, int &index) const
{
    if (m_cacheIndex >= 0 && bookmark == m_cacheBookmark) {
        index = m_cacheIndex;
        return m_cacheFound;
    }
    unsigned low = 0, high = unsigned(m_selection.size());
    bool found = false;
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        const int c = CompareBookmarks(m_selection[mid].bookmark, bookmark);
        if (c == 0) {
            low = mid;
            found = true;
            break;
        }
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    index = int(low);
    m_cacheBookmark = bookmark;
    m_cacheFound = found;
    m_cacheIndex = index;
    return found;
}

bool TCustomuxDBTreeListControl::FindSelectedNode(const TuxTreeListNode *node, int &index) const
{
    auto it = std::lower_bound(m_selection.begin(), m_selection.end(), node,
                               [](const SelectionEntry &e, const TuxTreeListNode *n) { return std::less<>()(e.node, n); });
    index = int(it - m_selection.begin());
    return it != m_selection.end() && it->node == node;
}

void TCustomuxDBTreeListControl::ResolvePreviewField()
{
    m_previewField = nullptr;
    TDataSet *ds = LinkedDataSet();
    if (m_previewFieldName.isEmpty() || !IsLinkActive() || !ds)
        return;
    TField *f = ds->FindField(m_previewFieldName);
    if (f && f->IsBlob() && !(f->DataType() == ftMemo || f->DataType() == ftGraphic || f->DataType() == ftFmtMemo))
        f = nullptr;
    m_previewField = f;
}

void TCustomuxDBTreeListControl::RefreshFocusedRecord(TField *field, TuxTreeListNode *&node)
{
    SyncFocusedNode(node);
    TuxInplaceEdit *editor = InplaceEditor();
    if (GetColumnCount() == 0 || !editor || State() != tsEditing)
        return;
    TField *focused = GetFocusedField();
    auto *column = dynamic_cast<TuxDBTreeListColumn *>(FocusedColumnItem());
    if ((!field || field == focused) && focused && column && !editor->GetModified()
        && !column->IsEditValueEqual(LastEditValue)) {
        RefreshEditor();
        if (InplaceEditor())
            InplaceEditor()->CaretToEnd();
    }
}

Variant TCustomuxDBTreeListControl::GetNodeColumnValue(TuxTreeListNode *node, TuxDBTreeListColumn *column)
{
    if (!node || !column)
        return Variant::Null();
    if (auto *n = dynamic_cast<TuxDBTreeListControlNode *>(node)) {
        if (Variant v; n->StoredValue(column->GetIndex(), v))
            return v;
    }
    const QString text = node->GetString(column->GetIndex());
    return text.isEmpty() ? Variant::Null() : Variant(text);
}

double TCustomuxDBTreeListControl::GetNodeValueAsFloat(TuxTreeListNode *node, TuxDBTreeListColumn *column)
{
    if (!column)
        return 0;
    const Variant v = GetNodeColumnValue(node, column);
    if (v.isNumeric() || v.type() == VarType::Date)
        return v.toDouble();
    return 0;
}

void TCustomuxDBTreeListControl::SyncSelectionToFocusedNode()
{
    if (!IsMultiSelect() || hasFocus() || GetCount() == 0 || !FocusedNode())
        return;
    if (GetSelectedCount() == 1 && IsNodeSelected(FocusedNode()))
        return;
    BeginSelectionUpdate();
    ClearSelection();
    SetNodeSelected(FocusedNode(), true);
    EndSelectionUpdate();
}

bool TCustomuxDBTreeListControl::FindNodeByText(int columnIndex, const QString &text, TuxTreeListNode *&node,
                                                int direction)
{
    node = nullptr;
    TDataSet *ds = LinkedDataSet();
    if (IsAllRecordsLoaded() || !ds || !ds->Active() || (ds->Bof() && ds->Eof()) || isEditingState(ds->State())
        || text.isEmpty())
        return false;
    TuxDBTreeListColumn *column = DBColumn(columnIndex);
    TField *field = column ? column->Field() : nullptr;
    if (!field)
        return false;
    auto matches = [&] { return field->AsString().left(text.size()).compare(text, Qt::CaseInsensitive) == 0; };
    if (direction == 0 && matches()) {
        node = FocusedNode();
        return true;
    }
    // A located row beside the current one, in one query: the search never
    // steps through the table.
    const bool found = ds->LocateNext(field->FieldName(), {Variant(text)}, loCaseInsensitive | loPartialKey,
                                      direction == 1);
    if (found)
        node = FocusedNode();
    return found;
}

void TCustomuxDBTreeListControl::SetKeyField(const QString &name)
{
    if (name == m_keyFieldName)
        return;
    m_keyFieldName = name;
    LinkActive(IsLinkActive());
}

void TCustomuxDBTreeListControl::SetPreviewFieldName(const QString &name)
{
    if (name == m_previewFieldName)
        return;
    m_previewFieldName = name;
    LinkActive(IsLinkActive());
}

void TCustomuxDBTreeListControl::SetPreviewMaxLength(int value)
{
    value = std::max(0, value);
    if (value == m_previewMaxLength)
        return;
    m_previewMaxLength = value;
    LayoutChanged();
}

void TCustomuxDBTreeListControl::SetGrIndicatorWidth(int value)
{
    value = std::max(12, value);
    if (value == m_grIndicatorWidth)
        return;
    m_grIndicatorWidth = value;
    LayoutChanged();
}

// ---- selection ----------------------------------------------------------------------------------------------

bool TCustomuxDBTreeListControl::IsNodeSelected(const TuxTreeListNode *node) const
{
    if (m_selection.empty() || !node)
        return false;
    if (IsBookmarkSelection())
        return std::any_of(m_selection.begin(), m_selection.end(), [&](const SelectionEntry &e) { return e.node == node; });
    int index = 0;
    return FindSelectedNode(node, index);
}

void TCustomuxDBTreeListControl::SetNodeSelected(TuxTreeListNode *node, bool value)
{
    if (!node || !IsMultiSelect())
        return;
    int index = 0;
    const bool found = FindSelectedNode(node, index);
    if (value && !found && CanNodeSelected(node))
        m_selection.insert(m_selection.begin() + index, SelectionEntry{QString(), node});
    else if (!value && found)
        m_selection.erase(m_selection.begin() + index);
    else
        return;
    selectionChanged();
    InvalidateNode(node, false);
}

void TCustomuxDBTreeListControl::DoSelectedCountChange()
{
    m_reportedSelectedCount = GetSelectedCount();
    TCustomuxTreeListControl::DoSelectedCountChange();
}

void TCustomuxDBTreeListControl::ClearSelection()
{
    if (m_selection.empty())
        return;
    if (!IsDestroying())
        update();
    m_selection.clear();
    selectionChanged();
}

TuxTreeListNode *TCustomuxDBTreeListControl::GetSelectedNode(int index) const
{
    return index >= 0 && index < int(m_selection.size()) ? m_selection[size_t(index)].node : nullptr;
}

void TCustomuxDBTreeListControl::SelectNodes(TuxTreeListNode *node1, TuxTreeListNode *node2)
{
    TDataSet *ds = LinkedDataSet();
    if ((ds && isEditingState(ds->State())) || !IsMultiSelect() || !node1 || !node2)
        return;
    BeginSelectionUpdate();
    struct End { TCustomuxDBTreeListControl *c; ~End() { c->EndSelectionUpdate(); } } end{this};
    int i1 = GetAbsoluteIndex(node1), i2 = GetAbsoluteIndex(node2);
    if (i1 > i2)
        std::swap(i1, i2);
    if (UsesBufferRows())
        return;
    if (IsBookmarkSelection() && IsLinkActive()) {
        TuxTreeListNode *previous = FocusedNode();
        ds->DisableControls();
        BeginUpdate();
        const auto endUpdate = onScopeExit([this, ds] {
            SetLockDataChange(true);
            ds->EnableControls();
            SetLockDataChange(false);
            EndUpdate();
        });
        for (int i = i1; i <= i2; ++i) {
            TuxTreeListNode *n = GetAbsoluteNode(i);
            if (!n)
                break;
            SetFocusedNodeColumn(n, GetFocusedColumn(), false);
            SetNodeSelected(n, true);
        }
        if (previous)
            SetFocusedNodeColumn(previous, GetFocusedColumn(), false);
        return;
    }
    BeginUpdate();
    std::vector<TuxTreeListNode *> nodes;
    for (int i = i1; i <= i2; ++i)
        if (TuxTreeListNode *n = GetAbsoluteNode(i); n && CanNodeSelected(n))
            nodes.push_back(n);
    for (const SelectionEntry &e : m_selection)
        nodes.push_back(e.node);
    std::sort(nodes.begin(), nodes.end(), std::less<>());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    m_selection.clear();
    for (TuxTreeListNode *n : nodes)
        m_selection.push_back(SelectionEntry{QString(), n});
    selectionChanged();
    EndUpdate();
}

int TCustomuxDBTreeListControl::CompareSelectionItems(const TuxTreeListNode *a, const TuxTreeListNode *b) const
{
    const auto *na = dynamic_cast<const TuxDBTreeListControlNode *>(a);
    const auto *nb = dynamic_cast<const TuxDBTreeListControlNode *>(b);
    const Variant ka = na ? na->KeyValue.toVariant() : Variant();
    const Variant kb = nb ? nb->KeyValue.toVariant() : Variant();
    // Empty keys first; equal keys (and two Empty ones) in address order.
    int c = 0;
    if (ka.isEmpty() != kb.isEmpty())
        c = ka.isEmpty() ? -1 : 1;
    else if (!ka.isEmpty())
        c = CompareVariants(ka, kb);
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (a == b)
        return 0;
    return std::less<>()(a, b) ? -1 : 1;
}

// ---- overrides ----------------------------------------------------------------------------------------------

TuxTreeListNode *TCustomuxDBTreeListControl::CreateNode() { return new TuxDBTreeListControlNode(this); }

void TCustomuxDBTreeListControl::AfterNodesChanged()
{
    TCustomuxTreeListControl::AfterNodesChanged();
    TuxDBTreeListControlDataLink *link = GetDataLink();
    if (!link)
        return;
    link->ClearFieldMap();
    if (link->Active())
        BuildFieldMap();
    ResolvePreviewField();
    if (GetDefaultFields()) {
        if (link->Active()) {
            for (int i = GetColumnCount() - 1; i >= 0; --i) {
                TuxDBTreeListColumn *c = DBColumn(i);
                bool mapped = false;
                for (int m = 0; c && c->Field() && m < link->FieldCount(); ++m)
                    mapped |= link->GetField(m) == c->Field();
                if (!mapped) {
                    m_destroyingDefaultColumns = true;
                    delete GetColumn(i);
                    m_destroyingDefaultColumns = false;
                }
            }
        } else if (GetColumnCount() > 0) {
            m_destroyingDefaultColumns = true;
            TCustomuxTreeListControl::DestroyColumns();
            m_destroyingDefaultColumns = false;
        }
        for (int i = 0; i < link->FieldCount(); ++i) {
            TField *field = link->GetField(i);
            TuxDBTreeListColumn *column = nullptr;
            for (int c = i; field && c < GetColumnCount() && !column; ++c)
                if (DBColumn(c) && DBColumn(c)->Field() == field)
                    column = DBColumn(c);
            if (!column) {
                column = field ? NewColumnForField(field) : NewDefaultColumn();
                AddColumn(column);
                if (field) {
                    column->m_fieldName = field->FieldName();
                    column->bindField(field);
                }
            }
            if (IndexOfColumn(column) != i)
                column->TuxTreeListColumn::SetIndex(i);
        }
    } else {
        for (int i = 0, n = GetColumnCount(); i < n; ++i)
            if (TuxDBTreeListColumn *c = DBColumn(i)) {
                TDataSet *ds = LinkedDataSet();
                c->bindField(ds && ds->Active() && !c->FieldName().isEmpty() ? ds->FindField(c->FieldName()) : nullptr);
            }
    }
    // The widths that follow the fields (columns without a width of their own).
    for (int i = 0, n = GetColumnCount(); i < n; ++i)
        GetColumn(i)->SyncDefaultWidth();
}

void TCustomuxDBTreeListControl::DoEditing(TuxTreeListNode *node, bool &allow)
{
    TCustomuxTreeListControl::DoEditing(node, allow);
    allow = allow && CanNavigate();
}

void TCustomuxDBTreeListControl::NodeDeleted(TuxTreeListNode *node, TuxTreeListNode *prevSiblingOrParent,
                                             TuxTreeListNode *nextVisible, bool wasLast, bool wasDisplayed)
{
    // A node that goes leaves the selection list, whatever kind of entry it is.
    if (!m_selection.empty()) {
        bool changed = false;
        for (auto it = m_selection.begin(); it != m_selection.end();) {
            if (it->node != node) {
                ++it;
                continue;
            }
            changed = true;
            if (IsBookmarkSelection() && !it->bookmark.isEmpty()) {
                it->node = nullptr;
                ++it;
            } else {
                it = m_selection.erase(it);
            }
        }
        if (changed)
            selectionChanged();
    }
    TCustomuxTreeListControl::NodeDeleted(node, prevSiblingOrParent, nextVisible, wasLast, wasDisplayed);
    removeChangedNode(node);
}

bool TCustomuxDBTreeListControl::ClearedNodesHearEach() const
{
    // NodeDeleted forgets selection entries and changed nodes: nodes that
    // none of them names need not hear of a clearing one by one.
    return ClearingNeedsEachNode() || !m_changedNodes.empty()
           || std::any_of(m_selection.begin(), m_selection.end(), [](const SelectionEntry &e) { return e.node; });
}

QString TCustomuxDBTreeListControl::GetNodeString(TuxTreeListNode *node, int column)
{
    if (auto *n = dynamic_cast<TuxDBTreeListControlNode *>(node)) {
        QString text = n->TextAt(column);
        // A cell of a number or a date keeps its value; its text is the
        // one the field shows of it.
        Variant value;
        if (text.isEmpty() && n->TextFromValue(column, value)) {
            const TuxDBTreeListColumn *c = DBColumn(column);
            if (c && c->Field())
                text = FieldTextOf(*c->Field(), value);
            else if (!value.isEmptyOrNull())
                text = value.toString();
        }
        return text;
    }
    return TCustomuxTreeListControl::GetNodeString(node, column);
}

int TCustomuxDBTreeListControl::GetNodeImageIndex(TuxTreeListNode *node)
{
    if (!dynamic_cast<TuxDBTreeListControlNode *>(node))
        return TCustomuxTreeListControl::GetNodeImageIndex(node);
    int index = 0;
    if (OnGetImageIndex)
        OnGetImageIndex(*this, node, index);
    return index;
}

int TCustomuxDBTreeListControl::GetNodeSelectedIndex(TuxTreeListNode *node)
{
    if (!dynamic_cast<TuxDBTreeListControlNode *>(node))
        return TCustomuxTreeListControl::GetNodeSelectedIndex(node);
    int index = -1;
    if (OnGetSelectedIndex)
        OnGetSelectedIndex(*this, node, index);
    return index;
}

int TCustomuxDBTreeListControl::GetNodeStateIndex(TuxTreeListNode *node)
{
    if (!dynamic_cast<TuxDBTreeListControlNode *>(node))
        return TCustomuxTreeListControl::GetNodeStateIndex(node);
    int index = -1;
    if (OnGetStateIndex)
        OnGetStateIndex(*this, node, index);
    return index;
}

// A record node keeps no image indexes: the events give them.
void TCustomuxDBTreeListControl::SetNodeImageIndex(TuxTreeListNode *node, int value)
{
    if (!dynamic_cast<TuxDBTreeListControlNode *>(node))
        TCustomuxTreeListControl::SetNodeImageIndex(node, value);
}

void TCustomuxDBTreeListControl::SetNodeSelectedIndex(TuxTreeListNode *node, int value)
{
    if (!dynamic_cast<TuxDBTreeListControlNode *>(node))
        TCustomuxTreeListControl::SetNodeSelectedIndex(node, value);
}

void TCustomuxDBTreeListControl::SetNodeStateIndex(TuxTreeListNode *node, int value)
{
    if (!dynamic_cast<TuxDBTreeListControlNode *>(node))
        TCustomuxTreeListControl::SetNodeStateIndex(node, value);
}

void TCustomuxDBTreeListControl::SetNodeString(TuxTreeListNode *node, int column, const QString &value)
{
    auto *n = dynamic_cast<TuxDBTreeListControlNode *>(node);
    if (!n || column < 0) {
        TCustomuxTreeListControl::SetNodeString(node, column, value);
        return;
    }
    // A text set from outside replaces one made of the value.
    n->KeepText(column);
    n->SetTextAt(column, value);
}

void TCustomuxDBTreeListControl::moveNodeData(TuxTreeListNode *node, int oldIndex, int newIndex)
{
    auto *n = dynamic_cast<TuxDBTreeListControlNode *>(node);
    if (!n) {
        TCustomuxTreeListControl::moveNodeData(node, oldIndex, newIndex);
        return;
    }
    // Texts and values go with their columns; then the children's.
    n->MoveColumnData(oldIndex, newIndex);
    if (const TuxTreeListNodeList *children = node->Children())
        for (TuxTreeListNode *child : *children)
            moveNodeData(child, oldIndex, newIndex);
}

void TCustomuxDBTreeListControl::DeleteNodeColumnData(TuxTreeListNode *node, int index)
{
    if (auto *n = dynamic_cast<TuxDBTreeListControlNode *>(node); n && n->HasTexts() && index >= 0
                                                                  && index < n->TextCount()) {
        QStringList texts = n->TextList();
        texts.removeAt(index);
        n->AssignTexts(texts);
    }
    TCustomuxTreeListControl::DeleteNodeColumnData(node, index);
    if (auto *n = dynamic_cast<TuxDBTreeListControlNode *>(node)) {
        n->DeleteVariantData(index);
        for (int i = 0, c = n->GetCount(); i < c; ++i)
            DeleteNodeColumnData(n->GetItem(i), index);
    }
}

bool TCustomuxDBTreeListControl::CanEditModify()
{
    TuxDBTreeListControlDataLink *link = GetDataLink();
    auto *column = dynamic_cast<TuxDBTreeListColumn *>(FocusedColumnItem());
    if (!CanNavigate() || IsKeyFieldMissing() || !link || !link->Active() || link->ReadOnly() || !column
        || column->ReadOnly() || !column->Field() || IsEmptyWithoutInsert())
        return false;
    TField *f = column->Field();
    if (!f->CanModify())
        return false;
    if (f->IsBlob() && !f->OnSetText && !column->CompareAsValue())
        return false;
    const bool editing = link->Edit();
    if (editing)
        link->Modified = true;
    return editing;
}

bool TCustomuxDBTreeListControl::IsEditValidChar(QChar key)
{
    auto *column = dynamic_cast<TuxDBTreeListColumn *>(FocusedColumnItem());
    return column ? column->IsValidChar(key) : true;
}

TColor TCustomuxDBTreeListControl::GetEditColor()
{
    TColor color = TCustomuxTreeListControl::GetEditColor();
    if (OnGetEditColorEx)
        OnGetEditColorEx(*this, FocusedNode(), FocusedColumnItem(), color);
    return color;
}

bool TCustomuxDBTreeListControl::IsEditDataActive() const
{
    TDataSet *ds = LinkedDataSet();
    return TCustomuxTreeListControl::IsEditDataActive() && FocusedNode() && ds && ds->State() == dsInsert;
}

int TCustomuxDBTreeListControl::GetIndicatorKind(TuxTreeListNode *node, bool selected)
{
    if (node != FocusedNode())
        return selected ? 4 : 0;
    if (TDataSet *ds = LinkedDataSet()) {
        if (ds->State() == dsEdit)
            return 2;
        if (ds->State() == dsInsert)
            return 3;
    }
    return selected && IsMultiSelect() ? 5 : 1;
}

bool TCustomuxDBTreeListControl::IsEditorActive() const
{
    return TCustomuxTreeListControl::IsEditorActive() && FocusedNode() && IsLinkActive();
}

void TCustomuxDBTreeListControl::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    TCustomuxTreeListControl::InitEditValue(node, editor, value);
    LastEditValue = value;
}

void TCustomuxDBTreeListControl::StoreEditValue(TuxTreeListNode *node, int visibleColumn, TuxInplaceEdit *editor,
                                                Variant &value)
{
    TuxDBTreeListColumn *column = DBColumn(GetVisibleColumn(visibleColumn));
    TuxDBTreeListControlDataLink *link = GetDataLink();
    TDataSet *ds = LinkedDataSet();
    if (!column) {
        value = Variant(QString());
    } else if (link && link->Modified && column->Field() && ds && isEditingState(ds->State())) {
        m_changedNodes.push_back(node);
        column->CurrentNode = node;
        {
            // Declared in this order so that a failure first releases the
            // node from the column and then forgets it as changed.
            const auto forget = onScopeFailure([this, node] { removeChangedNode(node); });
            const auto release = onScopeExit([column] { column->CurrentNode = nullptr; });
            column->StoreEditValue(node, editor, value);
        }
        value = column->Field() ? column->Field()->Value() : Variant::Null();
        if (inChangedNodes(node)) {
            node->SetString(column->GetIndex(), column->Field() ? column->Field()->DisplayText() : QString());
            removeChangedNode(node);
        }
        LastEditValue = value;
        return;
    } else if (!link || !link->Modified) {
        value = Variant(QString());
    }
    LastEditValue = value;
}

void TCustomuxDBTreeListControl::ClearSorting()
{
    TCustomuxTreeListControl::ClearSorting();
    for (int i = 0, n = GetColumnCount(); i < n; ++i)
        if (auto *c = DBColumn(i); c && c->GroupIndex() < 0 && c->Sorted() != csNone)
            c->SetSorted(csNone);
}

void TCustomuxDBTreeListControl::BeforeColumnSort(TuxTreeListColumn *column)
{
    auto *c = dynamic_cast<TuxDBTreeListColumn *>(column);
    if (IsAutoSortAllowed() && c && c->GroupIndex() < 0 && !IsSortingLocked())
        ClearSorting();
}

QString TCustomuxDBTreeListControl::GetPreviewText(TuxTreeListNode *node)
{
    QString text;
    if (auto *n = dynamic_cast<TuxDBTreeListControlNode *>(node))
        text = n->PreviewText();
    if (OnGetPreviewText)
        OnGetPreviewText(*this, node, text);
    return text;
}

void TCustomuxDBTreeListControl::DestroyColumns()
{
    if (GetDefaultFields() && !m_destroyingDefaultColumns && !IsDestroying() && UpdateLock() == 0)
        RaiseDefaultFieldsSet();
    TCustomuxTreeListControl::DestroyColumns();
}

void TCustomuxDBTreeListControl::DoExit()
{
    m_exiting = true;
    struct Reset { bool &f; ~Reset() { f = false; } } reset{m_exiting};
    TuxDBTreeListControlDataLink *link = GetDataLink();
    TDataSet *ds = LinkedDataSet();
    if (link && link->Active() && ds) {
        const auto refocus = onScopeFailure([this] { setFocus(); });
        if (IsCancelOnExit() && ds->State() == dsInsert && !ds->Modified() && !link->Modified)
            ds->Cancel();
        else
            link->UpdateRecord();
    }
    TCustomuxTreeListControl::DoExit();
}

bool TCustomuxDBTreeListControl::inChangedNodes(TuxTreeListNode *node) const
{
    return std::find(m_changedNodes.begin(), m_changedNodes.end(), node) != m_changedNodes.end();
}

void TCustomuxDBTreeListControl::removeChangedNode(TuxTreeListNode *node)
{
    m_changedNodes.erase(std::remove(m_changedNodes.begin(), m_changedNodes.end(), node), m_changedNodes.end());
}
