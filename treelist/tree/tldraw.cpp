// Drawing primitives of the tree list.
#include "treelist/tree/tldraw.h"

#include "platform/widgets/canvassavers.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/imagelist.h"
#include "treelist/tree/tllayout.h"

#include <algorithm>

TuxFaceLook FaceLookOf(TuxLookAndFeel lookAndFeel)
{
    switch (lookAndFeel) {
    case lfFlat: return flFlat;
    case lfUltraFlat: return flUltraFlat;
    default: return flStandard;
    }
}

void DrawTreeButton(TCanvas &canvas, const TRect &rect, int centreY, bool collapsed)
{
    TCanvasSaver keep(canvas);
    const int left = rect.left + rect.Width() / 2 - 4;
    const TRect box(left, centreY - 4, left + 9, centreY + 5);
    canvas.FillRect(box.Inflated(-1, -1), clWindow);
    canvas.Brush.SetColor(clGrayText);
    canvas.FrameRect(box);
    canvas.FillRect(TRect(box.left + 2, box.top + 4, box.right - 2, box.top + 5), clWindowText);
    if (collapsed)
        canvas.FillRect(TRect(box.left + 4, box.top + 2, box.left + 5, box.bottom - 2), clWindowText);
}

void DrawFlatNodeButton(TCanvas &canvas, const TRect &rect, bool collapsed)
{
    TCanvasSaver keep(canvas);
    const int left = rect.left + (rect.Width() - 11) / 2;
    const int top = rect.top + (rect.Height() - 11) / 2;
    const TRect box(left, top, left + 11, top + 11);
    canvas.FillRect(TRect(box.left + 1, box.bottom, box.right + 1, box.bottom + 1), clBtnShadow);
    canvas.FillRect(TRect(box.right, box.top + 1, box.right + 1, box.bottom), clBtnShadow);
    canvas.FillRect(box.Inflated(-1, -1), clWindow);
    canvas.Brush.SetColor(clWindowFrame);
    canvas.FrameRect(box);
    canvas.FillRect(TRect(box.left + 3, box.top + 5, box.left + 8, box.top + 6), clWindowText);
    if (collapsed)
        canvas.FillRect(TRect(box.left + 5, box.top + 3, box.left + 6, box.top + 8), clWindowText);
}

void DrawOutlookNodeButton(TCanvas &canvas, const TRect &rect, bool expanded)
{
    TCanvasSaver keep(canvas);
    const int left = rect.left + (rect.Width() - 12) / 2;
    const int top = rect.top + (rect.Height() - 12) / 2;
    TRect box(left, top, left + 12, top + 12);
    canvas.FillRect(box, clBtnFace);
    TRect edge = box;
    canvas.DrawEdge(edge, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
    edge = box;
    canvas.DrawEdge(edge, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
    edge = box.Inflated(-1, -1);
    canvas.DrawEdge(edge, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM);
    canvas.FillRect(TRect(box.left + 3, box.top + 5, box.left + 8, box.top + 6), clBtnText);
    if (!expanded)
        canvas.FillRect(TRect(box.left + 5, box.top + 3, box.left + 6, box.top + 8), clBtnText);
}

void DrawSortMark(TCanvas &canvas, const TRect &rect, bool up)
{
    TPenSaver keep(canvas);
    const int cx = rect.left + rect.Width() / 2, cy = rect.top + rect.Height() / 2;
    const int l = cx - 4, r = cx + 4, t = cy - 3, b = cy + 4;
    canvas.Pen.SetWidth(1);
    if (up) {
        canvas.Pen.SetColor(clBtnShadow);
        canvas.MoveTo(cx, t);
        canvas.LineTo(l, b - 1);
        canvas.Pen.SetColor(clBtnHighlight);
        canvas.LineTo(r, b - 1);
        canvas.LineTo(cx, t);
    } else {
        canvas.Pen.SetColor(clBtnShadow);
        canvas.MoveTo(r, t);
        canvas.LineTo(l, t);
        canvas.LineTo(cx, b - 1);
        canvas.Pen.SetColor(clBtnHighlight);
        canvas.LineTo(r, t);
    }
}

void DrawHeaderDropDownButton(TCanvas &canvas, const TRect &rect, int state, TuxFaceLook look)
{
    TCanvasSaver keep(canvas);
    TRect face = rect;
    TBrush brush;
    brush.SetColor(clBtnFace);
    DrawPanelFace(canvas, face, brush, look, emAlone, (state & 4) != 0);
    const TColor arrow = (state & 8) ? clBlue : clBtnText;
    const int shift = (state & 4) ? 1 : 0;
    const int cx = rect.left + rect.Width() / 2 + shift, cy = rect.top + rect.Height() / 2 + shift;
    canvas.Brush.SetColor(arrow);
    canvas.Pen.SetColor(arrow);
    canvas.Polygon({TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1), TPoint(cx, cy + 2)});
}

void DrawPanelFace(TCanvas &canvas, TRect &rect, const TBrush &brush, TuxFaceLook look, TuxEdgeMode edge, bool pressed)
{
    TBrushSaver keep(canvas);
    canvas.Brush.Assign(brush);
    if (look == flStandard) {
        TRect r = rect;
        canvas.DrawEdge(r, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM | BF_ADJUST);
        if (pressed)
            canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_LEFT | BF_TOP | BF_ADJUST);
        else {
            canvas.DrawEdge(r, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_ADJUST);
            canvas.DrawEdge(r, BDR_RAISEDINNER, BF_LEFT | BF_TOP | BF_ADJUST);
        }
        canvas.FillRect(r);
        rect = r;
        return;
    }
    if (edge == emAlone) {
        if (look == flUltraFlat) {
            canvas.FillRect(rect);
            TBrushSaver frame(canvas);
            canvas.Brush.SetColor(clBtnShadow);
            canvas.FrameRect(rect);
        } else {
            canvas.FillRect(rect);
            TRect r = rect;
            canvas.DrawEdge(r, BDR_RAISEDINNER, BF_RECT);
        }
        rect.Inflate(-1, -1);
        return;
    }
    canvas.FillRect(rect);
    if (look == flUltraFlat) {
        canvas.FillRect(TRect(rect.left, rect.top, rect.right, rect.top + 1), clBtnShadow);
        canvas.FillRect(TRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), clBtnShadow);
    } else {
        TRect r = rect;
        canvas.DrawEdge(r, BDR_RAISEDINNER, BF_TOP | BF_BOTTOM);
    }
    // Side edges, shortened at the ends where the neighbour continues the row.
    const int shortLeft = edge == emFirst || edge == emAlone ? 0 : 1;
    const int shortRight = edge == emLast || edge == emAlone ? 0 : 1;
    const TColor light = look == flUltraFlat ? clBtnShadow : clBtnHighlight;
    canvas.FillRect(TRect(rect.left, rect.top + 1 + shortLeft, rect.left + 1, rect.bottom - 1 - shortLeft), light);
    canvas.FillRect(TRect(rect.right - 1, rect.top + 1 + shortRight, rect.right, rect.bottom - 1 - shortRight), clBtnShadow);
    rect.Inflate(-2, -1);
}

