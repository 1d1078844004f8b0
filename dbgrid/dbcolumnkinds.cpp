// The data-aware column kinds: values between the bound field and the editor.
#include "dbgrid/dbcolumnkinds.h"
#include "dbgrid/gridparts.h"
#include "dbgrid/gridexporthtml.h"
#include "treelist/editors/fieldhelpers.h"

#include "platform/runtime/numbers.h"

#include <QRegularExpression>
#include <cmath>

namespace {

using gridparts::setFieldText;

double datePart(double value) { return std::trunc(value); }
double timePart(double value) { return std::fabs(value - std::trunc(value)); }

} // namespace

// ---- check ---------------------------------------------------------------------------------------

void TuxDBTreeListCheckColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    auto *check = dynamic_cast<TuxInplaceCheckEdit *>(editor);
    if (!Field() || !check) {
        TuxCheckColumnKind::InitEditValue(node, editor, value);
        return;
    }
    check->SetState(GetCheckState(Field()->Text()));
    value = Variant(int(check->State()));
}

void TuxDBTreeListCheckColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *check = dynamic_cast<TuxInplaceCheckEdit *>(editor);
    if (!Field() || !check) {
        TuxCheckColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    setFieldText(Field(), GetStateText(check->State()));
}

bool TuxDBTreeListCheckColumn::IsEditValueEqual(const Variant &value) const
{
    if (Field() && value.type() == VarType::Integer)
        return GetCheckState(Field()->Text()) == value.toInt();
    return TuxCheckColumnKind::IsEditValueEqual(value);
}

// ---- image ---------------------------------------------------------------------------------------

bool TuxDBTreeListImageColumn::ConvertExportValue(Variant &value, bool) const
{
    value = Variant(GetDisplayValue(value.isEmptyOrNull() ? QString() : value.toString()));
    return true;
}

// ---- spin ----------------------------------------------------------------------------------------

namespace {

double fieldLimit(const TField *field, double limit)
{
    if (dynamic_cast<const TIntegerField *>(field))
        return double(qint64(limit));
    if (dynamic_cast<const TBCDField *>(field))
        return std::round(limit * 10000.0) / 10000.0;
    if (dynamic_cast<const TFloatField *>(field))
        return limit;
    return 0;
}

} // namespace

double TuxDBTreeListSpinColumn::GetFieldMinValue() const { return Field() ? fieldLimit(Field(), Field()->MinValue) : 0; }
double TuxDBTreeListSpinColumn::GetFieldMaxValue() const { return Field() ? fieldLimit(Field(), Field()->MaxValue) : 0; }

bool TuxDBTreeListSpinColumn::IsFloatField() const { return dynamic_cast<const TFloatField *>(Field()) != nullptr; }

double TuxDBTreeListSpinColumn::MinValue() const { return m_minAssigned ? m_minValue : GetFieldMinValue(); }
double TuxDBTreeListSpinColumn::MaxValue() const { return m_maxAssigned ? m_maxValue : GetFieldMaxValue(); }

void TuxDBTreeListSpinColumn::SetMinValue(double value)
{
    if (!m_minAssigned || m_minValue != value) {
        m_minValue = value;
        m_minAssigned = true;
    }
}

void TuxDBTreeListSpinColumn::SetMaxValue(double value)
{
    if (!m_maxAssigned || m_maxValue != value) {
        m_maxValue = value;
        m_maxAssigned = true;
    }
}

void TuxDBTreeListSpinColumn::Assign(const TuxTreeListColumn &source)
{
    const auto *src = dynamic_cast<const TuxDBTreeListSpinColumn *>(&source);
    if (!src) {
        TuxSpinColumnKind::Assign(source);
        return;
    }
    TuxColumnUpdate update(*this);
    TuxSpinColumnKind::Assign(source);
    assignSpin(*src);
}

void TuxDBTreeListSpinColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    auto *spin = dynamic_cast<TuxInplaceSpinEdit *>(editor);
    if (!Field() || !spin) {
        TuxSpinColumnKind::InitEditValue(node, editor, value);
        return;
    }
    spin->SetValue(Field()->AsFloat());
    value = Variant(spin->GetValue());
}

void TuxDBTreeListSpinColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *spin = dynamic_cast<TuxInplaceSpinEdit *>(editor);
    if (!Field() || !spin) {
        TuxSpinColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    Field()->setValue(Variant(spin->GetValue()));
}

bool TuxDBTreeListSpinColumn::IsEditValueEqual(const Variant &value) const
{
    if (!Field())
        return TuxSpinColumnKind::IsEditValueEqual(value);
    return Variant::compare(Variant(Field()->AsFloat()), value) == 0;
}

// ---- currency ------------------------------------------------------------------------------------

