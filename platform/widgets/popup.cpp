#include "platform/widgets/popup.h"
#include "platform/widgets/uierror.h"
#include <QApplication>
#include <QMouseEvent>

TPopupWindow::TPopupWindow(QWidget *owner)
    : TCustomControl(owner ? owner->window() : nullptr), m_owner(owner)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    SetTabStop(false);
    setFocusPolicy(Qt::NoFocus);
}

TPopupWindow::~TPopupWindow()
{
    if (m_shown)
        qApp->removeEventFilter(this);
}

void TPopupWindow::Popup(const TPoint &screenPos)
{
    move(screenPos.toQPoint());
    if (!m_shown) {
        m_shown = true;
        qApp->installEventFilter(this);
    }
    show();
    raise();
}

void TPopupWindow::Popup(const TPoint &screenPos, int w, int h)
{
    resize(w, h);
    Popup(screenPos);
}

void TPopupWindow::CloseUp(bool outsideClick)
{
    if (OnCloseUp)
        OnCloseUp(this, outsideClick);
}

void TPopupWindow::closeUp(bool outside)
{
    if (!m_shown)
        return;
    m_shown = false;
    qApp->removeEventFilter(this);
    hide();
    GuardedCall([&] { CloseUp(outside); });
}

bool TPopupWindow::isInside(const QPoint &g) const
{
    if (frameGeometry().contains(g))
        return true;
    for (const auto &w : m_exclusions)
        if (w && w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(g))
            return true;
    return false;
}

bool TPopupWindow::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        // Children of the popup get the press, not the popup itself.
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && (w == this || isAncestorOf(w)))
            break;
        if (!isInside(me->globalPosition().toPoint()))
            closeUp(true);
        break;
    }
    case QEvent::ApplicationDeactivate:
        closeUp(false);
        break;
    default:
        break;
    }
    return false;
}

bool TPopupWindow::event(QEvent *e)
{
    // Some window systems activate every window that is shown: give the
    // activation back at once, so that the owner keeps its focus.
    if (e->type() == QEvent::WindowActivate && m_owner) {
        QWidget *w = m_owner->window();
        if (w != this) {
            QWidget *focus = w->focusWidget();
            QApplication::setActiveWindow(w);
            if (focus)
                focus->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    return TCustomControl::event(e);
}
