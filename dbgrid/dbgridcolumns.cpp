// The table of default column classes of the grid.
#include "dbgrid/dbgridcolumns.h"
#include "dbgrid/dbgrid.h"

#include <array>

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
