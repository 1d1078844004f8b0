#include "bars/extitemsformtext.h"

#include "bars/barcolorcombos.h"
#include "bars/bardatecombo.h"
#include "bars/barimagecombo.h"
#include "bars/barlookupcombo.h"
#include "bars/barmanager.h"
#include "bars/barnavigator.h"
#include "bars/barspinedit.h"
#include "bars/bartreeviewcombo.h"
#include "bars/toolbarslistitem.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

namespace {

const char *const sortNames[] = {"stNone", "stData", "stText", "stBoth"};
const char *const prefixPlaceNames[] = {"ppStart", "ppEnd"};
const char *const valueTypeNames[] = {"svtInteger", "svtFloat"};
const char *const navButtonNames[] = {"uxbnFirst", "uxbnPrior", "uxbnNext",  "uxbnLast", "uxbnInsert",
                                      "uxbnDelete", "uxbnEdit", "uxbnPost", "uxbnCancel", "uxbnRefresh"};

using Tree = TuxBarTreeViewCombo;
using Lookup = TuxBarLookupCombo;
using Color = TuxBarColorCombo;
using Spin = TuxBarSpinEdit;

using ItemFactory = TuxBarItem *(*)(TuxBarManager *);
template <class C> TuxBarItem *make(TuxBarManager *m) { return new C(m); }

const std::map<QString, ItemFactory> &extendedClasses()
{
    static const std::map<QString, ItemFactory> map = {
        {QStringLiteral("TuxBarCombo"), &make<TuxBarCombo>},
        {QStringLiteral("TuxBarColorCombo"), &make<TuxBarColorCombo>},
        {QStringLiteral("TuxBarFontNameCombo"), &make<TuxBarFontNameCombo>},
        {QStringLiteral("TuxBarDateCombo"), &make<TuxBarDateCombo>},
        {QStringLiteral("TuxBarTreeViewCombo"), &make<TuxBarTreeViewCombo>},
        {QStringLiteral("TuxBarImageCombo"), &make<TuxBarImageCombo>},
        {QStringLiteral("TuxBarLookupCombo"), &make<TuxBarLookupCombo>},
        {QStringLiteral("TuxBarSpinEdit"), &make<TuxBarSpinEdit>},
        {QStringLiteral("TuxBarToolbarsListItem"), &make<TuxBarToolbarsListItem>},
        {QStringLiteral("TuxBarDBNavButton"), &make<TuxBarDBNavButton>},
    };
    return map;
}

// One property of an extended class: its value as written and its setter.
struct Property
{
    const char *name;
    bool (*applies)(const TuxBarItem *);
    std::function<TFormValue(const TuxBarItem &)> get;
    std::function<void(TuxBarItem &, const TFormValue &)> set;
};

template <class C> bool isA(const TuxBarItem *item) { return dynamic_cast<const C *>(item) != nullptr; }
// The string rows are stored only where the program gives them (not the
// colour and font combos, which make their own).
bool hasStoredRows(const TuxBarItem *item) { return isA<TuxBarCombo>(item) || isA<TuxBarImageCombo>(item); }

template <class C, class Get, class Set>
Property prop(const char *name, Get get, Set set, bool (*applies)(const TuxBarItem *) = &isA<C>)
{
    return {name, applies, [get](const TuxBarItem &i) { return get(dynamic_cast<const C &>(i)); },
            [set](TuxBarItem &i, const TFormValue &v) { set(dynamic_cast<C &>(i), v); }};
}

template <class C> Property flag(const char *name, bool C::*member)
{
    return prop<C>(name, [member](const C &c) { return TFormValue::Boolean(c.*member); },
                   [member](C &c, const TFormValue &v) { c.*member = v.AsBoolean(); });
}

template <std::size_t N> TFormValue enumValue(int v, const char *const (&names)[N])
{
    return TFormValue::Ident(v >= 0 && std::size_t(v) < N ? QString::fromLatin1(names[v]) : QString());
}

TFormValue colorValue(TColor c) { return TFormValue::Integer(qint64(c)); }

TFormValue stringList(const QStringList &items)
{
    std::vector<TFormValue> list;
    for (const QString &s : items)
        list.push_back(TFormValue::String(s));
    return TFormValue::List(std::move(list));
}

QStringList stringsOf(const TFormValue &v)
{
    if (v.ValueKind != TFormValue::vkList)
        RaiseInvalidPropertyValue();
    QStringList out;
    for (const TFormValue &item : v.ListItems)
        out << item.AsString();
    return out;
}

TFormValue imageIndexes(const TuxBarImageCombo &c)
{
    std::vector<TFormValue> list;
    for (int i = 0; i < c.Items().size(); ++i)
        list.push_back(TFormValue::Integer(c.GetRowImageIndex(i)));
    return TFormValue::List(std::move(list));
}

void setImageIndexes(TuxBarImageCombo &c, const TFormValue &v)
{
    if (v.ValueKind != TFormValue::vkList)
        RaiseInvalidPropertyValue();
    std::vector<int> indexes;
    for (const TFormValue &item : v.ListItems)
        indexes.push_back(item.AsInteger());
    c.SetImageIndexes(indexes);
}

// Read before the others (and before the base properties such as Text):
// what the rest depends on.
const std::vector<Property> &firstProperties()
{
    static const std::vector<Property> props = {
        prop<TuxBarCustomCombo>(
            "Items.Strings", [](const TuxBarCustomCombo &c) { return stringList(c.Items()); },
            [](TuxBarCustomCombo &c, const TFormValue &v) { c.SetItems(stringsOf(v)); }, &hasStoredRows),
        prop<TuxBarImageCombo>("ImageIndexes", &imageIndexes, &setImageIndexes),
        // The colours' rows before the colour; the spin's type, range and prefix before its text.
        prop<Spin>("ValueType", [](const Spin &c) { return enumValue(c.ValueType(), valueTypeNames); },
                   [](Spin &c, const TFormValue &v) {
                       c.SetValueType(FormEnumValue<TuxBarSpinEditValueType>(v, valueTypeNames));
                   }),
        prop<Spin>("Prefix", [](const Spin &c) { return TFormValue::String(c.Prefix()); },
                   [](Spin &c, const TFormValue &v) { c.SetPrefix(v.AsString()); }),
        prop<Spin>("PrefixPlace", [](const Spin &c) { return enumValue(c.PrefixPlace(), prefixPlaceNames); },
                   [](Spin &c, const TFormValue &v) {
                       c.SetPrefixPlace(FormEnumValue<TuxBarSpinEditPrefixPlace>(v, prefixPlaceNames));
                   }),
        prop<Spin>("MinValue", [](const Spin &c) { return TFormValue::FloatNumber(c.MinValue()); },
                   [](Spin &c, const TFormValue &v) { c.SetMinValue(v.AsFloat()); }),
        prop<Spin>("MaxValue", [](const Spin &c) { return TFormValue::FloatNumber(c.MaxValue()); },
                   [](Spin &c, const TFormValue &v) { c.SetMaxValue(v.AsFloat()); }),
        prop<Spin>("Increment", [](const Spin &c) { return TFormValue::FloatNumber(c.Increment()); },
                   [](Spin &c, const TFormValue &v) { c.SetIncrement(v.AsFloat()); }),
        prop<Color>("ShowAutoColor", [](const Color &c) { return TFormValue::Boolean(c.ShowAutoColor()); },
                    [](Color &c, const TFormValue &v) { c.SetShowAutoColor(v.AsBoolean()); }),
    };
    return props;
}

// The rest, in the order they are written.
const std::vector<Property> &properties()
{
    static const std::vector<Property> props = {
        flag<Tree>("AllowResizing", &Tree::AllowResizing),
        flag<Lookup>("AllowResizing", &Lookup::AllowResizing),
        prop<Color>("AutoColor", [](const Color &c) { return colorValue(c.AutoColor()); },
                    [](Color &c, const TFormValue &v) { c.SetAutoColor(TColor(v.AsInteger())); }),
        prop<Color>("AutoColorText", [](const Color &c) { return TFormValue::String(c.AutoColorText()); },
                    [](Color &c, const TFormValue &v) { c.SetAutoColorText(v.AsString()); }),
        flag<Tree>("ChooseByDblClick", &Tree::ChooseByDblClick),
        prop<Color>("Color", [](const Color &c) { return colorValue(c.Color()); },
                    [](Color &c, const TFormValue &v) { c.SetColor(TColor(v.AsInteger())); }),
        prop<Lookup>("Color", [](const Lookup &c) { return colorValue(c.Color); },
                     [](Lookup &c, const TFormValue &v) { c.Color = TColor(v.AsInteger()); }),
        prop<Color>("CustomColorText", [](const Color &c) { return TFormValue::String(c.CustomColorText()); },
                    [](Color &c, const TFormValue &v) { c.SetCustomColorText(v.AsString()); }),
        prop<TuxBarCustomCombo>("DropDownCount", [](const TuxBarCustomCombo &c) { return TFormValue::Integer(c.DropDownCount); },
                                [](TuxBarCustomCombo &c, const TFormValue &v) { c.DropDownCount = v.AsInteger(); }),
        prop<Tree>("DropDownHeight", [](const Tree &c) { return TFormValue::Integer(c.DropDownHeight()); },
                   [](Tree &c, const TFormValue &v) { c.SetDropDownHeight(v.AsInteger()); }),
        prop<Tree>("DropDownWidth", [](const Tree &c) { return TFormValue::Integer(c.DropDownWidth()); },
                   [](Tree &c, const TFormValue &v) { c.SetDropDownWidth(v.AsInteger()); }),
        prop<TuxBarCustomCombo>("DropDownWidth", [](const TuxBarCustomCombo &c) { return TFormValue::Integer(c.DropDownWidth); },
                                [](TuxBarCustomCombo &c, const TFormValue &v) { c.DropDownWidth = v.AsInteger(); }),
        flag<Tree>("FullExpand", &Tree::FullExpand),
        flag<Lookup>("ImmediateDropDown", &Lookup::ImmediateDropDown),
        prop<Tree>("Indent", [](const Tree &c) { return TFormValue::Integer(c.Indent()); },
                   [](Tree &c, const TFormValue &v) { c.SetIndent(v.AsInteger()); }),
        prop<TuxBarCustomCombo>("ItemHeight", [](const TuxBarCustomCombo &c) { return TFormValue::Integer(c.ItemHeight); },
                                [](TuxBarCustomCombo &c, const TFormValue &v) { c.ItemHeight = v.AsInteger(); }),
        // The colour and font combos' rows are their own: their text and colour give the row.
        prop<TuxBarCustomCombo>(
            "ItemIndex", [](const TuxBarCustomCombo &c) { return TFormValue::Integer(c.ItemIndex()); },
            [](TuxBarCustomCombo &c, const TFormValue &v) { c.SetItemIndex(v.AsInteger()); }, &hasStoredRows),
        prop<Lookup>("KeyField", [](const Lookup &c) { return TFormValue::String(c.KeyField()); },
                     [](Lookup &c, const TFormValue &v) { c.SetKeyField(v.AsString()); }),
        prop<Lookup>("ListField", [](const Lookup &c) { return TFormValue::String(c.ListField()); },
                     [](Lookup &c, const TFormValue &v) { c.SetListField(v.AsString()); }),
        prop<Lookup>("ListFieldIndex", [](const Lookup &c) { return TFormValue::Integer(c.ListFieldIndex()); },
                     [](Lookup &c, const TFormValue &v) { c.SetListFieldIndex(v.AsInteger()); }),
                        prop<TuxBarDBNavButton>(
            "NavButton", [](const TuxBarDBNavButton &c) { return enumValue(c.NavButton(), navButtonNames); },
            [](TuxBarDBNavButton &c, const TFormValue &v) {
                c.SetNavButton(FormEnumValue<TuxBarDBNavButtonType>(v, navButtonNames));
            }),
        prop<Lookup>("PopupWidth", [](const Lookup &c) { return TFormValue::Integer(c.PopupWidth); },
                     [](Lookup &c, const TFormValue &v) { c.PopupWidth = v.AsInteger(); }),
                        prop<Lookup>("RowCount", [](const Lookup &c) { return TFormValue::Integer(c.RowCount()); },
                     [](Lookup &c, const TFormValue &v) { c.SetRowCount(v.AsInteger()); }),
        prop<Tree>("ShowButtons", [](const Tree &c) { return TFormValue::Boolean(c.ShowButtons()); },
                   [](Tree &c, const TFormValue &v) { c.SetShowButtons(v.AsBoolean()); }),
        flag<TuxBarDateCombo>("ShowClearButton", &TuxBarDateCombo::ShowClearButton),
        prop<Color>("ShowCustomColorButton", [](const Color &c) { return TFormValue::Boolean(c.ShowCustomColorButton()); },
                    [](Color &c, const TFormValue &v) { c.SetShowCustomColorButton(v.AsBoolean()); }),
        prop<TCustomuxBarCombo>("ShowEditor", [](const TCustomuxBarCombo &c) { return TFormValue::Boolean(c.ShowEditor()); },
                                [](TCustomuxBarCombo &c, const TFormValue &v) { c.SetShowEditor(v.AsBoolean()); }),
        prop<Tree>("ShowLines", [](const Tree &c) { return TFormValue::Boolean(c.ShowLines()); },
                   [](Tree &c, const TFormValue &v) { c.SetShowLines(v.AsBoolean()); }),
        prop<Tree>("ShowRoot", [](const Tree &c) { return TFormValue::Boolean(c.ShowRoot()); },
                   [](Tree &c, const TFormValue &v) { c.SetShowRoot(v.AsBoolean()); }),
        prop<TuxBarImageCombo>("ShowText", [](const TuxBarImageCombo &c) { return TFormValue::Boolean(c.ShowText()); },
                               [](TuxBarImageCombo &c, const TFormValue &v) { c.SetShowText(v.AsBoolean()); }),
        flag<TuxBarDateCombo>("ShowTodayButton", &TuxBarDateCombo::ShowTodayButton),
        prop<TuxBarCustomCombo>("Sorted", [](const TuxBarCustomCombo &c) { return TFormValue::Boolean(c.Sorted()); },
                                [](TuxBarCustomCombo &c, const TFormValue &v) { c.SetSorted(v.AsBoolean()); }),
        prop<Tree>("SortType", [](const Tree &c) { return enumValue(c.SortType(), sortNames); },
                   [](Tree &c, const TFormValue &v) { c.SetSortType(FormEnumValue<TSortType>(v, sortNames)); }),
    };
    return props;
}

bool sameValue(const TFormValue &a, const TFormValue &b)
{
    if (a.ValueKind != b.ValueKind)
        return false;
    switch (a.ValueKind) {
    case TFormValue::vkIdent: case TFormValue::vkString: return a.Text == b.Text;
    case TFormValue::vkInteger: return a.Number == b.Number;
    case TFormValue::vkFloat: return a.Float == b.Float;
    case TFormValue::vkSet: return a.Items == b.Items;
    case TFormValue::vkList:
        if (a.ListItems.size() != b.ListItems.size())
            return false;
        for (std::size_t i = 0; i < a.ListItems.size(); ++i)
            if (!sameValue(a.ListItems[i], b.ListItems[i]))
                return false;
        return true;
    case TFormValue::vkCollection: return false;
    }
    return false;
}

bool isExtended(const TuxBarItem *item)
{
    return item && extendedClasses().count(item->ClassName()) > 0;
}

} // namespace

