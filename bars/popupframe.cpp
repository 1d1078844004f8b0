#include "bars/popupframe.h"

#include "platform/widgets/metrics.h"

void TuxBarPopupFrame::Setup(bool resizable, const TRect &ownerRect, const TRect &popupRect)
{
    Setup(resizable, FindGripCorner(ownerRect, popupRect));
}

void TuxBarPopupFrame::Setup(bool resizable, int corner)
{
    m_resizable = resizable;
    m_corner = corner;
    m_hot = m_pressed = m_sizing = false;
    const int strip = StripHeight();
    m_window->SetNonClientInsets(TRect(1, 1 + (StripAtTop() ? strip : 0), 1, 1 + (StripAtTop() ? 0 : strip)));
    m_window->InvalidateNC();
}

namespace {

TRect stripRect(const QWidget *w, int strip, bool top)
{
    const int y = top ? 1 : w->height() - 1 - strip;
    return TRect(1, y, w->width() - 1, y + strip);
}

} // namespace

TRect TuxBarPopupFrame::CloseButtonRect() const
{
    if (!m_resizable)
        return TRect();
    return DropDownCloseButtonRect(stripRect(m_window, StripHeight(), StripAtTop()), m_corner);
}

TRect TuxBarPopupFrame::GripRect() const
{
    if (!m_resizable)
        return TRect();
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    const bool left = m_corner == dcTopLeft || m_corner == dcBottomLeft;
    const bool top = StripAtTop();
    const int w = m_window->width(), h = m_window->height();
    const int x = left ? 1 : w - 1 - cx, y = top ? 1 : h - 1 - cy;
    return TRect(x, y, x + cx, y + cy);
}

void TuxBarPopupFrame::Paint(TCanvas &c)
{
    const int w = m_window->width(), h = m_window->height();
    c.Brush.SetColor(clWindowFrame);
    c.FrameRect(TRect(0, 0, w, h));
    if (!m_resizable)
        return;
    const int strip = StripHeight();
    TRect s = stripRect(m_window, strip, StripAtTop());
    c.FillRect(s, clBtnFace);
    // The line between the strip and the client.
    const int lineY = StripAtTop() ? s.bottom - 1 : s.top;
    c.FillRect(TRect(s.left, lineY, s.right, lineY + 1), clWindowFrame);
    // The square between two shown scroll bars belongs to the strip's colour.
    if (!StripAtTop() && m_window->ScrollBarVisible(SB_VERT) && m_window->ScrollBarVisible(SB_HORZ)) {
        const TRect v = m_window->ScrollBarRect(SB_VERT), hz = m_window->ScrollBarRect(SB_HORZ);
        c.FillRect(TRect(v.left, hz.top, v.right, hz.bottom), clBtnFace);
    }
    TRect grip(1, 1, w - 1, h - 1);
    PaintSizeGripCorner(c, grip, m_corner);
    TRect close = s;
    DrawDropDownCloseButton(c, close, m_hot, m_corner, m_pressed && m_hot);
}

int TuxBarPopupFrame::HitTest(const TPoint &wp) const
{
    if (!m_resizable)
        return HTCLIENT;
    if (GripRect().Contains(wp))
        return GetGripCornerHitCode(m_corner);
    if (CloseButtonRect().Contains(wp))
        return HTBORDER;
    return HTCLIENT;
}

void TuxBarPopupFrame::MouseDown(int hit, const TPoint &wp)
{
    if (!m_resizable)
        return;
    if (hit == GetGripCornerHitCode(m_corner) && GripRect().Contains(wp)) {
        m_sizing = true;
        m_sizingStart = m_window->mapToGlobal(wp.toQPoint());
        m_sizingGeometry = m_window->geometry();
        m_window->SetMouseCapture(true);
        return;
    }
    if (CloseButtonRect().Contains(wp)) {
        m_pressed = true;
        m_hot = true;
        m_window->SetMouseCapture(true);
        m_window->InvalidateNC();
    }
}

void TuxBarPopupFrame::MouseMove(const QPoint &global)
{
    if (m_sizing) {
        const QPoint d = global - m_sizingStart;
        QRect g = m_sizingGeometry;
        const bool left = m_corner == dcTopLeft || m_corner == dcBottomLeft;
        const bool top = StripAtTop();
        if (left)
            g.setLeft(std::min(g.right() - MinimumSize.cx + 1, g.left() + d.x()));
        else
            g.setRight(std::max(g.left() + MinimumSize.cx - 1, g.right() + d.x()));
        if (top)
            g.setTop(std::min(g.bottom() - MinimumSize.cy + 1, g.top() + d.y()));
        else
            g.setBottom(std::max(g.top() + MinimumSize.cy - 1, g.bottom() + d.y()));
        m_window->setGeometry(g);
        if (OnSized)
            OnSized();
        return;
    }
    if (m_pressed)
        setHot(CloseButtonRect().Contains(TPoint::fromQPoint(m_window->mapFromGlobal(global))));
}

void TuxBarPopupFrame::MouseUp(const QPoint &global)
{
    if (m_sizing) {
        m_sizing = false;
        m_window->SetMouseCapture(false);
        return;
    }
    if (!m_pressed)
        return;
    m_pressed = false;
    m_window->SetMouseCapture(false);
    const bool over = CloseButtonRect().Contains(TPoint::fromQPoint(m_window->mapFromGlobal(global)));
    m_hot = over;
    m_window->InvalidateNC();
    if (over && OnClose)
        OnClose();
}

void TuxBarPopupFrame::Hover(const TPoint &wp)
{
    if (!m_pressed && !m_sizing)
        setHot(CloseButtonRect().Contains(wp));
}

void TuxBarPopupFrame::MouseLeft()
{
    if (!m_sizing) {
        m_pressed = false;
        setHot(false);
    }
}

void TuxBarPopupFrame::setHot(bool hot)
{
    if (hot == m_hot)
        return;
    m_hot = hot;
    m_window->InvalidateNC();
}
