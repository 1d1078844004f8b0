// The own scroll bars of TCustomControl: kept like the classic window scroll
// bars (range, page, position, track position), painted in the non-client area
// and reporting the classic scroll codes to WMVScroll / WMHScroll.
#include "platform/widgets/control.h"
#include "platform/widgets/uierror.h"

namespace {
int maxPos(const TScrollInfo &i)
{
    return i.nMax - qMax(int(i.nPage) - 1, 0);
}
}

int TCustomControl::SetScrollInfo(int bar, const TScrollInfo &in, bool redraw)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return 0;
    ScrollBar &sb = m_sb[bar];
    TScrollInfo &i = sb.info;
    if (in.fMask & SIF_RANGE) {
        i.nMin = in.nMin;
        i.nMax = qMax(in.nMin, in.nMax);
    }
    if (in.fMask & SIF_PAGE)
        i.nPage = in.nPage;
    const unsigned range = unsigned(i.nMax - i.nMin + 1);
    if (i.nPage > range)
        i.nPage = range;
    if (in.fMask & SIF_POS)
        i.nPos = in.nPos;
    i.nPos = qBound(i.nMin, i.nPos, qMax(i.nMin, maxPos(i)));
    if (m_track.bar != bar)
        i.nTrackPos = i.nPos;
    const bool scrollable = i.nMax > i.nMin && (i.nPage == 0 || int(i.nPage) < i.nMax - i.nMin + 1);
    sb.disabled = !scrollable;
    const bool wasVisible = sb.visible;
    sb.visible = sb.forced || scrollable || (in.fMask & SIF_DISABLENOSCROLL && wasVisible);
    if ((in.fMask & SIF_DISABLENOSCROLL) && !scrollable && wasVisible)
        sb.visible = true;
    if (wasVisible != sb.visible)
        updateScrollVisibility(bar);
    else if (redraw && sb.visible)
        update(ScrollBarRect(bar).toQRect());
    return i.nPos;
}

void TCustomControl::updateScrollVisibility(int)
{
    // The client area changed size: tell the control as a resize would.
    static int depth = 0;
    update();
    if (depth > 2)
        return;
    ++depth;
    GuardedCall([&] { Resize(); });
    --depth;
}

bool TCustomControl::GetScrollInfo(int bar, TScrollInfo &out) const
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return false;
    const TScrollInfo &i = m_sb[bar].info;
    const unsigned mask = out.fMask;
    if (mask & SIF_RANGE) {
        out.nMin = i.nMin;
        out.nMax = i.nMax;
    }
    if (mask & SIF_PAGE)
        out.nPage = i.nPage;
    if (mask & SIF_POS)
        out.nPos = i.nPos;
    if (mask & SIF_TRACKPOS)
        out.nTrackPos = i.nTrackPos;
    return true;
}

int TCustomControl::GetScrollPos(int bar) const
{
    return (bar == SB_HORZ || bar == SB_VERT) ? m_sb[bar].info.nPos : 0;
}

int TCustomControl::SetScrollPos(int bar, int pos, bool redraw)
{
    const int old = GetScrollPos(bar);
    TScrollInfo i;
    i.fMask = SIF_POS;
    i.nPos = pos;
    SetScrollInfo(bar, i, redraw);
    return old;
}

void TCustomControl::SetScrollRange(int bar, int minPos, int maxPosValue, bool redraw)
{
    TScrollInfo i;
    i.fMask = SIF_RANGE;
    i.nMin = minPos;
    i.nMax = maxPosValue;
    SetScrollInfo(bar, i, redraw);
}

void TCustomControl::ShowScrollBar(int bar, bool show)
{
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != b && bar != SB_BOTH)
            continue;
        ScrollBar &sb = m_sb[b];
        sb.forced = show;
        const bool was = sb.visible;
        sb.visible = show;
        if (was != show)
            updateScrollVisibility(b);
    }
}

bool TCustomControl::ScrollBarVisible(int bar) const
{
    return (bar == SB_HORZ || bar == SB_VERT) && m_sb[bar].visible;
}

void TCustomControl::SetScrollBarStyle(TScrollBarStyle s)
{
    if (m_sbStyle == s)
        return;
    m_sbStyle = s;
    update();
}

void TCustomControl::SendScroll(int bar, int code, int pos)
{
    GuardedCall([&] {
        if (bar == SB_VERT)
            WMVScroll(code, pos);
        else if (bar == SB_HORZ)
            WMHScroll(code, pos);
    });
}

