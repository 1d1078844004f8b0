#include "htmlview/jpegreader.h"

#include "htmlview/bmpreader.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

constexpr qint64 MinJpegPixelsPerByte = 1024;
constexpr long MaxJpegWorkBytes = 80L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

void NoMessage(j_common_ptr) {}

struct Context {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    QImage image;
    bool greyscale = false;
    bool cmyk = false;
};

// Everything that libjpeg may leave by longjmp lives in ctx, outside this frame.
bool Decode(Context &ctx, const uchar *data, unsigned long size)
{
    if (setjmp(ctx.err.jump))
        return false;
    jpeg_mem_src(&ctx.cinfo, data, size);
    jpeg_read_header(&ctx.cinfo, TRUE);
    const qint64 pixels = qint64(ctx.cinfo.image_width) * ctx.cinfo.image_height;
    // Huffman coding spends at least one bit on every 8 x 8 block of every
    // component, so a real picture has far more than a byte per 1024 pixels; a
    // few bytes claiming a large picture would only make libjpeg invent it.
    if (pixels > MinCheckedStillPixels && qint64(size) < pixels / MinJpegPixelsPerByte)
        return false;
    // Progressive pictures hold all their coefficients; without a backing store
    // libjpeg fails cleanly beyond this.
    ctx.cinfo.mem->max_memory_to_use = MaxJpegWorkBytes;
    switch (ctx.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        ctx.cinfo.out_color_space = JCS_GRAYSCALE;
        ctx.greyscale = true;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        ctx.cinfo.out_color_space = JCS_CMYK;
        ctx.cmyk = true;
        break;
    default:
        ctx.cinfo.out_color_space = JCS_EXT_BGR;
        break;
    }
    // A larger picture (a camera's 36 megapixels) is decoded scaled down in
    // eighths until it fits, which costs less than decoding it whole.
    ctx.cinfo.scale_denom = 8;
    for (ctx.cinfo.scale_num = 8; ctx.cinfo.scale_num > 0; --ctx.cinfo.scale_num) {
        jpeg_calc_output_dimensions(&ctx.cinfo);
        if (qint64(ctx.cinfo.output_width) * ctx.cinfo.output_height <= MaxStillPixels)
            break;
    }
    if (ctx.cinfo.scale_num == 0)
        return false;
    jpeg_start_decompress(&ctx.cinfo);
    const int w = int(ctx.cinfo.output_width), h = int(ctx.cinfo.output_height);
    if (w <= 0 || h <= 0)
        return false;
    ctx.image = QImage(w, h, ctx.greyscale ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (ctx.image.isNull())
        return false;
    ctx.image.fill(0);
    if (ctx.greyscale) {
        QList<QRgb> grey;
        for (int i = 0; i < 256; ++i)
            grey.append(qRgb(i, i, i));
        ctx.image.setColorTable(grey);
    }
    QByteArray cmykRow;
    if (ctx.cmyk)
        cmykRow.resize(qsizetype(w) * 4);
    while (ctx.cinfo.output_scanline < ctx.cinfo.output_height) {
        const int y = int(ctx.cinfo.output_scanline);
        JSAMPROW row = ctx.cmyk ? reinterpret_cast<JSAMPROW>(cmykRow.data()) : ctx.image.scanLine(y);
        if (jpeg_read_scanlines(&ctx.cinfo, &row, 1) != 1)
            break;
        if (ctx.cmyk) {
            // Adobe files store CMYK inverted.
            uchar *dst = ctx.image.scanLine(y);
            const uchar *src = reinterpret_cast<const uchar *>(cmykRow.constData());
            for (int x = 0; x < w; ++x) {
                const int c = src[4 * x], m = src[4 * x + 1], ye = src[4 * x + 2], k = src[4 * x + 3];
                dst[3 * x] = uchar(ye * k / 255);
                dst[3 * x + 1] = uchar(m * k / 255);
                dst[3 * x + 2] = uchar(c * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&ctx.cinfo);
    return true;
}

} // namespace

QImage ReadJpeg(const QByteArray &data, bool &Greyscale)
{
    Greyscale = false;
    if (data.size() < 4)
        return QImage();
    Context ctx;
    ctx.cinfo.err = jpeg_std_error(&ctx.err.pub);
    ctx.err.pub.error_exit = ErrorExit;
    ctx.err.pub.output_message = NoMessage;
    jpeg_create_decompress(&ctx.cinfo);
    const bool ok = Decode(ctx, reinterpret_cast<const uchar *>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_destroy_decompress(&ctx.cinfo);
    if (!ok)
        return QImage();
    Greyscale = ctx.greyscale;
    return ctx.image;
}
