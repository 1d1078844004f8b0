#include "dbgrid/dbcolumn.h"
#include "dbgrid/gridparts.h"
#include "dbgrid/dbtreelist.h"

#include "platform/db/dataset.h"
#include "platform/runtime/scopeguard.h"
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

TNodeVariantData TuxDBTreeListControlNode::GetVariantData(int index) const
{
    TNodeVariantData data;
    for (const TCellValue &v : m_values) {
        if (v.Tag != index)
            continue;
        data.AssignedValues |= v.Flags;
        (v.Flags == nvdValue ? data.Value : data.LookupValue) = v.toVariant();
    }
    return data;
}

const TCellValue *TuxDBTreeListControlNode::StoredValue(int index) const
{
    for (const TCellValue &v : m_values)
        if (v.Tag == index && v.Flags == nvdValue)
            return &v;
    return nullptr;
}

void TuxDBTreeListControlNode::SetVariantData(int index, const TNodeVariantData &data)
{
    if (index < 0 || index > UINT16_MAX)
        return;
    m_values.eraseIf([index](const TCellValue &v) { return v.Tag == index; });
    TCellValue *at = std::find_if(m_values.begin(), m_values.end(), [index](const TCellValue &v) { return v.Tag > index; });
    for (const uint8_t kind : {nvdLookupValue, nvdValue}) {
        if (!(data.AssignedValues & kind))
            continue;
        TCellValue v(kind == nvdValue ? data.Value : data.LookupValue);
        v.Tag = uint16_t(index);
        v.Flags = kind;
        at = m_values.insert(at, std::move(v));
    }
    if (m_values.empty())
        m_values.clear();
}

void TuxDBTreeListControlNode::DeleteVariantData(int index)
{
    if (index < 0)
        return;
    m_values.eraseIf([index](const TCellValue &v) { return v.Tag == index; });
    for (TCellValue &v : m_values)
        if (v.Tag > index)
            --v.Tag;
}

void FreeNodeUpward(TuxTreeListNode *node)
{
    while (node && node->Parent() && node->Parent()->GetCount() == 1)
        node = node->Parent();
    delete node;
}

// ---- column -----------------------------------------------------------------------------------------

TuxDBTreeListColumn::TuxDBTreeListColumn() = default;

TuxDBTreeListColumn::~TuxDBTreeListColumn()
{
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    if (control && !control->IsDestroying()) {
        if (m_groupIndex >= 0)
            control->SetColumnGroupIndex(this, -1);
        control->RenameSummaryColumn(Name(), QString());
        control->ColumnRemoving(this);
    }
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
    const QString text = ValueToText(Variant(GetDisplayText(node)));
    node->SetString(index, text);
    TNodeVariantData data;
    if (m_field) {
        const TFieldType t = m_field->DataType();
        const bool isString = t == ftString || t == ftFixedChar || t == ftWideString;
        // A plain text field that shows a text is neither Null nor empty: its
        // text is all a node keeps of it, and the value need not be read again.
        const bool plainText = isString && !m_field->OnGetText && m_field->EditMask.isEmpty() && !KeepsAllValues();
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
    int width = 0;
    const QString caption = Caption();
    if (!caption.isEmpty())
        width = QFontMetrics(control->HeaderFont().toQFont()).horizontalAdvance(caption) + 6;
    if (m_field) {
        const QFont font = (AssignedValues() & cavFont) ? Font() : control->Font().toQFont();
        const int digit = QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
        width = std::max(width, digit * m_field->DisplayWidth() + 4);
    }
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
