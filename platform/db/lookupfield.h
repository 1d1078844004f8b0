#pragma once
// Lookup fields: a field of a dataset whose value is not a column of its own
// but the result field of a second (lookup) dataset, at the record whose
// lookup key fields equal this dataset's key fields. The value is found with
// TDataSet::Lookup, which runs in SQL, and kept per key until the lookup
// dataset's data change.
#include "platform/db/fieldtypes.h"
#include "platform/runtime/variant.h"

#include <QHash>
#include <QString>
#include <memory>

class TDataSet;
class TField;

enum TFieldKind { fkData, fkLookup };

// What a lookup field is declared with before its dataset opens. Key names
// are separated by ";".
struct TLookupFieldDef
{
    QString FieldName;
    TFieldType DataType = ftString;     // the field class, as for a column
    int Size = 0;
    QString KeyFields;                  // fields of the dataset itself
    TDataSet *LookupDataSet = nullptr;
    QString LookupKeyFields;            // fields of the lookup dataset, one per key field
    QString LookupResultField;          // field of the lookup dataset that gives the value
};

// Raises EDatabaseError when the declaration is incomplete or refers to the
// dataset itself.
void CheckLookupFieldDef(const TLookupFieldDef &def, const TDataSet *owner);

// The lookup side of one lookup field: its declaration and the values found
// per key. Owned by the field.
class TLookupFieldState
{
public:
    explicit TLookupFieldState(const TLookupFieldDef &def);
    ~TLookupFieldState();
    TLookupFieldState(const TLookupFieldState &) = delete;
    TLookupFieldState &operator=(const TLookupFieldState &) = delete;

    const TLookupFieldDef &def() const { return m_def; }
    TDataSet *lookupDataSet() const;    // null once the lookup dataset is gone

    // Checks that the key fields exist in the owning dataset (it is open).
    void verifyKeyFields(const TDataSet &owner) const;
    // The value for the owner's active record.
    Variant value(const TDataSet &owner);
    // The key fields' values of the owner's active record.
    QList<Variant> keyValues(const TDataSet &owner) const;
    int cachedKeys() const { return int(m_cache.size()); }
    void clearCache() { m_cache.clear(); }

private:
    class TCacheLink;
    TLookupFieldDef m_def;
    QHash<QString, Variant> m_cache;    // encoded key tuple -> value
    std::unique_ptr<TCacheLink> m_link;
};
