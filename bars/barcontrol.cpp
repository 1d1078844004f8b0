#include "bars/barcontrol.h"
#include "bars/baritem.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/itemcontrols.h"
#include "bars/subitemcontrols.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/metrics.h"
#include <QEvent>
#include <QFontMetrics>
#include <algorithm>
#include <set>

namespace {

std::set<const TCustomuxBarControl *> &liveControls()
{
    static std::set<const TCustomuxBarControl *> set;
    return set;
}

TCustomuxBarControl *g_activeBarControl = nullptr;
bool g_fullMenus = false;

} // namespace

bool TCustomuxBarControl::IsLive(const TCustomuxBarControl *control)
{
    return control && liveControls().count(control) != 0;
}

TCustomuxBarControl *TCustomuxBarControl::ActiveBarControl()
{
    return g_activeBarControl;
}

bool TCustomuxBarControl::FullMenus()
{
    return g_fullMenus;
}

void TCustomuxBarControl::SetFullMenus(bool value)
{
    g_fullMenus = value;
}

std::vector<TCustomuxBarControl *> TCustomuxBarControl::BarControlList()
{
    std::vector<TCustomuxBarControl *> list;
    for (const TCustomuxBarControl *c : liveControls())
        list.push_back(const_cast<TCustomuxBarControl *>(c));
    return list;
}

bool TCustomuxBarControl::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (g_activeBarControl && !InActiveChain())
            return true;
        break;
    default:
        break;
    }
    return TCustomControl::event(e);
}

TCustomuxBarControl::TCustomuxBarControl(TuxBarManager *manager, QWidget *parent)
    : TCustomControl(parent), m_manager(manager)
{
    liveControls().insert(this);
    SetColor(clBtnFace);
    // Keys reach a bar through its manager (Alt, F10, the menu keys), never
    // by Tab: focus on a bar shows no mark and swallows what is typed.
    SetTabStop(false);
    hide();
    setGeometry(100, 100, 50, 30);
    setMouseTracking(true);
}

TCustomuxBarControl::~TCustomuxBarControl()
{
    m_destroying = true;
    if (m_closedDown) {
        liveControls().erase(this);
        return;
    }
    if (g_activeBarControl == this || m_active)
        DeactivateChain();
    if (m_manager->SelectedItem() && m_manager->SelectedItem()->Parent() == this)
        m_manager->ClearSelectedItemDirect();
    DestroyItemControls();
    if (m_itemLinks && m_itemLinks->BarControl() == this)
        m_itemLinks->SetBarControl(nullptr);
    // Remove from the chain wherever it stands.
    if (g_activeBarControl == this)
        g_activeBarControl = m_prevActiveBar;
    liveControls().erase(this);
}

void TCustomuxBarControl::leaveBarControlList()
{
    m_closedDown = true;
    liveControls().erase(this);
}

void TCustomuxBarControl::SetItemLinks(TuxBarItemLinks *links)
{
    m_itemLinks = links;
    if (links)
        links->SetBarControl(this);
}

void TCustomuxBarControl::CreateItemControls()
{
    if (!m_itemLinks)
        return;
    m_itemLinks->RebuildVisibleLists();
    for (TuxBarItemLink *l : m_itemLinks->VisibleList())
        l->CreateItemControl();
}

void TCustomuxBarControl::DestroyItemControls()
{
    if (!m_itemLinks)
        return;
    const bool wasLocked = m_locked;
    m_locked = true;
    m_selectedItem = nullptr;
    m_capturedItem = nullptr;
    for (int i = 0; i < m_itemLinks->Count(); ++i)
        m_itemLinks->GetItem(i)->DestroyItemControl();
    m_locked = wasLocked;
}

void TCustomuxBarControl::CalcMetrics()
{
    const QFontMetrics fm(Font().toDrawingFont());
    m_textItemHeight = fm.height() + 6;
    const QFontMetrics mf(MenuFont().toDrawingFont());
    m_editItemHeight = mf.height() + 6;
    m_menuArrowWidth = m_textItemHeight / 4 * 3 + 1;
    m_comboButtonWidth = 2 * mf.horizontalAdvance(QLatin1Char('0')) - 1;
}

bool TCustomuxBarControl::AllowsCustomizing() const
{
    return m_manager->Designing();
}

