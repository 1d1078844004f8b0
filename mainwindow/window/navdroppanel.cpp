#include "mainwindow/window/navdroppanel.h"

#include <QTreeWidget>

// The panel's face shows behind the navigator's caption and around the tree.
TNavigatorDropPanel::TNavigatorDropPanel(QWidget *parent) : TCustomControl(parent) {}

bool TNavigatorDropPanel::viewportPoint(TPoint clientPt, QPoint &point) const
{
    if (!m_navigator || m_navigator->isHidden())
        return false;
    const TPoint widgetPt = ClientToWidget(clientPt);
    point = m_navigator->viewport()->mapFrom(this, QPoint(widgetPt.x, widgetPt.y));
    return m_navigator->viewport()->rect().contains(point);
}

bool TNavigatorDropPanel::DragOver(TObject *source, TPoint clientPt, TDragState state)
{
    QPoint p;
    const bool inside = viewportPoint(clientPt, p);
    if (!OnNavigatorDragOver)
        return false;
    if (state == dsDragLeave) {
        OnNavigatorDragOver(source, p, state);
        return false;
    }
    return inside && OnNavigatorDragOver(source, p, state);
}

void TNavigatorDropPanel::DragDrop(TObject *source, TPoint clientPt)
{
    QPoint p;
    if (viewportPoint(clientPt, p) && OnNavigatorDragDrop)
        OnNavigatorDragDrop(source, p);
}