void DrawFlatPanel(TCanvas &canvas, TRect &rect, const TBrush &brush)
{
    TBrushSaver keep(canvas);
    canvas.FillRect(TRect(rect.right - 1, rect.top, rect.right, rect.bottom), clBtnShadow);
    canvas.FillRect(TRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), clBtnShadow);
    canvas.Brush.Assign(brush);
    canvas.FillRect(TRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1));
    rect.Inflate(-1, 0);
}

namespace {

// The marks of the indicator kinds, drawn in the window-text colour around (cx, cy).
void drawIndicatorMark(TCanvas &canvas, int cx, int cy, int kind)
{
    const TColor ink = clWindowText;
    auto arrow = [&](int x) {
        for (int i = 0; i < 5; ++i)
            canvas.FillRect(TRect(x + i, cy - 4 + i, x + i + 1, cy + 5 - i), ink);
    };
    auto dot = [&](int x) { canvas.FillRect(TRect(x, cy - 1, x + 3, cy + 2), ink); };
    switch (kind) {
    case ikFocused:
        arrow(cx - 2);
        break;
    case ikEditing:
        // An I-beam.
        canvas.FillRect(TRect(cx - 2, cy - 5, cx + 3, cy - 4), ink);
        canvas.FillRect(TRect(cx, cy - 4, cx + 1, cy + 5), ink);
        canvas.FillRect(TRect(cx - 2, cy + 5, cx + 3, cy + 6), ink);
        break;
    case ikInserting:
        // An asterisk.
        canvas.FillRect(TRect(cx - 3, cy, cx + 4, cy + 1), ink);
        canvas.FillRect(TRect(cx, cy - 3, cx + 1, cy + 4), ink);
        for (int i = -2; i <= 2; ++i) {
            canvas.FillRect(TRect(cx + i, cy + i, cx + i + 1, cy + i + 1), ink);
            canvas.FillRect(TRect(cx + i, cy - i, cx + i + 1, cy - i + 1), ink);
        }
        break;
    case ikSelected:
        dot(cx - 1);
        break;
    case ikFocusedSelected:
        arrow(cx - 4);
        dot(cx + 2);
        break;
    default:
        break;
    }
}

} // namespace

void DrawIndicator(TCanvas &canvas, const TRect &rect, const TBrush &brush, TuxFaceLook look, int kind)
{
    TCanvasSaver keep(canvas);
    canvas.IntersectClipRect(rect);
    TRect face = rect;
    if (look == flUltraFlat)
        DrawFlatPanel(canvas, face, brush);
    else
        DrawPanelFace(canvas, face, brush, look, emAlone, false);
    drawIndicatorMark(canvas, rect.left + rect.Width() / 2, rect.top + rect.Height() / 2, kind);
}

void DrawFocusFrame(TCanvas &canvas, const TRect &rect)
{
    TCanvasSaver keep(canvas);
    canvas.SetBkColor(clBlack);
    canvas.SetTextColor(clWhite);
    canvas.DrawFocusRect(rect);
}

void InvertFrame(TCanvas &canvas, const TRect &rect)
{
    if (rect.IsEmpty())
        return;
    canvas.InvertRect(TRect(rect.left, rect.top, rect.right, rect.top + 1));
    if (rect.Height() > 1)
        canvas.InvertRect(TRect(rect.left, rect.bottom - 1, rect.right, rect.bottom));
    if (rect.Height() > 2) {
        canvas.InvertRect(TRect(rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1));
        if (rect.Width() > 1)
            canvas.InvertRect(TRect(rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1));
    }
}

void DrawImageCentered(TCanvas &canvas, const TRect &rect, const TImageList &images, int index)
{
    if (index < 0 || index >= images.Count())
        return;
    images.Draw(canvas, rect.left + (rect.Width() - images.Width()) / 2, rect.top + (rect.Height() - images.Height()) / 2,
                index, true);
}

void FillTreeLine(TCanvas &canvas, const TRect &rect, TColor lineColor, TColor background, bool dotted, int phase)
{
    if (rect.IsEmpty())
        return;
    if (!dotted) {
        canvas.FillRect(rect, lineColor);
        return;
    }
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            canvas.FillRect(TRect(x, y, x + 1, y + 1), ((x + y + phase) & 1) == 0 ? lineColor : background);
}
