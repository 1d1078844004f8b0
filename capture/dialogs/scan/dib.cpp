#include "capture/dialogs/scan/dib.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/largeblock.h"
#include "platform/runtime/textcodec.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QtEndian>

#include <cstdlib>
#include <cstring>

namespace {

// The block's size sits in front of the header, out of the caller's sight.
constexpr qint64 dibPrefix = 16;
constexpr qint64 dibMaxBytes = qint64(1) << 31;
constexpr qint64 dibLargeBytes = qint64(4) << 20;
constexpr quint32 biRgb = 0;
constexpr quint32 biBitfields = 3;

quint32 rd32(const unsigned char *p) { return qFromLittleEndian<quint32>(p); }
qint32 rdS32(const unsigned char *p) { return qFromLittleEndian<qint32>(p); }
quint16 rd16(const unsigned char *p) { return qFromLittleEndian<quint16>(p); }
void wr32(unsigned char *p, quint32 v) { qToLittleEndian<quint32>(v, p); }
void wr16(unsigned char *p, quint16 v) { qToLittleEndian<quint16>(v, p); }

struct TDibLayout
{
    qint64 headerSize = 0;
    qint64 width = 0;
    qint64 height = 0;    // signed: negative is top-down
    int bits = 0;
    quint32 compression = 0;
    quint32 imageSize = 0;
    int colours = 0;      // entries of the colour table
    int entryBytes = 4;   // 3 for the core header
    qint64 masksBytes = 0;
    qint64 tableBytes() const { return masksBytes + qint64(colours) * entryBytes; }
    qint64 rowBytes() const { return DibRowBytes(int(width), bits); }
};

// The layout of a header of that many bytes at p; false when it is impossible.
bool readDibLayout(const unsigned char *p, qint64 available, TDibLayout &l)
{
    if (available < 12)
        return false;
    l.headerSize = rd32(p);
    if (l.headerSize == 12) {
        l.width = rd16(p + 4);
        l.height = rd16(p + 6);
        if (rd16(p + 8) != 1)
            return false;
        l.bits = rd16(p + 10);
        l.entryBytes = 3;
        l.colours = l.bits <= 8 ? 1 << l.bits : 0;
    } else {
        if (l.headerSize < 40 || l.headerSize > 4096 || l.headerSize > available)
            return false;
        l.width = rdS32(p + 4);
        l.height = rdS32(p + 8);
        if (rd16(p + 12) != 1)
            return false;
        l.bits = rd16(p + 14);
        l.compression = rd32(p + 16);
        l.imageSize = rd32(p + 20);
        const quint32 used = rd32(p + 32);
        if (l.bits <= 8) {
            if (used > (1u << l.bits))
                return false;
            l.colours = used ? int(used) : 1 << l.bits;
        } else {
            if (used > 256)
                return false;
            l.colours = int(used);
        }
        if (l.compression == biBitfields && l.headerSize == 40)
            l.masksBytes = 12;
    }
    if (l.headerSize > available)
        return false;
    switch (l.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    if (l.width <= 0 || l.width > 1 << 20 || l.height == 0 || l.height > 1 << 20 || l.height < -(1 << 20))
        return false;
    if (l.compression != biRgb && !(l.compression == biBitfields && (l.bits == 16 || l.bits == 32)))
        return false;   // run-length bitmaps are not drawn here
    return true;
}

qint64 pixelBytes(const TDibLayout &l) { return l.rowBytes() * qAbs(l.height); }

bool layoutOf(HDIB dib, TDibLayout &l)
{
    if (!dib)
        return false;
    const qint64 size = DibSize(dib);
    if (!readDibLayout(dib, size, l))
        return false;
    return l.headerSize + l.tableBytes() + pixelBytes(l) <= size;
}

QImage dibPixelsToImage(HDIB dib, const TDibLayout &l);

} // namespace

qint64 DibRowBytes(int width, int bitsPerPixel) { return ((qint64(width) * bitsPerPixel + 31) / 32) * 4; }

HDIB DibAlloc(qint64 bytes)
{
    if (bytes <= 0 || bytes > dibMaxBytes)
        return nullptr;
    // A page of many megabytes comes straight from the system (in huge pages).
    const bool large = bytes + dibPrefix >= dibLargeBytes;
    auto *block = static_cast<unsigned char *>(large ? allocateLargeBlock(size_t(bytes + dibPrefix))
                                                     : std::calloc(size_t(bytes + dibPrefix), 1));
    if (!block)
        return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    return block + dibPrefix;
}

void DibFree(HDIB dib)
{
    if (!dib)
        return;
    const qint64 bytes = DibSize(dib);
    if (bytes + dibPrefix >= dibLargeBytes)
        freeLargeBlock(dib - dibPrefix, size_t(bytes + dibPrefix));
    else
        std::free(dib - dibPrefix);
}

qint64 DibSize(HDIB dib)
{
    if (!dib)
        return 0;
    qint64 bytes;
    std::memcpy(&bytes, dib - dibPrefix, sizeof bytes);
    return bytes;
}

HDIB DibCreate(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24))
        return nullptr;
    const int colours = bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0;
    const qint64 image = DibRowBytes(width, bitsPerPixel) * height;
    HDIB dib = DibAlloc(40 + 4 * colours + image);
    if (!dib)
        return nullptr;
    wr32(dib, 40);
    wr32(dib + 4, quint32(width));
    wr32(dib + 8, quint32(height));
    wr16(dib + 12, 1);
    wr16(dib + 14, quint16(bitsPerPixel));
    wr32(dib + 16, biRgb);
    wr32(dib + 20, quint32(image));
    wr32(dib + 24, 3937);   // 100 dpi until the scan says otherwise
    wr32(dib + 28, 3937);
    wr32(dib + 32, quint32(colours));
    unsigned char *table = dib + 40;
    for (int i = 0; i < colours; ++i) {
        // 1 bit: 0 white, 1 black, as scanners deliver line art.
        const int v = bitsPerPixel == 1 ? (i == 0 ? 255 : 0) : i;
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = quint8(v);
    }
    return dib;
}

