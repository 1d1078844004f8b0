// The grid's filter: the filter list of a column, choosing from it, node
// filtering in load-all mode, the dataset's filter and the layout value.
#include "dbgrid/gridfilter.h"
#include "dbgrid/dbgrid.h"
#include "dbgrid/filterlayout.h"

#include "platform/db/dataset.h"
#include "treelist/tree/tlsort.h"

#include <algorithm>

QString FilterAllText() { return QStringLiteral("(All)"); }
QString FilterCustomText() { return QStringLiteral("(Custom...)"); }
QString FilterBlanksText() { return QStringLiteral("(Blanks)"); }
QString FilterNonBlanksText() { return QStringLiteral("(NonBlanks)"); }

// ---- values ------------------------------------------------------------------------------------------

int TuxDBGridFilterValues::compare(const Variant &a, const Variant &b) const
{
    if (AnsiSort && a.type() == VarType::String && b.type() == VarType::String)
        return QString::localeAwareCompare(a.toString(), b.toString());
    return CompareVariants(a, b);
}

void TuxDBGridFilterValues::AddSorted(const Variant &value, const QString &text)
{
    if (m_entries.size() >= MaxCount)
        return;
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), value,
                               [this](const Entry &e, const Variant &v) { return compare(e.Value, v) < 0; });
    if (it != m_entries.end() && compare(it->Value, value) == 0)
        return;
    m_entries.insert(it, Entry{text, value});
}

// ---- filter ------------------------------------------------------------------------------------------

TuxDBGridFilter::TuxDBGridFilter(TCustomuxDBGrid *grid) : m_grid(grid), m_criteria(grid) {}

TuxDBGridFilter::~TuxDBGridFilter() = default;

void TuxDBGridFilter::SetActive(bool value)
{
    if (m_active == value)
        return;
    if (value) {
        if (m_grid && m_grid->GetDefaultFields())
            m_grid->SetDefaultFields(false);
        m_active = true;
    } else {
        m_active = false;
        m_criteria.Clear();
    }
    if (m_grid)
        m_grid->FilterChanged();
}

void TuxDBGridFilter::SetAutoDataSetFilter(bool value)
{
    if (m_autoDataSetFilter == value)
        return;
    m_autoDataSetFilter = value;
    TDataSet *ds = m_grid && m_grid->DataSource() ? m_grid->DataSource()->DataSet() : nullptr;
    if (!value && ds) {
        ds->setFilter(QString());
        ds->setFiltered(false);
    }
    if (m_grid)
        m_grid->FilterChanged();
}

void TuxDBGridFilter::SetCaseInsensitive(bool value)
{
    if (m_caseInsensitive == value)
        return;
    m_caseInsensitive = value;
    m_criteria.CaseInsensitive = value;
    if (m_autoDataSetFilter && m_grid)
        m_grid->FilterChanged();
}

void TuxDBGridFilter::SetFilterStatus(TuxDBGridFilterStatus value)
{
    m_filterStatus = value;
    if (m_grid)
        m_grid->FilterChanged();
}

void TuxDBGridFilter::FilterByValue(TuxDBTreeListColumn *column, const Variant &value, const QString &displayText)
{
    m_criteria.RemoveColumnItems(column);
    m_criteria.AddColumnCondition(nullptr, column, false, displayText, value, ocEqual);
    if (m_grid)
        m_grid->FilterChanged();
}

void TuxDBGridFilter::FilterByBlanks(TuxDBTreeListColumn *column, bool nonBlanks)
{
    m_criteria.RemoveColumnItems(column);
    m_criteria.AddColumnCondition(nullptr, column, nonBlanks, QString(), Variant::Null(), ocNull);
    if (m_grid)
        m_grid->FilterChanged();
}

void TuxDBGridFilter::Clear()
{
    m_criteria.Clear();
    if (m_grid)
        m_grid->FilterCleared();
}

bool TuxDBGridFilter::HasColumnFilter(TuxDBTreeListColumn *column) const
{
    return m_criteria.FindColumnItem(column) != nullptr;
}

void TuxDBGridFilter::ClearColumnFilter(TuxDBTreeListColumn *column)
{
    m_criteria.RemoveColumnItems(column);
    if (m_grid)
        m_grid->FilterChanged();
}

bool TuxDBGridFilter::CustomFilter(TuxDBTreeListColumn *column)
{
    if (!m_criteria.ShowCustomFilterDialog(column))
        return false;
    if (m_grid)
        m_grid->FilterChanged();
    return true;
}

