#include "bars/barmanager.h"
#include "platform/widgets/uierror.h"
#include <QApplication>
#include "bars/barhints.h"
#include "bars/commanddrag.h"
#include "bars/designcopy.h"
#include "bars/customizepopups.h"
#include "bars/customizingform.h"
#include "bars/barhooks.h"
#include "bars/popupmenu.h"
#include "platform/dialogs/dialoghook.h"
#include "bars/subitemcontrols.h"
#include "bars/subitems.h"
#include "bars/submenu.h"
#include "bars/barextitems.h"
#include "bars/barcombo.h"
#include "bars/combocontrols.h"
#include "bars/barspinedit.h"
#include "bars/bardatecombo.h"
#include "bars/barcolorcombos.h"
#include "bars/toolbarslistitem.h"
#include "bars/barimagecombo.h"
#include "bars/barhelpers.h"
#include "bars/dockcontrol.h"
#include "bars/itemcontrols.h"
#include "bars/toolbar.h"
#include "platform/widgets/screenhelpers.h"
#include "platform/widgets/sysfonts.h"
#include <QEvent>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QScreen>
#include <algorithm>

namespace {

std::vector<TuxBarManager *> &managers()
{
    static std::vector<TuxBarManager *> list;
    return list;
}

// Lays out the dock sites again when the form changes its size.
// The application font when the first manager came: while it is unchanged
// the bars use the fixed system menu font.
const QFont &startApplicationFont()
{
    static const QFont font = QApplication::font();
    return font;
}

class FormWatcher : public QObject
{
public:
    explicit FormWatcher(TuxBarManager *m) : m_manager(m)
    {
        // A changed work area, or a screen that came or went, may leave
        // floating bars outside: they are brought back once the change is done.
        auto watch = [this](QScreen *s) {
            connect(s, &QScreen::availableGeometryChanged, this, &FormWatcher::keepOnScreen, Qt::QueuedConnection);
        };
        for (QScreen *s : QGuiApplication::screens())
            watch(s);
        connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen *s) {
            watch(s);
            keepOnScreen();
        });
        connect(qApp, &QGuiApplication::screenRemoved, this, &FormWatcher::keepOnScreen, Qt::QueuedConnection);
    }
    void keepOnScreen()
    {
        GuardedCall([this] { m_manager->KeepFloatingBarsOnScreen(); });
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_manager->Owner())
            return false;
        if ((e->type() == QEvent::Resize || e->type() == QEvent::Show) && !m_manager->OwnerAlignsDockSites)
            m_manager->AlignDockSites();
        GuardedCall([&] { m_manager->HandleOwnerEvent(e); });
        return false;
    }

private:
    TuxBarManager *m_manager;
};

// The item classes of this library and their controls.
const bool registered = [] {
    RegisterBarItemControl(typeid(TuxBarButton), [](TuxBarItemLink *l) { return new TuxBarButtonControl(l); });
    RegisterBarItemControl(typeid(TuxBarEdit), [](TuxBarItemLink *l) { return new TuxBarEditControl(l); });
    RegisterBarItemControl(typeid(TuxBarStatic), [](TuxBarItemLink *l) { return new TuxBarStaticControl(l); });
    RegisterBarItemControl(typeid(TuxBarQuickCustItem), [](TuxBarItemLink *l) { return new TuxBarButtonControl(l); });
    RegisterBarItemControl(typeid(TuxBarSubItem), [](TuxBarItemLink *l) { return new TuxBarSubItemControl(l); });
    for (std::type_index t : {std::type_index(typeid(TuxBarListItem)), std::type_index(typeid(TuxBarContainerItem))})
        RegisterBarItemControl(t, [](TuxBarItemLink *l) { return new TuxBarContainerItemControl(l); });
    for (std::type_index t : {std::type_index(typeid(TuxBarCombo)), std::type_index(typeid(TuxBarCustomCombo))})
        RegisterBarItemControl(t, [](TuxBarItemLink *l) { return new TuxBarComboControl(l); });
    RegisterBarItemControl(typeid(TuxBarColorCombo),
                           [](TuxBarItemLink *l) { return new TuxBarColorComboControl(l); });
    RegisterBarItemControl(typeid(TuxBarFontNameCombo), [](TuxBarItemLink *l) { return new TuxBarComboControl(l); });
    RegisterBarItemControl(typeid(TuxBarToolbarsListItem),
                           [](TuxBarItemLink *l) { return new TuxBarToolbarsListItemControl(l); });
    RegisterBarItemControl(typeid(TuxBarImageCombo),
                           [](TuxBarItemLink *l) { return new TuxBarImageComboControl(l); });
    RegisterBarItemControl(typeid(TuxBarDateCombo),
                           [](TuxBarItemLink *l) { return new TCustomuxBarComboControl(l); });
    RegisterBarItemControl(typeid(TCustomuxBarCombo),
                           [](TuxBarItemLink *l) { return new TCustomuxBarComboControl(l); });
    RegisterBarItemControl(typeid(TuxBarSpinEdit), [](TuxBarItemLink *l) { return new TuxBarSpinEditControl(l); });
    RegisterBarItemControl(typeid(TuxBarLargeButton),
                           [](TuxBarItemLink *l) { return new TuxBarLargeButtonControl(l); });
    return true;
}();

} // namespace