void TuxDBTreeListCurrencyColumn::SetNullable(bool value)
{
    if (m_nullable == value)
        return;
    m_nullable = value;
    Changed(false);
}

void TuxDBTreeListCurrencyColumn::SetNullString(const QString &value)
{
    if (m_nullString == value)
        return;
    m_nullString = value;
    Changed(false);
}

void TuxDBTreeListCurrencyColumn::Assign(const TuxTreeListColumn &source)
{
    TuxCurrencyColumnKind::Assign(source);
    if (const auto *src = dynamic_cast<const TuxDBTreeListCurrencyColumn *>(&source)) {
        SetNullable(src->m_nullable);
        SetNullString(src->m_nullString);
    }
}

void TuxDBTreeListCurrencyColumn::InitEditor(TuxInplaceEdit *editor)
{
    TuxCurrencyColumnKind::InitEditor(editor);
    if (auto *currency = dynamic_cast<TuxInplaceCurrencyEdit *>(editor)) {
        currency->SetNullable(m_nullable);
        currency->SetNullString(m_nullString);
    }
}

void TuxDBTreeListCurrencyColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    auto *currency = dynamic_cast<TuxInplaceCurrencyEdit *>(editor);
    if (!Field() || !currency) {
        TuxCurrencyColumnKind::InitEditValue(node, editor, value);
        return;
    }
    currency->SetValue(Field()->AsFloat());
    value = Variant(currency->GetValue());
}

void TuxDBTreeListCurrencyColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *currency = dynamic_cast<TuxInplaceCurrencyEdit *>(editor);
    if (!Field() || !currency) {
        TuxCurrencyColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    Variant edited;
    currency->GetEditValue(edited);
    Field()->setValue(edited);
}

void TuxDBTreeListCurrencyColumn::PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell)
{
    TuxCurrencyColumnKind::PrepareViewData(viewData, cell);
    TField *field = Field();
    // A field that formats itself keeps its own text.
    if (DisplayFormat().isEmpty() || !cell.Node || cell.Inactive || !TreeList()
        || (field && (field->OnGetText || dynamic_cast<TCurrencyField *>(field))))
        return;
    const Variant v = TreeList()->GetNodeValue(cell.Node, GetIndex());
    QString text;
    if (v.isEmptyOrNull() || v.type() == VarType::String) {
        text = v.isEmptyOrNull() ? QString() : v.toString();
        if (text.isEmpty() && m_nullable)
            text = m_nullString;
    } else {
        try {
            text = FormatFloat(DisplayFormat(), v.type() == VarType::Date ? v.toDate() : v.toDouble());
        } catch (const Exception &) {
            return;   // a value that is no number keeps the cell text
        }
    }
    viewData.Data = Variant(text);
    viewData.DataLength = int(text.size());
}

bool TuxDBTreeListCurrencyColumn::IsEditValueEqual(const Variant &value) const
{
    if (!Field())
        return TuxCurrencyColumnKind::IsEditValueEqual(value);
    return Variant::compare(Variant(Field()->AsFloat()), value) == 0;
}

// ---- date ----------------------------------------------------------------------------------------

void TuxDBTreeListDateColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    auto *date = dynamic_cast<TuxInplaceDateEdit *>(editor);
    if (!Field() || !date) {
        TuxDateColumnKind::InitEditValue(node, editor, value);
        return;
    }
    date->SetDate(Field()->IsNull() ? NoDateValue : Field()->AsFloat());
    value = Variant::fromDate(date->GetDate());
}

void TuxDBTreeListDateColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *date = dynamic_cast<TuxInplaceDateEdit *>(editor);
    if (!Field() || !date) {
        TuxDateColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    if (date->GetDate() == NoDateValue)
        Field()->Clear();
    else
        Field()->setAsFloat(date->GetDate());
}

bool TuxDBTreeListDateColumn::IsEditValueEqual(const Variant &value) const
{
    if (!Field())
        return TuxDateColumnKind::IsEditValueEqual(value);
    double number = 0;
    try {
        number = value.type() == VarType::Date ? value.toDate() : value.toDouble();
    } catch (const Exception &) {
        return false;
    }
    if (Field()->IsNull())
        return number == NoDateValue;
    return number == Field()->AsFloat();
}

// ---- time ----------------------------------------------------------------------------------------

void TuxDBTreeListTimeColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    auto *time = dynamic_cast<TuxInplaceTimeEdit *>(editor);
    if (!Field() || !time) {
        TuxTimeColumnKind::InitEditValue(node, editor, value);
        return;
    }
    time->SetTime(timePart(Field()->AsFloat()));
    value = Variant(double(time->GetTime()));
}

void TuxDBTreeListTimeColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *time = dynamic_cast<TuxInplaceTimeEdit *>(editor);
    if (!Field() || !time) {
        TuxTimeColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    const double day = Field()->IsNull() ? 0 : datePart(Field()->AsFloat());
    const double t = timePart(time->GetTime());
    // Days before the epoch count the time towards the past.
    Field()->setAsFloat(day < 0 ? day - t : day + t);
}

bool TuxDBTreeListTimeColumn::IsEditValueEqual(const Variant &value) const
{
    if (!Field())
        return TuxTimeColumnKind::IsEditValueEqual(value);
    return Variant::compare(Variant::fromDate(timePart(Field()->AsFloat())), value) == 0;
}

// ---- memo ----------------------------------------------------------------------------------------

QString TuxDBTreeListMemoColumn::GetDisplayText(TuxTreeListNode *node) const
{
    if (!Field())
        return TuxMemoColumnKind::GetDisplayText(node);
    const QString text = Field()->AsString();
    return MaxDisplayLength < 0 ? text : text.left(MaxDisplayLength);
}

bool TuxDBTreeListMemoColumn::IsEditValueEqual(const Variant &value) const
{
    if (!Field() || value.isEmpty())
        return false;
    return Variant(Field()->AsString()) == value;
}

void TuxDBTreeListMemoColumn::Assign(const TuxTreeListColumn &source)
{
    TuxMemoColumnKind::Assign(source);
    if (const auto *src = dynamic_cast<const TuxDBTreeListMemoColumn *>(&source))
        MaxDisplayLength = src->MaxDisplayLength;
}

void TuxDBTreeListMemoColumn::RestoreDefaults()
{
    TuxMemoColumnKind::RestoreDefaults();
    MaxDisplayLength = 255;
    SetDisableFilter(true);
}

// ---- hyperlink -----------------------------------------------------------------------------------

bool TuxDBTreeListHyperLinkColumn::HTMLLink(const QString &text, QString &html)
{
    static const QRegularExpression scheme(QStringLiteral("^\\s*(https?|ftp|mailto|file):"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!scheme.match(text).hasMatch())
        return false;
    const QString t = EncodeHTMLText(text.trimmed());
    html = QStringLiteral("<a href=\"") + t + QStringLiteral("\">") + t + QStringLiteral("</a>");
    return true;
}

bool TuxDBTreeListHyperLinkColumn::ConvertExportValue(Variant &value, bool html) const
{
    if (!html)
        return false;
    QString link;
    if (!HTMLLink(value.isEmptyOrNull() ? QString() : value.toString(), link))
        return false;
    value = Variant(link);
    return true;
}

// ---- graphic -------------------------------------------------------------------------------------

void TuxDBTreeListGraphicColumn::RestoreDefaults()
{
    TuxGraphicColumnKind::RestoreDefaults();
    SetDisableFilter(true);
}

void TuxDBTreeListGraphicColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    auto *graphic = dynamic_cast<TuxInplaceGraphicEdit *>(editor);
    if (!Field() || !graphic) {
        TuxGraphicColumnKind::InitEditValue(node, editor, value);
        return;
    }
    value = Field()->Value();
    loadEditor(*graphic, node, value);
}

void TuxDBTreeListGraphicColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *graphic = dynamic_cast<TuxInplaceGraphicEdit *>(editor);
    if (!Field() || !graphic) {
        TuxGraphicColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    DoAssignPicture(graphic->Picture());
    SetGraphicFieldValue(Field(), &graphic->Picture());
}

// ---- blob ----------------------------------------------------------------------------------------

TuxBlobEditKind TuxDBTreeListBlobColumn::EffectiveBlobEditKind() const
{
    switch (BlobKind) {
    case bkBlob: return bekBlob;
    case bkMemo: return bekMemo;
    case bkPict: return bekPict;
    case bkOle: return bekOle;
    default: return GetBlobEditKindOfField(Field());
    }
}

void TuxDBTreeListBlobColumn::SetBlobPaintStyle(TuxBlobPaintStyle value)
{
    if (value == BlobPaintStyle())
        return;
    TuxBlobColumnKind::SetBlobPaintStyle(value);
    TCustomuxDBTreeListControl *control = GetOwnerControl();
    if (control && control->IsLinkActive())
        NotifyFieldChanged(true);
}

QString TuxDBTreeListBlobColumn::GetDisplayText(TuxTreeListNode *node) const
{
    if (!Field())
        return TuxBlobColumnKind::GetDisplayText(node);
    switch (BlobPaintStyle()) {
    case bpsText: {
        const QString text = Field()->AsString();
        return MaxDisplayLength < 0 ? text : text.left(MaxDisplayLength);
    }
    case bpsIcon:
        return Field()->IsNull() ? QString() : Field()->DisplayText();
    default:
        return Field()->DisplayText();
    }
}