TFont TCustomuxBarControl::MenuFont() const
{
    return m_manager->Font();
}

void TCustomuxBarControl::GetItemRect(TuxBarItemControl *control, TRect &rect) const
{
    rect = control && control->Link() ? control->Link()->ItemRect : TRect();
}

bool TCustomuxBarControl::IsCustomizing() const
{
    return m_manager->IsCustomizingOrDesigning();
}

bool TCustomuxBarControl::IsParentOf(const TCustomuxBarControl *control) const
{
    for (const TCustomuxBarControl *c = control ? control->m_parentBar : nullptr; c; c = c->m_parentBar)
        if (c == this)
            return true;
    return false;
}

TuxBarItemControl *TCustomuxBarControl::ItemControlAtPos(const TPoint &p) const
{
    if (!m_itemLinks || (IsCustomizing() && !AllowsCustomizing()))
        return nullptr;
    for (TuxBarItemLink *l : m_itemLinks->OfferedList()) {
        if (!l->Control())
            continue;
        TRect r;
        GetItemRect(l->Control(), r);
        if (r.Contains(p))
            return l->Control();
    }
    return nullptr;
}

TuxBarItemControl *TCustomuxBarControl::ItemControlAtPosForDrop(const TPoint &p, bool &inGap, bool &before,
                                                                bool &vertical) const
{
    inGap = before = false;
    vertical = IsMenuControl() || IsVerticalStyle(m_dockingStyle);
    if (!m_itemLinks)
        return nullptr;
    const int gap = GroupGap();
    for (TuxBarItemLink *l : m_itemLinks->OfferedList()) {
        TuxBarItemControl *c = l->Control();
        if (!c || l->ItemRect.IsEmpty())
            continue;
        TRect bare;
        GetItemRect(c, bare);
        TRect region = bare;
        const bool group = l->BeginGroup() && l->GetOfferedIndex() > 0;
        // The region includes the separator gap in front of the link.
        const bool gapAbove = vertical || (m_dockingStyle == dsNone && l->ItemRect.left == 0 && bare.top > 0);
        if (group) {
            if (gapAbove)
                region.top -= gap;
            else
                region.left -= gap;
        }
        if (!region.Contains(p))
            continue;
        bool axisVertical = vertical;
        TRect r = bare;
        if (!bare.Contains(p)) {
            inGap = true;
            if (p.y < bare.top)
                axisVertical = true;
            r = region;
        }
        before = axisVertical ? p.y - r.top < r.bottom - p.y : p.x - r.left < r.right - p.x;
        return c;
    }
    // Toolbars: a point in the client area after the links goes after the last one.
    if (!IsMenuControl() && ClientRect().Contains(p)) {
        TuxBarItemControl *last = nullptr;
        for (TuxBarItemLink *l : m_itemLinks->OfferedList())
            if (l->Control() && !l->ItemRect.IsEmpty() &&
                (m_dockingStyle != dsNone || (p.y >= l->ItemRect.top && p.y < l->ItemRect.top + std::max(1, l->RowHeight))))
                last = l->Control();
        vertical = false;
        return last;
    }
    return nullptr;
}

void TCustomuxBarControl::RepaintItem(TuxBarItemControl *)
{
    m_backgroundColor = clBtnFace;
}

void TCustomuxBarControl::RepaintSelection(TuxBarItemControl *oldSelected)
{
    if (m_locked)
        return;
    if (oldSelected)
        oldSelected->Repaint();
    if (m_selectedItem)
        m_selectedItem->Repaint();
}

void TCustomuxBarControl::SetDockingStyle(TuxBarDockingStyle style)
{
    if (style == m_dockingStyle)
        return;
    m_dockingStyle = style;
    CalcMetrics();
}

bool TCustomuxBarControl::InActiveChain() const
{
    for (const TCustomuxBarControl *c = g_activeBarControl; c; c = c->m_parentBar)
        if (c == this)
            return true;
    return false;
}

