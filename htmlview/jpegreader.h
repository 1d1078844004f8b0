#pragma once
// JPEG decoding through libjpeg.
#include <QByteArray>
#include <QImage>

// Colour pictures come back as Format_BGR888, greyscale ones as Format_Indexed8
// with a grey ramp (Greyscale set). Malformed data, more than MaxStillPixels
// pixels, a large picture with less than a byte of data per 1024 pixels, or more
// than 80 MB of decoder memory gives a null picture.
QImage ReadJpeg(const QByteArray &data, bool &Greyscale);
