#include "bars/submenu.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/itemcontrols.h"
#include "bars/subitemcontrols.h"
#include "bars/subitems.h"
#include "bars/toolbar.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/uierror.h"
#include <QPainter>
#include <QScopedValueRollback>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <algorithm>
#include <climits>
#include <set>

namespace {

constexpr int kScrollTimer = 1;
constexpr int kHotTimer = 2;
constexpr int kExpandTimer = 3;
constexpr int kAnimationTimer = 4;
constexpr int kMenuGroupGap = 10;

std::set<TuxBarSubMenuControl *> &openMenus()
{
    static std::set<TuxBarSubMenuControl *> set;
    return set;
}

// The button face lightened by 20 per channel: the background of rarely used links.
TColor lightColor()
{
    const TColor face = ColorToRGB(clBtnFace);
    auto up = [](int v) { return std::min(255, v + 20); };
    return RGB(up(face & 0xFF), up((face >> 8) & 0xFF), up((face >> 16) & 0xFF));
}

} // namespace

TuxBarSubMenuControl::TuxBarSubMenuControl(TuxBarManager *manager, TuxBarItemLinks *links, QWidget *parentWindow)
    : TCustomuxBarControl(manager, parentWindow ? parentWindow : manager->Owner())
{
    // A window of its own that never takes the focus: the form keeps its
    // activation and the keys reach the menu through the bar hooks.
    MakeNoFocusPopup(this);
    SetTabStop(false);
    SetNonClientInsets(TRect(1, 1, 1, 1));
    openMenus().insert(this);
    SetItemLinks(links);
    Font().Assign(MenuFont());
}

TuxBarSubMenuControl::~TuxBarSubMenuControl()
{
    if (!m_closed)
        closeSteps();
    openMenus().erase(this);
}

std::vector<TuxBarSubMenuControl *> TuxBarSubMenuControl::OpenMenus()
{
    return std::vector<TuxBarSubMenuControl *>(openMenus().begin(), openMenus().end());
}

void TuxBarSubMenuControl::CloseMenusOf(TuxBarManager *manager)
{
    for (TuxBarSubMenuControl *m : OpenMenus())
        if (openMenus().count(m) && m->Manager() == manager && !m->m_closed)
            m->CloseMenu();
}

void TuxBarSubMenuControl::SetParentBar(TCustomuxBarControl *parent)
{
    m_parentBar = parent;
    if (parent)
        parent->ChildBar = this;
}

void TuxBarSubMenuControl::SetRequestedPos(const TPoint &p)
{
    m_requestedLeft = p.x;
    m_requestedTop = p.y;
    move(p.x, p.y);
}

bool TuxBarSubMenuControl::isDroppedDownChild() const
{
    return ChildBar && TCustomuxBarControl::IsLive(ChildBar);
}

// ---- the protocol -----------------------------------------------------------------

TFont TuxBarSubMenuControl::MenuFont() const
{
    if (m_parentBar && IsLive(m_parentBar))
        return m_parentBar->MenuFont();
    if (HasOwnFont)
        return OwnFont;
    return m_manager->Font();
}

bool TuxBarSubMenuControl::AllowsCustomizing() const
{
    if (TCustomuxBarControl::AllowsCustomizing())
        return true;
    auto *sub = m_itemLinks ? dynamic_cast<TuxBarSubItem *>(m_itemLinks->OwnerItem()) : nullptr;
    return sub && sub->AllowCustomizing;
}

void TuxBarSubMenuControl::CalcMetrics()
{
    TCustomuxBarControl::CalcMetrics();
    const QFontMetrics fm(Font().toQFont());
    m_expandRowHeight = fm.height() + 1;
    const int k = (m_expandRowHeight - 6) / 2;
    if (k % 2 != 0)
        m_expandRowHeight = 2 * k + 4;
}

void TuxBarSubMenuControl::CreateItemControls()
{
    if (!m_itemLinks)
        return;
    if (OwnContainer && !m_ownContainerPrepared && !IsCustomizing()) {
        QScopedValueRollback<bool> guard(m_expandingContainers, true);
        m_ownContainerPrepared = true;
        GuardedCall([&] { OwnContainer->PrepareLinks(m_itemLinks, 0, OwnContainerLink, true); });
    }
    if (!IsCustomizing() && !m_expandingContainers) {
        QScopedValueRollback<bool> guard(m_expandingContainers, true);
        std::vector<std::pair<int, TuxBarItemLink *>> found;
        for (int i = m_itemLinks->Count() - 1; i >= 0; --i) {
            TuxBarItemLink *l = m_itemLinks->GetItem(i);
            if (dynamic_cast<TCustomuxBarContainerItem *>(l->Item()))
                found.emplace_back(i, l);
        }
        // The first expansion of each item (the walk runs from the last link)
        // fires its data event; the later ones reuse what it built.
        std::set<TuxBarItem *> met;
        for (const auto &[index, link] : found) {
            auto *item = static_cast<TCustomuxBarContainerItem *>(link->Item());
            const bool fire = met.insert(item).second;
            GuardedCall([&] { item->PrepareLinks(m_itemLinks, index + 1, link, fire); });
            m_containerLinks.push_back(ContainerLink{index, m_itemLinks->Extract(index)});
        }
    }
    TCustomuxBarControl::CreateItemControls();
}

