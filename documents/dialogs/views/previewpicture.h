#pragma once
// The preview's pictures: the HTML viewer's decoders for BMP, GIF and JPEG,
// Qt's readers for the rest. Pictures of more than PreviewMaxPicturePixels
// are read scaled down to at most PreviewScaledPictureSide where the format
// can do that while reading, else not at all (a null image, as for a file
// that is no picture).
#include <QImage>
#include <QString>

constexpr qint64 PreviewMaxPicturePixels = 40'000'000;
constexpr int PreviewScaledPictureSide = 4096;

QImage ReadPreviewPicture(const QString &fileName);