// The manager goes before its form; the items go with the manager.
struct TExtendedItemDefaults::Scratch
{
    QWidget form;
    std::unique_ptr<TuxBarManager> manager;
    std::map<QString, TuxBarItem *> items;
};

TExtendedItemDefaults::TExtendedItemDefaults() = default;
TExtendedItemDefaults::~TExtendedItemDefaults() = default;

const TuxBarItem *TExtendedItemDefaults::Of(const QString &className)
{
    if (!m_scratch) {
        m_scratch = std::make_unique<Scratch>();
        m_scratch->form.setObjectName(QStringLiteral("TempForm"));
        m_scratch->manager = std::make_unique<TuxBarManager>(&m_scratch->form, QStringLiteral("uxBarManDefaults"));
    }
    auto it = m_scratch->items.find(className);
    if (it == m_scratch->items.end())
        it = m_scratch->items.emplace(className, CreateExtendedBarItem(className, m_scratch->manager.get())).first;
    return it->second;
}

TuxBarItem *CreateExtendedBarItem(const QString &className, TuxBarManager *manager)
{
    const auto it = extendedClasses().find(className);
    if (it == extendedClasses().end())
        return nullptr;
    TuxBarItem *item = it->second(manager);
    // The text waits for the nodes, which come after it.
    if (auto *tree = dynamic_cast<TuxBarTreeViewCombo *>(item); tree && manager->Loading())
        tree->Loading = true;
    return item;
}

