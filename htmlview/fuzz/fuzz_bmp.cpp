// libFuzzer target: our BMP reader and the display conversion after it.
#include "htmlview/bmpreader.h"
#include "htmlview/imageloaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Pictures of millions of pixels only cost time here; the size limit itself
    // is covered by the unit tests.
    if (size >= 26) {
        const qint64 w = qint32(data[18] | (data[19] << 8) | (data[20] << 16) | (uint32_t(data[21]) << 24));
        const qint64 h = qint32(data[22] | (data[23] << 8) | (data[24] << 16) | (uint32_t(data[25]) << 24));
        if (w * h > 4 * 1024 * 1024 || w * h < -4 * 1024 * 1024)
            return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QImage img = ReadBmp(bytes);
    if (!img.isNull() && qint64(img.width()) * img.height() <= 65536) {
        (void)MakeImageMask(img, false, 0);
        (void)ConvertForDisplay(img);
    }
    return 0;
}
