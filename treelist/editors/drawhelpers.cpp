#include "treelist/editors/drawhelpers.h"
#include <QGuiApplication>
#include <QScreen>

namespace {

// Restores the font, brush and colours of a canvas, also when an exception passes.
class CanvasStateSaver
{
public:
    explicit CanvasStateSaver(TCanvas &c)
        : m_c(c), m_text(c.TextColor()), m_bk(c.BkColor()), m_mode(c.BkMode())
    {
        m_font.Assign(c.Font);
        m_brush.Assign(c.Brush);
    }
    ~CanvasStateSaver()
    {
        m_c.Font.Assign(m_font);
        m_c.Brush.Assign(m_brush);
        m_c.SetTextColor(m_text);
        m_c.SetBkColor(m_bk);
        m_c.SetBkMode(m_mode);
    }

private:
    TCanvas &m_c;
    TFont m_font;
    TBrush m_brush;
    TColor m_text, m_bk;
    int m_mode;
};

// The bitmap with its transparent-colour pixels made transparent.
QImage maskedCopy(const QImage &bitmap, TColor transparentColor)
{
    QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull())
        return img;
    const QRgb key = transparentColor == clDefault || transparentColor == clNone
                         ? (img.pixel(0, img.height() - 1) | 0xFF000000u)
                         : ColorToQColor(transparentColor).rgb();
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return img;
}

void fillWithBrush(TCanvas &dc, const TRect &r, const TBrush &brush)
{
    const TColor text = dc.TextColor(), bk = dc.BkColor();
    const int mode = dc.BkMode();
    TBrush saved;
    saved.Assign(dc.Brush);
    dc.Brush.Assign(brush);
    if (brush.IsMonoPattern()) {   // a pattern keeps the colours the caller set
        dc.SetTextColor(text);
        dc.SetBkColor(bk);
    }
    dc.FillRect(r);
    dc.Brush.Assign(saved);
    dc.SetTextColor(text);
    dc.SetBkColor(bk);
    dc.SetBkMode(mode);
}

} // namespace

void EnsureBitmapSize(QImage &bitmap, int width, int height)
{
    const int w = qMax(bitmap.isNull() ? 0 : bitmap.width(), width);
    const int h = qMax(bitmap.isNull() ? 0 : bitmap.height(), height);
    if (!bitmap.isNull() && w == bitmap.width() && h == bitmap.height())
        return;
    if (w <= 0 || h <= 0)
        return;
    QImage grown(w, h, bitmap.isNull() ? QImage::Format_RGB32 : bitmap.format());
    grown.fill(Qt::white);
    if (!bitmap.isNull()) {
        QPainter p(&grown);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, bitmap);
    }
    bitmap = grown;
}

void DrawHalftoneOverlay(TCanvas &dc, const TRect &rect, TColor color)
{
    if (rect.IsEmpty())
        return;
    // A coloured pattern whose clear pixels are transparent keeps what is there.
    QImage pattern(8, 8, QImage::Format_ARGB32);
    const QRgb c = ColorToQColor(color).rgb();
    const uint8_t *rows = HalftonePattern();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, (rows[y] & (0x80 >> x)) ? c : qRgba(0, 0, 0, 0));
    TBrush brush;
    brush.SetBitmap(pattern);
    CanvasStateSaver keep(dc);
    dc.Brush.Assign(brush);
    dc.FillRect(rect);
}

void DrawBitmapOnBrush(TCanvas &dc, const TBrush &brush, const TRect &rect, const QImage &bitmap,
                       TColor transparentColor)
{
    if (bitmap.isNull())
        return;
    fillWithBrush(dc, Bounds(rect.left, rect.top, bitmap.width(), bitmap.height()), brush);
    dc.Draw(rect.left, rect.top, maskedCopy(bitmap, transparentColor));
}

void DrawBitmapInRect(TCanvas &dc, const TBrush &brush, const TRect &outerRect, const QImage &bitmap,
                      const TRect &rect, TColor transparentColor)
{
    if (outerRect.IsEmpty())
        return;
    QImage mem(outerRect.Width(), outerRect.Height(), QImage::Format_RGB32);
    {
        TCanvas m(&mem);
        m.SetTextColor(dc.TextColor());
        m.SetBkColor(dc.BkColor());
        fillWithBrush(m, TRect(0, 0, mem.width(), mem.height()), brush);
        if (!bitmap.isNull())
            m.Draw(rect.left - outerRect.left, rect.top - outerRect.top, maskedCopy(bitmap, transparentColor));
    }
    dc.Draw(outerRect.left, outerRect.top, mem);
}

