// The custom filter dialog.
#include "dbgrid/filterdialog.h"
#include "dbgrid/dbcolumnkinds.h"
#include "dbgrid/filtereditors.h"
#include "dbgrid/gridcriteria.h"

#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/errorsink.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

struct DialogOperator
{
    const char *caption;
    int criteriaOperator;
    bool negated;
};

const DialogOperator kOperators[] = {
    {"equals", ocEqual, false},
    {"does not equal", ocEqual, true},
    {"is greater than", ocGreater, false},
    {"is greater than or equal to", ocGreaterEqual, false},
    {"is less than", ocLess, false},
    {"is less than or equal to", ocLessEqual, false},
    {"blanks", ocNull, false},
    {"non blanks", ocNull, true},
};
constexpr int kOperatorCount = 8;

QString invalidValue() { return QStringLiteral("Invalid value"); }

class FilterComboClass : public TuxInplaceImageEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxFilterDialogComboEdit"); }
    bool IsInplace() const override { return false; }
    TuxInplaceEdit *Create(TCustomuxContainer *, QWidget *parent) const override
    {
        return new TuxFilterDialogComboEdit(parent);
    }
};

// The operator editor with the allowed operators, optionally after an empty entry.
void fillOperators(TuxFilterDialogComboEdit &edit, int allowed, bool withNone)
{
    QStringList values, captions;
    if (withNone) {
        values << QStringLiteral("-1");
        captions << QString();
    }
    for (int n = 0; n < kOperatorCount; ++n)
        if (allowed & (1 << n)) {
            values << QString::number(n);
            captions << FilterDialogOperatorCaption(n);
        }
    edit.SetValues(values);
    edit.SetDescriptions(captions);
    edit.SetShowDescription(true);
    edit.SetDropDownRows(int(values.size()));
    edit.SetValueText(withNone ? QStringLiteral("-1") : values.value(0));
}

void showCondition(TuxDBTreeListColumn *column, TuxFilterDialogComboEdit &op, TuxInplaceEdit &edit,
                   const TuxCriteriaItem &leaf)
{
    op.SetOperator(FilterDialogOperatorOf(leaf.Operator, leaf.IsNot));
    SetFilterEditorValue(column, &edit, leaf.Value);
}

void addCondition(TuxDBGridCriteria &criteria, TuxCriteriaItemList *list, TuxDBTreeListColumn *column, int n,
                  Variant value, QString text)
{
    if (n < 0 || n >= kOperatorCount)
        return;
    bool negated = false;
    int op = FilterDialogCriteriaOperator(n, negated);
    if (n >= 6) {
        value = Variant::Null();
        text.clear();
    }
    if (value.isEmptyOrNull()) {
        op = ocNull;
        value = Variant::Null();
    }
    criteria.AddColumnCondition(list, column, negated, text, value, op);
}

} // namespace

QString FilterDialogOperatorCaption(int number)
{
    return number >= 0 && number < kOperatorCount ? QString::fromLatin1(kOperators[number].caption) : QString();
}

int FilterDialogCriteriaOperator(int number, bool &negated)
{
    negated = number >= 0 && number < kOperatorCount && kOperators[number].negated;
    return number >= 0 && number < kOperatorCount ? kOperators[number].criteriaOperator : ocEqual;
}

int FilterDialogOperatorOf(int criteriaOperator, bool negated)
{
    static const int numbers[] = {6, 0, 2, 4, 3, 5};   // by criteria operator
    int n = criteriaOperator >= 0 && criteriaOperator < 6 ? numbers[criteriaOperator] : 0;
    if (negated && n == 0)
        n = 1;
    else if (negated && n == 6)
        n = 7;
    return n;
}

int FilterOperatorsOf(const TuxDBTreeListColumn *column)
{
    if (dynamic_cast<const TuxDBTreeListCheckColumn *>(column) || dynamic_cast<const TuxDBTreeListImageColumn *>(column)
        || dynamic_cast<const TuxDBTreeListLookupColumn *>(column))
        return 195;
    return 255;
}

// ---- editors of the dialog -------------------------------------------------------------------------

TuxFilterDialogComboEdit::TuxFilterDialogComboEdit(QWidget *parent) : TuxInplaceImageEdit(ClassType(), nullptr, parent)
{
}

const TuxInplaceEditClass &TuxFilterDialogComboEdit::ClassType()
{
    static const FilterComboClass cls;
    return cls;
}

int TuxFilterDialogComboEdit::Operator() const
{
    bool ok = false;
    const int n = GetText().toInt(&ok);
    return ok ? n : -1;
}

// ---- the dialog ------------------------------------------------------------------------------------------

