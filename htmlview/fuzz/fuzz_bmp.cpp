// libFuzzer target: our BMP reader and the display conversion after it.
#include "htmlview/bmpreader.h"
#include "htmlview/imageloaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QImage img = ReadBmp(bytes);
    if (!img.isNull() && qint64(img.width()) * img.height() <= 65536) {
        (void)MakeImageMask(img, false, 0);
        (void)ConvertForDisplay(img);
    }
    return 0;
}
