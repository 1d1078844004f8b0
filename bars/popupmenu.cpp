#include "bars/popupmenu.h"
#include "bars/barmanager.h"
#include "bars/submenu.h"
#include "platform/widgets/uierror.h"
#include <QCursor>
#include <QEventLoop>
#include <QScopedValueRollback>

namespace {

TuxBarManager *managerFor(QWidget *ownerForm)
{
    if (TuxBarManager *m = BarManagerOfForm(ownerForm))
        return m;
    if (TuxBarManager::ManagerCount() == 0)
        throw EuxBarError(uxBarResString(39005));
    return TuxBarManager::ManagerAt(0);
}

} // namespace

TuxBarPopupMenu::TuxBarPopupMenu(QWidget *ownerForm) : TuxBarPopupMenu(managerFor(ownerForm)) {}

TuxBarPopupMenu::TuxBarPopupMenu(TuxBarManager *manager)
    : m_manager(manager ? manager : managerFor(nullptr)),
      m_itemLinks(std::make_unique<TuxBarItemLinks>(m_manager, nullptr))
{
    m_itemLinks->SetOwnerItem(this);
    m_itemLinks->SetUseRecentItems(false);
    m_font.Assign(m_manager->Font());
    m_manager->PopupMenuRegistered(this, true);
}

TuxBarPopupMenu::~TuxBarPopupMenu()
{
    if (TuxBarSubMenuControl *w = MenuWindow())
        w->CloseMenu();
    if (m_manager)
        m_manager->PopupMenuRegistered(this, false);
    m_itemLinks.reset();
}

TuxBarSubMenuControl *TuxBarPopupMenu::MenuWindow() const
{
    return dynamic_cast<TuxBarSubMenuControl *>(m_itemLinks->BarControl());
}

void TuxBarPopupMenu::Popup(int x, int y)
{
    if (!m_manager || MenuWindow())
        return;
    QWidget *form = m_manager->Owner();
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    auto *menu = new TuxBarSubMenuControl(m_manager, m_itemLinks.get(), form);
    menu->SetRequestedPos(TPoint(x, y));
    menu->OwnerWidth = m_ownerWidth;
    menu->OwnerHeight = m_ownerHeight;
    menu->OwnerButton = m_ownerButton;
    if (UseOwnFont) {
        menu->OwnFont.Assign(m_font);
        menu->HasOwnFont = true;
    }
    m_open = true;
    menu->OnPopup = [this](TObject *) {
        if (OnPopup)
            OnPopup(this);
    };
    menu->OnCloseUp = [this](TObject *) {
        m_open = false;
        if (OnCloseUp)
            OnCloseUp(this);
    };
    menu->Show();
    if (NonModal || !m_open)
        return;
    QEventLoop loop;
    QPointer<QObject> alive(menu);
    auto connection = QObject::connect(menu, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (m_open && alive)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(connection);
}

void TuxBarPopupMenu::PopupEx(int x, int y, int ownerHeight, int ownerWidth)
{
    m_ownerHeight = ownerHeight;
    m_ownerWidth = ownerWidth;
    Popup(x, y);
    m_ownerHeight = m_ownerWidth = 0;
}

void TuxBarPopupMenu::PopupForButton(int x, int y, int ownerHeight, int ownerWidth, TuxBarButtonControl *button)
{
    QScopedValueRollback<bool> nonModal(NonModal, true);
    QScopedValueRollback<TuxBarButtonControl *> owner(m_ownerButton, button);
    PopupEx(x, y, ownerHeight, ownerWidth);
}

void TuxBarPopupMenu::PopupFromCursorPos()
{
    const QPoint p = QCursor::pos();
    Popup(p.x(), p.y());
}

// ---- links ------------------------------------------------------------------------

bool TuxBarPopupMenuLink::Run(const TPoint &screenPoint)
{
    QWidget *c = m_control;
    if (!c)
        return false;
    const bool byMouse = !(screenPoint == TPoint(-1, -1));
    QPoint p;
    if (byMouse) {
        p = c->mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    } else {
        // By keyboard: at the caret when the control has one, else its corner.
        if (c->testAttribute(Qt::WA_InputMethodEnabled)) {
            const QRect caret = c->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            if (!caret.isNull())
                p = caret.topLeft();
        }
    }
    int x = p.x(), y = p.y();
    bool allow = m_popupMenu != nullptr;
    if (OnAction)
        OnAction(this, x, y, byMouse, allow);
    if (!allow || !m_popupMenu || !m_control)
        return allow;
    if (c->isEnabled())
        c->setFocus(Qt::PopupFocusReason);
    const QPoint g = c->mapToGlobal(QPoint(x, y));
    m_popupMenu->NonModal = true;
    m_popupMenu->Popup(g.x(), g.y());
    return true;
}

TuxBarPopupMenuLink *TuxBarPopupMenuLinks::Add()
{
    m_links.push_back(std::make_unique<TuxBarPopupMenuLink>());
    return m_links.back().get();
}

void TuxBarPopupMenuLinks::Delete(int i)
{
    if (i >= 0 && i < Count())
        m_links.erase(m_links.begin() + i);
}

bool TuxBarPopupMenuLinks::DoAction(QWidget *control, const TPoint &screenPoint)
{
    if (!control || m_manager->Designing())
        return false;
    bool result = false;
    for (size_t i = 0; i < m_links.size(); ++i) {
        TuxBarPopupMenuLink *l = m_links[i].get();
        if (l->Control() != control)
            continue;
        result = l->Run(screenPoint);
        if (result)
            break;
    }
    return result;
}

void TuxBarPopupMenuLinks::PopupMenuGone(const TuxBarPopupMenu *menu)
{
    for (auto &l : m_links)
        if (l->PopupMenu() == menu)
            l->SetPopupMenu(nullptr);
}

bool OpenPopupMenuForControl(QWidget *widget, const TPoint &screenPoint)
{
    if (!widget)
        return false;
    TuxBarManager *m = BarManagerOfForm(widget->window());
    if (!m)
        return false;
    // The widget may be a part of the linked control (a viewport, an inner edit).
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        bool linked = false;
        for (int i = 0; i < m->PopupMenuLinks()->Count(); ++i)
            linked = linked || m->PopupMenuLinks()->GetItem(i)->Control() == w;
        if (linked)
            return m->PopupMenuLinks()->DoAction(w, screenPoint);
    }
    return false;
}
