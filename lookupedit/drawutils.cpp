#include "lookupedit/drawutils.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

QColor rgbOf(TColor c) { return ColorToQColor(c); }

// A mask of the image's shape: true where a pixel has the key colour (or, for
// keyless images, where it is opaque).
std::vector<bool> shapeOf(const QImage &img, QRgb key, bool useKey)
{
    const QImage src = img.convertToFormat(QImage::Format_ARGB32);
    std::vector<bool> out(size_t(src.width()) * size_t(src.height()));
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = line[x];
            out[size_t(y) * size_t(src.width()) + size_t(x)] =
                useKey ? (qAlpha(p) != 0 && (p & 0xFFFFFF) == (key & 0xFFFFFF)) : qAlpha(p) >= 128;
        }
    }
    return out;
}

void paintShape(QImage &target, int ox, int oy, const std::vector<bool> &shape, int w, int h, QRgb colour)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (shape[size_t(y) * size_t(w) + size_t(x)]) {
                const int tx = ox + x, ty = oy + y;
                if (tx >= 0 && ty >= 0 && tx < target.width() && ty < target.height())
                    target.setPixel(tx, ty, colour);
            }
}

} // namespace

COLORREF PaletteRelativeColor(TColor color) { return ColorToRGB(color) | 0x02000000u; }

QString ShortenTextToWidth(const QString &text, const TCanvas &canvas, int maxWidth)
{
    const int length = int(text.size());
    QString result = text;
    for (int k = 1; canvas.TextWidth(result) > maxWidth && k <= length; ++k)
        result = text.left(std::max(0, length - (k + 1))) + QStringLiteral("...");
    return result;
}

void PaintParentBackground(QWidget *control, TCanvas &canvas)
{
    QWidget *parent = control ? control->parentWidget() : nullptr;
    QPainter *p = canvas.Painter();
    if (!parent || !p)
        return;
    const QRect mine = control->geometry();
    // The parent alone (its background and its own painting), then the
    // siblings that lie under the control, lowest first.
    p->save();
    parent->render(p, QPoint(0, 0), QRegion(mine), QWidget::DrawWindowBackground);
    p->restore();
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w == control)
            break;
        if (!w || !w->isVisible() || w->isWindow() || !w->geometry().intersects(mine))
            continue;
        const QRect inter = w->geometry().intersected(mine);
        p->save();
        w->render(p, inter.topLeft() - mine.topLeft(), QRegion(inter.translated(-w->pos())),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
        p->restore();
    }
}

void StretchBitmapKeyed(TCanvas &canvas, int x, int y, int w, int h, const QImage &bitmap, int sx, int sy, int sw,
                        int sh, TColor transparent)
{
    if (bitmap.isNull())
        return;
    if (w < 1 || h < 1) {
        w = bitmap.width();
        h = bitmap.height();
    }
    if (sw < 1 || sh < 1) {
        sx = sy = 0;
        sw = bitmap.width();
        sh = bitmap.height();
    }
    QImage part = bitmap.copy(sx, sy, sw, sh).convertToFormat(QImage::Format_ARGB32);
    if (transparent != kNoTransparentColor) {
        QRgb key;
        if (bitmap.depth() == 1)
            key = qRgb(255, 255, 255);
        else if (transparent == kBottomLeftTransparentColor)
            key = bitmap.pixel(0, bitmap.height() - 1);
        else
            key = rgbOf(transparent).rgb();
        for (int yy = 0; yy < part.height(); ++yy) {
            QRgb *line = reinterpret_cast<QRgb *>(part.scanLine(yy));
            for (int xx = 0; xx < part.width(); ++xx)
                if ((line[xx] & 0xFFFFFF) == (key & 0xFFFFFF))
                    line[xx] = 0;
        }
    }
    canvas.StretchDraw(Bounds(x, y, w, h), part);
}

void DrawBitmapKeyed(TCanvas &canvas, int x, int y, const QImage &bitmap, TColor transparent)
{
    StretchBitmapKeyed(canvas, x, y, bitmap.width(), bitmap.height(), bitmap, 0, 0, bitmap.width(), bitmap.height(),
                       transparent);
}

QImage MakeEmbossedBitmap(const QImage &source, TColor key, TColor back, bool drawHighlight, TColor shadow,
                          TColor highlight)
{
    QImage r(source.size(), QImage::Format_RGB32);
    if (source.isNull())
        return r;
    r.fill(rgbOf(back));
    const QRgb k = source.depth() == 1 ? qRgb(255, 255, 255) : rgbOf(key).rgb();
    const std::vector<bool> shape = shapeOf(source, k, true);
    if (drawHighlight)
        paintShape(r, 1, 1, shape, source.width(), source.height(), rgbOf(highlight).rgb());
    paintShape(r, 0, 0, shape, source.width(), source.height(), rgbOf(shadow).rgb());
    return r;
}

QImage MakeDisabledBitmap(const QImage &source)
{
    return MakeEmbossedBitmap(source, clBlack, clBtnFace, true, clBtnShadow, clBtnHighlight);
}

void DrawImageEmbossed(const TImageList &images, TCanvas &canvas, int x, int y, int index, bool drawHighlight,
                       TColor shadow, TColor highlight)
{
    const QImage img = images.Image(index);
    if (img.isNull())
        return;
    const std::vector<bool> shape = shapeOf(img, 0, false);
    QImage layer(img.size() + QSize(1, 1), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    if (drawHighlight)
        paintShape(layer, 1, 1, shape, img.width(), img.height(), rgbOf(highlight).rgb());
    paintShape(layer, 0, 0, shape, img.width(), img.height(), rgbOf(shadow).rgb());
    canvas.Draw(x, y, layer);
}

bool ThreadOwnsActiveWindow() { return QApplication::activeWindow() != nullptr; }