void TuxBarSubMenuControl::DestroyItemControls()
{
    TCustomuxBarControl::DestroyItemControls();
    if (m_itemLinks && OwnContainer && m_ownContainerPrepared && !m_recreatingForExpand) {
        QScopedValueRollback<bool> guard(m_expandingContainers, true);
        m_ownContainerPrepared = false;
        OwnContainer->UnprepareLinks(m_itemLinks, 0);
        OwnContainer->MarkChanged();
    }
    if (!m_itemLinks || m_containerLinks.empty())
        return;
    QScopedValueRollback<bool> guard(m_expandingContainers, true);
    // Put back in the reverse order of taking out (first link first).
    std::vector<ContainerLink> links = std::move(m_containerLinks);
    m_containerLinks.clear();
    std::vector<TCustomuxBarContainerItem *> items;
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        auto *item = dynamic_cast<TCustomuxBarContainerItem *>(it->link->Item());
        if (item)
            item->UnprepareLinks(m_itemLinks, it->index);
        m_itemLinks->Reinsert(it->index, std::move(it->link));
        if (item)
            items.push_back(item);
    }
    for (TCustomuxBarContainerItem *item : items)
        item->MarkChanged();
}

void TuxBarSubMenuControl::GetItemRect(TuxBarItemControl *control, TRect &rect) const
{
    TCustomuxBarControl::GetItemRect(control, rect);
}

TuxBarItemControl *TuxBarSubMenuControl::ItemControlAtPos(const TPoint &p) const
{
    if (HasExpandRow() && ExpandRowRect().Contains(p))
        return nullptr;
    TuxBarItemControl *c = TCustomuxBarControl::ItemControlAtPos(p);
    if (!c)
        return nullptr;
    // The slots of the scroll arrows are not links.
    const auto &offered = m_itemLinks->OfferedList();
    const int i = c->Link()->GetOfferedIndex();
    if (CanScrollUp() && i == m_topIndex)
        return nullptr;
    if (CanScrollDown()) {
        int last = -1;
        for (int k = std::max(0, m_topIndex); k < int(offered.size()); ++k)
            if (!offered[k]->ItemRect.IsEmpty())
                last = k;
        if (i == last)
            return nullptr;
    }
    return c;
}

void TuxBarSubMenuControl::RepaintItem(TuxBarItemControl *control)
{
    if (m_locked || !control || !control->Link())
        return;
    TRect r = control->Link()->ItemRect;
    if (r.IsEmpty())
        return;
    r.top -= kMenuGroupGap + 1;
    update(ClientToWidget(r.TopLeft()).x, ClientToWidget(r.TopLeft()).y, r.Width(), r.Height());
}

bool TuxBarSubMenuControl::ShowsAllLinks() const
{
    return !m_manager->UsesRecentItems() || FullMenus() || !m_itemLinks || !m_itemLinks->UseRecentItems();
}

bool TuxBarSubMenuControl::HasExpandRow() const
{
    return m_itemLinks && m_manager->UsesRecentItems() && m_itemLinks->UseRecentItems() && !FullMenus() &&
           m_itemLinks->OfferedCountNow() < m_itemLinks->VisibleCount();
}

TRect TuxBarSubMenuControl::ExpandRowRect() const
{
    const TRect c = ClientRect();
    return TRect(c.left + 2, c.bottom - 2 - m_expandRowHeight, c.right - 2, c.bottom - 2);
}

bool TuxBarSubMenuControl::CanScrollDown() const
{
    if (!m_itemLinks || m_topIndex < 0)
        return false;
    int inView = 0;
    const auto &offered = m_itemLinks->OfferedList();
    for (int k = m_topIndex; k < int(offered.size()); ++k)
        if (!offered[k]->ItemRect.IsEmpty())
            ++inView;
    return inView < int(offered.size()) - m_topIndex;
}

