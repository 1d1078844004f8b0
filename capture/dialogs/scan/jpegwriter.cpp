#include "capture/dialogs/scan/jpegwriter.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

#include <QScopeGuard>

#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

struct JpegWriteError
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegWriteFailed(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegWriteError *>(cinfo->err)->jump, 1);
}

void jpegWriteQuiet(j_common_ptr) {}

} // namespace

namespace {

// Encodes height rows that row(y) gives, top row first.
QByteArray encodeJpegRows(int width, int height, bool grey, bool bgr, int xDpi, int yDpi, int quality,
                          const std::function<const unsigned char *(int)> &row)
{
    jpeg_compress_struct cinfo{};
    JpegWriteError error{};
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegWriteFailed;
    error.mgr.output_message = jpegWriteQuiet;
    // The output goes into a block that should hold it whole (about a third
    // of the raw pixels); libjpeg takes a bigger one of its own when it does not.
    const std::size_t ownSize = std::size_t(width) * std::size_t(height) * (grey ? 1 : 3) / 3 + 65536;
    unsigned char *const own = static_cast<unsigned char *>(std::malloc(ownSize));
    const auto freeOwn = qScopeGuard([own] { std::free(own); });
    unsigned char *buffer = own;
    unsigned long size = own ? ownSize : 0;
    const auto freeTheirs = qScopeGuard([&buffer, own] {
        if (buffer != own)
            std::free(buffer);
    });
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return QByteArray();
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : bgr ? JCS_EXT_BGR : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // The picture's resolution, in dots per inch.
    cinfo.density_unit = 1;
    cinfo.X_density = UINT16(qBound(1, xDpi, 65535));
    cinfo.Y_density = UINT16(qBound(1, yDpi, 65535));
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[16];
        JDIMENSION n = 0;
        while (n < 16 && cinfo.next_scanline + n < cinfo.image_height) {
            rows[n] = const_cast<JSAMPROW>(row(int(cinfo.next_scanline + n)));
            // No row: the picture is given up.
            if (!rows[n]) {
                jpeg_destroy_compress(&cinfo);
                return QByteArray();
            }
            ++n;
        }
        jpeg_write_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
}

int jpegDpi(int dotsPerMeter) { return dotsPerMeter > 0 ? qRound(dotsPerMeter * 0.0254) : 72; }

// Bottom-up 40-byte-header bitmaps of 24 bits or grey go to the encoder as
// their rows stand; grey is set for the grey ones.
bool rowsGoStraight(HDIB dib, bool &grey)
{
    const int depth = DibDepth(dib);
    bool greyTable = false;
    if (depth == 8) {
        const QVector<QRgb> table = DibCreatePalette(dib);
        greyTable = table.size() == 256;
        for (int i = 0; greyTable && i < 256; ++i)
            greyTable = table[i] == qRgb(i, i, i);
    }
    qint32 height;
    std::memcpy(&height, dib + 8, 4);
    grey = depth == 8;
    return DibHeaderSize(dib) >= 40 && height > 0 && (depth == 24 || greyTable);
}

} // namespace

QByteArray EncodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        return QByteArray();
    // One channel for grey pictures, three for the rest, read straight from
    // the picture's rows where its format allows.
    const bool grey = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Mono
                      || image.format() == QImage::Format_MonoLSB
                      || (image.format() == QImage::Format_Indexed8 && image.isGrayscale());
    const QImage source = grey ? image.convertToFormat(QImage::Format_Grayscale8)
                               : image.convertToFormat(QImage::Format_RGB888);
    return encodeJpegRows(source.width(), source.height(), grey, false, jpegDpi(source.dotsPerMeterX()),
                          jpegDpi(source.dotsPerMeterY()), quality, [&source](int y) { return source.constScanLine(y); });
}

