#include "platform/widgets/canvas.h"
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>

namespace {

struct PrefixText
{
    QString text;
    int underline = -1;  // index in text of the underlined character, -1 none
};

// "&x" underlines x, "&&" is one "&".
PrefixText stripPrefix(const QString &s, bool hideUnderline)
{
    PrefixText out;
    out.text.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
                out.text += QLatin1Char('&');
                ++i;
                continue;
            }
            if (i + 1 < s.size()) {
                if (!hideUnderline && out.underline < 0)
                    out.underline = out.text.size();
                continue;
            }
            continue;  // a trailing "&" shows nothing
        }
        out.text += s[i];
    }
    return out;
}

QStringList splitLines(const QString &s)
{
    QStringList lines;
    QString cur;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
            if (ch == QLatin1Char('\r') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            cur += ch;
        }
    }
    lines << cur;
    return lines;
}

} // namespace

TCanvas::TCanvas(QPaintDevice *device) : m_own(std::make_unique<QPainter>(device)), m_painter(m_own.get())
{
    init();
}

TCanvas::TCanvas(QPainter *painter) : m_painter(painter)
{
    init();
}

TCanvas::~TCanvas()
{
    if (m_own)
        m_own->end();
}

void TCanvas::init()
{
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    m_textColor = Font.Color();
    Font.OnChange = [this] { m_textColor = Font.Color(); m_fontDirty = true; };
    Brush.OnChange = [this] {
        m_bkColor = Brush.Color();
        m_bkMode = Brush.Style() == bsClear ? TRANSPARENT : OPAQUE;
    };
    m_bkColor = Brush.Color();
}

void TCanvas::SetOrigin(int x, int y)
{
    const QRegion clip = deviceClip();
    const bool on = HasClip();
    m_origin = TPoint(x, y);
    QTransform t;
    t.translate(x, y);
    m_painter->setTransform(t);
    m_painter->setBrushOrigin(-x, -y);
    setDeviceClip(clip, on);
}

TSize TCanvas::DeviceSize() const
{
    QPaintDevice *d = m_painter->device();
    return d ? TSize(d->width(), d->height()) : TSize();
}

const QFont &TCanvas::qfont() const
{
    if (m_fontDirty || m_fontSlot < 0) {
        m_fontDirty = false;
        const QString name = Font.Name();
        const int size = Font.Size();
        const TFontStyles style = Font.Style();
        int found = -1;
        for (int i = 0; i < kFontSlots; ++i) {
            const FontSlot &f = m_fonts[i];
            if (f.metrics && f.size == size && f.style == style && f.name == name) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            found = m_nextFontSlot;
            m_nextFontSlot = (m_nextFontSlot + 1) % kFontSlots;
            FontSlot &f = m_fonts[found];
            f.name = name;
            f.size = size;
            f.style = style;
            f.font = Font.toDrawingFont();
            f.metrics = std::make_unique<QFontMetrics>(f.font, m_painter->device());
            f.texts = ShapedTextsFor(f.font, m_painter->device());
        }
        m_fontSlot = found;
    }
    return m_fonts[m_fontSlot].font;
}

QFontMetrics TCanvas::FontMetrics() const
{
    qfont();
    return *m_fonts[m_fontSlot].metrics;
}

void TCanvas::applyFont()
{
    const QFont &f = qfont();
    if (!(m_painter->font() == f))
        m_painter->setFont(f);
}

const TShapedText &TCanvas::shaped(const QString &s) const
{
    qfont();
    bool made = false;
    const TShapedText &text = m_fonts[m_fontSlot].texts->Text(s, m_painter->layoutDirection(), m_painter->device(), &made);
    if (made)
        ++m_shapedCount;
    return text;
}

// The text with its baseline at the font's ascent below y, as drawText puts it.
void TCanvas::drawShaped(int x, int y, const QString &s)
{
    const TShapedText &t = shaped(s);
    if (t.layout)
        t.layout->draw(m_painter, QPointF(x, y + FontMetrics().ascent() - t.ascent));
}

// ---- brushes and pens ------------------------------------------------------------

