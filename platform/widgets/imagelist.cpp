#include "platform/widgets/imagelist.h"

namespace {

QImage applyMask(const QImage &src, const QImage &mask)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    if (mask.isNull())
        return img;
    for (int y = 0; y < img.height() && y < mask.height(); ++y)
        for (int x = 0; x < img.width() && x < mask.width(); ++x)
            if (qGray(mask.pixel(x, y)) >= 128)
                img.setPixel(x, y, qRgba(0, 0, 0, 0));
    return img;
}

// Part `part` of a bitmap as an image of the list's size.
QImage imageListPart(const QImage &full, int part, int width, int height)
{
    // An image of the list's size is its own first part: no copy drawn.
    if (part == 0 && full.size() == QSize(width, height) && full.format() == QImage::Format_ARGB32)
        return full;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    if (full.isNull())
        return image;
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), full, QRect(part * width, 0, width, height));
    p.end();
    return image;
}

QRgb colorRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

COLORREF ColorToImageListColor(TColor color)
{
    if (color == clNone)
        return CLR_NONE;
    if (color == clDefault)
        return CLR_DEFAULT;
    return ColorToRGB(color);
}

TChangeLink::~TChangeLink()
{
    if (m_sender)
        m_sender->UnRegisterChanges(this);
}

TImageList::TImageList(int width, int height) : m_width(width), m_height(height) {}

TImageList::~TImageList()
{
    // A handler may unregister other links or free them: take the list first.
    std::vector<TChangeLink *> links;
    links.swap(m_links);
    for (TChangeLink *link : links)
        link->m_sender = nullptr;
    for (TChangeLink *link : links)
        if (link->OnFree)
            link->OnFree(*this);
}

void TImageList::RegisterChanges(TChangeLink *link)
{
    if (!link || link->m_sender == this)
        return;
    if (link->m_sender)
        link->m_sender->UnRegisterChanges(link);
    link->m_sender = this;
    m_links.push_back(link);
}

void TImageList::UnRegisterChanges(TChangeLink *link)
{
    if (!link)
        return;
    for (auto it = m_links.begin(); it != m_links.end(); ++it)
        if (*it == link) {
            m_links.erase(it);
            link->m_sender = nullptr;
            return;
        }
}

void TImageList::Change()
{
    if (m_updateCount > 0) {
        m_changed = true;
        return;
    }
    m_changed = false;
    // A handler may unregister links: walk a copy and skip the ones gone.
    const std::vector<TChangeLink *> links = m_links;
    for (TChangeLink *link : links)
        if (link->m_sender == this && link->OnChange)
            link->OnChange(*this);
}

void TImageList::EndUpdate()
{
    if (m_updateCount > 0 && --m_updateCount == 0 && m_changed)
        Change();
}

void TImageList::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
    m_images.clear();
    m_makers.clear();
    Change();
}

void TImageList::Clear()
{
    m_images.clear();
    m_makers.clear();
    Change();
}

int TImageList::Add(const QImage &image, const QImage &mask)
{
    if (image.isNull() || !HandleAllocated())
        return -1;
    const QImage full = applyMask(image, mask);
    const int first = Count();
    const int n = qMax(1, full.width() / m_width);
    for (int i = 0; i < n; ++i) {
        m_images.push_back(imageListPart(full, i, m_width, m_height));
        m_makers.emplace_back();
    }
    Change();
    return first;
}

int TImageList::AddLater(std::function<QImage()> make)
{
    if (!HandleAllocated())
        return -1;
    m_images.emplace_back();
    m_makers.push_back(std::move(make));
    Change();
    return Count() - 1;
}

const QImage &TImageList::imageAt(int index) const
{
    const size_t i = size_t(index);
    if (m_makers[i]) {
        // The maker goes before it runs: a maker that asks for its own
        // image meets an empty one instead of itself again.
        const std::function<QImage()> make = std::move(m_makers[i]);
        m_makers[i] = nullptr;
        const QImage made = make();
        m_images[i] = imageListPart(made.isNull() ? made : applyMask(made, QImage()), 0, m_width, m_height);
    }
    return m_images[i];
}

