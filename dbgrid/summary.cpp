// Summary formats, the accumulator and the summary groups of the grid.
#include "dbgrid/summary.h"

#include "dbgrid/dbtreelist.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/scopeguard.h"

#include <cmath>

namespace {

bool isDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

QString dateText(TFieldType t, double value)
{
    switch (t) {
    case ftDate: return DateToStr(value);
    case ftTime: return TimeToStr(value);
    default: return DateTimeToStr(value);
    }
}

} // namespace

QString DefaultSummaryFormat(TuxSummaryType kind, bool isFooter)
{
    switch (kind) {
    case cstSum: return isFooter ? QStringLiteral("0.00;-0.00") : QStringLiteral("(SUM=0.00);(SUM=-0.00)");
    case cstMin: return isFooter ? QStringLiteral("MIN=0.00;MIN=-0.00") : QStringLiteral("(MIN=0.00);(MIN=-0.00)");
    case cstMax: return isFooter ? QStringLiteral("MAX=0.00;MAX=-0.00") : QStringLiteral("(MAX=0.00);(MAX=-0.00)");
    case cstCount: return isFooter ? QStringLiteral("0") : QStringLiteral("(COUNT=0)");
    case cstAvg: return isFooter ? QStringLiteral("AVG=0.00;AVG=-0.00") : QStringLiteral("(AVG=0.00);(AVG=-0.00)");
    default: return {};
    }
}

QString FormatSummary(TuxSummaryType kind, const QString &format, TFieldType dataType, bool isFooter, double value)
{
    if (kind == cstNone)
        return {};
    if (kind == cstCount || !isDateType(dataType))
        return FormatFloat(format.isEmpty() ? DefaultSummaryFormat(kind, isFooter) : format, value);
    if (!format.isEmpty())
        return format + dateText(dataType, value);
    QString prefix;
    switch (kind) {
    case cstSum: prefix = isFooter ? QString() : QStringLiteral("(SUM="); break;
    case cstMin: prefix = isFooter ? QStringLiteral("MIN=") : QStringLiteral("(MIN="); break;
    case cstMax: prefix = isFooter ? QStringLiteral("MAX=") : QStringLiteral("(MAX="); break;
    case cstAvg: prefix = isFooter ? QStringLiteral("AVG=") : QStringLiteral("(AVG="); break;
    default: break;
    }
    return prefix + dateText(dataType, value) + (isFooter ? QString() : QStringLiteral(")"));
}

TFieldType SummaryDataType(TuxSummaryType kind, const TField *field)
{
    if (kind == cstCount || !field || !isDateType(field->DataType()))
        return ftUnknown;
    return field->DataType();
}

// ---------------------------------------------------------------- accumulator

bool TuxSummaryAccumulator::ValueAsNumber(const Variant &value, double &number)
{
    if (value.isEmptyOrNull())
        return false;
    switch (value.type()) {
    case VarType::Date: number = value.toDate(); return true;
    case VarType::String: return TryStrToFloat(value.toString(), number);
    case VarType::Bytes: return false;
    default: number = value.toDouble(); return true;
    }
}

void TuxSummaryAccumulator::Add(const Variant &value)
{
    if (m_kind == cstNone)
        return;
    double v = 0;
    if (m_kind == cstCount || !ValueAsNumber(value, v)) {
        ++m_records;
        return;
    }
    AddValue(v);
}

void TuxSummaryAccumulator::AddValue(double v)
{
    if (m_kind == cstNone)
        return;
    ++m_records;
    if (m_kind == cstCount || std::isnan(v))
        return;
    ++m_values;
    if (!m_started) {
        m_value = v;
        m_started = true;
        return;
    }
    switch (m_kind) {
    case cstSum: case cstAvg: m_value += v; break;
    case cstMin: if (v < m_value) m_value = v; break;
    case cstMax: if (v > m_value) m_value = v; break;
    default: break;
    }
}

void TuxSummaryAccumulator::Merge(const TuxSummaryAccumulator &other)
{
    m_records += other.m_records;
    if (!other.m_started)
        return;
    m_values += other.m_values;
    if (!m_started) {
        m_value = other.m_value;
        m_started = true;
        return;
    }
    switch (m_kind) {
    case cstSum: case cstAvg: m_value += other.m_value; break;
    case cstMin: m_value = std::min(m_value, other.m_value); break;
    case cstMax: m_value = std::max(m_value, other.m_value); break;
    default: break;
    }
}

double TuxSummaryAccumulator::Result() const
{
    switch (m_kind) {
    case cstCount: return m_records;
    case cstAvg: return m_values > 0 ? m_value / m_values : 0;
    case cstNone: return 0;
    default: return m_started ? m_value : 0;
    }
}

