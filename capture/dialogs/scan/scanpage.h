#pragma once
// One page read from a scanner into a bitmap: every frame of the page (one,
// or three of a three-pass scanner) read to its end and joined; a page of
// unknown height is read until the scanner says it ended.
#include "capture/dialogs/scan/dib.h"
#include "platform/shell/sanelib.h"

#include <atomic>

struct TScanPageResult
{
    SANE_Status Status = SANE_STATUS_GOOD;
    HDIB Dib = nullptr;   // set when Status is SANE_STATUS_GOOD; the caller frees it
    QByteArray Jpeg;      // the page as JPEG, where it was encoded while it was read
};

// Starts the device for each frame and reads it; the bitmap gets the
// resolution in dots per inch (0: unknown). A set cancel flag stops the
// device and gives SANE_STATUS_CANCELLED. With a JPEG quality above 0 a
// page that is read in one frame of known height is also encoded as JPEG
// while it comes (as EncodeJpeg would encode the bitmap afterwards).
TScanPageResult ReadScanPage(const shell::SaneApi &api, SANE_Handle device, int dpi, const std::atomic<bool> &cancel,
                             int jpegQuality = 0);

// The frames of a page as they came from the device, joined into a bitmap
// (1 bit for line art, 8 bits for grey, 24 bits for colour); nullptr when
// the frames do not describe a picture.
struct TScanFrame
{
    SANE_Parameters Parameters{};
    QByteArray Bytes;
};
HDIB ScanFramesToDib(const QList<TScanFrame> &frames, int dpi);
