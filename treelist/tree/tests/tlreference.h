#pragma once
// Reference pictures of the painting tests: a render is compared with a PNG
// kept beside the tests (tests/data/<name>.png). Pixels may differ by a few
// steps per channel (font hinting), and a handful of pixels may differ more.
// Run with QV_UPDATE_REFERENCES=1 to write the renders as new references;
// look at every picture before it is committed.
#include "treelist/tree/treelist.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>

inline QString referencePath(const QString &name)
{
    return QString::fromLocal8Bit(std::getenv("QV_SOURCE_DIR")) + QStringLiteral("/treelist/tree/tests/data/") + name
        + QStringLiteral(".png");
}

inline ::testing::AssertionResult matchesReference(const QImage &render, const QString &name, int tolerance = 24,
                                                   int allowedPixels = 12)
{
    const QString path = referencePath(name);
    const QImage image = render.convertToFormat(QImage::Format_RGB32);
    if (std::getenv("QV_UPDATE_REFERENCES")) {
        QDir().mkpath(QFileInfo(path).path());
        image.save(path);
        return ::testing::AssertionSuccess() << "written " << path.toStdString();
    }
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    if (reference.isNull())
        return ::testing::AssertionFailure() << "no reference picture " << path.toStdString();
    if (reference.size() != image.size())
        return ::testing::AssertionFailure() << "size " << image.width() << "x" << image.height() << " instead of "
                                             << reference.width() << "x" << reference.height();
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
                || std::abs(qBlue(a) - qBlue(b)) > tolerance) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    if (differing > allowedPixels) {
        const QString failed = QDir::current().filePath(name + QStringLiteral(".failed.png"));
        image.save(failed);
        return ::testing::AssertionFailure() << differing << " pixels differ from " << path.toStdString() << ", first at "
                                             << firstX << "," << firstY << "; the render is in " << failed.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// The client part of a render (the render shows the border too).
inline QImage clientImage(TCustomuxTreeList &tree)
{
    const TPoint origin = tree.ClientToWidget(TPoint(0, 0));
    const TRect client = tree.ClientRect();
    return tree.PaintToImage().copy(origin.x, origin.y, client.Width(), client.Height());
}