TSize TuxBarSubMenuControl::CalcLayout(bool measure)
{
    if (!m_itemLinks)
        return TSize(100, 4);
    m_itemLinks->ClearItemRects();
    const auto &offered = m_itemLinks->OfferedList();
    const bool personalized = m_manager->UsesRecentItems() && m_itemLinks->UseRecentItems();
    const bool showAll = personalized && FullMenus();
    // The rank of each visible link in the recent order decides "rarely used".
    int recentCount = -1;
    std::vector<TuxBarItemLink *> order;
    if (showAll) {
        recentCount = m_itemLinks->CalcOfferedCount();
        if (recentCount < 0)
            recentCount = m_itemLinks->VisibleCount();
        for (TuxBarItemLink *l : m_itemLinks->RecentOrder())
            if (l->GetVisibleIndex() >= 0)
                order.push_back(l);
    }
    auto rank = [&](TuxBarItemLink *l) {
        const auto it = std::find(order.begin(), order.end(), l);
        return it == order.end() ? INT_MAX : int(it - order.begin());
    };
    const int width = ClientWidth();
    const int tih = TextItemHeight();
    const bool expandRow = HasExpandRow();
    const int bottom = measure ? INT_MAX : ClientHeight() - 2 - (expandRow ? tih : 0);
    int top = 2, widest = 0;
    bool prevRarely = false;
    const int first = std::max(0, m_topIndex);
    const bool scrolled = first > 0;
    for (int i = first; i < int(offered.size()); ++i) {
        TuxBarItemLink *l = offered[i];
        TuxBarItemControl *c = l->Control();
        if (!c)
            continue;
        c->RarelyUsed = showAll && rank(l) >= recentCount;
        c->RarelyUsedRunStart = showAll && i != first && c->RarelyUsed != prevRarely;
        if (c->RarelyUsedRunStart)
            top += 1;
        if (l->BeginGroup() && i != first && !(scrolled && i == first + 1))
            top += kMenuGroupGap;
        const int h = c->GetHeight();
        if (top + h > bottom)
            break;
        l->ItemRect = TRect(2, top, measure ? 2 : width - 2, top + h);
        top += h;
        if (measure)
            widest = std::max(widest, c->GetWidth());
        prevRarely = c->RarelyUsed;
    }
    if (!measure)
        return TSize(width, ClientHeight());
    const int w = widest > 0 ? widest + 6 : 100;
    const int h = top + (offered.empty() || expandRow ? tih : 0) + 4;
    return TSize(w, h);
}

// ---- building, placing, showing ---------------------------------------------------

void TuxBarSubMenuControl::build()
{
    CreateItemControls();
    Font().Assign(MenuFont());
    CalcMetrics();
    // Joining the chain first: a new chain decides whether menus show all links.
    SetActive(true);
    const bool personalized = m_manager->UsesRecentItems() && m_itemLinks && m_itemLinks->UseRecentItems();
    if (m_itemLinks)
        m_itemLinks->SetOfferedCount(personalized && !FullMenus() ? m_itemLinks->CalcOfferedCount() : -1);
    if (HasExpandRow() && m_manager->ShowFullMenusAfterDelay())
        startExpandTimer(kExpandTimer, 4000);
    m_topIndex = 0;
    const TSize size = CalcLayout(true);
    bool flippedH = false, flippedV = false;
    placeMenu(size, flippedH, flippedV);
    CalcLayout(false);
    m_built = true;
    if (Animate)
        startAnimation(flippedH, flippedV);
}

void TuxBarSubMenuControl::placeMenu(const TSize &size, bool &flippedH, bool &flippedV)
{
    int left = m_requestedLeft, top = m_requestedTop;
    const int W = size.cx;
    int H = size.cy;
    const TRect wa = GetWorkArea(TPoint(left, top));
    flippedH = flippedV = false;
    if (left + W > wa.right) {
        if (OwnerWidth == 0) {
            left = wa.right - W;
        } else if (left - OwnerWidth - wa.left > wa.right - left) {
            left = left - OwnerWidth - W;
            flippedH = true;
        }
    }
    if (left < wa.left && OwnerWidth == 0)
        left = wa.left;
    if (top + H > wa.bottom) {
        if (OwnerHeight != 0) {
            if (top - OwnerHeight - wa.top > wa.bottom - top) {
                top = top - OwnerHeight - H;
                flippedV = true;
            } else {
                H = wa.bottom - top;
            }
        } else if (OwnerWidth != 0) {
            top = wa.bottom - H;
        } else if (top - H >= wa.top) {
            top = top - H;
            flippedV = true;
        } else {
            top = wa.bottom - H;
        }
    }
    if (top < wa.top) {
        if (OwnerHeight != 0)
            H -= wa.top - top;
        top = wa.top;
    }
    // Never past the work area: a menu taller than it scrolls.
    H = std::min(H, wa.Height());
    setGeometry(left, top, W, H);
}

