#include "bars/subitemcontrols.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/submenu.h"
#include "bars/subitems.h"
#include "bars/toolbar.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/uierror.h"
#include <QFontMetrics>

namespace {

// The hover delay of sub-items inside menus: one timer for the whole program.
TuxBarSubItemControl *g_hover = nullptr;
bool g_hoverOpens = false;
int g_hoverTimer = 0;
TClock *g_hoverClock = nullptr;

void stopHover()
{
    if (g_hoverTimer && g_hoverClock)
        g_hoverClock->StopTimer(g_hoverTimer);
    g_hoverTimer = 0;
    g_hoverClock = nullptr;
    g_hover = nullptr;
}

void startHover(TuxBarSubItemControl *control, bool opens)
{
    stopHover();
    g_hover = control;
    g_hoverOpens = opens;
    g_hoverClock = &TClock::Default();
    g_hoverTimer = g_hoverClock->StartTimer(400, [] {
        TuxBarSubItemControl *c = g_hover;
        const bool opens = g_hoverOpens;
        stopHover();
        if (!c)
            return;
        GuardedCall([&] {
            if (opens)
                c->DropDown(true);
            else
                c->CloseUp(true);
        });
    });
}

TCustomuxBarSubItem *subItemOf(const TuxBarItemControl *c)
{
    return dynamic_cast<TCustomuxBarSubItem *>(c->Item());
}

} // namespace

TuxBarSubItemControl *TuxBarSubItemControl::HoverSubItem()
{
    return g_hover;
}

TuxBarSubItemControl::~TuxBarSubItemControl()
{
    if (g_hover == this)
        stopHover();
    if (TuxBarSubMenuControl *menu = GetSubMenuControl(); menu && menu->OwnerItemControl == this) {
        menu->OwnerItemControl = nullptr;
        menu->CloseMenu();
    }
}

TuxBarSubMenuControl *TuxBarSubItemControl::GetSubMenuControl() const
{
    TCustomuxBarSubItem *item = subItemOf(this);
    return item ? dynamic_cast<TuxBarSubMenuControl *>(item->ItemLinks()->BarControl()) : nullptr;
}

bool TuxBarSubItemControl::ownsOpenMenu() const
{
    TuxBarSubMenuControl *menu = GetSubMenuControl();
    return menu && menu->OwnerItemControl == this;
}

TuxBarSubMenuControl *TuxBarSubItemControl::CreateSubMenuControl()
{
    TCustomuxBarSubItem *item = subItemOf(this);
    return new TuxBarSubMenuControl(Manager(), item->ItemLinks());
}

void TuxBarSubItemControl::DropDown(bool byMouse)
{
    TCustomuxBarSubItem *item = subItemOf(this);
    if (!item || !m_parent)
        return;
    if (TuxBarSubMenuControl *menu = GetSubMenuControl()) {
        if (menu->OwnerItemControl == this) {
            if (g_hover == this)
                stopHover();
            return;
        }
        if (auto *other = dynamic_cast<TuxBarSubItemControl *>(menu->OwnerItemControl))
            other->CloseUp(true);
        else
            menu->CloseMenu();
    }
    DroppedDown = true;
    if (!GetEnabled())
        return;
    const bool customizing = m_parent->IsCustomizing();
    if (InToolbar()) {
        auto *tb = dynamic_cast<TuxBarControl *>(m_parent);
        if (!customizing && !(tb && tb->DropDownMode()))
            return;
    } else if (!byMouse && !customizing) {
        if (g_hover && g_hover != this)
            g_hover->CloseUp(true);
        startHover(this, true);
        return;
    }
    if (g_hover == this)
        stopHover();
    TCustomuxBarControl *parent = m_parent;
    TuxBarItemLink *link = m_link;
    item->Popup();
    item->Click();
    if (!TCustomuxBarControl::IsLive(parent) || link->Control() != this || !DroppedDown)
        return;
    TRect r;
    parent->GetItemRect(this, r);
    TuxBarSubMenuControl *menu = CreateSubMenuControl();
    if (InMenu()) {
        menu->SetRequestedPos(parent->ClientToScreen(TPoint(r.right, r.top - 3)));
        menu->OwnerWidth = r.Width();
    } else if (IsVerticalBar(parent)) {
        menu->SetRequestedPos(parent->ClientToScreen(TPoint(r.right, r.top)));
        menu->OwnerWidth = r.Width();
    } else {
        menu->SetRequestedPos(parent->ClientToScreen(TPoint(r.left, r.bottom)));
        menu->OwnerHeight = r.Height();
    }
    menu->OwnerItemControl = this;
    menu->SetParentBar(parent);
    menu->Animate = AnimateSubMenu;
    AnimateSubMenu = false;
    if (!InMenu())
        Repaint();
    menu->Show();
}

