#include "bars/barhooks.h"
#include "bars/barcombo.h"
#include "bars/barmanager.h"
#include "bars/customizepopups.h"
#include "bars/dockcontrol.h"
#include "bars/itemcontrols.h"
#include "bars/popupmenu.h"
#include "bars/submenu.h"
#include "bars/subitemcontrols.h"
#include "bars/toolbar.h"
#include "bars/baritem.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/uierror.h"
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <memory>

namespace {

// Key and mouse events propagate to the parents of their receiver, and the
// application's filters see each step: only the first counts.
struct SeenEvent
{
    const QEvent *event = nullptr;
    QPointer<QObject> receiver;
    bool isPropagation(QObject *o, const QEvent *e) const
    {
        if (e != event || !receiver)
            return false;
        for (QObject *p = receiver->parent(); p; p = p->parent())
            if (p == o)
                return true;
        return false;
    }
};

bool blockedByCustomizing(QWidget *w);
bool anyCustomizingDrag();

class TBarHooks : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        bool handled = false;
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (o->isWidgetType() && !m_key.isPropagation(o, e)) {
                m_key.event = e;
                m_key.receiver = o;
                if (blockedByCustomizing(static_cast<QWidget *>(o)) && !anyCustomizingDrag()) {
                    // A release taken here also ends a wait for it.
                    if (e->type() == QEvent::KeyRelease)
                        m_swallowUntilKeyUp = 0;
                    handled = true;
                    break;
                }
                GuardedCall([&] { handled = keyEvent(static_cast<QWidget *>(o), static_cast<QKeyEvent *>(e)); });
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (o->isWidgetType() && !m_mouse.isPropagation(o, e)) {
                m_mouse.event = e;
                m_mouse.receiver = o;
                if (blockedByCustomizing(static_cast<QWidget *>(o))) {
                    handled = true;
                    break;
                }
                GuardedCall([&] { handled = mouseEvent(static_cast<QWidget *>(o), static_cast<QMouseEvent *>(e)); });
            }
            break;
        case QEvent::ContextMenu:
            handled = m_swallowContextMenu;
            m_swallowContextMenu = false;
            break;
        default:
            break;
        }
        return handled;
    }

private:
    bool keyEvent(QWidget *w, QKeyEvent *e);
    bool mouseEvent(QWidget *w, QMouseEvent *e);

    SeenEvent m_key, m_mouse;
    Word m_swallowUntilKeyUp = 0;
    bool m_altAlone = false;
    bool m_swallowRightRelease = false;
    bool m_swallowContextMenu = false;
};

// A command or bar drag runs somewhere: its keys (Escape, Ctrl) must pass.
bool anyCustomizingDrag()
{
    for (int i = 0; i < TuxBarManager::ManagerCount(); ++i) {
        TuxBarManager *m = TuxBarManager::ManagerAt(i);
        if (m->DraggingCommand() || (m->Bars() && m->Bars()->Dragging))
            return true;
    }
    return false;
}

TShortCut shortCutOf(Word vk, TShiftState shift)
{
    TShortCut s = vk;
    if (shift.Contains(ssShift))
        s += 8192;
    if (shift.Contains(ssCtrl))
        s += 16384;
    if (shift.Contains(ssAlt))
        s += 32768;
    return s;
}

// The character of a key for accelerators: letters and digits by their key,
// others by the text they type.
QChar typedChar(Word vk, const QKeyEvent *e)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return QChar(vk);
    const QString t = e->text();
    return t.isEmpty() ? QChar() : t.at(0);
}

// The bar window a widget belongs to (itself or an ancestor), or nullptr.
TCustomuxBarControl *barWindowOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *c = dynamic_cast<TCustomuxBarControl *>(p))
            return TCustomuxBarControl::IsLive(c) ? c : nullptr;
    return nullptr;
}

// While customizing, the managed form takes no input except on its bars and
// dock sites (the form counts as disabled, its bars stay usable).
bool blockedByCustomizing(QWidget *w)
{
    if (!w || barWindowOf(w))
        return false;
    for (QWidget *p = w; p; p = p->parentWidget())
        if (dynamic_cast<TuxDockControl *>(p))
            return false;
    TuxBarManager *m = BarManagerOfForm(w->window());
    return m && m->IsCustomizing();
}

TuxBarManager *managerForWidget(QWidget *w)
{
    if (!w)
        return nullptr;
    if (TCustomuxBarControl *c = barWindowOf(w))
        return c->Manager();
    if (TuxBarManager *m = BarManagerOfForm(w->window()))
        return m;
    // A form without bars may use the main form's (the first manager's).
    TuxBarManager *main = TuxBarManager::ManagerAt(0);
    if (main && main->AllowCallFromAnotherForm && main->Owner() && main->Owner()->isEnabled() &&
        !w->window()->isModal())
        return main;
    return nullptr;
}