void TuxBarSubMenuControl::Show()
{
    if (m_closed)
        return;
    if (OnPopup)
        GuardedCall([&] { OnPopup(this); });
    if (m_closed)
        return;
    m_animationKind = m_manager->MenuAnimations();
    if (TCustomuxBarControl *root = RootBarWindow(this); root && root != this)
        m_animationKind = root->Manager()->MenuAnimations();
    Animate = Animate && m_animationKind != maNone && m_itemLinks && m_itemLinks->VisibleCount() > 0 &&
              !IsCustomizing();
    build();
    if (m_closed)
        return;
    PlayMenuSound(msMenuPopup);
    show();
    raise();
}

void TuxBarSubMenuControl::Expand()
{
    if (!HasExpandRow() || m_closed)
        return;
    stopExpandTimer();
    if (ChildBar)
        ChildBar->CloseMenu();
    SetFullMenus(true);
    Animate = m_manager->MenuAnimations() != maNone;
    {
        QScopedValueRollback<bool> guard(m_recreatingForExpand, true);
        StopAnimation();
        hide();
        DestroyItemControls();
        m_markState = 0;
        m_topIndex = -1;
        build();
    }
    show();
    raise();
}

void TuxBarSubMenuControl::RebuildBar()
{
    if (m_locked || m_expandingContainers || m_closed || !m_built)
        return;
    StopAnimation();
    TuxBarItemLink *selected = IsCustomizing() && m_selectedItem ? m_selectedItem->Link() : nullptr;
    DestroyItemControls();
    CreateItemControls();
    CalcMetrics();
    const int keepTop = m_topIndex;
    m_topIndex = 0;
    bool fh = false, fv = false;
    placeMenu(CalcLayout(true), fh, fv);
    m_topIndex = std::max(0, std::min(keepTop, m_itemLinks->OfferedCountNow() - 1));
    CalcLayout(false);
    // Scroll back up while the last link still fits.
    while (m_topIndex > 0 && !CanScrollDown()) {
        --m_topIndex;
        CalcLayout(false);
        if (CanScrollDown()) {
            ++m_topIndex;
            CalcLayout(false);
            break;
        }
    }
    update();
    if (selected && selected->Control())
        SelectItem(selected->Control());
}

// ---- closing ----------------------------------------------------------------------

void TuxBarSubMenuControl::closeSteps()
{
    if (m_closed)
        return;
    m_closed = true;
    m_locked = true;
    StopAnimation();
    KillTimer(kScrollTimer);
    stopExpandTimer();
    if (ChildBar && IsLive(ChildBar))
        ChildBar->CloseMenu();
    ChildBar = nullptr;
    TCustomuxBarControl *parent = m_parentBar;
    {
        QScopedValueRollback<bool> unlock(m_locked, false);
        SetActive(false);
    }
    if (parent && IsLive(parent) && parent->ChildBar == this)
        parent->ChildBar = nullptr;
    // The split button whose drop-down menu this was learns that it closed.
    if (OwnerButton && IsLive(OwnerButton->Parent())) {
        OwnerButton->DropDownMenuOpen = false;
        OwnerButton->DroppedDown = false;
        if (auto *tb = dynamic_cast<TuxBarControl *>(OwnerButton->Parent()))
            tb->SetDropDownMode(false);
        OwnerButton->Repaint();
    }
    OwnerButton = nullptr;
    if (OwnerItemControl && OwnerItemControl->DroppedDown)
        if (auto *sc = dynamic_cast<TuxBarSubItemControl *>(OwnerItemControl))
            sc->MenuClosed(this);
    DestroyItemControls();
    if (m_itemLinks) {
        m_itemLinks->SetOfferedCount(-1);
        if (m_itemLinks->BarControl() == this)
            m_itemLinks->SetBarControl(nullptr);
    }
    m_itemLinks = nullptr;
    if (m_manager->SelectedItem() && m_manager->SelectedItem()->Parent() == this)
        m_manager->ClearSelectedItemDirect();
    leaveBarControlList();
    if (OnCloseUp)
        GuardedCall([&] { OnCloseUp(this); });
}

void TuxBarSubMenuControl::CloseMenu()
{
    if (m_closed)
        return;
    closeSteps();
    hide();
    deleteLater();
}

void TuxBarSubMenuControl::DeactivateChain()
{
    // Leaving the chain closes this menu, which then is no longer live: the
    // parent is taken first.
    TCustomuxBarControl *parent = m_parentBar;
    CloseMenu();
    if (parent && IsLive(parent))
        parent->DeactivateChain();
}

// ---- activity, selection, the expand row ------------------------------------------

void TuxBarSubMenuControl::SetActive(bool value)
{
    TCustomuxBarControl::SetActive(value);
    if (!value && !m_recreatingForExpand && !m_closed) {
        // Leaving the chain closes a menu that belongs to it.
        CloseMenu();
    }
}