void TuxBarSubItemControl::CloseUp(bool byMouse)
{
    if (InMenu() && !byMouse && !g_hover && m_parent && !m_parent->Destroying() && !m_parent->IsCustomizing() &&
        ownsOpenMenu()) {
        startHover(this, false);
        return;
    }
    if (g_hover == this)
        stopHover();
    const bool was = DroppedDown;
    DroppedDown = false;
    TuxBarSubMenuControl *menu = GetSubMenuControl();
    const bool closing = menu && menu->OwnerItemControl == this;
    if (closing) {
        menu->OwnerItemControl = nullptr;
        menu->CloseMenu();
    }
    if (!InMenu())
        Repaint();
    if (closing || was)
        if (TCustomuxBarSubItem *item = subItemOf(this); item && closing)
            GuardedCall([&] { item->CloseUp(); });
}

void TuxBarSubItemControl::MenuClosed(TuxBarSubMenuControl *)
{
    if (g_hover == this)
        stopHover();
    DroppedDown = false;
    if (!InMenu())
        Repaint();
    if (TCustomuxBarSubItem *item = subItemOf(this))
        GuardedCall([&] { item->CloseUp(); });
}

void TuxBarSubItemControl::ControlActivate(bool byMouse)
{
    if (ownsOpenMenu()) {
        CloseUp(true);
        return;
    }
    DropDown(true);
    if (byMouse)
        return;
    if (TuxBarSubMenuControl *menu = GetSubMenuControl(); menu && menu->OwnerItemControl == this)
        if (TuxBarItemLink *first = menu->ItemLinks() ? menu->ItemLinks()->FirstSelectable() : nullptr)
            if (first->Control())
                menu->SelectItem(first->Control());
}

QString TuxBarSubItemControl::captionText() const
{
    return GetCaption();
}

int TuxBarSubItemControl::CalcHeight()
{
    TuxBarManager *m = Manager();
    if (InMenu())
        return m_parent->TextItemHeight();
    TCustomuxBarSubItem *item = subItemOf(this);
    const bool caption = item && item->ShowCaption();
    int h = 0;
    if (HasGlyph() || !caption)
        h = Rotated() ? m->GlyphButtonWidth() : m->GlyphButtonHeight();
    if (caption)
        h = std::max(h, m_parent->TextItemHeight());
    return h;
}

int TuxBarSubItemControl::CalcWidth()
{
    TuxBarManager *m = Manager();
    const int text = CachedTextWidth(m_parent->Font(), StripAccelerators(captionText()));
    const int tih = m_parent->TextItemHeight();
    if (InMenu())
        return text + 2 * tih + 3;
    TCustomuxBarSubItem *item = subItemOf(this);
    const bool caption = item && item->ShowCaption();
    int w = caption ? text : 0;
    if (HasGlyph() || !caption)
        w += (Rotated() ? m->GlyphButtonHeight() : m->GlyphButtonWidth()) + (caption ? 4 : 0);
    else
        w += (m_parent->Font().Size() + 1) & ~1;
    auto *tb = dynamic_cast<TuxBarControl *>(m_parent);
    if (!(tb && tb->Bar() && tb->Bar()->IsMainMenu()))
        w += tih / 2;
    return w;
}

int TuxBarSubItemControl::GetHeight()
{
    return cachedSize([this] {
        const int w = CalcWidth(), h = CalcHeight();
        return Rotated() ? TSize(h, w) : TSize(w, h);
    }).cy;
}

