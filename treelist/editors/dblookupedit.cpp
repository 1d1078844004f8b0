#include "treelist/editors/dblookupedit.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"
#include "platform/widgets/textbox.h"
#include "treelist/editors/fieldhelpers.h"

#include <QLineEdit>

namespace {

QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts))
        out << n.trimmed();
    return out;
}

bool allNull(const QList<Variant> &values)
{
    for (const Variant &v : values)
        if (!v.isEmptyOrNull())
            return false;
    return true;
}

// Keeps a dataset's position and controls untouched for one scope.
class TDataSetPositionKeeper
{
public:
    explicit TDataSetPositionKeeper(TDataSet *ds) : m_ds(ds)
    {
        if (!m_ds || !m_ds->Active())
            return;
        m_ds->DisableControls();
        if (!m_ds->IsEmpty())
            m_bookmark = m_ds->GetBookmark();
        m_kept = true;
    }
    ~TDataSetPositionKeeper()
    {
        if (!m_kept)
            return;
        try {
            if (!m_bookmark.isEmpty() && m_ds->BookmarkValid(m_bookmark))
                m_ds->GotoBookmark(m_bookmark);
        } catch (...) {
        }
        m_ds->EnableControls();
    }
    TDataSetPositionKeeper(const TDataSetPositionKeeper &) = delete;
    TDataSetPositionKeeper &operator=(const TDataSetPositionKeeper &) = delete;

private:
    TDataSet *m_ds;
    TBookmark m_bookmark;
    bool m_kept = false;
};

} // namespace

// ---- popup list -----------------------------------------------------------------------------

TPopupDBLookupListBox::TPopupDBLookupListBox(TuxInplaceDropDownEdit *editor)
    : TCustomuxPopupListBox(editor), m_dropDown(editor)
{
}

QList<Variant> TPopupDBLookupListBox::keyOfCurrent() const
{
    QList<Variant> key;
    for (const QString &name : splitNames(m_keyFields))
        key << m_dataSet->FieldByName(name)->Value();
    return key;
}

void TPopupDBLookupListBox::Clear()
{
    m_dataSet = nullptr;
    m_keys.clear();
    ClearItems();
}

void TPopupDBLookupListBox::Fill(TDataSet *dataSet, const QString &keyFields, const QString &listField,
                                 const QList<Variant> &key, int rows)
{
    m_dataSet = dataSet;
    m_keyFields = keyFields;
    m_listField = listField;
    m_rows = rows;
    m_keys.clear();
    QStringList texts;
    int selected = -1;
    if (dataSet && dataSet->Active() && !dataSet->IsEmpty()) {
        TDataSetPositionKeeper keep(dataSet);
        const bool located = !key.isEmpty() && !allNull(key) && dataSet->Locate(keyFields, key);
        if (!located)
            dataSet->First();
        const QList<Variant> start = keyOfCurrent();
        for (int i = 0; i < rows && !dataSet->Eof(); ++i) {
            m_keys << keyOfCurrent();
            texts << dataSet->FieldByName(listField)->DisplayText();
            dataSet->Next();
        }
        // Near the end the window reaches back so that it stays full.
        if (m_keys.size() < rows && dataSet->Locate(keyFields, start)) {
            dataSet->Prior();
            while (m_keys.size() < rows && !dataSet->Bof()) {
                m_keys.prepend(keyOfCurrent());
                texts.prepend(dataSet->FieldByName(listField)->DisplayText());
                dataSet->Prior();
            }
        }
        if (located)
            for (int i = 0; i < m_keys.size(); ++i)
                if (m_keys.at(i) == start)
                    selected = i;
    }
    SetItems(texts);
    SetItemIndex(selected);
}

QList<Variant> TPopupDBLookupListBox::KeyValue() const
{
    const int i = ItemIndex();
    return i >= 0 && i < m_keys.size() ? m_keys.at(i) : QList<Variant>();
}

