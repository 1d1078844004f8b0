#include "htmlview/drawhelpers.h"

#include "htmlview/htmlsupport.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

void WrapTextInRect(QPainter &Canvas, int X1, int Y1, int X2, int Y2, QString S)
{
    const QFontMetrics fm(Canvas.font());
    const int lineHeight = fm.height();
    const int width = X2 - X1;
    const QRect box(X1, Y1, X2 - X1, Y2 - Y1);
    int y = Y1;
    QString line;
    auto drawLine = [&]() {
        Canvas.save();
        Canvas.setClipRect(box);
        Canvas.drawText(X1, y + fm.ascent(), line);
        Canvas.restore();
    };
    while (!S.isEmpty() && Y2 >= y + lineHeight) {
        S = TrimSpaces(S);
        const qsizetype blank = S.indexOf(QLatin1Char(' '));
        const QString word = blank < 0 ? S : S.left(blank);
        S = blank < 0 ? QString() : S.mid(blank + 1);
        if (fm.horizontalAdvance(line + word) > width) {
            if (!line.isEmpty()) {
                drawLine();
                y += lineHeight;
            }
            line = word + QLatin1Char(' ');
        } else
            line += word + QLatin1Char(' ');
    }
    if (!line.isEmpty() && Y2 >= y + lineHeight)
        drawLine();
}

int TextExtentWidth(const QFont &Font, const QString &S, int Count)
{
    return QFontMetrics(Font).horizontalAdvance(S.left(Count));
}

void Draw3DFrame(QPainter &Canvas, const QColor &Background, int X1, int Y1, int X2, int Y2, bool Raised)
{
    // Far-off edges are drawn only as far as the clip (or the device) and a
    // margin: positions anywhere in the integer range stay drawable.
    QRect reach = Canvas.hasClipping() ? Canvas.clipBoundingRect().toAlignedRect()
                                       : (Canvas.device() ? QRect(0, 0, Canvas.device()->width(), Canvas.device()->height())
                                                          : QRect());
    if (!reach.isNull()) {
        reach.adjust(-200, -200, 200, 200);
        Y1 = qMax(Y1, reach.top());
        Y2 = qMin(Y2, reach.bottom());
        X1 = qMax(X1, reach.left());
        X2 = qMin(X2, reach.right());
    }
    const QPalette pal = QGuiApplication::palette();
    const bool white = Background.rgb() == qRgb(255, 255, 255);
    const QColor light = white ? QColor(192, 192, 192) : pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    Canvas.save();
    Canvas.setPen(Raised ? light : dark);
    Canvas.drawLine(X1, Y2, X1, Y1);
    Canvas.drawLine(X1, Y1, X2, Y1);
    Canvas.setPen(Raised ? dark : light);
    Canvas.drawLine(X2, Y1, X2, Y2);
    Canvas.drawLine(X2, Y2, X1, Y2);
    Canvas.restore();
}