TuxBarManager *BarManagerOfForm(const QWidget *form)
{
    if (!form)
        return nullptr;
    for (TuxBarManager *m : managers())
        if (m->Owner() == form)
            return m;
    return nullptr;
}

int TuxBarManager::ManagerCount()
{
    return int(managers().size());
}

TuxBarManager *TuxBarManager::ManagerAt(int index)
{
    return index >= 0 && index < ManagerCount() ? managers()[index] : nullptr;
}

TuxBarManager::TuxBarManager(QWidget *owner, const QString &name)
    : m_owner(owner), m_name(name), m_categories(this)
{
    (void)registered;
    if (!owner || !owner->isWindow())
        throw EuxBarError(uxBarResString(39004));
    if (BarManagerOfForm(owner))
        throw EuxBarError(uxBarResString(39003));
    managers().push_back(this);
    static const bool cursors = (RegisterBarCursors(), true);
    (void)cursors;
    m_categories.Add(uxBarResString(39101));
    startApplicationFont();
    m_font = SystemMenuFont();
    recalcThreshold();
    m_bars = std::make_unique<TuxBars>(this);
    m_popupMenuLinks = std::make_unique<TuxBarPopupMenuLinks>(this);
    AttachBarHooks();
    m_formWatcher = std::make_unique<FormWatcher>(this);
    owner->installEventFilter(m_formWatcher.get());
}

TuxBarManager::~TuxBarManager()
{
    m_destroying = true;
    if (m_owner)
        m_owner->removeEventFilter(m_formWatcher.get());
    m_drop.reset();
    m_draggingCommand = false;
    delete m_customizingForm.data();
    TuxBarSubMenuControl::CloseMenusOf(this);
    for (TuxBarPopupMenu *p : m_popupMenus)
        p->ManagerGone();
    m_popupMenus.clear();
    m_bars.reset();
    // Items go with their manager; each leaves the list itself.
    while (!m_items.empty())
        delete m_items.back();
    managers().erase(std::remove(managers().begin(), managers().end(), this), managers().end());
    ForgetHintManager(this);
    if (managers().empty())
        FreeBarHints();
    DetachBarHooks();
}

void TuxBarManager::PopupMenuRegistered(TuxBarPopupMenu *menu, bool add)
{
    m_popupMenus.erase(std::remove(m_popupMenus.begin(), m_popupMenus.end(), menu), m_popupMenus.end());
    if (add)
        m_popupMenus.push_back(menu);
    else
        m_popupMenuLinks->PopupMenuGone(menu);
}

// ---- items ------------------------------------------------------------------------

TuxBarItem *TuxBarManager::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[index] : nullptr;
}

TuxBarItem *TuxBarManager::FindItemByName(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    return m_itemNames.value(TCaselessKey{name}, nullptr);
}

TuxBar *TuxBarManager::FindBarByName(const QString &name) const
{
    for (int i = 0; i < m_bars->Count(); ++i)
        if (m_bars->GetItem(i)->Name() == name)
            return m_bars->GetItem(i);
    return nullptr;
}

void TuxBarManager::MoveItem(int from, int to)
{
    if (from < 0 || from >= GetItemCount() || to < 0 || to >= GetItemCount() || from == to)
        return;
    TuxBarItem *item = m_items[from];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, item);
    Modified();
}

void TuxBarManager::ExchangeItems(int a, int b)
{
    if (a < 0 || a >= GetItemCount() || b < 0 || b >= GetItemCount())
        return;
    std::swap(m_items[a], m_items[b]);
    Modified();
}

int TuxBarManager::IndexOfItem(const TuxBarItem *item) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TuxBarManager::RegisterItem(TuxBarItem *item)
{
    if (IndexOfItem(item) < 0)
        m_items.push_back(item);
}

void TuxBarManager::ItemRenamed(TuxBarItem *item, const QString &oldName, const QString &newName)
{
    if (!oldName.isEmpty() && m_itemNames.value(TCaselessKey{oldName}) == item)
        m_itemNames.remove(TCaselessKey{oldName});
    if (!newName.isEmpty() && !m_itemNames.contains(TCaselessKey{newName}))
        m_itemNames.insert(TCaselessKey{newName}, item);
}

void TuxBarManager::UnregisterItem(TuxBarItem *item)
{
    ItemRenamed(item, item->Name(), QString());
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
    m_temporaryItems.erase(std::remove(m_temporaryItems.begin(), m_temporaryItems.end(), item),
                           m_temporaryItems.end());
    if (m_selectedItem && m_selectedItem->Item() == item)
        m_selectedItem = nullptr;
}

void TuxBarManager::FreeUnusedTemporaryItems()
{
    const std::vector<TuxBarItem *> items = m_temporaryItems;
    for (TuxBarItem *item : items)
        if (item->GetLinkCount() == 0)
            delete item;
}

// ---- categories -------------------------------------------------------------------

int TuxBarManager::GetItemsByCategory(int category, std::vector<TuxBarItem *> &list) const
{
    list.clear();
    if (category < 0 || category >= m_categories.Count())
        return 0;
    for (TuxBarItem *i : m_items)
        if (i->Category() == category)
            list.push_back(i);
    return int(list.size());
}