QBrush TCanvas::qbrush(const TBrush &b) const
{
    switch (b.Style()) {
    case bsClear: return QBrush(Qt::NoBrush);
    case bsSolid: return QBrush(ColorToQColor(b.Color()));
    case bsHorizontal: return QBrush(ColorToQColor(b.Color()), Qt::HorPattern);
    case bsVertical: return QBrush(ColorToQColor(b.Color()), Qt::VerPattern);
    case bsFDiagonal: return QBrush(ColorToQColor(b.Color()), Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(ColorToQColor(b.Color()), Qt::BDiagPattern);
    case bsCross: return QBrush(ColorToQColor(b.Color()), Qt::CrossPattern);
    case bsDiagCross: return QBrush(ColorToQColor(b.Color()), Qt::DiagCrossPattern);
    case bsPattern:
        if (b.IsMonoPattern()) {
            QImage img(8, 8, QImage::Format_RGB32);
            const QRgb fg = ColorToQColor(m_textColor).rgb();
            const QRgb bg = ColorToQColor(m_bkColor).rgb();
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    img.setPixel(c, r, (b.MonoRows()[r] & (0x80 >> c)) ? fg : bg);
            return QBrush(img);
        }
        return b.Bitmap().isNull() ? QBrush(ColorToQColor(b.Color())) : QBrush(b.Bitmap());
    }
    return QBrush();
}

QPen TCanvas::qpen() const
{
    if (Pen.Style() == psClear)
        return QPen(Qt::NoPen);
    QPen p(ColorToQColor(Pen.Color()));
    p.setWidth(Pen.Width() <= 1 ? 0 : Pen.Width());
    switch (Pen.Style()) {
    case psDash: p.setStyle(Qt::DashLine); break;
    case psDot: p.setStyle(Qt::DotLine); break;
    case psDashDot: p.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    default: p.setStyle(Qt::SolidLine); break;
    }
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// The raster engine hands a fill of many scanlines under a clip region to
// worker threads and waits for them; on a busy machine the wait costs more
// than the fill. Under a region the fill goes in bands too short for that.
template <typename Paint>
void TCanvas::fillBands(const QRect &r, const Paint &paint)
{
    constexpr int kBand = 16;
    if (!m_regionClip || r.height() <= kBand) {
        m_painter->fillRect(r, paint);
        return;
    }
    for (int y = r.top(); y <= r.bottom(); y += kBand)
        m_painter->fillRect(QRect(r.left(), y, r.width(), std::min(kBand, r.bottom() + 1 - y)), paint);
}

void TCanvas::fillWith(const TRect &r, const TBrush &b)
{
    if (r.IsEmpty() || b.Style() == bsClear)
        return;
    fillBands(r.toQRect(), qbrush(b));
}

// ---- shapes -----------------------------------------------------------------------

void TCanvas::FillRect(const TRect &r)
{
    fillWith(r, Brush);
}

void TCanvas::FillRect(const TRect &r, TColor color)
{
    if (r.IsEmpty() || color == clNone)
        return;
    fillBands(r.toQRect(), ColorToQColor(color));
}

void TCanvas::hLine(int x1, int x2, int y, const QColor &c)
{
    if (x2 <= x1)
        return;
    fillBands(QRect(x1, y, x2 - x1, 1), c);
}

void TCanvas::vLine(int x, int y1, int y2, const QColor &c)
{
    if (y2 <= y1)
        return;
    fillBands(QRect(x, y1, 1, y2 - y1), c);
}

void TCanvas::FrameRect(const TRect &r)
{
    if (r.IsEmpty() || Brush.Style() == bsClear)
        return;
    const QBrush b = qbrush(Brush);
    m_painter->fillRect(QRect(r.left, r.top, r.Width(), 1), b);
    m_painter->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), b);
    fillBands(QRect(r.left, r.top, 1, r.Height()), b);
    fillBands(QRect(r.right - 1, r.top, 1, r.Height()), b);
}

void TCanvas::Rectangle(const TRect &r)
{
    if (r.IsEmpty())
        return;
    const int w = Pen.Style() == psClear ? 0 : Pen.Width();
    fillWith(r.Inflated(-w, -w), Brush);
    if (w == 0)
        return;
    if (Pen.Style() == psSolid || Pen.Style() == psInsideFrame || w > 1) {
        const QColor c = ColorToQColor(Pen.Color());
        for (int i = 0; i < w; ++i) {
            const TRect f = r.Inflated(-i, -i);
            if (f.IsEmpty())
                break;
            hLine(f.left, f.right, f.top, c);
            hLine(f.left, f.right, f.bottom - 1, c);
            vLine(f.left, f.top, f.bottom, c);
            vLine(f.right - 1, f.top, f.bottom, c);
        }
    } else {
        m_painter->setPen(qpen());
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    }
}

