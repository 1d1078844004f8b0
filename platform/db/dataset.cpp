#include "platform/db/dataset.h"
#include "platform/db/database.h"
#include "platform/db/datalink.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/datasource.h"
#include "platform/db/filter.h"
#include "platform/db/transaction.h"
#include "platform/db/updatesql.h"
#include "platform/runtime/scopeguard.h"
#include <QScopedValueRollback>

#include <algorithm>

// Follows the master's data source and refreshes the detail dataset.
class TMasterDataLink : public TDataLink
{
public:
    explicit TMasterDataLink(TDataSet *detail) : m_detail(detail) {}
    std::function<void()> onChange;

protected:
    void ActiveChanged() override { changed(); }
    void DataSetChanged() override { changed(); }
    void DataSetScrolled(int) override { changed(); }

private:
    void changed()
    {
        if (onChange)
            onChange();
    }
    TDataSet *m_detail;
};

namespace {

[[noreturn]] void raise(const QString &text) { throw EDatabaseError(text); }

const QString kRecordChanged = QStringLiteral("Der Datensatz wurde von einem anderen Benutzer geändert.");
const QString kRecordDeleted = QStringLiteral("Der Datensatz wurde von einem anderen Benutzer gelöscht.");
const QString kRecordChangedOrDeleted = QStringLiteral("Der Datensatz wurde von einem anderen Benutzer geändert oder gelöscht.");

} // namespace

TDataSet::TDataSet(TDatabase *database) : m_database(database) {}

TDataSet::~TDataSet()
{
    // Links must not call back into a half-destroyed dataset.
    m_masterLink.reset();
    for (TDataSource *ds : m_dataSources)
        ds->m_dataSet = nullptr;
}

void TDataSet::setDatabase(TDatabase *db)
{
    if (Active())
        raise(QStringLiteral("Die Datenbank kann bei geöffneter Datenmenge nicht geändert werden."));
    m_database = db;
}

void TDataSet::setFetchSizes(int keyChunk, int rowPage, int heldChunks)
{
    m_keyChunk = keyChunk;
    m_rowPage = rowPage;
    m_heldChunks = heldChunks;
}

// ---------------------------------------------------------------- checks

void TDataSet::checkActive() const
{
    if (!Active())
        raise(QStringLiteral("Operation bei geschlossener Datenmenge nicht möglich."));
}

void TDataSet::checkBrowse() const
{
    checkActive();
}

bool TDataSet::CanModify() const
{
    return Active() && (m_cachedUpdates || (isLive() && m_cursor && m_cursor->isSingleTable()));
}

void TDataSet::checkCanModify() const
{
    if (!CanModify())
        raise(QStringLiteral("Die Datenmenge kann nicht geändert werden, da sie schreibgeschützt ist."));
}

void TDataSet::setState(TDataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    if (s == dsBrowse || s == dsInactive)
        m_modified = false;
    dataEvent(deUpdateState);
}

// ---------------------------------------------------------------- open / close

void TDataSet::openCursor()
{
    ++m_dataVersion;
    if (!m_database)
        raise(QStringLiteral("Der Datenmenge ist keine Datenbank zugeordnet."));
    if (!m_database->Connected())
        m_database->Open();
    TCursorPlan plan = cursorPlan();
    masterConditions(plan.conditions, plan.conditionParams);
    m_masterKey = plan.conditions.join(QLatin1Char('\n')) + QLatin1Char('\x1d') + EncodeKeyTuple(plan.conditionParams);
    const bool needFilter = m_filtered && !m_filter.trimmed().isEmpty();
    if (needFilter && m_fieldDefs.isEmpty()) {
        // The filter needs the columns: learn them from the cursor first.
        auto probe = std::make_unique<TRowCursor>(m_database, plan, m_keyChunk, m_rowPage, m_heldChunks);
        probe->open();
        m_fieldDefs = probe->fieldDefs();
    }
    if (needFilter) {
        const TFilterSql f = FilterToSql(m_filter, m_fieldDefs, m_filterOptions);
        plan.conditions << f.where;
        plan.conditionParams += f.params;
    }
    auto cursor = std::make_unique<TRowCursor>(m_database, plan, m_keyChunk, m_rowPage, m_heldChunks);
    cursor->offerRowStatements(m_cursor ? m_cursor->takeRowStatements() : std::move(m_rowStatements));
    m_rowStatements.reset();
    cursor->open();
    m_cursor = std::move(cursor);
    m_fieldDefs = m_cursor->fieldDefs();
}

void TDataSet::createFields()
{
    m_fields.clear();
    m_fieldIndex.clear();
    for (int i = 0; i < m_fieldDefs.size(); ++i) {
        auto f = CreateField(this, m_fieldDefs[i]);
        f->m_index = f->m_position = i;
        m_fieldIndex.insert(m_fieldDefs[i].Name.toUpper(), i);
        m_fields.push_back(std::move(f));
    }
    for (const TLookupFieldDef &def : m_lookupDefs)
        addLookupFieldObject(CreateField(this, TFieldDef{def.FieldName.trimmed(), def.DataType, def.Size, false}), def);
    for (const auto &f : m_fields)
        if (f->m_lookup)
            f->m_lookup->verifyKeyFields(*this);
}

void TDataSet::addLookupFieldObject(std::unique_ptr<TField> field, const TLookupFieldDef &def)
{
    const QString key = def.FieldName.trimmed().toUpper();
    if (m_fieldIndex.contains(key))
        raise(QStringLiteral("Feldname '%1' ist doppelt vorhanden.").arg(def.FieldName));
    // No column of the rows holds a lookup value: the row column lies beyond them.
    field->m_index = field->m_position = int(m_fields.size());
    field->m_lookup = std::make_unique<TLookupFieldState>(def);
    field->ReadOnly = true;
    m_fieldIndex.insert(key, field->m_position);
    m_fields.push_back(std::move(field));
}

