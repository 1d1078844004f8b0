#include "dbgrid/dbcolumn.h"
#include "dbgrid/gridparts.h"
#include "dbgrid/dbtreelist.h"

#include "platform/db/dataset.h"
#include "platform/runtime/scopeguard.h"
#include "platform/widgets/fontfamilies.h"
#include "platform/widgets/shapedtexts.h"
#include "treelist/editors/editmask.h"
#include "treelist/tree/tlcolumnedit.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

bool keepsRawValue(TFieldType t)
{
    return (t >= ftSmallint && t <= ftDateTime) || t == ftAutoInc;
}

using gridparts::setFieldText;

QString trimRight(QString s)
{
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

} // namespace

// ---- record node ----------------------------------------------------------------------------------

namespace {

// The record being read into a node: its values and texts until the block
// is written (one node at a time, on the GUI thread as every node).
struct TRowFill
{
    const TuxDBTreeListControlNode *node = nullptr;
    std::vector<TRowValue> values;
    QStringList texts;
    // Texts that came as Latin-1 bytes (a text there stands for the one of
    // its index in texts).
    TLatin1Texts latin1;
    QString preview;
    // The control's key field, when the control named it at BeginFill.
    const TField *keyField = nullptr;
    bool keyKnown = false;
};

// Made before any code runs, so that its many readers per record test no
// guard of a function's static.
constinit TRowFill theRowFill;

inline TRowFill &rowFill() { return theRowFill; }

// The fill's texts with those that came as bytes among them.
QStringList &settledTexts()
{
    TRowFill &fill = rowFill();
    for (qsizetype i = 0; i < qsizetype(fill.latin1.spans.size()); ++i)
        if (fill.latin1.has(i)) {
            if (fill.texts.size() <= i)
                fill.texts.resize(i + 1);
            fill.texts[i] = QString(fill.latin1.at(i));
        }
    fill.latin1.clear();
    return fill.texts;
}

bool valueBefore(const TRowValue &v, int column, uint8_t kind)
{
    return v.Column < column || (v.Column == column && v.Kind < kind);
}

// Values are kept in the order of their column and kind.

// Puts v in its place (a value before a lookup value of the same column).
void placeValue(std::vector<TRowValue> &values, TRowValue v)
{
    // A record is read column after column: a value mostly goes last.
    if (values.empty() || valueBefore(values.back(), v.Column, v.Kind)) {
        values.push_back(std::move(v));
        return;
    }
    auto at = values.begin();
    while (at != values.end() && valueBefore(*at, v.Column, v.Kind))
        ++at;
    if (at != values.end() && at->Column == v.Column && at->Kind == v.Kind)
        *at = std::move(v);
    else
        values.insert(at, std::move(v));
}

void removeValues(std::vector<TRowValue> &values, int column)
{
    if (values.empty() || values.back().Column < column)
        return;
    const auto first = std::lower_bound(values.begin(), values.end(), column,
                                        [](const TRowValue &v, int c) { return v.Column < c; });
    auto last = first;
    while (last != values.end() && last->Column == column)
        ++last;
    values.erase(first, last);
}

} // namespace

TuxDBTreeListControlNode::~TuxDBTreeListControlNode()
{
    Unlink();
    if (rowFill().node == this)
        rowFill().node = nullptr;
}

bool TuxDBTreeListControlNode::Filling() const { return rowFill().node == this; }

void TuxDBTreeListControlNode::BeginFill()
{
    TRowFill &fill = rowFill();
    if (fill.node && fill.node != this)
        const_cast<TuxDBTreeListControlNode *>(fill.node)->EndFill();
    fill.node = this;
    fill.keyField = nullptr;
    fill.keyKnown = false;
    fill.latin1.clear();
    if (m_row.isEmpty()) {
        fill.values.clear();
        fill.texts.clear();
        fill.preview.clear();
    } else {
        fill.values = m_row.values();
        fill.texts = m_row.texts();
        fill.preview = m_row.preview();
    }
}

