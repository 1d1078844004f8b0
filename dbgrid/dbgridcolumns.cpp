// The table of default column classes of the grid.
#include "dbgrid/dbgridcolumns.h"
#include "dbgrid/dbgrid.h"
#include "treelist/tree/tlstream.h"

#include <array>
#include <type_traits>

namespace {

template <class T>
TuxDBTreeListColumn *make()
{
    return new T();
}

constexpr int kTypeEntries = 22;

struct Table
{
    std::array<TuxDefaultColumnEntry, kTypeEntries> types;
    TuxDefaultColumnEntry lookup;
    bool registered = false;
};

Table &table()
{
    static Table t;
    return t;
}

void ensureRegistered()
{
    if (!table().registered)
        RegisterDefaultColumnClass(ChooseDefaultColumnClass);
}

void offer(TuxChooseColumnClass chooser, TFieldType type, TFieldKind kind, TuxDefaultColumnEntry &entry)
{
    TuxDefaultColumnEntry copy = entry;
    chooser(type, kind, copy);
    if (copy.Create && copy.Priority > entry.Priority)
        entry = copy;
}

} // namespace

void ChooseDefaultColumnClass(TFieldType dataType, TFieldKind fieldKind, TuxDefaultColumnEntry &entry)
{
    entry.Priority = 1;
    if (fieldKind == fkLookup) {
        entry.Create = make<TuxDBGridLookupColumn>;
        return;
    }
    switch (dataType) {
    case ftBoolean: entry.Create = make<TuxDBGridCheckColumn>; break;
    case ftCurrency: case ftBCD: entry.Create = make<TuxDBGridCurrencyColumn>; break;
    case ftDate: case ftDateTime: entry.Create = make<TuxDBGridDateColumn>; break;
    case ftTime: entry.Create = make<TuxDBGridTimeColumn>; break;
    case ftBytes: case ftVarBytes: case ftBlob: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob:
        entry.Create = make<TuxDBGridBlobColumn>;
        break;
    case ftMemo: entry.Create = make<TuxDBGridMemoColumn>; break;
    case ftGraphic: entry.Create = make<TuxDBGridGraphicColumn>; break;
    default: entry.Create = make<TuxDBGridMaskColumn>; break;
    }
}

void RegisterDefaultColumnClass(TuxChooseColumnClass chooser)
{
    Table &t = table();
    if (!t.registered) {
        t.registered = true;   // before the offers: a chooser may query the table
        if (chooser != ChooseDefaultColumnClass)
            RegisterDefaultColumnClass(ChooseDefaultColumnClass);
    }
    if (!chooser)
        return;
    for (int i = 0; i < kTypeEntries; ++i)
        offer(chooser, TFieldType(i), fkData, t.types[size_t(i)]);
    offer(chooser, ftUnknown, fkLookup, t.lookup);
}

void ResetDefaultColumnClasses()
{
    table() = Table();
}

TuxDBTreeListColumn *GetColumnClassForField(const TField *field)
{
    ensureRegistered();
    const Table &t = table();
    const TuxDefaultColumnEntry *entry = nullptr;
    if (field && field->FieldKind() == fkLookup)
        entry = &t.lookup;
    else if (field && int(field->DataType()) >= 0 && int(field->DataType()) < kTypeEntries)
        entry = &t.types[size_t(field->DataType())];
    return entry && entry->Create ? entry->Create() : new TuxDBGridColumn();
}

// ---- the column classes in form texts ------------------------------------------------------------------

