#pragma once
// The preview's pictures: the HTML viewer's decoders for small BMP, GIF and
// JPEG files, Qt's readers for the rest. A picture with a side above
// PreviewScaledPictureSide is read scaled down to that side: JPEG while it is
// decoded (a camera picture of 36 megapixels takes about 45 MB instead of
// 145), PNG a row at a time, other formats whole and then scaled, up to
// PreviewMaxUnscaledMegabytes for the whole picture; one that would take more
// gives a null image, as a file that is no picture does.
#include <QImage>
#include <QString>

constexpr int PreviewScaledPictureSide = 4096;
constexpr int PreviewMaxUnscaledMegabytes = 256;

QImage ReadPreviewPicture(const QString &fileName);