int TuxBarManager::GetShownItemsByCategory(int category, std::vector<TuxBarItem *> &list) const
{
    GetItemsByCategory(category, list);
    list.erase(std::remove_if(list.begin(), list.end(), [](TuxBarItem *i) { return !i->IsShownNow(); }),
               list.end());
    return int(list.size());
}

int TuxBarManager::GetShownCountByCategory(int category) const
{
    std::vector<TuxBarItem *> list;
    return GetShownItemsByCategory(category, list);
}

int TuxBarManager::CategoryFromListIndex(int position) const
{
    int p = 0;
    for (int i = 0; i < m_categories.Count(); ++i)
        if (GetCategoryVisible(i)) {
            if (p == position)
                return i;
            ++p;
        }
    return -1;
}

TuxBarItemVisible TuxBarManager::GetCategoryItemsVisible(int index) const
{
    if (index < 0 || index >= m_categories.Count())
        return ivNever;
    const TuxBarCategoryRecord *r = m_categories.Record(index);
    return r ? r->ItemsVisible : ivAlways;
}

bool TuxBarManager::GetCategoryVisible(int index) const
{
    if (index < 0 || index >= m_categories.Count())
        return false;
    const TuxBarCategoryRecord *r = m_categories.Record(index);
    return r ? r->Visible : true;
}

void TuxBarManager::SetCategoryVisible(int index, bool value)
{
    if (index < 0 || index >= m_categories.Count())
        return;
    TuxBarCategoryRecord &r = m_categories.EnsureRecord(index);
    if (r.Visible == value)
        return;
    r.Visible = value;
    Modified();
}

namespace {

bool hasShownLink(TuxBar *bar)
{
    bar->ItemLinks()->RebuildVisibleLists();
    return bar->ItemLinks()->ShownCount() > 0;
}

} // namespace

void TuxBarManager::SetCategoryItemsVisible(int index, TuxBarItemVisible value)
{
    if (index < 0 || index >= m_categories.Count() || value > ivAlways)
        return;
    TuxBarCategoryRecord &r = m_categories.EnsureRecord(index);
    if (m_loading) {
        r.LoadedItemsVisible = value;
        return;
    }
    const TuxBarItemVisible old = r.ItemsVisible;
    r.ItemsVisible = value;
    std::vector<TuxBar *> emptyBefore;
    if (m_autoHideEmptyBars)
        for (int i = 0; i < m_bars->Count(); ++i)
            if (!hasShownLink(m_bars->GetItem(i)))
                emptyBefore.push_back(m_bars->GetItem(i));
    const bool wasLocked = m_lockUpdate;
    SetLockUpdate(true);
    struct Finish
    {
        TuxBarManager *m;
        std::vector<TuxBar *> &emptyBefore;
        TuxBarItemVisible value;
        bool wasLocked;
        ~Finish()
        {
            if (m->m_autoHideEmptyBars)
                for (int i = 0; i < m->m_bars->Count(); ++i) {
                    TuxBar *bar = m->m_bars->GetItem(i);
                    const bool shown = hasShownLink(bar);
                    const bool wasEmpty =
                        std::find(emptyBefore.begin(), emptyBefore.end(), bar) != emptyBefore.end();
                    if (value == ivNever && !shown && !wasEmpty && bar->Visible()) {
                        bar->SetVisible(false);
                        bar->AutoHidden = true;
                    } else if (value == ivAlways && shown && bar->AutoHidden) {
                        bar->SetVisible(true);
                        bar->AutoHidden = false;
                    }
                }
            m->SetLockUpdate(wasLocked);
        }
    } finish{this, emptyBefore, value, wasLocked};
    std::vector<TuxBarItem *> items;
    GetItemsByCategory(index, items);
    if (value == ivAlways) {
        for (int i = int(items.size()) - 1; i >= 0; --i)
            if (items[i]->Visible() == old)
                items[i]->SetVisible(value);
    } else {
        for (TuxBarItem *i : items)
            if (i->Visible() == old)
                i->SetVisible(value);
    }
    if (old != value)
        Modified();
}

// ---- properties -------------------------------------------------------------------

void TuxBarManager::SetAutoDockColor(bool v)
{
    m_autoDockColor = v;
    for (TuxBarDockingStyle s : {dsLeft, dsTop, dsRight, dsBottom})
        if (TuxDockControl *d = m_bars->DockControl(s))
            d->SetColor(DockColor());
}

void TuxBarManager::SetAutoHideEmptyBars(bool v)
{
    m_autoHideEmptyBars = v;
    if (!v)
        for (int i = 0; i < m_bars->Count(); ++i)
            m_bars->GetItem(i)->AutoHidden = false;
}

void TuxBarManager::SetButtonArrowWidth(int v)
{
    if (v < 2 || v == m_buttonArrowWidth)
        return;
    m_buttonArrowWidth = v;
    rebuildBars();
}

int TuxBarManager::ArrowWidth() const
{
    const int w = m_buttonArrowWidth * scale();
    return w % 2 == 0 ? w + 1 : w;
}

