#pragma once
// Pixel helpers of the drawing tests: a blank image to paint on and the colour
// of one of its pixels.
#include "platform/widgets/graphics.h"
#include <QColor>
#include <QImage>

inline QImage blank(int w, int h, QColor c = Qt::white)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

inline TColor px(const QImage &img, int x, int y)
{
    return QColorToColor(QColor(img.pixel(x, y)));
}
