// Summaries while the grid builds its nodes: each group node collects the
// summary of its group column and the items of that column's summary group,
// each column with a footer summary collects over every shown record. The
// texts: the summary part of a group row, the group footer cells and the
// footer cells.
#include "dbgrid/dbgrid.h"
#include "dbgrid/gridparts.h"

#include "platform/db/dataset.h"

namespace {

using gridparts::gridNode;

template <typename F> void forEachGroupNode(TuxTreeListNode *node, const F &f)
{
    if (!node->HasChildren())
        return;
    f(gridNode(node));
    for (int i = 0; i < node->GetCount(); ++i)
        forEachGroupNode(node->GetItem(i), f);
}

template <typename F> void forEachRecordNode(TuxTreeListNode *node, const F &f)
{
    if (!node->HasChildren()) {
        f(gridNode(node));
        return;
    }
    for (int i = 0; i < node->GetCount(); ++i)
        forEachRecordNode(node->GetItem(i), f);
}

// One value into an accumulator: Null and Empty count the record only; the
// events see the number and may change it.
template <typename E> void accumulate(TuxSummaryAccumulator &acc, const Variant &value, const E &events)
{
    double number = 0;
    if (!TuxSummaryAccumulator::ValueAsNumber(value, number)) {
        acc.Add(Variant::Null());
        return;
    }
    events(number);
    acc.AddValue(number);
}

} // namespace

void TCustomuxDBGrid::SetSummarySeparator(const QString &value)
{
    if (value == m_summarySeparator)
        return;
    m_summarySeparator = value;
    update();
}

TuxDBGridSummaryGroup *TCustomuxDBGrid::summaryGroupOf(const TuxDBTreeListColumn *column) const
{
    if (!column)
        return nullptr;
    if (column->SummaryGroupName.isEmpty())
        return column->SummaryType() == cstNone ? m_summaryGroups->GetDefaultGroup() : nullptr;
    return m_summaryGroups->FindGroup(column->SummaryGroupName);
}

void TCustomuxDBGrid::PrepareSummaries()
{
    m_summaryLevels.clear();
    m_footerSources.clear();
    m_collectSummaries = false;
    TDataSet *ds = LinkedDataSet();
    if (!ds)
        return;
    auto fieldOf = [ds](const QString &name) { return name.isEmpty() ? nullptr : ds->FindField(name); };
    bool any = bool(OnGroupSummary);
    for (TuxDBTreeListColumn *c : m_groupColumns) {
        SummaryLevel level;
        level.column = c;
        level.field = fieldOf(c->SummaryField);
        level.source = c->SummaryField.isEmpty() ? nullptr : ColumnByFieldName(c->SummaryField);
        level.group = summaryGroupOf(c);
        if (level.group)
            for (int i = 0; i < level.group->SummaryItems()->Count(); ++i) {
                const TuxDBGridSummaryItem *item = level.group->SummaryItems()->Item(i);
                TuxDBTreeListColumn *named = item->ColumnName().isEmpty() ? nullptr : ColumnByName(item->ColumnName());
                if (!item->SummaryField().isEmpty()) {
                    level.itemFields.push_back(fieldOf(item->SummaryField()));
                    level.itemSources.push_back(ColumnByFieldName(item->SummaryField()));
                } else {
                    level.itemFields.push_back(named ? fieldOf(named->FieldName()) : nullptr);
                    level.itemSources.push_back(named);
                }
            }
        any = any || c->SummaryType() != cstNone || (level.group && level.group->SummaryItems()->Count() > 0);
        m_summaryLevels.push_back(std::move(level));
    }
    for (int i = 0; i < GetColumnCount(); ++i) {
        TuxDBTreeListColumn *c = DBColumn(i);
        if (!c || c->SummaryFooterType() == cstNone)
            continue;
        FooterSource f;
        f.column = c;
        const QString name = c->SummaryFooterField.isEmpty() ? c->FieldName() : c->SummaryFooterField;
        f.field = fieldOf(name);
        f.source = c->SummaryFooterField.isEmpty() ? c : ColumnByFieldName(name);
        m_footerSources.push_back(f);
        any = true;
    }
    for (TuxTreeListNode *r : RootNodes())
        forEachGroupNode(r, [](TuxDBGridNode *g) { g->ResetSummaries(); });
    m_collectSummaries = any;
    m_recordCount = 0;
}

void TCustomuxDBGrid::ResetFooterSummaries()
{
    m_footerSums.clear();
    for (int i = 0; i < GetColumnCount(); ++i)
        if (TuxDBTreeListColumn *c = DBColumn(i); c && c->SummaryFooterType() != cstNone)
            m_footerSums.emplace(c, TuxSummaryAccumulator(c->SummaryFooterType()));
    m_recordCount = 0;
}

void TCustomuxDBGrid::RenameSummaryColumn(const QString &oldName, const QString &newName)
{
    m_summaryGroups->RenameColumn(oldName, newName);
}

