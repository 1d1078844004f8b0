#include "lookupedit/speedbutton.h"
#include "lookupedit/drawutils.h"
#include "lookupedit/iconutils.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/scopeguard.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QTimer>

namespace {
constexpr int kRepeatTimer = 1;
}

TCeSpeedButton::TCeSpeedButton(QWidget *parent) : TCustomControl(parent)
{
    RegisterCeCursors();
    resize(25, 25);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetEraseBackground(false);
    setFocusPolicy(Qt::NoFocus);
    m_glyph.OnChange = [this] { Invalidate(); };
}

TCeSpeedButton::~TCeSpeedButton() { m_glyph.OnChange = nullptr; }

// ---------------------------------------------------------------- setters

void TCeSpeedButton::SetGroupIndex(int v)
{
    if (v == m_groupIndex)
        return;
    m_groupIndex = v;
    NotifyGroup();
}

void TCeSpeedButton::SetAllowAllUp(bool v)
{
    if (v == m_allowAllUp)
        return;
    m_allowAllUp = v;
    NotifyGroup();
}

void TCeSpeedButton::SetDown(bool v)
{
    if (m_groupIndex == 0)
        v = false;
    if (v == m_down || (m_down && !m_allowAllUp))
        return;
    m_down = v;
    if (v) {
        if (m_state == bsUp)
            Invalidate();
        m_state = bsExclusive;
    } else {
        m_state = bsUp;
    }
    Invalidate();
    if (v)
        NotifyGroup();
}

void TCeSpeedButton::SetFlat(bool v) { if (v != m_flat) { m_flat = v; Invalidate(); } }
void TCeSpeedButton::SetStyle(TButtonStyle v) { if (v != m_style) { m_style = v; Invalidate(); } }
void TCeSpeedButton::SetLayout(TButtonLayout v) { if (v != m_layout) { m_layout = v; Invalidate(); } }
void TCeSpeedButton::SetSpacing(int v) { if (v != m_spacing) { m_spacing = v; Invalidate(); } }
void TCeSpeedButton::SetMargin(int v) { if (v != m_margin && v >= -1) { m_margin = v; Invalidate(); } }
void TCeSpeedButton::SetTransparent(bool v) { if (v != m_transparent) { m_transparent = v; Invalidate(); } }
void TCeSpeedButton::SetMarkDropDown(bool v) { if (v != m_markDropDown) { m_markDropDown = v; Invalidate(); } }
void TCeSpeedButton::SetGrayedInactive(bool v) { if (v != m_grayedInactive) { m_grayedInactive = v; Invalidate(); } }
void TCeSpeedButton::SetMenuPosition(TCeDropDownMenuPos v) { if (v != m_menuPosition) { m_menuPosition = v; Invalidate(); } }
void TCeSpeedButton::SetCaption(const QString &s) { if (s != m_caption) { m_caption = s; Invalidate(); } }

void TCeSpeedButton::SetDropDownMenu(QMenu *menu)
{
    m_menu = menu;   // a QPointer: the menu being freed leaves none
    if (m_markDropDown)
        Invalidate();
}

void TCeSpeedButton::SetAllowTimer(bool v)
{
    m_allowTimer = v;
    if (!v && m_repeatTimer) {
        KillTimer(kRepeatTimer);
        m_repeatTimer = false;
    }
}

void TCeSpeedButton::SetEnabled(bool on) { setEnabled(on); }

TCeButtonState TCeSpeedButton::comingState() const
{
    if (!isEnabled())
        return bsDisabled;
    return m_flat ? bsInactive : bsUp;
}

void TCeSpeedButton::changeEvent(QEvent *e)
{
    TCustomControl::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        m_glyph.CachedGlyphImage(comingState());
        RefreshHover();
        Invalidate();
    } else if (e->type() == QEvent::PaletteChange) {
        m_glyph.ReleaseImages();
        Invalidate();
    } else if (e->type() == QEvent::FontChange) {
        Invalidate();
    }
}

// ---------------------------------------------------------------- painting

TRect TCeSpeedButton::PaintButtonBorder(TCanvas &canvas, const TRect &rect, bool pressed, bool flat, TButtonStyle style)
{
    const bool newLook = style == bsNew || style == bsAutoDetect;
    TRect r = rect;
    auto frame = [&](TColor topLeft, TColor bottomRight) {
        canvas.FillRect(TRect(r.left, r.top, r.right, r.top + 1), topLeft);
        canvas.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom), topLeft);
        canvas.FillRect(TRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
        canvas.FillRect(TRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
        r.Inflate(-1, -1);
    };
    if (pressed) {
        if (newLook && !flat) {
            frame(clWindowFrame, clBtnHighlight);
            frame(clBtnShadow, clBtnFace);
        } else if (newLook || flat) {
            frame(clWindowFrame, clBtnHighlight);
        } else {
            frame(clWindowFrame, clWindowFrame);
            canvas.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom), clBtnShadow);
            canvas.FillRect(TRect(r.left, r.top, r.right, r.top + 1), clBtnShadow);
        }
    } else {
        if (newLook && !flat) {
            frame(clBtnHighlight, clWindowFrame);
            frame(clBtnFace, clBtnShadow);
        } else if (newLook) {
            frame(clBtnHighlight, clBtnShadow);
        } else if (!flat) {
            frame(clWindowFrame, clWindowFrame);
            frame(clBtnHighlight, clBtnShadow);
        } else {
            frame(clBtnHighlight, clWindowFrame);
        }
    }
    r.Inflate(-1, -1);
    return r;
}