void TuxBarManager::SetLargeButtonArrowWidth(int v)
{
    if (v < 2 || v == m_largeButtonArrowWidth)
        return;
    m_largeButtonArrowWidth = v;
    rebuildBars();
}

TColor TuxBarManager::DockColor() const
{
    if (m_autoDockColor && m_owner)
        return QColorToColor(m_owner->palette().color(QPalette::Window));
    return m_dockColor;
}

void TuxBarManager::SetDockColor(TColor c)
{
    m_dockColor = c;
    m_autoDockColor = false;
    SetAutoDockColor(false);
}

TFont SystemMenuFont()
{
    const QFont app = QApplication::font();
    TFont f = GetMenuFont();
    if (app == startApplicationFont())
        return f;
    f.SetName(app.family());
    if (app.pixelSize() > 0)
        f.SetHeight(-app.pixelSize());
    else
        f.SetSize(qRound(app.pointSizeF()));
    return f;
}

void TuxBarManager::FontChanged()
{
    m_useSystemFont = false;
    applyFont();
}

void TuxBarManager::SetUseSystemFont(bool v)
{
    m_useSystemFont = v;
    if (v) {
        m_font = SystemMenuFont();
        applyFont();
    }
}

void TuxBarManager::SystemFontChanged()
{
    if (!m_useSystemFont || m_destroying)
        return;
    const TFont now = SystemMenuFont();
    if (now == m_font)
        return;
    m_font = now;
    applyFont();
}

void TuxBarManager::applyFont()
{
    for (int i = 0; i < m_bars->Count(); ++i) {
        TuxBar *b = m_bars->GetItem(i);
        if (!b->UseOwnFont())
            b->Font().Assign(m_font);
    }
    for (TuxBarPopupMenu *p : m_popupMenus)
        if (!p->UseOwnFont)
            p->Font().Assign(m_font);
    rebuildBars();
    // Open menus measure their links anew in the new font and take their new size.
    for (TCustomuxBarControl *c : TCustomuxBarControl::BarControlList())
        if (c->Manager() == this && !dynamic_cast<TuxBarControl *>(c)) {
            c->Font().Assign(c->MenuFont());
            c->CalcMetrics();
            c->RebuildBar();
            c->update();
        }
}

void TuxBarManager::SetImages(TImageList *list)
{
    m_images = list;
    if (!m_loading)
        rebuildBars();
}

void TuxBarManager::SetLargeImages(TImageList *list)
{
    m_largeImages = list;
    if (!m_loading)
        rebuildBars();
}

void TuxBarManager::SetHotImages(TImageList *list)
{
    m_hotImages = list;
    if (!m_loading)
        rebuildBars();
}

void TuxBarManager::SetLargeIcons(bool v)
{
    if (v == m_largeIcons)
        return;
    m_largeIcons = v;
    rebuildBars();
    Modified();
    optionsChanged();
}

void TuxBarManager::SetMenuAnimations(TuxBarMenuAnimations v)
{
    if (v > maSlide || v == m_menuAnimations)
        return;
    m_menuAnimations = v;
    Modified();
    optionsChanged();
}

void TuxBarManager::SetMenusShowRecentItemsFirst(bool v)
{
    if (v == m_menusShowRecentItemsFirst)
        return;
    m_menusShowRecentItemsFirst = v;
    Modified();
    optionsChanged();
}

void TuxBarManager::SetMostRecentItemsPercents(int v)
{
    if (v < 0)
        v = 0;
    if (v > 100)
        v = 100;
    m_mostRecentItemsPercents = v;
    recalcThreshold();
}

void TuxBarManager::recalcThreshold()
{
    if (m_mostRecentItemsPercents >= 100) {
        m_threshold = 0;
        return;
    }
    int n = 1;
    while (n * (100 - m_mostRecentItemsPercents) / 100 <= 0)
        ++n;
    m_threshold = n;
}

void TuxBarManager::SetShowFullMenusAfterDelay(bool v)
{
    if (v == m_showFullMenusAfterDelay)
        return;
    m_showFullMenusAfterDelay = v;
    Modified();
    optionsChanged();
}

void TuxBarManager::SetShowHint(bool v)
{
    if (v == m_showHint)
        return;
    if (!v)
        RequestHint(false);
    m_showHint = v;
    Modified();
    optionsChanged();
}

void TuxBarManager::SetShowShortCutInHint(bool v)
{
    if (v == m_showShortCutInHint)
        return;
    m_showShortCutInHint = v;
    Modified();
    optionsChanged();
}

void TuxBarManager::SetStyle(TuxBarManagerStyle v)
{
    if (v > bmsEnhanced || v == m_style)
        return;
    m_style = v;
    rebuildBars();
}

void TuxBarManager::SetSunkenBorder(bool v)
{
    m_sunkenBorder = v;
    UpdateDocks();
}

int TuxBarManager::NonClientWidth(TuxBarDockingStyle style) const
{
    switch (style) {
    case dsLeft:
    case dsRight: return 4;
    case dsTop:
    case dsBottom: return GripSize() + 4;
    default: return 2 * FrameWidth() + 8;
    }
}

