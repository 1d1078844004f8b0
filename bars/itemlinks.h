#pragma once
// Item links: one placement of an item (command) in a bar, sub-menu or popup
// menu, with its own overrides, and the ordered collection of them that a bar
// window shows. A collection derives the shown, visible and offered lists and
// keeps the usage data of personalized menus (recent order, use counts).
#include "bars/bartypes.h"
#include "platform/widgets/tobject.h"
#include "platform/runtime/shortcut.h"
#include "platform/widgets/wintypes.h"
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class TuxBar;
class TuxBarItem;
class TuxBarItemControl;
class TuxBarItemLinks;
class TuxBarManager;
class TuxBarShortCutIndex;
class TCustomuxBarControl;

class TuxBarItemLink : public TObject
{
public:
    explicit TuxBarItemLink(TuxBarItemLinks *collection);
    ~TuxBarItemLink() override;

    TuxBarItemLinks *Collection() const { return m_collection; }
    int Index() const;

    TuxBarItem *Item() const { return m_item; }
    void SetItem(TuxBarItem *item);
    // The effective flag: the first offered link never begins a group; a group
    // start of links that are not offered carries over to the next offered one.
    bool BeginGroup() const;
    bool OwnBeginGroup() const { return m_beginGroup; }
    void SetBeginGroup(bool value);
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    int Data = 0;
    // The link a container item generated this one for (nullptr for own links).
    TuxBarItemLink *SourceLink = nullptr;

    // Overrides.
    TuxBarUserDefines UserDefine() const { return m_userDefine; }
    void SetUserDefine(TuxBarUserDefines value);
    const QString &UserCaption() const { return m_userCaption; }
    void SetUserCaption(const QString &value);
    const QImage &UserGlyph() const { return m_userGlyph; }
    void SetUserGlyph(const QImage &value);
    TuxBarPaintStyle UserPaintStyle() const { return m_userPaintStyle; }
    void SetUserPaintStyle(TuxBarPaintStyle value);
    int UserWidth() const { return m_userWidth; }
    void SetUserWidth(int value);

    // Effective values.
    QString Caption() const;
    QImage Glyph() const;
    // Whether Glyph is not empty, without decoding a glyph not used yet.
    bool HasGlyph() const;
    TuxBarPaintStyle PaintStyle() const;
    int Width() const;

    // Usage (personalized menus).
    bool MostRecentlyUsed() const { return m_mostRecentlyUsed; }
    void SetMostRecentlyUsed(bool value);
    int UseCount() const { return m_useCount; }
    void SetUseCount(int value) { m_useCount = value; }
    void MarkUsed(bool count);
    void MarkUnused();
    int RecentIndex() const;

    // Parked values of a stored design or layout, applied by FinishLoading.
    int StoredRecentIndex = -1;
    int StoredUseCount = 0;
    int StoredVisible = -1;    // -1 none, else 0 / 1

    // The view on screen (only while a window shows the collection).
    TuxBarItemControl *Control() const { return m_control; }
    void CreateItemControl();
    void DestroyItemControl();
    void ControlGone() { m_control = nullptr; }
    TRect ItemRect;
    int RowHeight = 0;

    // Positions in the derived lists, -1 when absent.
    int GetShownIndex() const;
    int GetVisibleIndex() const;
    int GetOfferedIndex() const;

    TuxBarManager *Manager() const;
    // Copies data, overrides, item, group and visibility from another link.
    void Assign(const TuxBarItemLink &source);

private:
    friend class TuxBarItemLinks;
    void changed();
    void applyMostRecentlyUsed();

    TuxBarItemLinks *m_collection;
    bool m_beginGroup = false;
    TuxBarItemControl *m_control = nullptr;
    TuxBarItem *m_item = nullptr;
    bool m_mostRecentlyUsed = true;
    int m_useCount = 0;
    QString m_userCaption;
    TuxBarUserDefines m_userDefine = 0;
    QImage m_userGlyph;
    TuxBarPaintStyle m_userPaintStyle = psStandard;
    int m_userWidth = 0;
    bool m_visible = true;
    bool m_destroying = false;
    // Positions in the collection's derived lists, kept by RebuildVisibleLists.
    int m_shownIndex = -1;
    int m_visibleIndex = -1;
    int m_offeredIndex = -1;
    int m_extractedRecent = -1;
};

class TuxBarItemLinks : public TObject
{
public:
    // owner: the bar (nullptr for other owners such as sub-items and popup menus).
    TuxBarItemLinks(TuxBarManager *manager, TuxBar *ownerBar);
    ~TuxBarItemLinks() override;

    TuxBarManager *Manager() const { return m_manager; }
    TuxBar *OwnerBar() const { return m_ownerBar; }
    // The sub-item or popup menu whose links these are (nullptr for bars).
    TObject *OwnerItem() const { return m_ownerItem; }
    void SetOwnerItem(TObject *owner) { m_ownerItem = owner; }