void TCanvas::Ellipse(const TRect &r)
{
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setPen(qpen());
    m_painter->setBrush(qbrush(Brush));
    m_painter->drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    m_painter->restore();
}

void TCanvas::drawLineRaw(int x1, int y1, int x2, int y2, const QColor &c)
{
    if (x1 == x2 && y1 == y2)
        return;
    if (y1 == y2) {  // horizontal: end point excluded
        if (x2 > x1)
            hLine(x1, x2, y1, c);
        else
            hLine(x2 + 1, x1 + 1, y1, c);
        return;
    }
    if (x1 == x2) {
        if (y2 > y1)
            vLine(x1, y1, y2, c);
        else
            vLine(x1, y2 + 1, y1 + 1, c);
        return;
    }
    // Any other slope: Bresenham without the end point.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (!(x == x2 && y == y2)) {
        m_painter->fillRect(QRect(x, y, 1, 1), c);
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

void TCanvas::LineTo(int x, int y)
{
    if (Pen.Style() == psClear) {
        m_penPos = TPoint(x, y);
        return;
    }
    if (Pen.Mode() != pmCopy) {
        m_painter->save();
        m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        QColor c = Pen.Mode() == pmNot ? QColor(255, 255, 255) : ColorToQColor(Pen.Color());
        if (Pen.Mode() == pmNotXor)
            c = QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
        drawLineRaw(m_penPos.x, m_penPos.y, x, y, c);
        m_painter->restore();
    } else if (Pen.Style() == psSolid && Pen.Width() <= 1) {
        drawLineRaw(m_penPos.x, m_penPos.y, x, y, ColorToQColor(Pen.Color()));
    } else {
        m_painter->setPen(qpen());
        m_painter->drawLine(m_penPos.x, m_penPos.y, x, y);
    }
    m_penPos = TPoint(x, y);
}

void TCanvas::Polyline(const std::vector<TPoint> &pts)
{
    if (pts.empty())
        return;
    MoveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i)
        LineTo(pts[i].x, pts[i].y);
}

void TCanvas::Polygon(const std::vector<TPoint> &pts)
{
    if (pts.size() < 2)
        return;
    QPolygon poly;
    for (const TPoint &p : pts)
        poly << QPoint(p.x, p.y);
    m_painter->save();
    m_painter->setPen(Pen.Style() == psClear ? QPen(Qt::NoPen) : QPen(ColorToQColor(Pen.Color()), 0));
    m_painter->setBrush(qbrush(Brush));
    m_painter->drawPolygon(poly);
    m_painter->restore();
}

TColor TCanvas::Pixel(int x, int y) const
{
    auto *img = dynamic_cast<QImage *>(m_painter->device());
    const int dx = x + m_origin.x, dy = y + m_origin.y;
    if (!img || dx < 0 || dy < 0 || dx >= img->width() || dy >= img->height())
        return clNone;
    return QColorToColor(QColor(img->pixel(dx, dy)).toRgb());
}

void TCanvas::SetPixel(int x, int y, TColor c)
{
    m_painter->fillRect(QRect(x, y, 1, 1), ColorToQColor(c));
}

void TCanvas::InvertRect(const TRect &r)
{
    if (r.IsEmpty())
        return;
    m_painter->save();
    m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    m_painter->fillRect(r.toQRect(), QColor(255, 255, 255));
    m_painter->restore();
}

void TCanvas::DrawFocusRect(const TRect &r)
{
    if (r.IsEmpty())
        return;
    m_painter->save();
    m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    auto dot = [&](int x, int y) {
        if (((x + m_origin.x) + (y + m_origin.y)) % 2 == 0)
            m_painter->fillRect(QRect(x, y, 1, 1), white);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.bottom - 1 != r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 != r.left)
            dot(r.right - 1, y);
    }
    m_painter->restore();
}

