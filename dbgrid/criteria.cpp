// The criteria tree: operators, items, evaluation and the two texts.
#include "dbgrid/criteria.h"

#include "platform/runtime/datetime.h"

#include <cmath>
#include <optional>

namespace {

// Kinds that compare with each other: integers with floats, and otherwise
// only like with like.
int comparisonClass(const Variant &v)
{
    switch (v.type()) {
    case VarType::Integer: case VarType::Float: return 1;
    case VarType::Boolean: return 2;
    case VarType::Date: return 3;
    case VarType::String: return 4;
    case VarType::Bytes: return 5;
    default: return 0;   // Empty and Null compare with nothing
    }
}

std::optional<int> compareLike(const Variant &r, const Variant &c)
{
    const int k = comparisonClass(r);
    if (k == 0 || k != comparisonClass(c))
        return std::nullopt;
    if (k == 1 && (std::isnan(r.toDouble()) || std::isnan(c.toDouble())))
        return std::nullopt;
    return Variant::compare(r, c);
}

} // namespace

bool TuxNullOperator::Evaluate(const Variant &r, const Variant &) const
{
    return r.isEmptyOrNull() || (r.type() == VarType::String && r.toString().isEmpty());
}
bool TuxEqualOperator::Evaluate(const Variant &r, const Variant &c) const
{
    const auto d = compareLike(r, c);
    return d && *d == 0;
}
bool TuxGreaterOperator::Evaluate(const Variant &r, const Variant &c) const
{
    const auto d = compareLike(r, c);
    return d && *d > 0;
}
bool TuxLessOperator::Evaluate(const Variant &r, const Variant &c) const
{
    const auto d = compareLike(r, c);
    return d && *d < 0;
}
bool TuxGreaterEqualOperator::Evaluate(const Variant &r, const Variant &c) const
{
    const auto d = compareLike(r, c);
    return d && *d >= 0;
}
bool TuxLessEqualOperator::Evaluate(const Variant &r, const Variant &c) const
{
    const auto d = compareLike(r, c);
    return d && *d <= 0;
}

const TuxAbstractOperator *CriteriaOperator(int code)
{
    static const TuxNullOperator isNull;
    static const TuxEqualOperator equal;
    static const TuxGreaterOperator greater;
    static const TuxLessOperator less;
    static const TuxGreaterEqualOperator greaterEqual;
    static const TuxLessEqualOperator lessEqual;
    static const TuxAbstractOperator *const table[uxOperatorCount] = {&isNull, &equal, &greater,
                                                                      &less, &greaterEqual, &lessEqual};
    return code >= 0 && code < uxOperatorCount ? table[code] : nullptr;
}