    int Count() const { return int(m_links.size()); }
    TuxBarItemLink *GetItem(int index) const;
    TuxBarItemLink *operator[](int index) const { return GetItem(index); }
    int IndexOf(const TuxBarItemLink *link) const;
    TuxBarItemLink *Add();
    void Delete(int index);
    void Clear();
    // Moves a link to another index.
    void Move(int from, int to);
    // Takes a link out without destroying it (a menu shows a container item's
    // links in its place) and puts it back; neither counts as a change.
    std::unique_ptr<TuxBarItemLink> Extract(int index);
    void Reinsert(int index, std::unique_ptr<TuxBarItemLink> link);

    // The derived lists, built when first read after a change.
    int ShownCount() const { return int(ShownList().size()); }
    TuxBarItemLink *ShownItem(int i) const { return i >= 0 && i < ShownCount() ? m_shown[i] : nullptr; }
    int VisibleCount() const { return int(VisibleList().size()); }
    TuxBarItemLink *VisibleItem(int i) const { return i >= 0 && i < VisibleCount() ? m_visible[i] : nullptr; }
    int OfferedCountNow() const { return int(OfferedList().size()); }
    TuxBarItemLink *OfferedItem(int i) const { return i >= 0 && i < OfferedCountNow() ? m_offered[i] : nullptr; }
    const std::vector<TuxBarItemLink *> &ShownList() const { ensureLists(); return m_shown; }
    const std::vector<TuxBarItemLink *> &VisibleList() const { ensureLists(); return m_visible; }
    const std::vector<TuxBarItemLink *> &OfferedList() const { ensureLists(); return m_offered; }
    // The lists are built anew when next read (a link, its item's or its
    // own visibility, or the number offered changed).
    void RebuildVisibleLists();

    // Personalized menus.
    const std::vector<TuxBarItemLink *> &RecentOrder() const { return m_recent; }
    int OfferedCount() const { return m_offeredCount; }
    void SetOfferedCount(int n);
    void RestoreOfferedCount();
    int CalcOfferedCount() const;
    bool UseRecentItems() const { return m_useRecentItems; }
    void SetUseRecentItems(bool v) { m_useRecentItems = v; }
    // Applies the stored usage and visibility and builds the derived lists.
    // A collection without a window that a stored layout fills (BeginFilling)
    // builds them once here instead of after every link.
    void FinishLoading(bool applyVisibility);
    void BeginFilling() { m_filling = !m_barControl; }
    // How many times any collection built its derived lists since the
    // program started (each build after changes that came before a reading).
    static quint64 ListBuilds();
    void CopyUsageFrom(const TuxBarItemLinks &other);
    void MoveInRecentOrder(TuxBarItemLink *link, int position);

    // Navigation over the links that fit the window.
    int GetFittingCount() const;
    TuxBarItemLink *FirstSelectable() const;
    TuxBarItemLink *LastSelectable() const;
    TuxBarItemLink *NextSelectable(TuxBarItemLink *link) const;
    TuxBarItemLink *PrevSelectable(TuxBarItemLink *link) const;
    bool ContainsItem(const TuxBarItem *item) const;
    // The link whose accelerator is the typed character (with the modifiers
    // held besides Alt), searched after start; nullptr without a window.
    TuxBarItemLink *FindByAccelerator(QChar typed, TShiftState shift, TuxBarItemLink *start = nullptr) const;
    // Whether a link's caption has the typed character as accelerator.
    static bool MatchesAccelerator(const QString &caption, QChar typed, TShiftState shift);
    // Clicks the first enabled item with the shortcut, descending into
    // sub-menus (closed ones too); false when none took it.
    bool DispatchShortCut(TShortCut shortCut, int depth = 0);
    void ClearItemRects();
    void UpdateActions();
    void Assign(const TuxBarItemLinks &source);

    // The window that shows the collection.
    TCustomuxBarControl *BarControl() const { return m_barControl; }
    void SetBarControl(TCustomuxBarControl *c) { m_barControl = c; }
    void CreateBarControl();
    bool AssignInProgress() const { return m_assigning; }

    std::function<void()> OnChange;

private:
    friend class TuxBarItemLink;
    void removeLink(TuxBarItemLink *link);
    // listsChanged false: nothing the derived lists hold (a link without its
    // item yet is in none of them).
    void changed(bool listsChanged = true);
    void ensureLists() const
    {
        if (m_listsStale)
            buildLists();
    }
    void buildLists() const;

    TuxBarManager *m_manager;
    TuxBar *m_ownerBar;
    TObject *m_ownerItem = nullptr;
    std::vector<std::unique_ptr<TuxBarItemLink>> m_links;
    mutable std::vector<TuxBarItemLink *> m_shown, m_visible, m_offered;
    std::vector<TuxBarItemLink *> m_recent;
    mutable bool m_listsStale = false;   // the derived lists wait for their next reading
    TCustomuxBarControl *m_barControl = nullptr;
    int m_offeredCount = -1;
    int m_prevOfferedCount = -1;
    bool m_useRecentItems = true;
    bool m_assigning = false;
    bool m_clearing = false;
    bool m_filling = false;   // the derived lists wait for FinishLoading
    std::unique_ptr<TuxBarShortCutIndex> m_shortCuts;   // made at the first shortcut looked up
};