void TuxDBTreeListControlNode::BeginFill(const TField *keyField)
{
    BeginFill();
    rowFill().keyField = keyField;
    rowFill().keyKnown = true;
}

bool TuxDBTreeListControlNode::FillKeyField(const TField *&keyField) const
{
    const TRowFill &fill = rowFill();
    if (fill.node != this || !fill.keyKnown)
        return false;
    keyField = fill.keyField;
    return true;
}

void TuxDBTreeListControlNode::EndFill()
{
    TRowFill &fill = rowFill();
    if (fill.node != this)
        return;
    fill.node = nullptr;
    m_row.assign(fill.values, fill.texts, fill.preview, fill.latin1);
    fill.values.clear();
    fill.texts.clear();
    fill.latin1.clear();
    fill.preview.clear();
}

QString TuxDBTreeListControlNode::PreviewText() const
{
    return Filling() ? rowFill().preview : m_row.preview();
}

void TuxDBTreeListControlNode::SetPreviewText(const QString &text)
{
    if (Filling()) {
        rowFill().preview = text;
        return;
    }
    if (text == m_row.preview())
        return;
    m_row.assign(m_row.values(), m_row.texts(), text);
}

QString TuxDBTreeListControlNode::TextAt(int index) const
{
    if (!Filling())
        return m_row.text(index);
    const TRowFill &fill = rowFill();
    return fill.latin1.has(index) ? QString(fill.latin1.at(index)) : fill.texts.value(index);
}

