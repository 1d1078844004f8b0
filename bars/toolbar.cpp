#include "bars/toolbar.h"
#include "bars/barbutton.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/dockcontrol.h"
#include "bars/itemcontrols.h"
#include "bars/subitemcontrols.h"
#include "bars/customizepopups.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/overlay.h"
#include "platform/widgets/sysfonts.h"
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <algorithm>

namespace {
constexpr int kBarMarker = 11;
constexpr int kMarkTimer = 1;
constexpr int kBarGroupGap = 6;
} // namespace

TuxBarControl::TuxBarControl(TuxBarManager *manager, TuxBar *bar)
    : TCustomuxBarControl(manager, nullptr), m_bar(bar)
{
    m_dockingStyle = bar->DockingStyle();
    if (m_dockingStyle == dsNone) {
        setParent(manager->Owner(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
    } else {
        setParent(manager->Bars()->DockControl(m_dockingStyle));
    }
    hide();
    SetItemLinks(bar->ItemLinks());
    UpdateNonClient();
    CalcMetrics();
    CreateItemControls();
}

TuxBarControl::~TuxBarControl()
{
    m_destroying = true;
    if (m_closedDown)
        return;
    if (m_manager->ActiveToolbar == this)
        m_manager->ActiveToolbar = nullptr;
    if (m_dockingStyle != dsNone)
        if (TuxDockControl *site = m_manager->Bars() ? m_manager->Bars()->DockControl(m_dockingStyle) : nullptr)
            site->RemoveBar(this, !m_manager->Destroying());
    if (m_bar && m_bar->Control() == this)
        m_bar->ControlDestroyed();
}

void TuxBarControl::Retire()
{
    if (m_manager->ActiveToolbar == this)
        m_manager->ActiveToolbar = nullptr;
    if (m_active || ActiveBarControl() == this)
        DeactivateChain();
    if (m_dockingStyle != dsNone)
        if (TuxDockControl *site = m_manager->Bars() ? m_manager->Bars()->DockControl(m_dockingStyle) : nullptr)
            site->RemoveBar(this, !m_manager->Destroying());
    m_dockingStyle = dsNone;
    DestroyItemControls();
    if (m_itemLinks && m_itemLinks->BarControl() == this)
        m_itemLinks->SetBarControl(nullptr);
    m_itemLinks = nullptr;
    if (m_bar && m_bar->Control() == this)
        m_bar->ControlDestroyed();
    m_bar = nullptr;
    releaseCapture();
    hide();
    leaveBarControlList();
    deleteLater();
}

bool TuxBarControl::RotateWhenVertical() const
{
    return m_bar && m_bar->RotateWhenVertical();
}

void TuxBarControl::SetDockingStyle(TuxBarDockingStyle style)
{
    if (style != m_dockingStyle)
        HasHiddenLinks = false;
    m_dockingStyle = style;
    UpdateNonClient();
    CalcMetrics();
}

void TuxBarControl::ChangeDockingStyle(TuxBarDockingStyle style)
{
    if (!m_bar || m_destroying)
        return;
    SetDockingStyle(style);
    RebuildBar();
}

TFont TuxBarControl::MenuFont() const
{
    if (m_bar && m_bar->UseOwnFont())
        return m_bar->Font();
    return m_manager->Font();
}

bool TuxBarControl::AllowsCustomizing() const
{
    return TCustomuxBarControl::AllowsCustomizing() || (m_bar && m_bar->AllowCustomizing);
}

void TuxBarControl::CalcMetrics()
{
    Font().Assign(m_bar ? m_bar->Font() : m_manager->Font());
    TCustomuxBarControl::CalcMetrics();
}

void TuxBarControl::UpdateNonClient()
{
    const int grip = m_manager->GripSize();
    switch (m_dockingStyle) {
    case dsLeft:
    case dsRight: SetNonClientInsets(TRect(2, 2 + grip, 2, 2)); break;
    case dsTop:
    case dsBottom: SetNonClientInsets(TRect(2 + grip, 2, 2, 2)); break;
    default:
        SetNonClientInsets(TRect(FrameWidth() + 4, FrameHeight() + SmallCaptionHeight() + 2, FrameWidth() + 4,
                                 FrameHeight() + 1));
        break;
    }
}

void TuxBarControl::SetWindowBounds(const TRect &bounds)
{
    const TRect r = isWindow() ? KeepOnWorkArea(bounds) : bounds;
    if (BoundsRect() != r || isWindow())
        setGeometry(r.toQRect());
}

TRect TuxBarControl::KeepOnWorkArea(TRect r)
{
    // Each axis on its own: a window wholly beside the work area comes back
    // to its edge; one that still shows a pixel stays where it is.
    const TRect work = GetWorkArea(TPoint::fromQPoint(QCursor::pos()));
    if (r.right <= work.left)
        r.Offset(work.left - r.left, 0);
    else if (r.left >= work.right)
        r.Offset(work.right - r.right, 0);
    if (r.bottom <= work.top)
        r.Offset(0, work.top - r.top);
    else if (r.top >= work.bottom)
        r.Offset(0, work.bottom - r.bottom);
    return r;
}

// ---- layout -----------------------------------------------------------------------

bool TuxBarControl::HasMarker() const
{
    return HasHiddenLinks || (m_manager->Style() == bmsEnhanced && m_bar && m_bar->AllowQuickCustomizing());
}

TRect TuxBarControl::GetMarkerRect() const
{
    const TRect c = ClientRect();
    const bool enhanced = m_manager->Style() == bmsEnhanced;
    switch (m_dockingStyle) {
    case dsLeft:
    case dsRight: {
        const int b = c.bottom - CaptionButtonsHeight(m_dockingStyle);
        return enhanced ? TRect(c.left, b - kBarMarker, c.right, b) : TRect(c.right - 9, b - kBarMarker, c.right, b);
    }
    case dsTop:
    case dsBottom: {
        const int r = c.right - CaptionButtonsWidth(m_dockingStyle);
        return enhanced ? TRect(r - kBarMarker, c.top, r, c.bottom) : TRect(r - kBarMarker, c.top, r, c.top + 9);
    }
    default: {
        // The left 12 pixels of the caption strip (widget coordinates less the client offset).
        const TRect in = NonClientInsets();
        return TRect(-in.left + FrameWidth(), -in.top + FrameHeight(), -in.left + FrameWidth() + 12,
                     -in.top + FrameHeight() + SmallCaptionHeight());
    }
    }
}

void TuxBarControl::ensureControls()
{
    for (TuxBarItemLink *l : m_itemLinks->OfferedList())
        if (!l->Control())
            l->CreateItemControl();
}

int TuxBarControl::linkLength(TuxBarItemLink *l, bool vertical)
{
    if (!l->Control())
        l->CreateItemControl();
    TuxBarItemControl *c = l->Control();
    return c ? (vertical ? c->GetHeight() : c->GetWidth()) : 0;
}

int TuxBarControl::linkThickness(TuxBarItemLink *l, bool vertical)
{
    if (!l->Control())
        l->CreateItemControl();
    TuxBarItemControl *c = l->Control();
    return c ? (vertical ? c->GetWidth() : c->GetHeight()) : 0;
}

void TuxBarControl::CalcLayout()
{
    if (!m_itemLinks)
        return;
    m_itemLinks->RebuildVisibleLists();
    m_itemLinks->ClearItemRects();
    ensureControls();
    const bool floating = m_dockingStyle == dsNone;
    const bool vertical = IsVerticalStyle(m_dockingStyle);
    const int marker = HasMarker() && !floating ? kBarMarker : 0;
    const int L = floating ? ClientWidth()
                           : vertical ? ClientHeight() - marker - CaptionButtonsHeight(m_dockingStyle)
                                      : ClientWidth() - marker - CaptionButtonsWidth(m_dockingStyle);
    int C = floating ? 0 : (vertical ? ClientWidth() : ClientHeight());
    int rowLen = 0, rowTop = 0;
    std::vector<TuxBarItemLink *> row;
    TuxBarItemControl *prev = nullptr;
    auto centreRow = [&](int height) {
        for (TuxBarItemLink *l : row) {
            const int h = l->ItemRect.Height();
            l->ItemRect.Offset(0, (height - h) / 2);
            l->RowHeight = height;
        }
    };
    for (TuxBarItemLink *l : m_itemLinks->OfferedList()) {
        TuxBarItemControl *c = l->Control();
        if (!c)
            continue;
        c->IsLastInRow = false;
        const int P = vertical ? c->GetHeight() : c->GetWidth();
        const int Q = vertical ? c->GetWidth() : c->GetHeight();
        int g = l->BeginGroup() && !row.empty() ? kBarGroupGap : 0;
        if (!row.empty() && (rowLen + g + P > L || (floating && c->RowBreak))) {
            if (!floating)
                break;
            if (prev)
                prev->IsLastInRow = true;
            centreRow(C);
            rowTop += g + C;
            rowLen = 0;
            g = 0;
            C = 0;
            row.clear();
        }
        if (floating)
            l->ItemRect = Bounds(rowLen + g, rowTop, P, Q);
        else if (vertical)
            l->ItemRect = Bounds((C - Q) / 2, rowLen + g, Q, P);
        else
            l->ItemRect = Bounds(rowLen + g, (C - Q) / 2, P, Q);
        l->RowHeight = C;
        if (Q > C && floating)
            C = Q;
        rowLen += P + g;
        row.push_back(l);
        prev = c;
    }
    if (prev)
        prev->IsLastInRow = true;
    if (floating)
        centreRow(C);
}

int TuxBarControl::groupGap(TuxBarItemLink *link, bool firstInRow) const
{
    return link->BeginGroup() && !firstInRow ? kBarGroupGap : 0;
}

int TuxBarControl::GetMinWidth(TuxBarDockingStyle style)
{
    m_itemLinks->RebuildVisibleLists();
    const int buttons = CaptionButtonsWidth(style);
    if (IsHorizontalDockStyle(style)) {
        int w = m_manager->GlyphButtonWidth();
        if (m_itemLinks->VisibleCount() > 0) {
            m_itemLinks->SetOfferedCount(1);
            if (TuxBarItemLink *l = m_itemLinks->OfferedItem(0))
                w = linkLength(l, false);
            m_itemLinks->RestoreOfferedCount();
        }
        return w + buttons + (HasMarker() ? kBarMarker : 0);
    }
    int w = 0;
    for (TuxBarItemLink *l : m_itemLinks->VisibleList())
        w = std::max(w, linkThickness(l, false) * 0 + (l->Control() ? l->Control()->GetWidth() : 0));
    return std::max(w > 0 ? w : m_manager->GlyphButtonWidth(), buttons);
}

int TuxBarControl::GetMinHeight(TuxBarDockingStyle style)
{
    m_itemLinks->RebuildVisibleLists();
    const int buttons = CaptionButtonsHeight(style);
    if (IsVerticalStyle(style)) {
        int h = m_manager->GlyphButtonHeight();
        if (m_itemLinks->VisibleCount() > 0) {
            m_itemLinks->SetOfferedCount(1);
            if (TuxBarItemLink *l = m_itemLinks->OfferedItem(0))
                h = linkLength(l, true);
            m_itemLinks->RestoreOfferedCount();
        }
        return h + buttons + (HasMarker() ? kBarMarker : 0);
    }
    int h = 0;
    for (TuxBarItemLink *l : m_itemLinks->VisibleList())
        if (!l->Control())
            l->CreateItemControl();
    for (TuxBarItemLink *l : m_itemLinks->VisibleList())
        if (l->Control())
            h = std::max(h, l->Control()->GetHeight());
    h = h > 0 ? h : m_manager->GlyphButtonHeight();
    // Floating bars put the buttons below the links, horizontal ones beside them.
    return style == dsNone ? h + buttons : std::max(h, buttons);
}

int TuxBarControl::GetMaxWidth(TuxBarDockingStyle style)
{
    m_itemLinks->SetOfferedCount(-1);
    if (IsVerticalStyle(style))
        return GetMinWidth(style);
    int w = 0;
    bool first = true;
    for (TuxBarItemLink *l : m_itemLinks->VisibleList()) {
        w += linkLength(l, false);
        if (first ? l->OwnBeginGroup() : l->BeginGroup())
            w += kBarGroupGap;
        first = false;
    }
    if (style != dsNone && HasMarker())
        w += kBarMarker;
    if (style != dsNone)
        w += CaptionButtonsWidth(style);
    return std::max(w, GetMinWidth(style));
}

int TuxBarControl::GetMaxHeight(TuxBarDockingStyle style)
{
    m_itemLinks->SetOfferedCount(-1);
    if (IsHorizontalDockStyle(style))
        return GetMinHeight(style);
    int h = 0;
    bool first = true;
    const bool vertical = style != dsNone;
    for (TuxBarItemLink *l : m_itemLinks->VisibleList()) {
        h += vertical ? linkLength(l, true) : linkThickness(l, false);
        if (first ? l->OwnBeginGroup() : l->BeginGroup())
            h += kBarGroupGap;
        first = false;
    }
    if (vertical && HasMarker())
        h += kBarMarker;
    h += CaptionButtonsHeight(style);
    return std::max(h, GetMinHeight(style));
}

void TuxBarControl::measureRow(bool vertical, int available, int &length, int &thickness, bool &fits)
{
    length = 0;
    thickness = 0;
    fits = true;
    bool first = true;
    for (TuxBarItemLink *l : m_itemLinks->OfferedList()) {
        const int p = linkLength(l, vertical);
        const int g = (first ? l->OwnBeginGroup() : l->BeginGroup()) ? kBarGroupGap : 0;
        if (length + g + p > available)
            fits = false;
        length += g + p;
        thickness = std::max(thickness, linkThickness(l, vertical));
        first = false;
    }
}

TSize TuxBarControl::dockedSizeForLength(TuxBarDockingStyle style, int requested)
{
    const bool vertical = IsVerticalStyle(style);
    const int minLength = vertical ? GetMinHeight(style) : GetMinWidth(style);
    const int buttonsAlong = vertical ? CaptionButtonsHeight(style) : CaptionButtonsWidth(style);
    const int buttonsAcross = vertical ? CaptionButtonsWidth(style) : CaptionButtonsHeight(style);
    int available = std::max(requested, minLength) - buttonsAlong;
    int length = 0, thickness = 0;
    bool fits = true;
    const bool personalized = m_manager->Style() == bmsEnhanced && m_itemLinks->UseRecentItems() &&
                              !m_manager->IsCustomizing();
    if (personalized) {
        const int marker = HasMarker() ? kBarMarker : 0;
        available -= marker;
        const int visible = m_itemLinks->VisibleCount();
        // The most links offered (by recent use) that fit. Each further link
        // only lengthens the row, so the count is found by halving.
        int fitting = 0, fitLength = minLength - marker - buttonsAlong, fitThickness = 0;
        for (int lo = 1, hi = visible; lo <= hi;) {
            const int k = (lo + hi) / 2;
            m_itemLinks->SetOfferedCount(k);
            measureRow(vertical, available, length, thickness, fits);
            if (fits) {
                fitting = k;
                fitLength = length;
                fitThickness = thickness;
                lo = k + 1;
            } else {
                hi = k - 1;
            }
        }
        m_itemLinks->SetOfferedCount(fitting == visible ? -1 : fitting);
        length = visible == 0 ? 0 : fitLength;
        thickness = fitThickness;
        if (fitting == 0)
            thickness = vertical ? GetMinWidth(style) : GetMinHeight(style);
        length += marker;
    } else {
        m_itemLinks->SetOfferedCount(-1);
        measureRow(vertical, available, length, thickness, fits);
        if (m_itemLinks->VisibleCount() == 0)
            thickness = vertical ? GetMinWidth(style) : GetMinHeight(style);
    }
    length = std::max(length + buttonsAlong, minLength);
    thickness = std::max(thickness, buttonsAcross);
    return vertical ? TSize(thickness, length) : TSize(length, thickness);
}

TSize TuxBarControl::CalcSizeForWidth(TuxBarDockingStyle style, int width)
{
    if (IsHorizontalDockStyle(style))
        return dockedSizeForLength(style, width);
    if (IsVerticalStyle(style))
        return TSize(GetMinWidth(style), GetMaxHeight(style));
    // Floating: wrap rows, moving whole groups to the next row where they fit.
    m_itemLinks->SetOfferedCount(-1);
    const int W = std::max(width, GetMinWidth(dsNone));
    const auto &links = m_itemLinks->OfferedList();
    int rowWidth = 0, rowHeight = 0, total = 0, widest = 0;
    int groupStart = -1, groupRowWidth = 0, groupRowHeight = 0;
    bool retry = false, rowAtGroupBoundary = true;
    for (int i = 0; i < int(links.size()); ++i) {
        TuxBarItemLink *l = links[i];
        TuxBarItemControl *c = l->Control();
        if (!c) {
            l->CreateItemControl();
            c = l->Control();
            if (!c)
                continue;
        }
        const int w = c->GetWidth(), h = c->GetHeight();
        int gap = 0;
        if (l->BeginGroup() && rowWidth > 0) {
            gap = kBarGroupGap;
            if (groupStart != i) {
                groupStart = i;
                groupRowWidth = rowWidth;
                groupRowHeight = rowHeight;
            }
        }
        bool wrap = rowWidth > 0 && (rowWidth + gap + w > W || retry);
        if (rowWidth > 0 && gap && !rowAtGroupBoundary)
            wrap = true;
        if (wrap) {
            if (groupStart >= 0 && groupStart < i && !retry) {
                // Move the whole group to the next row.
                for (int k = groupStart; k < i; ++k)
                    if (links[k]->Control())
                        links[k]->Control()->RowBreak = false;
                rowWidth = groupRowWidth;
                rowHeight = groupRowHeight;
                i = groupStart - 1;
                retry = true;
                groupStart = -1;
                continue;
            }
            rowAtGroupBoundary = retry || gap > 0 || (groupStart == i);
            retry = false;
            c->RowBreak = true;
            widest = std::max(widest, rowWidth);
            total += gap + rowHeight;
            rowWidth = w;
            rowHeight = h;
            groupStart = -1;
            continue;
        }
        if (retry && groupStart < 0 && rowWidth == 0)
            retry = false;
        c->RowBreak = false;
        rowWidth += gap + w;
        rowHeight = std::max(rowHeight, h);
    }
    widest = std::max(widest, rowWidth);
    if (links.empty())
        rowHeight = m_manager->GlyphButtonHeight();
    return TSize(std::max(widest, GetMinWidth(dsNone)), total + rowHeight + CaptionButtonsHeight(dsNone));
}

TSize TuxBarControl::CalcSizeForHeight(TuxBarDockingStyle style, int height)
{
    if (IsVerticalStyle(style))
        return dockedSizeForLength(style, height);
    if (IsHorizontalDockStyle(style))
        return TSize(GetMaxWidth(style), GetMinHeight(style));
    int width = GetMaxWidth(dsNone);
    TSize size = CalcSizeForWidth(dsNone, width);
    while (size.cy < height) {
        const TSize next = CalcSizeForWidth(dsNone, size.cx - 1);
        if (next.cx == size.cx)
            break;
        size = next;
    }
    return size;
}

TSize TuxBarControl::GetSizeForStyle(TuxBarDockingStyle style)
{
    TSize size;
    if (style == dsNone)
        size = CalcSizeForWidth(dsNone, m_bar->FloatClientWidth() > 0 ? m_bar->FloatClientWidth()
                                                                     : GetMaxWidth(dsNone));
    else if (IsVerticalStyle(style))
        size = CalcSizeForWidth(style, GetMinWidth(style));
    else
        size = CalcSizeForWidth(style, GetMaxWidth(style));
    size.cx += m_manager->NonClientWidth(style);
    size.cy += m_manager->NonClientHeight(style);
    if (m_bar->WholeRow() && style != dsNone)
        if (TuxDockControl *site = m_manager->Bars()->DockControl(style)) {
            if (IsVerticalStyle(style))
                size.cy = site->ClientHeight();
            else
                size.cx = site->ClientWidth();
        }
    CalcLayout();
    return size;
}

void TuxBarControl::SavePosition()
{
    if (!m_bar || !m_bar->Visible() || m_manager->Destroying())
        return;
    TuxBars *bars = m_manager->Bars();
    const bool applying = bars->Applying;
    bars->Applying = true;   // no Modified from the position itself
    if (m_dockingStyle == dsNone) {
        m_bar->SetFloatLeft(x());
        m_bar->SetFloatTop(y());
        m_bar->SetFloatClientWidth(ClientWidth());
        m_bar->SetFloatClientHeight(ClientHeight());
    } else {
        m_bar->DockedDockingStyle = m_dockingStyle;
        if (TuxDockControl *site = bars->DockControl(m_dockingStyle)) {
            int row = -1;
            if (TuxDockCol *col = site->FindCol(this, &row)) {
                m_bar->SetRow(row);
                m_bar->OneOnRow = col->Row->ColCount() == 1;
            }
            m_bar->SetDockedLeft(x());
            m_bar->SetDockedTop(y());
        }
    }
    bars->Applying = applying;
}

void TuxBarControl::GetItemRect(TuxBarItemControl *control, TRect &rect) const
{
    TCustomuxBarControl::GetItemRect(control, rect);
    if (rect.IsEmpty() || !control)
        return;
    if (m_dockingStyle == dsNone) {
        const int rh = control->Link()->RowHeight;
        const int h = rect.Height();
        rect.top -= (rh - h) / 2;
        rect.bottom = rect.top + rh;
    } else if (IsVerticalStyle(m_dockingStyle)) {
        rect.left = 0;
        rect.right = ClientWidth();
    } else {
        rect.top = 0;
        rect.bottom = ClientHeight();
    }
}

void TuxBarControl::RepaintItem(TuxBarItemControl *control)
{
    TCustomuxBarControl::RepaintItem(control);
    if (m_bar && m_bar->LockUpdate())
        return;
    if (control && control->Link())
        InvalidateRect(control->Link()->ItemRect);
}

void TuxBarControl::RebuildBar()
{
    if (m_locked || m_destroying || (m_bar && m_bar->LockUpdate()))
        return;
    DestroyItemControls();
    CreateItemControls();
    if (m_dockingStyle != dsNone) {
        if (TuxDockControl *site = m_manager->Bars()->DockControl(m_dockingStyle))
            site->UpdateDock();
    } else {
        const TSize s = CalcSizeForWidth(dsNone, ClientWidth());
        const TRect in = NonClientInsets();
        resize(s.cx + in.left + in.right, s.cy + in.top + in.bottom);
    }
    CalcLayout();
    Invalidate();
    InvalidateNC();
}

// ---- painting ---------------------------------------------------------------------

void TuxBarControl::Paint()
{
    if (m_locked || !m_itemLinks)
        return;
    TCanvas &c = *Canvas();
    CalcLayout();
    const int kind = IsRotatedBar(this) ? 2 : 0;
    for (TuxBarItemLink *l : m_itemLinks->OfferedList()) {
        TuxBarItemControl *ic = l->Control();
        if (!ic || l->ItemRect.IsEmpty())
            continue;
        TRect r;
        GetItemRect(ic, r);
        {
            TClipSaver clip(c);
            c.IntersectClipRect(r);
            c.FillRect(r, clBtnFace);
            ic->Draw(c, l->ItemRect, kind);
            if (auto *w = dynamic_cast<TuxBarWinControl *>(ic))
                w->PlaceEditor();
        }
    }
    paintSeparators(c);
    if (HasCaptionButtons())
        paintCaptionButtons(c);
    if (HasMarker() && m_dockingStyle != dsNone)
        paintMarker(c);
}

void TuxBarControl::paintSeparators(TCanvas &c)
{
    const bool vertical = IsVerticalStyle(m_dockingStyle);
    for (TuxBarItemLink *l : m_itemLinks->OfferedList()) {
        TuxBarItemControl *ic = l->Control();
        if (!ic)
            continue;
        ic->SeparatorRect = TRect();
        if (!l->BeginGroup() || l->ItemRect.IsEmpty())
            continue;
        TRect band;
        GetItemRect(ic, band);
        TRect sep;
        bool across;
        if ((m_dockingStyle == dsNone && l->ItemRect.left == 0 && band.top > 0) || vertical) {
            across = true;
            sep = TRect(0, band.top - kBarGroupGap, ClientWidth(), band.top);
        } else {
            across = false;
            sep = TRect(l->ItemRect.left - kBarGroupGap, band.top, l->ItemRect.left, band.bottom);
        }
        if (m_dockingStyle == dsNone && !across)
            sep = TRect(l->ItemRect.left - kBarGroupGap, band.top, l->ItemRect.left, band.bottom);
        ic->SeparatorRect = sep;
        c.FillRect(sep, clBtnFace);
        TRect line = across ? TRect(sep.left + 2, sep.top + 2, sep.right - 2, sep.top + 4)
                            : TRect(sep.left + 2, sep.top + 2, sep.left + 4, sep.bottom - 2);
        c.DrawEdge(line, EDGE_ETCHED, across ? BF_TOP : BF_LEFT);
    }
}

void TuxBarControl::paintMarker(TCanvas &c)
{
    TRect r = GetMarkerRect();
    const bool vertical = IsVerticalStyle(m_dockingStyle);
    c.FillRect(r, clBtnFace);
    if (m_manager->Style() == bmsEnhanced) {
        TRect e = r;
        if (m_markState == 1)
            c.DrawEdge(e, BDR_RAISEDINNER, BF_RECT);
        else if (m_markState == 2)
            c.DrawEdge(e, BDR_SUNKENOUTER, BF_RECT);
        // A small arrow: down near the bottom of horizontal bars, right near the
        // top of vertical ones.
        if (vertical) {
            const int x = r.left + (r.Width() - 3) / 2, y = r.top + 2;
            for (int i = 0; i < 3; ++i)
                c.FillRect(TRect(x + i, y + i, x + i + 1, y + 5 - i), clBtnText);
        } else {
            const int x = r.left + (r.Width() - 5) / 2, y = r.bottom - 6;
            for (int i = 0; i < 3; ++i)
                c.FillRect(TRect(x + i, y + i, x + 5 - i, y + i + 1), clBtnText);
        }
    }
    if (HasHiddenLinks) {
        // Two chevrons.
        for (int k = 0; k < 2; ++k) {
            if (vertical) {
                const int y = r.bottom - (k == 0 ? 9 : 5) - 2, x = r.left + (r.Width() - 5) / 2;
                for (int i = 0; i < 3; ++i) {
                    c.FillRect(TRect(x + i, y + i, x + i + 1, y + i + 2), clBtnText);
                    c.FillRect(TRect(x + 4 - i, y + i, x + 5 - i, y + i + 2), clBtnText);
                }
            } else {
                const int x = r.left + (k == 0 ? 2 : 6), y = r.top + 3;
                for (int i = 0; i < 3; ++i) {
                    c.FillRect(TRect(x + i, y + i, x + i + 2, y + i + 1), clBtnText);
                    c.FillRect(TRect(x + i, y + 4 - i, x + i + 2, y + 5 - i), clBtnText);
                }
            }
        }
    }
}

TRect TuxBarControl::closeButtonRect() const
{
    const int fw = FrameWidth(), fh = FrameHeight(), ch = SmallCaptionHeight();
    return TRect(width() - fw - ch, fh + 1, width() - fw - 1, fh + ch - 1);
}

bool TuxBarControl::closeButtonAt(const TPoint &wp) const
{
    return m_dockingStyle == dsNone && m_bar && m_bar->AllowClose() && !m_bar->IsMainMenu() &&
           closeButtonRect().Contains(wp);
}

void TuxBarControl::NCPaint(TCanvas &c)
{
    const TRect all(0, 0, width(), height());
    const TRect in = NonClientInsets();
    if (m_dockingStyle != dsNone) {
        const bool vertical = IsVerticalStyle(m_dockingStyle);
        c.FillRect(TRect(0, 0, width(), in.top), clBtnFace);
        c.FillRect(TRect(0, height() - in.bottom, width(), height()), clBtnFace);
        c.FillRect(TRect(0, 0, in.left, height()), clBtnFace);
        c.FillRect(TRect(width() - in.right, 0, width(), height()), clBtnFace);
        TRect frame = all;
        c.DrawEdge(frame, BDR_RAISEDINNER, BF_RECT);
        const int off = m_manager->GripOffset();
        const bool enhanced = m_manager->Style() == bmsEnhanced;
        const int shorten = enhanced ? 1 : 0;
        for (int k = 0; k < (enhanced ? 1 : 2); ++k) {
            TRect grip = vertical ? TRect(2 + shorten, 2 + off + 3 * k, width() - 2 - shorten, 2 + off + 3 * k + 3)
                                  : TRect(2 + off + 3 * k, 2 + shorten, 2 + off + 3 * k + 3, height() - 2 - shorten);
            c.DrawEdge(grip, BDR_RAISEDINNER, BF_RECT);
        }
        return;
    }
    // Floating: the frame, the caption strip, the close button and the caption.
    c.FillRect(all, clBtnFace);
    TRect frame = all;
    c.DrawEdge(frame, EDGE_RAISED, BF_RECT);
    const int fw = FrameWidth(), fh = FrameHeight(), ch = SmallCaptionHeight();
    const TRect strip(fw, fh, width() - fw, fh + ch);
    c.FillRect(strip, clActiveCaption);
    if (closeButtonAt(closeButtonRect().TopLeft())) {
        TRect b = closeButtonRect();
        c.DrawFrameControl(b, DFC_CAPTION, DFCS_CAPTIONCLOSE | (m_closePressed ? unsigned(DFCS_PUSHED) : 0u));
    }
    TFont f = GetSmallCaptionFont();
    if (!m_manager->UseSystemFont() && m_bar)
        f.SetName(m_bar->Font().Name());
    c.Font.Assign(f);
    c.Font.SetColor(clCaptionText);
    c.SetBkMode(TRANSPARENT);
    const bool marker = HasMarker();
    TRect textRect(strip.left + (marker ? 16 : 2), strip.top, strip.right - ch - 2, strip.bottom);
    if (m_bar)
        c.DrawText(m_bar->Caption(), textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (marker) {
        const int x = strip.left + 3, y = strip.top + (ch - 4) / 2;
        for (int i = 0; i < 4; ++i)
            c.FillRect(TRect(x + i, y + i, x + 7 - i, y + i + 1), clCaptionText);
    }
}

// ---- input ------------------------------------------------------------------------

namespace {

bool isSizingEdge(int hit)
{
    return hit == HTLEFT || hit == HTRIGHT || hit == HTTOP || hit == HTBOTTOM;
}

TCursor sizingCursor(int hit)
{
    return hit == HTLEFT || hit == HTRIGHT ? crSizeWE : crSizeNS;
}

} // namespace

int TuxBarControl::NCHitTest(const TPoint &wp)
{
    m_hitTestCode = 0;
    const TPoint cp = WidgetToClient(wp);
    if (m_dockingStyle == dsNone) {
        // The frame sizes the window. Corners size in one direction only: the
        // top and bottom edges run the whole width, within the frame's height.
        const int fw = FrameWidth(), fh = FrameHeight();
        int edge = 0;
        if (TRect(0, 0, width(), height()).Contains(wp)) {
            if (wp.y < fh)
                edge = HTTOP;
            else if (wp.y >= height() - fh)
                edge = HTBOTTOM;
            else if (wp.x < fw)
                edge = HTLEFT;
            else if (wp.x >= width() - fw)
                edge = HTRIGHT;
        }
        if (edge) {
            m_hitTestCode = edge;
            return edge;
        }
        if (closeButtonAt(wp)) {
            m_hitTestCode = 1;
            return HTCLOSE;
        }
        if (HasMarker() && !IsCustomizing() && GetMarkerRect().Contains(cp)) {
            m_hitTestCode = 1;
            return HTCLIENT;
        }
    }
    if (ClientRect().Contains(cp)) {
        TuxBarItemControl *c = ItemControlAtPos(cp);
        if (usable(c)) {
            m_hitTestCode = 1;
            return HTCLIENT;
        }
        if (CaptionButtonAt(cp) >= 0)
            return HTCLIENT;
        if (HasMarker() && m_dockingStyle != dsNone && m_manager->Style() == bmsEnhanced &&
            GetMarkerRect().Contains(cp))
            return HTCLIENT;
    }
    m_hitTestCode = 2;   // the drag area: grip, caption strip, empty space
    return HTCLIENT;
}

void TuxBarControl::NCMouseDown(int hit, TMouseButton button, TShiftState, const TPoint &wp)
{
    if (button != mbLeft)
        return;
    if (hit == HTCLOSE) {
        DeactivateChain();
        if (!IsLive(this))
            return;
        m_closePressed = true;
        SetMouseCapture(true);
        InvalidateNC();
    } else if (isSizingEdge(hit) && m_dockingStyle == dsNone) {
        DeactivateChain();
        if (!IsLive(this))
            return;
        m_sizingHit = hit;
        m_sizingStart = TPoint::fromQPoint(mapToGlobal(wp.toQPoint()));
        m_sizingBounds = BoundsRect();
        SetMouseCapture(true);
    }
}

TRect TuxBarControl::SizingRect(int hit, TRect r)
{
    const int ncw = m_manager->NonClientWidth(dsNone), nch = m_manager->NonClientHeight(dsNone);
    if (hit == HTLEFT || hit == HTRIGHT) {
        const TSize s = CalcSizeForWidth(dsNone, r.Width() - ncw);
        if (hit == HTLEFT)
            r.left = r.right - (s.cx + ncw);
        else
            r.right = r.left + s.cx + ncw;
        r.bottom = r.top + s.cy + nch;
    } else if (hit == HTTOP || hit == HTBOTTOM) {
        const TSize s = CalcSizeForHeight(dsNone, r.Height() - nch);
        r.right = r.left + s.cx + ncw;
        if (hit == HTTOP)
            r.top = r.bottom - (s.cy + nch);
        else
            r.bottom = r.top + s.cy + nch;
    }
    if (r.top < -15)
        r.Offset(0, -15 - r.top);
    return r;
}

void TuxBarControl::mouseMoveEvent(QMouseEvent *e)
{
    TCustomuxBarControl::mouseMoveEvent(e);
    // Over the frame of a floating window the cursor shows the edge's direction.
    if (m_dockingStyle != dsNone || MouseCapture() || e->buttons() != Qt::NoButton || !IsLive(this))
        return;
    const TPoint wp = TPoint::fromQPoint(e->position().toPoint());
    if (ClientRect().Contains(WidgetToClient(wp)))
        return;
    const int hit = NCHitTest(wp);
    setCursor(isSizingEdge(hit) ? CursorOf(sizingCursor(hit)) : QCursor(Qt::ArrowCursor));
    trackMarker(HasMarker() && GetMarkerRect().Contains(WidgetToClient(wp)));
}

bool TuxBarControl::editSizingEdgeAt(const TPoint &p, bool &fromRight) const
{
    if (!IsCustomizing() || MouseCapture())
        return false;
    TuxBarItemControl *c = m_manager->SelectedItem();
    if (!c || c->Parent() != this || !c->Link() || !dynamic_cast<TuxBarEdit *>(c->Item()))
        return false;
    const TRect r = c->Link()->ItemRect;
    if (r.IsEmpty() || p.y < r.top || p.y >= r.bottom)
        return false;
    constexpr int kEdge = 7;
    if (p.x >= r.right - kEdge && p.x < r.right) {
        fromRight = true;
        return true;
    }
    if (p.x >= r.left && p.x < r.left + kEdge) {
        fromRight = false;
        return true;
    }
    return false;
}

void TuxBarControl::updateEditSizingCursor(const TPoint &p)
{
    const bool was = m_sizingEdit;
    m_sizingEdit = editSizingEdgeAt(p, m_sizingFromRight);
    if (m_sizingEdit)
        setCursor(EditSizingCursor());
    else if (was)
        unsetCursor();
}

void TuxBarControl::moveEditSizing(int x)
{
    if (!m_sizingLink || m_itemLinks->IndexOf(m_sizingLink) < 0)
        return;
    const TRect r = m_sizingLink->ItemRect;
    const int w = ClampUserWidth(m_sizingFromRight ? x - r.left : r.right - x);
    if (w == m_newEditWidth)
        return;
    if (m_newEditWidth == 0 && m_sizingLink->Control())
        m_sizingLink->Control()->Repaint();
    m_newEditWidth = w;
    if (!m_sizingFrame) {
        m_sizingFrame = new TOverlay(this);
        m_sizingFrame->OnPaint = [this](TCanvas &c) {
            if (!m_sizingLink || m_newEditWidth <= 0)
                return;
            const TRect r = m_sizingLink->ItemRect;
            TRect f = m_sizingFromRight ? TRect(r.left, r.top, r.left + m_newEditWidth, r.bottom)
                                        : TRect(r.right - m_newEditWidth, r.top, r.right, r.bottom);
            const TPoint o = ClientToWidget(TPoint(0, 0));
            f.Offset(o.x, o.y);
            c.FillRect(TRect(f.left, f.top, f.right, f.top + 2), clWindowText);
            c.FillRect(TRect(f.left, f.bottom - 2, f.right, f.bottom), clWindowText);
            c.FillRect(TRect(f.left, f.top, f.left + 2, f.bottom), clWindowText);
            c.FillRect(TRect(f.right - 2, f.top, f.right, f.bottom), clWindowText);
        };
    }
    m_sizingFrame->ShowOverlay();
    m_sizingFrame->Changed();
}

void TuxBarControl::endEditSizing()
{
    TuxBarItemLink *link = m_sizingLink;
    const int w = m_newEditWidth;
    m_editSizing = false;
    m_sizingEdit = false;
    m_sizingLink = nullptr;
    m_newEditWidth = 0;
    delete m_sizingFrame.data();
    releaseCapture();
    unsetCursor();
    if (!link || !m_itemLinks || m_itemLinks->IndexOf(link) < 0)
        return;
    if (w == 0 || w == link->Width()) {
        if (link->Control())
            link->Control()->Repaint();
    } else {
        link->SetUserWidth(w);
    }
}

void TuxBarControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbRight) {
        releaseCapture();
        if (IsCustomizing() && m_active)
            Deactivate();
        TCustomuxBarControl::MouseDown(button, shift, x, y);
        if (!IsLive(this))
            return;
        const TPoint screen = ClientToScreen(TPoint(x, y));
        if (IsCustomizing()) {
            // The link under the point gets the customizing pop-up.
            TuxBarItemControl *c = ClientRect().Contains(TPoint(x, y)) ? ItemControlAtPos(TPoint(x, y)) : nullptr;
            if (!c || !AllowsCustomizing())
                return;
            m_manager->SetSelectedItem(c);
            c->Repaint();
            auto *popup = new TuxBarCustomizingPopup(m_manager);
            popup->SetLink(c->Link());
            popup->SetRequestedPos(screen);
            popup->Show();
        } else {
            ShowToolbarsPopup(m_manager, screen);
        }
        return;
    }
    if (button != mbLeft || IgnoreMouseUp)
        return;
    const TPoint p(x, y);
    // On a sizing edge of the selected edit item the press only captures the mouse.
    updateEditSizingCursor(p);
    if (m_sizingEdit) {
        m_editSizing = true;
        m_sizingLink = m_manager->SelectedItem()->Link();
        m_newEditWidth = 0;
        SetMouseCapture(true);
        return;
    }
    TuxBarItemControl *c = ClientRect().Contains(p) ? ItemControlAtPos(p) : nullptr;
    if (usable(c)) {
        if (IsCustomizing()) {
            if (!m_active)
                Activate(c);
        } else if (m_active && (c != m_selectedItem || (c->HasWindow && !static_cast<TuxBarWinControl *>(c)->Editing()))) {
            m_dropDownMode = false;
            SelectItem(c);
        } else if (m_active && c->HasWindow && static_cast<TuxBarWinControl *>(c)->Editing()) {
            // The editor has the press; outside it (a combo's button) the control does.
            PressPoint = p;
            static_cast<TuxBarWinControl *>(c)->PressWhileEditing();
            return;
        } else if (!m_active) {
            Activate(c);
        } else if (m_dropDownMode && !dynamic_cast<TuxBarButtonControl *>(c)) {
            Deactivate();
            return;
        }
        if (!IsLive(this))
            return;
        if (m_active && !c->HasWindow)
            m_dropDownMode = true;
    } else if (m_active) {
        SetActive(false);
    }
    TCustomuxBarControl::MouseDown(button, shift, x, y);
    if (!IsLive(this))
        return;
    if (pressCaptionButton(p))
        return;
    if (m_hitTestCode == 2 && !IsCustomizing() && m_bar) {
        m_manager->Bars()->BeginDrag(this, ClientToScreen(p));
    } else if (m_manager->Style() == bmsEnhanced && HasMarker() && GetMarkerRect().Contains(p)) {
        SetMarkState(m_markState == 2 ? 1 : 2);
    }
}

void TuxBarControl::MouseMove(TShiftState shift, int x, int y)
{
    if (m_captionPressed >= 0) {
        // Only the pressed button follows the cursor, pushed while over it.
        const bool over = CaptionButtonAt(TPoint(x, y)) == m_captionPressed;
        if (over != m_captionOver) {
            m_captionOver = over;
            repaintCaptionButton(m_captionPressed);
        }
        return;
    }
    if (m_sizingHit) {
        const TPoint s = ClientToScreen(TPoint(x, y));
        const int dx = s.x - m_sizingStart.x, dy = s.y - m_sizingStart.y;
        TRect r = m_sizingBounds;
        switch (m_sizingHit) {
        case HTLEFT: r.left += dx; break;
        case HTRIGHT: r.right += dx; break;
        case HTTOP: r.top += dy; break;
        default: r.bottom += dy; break;
        }
        r = SizingRect(m_sizingHit, r);
        if (r != BoundsRect()) {
            SetWindowBounds(r);
            SavePosition();
            Invalidate();
            InvalidateNC();
        }
        return;
    }
    if (m_editSizing) {
        moveEditSizing(x);
        return;
    }
    TuxBars *bars = m_manager->Bars();
    if (bars->Dragging) {
        if (m_bar && bars->DraggedBar() == m_bar)
            bars->DragTo(ClientToScreen(TPoint(x, y)));
        return;
    }
    const TPoint p(x, y);
    const bool moved = ClientToScreen(p) != m_lastMovePos;
    m_lastMovePos = ClientToScreen(p);
    const bool onMarker = HasMarker() && GetMarkerRect().Contains(p);
    if (moved && onMarker)
        trackMarker(true);
    TCustomuxBarControl::MouseMove(shift, x, y);
    if (!IsLive(this))
        return;
    if (moved && !onMarker)
        trackMarker(false);
    if (IsLive(this) && IsCustomizing())
        updateEditSizingCursor(TPoint(x, y));
}

void TuxBarControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && m_sizingHit) {
        m_sizingHit = 0;
        releaseCapture();
        SavePosition();
        return;
    }
    if (button == mbLeft && m_editSizing) {
        endEditSizing();
        return;
    }
    if (button == mbLeft && m_manager->Bars()->Dragging) {
        m_manager->Bars()->EndDrag();
        return;
    }
    if (m_captionPressed >= 0 && button == mbLeft) {
        releaseCaptionButton(TPoint(x, y));
        return;
    }
    if (m_closePressed && button == mbLeft) {
        m_closePressed = false;
        releaseCapture();
        const TRect in = NonClientInsets();
        if (closeButtonAt(TPoint(x + in.left, y + in.top)) && m_bar) {
            TuxBar *bar = m_bar;
            TuxBarManager *m = m_manager;
            bar->SetVisible(false);   // destroys this window
            m->DoBarClose(bar);
            return;
        }
        InvalidateNC();
        return;
    }
    TCustomuxBarControl::MouseUp(button, shift, x, y);
}

