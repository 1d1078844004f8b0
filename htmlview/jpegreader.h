#pragma once
// JPEG decoding through libjpeg.
#include <QByteArray>
#include <QImage>

// Colour pictures come back as Format_BGR888, greyscale ones as Format_Indexed8
// with a grey ramp (Greyscale set). A picture of more than MaxStillPixels
// pixels is decoded scaled down by the largest of 7/8, 6/8 ... 1/8 that brings
// it within them. Malformed data, a picture too large even at 1/8, a large
// picture with less than a byte of data per 1024 pixels, or more than 80 MB of
// decoder memory gives a null picture.
QImage ReadJpeg(const QByteArray &data, bool &Greyscale);
