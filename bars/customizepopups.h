#pragma once
// The small windows around customizing: the toolbar list (a right click on a
// bar), the customizing pop-up of a link (a right click while customizing)
// and the quick-customize window under a bar's marker (the links that did not
// fit, and a sub-menu to show or hide each link).
#include "bars/barbutton.h"
#include "bars/subitems.h"
#include "bars/submenu.h"

class TuxBarControl;
class TuxBarEdit;

// The check entries of the quick-customize sub-menu: one per link of the bar.
class TuxBarQuickCustItem : public TuxBarButton
{
public:
    TuxBarQuickCustItem(TuxBarManager *manager, TuxBarItemLink *toolbarLink);
    QString ClassName() const override { return QStringLiteral("TuxBarQuickCustItem"); }
    TuxBarItemLink *ToolbarLink() const { return m_toolbarLink; }

private:
    TuxBarItemLink *m_toolbarLink;
};

// A drop-down menu over links of its own (freed with it).
class TuxBarOwnLinksMenu : public TuxBarSubMenuControl
{
public:
    explicit TuxBarOwnLinksMenu(TuxBarManager *manager, QWidget *parentWindow = nullptr);
    ~TuxBarOwnLinksMenu() override;

protected:
    std::unique_ptr<TuxBarItemLinks> m_ownLinks;
};

class TuxBarToolbarsPopup : public TuxBarOwnLinksMenu
{
public:
    explicit TuxBarToolbarsPopup(TuxBarManager *manager);
    bool IsCustomizing() const override { return false; }
};

// Fills links with the list of bars: a checked button per bar the user may
// close and that is not hidden (a click shows or hides it), then the
// customize entry when the manager allows customizing.
void BuildToolbarsPopupLinks(TuxBarManager *manager, TuxBarItemLinks *links);

// Opens the list of bars at a screen point (not while customizing).
TuxBarToolbarsPopup *ShowToolbarsPopup(TuxBarManager *manager, const TPoint &screenPoint);

class TuxBarCustomizingPopup : public TuxBarOwnLinksMenu
{
public:
    explicit TuxBarCustomizingPopup(TuxBarManager *manager);
    ~TuxBarCustomizingPopup() override;
    bool IsCustomizing() const override { return false; }
    void SetLink(TuxBarItemLink *link);
    TuxBarItemLink *CustomizingLink() const { return m_link; }
    // The entry of a tag (0 reset .. 7 begin group).
    TuxBarItem *Entry(int tag) const;
    // The name edit changed: a name becomes the link's caption; an empty one
    // is refused with a message and closes the pop-up.
    void NameChanged(const QString &text);
    static TuxBarCustomizingPopup *Current();

private:
    void entryClick(int tag);
    TuxBarItemLink *m_link = nullptr;
    std::vector<TuxBarItem *> m_entries;
};

class TuxBarQuickControl : public TuxBarOwnLinksMenu
{
public:
    TuxBarQuickControl(TuxBarManager *manager, TuxBarControl *owner);
    ~TuxBarQuickControl() override;
    TuxBarControl *OwnerToolbar() const { return m_owner; }
    TuxBarSubItem *AddRemoveItem() const { return m_addRemove; }
    // Shows the window under (or beside) the marker (screen rectangle).
    void Place(const TRect &markerRect);
    static TuxBarQuickControl *Current();

private:
    void fillCustomizeMenu();
    TuxBarControl *m_owner;
    TuxBarSubItem *m_addRemove = nullptr;
};
