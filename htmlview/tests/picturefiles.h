#pragma once
// Picture files for tests and the fuzzing corpus: BMP in its variants and JPEG
// written through libjpeg with a chosen first marker.
#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace picturefiles {

inline void Put16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void Put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A BMP of the picture: bpp 1, 4 or 8 use the picture's colour table (indices
// taken from pixelIndex), 24 and 32 its colours. rle8 compresses 8-bit rows.
inline QByteArray Bmp(const QImage &img, int bpp, bool topDown = false, bool rle8 = false)
{
    const int w = img.width(), h = img.height();
    QByteArray pixels;
    const int rowSize = ((w * bpp + 31) / 32) * 4;
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        if (rle8) {
            for (int x = 0; x < w; ++x) {
                pixels.append(char(1));
                pixels.append(char(img.pixelIndex(x, y)));
            }
            pixels.append('\0');
            pixels.append('\0');
            continue;
        }
        QByteArray row(rowSize, '\0');
        for (int x = 0; x < w; ++x) {
            if (bpp <= 8) {
                const int v = img.pixelIndex(x, y);
                const int bit = x * bpp;
                row[bit / 8] = char(uchar(row[bit / 8]) | (v << (8 - bpp - bit % 8)));
            } else {
                const QRgb c = img.pixel(x, y);
                const int at = x * (bpp / 8);
                row[at] = char(qBlue(c));
                row[at + 1] = char(qGreen(c));
                row[at + 2] = char(qRed(c));
            }
        }
        pixels.append(row);
    }
    if (rle8) {
        pixels.append('\0');
        pixels.append('\1');
    }
    QByteArray palette;
    if (bpp <= 8)
        for (QRgb c : img.colorTable()) {
            palette.append(char(qBlue(c)));
            palette.append(char(qGreen(c)));
            palette.append(char(qRed(c)));
            palette.append('\0');
        }
    QByteArray out("BM");
    Put32(out, quint32(14 + 40 + palette.size() + pixels.size()));
    Put32(out, 0);
    Put32(out, quint32(14 + 40 + palette.size()));
    Put32(out, 40);
    Put32(out, quint32(w));
    Put32(out, quint32(topDown ? -h : h));
    Put16(out, 1);
    Put16(out, bpp);
    Put32(out, rle8 ? 1 : 0);
    Put32(out, quint32(pixels.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, bpp <= 8 ? quint32(img.colorCount()) : 0);
    Put32(out, 0);
    out.append(palette);
    out.append(pixels);
    return out;
}

enum class JpegMarker { Jfif, Exif, Adobe, None };

// A baseline JPEG of the picture (greyscale when grey is set).
inline QByteArray Jpeg(const QImage &source, JpegMarker marker = JpegMarker::Jfif, bool grey = false, int quality = 90)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(img.width());
    cinfo.image_height = JDIMENSION(img.height());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.write_JFIF_header = marker == JpegMarker::Jfif ? TRUE : FALSE;
    cinfo.write_Adobe_marker = marker == JpegMarker::Adobe ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    if (marker == JpegMarker::Exif)
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>("Exif\0\0MM\0*"), 10);
    std::vector<unsigned char> row(size_t(img.width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar *src = img.constScanLine(int(cinfo.next_scanline));
        if (grey)
            for (int x = 0; x < img.width(); ++x)
                row[size_t(x)] = uchar((src[3 * x] + src[3 * x + 1] + src[3 * x + 2]) / 3);
        else
            std::copy(src, src + row.size(), row.begin());
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

} // namespace picturefiles