bool DibValid(HDIB dib)
{
    TDibLayout l;
    return layoutOf(dib, l);
}

int DibHeaderSize(HDIB dib) { return dib && DibSize(dib) >= 4 ? int(rd32(dib)) : 0; }

int DibWidth(HDIB dib)
{
    TDibLayout l;
    return dib && readDibLayout(dib, DibSize(dib), l) ? int(l.width) : 0;
}

int DibHeight(HDIB dib)
{
    TDibLayout l;
    return dib && readDibLayout(dib, DibSize(dib), l) ? int(qAbs(l.height)) : 0;
}

int DibDepth(HDIB dib)
{
    TDibLayout l;
    return dib && readDibLayout(dib, DibSize(dib), l) ? l.bits : 0;
}

int DibNumColors(HDIB dib)
{
    TDibLayout l;
    if (!dib || !readDibLayout(dib, DibSize(dib), l))
        return 0;
    const int n = l.headerSize == 12 || l.colours == 0 ? (l.bits <= 8 ? 1 << l.bits : 0) : l.colours;
    return n > 256 ? 0 : n;
}

unsigned char *DibBits(HDIB dib)
{
    TDibLayout l;
    return layoutOf(dib, l) ? dib + l.headerSize + l.tableBytes() : nullptr;
}

QVector<QRgb> DibCreatePalette(HDIB dib)
{
    TDibLayout l;
    QVector<QRgb> palette;
    if (layoutOf(dib, l) && l.colours > 0) {
        const unsigned char *t = dib + l.headerSize + l.masksBytes;
        for (int i = 0; i < l.colours; ++i, t += l.entryBytes)
            palette.append(qRgb(t[2], t[1], t[0]));
        return palette;
    }
    // The built-in table: the 6 x 6 x 6 colour cube, then a grey ramp.
    for (int i = 0; i < 216; ++i)
        palette.append(qRgb((i / 36) * 51, ((i / 6) % 6) * 51, (i % 6) * 51));
    for (int i = 0; i < 40; ++i)
        palette.append(qRgb(i * 255 / 39, i * 255 / 39, i * 255 / 39));
    return palette;
}

QImage DibToImage(HDIB dib)
{
    TDibLayout l;
    if (!layoutOf(dib, l))
        return QImage();
    QImage image = dibPixelsToImage(dib, l);
    // The resolution the header gives (the core header has none).
    if (!image.isNull() && l.headerSize >= 40) {
        const qint32 x = rdS32(dib + 24), y = rdS32(dib + 28);
        if (x > 0 && y > 0) {
            image.setDotsPerMeterX(x);
            image.setDotsPerMeterY(y);
        }
    }
    return image;
}

