#pragma once
// TuxBarManager: the hub of a form's toolbars and menu bar. It owns the bars
// (and their four dock sites), the items (commands) with their categories, the
// fonts and image lists the bar windows paint with, and the layout storage.
#include "bars/bar.h"
#include "bars/barcategories.h"
#include "platform/runtime/caselesskey.h"
#include "platform/widgets/imagelist.h"
#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QWidget>

class TuxBarItem;
class TuxBarItemControl;
class TuxBarPopupMenu;
class TCustomuxBarControl;
class TCommandDrop;
class TuxBarPopupMenuLinks;
class TRegistry;
class TCustomIniFile;

class TuxBarManager : public TObject
{
public:
    // The owner must be a form (a top-level widget); one manager per form.
    explicit TuxBarManager(QWidget *owner, const QString &name = QStringLiteral("uxBarManager1"));
    ~TuxBarManager() override;

    QWidget *Owner() const { return m_owner; }
    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    TuxBars *Bars() const { return m_bars.get(); }
    TuxBarManagerCategories &Categories() { return m_categories; }
    const TuxBarManagerCategories &Categories() const { return m_categories; }

    // ---- items ----
    int GetItemCount() const { return int(m_items.size()); }
    TuxBarItem *GetItem(int index) const;
    TuxBarItem *FindItemByName(const QString &name) const;
    TuxBar *FindBarByName(const QString &name) const;
    void MoveItem(int from, int to);
    void ExchangeItems(int a, int b);
    int IndexOfItem(const TuxBarItem *item) const;
    // The library's own: items register and leave through these.
    void RegisterItem(TuxBarItem *item);
    void UnregisterItem(TuxBarItem *item);
    // Keeps the name index of the items in step (TuxBarItem::SetName).
    void ItemRenamed(TuxBarItem *item, const QString &oldName, const QString &newName);

    // ---- categories ----
    int GetItemsByCategory(int category, std::vector<TuxBarItem *> &list) const;
    int GetShownItemsByCategory(int category, std::vector<TuxBarItem *> &list) const;
    int GetShownCountByCategory(int category) const;
    int CategoryFromListIndex(int position) const;
    TuxBarItemVisible GetCategoryItemsVisible(int index) const;
    bool GetCategoryVisible(int index) const;
    void SetCategoryItemsVisible(int index, TuxBarItemVisible value);
    void SetCategoryVisible(int index, bool value);

