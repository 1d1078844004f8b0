#pragma once
// JPEG files of scanned pages, encoded by libjpeg.
#include <QByteArray>
#include <QImage>
#include <QString>

// The picture as JPEG bytes (grey pictures as one channel); empty when it is null.
QByteArray EncodeJpeg(const QImage &image, int quality = 75);
// Writes the picture as a JPEG file that appears whole or not at all; raises
// EInOutError when the file cannot be written.
void WriteJpegFile(const QImage &image, const QString &fileName, int quality = 75);