TRect TCustomControl::ScrollBarRect(int bar) const
{
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    const int right = width() - m_insets.right, bottom = height() - m_insets.bottom;
    if (bar == SB_VERT && m_sb[SB_VERT].visible)
        return TRect(right - cx, m_insets.top, right, bottom - (m_sb[SB_HORZ].visible ? cy : 0));
    if (bar == SB_HORZ && m_sb[SB_HORZ].visible)
        return TRect(m_insets.left, bottom - cy, right - (m_sb[SB_VERT].visible ? cx : 0), bottom);
    return TRect();
}

void TCustomControl::thumbGeometry(int bar, int &trackStart, int &trackLen, int &thumbStart, int &thumbLen) const
{
    const TRect r = ScrollBarRect(bar);
    const bool vert = bar == SB_VERT;
    const int len = vert ? r.Height() : r.Width();
    const int arrow = qMin(vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL), len / 2);
    trackStart = arrow;
    trackLen = qMax(0, len - 2 * arrow);
    thumbStart = thumbLen = 0;
    const ScrollBar &sb = m_sb[bar];
    if (sb.disabled)
        return;
    const TScrollInfo &i = sb.info;
    const int range = i.nMax - i.nMin + 1;
    if (range <= 0)
        return;
    thumbLen = i.nPage ? qMax(MulDiv(trackLen, int(i.nPage), range), 8) : GetSystemMetrics(SM_CYVTHUMB);
    if (thumbLen > trackLen) {
        thumbLen = 0;
        return;
    }
    const int posRange = maxPos(i) - i.nMin;
    const int pos = m_track.bar == bar && m_track.part == SbPart::Thumb ? i.nTrackPos : i.nPos;
    thumbStart = trackStart + (posRange > 0 ? MulDiv(trackLen - thumbLen, pos - i.nMin, posRange) : 0);
}

TCustomControl::SbPart TCustomControl::scrollPartAt(int bar, const TPoint &p) const
{
    const TRect r = ScrollBarRect(bar);
    if (!r.Contains(p))
        return SbPart::None;
    int ts, tl, th, thl;
    thumbGeometry(bar, ts, tl, th, thl);
    const int v = bar == SB_VERT ? p.y - r.top : p.x - r.left;
    if (v < ts)
        return SbPart::ArrowUp;
    if (v >= ts + tl)
        return SbPart::ArrowDown;
    if (thl == 0)
        return SbPart::None;
    if (v < th)
        return SbPart::PageUp;
    if (v >= th + thl)
        return SbPart::PageDown;
    return SbPart::Thumb;
}

void TCustomControl::scrollMouseDown(int bar, const TPoint &p)
{
    if (m_sb[bar].disabled)
        return;
    const SbPart part = scrollPartAt(bar, p);
    if (part == SbPart::None)
        return;
    m_track = SbTrack();
    m_track.bar = bar;
    m_track.part = part;
    m_track.lastPt = p;
    if (part == SbPart::Thumb) {
        int ts, tl, th, thl;
        thumbGeometry(bar, ts, tl, th, thl);
        const TRect r = ScrollBarRect(bar);
        m_track.grabOffset = (bar == SB_VERT ? p.y - r.top : p.x - r.left) - th;
        m_sb[bar].info.nTrackPos = m_sb[bar].info.nPos;
        update(r.toQRect());
        return;
    }
    scrollRepeat();
    m_track.repeatTimer = Clock().StartTimer(GetKeyboardDelay(), [this] {
        // After the first delay the repeat runs at the keyboard rate.
        if (m_track.repeatTimer) {
            Clock().StopTimer(m_track.repeatTimer);
            m_track.repeatTimer = Clock().StartTimer(GetKeyboardRepeatInterval(), [this] { GuardedCall([this] { scrollRepeat(); }); });
        }
        GuardedCall([this] { scrollRepeat(); });
    });
    update(ScrollBarRect(bar).toQRect());
}

void TCustomControl::scrollRepeat()
{
    const int bar = m_track.bar;
    if (bar < 0)
        return;
    switch (m_track.part) {
    case SbPart::ArrowUp:
        if (scrollPartAt(bar, m_track.lastPt) == SbPart::ArrowUp)
            SendScroll(bar, SB_LINEUP);
        break;
    case SbPart::ArrowDown:
        if (scrollPartAt(bar, m_track.lastPt) == SbPart::ArrowDown)
            SendScroll(bar, SB_LINEDOWN);
        break;
    case SbPart::PageUp:
        if (scrollPartAt(bar, m_track.lastPt) == SbPart::PageUp)
            SendScroll(bar, SB_PAGEUP);
        break;
    case SbPart::PageDown:
        if (scrollPartAt(bar, m_track.lastPt) == SbPart::PageDown)
            SendScroll(bar, SB_PAGEDOWN);
        break;
    default: break;
    }
}

