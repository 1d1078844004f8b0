#pragma once
// The custom filter dialog ("Custom AutoFilter"): one or two conditions on
// one column, joined by And or Or, written into the grid's criteria. Values
// are given in the column kind's own editor, living on the dialog.
#include "platform/runtime/variant.h"
#include "treelist/editors/imageedit.h"

#include <QDialog>

class QLabel;
class QRadioButton;
class QPushButton;
class TuxDBTreeListColumn;
class TuxDBGridCriteria;

// The dialog's operators: 0 "equals" ... 7 "non blanks".
QString FilterDialogOperatorCaption(int number);
// The criteria operator and negation of a dialog operator.
int FilterDialogCriteriaOperator(int number, bool &negated);
// The dialog operator of a criteria operator (with its negation).
int FilterDialogOperatorOf(int criteriaOperator, bool negated);
// The dialog operators a column offers, bit n for operator n: all of them,
// but only equals, does not equal, blanks and non blanks for check, image and
// lookup columns.
int FilterOperatorsOf(const TuxDBTreeListColumn *column);

// The operator choice: an image combo that lives on the dialog.
class TuxFilterDialogComboEdit : public TuxInplaceImageEdit
{
public:
    explicit TuxFilterDialogComboEdit(QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
    // The chosen operator number (-1: none).
    int Operator() const;
    void SetOperator(int number) { SetValueText(QString::number(number)); }
};

class TfmCustomDialog : public QDialog
{
public:
    explicit TfmCustomDialog(TuxDBTreeListColumn *column, QWidget *parent = nullptr);

    TuxDBTreeListColumn *Column() const { return m_column; }
    QLabel *LColumnName = nullptr;
    QRadioButton *rbAnd = nullptr;
    QRadioButton *rbOr = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    TuxFilterDialogComboEdit *Operator1 = nullptr;
    TuxFilterDialogComboEdit *Operator2 = nullptr;
    // The column's filter editors (CreateFilterEditor).
    TuxInplaceEdit *Edit1 = nullptr;
    TuxInplaceEdit *Edit2 = nullptr;

    // Filled by CloseQuery.
    Variant Value1, Value2;
    QString Text1, Text2;

    // Reads and converts both values for the OK result; raises "Invalid
    // value" (with the focus on the editor) for a value the column's type
    // cannot take. An empty value becomes Null, so a comparison with it
    // becomes a blanks condition; blanks and non blanks read no value.
    void CloseQuery();

private:
    Variant convert(const Variant &value, TuxInplaceEdit *editor) const;
    TuxDBTreeListColumn *m_column;
};

// Runs the dialog for the column on the criteria; true when confirmed (the
// column's conditions are then replaced).
bool ShowCustomFilterDialog(TuxDBTreeListColumn *column, TuxDBGridCriteria &criteria);
