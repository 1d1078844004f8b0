#pragma once
// Mouse input for editor tests: presses, moves and releases at widget points,
// delivered to the widget that holds the mouse (a grab) or to the given one.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::LeftButton)
{
    QWidget *target = QWidget::mouseGrabber() && QWidget::mouseGrabber() != w ? QWidget::mouseGrabber() : w;
    const QPoint global = w->mapToGlobal(pos);
    const QPoint local = target->mapFromGlobal(global);
    QMouseEvent e(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

inline void pressAt(QWidget *w, QPoint pos) { sendMouse(w, QEvent::MouseButtonPress, pos); }
inline void moveTo(QWidget *w, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}
inline void releaseAt(QWidget *w, QPoint pos) { sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }
inline void clickAt(QWidget *w, QPoint pos)
{
    pressAt(w, pos);
    releaseAt(w, pos);
}
