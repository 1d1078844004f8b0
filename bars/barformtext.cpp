#include "bars/barformtext.h"
#include "bars/subitems.h"
#include "bars/barextitems.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/extitemsformtext.h"
#include <map>

namespace {

const char *const dockingNames[] = {"dsNone", "dsLeft", "dsTop", "dsRight", "dsBottom"};
const char *const paintNames[] = {"psStandard", "psCaption", "psCaptionInMenu", "psCaptionGlyph"};
const char *const visibleNames[] = {"ivNever", "ivInCustomizing", "ivAlways"};
const char *const styleNames[] = {"bmsStandard", "bmsEnhanced"};
const char *const animationNames[] = {"maNone", "maRandom", "maUnfold", "maSlide"};
const char *const buttonStyleNames[] = {"bsDefault", "bsChecked", "bsDropDown"};
const char *const layoutNames[] = {"glLeft", "glRight", "glTop", "glBottom"};
const char *const userDefineNames[] = {"udCaption", "udGlyph", "udPaintStyle", "udWidth"};

// ---- writing ----

struct Props
{
    TFormProperties &p;
    void add(const char *name, TFormValue v) { p.emplace_back(QString::fromLatin1(name), std::move(v)); }
    void flag(const char *name, bool v, bool def)
    {
        if (v != def)
            add(name, TFormValue::Boolean(v));
    }
    void num(const char *name, long long v, long long def)
    {
        if (v != def)
            add(name, TFormValue::Integer(v));
    }
    void str(const char *name, const QString &v)
    {
        if (!v.isEmpty())
            add(name, TFormValue::String(v));
    }
    template <std::size_t N> void en(const char *name, int v, int def, const char *const (&names)[N])
    {
        if (v != def && v >= 0 && std::size_t(v) < N)
            add(name, TFormValue::Ident(QString::fromLatin1(names[v])));
    }
};

QString imageText(const QImage &image)
{
    return QString::fromLatin1(PngData(image).toBase64());
}

// PNG data of a glyph, decoded when it is first painted: here only its
// signature and header are checked.
QByteArray pngOf(const TFormValue &v)
{
    const QByteArray png = QByteArray::fromBase64(v.AsString().toLatin1());
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    const auto u32 = [&png](int at) {
        return quint32(quint8(png[at])) << 24 | quint32(quint8(png[at + 1])) << 16 | quint32(quint8(png[at + 2])) << 8 |
               quint32(quint8(png[at + 3]));
    };
    if (png.size() < 33 || !png.startsWith(QByteArray(signature, 8)) || png.mid(12, 4) != "IHDR" || u32(16) == 0 ||
        u32(20) == 0)
        RaiseInvalidPropertyValue();
    return png;
}

QImage imageOf(const TFormValue &v)
{
    QImage image;
    if (!image.loadFromData(QByteArray::fromBase64(v.AsString().toLatin1()), "PNG"))
        RaiseInvalidPropertyValue();
    return image;
}

QStringList dockingSet(TuxBarDockingStyles s)
{
    QStringList items;
    for (int i = 0; i <= dsBottom; ++i)
        if (s & (1 << i))
            items << QString::fromLatin1(dockingNames[i]);
    return items;
}

TuxBarDockingStyles dockingSetOf(const TFormValue &v)
{
    if (v.ValueKind != TFormValue::vkSet)
        RaiseInvalidPropertyValue();
    TuxBarDockingStyles s = 0;
    for (const QString &item : v.Items)
        s |= DockingStyleBit(FormEnumValue<TuxBarDockingStyle>(TFormValue::Ident(item), dockingNames));
    return s;
}

TFormValue linksValue(const TuxBarItemLinks &links)
{
    TFormValue v = TFormValue::Collection();
    for (int i = 0; i < links.Count(); ++i) {
        const TuxBarItemLink *l = links.GetItem(i);
        TFormProperties p;
        Props w{p};
        w.flag("BeginGroup", l->OwnBeginGroup(), false);
        w.num("Data", l->Data, 0);
        if (l->Item())
            w.add("Item", TFormValue::Ident(l->Item()->Name()));
        w.flag("MostRecentlyUsed", l->MostRecentlyUsed(), true);
        w.str("UserCaption", l->UserCaption());
        if (l->UserDefine()) {
            QStringList set;
            for (int b = 0; b < 4; ++b)
                if (l->UserDefine() & (1 << b))
                    set << QString::fromLatin1(userDefineNames[b]);
            w.add("UserDefine", TFormValue::Set(set));
        }
        if (!l->UserGlyph().isNull())
            w.add("UserGlyph.Data", TFormValue::String(imageText(l->UserGlyph())));
        w.en("UserPaintStyle", l->UserPaintStyle(), psStandard, paintNames);
        w.num("UserWidth", l->UserWidth(), 0);
        w.flag("Visible", l->Visible(), true);
        v.CollectionItems.push_back(std::move(p));
    }
    return v;
}

TFormObject itemObject(const TuxBarItem *item, TExtendedItemDefaults &defaults)
{
    TFormObject o;
    o.Name = item->Name();
    o.ClassName = item->ClassName();
    Props w{o.Properties};
    const auto *button = dynamic_cast<const TuxBarButton *>(item);
    const auto *large = dynamic_cast<const TuxBarLargeButton *>(item);
    const auto *edit = dynamic_cast<const TuxBarEdit *>(item);
    if (button) {
        w.flag("AllowAllUp", button->AllowAllUp(), false);
        w.en("ButtonStyle", button->ButtonStyle(), bsDefault, buttonStyleNames);
        w.flag("CloseSubMenuOnClick", button->CloseSubMenuOnClick, true);
    }
    if (large)
        w.flag("AutoGrayScale", large->AutoGrayScale(), true);
    if (const auto *sub = dynamic_cast<const TuxBarSubItem *>(item))
        w.flag("AllowCustomizing", sub->AllowCustomizing, true);
    w.str("Caption", item->Caption());
    w.num("Category", item->Category(), -1);
    w.str("Description", item->Description());
    if (button) {
        w.flag("Down", button->Down(), false);
        w.flag("DropDownEnabled", button->DropDownEnabled(), true);
    }
    w.flag("Enabled", item->Enabled(), true);
    if (item->HasGlyph())
        w.add("Glyph.Data", TFormValue::String(QString::fromLatin1(item->GlyphPng().toBase64())));
    if (large)
        w.en("GlyphLayout", large->GlyphLayout(), glTop, layoutNames);
    if (button)
        w.num("GroupIndex", button->GroupIndex(), 0);
    if (large) {
        w.num("Height", large->Height(), 0);
        w.num("HotImageIndex", large->HotImageIndex(), -1);
    }
    w.num("HelpContext", item->HelpContext, 0);
    w.str("Hint", item->Hint());
    w.num("ImageIndex", item->ImageIndex(), -1);
    if (large)
        w.num("LargeImageIndex", large->LargeImageIndex(), -1);
    if (edit) {
        w.num("MaxLength", edit->MaxLength(), 0);
        w.flag("ReadOnly", edit->ReadOnly, false);
    }
    if (button)
        w.en("PaintStyle", button->PaintStyle(), psStandard, paintNames);
    w.num("ShortCut", item->ShortCut(), 0);
    if (large)
        w.flag("ShowCaption", large->ShowCaption(), true);
    if (auto *wi = dynamic_cast<const TuxBarWindowItem *>(item))
        w.str("Text", wi->Text());
    w.flag("UnclickAfterDoing", item->UnclickAfterDoing, true);
    w.en("Visible", item->Visible(), ivAlways, visibleNames);
    if (edit)
        w.num("Width", edit->Width(), 100);
    if (large)
        w.num("Width", large->Width(), 0);
    if (const auto *list = dynamic_cast<const TuxBarListItem *>(item)) {
        w.num("ItemIndex", list->ItemIndex, -1);
        w.flag("ShowCheck", list->ShowCheck, false);
        w.flag("ShowNumbers", list->ShowNumbers, true);
    }
    if (const auto *sub = dynamic_cast<const TCustomuxBarSubItem *>(item)) {
        w.flag("ShowCaption", sub->ShowCaption(), true);
        if (sub->ItemLinks()->Count() > 0)
            w.add("ItemLinks", linksValue(*sub->ItemLinks()));
    }
    WriteExtendedItemProperties(item, o.Properties, defaults);
    return o;
}

// An item as far as a reset reads it: its name and class, for the links that
// name it, and a sub-item's own links (its menu).
TFormObject itemLayoutObject(const TuxBarItem *item)
{
    TFormObject o;
    o.Name = item->Name();
    o.ClassName = item->ClassName();
    if (const auto *sub = dynamic_cast<const TCustomuxBarSubItem *>(item))
        if (sub->ItemLinks()->Count() > 0)
            o.Properties.emplace_back(QStringLiteral("ItemLinks"), linksValue(*sub->ItemLinks()));
    return o;
}

// ---- reading ----

using ItemFactory = TuxBarItem *(*)(TuxBarManager *);
const std::map<QString, ItemFactory> &itemClasses()
{
    static const std::map<QString, ItemFactory> map = {
        {QStringLiteral("TuxBarButton"), [](TuxBarManager *m) -> TuxBarItem * { return new TuxBarButton(m); }},
        {QStringLiteral("TuxBarEdit"), [](TuxBarManager *m) -> TuxBarItem * { return new TuxBarEdit(m); }},
        {QStringLiteral("TuxBarStatic"), [](TuxBarManager *m) -> TuxBarItem * { return new TuxBarStatic(m); }},
        {QStringLiteral("TuxBarLargeButton"),
         [](TuxBarManager *m) -> TuxBarItem * { return new TuxBarLargeButton(m); }},
        {QStringLiteral("TuxBarSubItem"), [](TuxBarManager *m) -> TuxBarItem * { return new TuxBarSubItem(m); }},
        {QStringLiteral("TuxBarListItem"), [](TuxBarManager *m) -> TuxBarItem * { return new TuxBarListItem(m); }},
        {QStringLiteral("TuxBarContainerItem"),
         [](TuxBarManager *m) -> TuxBarItem * { return new TuxBarContainerItem(m); }},
    };
    return map;
}

void readItem(TuxBarItem *item, const TFormProperties &props)
{
    auto *button = dynamic_cast<TuxBarButton *>(item);
    auto *large = dynamic_cast<TuxBarLargeButton *>(item);
    auto *edit = dynamic_cast<TuxBarEdit *>(item);
    auto *wi = dynamic_cast<TuxBarWindowItem *>(item);
    auto *sub = dynamic_cast<TCustomuxBarSubItem *>(item);
    auto *subItem = dynamic_cast<TuxBarSubItem *>(item);
    auto *list = dynamic_cast<TuxBarListItem *>(item);
    ReadExtendedItemFirst(item, props);
    for (const auto &[name, v] : props) {
        auto is = [&](const char *n) { return SameFormName(name, n); };
        if (is("Caption"))
            item->SetCaption(v.AsString());
        else if (is("Category"))
            item->SetCategory(v.AsInteger());
        else if (is("Description"))
            item->SetDescription(v.AsString());
        else if (is("Enabled"))
            item->SetEnabled(v.AsBoolean());
        else if (is("Glyph.Data"))
            item->SetGlyphPng(pngOf(v));
        else if (is("HelpContext"))
            item->HelpContext = v.AsInteger();
        else if (is("Hint"))
            item->SetHint(v.AsString());
        else if (is("ImageIndex"))
            item->SetImageIndex(v.AsInteger());
        else if (is("ShortCut")) {
            const int s = v.AsInteger();
            if (s < 0 || s > 0xFFFF)
                RaiseInvalidPropertyValue();
            item->SetShortCut(TShortCut(s));
        } else if (is("UnclickAfterDoing"))
            item->UnclickAfterDoing = v.AsBoolean();
        else if (is("Visible"))
            item->SetVisible(FormEnumValue<TuxBarItemVisible>(v, visibleNames));
        else if (button && is("AllowAllUp"))
            button->SetAllowAllUp(v.AsBoolean());
        else if (button && is("ButtonStyle"))
            button->SetButtonStyle(FormEnumValue<TuxBarButtonStyle>(v, buttonStyleNames));
        else if (button && is("CloseSubMenuOnClick"))
            button->CloseSubMenuOnClick = v.AsBoolean();
        else if (button && is("Down"))
            button->SetDownRaw(v.AsBoolean());
        else if (button && is("DropDownEnabled"))
            button->SetDropDownEnabled(v.AsBoolean());
        else if (button && is("GroupIndex"))
            button->SetGroupIndexRaw(v.AsInteger());
        else if (button && is("PaintStyle"))
            button->SetPaintStyle(FormEnumValue<TuxBarPaintStyle>(v, paintNames));
        else if (large && is("AutoGrayScale"))
            large->SetAutoGrayScale(v.AsBoolean());
        else if (large && is("GlyphLayout"))
            large->SetGlyphLayout(FormEnumValue<TuxBarGlyphLayout>(v, layoutNames));
        else if (large && is("Height"))
            large->SetHeight(v.AsInteger());
        else if (large && is("HotImageIndex"))
            large->SetHotImageIndex(v.AsInteger());
        else if (large && is("LargeImageIndex"))
            large->SetLargeImageIndex(v.AsInteger());
        else if (large && is("ShowCaption"))
            large->SetShowCaption(v.AsBoolean());
        else if (large && is("Width"))
            large->SetWidth(v.AsInteger());
        else if (edit && is("MaxLength"))
            edit->SetMaxLength(v.AsInteger());
        else if (edit && is("ReadOnly"))
            edit->ReadOnly = v.AsBoolean();
        else if (edit && is("Width"))
            edit->SetWidth(v.AsInteger());
        else if (wi && is("Text"))
            wi->SetText(v.AsString());
        else if (sub && is("ShowCaption"))
            sub->SetShowCaption(v.AsBoolean());
        else if (sub && is("ItemLinks"))
            continue;   // read once every item exists (they name each other)
        else if (subItem && is("AllowCustomizing"))
            subItem->AllowCustomizing = v.AsBoolean();
        else if (list && is("ItemIndex"))
            list->ItemIndex = v.AsInteger();
        else if (list && is("ShowCheck"))
            list->ShowCheck = v.AsBoolean();
        else if (list && is("ShowNumbers"))
            list->ShowNumbers = v.AsBoolean();
        else if (!ReadExtendedItemProperty(item, name, v))
            RaiseUnknownProperty(name);
    }
}

void readLinks(TuxBarManager &m, TuxBarItemLinks *links, const TFormValue &v)
{
    if (v.ValueKind != TFormValue::vkCollection)
        RaiseInvalidPropertyValue();
    for (const auto &props : v.CollectionItems) {
        TuxBarItemLink *l = links->Add();
        // The item first: overrides compare with the item's values.
        for (const auto &[name, value] : props)
            if (SameFormName(name, "Item")) {
                TuxBarItem *item = m.FindItemByName(value.AsIdent());
                if (item)
                    l->SetItem(item);   // a link whose item is missing goes in FinishLoading
            }
        for (const auto &[name, value] : props) {
            auto is = [&](const char *n) { return SameFormName(name, n); };
            if (is("Item"))
                continue;
            if (is("BeginGroup"))
                l->SetBeginGroup(value.AsBoolean());
            else if (is("Data"))
                l->Data = value.AsInteger();
            else if (is("MostRecentlyUsed"))
                l->SetMostRecentlyUsed(value.AsBoolean());
            else if (is("UserCaption"))
                l->SetUserCaption(value.AsString());
            else if (is("UserDefine")) {
                if (value.ValueKind != TFormValue::vkSet)
                    RaiseInvalidPropertyValue();
                TuxBarUserDefines d = 0;
                for (const QString &s : value.Items)
                    d |= TuxBarUserDefines(1u << FormEnumValue<int>(TFormValue::Ident(s), userDefineNames));
                l->SetUserDefine(d);
            } else if (is("UserGlyph.Data"))
                l->SetUserGlyph(imageOf(value));
            else if (is("UserPaintStyle"))
                l->SetUserPaintStyle(FormEnumValue<TuxBarPaintStyle>(value, paintNames));
            else if (is("UserWidth"))
                l->SetUserWidth(value.AsInteger());
            else if (is("Visible"))
                l->SetVisible(value.AsBoolean());
            else
                RaiseUnknownProperty(name);
        }
    }
}

void readBar(TuxBarManager &m, TuxBar *bar, const TFormProperties &props)
{
    for (const auto &[name, v] : props) {
        auto is = [&](const char *n) { return SameFormName(name, n); };
        if (is("AllowClose"))
            bar->SetAllowClose(v.AsBoolean());
        else if (is("AllowCustomizing"))
            bar->AllowCustomizing = v.AsBoolean();
        else if (is("AllowQuickCustomizing"))
            bar->SetAllowQuickCustomizing(v.AsBoolean());
        else if (is("AllowReset"))
            bar->AllowReset = v.AsBoolean();
        else if (is("Caption"))
            bar->SetCaption(v.AsString());
        else if (is("DockedDockingStyle"))
            bar->DockedDockingStyle = FormEnumValue<TuxBarDockingStyle>(v, dockingNames);
        else if (is("DockedLeft"))
            bar->SetDockedLeft(v.AsInteger());
        else if (is("DockedTop"))
            bar->SetDockedTop(v.AsInteger());
        else if (is("DockingStyle"))
            bar->SetDockingStyle(FormEnumValue<TuxBarDockingStyle>(v, dockingNames));
        else if (is("FloatLeft"))
            bar->SetFloatLeft(v.AsInteger());
        else if (is("FloatTop"))
            bar->SetFloatTop(v.AsInteger());
        else if (is("FloatClientWidth"))
            bar->SetFloatClientWidth(v.AsInteger());
        else if (is("FloatClientHeight"))
            bar->SetFloatClientHeight(v.AsInteger());
        else if (is("Hidden"))
            bar->Hidden = v.AsBoolean();
        else if (is("IsMainMenu"))
            bar->SetIsMainMenu(v.AsBoolean());
        else if (is("ItemLinks"))
            readLinks(m, bar->ItemLinks(), v);
        else if (is("Name"))
            bar->SetName(v.AsString());
        else if (is("NotDocking"))
            bar->NotDocking = dockingSetOf(v);
        else if (is("OneOnRow"))
            bar->OneOnRow = v.AsBoolean();
        else if (is("RotateWhenVertical"))
            bar->SetRotateWhenVertical(v.AsBoolean());
        else if (is("Row"))
            bar->SetRow(v.AsInteger());
        else if (is("UseRecentItems"))
            bar->SetUseRecentItems(v.AsBoolean());
        else if (is("UseRestSpace"))
            bar->SetUseRestSpace(v.AsBoolean());
        else if (is("Visible"))
            bar->SetVisible(v.AsBoolean());
        else if (is("WholeRow"))
            bar->SetWholeRow(v.AsBoolean());
        else
            RaiseUnknownProperty(name);
    }
}

} // namespace

