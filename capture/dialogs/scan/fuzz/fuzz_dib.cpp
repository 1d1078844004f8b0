// libFuzzer target: a ".bmp" file of arbitrary bytes read into a bitmap. A
// bitmap that is read must be drawable, and its own file must read back into
// the same picture.
#include "capture/dialogs/scan/dib.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HDIB dib = DibFromFileBytes(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!dib)
        return 0;
    if (!DibValid(dib) || DibWidth(dib) <= 0 || DibHeight(dib) <= 0 || DibNumColors(dib) > 256)
        __builtin_trap();
    DibCreatePalette(dib);
    const QImage picture = DibToImage(dib);
    QByteArray file;
    if (DibFileBytes(dib, file) != 0)
        __builtin_trap();
    HDIB again = DibFromFileBytes(file);
    if (!again || (!picture.isNull() && DibToImage(again) != picture))
        __builtin_trap();
    DibFree(again);
    DibFree(dib);
    return 0;
}
