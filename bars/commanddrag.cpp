// Customizing: dragging commands onto bars and menus, moving, copying and
// removing links, and separators by a short drag of a link onto itself.
#include "bars/commanddrag.h"
#include "bars/barcontrol.h"
#include "bars/baritem.h"
#include "bars/itemcontrols.h"
#include "bars/submenu.h"
#include "bars/subitemcontrols.h"
#include "bars/toolbar.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/overlay.h"
#include "platform/widgets/uierror.h"
#include <QApplication>
#include <QPointer>

namespace {

// The bar window of the manager under a screen point that takes customizing:
// open menus first (they lie above the bars).
TCustomuxBarControl *targetAt(TuxBarManager *m, const TPoint &p)
{
    TCustomuxBarControl *found = nullptr;
    for (TCustomuxBarControl *c : TCustomuxBarControl::BarControlList()) {
        if (c->Manager() != m || !c->isVisible())
            continue;
        const QPoint tl = c->mapToGlobal(QPoint(0, 0));
        if (!QRect(tl, c->size()).contains(QPoint(p.x, p.y)))
            continue;
        if (!c->AllowsCustomizing())
            continue;
        if (c->IsMenuControl())
            return c;
        found = c;
    }
    return found;
}

} // namespace

void TuxBarManager::SetDragSource(TuxBarItem *item, TuxBarItemLink *link)
{
    m_dragItem = item;
    m_dragLink = link;
}

TCustomuxBarControl *TuxBarManager::DropTargetWindow() const
{
    return m_drop ? m_drop->target : nullptr;
}

TuxBarItemControl *TuxBarManager::DropTargetControl() const
{
    return m_drop ? m_drop->control : nullptr;
}

bool TuxBarManager::DropMarkVisible() const
{
    return m_drop && m_drop->mark && m_drop->mark->isVisible();
}

void TuxBarManager::DragCommand(TuxBarItem *item, TuxBarItemLink *link, const TPoint &start)
{
    if (!item || m_draggingCommand)
        return;
    m_dragItem = item;
    m_dragLink = link;
    m_draggingCommand = true;
    m_drop = std::make_unique<TCommandDrop>();
    m_drop->start = start;
    m_drop->last = start;
    // The window of the dragged link holds the mouse for the whole drag.
    if (link && link->Collection()->BarControl())
        link->Collection()->BarControl()->SetMouseCapture(true);
}

namespace {

// Whether dropping would change anything (and so shows a mark).
bool dropChanges(TuxBarItemLink *dragged, TuxBarItemControl *control, bool inGap, bool before, bool ctrl)
{
    if (!control)
        return false;
    if (!dragged || ctrl)
        return true;
    TuxBarItemLink *t = control->Link();
    if (t == dragged)
        return inGap && before;
    if (t->Collection() != dragged->Collection())
        return true;
    const int pos = t->Index() + (inGap || before ? 0 : 1);
    const int own = dragged->Index();
    if (inGap)
        return true;
    return pos != own && pos != own + 1;
}

// The insertion mark: a beam with end caps along one edge of the item.
TRect markBand(TCustomuxBarControl *w, TuxBarItemControl *c, bool inGap, bool before, bool vertical)
{
    TuxBarItemLink *l = c->Link();
    TRect r;
    w->GetItemRect(c, r);
    bool farEdge = false;
    TRect base = r;
    if (inGap && before) {
        // The far edge of the previous offered link.
        if (TuxBarItemLink *prev = l->Collection()->OfferedItem(l->GetOfferedIndex() - 1); prev && prev->Control()) {
            w->GetItemRect(prev->Control(), base);
            farEdge = true;
        }
    } else if (!before) {
        TuxBarItemLink *next = l->Collection()->OfferedItem(l->GetOfferedIndex() + 1);
        if (next && next->Control() && !c->IsLastInRow && !next->BeginGroup() && !inGap)
            w->GetItemRect(next->Control(), base);
        else
            farEdge = true;
    }
    if (vertical)
        return farEdge ? TRect(base.left, base.bottom - 3, base.right, base.bottom + 3)
                       : TRect(base.left, base.top - 3, base.right, base.top + 3);
    return farEdge ? TRect(base.right - 3, base.top, base.right + 3, base.bottom)
                   : TRect(base.left - 3, base.top, base.left + 3, base.bottom);
}

} // namespace