void TuxBarSubMenuControl::SetSelectedItem(TuxBarItemControl *control)
{
    TCustomuxBarControl::SetSelectedItem(control);
    if (m_closed || !HasExpandRow() || m_markState != 0)
        return;
    stopExpandTimer();
    if (m_active && m_manager->ShowFullMenusAfterDelay())
        startExpandTimer(kHotTimer, 4000);
}

void TuxBarSubMenuControl::SetMarkState(int state)
{
    if (IsCustomizing() || m_closed)
        return;
    if (state == 1)
        if (auto *w = dynamic_cast<TuxBarWinControl *>(m_selectedItem); w && w->Editing())
            state = 0;
    if (state == m_markState || (state == 2 && !HasExpandRow()))
        return;
    m_markState = state;
    if (state == 2) {
        Expand();
        return;
    }
    const TRect r = ExpandRowRect();
    update(ClientToWidget(r.TopLeft()).x, ClientToWidget(r.TopLeft()).y, r.Width(), r.Height());
    if (m_manager->ShowFullMenusAfterDelay()) {
        stopExpandTimer();
        if (state == 1 && m_cursorInExpandRow)
            startExpandTimer(kExpandTimer, 1000);
    } else {
        m_expandHint = state == 1 ? uxBarResString(39304) : QString();
        m_manager->RequestHint(state == 1, m_expandHint);
    }
}

void TuxBarSubMenuControl::startExpandTimer(int id, int ms)
{
    stopExpandTimer();
    m_expandTimer = id;
    SetTimer(id, ms);
}

void TuxBarSubMenuControl::stopExpandTimer()
{
    if (m_expandTimer)
        KillTimer(m_expandTimer);
    m_expandTimer = 0;
}

void TuxBarSubMenuControl::TimerEvent(int id)
{
    switch (id) {
    case kScrollTimer: {
        const TPoint p = ScreenToClient(LastCursorPos);
        const auto &offered = m_itemLinks ? m_itemLinks->OfferedList() : std::vector<TuxBarItemLink *>();
        TRect up, down;
        for (int k = std::max(0, m_topIndex); k < int(offered.size()); ++k)
            if (!offered[k]->ItemRect.IsEmpty()) {
                if (up.IsEmpty())
                    up = offered[k]->ItemRect;
                down = offered[k]->ItemRect;
            }
        if (CanScrollUp() && up.Contains(p))
            scrollTo(m_topIndex - 1);
        else if (CanScrollDown() && down.Contains(p))
            scrollTo(m_topIndex + 1);
        else {
            KillTimer(kScrollTimer);
            m_scrollTimer = false;
            LastCursorPos = TPoint(-1, -1);
        }
        break;
    }
    case kHotTimer:
        stopExpandTimer();
        if (!ChildBar)
            SetMarkState(1);
        break;
    case kExpandTimer:
        stopExpandTimer();
        SetMarkState(2);
        break;
    case kAnimationTimer:
        animationStep();
        break;
    default:
        break;
    }
}

// ---- scrolling --------------------------------------------------------------------

void TuxBarSubMenuControl::scrollTo(int topIndex)
{
    if (!m_itemLinks)
        return;
    topIndex = std::clamp(topIndex, 0, std::max(0, m_itemLinks->OfferedCountNow() - 1));
    if (topIndex == m_topIndex)
        return;
    m_topIndex = topIndex;
    CalcLayout(false);
    update();
}

void TuxBarSubMenuControl::scrollIntoView(TuxBarItemLink *link)
{
    if (!link || !m_itemLinks)
        return;
    const int i = link->GetOfferedIndex();
    if (i < 0)
        return;
    if (CanScrollUp() && i <= m_topIndex) {
        scrollTo(std::max(0, i - 1));
        return;
    }
    // Below the view: scroll one by one until the link sits above the down arrow.
    for (int guard = 0; guard < m_itemLinks->OfferedCountNow(); ++guard) {
        if (!CanScrollDown())
            break;
        int last = -1;
        const auto &offered = m_itemLinks->OfferedList();
        for (int k = m_topIndex; k < int(offered.size()); ++k)
            if (!offered[k]->ItemRect.IsEmpty())
                last = k;
        if (i < last)
            break;
        scrollTo(m_topIndex + 1);
    }
}

// ---- painting ---------------------------------------------------------------------

void TuxBarSubMenuControl::paintEvent(QPaintEvent *e)
{
    if (!m_animating) {
        TCustomuxBarControl::paintEvent(e);
        return;
    }
    // A frame of the opening animation: the part of the full image that is
    // aligned with the moving edge vertically and with the fixed edge across.
    QPainter p(this);
    const int sx = m_growFromRight ? m_fullImage.width() - width() : 0;
    const int sy = m_growFromBottom ? 0 : m_fullImage.height() - height();
    p.drawPixmap(0, 0, m_fullImage, sx, sy, width(), height());
}