void TDataSet::AddLookupField(const TLookupFieldDef &def)
{
    if (Active())
        raise(QStringLiteral("Operation bei geöffneter Datenmenge nicht möglich."));
    CheckLookupFieldDef(def, this);
    m_lookupDefs << def;
}

void TDataSet::ClearLookupFields()
{
    if (Active())
        raise(QStringLiteral("Operation bei geöffneter Datenmenge nicht möglich."));
    m_lookupDefs.clear();
}

void TDataSet::destroyFields()
{
    m_fields.clear();
    m_fieldIndex.clear();
}

void TDataSet::Open()
{
    if (Active())
        return;
    doBefore(BeforeOpen);
    checkParamsBeforeOpen();
    m_fieldDefs.clear();
    openCursor();
    {
        const auto closeCursor = onScopeFailure([this] {
            destroyFields();
            m_cursor.reset();
        });
        createFields();
    }
    m_pending.clear();
    m_cachedRows.clear();
    m_cachedDeleted.clear();
    m_cachedInserted.clear();
    const bool any = rowExists(0);
    setCurrent(any ? 0 : -1);
    m_bof = true;
    m_eof = !any;
    m_bufferFirst = 0;
    setState(dsBrowse);
    doAfter(AfterOpen);
    if (any)
        doAfter(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    ++m_dataVersion;
    doBefore(BeforeClose);
    m_editValues.clear();
    m_insertPos = -1;
    notifyFieldsDestroying();
    setState(dsInactive);
    // Kept for the next opening (a search runs the query again).
    m_rowStatements = m_cursor ? m_cursor->takeRowStatements() : nullptr;
    m_cursor.reset();
    destroyFields();
    m_fieldDefs.clear();
    setCurrent(-1);
    m_bof = m_eof = true;
    cursorClosed();
    doAfter(AfterClose);
}

void TDataSet::reopenCursor(bool keepPosition)
{
    if (!Active())
        return;
    CheckBrowseMode();
    const QString keep = keepPosition && m_pos >= 0 ? currentId(false) : QString();
    openCursor();
    m_cachedRows.clear();
    m_cachedDeleted.clear();
    m_cachedInserted.clear();
    m_pending.clear();
    int pos = keep.isEmpty() ? -1 : virtualPositionOfId(keep);
    if (pos < 0) {
        pos = rowExists(0) ? 0 : -1;
        m_bof = true;
        m_eof = pos < 0;
    } else {
        m_bof = m_eof = false;
    }
    setCurrent(pos);
    fixBuffers();
    dataEvent(deDataSetChange);
}

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    doBefore(BeforeRefresh);
    const QString keep = m_pos >= 0 ? currentId(false) : QString();
    const int oldPos = m_pos;
    m_cursor->invalidate();
    int pos = keep.isEmpty() ? -1 : virtualPositionOfId(keep);
    if (pos < 0)
        pos = clampPosition(oldPos);
    if (pos < 0) {
        m_bof = m_eof = true;
    } else if (pos != oldPos) {
        m_bof = m_eof = false;
    }
    setCurrent(pos);
    fixBuffers();
    dataEvent(deDataSetChange);
    doAfter(AfterRefresh);
}

// ---------------------------------------------------------------- rows

int TDataSet::virtualCount() const
{
    if (!m_cursor)
        return 0;
    int n = m_cursor->count() - int(m_cachedDeleted.size()) + int(m_cachedInserted.size());
    if (m_state == dsInsert && m_insertPos >= 0)
        ++n;
    return n;
}

int TDataSet::realPosition(int vp) const
{
    if (m_state == dsInsert && m_insertPos >= 0) {
        if (vp == m_insertPos)
            return -2;
        if (vp > m_insertPos)
            --vp;
    }
    if (!m_cachedInserted.empty()) {
        const int real = m_cursor->count() - int(m_cachedDeleted.size());
        if (vp >= real)
            return vp - real < int(m_cachedInserted.size()) ? -3 - (vp - real) : -1;
    }
    for (int d : m_cachedDeleted) {
        if (d <= vp)
            ++vp;
        else
            break;
    }
    return vp;
}

QList<Variant> TDataSet::rowValues(int vp) const
{
    const int rp = realPosition(vp);
    if (rp == -2)
        return m_editValues;
    if (rp <= -3)
        return m_cachedInserted[-3 - rp];
    if (rp < 0)
        return {};
    if (!m_cachedRows.isEmpty()) {
        auto it = m_cachedRows.constFind(m_cursor->idAt(rp));
        if (it != m_cachedRows.constEnd())
            return it.value();
    }
    return m_cursor->valuesAt(rp);
}

QString TDataSet::rowId(int vp) const
{
    const int rp = realPosition(vp);
    if (rp <= -3)
        return EncodeKeyTuple({Variant(QStringLiteral("+")), Variant(qint64(-3 - rp))});
    if (rp < 0)
        return {};
    return m_cursor->idAt(rp);
}

int TDataSet::virtualPositionOfId(const QString &id, bool reread) const
{
    if (id.isEmpty() || !m_cursor)
        return -1;
    const QList<Variant> t = DecodeKeyTuple(id);
    if (t.size() == 2 && t[0].type() == VarType::String && t[0].toString() == QLatin1String("+")) {
        const int i = t[1].toInt();
        if (i < 0 || i >= int(m_cachedInserted.size()))
            return -1;
        return m_cursor->count() - int(m_cachedDeleted.size()) + i;
    }
    const int rp = m_cursor->positionOfId(id, reread && m_pending.empty());
    if (rp < 0 || std::binary_search(m_cachedDeleted.begin(), m_cachedDeleted.end(), rp))
        return -1;
    const int before = int(std::lower_bound(m_cachedDeleted.begin(), m_cachedDeleted.end(), rp) - m_cachedDeleted.begin());
    return rp - before;
}