QString CriteriaFilterLiteral(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty: case VarType::Null: return QStringLiteral("NULL");
    case VarType::Boolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case VarType::Integer: return QString::number(value.toInt64());
    case VarType::Float: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case VarType::Date: {
        const double d = value.toDate();
        int y = 0, m = 0, dd = 0, h = 0, n = 0, s = 0, ms = 0;
        // A date outside the calendar (read from a damaged stream) is no date.
        try {
            if (!std::isfinite(d))
                return QStringLiteral("NULL");
            DecodeDateTime(d, y, m, dd, h, n, s, ms);
        } catch (const Exception &) {
            return QStringLiteral("NULL");
        }
        QString text = QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'))
                           .arg(dd, 2, 10, QLatin1Char('0'));
        if (h || n || s)
            text += QStringLiteral(" %1:%2:%3").arg(h, 2, 10, QLatin1Char('0')).arg(n, 2, 10, QLatin1Char('0'))
                        .arg(s, 2, 10, QLatin1Char('0'));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    default: {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

// ---------------------------------------------------------------- items

TuxCustomCriteriaItem::~TuxCustomCriteriaItem()
{
    if (m_parent && !m_parent->m_clearing)
        m_parent->m_items.removeOne(this);
}

Variant TuxCriteriaItem::GetValue(const TuxCriteriaRow &) const { return {}; }

TuxCriteriaItemList::~TuxCriteriaItemList() { Clear(); }

TuxCriteriaItem *TuxCriteriaItemList::AddItem(const QString &name, int op, const QString &displayValue,
                                              const Variant &value)
{
    const TuxCriteria *criteria = GetCriteria();
    TuxCriteriaItem *item = criteria ? criteria->CreateItem(this) : new TuxCriteriaItem(this);
    item->Name = name;
    item->Operator = op;
    item->DisplayValue = displayValue;
    item->Value = value;
    m_items.append(item);
    return item;
}

TuxCriteriaItemList *TuxCriteriaItemList::AddList(int boolOperator)
{
    auto *list = new TuxCriteriaItemList(this);
    list->BoolOperator = boolOperator;
    m_items.append(list);
    return list;
}

void TuxCriteriaItemList::Clear()
{
    m_clearing = true;
    const QList<TuxCustomCriteriaItem *> items = std::exchange(m_items, {});
    for (TuxCustomCriteriaItem *item : items)
        delete item;
    m_clearing = false;
}

TuxCustomCriteriaItem *TuxCriteriaItemList::GetItem(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

TuxCriteria *TuxCriteriaItemList::GetCriteria() const
{
    if (m_criteria)
        return m_criteria;
    return Parent() ? Parent()->GetCriteria() : nullptr;
}

bool TuxCriteriaItemList::Evaluate(const TuxCriteriaRow &row) const
{
    const TuxCriteria *criteria = GetCriteria();
    bool result = true;
    bool first = true;
    for (const TuxCustomCriteriaItem *item : m_items) {
        bool answer;
        if (item->IsList()) {
            answer = static_cast<const TuxCriteriaItemList *>(item)->Evaluate(row);
        } else {
            const auto *leaf = static_cast<const TuxCriteriaItem *>(item);
            const TuxAbstractOperator *op = CriteriaOperator(leaf->Operator);
            Variant r = leaf->GetValue(row), c = leaf->Value;
            if (criteria) {
                r = criteria->PrepareValue(r);
                c = criteria->PrepareValue(c);
            }
            answer = op && op->Evaluate(r, c);
            if (leaf->IsNot)
                answer = !answer;
        }
        if (first)
            result = answer;
        else
            result = BoolOperator == boOr ? (result || answer) : (result && answer);
        first = false;
    }
    return IsNot ? !result : result;
}

// ---------------------------------------------------------------- criteria

QString TuxCriteriaItem::GetFilterCondition() const
{
    const TuxAbstractOperator *op = CriteriaOperator(Operator);
    QString text = GetFilterName() + QLatin1Char(' ') + (op ? op->GetText() : QStringLiteral("?"));
    if (Operator != ocNull)
        text += QLatin1Char(' ') + CriteriaFilterLiteral(Value);
    return text;
}

TuxCriteria::TuxCriteria() : m_root(newRoot()) {}

TuxCriteria::~TuxCriteria() = default;

std::unique_ptr<TuxCriteriaItemList> TuxCriteria::newRoot()
{
    auto root = std::make_unique<TuxCriteriaItemList>(nullptr);
    root->m_criteria = this;
    return root;
}

TuxCriteriaItem *TuxCriteria::CreateItem(TuxCriteriaItemList *parent) const { return new TuxCriteriaItem(parent); }

void TuxCriteria::Clear()
{
    m_root->Clear();
    m_root->IsNot = false;
    m_root->BoolOperator = boAnd;
}

namespace {

enum class TextForm { Display, Filter };

QString listText(const TuxCriteriaItemList &list, TextForm form)
{
    QStringList parts;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TuxCustomCriteriaItem *item = list.GetItem(i);
        if (item->IsList()) {
            parts << QLatin1Char('(') + listText(*static_cast<const TuxCriteriaItemList *>(item), form) + QLatin1Char(')');
            continue;
        }
        const auto *leaf = static_cast<const TuxCriteriaItem *>(item);
        const TuxAbstractOperator *op = CriteriaOperator(leaf->Operator);
        QString inner;
        if (form == TextForm::Filter) {
            inner = leaf->GetFilterCondition();
        } else {
            inner = leaf->GetCaption() + QLatin1Char(' ') + (op ? op->GetText() : QStringLiteral("?"));
            if (leaf->Operator != ocNull)
                inner += QLatin1Char(' ') + leaf->DisplayValue;
        }
        if (leaf->IsNot)
            inner = QLatin1String("NOT (") + inner + QLatin1Char(')');
        parts << QLatin1Char('(') + inner + QLatin1Char(')');
    }
    QString text = parts.join(list.BoolOperator == boOr ? QLatin1String(" OR ") : QLatin1String(" AND "));
    if (list.IsNot)
        text = QLatin1String("NOT (") + text + QLatin1Char(')');
    return text;
}

TuxCriteriaItem *findLeaf(const TuxCriteriaItemList &list, const QString &name)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        TuxCustomCriteriaItem *item = list.GetItem(i);
        if (item->IsList()) {
            if (TuxCriteriaItem *found = findLeaf(*static_cast<TuxCriteriaItemList *>(item), name))
                return found;
        } else if (static_cast<TuxCriteriaItem *>(item)->Name == name) {
            return static_cast<TuxCriteriaItem *>(item);
        }
    }
    return nullptr;
}

} // namespace

QString TuxCriteria::GetDisplayText() const { return listText(*m_root, TextForm::Display); }
QString TuxCriteria::GetFilterText() const { return listText(*m_root, TextForm::Filter); }

TuxCriteriaItem *TuxCriteria::FindItemByName(const QString &name) const { return findLeaf(*m_root, name); }

void TuxCriteria::RemoveItemsByName(const QString &name)
{
    while (TuxCriteriaItem *leaf = FindItemByName(name)) {
        TuxCriteriaItemList *list = leaf->Parent();
        delete leaf;
        TuxCriteriaItemList *grand = list->Parent();
        if (!grand)
            continue;   // the root stays
        if (list->GetCount() == 1) {
            TuxCustomCriteriaItem *last = list->m_items.takeFirst();
            last->m_parent = grand;
            grand->m_items.append(last);
        }
        if (list->GetCount() == 0)
            delete list;
    }
}

bool TuxCriteria::Evaluate(const TuxCriteriaRow &row) const { return m_root->Evaluate(row); }
