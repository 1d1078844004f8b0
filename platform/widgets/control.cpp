#include "platform/widgets/control.h"
#include "platform/widgets/uierror.h"
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>

TCustomControl::TCustomControl(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_font.OnChange = [this] { GuardedCall([this] { FontChanged(); }); };
}

TCustomControl::~TCustomControl()
{
    for (const auto &[id, handle] : m_timers)
        Clock().StopTimer(handle);
    if (m_track.repeatTimer)
        Clock().StopTimer(m_track.repeatTimer);
}

void TCustomControl::SetColor(TColor c)
{
    if (m_color == c)
        return;
    m_color = c;
    Invalidate();
}

void TCustomControl::SetCursor(TCursor c)
{
    m_cursor = c;
    if (!m_overFrame)
        setCursor(CursorOf(c));
}

// ---- geometry ---------------------------------------------------------------------

TRect TCustomControl::ClientRect() const
{
    int w = width() - m_insets.left - m_insets.right;
    int h = height() - m_insets.top - m_insets.bottom;
    if (m_sb[SB_VERT].visible)
        w -= GetSystemMetrics(SM_CXVSCROLL);
    if (m_sb[SB_HORZ].visible)
        h -= GetSystemMetrics(SM_CYHSCROLL);
    return TRect(0, 0, qMax(0, w), qMax(0, h));
}

TRect TCustomControl::BoundsRect() const
{
    return TRect::fromQRect(geometry());
}

void TCustomControl::SetBounds(int left, int top, int w, int h)
{
    setGeometry(left, top, qMax(0, w), qMax(0, h));
}

TPoint TCustomControl::ClientOrigin() const
{
    return TPoint(m_insets.left, m_insets.top);
}

TPoint TCustomControl::ClientToWidget(const TPoint &p) const
{
    return TPoint(p.x + m_insets.left, p.y + m_insets.top);
}

TPoint TCustomControl::WidgetToClient(const TPoint &p) const
{
    return TPoint(p.x - m_insets.left, p.y - m_insets.top);
}

TPoint TCustomControl::ClientToScreen(const TPoint &p) const
{
    return TPoint::fromQPoint(mapToGlobal(ClientToWidget(p).toQPoint()));
}

TPoint TCustomControl::ScreenToClient(const TPoint &p) const
{
    return WidgetToClient(TPoint::fromQPoint(mapFromGlobal(p.toQPoint())));
}