bool TPopupDBLookupListBox::scrollBy(int delta)
{
    if (!m_dataSet || m_keys.isEmpty())
        return false;
    TDataSetPositionKeeper keep(m_dataSet);
    const QList<Variant> edge = delta > 0 ? m_keys.last() : m_keys.first();
    if (!m_dataSet->Locate(m_keyFields, edge))
        return false;
    if (m_dataSet->MoveBy(delta) == 0)
        return false;
    QStringList texts = Items();
    const QString text = m_dataSet->FieldByName(m_listField)->DisplayText();
    if (delta > 0) {
        m_keys.append(keyOfCurrent());
        texts.append(text);
        if (m_keys.size() > m_rows) {
            m_keys.removeFirst();
            texts.removeFirst();
        }
    } else {
        m_keys.prepend(keyOfCurrent());
        texts.prepend(text);
        if (m_keys.size() > m_rows) {
            m_keys.removeLast();
            texts.removeLast();
        }
    }
    const int index = ItemIndex();
    SetItems(texts);
    SetItemIndex(qBound(0, index, int(texts.size()) - 1));
    return true;
}

void TPopupDBLookupListBox::KeyDown(Word &key, TShiftState shift)
{
    if (key == VK_DOWN && ItemIndex() == Count() - 1 && scrollBy(1)) {
        key = 0;
        return;
    }
    if (key == VK_UP && ItemIndex() == 0 && scrollBy(-1)) {
        key = 0;
        return;
    }
    TCustomuxPopupListBox::KeyDown(key, shift);
}

void TPopupDBLookupListBox::WMVScroll(int code, int pos)
{
    if (code == SB_LINEDOWN)
        scrollBy(1);
    else if (code == SB_LINEUP)
        scrollBy(-1);
    else
        TCustomuxPopupListBox::WMVScroll(code, pos);
}

void TPopupDBLookupListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomuxPopupListBox::MouseUp(button, shift, x, y);
    if (button == mbLeft && m_dropDown)
        m_dropDown->CloseUp(x >= 0 && x < ClientWidth() && y >= 0 && y < ClientHeight());
}

// ---- editor ---------------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceLookupEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceLookupEdit(host, parent);
}

const TuxInplaceEditClass &TuxInplaceLookupEdit::ClassType()
{
    static const TuxInplaceLookupEditClass cls;
    return cls;
}

TuxInplaceLookupEdit::TuxInplaceLookupEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceLookupEdit(ClassType(), host, parent)
{
}

TuxInplaceLookupEdit::TuxInplaceLookupEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceDropDownEdit(cls, host, parent)
{
    m_list = new TPopupDBLookupListBox(this);
    m_list->OnPopupClosed = [this] {
        if (DroppedDown())
            CloseUp(false);
    };
    SetPopup(m_list);
    SetEditWhileDropped(true);
    SetReadOnlyValue(ReadOnly());
}

TuxInplaceLookupEdit::~TuxInplaceLookupEdit()
{
    SetPopup(nullptr);
    delete m_list;
}

void TuxInplaceLookupEdit::SetLookupField(TField *field)
{
    m_field = field;
    m_lookupMode = !field || field->FieldKind() == fkLookup || !m_listSource;
    endSearch();
    showText(DisplayTextOfKey());
}

void TuxInplaceLookupEdit::SetListSource(TDataSource *source)
{
    m_listSource = source;
    m_lookupMode = source == nullptr;
    ListLinkChanged();
}

void TuxInplaceLookupEdit::SetKeyFieldName(const QString &name)
{
    m_keyFieldName = name;
    ListLinkChanged();
}

void TuxInplaceLookupEdit::SetListFieldName(const QString &name)
{
    m_listFieldName = name;
    ListLinkChanged();
}

TDataSet *TuxInplaceLookupEdit::searchDataSet() const
{
    if (m_lookupMode)
        return m_field ? m_field->LookupDataSet() : nullptr;
    return m_listSource ? m_listSource->DataSet() : nullptr;
}

