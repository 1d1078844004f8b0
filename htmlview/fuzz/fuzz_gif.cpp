// libFuzzer target: the GIF decoder, both passes, on 4-, 8- and 24-bit screens,
// then one animation step and a draw of the composed picture.
#include "htmlview/gifimage.h"
#include "htmlview/screenpalette.h"

#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const int depths[3] = {24, 8, 4};
    SetScreenDepth(depths[data[0] % 3]);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    bool nonAnimated = false;
    std::unique_ptr<TGIFImage> gif = GifFromData(nonAnimated, bytes);
    if (gif) {
        gif->GoToFrame(gif->FrameCount);
        gif->GoToFrame(1);
        (void)gif->FirstFrameBitmap();
        if (qint64(gif->Width) * gif->Height <= 4096) {
            QImage canvas(8, 8, QImage::Format_RGB32);
            QPainter painter(&canvas);
            gif->SetShown(true);
            gif->Draw(painter, TGifBackground(), 0, 0, 8, 8);
        }
    }
    return 0;
}
