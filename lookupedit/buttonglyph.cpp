#include "lookupedit/buttonglyph.h"
#include "lookupedit/drawutils.h"

#include <algorithm>

namespace {

std::unique_ptr<TGlyphCache> g_cache;

TGlyphCache &cache()
{
    if (!g_cache)
        g_cache = std::make_unique<TGlyphCache>();
    return *g_cache;
}

QImage keyedCopy(const QImage &image, QRgb key)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[x] = 0;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- TGlyphList

int TGlyphList::ReserveSlot()
{
    auto it = std::find(m_used.begin(), m_used.end(), false);
    int slot;
    if (it == m_used.end()) {
        QImage empty(Width(), Height(), QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        slot = Add(empty);
        m_used.resize(size_t(Count()), false);
    } else {
        slot = int(it - m_used.begin());
    }
    m_used[size_t(slot)] = true;
    return slot;
}

int TGlyphList::StoreImage(const QImage &image, const QImage &mask)
{
    const int slot = ReserveSlot();
    Replace(slot, image, mask);
    ++m_usedCount;
    return slot;
}

int TGlyphList::AddKeyed(const QImage &image, TColor keyColor)
{
    const int slot = ReserveSlot();
    Replace(slot, keyedCopy(image, ColorToQColor(keyColor).rgb()));
    ++m_usedCount;
    return slot;
}

void TGlyphList::FreeSlot(int slot)
{
    if (slot >= 0 && slot < int(m_used.size()) && m_used[size_t(slot)]) {
        m_used[size_t(slot)] = false;
        --m_usedCount;
    }
}

// ---------------------------------------------------------------- TGlyphCache

TGlyphCache *TGlyphCache::Instance() { return g_cache.get(); }

TGlyphList *TGlyphCache::ListForSize(int width, int height)
{
    for (auto it = m_lists.rbegin(); it != m_lists.rend(); ++it)
        if ((*it)->Width() == width && (*it)->Height() == height)
            return it->get();
    m_lists.push_back(std::make_unique<TGlyphList>(width, height));
    return m_lists.back().get();
}

void TGlyphCache::ReleaseList(TGlyphList *list)
{
    if (!list || list->UsedCount() != 0)
        return;
    m_lists.erase(std::remove_if(m_lists.begin(), m_lists.end(), [&](const auto &l) { return l.get() == list; }),
                  m_lists.end());
}

// ---------------------------------------------------------------- TCeButtonGlyph

TCeButtonGlyph::TCeButtonGlyph() { cache(); }

TCeButtonGlyph::~TCeButtonGlyph()
{
    ReleaseImages();
    if (g_cache && g_cache->HasNoLists())
        g_cache.reset();
}

void TCeButtonGlyph::SetGlyph(const QImage &glyph)
{
    ReleaseImages();
    m_source = glyph;
    SourceChanged();
}

void TCeButtonGlyph::SetNumGlyphs(int n)
{
    if (n > 5)
        n = 5;
    if (n < 1 || n == m_numGlyphs)
        return;
    ReleaseImages();
    m_numGlyphs = n;
    changed();
}

void TCeButtonGlyph::SourceChanged()
{
    ReleaseImages();
    if (m_source.height() > 0) {
        const QRgb bl = m_source.pixel(0, m_source.height() - 1);
        m_transparentColor = TColor(RGB(qRed(bl), qGreen(bl), qBlue(bl)));
        if (m_source.width() % m_source.height() == 0) {
            const int n = m_source.width() / m_source.height();
            m_numGlyphs = n > 5 ? 1 : std::max(1, n);
        }
    }
    changed();
}

void TCeButtonGlyph::ReleaseImages()
{
    if (!m_glyphList)
        return;
    for (int &s : m_slots) {
        if (s >= 0)
            m_glyphList->FreeSlot(s);
        s = -1;
    }
    if (g_cache)
        g_cache->ReleaseList(m_glyphList);
    m_glyphList = nullptr;
}

COLORREF TCeButtonGlyph::GreyColour(COLORREF colour) const
{
    const COLORREF c = colour & 0xFFFFFF;
    if (c == (ColorToRGB(m_transparentColor) & 0xFFFFFF) || c == (ColorToRGB(clBtnFace) & 0xFFFFFF))
        return colour;
    const int l = (77 * GetRValue(c) + 150 * GetGValue(c) + 29 * GetBValue(c)) >> 8;
    return RGB(l, l, l);
}

int TCeButtonGlyph::CachedGlyphImage(TCeButtonState state)
{
    if (state == bsDown && m_numGlyphs < 3)
        state = bsUp;
    if (m_slots[state] >= 0)
        return m_slots[state];
    if (m_source.width() <= 0 || m_source.height() <= 0)
        return -1;
    const int iw = m_source.width() / m_numGlyphs, ih = m_source.height();
    if (iw <= 0)
        return -1;
    if (!m_glyphList)
        m_glyphList = cache().ListForSize(iw, ih);
    const int s = state < m_numGlyphs ? state : 0;
    auto sub = [&](int i) { return m_source.copy(iw * i, 0, iw, ih); };
    int slot;
    switch (state) {
    case bsDisabled:
        if (m_numGlyphs >= 2)
            slot = m_glyphList->AddKeyed(sub(1), m_transparentColor);
        else
            slot = m_glyphList->AddKeyed(MakeDisabledBitmap(sub(0)), TColor(ColorToRGB(clBtnFace)));
        break;
    case bsInactive:
        if (m_numGlyphs == 5) {
            slot = m_glyphList->AddKeyed(sub(4), m_transparentColor);
        } else {
            QImage work = sub(0).convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < ih; ++y)
                for (int x = 0; x < iw; ++x) {
                    const QRgb p = work.pixel(x, y);
                    const COLORREF g = GreyColour(RGB(qRed(p), qGreen(p), qBlue(p)));
                    work.setPixel(x, y, qRgb(GetRValue(g), GetGValue(g), GetBValue(g)));
                }
            slot = m_glyphList->AddKeyed(work, m_transparentColor);
        }
        break;
    default:
        slot = m_glyphList->AddKeyed(sub(s), m_transparentColor);
        break;
    }
    m_slots[state] = slot;
    return slot;
}

QString TCeButtonGlyph::FitCaption(const TCanvas &canvas, const QString &caption, int maxWidth) const
{
    QString text = caption.left(255);
    if (m_wordWrap)
        return text;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = ShortenTextToWidth(line, canvas, maxWidth);
    }
    text = lines.join(QLatin1Char('\n'));
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\n')))
        text.chop(1);
    return text;
}

