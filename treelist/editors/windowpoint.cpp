#include "treelist/editors/windowpoint.h"

#include "platform/widgets/control.h"

bool WindowPointFromScreen(QWidget *window, TPoint &point)
{
    if (!window)
        return false;
    if (auto *c = dynamic_cast<TCustomControl *>(window)) {
        point = c->ClientToWidget(c->ScreenToClient(point));
        return true;
    }
    point = TPoint::fromQPoint(window->mapFromGlobal(point.toQPoint()));
    return true;
}
