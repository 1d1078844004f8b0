// The window frame of the tree list: a sunken client edge with the standard
// look, a one-pixel flat border with the flat looks, none without a border.
#include "treelist/tree/treelist.h"

#include "platform/widgets/gdiconst.h"
#include "platform/widgets/metrics.h"

int TCustomuxTreeList::GetBorderWidth() const
{
    if (m_borderStyle != bsSingle)
        return 0;
    return m_lookAndFeel == lfStandard ? GetSystemMetrics(SM_CXEDGE) : 1;
}

void TCustomuxTreeList::applyWindowFrame()
{
    const int w = GetBorderWidth();
    const TRect insets(w, w, w, w);
    if (insets == NonClientInsets())
        return;
    SetNonClientInsets(insets);
    InvalidateNC();
    // The client area changed size.
    Resize();
}

void TCustomuxTreeList::SetBorderStyle(TuxBorderStyle value)
{
    if (value == m_borderStyle)
        return;
    m_borderStyle = value;
    applyWindowFrame();
}

void TCustomuxTreeList::NCPaint(TCanvas &canvas)
{
    if (m_borderStyle != bsSingle)
        return;
    TRect r(0, 0, width(), height());
    switch (m_lookAndFeel) {
    case lfStandard:
        canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
        break;
    case lfFlat:
        canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
        break;
    case lfUltraFlat:
        canvas.Brush.SetColor(clBtnShadow);
        canvas.FrameRect(r);
        break;
    }
}
