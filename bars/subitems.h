#pragma once
// Sub-menu items: TCustomuxBarSubItem owns a link collection of its own that
// opens as a drop-down menu (the main menu's entries and every cascading menu
// entry). Container items do not open a menu inside menus but are replaced in
// place by links generated for them while the menu is shown: TuxBarListItem
// makes one button per line of a string list, TuxBarContainerItem copies its
// own links.
#include "bars/barbutton.h"
#include "bars/itemlinks.h"
#include "platform/runtime/stringlist.h"
#include <memory>
#include <vector>

class TCustomuxBarSubItem : public TuxBarItem
{
public:
    explicit TCustomuxBarSubItem(TuxBarManager *manager);
    ~TCustomuxBarSubItem() override;
    QString ClassName() const override { return QStringLiteral("TCustomuxBarSubItem"); }

    TuxBarItemLinks *ItemLinks() const { return m_itemLinks.get(); }
    // Copies the links of another collection.
    void SetItemLinks(const TuxBarItemLinks &links);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool v);
    TNotifyEvent OnCloseUp, OnPopup;

    bool CanDirectClick() const override { return false; }
    TuxBarItemLinks *SubItemLinks() const override { return m_itemLinks.get(); }
    // Fired by the control that opens and closes the item's menu.
    virtual void Popup();
    virtual void CloseUp();

    // Whether item may be linked into owner's menu: false when that would make
    // a menu contain itself (directly or through nested sub-items).
    static bool CanContain(const TuxBarItem *owner, const TuxBarItem *item);

private:
    std::unique_ptr<TuxBarItemLinks> m_itemLinks;
    bool m_showCaption = true;
};

class TuxBarSubItem : public TCustomuxBarSubItem
{
public:
    using TCustomuxBarSubItem::TCustomuxBarSubItem;
    QString ClassName() const override { return QStringLiteral("TuxBarSubItem"); }
    bool AllowCustomizing = true;
};

class TCustomuxBarContainerItem : public TCustomuxBarSubItem
{
public:
    using TCustomuxBarSubItem::TCustomuxBarSubItem;
    QString ClassName() const override { return QStringLiteral("TCustomuxBarContainerItem"); }

    TNotifyEvent OnGetData;
    // Inserts the generated links into links at index (the menu that shows
    // link expands the item); fireGetData on the first expansion in a menu.
    virtual void PrepareLinks(TuxBarItemLinks *links, int index, TuxBarItemLink *link, bool fireGetData);
    // Removes the generated links again.
    virtual void UnprepareLinks(TuxBarItemLinks *, int) {}
    virtual void ClearChangedFlag() { m_changed = false; }
    void MarkChanged() { m_changed = true; }
    bool Changed() const { return m_changed; }

protected:
    // A generated link in place: records its source and takes over its usage.
    TuxBarItemLink *addGeneratedLink(TuxBarItemLinks *links, int position, TuxBarItemLink *source);

private:
    bool m_changed = false;
};

class TuxBarListItem : public TCustomuxBarContainerItem
{
public:
    explicit TuxBarListItem(TuxBarManager *manager);
    ~TuxBarListItem() override;
    QString ClassName() const override { return QStringLiteral("TuxBarListItem"); }

    int ItemIndex = -1;
    TStringList &Items() { return m_items; }
    bool ShowCheck = false;
    bool ShowNumbers = true;

    void PrepareLinks(TuxBarItemLinks *links, int index, TuxBarItemLink *link, bool fireGetData) override;
    void UnprepareLinks(TuxBarItemLinks *links, int index) override;
    void ClearChangedFlag() override;
    // The list item clicks only when it has no active link (inside a menu it
    // never has: it is expanded there).
    void Click() override;

    // The caption of line n (counting the lines that are not "-").
    QString LineCaption(int n, const QString &line) const;
    int GeneratedButtonCount() const { return int(m_buttons.size()); }

private:
    void freeButtons();
    int textLineCount() const;

    std::vector<TuxBarButton *> m_buttons;
    TStringList m_items;
};

class TuxBarContainerItem : public TCustomuxBarContainerItem
{
public:
    using TCustomuxBarContainerItem::TCustomuxBarContainerItem;
    QString ClassName() const override { return QStringLiteral("TuxBarContainerItem"); }
    void PrepareLinks(TuxBarItemLinks *links, int index, TuxBarItemLink *link, bool fireGetData) override;
    void UnprepareLinks(TuxBarItemLinks *links, int index) override;
};