    // ---- properties ----
    bool AllowReset = true;
    // Forms without a manager of their own use this (the first, main form's)
    // manager's shortcuts and menu keys while the main form is enabled.
    bool AllowCallFromAnotherForm = false;
    bool AlwaysSaveText = false;
    bool AutoDockColor() const { return m_autoDockColor; }
    void SetAutoDockColor(bool v);
    bool AutoHideEmptyBars() const { return m_autoHideEmptyBars; }
    void SetAutoHideEmptyBars(bool v);
    int ButtonArrowWidth() const { return m_buttonArrowWidth; }
    void SetButtonArrowWidth(int v);
    bool CanCustomize = true;
    TColor DockColor() const;
    void SetDockColor(TColor c);
    TFont &Font() { return m_font; }
    // Font was changed by the program: it is the manager's own from now on,
    // the bars and menus take it and are measured anew.
    void FontChanged();
    // The desktop's or the application's font changed (the form's font
    // events): with UseSystemFont the manager follows it.
    void SystemFontChanged();
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *list);
    TImageList *LargeImages() const { return m_largeImages; }
    void SetLargeImages(TImageList *list);
    TImageList *HotImages() const { return m_hotImages; }
    void SetHotImages(TImageList *list);
    TColor ImageListBkColor = TColor(16711935);
    QString IniFileName;
    int LargeButtonArrowWidth() const { return m_largeButtonArrowWidth; }
    void SetLargeButtonArrowWidth(int v);
    bool LargeIcons() const { return m_largeIcons; }
    void SetLargeIcons(bool v);
    TuxBarMenuAnimations MenuAnimations() const { return m_menuAnimations; }
    void SetMenuAnimations(TuxBarMenuAnimations v);
    bool MenusShowRecentItemsFirst() const { return m_menusShowRecentItemsFirst; }
    void SetMenusShowRecentItemsFirst(bool v);
    int MostRecentItemsPercents() const { return m_mostRecentItemsPercents; }
    void SetMostRecentItemsPercents(int v);
    int RecentUseThreshold() const { return m_threshold; }
    TuxBarDockingStyles NotDocking = 0;
    QString RegistryPath;
    // A close button at the right end of the main-menu bar (it fires
    // OnCloseButtonClick); FlatCloseButton draws it flat.
    bool ShowCloseButton() const { return m_showCloseButton; }
    void SetShowCloseButton(bool v);
    // The customizing dialog's help button: shown, its glyph, its help topic.
    bool ShowHelpButton() const { return m_showHelpButton; }
    void SetShowHelpButton(bool v);
    const QImage &HelpButtonGlyph() const { return m_helpButtonGlyph; }
    void SetHelpButtonGlyph(const QImage &glyph);
    int HelpContext = 0;
    bool FlatCloseButton() const { return m_flatCloseButton; }
    void SetFlatCloseButton(bool v);
    bool ShowFullMenusAfterDelay() const { return m_showFullMenusAfterDelay; }
    void SetShowFullMenusAfterDelay(bool v);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool v);
    bool ShowHintForDisabledItems = true;
    bool ShowShortCutInHint() const { return m_showShortCutInHint; }
    void SetShowShortCutInHint(bool v);
    bool StoreInIniFile = false;
    bool StoreInRegistry = false;
    bool StretchGlyphs = true;
    TuxBarManagerStyle Style() const { return m_style; }
    void SetStyle(TuxBarManagerStyle v);
    bool SunkenBorder() const { return m_sunkenBorder; }
    void SetSunkenBorder(bool v);
    bool UseF10ForMenu = true;
    // Resetting a bar restores the whole bar, not only its links.
    bool UseFullReset = false;
    bool UseSystemFont() const { return m_useSystemFont; }
    void SetUseSystemFont(bool v);
    int WaitForDockingTime() const { return m_waitForDockingTime; }
    void SetWaitForDockingTime(int v) { if (v >= 0) m_waitForDockingTime = v; }
    bool UsesRecentItems() const { return m_style == bmsEnhanced && m_menusShowRecentItemsFirst; }

    // ---- metrics ----
    int GripOffset() const { return m_style == bmsEnhanced ? 1 : 2; }
    int GripSize() const { return m_style == bmsEnhanced ? 6 : 9; }
    int GlyphSize() const { return 16 * scale(); }
    int GlyphButtonWidth() const { return 16 * scale() + 7; }
    int GlyphButtonHeight() const { return 16 * scale() + 6; }
    int ArrowWidth() const;
    int LargeArrowWidth() const { return m_largeButtonArrowWidth; }
    // Window size minus client size of a bar window in a docking style.
    int NonClientWidth(TuxBarDockingStyle style) const;
    int NonClientHeight(TuxBarDockingStyle style) const;

    // ---- state ----
    bool Loading() const { return m_loading; }
    bool Destroying() const { return m_destroying; }
    bool Designing() const { return false; }
    bool IsCustomizing() const { return m_customizing; }
    bool IsCustomizingOrDesigning() const { return m_customizing; }
    // Customizing itself (dialog, dragging commands) comes with the customizing
    // dialog; here the mode switches the items' enabled rule and rebuilds bars.
    void SetCustomizingMode(bool on);
    // The dialog of customizing mode (nullptr outside it).
    class TuxBarCustomizingForm *CustomizingForm() const;
    // An item's caption or glyph changed: the dialog's command list shows it.
    void CommandChanged();
    bool IsModified() const { return m_modified; }
    void ClearModified() { m_modified = false; }
    void Modified();
    bool LockUpdate() const { return m_lockUpdate; }
    void SetLockUpdate(bool locked);
    TuxBarItemControl *SelectedItem() const { return m_selectedItem; }
    void SetSelectedItem(TuxBarItemControl *control);
    void ClearSelectedItemDirect() { m_selectedItem = nullptr; }
    TuxBar *MainMenuBar() const { return m_mainMenuBar; }
    void SetMainMenuBar(TuxBar *bar) { m_mainMenuBar = bar; }
    TuxBarControl *ActiveToolbar = nullptr;

    // Loading a stored design: values that depend on other objects are parked
    // between these two calls and applied by Loaded (the after-loading step).
    void BeginLoading();
    void Loaded();

    // ---- layout storage ----
    void SaveToRegistry(const QString &path);
    void LoadFromRegistry(const QString &path);
    // Whether LoadFromRegistry(path) finds the bars of a stored layout there,
    // which then decide anew which bars are shown.
    bool HasStoredBarsInRegistry(const QString &path) const;
    void SaveToIniFile(const QString &fileName);
    void LoadFromIniFile(const QString &fileName);
    // The section prefix of the ini format: form name, ".", manager name, ".".
    QString IniSectionPrefix() const;

    // ---- layout of the dock sites ----
    // Aligns the four sites to the form's edges (top and bottom across, left and
    // right between them) and lays out each.
    void AlignDockSites();
    // How often the dock sites were laid out since the manager was made (for
    // a test or a benchmark that counts repeated work).
    int DockAlignments() const { return m_dockAlignments; }
    // How far the four sites reach into the form from each edge: what is left
    // inside is the form's client area.
    QMargins DockMargins() const;
    void UpdateDocks();
    // Set by a form that lays out the dock sites itself whenever it is
    // resized or shown (with its client area between them): the manager
    // then does not lay them out a second time for the same event.
    bool OwnerAlignsDockSites = false;

    // ---- popup menus ----
    TuxBarPopupMenuLinks *PopupMenuLinks() const { return m_popupMenuLinks.get(); }
    // Popup menus join and leave the manager's list through this.
    void PopupMenuRegistered(TuxBarPopupMenu *menu, bool add);

    // ---- customizing: dragging commands ----
    // The item and link a press while customizing took (nullptr when none).
    void SetDragSource(TuxBarItem *item, TuxBarItemLink *link);
    TuxBarItem *DragSourceItem() const { return m_dragItem; }
    TuxBarItemLink *DragSourceLink() const { return m_dragLink; }
    // Drags an item (from the command list, link nullptr) or a link of a bar
    // or menu: the moves of the captured mouse show where it would go, the
    // release drops it, Escape cancels. Ctrl copies a link instead of moving it.
    void DragCommand(TuxBarItem *item, TuxBarItemLink *link, const TPoint &screenStart);
    bool DraggingCommand() const { return m_draggingCommand; }
    void DragCommandMove(const TPoint &screenPoint, bool ctrl);
    void DragCommandEnd(const TPoint &screenPoint, bool ctrl, bool dropped);
    // Keys during the drag: Escape cancels, Ctrl switches between move and copy.
    void DragCommandKey(Word key, bool ctrlDown);
    // The window and control a drop would go to now (nullptr when none).
    TCustomuxBarControl *DropTargetWindow() const;
    TuxBarItemControl *DropTargetControl() const;
    bool DropMarkVisible() const;

    // ---- the items of pop-ups built on the fly ----
    void AddTemporaryItem(TuxBarItem *item) { m_temporaryItems.push_back(item); }
    // Frees the temporary items that no link uses any more.
    void FreeUnusedTemporaryItems();

    // ---- resets to the stored design ----
    // A copy of the manager read from the owner form's registered design
    // (event bindings left out, no stored layout loaded); nullptr without one.
    // The copy's form owns its manager.
    std::unique_ptr<struct TDesignCopy> LoadDesignCopy() const;
    // Usage data of personalized menus back to the design's.
    void ResetUsageData();
    bool ConfirmResetUsageData();
    // Set while a reset copies links: their items are found by name.
    static bool Resetting();

    // ---- hints ----
    // Shows (after the hint delay) or cancels the hint of the selected item
    // control, or an explicit text.
    void RequestHint(bool show, const QString &text = QString());
    void ShowHintNow();

    // ---- the owner form ----
    // The form's events: closing stores the layout, hiding closes the menus
    // and hides the floating bars, showing shows them, losing the activation
    // to another window closes the menus.
    void HandleOwnerEvent(QEvent *e);
    // Moves floating bars that lie partly outside the work area of the form's
    // monitor back inside it (on a change of screens or work areas).
    void KeepFloatingBarsOnScreen();

    // ---- MDI menu merging ----
    // The frame's menu bar shows the menu of its active child: the frame tells
    // which child manager is active (nullptr for none) and whether that child
    // is maximised. Merged always with AlwaysMerge, else only when maximised.
    void UpdateMDIMerge(TuxBarManager *activeChild, bool childMaximized);
    bool AlwaysMerge = false;
    std::function<void(TuxBarManager *frame, TuxBarManager *child)> OnMenuMerge;
    TuxBarManager *MergedChild() const { return m_mergedChild; }
    // The active child the frame reported last when it is maximised and
    // still alive (nullptr otherwise): its window commands show as the
    // caption buttons of the main-menu bar.
    TuxBarManager *MaximizedMDIChild() const;

    // ---- keyboard access ----
    // The main menu bar first, then every other visible bar.
    bool DispatchShortCut(TShortCut shortCut);
    // The link whose accelerator the character is: on the main menu bar (when
    // it has a window), then on the other visible bars.
    TuxBarItemLink *FindAcceleratorLink(QChar typed, TShiftState shift) const;
    // Help for the item controls of the active chain (F1).
    bool ShowHelpForActiveChain();
    // Help for the item under a screen point on one of the manager's bars
    // (F1 without open menus); false when no bar item is there.
    bool ShowHelpAt(const TPoint &screenPoint);

    // ---- events and notifications ----
    void DoClickItem(TuxBarItem *item);
    bool DoDocking(TuxBar *bar, TuxBarDockingStyle style);
    void DoBarClose(TuxBar *bar);
    void DoCloseButtonClick();
    std::function<void(TuxBarManager *, TuxBar *)> OnBarAdd, OnBarClose, OnBarDelete, OnBarDockingStyleChange,
        OnBarVisibleChange, OnBarBeforeReset, OnBarAfterReset;
    std::function<void(TuxBarManager *, TuxBarItemLink *)> OnItemLinkAdd, OnItemLinkChange, OnItemLinkDelete;
    std::function<void(TuxBarManager *, TuxBarItem *)> OnClickItem;
    std::function<void(TuxBar *, TuxBarDockingStyle, bool &)> OnDocking;
    TNotifyEvent OnCloseButtonClick;
    // The customizing dialog's help button was clicked; the dialog comes, goes.
    TNotifyEvent OnHelpButtonClick, OnShowCustomizingForm, OnHideCustomizingForm;

    static int ManagerCount();
    static TuxBarManager *ManagerAt(int index);