template <typename F>
void TCustomuxDBGrid::addGroupValue(TuxDBGridNode *group, const SummaryLevel &level, const F &valueOf)
{
    TDataSet *ds = LinkedDataSet();
    TuxDBTreeListColumn *c = level.column;
    const int items = level.group ? level.group->SummaryItems()->Count() : 0;
    if (!group->Summaries()) {
        std::vector<TuxSummaryAccumulator> &made = group->MakeSummaries();
        made.reserve(size_t(items) + 1);
        made.emplace_back(c->SummaryType());
        for (int i = 0; i < items; ++i)
            made.emplace_back(level.group->SummaryItems()->Item(i)->SummaryType());
    }
    std::vector<TuxSummaryAccumulator> &acc = *group->Summaries();
    const TuxSummaryType kind = c->SummaryType();
    if (kind != cstNone || OnGroupSummary) {
        const Variant value = kind == cstCount ? Variant(0.0) : valueOf(-1);
        accumulate(acc[0], value, [&](double &v) {
            if (ds && c->OnSummary)
                c->OnSummary(c, ds, v);
            if (ds && OnGroupSummary)
                OnGroupSummary(*this, group, v, ds);
        });
    }
    for (int i = 0; i < items && size_t(i) + 1 < acc.size(); ++i) {
        TuxDBGridSummaryItem *item = level.group->SummaryItems()->Item(i);
        const TuxSummaryType k = item->SummaryType();
        const Variant value = k == cstNone || k == cstCount ? Variant(0.0) : valueOf(i);
        accumulate(acc[size_t(i) + 1], value, [&](double &v) {
            if (ds && item->OnSummary)
                item->OnSummary(c, ds, v);
        });
    }
}

void TCustomuxDBGrid::addRecordSummaries(TuxTreeListNode *parent)
{
    if (!m_collectSummaries)
        return;
    for (TuxTreeListNode *g = parent; g; g = g->Parent()) {
        const int level = g->GetLevel();
        if (level >= int(m_summaryLevels.size()))
            continue;
        const SummaryLevel &L = m_summaryLevels[size_t(level)];
        addGroupValue(gridNode(g), L, [&](int item) {
            TField *f = item < 0 ? L.field : L.itemFields[size_t(item)];
            return f ? f->Value() : Variant(0.0);
        });
    }
    TDataSet *ds = LinkedDataSet();
    for (const FooterSource &f : m_footerSources) {
        auto it = m_footerSums.find(f.column);
        if (it == m_footerSums.end())
            continue;
        const Variant value = f.column->SummaryFooterType() == cstCount || !f.field ? Variant(0.0) : f.field->Value();
        accumulate(it->second, value, [&](double &v) {
            if (ds && f.column->OnSummaryFooter)
                f.column->OnSummaryFooter(f.column, ds, v);
        });
    }
}

void TCustomuxDBGrid::addNodeSummaries(TuxDBGridNode *node)
{
    if (!m_collectSummaries)
        return;
    auto fromNode = [&](TuxDBTreeListColumn *source) {
        return source ? GetNodeColumnValue(node, source) : Variant(0.0);
    };
    for (TuxTreeListNode *g = node->Parent(); g; g = g->Parent()) {
        const int level = g->GetLevel();
        if (level >= int(m_summaryLevels.size()))
            continue;
        const SummaryLevel &L = m_summaryLevels[size_t(level)];
        addGroupValue(gridNode(g), L,
                      [&](int item) { return fromNode(item < 0 ? L.source : L.itemSources[size_t(item)]); });
    }
    TDataSet *ds = LinkedDataSet();
    for (const FooterSource &f : m_footerSources) {
        auto it = m_footerSums.find(f.column);
        if (it == m_footerSums.end())
            continue;
        const Variant value = f.column->SummaryFooterType() == cstCount ? Variant(0.0) : fromNode(f.source);
        accumulate(it->second, value, [&](double &v) {
            if (ds && f.column->OnSummaryFooter)
                f.column->OnSummaryFooter(f.column, ds, v);
        });
    }
}

void TCustomuxDBGrid::finishSummaries()
{
    if (OnCalcSummary)
        OnCalcSummary(*this);
}

void TCustomuxDBGrid::recalcSummariesFromNodes()
{
    ResetFooterSummaries();
    for (TuxTreeListNode *r : RootNodes())
        forEachGroupNode(r, [](TuxDBGridNode *g) { g->ResetSummaries(); });
    int records = 0;
    for (TuxTreeListNode *r : RootNodes())
        forEachRecordNode(r, [&](TuxDBGridNode *n) {
            addNodeSummaries(n);
            ++records;
        });
    m_recordCount = records;
    finishSummaries();
}

void TCustomuxDBGrid::SortBySummaries()
{
    if (!IsLoadAllMode())
        return;
    for (TuxDBTreeListColumn *c : m_groupColumns)
        if (c->SortBySummary() && c->Sorted() != csNone)
            SortNodes(c->GroupIndex(), c->GetIndex(), c->Sorted() == csDown);
}