void TDataSet::setCurrent(int pos)
{
    m_pos = m_activePos = pos;
    m_held = HeldRow();
}

const TDataSet::HeldRow &TDataSet::holdCurrent() const
{
    if (m_held.held && m_held.pos == m_pos)
        return m_held;
    m_held = HeldRow();
    if (m_pos < 0 || !m_cursor || (m_state == dsInsert && m_insertPos >= 0))
        return m_held;
    const int rp = realPosition(m_pos);
    if (rp < 0)
        return m_held;
    const QString id = m_cursor->idAt(rp);
    if (id.isEmpty())
        return m_held;
    // A row of the cursor's pages is held where it is, its fields read from
    // there one at a time (a walk over many rows copies none of them).
    TRowRef row;
    QList<Variant> values;
    if (m_cachedRows.isEmpty() || !m_cachedRows.contains(id))
        row = m_cursor->rowAt(rp);
    if (!row.isRow())
        values = rowValues(m_pos);
    if (!row.isRow() && values.isEmpty() && m_cursor->idAt(rp) == id) {
        // The page read it as gone: asked for by its identity, a row that is
        // still there shows its values.
        values = m_cursor->valuesOfId(id, false);
    }
    if (m_cursor->idAt(rp) != id) {
        // The keys were read anew while the row was read: its values by its identity.
        row = TRowRef();
        auto cached = m_cachedRows.constFind(id);
        values = cached != m_cachedRows.constEnd() ? cached.value() : m_cursor->valuesOfId(id);
    }
    m_held = HeldRow{id, std::move(row), std::move(values), m_pos, true};
    return m_held;
}

QString TDataSet::currentId(bool look) const
{
    if (!look && !(m_held.held && m_held.pos == m_pos))
        return rowId(m_pos);
    const HeldRow &held = holdCurrent();
    return held.held ? held.id : rowId(m_pos);
}

bool TDataSet::followHeldRow()
{
    if (!m_held.held || m_held.pos != m_pos)
        return true;
    const int rp = realPosition(m_pos);
    if (rp >= 0 && m_cursor->idAt(rp) == m_held.id)
        return true;
    const int pos = virtualPositionOfId(m_held.id);
    if (pos < 0)
        return false;
    m_pos = m_activePos = m_held.pos = pos;
    fixBuffers();
    return true;
}

bool TDataSet::editingActiveRow() const
{
    return (m_state == dsEdit || m_state == dsInsert || m_state == dsSetKey) && m_activePos == m_pos;
}

Variant TDataSet::fieldValue(int index) const
{
    if (!Active())
        raise(QStringLiteral("Operation bei geschlossener Datenmenge nicht möglich."));
    if (editingActiveRow())
        return m_editValues.value(index);
    if (m_activePos < 0)
        return Variant::Null();
    if (m_activePos == m_pos) {
        const HeldRow &held = holdCurrent();
        if (held.held)
            return held.value(index);
    }
    const QList<Variant> row = rowValues(m_activePos);
    return index < row.size() ? row[index] : Variant::Null();
}

bool TDataSet::fieldLatin1(int index, QLatin1StringView &text) const
{
    if (!Active() || editingActiveRow() || m_activePos < 0 || m_activePos != m_pos)
        return false;
    const HeldRow &held = holdCurrent();
    return held.held && held.row.latin1(index, text);
}

Variant TDataSet::oldFieldValue(int index) const
{
    if (m_state == dsEdit && m_activePos == m_pos)
        return m_editOldValues.value(index);
    if (m_state == dsInsert && m_activePos == m_pos)
        return Variant::Null();
    return fieldValue(index);
}

void TDataSet::setFieldValue(TField *field, const Variant &v)
{
    if (!(m_state == dsEdit || m_state == dsInsert || m_state == dsSetKey))
        raise(QStringLiteral("Die Datenmenge befindet sich nicht im Bearbeitungs- oder Einfügemodus."));
    if (field->ReadOnly)
        raise(QStringLiteral("Das Feld '%1' kann nicht geändert werden.").arg(field->FieldName()));
    if (field->OnValidate) {
        const int column = field->FieldNo() - 1;
        const Variant before = m_editValues[column];
        m_editValues[column] = v;
        const auto undo = onScopeFailure([&] { m_editValues[column] = before; });
        field->OnValidate(*field);
    } else {
        m_editValues[field->FieldNo() - 1] = v;
    }
    m_modified = true;
    dataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
    if (field->OnChange)
        field->OnChange(*field);
}

// ---------------------------------------------------------------- fields

TField *TDataSet::Fields(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
    return m_fields[index].get();
}

QString TDataSet::fieldText(const QString &name) const
{
    const TField *f = Active() ? FindField(name) : nullptr;
    return f ? f->AsString() : QString();
}

TField *TDataSet::FindField(const QString &name) const
{
    // A name found before names the same field as long as that field still
    // has it (names are unique regardless of case).
    for (const RecentField &r : m_recentFields)
        if (r.index >= 0 && r.index < int(m_fields.size()) && r.name == name
            && m_fields[r.index]->FieldName() == r.fieldName)
            return m_fields[r.index].get();
    // Most callers name a field as the index holds it: in capitals, without
    // blanks around it.
    bool asIndexed = !name.isEmpty() && !name.front().isSpace() && !name.back().isSpace();
    for (qsizetype i = 0; asIndexed && i < name.size(); ++i)
        asIndexed = name[i].unicode() < 0x80 && !(name[i] >= u'a' && name[i] <= u'z');
    auto it = m_fieldIndex.constFind(asIndexed ? name : name.trimmed().toUpper());
    if (it == m_fieldIndex.constEnd())
        return nullptr;
    m_recentFields[m_nextRecentField] = RecentField{name, it.value(), m_fields[it.value()]->FieldName()};
    m_nextRecentField = (m_nextRecentField + 1) % int(std::size(m_recentFields));
    return m_fields[it.value()].get();
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        raise(QStringLiteral("Feld '%1' nicht gefunden.").arg(name));
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields)
        out << f->FieldName();
    return out;
}