void TuxBarControl::DblClick()
{
    if (m_hitTestCode != 2 || !m_bar)
        return;
    TuxBar *bar = m_bar;
    TuxBarManager *m = m_manager;
    TuxBarDockingStyle target;
    if (m_dockingStyle != dsNone)
        target = dsNone;
    else
        target = bar->DockedDockingStyle != dsNone ? bar->DockedDockingStyle : dsTop;
    if (!m->DoDocking(bar, target))
        return;
    IgnoreMouseUp = true;
    bar->SetDockingStyle(target);
}

void TuxBarControl::KeyDown(Word &key, TShiftState shift)
{
    TCustomuxBarControl::KeyDown(key, shift);
    if (!IsLive(this) || !ActiveBarControl() || key == 0)
        return;
    switch (key) {
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN: {
        TuxBarItemControl *c = m_selectedItem;
        if (!c)
            break;
        const bool sub = dynamic_cast<TuxBarSubItemControl *>(c) != nullptr;
        if (auto *b = dynamic_cast<TuxBarButtonControl *>(c); b && b->HasArrowPart() && key != VK_RETURN) {
            key = 0;
            b->ShowDropDownMenu(false);
            break;
        }
        if (!sub && key != VK_RETURN)
            break;
        key = 0;
        if (sub && c->GetEnabled())
            m_dropDownMode = true;
        c->Click(false);
        if (IsLive(this) && !sub && c->ClosesMenuOnClick())
            DeactivateChain();
        break;
    }
    case VK_ESCAPE:
        key = 0;
        DeactivateChain();
        break;
    default: break;
    }
}