TuxColumnFilterKind TuxDBGridFilter::GetColumnFilterKind(TuxDBTreeListColumn *column, Variant &value) const
{
    value = Variant::Null();
    const TuxDBGridCriteriaItem *leaf = m_criteria.FindColumnItem(column);
    if (!leaf)
        return cfkNone;
    value = leaf->Value;
    const bool blank = value.isEmptyOrNull() || (value.type() == VarType::String && value.toString().isEmpty());
    if (blank && leaf->Operator == ocNull)
        return leaf->IsNot ? cfkNonBlanks : cfkBlanks;
    return m_criteria.HasCustomFilter(column) ? cfkCustom : cfkValue;
}

namespace {

void collectRecords(TuxTreeListNode *node, int recordLevel, std::vector<TuxTreeListNode *> &out)
{
    if (node->GetLevel() >= recordLevel || node->GetCount() == 0) {
        if (node->GetLevel() == recordLevel)
            out.push_back(node);
        return;
    }
    for (int i = 0; i < node->GetCount(); ++i)
        collectRecords(node->GetItem(i), recordLevel, out);
}

} // namespace

QStringList TuxDBGridFilter::FilterListItems(TuxDBTreeListColumn *column, TuxDBGridFilterValues &values) const
{
    values.Clear();
    values.AnsiSort = m_grid && m_grid->GetOptionsEx().contains(aoAnsiSort);
    values.CaseInsensitive = m_caseInsensitive;
    values.MaxCount = MaxDropDownCount;
    bool hasBlanks = false;
    auto contribute = [&](Variant value, QString text, bool sorted) {
        if (value.isEmptyOrNull() || (value.type() == VarType::String && value.toString().isEmpty())) {
            hasBlanks = true;
            return;
        }
        if (m_caseInsensitive && value.type() == VarType::String) {
            value = Variant(value.toString().toUpper());
            text = text.toUpper();
        }
        if (sorted)
            values.AddSorted(value, text);
        else
            values.Append(value, text);
    };
    if (m_grid && column && m_grid->IsLoadAllMode()) {
        std::vector<TuxTreeListNode *> records;
        for (TuxTreeListNode *root : m_grid->RootNodes())
            collectRecords(root, m_grid->GetGroupColumnCount(), records);
        const int index = column->GetIndex();
        for (TuxTreeListNode *node : records)
            contribute(FilterCellValue(column, node), node->GetString(index), true);
        for (const HeldRecord &held : m_heldAside)
            if (index >= 0 && size_t(index) < held.size())
                contribute(held[size_t(index)].first, held[size_t(index)].second, true);
    } else if (m_grid && column && m_grid->OnEnumFilterValues) {
        for (bool again = true; again;) {
            Variant value = Variant::Null();
            QString text;
            m_grid->OnEnumFilterValues(*m_grid, column, value, text, again);
            contribute(value, text, false);
        }
    }
    QStringList items{FilterAllText(), FilterCustomText()};
    if (hasBlanks)
        items << FilterBlanksText() << FilterNonBlanksText();
    for (int i = 0; i < values.Count(); ++i)
        items << values.At(i).Text;
    return items;
}

int TuxDBGridFilter::FilterListSelection(TuxDBTreeListColumn *column, const QStringList &items,
                                         const TuxDBGridFilterValues &values) const
{
    Variant value;
    const int fixed = int(items.size()) - values.Count();
    switch (GetColumnFilterKind(column, value)) {
    case cfkNone: return 0;
    case cfkCustom: return 1;
    case cfkBlanks: return fixed > 2 ? 2 : -1;
    case cfkNonBlanks: return fixed > 3 ? 3 : -1;
    case cfkValue:
        for (int i = 0; i < values.Count(); ++i)
            if (Variant::compare(values.At(i).Value, value) == 0)
                return fixed + i;
        return -1;
    }
    return -1;
}

void TuxDBGridFilter::ChooseFilterListItem(TuxDBTreeListColumn *column, int index, const QStringList &items,
                                           const TuxDBGridFilterValues &values)
{
    if (!column || index < 0 || index >= items.size())
        return;
    const int fixed = int(items.size()) - values.Count();
    if (index == 0)
        ClearColumnFilter(column);
    else if (index == 1)
        CustomFilter(column);
    else if (index == 2 && fixed > 2)
        FilterByBlanks(column, false);
    else if (index == 3 && fixed > 3)
        FilterByBlanks(column, true);
    else if (index >= fixed)
        FilterByValue(column, values.At(index - fixed).Value, values.At(index - fixed).Text);
}

