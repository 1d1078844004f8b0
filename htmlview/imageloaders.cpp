#include "htmlview/imageloaders.h"

#include "htmlview/bmpreader.h"
#include "htmlview/colorreduce.h"
#include "htmlview/gifimage.h"
#include "htmlview/jpegreader.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cstring>

ImageKind ImageKindOf(const QByteArray &Header)
{
    const auto *h = reinterpret_cast<const uchar *>(Header.constData());
    const qsizetype n = Header.size();
    if (n >= 4 && std::memcmp(h, "GIF8", 4) == 0)
        return n >= 5 && h[4] == '9' ? ikGif89 : ikGif87;
    if (n >= 2 && h[0] == 'B' && h[1] == 'M')
        return ikBmp;
    if (n >= 4 && h[0] == 137 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G')
        return ikPng;
    // Start of image, then any marker (JFIF, EXIF, Adobe, a table, a frame).
    if (n >= 4 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF && h[3] >= 0xC0)
        return ikJpeg;
    return ikUnknown;
}

bool GetGifTransparentColor(const QByteArray &Head, TColor &Color)
{
    QByteArray b = Head.left(790);
    b.append(QByteArray(790 - b.size(), '\0'));
    const auto *d = reinterpret_cast<const uchar *>(b.constData());
    if (ImageKindOf(b) != ikGif89)
        return false;
    const int n = 1 << ((d[10] & 7) + 1);
    const int at = 13 + 3 * n; // at most 13 + 768 + 7 < 790
    if (d[at] != 0x21 || d[at + 1] != 0xF9 || !(d[at + 3] & 1))
        return false;
    const int i = d[at + 6];
    Color = RgbToColor(d[13 + 3 * i], d[14 + 3 * i], d[15 + 3 * i]);
    return true;
}

bool GetGifTransparentColor(const QString &FileName, TColor &Color)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return GetGifTransparentColor(f.read(790), Color);
}

static quint32 BigEndian32(const QByteArray &b, int at)
{
    const auto *d = reinterpret_cast<const uchar *>(b.constData()) + at;
    return (quint32(d[0]) << 24) | (quint32(d[1]) << 16) | (quint32(d[2]) << 8) | d[3];
}

bool GetPngTransparentColor(QIODevice &Stream, TColor &Color)
{
    const qint64 saved = Stream.pos();
    bool found = false;
    if (Stream.seek(0) && ImageKindOf(Stream.read(8)) == ikPng) {
        int colourType = -1;
        QByteArray palette;
        for (;;) {
            const QByteArray head = Stream.read(8);
            if (head.size() < 8)
                break;
            const quint32 length = BigEndian32(head, 0);
            const QByteArray type = head.mid(4, 4);
            if (length > 0x7FFFFFFF)
                break;
            if (type == "IHDR") {
                const QByteArray data = Stream.read(length);
                Stream.read(4);
                if (data.size() < 10)
                    break;
                colourType = uchar(data[9]);
                if (colourType != 2 && colourType != 3)
                    break;
            } else if (type == "PLTE") {
                palette = Stream.read(qMin<quint32>(length, 768));
                if (!Stream.seek(Stream.pos() + (length - quint32(palette.size())) + 4))
                    break;
            } else if (type == "tRNS") {
                if (colourType == 3) {
                    const int i = int(length) - 1;
                    if (i >= 0 && 3 * i + 2 < palette.size()) {
                        const auto *p = reinterpret_cast<const uchar *>(palette.constData()) + 3 * i;
                        Color = RgbToColor(p[0], p[1], p[2]);
                    }
                }
                found = true;
                break;
            } else if (type == "IDAT") {
                break;
            } else if (!Stream.seek(Stream.pos() + length + 4)) {
                break;
            }
        }
    }
    Stream.seek(saved);
    return found;
}

bool GetPngTransparentColor(const QString &FileName, TColor &Color)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return GetPngTransparentColor(f, Color);
}

// JPEG for the screen: 24 bits on true colour, else 8 bits over the screen colours
// (greyscale pictures keep their grey ramp).
static QImage JpegForScreen(const QByteArray &data)
{
    bool grey = false;
    QImage img = ReadJpeg(data, grey);
    if (img.isNull())
        return img;
    if (ScreenDepthClass() > 8)
        return grey ? img.convertToFormat(QImage::Format_BGR888) : img;
    if (grey)
        return img;
    return QuantizeBitmap(img, ScreenPalette().isEmpty() ? rkSystem : rkScreen, 1);
}

static QImage LoadBitmapData(const QByteArray &data, bool Convert)
{
    QImage result;
    try {
        switch (ImageKindOf(data.left(11))) {
        case ikBmp:
            result = ReadBmp(data);
            break;
        case ikGif87:
        case ikGif89: {
            bool nonAnimated = true;
            std::unique_ptr<TGIFImage> gif = GifFromData(nonAnimated, data);
            if (!gif)
                return QImage();
            result = gif->FirstFrameBitmap();
            if (!gif->Animated)
                Convert = false;
            break;
        }
        case ikJpeg:
            result = JpegForScreen(data);
            break;
        default:
            return QImage();
        }
        if (Convert && !result.isNull())
            result = ConvertForDisplay(result);
    } catch (...) {
        return QImage();
    }
    return result;
}

QImage LoadBitmapFile(const QString &Name, bool Convert)
{
    QFile f(Name);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    return LoadBitmapData(f.readAll(), Convert);
}

