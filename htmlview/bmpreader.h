#pragma once
// Our own reader of Windows bitmap files (BMP): 1, 4, 8, 16, 24 and 32 bits per
// pixel, uncompressed, run-length encoded (8 and 4 bits) and with bit-field masks.
#include <QByteArray>
#include <QImage>

// Largest picture the BMP and JPEG readers accept, in pixels: a page of A4
// scanned at 400 dots per inch (4000 x 4000), 48 MB in colour.
constexpr qint64 MaxStillPixels = 16 * 1000 * 1000;
// Pictures above this size must come with data in proportion to their size.
constexpr qint64 MinCheckedStillPixels = 1000 * 1000;

// Palette pictures come back as Format_Indexed8, all others as Format_BGR888;
// anything malformed, truncated or too large gives a null picture.
QImage ReadBmp(const QByteArray &data);
