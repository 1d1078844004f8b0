#pragma once
// Reference renders of the bar tests in bars/tests/data/<name>.png. A missing
// reference is written (and the test fails, so that it is looked at); set
// QV_UPDATE_REFERENCES=1 to write all of them again.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

inline QString referencePath(const QString &name)
{
    return qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/bars/tests/data/") + name + QStringLiteral(".png");
}

// Fails when more than a few pixels differ by more than a small tolerance.
inline void compareWithReference(const QImage &actual, const QString &name)
{
    const QString path = referencePath(name);
    if (!qEnvironmentVariableIsEmpty("QV_UPDATE_REFERENCES") || !QFile::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(actual.save(path)) << path.toStdString();
        if (qEnvironmentVariableIsEmpty("QV_UPDATE_REFERENCES"))
            FAIL() << "reference written: " << path.toStdString();
        return;
    }
    const QImage expected = QImage(path).convertToFormat(QImage::Format_RGB32);
    const QImage got = actual.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), expected.size()) << name.toStdString();
    int differing = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 || std::abs(qBlue(a) - qBlue(b)) > 24)
                ++differing;
        }
    EXPECT_LE(differing, got.width() * got.height() / 200) << name.toStdString();
}
