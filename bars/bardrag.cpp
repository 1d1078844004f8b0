// Dragging bars with the mouse: the bar follows the cursor along its dock
// site, into another site's docking zone, or floats; a floating bar docks only
// after the cursor rested over a zone for WaitForDockingTime milliseconds.
#include "bars/bar.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/dockcontrol.h"
#include "bars/toolbar.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/uierror.h"
#include <QScopedValueRollback>

TRect TuxBars::GetDockZoneRect(TuxBarDockingStyle side) const
{
    TuxDockControl *site = DockControl(side);
    if (!site)
        return TRect();
    const QPoint tl = site->mapToGlobal(QPoint(0, 0));
    TRect r = Bounds(tl.x(), tl.y(), site->width(), site->height());
    if (IsVerticalStyle(side)) {
        r.left -= DockZoneSize;
        r.right += DockZoneSize;
    } else {
        r = r.Inflated(DockZoneSize, DockZoneSize);
    }
    return r;
}

TuxBarDockingStyle TuxBars::DockingStyleAt(TuxBar *bar, const TPoint &point) const
{
    static const TuxBarDockingStyle order[] = {dsLeft, dsRight, dsTop, dsBottom};
    auto test = [&](const TPoint &p) {
        for (TuxBarDockingStyle side : order)
            if (GetDockZoneRect(side).Contains(p) && m_manager->DoDocking(bar, side))
                return side;
        return dsNone;
    };
    TuxBarDockingStyle side = test(point);
    if (side == dsNone && Dragging)
        side = test(TPoint(point.x - m_dragOffset.x, point.y - m_dragOffset.y));
    return side;
}

TPoint TuxBars::FloatingGrabPoint()
{
    return TPoint(FrameWidth() + 12, FrameHeight() + SmallCaptionHeight() / 2);
}

void TuxBars::stopDockingTimer()
{
    if (m_dockingTimer && m_dockingClock)
        m_dockingClock->StopTimer(m_dockingTimer);
    m_dockingTimer = 0;
    m_dockingClock = nullptr;
}

void TuxBars::MoveBarTo(TuxBar *bar, const TPoint &screenPoint)
{
    if (!bar || !bar->Control())
        return;
    TuxBarDockingStyle target = DockingStyleAt(bar, screenPoint);
    if (!m_manager->DoDocking(bar, target))
        return;
    TuxBarControl *w = bar->Control();
    const TuxBarDockingStyle current = w->DockingStyle();
    if (!m_fromDockingTimer && current == dsNone && target != dsNone) {
        // A floating bar docks only when the cursor rests over the zone.
        stopDockingTimer();
        m_dockingClock = &TClock::Default();
        m_dockingTimer = m_dockingClock->StartTimer(std::max(1, m_manager->WaitForDockingTime()), [this] {
            stopDockingTimer();
            if (!m_dragBar)
                return;
            QScopedValueRollback<bool> timer(m_fromDockingTimer, true);
            GuardedCall([&] { MoveBarTo(m_dragBar, m_lastDragPoint); });
            grabDragWindow();
        });
        target = dsNone;
    }
    TPoint p = screenPoint;
    if (target == dsNone)
        p = TPoint(p.x - m_dragOffset.x, p.y - m_dragOffset.y);
    if (target == current) {
        if (current != dsNone) {
            TuxDockControl *site = DockControl(current);
            const QPoint local = site->mapFromGlobal(QPoint(p.x, p.y));
            site->MoveBar(w, TPoint(local.x(), local.y()));
            site->UpdateDock();
            m_manager->AlignDockSites();
        } else {
            const TPoint g = FloatingGrabPoint();
            const TRect r = TuxBarControl::KeepOnWorkArea(Bounds(p.x - g.x, p.y - g.y, w->width(), w->height()));
            w->move(r.left, r.top);
            bar->SetFloatLeft(r.left);
            bar->SetFloatTop(r.top);
        }
        return;
    }
    // Another side, or floating: the bar's window is made anew there.
    if (target != dsNone) {
        TuxDockControl *site = DockControl(target);
        const QPoint local = site->mapFromGlobal(QPoint(p.x, p.y));
        bar->SetDockedLeft(local.x());
        bar->SetDockedTop(local.y());
    } else {
        const TPoint g = FloatingGrabPoint();
        bar->SetFloatLeft(p.x - g.x);
        bar->SetFloatTop(p.y - g.y);
    }
    bar->SetDockingStyle(target);
    m_manager->AlignDockSites();
}

void TuxBars::grabDragWindow()
{
    if (m_dragBar && m_dragBar->Control() && !m_dragBar->Control()->MouseCapture())
        m_dragBar->Control()->SetMouseCapture(true);
}

void TuxBars::BeginDrag(TuxBarControl *window, const TPoint &cursor)
{
    TuxBar *bar = window ? window->Bar() : nullptr;
    if (!bar || Dragging)
        return;
    const TuxBarDockingStyles all = DockingStyleBit(dsNone) | DockingStyleBit(dsLeft) | DockingStyleBit(dsTop) |
                                    DockingStyleBit(dsRight) | DockingStyleBit(dsBottom);
    if ((bar->NotDocking & all) == all)
        return;
    Dragging = true;
    m_dragBar = bar;
    m_dragOffset = TPoint(0, 0);
    m_lastCursor = cursor;
    m_lastDragPoint = cursor;
    if (TuxDockControl *site = DockControl(window->DockingStyle())) {
        // Held where it was taken: the offset puts the point on the bar's row
        // (or, for a bar alone in its row, on the insertion line of that row),
        // so that a release where it was taken leaves the bar there.
        const QPoint local = site->mapFromGlobal(QPoint(cursor.x, cursor.y));
        const TPoint at = site->DragPointOf(window, TPoint(local.x(), local.y()));
        const QPoint screen = site->mapToGlobal(QPoint(at.x, at.y));
        if (IsVerticalStyle(window->DockingStyle()))
            m_dragOffset.x = screen.x() - cursor.x;
        else
            m_dragOffset.y = screen.y() - cursor.y;
    } else {
        // Floating: the cursor holds the window at its grab point.
        const TPoint g = FloatingGrabPoint();
        m_dragOffset = TPoint(window->x() + g.x - cursor.x, window->y() + g.y - cursor.y);
    }
    grabDragWindow();
}

void TuxBars::DragTo(const TPoint &cursor)
{
    if (!Dragging || !m_dragBar || cursor == m_lastCursor)
        return;
    m_lastCursor = cursor;
    m_lastDragPoint = TPoint(cursor.x + m_dragOffset.x, cursor.y + m_dragOffset.y);
    MoveBarTo(m_dragBar, m_lastDragPoint);
    grabDragWindow();
}

void TuxBars::EndDrag()
{
    if (!Dragging)
        return;
    stopDockingTimer();
    if (m_dragBar && m_dragBar->Control() && m_dragBar->Control()->MouseCapture())
        m_dragBar->Control()->SetMouseCapture(false);
    m_dragBar = nullptr;
    Dragging = false;
}
