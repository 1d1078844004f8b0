// The grid's criteria.
#include "dbgrid/gridcriteria.h"
#include "dbgrid/dbcolumnkinds.h"
#include "dbgrid/dbtreelist.h"
#include "dbgrid/filterdialog.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "treelist/editors/fieldhelpers.h"

#include <QRegularExpression>

Variant FilterCellValue(TuxDBTreeListColumn *column, TuxTreeListNode *node)
{
    if (!column || !node)
        return Variant::Null();
    if (auto *lookup = dynamic_cast<TuxDBTreeListLookupColumn *>(column))
        return lookup->GetNodeCellValue(node);
    const Variant value = node->GetValue(column->GetIndex());
    return value.isEmpty() ? Variant::Null() : value;
}

QString TuxDBGridCriteriaItem::GetCaption() const
{
    return Column ? Column->Caption() : QString();
}

Variant TuxDBGridCriteriaItem::GetValue(const TuxCriteriaRow &row) const
{
    const auto *r = dynamic_cast<const TuxDBGridCriteriaRow *>(&row);
    if (!Column || !r || !r->Node)
        return Variant::Null();
    return FilterCellValue(Column, r->Node);
}

namespace {

QString filterFieldName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch() ? name : QStringLiteral("[") + name + QStringLiteral("]");
}

QStringList keyFieldNames(const TField &field)
{
    QStringList names;
    for (const QString &name : field.KeyFields().split(u';', Qt::SkipEmptyParts))
        names << name.trimmed();
    return names;
}

} // namespace

QString TuxDBGridCriteriaItem::GetFilterName() const
{
    const TField *field = Column ? Column->Field() : nullptr;
    if (!field)
        return QString();
    if (!field->Origin.isEmpty())
        return field->Origin;
    QString name = field->FieldName();
    if (field->FieldKind() == fkLookup) {
        const TField *key = field->DataSet() ? field->DataSet()->FindField(field->KeyFields()) : nullptr;
        if (!key)
            return QString();
        name = key->FieldName();
    }
    return filterFieldName(name);
}

QString TuxDBGridCriteriaItem::GetFilterCondition() const
{
    const TField *field = Column ? Column->Field() : nullptr;
    const QStringList names = field && field->FieldKind() == fkLookup && field->Origin.isEmpty() && field->DataSet()
                                  ? keyFieldNames(*field) : QStringList();
    if (names.size() < 2)
        return TuxCriteriaItem::GetFilterCondition();
    const TuxAbstractOperator *op = CriteriaOperator(Operator);
    const QList<Variant> parts = LookupKeyParts(Value, field->DataSet(), field->KeyFields());
    QStringList conditions;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TField *key = field->DataSet()->FindField(names.at(i));
        // An empty part of an equality asks for an empty key field.
        const bool isNull = Operator == ocNull || (Operator == ocEqual && parts.value(i).isEmptyOrNull());
        const TuxAbstractOperator *partOp = isNull ? CriteriaOperator(ocNull) : op;
        QString text = filterFieldName(key ? key->FieldName() : names.at(i)) + QLatin1Char(' ')
                       + (partOp ? partOp->GetText() : QStringLiteral("?"));
        if (!isNull)
            text += QLatin1Char(' ') + CriteriaFilterLiteral(parts.value(i));
        conditions << text;
    }
    return QLatin1Char('(') + conditions.join(QLatin1String(" AND ")) + QLatin1Char(')');
}

TuxCriteriaItem *TuxDBGridCriteria::CreateItem(TuxCriteriaItemList *parent) const
{
    return new TuxDBGridCriteriaItem(parent);
}

Variant TuxDBGridCriteria::PrepareValue(const Variant &value) const
{
    if (CaseInsensitive && value.type() == VarType::String)
        return Variant(value.toString().toUpper());
    return value;
}

namespace {

void forEachLeaf(TuxCriteriaItemList *list, const std::function<void(TuxDBGridCriteriaItem &)> &f)
{
    for (int i = 0; i < list->GetCount(); ++i) {
        TuxCustomCriteriaItem *item = list->GetItem(i);
        if (item->IsList())
            forEachLeaf(static_cast<TuxCriteriaItemList *>(item), f);
        else if (auto *leaf = dynamic_cast<TuxDBGridCriteriaItem *>(item))
            f(*leaf);
    }
}

} // namespace

void TuxDBGridCriteria::BindItems()
{
    // A leaf that had its column and finds it no more lost it with the
    // column's removal: its conditions go too. Leaves read from a stream
    // without their column keep waiting for it.
    QStringList removed;
    forEachLeaf(Root(), [&](TuxDBGridCriteriaItem &leaf) {
        const bool hadColumn = leaf.Column != nullptr;
        leaf.Column = m_grid ? m_grid->ColumnByName(leaf.Name) : nullptr;
        if (hadColumn && !leaf.Column && !removed.contains(leaf.Name))
            removed << leaf.Name;
    });
    for (const QString &name : removed)
        RemoveItemsByName(name);
}

TuxDBGridCriteriaItem *TuxDBGridCriteria::AddColumnCondition(TuxCriteriaItemList *list, TuxDBTreeListColumn *column,
                                                            bool isNot, const QString &displayValue,
                                                            const Variant &value, int op)
{
    auto *leaf = static_cast<TuxDBGridCriteriaItem *>(
        (list ? list : Root())->AddItem(column->Name(), op, displayValue, value));
    leaf->Column = column;
    leaf->IsNot = isNot;
    return leaf;
}

TuxDBGridCriteriaItem *TuxDBGridCriteria::FindColumnItem(TuxDBTreeListColumn *column) const
{
    return column ? dynamic_cast<TuxDBGridCriteriaItem *>(FindItemByName(column->Name())) : nullptr;
}

void TuxDBGridCriteria::RemoveColumnItems(TuxDBTreeListColumn *column)
{
    if (column)
        RemoveItemsByName(column->Name());
}

bool TuxDBGridCriteria::HasCustomFilter(TuxDBTreeListColumn *column) const
{
    const TuxDBGridCriteriaItem *leaf = FindColumnItem(column);
    if (!leaf)
        return false;
    return !(leaf->Parent() == Root() && leaf->Operator == ocEqual && !leaf->IsNot);
}

bool TuxDBGridCriteria::ShowCustomFilterDialog(TuxDBTreeListColumn *column)
{
    return ::ShowCustomFilterDialog(column, *this);
}