TfmCustomDialog::TfmCustomDialog(TuxDBTreeListColumn *column, QWidget *parent) : QDialog(parent), m_column(column)
{
    setWindowTitle(QStringLiteral("Custom AutoFilter"));
    setFixedSize(412, 166);
    auto *title = new QLabel(QStringLiteral("Show rows where:"), this);
    title->setGeometry(8, 8, 120, 13);
    LColumnName = new QLabel(column ? column->Caption() + u' ' : QString(), this);
    LColumnName->setGeometry(8, 27, 200, 13);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(8, 40, 396, 4);

    const int allowed = FilterOperatorsOf(column);
    Operator1 = new TuxFilterDialogComboEdit(this);
    Operator1->setGeometry(14, 46, 185, 21);
    fillOperators(*Operator1, allowed, false);
    Edit1 = CreateFilterEditor(column, this);
    Edit1->setGeometry(214, 46, 185, 21);
    rbAnd = new QRadioButton(QStringLiteral("&And"), this);
    rbAnd->setGeometry(60, 74, 50, 17);
    rbAnd->setChecked(true);
    rbOr = new QRadioButton(QStringLiteral("&Or"), this);
    rbOr->setGeometry(118, 74, 50, 17);
    Operator2 = new TuxFilterDialogComboEdit(this);
    Operator2->setGeometry(14, 96, 185, 21);
    fillOperators(*Operator2, allowed, true);
    Edit2 = CreateFilterEditor(column, this);
    Edit2->setGeometry(214, 96, 185, 21);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setGeometry(248, 136, 75, 23);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(330, 136, 75, 23);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(Operator1, Edit1);
    setTabOrder(Edit1, rbAnd);
    setTabOrder(rbAnd, rbOr);
    setTabOrder(rbOr, Operator2);
    setTabOrder(Operator2, Edit2);
    setTabOrder(Edit2, btnOK);
    setTabOrder(btnOK, btnCancel);
}

Variant TfmCustomDialog::convert(const Variant &value, TuxInplaceEdit *editor) const
{
    if (value.isEmptyOrNull())
        return Variant::Null();
    // A lookup key comes from its editor already in the key fields' types.
    if (dynamic_cast<const TuxDBTreeListLookupColumn *>(m_column))
        return value;
    const int type = m_column ? m_column->GetFilterVarType() : 13;
    if (type == 13 || type == 256)
        return value;
    // An empty value of a typed column is no value at all.
    if (value.type() == VarType::String && value.toString().trimmed().isEmpty())
        return Variant::Null();
    try {
        const Variant typed = value.type() == VarType::String ? Variant(value.toString().trimmed()) : value;
        switch (type) {
        case 2:
        case 3: return Variant(typed.toInt64());
        case 5:
        case 6: return Variant(typed.toDouble());
        case 7: return Variant::fromDate(typed.toDate());
        default: return typed;
        }
    } catch (const Exception &) {
        editor->setFocus();
        throw Exception(invalidValue());
    }
}

void TfmCustomDialog::CloseQuery()
{
    Edit1->ValidateEdit();
    Edit2->ValidateEdit();
    // Blanks and non blanks take no value, whatever was given.
    auto takesValue = [](int op) { return op >= 0 && op < 6; };
    Variant value;
    GetFilterEditorValue(m_column, Edit1, value, Text1);
    Value1 = takesValue(Operator1->Operator()) ? convert(value, Edit1) : Variant::Null();
    Value2 = Variant::Null();
    Text2.clear();
    if (Operator2->Operator() != -1) {
        GetFilterEditorValue(m_column, Edit2, value, Text2);
        Value2 = takesValue(Operator2->Operator()) ? convert(value, Edit2) : Variant::Null();
    }
}

bool ShowCustomFilterDialog(TuxDBTreeListColumn *column, TuxDBGridCriteria &criteria)
{
    if (!column)
        return false;
    TfmCustomDialog form(column);
    if (TuxDBGridCriteriaItem *leaf = criteria.FindColumnItem(column)) {
        showCondition(column, *form.Operator1, *form.Edit1, *leaf);
        TuxCriteriaItemList *list = leaf->Parent();
        if (list && list != criteria.Root() && list->GetCount() > 1) {
            (list->BoolOperator == boOr ? form.rbOr : form.rbAnd)->setChecked(true);
            if (auto *second = dynamic_cast<TuxCriteriaItem *>(list->GetItem(1)))
                showCondition(column, *form.Operator2, *form.Edit2, *second);
        }
    }
    // A value the column cannot take keeps the dialog open.
    for (;;) {
        if (ShowModal(form) != QDialog::Accepted)
            return false;
        try {
            form.CloseQuery();
            break;
        } catch (const Exception &e) {
            ReportError(e.message());
        }
    }
    criteria.RemoveColumnItems(column);
    if (form.Operator2->Operator() != -1) {
        TuxCriteriaItemList *list = criteria.Root()->AddList(form.rbOr->isChecked() ? boOr : boAnd);
        addCondition(criteria, list, column, form.Operator1->Operator(), form.Value1, form.Text1);
        addCondition(criteria, list, column, form.Operator2->Operator(), form.Value2, form.Text2);
    } else {
        addCondition(criteria, nullptr, column, form.Operator1->Operator(), form.Value1, form.Text1);
    }
    return true;
}
