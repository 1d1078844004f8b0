#pragma once
// JPEG decoding through libjpeg.
#include <QByteArray>
#include <QImage>

// Colour pictures come back as Format_BGR888, greyscale ones as Format_Indexed8
// with a grey ramp (Greyscale set). Malformed data or more than MaxStillPixels
// pixels gives a null picture.
QImage ReadJpeg(const QByteArray &data, bool &Greyscale);