TFormObject WriteBarManagerForm(const TuxBarManager &cm, TBarFormContent content)
{
    auto &m = const_cast<TuxBarManager &>(cm);
    TFormObject o;
    o.Name = m.Name();
    o.ClassName = QStringLiteral("TuxBarManager");
    Props w{o.Properties};
    w.flag("AllowReset", m.AllowReset, true);
    w.flag("AlwaysSaveText", m.AlwaysSaveText, false);
    w.flag("AutoDockColor", m.AutoDockColor(), true);
    w.flag("AutoHideEmptyBars", m.AutoHideEmptyBars(), false);
    w.add("Font.Height", TFormValue::Integer(m.Font().Height()));
    w.add("Font.Name", TFormValue::String(m.Font().Name()));
    TFormValue bars = TFormValue::Collection();
    for (int i = 0; i < m.Bars()->Count(); ++i) {
        const TuxBar *b = m.Bars()->GetItem(i);
        TFormProperties p;
        Props bw{p};
        bw.flag("AllowClose", b->AllowClose(), true);
        bw.flag("AllowCustomizing", b->AllowCustomizing, true);
        bw.flag("AllowQuickCustomizing", b->AllowQuickCustomizing(), true);
        bw.flag("AllowReset", b->AllowReset, true);
        bw.add("Caption", TFormValue::String(b->Caption()));
        bw.en("DockedDockingStyle", b->DockedDockingStyle, dsTop, dockingNames);
        bw.add("DockedLeft", TFormValue::Integer(b->DockedLeft()));
        bw.add("DockedTop", TFormValue::Integer(b->DockedTop()));
        bw.add("DockingStyle", TFormValue::Ident(QString::fromLatin1(dockingNames[b->DockingStyle()])));
        bw.add("FloatLeft", TFormValue::Integer(b->FloatLeft()));
        bw.add("FloatTop", TFormValue::Integer(b->FloatTop()));
        bw.add("FloatClientWidth", TFormValue::Integer(b->FloatClientWidth()));
        bw.add("FloatClientHeight", TFormValue::Integer(b->FloatClientHeight()));
        bw.flag("Hidden", b->Hidden, false);
        bw.flag("IsMainMenu", b->IsMainMenu(), false);
        bw.add("ItemLinks", linksValue(*b->ItemLinks()));
        bw.add("Name", TFormValue::String(b->Name()));
        if (b->NotDocking)
            bw.add("NotDocking", TFormValue::Set(dockingSet(b->NotDocking)));
        bw.add("OneOnRow", TFormValue::Boolean(b->OneOnRow));
        bw.flag("RotateWhenVertical", b->RotateWhenVertical(), true);
        bw.add("Row", TFormValue::Integer(b->Row()));
        bw.flag("UseRecentItems", b->UseRecentItems(), true);
        bw.flag("UseRestSpace", b->UseRestSpace(), false);
        bw.add("Visible", TFormValue::Boolean(b->LoadedVisible >= 0 ? b->LoadedVisible != 0 : b->Visible()));
        bw.add("WholeRow", TFormValue::Boolean(b->WholeRow()));
        bars.CollectionItems.push_back(std::move(p));
    }
    w.add("Bars", std::move(bars));
    w.num("ButtonArrowWidth", m.ButtonArrowWidth(), 9);
    w.flag("CanCustomize", m.CanCustomize, true);
    TFormValue cats = TFormValue::Collection();
    for (int i = 0; i < m.Categories().Count(); ++i) {
        TFormProperties p;
        Props cw{p};
        cw.add("Caption", TFormValue::String(m.Categories()[i]));
        cw.en("ItemsVisible", m.GetCategoryItemsVisible(i), ivAlways, visibleNames);
        cw.flag("Visible", m.GetCategoryVisible(i), true);
        cats.CollectionItems.push_back(std::move(p));
    }
    w.add("Categories", std::move(cats));
    if (!m.AutoDockColor())
        w.add("DockColor", TFormValue::Integer(qint64(m.DockColor())));
    w.flag("FlatCloseButton", m.FlatCloseButton(), false);
    w.num("HelpContext", m.HelpContext, 0);
    w.str("IniFileName", m.IniFileName);
    w.num("LargeButtonArrowWidth", m.LargeButtonArrowWidth(), 14);
    w.flag("LargeIcons", m.LargeIcons(), false);
    w.en("MenuAnimations", m.MenuAnimations(), maNone, animationNames);
    w.flag("MenusShowRecentItemsFirst", m.MenusShowRecentItemsFirst(), true);
    w.num("MostRecentItemsPercents", m.MostRecentItemsPercents(), 95);
    if (m.NotDocking)
        w.add("NotDocking", TFormValue::Set(dockingSet(m.NotDocking)));
    w.str("RegistryPath", m.RegistryPath);
    w.flag("ShowCloseButton", m.ShowCloseButton(), false);
    w.flag("ShowHelpButton", m.ShowHelpButton(), false);
    w.flag("ShowFullMenusAfterDelay", m.ShowFullMenusAfterDelay(), true);
    w.flag("ShowHint", m.ShowHint(), true);
    w.flag("ShowHintForDisabledItems", m.ShowHintForDisabledItems, true);
    w.flag("ShowShortCutInHint", m.ShowShortCutInHint(), false);
    w.flag("StoreInIniFile", m.StoreInIniFile, false);
    w.flag("StoreInRegistry", m.StoreInRegistry, false);
    w.flag("StretchGlyphs", m.StretchGlyphs, true);
    w.en("Style", m.Style(), bmsEnhanced, styleNames);
    w.flag("SunkenBorder", m.SunkenBorder(), false);
    w.flag("UseF10ForMenu", m.UseF10ForMenu, true);
    w.flag("AllowCallFromAnotherForm", m.AllowCallFromAnotherForm, false);
    w.flag("UseFullReset", m.UseFullReset, false);
    w.add("UseSystemFont", TFormValue::Boolean(m.UseSystemFont()));
    w.num("WaitForDockingTime", m.WaitForDockingTime(), 21);
    // The items with a category, in item-list order, as children.
    TExtendedItemDefaults defaults;
    for (int i = 0; i < m.GetItemCount(); ++i)
        if (m.GetItem(i)->Category() >= 0)
            o.Children.push_back(content == TBarFormContent::Layout ? itemLayoutObject(m.GetItem(i))
                                                                     : itemObject(m.GetItem(i), defaults));
    return o;
}

