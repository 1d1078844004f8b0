// The preview's pictures (previewpicture.h). A file of its own: the HTML
// viewer's colour type is not the one of the platform's controls.
#include "documents/dialogs/views/previewpicture.h"
#include "htmlview/imageloaders.h"

#include <QFile>
#include <QImageReader>

QImage ReadPreviewPicture(const QString &fileName)
{
    QImageReader reader(fileName);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > PreviewMaxPicturePixels) {
        if (!reader.supportsOption(QImageIOHandler::ScaledSize))
            return {};
        reader.setScaledSize(size.scaled(PreviewScaledPictureSide, PreviewScaledPictureSide, Qt::KeepAspectRatio));
        return reader.read();
    }
    QFile f(fileName);
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
    const ImageKind kind = ImageKindOf(head);
    if ((kind == ikBmp || kind == ikGif87 || kind == ikGif89 || kind == ikJpeg) && size.isValid()) {
        TransparencyKind transparency;
        QImage mask;
        const QImage image = LoadImageAndMask(fileName, transparency, mask);
        if (!image.isNull())
            return image;
    }
    return reader.read();
}