int TuxBarSubItemControl::GetWidth()
{
    GetHeight();
    return cachedSize([] { return TSize(); }).cx;
}

void TuxBarSubItemControl::Draw(TCanvas &c, const TRect &rect, int kind)
{
    const bool selected = IsSelected();
    const bool open = ownsOpenMenu();
    if (kind == 1) {
        DrawMenuRow(c, rect, true, false, QString());
        const int tih = m_parent->TextItemHeight();
        DrawSubMenuArrow(c, TRect(rect.right - tih, rect.top, rect.right, rect.bottom), std::max(2, tih / 4),
                         GetEnabled(), selected);
        return;
    }
    TuxBarManager *m = Manager();
    auto *tb = dynamic_cast<TuxBarControl *>(m_parent);
    const bool mainMenu = tb && tb->Bar() && tb->Bar()->IsMainMenu();
    c.FillRect(rect, m_parent->BackgroundColor());
    TCustomuxBarSubItem *item = subItemOf(this);
    const bool caption = item && item->ShowCaption();
    const bool glyph = HasGlyph() || !caption;
    if (glyph)
        DrawGlyphArea(c, rect, kind, open, false, selected && !open, !HasGlyph());
    TRect face = rect;
    if (!mainMenu) {
        const int a = m_parent->TextItemHeight() / 2;
        TRect arrow = kind == 2 ? TRect(rect.left, rect.bottom - a, rect.right, rect.bottom)
                                : TRect(rect.right - a, rect.top, rect.right, rect.bottom);
        const int cx = (arrow.left + arrow.right) / 2 + (open ? 1 : 0), cy = (arrow.top + arrow.bottom) / 2 + (open ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            c.FillRect(TRect(cx - 2 + i, cy - 1 + i, cx + 3 - i, cy + i), GetEnabled() ? clBtnText : clBtnShadow);
    }
    if (caption) {
        TRect tr = face;
        if (kind == 2)
            tr.top += glyph ? m->GlyphButtonHeight() : m_parent->Font().Size() / 2;
        else
            tr.left += glyph ? m->GlyphButtonWidth() : m_parent->Font().Size() / 2;
        if (open)
            tr.Offset(1, 1);
        if (!glyph && (selected || open)) {
            TRect e = face;
            c.DrawEdge(e, open ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        c.Font.Assign(m_parent->Font());
        DrawCaptionText(c, GetCaption(), tr, kind == 2, false, GetEnabled(), kind == 2 ? 0u : unsigned(DT_LEFT));
    }
}

// ---- container items --------------------------------------------------------------

TuxBarSubMenuControl *TuxBarContainerItemControl::CreateSubMenuControl()
{
    TuxBarSubMenuControl *menu = TuxBarSubItemControl::CreateSubMenuControl();
    menu->OwnContainer = dynamic_cast<TCustomuxBarContainerItem *>(Item());
    menu->OwnContainerLink = m_link;
    return menu;
}

int TuxBarContainerItemControl::CalcWidth()
{
    if (!InMenu())
        return TuxBarSubItemControl::CalcWidth();
    const QFontMetrics fm(m_parent->Font().toQFont());
    return fm.horizontalAdvance(QLatin1Char('(') + StripAccelerators(GetCaption()) + QLatin1Char(')')) +
           2 * m_parent->TextItemHeight() + 3;
}

void TuxBarContainerItemControl::Draw(TCanvas &c, const TRect &rect, int kind)
{
    if (kind != 1) {
        TuxBarSubItemControl::Draw(c, rect, kind);
        return;
    }
    // Only seen while customizing: the caption in parentheses.
    c.FillRect(rect, m_parent->BackgroundColor());
    TRect tr = rect;
    tr.left += m_parent->TextItemHeight() + 3;
    c.Font.Assign(m_parent->Font());
    c.SetBkMode(TRANSPARENT);
    c.SetTextColor(clBtnText);
    c.DrawText(QLatin1Char('(') + StripAccelerators(GetCaption()) + QLatin1Char(')'), tr,
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
