// The filter editors of the column kinds.
#include "dbgrid/filtereditors.h"
#include "dbgrid/dbgridcolumns.h"
#include "treelist/editors/fieldhelpers.h"

#include "platform/db/field.h"

namespace {

// The class of a filter editor: the editor kind's class, living on a dialog.
template <class Base, class Editor>
class FilterEditClass : public Base
{
public:
    explicit FilterEditClass(const char *name) : m_name(QString::fromLatin1(name)) {}
    QString ClassName() const override { return m_name; }
    bool IsInplace() const override { return false; }
    TuxInplaceEdit *Create(TCustomuxContainer *, QWidget *parent) const override { return new Editor(parent); }

private:
    QString m_name;
};

template <class T>
T *as(TuxInplaceEdit *editor)
{
    return dynamic_cast<T *>(editor);
}

double numberOf(const Variant &value)
{
    try {
        return value.type() == VarType::Date ? value.toDate() : value.toDouble();
    } catch (const Exception &) {
        return 0;
    }
}

} // namespace

#define QV_FILTER_EDITOR(Name, Base, BaseClass)                                                                   \
    Name::Name(QWidget *parent) : Base(ClassType(), nullptr, parent) {}                                          \
    const TuxInplaceEditClass &Name::ClassType()                                                                 \
    {                                                                                                            \
        static const FilterEditClass<BaseClass, Name> cls(#Name);                                                \
        return cls;                                                                                              \
    }

QV_FILTER_EDITOR(TCustomuxFilterEdit, TuxInplaceTextEdit, TuxInplaceTextEditClass)
QV_FILTER_EDITOR(TCustomuxFilterDateEdit, TuxInplaceDateEdit, TuxInplaceDateEditClass)
QV_FILTER_EDITOR(TCustomuxFilterImageEdit, TuxInplaceImageEdit, TuxInplaceImageEditClass)
QV_FILTER_EDITOR(TCustomuxFilterPickEdit, TuxInplacePickEdit, TuxInplacePickEditClass)
QV_FILTER_EDITOR(TCustomuxFilterCalcEdit, TuxInplaceCalcEdit, TuxInplaceCalcEditClass)
QV_FILTER_EDITOR(TCustomuxFilterSpinEdit, TuxInplaceSpinEdit, TuxInplaceSpinEditClass)
QV_FILTER_EDITOR(TCustomuxFilterTimeEdit, TuxInplaceTimeEdit, TuxInplaceTimeEditClass)
QV_FILTER_EDITOR(TCustomuxFilterCurrencyEdit, TuxInplaceCurrencyEdit, TuxInplaceCurrencyEditClass)
QV_FILTER_EDITOR(TCustomuxFilterLookupEdit, TuxInplaceLookupEdit, TuxInplaceLookupEditClass)

#undef QV_FILTER_EDITOR

TuxInplaceEdit *CreateFilterEditor(TuxDBTreeListColumn *column, QWidget *parent)
{
    TuxInplaceEdit *editor = nullptr;
    if (dynamic_cast<TuxDBTreeListCheckColumn *>(column) || dynamic_cast<TuxDBTreeListImageColumn *>(column))
        editor = new TCustomuxFilterImageEdit(parent);
    else if (dynamic_cast<TuxDBTreeListDateColumn *>(column))
        editor = new TCustomuxFilterDateEdit(parent);
    else if (dynamic_cast<TuxDBTreeListTimeColumn *>(column))
        editor = new TCustomuxFilterTimeEdit(parent);
    else if (dynamic_cast<TuxDBTreeListSpinColumn *>(column))
        editor = new TCustomuxFilterSpinEdit(parent);
    else if (dynamic_cast<TuxDBTreeListCurrencyColumn *>(column))
        editor = new TCustomuxFilterCurrencyEdit(parent);
    else if (dynamic_cast<TuxDBTreeListPickColumn *>(column))
        editor = new TCustomuxFilterPickEdit(parent);
    else if (dynamic_cast<TuxDBTreeListCalcColumn *>(column))
        editor = new TCustomuxFilterCalcEdit(parent);
    else if (dynamic_cast<TuxDBTreeListLookupColumn *>(column))
        editor = new TCustomuxFilterLookupEdit(parent);
    else
        editor = new TCustomuxFilterEdit(parent);
    if (!column)
        return editor;
    column->InitEditor(editor);
    // A dialog's editor tells the column nothing and drops nothing down by itself.
    editor->OnChange = nullptr;
    editor->OnValidate = nullptr;
    if (auto *dropDown = dynamic_cast<TuxInplaceDropDownEdit *>(editor)) {
        dropDown->OnCloseUpCallback = nullptr;
        dropDown->OnEditButtonCallback = nullptr;
        dropDown->SetImmediateDropDown(false);
    }
    if (auto *date = as<TuxInplaceDateEdit>(editor))
        date->OnDateValidateInput = nullptr;
    if (auto *lookup = as<TCustomuxFilterLookupEdit>(editor)) {
        lookup->OnCloseUp = nullptr;
        lookup->SetCanDeleteText(true);
        lookup->SetStandalone(true);
    }
    if (auto *check = dynamic_cast<TuxDBTreeListCheckColumn *>(column)) {
        auto *image = as<TuxInplaceImageEdit>(editor);
        const QStringList values{check->ValueGrayed(), check->ValueUnchecked(), check->ValueChecked()};
        QStringList descriptions = values;
        if (auto *grid = dynamic_cast<TuxDBGridCheckColumn *>(column);
            grid && !(grid->DisplayNull().isEmpty() && grid->DisplayUnChecked().isEmpty()
                      && grid->DisplayChecked().isEmpty()))
            descriptions = {grid->DisplayNull(), grid->DisplayUnChecked(), grid->DisplayChecked()};
        image->SetValues(values);
        image->SetDescriptions(descriptions);
        image->SetShowDescription(true);
    }
    editor->SetReadOnly(false);
    return editor;
}

void GetFilterEditorValue(TuxDBTreeListColumn *column, TuxInplaceEdit *editor, Variant &value, QString &text)
{
    if (auto *date = as<TCustomuxFilterDateEdit>(editor)) {
        value = date->GetDate() == -700000 ? Variant::Null() : Variant::fromDate(date->GetDate());
        text = date->GetText();
        return;
    }
    if (auto *time = as<TCustomuxFilterTimeEdit>(editor)) {
        value = Variant::fromDate(time->GetTime());
        text = time->GetEditText();
        return;
    }
    if (auto *spin = as<TCustomuxFilterSpinEdit>(editor)) {
        value = Variant(spin->GetValue());
        text = spin->GetText();
        return;
    }
    if (auto *currency = as<TCustomuxFilterCurrencyEdit>(editor)) {
        value = Variant(currency->GetValue());
        text = currency->GetText();
        return;
    }
    if (auto *lookup = as<TCustomuxFilterLookupEdit>(editor)) {
        // The key in the form the rows keep it: each part of the type of the
        // grid dataset's key field, whatever type the lookup table gives it.
        value = lookup->KeyValue();
        const TField *field = column ? column->Field() : nullptr;
        if (field && field->FieldKind() == fkLookup && field->DataSet())
            value = EncodeLookupKey(LookupKeyParts(value, field->DataSet(), field->KeyFields()));
        text = lookup->GetText();
        return;
    }
    text = editor ? editor->GetText() : QString();
    value = Variant(text);
    auto *image = as<TCustomuxFilterImageEdit>(editor);
    if (auto *check = dynamic_cast<TuxDBTreeListCheckColumn *>(column); check && image) {
        if (check->Field() && check->Field()->DataType() == ftBoolean) {
            if (QString::compare(text, check->ValueChecked(), Qt::CaseInsensitive) == 0)
                value = Variant(true);
            else if (QString::compare(text, check->ValueUnchecked(), Qt::CaseInsensitive) == 0)
                value = Variant(false);
            else
                value = Variant::Null();
        } else if (text == check->ValueGrayed()) {
            value = Variant::Null();
        }
        int description = -1, imageIndex = -1;
        FindImageEditItem(text, image->Descriptions(), image->ImageIndexes(), image->DefaultImages(),
                          image->Values(), description, imageIndex);
        if (description >= 0 && description < image->Descriptions().size())
            text = image->Descriptions().at(description);
    } else if (auto *column_ = dynamic_cast<TuxDBTreeListImageColumn *>(column); column_ && image) {
        int description = -1, imageIndex = -1;
        column_->FindItem(text, description, imageIndex);
        if (imageIndex == -1)
            value = Variant::Null();
        text = column_->GetDisplayValue(text);
    }
}

void SetFilterEditorValue(TuxDBTreeListColumn *column, TuxInplaceEdit *editor, const Variant &value)
{
    if (auto *date = as<TCustomuxFilterDateEdit>(editor))
        date->SetDate(value.isEmptyOrNull() ? -700000 : numberOf(value));
    else if (auto *time = as<TCustomuxFilterTimeEdit>(editor))
        time->SetTime(value.isEmptyOrNull() ? 0 : numberOf(value));
    else if (auto *spin = as<TCustomuxFilterSpinEdit>(editor))
        spin->SetValue(value.isEmptyOrNull() ? 0 : numberOf(value));
    else if (auto *currency = as<TCustomuxFilterCurrencyEdit>(editor))
        currency->SetValue(value.isEmptyOrNull() ? 0 : numberOf(value));
    else if (auto *lookup = as<TCustomuxFilterLookupEdit>(editor))
        lookup->SetLookupValue(value);
    else if (auto *image = as<TCustomuxFilterImageEdit>(editor)) {
        QString text = value.isEmptyOrNull() ? QString() : value.toString();
        if (auto *check = dynamic_cast<TuxDBTreeListCheckColumn *>(column)) {
            if (value.isEmptyOrNull())
                text = check->ValueGrayed();
            else if (value.type() == VarType::Boolean)
                text = value.toBool() ? check->ValueChecked() : check->ValueUnchecked();
        }
        image->SetValueText(text);
    } else if (editor)
        editor->SetText(value.isEmptyOrNull() ? QString() : value.toString());
}