int TuxBarManager::NonClientHeight(TuxBarDockingStyle style) const
{
    switch (style) {
    case dsLeft:
    case dsRight: return GripSize() + 4;
    case dsTop:
    case dsBottom: return 4;
    default: return 2 * FrameHeight() + SmallCaptionHeight() + 3;
    }
}

// ---- state ------------------------------------------------------------------------

void TuxBarManager::Modified()
{
    if (m_loading || m_destroying)
        return;
    m_modified = true;
}

void TuxBarManager::SetCustomizingMode(bool on)
{
    if (on == m_customizing)
        return;
    // One customizing dialog at a time, for any manager.
    if (on)
        for (TuxBarManager *m : managers())
            if (m != this && m->m_customizingForm)
                return;
    if (TCustomuxBarControl *a = TCustomuxBarControl::ActiveBarControl(); a && a->Manager() == this)
        a->DeactivateChain();
    m_customizing = on;
    for (TuxBarItem *i : m_items)
        if (i->Visible() == ivInCustomizing)
            i->VisibleChanged();
    rebuildBars();
    if (on) {
        if (!m_customizingForm && m_owner) {
            if (OnShowCustomizingForm)
                OnShowCustomizingForm(this);
            auto *form = new TuxBarCustomizingForm(this);
            m_customizingForm = form;
            form->show();
        }
    } else if (m_customizingForm) {
        QWidget *form = m_customizingForm;
        m_customizingForm = nullptr;
        form->hide();
        form->deleteLater();
        if (OnHideCustomizingForm)
            OnHideCustomizingForm(this);
    }
}

TuxBarCustomizingForm *TuxBarManager::CustomizingForm() const
{
    return static_cast<TuxBarCustomizingForm *>(m_customizingForm.data());
}

void TuxBarManager::CommandChanged()
{
    if (TuxBarCustomizingForm *f = CustomizingForm())
        f->RefreshCommands();
}

void TuxBarManager::optionsChanged()
{
    if (TuxBarCustomizingForm *f = CustomizingForm())
        f->RefreshOptions();
}

void TuxBarManager::SetShowHelpButton(bool v)
{
    m_showHelpButton = v;
    if (TuxBarCustomizingForm *f = CustomizingForm())
        f->RefreshHelpButton();
}

void TuxBarManager::SetHelpButtonGlyph(const QImage &glyph)
{
    m_helpButtonGlyph = glyph;
    if (TuxBarCustomizingForm *f = CustomizingForm())
        f->RefreshHelpButton();
}

void TuxBarManager::SetLockUpdate(bool locked)
{
    if (locked == m_lockUpdate)
        return;
    m_lockUpdate = locked;
    for (int i = 0; i < m_bars->Count(); ++i) {
        TuxBar *b = m_bars->GetItem(i);
        if (b->DockingStyle() != dsNone)
            b->SetLockUpdateField(locked);
        else
            b->SetLockUpdate(locked);
    }
    if (!locked) {
        UpdateDocks();
        for (int i = 0; i < m_bars->Count(); ++i) {
            TuxBar *b = m_bars->GetItem(i);
            if (b->DockingStyle() != dsNone && b->Control()) {
                b->Control()->CalcLayout();
                b->Control()->Invalidate();
            }
        }
    }
}

void TuxBarManager::SetSelectedItem(TuxBarItemControl *control)
{
    if (control == m_selectedItem)
        return;
    TuxBarItemControl *old = m_selectedItem;
    m_selectedItem = control;
    if (old)
        old->Repaint();
}

void TuxBarManager::rebuildBars()
{
    if (m_loading || !m_bars)
        return;
    for (int i = 0; i < m_bars->Count(); ++i)
        if (TuxBarControl *c = m_bars->GetItem(i)->Control()) {
            c->CalcMetrics();
            c->UpdateNonClient();
            c->RebuildBar();
        }
    UpdateDocks();
}

void TuxBarManager::BeginLoading()
{
    m_loading = true;
}

