// libFuzzer target: JPEG decoding through libjpeg and the memory-stream loader.
#include "htmlview/imageloaders.h"
#include "htmlview/jpegreader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bool grey = false;
    (void)ReadJpeg(bytes, grey);
    QBuffer stream;
    stream.setData(bytes);
    TransparencyKind t = LLCorner;
    QImage mask;
    (void)LoadImageAndMaskStream(&stream, t, mask);
    return 0;
}
