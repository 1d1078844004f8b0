// JPEG files of scanned pages: read back by djpeg in their size and kind,
// and never left half written.
#include "capture/dialogs/scan/jpegwriter.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/runtime/exception.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

QByteArray djpegHeader(const QString &file)
{
    QProcess djpeg;
    djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), file});
    if (!djpeg.waitForFinished(30000) || djpeg.exitCode() != 0)
        return QByteArray();
    const QByteArray pnm = djpeg.readAllStandardOutput();
    return pnm.left(pnm.indexOf("\n255\n"));
}

} // namespace

TEST(JpegWriter, PicturesOfEachKindAreReadBackInTheirSizeAndChannels)
{
    QImage colour(31, 17, QImage::Format_RGB32);
    colour.fill(qRgb(200, 30, 60));
    QImage grey(31, 17, QImage::Format_Grayscale8);
    grey.fill(128);
    QImage mono(31, 17, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(1);
    QImage indexedColour(31, 17, QImage::Format_Indexed8);
    indexedColour.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexedColour.fill(1);
    const struct
    {
        const char *name;
        QImage image;
        const char *header;
        QRgb centre;
    } cases[] = {
        {"colour", colour, "P6\n31 17", qRgb(200, 30, 60)},
        {"grey", grey, "P5\n31 17", qRgb(128, 128, 128)},
        {"line art", mono, "P5\n31 17", qRgb(0, 0, 0)},
        {"colour table", indexedColour, "P6\n31 17", qRgb(0, 0, 255)},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QLatin1String(c.name) + QStringLiteral(".jpg"));
        WriteJpegFile(c.image, file);
        EXPECT_EQ(djpegHeader(file), QByteArray(c.header));
        const QImage back(file);
        const QRgb got = back.pixel(15, 8);
        EXPECT_LE(qAbs(qRed(got) - qRed(c.centre)) + qAbs(qGreen(got) - qGreen(c.centre)) + qAbs(qBlue(got) - qBlue(c.centre)), 12);
    }
    EXPECT_TRUE(EncodeJpeg(QImage()).isEmpty());
    EXPECT_THROW(WriteJpegFile(QImage(), dir.filePath(QStringLiteral("null.jpg"))), EInOutError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("null.jpg"))));
}

TEST(JpegWriter, AFullDiskLeavesNoPartFile)
{
    TSmallDisk disk(64);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    QImage noise(800, 800, QImage::Format_RGB888);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * y) & 255, (x ^ y) & 255));
    EXPECT_THROW(WriteJpegFile(noise, disk.path() + QStringLiteral("/scan.jpg")), EInOutError);
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Rows written top first into a bottom-up bitmap by another thread, in bursts:
// the encoder that followed them gives the bytes of the finished bitmap; one
// given up before the last row ends at once and gives nothing.
TEST(JpegWhileWriting, FollowsTheRowsAsTheyComeAndStopsWhenGivenUp)
{
    for (const int depth : {24, 8}) {
        SCOPED_TRACE(depth);
        const int w = 301, h = 457;
        HDIB page = DibCreate(w, h, depth);
        ASSERT_NE(page, nullptr);
        const qint64 stride = DibRowBytes(w, depth);
        const auto fillRow = [&](int y) {
            unsigned char *row = DibBits(page) + stride * (h - 1 - y);
            for (int x = 0; x < stride; ++x)
                row[x] = static_cast<unsigned char>((x * 7 + y * 13) ^ (x * y));
        };
        {
            TJpegWhileWriting jpeg(page, 300, 80);
            std::thread writer([&] {
                for (int y = 0; y < h; ++y) {
                    fillRow(y);
                    if (y % 37 == 36 || y == h - 1)
                        jpeg.RowsReady(y + 1);
                }
            });
            writer.join();
            const QByteArray bytes = jpeg.Finish();
            quint32 ppm = quint32(qRound(300 / 0.0254));
            std::memcpy(page + 24, &ppm, 4);
            std::memcpy(page + 28, &ppm, 4);
            EXPECT_FALSE(bytes.isEmpty());
            EXPECT_EQ(bytes, EncodeJpeg(page, 80));
        }
        {
            TJpegWhileWriting jpeg(page, 300, 80);
            jpeg.RowsReady(h / 2);
            QElapsedTimer clock;
            clock.start();
            jpeg.GiveUp();
            EXPECT_TRUE(jpeg.Finish().isEmpty());
            EXPECT_LT(clock.elapsed(), 2000);
        }
        DibFree(page);
    }
}
