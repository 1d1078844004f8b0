// Pictures of the tree list's cursors and of the full-scroll origin.
#include "treelist/tree/tlcursors.h"

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap cursorCanvas(QImage &img)
{
    return QPixmap::fromImage(img);
}

// An arrow head of the scroll pictures, pointing in one of four directions
// (0 left, 1 up, 2 right, 3 down), its tip at (x, y).
void arrowHead(QPainter &p, int x, int y, int direction, int size)
{
    QPolygon tri;
    switch (direction) {
    case 0: tri << QPoint(x, y) << QPoint(x + size, y - size) << QPoint(x + size, y + size); break;
    case 1: tri << QPoint(x, y) << QPoint(x - size, y + size) << QPoint(x + size, y + size); break;
    case 2: tri << QPoint(x, y) << QPoint(x - size, y - size) << QPoint(x - size, y + size); break;
    default: tri << QPoint(x, y) << QPoint(x - size, y - size) << QPoint(x + size, y - size); break;
    }
    p.drawPolygon(tri);
}

QPixmap scrollCursor(bool left, bool up, bool right, bool down)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(15, 15), 2, 2);
    if (left) arrowHead(p, 3, 15, 0, 5);
    if (up) arrowHead(p, 15, 3, 1, 5);
    if (right) arrowHead(p, 27, 15, 2, 5);
    if (down) arrowHead(p, 15, 27, 3, 5);
    p.end();
    return cursorCanvas(img);
}

QPixmap deleteCursor()
{
    // An arrow with a cross below it: the dragged item goes away.
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 15);
    arrow.lineTo(4, 11);
    arrow.lineTo(7, 17);
    arrow.lineTo(9, 16);
    arrow.lineTo(6, 10);
    arrow.lineTo(11, 10);
    arrow.closeSubpath();
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPath(arrow);
    QPen cross(Qt::black, 3);
    p.setPen(cross);
    p.drawLine(14, 16, 24, 26);
    p.drawLine(24, 16, 14, 26);
    p.end();
    return cursorCanvas(img);
}

QPixmap dragCopyCursor(bool multiple)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(6, 14, 10, 8);
    if (multiple)
        p.drawRect(9, 17, 10, 8);
    p.setBrush(Qt::black);
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 12);
    arrow.lineTo(3, 9);
    arrow.lineTo(8, 9);
    arrow.closeSubpath();
    p.drawPath(arrow);
    // The plus of a copy.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(22, 16, 22, 24);
    p.drawLine(18, 20, 26, 20);
    p.end();
    return cursorCanvas(img);
}

} // namespace

void EnsureTreeListCursors()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SetScreenCursor(crUxTLDelete, QCursor(deleteCursor(), 0, 0));
    SetScreenCursor(crUxTLFullScroll, QCursor(scrollCursor(true, true, true, true), 15, 15));
    SetScreenCursor(crUxTLHorScroll, QCursor(scrollCursor(true, false, true, false), 15, 15));
    SetScreenCursor(crUxTLVerScroll, QCursor(scrollCursor(false, true, false, true), 15, 15));
    SetScreenCursor(crUxTLUpScroll, QCursor(scrollCursor(false, true, false, false), 15, 15));
    SetScreenCursor(crUxTLRightScroll, QCursor(scrollCursor(false, false, true, false), 15, 15));
    SetScreenCursor(crUxTLDownScroll, QCursor(scrollCursor(false, false, false, true), 15, 15));
    SetScreenCursor(crUxTLLeftScroll, QCursor(scrollCursor(true, false, false, false), 15, 15));
    SetScreenCursor(crUxTLDragCopy, QCursor(dragCopyCursor(false), 0, 0));
    SetScreenCursor(crUxTLMultiDragCopy, QCursor(dragCopyCursor(true), 0, 0));
}

QImage FullScrollPicture(TuxFullScrollKind kind)
{
    QImage img(28, 28, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(14, 14), 2, 2);
    const bool horz = kind != fsVertical, vert = kind != fsHorizontal;
    if (horz) {
        arrowHead(p, 3, 14, 0, 4);
        arrowHead(p, 25, 14, 2, 4);
    }
    if (vert) {
        arrowHead(p, 14, 3, 1, 4);
        arrowHead(p, 14, 25, 3, 4);
    }
    return img;
}