TGlyphLayout TCeButtonGlyph::ComputeLayout(const TCanvas &canvas, const TRect &client, unsigned textFlags,
                                           bool markDropDown, int spacing, int margin, TButtonLayout layout,
                                           QString &caption) const
{
    const int cw = client.Width(), ch = client.Height();
    int gw = 0, gh = 0;
    if (!m_source.isNull() && m_numGlyphs > 0) {
        gw = m_source.width() / m_numGlyphs;
        gh = m_source.height();
    }
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    int maxW, maxH;
    if (horizontal) {
        maxW = cw - gw - (margin != -1 ? margin : 0) - (spacing != -1 ? spacing : 0) - (markDropDown ? 9 : 0);
        maxH = ch;
    } else {
        maxW = cw;
        maxH = ch - gh - (margin != -1 ? margin : 0) - (spacing != -1 ? spacing : 0);
    }
    maxW = std::max(0, maxW);
    maxH = std::max(0, maxH);
    caption = FitCaption(canvas, caption, maxW);

    TRect text;
    if (!caption.isEmpty()) {
        text = TRect(0, 0, maxW, 0);
        const_cast<TCanvas &>(canvas).DrawText(caption, text,
                                               (m_wordWrap ? unsigned(DT_WORDBREAK) : 0u) | DT_CALCRECT | DT_VCENTER | DT_CENTER
                                                   | textFlags);
        text.bottom = text.top + std::min(text.Height(), maxH);
        text.right = text.left + std::max(0, std::min(text.Width(), maxW));
    }
    int tw = text.Width(), th = text.Height();
    if (markDropDown) {
        if (gw == 0 || gh == 0 || layout == blGlyphLeft)
            tw += 9;
        else
            gw += 6;
    }

    TPoint glyph, textPos;
    if (horizontal) {
        glyph.y = ch / 2 - gh / 2;
        textPos.y = ch / 2 - th / 2;
    } else {
        glyph.x = cw / 2 - gw / 2;
        textPos.x = cw / 2 - tw / 2;
    }
    int s = (tw == 0 || gw == 0) ? 0 : spacing;
    int m = margin;
    const int room = horizontal ? cw : ch;
    const int glyphLen = horizontal ? gw : gh, textLen = horizontal ? tw : th;
    if (m == -1) {
        if (s == -1) {
            m = (room - (glyphLen + textLen)) / 3;
            s = m;
        } else {
            m = room / 2 - (glyphLen + s + textLen) / 2;
        }
    } else if (s == -1) {
        s = (room - (m + glyphLen)) / 2 - textLen / 2;
    }
    switch (layout) {
    case blGlyphLeft:
        glyph.x = m;
        textPos.x = m + gw + s;
        break;
    case blGlyphRight:
        glyph.x = cw - m - gw;
        textPos.x = glyph.x - s - tw;
        break;
    case blGlyphTop:
        glyph.y = m;
        textPos.y = m + gh + s;
        break;
    case blGlyphBottom:
        glyph.y = ch - m - gh;
        textPos.y = glyph.y - s - th;
        break;
    }
    TGlyphLayout out;
    out.GlyphPos = TPoint(glyph.x + client.left, glyph.y + client.top);
    out.CaptionRect = Bounds(textPos.x + client.left, textPos.y + client.top, text.Width(), text.Height());
    return out;
}