QString ColumnSummaryFooterText(const TuxDBTreeListColumn &column, const TuxSummaryAccumulator &footer)
{
    const TuxSummaryType kind = column.SummaryFooterType();
    if (kind == cstNone)
        return {};
    const TField *field = column.Field();
    if (!column.SummaryFooterField.isEmpty()) {
        field = nullptr;
        if (column.Field() && column.Field()->DataSet())
            field = column.Field()->DataSet()->FindField(column.SummaryFooterField);
    }
    return FormatSummary(kind, column.SummaryFooterFormat, SummaryDataType(kind, field), true, footer.Result());
}

QString GroupRowSummaryText(const TuxDBTreeListColumn &column, double value, const TuxDBGridSummaryGroup *group,
                            const QList<double> &itemValues, const QString &separator)
{
    const TDataSet *ds = column.Field() ? column.Field()->DataSet() : nullptr;
    auto fieldOf = [&](const QString &name) -> const TField * {
        return ds && !name.isEmpty() ? ds->FindField(name) : nullptr;
    };
    QString text;
    const TuxSummaryType kind = column.SummaryType();
    if (kind != cstNone)
        text = FormatSummary(kind, column.SummaryFormat, SummaryDataType(kind, fieldOf(column.SummaryField)), false, value)
               + QLatin1Char(' ');
    if (!group || group->SummaryItems()->Count() == 0)
        return text;
    text += group->BeginSummaryText;
    if (!itemValues.isEmpty()) {
        bool written = false;
        for (int i = 0; i < group->SummaryItems()->Count(); ++i) {
            const TuxDBGridSummaryItem *item = group->SummaryItems()->Item(i);
            if (!item->ColumnName().isEmpty())
                continue;
            const TuxSummaryType k = item->SummaryType();
            if (written && k != cstNone)
                text += separator;
            text += FormatSummary(k, item->SummaryFormat(), SummaryDataType(k, fieldOf(item->SummaryField())), false,
                                  itemValues.value(i));
            if (k != cstNone)
                written = true;
        }
    }
    return text + group->EndSummaryText;
}

// ---------------------------------------------------------------- items

void TuxDBGridSummaryItem::changed()
{
    if (m_collection)
        m_collection->Changed();
}

void TuxDBGridSummaryItem::SetColumnName(const QString &value)
{
    if (value == m_columnName)
        return;
    m_columnName = value;
    changed();
}

void TuxDBGridSummaryItem::SetSummaryType(TuxSummaryType value)
{
    if (value == m_summaryType)
        return;
    m_summaryType = value;
    changed();
}

void TuxDBGridSummaryItem::SetSummaryField(const QString &value)
{
    if (value == m_summaryField)
        return;
    m_summaryField = value;
    changed();
}

void TuxDBGridSummaryItem::SetSummaryFormat(const QString &value)
{
    if (value == m_summaryFormat)
        return;
    m_summaryFormat = value;
    changed();
}

void TuxDBGridSummaryItem::Assign(const TuxDBGridSummaryItem &source)
{
    if (m_collection)
        m_collection->BeginUpdate();
    SetColumnName(source.m_columnName);
    SetSummaryType(source.m_summaryType);
    SetSummaryField(source.m_summaryField);
    SetSummaryFormat(source.m_summaryFormat);
    if (m_collection)
        m_collection->EndUpdate();
}

TuxDBGridSummaryItem *TuxDBGridSummaryItems::Item(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

TuxDBGridSummaryItem *TuxDBGridSummaryItems::Add()
{
    m_items.push_back(std::make_unique<TuxDBGridSummaryItem>(this));
    Changed();
    return m_items.back().get();
}

void TuxDBGridSummaryItems::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
    m_items.erase(m_items.begin() + index);
    Changed();
}

void TuxDBGridSummaryItems::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    Changed();
}

void TuxDBGridSummaryItems::Assign(const TuxDBGridSummaryItems &source)
{
    if (&source == this)
        return;
    BeginUpdate();
    m_items.clear();
    for (const auto &item : source.m_items) {
        m_items.push_back(std::make_unique<TuxDBGridSummaryItem>(this));
        m_items.back()->Assign(*item);
    }
    m_pending = true;
    EndUpdate();
}

void TuxDBGridSummaryItems::EndUpdate()
{
    if (m_updateCount > 0 && --m_updateCount == 0 && m_pending) {
        m_pending = false;
        Changed();
    }
}

void TuxDBGridSummaryItems::Changed()
{
    if (m_updateCount > 0) {
        m_pending = true;
        return;
    }
    if (m_group && m_group->Collection())
        m_group->Collection()->ItemChanged();
}

// ---------------------------------------------------------------- groups

