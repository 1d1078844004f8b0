#include "capture/scan/jpegwriter.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

#include <csetjmp>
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
    jpeg_compress_struct cinfo{};
    JpegWriteError error{};
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegWriteFailed;
    error.mgr.output_message = jpegWriteQuiet;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return QByteArray();
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(source.width());
    cinfo.image_height = JDIMENSION(source.height());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // The picture's resolution, in dots per inch.
    cinfo.density_unit = 1;
    cinfo.X_density = UINT16(qBound(1, qRound(source.dotsPerMeterX() * 0.0254), 65535));
    cinfo.Y_density = UINT16(qBound(1, qRound(source.dotsPerMeterY() * 0.0254), 65535));
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[16];
        JDIMENSION n = 0;
        while (n < 16 && cinfo.next_scanline + n < cinfo.image_height) {
            rows[n] = const_cast<JSAMPROW>(source.constScanLine(int(cinfo.next_scanline + n)));
            ++n;
        }
        jpeg_write_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

void WriteJpegFile(const QImage &image, const QString &fileName, int quality)
{
    const QByteArray bytes = EncodeJpeg(image, quality);
    if (bytes.isEmpty())
        throw EInOutError(QStringLiteral("Das Bild konnte nicht als JPEG gespeichert werden: ") + fileName);
    WriteBinaryFile(fileName, bytes);
}