// ---- text -------------------------------------------------------------------------

int TCanvas::TextWidth(const QString &s) const
{
    return FontMetrics().horizontalAdvance(s);
}

int TCanvas::TextHeight(const QString &) const
{
    return FontMetrics().height();
}

TSize TCanvas::TextExtent(const QString &s) const
{
    const int width = shaped(s).width;
    return TSize(width, FontMetrics().height());
}

void TCanvas::TextOut(int x, int y, const QString &s)
{
    const QFontMetrics fm = FontMetrics();
    const int width = shaped(s).width;
    if (m_bkMode == OPAQUE)
        FillRect(Bounds(x, y, width, fm.height()), m_bkColor);
    applyFont();
    m_painter->setPen(ColorToQColor(m_textColor));
    drawShaped(x, y, s);
    m_penPos = TPoint(x + width, y);
}

void TCanvas::TextRect(const TRect &r, int x, int y, const QString &s)
{
    ExtTextOut(x, y, ETO_CLIPPED | (Brush.Style() != bsClear ? unsigned(ETO_OPAQUE) : 0u), &r, s);
}

void TCanvas::ExtTextOut(int x, int y, unsigned options, const TRect *rect, const QString &str, int length)
{
    const QString s = length < 0 ? str : str.left(length);
    const QFontMetrics fm = FontMetrics();
    const bool clipped = rect && (options & ETO_CLIPPED);
    if (clipped) {
        SaveClip();
        IntersectClipRect(*rect);
    }
    if (rect && (options & ETO_OPAQUE))
        FillRect(*rect, m_bkColor);
    else if (m_bkMode == OPAQUE)
        FillRect(Bounds(x, y, shaped(s).width, fm.height()), m_bkColor);
    applyFont();
    m_painter->setPen(ColorToQColor(m_textColor));
    drawShaped(x, y, s);
    if (clipped)
        RestoreClip();
}

// A line that is drawn is measured on the layout it is drawn with (kept for
// the canvas's life, see shaped()); a tab-expanded line in its parts.
int TCanvas::lineWidth(const QString &s, bool expandTabs) const
{
    if (!expandTabs || !s.contains(QLatin1Char('\t')))
        return shaped(s).width;
    return probeWidth(s, expandTabs);
}

// The width of a text only tried while a line is broken or shortened, mostly
// never drawn: measured without keeping its layout.
int TCanvas::probeWidth(const QString &s, bool expandTabs) const
{
    const QFontMetrics fm = FontMetrics();
    if (!expandTabs || !s.contains(QLatin1Char('\t')))
        return fm.horizontalAdvance(s);
    const int stop = 8 * fm.averageCharWidth();
    int x = 0;
    const QStringList parts = s.split(QLatin1Char('\t'));
    for (int i = 0; i < parts.size(); ++i) {
        x += fm.horizontalAdvance(parts[i]);
        if (i + 1 < parts.size() && stop > 0)
            x = (x / stop + 1) * stop;
    }
    return x;
}

void TCanvas::drawTextLine(int x, int y, const QString &s, int underlineAt, bool expandTabs)
{
    const QFontMetrics fm = FontMetrics();
    const QColor color = ColorToQColor(m_textColor);
    applyFont();
    m_painter->setPen(color);
    if (expandTabs && s.contains(QLatin1Char('\t'))) {
        const int stop = 8 * fm.averageCharWidth();
        int cx = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (int i = 0; i < parts.size(); ++i) {
            m_painter->drawText(QPoint(x + cx, y + fm.ascent()), parts[i]);
            cx += fm.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size() && stop > 0)
                cx = (cx / stop + 1) * stop;
        }
    } else {
        drawShaped(x, y, s);
    }
    if (underlineAt >= 0 && underlineAt < s.size()) {
        const int ux = x + fm.horizontalAdvance(s.left(underlineAt));
        const int uw = fm.horizontalAdvance(s.mid(underlineAt, 1));
        hLine(ux, ux + uw, y + fm.ascent() + 1, color);
    }
}

