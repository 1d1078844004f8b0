// The plain family's column kinds: the cell value is the node's text, turned
// into the editor's value and back.
#include "treelist/tree/tlcolumnkinds.h"
#include "treelist/tree/tlcolumnkindspicture.h"
#include "treelist/tree/tlcolumnkindstext.h"
#include "treelist/tree/tlcolumnkindsvalue.h"

#include "platform/runtime/numbers.h"

#include <cmath>

QString TuxCheckDefaultChecked() { return QStringLiteral("True"); }
QString TuxCheckDefaultUnchecked() { return QStringLiteral("False"); }

namespace {

QString nodeText(TuxTreeListColumn &column, TuxTreeListNode *node)
{
    return column.TreeList() && node ? column.TreeList()->GetNodeString(node, column.GetIndex()) : QString();
}

void setNodeText(TuxTreeListColumn &column, TuxTreeListNode *node, const QString &text)
{
    if (column.TreeList() && node)
        column.TreeList()->SetNodeString(node, column.GetIndex(), text);
}

} // namespace

// ---- check ---------------------------------------------------------------------------------------

void TuxTreeListCheckColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    const QString text = nodeText(*this, node);
    if (auto *check = dynamic_cast<TuxInplaceCheckEdit *>(editor)) {
        check->SetState(GetCheckState(text));
        value = Variant(text);
        return;
    }
    TuxCheckColumnKind::InitEditValue(node, editor, value);
}

void TuxTreeListCheckColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    if (auto *check = dynamic_cast<TuxInplaceCheckEdit *>(editor)) {
        setNodeText(*this, node, GetStateText(check->State()));
        return;
    }
    TuxCheckColumnKind::StoreEditValue(node, editor, value);
}

// ---- spin ------------------------------------------------------------------------------------------

void TuxTreeListSpinColumn::Assign(const TuxTreeListColumn &source)
{
    const auto *src = dynamic_cast<const TuxTreeListSpinColumn *>(&source);
    if (!src) {
        TuxSpinColumnKind::Assign(source);
        return;
    }
    TuxColumnUpdate update(*this);
    TuxSpinColumnKind::Assign(source);
    assignSpin(*src);
    ValueType = src->ValueType;
}

void TuxTreeListSpinColumn::RestoreDefaults()
{
    TuxSpinColumnKind::RestoreDefaults();
    ValueType = vtInt;
}

void TuxTreeListSpinColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    TuxSpinColumnKind::InitEditValue(node, editor, value);
    auto *spin = dynamic_cast<TuxInplaceSpinEdit *>(editor);
    if (!spin)
        return;
    const QString text = nodeText(*this, node);
    double number = 0;
    // A text that is no number opens the editor at 0 and keeps the text as value.
    if (text.isEmpty() || TryStrToFloat(text, number)) {
        spin->SetValue(number);
        value = Variant(spin->GetValue());
    } else {
        spin->SetValue(0);
    }
}

void TuxTreeListSpinColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *spin = dynamic_cast<TuxInplaceSpinEdit *>(editor);
    if (!spin) {
        TuxSpinColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    const double number = spin->GetValue();
    setNodeText(*this, node,
                spin->ValueType() == vtFloat ? FloatToStr(number) : QString::number(qint64(std::llround(number))));
}

// ---- currency ------------------------------------------------------------------------------------

void TuxTreeListCurrencyColumn::RestoreDefaults()
{
    TuxCurrencyColumnKind::RestoreDefaults();
    UseThousandSeparator = false;
}

void TuxTreeListCurrencyColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    TuxCurrencyColumnKind::InitEditValue(node, editor, value);
    auto *currency = dynamic_cast<TuxInplaceCurrencyEdit *>(editor);
    if (!currency)
        return;
    currency->SetText(QString());
    const QString text = nodeText(*this, node);
    double number = 0;
    if (!text.isEmpty() && !TryStrToFloat(text, number))
        number = 0;
    // Amounts keep four decimals.
    currency->SetValue(std::round(number * 10000.0) / 10000.0);
    value = Variant(currency->GetValue());
    if (currency->GetValue() == 0)
        currency->SetText(QString());
}

void TuxTreeListCurrencyColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *currency = dynamic_cast<TuxInplaceCurrencyEdit *>(editor);
    if (!currency) {
        TuxCurrencyColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    setNodeText(*this, node, currency->GetValue() != 0 ? currency->GetEditText() : QString());
}

void TuxTreeListCurrencyColumn::PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell)
{
    TuxCurrencyColumnKind::PrepareViewData(viewData, cell);
    if (DisplayFormat().isEmpty())
        return;
    double number = 0;
    // A text that is no number is painted as it stands.
    if (!cell.Text.isEmpty() && !TryStrToFloat(cell.Text, number))
        return;
    const QString text = FormatFloat(DisplayFormat(), number);
    viewData.Data = Variant(text);
    viewData.DataLength = int(text.size());
}

// ---- time ------------------------------------------------------------------------------------------

void TuxTreeListTimeColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *time = dynamic_cast<TuxInplaceTimeEdit *>(editor);
    if (!time) {
        TuxTimeColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    setNodeText(*this, node, time->GetTime() != 0 ? time->GetEditText() : QString());
}

// ---- graphic ---------------------------------------------------------------------------------------

void TuxTreeListGraphicColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    TuxGraphicColumnKind::InitEditValue(node, editor, value);
    auto *graphic = dynamic_cast<TuxInplaceGraphicEdit *>(editor);
    if (!graphic || !node || !TreeList())
        return;
    value = TreeList()->GetNodeValue(node, GetIndex());
    loadEditor(*graphic, node, value);
}

void TuxTreeListGraphicColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *graphic = dynamic_cast<TuxInplaceGraphicEdit *>(editor);
    if (!graphic) {
        TuxGraphicColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    DoAssignPicture(graphic->Picture());
    if (node && TreeList()) {
        const QByteArray data = SavePictureToString(graphic->Picture());
        TreeList()->SetNodeValue(node, GetIndex(), data.isEmpty() ? Variant::Null() : Variant(data));
    }
}

// ---- blob ------------------------------------------------------------------------------------------

void TuxTreeListBlobColumn::Assign(const TuxTreeListColumn &source)
{
    TuxBlobColumnKind::Assign(source);
    if (const auto *src = dynamic_cast<const TuxTreeListBlobColumn *>(&source))
        BlobEditKind = src->BlobEditKind;
}

void TuxTreeListBlobColumn::RestoreDefaults()
{
    TuxBlobColumnKind::RestoreDefaults();
    BlobEditKind = bekMemo;
}

void TuxTreeListBlobColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    Variant scratch;
    TuxBlobColumnKind::InitEditValue(node, editor, scratch);
    const QString text = nodeText(*this, node);
    value = Variant(text);
    if (auto *blob = dynamic_cast<TuxInplaceBlobEdit *>(editor))
        blob->SetBlobValue(text.toUtf8());
}

void TuxTreeListBlobColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    auto *blob = dynamic_cast<TuxInplaceBlobEdit *>(editor);
    if (!blob) {
        TuxBlobColumnKind::StoreEditValue(node, editor, value);
        return;
    }
    setNodeText(*this, node, QString::fromUtf8(blob->BlobValue()));
}

void TuxTreeListBlobColumn::PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell)
{
    TuxBlobColumnKind::PrepareViewData(viewData, cell);
    fillBlobViewData(viewData, cell.Node && TreeList() ? TreeList()->GetNodeValue(cell.Node, GetIndex()) : Variant());
}
