#pragma once
// Reference renders of the controls: a render is compared with
// lookupedit/tests/data/<name>.png, pixel by pixel with a small tolerance per
// colour channel. With QV_UPDATE_REFERENCES=1 in the environment the render is
// written as the new reference instead.
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

inline ::testing::AssertionResult matchesReference(const QImage &render, const QString &name, int tolerance = 40,
                                                   int maxDifferent = 6)
{
    const QString path = QString::fromLocal8Bit(qgetenv("QV_SOURCE_DIR")) + "/lookupedit/tests/data/" + name + ".png";
    const QImage img = render.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("QV_UPDATE_REFERENCES") == 1) {
        img.save(path);
        return ::testing::AssertionSuccess();
    }
    const QImage ref = QImage(path).convertToFormat(QImage::Format_RGB32);
    if (ref.isNull())
        return ::testing::AssertionFailure() << "no reference image " << path.toStdString();
    if (ref.size() != img.size())
        return ::testing::AssertionFailure() << name.toStdString() << ": size " << img.width() << "x" << img.height()
                                             << ", reference " << ref.width() << "x" << ref.height();
    int different = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = ref.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
                || std::abs(qBlue(a) - qBlue(b)) > tolerance)
                ++different;
        }
    if (different > maxDifferent)
        return ::testing::AssertionFailure() << name.toStdString() << ": " << different << " pixels differ";
    return ::testing::AssertionSuccess();
}
