// Pictures made by independent encoders (tests/corpus/make_corpus.sh, run by
// ctest before this test) decode as Qt's readers decode them, except where our
// rules say otherwise:
//  - GIF: the composing surface starts black (and transparent, when any frame
//    is), and an area disposed to the background (2), or restored (3) to that
//    start, turns back to it; Qt starts transparent, fills disposed areas with
//    the screen's background colour and restores the first frame to itself.
//    Pixels our rules leave at the start are checked to be black or
//    transparent; all others must match Qt's exactly.
//  - GIF: at most 256 frames are read.
//  - BMP: a colour channel of fewer than 8 bits (16-bit pictures) is widened by
//    repeating its bits, so full intensity stays 255; Qt shifts it (248).
#include "htmlview/bmpreader.h"
#include "htmlview/gifimage.h"
#include "htmlview/jpegreader.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

QString CorpusDir() { return qEnvironmentVariable("QV_PICTURE_CORPUS"); }

QStringList CorpusFiles(const char *pattern)
{
    const QDir dir(CorpusDir());
    return dir.entryList({QString::fromLatin1(pattern)}, QDir::Files, QDir::Name);
}

QByteArray Read(const QString &name)
{
    QFile f(CorpusDir() + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A channel Qt widened from `bits` bits by shifting, widened by repeating them.
int Repeated(int shifted, int bits)
{
    const int v = shifted >> (8 - bits);
    int out = 0;
    for (int filled = 0; filled < 8; filled += bits)
        out = (out << bits) | v;
    return (out >> ((8 + bits - 1) / bits * bits - 8)) & 0xFF;
}

// Pixels whose colours differ; greenBits > 0 widens Qt's 16-bit channels first.
int DifferingRgb(const QImage &ours, const QImage &qt, int redBits = 0, int greenBits = 0, int blueBits = 0)
{
    if (ours.size() != qt.size())
        return -1;
    const QImage x = ours.convertToFormat(QImage::Format_RGB32), y = qt.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            QRgb want = y.pixel(c, r) & 0xFFFFFF;
            if (greenBits > 0)
                want = qRgb(Repeated(qRed(want), redBits), Repeated(qGreen(want), greenBits),
                            Repeated(qBlue(want), blueBits)) & 0xFFFFFF;
            n += (x.pixel(c, r) & 0xFFFFFF) != want;
        }
    return n;
}

#define SKIP_WITHOUT_CORPUS()                                                                                          \
    if (CorpusDir().isEmpty() || CorpusFiles("*").isEmpty())                                                                 \
    GTEST_SKIP() << "no picture corpus (the independent encoders are not installed)"

} // namespace

TEST(PictureCorpus, GifFramesAsQtComposesThem)
{
    SKIP_WITHOUT_CORPUS();
    const QStringList names = CorpusFiles("*.gif");
    ASSERT_GE(names.size(), 10);
    for (const QString &name : names) {
        const QByteArray data = Read(name);
        bool nonAnimated = false;
        auto gif = GifFromData(nonAnimated, data);
        ASSERT_TRUE(gif) << name.toStdString();
        const int W = gif->Width, H = gif->Height;
        // Which pixels our rules leave at the start surface: none drawn yet,
        // disposed to the background, or restored to the start.
        std::vector<char> atStart(size_t(W) * H, 1);
        std::vector<std::vector<char>> saved(size_t(gif->FrameCount) + 1);
        QImageReader reader(CorpusDir() + QLatin1Char('/') + name, "gif");
        QImage qt;
        int frame = 0;
        while (frame < 256 && reader.read(&qt)) {
            ++frame;
            ASSERT_LE(frame, gif->FrameCount) << name.toStdString();
            if (frame > 1) {
                const TgfFrame *prev = gif->Frame(frame - 1);
                for (int y = 0; y < prev->Height; ++y)
                    for (int x = 0; x < prev->Width; ++x) {
                        const size_t p = size_t(prev->Top + y) * W + size_t(prev->Left + x);
                        if (prev->Disposal == 2)
                            atStart[p] = 1;
                        else if (prev->Disposal == 3)
                            atStart[p] = saved[size_t(frame - 1)][size_t(y) * prev->Width + size_t(x)];
                    }
            }
            gif->GoToFrame(frame);
            const TgfFrame *f = gif->Frame(frame);
            if (f->Disposal == 3)
                for (int y = 0; y < f->Height; ++y)
                    for (int x = 0; x < f->Width; ++x)
                        saved[size_t(frame)].push_back(atStart[size_t(f->Top + y) * W + size_t(f->Left + x)]);
            for (int y = 0; y < f->Height; ++y)
                for (int x = 0; x < f->Width; ++x)
                    if (!f->Transparent || !((f->Mask.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1))
                        atStart[size_t(f->Top + y) * W + size_t(f->Left + x)] = 0;

            const QImage &surface = gif->ImageSurface();
            const QImage &mask = gif->MaskSurface();
            ASSERT_EQ(surface.size(), qt.size()) << name.toStdString();
            const QImage q = qt.convertToFormat(QImage::Format_ARGB32);
            int wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const QRgb ours = surface.pixel(x, y) & 0xFFFFFF;
                    const bool oursClear = !mask.isNull() && mask.constScanLine(y)[x] != 0;
                    if (atStart[size_t(y) * W + size_t(x)])
                        wrong += !(oursClear || (mask.isNull() && ours == 0));
                    else
                        wrong += oursClear || qAlpha(q.pixel(x, y)) != 255 || ours != (q.pixel(x, y) & 0xFFFFFF);
                }
            EXPECT_EQ(wrong, 0) << name.toStdString() << " frame " << frame;
        }
        EXPECT_EQ(frame, gif->FrameCount) << name.toStdString();
    }
}

TEST(PictureCorpus, BitmapsAndJpegsAsQtReadsThem)
{
    SKIP_WITHOUT_CORPUS();
    const QStringList bmps = CorpusFiles("*.bmp"), jpegs = CorpusFiles("*.jpg");
    ASSERT_GE(bmps.size(), 8);
    ASSERT_GE(jpegs.size(), 6);
    for (const QString &name : bmps) {
        const QImage ours = ReadBmp(Read(name));
        const QImage qt(CorpusDir() + QLatin1Char('/') + name, "bmp");
        ASSERT_FALSE(ours.isNull()) << name.toStdString();
        ASSERT_FALSE(qt.isNull()) << name.toStdString();
        const bool b565 = name.contains(QLatin1String("565")), b555 = name.contains(QLatin1String("555"));
        EXPECT_EQ(DifferingRgb(ours, qt, b565 || b555 ? 5 : 0, b565 ? 6 : b555 ? 5 : 0, b565 || b555 ? 5 : 0), 0)
            << name.toStdString();
    }
    for (const QString &name : jpegs) {
        bool grey = false;
        const QImage ours = ReadJpeg(Read(name), grey);
        const QImage qt(CorpusDir() + QLatin1Char('/') + name, "jpeg");
        ASSERT_FALSE(ours.isNull()) << name.toStdString();
        ASSERT_FALSE(qt.isNull()) << name.toStdString();
        EXPECT_EQ(DifferingRgb(ours, qt), 0) << name.toStdString();
    }
}