QString TuxInplaceLookupEdit::searchField() const
{
    if (!m_listFieldName.isEmpty())
        return m_listFieldName;
    return m_lookupMode ? (m_field ? m_field->LookupResultField() : QString()) : m_keyFieldName;
}

QString TuxInplaceLookupEdit::listKeyFields() const
{
    return m_lookupMode ? (m_field ? m_field->LookupKeyFields() : QString()) : m_keyFieldName;
}

TField *TuxInplaceLookupEdit::keyField() const
{
    if (!m_field)
        return nullptr;
    if (!m_lookupMode)
        return m_field;
    const QStringList names = splitNames(m_field->KeyFields());
    return names.isEmpty() ? nullptr : m_field->DataSet()->FindField(names.first());
}

bool TuxInplaceLookupEdit::CanLookup()
{
    return !ReadOnly() && ((m_field && m_field->FieldKind() == fkLookup) || !m_lookupMode);
}

bool TuxInplaceLookupEdit::keepsKey() const
{
    return !m_lookupMode || m_standalone;
}

void TuxInplaceLookupEdit::SetStandalone(bool value)
{
    if (m_standalone == value)
        return;
    m_standalone = value;
    m_keyValue = Variant::Null();
    endSearch();
    showText(DisplayTextOfKey());
}

void TuxInplaceLookupEdit::SetLookupValue(const Variant &value)
{
    if (!keepsKey())
        return;
    m_keyValue = value.isEmptyOrNull() ? Variant::Null() : value;
    endSearch();
    showText(DisplayTextOfKey());
}

Variant TuxInplaceLookupEdit::KeyValue() const
{
    if (keepsKey())
        return m_keyValue;
    if (!m_field || !m_field->DataSet()->Active())
        return Variant::Null();
    QList<Variant> parts;
    for (const QString &name : splitNames(m_field->KeyFields())) {
        const TField *f = m_field->DataSet()->FindField(name);
        parts << (f ? f->Value() : Variant::Null());
    }
    return parts.isEmpty() ? Variant::Null() : EncodeLookupKey(parts);
}

QString TuxInplaceLookupEdit::DisplayTextOfKey()
{
    if (!keepsKey())
        return m_field && m_field->DataSet()->Active() ? m_field->DisplayText() : QString();
    TDataSet *ds = searchDataSet();
    const QString keys = listKeyFields();
    if (!ds || !ds->Active() || m_keyValue.isEmptyOrNull() || keys.isEmpty() || searchField().isEmpty())
        return QString();
    try {
        const Variant v = ds->Lookup(keys, LookupKeyParts(m_keyValue, ds, keys), searchField());
        return v.isEmptyOrNull() ? QString() : v.toString();
    } catch (const EDatabaseError &) {
        return QString();
    }
}

void TuxInplaceLookupEdit::showText(const QString &text)
{
    const bool was = m_settingValue;
    m_settingValue = true;
    SetText(text);
    m_settingValue = was;
}

void TuxInplaceLookupEdit::selectAfter(int length)
{
    if (!HasTextWindow())
        return;
    const int len = int(GetText().size());
    if (auto *line = qobject_cast<QLineEdit *>(TextWindow()->Widget()))
        line->setSelection(len, length - len);
}

void TuxInplaceLookupEdit::endSearch()
{
    m_searching = false;
    m_searchText.clear();
}

bool TuxInplaceLookupEdit::SetKeyValue(const Variant &value)
{
    if (!m_field && m_lookupMode)
        return false;
    if (!keepsKey()) {
        TField *f = keyField();
        if (!f || !f->CanModify() || !CanModify())
            return false;
        TDataSet *ds = f->DataSet();
        const QStringList names = splitNames(m_field->KeyFields());
        QList<TField *> fields;
        for (const QString &name : names) {
            TField *k = ds->FindField(name);
            if (!k || !k->CanModify())
                return false;
            fields << k;
        }
        const QList<Variant> parts = LookupKeyParts(value, ds, m_field->KeyFields());
        if (ds->State() == dsBrowse)
            ds->Edit();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (parts.value(i).isEmptyOrNull())
                fields.at(i)->Clear();
            else
                fields.at(i)->setValue(parts.at(i));
        }
    } else {
        if (!CanModify())
            return false;
        m_keyValue = value.isEmptyOrNull() ? Variant::Null() : value;
    }
    showText(DisplayTextOfKey());
    SetModified(true);
    Changed();
    return true;
}

