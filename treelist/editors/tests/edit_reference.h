#pragma once
// Reference renders of the editors: an offscreen render is compared with a PNG
// kept under tests/data, allowing a small difference per channel on a few
// pixels (font hinting). QV_UPDATE_REFERENCES=1 writes the renders instead.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

inline ::testing::AssertionResult matchesReference(const QImage &render, const QString &name, int tolerance = 24,
                                                   double maxShare = 0.01)
{
    const QString dir = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/treelist/editors/tests/data/");
    const QString file = dir + name + QStringLiteral(".png");
    const QImage got = render.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("QV_UPDATE_REFERENCES")) {
        QDir().mkpath(dir);
        got.save(file);
        return ::testing::AssertionSuccess();
    }
    const QImage want = QImage(file).convertToFormat(QImage::Format_RGB32);
    if (want.isNull())
        return ::testing::AssertionFailure() << "no reference " << qPrintable(file);
    if (want.size() != got.size())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height() << " instead of "
                                             << want.width() << "x" << want.height();
    int differing = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QColor a(got.pixel(x, y)), b(want.pixel(x, y));
            if (qAbs(a.red() - b.red()) > tolerance || qAbs(a.green() - b.green()) > tolerance
                || qAbs(a.blue() - b.blue()) > tolerance)
                ++differing;
        }
    const int allowed = int(got.width() * got.height() * maxShare);
    if (differing > allowed)
        return ::testing::AssertionFailure() << differing << " pixels differ from " << qPrintable(name)
                                             << " (allowed " << allowed << ")";
    return ::testing::AssertionSuccess();
}
