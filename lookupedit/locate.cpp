#include "lookupedit/locate.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"

#include <QApplication>
#include <QCursor>
#include <utility>

namespace {

// The hourglass while the dataset searches.
class TWaitCursor
{
public:
    TWaitCursor()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~TWaitCursor()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

// Whether the text holds letters and digits of the Latin alphabets alone,
// precomposed.
bool latinLettersAndDigits(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x250 || !c.isLetterOrNumber())
            return false;
    return true;
}

bool isStringField(const TField *f)
{
    const TFieldType t = f->DataType();
    return t == ftString || t == ftFixedChar || t == ftWideString;
}

} // namespace

std::unique_ptr<TLocateObject> NewLocateObject(TDataSet *dataSet)
{
    auto out = std::make_unique<TLocateObject>();
    if (dataSet)
        SetLocateDataSet(out.get(), dataSet);
    return out;
}

TLocateObject::TLocateObject()
{
    m_placeTimer.setSingleShot(true);
    m_placeTimer.setInterval(0);
    QObject::connect(&m_placeTimer, &QTimer::timeout, &m_placeTimer, [this] { PlaceDataSet(); });
}

void SetLocateDataSet(TLocateObject *locate, TDataSet *dataSet)
{
    locate->ForgetPending();
    locate->DataSetChanging();
    locate->m_dataSet = dataSet;
}

bool TLocateObject::DeferredPossible(const TField *field)
{
    return field && field->FieldKind() == fkData
           && (dynamic_cast<const TStringField *>(field) || dynamic_cast<const TIntegerField *>(field));
}

void TLocateObject::PlaceDataSet()
{
    m_placeTimer.stop();
    if (m_pendingRow.isEmpty())
        return;
    const TBookmark row = std::exchange(m_pendingRow, TBookmark());
    m_pendingValues.clear();
    GotoBookmarkSafely(m_dataSet, row);
}

void TLocateObject::ForgetPending()
{
    m_placeTimer.stop();
    m_pendingRow.clear();
    m_pendingValues.clear();
}

QString TLocateObject::FieldText(const TField *field) const
{
    if (!field)
        return {};
    if (!m_pendingRow.isEmpty() && field->DataSet() == m_dataSet && field->FieldKind() == fkData) {
        const Variant v = m_pendingValues.value(field->FieldNo() - 1);
        return v.isEmptyOrNull() ? QString() : v.toString();
    }
    return field->AsString();
}

void RaiseDatabaseError(const QString &message) { throw EDatabaseError(message); }

bool GotoBookmarkSafely(TDataSet *dataSet, const TBookmark &bookmark)
{
    if (!dataSet || !dataSet->Active() || bookmark.isEmpty() || (dataSet->Bof() && dataSet->Eof())
        || !dataSet->BookmarkValid(bookmark))
        return false;
    try {
        dataSet->GotoBookmark(bookmark);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

bool TLocateObject::MatchesCurrent() const
{
    return m_field && matchesText(FieldText(m_field));
}

bool TLocateObject::matchesText(QString text) const
{
    if (!m_exact)
        text = text.left(m_value.size());
    if (m_caseSensitive)
        return text == m_value;
    // The same capitals rank the same. Texts of letters and digits of the
    // Latin alphabets alone (each letter one code point) that differ rank
    // apart in every locale; only other texts ask the locale.
    const QString upper = text.toUpper(), wanted = m_value.toUpper();
    if (upper == wanted)
        return true;
    if (latinLettersAndDigits(upper) && latinLettersAndDigits(wanted))
        return false;
    return QString::localeAwareCompare(upper, wanted) == 0;
}

bool TLocateObject::CanUseDataSetLocate() const { return m_field && m_field->FieldKind() == fkData; }

bool TLocateObject::LocateByDataSet()
{
    TWaitCursor wait;
    TLocateOptions options = 0;
    if (!m_caseSensitive)
        options |= loCaseInsensitive;
    if (!m_exact)
        options |= loPartialKey;
    return m_dataSet->Locate(m_field->FieldName(), m_value.isEmpty() ? Variant() : Variant(m_value), options);
}

bool TLocateObject::findDeferred()
{
    QList<Variant> values;
    TBookmark row;
    // One of the keys the user types: the next one's search may read in the
    // transaction this one leaves open.
    TLocateOptions options = loKeystroke;
    if (!m_caseSensitive)
        options |= loCaseInsensitive;
    if (!m_exact)
        options |= loPartialKey;
    if (!m_dataSet->FindRow(m_field->FieldName(), {m_value.isEmpty() ? Variant() : Variant(m_value)}, options, values, row))
        return false;
    m_pendingRow = row;
    m_pendingValues = values;
    m_placeTimer.start();
    return true;
}

bool TLocateObject::FindValue(const QString &fieldName, const QString &value, bool caseSensitive, bool exact,
                              bool deferred)
{
    if (!m_dataSet)
        return false;
    m_dataSet->CheckBrowseMode();
    TField *field = m_dataSet->FieldByName(fieldName);   // raises for an unknown name
    m_field = field;
    m_value = value;
    m_exact = exact;
    m_caseSensitive = caseSensitive;
    struct Clear
    {
        TLocateObject &o;
        ~Clear()
        {
            o.m_field = nullptr;
            o.m_value.clear();
            o.m_bookmark.clear();
        }
    } clear{*this};
    if (!isStringField(field)) {
        m_caseSensitive = true;
        try {
            VerifyField(field);
        } catch (const Exception &) {
            return false;
        }
    }
    if (deferred && DeferredPossible(field)) {
        if (MatchesCurrent())
            return true;
        // An index seek without a move: too short for the hourglass.
        if (CanUseDataSetLocate() && findDeferred())
            return true;
        // Nothing found: the pending row (or the current record) stays.
        return false;
    }
    // A search that moves starts from where a deferred one would have put
    // the dataset.
    PlaceDataSet();
    m_bookmark = m_dataSet->GetBookmark();
    m_dataSet->DisableControls();
    struct Enable
    {
        TDataSet *ds;
        ~Enable() { ds->EnableControls(); }
    } enable{m_dataSet};
    if (MatchesCurrent())
        return true;
    const bool found = CanUseDataSetLocate() && LocateByDataSet();
    if (!found)
        GotoBookmarkSafely(m_dataSet, m_bookmark);
    return found;
}