int TCanvas::DrawText(const QString &str, TRect &r, unsigned fmt, int length)
{
    const QString src = length < 0 ? str : str.left(length);
    const QFontMetrics fm = FontMetrics();
    const int lineH = fm.height();
    const bool single = fmt & DT_SINGLELINE;
    const bool wrap = (fmt & DT_WORDBREAK) && !single;
    const bool tabs = fmt & DT_EXPANDTABS;
    const int maxW = r.Width();

    // Lines with their prefix underline.
    struct Line { QString text; int underline; };
    std::vector<Line> lines;
    PrefixText pt = (fmt & DT_NOPREFIX) ? PrefixText{src, -1} : stripPrefix(src, fmt & DT_HIDEPREFIX);
    if (fmt & DT_PREFIXONLY)
        pt.text = QString(pt.text.size(), QLatin1Char(' '));
    if (single) {
        lines.push_back({pt.text, pt.underline});
    } else {
        int offset = 0;
        const QStringList raw = splitLines(pt.text);
        for (const QString &l : raw) {
            const int lineStart = offset;
            offset += l.size() + 1;
            auto underlineIn = [&](int start, int len) {
                if (pt.underline >= lineStart + start && pt.underline < lineStart + start + len)
                    return pt.underline - lineStart - start;
                return -1;
            };
            if (!wrap || lineWidth(l, tabs) <= maxW) {
                lines.push_back({l, underlineIn(0, l.size())});
                continue;
            }
            // Greedy word wrap at blanks; a word wider than the rectangle stays whole.
            const int n = l.size();
            int start = 0;
            while (start < n) {
                int best = -1, i = start;
                while (i < n) {
                    int next = i;
                    while (next < n && l[next] != QLatin1Char(' '))
                        ++next;
                    if (probeWidth(l.mid(start, next - start), tabs) > maxW)
                        break;
                    best = next;
                    i = next;
                    while (i < n && l[i] == QLatin1Char(' '))
                        ++i;
                    if (i == next)
                        break;
                }
                if (best < 0) {  // the first word alone is too wide: it stays whole
                    best = start;
                    while (best < n && l[best] != QLatin1Char(' '))
                        ++best;
                }
                const QString piece = l.mid(start, best - start);
                lines.push_back({piece, underlineIn(start, piece.size())});
                start = best;
                while (start < n && l[start] == QLatin1Char(' '))
                    ++start;
            }
        }
    }

    // Ellipsis per line.
    if (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (Line &ln : lines) {
            if (lineWidth(ln.text, tabs) <= maxW)
                continue;
            const QString ell = QStringLiteral("...");
            if (fmt & DT_PATH_ELLIPSIS) {
                const int sep = std::max(ln.text.lastIndexOf(QLatin1Char('\\')), ln.text.lastIndexOf(QLatin1Char('/')));
                if (sep > 0) {
                    const QString tail = ln.text.mid(sep);
                    QString head = ln.text.left(sep);
                    while (!head.isEmpty() && probeWidth(head + ell + tail, tabs) > maxW)
                        head.chop(1);
                    if (probeWidth(head + ell + tail, tabs) <= maxW) {
                        ln.text = head + ell + tail;
                        ln.underline = -1;
                        continue;
                    }
                }
            }
            QString t = ln.text;
            while (!t.isEmpty() && probeWidth(t + ell, tabs) > maxW)
                t.chop(1);
            ln.text = t + ell;
            if (ln.underline >= t.size())
                ln.underline = -1;
        }
    }

    int textW = 0;
    for (const Line &ln : lines)
        textW = std::max(textW, lineWidth(ln.text, tabs));
    const int textH = lineH * int(lines.size());

    if (fmt & DT_CALCRECT) {
        r.right = r.left + textW;
        r.bottom = r.top + textH;
        return textH;
    }

    int y = r.top;
    if (single) {
        if (fmt & DT_VCENTER)
            y = r.top + (r.Height() - lineH) / 2;
        else if (fmt & DT_BOTTOM)
            y = r.bottom - lineH;
    }
    const bool clip = !(fmt & DT_NOCLIP);
    if (clip) {
        SaveClip();
        IntersectClipRect(r);
    }
    for (const Line &ln : lines) {
        const int w = lineWidth(ln.text, tabs);
        int x = r.left;
        if (fmt & DT_CENTER)
            x = r.left + (r.Width() - w) / 2;
        else if (fmt & DT_RIGHT)
            x = r.right - w;
        if (m_bkMode == OPAQUE)
            FillRect(Bounds(x, y, w, lineH), m_bkColor);
        drawTextLine(x, y, ln.text, ln.underline, tabs);
        y += lineH;
    }
    if (clip)
        RestoreClip();
    if (single && (fmt & (DT_VCENTER | DT_BOTTOM)))
        return y - r.top;
    return textH;
}

