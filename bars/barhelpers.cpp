#include "bars/barhelpers.h"
#include <QBuffer>
#include <QWidget>
#include <QFontMetrics>
#include <QHash>
#include "bars/barcontrol.h"
#include "bars/itemcontrols.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/rotatedtext.h"
#include "platform/widgets/screenhelpers.h"
#include "platform/widgets/shapedtexts.h"
#include "platform/shell/desktop.h"
#include <QPainter>
#include <QCursor>
#include <functional>
#include <unordered_map>

QString StripAccelerators(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i < text.size() - 1) {
            ++i;   // the next character is kept as it is ("&&" gives "&")
            out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

int AcceleratorPosition(const QString &text)
{
    int result = 0;
    int plainPos = 0;   // characters of the stripped text so far
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i < text.size() - 1) {
            ++i;
            ++plainPos;
            if (text[i] != QLatin1Char('&'))
                result = plainPos;
            continue;
        }
        ++plainPos;
    }
    return result;
}

QString FitText(TCanvas &dc, const QString &text, const TRect &rect)
{
    int n = int(text.size());
    while (n > 0 && dc.TextWidth(text.left(n)) > rect.Width())
        --n;
    return text.left(n);
}

int ClampUserWidth(int width)
{
    return width < 20 ? 20 : width > 600 ? 600 : width;
}

void DrawScrollArrow(TCanvas &dc, const TRect &rect, int direction, bool enabled)
{
    TClipSaver clip(dc);
    dc.IntersectClipRect(rect.Inflated(-4, -3));
    static const unsigned kinds[] = {DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT, DFCS_SCROLLUP, DFCS_SCROLLDOWN};
    TRect r = rect;
    dc.DrawFrameControl(r, DFC_SCROLL, kinds[direction & 3] | DFCS_FLAT | (enabled ? 0u : unsigned(DFCS_INACTIVE)));
}

namespace {

void rightTriangle(TCanvas &dc, int left, int top, int a, TColor color)
{
    for (int i = 0; i < a; ++i) {
        // Column i spans the rows top + i .. top + 2a - 2 - i.
        dc.FillRect(TRect(left + i, top + i, left + i + 1, top + 2 * a - 1 - i), color);
    }
}

} // namespace

void DrawSubMenuArrow(TCanvas &dc, const TRect &rect, int a, bool enabled, bool selected)
{
    const int left = rect.left + (rect.Width() - a) / 2;
    const int top = rect.top + (rect.Height() - (2 * a - 1)) / 2;
    if (!enabled) {
        // Embossed: two highlight lines along the lower edge.
        for (int i = 0; i < a; ++i)
            dc.FillRect(TRect(left + i + 1, top + 2 * a - 1 - i, left + i + 2, top + 2 * a - i), clBtnHighlight);
        rightTriangle(dc, left, top, a, clBtnShadow);
        return;
    }
    rightTriangle(dc, left, top, a, selected ? clHighlightText : clBtnText);
}