namespace {

QImage dibPixelsToImage(HDIB dib, const TDibLayout &l)
{
    const int w = int(l.width), h = int(qAbs(l.height));
    const bool bottomUp = l.height > 0;
    const unsigned char *bits = dib + l.headerSize + l.tableBytes();
    const qint64 stride = l.rowBytes();
    const auto row = [&](int y) { return bits + stride * (bottomUp ? h - 1 - y : y); };
    QImage image;
    if (l.bits <= 8) {
        QVector<QRgb> palette = DibCreatePalette(dib);
        palette.resize(1 << l.bits, qRgb(0, 0, 0));
        if (l.bits == 1) {
            image = QImage(w, h, QImage::Format_Mono);
            if (image.isNull())
                return image;
            image.setColorTable(palette);
            for (int y = 0; y < h; ++y)
                std::memcpy(image.scanLine(y), row(y), size_t((w + 7) / 8));
        } else {
            image = QImage(w, h, QImage::Format_Indexed8);
            if (image.isNull())
                return image;
            image.setColorTable(palette);
            for (int y = 0; y < h; ++y) {
                const unsigned char *s = row(y);
                uchar *d = image.scanLine(y);
                if (l.bits == 8) {
                    std::memcpy(d, s, size_t(w));
                } else {
                    for (int x = 0; x < w; ++x)
                        d[x] = (s[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
                }
            }
        }
        return image;
    }
    image = QImage(w, h, l.bits == 24 ? QImage::Format_RGB888 : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < h; ++y) {
        const unsigned char *s = row(y);
        uchar *d = image.scanLine(y);
        if (l.bits == 24) {
            for (int x = 0; x < w; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        } else if (l.bits == 32) {
            auto *p = reinterpret_cast<QRgb *>(d);
            for (int x = 0; x < w; ++x, s += 4)
                p[x] = qRgb(s[2], s[1], s[0]);
        } else {   // 16 bits, 5-5-5
            auto *p = reinterpret_cast<QRgb *>(d);
            for (int x = 0; x < w; ++x, s += 2) {
                const quint16 v = rd16(s);
                p[x] = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
            }
        }
    }
    return image;
}

} // namespace

int DibFileBytes(HDIB dib, QByteArray &bytes)
{
    TDibLayout l;
    if (!dib || !readDibLayout(dib, DibSize(dib), l))
        return -3;
    // The offsets follow the header the bitmap really has (12, 40 or more
    // bytes, with or without colour masks), not a fixed 40-byte one.
    // The rows as the header's size and depth lay them out: a stated image
    // size (0, too small or beyond the block) is not trusted.
    const qint64 image = pixelBytes(l);
    const qint64 offset = 14 + l.headerSize + l.tableBytes();
    const qint64 fileSize = offset + image;
    if (fileSize - 14 > DibSize(dib) || fileSize > 0xFFFFFFFFll)
        return -3;
    bytes = QByteArray(fileSize, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(bytes.data());
    p[0] = 'B';
    p[1] = 'M';
    wr32(p + 2, quint32(fileSize));
    wr32(p + 6, 0);
    wr32(p + 10, quint32(offset));
    std::memcpy(p + 14, dib, size_t(fileSize - 14));
    return 0;
}

int DibWriteToFile(HDIB dib, const QString &fileName)
{
    QString name = fileName;
    if (name.isEmpty()) {
        name = QFileDialog::getSaveFileName(nullptr, QString(), QString(), QStringLiteral("Windows Bitmap (*.bmp)"));
        if (name.isEmpty())
            return -1;
    }
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".bmp");
    QByteArray bytes;
    if (const int refused = DibFileBytes(dib, bytes))
        return refused;
    const QFileInfo target(name);
    if (!target.absoluteDir().exists() || (target.exists() && !target.isWritable()))
        return -2;
    try {
        WriteBinaryFile(name, bytes);
    } catch (const Exception &) {
        return QFileInfo(target.absolutePath()).isWritable() ? -4 : -2;
    }
    return 0;
}

HDIB DibFromFileBytes(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 14 + 12 || p[0] != 'B' || p[1] != 'M')
        return nullptr;
    TDibLayout l;
    if (!readDibLayout(p + 14, size - 14, l))
        return nullptr;
    // The rows start where the file header says, which may leave a gap after
    // the colour table; in the block they follow the table at once.
    const qint64 table = l.headerSize + l.tableBytes();
    const qint64 offset = rd32(p + 10);
    const qint64 image = pixelBytes(l);
    if (offset < 14 + table || offset > size || image > size - offset)
        return nullptr;
    HDIB dib = DibAlloc(table + image);
    if (!dib)
        return nullptr;
    std::memcpy(dib, p + 14, size_t(table));
    std::memcpy(dib + table, p + offset, size_t(image));
    return dib;
}

HDIB DibReadFromFile(const QString &fileName)
{
    QString name = fileName;
    if (name.isEmpty()) {
        name = QFileDialog::getOpenFileName(nullptr, QString(), QString(), QStringLiteral("Windows Bitmaps (*.bmp)"));
        if (name.isEmpty())
            return nullptr;
    }
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".bmp");
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly) || file.size() > dibMaxBytes)
        return nullptr;
    return DibFromFileBytes(file.readAll());
}