void TCustomuxBarControl::SetActive(bool value)
{
    if (m_active == value)
        return;
    if (value) {
        if (!g_activeBarControl)
            g_fullMenus = IsCustomizing();
        m_prevActiveBar = g_activeBarControl;
        g_activeBarControl = this;
        m_active = true;
        if (!IsCustomizing() && m_itemLinks)
            m_itemLinks->UpdateActions();
    } else {
        if (IsCustomizing())
            m_selectedItem = nullptr;
        else
            SelectItem(nullptr);
        m_active = false;
        if (g_activeBarControl == this) {
            g_activeBarControl = m_prevActiveBar;
            if (g_activeBarControl && (!IsLive(g_activeBarControl) || !g_activeBarControl->m_active))
                g_activeBarControl = nullptr;
        }
        m_prevActiveBar = nullptr;
    }
}

void TCustomuxBarControl::SelectItem(TuxBarItemControl *control)
{
    if (control == m_selectedItem)
        return;
    if (m_selectedItem && m_selectedItem->DroppedDown) {
        m_selectedItem->CloseUp(true);
        if (!IsLive(this))
            return;
    }
    if (control)
        control->SelectedByMouse = false;
    SetSelectedItem(control);
}

void TCustomuxBarControl::SelectAndDropDown(TuxBarItemControl *control)
{
    if (control == m_selectedItem)
        return;
    if (auto *w = dynamic_cast<TuxBarWinControl *>(m_selectedItem); w && w->Editing())
        return;
    if (m_selectedItem && m_selectedItem->DroppedDown)
        m_selectedItem->CloseUp(false);
    if (control)
        control->SelectedByMouse = true;
    SetSelectedItem(control);
    if (m_selectedItem)
        m_selectedItem->DropDown(false);
}

void TCustomuxBarControl::SetSelectedItem(TuxBarItemControl *control)
{
    if (control == m_selectedItem)
        return;
    TuxBarItemControl *old = m_selectedItem;
    m_selectedItem = control;
    m_manager->SetSelectedItem(control);
    RepaintSelection(old);
    if (control || IsMenuControl() || m_markState == 0)
        m_manager->RequestHint(true);
    if (control && (control->GetEnabled() || m_manager->ShowHintForDisabledItems))
        m_windowHint = control->GetHint().section(QLatin1Char('|'), 1);
    else
        m_windowHint.clear();
}

void TCustomuxBarControl::DeactivateChain()
{
    SetActive(false);
    if (IsLive(this) && m_parentBar)
        m_parentBar->DeactivateChain();
}

bool TCustomuxBarControl::usable(TuxBarItemControl *c) const
{
    if (!c)
        return false;
    if (IsCustomizing())
        return true;
    return c->GetEnabled() && c->Item() && c->Item()->CanSelect();
}

void TCustomuxBarControl::releaseCapture()
{
    if (MouseCapture())
        SetMouseCapture(false);
}

void TCustomuxBarControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft) {
        TCustomControl::MouseDown(button, shift, x, y);
        return;
    }
    if (IgnoreMouseUp || !m_itemLinks || m_itemLinks->OfferedCountNow() == 0)
        return;
    TCustomControl::MouseDown(button, shift, x, y);
    const TPoint p(x, y);
    PressPoint = p;
    TuxBarItemControl *c = ClientRect().Contains(p) ? ItemControlAtPos(p) : nullptr;
    if (!IsCustomizing() && c && (!c->GetEnabled() || !c->Item()->CanSelect()))
        c = nullptr;
    if (IsCustomizing()) {
        if (!c || !AllowsCustomizing())
            return;
        if (c == m_selectedItem) {
            if (c->DroppedDown)
                c->CloseUp(true);
            else
                c->DropDown(true);
            if (!IsLive(this))
                return;
        }
        m_manager->SetSelectedItem(c);
        c->Repaint();
        SelectAndDropDown(c);
        if (!IsLive(this) || !c->Link())
            return;
        m_downPoint = p;
        m_dragPending = true;
        m_manager->SetDragSource(c->Item(), c->Link());
        SetMouseCapture(true);
        return;
    }
    if (!c)
        return;
    SelectItem(c);
    if (!IsLive(this))
        return;
    if (auto *sub = dynamic_cast<TuxBarSubItemControl *>(m_selectedItem))
        sub->AnimateSubMenu = true;
    if (auto *b = dynamic_cast<TuxBarButtonControl *>(m_selectedItem)) {
        b->ActivatedByPress = true;
        b->ControlActivate(true);
        b->ActivatedByPress = false;
        if (IsToolbar() && !b->DropDownMenuOpen) {
            m_capturedItem = b;
            m_capturedItemPressed = true;
            SetMouseCapture(true);
            b->Repaint();
        }
    } else if (m_selectedItem) {
        m_selectedItem->ControlActivate(true);
    }
}

void TCustomuxBarControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft) {
        TCustomControl::MouseUp(button, shift, x, y);
        return;
    }
    if (IgnoreMouseUp) {
        IgnoreMouseUp = false;
        return;
    }
    if (m_manager->DraggingCommand()) {
        m_manager->DragCommandEnd(ClientToScreen(TPoint(x, y)), shift.Contains(ssCtrl), true);
        return;
    }
    if (m_dragPending) {
        m_dragPending = false;
        m_manager->SetDragSource(nullptr, nullptr);
        releaseCapture();
        return;
    }
    TCustomControl::MouseUp(button, shift, x, y);
    ReleasePoint = TPoint(x, y);
    TuxBarItemControl *captured = m_capturedItem;
    m_capturedItem = nullptr;
    m_capturedItemPressed = false;
    releaseCapture();
    const TPoint p(x, y);
    if (ClientRect().Contains(p) && m_active && !IsCustomizing()) {
        TuxBarItemControl *c = ItemControlAtPos(p);
        if (c && c->Item() && c->Item()->CanSelect()) {
            if (c->GetEnabled() && c == m_selectedItem && (!captured || captured == c)) {
                c->ControlClick(true);
                if (!IsLive(this))
                    return;
            } else if (IsToolbar() && (!c->GetEnabled() || c != m_selectedItem)) {
                auto *b = dynamic_cast<TuxBarButtonControl *>(m_selectedItem);
                if (!(b && b->DropDownMenuOpen))
                    DeactivateChain();
            }
        }
    }
    if (captured && IsLive(this)) {
        try {
            DeactivateChain();
        } catch (...) {
        }
    }
}

void TCustomuxBarControl::MouseMove(TShiftState shift, int x, int y)
{
    if (m_locked)
        return;
    const TPoint p(x, y);
    if (m_manager->DraggingCommand()) {
        m_manager->DragCommandMove(ClientToScreen(p), shift.Contains(ssCtrl));
        return;
    }
    if (m_dragPending) {
        // A drag starts once the cursor leaves the drag rectangle around the press.
        const int hw = GetSystemMetrics(SM_CXDRAG) / 2, hh = GetSystemMetrics(SM_CYDRAG) / 2;
        const TRect dragRect(m_downPoint.x - hw, m_downPoint.y - hh, m_downPoint.x + hw, m_downPoint.y + hh);
        if (!dragRect.Contains(p)) {
            m_dragPending = false;
            releaseCapture();
            TuxBarItem *item = m_manager->DragSourceItem();
            TuxBarItemLink *link = m_manager->DragSourceLink();
            if (link && link->Control())
                link->Control()->CloseUp(true);
            if (item)
                m_manager->DragCommand(item, link, ClientToScreen(m_downPoint));
            if (IsLive(this) && m_manager->DraggingCommand())
                m_manager->DragCommandMove(ClientToScreen(p), shift.Contains(ssCtrl));
        }
        return;
    }
    if (m_capturedItem) {
        const bool pressed = ItemControlAtPos(p) == m_capturedItem;
        if (pressed != m_capturedItemPressed) {
            m_capturedItemPressed = pressed;
            m_capturedItem->Repaint();
        }
        return;
    }
    if (!ClientRect().Contains(p))
        return;
    TCustomControl::MouseMove(shift, x, y);
    const TPoint screen = ClientToScreen(p);
    if (!IsCustomizing() && screen == LastCursorPos)
        return;
    LastCursorPos = screen;
    TuxBarItemControl *c = ItemControlAtPos(p);
    if (auto *w = dynamic_cast<TuxBarWinControl *>(c); w && w->GetEditorRect().Contains(p))
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    if (c && !(c->Item() && c->Item()->CanSelect()))
        c = nullptr;
    if (m_active && IsToolbar() && !c)
        return;
    if (!c && ChildBar && m_selectedItem && m_selectedItem->DroppedDown)
        return;
    SelectAndDropDown(c);
}