void DrawCaptionText(TCanvas &dc, const QString &text, const TRect &rect, bool vertical, bool selected,
                     bool enabled, unsigned flags)
{
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    auto paint = [&](int dx, int dy, TColor color) {
        dc.SetTextColor(color);
        TRect r = rect.Offsetted(dx, dy);
        if (!vertical) {
            dc.DrawText(text, r, flags | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
            return;
        }
        const int p = AcceleratorPosition(text);
        const QString plain = p > 0 ? StripAccelerators(text) : text;
        const QFontMetrics fm = dc.FontMetrics();
        const int L = fm.horizontalAdvance(plain);
        const int H = fm.height();
        const int a = flags & 3;
        const int offset = a == 0 ? 0 : a == 1 ? (r.Height() - L) / 2 : r.Height() - L;
        const int x = r.left + (r.Width() + H) / 2;
        const int y = r.top + offset;
        TextOutRotated270(dc, x, y, plain);
        if (p > 0) {
            const int start = fm.horizontalAdvance(plain.left(p - 1));
            const int len = fm.horizontalAdvance(plain.mid(p - 1, 1));
            const int lx = (r.left + r.right - H) / 2 + fm.descent() - 2;
            dc.FillRect(TRect(lx, y + start, lx + 1, y + start + len), color);
        }
    };
    if (enabled)
        paint(0, 0, selected ? clHighlightText : clBtnText);
    else if (selected)
        paint(0, 0, clGrayText);
    else {
        paint(1, 1, clBtnHighlight);
        paint(0, 0, clBtnShadow);
    }
    dc.SetBkMode(oldMode);
}

void GrayBitmap(QImage &bitmap, TColor transparent)
{
    if (bitmap.isNull())
        return;
    bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb skip = ColorToQColor(transparent).rgb() & 0xFFFFFF;
    for (int y = 0; y < bitmap.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == skip)
                continue;
            const int g = (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 3;
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
}

namespace {

QImage makeGlyphImage(int imageIndex, const TImageList *images, const QImage &bitmap, TColor imageBkColor,
                      bool grayed);

// The glyph as an image with its transparent pixels cleared. Prepared glyphs
// are kept: a bar paints the same few hundred glyphs again and again.
QImage glyphImage(int imageIndex, const TImageList *images, const QImage &bitmap, TColor imageBkColor,
                  bool grayed)
{
    struct Key
    {
        qint64 image;
        const TImageList *list;
        int index;
        int count;
        TColor bk;
        bool grayed;
        bool operator==(const Key &o) const
        {
            return image == o.image && list == o.list && index == o.index && count == o.count && bk == o.bk &&
                   grayed == o.grayed;
        }
    };
    struct KeyHash
    {
        size_t operator()(const Key &k) const
        {
            return std::hash<qint64>()(k.image) ^ (std::hash<const void *>()(k.list) << 1) ^ size_t(k.index) * 31 ^
                   size_t(k.bk) * 17 ^ size_t(k.grayed);
        }
    };
    static std::unordered_map<Key, QImage, KeyHash> cache;
    const Key key{bitmap.isNull() ? 0 : bitmap.cacheKey(), bitmap.isNull() ? images : nullptr,
                  bitmap.isNull() ? imageIndex : -1, images ? images->Count() : 0, imageBkColor, grayed};
    const auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    if (cache.size() > 8192)
        cache.clear();
    QImage img = makeGlyphImage(imageIndex, images, bitmap, imageBkColor, grayed);
    cache.emplace(key, img);
    return img;
}

QImage makeGlyphImage(int imageIndex, const TImageList *images, const QImage &bitmap, TColor imageBkColor,
                      bool grayed)
{
    QImage img;
    if (!bitmap.isNull())
        img = bitmap.convertToFormat(QImage::Format_ARGB32);
    else if (images && imageIndex >= 0 && imageIndex < images->Count()) {
        img = QImage(images->Width(), images->Height(), QImage::Format_ARGB32);
        img.fill(ColorToQColor(imageBkColor));
        QPainter p(&img);
        TCanvas c(&p);
        images->Draw(c, 0, 0, imageIndex, true);
    }
    if (img.isNull())
        return img;
    const QRgb transparent = img.pixel(0, img.height() - 1) & 0xFFFFFF;
    if (grayed)
        GrayBitmap(img, QColorToColor(QColor(transparent)));
    for (int y = 0; y < img.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == transparent || qAlpha(line[x]) == 0)
                line[x] = 0;
    }
    return img;
}

QImage tinted(const QImage &mask, TColor color)
{
    const QImage in = mask.convertToFormat(QImage::Format_ARGB32);
    QImage out(in.size(), QImage::Format_ARGB32);
    const QRgb c = ColorToQColor(color).rgb();
    for (int y = 0; y < in.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < in.width(); ++x)
            to[x] = qAlpha(from[x]) ? c : 0;
    }
    return out;
}

// Disabled glyphs are embossed from their dark pixels only, as a mask drawn
// over white keeps what differs from the light background.
QImage darkMask(const QImage &img)
{
    const QImage in = img.convertToFormat(QImage::Format_ARGB32);
    QImage out(in.size(), QImage::Format_ARGB32);
    for (int y = 0; y < in.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < in.width(); ++x) {
            const QRgb p = from[x];
            const bool dark = qAlpha(p) && (qRed(p) + qGreen(p) + qBlue(p)) / 3 < 192;
            to[x] = dark ? 0xFF000000u : 0u;
        }
    }
    return out;
}

} // namespace

void DrawGlyph(TCanvas &dc, const TBrush &background, const TRect &bounds, TColor imageBkColor, bool grayed,
               bool normal, int imageIndex, const TImageList *images, const QImage &bitmap, const TRect &dest)
{
    if (!bounds.IsEmpty()) {
        TBrush oldBrush;
        oldBrush.Assign(dc.Brush);
        dc.Brush.Assign(background);
        dc.FillRect(bounds);
        dc.Brush.Assign(oldBrush);
    }
    const QImage img = glyphImage(imageIndex, images, bitmap, imageBkColor, grayed);
    if (img.isNull())
        return;
    QPainter *p = dc.Painter();
    if (!p)
        return;
    // The painter already carries the canvas origin.
    const QRect target = dest.toQRect();
    if (normal) {
        p->drawImage(target, img);
        return;
    }
    const QImage mask = darkMask(img);
    p->drawImage(target.translated(1, 1), tinted(mask, clBtnHighlight));
    p->drawImage(target, tinted(mask, clBtnShadow));
}