void TuxBarManager::Loaded()
{
    m_loading = false;
    if (m_lockUpdate)
        return;
    SetLockUpdate(true);   // the dock sites lay out once, at the end
    m_bars->Loading = true;
    m_bars->Applying = true;
    const bool layoutFollows = !ReadingDesignCopy() && ((StoreInRegistry && !RegistryPath.isEmpty()) ||
                                                        (StoreInIniFile && !IniFileName.isEmpty()));
    for (TuxBarItem *i : std::vector<TuxBarItem *>(m_items))
        i->ApplyLoadedVisible();
    for (int i = 0; i < m_bars->Count(); ++i) {
        TuxBar *b = m_bars->GetItem(i);
        b->FromDesign = true;
        b->ItemLinks()->FinishLoading(true);
        if (b->LoadedDockingStyle >= 0) {
            const auto s = TuxBarDockingStyle(b->LoadedDockingStyle);
            b->LoadedDockingStyle = -1;
            b->SetDockingStyle(s);
        }
        // A stored layout decides visibility anew: the bars wait for it
        // instead of getting windows that it would take away again.
        if (b->LoadedVisible >= 0 && !layoutFollows) {
            const bool v = b->LoadedVisible;
            b->LoadedVisible = -1;
            b->SetVisible(v);
        }
    }
    // The sub-menus' links likewise.
    for (TuxBarItem *item : m_items)
        if (TuxBarItemLinks *links = item->SubItemLinks())
            links->FinishLoading(true);
    m_bars->Applying = false;
    m_bars->VisibilityLoaded = false;
    if (layoutFollows)
        loadStoredLayouts();
    // Without a stored layout the design's visibility holds.
    for (int i = 0; i < m_bars->Count(); ++i) {
        TuxBar *b = m_bars->GetItem(i);
        if (b->LoadedVisible >= 0) {
            const bool v = b->LoadedVisible;
            b->LoadedVisible = -1;
            if (!m_bars->VisibilityLoaded) {
                QScopedValueRollback<bool> applying(m_bars->Applying, true);
                b->SetVisible(v);
            }
        }
    }
    m_bars->Loading = false;
    for (int c = 0; c < m_categories.Count(); ++c)
        if (TuxBarCategoryRecord *r = m_categories.Record(c))
            if (r->LoadedItemsVisible >= 0) {
                const auto v = TuxBarItemVisible(r->LoadedItemsVisible);
                r->LoadedItemsVisible = -1;
                SetCategoryItemsVisible(c, v);
            }
    for (TuxBarDockingStyle s : {dsLeft, dsTop, dsRight, dsBottom})
        m_bars->DockControl(s)->RemoveEmptyRows();
    // Unlocking lays the dock sites out, once.
    SetLockUpdate(false);
    m_modified = false;
}

void TuxBarManager::loadStoredLayouts()
{
    if (StoreInRegistry)
        LoadFromRegistry(RegistryPath);
    if (StoreInIniFile)
        LoadFromIniFile(IniFileName);
}

// ---- dock sites -------------------------------------------------------------------

QMargins TuxBarManager::DockMargins() const
{
    if (!m_bars)
        return {};
    return QMargins(m_bars->DockControl(dsLeft)->Thickness(), m_bars->DockControl(dsTop)->Thickness(),
                    m_bars->DockControl(dsRight)->Thickness(), m_bars->DockControl(dsBottom)->Thickness());
}

void TuxBarManager::AlignDockSites()
{
    if (!m_owner || !m_bars || m_destroying || m_lockUpdate)
        return;
    ++m_dockAlignments;
    TuxDockControl *top = m_bars->DockControl(dsTop), *bottom = m_bars->DockControl(dsBottom);
    TuxDockControl *left = m_bars->DockControl(dsLeft), *right = m_bars->DockControl(dsRight);
    const int w = m_owner->width(), h = m_owner->height();
    // Thickness first (it depends on the lengths only through wrapping).
    top->SetBounds(0, 0, w, top->Thickness());
    top->UpdateDock();
    top->SetBounds(0, 0, w, top->Thickness());
    bottom->SetBounds(0, h - bottom->Thickness(), w, bottom->Thickness());
    bottom->UpdateDock();
    bottom->SetBounds(0, h - bottom->Thickness(), w, bottom->Thickness());
    const int midTop = top->Thickness(), midHeight = std::max(0, h - top->Thickness() - bottom->Thickness());
    left->SetBounds(0, midTop, left->Thickness(), midHeight);
    left->UpdateDock();
    left->SetBounds(0, midTop, left->Thickness(), midHeight);
    right->SetBounds(w - right->Thickness(), midTop, right->Thickness(), midHeight);
    right->UpdateDock();
    right->SetBounds(w - right->Thickness(), midTop, right->Thickness(), midHeight);
}

void TuxBarManager::UpdateDocks()
{
    AlignDockSites();
}

// ---- events -----------------------------------------------------------------------

void TuxBarManager::DoClickItem(TuxBarItem *item)
{
    if (OnClickItem)
        OnClickItem(this, item);
}

bool TuxBarManager::DoDocking(TuxBar *bar, TuxBarDockingStyle style)
{
    bool can = !InDockingStyles(NotDocking, style) && !InDockingStyles(bar->NotDocking, style);
    if (OnDocking)
        OnDocking(bar, style, can);
    return can;
}

void TuxBarManager::DoBarClose(TuxBar *bar)
{
    if (OnBarClose)
        OnBarClose(this, bar);
}

void TuxBarManager::DoCloseButtonClick()
{
    if (OnCloseButtonClick)
        OnCloseButtonClick(this);
}

QString TuxBarManager::IniSectionPrefix() const
{
    return (m_owner ? m_owner->objectName() : QString()) + QLatin1Char('.') + m_name + QLatin1Char('.');
}

// ---- the owner form's events ------------------------------------------------------