QByteArray EncodeJpeg(HDIB dib, int quality)
{
    if (!DibValid(dib))
        return QByteArray();
    bool grey = false;
    if (!rowsGoStraight(dib, grey))
        return EncodeJpeg(DibToImage(dib), quality);
    qint32 xppm, yppm;
    std::memcpy(&xppm, dib + 24, 4);
    std::memcpy(&yppm, dib + 28, 4);
    const int w = DibWidth(dib), h = DibHeight(dib);
    const qint64 stride = DibRowBytes(w, DibDepth(dib));
    const unsigned char *bits = DibBits(dib);
    return encodeJpegRows(w, h, grey, true, jpegDpi(xppm), jpegDpi(yppm), quality,
                          [=](int y) { return bits + stride * (h - 1 - y); });
}

void WriteJpegFile(HDIB dib, const QString &fileName, int quality)
{
    const QByteArray bytes = EncodeJpeg(dib, quality);
    if (bytes.isEmpty())
        throw EInOutError(QStringLiteral("Das Bild konnte nicht als JPEG gespeichert werden: ") + fileName);
    WriteBinaryFile(fileName, bytes);
}

void WriteJpegFile(const QImage &image, const QString &fileName, int quality)
{
    const QByteArray bytes = EncodeJpeg(image, quality);
    if (bytes.isEmpty())
        throw EInOutError(QStringLiteral("Das Bild konnte nicht als JPEG gespeichert werden: ") + fileName);
    WriteBinaryFile(fileName, bytes);
}

struct TJpegWhileWriting::Encoder
{
    std::mutex Lock;
    std::condition_variable Wake;
    int Ready = 0;
    bool GivenUp = false;
    QByteArray Bytes;
    std::thread Thread;

    void stop()
    {
        {
            const std::lock_guard<std::mutex> hold(Lock);
            GivenUp = true;
        }
        Wake.notify_all();
        if (Thread.joinable())
            Thread.join();
    }
};

TJpegWhileWriting::TJpegWhileWriting(HDIB dib, int dpi, int quality)
    : d(std::make_unique<Encoder>())
{
    bool grey = false;
    if (!DibValid(dib) || !rowsGoStraight(dib, grey))
        return;
    const int w = DibWidth(dib), h = DibHeight(dib);
    const qint64 stride = DibRowBytes(w, DibDepth(dib));
    const unsigned char *bits = DibBits(dib);
    // The density the finished bitmap will carry (a scan's resolution in
    // dots per metre), read back as EncodeJpeg reads it.
    qint32 xppm = dpi > 0 ? qint32(qRound(dpi / 0.0254)) : 0, yppm = xppm;
    if (dpi <= 0) {
        std::memcpy(&xppm, dib + 24, 4);
        std::memcpy(&yppm, dib + 28, 4);
    }
    const int xDpi = jpegDpi(xppm), yDpi = jpegDpi(yppm);
    Encoder *e = d.get();
    e->Thread = std::thread([=] {
        QByteArray bytes = encodeJpegRows(w, h, grey, true, xDpi, yDpi, quality, [=](int y) -> const unsigned char * {
            std::unique_lock<std::mutex> hold(e->Lock);
            e->Wake.wait(hold, [&] { return e->Ready > y || e->GivenUp; });
            return e->GivenUp ? nullptr : bits + stride * (h - 1 - y);
        });
        const std::lock_guard<std::mutex> hold(e->Lock);
        if (!e->GivenUp)
            e->Bytes = std::move(bytes);
    });
}

TJpegWhileWriting::~TJpegWhileWriting() { d->stop(); }

void TJpegWhileWriting::RowsReady(int rows)
{
    {
        const std::lock_guard<std::mutex> hold(d->Lock);
        d->Ready = rows;
    }
    d->Wake.notify_one();
}

QByteArray TJpegWhileWriting::Finish()
{
    if (d->Thread.joinable())
        d->Thread.join();
    const std::lock_guard<std::mutex> hold(d->Lock);
    return d->Bytes;
}

void TJpegWhileWriting::GiveUp() { d->stop(); }