void TCustomuxBarControl::MouseLeave()
{
    TCustomControl::MouseLeave();
    if (m_markState == 1)
        SetMarkState(0);
    if (IsCustomizing() || ChildBar || (m_active && !IsMenuControl()))
        return;
    auto *b = dynamic_cast<TuxBarButtonControl *>(m_selectedItem);
    if (!(b && b->DropDownMenuOpen))
        SelectAndDropDown(nullptr);
}

unsigned TCustomuxBarControl::GetDlgCode()
{
    return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void TCustomuxBarControl::KeyDown(Word &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (!g_activeBarControl || !m_itemLinks)
        return;
    bool prev = false, next = false;
    switch (key) {
    case VK_LEFT: prev = !IsMenuControl(); break;
    case VK_RIGHT: next = !IsMenuControl(); break;
    case VK_UP: prev = IsMenuControl(); break;
    case VK_DOWN: next = IsMenuControl(); break;
    case VK_TAB: (shift.Contains(ssShift) ? prev : next) = true; break;
    case VK_END:
        if (TuxBarItemLink *l = m_itemLinks->LastSelectable())
            SelectItem(l->Control());
        return;
    case VK_HOME:
        if (TuxBarItemLink *l = m_itemLinks->FirstSelectable())
            SelectItem(l->Control());
        return;
    case VK_F10:
        if (!m_manager->UseF10ForMenu)
            return;
        [[fallthrough]];
    case VK_MENU:
        key = 0;
        DeactivateChain();
        return;
    default: break;
    }
    if (prev || next) {
        TuxBarItemLink *cur = m_selectedItem ? m_selectedItem->Link() : nullptr;
        TuxBarItemLink *l = !cur ? m_itemLinks->FirstSelectable()
                            : next ? m_itemLinks->NextSelectable(cur)
                                   : m_itemLinks->PrevSelectable(cur);
        if (l && l->Control()) {
            SelectItem(l->Control());
            if (key == VK_TAB && l->Control()->HasWindow)
                l->Control()->Click(false);
        }
        key = 0;
        return;
    }
    // Accelerators.
    if (((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) && IsMenuControl()) {
        // Menus search all their visible links, also those a personalized
        // menu holds back, and expand to show the one found.
        const QChar ch(key);
        const TShiftState s(uint8_t(shift.bits & ssShift));
        TuxBarItemLink *start = m_selectedItem ? m_selectedItem->Link() : nullptr;
        TuxBarItemLink *found = m_itemLinks->FindByAccelerator(ch, s, start);
        if (!found || !found->Item() || !found->Item()->GetEnabled())
            return;
        const bool unique = m_itemLinks->FindByAccelerator(ch, s, found) == found;
        const bool closes = found->Control() ? found->Control()->ClosesMenuOnClick()
                                             : !found->Item()->SubItemLinks();
        key = 0;
        if ((m_manager->Style() == bmsEnhanced && !(unique && closes)) || found->GetOfferedIndex() < 0)
            SetMarkState(2);
        if (!IsLive(this) || !found->Control())
            return;
        SelectItem(found->Control());
        if (unique && IsLive(this)) {
            Word enter = VK_RETURN;
            KeyDown(enter, 0);
        }
        return;
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        const int n = m_itemLinks->OfferedCountNow();
        const int start = m_selectedItem ? m_selectedItem->Link()->GetOfferedIndex() : -1;
        auto find = [&](int from) -> TuxBarItemLink * {
            for (int k = 1; k <= n; ++k) {
                TuxBarItemLink *l = m_itemLinks->OfferedItem((from + k + n) % n);
                if (!l || !l->Item() || !l->Item()->AcceptsAccelerator(l))
                    continue;
                const QString cap = l->Caption();
                const int pos = AcceleratorPosition(cap);
                if (pos > 0 && StripAccelerators(cap).at(pos - 1).toUpper() == QChar(key))
                    return l;
            }
            return nullptr;
        };
        TuxBarItemLink *found = find(start);
        if (!found || !found->Control())
            return;
        const bool unique = find(found->GetOfferedIndex()) == found;
        SelectItem(found->Control());
        key = 0;
        if (unique && IsLive(this)) {
            Word enter = VK_RETURN;
            KeyDown(enter, 0);
        }
    }
}