bool TCustomControl::CanFocus() const
{
    return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

void TCustomControl::SetTabStop(bool on)
{
    setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void TCustomControl::SetMouseCapture(bool on)
{
    if (on == m_capture)
        return;
    m_capture = on;
    if (on)
        grabMouse();
    else
        releaseMouse();
}

// ---- painting ---------------------------------------------------------------------

void TCustomControl::Invalidate()
{
    update();
}

void TCustomControl::InvalidateRect(const TRect &r)
{
    const TRect c = r.Intersected(ClientRect());
    if (!c.IsEmpty())
        update(c.Offsetted(m_insets.left, m_insets.top).toQRect());
}

void TCustomControl::InvalidateNC()
{
    update();
}

void TCustomControl::ScrollWindowEx(int dx, int dy, const TRect *scroll, const TRect *clip)
{
    TRect area = scroll ? scroll->Intersected(ClientRect()) : ClientRect();
    if (clip)
        area = area.Intersected(*clip);
    if (area.IsEmpty() || (dx == 0 && dy == 0))
        return;
    QWidget::scroll(dx, dy, area.Offsetted(m_insets.left, m_insets.top).toQRect());
}

short GetKeyState(int vk)
{
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    bool down = false;
    switch (vk) {
    case VK_SHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
    }
    return down ? short(-128) : short(0);
}

TShiftState GetCurrentShiftState()
{
    return TCustomControl::ShiftStateOf(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

void TCustomControl::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    canvas.Font.Assign(m_font);
    m_canvas = &canvas;
    GuardedCall([&] {
        const TRect client = ClientRect();
        const bool hasNC = !(m_insets == TRect()) || m_sb[0].visible || m_sb[1].visible;
        if (hasNC) {
            canvas.SaveClip();
            canvas.ExcludeClipRect(client.Offsetted(m_insets.left, m_insets.top));
            NCPaint(canvas);
            for (int bar : {SB_HORZ, SB_VERT})
                if (m_sb[bar].visible)
                    paintScrollBar(canvas, bar);
            if (m_sb[0].visible && m_sb[1].visible) {
                const int x = width() - m_insets.right - GetSystemMetrics(SM_CXVSCROLL);
                const int y = height() - m_insets.bottom - GetSystemMetrics(SM_CYHSCROLL);
                canvas.FillRect(TRect(x, y, width() - m_insets.right, height() - m_insets.bottom), clBtnFace);
            }
            canvas.RestoreClip();
        }
        canvas.SetOrigin(m_insets.left, m_insets.top);
        canvas.IntersectClipRect(client);
        canvas.IntersectClipRect(TRect::fromQRect(e->rect()).Offsetted(-m_insets.left, -m_insets.top));
        canvas.Font.Assign(m_font);
        if (m_erase) {
            canvas.Brush.SetColor(m_color);
            canvas.FillRect(client);
        }
        canvas.Brush.SetColor(m_color);
        Paint();
    });
    m_canvas = nullptr;
}

QImage TCustomControl::PaintToImage()
{
    QImage img(size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    render(&img);
    return img;
}

void TCustomControl::SetNonClientInsets(const TRect &insets)
{
    m_insets = insets;
    update();
}

int TCustomControl::NCHitTest(const TPoint &p)
{
    for (int bar : {SB_HORZ, SB_VERT})
        if (ScrollBarRect(bar).Contains(p))
            return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
    if (ClientRect().Contains(WidgetToClient(p)))
        return HTCLIENT;
    if (TRect(0, 0, width(), height()).Contains(p))
        return HTBORDER;
    return HTNOWHERE;
}

// ---- keys -------------------------------------------------------------------------

TShiftState TCustomControl::ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    uint8_t s = 0;
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return TShiftState(s);
}

Word TCustomControl::VirtualKeyOf(int k, Qt::KeyboardModifiers mods)
{
    const bool keypad = mods & Qt::KeypadModifier;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return Word('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? Word(VK_NUMPAD0 + (k - Qt::Key_0)) : Word('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return Word(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return keypad ? Word(VK_MULTIPLY) : Word(VK_OEM_PLUS);
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash: return keypad ? Word(VK_DIVIDE) : Word(VK_OEM_2);
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma: return keypad ? VK_DECIMAL : VK_OEM_COMMA;
    case Qt::Key_NumberSign: return VK_OEM_2;
    case Qt::Key_Less:
    case Qt::Key_Greater: return VK_OEM_102;
    case Qt::Key_Adiaeresis: return VK_OEM_7;
    case Qt::Key_Odiaeresis: return VK_OEM_3;
    case Qt::Key_Udiaeresis: return VK_OEM_1;
    case Qt::Key_ssharp: return VK_OEM_4;
    case Qt::Key_AsciiCircum:
    case Qt::Key_Dead_Circumflex: return VK_OEM_5;
    case Qt::Key_Apostrophe:
    case Qt::Key_Dead_Acute: return VK_OEM_6;
    default: return 0;
    }
}

QChar TCustomControl::KeyPressCharOf(int k, Qt::KeyboardModifiers mods, const QString &text)
{
    const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    switch (k) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return ctrl || alt ? QChar() : QChar(9);
    case Qt::Key_Return:
    case Qt::Key_Enter: return alt ? QChar() : QChar(13);
    case Qt::Key_Escape: return QChar(27);
    default: break;
    }
    if (ctrl && !alt) {
        switch (k) {
        case Qt::Key_C: return QChar(3);
        case Qt::Key_V: return QChar(22);
        case Qt::Key_X: return QChar(24);
        default: return QChar();
        }
    }
    if (alt && !ctrl)
        return QChar();  // Alt combinations are menu keys, not characters
    if (text.isEmpty())
        return QChar();
    const QChar ch = text.at(0);
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
        return QChar();
    return ch;
}

void TCustomControl::KeyDown(Word &key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TCustomControl::KeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TCustomControl::KeyUp(Word &key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TCustomControl::SendKey(Word vk, TShiftState shift, QChar ch)
{
    m_messageTime = Clock().Now();
    m_dropKeyPress = false;
    GuardedCall([&] {
        Word key = vk;
        if (key)
            KeyDown(key, shift);
        if (!ch.isNull() && !m_dropKeyPress) {
            QChar c = ch;
            KeyPress(c);
        }
        Word up = vk;
        if (up)
            KeyUp(up, shift);
    });
    m_dropKeyPress = false;
}

bool TCustomControl::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            unsigned code = 0;
            GuardedCall([&] { code = GetDlgCode(); });
            if (code & DLGC_WANTTAB) {
                keyPressEvent(ke);
                return true;
            }
            return QWidget::event(e);  // focus moves to the next control
        }
    }
    return QWidget::event(e);
}

void TCustomControl::dispatchKeyDown(QKeyEvent *e)
{
    m_messageTime = Clock().Now();
    const int k = e->key();
    const Word vk = VirtualKeyOf(k, e->modifiers());
    const TShiftState shift = ShiftStateOf(e->modifiers() | (k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier),
                                           QGuiApplication::mouseButtons());
    unsigned code = 0;
    GuardedCall([&] { code = GetDlgCode(); });
    if (vk >= VK_LEFT && vk <= VK_DOWN && !(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) {
        e->ignore();
        return;
    }
    if ((vk == VK_RETURN || vk == VK_ESCAPE) && !(code & DLGC_WANTALLKEYS)) {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<QDialog *>(w)) {
                e->ignore();  // the dialog's default or cancel button takes it
                return;
            }
    }
    e->accept();
    m_dropKeyPress = false;
    GuardedCall([&] {
        Word key = vk;
        if (key)
            KeyDown(key, shift);
        const QChar ch = KeyPressCharOf(k, e->modifiers(), e->text());
        if (!ch.isNull() && !m_dropKeyPress) {
            QChar c = ch;
            KeyPress(c);
        }
    });
    m_dropKeyPress = false;
}

void TCustomControl::keyPressEvent(QKeyEvent *e)
{
    dispatchKeyDown(e);
}

void TCustomControl::keyReleaseEvent(QKeyEvent *e)
{
    if (e->isAutoRepeat())
        return;
    m_messageTime = Clock().Now();
    Word key = VirtualKeyOf(e->key(), e->modifiers());
    if (!key)
        return;
    const TShiftState shift = ShiftStateOf(e->modifiers(), QGuiApplication::mouseButtons());
    GuardedCall([&] { KeyUp(key, shift); });
}

// ---- mouse ------------------------------------------------------------------------

TMouseButton TCustomControl::buttonOf(Qt::MouseButton b) const
{
    if (b == Qt::RightButton)
        return mbRight;
    if (b == Qt::MiddleButton)
        return mbMiddle;
    return mbLeft;
}

void TCustomControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TCustomControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TCustomControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TCustomControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TCustomControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

bool TCustomControl::DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

void TCustomControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TCustomControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TCustomControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TCustomControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TCustomControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TCustomControl::mousePressEvent(QMouseEvent *e)
{
    m_messageTime = Clock().Now();
    const TPoint wp = TPoint::fromQPoint(e->position().toPoint());
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    int hit = HTCLIENT;
    GuardedCall([&] { hit = NCHitTest(wp); });
    if (hit == HTVSCROLL || hit == HTHSCROLL) {
        if (e->button() == Qt::LeftButton)
            GuardedCall([&] { scrollMouseDown(hit == HTVSCROLL ? SB_VERT : SB_HORZ, wp); });
        return;
    }
    if (hit != HTCLIENT) {
        GuardedCall([&] { NCMouseDown(hit, buttonOf(e->button()), shift, wp); });
        return;
    }
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    const TPoint cp = WidgetToClient(wp);
    m_clickPending = e->button() == Qt::LeftButton;
    m_clientButtons |= e->button();
    GuardedCall([&] { MouseDown(buttonOf(e->button()), shift, cp.x, cp.y); });
}

void TCustomControl::mouseDoubleClickEvent(QMouseEvent *e)
{
    m_messageTime = Clock().Now();
    const TPoint wp = TPoint::fromQPoint(e->position().toPoint());
    int hit = HTCLIENT;
    GuardedCall([&] { hit = NCHitTest(wp); });
    if (hit == HTVSCROLL || hit == HTHSCROLL) {
        GuardedCall([&] { scrollMouseDown(hit == HTVSCROLL ? SB_VERT : SB_HORZ, wp); });
        return;
    }
    if (hit != HTCLIENT)
        return;
    const TPoint cp = WidgetToClient(wp);
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons()) | ssDouble;
    m_clickPending = false;
    m_clientButtons |= e->button();
    GuardedCall([&] {
        if (e->button() == Qt::LeftButton)
            DblClick();
        MouseDown(buttonOf(e->button()), shift, cp.x, cp.y);
    });
}

void TCustomControl::mouseMoveEvent(QMouseEvent *e)
{
    m_messageTime = Clock().Now();
    const TPoint wp = TPoint::fromQPoint(e->position().toPoint());
    if (m_track.bar >= 0) {
        GuardedCall([&] { scrollMouseMove(wp); });
        return;
    }
    const TPoint cp = WidgetToClient(wp);
    // Over the frame the client hears nothing, unless a button went down inside
    // it (dragging) or it holds the mouse.
    m_clientButtons &= e->buttons();
    const bool overFrame = !ClientRect().Contains(cp);
    if (overFrame != m_overFrame && !m_clientButtons && !m_capture) {
        m_overFrame = overFrame;
        setCursor(overFrame ? QCursor(Qt::ArrowCursor) : CursorOf(m_cursor));
    }
    if (!m_clientButtons && !m_capture && overFrame)
        return;
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    GuardedCall([&] { MouseMove(shift, cp.x, cp.y); });
}

void TCustomControl::mouseReleaseEvent(QMouseEvent *e)
{
    m_messageTime = Clock().Now();
    if (m_track.bar >= 0) {
        GuardedCall([&] { scrollMouseUp(); });
        return;
    }
    const TPoint wp = TPoint::fromQPoint(e->position().toPoint());
    const TPoint cp = WidgetToClient(wp);
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    const bool click = m_clickPending && e->button() == Qt::LeftButton;
    m_clickPending = false;
    const bool fromClient = (m_clientButtons & e->button()) || m_capture;
    m_clientButtons &= ~Qt::MouseButtons(e->button());
    if (!fromClient)
        return;   // the press was on the frame
    GuardedCall([&] {
        MouseUp(buttonOf(e->button()), shift, cp.x, cp.y);
        if (click && ClientRect().Contains(cp))
            Click();
    });
}

void TCustomControl::wheelEvent(QWheelEvent *e)
{
    m_messageTime = Clock().Now();
    const TPoint cp = WidgetToClient(TPoint::fromQPoint(e->position().toPoint()));
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    bool handled = false;
    GuardedCall([&] { handled = DoMouseWheel(shift, e->angleDelta().y(), cp); });
    e->setAccepted(handled);
}

void TCustomControl::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    GuardedCall([&] { DoEnter(); });
}

void TCustomControl::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    GuardedCall([&] { DoExit(); });
}

void TCustomControl::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    GuardedCall([&] { Resize(); });
}

void TCustomControl::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    GuardedCall([&] { MouseEnter(); });
}

void TCustomControl::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    GuardedCall([&] { MouseLeave(); });
}

// ---- timers -----------------------------------------------------------------------

void TCustomControl::SetTimer(int id, int intervalMs)
{
    KillTimer(id);
    m_timers[id] = Clock().StartTimer(intervalMs, [this, id] { fireTimer(id); });
}

void TCustomControl::KillTimer(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    Clock().StopTimer(it->second);
    m_timers.erase(it);
}

void TCustomControl::fireTimer(int id)
{
    if (!m_timers.count(id))
        return;
    m_messageTime = Clock().Now();
    GuardedCall([&] { TimerEvent(id); });
}