void TCeSpeedButton::Paint()
{
    if (!isEnabled()) {
        m_state = bsDisabled;
        m_dragging = false;
    } else if (m_state == bsDisabled) {
        m_state = m_down && m_groupIndex != 0 ? bsExclusive : bsUp;
    }
    TCeButtonState paintState = m_state;
    if (m_flat && !m_mouseInControl)
        paintState = bsInactive;

    m_drawBitmap = QImage(qMax(1, width()), qMax(1, height()), QImage::Format_RGB32);
    {
        TCanvas c(&m_drawBitmap);
        c.Font.Assign(Font());
        c.FillRect(TRect(0, 0, width(), height()), clBtnFace);
        if (m_transparent)
            PaintParentBackground(this, c);
        TRect paintRect(0, 0, width(), height());
        if (paintState != bsInactive || m_state == bsExclusive)
            paintRect = PaintButtonBorder(c, paintRect, m_state == bsDown || m_state == bsExclusive, m_flat, m_style);
        else
            paintRect.Inflate(-2, -2);
        if (m_state == bsExclusive && !m_transparent && (!m_flat || paintState == bsInactive)) {
            TBrush checker;
            checker.SetMonoPattern(HalftonePattern());
            const TColor oldText = c.SetTextColor(clBtnFace), oldBk = c.SetBkColor(clBtnHighlight);
            const TBrush oldBrush = c.Brush;
            c.Brush.Assign(checker);
            c.FillRect(paintRect.Inflated(1, 1));
            c.Brush.Assign(oldBrush);
            c.SetTextColor(oldText);
            c.SetBkColor(oldBk);
        }
        if (m_state == bsDown || m_state == bsExclusive)
            paintRect.Offset(1, 1);
        const TCeButtonState glyphState = (m_state == bsDisabled || !m_grayedInactive) ? m_state : paintState;
        DrawFace(c, paintRect, m_markDropDown && m_menu, glyphState);
    }
    Canvas()->Draw(0, 0, m_drawBitmap);
}

TRect TCeSpeedButton::DrawFace(TCanvas &canvas, const TRect &paintRect, bool markDropDown, TCeButtonState glyphState)
{
    unsigned flags = DT_CENTER;
    if (m_glyph.Alignment() == taLeftJustify)
        flags = DT_LEFT;
    else if (m_glyph.Alignment() == taRightJustify)
        flags = DT_RIGHT;
    if (layoutDirection() == Qt::RightToLeft)
        flags |= DT_RTLREADING;
    return m_glyph.Render(canvas, paintRect, glyphState, markDropDown, m_spacing, m_margin, m_layout, m_caption, flags);
}

// ---------------------------------------------------------------- mouse

bool TCeSpeedButton::PointInside(int x, int y) const
{
    return x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight();
}

void TCeSpeedButton::setStateRepaint(TCeButtonState s)
{
    if (s != m_state) {
        m_state = s;
        Update();
    }
}

void TCeSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (m_menuTracking || m_ignoreNextPress) {
        m_ignoreNextPress = false;
        return;
    }
    TCustomControl::MouseDown(button, shift, x, y);
    if (!m_mouseInControl && isEnabled()) {
        m_mouseInControl = true;
        Update();
    }
    if (button != mbLeft || !isEnabled())
        return;
    if (!m_down)
        setStateRepaint(bsDown);
    m_dragging = true;
    m_menuTracking = true;
    struct TrackingReset
    {
        bool &flag;
        ~TrackingReset() { flag = false; }
    } reset{m_menuTracking};
    if (PopUpDropDownMenu(DropMenuAnchor(), false)) {
        FinishPress(button, x, y);
        // A press on the button that closed the menu must not press it again.
        if (PointInside(ScreenToClient(TPoint::fromQPoint(QCursor::pos())).x,
                        ScreenToClient(TPoint::fromQPoint(QCursor::pos())).y)) {
            m_ignoreNextPress = true;
            QTimer::singleShot(0, this, [this] { m_ignoreNextPress = false; });
        }
    }
    if (m_allowTimer) {
        SetTimer(kRepeatTimer, InitPause);
        m_repeatTimer = true;
    }
}