// ---------------------------------------------------------------- navigation

bool TDataSet::rowExists(int vp) const
{
    if (vp < 0 || !m_cursor)
        return false;
    if ((m_state == dsInsert && m_insertPos >= 0) || !m_cachedDeleted.empty() || !m_cachedInserted.empty())
        return vp < virtualCount();
    return m_cursor->hasRow(vp);
}

int TDataSet::clampPosition(int vp) const
{
    if (vp <= 0)
        return rowExists(0) ? 0 : -1;
    if (rowExists(vp))
        return vp;
    return virtualCount() - 1;
}

void TDataSet::fixBuffers()
{
    if (m_pos < 0) {
        m_bufferFirst = 0;
    } else {
        if (m_pos < m_bufferFirst)
            m_bufferFirst = m_pos;
        else if (m_pos >= m_bufferFirst + m_bufferCount)
            m_bufferFirst = m_pos - m_bufferCount + 1;
        if (m_bufferFirst > 0 && !rowExists(m_bufferFirst + m_bufferCount - 1))
            m_bufferFirst = std::max(0, virtualCount() - m_bufferCount);
    }
}

void TDataSet::moveTo(int pos, bool notifyScroll, const QString &found)
{
    const int old = m_pos;
    setCurrent(pos);
    // The row at pos is the one found unless the keys were read anew since
    // the search placed it: then the row found is held by its identity and
    // followed to where it stands now.
    if (!found.isEmpty() && pos >= 0 && !(m_state == dsInsert && m_insertPos >= 0) && holdCurrent().id != found) {
        auto cached = m_cachedRows.constFind(found);
        m_held = HeldRow{found, TRowRef(), cached != m_cachedRows.constEnd() ? cached.value() : m_cursor->valuesOfId(found),
                         pos, true};
        if (!followHeldRow())
            m_held.pos = m_pos;   // gone meanwhile: an edit or a delete says so
    }
    fixBuffers();
    if (notifyScroll) {
        if (pos != old)
            dataEvent(deDataSetScroll, pos - old);
    } else {
        // A jump: the rows are those they were.
        const QScopedValueRollback moving(m_movingOnly, true);
        dataEvent(deDataSetChange);
    }
}

void TDataSet::doScroll(const std::function<void()> &move)
{
    checkActive();
    CheckBrowseMode();
    doBefore(BeforeScroll);
    move();
    doAfter(AfterScroll);
}

void TDataSet::First()
{
    doScroll([this] {
        const bool any = rowExists(0);
        m_bof = true;
        m_eof = !any;
        moveTo(any ? 0 : -1, false);
    });
}

void TDataSet::Last()
{
    doScroll([this] {
        const int n = virtualCount();
        m_eof = true;
        m_bof = n == 0;
        moveTo(n - 1, false);
    });
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    int moved = 0;
    doScroll([&] {
        if ((distance > 0 && m_eof) || (distance < 0 && m_bof) || distance == 0)
            return;
        m_bof = m_eof = false;
        int target = m_pos + distance;
        if (distance > 0 && !rowExists(target)) {
            target = virtualCount() - 1;
            m_eof = true;
        }
        if (target < 0) {
            target = rowExists(0) ? 0 : -1;
            m_bof = true;
        }
        moved = target - m_pos;
        moveTo(target, true);
    });
    return moved;
}

bool TDataSet::IsEmpty() const { return !Active() || !rowExists(0); }

QList<qint64> TDataSet::TableStamp()
{
    return Active() && m_cursor ? m_cursor->tableStamp() : QList<qint64>();
}

int TDataSet::RecNo() const
{
    if (!Active() || m_state == dsInsert)
        return -1;
    return m_pos + 1;
}

void TDataSet::setRecNo(int recNo)
{
    doScroll([&] {
        const int pos = clampPosition(recNo - 1);
        if (pos < 0 || pos == m_pos)
            return;
        m_bof = m_eof = false;
        moveTo(pos, false);
    });
}

int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    int n = virtualCount();
    if (m_state == dsInsert && m_insertPos >= 0)
        --n;
    return n;
}

int TDataSet::ActiveRecord() const { return m_activePos < 0 ? 0 : m_activePos - m_bufferFirst; }

int TDataSet::BufferRecordCount() const
{
    int n = 0;
    while (Active() && n < m_bufferCount && rowExists(m_bufferFirst + n))
        ++n;
    return n;
}

// ---------------------------------------------------------------- editing

