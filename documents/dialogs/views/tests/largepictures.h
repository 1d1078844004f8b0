#pragma once
// Generators of large real pictures for the preview's tests: written a row at
// a time, so that making a picture of 48 megapixels takes no more memory than
// one row (the pictures themselves are not kept with the tests).
#include <QString>

// A colour JPEG as a camera writes it.
bool writeLargeJpeg(const QString &fileName, int width, int height);
// A colour PNG (8 bits per channel, RGB).
bool writeLargePng(const QString &fileName, int width, int height);