void TCeSpeedButton::TimerEvent(int id)
{
    if (id != kRepeatTimer)
        return;
    SetTimer(kRepeatTimer, RepeatInterval);
    if (m_state == bsDown && MouseCapture()) {
        const auto stopRepeat = onScopeFailure([this] {
            KillTimer(kRepeatTimer);
            m_repeatTimer = false;
        });
        DoClick();
    }
}

void TCeSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (!m_dragging)
        return;
    const TCeButtonState s = m_down ? bsExclusive : (PointInside(x, y) ? bsDown : bsUp);
    setStateRepaint(s);
}

void TCeSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    FinishPress(button, x, y);
    // The release has clicked (or not) by the button's own rule.
    m_swallowFrameworkClick = button == mbLeft && ClientRect().Contains(TPoint(x, y));
    if (m_repeatTimer) {
        KillTimer(kRepeatTimer);
        m_repeatTimer = false;
    }
}

void TCeSpeedButton::FinishPress(TMouseButton button, int x, int y)
{
    if (m_dragging && button == mbLeft) {
        m_dragging = false;
        const bool inside = PointInside(x, y);
        if (m_groupIndex == 0) {
            m_state = bsUp;
            m_mouseInControl = false;
            if (inside)
                Update();
            else
                Invalidate();
        } else if (inside) {
            SetDown(!m_down);
            if (m_down)
                Update();
        } else {
            if (m_down)
                m_state = bsExclusive;
            Update();
        }
        if (inside && !m_menuTracking)
            DoClick();
    }
    RefreshHover();
}

void TCeSpeedButton::Click()
{
    if (m_swallowFrameworkClick) {
        m_swallowFrameworkClick = false;
        return;
    }
    DoClick();
}

void TCeSpeedButton::DoClick()
{
    if (auto *form = qobject_cast<QDialog *>(window()))
        form->setResult(ModalResult);
    TCustomControl::Click();
}

void TCeSpeedButton::DblClick()
{
    if (m_menuTracking)
        return;
    if (m_down)
        TCustomControl::DblClick();
}

void TCeSpeedButton::MouseEnter()
{
    TCustomControl::MouseEnter();
    if (!m_mouseInControl && isEnabled() && ThreadOwnsActiveWindow()) {
        m_mouseInControl = true;
        if (m_flat)
            Update();
        MouseEntered();
    }
}

void TCeSpeedButton::MouseLeave()
{
    TCustomControl::MouseLeave();
    if (m_mouseInControl && isEnabled() && !m_dragging) {
        m_mouseInControl = false;
        if (m_flat)
            Invalidate();
        MouseLeft();
    }
}

void TCeSpeedButton::MouseEntered() {}
void TCeSpeedButton::MouseLeft() {}

void TCeSpeedButton::RefreshHover()
{
    const bool now = isEnabled() && QApplication::widgetAt(QCursor::pos()) == this && ThreadOwnsActiveWindow();
    if (now == m_mouseInControl)
        return;
    m_mouseInControl = now;
    if (m_flat)
        Invalidate();
    if (now)
        MouseEntered();
    else
        MouseLeft();
}

// ---------------------------------------------------------------- menu and groups

TPoint TCeSpeedButton::DropMenuAnchor() const
{
    if (!m_menu)
        return TPoint(0, 0);
    const int w = width(), h = height();
    if (m_menuPosition == dmpBottom) {
        switch (MenuAlignment) {
        case paLeft: return TPoint(-1, h);
        case paRight: return TPoint(w + 1, h);
        default: return TPoint(w / 2, h);
        }
    }
    switch (MenuAlignment) {
    case paLeft: return TPoint(w, -1);
    case paRight: return TPoint(-1, -1);
    default: return TPoint(w / 2, h);
    }
}

bool TCeSpeedButton::PopUpDropDownMenu(const TPoint &clientPt, bool manual)
{
    if (!m_menu || !(manual || MenuAutoPopup))
        return false;
    const QPoint at = ClientToScreen(clientPt).toQPoint();
    QMenu *menu = m_menu;
    menu->setAttribute(Qt::WA_NoMouseReplay);
    DialogRequest request;
    request.kind = DialogKind::Modal;
    request.text = menu->title();
    dialogs_detail::dispatch(request, [menu, at] {
        menu->exec(at);
        return 0;
    });
    return true;
}

void TCeSpeedButton::NotifyGroup()
{
    if (m_groupIndex == 0 || !parentWidget())
        return;
    for (QObject *o : parentWidget()->children())
        if (auto *b = dynamic_cast<TCeSpeedButton *>(o); b && b != this)
            b->groupMessage(this);
}

void TCeSpeedButton::groupMessage(TCeSpeedButton *sender)
{
    if (sender->m_groupIndex != m_groupIndex)
        return;
    if (sender->m_down && m_down) {
        m_down = false;
        m_state = bsUp;
        Invalidate();
    }
    m_allowAllUp = sender->m_allowAllUp;
}