void TuxBarManager::HandleOwnerEvent(QEvent *e)
{
    auto closeChain = [this] {
        TCustomuxBarControl *a = TCustomuxBarControl::ActiveBarControl();
        if (a && a->Manager() == this)
            a->DeactivateChain();
    };
    // A caption button pressed on the main-menu bar lets go without acting.
    auto cancelCaptionButton = [this] {
        if (TuxBarControl *c = m_mainMenuBar ? m_mainMenuBar->Control() : nullptr)
            c->CancelCaptionButton();
    };
    auto floating = [this](bool show) {
        for (int i = 0; i < m_bars->Count(); ++i) {
            TuxBar *b = m_bars->GetItem(i);
            if (b->DockingStyle() == dsNone && b->Control())
                b->Control()->setVisible(show && b->Visible());
        }
    };
    switch (e->type()) {
    case QEvent::Close:
        // The layout is stored when the form goes away.
        if (!Designing()) {
            if (StoreInRegistry && !RegistryPath.isEmpty())
                SaveToRegistry(RegistryPath);
            if (StoreInIniFile && !IniFileName.isEmpty())
                SaveToIniFile(IniFileName);
        }
        break;
    case QEvent::Hide:
        cancelCaptionButton();
        closeChain();
        floating(false);
        break;
    case QEvent::Show:
        if (!m_owner->isMinimized())
            floating(true);
        break;
    case QEvent::WindowStateChange:
        floating(!m_owner->isMinimized());
        break;
    case QEvent::ScreenChangeInternal:
        KeepFloatingBarsOnScreen();
        break;
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
        // The desktop's or the program's font changed: a manager on the
        // system font follows it, bars and open menus are measured anew.
        SystemFontChanged();
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        // The bars paint with the system colours of the moment: all of them anew.
        for (int i = 0; i < m_bars->Count(); ++i)
            if (TuxBarControl *c = m_bars->GetItem(i)->Control())
                c->update();
        for (TuxBarDockingStyle side : {dsLeft, dsTop, dsRight, dsBottom})
            if (TuxDockControl *site = m_bars->DockControl(side))
                site->update();
        break;
    case QEvent::WindowDeactivate: {
        // Activation moving to one of the program's own bar windows counts as none.
        QWidget *now = QApplication::activeWindow();
        if (!(now && dynamic_cast<TCustomuxBarControl *>(now))) {
            cancelCaptionButton();
            closeChain();
        }
        break;
    }
    default:
        break;
    }
}

void TuxBarManager::KeepFloatingBarsOnScreen()
{
    if (!m_owner || Destroying())
        return;
    const QRect form = m_owner->frameGeometry();
    const TRect work = GetWorkAreaAtPoint(TPoint(form.center().x(), form.center().y()));
    for (int i = 0; i < m_bars->Count(); ++i) {
        TuxBar *bar = m_bars->GetItem(i);
        if (bar->DockingStyle() != dsNone)
            continue;
        TuxBarControl *c = bar->Control();
        TRect r = c ? TRect::fromQRect(c->frameGeometry())
                    : TRect(bar->FloatLeft(), bar->FloatTop(),
                            bar->FloatLeft() + bar->FloatClientWidth() + NonClientWidth(dsNone),
                            bar->FloatTop() + bar->FloatClientHeight() + NonClientHeight(dsNone));
        // Up by what hangs over the bottom, down by what hangs over the top,
        // then likewise left and right: the top left corner stays visible.
        if (r.bottom > work.bottom)
            r.Offset(0, work.bottom - r.bottom);
        if (r.top < work.top)
            r.Offset(0, work.top - r.top);
        if (r.right > work.right)
            r.Offset(work.right - r.right, 0);
        if (r.left < work.left)
            r.Offset(work.left - r.left, 0);
        if (c)
            c->move(r.left, r.top);
        const QScopedValueRollback<bool> applying(m_bars->Applying, true);   // not the user's change
        bar->SetFloatLeft(r.left);
        bar->SetFloatTop(r.top);
    }
}

// ---- MDI menu merging -------------------------------------------------------------

void TuxBarManager::UpdateMDIMerge(TuxBarManager *child, bool maximized)
{
    // A child manager that went away is forgotten.
    auto alive = [](TuxBarManager *m) {
        return m && std::find(managers().begin(), managers().end(), m) != managers().end();
    };
    if (!alive(m_lastMDIChild))
        m_lastMDIChild = nullptr;
    if (!alive(m_mergedChild))
        m_mergedChild = nullptr;
    const bool stateChanged = maximized != m_lastMDIMaximized;
    if (child != m_lastMDIChild) {
        if (m_mergedChild)
            unmergeChild(m_mergedChild, true);
        if (child)
            mergeChild(child, maximized);
        if (m_mainMenuBar && m_mainMenuBar->LockUpdate())
            m_mainMenuBar->SetLockUpdate(false);
    } else if (child && !AlwaysMerge && stateChanged) {
        if (maximized)
            mergeChild(child, maximized);
        else if (m_mergedChild)
            unmergeChild(m_mergedChild, false);
    }
    // Remembered first: the rebuilt menu bar shows the caption buttons of the
    // maximised child by it.
    m_lastMDIChild = child;
    m_lastMDIMaximized = maximized;
    if (stateChanged && m_mainMenuBar && m_mainMenuBar->Control())
        m_mainMenuBar->Control()->RebuildBar();
}

TuxBarManager *TuxBarManager::MaximizedMDIChild() const
{
    if (!m_lastMDIChild || !m_lastMDIMaximized)
        return nullptr;
    const auto &all = managers();
    return std::find(all.begin(), all.end(), m_lastMDIChild) != all.end() ? m_lastMDIChild : nullptr;
}