void TuxBarManager::DragCommandMove(const TPoint &p, bool ctrl)
{
    if (!m_draggingCommand || !m_drop)
        return;
    TCommandDrop &d = *m_drop;
    d.moved = d.moved || !(p == d.start);
    d.last = p;
    TCustomuxBarControl *target = targetAt(this, p);
    TuxBarItemControl *control = nullptr;
    bool inGap = false, before = false, vertical = false;
    if (target)
        control = target->ItemControlAtPosForDrop(target->ScreenToClient(p), inGap, before, vertical);
    const QCursor cursor = CursorOf(!target ? crUxBarDragNoDrop : (m_dragLink && !ctrl ? crUxBarDrag : crUxBarDragCopy));
    if (!d.cursorSet)
        QApplication::setOverrideCursor(cursor);
    else
        QApplication::changeOverrideCursor(cursor);
    d.cursorSet = true;
    const bool changed = target != d.target || control != d.control || inGap != d.inGap || before != d.before ||
                         ctrl != d.ctrl;
    d.ctrl = ctrl;
    if (changed) {
        d.target = target;
        d.control = control;
        d.inGap = inGap;
        d.before = before;
        d.vertical = vertical;
        // The insertion mark over the target window.
        d.hideMark();
        if (target && control && dropChanges(m_dragLink, control, inGap, before, ctrl)) {
            if (!d.mark || d.mark->parentWidget() != target) {
                delete d.mark.data();
                d.mark = new TOverlay(target);
                d.mark->OnPaint = [this](TCanvas &c) {
                    if (!m_drop)
                        return;
                    const TRect r = m_drop->markRect;
                    const bool v = r.Width() > r.Height();
                    const TPoint o = m_drop->target ? m_drop->target->ClientToWidget(TPoint(0, 0)) : TPoint(0, 0);
                    const TRect b = r.Offsetted(o.x, o.y);
                    if (v) {
                        c.FillRect(TRect(b.left, b.top, b.left + 1, b.bottom), clWindowText);
                        c.FillRect(TRect(b.right - 1, b.top, b.right, b.bottom), clWindowText);
                        c.FillRect(TRect(b.left, b.top + 2, b.right, b.top + 4), clWindowText);
                    } else {
                        c.FillRect(TRect(b.left, b.top, b.right, b.top + 1), clWindowText);
                        c.FillRect(TRect(b.left, b.bottom - 1, b.right, b.bottom), clWindowText);
                        c.FillRect(TRect(b.left + 2, b.top, b.left + 4, b.bottom), clWindowText);
                    }
                };
            }
            d.markRect = markBand(target, control, inGap, before, vertical);
            d.mark->ShowOverlay();
            d.mark->Changed();
        }
        // The target becomes the selection; a sub-menu entry opens its menu.
        if (target && control) {
            if (dynamic_cast<TuxBarSubItemControl *>(control) ||
                dynamic_cast<TuxBarSubItemControl *>(target->SelectedItem()))
                target->SelectAndDropDown(control);
            else {
                SetSelectedItem(control);
                target->SetSelectedItem(control);
            }
        }
    }
}

void TuxBarManager::DragCommandEnd(const TPoint &p, bool ctrl, bool dropped)
{
    if (!m_draggingCommand || !m_drop)
        return;
    DragCommandMove(p, ctrl);
    std::unique_ptr<TCommandDrop> drop = std::move(m_drop);
    m_draggingCommand = false;
    drop->hideMark();
    TuxBarItem *item = m_dragItem;
    TuxBarItemLink *link = m_dragLink;
    m_dragItem = nullptr;
    m_dragLink = nullptr;
    if (link && link->Collection()->BarControl())
        link->Collection()->BarControl()->SetMouseCapture(false);
    if (drop->cursorSet)
        QApplication::restoreOverrideCursor();
    if (!dropped || !drop->moved || !item)
        return;
    TCustomuxBarControl *target = drop->target;
    TuxBarItemControl *control = drop->control;
    if (!target) {
        // Dragged off every bar: a moved link is removed, a copy does nothing.
        if (link && !ctrl) {
            if (m_selectedItem && m_selectedItem->Link() == link)
                m_selectedItem = nullptr;
            link->Collection()->Delete(link->Index());
            Modified();
        }
        return;
    }
    const bool inGap = drop->inGap, before = drop->before;
    const bool changes = !control || !link || ctrl || (inGap && before) ||
                         dropChanges(link, control, inGap, before, ctrl);
    if (changes) {
        TuxBarItemLinks *links = target->ItemLinks();
        const bool emptyTarget = links && links->OfferedCountNow() == 0 &&
                                 target->ClientRect().Contains(target->ScreenToClient(p));
        if (!links || (!control && !emptyTarget))
            return;
        TuxBarItemLink *targetLink = control ? control->Link() : nullptr;
        int index = targetLink ? targetLink->Index() + (inGap || before ? 0 : 1) : links->Count();
        TuxBarItemLink *added = links->Add();
        try {
            added->SetItem(item);
        } catch (...) {
            // A sub-menu dropped into itself: the link went with the error.
            GuardedCall([e = std::current_exception()] { std::rethrow_exception(e); });
            return;
        }
        if (link) {
            added->Assign(*link);
            added->SetBeginGroup(false);
        }
        added->MarkUsed(true);
        if (targetLink) {
            links->Move(links->IndexOf(added), std::min(index, links->Count() - 1));
            if (inGap) {
                added->SetBeginGroup(true);
                targetLink->SetBeginGroup(false);
            }
        }
        if (link && !ctrl)
            link->Collection()->Delete(link->Index());
        Modified();
        if (TCustomuxBarControl::IsLive(target)) {
            target->RebuildBar();
            if (added->Control()) {
                SetSelectedItem(added->Control());
                target->SetSelectedItem(added->Control());
            }
        }
        return;
    }
    // Dropped where it is: a short drag along the bar sets or clears the separator.
    const int moved = drop->vertical ? p.y - drop->start.y : p.x - drop->start.x;
    if (moved > 3)
        link->SetBeginGroup(true);
    else if (moved < -3)
        link->SetBeginGroup(false);
    if (link->Control())
        SetSelectedItem(link->Control());
}

void TuxBarManager::DragCommandKey(Word key, bool ctrlDown)
{
    if (!m_draggingCommand || !m_drop)
        return;
    if (key == VK_ESCAPE)
        DragCommandEnd(m_drop->last, ctrlDown, false);
    else if (key == VK_CONTROL)
        DragCommandMove(m_drop->last, ctrlDown);
}
