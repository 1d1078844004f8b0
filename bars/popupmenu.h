#pragma once
// TuxBarPopupMenu: a context menu made of item links, shown in a drop-down
// menu window at a screen point. TuxBarPopupMenuLinks (the manager's
// PopupMenuLinks) binds popup menus to controls, so that a right click, the
// context-menu key or Shift+F10 on such a control opens its menu.
#include "bars/itemlinks.h"
#include "platform/widgets/graphics.h"
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class TuxBarSubMenuControl;
class TuxBarButtonControl;

class TuxBarPopupMenu : public TObject
{
public:
    // The manager of the form, else the first manager; none raises EuxBarError.
    explicit TuxBarPopupMenu(QWidget *ownerForm = nullptr);
    explicit TuxBarPopupMenu(TuxBarManager *manager);
    ~TuxBarPopupMenu() override;

    TuxBarManager *BarManager() const { return m_manager; }
    TuxBarItemLinks *ItemLinks() const { return m_itemLinks.get(); }
    TFont &Font() { return m_font; }
    bool UseOwnFont = false;
    bool UseRecentItems() const { return m_itemLinks->UseRecentItems(); }
    void SetUseRecentItems(bool v) { m_itemLinks->SetUseRecentItems(v); }
    TNotifyEvent OnCloseUp, OnPopup;
    // Popup returns at once instead of waiting until the menu closes.
    bool NonModal = false;

    // Shows the menu at a screen point; waits (in a local event loop) until
    // it closes unless NonModal. A second call while open does nothing.
    void Popup(int x, int y);
    void PopupEx(int x, int y, int ownerHeight, int ownerWidth);
    void PopupFromCursorPos();
    // The drop-down menu of a split button: returns at once; the button's
    // control learns when the menu closes.
    void PopupForButton(int x, int y, int ownerHeight, int ownerWidth, TuxBarButtonControl *button);
    bool IsOpen() const { return m_open; }
    TuxBarSubMenuControl *MenuWindow() const;
    // The manager goes first: the menu stays, unusable.
    void ManagerGone() { m_manager = nullptr; }

private:
    TuxBarManager *m_manager;
    std::unique_ptr<TuxBarItemLinks> m_itemLinks;
    TFont m_font;
    int m_ownerWidth = 0, m_ownerHeight = 0;
    TuxBarButtonControl *m_ownerButton = nullptr;
    bool m_open = false;
    bool m_closed = false;
};

// Arguments: the link, the point (control coordinates, may be moved), clicked
// by mouse, allow popup (may be cleared).
class TuxBarPopupMenuLink;
using TuxBarPopupMenuLinkActionEvent = std::function<void(TuxBarPopupMenuLink *, int &, int &, bool, bool &)>;

class TuxBarPopupMenuLink
{
public:
    QWidget *Control() const { return m_control; }
    void SetControl(QWidget *control) { m_control = control; }
    TuxBarPopupMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TuxBarPopupMenu *menu) { m_popupMenu = menu; }
    TuxBarPopupMenuLinkActionEvent OnAction;
    // Opens the menu for the control at a screen point ((-1, -1): by keyboard,
    // at the caret or the control's top-left corner); true when handled.
    bool Run(const TPoint &screenPoint);

private:
    friend class TuxBarPopupMenu;
    QPointer<QWidget> m_control;
    TuxBarPopupMenu *m_popupMenu = nullptr;
};

class TuxBarPopupMenuLinks
{
public:
    explicit TuxBarPopupMenuLinks(TuxBarManager *manager) : m_manager(manager) {}
    int Count() const { return int(m_links.size()); }
    TuxBarPopupMenuLink *GetItem(int i) const { return i >= 0 && i < Count() ? m_links[i].get() : nullptr; }
    TuxBarPopupMenuLink *Add();
    void Delete(int i);
    // Runs the links of the control in order until one handles it.
    bool DoAction(QWidget *control, const TPoint &screenPoint);
    // A popup menu goes: links forget it.
    void PopupMenuGone(const TuxBarPopupMenu *menu);

private:
    TuxBarManager *m_manager;
    std::vector<std::unique_ptr<TuxBarPopupMenuLink>> m_links;
};

// The hooks: offers a right click or the context-menu key on a widget (or
// the control it belongs to) to the popup-menu links of its form's manager.
bool OpenPopupMenuForControl(QWidget *widget, const TPoint &screenPoint);