void TuxInplaceLookupEdit::ClearKeyValue()
{
    if (!m_field && m_lookupMode)
        return;
    SetKeyValue(Variant::Null());
    showText(DisplayTextOfKey());
    endSearch();
    SelectAll();
}

void TuxInplaceLookupEdit::ListLinkChanged()
{
    if (m_lookupMode)
        return;
    showText(DisplayTextOfKey());
    endSearch();
}

void TuxInplaceLookupEdit::SetEditValue(const Variant &value)
{
    if (m_listValueGuard)
        return;
    if (keepsKey())
        m_keyValue = value.isEmptyOrNull() ? Variant::Null() : value;
    const bool was = m_settingValue;
    m_settingValue = true;
    SetText(!keepsKey() ? (value.isEmptyOrNull() ? QString() : value.toString()) : DisplayTextOfKey());
    m_settingValue = was;
    endSearch();
}

void TuxInplaceLookupEdit::SetActive(bool value)
{
    TuxInplaceDropDownEdit::SetActive(value);
    endSearch();
}

void TuxInplaceLookupEdit::SetReadOnlyValue(bool value)
{
    TuxInplaceDropDownEdit::SetReadOnlyValue(value);
    // Typing is the search's: the text window never takes characters itself.
    if (HasTextWindow())
        TextWindow()->SetReadOnly(true);
}

void TuxInplaceLookupEdit::search(QChar typed)
{
    TDataSet *ds = searchDataSet();
    const QString field = searchField();
    if (!ds || field.isEmpty() || !ds->Active())
        return;
    if (!m_searching) {
        m_searching = true;
        m_searchText.clear();
    }
    if (!typed.isNull())
        m_searchText += typed;
    for (;;) {
        bool found = false;
        try {
            found = !m_searchText.isEmpty()
                && ds->Locate(field, Variant(m_searchText), loCaseInsensitive | loPartialKey);
        } catch (const EDatabaseError &) {
            found = false;
        }
        if (found) {
            QList<Variant> key;
            for (const QString &name : splitNames(listKeyFields()))
                key << ds->FieldByName(name)->Value();
            m_listValueGuard = true;
            struct Reset { bool &f; ~Reset() { f = false; } } reset{m_listValueGuard};
            SetKeyValue(EncodeLookupKey(key));
            showText(ds->FieldByName(field)->DisplayText());
            selectAfter(int(m_searchText.size()));
            return;
        }
        if (m_searchText.size() > 1) {
            // The character that made the search fail is dropped.
            m_searchText.chop(1);
            continue;
        }
        endSearch();
        showText(DisplayTextOfKey());
        return;
    }
}

void TuxInplaceLookupEdit::KeyPress(QChar &key)
{
    if (!ReadOnly() && (m_field || !m_lookupMode)) {
        const ushort c = key.unicode();
        if (c == 8) {
            const int len = int(GetText().size());
            if (GetSelLength() == len && len > 0 && m_canDeleteText) {
                ClearKeyValue();
            } else if (GetSelStart() > 0 || m_searching) {
                if (!m_searching) {
                    m_searching = true;
                    m_searchText = GetText().left(GetSelStart());
                } else {
                    m_searchText.chop(1);
                }
                if (!m_searchText.isEmpty() || !m_canDeleteText) {
                    selectAfter(int(m_searchText.size()));
                    if (!m_searchText.isEmpty())
                        search(QChar());
                } else {
                    ClearKeyValue();
                }
            }
        } else if (c >= 32) {
            if (searchDataSet() && !searchField().isEmpty()) {
                search(key);
                if (ImmediateDropDown() && !DroppedDown())
                    DropDown();
                if (DroppedDown())
                    SyncPopupItem(GetText());
            }
        }
    }
    key = QChar();
    TuxInplaceDropDownEdit::KeyPress(key);
}

