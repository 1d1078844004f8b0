// The table of default column classes of the grid.
#include "dbgrid/dbgridcolumns.h"
#include "treelist/tree/tlcolumnkindsstream.h"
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

using namespace TuxKindStream;

// The filter switch of the grid's columns.
struct FilterPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bool(p, "DisableFilter", c.DisableFilter(), d.DisableFilter());
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (!Is(n, "DisableFilter"))
            return false;
        c.SetDisableFilter(v.AsBoolean());
        return true;
    }
};

struct CheckDisplayPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Text(p, "DisplayChecked", c.DisplayChecked(), d.DisplayChecked());
        Text(p, "DisplayNull", c.DisplayNull(), d.DisplayNull());
        Text(p, "DisplayUnChecked", c.DisplayUnChecked(), d.DisplayUnChecked());
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "DisplayChecked")) c.SetDisplayChecked(v.AsString());
        else if (Is(n, "DisplayNull")) c.SetDisplayNull(v.AsString());
        else if (Is(n, "DisplayUnChecked")) c.SetDisplayUnChecked(v.AsString());
        else return false;
        return true;
    }
};

const char *const kBlobKinds[] = {"bkAuto", "bkBlob", "bkMemo", "bkPict", "bkOle"};

struct BlobKindPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Enum(p, "BlobKind", c.BlobKind, d.BlobKind, kBlobKinds);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (!Is(n, "BlobKind"))
            return false;
        c.BlobKind = FormEnumValue<TuxBlobKind>(v, kBlobKinds);
        return true;
    }
};

struct LookupPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Int(p, "ClearKey", c.ClearKey, d.ClearKey);
        Text(p, "ListFieldName", c.ListFieldName, d.ListFieldName);
        Int(p, "ListFieldIndex", c.ListFieldIndex, d.ListFieldIndex);
        Bool(p, "CanDeleteText", c.CanDeleteText, d.CanDeleteText);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "ClearKey")) c.ClearKey = TShortCut(ReadNonNegative(v));
        else if (Is(n, "ListFieldName")) c.ListFieldName = v.AsString();
        else if (Is(n, "ListFieldIndex")) c.ListFieldIndex = v.AsInteger();
        else if (Is(n, "CanDeleteText")) c.CanDeleteText = v.AsBoolean();
        else return false;
        return true;
    }
};

template <class C, class... Parts>
void registerData(const char *name)
{
    if constexpr (std::is_base_of_v<TuxDBTreeListMaskColumn, C>)
        RegisterColumnKindClass<C, Parts...>(QString::fromLatin1(name), writeMaskColumn, readMaskColumn);
    else
        RegisterColumnKindClass<C, Parts...>(QString::fromLatin1(name), writeDataColumn, readDataColumn);
}

} // namespace

void RegisterGridColumnClasses()
{
    static const bool done = [] {
        registerData<TuxDBTreeListColumn>("TuxDBTreeListColumn");
        registerData<TuxDBTreeListMaskColumn>("TuxDBTreeListMaskColumn");
        registerData<TuxDBGridColumn, FilterPart>("TuxDBGridColumn");
        registerData<TuxDBGridMaskColumn, FilterPart>("TuxDBGridMaskColumn");
        registerData<TuxDBGridButtonColumn, FilterPart, DropDownPart, ButtonPart>("TuxDBGridButtonColumn");
        registerData<TuxDBGridDateColumn, FilterPart, DropDownPart, DateColumnPart>("TuxDBGridDateColumn");
        registerData<TuxDBGridSpinColumn, FilterPart, SpinPart>("TuxDBGridSpinColumn");
        registerData<TuxDBGridPickColumn, FilterPart, DropDownPart, PickPart>("TuxDBGridPickColumn");
        registerData<TuxDBGridCalcColumn, FilterPart, DropDownPart, CalcPart>("TuxDBGridCalcColumn");
        registerData<TuxDBGridHyperLinkColumn, FilterPart, HyperLinkPart>("TuxDBGridHyperLinkColumn");
        registerData<TuxDBGridTimeColumn, FilterPart, TimeColumnPart>("TuxDBGridTimeColumn");
        registerData<TuxDBGridCurrencyColumn, FilterPart, CurrencyPart>("TuxDBGridCurrencyColumn");
        registerData<TuxDBGridMemoColumn, FilterPart, MemoPart>("TuxDBGridMemoColumn");
        registerData<TuxDBGridMRUColumn, FilterPart, DropDownPart, PickPart, MRUPart>("TuxDBGridMRUColumn");
        registerData<TuxDBGridCheckColumn, FilterPart, CheckPart, CheckDisplayPart>("TuxDBGridCheckColumn");
        registerData<TuxDBGridImageColumn, FilterPart, DropDownPart, ImagePart>("TuxDBGridImageColumn");
        registerData<TuxDBGridGraphicColumn, FilterPart, GraphicPart>("TuxDBGridGraphicColumn");
        registerData<TuxDBGridLookupColumn, FilterPart, DropDownPart, LookupPart>("TuxDBGridLookupColumn");
        registerData<TuxDBGridWrapperColumn, FilterPart>("TuxDBGridWrapperColumn");
        registerData<TuxDBGridBlobColumn, FilterPart, DropDownPart, BlobPart, BlobKindPart>("TuxDBGridBlobColumn");
        return true;
    }();
    (void)done;
}