// ---- menu mode --------------------------------------------------------------------

void TuxBarControl::Activate(TuxBarItemControl *control)
{
    TuxBarItemLink *first = m_itemLinks ? m_itemLinks->FirstSelectable() : nullptr;
    if (!first)
        return;
    if (!control && !first->Control())
        return;
    // The focus comes back here when menu mode ends; outside customizing the
    // form comes to the front.
    m_prevFocus = QApplication::focusWidget();
    if (!IsCustomizing() && m_manager->Owner() && !m_manager->Owner()->window()->isActiveWindow())
        m_manager->Owner()->window()->raise();
    SelectItem(control ? control : first->Control());
    SetActive(true);
    m_manager->ActiveToolbar = this;
}

void TuxBarControl::Deactivate()
{
    if (m_manager->ActiveToolbar != this)
        return;
    m_manager->ActiveToolbar = nullptr;
    const QPointer<QWidget> prev = m_prevFocus;
    m_prevFocus = nullptr;
    SelectItem(nullptr);
    if (!IsLive(this))
        return;
    TCustomuxBarControl::SetActive(false);
    LastCursorPos = TPoint(-1, -1);
    if (prev && prev->isVisible() && QGuiApplication::applicationState() == Qt::ApplicationActive)
        prev->setFocus(Qt::OtherFocusReason);
}

