#include "htmlview/bmpreader.h"

#include <cstring>

namespace {

quint32 U32(const uchar *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
quint16 U16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }

struct Field {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Field(quint32 m = 0) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    uchar Get(quint32 px) const
    {
        if (!mask)
            return 0;
        const quint32 v = (px & mask) >> shift;
        if (bits >= 8)
            return uchar(v >> (bits - 8));
        // Scale up by repeating the bits.
        quint32 out = 0;
        for (int filled = 0; filled < 8; filled += bits)
            out = (out << bits) | v;
        return uchar(out >> ((8 + bits - 1) / bits * bits - 8));
    }
};

// Run-length decoding into an Indexed8 picture; the file's rows run bottom-up.
void DecodeRle(const uchar *p, const uchar *end, QImage &img, bool four)
{
    const int w = img.width(), h = img.height();
    int x = 0, y = 0;
    auto put = [&](int v) {
        if (x < w && y < h)
            img.scanLine(h - 1 - y)[x] = uchar(v);
        ++x;
    };
    while (end - p >= 2 && y < h) {
        const int n = p[0], c = p[1];
        p += 2;
        if (n > 0) {
            for (int i = 0; i < n; ++i)
                put(four ? ((i & 1) ? (c & 15) : (c >> 4)) : c);
        } else if (c == 0) {
            x = 0;
            ++y;
        } else if (c == 1) {
            return;
        } else if (c == 2) {
            if (end - p < 2)
                return;
            x += p[0];
            y += p[1];
            p += 2;
        } else {
            const int bytes = four ? (c + 1) / 2 : c;
            if (end - p < bytes)
                return;
            for (int i = 0; i < c; ++i)
                put(four ? ((i & 1) ? (p[i / 2] & 15) : (p[i / 2] >> 4)) : p[i]);
            p += (bytes + 1) & ~1;
        }
    }
}

} // namespace

QImage ReadBmp(const QByteArray &data)
{
    const uchar *d = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype size = data.size();
    if (size < 26 || d[0] != 'B' || d[1] != 'M')
        return QImage();
    const quint32 offBits = U32(d + 10);
    const quint32 hdr = U32(d + 14);
    qint64 width, height;
    int bpp, compression = 0;
    quint32 colorsUsed = 0;
    int paletteEntrySize = 4;
    if (hdr == 12) {
        width = U16(d + 18);
        height = qint16(U16(d + 20));
        bpp = U16(d + 24);
        paletteEntrySize = 3;
    } else if (hdr >= 40 && hdr <= 1024 && size >= 14 + qsizetype(hdr)) {
        width = qint32(U32(d + 18));
        height = qint32(U32(d + 22));
        bpp = U16(d + 28);
        compression = int(U32(d + 30));
        colorsUsed = U32(d + 46);
    } else
        return QImage();
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width * height > MaxStillPixels)
        return QImage();

    // Bit-field masks follow a 40-byte header, or stand inside a longer one.
    Field red(0x7C00), green(0x03E0), blue(0x001F);
    qsizetype paletteAt = 14 + hdr;
    if (bpp == 32)
        red = Field(0xFF0000), green = Field(0xFF00), blue = Field(0xFF);
    if (compression == 3 || compression == 6) {
        if (bpp != 16 && bpp != 32)
            return QImage();
        if (hdr == 40) {
            if (size < 66)
                return QImage();
            red = Field(U32(d + 54)), green = Field(U32(d + 58)), blue = Field(U32(d + 62));
            paletteAt += 12;
        } else if (hdr >= 52) {
            red = Field(U32(d + 54)), green = Field(U32(d + 58)), blue = Field(U32(d + 62));
        }
    } else if (compression == 1 && bpp != 8) {
        return QImage();
    } else if (compression == 2 && bpp != 4) {
        return QImage();
    } else if (compression != 0 && compression != 1 && compression != 2) {
        return QImage();
    }

    // The data must be there before the picture is made: a truncated file
    // costs no more than it holds.
    if (offBits >= quint32(size))
        return QImage();
    const uchar *pixels = d + offBits;
    const uchar *end = d + size;
    const bool rle = compression == 1 || compression == 2;
    const qint64 rowSize = ((width * bpp + 31) / 32) * 4;
    if (rle) {
        // Run-length pictures are bottom-up only. Their end-of-line, skip and
        // end codes leave colour 0 behind legitimately, so only the pixel cap
        // bounds them.
        if (topDown)
            return QImage();
    } else if (end - pixels < rowSize * height)
        return QImage();

    QImage img;
    if (bpp == 1 || bpp == 4 || bpp == 8) {
        const quint32 maxColors = 1u << bpp;
        quint32 n = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
        if (paletteAt + qint64(n) * paletteEntrySize > size)
            return QImage();
        QList<QRgb> table;
        for (quint32 i = 0; i < n; ++i) {
            const uchar *e = d + paletteAt + i * paletteEntrySize;
            table.append(qRgb(e[2], e[1], e[0]));
        }
        while (table.size() < int(maxColors))
            table.append(qRgb(0, 0, 0));
        img = QImage(int(width), int(height), QImage::Format_Indexed8);
        if (img.isNull())
            return QImage();
        img.setColorTable(table);
    } else if (bpp == 16 || bpp == 24 || bpp == 32) {
        img = QImage(int(width), int(height), QImage::Format_BGR888);
        if (img.isNull())
            return QImage();
    } else
        return QImage();
    auto fileRow = [&](int y) { return topDown ? y : int(height) - 1 - y; };

    if (rle) {
        img.fill(0);
        DecodeRle(pixels, end, img, compression == 2);
        return img;
    }
    for (int y = 0; y < height; ++y) {
        const uchar *src = pixels + rowSize * y;
        uchar *dst = img.scanLine(fileRow(y));
        switch (bpp) {
        case 1:
            for (int x = 0; x < width; ++x)
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                dst[x] = (x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4);
            break;
        case 8:
            std::memcpy(dst, src, size_t(width));
            break;
        case 24:
            std::memcpy(dst, src, size_t(width) * 3);
            break;
        case 16:
        case 32:
            for (int x = 0; x < width; ++x) {
                const quint32 px = bpp == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
                dst[3 * x] = blue.Get(px);
                dst[3 * x + 1] = green.Get(px);
                dst[3 * x + 2] = red.Get(px);
            }
            break;
        }
    }
    return img;
}