// ---- the layout value ----------------------------------------------------------------------------------

QByteArray TuxDBGridFilter::SaveToBytes() const
{
    TuxFilterLayout layout;
    layout.Active = m_active;
    layout.AutoDataSetFilter = m_autoDataSetFilter;
    layout.CaseInsensitive = m_caseInsensitive;
    layout.FilterStatus = uint8_t(m_filterStatus);
    layout.DropDownCount = DropDownCount;
    layout.DropDownWidth = DropDownWidth;
    layout.MaxDropDownCount = MaxDropDownCount;
    layout.Criteria = m_criteria.SaveToBytes();
    return WriteFilterLayout(layout);
}

void TuxDBGridFilter::LoadFromBytes(const QByteArray &bytes)
{
    const TuxFilterLayout layout = ReadFilterLayout(bytes);
    // The criteria keep their tree when the stream inside is damaged.
    m_criteria.LoadFromBytes(layout.Criteria);
    m_criteria.BindItems();
    m_active = layout.Active;
    m_autoDataSetFilter = layout.AutoDataSetFilter;
    m_caseInsensitive = layout.CaseInsensitive;
    m_criteria.CaseInsensitive = m_caseInsensitive;
    m_filterStatus = TuxDBGridFilterStatus(layout.FilterStatus);
    DropDownCount = layout.DropDownCount;
    DropDownWidth = layout.DropDownWidth;
    MaxDropDownCount = layout.MaxDropDownCount;
    if (m_grid)
        m_grid->FilterChanged();
}

// ---- the grid's side -----------------------------------------------------------------------------

TuxDBGridFilter &TCustomuxDBGrid::Filter()
{
    if (!m_filter)
        m_filter = std::make_unique<TuxDBGridFilter>(this);
    return *m_filter;
}

bool TCustomuxDBGrid::NodeFilterAccepts(TuxTreeListNode *node)
{
    if (!m_filter || !m_nodeFilterActive || !IsLoadAllMode())
        return true;
    // While the nodes are built every record is placed; the failing ones
    // leave the tree when the build is done (removeFilteredNodes).
    if (m_dataChangeLock)
        return true;
    m_filter->Criteria().BindItems();
    return m_filter->EvaluateNode(node);
}

void TCustomuxDBGrid::FilterCleared()
{
    m_nodeFilterActive = false;
    FilterChanged();
}

void TCustomuxDBGrid::FilterChanged()
{
    TuxDBGridFilter &filter = Filter();
    filter.Criteria().BindItems();
    m_nodeFilterActive = !filter.IsEmpty();
    // The records come back from the dataset and the new conditions apply.
    if (IsLoadAllMode() && !IsLoading() && IsLinkActive())
        ReloadData();
    const QString text = filter.GetFilterText();
    TDataSet *ds = DataSource() ? DataSource()->DataSet() : nullptr;
    if (OnFilterChanged)
        OnFilterChanged(*this, ds, text);
    if (filter.AutoDataSetFilter() && ds) {
        ds->setFilter(text);
        TFilterOptions options = ds->FilterOptions() | foNoPartialCompare;
        options = filter.CaseInsensitive() ? (options | foCaseInsensitive) : (options & ~foCaseInsensitive);
        ds->setFilterOptions(options);
        ds->setFiltered(!text.isEmpty());
    }
    // The status panel comes and goes with the conditions; the buttons
    // show whether their column is filtered.
    LayoutChanged();
    update();
}

void TCustomuxDBGrid::removeFilteredNodes()
{
    if (m_filter)
        m_filter->HeldAside().clear();
    if (!m_filter || !m_nodeFilterActive || !IsLoadAllMode())
        return;
    m_filter->Criteria().BindItems();
    std::vector<TuxTreeListNode *> records;
    for (TuxTreeListNode *root : RootNodes())
        collectRecords(root, GetGroupColumnCount(), records);
    bool removed = false;
    for (TuxTreeListNode *node : records)
        if (!m_filter->EvaluateNode(node)) {
            TuxDBGridFilter::HeldRecord held;
            for (int i = 0; i < GetColumnCount(); ++i)
                held.emplace_back(FilterCellValue(DBColumn(i), node), node->GetString(i));
            m_filter->HeldAside().push_back(std::move(held));
            if (IsNodeSelected(node))
                SetNodeSelected(node, false);
            FreeNodeUpward(node);
            removed = true;
        }
    if (removed && (!FocusedNode() || !TopVisibleNode()))
        InitFocusedAndTopNode();
}