void TCustomControl::scrollMouseMove(const TPoint &p)
{
    m_track.lastPt = p;
    const int bar = m_track.bar;
    if (m_track.part != SbPart::Thumb)
        return;
    int ts, tl, th, thl;
    thumbGeometry(bar, ts, tl, th, thl);
    const TRect r = ScrollBarRect(bar);
    const int v = (bar == SB_VERT ? p.y - r.top : p.x - r.left) - m_track.grabOffset;
    const int start = qBound(ts, v, ts + tl - thl);
    TScrollInfo &i = m_sb[bar].info;
    const int posRange = maxPos(i) - i.nMin;
    const int free = tl - thl;
    const int track = i.nMin + (free > 0 ? MulDiv(start - ts, posRange, free) : 0);
    if (track != i.nTrackPos) {
        i.nTrackPos = track;
        update(r.toQRect());
        SendScroll(bar, SB_THUMBTRACK, track);
    }
}

void TCustomControl::scrollMouseUp()
{
    const SbTrack t = m_track;
    if (m_track.repeatTimer)
        Clock().StopTimer(m_track.repeatTimer);
    m_track = SbTrack();
    if (t.bar < 0)
        return;
    if (t.part == SbPart::Thumb)
        SendScroll(t.bar, SB_THUMBPOSITION, m_sb[t.bar].info.nTrackPos);
    SendScroll(t.bar, SB_ENDSCROLL);
    m_sb[t.bar].info.nTrackPos = m_sb[t.bar].info.nPos;
    update(ScrollBarRect(t.bar).toQRect());
}

void TCustomControl::paintScrollBar(TCanvas &c, int bar)
{
    const TRect r = ScrollBarRect(bar);
    if (r.IsEmpty())
        return;
    const bool vert = bar == SB_VERT;
    const ScrollBar &sb = m_sb[bar];
    int ts, tl, th, thl;
    thumbGeometry(bar, ts, tl, th, thl);
    const unsigned flat = m_sbStyle == ssRegular ? 0u : unsigned(DFCS_FLAT);
    const unsigned inactive = sb.disabled ? unsigned(DFCS_INACTIVE) : 0u;
    auto pressed = [&](SbPart part) {
        return m_track.bar == bar && m_track.part == part && scrollPartAt(bar, m_track.lastPt) == part ? DFCS_PUSHED : 0u;
    };
    TRect a1 = vert ? TRect(r.left, r.top, r.right, r.top + ts) : TRect(r.left, r.top, r.left + ts, r.bottom);
    TRect a2 = vert ? TRect(r.left, r.top + ts + tl, r.right, r.bottom) : TRect(r.left + ts + tl, r.top, r.right, r.bottom);
    c.DrawFrameControl(a1, DFC_SCROLL, (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | flat | inactive | pressed(SbPart::ArrowUp));
    c.DrawFrameControl(a2, DFC_SCROLL, (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | flat | inactive | pressed(SbPart::ArrowDown));
    const TRect track = vert ? TRect(r.left, r.top + ts, r.right, r.top + ts + tl) : TRect(r.left + ts, r.top, r.left + ts + tl, r.bottom);
    TBrush pattern;
    pattern.SetMonoPattern(HalftonePattern());
    const TBrush saved = c.Brush;
    c.Brush.Assign(pattern);
    const TColor oldText = c.SetTextColor(clBtnHighlight);
    const TColor oldBk = c.SetBkColor(clBtnFace);
    c.FillRect(track);
    c.Brush.Assign(saved);
    c.SetTextColor(oldText);
    c.SetBkColor(oldBk);
    if (thl > 0) {
        TRect thumb = vert ? TRect(r.left, r.top + th, r.right, r.top + th + thl) : TRect(r.left + th, r.top, r.left + th + thl, r.bottom);
        c.DrawEdge(thumb, flat ? unsigned(BDR_RAISEDOUTER) : unsigned(EDGE_RAISED), BF_RECT | BF_MIDDLE | BF_SOFT | (flat ? unsigned(BF_FLAT) : 0u));
    }
}