void TuxInplaceLookupEdit::KeyDown(Word &key, TShiftState shift)
{
    if (key == VK_ESCAPE)
        endSearch();
    if (key == VK_DELETE && m_canDeleteText && GetSelLength() == GetText().size()) {
        ClearKeyValue();
        key = 0;
        return;
    }
    if (m_clearKey != 0 && ShortCut(key, shift) == m_clearKey) {
        ClearKeyValue();
        key = 0;
        DropPendingKeyPress();
        return;
    }
    if (StepItemByKey(key, shift))
        return;
    TuxInplaceDropDownEdit::KeyDown(key, shift);
}

void TuxInplaceLookupEdit::StepItem(int delta, bool firstAtEnd)
{
    if (!CanLookup())
        return;
    endSearch();
    TDataSet *ds = searchDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const Variant current = KeyValue();
    const QString keys = listKeyFields();
    bool found = false;
    try {
        found = !current.isEmptyOrNull() && ds->Locate(keys, LookupKeyParts(current, ds, keys));
    } catch (const EDatabaseError &) {
        found = false;
    }
    if (found) {
        ds->MoveBy(delta);
        if (ds->Eof() && firstAtEnd)
            ds->First();
    } else {
        ds->First();
    }
    QList<Variant> parts;
    for (const QString &name : splitNames(keys))
        parts << ds->FieldByName(name)->Value();
    const Variant next = EncodeLookupKey(parts);
    if (!(next == current))
        SetKeyValue(next);
    SelectAll();
}

void TuxInplaceLookupEdit::DropDown()
{
    if (!CanLookup())
        return;
    if (!FocusForDropDown())
        return;
    TDataSet *ds = searchDataSet();
    if (!ds)
        return;
    m_list->SetColor(Color());
    m_list->Font().Assign(Font());
    m_list->SetPopupBorder(GetPopupBorder());
    m_list->SetShadow(Style().Shadow());
    int rows = DropDownRows();
    if (ds->Active()) {
        const int count = ds->RecordCount();
        if (count > 0 && count < rows)
            rows = count;
    }
    const Variant key = KeyValue();
    m_list->Fill(ds, listKeyFields(), searchField(), key.isEmptyOrNull() ? QList<Variant>() : LookupKeyParts(key, ds, listKeyFields()), rows);
    const int width = DropDownWidth() != 0 ? DropDownWidth() : Width();
    const TRect in = m_list->NonClientInsets();
    m_list->SetClientSize(width - in.left - in.right, rows * m_list->ItemHeight());
    PositionPopup(m_list, false);
    m_list->ShowPopup(TPoint(m_list->x(), m_list->y()));
    SetDroppedDown(true);
}

void TuxInplaceLookupEdit::CloseUp(bool accept)
{
    if (!DroppedDown())
        return;
    endSearch();
    PutListAway(m_list);
    const QList<Variant> key = m_list->KeyValue();
    Variant value = key.isEmpty() ? Variant::Null() : EncodeLookupKey(key);
    m_list->Clear();
    if (OnCloseUp)
        OnCloseUp(this, value, accept);
    if (accept && !key.isEmpty()) {
        SetKeyValue(value);
        const QString text = DisplayTextOfKey();
        if (text != GetText())
            showText(text);
        SelectAll();
    }
}

void TuxInplaceLookupEdit::SyncPopupItem(const QString &)
{
    if (!DroppedDown())
        return;
    const Variant key = KeyValue();
    m_list->Fill(searchDataSet(), listKeyFields(), searchField(),
                 key.isEmptyOrNull() ? QList<Variant>() : LookupKeyParts(key, searchDataSet(), listKeyFields()),
                 m_list->Rows());
}
