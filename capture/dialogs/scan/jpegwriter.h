#pragma once
// JPEG files of scanned pages, encoded by libjpeg.
#include <QByteArray>
#include <QImage>
#include <QString>

#include "capture/dialogs/scan/dib.h"

// The picture as JPEG bytes (grey pictures as one channel); empty when it is null.
QByteArray EncodeJpeg(const QImage &image, int quality = 75);
// Writes the picture as a JPEG file that appears whole or not at all; raises
// EInOutError when the file cannot be written.
void WriteJpegFile(const QImage &image, const QString &fileName, int quality = 75);

// The same from a bitmap: 24-bit and grey 8-bit rows go to the encoder as
// they stand, other bitmaps through a picture.
QByteArray EncodeJpeg(HDIB dib, int quality = 75);
void WriteJpegFile(HDIB dib, const QString &fileName, int quality = 75);