namespace {

const char *const kSummaryTypes[] = {"cstNone", "cstSum", "cstMin", "cstMax", "cstCount", "cstAvg"};

// The properties the data-aware column adds, as far as they differ from a new column's.
void writeDataColumn(const TuxTreeListColumn &column, TuxFormProperties &props)
{
    const auto &c = static_cast<const TuxDBTreeListColumn &>(column);
    auto text = [&](const char *name, const QString &value) {
        if (!value.isEmpty())
            props.emplace_back(QString::fromLatin1(name), TuxFormValue::String(value));
    };
    auto summary = [&](const char *name, TuxSummaryType value) {
        if (value != cstNone)
            props.emplace_back(QString::fromLatin1(name), TuxFormValue::Ident(FormEnumName(value, kSummaryTypes)));
    };
    if (c.DisableGrouping())
        props.emplace_back(QStringLiteral("DisableGrouping"), TuxFormValue::Boolean(true));
    text("FieldName", c.FieldName());
    if (c.GroupIndex() >= 0)
        props.emplace_back(QStringLiteral("GroupIndex"), TuxFormValue::Integer(c.GroupIndex()));
    summary("SummaryType", c.SummaryType());
    text("SummaryField", c.SummaryField);
    text("SummaryFormat", c.SummaryFormat);
    if (c.SortBySummary())
        props.emplace_back(QStringLiteral("SortBySummary"), TuxFormValue::Boolean(true));
    text("SummaryGroupName", c.SummaryGroupName);
    summary("SummaryFooterType", c.SummaryFooterType());
    text("SummaryFooterField", c.SummaryFooterField);
    text("SummaryFooterFormat", c.SummaryFooterFormat);
}

bool readDataColumn(TuxTreeListColumn &column, const QString &name, const TuxFormValue &value)
{
    auto &c = static_cast<TuxDBTreeListColumn &>(column);
    if (SameFormName(name, "DisableGrouping")) {
        c.SetDisableGrouping(value.AsBoolean());
    } else if (SameFormName(name, "FieldName")) {
        c.SetFieldName(value.AsString());
    } else if (SameFormName(name, "GroupIndex")) {
        // Applied by the grid once the whole text is read.
        const int index = value.AsInteger();
        if (index < -1)
            RaiseInvalidPropertyValue();
        c.StoreGroupIndex(index);
    } else if (SameFormName(name, "SummaryType")) {
        c.SetSummaryType(FormEnumValue<TuxSummaryType>(value, kSummaryTypes));
    } else if (SameFormName(name, "SummaryField")) {
        c.SummaryField = value.AsString();
    } else if (SameFormName(name, "SummaryFormat")) {
        c.SummaryFormat = value.AsString();
    } else if (SameFormName(name, "SortBySummary")) {
        c.SetSortBySummary(value.AsBoolean());
    } else if (SameFormName(name, "SummaryGroupName")) {
        c.SummaryGroupName = value.AsString();
    } else if (SameFormName(name, "SummaryFooterType")) {
        c.SetSummaryFooterType(FormEnumValue<TuxSummaryType>(value, kSummaryTypes));
    } else if (SameFormName(name, "SummaryFooterField")) {
        c.SummaryFooterField = value.AsString();
    } else if (SameFormName(name, "SummaryFooterFormat")) {
        c.SummaryFooterFormat = value.AsString();
    } else {
        return false;
    }
    return true;
}

void writeMaskColumn(const TuxTreeListColumn &column, TuxFormProperties &props)
{
    writeDataColumn(column, props);
    const auto &c = static_cast<const TuxDBTreeListMaskColumn &>(column);
    if (c.IsEditMaskAssigned() && !(c.Field() && c.Field()->EditMask == c.EditMask()))
        props.emplace_back(QStringLiteral("EditMask"), TuxFormValue::String(c.EditMask()));
    if (c.IgnoreMaskBlank)
        props.emplace_back(QStringLiteral("IgnoreMaskBlank"), TuxFormValue::Boolean(true));
}

bool readMaskColumn(TuxTreeListColumn &column, const QString &name, const TuxFormValue &value)
{
    auto &c = static_cast<TuxDBTreeListMaskColumn &>(column);
    if (SameFormName(name, "EditMask"))
        c.SetEditMask(value.AsString());
    else if (SameFormName(name, "IgnoreMaskBlank"))
        c.IgnoreMaskBlank = value.AsBoolean();
    else
        return readDataColumn(column, name, value);
    return true;
}

template <class C>
void registerData(const char *name)
{
    if constexpr (std::is_base_of_v<TuxDBTreeListMaskColumn, C>)
        RegisterTreeListColumnClass<C>(QString::fromLatin1(name), writeMaskColumn, readMaskColumn);
    else
        RegisterTreeListColumnClass<C>(QString::fromLatin1(name), writeDataColumn, readDataColumn);
}

} // namespace

void RegisterGridColumnClasses()
{
    static const bool done = [] {
        registerData<TuxDBTreeListColumn>("TuxDBTreeListColumn");
        registerData<TuxDBTreeListMaskColumn>("TuxDBTreeListMaskColumn");
        registerData<TuxDBGridColumn>("TuxDBGridColumn");
        registerData<TuxDBGridMaskColumn>("TuxDBGridMaskColumn");
        registerData<TuxDBGridButtonColumn>("TuxDBGridButtonColumn");
        registerData<TuxDBGridDateColumn>("TuxDBGridDateColumn");
        registerData<TuxDBGridSpinColumn>("TuxDBGridSpinColumn");
        registerData<TuxDBGridPickColumn>("TuxDBGridPickColumn");
        registerData<TuxDBGridCalcColumn>("TuxDBGridCalcColumn");
        registerData<TuxDBGridHyperLinkColumn>("TuxDBGridHyperLinkColumn");
        registerData<TuxDBGridTimeColumn>("TuxDBGridTimeColumn");
        registerData<TuxDBGridCurrencyColumn>("TuxDBGridCurrencyColumn");
        registerData<TuxDBGridMemoColumn>("TuxDBGridMemoColumn");
        registerData<TuxDBGridMRUColumn>("TuxDBGridMRUColumn");
        registerData<TuxDBGridCheckColumn>("TuxDBGridCheckColumn");
        registerData<TuxDBGridImageColumn>("TuxDBGridImageColumn");
        registerData<TuxDBGridGraphicColumn>("TuxDBGridGraphicColumn");
        registerData<TuxDBGridLookupColumn>("TuxDBGridLookupColumn");
        registerData<TuxDBGridWrapperColumn>("TuxDBGridWrapperColumn");
        registerData<TuxDBGridBlobColumn>("TuxDBGridBlobColumn");
        return true;
    }();
    (void)done;
}