void ReadBarManagerForm(TuxBarManager &m, const TFormObject &o)
{
    if (o.ClassName != QStringLiteral("TuxBarManager"))
        RaiseClassNotFound(o.ClassName);
    m.BeginLoading();
    struct EndLoading
    {
        TuxBarManager &m;
        ~EndLoading()
        {
            try {
                ExtendedItemsLoaded(m);
            } catch (...) {
                // A step that fails leaves its item as read.
            }
            m.Loaded();
        }
    } end{m};
    if (!o.Name.isEmpty())
        m.SetName(o.Name);
    for (const TFormObject &child : o.Children) {
        const auto it = itemClasses().find(child.ClassName);
        TuxBarItem *item = it != itemClasses().end() ? it->second(&m) : CreateExtendedBarItem(child.ClassName, &m);
        if (!item)
            RaiseClassNotFound(child.ClassName);
        item->SetName(child.Name);
        readItem(item, child.Properties);
    }
    // The links of sub-menus name other items: read when all exist.
    for (const TFormObject &child : o.Children)
        for (const auto &[name, v] : child.Properties)
            if (SameFormName(name, "ItemLinks"))
                if (auto *sub = dynamic_cast<TCustomuxBarSubItem *>(m.FindItemByName(child.Name)))
                    readLinks(m, sub->ItemLinks(), v);
    QString fontName;
    int fontHeight = 0;
    bool useSystemFont = true;
    for (const auto &[name, v] : o.Properties) {
        auto is = [&](const char *n) { return SameFormName(name, n); };
        if (is("AllowReset"))
            m.AllowReset = v.AsBoolean();
        else if (is("AllowCallFromAnotherForm"))
            m.AllowCallFromAnotherForm = v.AsBoolean();
        else if (is("AlwaysSaveText"))
            m.AlwaysSaveText = v.AsBoolean();
        else if (is("AutoDockColor"))
            m.SetAutoDockColor(v.AsBoolean());
        else if (is("AutoHideEmptyBars"))
            m.SetAutoHideEmptyBars(v.AsBoolean());
        else if (is("Font.Height"))
            fontHeight = v.AsInteger();
        else if (is("Font.Name"))
            fontName = v.AsString();
        else if (is("Bars")) {
            if (v.ValueKind != TFormValue::vkCollection)
                RaiseInvalidPropertyValue();
            for (const auto &props : v.CollectionItems)
                readBar(m, m.Bars()->Add(), props);
        } else if (is("ButtonArrowWidth"))
            m.SetButtonArrowWidth(v.AsInteger());
        else if (is("CanCustomize"))
            m.CanCustomize = v.AsBoolean();
        else if (is("Categories")) {
            if (v.ValueKind != TFormValue::vkCollection)
                RaiseInvalidPropertyValue();
            QStringList names;
            for (const auto &props : v.CollectionItems)
                for (const auto &[pn, pv] : props)
                    if (SameFormName(pn, "Caption"))
                        names << pv.AsString();
            if (names.isEmpty())
                names << uxBarResString(39101);
            m.Categories().SetNamesRaw(names);
            int index = 0;
            for (const auto &props : v.CollectionItems) {
                for (const auto &[pn, pv] : props) {
                    if (SameFormName(pn, "ItemsVisible"))
                        m.SetCategoryItemsVisible(index, FormEnumValue<TuxBarItemVisible>(pv, visibleNames));
                    else if (SameFormName(pn, "Visible"))
                        m.SetCategoryVisible(index, pv.AsBoolean());
                    else if (!SameFormName(pn, "Caption"))
                        RaiseUnknownProperty(pn);
                }
                ++index;
            }
        } else if (is("DockColor"))
            m.SetDockColor(TColor(v.AsInteger()));
        else if (is("HelpContext"))
            m.HelpContext = int(v.AsInteger());
        else if (is("IniFileName"))
            m.IniFileName = v.AsString();
        else if (is("LargeButtonArrowWidth"))
            m.SetLargeButtonArrowWidth(v.AsInteger());
        else if (is("LargeIcons"))
            m.SetLargeIcons(v.AsBoolean());
        else if (is("MenuAnimations"))
            m.SetMenuAnimations(FormEnumValue<TuxBarMenuAnimations>(v, animationNames));
        else if (is("MenusShowRecentItemsFirst"))
            m.SetMenusShowRecentItemsFirst(v.AsBoolean());
        else if (is("MostRecentItemsPercents"))
            m.SetMostRecentItemsPercents(v.AsInteger());
        else if (is("NotDocking"))
            m.NotDocking = dockingSetOf(v);
        else if (is("RegistryPath"))
            m.RegistryPath = v.AsString();
        else if (is("ShowCloseButton"))
            m.SetShowCloseButton(v.AsBoolean());
        else if (is("FlatCloseButton"))
            m.SetFlatCloseButton(v.AsBoolean());
        else if (is("ShowHelpButton"))
            m.SetShowHelpButton(v.AsBoolean());
        else if (is("ShowFullMenusAfterDelay"))
            m.SetShowFullMenusAfterDelay(v.AsBoolean());
        else if (is("ShowHint"))
            m.SetShowHint(v.AsBoolean());
        else if (is("ShowHintForDisabledItems"))
            m.ShowHintForDisabledItems = v.AsBoolean();
        else if (is("ShowShortCutInHint"))
            m.SetShowShortCutInHint(v.AsBoolean());
        else if (is("StoreInIniFile"))
            m.StoreInIniFile = v.AsBoolean();
        else if (is("StoreInRegistry"))
            m.StoreInRegistry = v.AsBoolean();
        else if (is("StretchGlyphs"))
            m.StretchGlyphs = v.AsBoolean();
        else if (is("Style"))
            m.SetStyle(FormEnumValue<TuxBarManagerStyle>(v, styleNames));
        else if (is("SunkenBorder"))
            m.SetSunkenBorder(v.AsBoolean());
        else if (is("UseFullReset"))
            m.UseFullReset = v.AsBoolean();
        else if (is("UseF10ForMenu"))
            m.UseF10ForMenu = v.AsBoolean();
        else if (is("UseSystemFont"))
            useSystemFont = v.AsBoolean();
        else if (is("WaitForDockingTime"))
            m.SetWaitForDockingTime(v.AsInteger());
        else
            RaiseUnknownProperty(name);
    }
    if (!useSystemFont) {
        if (!fontName.isEmpty())
            m.Font().SetName(fontName);
        if (fontHeight != 0)
            m.Font().SetHeight(fontHeight);
        m.FontChanged();
    }
}
