#include "platform/widgets/rotatedtext.h"
#include <QPainter>

void TextOutRotated270(TCanvas &canvas, int x, int y, const QString &s)
{
    QPainter *p = canvas.Painter();
    if (!p || s.isEmpty())
        return;
    p->save();
    p->setFont(canvas.Font.toQFont());
    p->setPen(ColorToQColor(canvas.TextColor()));
    p->translate(x, y);   // the painter already carries the canvas origin
    p->rotate(90);
    // Turned clockwise, the cell's top edge lies on x and the cell extends left.
    const QFontMetrics fm(p->font());
    p->drawText(0, fm.ascent(), s);
    p->restore();
}