namespace {

// Whether the control with the focus takes the key for its own use, as Qt
// asks it before a shortcut of the window: a text field keeps Ctrl+C, Ctrl+A
// and the keys it types, so they run no bar item's shortcut there.
bool focusTakesKey(QWidget *focus, const QKeyEvent *e)
{
    QKeyEvent ask(QEvent::ShortcutOverride, e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                  e->nativeModifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
    ask.ignore();
    QApplication::sendEvent(focus, &ask);
    return ask.isAccepted();
}

} // namespace

bool TBarHooks::keyEvent(QWidget *w, QKeyEvent *e)
{
    const bool down = e->type() == QEvent::KeyPress;
    const Word vk = TCustomControl::VirtualKeyOf(e->key(), e->modifiers());
    const TShiftState shift = TCustomControl::ShiftStateOf(e->modifiers());
    if (!vk)
        return false;
    // While a bar is dragged, Escape ends the drag where the bar is; other keys wait.
    for (int i = 0; i < TuxBarManager::ManagerCount(); ++i) {
        TuxBarManager *m = TuxBarManager::ManagerAt(i);
        if (m->DraggingCommand()) {
            m->DragCommandKey(vk, vk == VK_CONTROL ? down : shift.Contains(ssCtrl));
            return true;
        }
        TuxBars *bars = m->Bars();
        if (bars && bars->Dragging) {
            if (vk == VK_ESCAPE)
                bars->EndDrag();
            return true;
        }
    }
    // A key that closed the menus is swallowed until it is released.
    if (m_swallowUntilKeyUp) {
        // Another key pressed: the release waited for went elsewhere.
        if (down && vk != m_swallowUntilKeyUp) {
            m_swallowUntilKeyUp = 0;
        } else {
            if (!down && vk == m_swallowUntilKeyUp && !e->isAutoRepeat())
                m_swallowUntilKeyUp = 0;
            return true;
        }
    }
    if (TCustomuxBarControl *active = TCustomuxBarControl::ActiveBarControl()) {
        TuxBarManager *m = active->Manager();
        auto *edit = dynamic_cast<TuxBarWinControl *>(active->SelectedItem());
        const bool editorHasFocus = edit && edit->Editing() && edit->Editor() &&
                                    (w == edit->Editor()->Widget() || edit->Editor()->Widget()->isAncestorOf(w));
        // An edit item open in a menu cannot hold the focus (menus never take
        // it): its keys are handed to its editor.
        if (edit && edit->Editing() && edit->Editor() && active->IsMenuControl() && !editorHasFocus) {
            QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
            QPointer<QWidget> editor = edit->Editor()->Widget();
            QApplication::sendEvent(editor, &copy);
            // A key that closed the menus keeps its release from the form.
            if (down && !TCustomuxBarControl::ActiveBarControl())
                m_swallowUntilKeyUp = vk;
            return true;
        }
        if (!m->IsCustomizing() && !editorHasFocus) {
            if (!down)
                return true;
            if (vk == VK_F1) {
                m->ShowHelpForActiveChain();
                m_swallowUntilKeyUp = vk;
                return true;
            }
            m_swallowUntilKeyUp = vk;
            Word key = vk;
            active->SendKeyDown(key, shift);
            // A key that closed the chain keeps its release from the form.
            if (TCustomuxBarControl::ActiveBarControl())
                m_swallowUntilKeyUp = 0;
            return true;
        }
        if (m->IsCustomizing() && down && vk == VK_ESCAPE && active->MouseCapture()) {
            active->SetMouseCapture(false);
            return true;
        }
        if (editorHasFocus)
            return false;
    }
    if (QWidget::mouseGrabber())
        return false;
    // The context-menu key (on release) and Shift+F10 open the focused control's popup menu.
    if ((!down && e->key() == Qt::Key_Menu) || (down && vk == VK_F10 && shift == TShiftState(ssShift))) {
        if (OpenPopupMenuForControl(QApplication::focusWidget() ? QApplication::focusWidget() : w, TPoint(-1, -1)))
            return true;
    }
    TuxBarManager *m = managerForWidget(w);
    if (!m || m->IsCustomizingOrDesigning())
        return false;
    // F1 over a bar item gives that item's help.
    if (down && vk == VK_F1 && shift.Empty() && m->ShowHelpAt(TPoint::fromQPoint(QCursor::pos())))
        return true;
    if (down) {
        if (vk == VK_MENU) {
            m_altAlone = true;
            return false;
        }
        m_altAlone = false;
        if (vk == VK_SHIFT || vk == VK_CONTROL)
            return false;
        const TShortCut shortCut = shortCutOf(vk, shift);
        if (AnyItemHasShortCut(shortCut) && !focusTakesKey(w, e) && m->DispatchShortCut(shortCut))
            return true;
        if (!shift.Contains(ssAlt))
            return false;
        const QChar ch = typedChar(vk, e);
        if (ch.isNull())
            return false;
        TuxBarItemLink *link = m->FindAcceleratorLink(ch, shift);
        if (!link || !link->Item() || !link->Item()->GetEnabled())
            return false;
        const bool unique = link->Collection()->FindByAccelerator(ch, shift, link) == link;
        TuxBarItemControl *c = link->Control();
        auto *tb = dynamic_cast<TuxBarControl *>(link->Collection()->BarControl());
        if (!c || !tb)
            return true;
        if (!c->ClosesMenuOnClick() || !unique)
            tb->Activate(c);
        if (unique && TCustomuxBarControl::IsLive(tb) && link->Control() == c) {
            if (dynamic_cast<TuxBarSubItemControl *>(c))
                tb->SetDropDownMode(true);
            c->Click(false);
        }
        m_swallowUntilKeyUp = TCustomuxBarControl::ActiveBarControl() ? 0 : vk;
        return true;
    }
    // Alt released alone, or F10, puts the menu bar into menu mode.
    TuxBar *mainMenu = m->MainMenuBar();
    const bool altAlone = vk == VK_MENU && m_altAlone;
    const bool f10 = m->UseF10ForMenu && vk == VK_F10 && shift.Empty();
    m_altAlone = false;
    if (mainMenu && mainMenu->Control() && (altAlone || f10)) {
        mainMenu->Control()->Activate(nullptr);
        return true;
    }
    return false;
}

bool TBarHooks::mouseEvent(QWidget *w, QMouseEvent *e)
{
    const bool release = e->type() == QEvent::MouseButtonRelease;
    const bool left = e->button() == Qt::LeftButton;
    if (release && !left && m_swallowRightRelease) {
        m_swallowRightRelease = false;
        return true;
    }
    TCustomuxBarControl *active = TCustomuxBarControl::ActiveBarControl();
    if (!active) {
        // A right click on a control offers it to the popup menus linked to it.
        if (release && e->button() == Qt::RightButton && !barWindowOf(w) &&
            OpenPopupMenuForControl(w, TPoint::fromQPoint(e->globalPosition().toPoint()))) {
            m_swallowContextMenu = true;
            return true;
        }
        return false;
    }
    // The open drop-down of a combo belongs to the chain of its bar.
    if (InOpenComboDropDown(w))
        return false;
    TCustomuxBarControl *bar = barWindowOf(w);
    const bool inChain = bar && bar->InActiveChain();
    if (release) {
        if (inChain)
            return false;
        if (!left)
            return !(bar && bar->SelectedItem());
        // A left release outside closes menus opened from a bar (not a popup menu at a point).
        if (!(bar && bar->SelectedItem()) && !active->IsCustomizing()) {
            auto *menu = dynamic_cast<TuxBarSubMenuControl *>(active);
            if (!(menu && menu->Animating()) && (!active->IsMenuControl() || active->ParentBar()))
                active->DeactivateChain();
        }
        return false;
    }
    if (inChain)
        return false;
    // The press on the marker that closes the quick window does not open it again.
    bool swallow = false;
    if (TuxBarQuickControl *quick = TuxBarQuickControl::Current(); quick && bar == quick->OwnerToolbar()) {
        auto *tb = quick->OwnerToolbar();
        const TPoint cp = tb->ScreenToClient(TPoint::fromQPoint(e->globalPosition().toPoint()));
        swallow = tb->HasMarker() && tb->GetMarkerRect().Contains(cp);
    }
    // A press anywhere else closes the whole chain.
    for (int guard = 0; guard < 64; ++guard) {
        TCustomuxBarControl *a = TCustomuxBarControl::ActiveBarControl();
        if (!a)
            break;
        a->DeactivateChain();
        if (TCustomuxBarControl::ActiveBarControl() == a)
            break;
    }
    if (swallow)
        return true;
    if (!left) {
        // The right click that closed the menus does nothing else.
        m_swallowRightRelease = true;
        m_swallowContextMenu = true;
        return true;
    }
    return !w->isVisible();
}

std::unique_ptr<TBarHooks> &hooks()
{
    static std::unique_ptr<TBarHooks> h;
    return h;
}

int &users()
{
    static int n = 0;
    return n;
}

} // namespace

void AttachBarHooks()
{
    if (users()++ == 0 && qApp) {
        hooks() = std::make_unique<TBarHooks>();
        qApp->installEventFilter(hooks().get());
    }
}

void DetachBarHooks()
{
    if (users() > 0 && --users() == 0 && hooks()) {
        if (qApp)
            qApp->removeEventFilter(hooks().get());
        hooks().reset();
    }
}

bool BarHooksInstalled()
{
    return hooks() != nullptr;
}