QImage LoadImageAndMask(const QString &Name, TransparencyKind &Transparency, QImage &Mask)
{
    Mask = QImage();
    if (!QFileInfo(Name).isFile())
        return QImage();
    const QString ext = QFileInfo(Name).suffix().toLower().left(9);
    TColor colour = 0;
    if (ext == QLatin1String("gif") && GetGifTransparentColor(Name, colour))
        Transparency = TGifTransp;
    else if (ext == QLatin1String("png") && GetPngTransparentColor(Name, colour))
        Transparency = TPngTransp;
    if (Transparency == NotTransp)
        return LoadBitmapFile(Name, true);
    const QImage raw = LoadBitmapFile(Name, false);
    if (raw.isNull())
        return QImage();
    Mask = MakeImageMask(raw, Transparency != LLCorner, colour);
    if (Mask.isNull())
        return QImage();
    return LoadBitmapFile(Name, true);
}

QImage LoadImageAndMaskStream(QBuffer *Stream, TransparencyKind &Transparency, QImage &Mask)
{
    Mask = QImage();
    if (!Stream || Stream->buffer().size() < 20)
        return QImage();
    const QByteArray &data = Stream->buffer();
    QImage bitmap;
    try {
        switch (ImageKindOf(data.left(11))) {
        case ikJpeg:
            Transparency = NotTransp;
            bitmap = JpegForScreen(data);
            break;
        case ikBmp:
            bitmap = ReadBmp(data);
            break;
        default:
            return QImage();
        }
        if (bitmap.isNull())
            return QImage();
        if (Transparency == LLCorner)
            Mask = MakeImageMask(bitmap, false, 0);
        return ConvertForDisplay(bitmap);
    } catch (...) {
        Mask = QImage();
        return QImage();
    }
}

QImage MakeImageMask(const QImage &Bitmap, bool UseColor, TColor Color)
{
    if (Bitmap.isNull())
        return QImage();
    const QImage src = Bitmap.convertToFormat(QImage::Format_RGB32);
    const QRgb key = UseColor ? ColorToRgb(Color) : (src.pixel(0, src.height() - 1) | 0xFF000000u);
    QImage mask(src.size(), QImage::Format_Mono);
    if (mask.isNull())
        return QImage();
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *m = mask.scanLine(y);
        for (int x = 0; x < src.width(); ++x)
            if ((p[x] | 0xFF000000u) == key)
                m[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return mask;
}

// A device picture on a palette screen shows the nearest screen colours.
static QImage MapToScreenColours(const QImage &bitmap)
{
    const TPalette &pal = ScreenPalette().isEmpty() ? DefaultSystemPalette() : ScreenPalette();
    TFastColorLookup lookup(pal);
    QImage out = bitmap.convertToFormat(QImage::Format_RGB32);
    int r, g, b;
    for (int y = 0; y < out.height(); ++y) {
        QRgb *p = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            lookup.NearestColor(qRed(p[x]), qGreen(p[x]), qBlue(p[x]), r, g, b);
            p[x] = qRgb(r, g, b);
        }
    }
    return out;
}

QImage ConvertForDisplay(const QImage &Bitmap)
{
    if (Bitmap.isNull())
        return QImage();
    if (ScreenDepthClass() <= 8) {
        if (Bitmap.format() != QImage::Format_RGB32)
            return ReduceToDisplay(Bitmap);
        return MapToScreenColours(Bitmap);
    }
    if (Bitmap.depth() <= 8)
        return TDib(Bitmap).MakeDeviceBitmap();
    return Bitmap;
}

void DrawTransparentStretch(QPainter &DC, const QImage &Bitmap, const QImage &Mask, int W, int H, int X, int Y)
{
    if (Bitmap.isNull())
        return;
    QImage picture = Bitmap.convertToFormat(QImage::Format_ARGB32);
    if (!Mask.isNull()) {
        const QImage mask = Mask.convertToFormat(QImage::Format_Mono);
        for (int y = 0; y < picture.height() && y < mask.height(); ++y) {
            QRgb *p = reinterpret_cast<QRgb *>(picture.scanLine(y));
            const uchar *m = mask.constScanLine(y);
            for (int x = 0; x < picture.width() && x < mask.width(); ++x)
                if (mask.color((m[x >> 3] >> (7 - (x & 7))) & 1) == qRgb(255, 255, 255))
                    p[x] = 0;
        }
    }
    DC.drawImage(QRect(X, Y, W, H), picture);
}

TDib::TDib(const QImage &Bitmap)
{
    switch (Bitmap.depth()) {
    case 1: m_bitCount = 1; m_bits = Bitmap.convertToFormat(QImage::Format_Mono); break;
    case 8: m_bitCount = 8; m_bits = Bitmap.convertToFormat(QImage::Format_Indexed8); break;
    default: m_bitCount = 24; m_bits = Bitmap.convertToFormat(QImage::Format_BGR888); break;
    }
    m_headerSize = m_bitCount <= 8 ? 40 + 4 * (1 << m_bitCount) : 40;
    m_bitsSize = ((m_bitCount * m_bits.width() + 31) / 32) * 4 * m_bits.height();
}

void TDib::StretchTo(QPainter &DC, int X, int Y, int W, int H) const
{
    DC.drawImage(QRect(X, Y, W, H), m_bits);
}

QImage TDib::MakeDeviceBitmap() const
{
    return m_bits.convertToFormat(QImage::Format_RGB32);
}
