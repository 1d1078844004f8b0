// The preview's pictures (previewpicture.h). A file of its own: the HTML
// viewer's colour type is not the one of the platform's controls.
#include "documents/dialogs/views/previewpicture.h"
#include "htmlview/bmpreader.h"
#include "htmlview/imageloaders.h"
#include "platform/shell/regularfile.h"

#include <QFile>
#include <QImageReader>

QImage ReadPreviewPicture(const QString &fileName)
{
    // Read through a regular file only: a FIFO in the document's place would
    // block the window in the reader's open.
    shell::TRegularFile file;
    if (file.open(fileName) != shell::TFileKind::Regular)
        return {};
    file.close();
    QImageReader reader(fileName);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > PreviewScaledPictureSide || size.height() > PreviewScaledPictureSide)) {
        // Qt's own limit (128 MB for the whole picture) left pictures of 33
        // to 40 megapixels without a preview; a format that scales while
        // decoding never needs the whole.
        reader.setAllocationLimit(PreviewMaxUnscaledMegabytes);
        reader.setScaledSize(size.scaled(PreviewScaledPictureSide, PreviewScaledPictureSide, Qt::KeepAspectRatio));
        return reader.read();
    }
    QFile f(fileName);
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
    const ImageKind kind = ImageKindOf(head);
    // The viewer's JPEG decoder scales pictures above its limit; here they are
    // shown whole up to the side above.
    if ((kind == ikBmp || kind == ikGif87 || kind == ikGif89 || kind == ikJpeg) && size.isValid()
        && qint64(size.width()) * size.height() <= MaxStillPixels) {
        TransparencyKind transparency;
        QImage mask;
        const QImage image = LoadImageAndMask(fileName, transparency, mask);
        if (!image.isNull())
            return image;
    }
    return reader.read();
}