// ---- 3-D frames -------------------------------------------------------------------

bool TCanvas::DrawEdge(TRect &r, unsigned edge, unsigned flags)
{
    struct Pass { QColor tl, br; };
    std::vector<Pass> passes;
    const bool flat = flags & BF_FLAT, mono = flags & BF_MONO, soft = flags & BF_SOFT;
    auto sys = [](TColor c) { return ColorToQColor(c); };
    if (edge & BDR_OUTER) {
        if (mono)
            passes.push_back({sys(clWindowFrame), sys(clWindowFrame)});
        else if (flat)
            passes.push_back({sys(clBtnShadow), sys(clBtnShadow)});
        else if (edge & BDR_RAISEDOUTER)
            passes.push_back({sys(soft ? clBtnHighlight : cl3DLight), sys(cl3DDkShadow)});
        else
            passes.push_back({sys(clBtnShadow), sys(clBtnHighlight)});
    }
    if (edge & BDR_INNER) {
        if (mono)
            passes.push_back({sys(clWindow), sys(clWindow)});
        else if (flat)
            passes.push_back({sys(clBtnFace), sys(clBtnFace)});
        else if (edge & BDR_RAISEDINNER)
            passes.push_back({sys(soft ? cl3DLight : clBtnHighlight), sys(clBtnShadow)});
        else
            passes.push_back({sys(cl3DDkShadow), sys(cl3DLight)});
    }
    TRect in = r;
    for (const Pass &p : passes) {
        if (in.IsEmpty())
            break;
        if (flags & BF_TOP)
            hLine(in.left, in.right, in.top, p.tl);
        if (flags & BF_LEFT)
            vLine(in.left, in.top, in.bottom, p.tl);
        if (flags & BF_BOTTOM)
            hLine(in.left, in.right, in.bottom - 1, p.br);
        if (flags & BF_RIGHT)
            vLine(in.right - 1, in.top, in.bottom, p.br);
        if (flags & BF_LEFT) ++in.left;
        if (flags & BF_TOP) ++in.top;
        if (flags & BF_RIGHT) --in.right;
        if (flags & BF_BOTTOM) --in.bottom;
    }
    if ((flags & BF_MIDDLE) && !in.IsEmpty())
        FillRect(in, mono ? clWindow : clBtnFace);
    if (flags & BF_ADJUST)
        r = in;
    return true;
}