QStringList TuxDBTreeListControlNode::TextList() const
{
    if (!Filling())
        return m_row.texts();
    QStringList texts = settledTexts();
    while (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    return texts;
}

int TuxDBTreeListControlNode::TextCount() const
{
    return Filling() ? int(TextList().size()) : m_row.textCount();
}

void TuxDBTreeListControlNode::SetTextAt(int index, const QString &text)
{
    if (index < 0)
        return;
    if (Filling()) {
        rowFill().latin1.drop(index);
        QStringList &texts = rowFill().texts;
        if (texts.size() <= index)
            texts.resize(index + 1);
        texts[index] = text;
        return;
    }
    QStringList texts = m_row.texts();
    if (texts.value(index) == text)
        return;
    if (texts.size() <= index)
        texts.resize(index + 1);
    texts[index] = text;
    m_row.assign(m_row.values(), texts, m_row.preview());
}

void TuxDBTreeListControlNode::AssignTexts(const QStringList &texts)
{
    if (Filling()) {
        rowFill().latin1.clear();
        rowFill().texts = texts;
    } else
        m_row.assign(m_row.values(), texts, m_row.preview());
}

TNodeVariantData TuxDBTreeListControlNode::GetVariantData(int index) const
{
    TNodeVariantData data;
    const auto take = [&](const TRowValue &v) {
        data.AssignedValues |= v.Kind;
        (v.Kind == nvdValue ? data.Value : data.LookupValue) = v.IsKey ? KeyValue.toVariant() : v.Value;
    };
    if (Filling()) {
        for (const TRowValue &v : rowFill().values)
            if (v.Column == index)
                take(v);
        return data;
    }
    TRowValue v;
    for (const uint8_t kind : {nvdValue, nvdLookupValue})
        if (m_row.findValue(index, kind, v))
            take(v);
    return data;
}

bool TuxDBTreeListControlNode::FindStoredValue(int index, TRowValue &v) const
{
    if (!Filling())
        return m_row.findValue(index, nvdValue, v);
    const auto &values = rowFill().values;
    auto it = std::find_if(values.begin(), values.end(),
                           [index](const TRowValue &r) { return r.Column == index && r.Kind == nvdValue; });
    if (it == values.end())
        return false;
    v = *it;
    return true;
}

bool TuxDBTreeListControlNode::StoredValue(int index, Variant &value) const
{
    TRowValue v;
    if (!FindStoredValue(index, v))
        return false;
    value = v.IsKey ? KeyValue.toVariant() : v.Value;
    return true;
}

bool TuxDBTreeListControlNode::TextFromValue(int index, Variant &value) const
{
    TRowValue v;
    if (!FindStoredValue(index, v))
        return false;
    if (!v.TextFromValue)
        return false;
    value = v.IsKey ? KeyValue.toVariant() : v.Value;
    return true;
}

void TuxDBTreeListControlNode::SetVariantData(int index, const TNodeVariantData &data)
{
    if (index < 0 || index > UINT16_MAX)
        return;
    const bool filling = Filling();
    std::vector<TRowValue> values = filling ? std::move(rowFill().values) : m_row.values();
    // A value that stays as it was keeps its text made of it (a lookup
    // value added beside it changes nothing there).
    bool textFromValue = false, key = false;
    for (const TRowValue &v : values)
        if (v.Column == index && v.Kind == nvdValue && v.TextFromValue && (data.AssignedValues & nvdValue)) {
            const Variant old = v.IsKey ? KeyValue.toVariant() : v.Value;
            if (old.type() == data.Value.type() && Variant::compare(old, data.Value) == 0) {
                textFromValue = true;
                key = v.IsKey;
            }
        }
    removeValues(values, index);
    for (const uint8_t kind : {nvdValue, nvdLookupValue}) {
        if (!(data.AssignedValues & kind))
            continue;
        TRowValue v;
        v.Column = index;
        v.Kind = kind;
        const Variant &value = kind == nvdValue ? data.Value : data.LookupValue;
        if (kind == nvdValue) {
            v.TextFromValue = textFromValue;
            v.IsKey = key;
        }
        if (!v.IsKey)
            v.Value = value.isEmpty() ? Variant() : value;
        placeValue(values, std::move(v));
    }
    if (filling)
        rowFill().values = std::move(values);
    else
        m_row.assign(values, m_row.texts(), m_row.preview());
}

void TuxDBTreeListControlNode::KeepText(int index)
{
    const bool filling = Filling();
    std::vector<TRowValue> values = filling ? std::move(rowFill().values) : m_row.values();
    bool changed = false;
    for (TRowValue &v : values)
        if (v.Column == index && v.Kind == nvdValue && v.TextFromValue) {
            if (v.IsKey)
                v.Value = KeyValue.toVariant();
            v.TextFromValue = false;
            v.IsKey = false;
            changed = true;
        }
    if (filling)
        rowFill().values = std::move(values);
    else if (changed)
        m_row.assign(values, m_row.texts(), m_row.preview());
}

void TuxDBTreeListControlNode::FillText(int index, const QString &text)
{
    if (!Filling() || index < 0) {
        KeepText(index);
        SetTextAt(index, text);
        SetVariantData(index, TNodeVariantData());
        return;
    }
    TRowFill &fill = rowFill();
    removeValues(fill.values, index);
    fill.latin1.drop(index);
    if (fill.texts.size() <= index)
        fill.texts.resize(index + 1);
    fill.texts[index] = text;
}

void TuxDBTreeListControlNode::FillLatin1(int index, QLatin1StringView text)
{
    if (!Filling() || index < 0) {
        FillText(index, QString(text));
        return;
    }
    TRowFill &fill = rowFill();
    removeValues(fill.values, index);
    if (index < fill.texts.size())
        fill.texts[index].clear();
    fill.latin1.set(index, text);
}

void TuxDBTreeListControlNode::FillNull(int index)
{
    if (!Filling() || index < 0 || index > UINT16_MAX) {
        KeepText(index);
        SetTextAt(index, QString());
        TNodeVariantData data;
        data.AssignedValues = nvdValue;
        SetVariantData(index, data);
        return;
    }
    TRowFill &fill = rowFill();
    removeValues(fill.values, index);
    fill.latin1.drop(index);
    if (index < fill.texts.size())
        fill.texts[index].clear();
    TRowValue v;
    v.Column = index;
    v.Kind = nvdValue;
    placeValue(fill.values, std::move(v));
}

void TuxDBTreeListControlNode::SetValueWithText(int index, const Variant &value, bool key)
{
    if (index < 0 || index > UINT16_MAX)
        return;
    const bool filling = Filling();
    std::vector<TRowValue> values = filling ? std::move(rowFill().values) : m_row.values();
    removeValues(values, index);
    TRowValue v;
    v.Column = index;
    v.Kind = nvdValue;
    v.TextFromValue = true;
    v.IsKey = key;
    if (!key)
        v.Value = value;
    placeValue(values, std::move(v));
    if (filling) {
        rowFill().values = std::move(values);
        rowFill().latin1.drop(index);
        if (index < rowFill().texts.size())
            rowFill().texts[index].clear();
    } else {
        QStringList texts = m_row.texts();
        if (index < texts.size())
            texts[index].clear();
        m_row.assign(values, texts, m_row.preview());
    }
}

void TuxDBTreeListControlNode::DeleteVariantData(int index)
{
    if (index < 0)
        return;
    const bool filling = Filling();
    std::vector<TRowValue> values = filling ? std::move(rowFill().values) : m_row.values();
    removeValues(values, index);
    for (TRowValue &v : values)
        if (v.Column > index)
            --v.Column;
    if (filling)
        rowFill().values = std::move(values);
    else
        m_row.assign(values, m_row.texts(), m_row.preview());
}

size_t TuxDBTreeListControlNode::ValueCount() const
{
    return Filling() ? rowFill().values.size() : m_row.values().size();
}

void TuxDBTreeListControlNode::MoveColumnData(int oldIndex, int newIndex)
{
    if (oldIndex == newIndex || oldIndex < 0 || newIndex < 0)
        return;
    if (Filling())
        EndFill();
    if (m_row.isEmpty())
        return;
    const auto moved = [&](int i) {
        if (i == oldIndex)
            return newIndex;
        if (oldIndex < newIndex && i > oldIndex && i <= newIndex)
            return i - 1;
        if (oldIndex > newIndex && i >= newIndex && i < oldIndex)
            return i + 1;
        return i;
    };
    std::vector<TRowValue> values = m_row.values();
    for (TRowValue &v : values)
        v.Column = moved(v.Column);
    std::stable_sort(values.begin(), values.end(), [](const TRowValue &a, const TRowValue &b) {
        return a.Column < b.Column || (a.Column == b.Column && a.Kind < b.Kind);
    });
    const QStringList old = m_row.texts();
    QStringList texts;
    for (int i = 0; i < old.size(); ++i)
        if (!old[i].isEmpty()) {
            const int to = moved(i);
            if (texts.size() <= to)
                texts.resize(to + 1);
            texts[to] = old[i];
        }
    m_row.assign(values, texts, m_row.preview());
}

void FreeNodeUpward(TuxTreeListNode *node)
{
    while (node && node->Parent() && node->Parent()->GetCount() == 1)
        node = node->Parent();
    delete node;
}

// ---- column -----------------------------------------------------------------------------------------

TuxDBTreeListColumn::TuxDBTreeListColumn() { SetDataColumn(true); }

TuxDBTreeListColumn::~TuxDBTreeListColumn()
{
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    if (control && !control->IsDestroying()) {
        if (m_groupIndex >= 0)
            control->SetColumnGroupIndex(this, -1);
        control->RenameSummaryColumn(Name(), QString());
        control->ColumnRemoving(this);
    }
    // What is left of the column from here on is a plain one.
    SetDataColumn(false);
}

TCustomuxDBTreeListControl *TuxDBTreeListColumn::GetOwnerControl() const
{
    return dynamic_cast<TCustomuxDBTreeListControl *>(TreeList());
}

void TuxDBTreeListColumn::SetDisableGrouping(bool value)
{
    if (value == m_disableGrouping)
        return;
    m_disableGrouping = value;
    if (m_groupIndex >= 0 && value)
        SetGroupIndex(-1);
    else
        Changed(false);
}

void TuxDBTreeListColumn::SetGroupIndex(int value)
{
    if (value < -1)
        return;
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    if (!control || control->IsLoading()) {
        m_groupIndex = value;
        return;
    }
    control->SetColumnGroupIndex(this, value);
}

void TuxDBTreeListColumn::SetSummaryType(TuxSummaryType value)
{
    if (value == m_summaryType)
        return;
    m_summaryType = value;
    if (value == cstNone)
        m_sortBySummary = false;
    Changed(false);
}

void TuxDBTreeListColumn::SetSummaryFooterType(TuxSummaryType value)
{
    if (value == m_summaryFooterType)
        return;
    m_summaryFooterType = value;
    Changed(false);
}

void TuxDBTreeListColumn::SetFieldName(const QString &name)
{
    const QString old = m_fieldName;
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    TDataSet *ds = control ? control->LinkedDataSet() : nullptr;
    const bool usable = ds && !control->IsLoading();
    if (m_groupIndex >= 0 && usable && control->IsLinkActive() && !ds->FindField(name))
        control->SetColumnGroupIndex(this, -1);
    TField *field = nullptr;
    if (usable && !name.isEmpty() && ds->Active())
        field = ds->FindField(name);
    m_fieldName = name;
    m_field = field;
    if (control && control->UpdateLock() == 0)
        Changed(false);
    if (control && !control->IsLoading() && name != old)
        control->ColumnFieldChanged(this);
}

void TuxDBTreeListColumn::NotifyFieldChanged(bool allColumns)
{
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    if (control && !control->IsLoading() && control->IsLinkActive())
        control->ColumnFieldChanged(allColumns ? nullptr : this);
}

QString TuxDBTreeListColumn::ValueToText(const Variant &value) const
{
    return value.isEmptyOrNull() ? QString() : value.toString();
}

void TuxDBTreeListColumn::ReadRecordValue(TuxDBTreeListControlNode *node)
{
    const int index = GetIndex();
    // A value the node keeps anyway (a number, a date, every value of a
    // column that keeps them all) whose text is its field's text of it: the
    // node keeps the value only, and of the key's field not even that (the
    // node's key is the value). Not for a column lent to another one's cells.
    if (m_field && ForcedIndex < 0 && !m_field->OnGetText && (keepsRawValue(m_field->DataType()) || KeepsAllValues())
        && TextIsFieldText()) {
        // The control reading the record names its key field; else it is asked.
        const TField *keyField = nullptr;
        if (!node->FillKeyField(keyField)) {
            const TCustomuxDBTreeListControl *control = GetOwnerControl();
            keyField = control ? control->KeyFieldRef() : nullptr;
        }
        const bool key = keyField == m_field;
        const Variant value = key ? Variant() : m_field->Value();
        node->SetValueWithText(index, value.isEmpty() ? Variant::Null() : value, key);
        return;
    }
    const TFieldType t = m_field ? m_field->DataType() : ftUnknown;
    const bool isString = t == ftString || t == ftFixedChar || t == ftWideString;
    // A plain text field that shows a text is neither Null nor empty: its
    // text is all a node keeps of it, and the value need not be read again.
    const bool plainText = m_field && isString && !m_field->OnGetText && m_field->EditMask.isEmpty() && !KeepsAllValues();
    // Where the cell shows the field's text as it is and the rows read keep
    // it one byte a character, those bytes are the cell's text.
    // An empty text keeps no text and no value; Null keeps no text and the
    // value Null (as the general way below gives them).
    if (plainText && ForcedIndex < 0 && TextIsFieldText() && node->Filling()) {
        QLatin1StringView bytes;
        if (m_field->Latin1Value(bytes)) {
            if (bytes.isEmpty())
                node->FillText(index, QString());
            else
                node->FillLatin1(index, bytes);
            return;
        }
        if (m_field->IsNull()) {
            node->FillNull(index);
            return;
        }
    }
    const QString text = ValueToText(Variant(GetDisplayText(node)));
    if (plainText && !text.isEmpty() && node->Filling()) {
        node->FillText(index, text);
        return;
    }
    node->SetString(index, text);
    TNodeVariantData data;
    if (m_field) {
        if (plainText && !text.isEmpty()) {
            node->SetVariantData(index, data);
            return;
        }
        const Variant value = m_field->Value();
        if (keepsRawValue(t) || value.isEmptyOrNull() || (isString && (m_field->OnGetText || !m_field->EditMask.isEmpty()))
            || KeepsAllValues()) {
            data.AssignedValues |= nvdValue;
            data.Value = value.isEmpty() ? Variant::Null() : value;
        }
    }
    node->SetVariantData(index, data);
}

bool TuxDBTreeListColumn::IsEditValueEqual(const Variant &value) const
{
    if (!m_field || value.isEmpty())
        return false;
    if (value.type() == VarType::String && !CompareAsValue())
        return Variant(m_field->Text()) == value;
    return Variant::compare(m_field->Value(), value) == 0;
}

bool TuxDBTreeListColumn::IsValidChar(QChar key) const
{
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    return control && control->IsLinkActive() && m_field && m_field->IsValidChar(key);
}

int TuxDBTreeListColumn::GetFilterVarType() const
{
    if (!m_field)
        return 13;
    switch (m_field->DataType()) {
    case ftSmallint: return 2;
    case ftInteger: case ftWord: case ftAutoInc: return 3;
    case ftBoolean: return 256;
    case ftFloat: return 5;
    case ftCurrency: case ftBCD: return 6;
    case ftDate: case ftTime: case ftDateTime: return 7;
    default: return 256;
    }
}

void TuxDBTreeListColumn::Assign(const TuxTreeListColumn &source)
{
    const auto *db = dynamic_cast<const TuxDBTreeListColumn *>(&source);
    if (!db) {
        TuxTreeListColumn::Assign(source);
        return;
    }
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    if (control)
        control->BeginUpdate();
    const auto endUpdate = onScopeExit([control] {
        if (control)
            control->EndUpdate();
    });
    TuxTreeListColumn::Assign(source);
    m_disableGrouping = db->m_disableGrouping;
    SetFieldName(db->m_fieldName);
    SummaryGroupName = db->SummaryGroupName;
}

void TuxDBTreeListColumn::SetName(const QString &name)
{
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    if (!control || control->IsLoading()) {
        TuxTreeListColumn::SetName(name);
        return;
    }
    const QString old = Name();
    // Whoever listens to the name hears of it once the summaries follow it.
    std::function<void(TuxTreeListColumn &)> notify = std::move(OnNameChanged);
    OnNameChanged = nullptr;
    {
        const auto restore = onScopeExit([&] { OnNameChanged = std::move(notify); });
        TuxTreeListColumn::SetName(name);
        if (Name() == old)
            return;
        if (!old.isEmpty())   // items without a column name stay unbound
            control->RenameSummaryColumn(old, Name());
    }
    if (OnNameChanged)
        OnNameChanged(*this);
}

void TuxDBTreeListColumn::RestoreDefaults()
{
    TuxTreeListColumn::RestoreDefaults();
    m_disableGrouping = false;
    SummaryGroupName.clear();
}

QString TuxDBTreeListColumn::GetDisplayText(TuxTreeListNode *) const
{
    return m_field ? m_field->DisplayText() : QString();
}

void TuxDBTreeListColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    if (!m_field) {
        TuxTreeListColumn::InitEditValue(node, editor, value);
        return;
    }
    editor->SetText(m_field->Text());
    value = Variant(editor->GetText());
}

void TuxDBTreeListColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &)
{
    if (m_field)
        setFieldText(m_field, editor->GetText());
}

void TuxDBTreeListColumn::SetIndex(int index)
{
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    if (control && control->GetDefaultFields() && control->IsLinkActive() && m_field) {
        TField *target = control->GetDataLink()->GetField(index);
        const int count = control->GetDataLink()->FieldCount();
        m_field->setIndex(target ? target->Index() : count - 1);
    }
    TuxTreeListColumn::SetIndex(index);
}

TAlignment TuxDBTreeListColumn::GetDefaultAlignment() const
{
    return m_field ? static_cast<TAlignment>(m_field->Alignment()) : taLeftJustify;
}

QString TuxDBTreeListColumn::GetDefaultCaption() const
{
    return m_field ? m_field->DisplayName() : m_fieldName;
}

int TuxDBTreeListColumn::GetDefaultMaxLength() const
{
    if (m_field && (m_field->DataType() == ftString || m_field->DataType() == ftWideString))
        return m_field->Size();
    return 0;
}

bool TuxDBTreeListColumn::GetDefaultReadOnly() const { return m_field && m_field->ReadOnly; }

int TuxDBTreeListColumn::GetDefaultWidth() const
{
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    if (!control)
        return 64;
    const QString caption = Caption();
    const TFontFace header = control->HeaderFont().Face();
    const TFontFace body = control->Font().Face();
    std::optional<QFont> ownFont;
    if (AssignedValues() & cavFont)
        ownFont = Font();
    const int digits = m_field ? m_field->DisplayWidth() : -1;
    TWidthMemo &memo = m_widthMemo;
    if (memo.width >= 0 && memo.caption == caption && memo.header == header && memo.digits == digits
        && memo.ownFont == ownFont && (ownFont || memo.body == body))
        return memo.width;
    int width = 0;
    if (!caption.isEmpty())
        width = ShapedTextWidth(control->HeaderFont().toDrawingFont(), caption, control->layoutDirection()) + 6;   // the header draws it from this
    if (m_field) {
        const int digit = QFontMetrics(FontForDrawing(ownFont ? *ownFont : control->Font().toQFont())).horizontalAdvance(QLatin1Char('0'));
        width = std::max(width, digit * digits + 4);
    }
    memo = TWidthMemo{caption, header, body, ownFont, digits, width, memo.measures + 1};
    return width;
}