void TuxBarSubMenuControl::NCPaint(TCanvas &c)
{
    const int w = width(), h = height();
    c.FillRect(TRect(0, 0, w, 1), clBtnFace);
    c.FillRect(TRect(0, 0, 1, h), clBtnFace);
    TRect r(0, 0, w, h);
    c.DrawEdge(r, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
}

void TuxBarSubMenuControl::Paint()
{
    if (m_locked || !m_itemLinks)
        return;
    TCanvas &c = *Canvas();
    const TRect client = ClientRect();
    TRect edge = client;
    c.DrawEdge(edge, BDR_RAISEDINNER, BF_RECT);
    const TRect inner = client.Inflated(-1, -1);
    c.FillRect(TRect(inner.left, inner.top, inner.right, inner.top + 1), clBtnFace);
    c.FillRect(TRect(inner.left, inner.bottom - 1, inner.right, inner.bottom), clBtnFace);
    c.FillRect(TRect(inner.left, inner.top, inner.left + 1, inner.bottom), clBtnFace);
    c.FillRect(TRect(inner.right - 1, inner.top, inner.right, inner.bottom), clBtnFace);
    CalcLayout(false);
    const auto &offered = m_itemLinks->OfferedList();
    std::vector<TuxBarItemLink *> inView;
    for (int k = std::max(0, m_topIndex); k < int(offered.size()); ++k)
        if (!offered[k]->ItemRect.IsEmpty())
            inView.push_back(offered[k]);
    const bool up = CanScrollUp(), down = CanScrollDown();
    int bottom = 2;
    for (size_t k = 0; k < inView.size(); ++k) {
        TuxBarItemLink *l = inView[k];
        TuxBarItemControl *ic = l->Control();
        ic->IsLastInRow = false;
        bottom = l->ItemRect.bottom;
        if ((up && k == 0) || (down && k + 1 == inView.size())) {
            const TRect r = l->ItemRect;
            c.FillRect(TRect(r.left, r.top - (l->BeginGroup() && k > 0 ? kMenuGroupGap : 0), r.right, r.bottom),
                       clBtnFace);
            const int a = std::max(2, TextItemHeight() / 4);
            const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            for (int i = 0; i < a; ++i) {
                const int row = up && k == 0 ? cy - a / 2 + i : cy + a / 2 - i;
                c.FillRect(TRect(cx - i, row, cx + i + 1, row + 1), clBtnText);
            }
            continue;
        }
        paintLink(c, ic, k == 0);
    }
    if (!inView.empty()) {
        size_t last = inView.size() - (down ? 2 : 1);
        if (last < inView.size() && inView[last]->Control())
            inView[last]->Control()->IsLastInRow = true;
    }
    const int restBottom = HasExpandRow() ? ExpandRowRect().top : client.bottom - 2;
    if (restBottom > bottom)
        c.FillRect(TRect(2, bottom, client.right - 2, restBottom), clBtnFace);
    if (HasExpandRow()) {
        c.FillRect(TRect(2, restBottom, client.right - 2, client.bottom - 2), clBtnFace);
        paintExpandRow(c);
    }
}

void TuxBarSubMenuControl::paintLink(TCanvas &c, TuxBarItemControl *ic, bool firstInView)
{
    TuxBarItemLink *l = ic->Link();
    const TRect r = l->ItemRect;
    const TColor light = lightColor();
    m_backgroundColor = ic->RarelyUsed ? light : clBtnFace;
    ic->SeparatorRect = TRect();
    int top = r.top;
    if (l->BeginGroup() && !firstInView) {
        TRect gap(r.left, top - kMenuGroupGap, r.right, top);
        if (ic->RarelyUsed)
            gap = TRect(gap.left - 1, gap.top, gap.right + 2, gap.bottom);
        c.FillRect(gap, ic->RarelyUsedRunStart ? clBtnFace : m_backgroundColor);
        const int indent = m_manager->Style() == bmsEnhanced ? 12 : 2;
        TRect line(r.left + indent, gap.top + 4, r.right - indent, gap.top + 6);
        c.DrawEdge(line, EDGE_ETCHED, BF_TOP);
        ic->SeparatorRect = gap;
        top = gap.top;
    }
    if (ic->RarelyUsedRunStart)
        c.FillRect(TRect(r.left, top - 1, r.right, top), ic->RarelyUsed ? clBtnShadow : clBtnHighlight);
    if (ic->RarelyUsed) {
        TRect ext(r.left - 1, r.top, r.right + 2, r.bottom);
        if (firstInView)
            ext.top -= 1;
        if (ic->IsLastInRow)
            ext.bottom = ClientHeight() - 2;
        c.FillRect(ext, light);
    }
    TClipSaver clip(c);
    c.IntersectClipRect(r);
    ic->Draw(c, r, 1);
    if (auto *w = dynamic_cast<TuxBarWinControl *>(ic))
        w->PlaceEditor();
    m_backgroundColor = clBtnFace;
}

void TuxBarSubMenuControl::paintExpandRow(TCanvas &c)
{
    const TRect r = ExpandRowRect();
    if (m_markState != 0) {
        c.FillRect(r, lightColor());
        TRect e = r;
        c.DrawEdge(e, BDR_RAISEDINNER, BF_RECT);
    } else {
        c.FillRect(r, clBtnFace);
    }
    // A double chevron pointing down.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2 - 3;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            const int y = cy + 4 * k + i;
            c.FillRect(TRect(cx - 3 + i, y, cx - 1 + i, y + 1), clBtnText);
            c.FillRect(TRect(cx + 2 - i, y, cx + 4 - i, y + 1), clBtnText);
        }
}