void TCanvas::drawCheckMark(const TRect &box, const QColor &c)
{
    // The classic 7 x 7 tick, centred.
    const int x0 = box.left + (box.Width() - 7) / 2;
    const int y0 = box.top + (box.Height() - 7) / 2;
    static const int top[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        m_painter->fillRect(QRect(x0 + i, y0 + top[i], 1, 3), c);
}

void TCanvas::drawArrow(const TRect &r, int dir, const QColor &c)
{
    // dir: 0 up, 1 down, 2 left, 3 right. A triangle of base 2k-1 and height k.
    const int s = std::min(r.Width(), r.Height());
    const int k = std::max(2, (s + 4) / 4);
    const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
    for (int i = 0; i < k; ++i) {
        const int half = (dir == 0 || dir == 2) ? i : k - 1 - i;
        if (dir <= 1) {
            const int y = cy - k / 2 + i;
            hLine(cx - half, cx + half + 1, y, c);
        } else {
            const int x = cx - k / 2 + i;
            vLine(x, cy - half, cy + half + 1, c);
        }
    }
}

bool TCanvas::DrawFrameControl(TRect &r, unsigned type, unsigned state)
{
    const bool pushed = state & DFCS_PUSHED, flat = state & DFCS_FLAT, mono = state & DFCS_MONO;
    const bool inactive = state & DFCS_INACTIVE;
    const unsigned kind = state & 0xFF;
    auto buttonFace = [&](TRect &rc) {
        if (mono) {
            DrawEdge(rc, BDR_RAISEDOUTER, BF_RECT | BF_MONO | BF_ADJUST);
            FillRect(rc, clWindow);
        } else if (flat) {
            DrawEdge(rc, pushed ? BDR_SUNKENOUTER : BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
            if (!(state & DFCS_TRANSPARENT))
                FillRect(rc, clBtnFace);
        } else {
            DrawEdge(rc, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
            if (!(state & DFCS_TRANSPARENT))
                FillRect(rc, clBtnFace);
        }
    };
    const QColor glyph = ColorToQColor(inactive ? clGrayText : clBtnText);

    switch (type) {
    case DFC_BUTTON: {
        if (kind & DFCS_BUTTONPUSH) {
            TRect rc = r;
            buttonFace(rc);
            if (state & DFCS_ADJUSTRECT)
                r = rc;
            return true;
        }
        // Check and radio boxes are square, centred vertically at the left.
        const int size = std::min(r.Width(), r.Height());
        TRect box = Bounds(r.left, r.top + (r.Height() - size) / 2, size, size);
        const bool radio = kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK);
        const bool checked = state & DFCS_CHECKED;
        if (radio) {
            m_painter->save();
            m_painter->setRenderHint(QPainter::Antialiasing, false);
            const QRect q = box.toQRect().adjusted(0, 0, -1, -1);
            m_painter->setPen(QPen(ColorToQColor(flat || mono ? clBtnShadow : clBtnShadow), 0));
            m_painter->setBrush(ColorToQColor(inactive || pushed ? clBtnFace : clWindow));
            m_painter->drawEllipse(q);
            if (checked) {
                const int d = std::max(2, size / 3);
                m_painter->setPen(Qt::NoPen);
                m_painter->setBrush(glyph);
                m_painter->drawEllipse(QRect(box.left + (size - d) / 2, box.top + (size - d) / 2, d, d));
            }
            m_painter->restore();
            return true;
        }
        TRect in = box;
        if (mono)
            DrawEdge(in, BDR_SUNKENOUTER, BF_RECT | BF_MONO | BF_ADJUST);
        else if (flat)
            DrawEdge(in, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
        else
            DrawEdge(in, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        const bool grey = inactive || pushed || ((kind & DFCS_BUTTON3STATE) && checked);
        FillRect(in, grey ? clBtnFace : clWindow);
        if (checked) {
            const QColor c = ColorToQColor((kind & DFCS_BUTTON3STATE) ? clBtnShadow
                                           : inactive                 ? clGrayText
                                                                      : clWindowText);
            drawCheckMark(in, c);
        }
        return true;
    }
    case DFC_SCROLL: {
        TRect rc = r;
        if (kind == DFCS_SCROLLSIZEGRIP) {
            FillRect(rc, clBtnFace);
            const QColor hi = ColorToQColor(clBtnHighlight), sh = ColorToQColor(clBtnShadow);
            const int n = std::min(rc.Width(), rc.Height());
            for (int d = 2; d < n - 1; d += 4) {
                for (int i = 0; i < 2; ++i)
                    drawLineRaw(rc.right - 1, rc.bottom - d - 1 - i, rc.right - d - 1 - i, rc.bottom - 1, sh);
                drawLineRaw(rc.right - 1, rc.bottom - d - 3, rc.right - d - 3, rc.bottom - 1, hi);
            }
            return true;
        }
        buttonFace(rc);
        int dir = 1;
        switch (kind) {
        case DFCS_SCROLLUP: dir = 0; break;
        case DFCS_SCROLLLEFT: dir = 2; break;
        case DFCS_SCROLLRIGHT: dir = 3; break;
        default: dir = 1; break;
        }
        if (pushed && !flat)
            rc.Offset(1, 1);
        drawArrow(rc, dir, glyph);
        return true;
    }
    case DFC_CAPTION: {
        TRect rc = r;
        buttonFace(rc);
        if (pushed)
            rc.Offset(1, 1);
        const int s = std::max(2, std::min(rc.Width(), rc.Height()) / 2);
        const int x0 = rc.left + (rc.Width() - s) / 2, y0 = rc.top + (rc.Height() - s) / 2;
        if (kind == DFCS_CAPTIONCLOSE) {
            for (int i = 0; i < s; ++i) {
                m_painter->fillRect(QRect(x0 + i, y0 + i, 2, 1), glyph);
                m_painter->fillRect(QRect(x0 + s - 1 - i, y0 + i, 2, 1), glyph);
            }
        } else if (kind == DFCS_CAPTIONMIN) {
            hLine(x0, x0 + s, y0 + s - 2, glyph);
            hLine(x0, x0 + s, y0 + s - 1, glyph);
        } else {
            TRect f = Bounds(x0, y0, s, s);
            const TBrush saved = Brush;
            Brush.SetColor(inactive ? clGrayText : clBtnText);
            FrameRect(f);
            hLine(f.left, f.right, f.top + 1, glyph);
            Brush.Assign(saved);
        }
        return true;
    }
    case DFC_MENU: {
        const QColor c(0, 0, 0);
        if (kind == DFCS_MENUARROW)
            drawArrow(r, 3, c);
        else if (kind == DFCS_MENUCHECK)
            drawCheckMark(r, c);
        else {
            const int d = std::max(2, std::min(r.Width(), r.Height()) / 3);
            m_painter->fillRect(QRect(r.left + (r.Width() - d) / 2, r.top + (r.Height() - d) / 2, d, d), c);
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- pictures ---------------------------------------------------------------------

void TCanvas::Draw(int x, int y, const QImage &img)
{
    if (!img.isNull())
        m_painter->drawImage(QPoint(x, y), img);
}

void TCanvas::StretchDraw(const TRect &r, const QImage &img)
{
    if (!img.isNull())
        m_painter->drawImage(r.toQRect(), img);
}

void TCanvas::CopyRect(const TRect &dest, const QImage &src, const TRect &srcRect)
{
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->drawImage(dest.toQRect(), src, srcRect.toQRect());
    m_painter->restore();
}

// ---- clipping ---------------------------------------------------------------------

QRegion TCanvas::deviceClip() const
{
    if (!m_painter->hasClipping())
        return QRegion();
    return m_painter->clipRegion().translated(m_origin.x, m_origin.y);
}

void TCanvas::setDeviceClip(const QRegion &r, bool on)
{
    if (!on) {
        m_painter->setClipping(false);
        m_regionClip = false;
        return;
    }
    m_painter->setClipRegion(r.translated(-m_origin.x, -m_origin.y));
    m_regionClip = r.rectCount() > 1;
}

bool TCanvas::HasClip() const
{
    return m_painter->hasClipping();
}

void TCanvas::SaveClip()
{
    m_clipStack.push_back({HasClip(), deviceClip()});
}

void TCanvas::RestoreClip()
{
    if (m_clipStack.empty())
        return;
    const ClipState s = m_clipStack.back();
    m_clipStack.pop_back();
    setDeviceClip(s.region, s.on);
}

void TCanvas::IntersectClipRect(const TRect &r)
{
    if (HasClip()) {
        m_painter->setClipRect(r.toQRect(), Qt::IntersectClip);
    } else {
        m_painter->setClipRect(r.toQRect(), Qt::ReplaceClip);
        m_regionClip = false;
    }
}

void TCanvas::ExcludeClipRect(const TRect &r)
{
    QRegion cur = HasClip() ? m_painter->clipRegion()
                            : QRegion(QRect(-m_origin.x, -m_origin.y, DeviceSize().cx, DeviceSize().cy));
    const QRegion rest = cur.subtracted(QRegion(r.toQRect()));
    m_painter->setClipRegion(rest);
    m_regionClip = rest.rectCount() > 1;
}

void TCanvas::SetClipRect(const TRect &r)
{
    m_painter->setClipRect(r.toQRect(), Qt::ReplaceClip);
    m_regionClip = false;
}

void TCanvas::RemoveClip()
{
    m_painter->setClipping(false);
    m_regionClip = false;
}

TRect TCanvas::ClipRect() const
{
    if (!HasClip())
        return Bounds(-m_origin.x, -m_origin.y, DeviceSize().cx, DeviceSize().cy);
    return TRect::fromQRect(m_painter->clipBoundingRect().toAlignedRect());
}

bool TCanvas::RectVisible(const TRect &r) const
{
    if (!HasClip())
        return r.Intersects(ClipRect());
    return m_painter->clipRegion().intersects(r.toQRect());
}