int DrawCellText(TCanvas &dc, const QString &fullText, int length, int *heightOut, TColor textColor,
                 TColor backColor, const TFont &font, const TBrush &brush, unsigned flags,
                 const TRect &textRect, const TRect &backRect)
{
    CanvasStateSaver keep(dc);
    const QString text = length > 0 ? fullText.left(length) : fullText;
    dc.Font.Assign(font);
    dc.SetBkColor(backColor);
    dc.SetTextColor(textColor);
    const TSize extent = text.isEmpty() ? TSize(0, 0) : dc.TextExtent(text);
    const bool measure = flags & CTF_MEASURE;
    const bool transparent = flags & CTF_TRANSPARENT;
    const bool keepMode = flags & CTF_KEEPBKMODE;
    const unsigned vert = flags & CTF_VERTMASK;

    if (measure) {
        if (heightOut)
            *heightOut = extent.cy;
        if (extent.cy == 0)
            return 0;
    }

    const bool tooWide = textRect.Width() < extent.cx;
    const bool hasBreak = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    bool formatted;
    if ((flags & CTF_PREFIX) || vert == CTF_WORDWRAP)
        formatted = true;
    else
        formatted = (flags & (CTF_END_ELLIPSIS | CTF_PATH_ELLIPSIS | CTF_WORDWRAP)) && (tooWide || hasBreak);

    TRect focus;   // the rectangle of the focus frame when CTF_FOCUSTEXT is set
    if (formatted) {
        unsigned fmt = (flags & CTF_ALIGNMASK) == CTF_CENTER ? DT_CENTER
                       : (flags & CTF_ALIGNMASK) == CTF_RIGHT ? DT_RIGHT
                                                               : DT_LEFT;
        if (!tooWide)
            fmt |= DT_NOCLIP;
        if (!(flags & CTF_PREFIX))
            fmt |= DT_NOPREFIX;
        if (flags & CTF_END_ELLIPSIS)
            fmt |= DT_END_ELLIPSIS;
        if (flags & CTF_PATH_ELLIPSIS)
            fmt |= DT_PATH_ELLIPSIS;
        fmt |= DT_EXPANDTABS;
        switch (vert) {
        case CTF_VCENTER: fmt |= DT_SINGLELINE | DT_VCENTER; break;
        case CTF_BOTTOM: fmt |= DT_SINGLELINE | DT_BOTTOM; break;
        case CTF_WORDWRAP: fmt |= DT_WORDBREAK; break;
        default: fmt |= DT_SINGLELINE; break;
        }
        if (measure) {
            TRect r = textRect;
            const int h = dc.DrawText(text, r, fmt | DT_CALCRECT);
            return h + backRect.Height() - textRect.Height();
        }
        if (!transparent)
            fillWithBrush(dc, backRect, brush);
        const int oldMode = keepMode ? dc.BkMode() : dc.SetBkMode(TRANSPARENT);
        TRect r = textRect;
        dc.DrawText(text, r, fmt);
        if ((flags & CTF_FOCUSRECT) && (flags & CTF_FOCUSTEXT)) {
            dc.DrawText(text, r, fmt | DT_CALCRECT);
            if (vert != CTF_WORDWRAP)
                r.top = r.bottom - extent.cy;
            focus = r;
        }
        dc.SetBkMode(oldMode);
    } else {
        TRect clip = backRect;
        TRect r = textRect;
        if (tooWide) {
            if (!transparent && !measure)
                fillWithBrush(dc, TRect(textRect.right, backRect.top, backRect.right, backRect.bottom), brush);
            clip.right = textRect.right;
        } else {
            if ((flags & CTF_ALIGNMASK) == CTF_CENTER)
                r.left = (r.left + r.right - extent.cx) / 2;
            else if ((flags & CTF_ALIGNMASK) == CTF_RIGHT)
                r.left = r.right - extent.cx;
            r.right = r.left + extent.cx;
        }
        if (vert == CTF_VCENTER)
            r.top = (r.top + r.bottom - extent.cy) / 2;
        else if (vert == CTF_BOTTOM)
            r.top = r.bottom - extent.cy;
        r.bottom = r.top + extent.cy;
        if (measure)
            return extent.cy + backRect.Height() - textRect.Height();
        if (transparent) {
            const int oldMode = keepMode ? dc.BkMode() : dc.SetBkMode(TRANSPARENT);
            dc.ExtTextOut(r.left, r.top, ETO_CLIPPED, &clip, text);
            dc.SetBkMode(oldMode);
        } else {
            dc.ExtTextOut(r.left, r.top, ETO_CLIPPED | ETO_OPAQUE, &clip, text);
        }
        focus = r;
    }

    if (flags & CTF_FOCUSRECT) {
        const bool aroundText = flags & CTF_FOCUSTEXT;
        if (!(aroundText && text.isEmpty())) {
            TRect f = aroundText ? focus : textRect;
            f.Inflate(1, 1);
            dc.SetBkColor(clBlack);
            dc.SetTextColor(clWhite);
            dc.DrawFocusRect(f);
        }
    }
    return 0;
}

void PlacePopupInRect(TPoint &point, int width, int height, int ownerHeight, const TRect &wa)
{
    if (point.x < wa.left)
        point.x = wa.left;
    if (point.x + width > wa.right)
        point.x = wa.right - width;
    if (point.y + height > wa.bottom && (wa.bottom - (point.y + ownerHeight)) < (point.y - wa.top))
        point.y = point.y - ownerHeight - height;
}

void PlacePopupInWorkArea(TPoint &point, int width, int height, int ownerHeight)
{
    PlacePopupInRect(point, width, height, ownerHeight, GetWorkAreaAtPoint(point));
}

void DrawImageListImage(TCanvas &dc, int x, int y, const TImageList &imageList, int index)
{
    if (!imageList.HandleAllocated())
        return;
    imageList.Draw(dc, x, y, index, true);
}

void FillShadowStrips(TCanvas &dc, const TRect &rect, int size, const TBrush &brush)
{
    fillWithBrush(dc, TRect(rect.left, rect.bottom - size, rect.right, rect.bottom), brush);
    fillWithBrush(dc, TRect(rect.right - size, rect.top, rect.right, rect.bottom), brush);
}
