// Queries of the tree list that need its layout record.
#include "treelist/tree/treelist.h"

bool TCustomuxTreeList::IsOnHeaderButton(QPoint point, int &part, int column)
{
    part = 0;
    const TuxTreeListDrawInfo &info = drawInfo();
    for (const TuxTreeListDrawHeader &h : info.Headers) {
        if (h.AbsoluteIndex != column || !h.VisibleRect.Contains(TPoint(point.x(), point.y())))
            continue;
        part = 1;
        const TRect r = h.HeaderRect.Inflated(-2, -2);
        if (r.Width() >= 16 && point.x() >= r.right - 15 && point.x() < r.right && point.y() >= r.top
            && point.y() < r.bottom)
            part = 2;
        break;
    }
    return part != 0;
}
