#pragma once
// JPEG files of scanned pages, encoded by libjpeg.
#include <QByteArray>
#include <QImage>
#include <QString>

#include "capture/dialogs/scan/dib.h"

#include <memory>

// The picture as JPEG bytes (grey pictures as one channel); empty when it is null.
QByteArray EncodeJpeg(const QImage &image, int quality = 75);
// Writes the picture as a JPEG file that appears whole or not at all; raises
// EInOutError when the file cannot be written.
void WriteJpegFile(const QImage &image, const QString &fileName, int quality = 75);

// The same from a bitmap: 24-bit and grey 8-bit rows go to the encoder as
// they stand, other bitmaps through a picture.
QByteArray EncodeJpeg(HDIB dib, int quality = 75);
void WriteJpegFile(HDIB dib, const QString &fileName, int quality = 75);

// The JPEG of a bitmap encoded on a thread of its own while its rows are
// still being written, top row first (as a scan fills a bottom-up bitmap):
// RowsReady tells how many rows from the top are in place. Finish waits for
// the bytes, the same EncodeJpeg gives for the finished bitmap; GiveUp (or
// the destructor) stops the encoder before the bitmap may go. A bitmap that
// EncodeJpeg reads through a picture is not encoded here: Finish is empty.
class TJpegWhileWriting
{
public:
    TJpegWhileWriting(HDIB dib, int dpi, int quality);
    ~TJpegWhileWriting();
    TJpegWhileWriting(const TJpegWhileWriting &) = delete;
    TJpegWhileWriting &operator=(const TJpegWhileWriting &) = delete;

    void RowsReady(int rows);
    QByteArray Finish();
    void GiveUp();

private:
    struct Encoder;
    std::unique_ptr<Encoder> d;
};