void TuxDBTreeListBlobColumn::Assign(const TuxTreeListColumn &source)
{
    TuxBlobColumnKind::Assign(source);
    if (const auto *src = dynamic_cast<const TuxDBTreeListBlobColumn *>(&source))
        BlobKind = src->BlobKind;
}

void TuxDBTreeListBlobColumn::RestoreDefaults()
{
    TuxBlobColumnKind::RestoreDefaults();
    BlobKind = bkAuto;
    SetDisableFilter(true);
}

void TuxDBTreeListBlobColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    auto *blob = dynamic_cast<TuxInplaceBlobEdit *>(editor);
    if (!Field() || !blob) {
        TuxBlobColumnKind::InitEditValue(node, editor, value);
        return;
    }
    const Variant v = Field()->Value();
    blob->SetBlobValue(v.type() == VarType::Bytes ? v.toBytes() : Field()->AsString().toUtf8());
    value = Variant(blob->BlobValue());
}

void TuxDBTreeListBlobColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *blob = dynamic_cast<TuxInplaceBlobEdit *>(editor);
    if (!Field() || !blob) {
        TuxBlobColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    Variant edited;
    blob->GetEditValue(edited);
    Field()->setValue(edited);
}

void TuxDBTreeListBlobColumn::PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell)
{
    TuxBlobColumnKind::PrepareViewData(viewData, cell);
    Variant data;
    if (cell.Inactive)
        data = Variant(QString());
    else if (BlobPaintStyle() == bpsText && cell.Node && TreeList())
        data = TreeList()->GetNodeValue(cell.Node, GetIndex());
    else
        data = Variant(cell.Text);
    fillBlobViewData(viewData, data);
}

// ---- lookup ----------------------------------------------------------------------------------------

void TuxDBTreeListLookupColumn::InitEditor(TuxInplaceEdit *editor)
{
    TuxDBTreeListDropDownColumn::InitEditor(editor);
    auto *lookup = dynamic_cast<TuxInplaceLookupEdit *>(editor);
    if (!lookup)
        return;
    lookup->SetClearKey(ClearKey);
    lookup->SetLookupField(Field());
    lookup->SetListFieldName(ListFieldName);
    lookup->SetCanDeleteText(CanDeleteText);
    lookup->OnCloseUp = [this](TObject *, Variant &value, bool &accept) {
        if (OnCloseUp)
            OnCloseUp(*this, value, accept);
    };
}

void TuxDBTreeListLookupColumn::ReadRecordValue(TuxDBTreeListControlNode *node)
{
    TuxDBTreeListDropDownColumn::ReadRecordValue(node);
    TField *field = Field();
    if (!field || field->FieldKind() != fkLookup || !field->DataSet())
        return;
    // The key fields' values as one value (see EncodeLookupKey).
    QList<Variant> parts;
    for (const QString &name : field->KeyFields().split(u';', Qt::SkipEmptyParts)) {
        const TField *k = field->DataSet()->FindField(name.trimmed());
        parts << (k ? k->Value() : Variant::Null());
    }
    const Variant key = EncodeLookupKey(parts);
    TNodeVariantData data = node->GetVariantData(GetIndex());
    data.AssignedValues |= nvdLookupValue;
    data.LookupValue = key;
    node->SetVariantData(GetIndex(), data);
}

Variant TuxDBTreeListLookupColumn::GetNodeCellValue(TuxTreeListNode *node) const
{
    auto *record = dynamic_cast<TuxDBTreeListControlNode *>(node);
    if (!record)
        return Variant::Null();
    const TNodeVariantData data = record->GetVariantData(GetIndex());
    return (data.AssignedValues & nvdLookupValue) ? data.LookupValue : Variant::Null();
}

void TuxDBTreeListLookupColumn::Assign(const TuxTreeListColumn &source)
{
    const auto *src = dynamic_cast<const TuxDBTreeListLookupColumn *>(&source);
    if (!src) {
        TuxDBTreeListDropDownColumn::Assign(source);
        return;
    }
    TuxColumnUpdate update(*this);
    TuxDBTreeListDropDownColumn::Assign(source);
    ClearKey = src->ClearKey;
    ListFieldName = src->ListFieldName;
    ListFieldIndex = src->ListFieldIndex;
    CanDeleteText = src->CanDeleteText;
}

void TuxDBTreeListLookupColumn::RestoreDefaults()
{
    TuxDBTreeListDropDownColumn::RestoreDefaults();
    ClearKey = 0;
    ListFieldName.clear();
    ListFieldIndex = 0;
    CanDeleteText = false;
}
