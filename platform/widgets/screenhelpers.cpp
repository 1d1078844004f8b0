#include "platform/widgets/screenhelpers.h"
#include <QGuiApplication>
#include <QScreen>

const TBrush &HalftoneBrush()
{
    static const TBrush brush = [] {
        TBrush b;
        b.SetMonoPattern(HalftonePattern());
        return b;
    }();
    return brush;
}

TRect GetWorkAreaAtPoint(const TPoint &point)
{
    const QPoint p = point.toQPoint();
    QScreen *best = QGuiApplication::screenAt(p);
    if (!best) {
        // The nearest monitor.
        qint64 bestDist = -1;
        for (QScreen *s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            const qint64 dx = p.x() < g.left() ? g.left() - p.x() : p.x() > g.right() ? p.x() - g.right() : 0;
            const qint64 dy = p.y() < g.top() ? g.top() - p.y() : p.y() > g.bottom() ? p.y() - g.bottom() : 0;
            const qint64 d = dx * dx + dy * dy;
            if (bestDist < 0 || d < bestDist) {
                bestDist = d;
                best = s;
            }
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    if (!best)
        return TRect(0, 0, 1024, 768);
    return TRect::fromQRect(best->availableGeometry());
}