TSize TCeButtonGlyph::DrawOwnGlyph(TCanvas &canvas, int x, int y, TCeButtonState state)
{
    if (m_source.isNull())
        return TSize();
    const int slot = CachedGlyphImage(state);
    if (slot < 0 || !m_glyphList)
        return TSize();
    m_glyphList->Draw(canvas, x, y, slot);
    return TSize(m_glyphList->Width(), m_glyphList->Height());
}

void TCeButtonGlyph::DrawCaption(TCanvas &canvas, const QString &caption, unsigned textFlags, TCeButtonState state,
                                 const TRect &r)
{
    if (caption.isEmpty())
        return;
    canvas.Brush.SetStyle(bsClear);
    const unsigned flags = (m_wordWrap ? unsigned(DT_WORDBREAK) : 0u) | DT_VCENTER | textFlags;
    const QString text = caption.left(255);
    const TColor old = canvas.TextColor();
    if (state == bsDisabled) {
        TRect shifted = r.Offsetted(1, 1);
        canvas.SetTextColor(clBtnHighlight);
        canvas.DrawText(text, shifted, flags);
        TRect inPlace = r;
        canvas.SetTextColor(clBtnShadow);
        canvas.DrawText(text, inPlace, flags);
    } else {
        TRect inPlace = r;
        canvas.SetTextColor(canvas.Font.Color());
        canvas.DrawText(text, inPlace, flags);
    }
    canvas.SetTextColor(old);
}

void DrawMenuMarkShape(TCanvas &canvas, int x, int y, TColor colour)
{
    for (int i = 0; i < 7; ++i)
        canvas.SetPixel(x + i, y - 1, colour);
    for (int i = 1; i <= 5; ++i)
        canvas.SetPixel(x + i, y, colour);
    for (int i = 2; i <= 4; ++i)
        canvas.SetPixel(x + i, y + 1, colour);
    canvas.SetPixel(x + 3, y + 2, colour);
}

void TCeButtonGlyph::DrawMenuMark(TCanvas &canvas, int x, int y, TCeButtonState state)
{
    if (state == bsDisabled) {
        DrawMenuMarkShape(canvas, x + 1, y + 1, clBtnHighlight);
        DrawMenuMarkShape(canvas, x, y, clBtnShadow);
    } else {
        DrawMenuMarkShape(canvas, x, y, clBtnText);
    }
}

TRect TCeButtonGlyph::Render(TCanvas &canvas, const TRect &client, TCeButtonState state, bool markDropDown,
                             int spacing, int margin, TButtonLayout layout, const QString &caption,
                             unsigned textFlags)
{
    QString text = caption;
    const TGlyphLayout l = ComputeLayout(canvas, client, textFlags, markDropDown, spacing, margin, layout, text);
    const TSize drawn = DrawOwnGlyph(canvas, l.GlyphPos.x, l.GlyphPos.y, state);
    DrawCaption(canvas, text, textFlags, state, l.CaptionRect);
    if (markDropDown) {
        int x, y;
        if (layout != blGlyphLeft && (m_source.width() > 0 || drawn.cx > 0)) {
            x = l.GlyphPos.x + drawn.cx + 1;
            y = l.GlyphPos.y + drawn.cy / 2;
        } else {
            x = !text.isEmpty() ? l.CaptionRect.right + 3 : (client.left + client.right - 7) / 2;
            y = l.CaptionRect.top + l.CaptionRect.Height() / 2;
        }
        DrawMenuMark(canvas, x, y, state);
    }
    return l.CaptionRect;
}