void TuxBarControl::SetMarkState(int state)
{
    if (IsCustomizing() || state == m_markState)
        return;
    KillTimer(kMarkTimer);
    m_markState = state;
    if (m_dockingStyle != dsNone) {
        const TRect r = GetMarkerRect();
        const TPoint w = ClientToWidget(r.TopLeft());
        update(w.x, w.y, r.Width(), r.Height());
    } else {
        InvalidateNC();
    }
    TuxBarQuickControl *open = TuxBarQuickControl::Current();
    if (state == 2) {
        auto *quick = new TuxBarQuickControl(m_manager, this);
        const TRect r = GetMarkerRect();
        const TPoint tl = ClientToScreen(r.TopLeft());
        quick->Place(Bounds(tl.x, tl.y, r.Width(), r.Height()));
        return;
    }
    if (open && open->OwnerToolbar() == this)
        open->CloseMenu();
    if (state == 1) {
        // A floating bar's marker lies in the caption, where no move tells
        // that the cursor left it: a timer watches.
        if (m_dockingStyle == dsNone)
            SetTimer(kMarkTimer, 50);
        m_manager->RequestHint(true, uxBarResString(39302));
    } else if (!m_selectedItem) {
        m_manager->RequestHint(false);
    }
}

bool TuxBarControl::cursorOnMarker() const
{
    if (!HasMarker())
        return false;
    const TPoint cp = ScreenToClient(TPoint::fromQPoint(QCursor::pos()));
    return GetMarkerRect().Contains(cp);
}