void TuxBarManager::SetShowCloseButton(bool v)
{
    if (v == m_showCloseButton)
        return;
    m_showCloseButton = v;
    captionButtonsChanged();
}

void TuxBarManager::SetFlatCloseButton(bool v)
{
    if (v == m_flatCloseButton)
        return;
    m_flatCloseButton = v;
    captionButtonsChanged();
}

void TuxBarManager::captionButtonsChanged()
{
    // The main-menu bar gains or loses room for the button: its selection
    // goes and it is laid out anew.
    TuxBarControl *c = m_mainMenuBar ? m_mainMenuBar->Control() : nullptr;
    if (!c)
        return;
    if (c->SelectedItem())
        c->SelectItem(nullptr);
    c->RebuildBar();
}

void TuxBarManager::mergeChild(TuxBarManager *child, bool maximized)
{
    TuxBar *frameMenu = m_mainMenuBar;
    TuxBar *childMenu = child ? child->MainMenuBar() : nullptr;
    if (!frameMenu || !childMenu || !(AlwaysMerge || maximized) || m_mergedChild == child)
        return;
    if (OnMenuMerge) {
        OnMenuMerge(this, child);
    } else {
        frameMenu->SetLockUpdate(true);
        TuxBarItemLinks *links = childMenu->ItemLinks();
        for (TuxBarItemLink *l : std::vector<TuxBarItemLink *>(links->VisibleList()))
            frameMenu->ItemLinks()->Add()->Assign(*l);
        frameMenu->SetLockUpdate(false);
    }
    m_mergedChild = child;
    // The child keeps its place; only its own menu bar goes.
    childMenu->SetVisible(false);
    AlignDockSites();
}

void TuxBarManager::unmergeChild(TuxBarManager *child, bool keepLocked)
{
    TuxBar *frameMenu = m_mainMenuBar;
    if (frameMenu) {
        frameMenu->SetLockUpdate(true);
        TuxBarItemLinks *links = frameMenu->ItemLinks();
        for (int i = links->Count() - 1; i >= 0; --i) {
            TuxBarItemLink *l = links->GetItem(i);
            if (l->Item() && l->Item()->BarManager() == child)
                links->Delete(i);
        }
        if (!keepLocked)
            frameMenu->SetLockUpdate(false);
    }
    if (m_mergedChild == child)
        m_mergedChild = nullptr;
    if (child->MainMenuBar() && !AlwaysMerge)
        child->MainMenuBar()->SetVisible(true);
    AlignDockSites();
}

// ---- keyboard access --------------------------------------------------------------

bool TuxBarManager::DispatchShortCut(TShortCut shortCut)
{
    if (!AnyItemHasShortCut(shortCut))
        return false;
    if (m_mainMenuBar && m_mainMenuBar->DispatchShortCut(shortCut))
        return true;
    for (int i = 0; i < m_bars->Count(); ++i) {
        TuxBar *bar = m_bars->GetItem(i);
        if (bar != m_mainMenuBar && bar->Visible() && bar->DispatchShortCut(shortCut))
            return true;
    }
    return false;
}

TuxBarItemLink *TuxBarManager::FindAcceleratorLink(QChar typed, TShiftState shift) const
{
    if (m_mainMenuBar && m_mainMenuBar->Control())
        if (TuxBarItemLink *l = m_mainMenuBar->ItemLinks()->FindByAccelerator(typed, shift))
            return l;
    for (int i = 0; i < m_bars->Count(); ++i) {
        TuxBar *bar = m_bars->GetItem(i);
        if (bar != m_mainMenuBar && bar->Visible())
            if (TuxBarItemLink *l = bar->ItemLinks()->FindByAccelerator(typed, shift))
                return l;
    }
    return nullptr;
}

bool TuxBarManager::ShowHelpAt(const TPoint &p)
{
    for (TCustomuxBarControl *c : TCustomuxBarControl::BarControlList()) {
        if (c->Manager() != this || !c->isVisible())
            continue;
        const QPoint tl = c->mapToGlobal(QPoint(0, 0));
        if (!QRect(tl, c->size()).contains(QPoint(p.x, p.y)))
            continue;
        TuxBarItemControl *item = c->ItemControlAtPos(c->ScreenToClient(p));
        if (!item || !item->Item())
            return false;
        if (item->Item()->HelpContext)
            ShowHelpContext(item->Item()->HelpContext);
        return true;
    }
    return false;
}

bool TuxBarManager::ShowHelpForActiveChain()
{
    TCustomuxBarControl *active = TCustomuxBarControl::ActiveBarControl();
    if (!active || active->Manager() != this)
        return false;
    // The selected control, else the controls that opened each menu upwards.
    int context = 0;
    TuxBarItemControl *c = active->SelectedItem();
    for (TCustomuxBarControl *w = active; w && !context;) {
        if (c && c->Item())
            context = c->Item()->HelpContext;
        if (context)
            break;
        auto *menu = dynamic_cast<TuxBarSubMenuControl *>(w);
        c = menu ? menu->OwnerItemControl : nullptr;
        w = w->ParentBar();
    }
    active->DeactivateChain();
    if (context)
        ShowHelpContext(context);
    return true;
}