void WriteExtendedItemProperties(const TuxBarItem *item, TFormProperties &props, TExtendedItemDefaults &defaults)
{
    if (!isExtended(item))
        return;
    const TuxBarItem *fresh = defaults.Of(item->ClassName());
    for (const std::vector<Property> *list : {&firstProperties(), &properties()})
        for (const Property &p : *list) {
            if (!p.applies(item) || !p.get)
                continue;
            const TFormValue v = p.get(*item);
            if (!fresh || !sameValue(v, p.get(*fresh)))
        props.emplace_back(QString::fromLatin1(p.name), v);
        }
    if (const auto *kept = dynamic_cast<const TFormKeptProperties *>(item))
        props.insert(props.end(), kept->KeptFormProperties.begin(), kept->KeptFormProperties.end());
}

void ReadExtendedItemFirst(TuxBarItem *item, const TFormProperties &props)
{
    if (!isExtended(item))
        return;
    for (const Property &p : firstProperties())
        for (const auto &[name, value] : props)
            if (p.applies(item) && SameFormName(name, p.name))
                p.set(*item, value);
}

bool ReadExtendedItemProperty(TuxBarItem *item, const QString &name, const TFormValue &value)
{
    if (!isExtended(item))
        return false;
    for (const Property &p : firstProperties())
        if (p.applies(item) && SameFormName(name, p.name))
            return true;   // read first
    for (const Property &p : properties())
        if (p.applies(item) && p.set && SameFormName(name, p.name)) {
            p.set(*item, value);
            return true;
        }
    if (auto *kept = dynamic_cast<TFormKeptProperties *>(item)) {
        kept->KeptFormProperties.emplace_back(name, value);
        return true;
    }
    return false;
}

void ExtendedItemsLoaded(TuxBarManager &manager)
{
    for (int i = 0; i < manager.GetItemCount(); ++i) {
        TuxBarItem *item = manager.GetItem(i);
        if (auto *tree = dynamic_cast<TuxBarTreeViewCombo *>(item); tree && tree->Loading)
            tree->Loaded();
        else if (auto *nav = dynamic_cast<TuxBarDBNavButton *>(item))
            nav->Loaded();
    }
}
