#include "platform/db/lookupfield.h"
#include "platform/db/bookmark.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dberrors.h"

namespace {

QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    return out;
}

} // namespace

// Listens to the lookup dataset: any change of its data forgets the values
// found so far. It is a visual link so that the moves of Lookup itself, made
// with the controls disabled, do not reach it; scrolling alone keeps the cache.
class TLookupFieldState::TCacheLink : public TDataLink
{
public:
    TCacheLink(TLookupFieldState &owner, TDataSet *lookupDataSet) : m_owner(owner), m_source(lookupDataSet)
    {
        VisualControl = true;
        setDataSource(&m_source);
    }
    ~TCacheLink() override { setDataSource(nullptr); }

protected:
    void ActiveChanged() override { m_owner.clearCache(); }
    void DataSetChanged() override { m_owner.clearCache(); }
    void DataSetScrolled(int) override {}
    void RecordChanged(TField *) override { m_owner.clearCache(); }
    void LayoutChanged() override { m_owner.clearCache(); }

private:
    TLookupFieldState &m_owner;
    TDataSource m_source;
};

void CheckLookupFieldDef(const TLookupFieldDef &def, const TDataSet *owner)
{
    const QStringList keys = splitNames(def.KeyFields), lookupKeys = splitNames(def.LookupKeyFields);
    if (def.FieldName.trimmed().isEmpty() || !def.LookupDataSet || keys.isEmpty() || lookupKeys.isEmpty()
        || def.LookupResultField.trimmed().isEmpty() || keys.size() != lookupKeys.size())
        throw EDatabaseError(QStringLiteral("Die Lookup-Informationen für das Feld '%1' sind unvollständig.")
                                 .arg(def.FieldName));
    if (def.LookupDataSet == owner)
        throw EDatabaseError(QStringLiteral("Zirkuläre Datenverbindungen sind nicht erlaubt"));
}

TLookupFieldState::TLookupFieldState(const TLookupFieldDef &def)
    : m_def(def), m_link(std::make_unique<TCacheLink>(*this, def.LookupDataSet))
{
}

TLookupFieldState::~TLookupFieldState() = default;

TDataSet *TLookupFieldState::lookupDataSet() const { return m_link->DataSet(); }

void TLookupFieldState::verifyKeyFields(const TDataSet &owner) const
{
    for (const QString &name : splitNames(m_def.KeyFields)) {
        const TField *f = owner.FieldByName(name);
        if (f->FieldKind() != fkData)
            throw EDatabaseError(QStringLiteral("Die Lookup-Informationen für das Feld '%1' sind unvollständig.")
                                     .arg(m_def.FieldName));
    }
}

QList<Variant> TLookupFieldState::keyValues(const TDataSet &owner) const
{
    QList<Variant> out;
    for (const QString &name : splitNames(m_def.KeyFields))
        out << owner.FieldByName(name)->Value();
    return out;
}

Variant TLookupFieldState::value(const TDataSet &owner)
{
    const QList<Variant> keys = keyValues(owner);
    for (const Variant &k : keys)
        if (k.isEmptyOrNull())
            return Variant::Null();
    TDataSet *lookup = lookupDataSet();
    if (!lookup || !lookup->Active())
        return Variant::Null();
    const QString key = EncodeKeyTuple(keys);
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return it.value();
    // A record being edited in the lookup dataset is not posted by a read.
    if (lookup->State() != dsBrowse)
        return Variant::Null();
    const Variant v = lookup->Lookup(m_def.LookupKeyFields, keys, m_def.LookupResultField);
    m_cache.insert(key, v);
    return v;
}

// ---------------------------------------------------------------- TField

QString TField::KeyFields() const { return m_lookup ? m_lookup->def().KeyFields : QString(); }

TDataSet *TField::LookupDataSet() const { return m_lookup ? m_lookup->lookupDataSet() : nullptr; }

QString TField::LookupKeyFields() const { return m_lookup ? m_lookup->def().LookupKeyFields : QString(); }

QString TField::LookupResultField() const { return m_lookup ? m_lookup->def().LookupResultField : QString(); }