double TCustomuxDBGrid::GetSummaryValueAsFloat(TuxTreeListNode *node) const
{
    return node ? gridNode(node)->SummaryValue() : 0.0;
}

double TCustomuxDBGrid::GetSummaryItemValue(TuxTreeListNode *node, int item) const
{
    if (!node || !gridNode(node)->Summaries() || item < 0 || size_t(item) + 1 >= gridNode(node)->Summaries()->size())
        return 0;
    return (*gridNode(node)->Summaries())[size_t(item) + 1].Result();
}

TuxSummaryAccumulator TCustomuxDBGrid::FooterSummary(const TuxDBTreeListColumn *column) const
{
    // Only load-all mode collects; the grid modes show what nothing collected.
    auto it = m_footerSums.find(column);
    if (it != m_footerSums.end() && IsLoadAllMode() && it->second.Kind() == column->SummaryFooterType())
        return it->second;
    return TuxSummaryAccumulator(column ? column->SummaryFooterType() : cstNone);
}

QString TCustomuxDBGrid::GroupRowSummaryText(TuxTreeListNode *node, TuxDBTreeListColumn *column) const
{
    if (!node || !column)
        return QString();
    const TuxDBGridSummaryGroup *group = summaryGroupOf(column);
    QList<double> values;
    if (group && gridNode(node)->Summaries())
        for (int i = 0; i < group->SummaryItems()->Count(); ++i)
            values << GetSummaryItemValue(node, i);
    return ::GroupRowSummaryText(*column, GetSummaryValueAsFloat(node), group, values, m_summarySeparator);
}

int TCustomuxDBGrid::itemIndexForColumn(int level, int column) const
{
    const TuxDBGridSummaryGroup *group = summaryGroupOf(GetGroupColumn(level));
    if (!group)
        return -1;
    for (int i = 0; i < group->SummaryItems()->Count(); ++i) {
        const TuxDBGridSummaryItem *item = group->SummaryItems()->Item(i);
        if (item->ColumnName().isEmpty())
            continue;
        const TuxDBTreeListColumn *named = ColumnByName(item->ColumnName());
        if (named && named->GetIndex() == column)
            return item->SummaryType() != cstNone ? i : -1;
    }
    return -1;
}

QString TCustomuxDBGrid::GetFooterCellText(TuxTreeListNode *node, int column, int footerIndex)
{
    TuxDBTreeListColumn *c = DBColumn(column);
    if (!c)
        return QString();
    if (footerIndex < 0) {
        // While the records come in slices, the count is the dataset's, the
        // records not loaded yet included: the first slice asks for it, and
        // until then it is being determined.
        if (m_sliceLoading && c->SummaryFooterType() == cstCount && IsLoadAllMode()) {
            if (m_sliceTotal < 0)
                return QStringLiteral("…");
            return FormatSummary(cstCount, c->SummaryFooterFormat, SummaryDataType(cstCount, c->Field()), true,
                                 double(m_sliceTotal));
        }
        return ColumnSummaryFooterText(*c, FooterSummary(c));
    }
    const int level = GetRowFooterLevel(node, footerIndex);
    TuxTreeListNode *group = node;
    while (group && group->GetLevel() > level)
        group = group->Parent();
    const int item = itemIndexForColumn(level, column);
    if (!group || group->GetLevel() != level || item < 0)
        return QString();
    const TuxDBGridSummaryItem *it = summaryGroupOf(GetGroupColumn(level))->SummaryItems()->Item(item);
    TDataSet *ds = LinkedDataSet();
    const TField *field = nullptr;
    if (ds) {
        const TuxDBTreeListColumn *named = ColumnByName(it->ColumnName());
        const QString name = it->SummaryField().isEmpty() && named ? named->FieldName() : it->SummaryField();
        field = name.isEmpty() ? nullptr : ds->FindField(name);
    }
    return FormatSummary(it->SummaryType(), it->SummaryFormat(), SummaryDataType(it->SummaryType(), field), true,
                         GetSummaryItemValue(group, item));
}

bool TCustomuxDBGrid::IsExistFooterCell(int column) const
{
    if (TCustomuxDBTreeListControl::IsExistFooterCell(column))
        return true;
    const TuxDBTreeListColumn *c = DBColumn(column);
    return c && c->SummaryFooterType() != cstNone;
}

bool TCustomuxDBGrid::IsLevelFooter(int level) const
{
    if (level < 0 || level >= GetGroupColumnCount())
        return false;
    const TuxDBGridSummaryGroup *group = summaryGroupOf(GetGroupColumn(level));
    if (!group)
        return false;
    for (int i = 0; i < group->SummaryItems()->Count(); ++i)
        if (!group->SummaryItems()->Item(i)->ColumnName().isEmpty())
            return true;
    return false;
}

bool TCustomuxDBGrid::IsExistRowFooterCell(TuxTreeListNode *node, int column, int footerIndex) const
{
    const int level = GetRowFooterLevel(node, footerIndex);
    return level >= 0 && itemIndexForColumn(level, column) >= 0;
}
