#pragma once
// Turning an image reference into something the layout can draw: the kind of a
// picture file, the BMP, GIF and JPEG loaders with their transparency masks,
// conversion for the screen, and masked drawing.
//
// Loaders never raise: any failure gives a null picture, which the layout shows as
// BrokenImage.
#include "htmlview/imagecache.h"
#include "htmlview/screenpalette.h"

#include <QBuffer>
#include <QImage>
#include <QString>

class QPainter;

enum ImageKind : uchar { ikUnknown = 0, ikBmp = 1, ikGif87 = 2, ikGif89 = 3, ikPng = 4, ikJpeg = 5 };

// The kind by the first bytes. A JPEG is FF D8 FF followed by any marker.
ImageKind ImageKindOf(const QByteArray &Header);

// The transparent colour of a GIF89a whose graphic control extension directly
// follows the global colour table.
bool GetGifTransparentColor(const QByteArray &Head, TColor &Color);
bool GetGifTransparentColor(const QString &FileName, TColor &Color);
// The transparent colour of a palette PNG's tRNS chunk; the stream position is
// kept. For colour type 2 the colour is left as it was.
bool GetPngTransparentColor(QIODevice &Stream, TColor &Color);
bool GetPngTransparentColor(const QString &FileName, TColor &Color);

// A picture from a file; Convert passes it through ConvertForDisplay.
QImage LoadBitmapFile(const QString &Name, bool Convert);
// Transparency comes in as the wish (LLCorner asks for the lower-left colour to
// be transparent) and goes out as what was found.
QImage LoadImageAndMask(const QString &Name, TransparencyKind &Transparency, QImage &Mask);
// BMP and JPEG data in memory (GIF data goes to GifFromStream first).
QImage LoadImageAndMaskStream(QBuffer *Stream, TransparencyKind &Transparency, QImage &Mask);

// A monochrome picture, white (1) where the picture has the transparent colour:
// Color when UseColor is set, else the colour of the lower-left pixel.
QImage MakeImageMask(const QImage &Bitmap, bool UseColor, TColor Color);
// On 4- and 8-bit screens a palette or 24-bit picture is reduced to the screen's
// colours with Floyd-Steinberg and a device picture mapped to the nearest colours;
// on true-colour screens a picture of 8 bits or fewer becomes a device picture.
QImage ConvertForDisplay(const QImage &Bitmap);
// Draws Bitmap stretched to (X, Y, W, H), leaving out the pixels Mask marks white.
void DrawTransparentStretch(QPainter &DC, const QImage &Bitmap, const QImage &Mask, int W, int H, int X, int Y);

// A packed device-independent copy of a picture.
class TDib
{
public:
    explicit TDib(const QImage &Bitmap);
    int BitCount() const { return m_bitCount; }
    int HeaderSize() const { return m_headerSize; }
    int BitsSize() const { return m_bitsSize; }
    void StretchTo(QPainter &DC, int X, int Y, int W, int H) const;
    QImage MakeDeviceBitmap() const;

private:
    QImage m_bits;
    int m_bitCount = 24;
    int m_headerSize = 40;
    int m_bitsSize = 0;
};
