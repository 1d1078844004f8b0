#include "platform/widgets/dropdownwindow.h"

#include "platform/widgets/metrics.h"

int GetDropDownGripBarHeight()
{
    const int cySize = GetSystemMetrics(SM_CYSIZE);
    const int cyScroll = GetSystemMetrics(SM_CYHSCROLL);
    return cyScroll + 2 < cySize ? cySize + 1 : cyScroll + 3;
}

int FindGripCorner(const TRect &ownerRect, const TRect &popupRect)
{
    const bool right = ownerRect.left < popupRect.right;
    const bool bottom = ownerRect.bottom < popupRect.bottom;
    return (bottom ? 2 : 0) + (right ? 1 : 0);
}

int GetGripCornerHitCode(int corner)
{
    switch (corner) {
    case dcTopLeft: return HTTOPLEFT;
    case dcTopRight: return HTTOPRIGHT;
    case dcBottomLeft: return HTBOTTOMLEFT;
    default: return HTBOTTOMRIGHT;
    }
}

TRect DropDownCloseButtonRect(const TRect &strip, int corner)
{
    const int size = GetSystemMetrics(SM_CXSIZE);
    const bool gripRight = corner == dcTopRight || corner == dcBottomRight;
    TRect r = strip;
    if (gripRight)
        r.right = r.left + size;
    else
        r.left = r.right - size;
    r.top = (strip.top + strip.bottom - size - 1) / 2;
    if (corner == dcBottomLeft || corner == dcBottomRight)
        ++r.top;
    r.bottom = r.top + size + 1;
    r.Inflate(-1, -2);
    return r;
}

void DrawDropDownCloseButton(TCanvas &dc, TRect &rect, bool hot, int corner, bool pressed)
{
    const TRect r = DropDownCloseButtonRect(rect, corner);
    rect = r;

    TRect frame = r;
    if (hot)
        dc.DrawEdge(frame, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    else {
        const TColor old = dc.Brush.Color();
        dc.Brush.SetColor(clBtnFace);
        dc.FrameRect(frame);
        dc.Brush.SetColor(old);
    }
    frame.Inflate(-1, -1);
    {
        const TColor old = dc.Brush.Color();
        dc.Brush.SetColor(clBtnFace);
        dc.FrameRect(frame);
        dc.Brush.SetColor(old);
    }
    TClipSaver clip(dc);
    TRect inner = frame.Inflated(-1, -1);
    dc.IntersectClipRect(inner);
    TRect glyph = inner.Inflated(1, 1);
    if (GetSystemMetrics(SM_CXSIZE) != 22)
        ++glyph.top;
    dc.DrawFrameControl(glyph, DFC_CAPTION, unsigned(DFCS_CAPTIONCLOSE | DFCS_FLAT) | (pressed ? unsigned(DFCS_PUSHED) : 0u));
}

void PaintSizeGripCorner(TCanvas &dc, TRect &rect, int corner)
{
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const int cy = GetSystemMetrics(SM_CYHSCROLL);
    const bool left = corner == dcTopLeft || corner == dcBottomLeft;
    const bool top = corner == dcTopLeft || corner == dcTopRight;
    TRect cell;
    cell.left = left ? rect.left : rect.right - cx;
    cell.right = cell.left + cx;
    cell.top = top ? rect.top : rect.bottom - cy;
    cell.bottom = cell.top + cy;
    rect = cell;

    // The two outer strips touching the corner are plain face colour.
    TRect grip = cell;
    if (left) {
        dc.FillRect(TRect(cell.left, cell.top, cell.left + 2, cell.bottom), clBtnFace);
        grip.left += 2;
    } else {
        dc.FillRect(TRect(cell.right - 2, cell.top, cell.right, cell.bottom), clBtnFace);
        grip.right -= 2;
    }
    if (top) {
        dc.FillRect(TRect(cell.left, cell.top, cell.right, cell.top + 2), clBtnFace);
        grip.top += 2;
    } else {
        dc.FillRect(TRect(cell.left, cell.bottom - 2, cell.right, cell.bottom), clBtnFace);
        grip.bottom -= 2;
    }
    if (grip.IsEmpty())
        return;
    QImage image(grip.Width(), grip.Height(), QImage::Format_RGB32);
    {
        TCanvas c(&image);
        TRect r(0, 0, grip.Width(), grip.Height());
        c.FillRect(r, clBtnFace);
        c.DrawFrameControl(r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    // The system grip points to the bottom-right corner.
    image = image.mirrored(left, top);
    dc.Draw(grip.left, grip.top, image);
}