void DrawFrameRect(TCanvas &dc, TRect rect, int width)
{
    for (int i = 0; i < width; ++i) {
        dc.DrawFocusRect(rect);
        rect.Inflate(-1, -1);
    }
}

const TBrush &CheckerBrush()
{
    // Rebuilt from the current system colours on each call's first use per
    // palette; the colours are resolved when the brush paints.
    static TBrush brush = [] {
        TBrush b;
        b.SetMonoPattern(HalftonePattern());
        return b;
    }();
    return brush;
}

QByteArray PngData(const QImage &image)
{
    QByteArray png;
    if (image.isNull())
        return png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void PlayMenuSound(TuxBarMenuSound kind)
{
    shell::playThemeSound(kind == msMenuPopup ? QStringLiteral("menu-popup") : QStringLiteral("menu-click"));
}

TRect GetWorkArea(const TPoint &point)
{
    return GetWorkAreaAtPoint(point);
}

bool IsVerticalBar(const TCustomuxBarControl *control)
{
    return control && !control->IsMenuControl() && IsVerticalStyle(control->DockingStyle());
}

bool IsRotatedBar(const TCustomuxBarControl *control)
{
    return IsVerticalBar(control) && control->RotateWhenVertical();
}

TuxBarItemVisible VisibleToItemVisible(bool visible)
{
    return visible ? ivAlways : ivNever;
}

namespace {

// The edit-sizing cursor: a bar with arrows to both sides, black on a white
// outline.
QCursor editSizingCursor()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    auto shape = [&p](const QColor &color, int grow) {
        p.fillRect(QRect(15 - grow, 8 - grow, 2 + 2 * grow, 16 + 2 * grow), color);
        p.fillRect(QRect(6 - grow, 15 - grow, 20 + 2 * grow, 2 + 2 * grow), color);
        for (int i = 1; i <= 4; ++i) {
            p.fillRect(QRect(6 + i - grow, 15 - i - grow, 1 + 2 * grow, 2 + 2 * i + 2 * grow), color);
            p.fillRect(QRect(25 - i - grow, 15 - i - grow, 1 + 2 * grow, 2 + 2 * i + 2 * grow), color);
        }
    };
    shape(Qt::white, 1);
    shape(Qt::black, 0);
    p.end();
    return QCursor(QPixmap::fromImage(img), 15, 15);
}

} // namespace

void RegisterBarCursors()
{
    const std::pair<int, Qt::CursorShape> cursors[] = {
        {crUxBarDrag, Qt::DragMoveCursor},
        {crUxBarDragCopy, Qt::DragCopyCursor},
        {crUxBarDragNoDrop, Qt::ForbiddenCursor},
    };
    for (const auto &[id, shape] : cursors)
        if (!HasScreenCursor(id))
            SetScreenCursor(id, QCursor(shape));
}

QCursor EditSizingCursor()
{
    // Drawn when first needed (customizing only): a start does not draw it.
    if (!HasScreenCursor(crUxBarEditSizing))
        SetScreenCursor(crUxBarEditSizing, editSizingCursor());
    return CursorOf(crUxBarEditSizing);
}

int FrameWidth() { return GetSystemMetrics(SM_CXFRAME); }
int FrameHeight() { return GetSystemMetrics(SM_CYFRAME); }
int BorderWidth() { return GetSystemMetrics(SM_CXBORDER); }
int SmallCaptionHeight() { return GetSystemMetrics(SM_CYSMCAPTION); }

TCustomuxBarControl *RootBarWindow(TCustomuxBarControl *control)
{
    while (control && control->ParentBar() && !control->Destroying())
        control = control->ParentBar();
    return control;
}

TCustomuxBarControl *ItemRootBarWindow(TuxBarItemControl *control)
{
    return control ? RootBarWindow(control->Parent()) : nullptr;
}

namespace {

struct TextWidthKey
{
    QString name;
    int size;
    int style;
    QString text;
    bool operator==(const TextWidthKey &o) const
    {
        return size == o.size && style == o.style && text == o.text && name == o.name;
    }
};

size_t qHash(const TextWidthKey &k, size_t seed = 0) noexcept
{
    return qHashMulti(seed, k.name, k.size, k.style, k.text);
}

} // namespace

int CachedTextWidth(const TFont &font, const QString &text)
{
    static QHash<TextWidthKey, int> widths;
    const TextWidthKey key{font.Name(), font.Size(), int(font.Style()), text};
    const auto it = widths.constFind(key);
    if (it != widths.constEnd())
        return it.value();
    if (widths.size() > 50000)
        widths.clear();
    // Shaped with the texts the bars' canvases draw: the caption measured
    // here is drawn from this measurement.
    const int w = ShapedTextWidth(font.toDrawingFont(), text);
    widths.insert(key, w);
    return w;
}

void MakeNoFocusPopup(QWidget *window)
{
    window->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
}