void TuxBarControl::trackMarker(bool onMarker)
{
    if (m_manager->Style() != bmsEnhanced || IsCustomizing() || ActiveBarControl() || m_markState == 2 ||
        !HasMarker())
        return;
    if (onMarker)
        SetMarkState(1);
    else if (m_markState == 1)
        SetMarkState(0);
}

void TuxBarControl::TimerEvent(int id)
{
    if (id != kMarkTimer)
        return;
    if (!isVisible() || !cursorOnMarker()) {
        KillTimer(kMarkTimer);
        if (m_markState == 1)
            SetMarkState(0);
    }
}

void TuxBarControl::SelectItem(TuxBarItemControl *control)
{
    TuxBarItemControl *old = m_selectedItem;
    TCustomuxBarControl::SelectItem(control);
    if (!IsLive(this) || m_selectedItem == old || !m_selectedItem || m_selectedItem->DroppedDown || IsCustomizing() ||
        !m_active || m_selectedItem->HasWindow)
        return;
    // A sub-menu entry opens its menu only in drop-down mode.
    if (dynamic_cast<TuxBarSubItemControl *>(m_selectedItem))
        m_selectedItem->ControlActivate(false);
    else
        m_selectedItem->DropDown(true);
}

void TuxBarControl::SetActive(bool value)
{
    if (!value) {
        if (auto *b = dynamic_cast<TuxBarButtonControl *>(m_selectedItem); b && b->DropDownMenuOpen)
            b->DropDownMenuOpen = false;
        if (m_dropDownMode) {
            m_dropDownMode = false;
            if (!IsCustomizing()) {
                Deactivate();
                return;
            }
        }
    }
    TCustomuxBarControl::SetActive(value);
}

void TuxBarControl::DeactivateChain()
{
    Deactivate();
    if (IsLive(this))
        TCustomuxBarControl::DeactivateChain();
}
