// The frames a scanner delivers joined into bitmaps: line art, grey at 8 and
// 16 bits, colour in one frame or three, pages of unknown height.
#include "capture/dialogs/scan/scanpage.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TScanFrame frameOf(SANE_Frame format, int width, int lines, int depth, const QByteArray &bytes, int bytesPerLine)
{
    TScanFrame f;
    f.Parameters.format = format;
    f.Parameters.last_frame = SANE_TRUE;
    f.Parameters.pixels_per_line = width;
    f.Parameters.lines = lines;
    f.Parameters.depth = depth;
    f.Parameters.bytes_per_line = bytesPerLine;
    f.Bytes = bytes;
    return f;
}

QRgb pixelOf(HDIB dib, int x, int y) { return DibToImage(dib).pixel(x, y); }

} // namespace

TEST(ScanFrames, EveryKindOfFrameBecomesABitmapOfItsPixels)
{
    // Two rows of three pixels each; the first row's pixels are checked.
    const QByteArray rgb8 = QByteArray("\xFF\x00\x00" "\x00\xFF\x00" "\x00\x00\xFF"
                                       "\x10\x20\x30" "\x40\x50\x60" "\x70\x80\x90", 18);
    QByteArray rgb16;
    for (char c : rgb8) {
        rgb16.append(char(0x7F));   // low byte (the machine's order is little endian here)
        rgb16.append(c);
    }
    const struct
    {
        const char *name;
        QList<TScanFrame> frames;
        int depth;
        int height;
        QRgb first, second, third;
    } cases[] = {
        {"line art: a set bit is black", {frameOf(SANE_FRAME_GRAY, 3, 2, 1, QByteArray("\xA0\x40", 2), 1)}, 1, 2,
         qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {"grey, 8 bits", {frameOf(SANE_FRAME_GRAY, 3, 2, 8, QByteArray("\x00\x80\xFF\x01\x02\x03", 6), 3)}, 8, 2,
         qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255)},
        {"grey, 16 bits", {frameOf(SANE_FRAME_GRAY, 3, 2, 16, QByteArray("\xFF\x00\x00\x80\x00\xFF" "\0\0\0\0\0\0", 12), 6)}, 8, 2,
         qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255)},
        {"colour, 8 bits", {frameOf(SANE_FRAME_RGB, 3, 2, 8, rgb8, 9)}, 24, 2,
         qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {"colour, 16 bits", {frameOf(SANE_FRAME_RGB, 3, 2, 16, rgb16, 18)}, 24, 2,
         qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {"three frames, blue first",
         {frameOf(SANE_FRAME_BLUE, 3, 2, 8, QByteArray("\x00\x00\xFF\0\0\0", 6), 3),
          frameOf(SANE_FRAME_RED, 3, 2, 8, QByteArray("\xFF\x00\x00\0\0\0", 6), 3),
          frameOf(SANE_FRAME_GREEN, 3, 2, 8, QByteArray("\x00\xFF\x00\0\0\0", 6), 3)},
         24, 2, qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {"unknown height: the rows read", {frameOf(SANE_FRAME_GRAY, 3, -1, 8, QByteArray("\x00\x80\xFF\x01\x02\x03\x04\x05\x06", 9), 3)},
         8, 3, qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255)},
        {"a broken last row is left out", {frameOf(SANE_FRAME_GRAY, 3, -1, 8, QByteArray("\x00\x80\xFF\x01", 4), 3)},
         8, 1, qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<TScanFrame> frames = c.frames;
        for (int i = 0; i + 1 < frames.size(); ++i)
            frames[i].Parameters.last_frame = SANE_FALSE;
        HDIB dib = ScanFramesToDib(frames, 100);
        ASSERT_NE(dib, nullptr);
        EXPECT_TRUE(DibValid(dib));
        EXPECT_EQ(DibWidth(dib), 3);
        EXPECT_EQ(DibHeight(dib), c.height);
        EXPECT_EQ(DibDepth(dib), c.depth);
        EXPECT_EQ(pixelOf(dib, 0, 0), c.first);
        EXPECT_EQ(pixelOf(dib, 1, 0), c.second);
        EXPECT_EQ(pixelOf(dib, 2, 0), c.third);
        EXPECT_EQ(DibToImage(dib).dotsPerMeterX(), 3937);
        DibFree(dib);
    }
}

TEST(ScanFrames, FramesThatDescribeNoPictureGiveNone)
{
    const QByteArray six(6, '\0');
    const struct
    {
        const char *name;
        QList<TScanFrame> frames;
    } cases[] = {
        {"nothing", {}},
        {"no rows", {frameOf(SANE_FRAME_GRAY, 3, 2, 8, QByteArray(), 3)}},
        {"width 0", {frameOf(SANE_FRAME_GRAY, 0, 2, 8, six, 3)}},
        {"depth 4", {frameOf(SANE_FRAME_GRAY, 3, 2, 4, six, 3)}},
        {"rows shorter than the width", {frameOf(SANE_FRAME_RGB, 3, 2, 8, six, 3)}},
        {"two of three colour frames", {frameOf(SANE_FRAME_RED, 3, 2, 8, six, 3), frameOf(SANE_FRAME_GREEN, 3, 2, 8, six, 3)}},
        {"frames of different widths", {frameOf(SANE_FRAME_RED, 3, 2, 8, six, 3), frameOf(SANE_FRAME_GREEN, 2, 2, 8, six, 3),
                                         frameOf(SANE_FRAME_BLUE, 3, 2, 8, six, 3)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HDIB dib = ScanFramesToDib(c.frames, 100);
        EXPECT_EQ(dib, nullptr);
        DibFree(dib);
    }
}