// ---- the animation ----------------------------------------------------------------

std::vector<TSize> TuxBarSubMenuControl::AnimationFramesFor(TuxBarMenuAnimations kind, int cw, int ch)
{
    std::vector<TSize> frames;
    if (kind == maUnfold) {
        // Both sides reach the full size together.
        const int d = ch - cw;
        if (d <= 0)
            for (int i = 1; i <= ch / 8; ++i)
                frames.emplace_back(-d + 8 * i, 8 * i);
        else
            for (int i = 1; i <= cw / 8; ++i)
                frames.emplace_back(8 * i, d + 8 * i);
    } else if (kind == maSlide) {
        for (int i = 1; i <= ch / 17; ++i)
            frames.emplace_back(cw, 17 * i);
    }
    return frames;
}

void TuxBarSubMenuControl::startAnimation(bool flippedH, bool flippedV)
{
    TuxBarMenuAnimations kind = m_animationKind;
    if (kind == maRandom)
        kind = QRandomGenerator::global()->bounded(100) >= 50 ? maSlide : maUnfold;
    m_animationKind = kind;
    m_frames = AnimationFramesFor(kind, ClientWidth(), ClientHeight());
    if (m_frames.empty()) {
        Animate = false;
        return;
    }
    m_fullRect = BoundsRect();
    m_growFromRight = flippedH;
    m_growFromBottom = flippedV;
    m_fullImage = grab();
    m_animating = true;
    m_frame = 0;
    animationStep();
    // One frame per step of at least 10 ms on the control's clock.
    if (m_animating)
        SetTimer(kAnimationTimer, 10);
}

void TuxBarSubMenuControl::animationStep()
{
    if (!m_animating)
        return;
    if (m_frame >= int(m_frames.size())) {
        StopAnimation();
        return;
    }
    const TSize f = m_frames[m_frame++];
    const int w = f.cx + 2, h = f.cy + 2;
    const int x = m_growFromRight ? m_fullRect.right - w : m_fullRect.left;
    const int y = m_growFromBottom ? m_fullRect.bottom - h : m_fullRect.top;
    setGeometry(x, y, w, h);
    update();
}

void TuxBarSubMenuControl::StopAnimation()
{
    if (!m_animating)
        return;
    m_animating = false;
    KillTimer(kAnimationTimer);
    m_fullImage = QPixmap();
    Animate = false;
    if (!m_locked)
        setGeometry(m_fullRect.toQRect());
    update();
}

int TuxBarSubMenuControl::AnimationFrame() const
{
    return m_animating ? m_frame : -1;
}

// ---- input ------------------------------------------------------------------------

void TuxBarSubMenuControl::MouseMove(TShiftState shift, int x, int y)
{
    if (m_closed)
        return;
    const TPoint p(x, y);
    const TPoint screen = ClientToScreen(p);
    if (m_animating) {
        if (screen == LastCursorPos)
            return;
        StopAnimation();
    }
    if (ClientRect().Contains(p) && OwnerItemControl && m_parentBar && IsLive(m_parentBar) &&
        m_parentBar->SelectedItem() != OwnerItemControl)
        m_parentBar->SelectAndDropDown(OwnerItemControl);
    if (!IsLive(this) || m_closed)
        return;
    m_cursorInExpandRow = HasExpandRow() && ExpandRowRect().Contains(p);
    if (HasExpandRow()) {
        if (m_cursorInExpandRow && m_markState == 0) {
            SelectItem(nullptr);
            SetMarkState(1);
        } else if (!m_cursorInExpandRow && m_markState == 1) {
            SetMarkState(0);
        }
        if (m_closed)
            return;
    }
    // Over a scroll arrow the menu scrolls every 80 ms.
    if (m_itemLinks && (CanScrollUp() || CanScrollDown())) {
        TuxBarItemControl *raw = TCustomuxBarControl::ItemControlAtPos(p);
        if (raw && !ItemControlAtPos(p)) {
            LastCursorPos = screen;
            if (!m_scrollTimer) {
                SelectItem(nullptr);
                m_scrollTimer = true;
                SetTimer(kScrollTimer, 80);
            }
            return;
        }
        if (m_scrollTimer) {
            m_scrollTimer = false;
            KillTimer(kScrollTimer);
            LastCursorPos = TPoint(-1, -1);
        }
    }
    TCustomuxBarControl::MouseMove(shift, x, y);
}