TuxDBGridSummaryGroup::TuxDBGridSummaryGroup(TuxDBGridSummaryGroups *collection)
    : m_collection(collection), m_items(this)
{
}

void TuxDBGridSummaryGroup::SetDefaultGroup(bool value)
{
    if (value && m_collection)
        for (int i = 0; i < m_collection->Count(); ++i)
            m_collection->Item(i)->m_defaultGroup = false;
    m_defaultGroup = value;
}

void TuxDBGridSummaryGroup::SetName(const QString &value)
{
    if (value.isEmpty())
        throw EuxSummaryGroupError(QStringLiteral("Invalidate group name!"));
    if (m_collection)
        for (int i = 0; i < m_collection->Count(); ++i) {
            const TuxDBGridSummaryGroup *other = m_collection->Item(i);
            if (other != this && other->m_name == value)
                throw EuxSummaryGroupError(QStringLiteral("Invalidate group name: duplicate!"));
        }
    m_name = value;
    if (OnNameChanged)
        OnNameChanged(*this);
}

void TuxDBGridSummaryGroup::Assign(const TuxDBGridSummaryGroup &source)
{
    if (&source == this)
        return;
    if (m_collection)
        m_collection->BeginUpdate();
    BeginSummaryText = source.BeginSummaryText;
    EndSummaryText = source.EndSummaryText;
    SetDefaultGroup(source.m_defaultGroup);
    m_items.Assign(source.m_items);
    {
        // On success the collection hears of the change before its update ends.
        const auto endUpdate = onScopeFailure([this] {
            if (m_collection)
                m_collection->EndUpdate();
        });
        if (!source.m_name.isEmpty())
            SetName(source.m_name);
    }
    if (m_collection) {
        m_collection->Changed();
        m_collection->EndUpdate();
    }
}

TuxDBGridSummaryGroup *TuxDBGridSummaryGroups::Item(int index) const
{
    return index >= 0 && index < Count() ? m_groups[size_t(index)].get() : nullptr;
}

TuxDBGridSummaryGroup *TuxDBGridSummaryGroups::Add()
{
    auto group = std::make_unique<TuxDBGridSummaryGroup>(this);
    for (int n = Count() + 1;; ++n) {
        const QString name = QStringLiteral("SummaryGroup%1").arg(n);
        if (!FindGroup(name)) {
            group->m_name = name;
            break;
        }
    }
    m_groups.push_back(std::move(group));
    Changed();
    return m_groups.back().get();
}

void TuxDBGridSummaryGroups::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
    m_groups.erase(m_groups.begin() + index);
    Changed();
}

void TuxDBGridSummaryGroups::Clear()
{
    if (m_groups.empty())
        return;
    m_groups.clear();
    Changed();
}

void TuxDBGridSummaryGroups::Assign(const TuxDBGridSummaryGroups &source)
{
    if (&source == this)
        return;
    BeginUpdate();
    m_groups.clear();
    for (const auto &g : source.m_groups) {
        m_groups.push_back(std::make_unique<TuxDBGridSummaryGroup>(this));
        m_groups.back()->Assign(*g);
    }
    m_pending = true;
    EndUpdate();
}

TuxDBGridSummaryGroup *TuxDBGridSummaryGroups::GetDefaultGroup() const
{
    for (const auto &g : m_groups)
        if (g->DefaultGroup())
            return g.get();
    return nullptr;
}

TuxDBGridSummaryGroup *TuxDBGridSummaryGroups::FindGroup(const QString &name) const
{
    for (const auto &g : m_groups)
        if (QString::localeAwareCompare(g->Name().toUpper(), name.toUpper()) == 0)
            return g.get();
    return nullptr;
}

void TuxDBGridSummaryGroups::RenameColumn(const QString &oldName, const QString &newName)
{
    for (const auto &g : m_groups)
        for (int i = 0; i < g->SummaryItems()->Count(); ++i) {
            TuxDBGridSummaryItem *item = g->SummaryItems()->Item(i);
            if (QString::localeAwareCompare(item->ColumnName().toUpper(), oldName.toUpper()) == 0)
                item->SetColumnName(newName);
        }
}

void TuxDBGridSummaryGroups::EndUpdate()
{
    if (m_updateCount > 0 && --m_updateCount == 0 && m_pending) {
        m_pending = false;
        Changed();
    }
}

void TuxDBGridSummaryGroups::Changed()
{
    if (m_updateCount > 0) {
        m_pending = true;
        return;
    }
    if (m_control && !Loading)
        m_control->ReloadData();
}

void TuxDBGridSummaryGroups::ItemChanged()
{
    if (m_control && !Loading && m_updateCount == 0)
        m_control->LayoutChanged();
}