private:
    int scale() const { return m_largeIcons ? 2 : 1; }
    void rebuildBars();
    // Hands Font to the bars and popup menus without a font of their own and
    // measures bars and open menus anew.
    void applyFont();
    void recalcThreshold();
    void loadStoredLayouts();
    // The bar part of a stored layout (count bars under key K).
    void loadBarsFromRegistry(const QString &K, int count);
    void loadBarsFromIni(TCustomIniFile &ini, int count, const QStringList &sections,
                         const QHash<TCaselessKey, int> &highestLinks);
    // The customizing dialog shows the option properties as they are now.
    void optionsChanged();

    QPointer<QWidget> m_owner;
    QString m_name;
    std::unique_ptr<QObject> m_formWatcher;
    std::unique_ptr<TuxBars> m_bars;
    std::unique_ptr<TuxBarPopupMenuLinks> m_popupMenuLinks;
    std::vector<TuxBarPopupMenu *> m_popupMenus;
    TuxBarManagerCategories m_categories;
    std::vector<TuxBarItem *> m_items;
    QHash<TCaselessKey, TuxBarItem *> m_itemNames;   // name -> first item of that name
    TFont m_font;
    TImageList *m_images = nullptr;
    TImageList *m_largeImages = nullptr;
    TImageList *m_hotImages = nullptr;
    bool m_autoDockColor = true;
    bool m_autoHideEmptyBars = false;
    int m_buttonArrowWidth = 9;
    TColor m_dockColor = clBtnFace;
    int m_largeButtonArrowWidth = 14;
    bool m_largeIcons = false;
    TuxBarMenuAnimations m_menuAnimations = maNone;
    bool m_menusShowRecentItemsFirst = true;
    int m_mostRecentItemsPercents = 95;
    int m_threshold = 20;
    bool m_showFullMenusAfterDelay = true;
    bool m_showHint = true;
    bool m_showShortCutInHint = false;
    TuxBarManagerStyle m_style = bmsEnhanced;
    bool m_sunkenBorder = false;
    bool m_useSystemFont = true;
    bool m_showHelpButton = false;
    QImage m_helpButtonGlyph;
    int m_waitForDockingTime = 21;

    bool m_loading = false;
    bool m_destroying = false;
    bool m_customizing = false;
    bool m_modified = false;
    bool m_lockUpdate = false;
    int m_dockAlignments = 0;
    TuxBarItemControl *m_selectedItem = nullptr;
    TuxBar *m_mainMenuBar = nullptr;
    std::vector<TuxBarItem *> m_temporaryItems;
    void mergeChild(TuxBarManager *child, bool maximized);
    void unmergeChild(TuxBarManager *child, bool keepLocked);
    TuxBarManager *m_lastMDIChild = nullptr;
    TuxBarManager *m_mergedChild = nullptr;
    bool m_lastMDIMaximized = false;
    bool m_showCloseButton = false;
    bool m_flatCloseButton = false;
    void captionButtonsChanged();
    QPointer<QWidget> m_customizingForm;
    TuxBarItem *m_dragItem = nullptr;
    TuxBarItemLink *m_dragLink = nullptr;
    bool m_draggingCommand = false;
    std::unique_ptr<TCommandDrop> m_drop;
};

// Holds the manager's update lock for a scope: bars shown, filled or loaded
// meanwhile are laid out once, when the scope ends (nested scopes and a lock
// held before leave the unlocking to the outermost holder). A bar docked at a
// point meanwhile finds its row among the rows as they were last laid out.
class TuxBarManagerUpdateLock
{
public:
    explicit TuxBarManagerUpdateLock(TuxBarManager &manager) : m_manager(manager), m_was(manager.LockUpdate())
    {
        m_manager.SetLockUpdate(true);
    }
    ~TuxBarManagerUpdateLock() { m_manager.SetLockUpdate(m_was); }
    TuxBarManagerUpdateLock(const TuxBarManagerUpdateLock &) = delete;
    TuxBarManagerUpdateLock &operator=(const TuxBarManagerUpdateLock &) = delete;

private:
    TuxBarManager &m_manager;
    bool m_was;
};

// The menu font of a manager with UseSystemFont: the fixed system menu font
// while the application font is the one the program started with, else the
// application font's face and size.
TFont SystemMenuFont();

// The manager whose owner form is the given widget (nullptr for none).
TuxBarManager *BarManagerOfForm(const QWidget *form);