void TuxBarSubMenuControl::MouseLeave()
{
    m_cursorInExpandRow = false;
    TCustomuxBarControl::MouseLeave();
}

void TuxBarSubMenuControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (m_scrollTimer || m_closed)
        return;
    TCustomuxBarControl::MouseDown(button, shift, x, y);
    if (!IsLive(this) || m_closed || button != mbLeft)
        return;
    StopAnimation();
    const TPoint p(x, y);
    if (HasExpandRow() && ExpandRowRect().Contains(p)) {
        if (m_markState != 0) {
            Expand();
        } else {
            SelectItem(nullptr);
            SetMarkState(1);
        }
    }
}

void TuxBarSubMenuControl::KeyDown(Word &key, TShiftState shift)
{
    if (m_closed)
        return;
    StopAnimation();
    const bool ctrl = shift.Contains(ssCtrl);
    if (HasExpandRow()) {
        if (key == VK_DOWN && ctrl) {
            key = 0;
            Expand();
            return;
        }
        const bool onLast = m_selectedItem && m_itemLinks &&
                            m_selectedItem->Link() == m_itemLinks->OfferedItem(m_itemLinks->OfferedCountNow() - 1);
        if ((key == VK_DOWN || (key == VK_TAB && !shift.Contains(ssShift))) && onLast) {
            TuxBarItemLink *link = m_selectedItem->Link();
            Expand();
            if (m_closed || !link->Control())
                return;
            SelectItem(link->Control());
            // The key again: the selection moves on to the next link.
            TCustomuxBarControl::KeyDown(key, shift);
            if (IsLive(this) && m_selectedItem)
                scrollIntoView(m_selectedItem->Link());
            key = 0;
            return;
        }
    }
    const Word original = key;
    TCustomuxBarControl::KeyDown(key, shift);
    if (!IsLive(this) || m_closed)
        return;
    if (m_selectedItem && (original == VK_UP || original == VK_DOWN || original == VK_TAB || original == VK_HOME ||
                           original == VK_END))
        scrollIntoView(m_selectedItem->Link());
    if (key == 0 || !ActiveBarControl())
        return;
    switch (key) {
    case VK_RETURN:
        key = 0;
        if (m_selectedItem)
            m_selectedItem->Click(false);
        break;
    case VK_ESCAPE: {
        key = 0;
        TCustomuxBarControl *parent = m_parentBar;
        if (parent && IsLive(parent) && parent->SelectedItem()) {
            parent->SelectedItem()->CloseUp(true);
            if (auto *tb = dynamic_cast<TuxBarControl *>(parent); tb && IsLive(tb))
                tb->SetDropDownMode(false);
        } else {
            CloseMenu();
        }
        break;
    }
    case VK_LEFT: {
        key = 0;
        TCustomuxBarControl *parent = m_parentBar;
        if (parent && IsLive(parent) && parent->IsMenuControl()) {
            if (parent->SelectedItem())
                parent->SelectedItem()->CloseUp(true);
        } else if (TCustomuxBarControl *root = RootBarWindow(this); root && root != this && !root->IsMenuControl()) {
            Word k = VK_LEFT;
            root->SendKeyDown(k, shift);
        }
        break;
    }
    case VK_RIGHT: {
        key = 0;
        if (auto *sub = dynamic_cast<TuxBarSubItemControl *>(m_selectedItem); sub && sub->GetEnabled()) {
            Word k = VK_RETURN;
            KeyDown(k, 0);
        } else if (auto *b = dynamic_cast<TuxBarButtonControl *>(m_selectedItem); b && b->HasArrowPart()) {
            b->ShowDropDownMenu(false);
        } else if (TCustomuxBarControl *root = RootBarWindow(this); root && root != this && !root->IsMenuControl()) {
            Word k = VK_RIGHT;
            root->SendKeyDown(k, shift);
        }
        break;
    }
    default:
        break;
    }
}