void TDataSet::CheckBrowseMode()
{
    checkActive();
    dataEvent(deCheckBrowseMode);
    switch (m_state) {
    case dsEdit: case dsInsert:
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord()
{
    if (!(m_state == dsEdit || m_state == dsInsert || m_state == dsSetKey))
        raise(QStringLiteral("Die Datenmenge befindet sich nicht im Bearbeitungs- oder Einfügemodus."));
    dataEvent(deUpdateRecord);
}

void TDataSet::runWithErrorEvent(const TDataSetErrorEvent &handler, const std::function<void()> &step)
{
    // The error event decides: fail (raise), abort (silently) or retry the step.
    for (;;) {
        try {
            step();
            return;
        } catch (EDatabaseError &e) {
            TDataAction action = daFail;
            if (handler)
                handler(*this, e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                Abort();
        }
    }
}

void TDataSet::Edit()
{
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    checkActive();
    if (!rowExists(0)) {
        Insert();
        return;
    }
    CheckBrowseMode();
    checkCanModify();
    doBefore(BeforeEdit);
    runWithErrorEvent(OnEditError, [&] {
        // The row as it is now in the database: the post compares against it.
        // The row read before is that row while nobody changed the table since.
        if (!followHeldRow())
            throw EDBEngineError(DBIERR_RECCHANGED, kRecordDeleted);
        const QString id = currentId();
        QList<Variant> values;
        const int rp = realPosition(m_pos);
        if (rp >= 0 && !m_cachedRows.contains(id)) {
            values = m_cursor->currentValuesOfId(id);
            if (values.isEmpty())
                throw EDBEngineError(DBIERR_RECCHANGED, kRecordDeleted);
        } else {
            values = rowValues(m_pos);
        }
        m_editValues = values;
        m_editOldValues = values;
        m_editId = id;
    });
    m_modified = false;
    m_activePos = m_pos;
    setState(dsEdit);
    dataEvent(deRecordChange);
    doAfter(AfterEdit);
}

void TDataSet::beginInsertAppend(bool append)
{
    checkActive();
    CheckBrowseMode();
    checkCanModify();
    doBefore(BeforeInsert);
    doBefore(BeforeScroll);
    m_insertPos = append || m_pos < 0 ? virtualCount() : m_pos;
    m_editValues = QList<Variant>(m_fields.size());
    m_editOldValues = m_editValues;
    m_modified = false;
    m_state = dsInsert;               // the new row counts from here on
    setCurrent(m_insertPos);
    if (append) {
        m_bof = false;
        m_eof = true;
    } else {
        m_bof = m_eof = false;
    }
    fixBuffers();
    m_state = dsBrowse;
    setState(dsInsert);
    if (OnNewRecord) {
        const auto cancel = onScopeFailure([this] { Cancel(); });
        OnNewRecord(*this);
    }
    m_modified = false;           // defaults of a new record are no change of the user's
    dataEvent(deDataSetChange);
    doAfter(AfterInsert);
    doAfter(AfterScroll);
}

void TDataSet::enterSetKey()
{
    checkActive();
    CheckBrowseMode();
    m_editValues = QList<Variant>(m_fields.size());
    m_editOldValues = m_editValues;
    m_activePos = m_pos;
    setState(dsSetKey);
    dataEvent(deDataSetChange);
}

void TDataSet::leaveSetKey()
{
    if (m_state != dsSetKey)
        return;
    m_editValues.clear();
    m_editOldValues.clear();
    setState(dsBrowse);
    dataEvent(deDataSetChange);
}

void TDataSet::Append() { beginInsertAppend(true); }

void TDataSet::Insert() { beginInsertAppend(false); }

void TDataSet::checkRequiredFields()
{
    for (const auto &f : m_fields)
        if (f->Required && !f->ReadOnly && m_editValues.value(f->FieldNo() - 1).isEmptyOrNull())
            raise(QStringLiteral("Feld '%1' muss einen Wert haben.").arg(f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel));
}

void TDataSet::internalPost()
{
    QList<int> columns;
    if (m_state == dsEdit) {
        for (int i = 0; i < m_editValues.size(); ++i)
            if (!m_editValues[i].isEmpty() && Variant::compare(m_editValues[i], m_editOldValues[i]) != 0
                && !(m_editValues[i].isNull() && m_editOldValues[i].isNull()))
                columns << i;
        const QString id = m_editId.isEmpty() ? rowId(m_pos) : m_editId;
        if (m_cachedUpdates) {
            const int rp = realPosition(m_pos);
            if (rp <= -3) {
                m_cachedInserted[-3 - rp] = m_editValues;
                for (auto &p : m_pending)
                    if (p.kind == ukInsert && p.id == id)
                        p.newValues = m_editValues;
            } else {
                bool merged = false;
                for (auto &p : m_pending)
                    if (p.kind == ukModify && p.id == id) {
                        p.newValues = m_editValues;
                        merged = true;
                    }
                if (!merged)
                    m_pending.push_back({ukModify, id, m_editOldValues, m_editValues});
                m_cachedRows.insert(id, m_editValues);
            }
        } else if (!columns.isEmpty()) {
            QList<Variant> newValues = m_editValues;
            for (int i = 0; i < newValues.size(); ++i)
                newValues[i] = newValues[i].isEmpty() ? m_editOldValues[i] : newValues[i];
            QString newId;
            if (m_cursor->updateRow(id, columns, m_editOldValues, newValues, &newId) != 1)
                throw EDBEngineError(DBIERR_RECCHANGED, kRecordChanged);
            m_postedId = newId;
            return;
        }
        m_postedId = id;
    } else {
        for (int i = 0; i < m_editValues.size(); ++i)
            if (!m_editValues[i].isEmpty())
                columns << i;
        if (m_cachedUpdates) {
            m_cachedInserted.push_back(m_editValues);
            const QString id = EncodeKeyTuple({Variant(QStringLiteral("+")), Variant(qint64(m_cachedInserted.size() - 1))});
            m_pending.push_back({ukInsert, id, QList<Variant>(m_editValues.size()), m_editValues});
            m_postedId = id;
        } else {
            m_postedId = m_cursor->insertRow(columns, m_editValues);
        }
    }
}

void TDataSet::Post()
{
    checkActive();
    if (!(m_state == dsEdit || m_state == dsInsert || m_state == dsSetKey))
        return;
    UpdateRecord();
    dataEvent(deCheckBrowseMode);
    doBefore(BeforePost);
    if (m_state == dsSetKey) {
        setState(dsBrowse);
        return;
    }
    checkRequiredFields();
    runWithErrorEvent(OnPostError, [&] {
        internalPost();
    });
    const int fallback = m_pos;
    m_editValues.clear();
    m_editOldValues.clear();
    m_insertPos = -1;
    setState(dsBrowse);
    afterDataChange(m_postedId, fallback);
    doAfter(AfterPost);
}

void TDataSet::Cancel()
{
    checkActive();
    if (!(m_state == dsEdit || m_state == dsInsert || m_state == dsSetKey))
        return;
    doBefore(BeforeCancel);
    const bool inserting = m_state == dsInsert;
    const bool appended = inserting && m_eof;
    m_editValues.clear();
    m_editOldValues.clear();
    m_insertPos = -1;
    setState(dsBrowse);
    if (inserting) {
        const int n = virtualCount();
        int pos = m_pos;
        if (appended || pos >= n)
            pos = n - 1;
        m_bof = n == 0;
        m_eof = n == 0 || appended;
        setCurrent(pos);
        fixBuffers();
        dataEvent(deDataSetChange);
    } else {
        m_activePos = m_pos;
        dataEvent(deRecordChange);
    }
    doAfter(AfterCancel);
}

void TDataSet::internalDelete()
{
    // The row the fields showed, wherever it stands now.
    if (!followHeldRow())
        throw EDBEngineError(DBIERR_RECCHANGED, kRecordDeleted);
    const HeldRow held = holdCurrent();
    const QString id = held.held ? held.id : rowId(m_pos);
    if (m_cachedUpdates) {
        const int rp = realPosition(m_pos);
        if (rp <= -3) {
            const int idx = -3 - rp;
            m_cachedInserted.erase(m_cachedInserted.begin() + idx);
            // Pending inserts after it move up by one.
            std::vector<PendingUpdate> kept;
            for (auto &p : m_pending) {
                if (p.kind == ukInsert) {
                    const int i = DecodeKeyTuple(p.id).value(1).toInt();
                    if (i == idx)
                        continue;
                    if (i > idx)
                        p.id = EncodeKeyTuple({Variant(QStringLiteral("+")), Variant(qint64(i - 1))});
                }
                kept.push_back(p);
            }
            m_pending = std::move(kept);
        } else {
            QList<Variant> old = held.held ? held.values() : rowValues(m_pos);
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
                if (it->kind == ukModify && it->id == id) {
                    old = it->oldValues;
                    m_pending.erase(it);
                    break;
                }
            m_pending.push_back({ukDelete, id, old, {}});
            m_cachedRows.remove(id);
            m_cachedDeleted.insert(std::upper_bound(m_cachedDeleted.begin(), m_cachedDeleted.end(), rp), rp);
        }
        return;
    }
    // Only the row as it was read goes: one changed or deleted since (or a
    // new row that took over a freed identity) is no row to delete.
    if (m_cursor->deleteRow(id, held.held ? held.values() : QList<Variant>()) != 1)
        throw EDBEngineError(DBIERR_RECCHANGED, kRecordChangedOrDeleted);
}

void TDataSet::Delete()
{
    checkActive();
    if (m_state == dsInsert || m_state == dsSetKey) {
        Cancel();
        return;
    }
    if (!rowExists(0))
        raise(QStringLiteral("Operation bei leerer Datenmenge nicht möglich."));
    checkCanModify();
    dataEvent(deCheckBrowseMode);
    doBefore(BeforeDelete);
    doBefore(BeforeScroll);
    runWithErrorEvent(OnDeleteError, [&] {
        internalDelete();
    });
    m_editValues.clear();
    m_editOldValues.clear();
    setState(dsBrowse);
    setCurrent(clampPosition(m_pos));
    m_bof = m_eof = m_pos < 0;
    fixBuffers();
    dataEvent(deDataSetChange);
    doAfter(AfterDelete);
    doAfter(AfterScroll);
}

void TDataSet::afterDataChange(const QString &keepId, int fallbackPos)
{
    int pos = virtualPositionOfId(keepId);
    if (pos < 0)
        pos = clampPosition(fallbackPos);
    setCurrent(pos);
    m_bof = m_eof = pos < 0;
    fixBuffers();
    dataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- locate

bool TDataSet::Locate(const QString &keyFields, const QList<Variant> &keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    QList<TLocateTerm> terms;
    const std::function<bool(const QList<Variant> &)> confirm = locateMatcher(keyFields, keyValues, options, terms);
    int pos = -1;
    QString found;
    if (!m_pending.empty()) {
        const int n = virtualCount();
        for (int p = 0; p < n && pos < 0; ++p)
            if (confirm(rowValues(p)))
                pos = p;
    } else {
        pos = m_cursor->locate(terms, options, confirm, &found);
    }
    if (pos < 0)
        return false;
    doBefore(BeforeScroll);
    m_bof = m_eof = false;
    moveTo(pos, false, found);
    doAfter(AfterScroll);
    return true;
}

Variant TDataSet::Lookup(const QString &keyFields, const QList<Variant> &keyValues, const QString &resultField)
{
    checkActive();
    TField *result = FieldByName(resultField);
    const int savedPos = m_pos;
    const HeldRow savedHeld = m_held;
    const bool bof = m_bof, eof = m_eof;
    TControlsDisabled quiet(*this);
    const bool pendingSet = m_pendingEventSet;
    const TDataEvent pendingEvent = m_pendingEvent;
    Variant out = Variant::Null();
    {
        // Locate moves; the position is put back without events.
        const QScopedValueRollback<decltype(BeforeScroll)> before(BeforeScroll, nullptr);
        const QScopedValueRollback<decltype(AfterScroll)> after(AfterScroll, nullptr);
        if (Locate(keyFields, keyValues, 0))
            out = result->Value();
    }
    setCurrent(savedPos);
    m_held = savedHeld;
    followHeldRow();   // the search may have read the keys anew
    m_bof = bof;
    m_eof = eof;
    fixBuffers();
    m_pendingEvent = pendingEvent;
    m_pendingEventSet = pendingSet;
    return out;
}

// ---------------------------------------------------------------- bookmarks

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || m_pos < 0 || m_state == dsInsert)
        return {};
    const int rp = realPosition(m_pos);
    const QList<Variant> order = rp >= 0 ? m_cursor->orderValuesAt(rp) : QList<Variant>{Variant(QStringLiteral("+"))};
    return MakeBookmark(order, rowId(m_pos));
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    checkActive();
    QList<Variant> order;
    QString id;
    if (!SplitBookmark(bookmark, order, id))
        raise(QStringLiteral("Ungültiges Lesezeichen."));
    CheckBrowseMode();
    const int pos = virtualPositionOfId(id);
    if (pos < 0)
        raise(QStringLiteral("Datensatz nicht gefunden: der Datensatz des Lesezeichens existiert nicht mehr."));
    doBefore(BeforeScroll);
    m_bof = m_eof = false;
    moveTo(pos, false, m_pending.empty() ? id : QString());
    doAfter(AfterScroll);
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    QList<Variant> order;
    QString id;
    if (!Active() || !SplitBookmark(bookmark, order, id))
        return false;
    try {
        return virtualPositionOfId(id, false) >= 0;   // asks without moving anything
    } catch (const EDatabaseError &) {
        return false;
    }
}

int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    QList<Variant> oa, ob;
    QString ia, ib;
    if (!SplitBookmark(a, oa, ia) || !SplitBookmark(b, ob, ib))
        raise(QStringLiteral("Ungültiges Lesezeichen."));
    if (ia == ib)
        return 0;
    // Rows appended in cached updates follow every other row.
    const bool na = !oa.isEmpty() && oa[0].type() == VarType::String && oa[0].toString() == QLatin1String("+");
    const bool nb = !ob.isEmpty() && ob[0].type() == VarType::String && ob[0].toString() == QLatin1String("+");
    if (na || nb) {
        if (na != nb)
            return na ? 1 : -1;
        return Variant::compare(DecodeKeyTuple(ia).value(1), DecodeKeyTuple(ib).value(1));
    }
    const QList<bool> desc = m_cursor ? m_cursor->orderDescending() : QList<bool>();
    const int c = CompareKeyTuples(oa + DecodeKeyTuple(ia), ob + DecodeKeyTuple(ib), desc);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---------------------------------------------------------------- filters

void TDataSet::setFilter(const QString &text)
{
    if (text == m_filter)
        return;
    if (Active() && m_filtered)
        FilterToSql(text, m_fieldDefs, m_filterOptions);   // raises before anything changes
    m_filter = text;
    if (Active() && m_filtered)
        reopenCursor(false);
}

void TDataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (Active() && on)
        FilterToSql(m_filter, m_fieldDefs, m_filterOptions);
    m_filtered = on;
    if (Active())
        reopenCursor(false);
}

void TDataSet::setFilterOptions(TFilterOptions options)
{
    if (options == m_filterOptions)
        return;
    m_filterOptions = options;
    if (Active() && m_filtered)
        reopenCursor(false);
}

// ---------------------------------------------------------------- controls and links

void TDataSet::DisableControls()
{
    if (m_disableCount == 0) {
        m_disabledState = m_state;
        m_pendingEventSet = false;
    }
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    if (m_disabledState != m_state)
        dataEvent(deUpdateState);
    if (m_state != dsInactive && m_disabledState != dsInactive && m_pendingEventSet) {
        // The changes were counted when they happened.
        const QScopedValueRollback replaying(m_replayingEvent, true);
        dataEvent(m_pendingEvent);
    }
    m_pendingEventSet = false;
}

void TDataSet::dataEvent(TDataEvent event, qintptr info)
{
    if (event == deDataSetChange && !m_movingOnly && !m_replayingEvent)
        ++m_dataVersion;
    const bool disabled = m_disableCount > 0;
    if (disabled && event != deUpdateState) {
        switch (event) {
        case deLayoutChange: case deFieldsDestroying:
            // New fields after a close and open while disabled: the links
            // rebind them when the controls are enabled again.
            m_pendingEvent = deLayoutChange;
            m_pendingEventSet = true;
            break;
        case deFieldChange: case deRecordChange: case deDataSetChange: case deDataSetScroll:
            if (!m_pendingEventSet)
                m_pendingEvent = deDataSetChange;
            m_pendingEventSet = true;
            break;
        default:
            break;
        }
    }
    const QList<TDataSource *> sources = m_dataSources;
    for (TDataSource *ds : sources)
        ds->dataEvent(event, info, !disabled || event == deFieldsDestroying);
}

void TDataSet::registerDataSource(TDataSource *ds)
{
    if (!m_dataSources.contains(ds))
        m_dataSources << ds;
    recomputeBufferCount();
}

void TDataSet::unregisterDataSource(TDataSource *ds)
{
    m_dataSources.removeAll(ds);
    recomputeBufferCount();
}

void TDataSet::recomputeBufferCount()
{
    int n = 1;
    for (TDataSource *ds : m_dataSources)
        for (TDataLink *l : ds->m_links)
            n = std::max(n, l->BufferCount());
    m_bufferCount = n;
    if (Active())
        fixBuffers();
}

// ---------------------------------------------------------------- master / detail

void TDataSet::setMasterSource(TDataSource *source)
{
    if (!source) {
        m_masterLink.reset();
        return;
    }
    if (source->DataSet() == this)
        raise(QStringLiteral("Zirkuläre Datenverbindungen sind nicht erlaubt."));
    if (!m_masterLink) {
        m_masterLink = std::make_unique<TMasterDataLink>(this);
        m_masterLink->onChange = [this] { masterChanged(); };
    }
    m_masterLink->setDataSource(source);
}

TDataSource *TDataSet::masterSource() const { return m_masterLink ? m_masterLink->DataSource() : nullptr; }

void TDataSet::masterChanged()
{
    if (!Active())
        return;
    QStringList conds;
    QList<Variant> params;
    masterConditions(conds, params);
    const QString key = conds.join(QLatin1Char('\n')) + QLatin1Char('\x1d') + EncodeKeyTuple(params);
    if (key == m_masterKey)
        return;
    m_masterKey = key;
    reopenCursor(false);
}

// ---------------------------------------------------------------- cached updates

void TDataSet::setCachedUpdates(bool on)
{
    if (on == m_cachedUpdates)
        return;
    if (Active() && UpdatesPending())
        raise(QStringLiteral("Es liegen noch nicht gespeicherte Änderungen vor."));
    m_cachedUpdates = on;
}

void TDataSet::setUpdateObject(TUpdateSQL *u)
{
    m_updateObject = u;
    if (u && u->DataSet() != this)
        u->setDataSet(this);
}

bool TDataSet::UpdatesPending() const { return !m_pending.empty(); }

void TDataSet::ApplyUpdates()
{
    checkActive();
    CheckBrowseMode();
    if (m_pending.empty())
        return;
    // A failed update leaves every row as it was; the cursor reads them anew.
    const auto reread = onScopeFailure([this] { m_cursor->invalidate(); });
    TTransactionScope transaction(*m_database);
    for (const PendingUpdate &p : m_pending) {
        if (m_updateObject) {
            m_updateObject->applyUpdate(p.kind, p.oldValues, p.newValues);
            continue;
        }
        if (!m_cursor->isSingleTable())
            raise(QStringLiteral("Für diese Abfrage fehlen die SQL-Anweisungen zum Aktualisieren."));
        if (p.kind == ukModify) {
            QList<int> cols;
            for (int i = 0; i < p.newValues.size(); ++i)
                if (Variant::compare(p.newValues[i], p.oldValues[i]) != 0 && !p.newValues[i].isEmpty())
                    cols << i;
            if (!cols.isEmpty() && m_cursor->updateRow(p.id, cols, p.oldValues, p.newValues) == 0)
                throw EDBEngineError(DBIERR_RECCHANGED, kRecordChanged);
        } else if (p.kind == ukInsert) {
            QList<int> cols;
            for (int i = 0; i < p.newValues.size(); ++i)
                if (!p.newValues[i].isEmpty())
                    cols << i;
            m_cursor->insertRow(cols, p.newValues);
        } else if (m_cursor->deleteRow(p.id) == 0) {
            throw EDBEngineError(DBIERR_RECCHANGED, kRecordDeleted);
        }
    }
    transaction.Commit();
    // The changes are stored (or wait for the caller's commit): a failure to
    // read the rows again afterwards (the server went away right after the
    // commit) must not report them as not stored. The cursor reads its rows
    // at its next use, which reports the failure then.
    try {
        CommitUpdates();
    } catch (const EDatabaseError &) {
        m_pending.clear();
        m_cachedRows.clear();
        m_cachedDeleted.clear();
        m_cachedInserted.clear();
        m_cursor->invalidate();
    }
}

void TDataSet::CommitUpdates()
{
    checkActive();
    const int pos = m_pos;
    // The current row: an applied insert is found again by the identity its
    // values tell, else by its place (its identity was only known to the cache).
    const int rp = pos >= 0 ? realPosition(pos) : -1;
    QString keep = rp >= 0 ? rowId(pos) : QString();
    // Inserts alone (new records posted one by one): the keys read stay, each
    // new row joins them at its place, and the dataset stays on the one it
    // stood on. Anything else, or a row whose identity its values do not
    // tell, and everything is read anew.
    const bool insertsOnly = std::all_of(m_pending.begin(), m_pending.end(),
                                         [](const PendingUpdate &p) { return p.kind == ukInsert; });
    std::vector<QList<Variant>> inserted;
    if (insertsOnly)
        for (const PendingUpdate &p : m_pending)
            inserted.push_back(p.newValues);
    m_pending.clear();
    m_cachedRows.clear();
    m_cachedDeleted.clear();
    m_cachedInserted.clear();
    bool kept = insertsOnly && !inserted.empty() && m_cursor->isLazy();
    for (int i = 0; kept && i < int(inserted.size()); ++i) {
        const QString id = m_cursor->noteInsertedRow(inserted[i]);
        kept = !id.isEmpty();
        if (rp == -3 - i)
            keep = id;
    }
    if (!kept) {
        keep = rp >= 0 ? keep : QString();
        m_cursor->invalidate();
    }
    afterDataChange(keep, pos);
}

void TDataSet::CancelUpdates()
{
    checkActive();
    int pos = -1;
    QString keep;
    {
        // The cached changes go whatever else fails: the cursor may not be
        // able to read its rows (the server went away), and a change left
        // behind would be written with the next ApplyUpdates.
        const auto drop = onScopeExit([this] {
            m_pending.clear();
            m_cachedRows.clear();
            m_cachedDeleted.clear();
            m_cachedInserted.clear();
        });
        if (m_state == dsEdit || m_state == dsInsert)
            Cancel();
        pos = m_pos;
        keep = pos >= 0 && realPosition(pos) >= 0 ? rowId(pos) : QString();
    }
    afterDataChange(keep, pos);
}