// ---- mask column ------------------------------------------------------------------------------------

QString TuxDBTreeListMaskColumn::EditMask() const
{
    if (m_maskAssigned)
        return m_editMask;
    return Field() ? Field()->EditMask : QString();
}

void TuxDBTreeListMaskColumn::SetEditMask(const QString &mask)
{
    if (m_maskAssigned && mask == m_editMask)
        return;
    m_editMask = mask;
    m_maskAssigned = true;
}

void TuxDBTreeListMaskColumn::Assign(const TuxTreeListColumn &source)
{
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    if (control)
        control->BeginUpdate();
    const auto endUpdate = onScopeExit([control] {
        if (control)
            control->EndUpdate();
    });
    TuxDBTreeListColumn::Assign(source);
    if (const auto *mask = dynamic_cast<const TuxDBTreeListMaskColumn *>(&source)) {
        SetEditMask(mask->EditMask());
        IgnoreMaskBlank = mask->IgnoreMaskBlank;
    }
}

void TuxDBTreeListMaskColumn::RestoreDefaults()
{
    TuxDBTreeListColumn::RestoreDefaults();
    const QString previous = m_editMask;
    m_maskAssigned = false;
    const QString fieldMask = Field() ? Field()->EditMask : QString();
    if (fieldMask != previous) {
        m_editMask = fieldMask;
        m_maskAssigned = true;
    }
    IgnoreMaskBlank = false;
}

const TuxInplaceEditClass &TuxDBTreeListMaskColumn::GetEditorClass() const
{
    return TuxInplaceTreeListMaskEdit::ClassType();
}

void TuxDBTreeListMaskColumn::InitEditor(TuxInplaceEdit *editor)
{
    TuxDBTreeListColumn::InitEditor(editor);
    if (auto *mask = dynamic_cast<TuxInplaceMaskEdit *>(editor)) {
        mask->SetEditMaskValue(EditMask());
        mask->SetIgnoreMaskBlank(IgnoreMaskBlank);
    }
}

bool TuxDBTreeListMaskColumn::IsEditValueEqual(const Variant &value) const
{
    if (!Field() || value.isEmpty())
        return false;
    if (value.type() != VarType::String || CompareAsValue())
        return TuxDBTreeListColumn::IsEditValueEqual(value);
    const QString mask = EditMask();
    const QString text = Field()->Text();
    if (!mask.isEmpty() && value.toString() == MaskValueToText(mask, QString()) && text.isEmpty())
        return true;
    return text == trimRight(value.toString());
}