int TImageList::AddMasked(const QImage &image, TColor maskColor)
{
    if (image.isNull())
        return -1;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb key = maskColor == clDefault ? rgb.pixel(0, rgb.height() - 1) | 0xFF000000u
                                            : ColorToQColor(maskColor).rgb();
    QImage mask(rgb.size(), QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            mask.setPixel(x, y, (rgb.pixel(x, y) | 0xFF000000u) == key ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return Add(rgb, mask);
}

void TImageList::Replace(int index, const QImage &image, const QImage &mask)
{
    if (index < 0 || index >= Count())
        return;
    TImageList one(m_width, m_height);
    if (one.Add(image, mask) >= 0) {
        m_images[size_t(index)] = one.m_images[0];
        m_makers[size_t(index)] = nullptr;
        Change();
    }
}

void TImageList::Delete(int index)
{
    if (index >= 0 && index < Count()) {
        m_images.erase(m_images.begin() + index);
        m_makers.erase(m_makers.begin() + index);
        Change();
    }
}

QImage TImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return QImage();
    return imageAt(index);
}

QImage TImageList::Mask(int index) const
{
    const QImage img = Image(index);
    if (img.isNull())
        return img;
    QImage m(img.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            m.setPixel(x, y, qAlpha(img.pixel(x, y)) >= 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return m;
}

void TImageList::DrawEx(TCanvas &canvas, int x, int y, int index, COLORREF bk, COLORREF fg, unsigned style) const
{
    if (index < 0 || index >= Count() || !HandleAllocated())
        return;
    if (style & ILD_MASK) {
        canvas.Draw(x, y, Mask(index));
        return;
    }
    QImage img = imageAt(index);
    if (style & (ILD_BLEND25 | ILD_BLEND50)) {
        COLORREF blend = fg;
        if (blend == CLR_DEFAULT)
            blend = ColorToRGB(clHighlight);
        if (blend != CLR_NONE) {
            const int share = (style & ILD_BLEND50) ? 50 : 25;
            const QRgb b = colorRgb(blend);
            for (int yy = 0; yy < img.height(); ++yy)
                for (int xx = 0; xx < img.width(); ++xx) {
                    const QRgb p = img.pixel(xx, yy);
                    if (qAlpha(p) < 128)
                        continue;
                    img.setPixel(xx, yy, qRgba((qRed(p) * (100 - share) + qRed(b) * share) / 100,
                                               (qGreen(p) * (100 - share) + qGreen(b) * share) / 100,
                                               (qBlue(p) * (100 - share) + qBlue(b) * share) / 100, qAlpha(p)));
                }
        }
    }
    COLORREF back = bk;
    if (back == CLR_DEFAULT)
        back = (m_bkColor == clNone || m_bkColor == clDefault) ? CLR_NONE : ColorToRGB(m_bkColor);
    if (back != CLR_NONE && !(style & ILD_TRANSPARENT))
        canvas.FillRect(Bounds(x, y, m_width, m_height), TColor(back));
    canvas.Draw(x, y, img);
}

void TImageList::Draw(TCanvas &canvas, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count())
        return;
    if (!enabled) {
        // Greyed: the darker pixels as a shadow with a highlight below right.
        const QImage src = imageAt(index);
        QImage hi(src.size(), QImage::Format_ARGB32), sh(src.size(), QImage::Format_ARGB32);
        hi.fill(qRgba(0, 0, 0, 0));
        sh.fill(qRgba(0, 0, 0, 0));
        const QRgb h = ColorToQColor(clBtnHighlight).rgb(), s = ColorToQColor(clBtnShadow).rgb();
        for (int yy = 0; yy < src.height(); ++yy)
            for (int xx = 0; xx < src.width(); ++xx) {
                const QRgb p = src.pixel(xx, yy);
                if (qAlpha(p) >= 128 && qGray(p) < 192) {
                    hi.setPixel(xx, yy, h);
                    sh.setPixel(xx, yy, s);
                }
            }
        canvas.Draw(x + 1, y + 1, hi);
        canvas.Draw(x, y, sh);
        return;
    }
    unsigned style = ILD_NORMAL;
    switch (m_drawingStyle) {
    case dsFocus: style = ILD_FOCUS; break;
    case dsSelected: style = ILD_SELECTED; break;
    case dsTransparent: style = ILD_TRANSPARENT; break;
    default: break;
    }
    if (m_imageType == itMask)
        style |= ILD_MASK;
    DrawEx(canvas, x, y, index, ColorToImageListColor(m_bkColor), ColorToImageListColor(m_blendColor), style);
}
