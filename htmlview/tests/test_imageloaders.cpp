// Picture loaders: kinds, BMP, JPEG, GIF and PNG transparency, masks, conversion.
#include "htmlview/bmpreader.h"
#include "htmlview/imageloaders.h"
#include "htmlview/jpegreader.h"
#include "htmlview/tests/gifwriter.h"
#include "htmlview/tests/picturefiles.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace picturefiles;

namespace {

QImage Palette8(int w, int h)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, uint((x + 2 * y) % 4));
    return img;
}

QImage Colours(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 20 % 256, y * 30 % 256, (x * y) % 256));
    return img;
}

QRgb PixelAt(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

QByteArray Png(const QByteArray &chunks)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out += chunks;
    return out;
}

QByteArray Chunk(const char *type, const QByteArray &data)
{
    QByteArray c;
    const quint32 n = quint32(data.size());
    for (int i = 3; i >= 0; --i)
        c.append(char((n >> (8 * i)) & 0xFF));
    c += type;
    c += data;
    c += QByteArray(4, '\0'); // CRC is not checked
    return c;
}

struct LoaderDepthGuard {
    explicit LoaderDepthGuard(int bits) { SetScreenDepth(bits); }
    ~LoaderDepthGuard() { SetScreenDepth(24); }
};

} // namespace

TEST(ImageKind, FirstBytes)
{
    struct Case {
        QByteArray head;
        ImageKind kind;
    } cases[] = {
        {"GIF89a", ikGif89},
        {"GIF87a", ikGif87},
        {"GIF8", ikGif87},
        {"BM\x36\x00", ikBmp},
        {QByteArray("\x89PNG\r\n", 6), ikPng},
        {QByteArray("\xFF\xD8\xFF\xE0", 4), ikJpeg},
        {QByteArray("\xFF\xD8\xFF\xE1", 4), ikJpeg}, // EXIF
        {QByteArray("\xFF\xD8\xFF\xEE", 4), ikJpeg}, // Adobe
        {QByteArray("\xFF\xD8\xFF\xDB", 4), ikJpeg}, // tables first
        {QByteArray("\xFF\xD8\xFF\x00", 4), ikUnknown},
        {QByteArray("\xFF\xD8\xFE\xE0", 4), ikUnknown},
        {"<html>", ikUnknown},
        {"", ikUnknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageKindOf(c.head), c.kind) << c.head.toHex().constData();
}

TEST(BmpReader, FormatsRoundTrip)
{
    const QImage pal = Palette8(13, 7);
    QImage two(9, 3, QImage::Format_Indexed8);
    two.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            two.setPixel(x, y, uint((x ^ y) & 1));
    const QImage rgb = Colours(11, 5);
    struct Case {
        const char *what;
        QImage img;
        int bpp;
        bool topDown, rle;
    } cases[] = {{"1 bit", two, 1, false, false}, {"4 bit", pal, 4, false, false}, {"8 bit", pal, 8, false, false},
                 {"8 bit top-down", pal, 8, true, false}, {"RLE8", pal, 8, false, true},
                 {"24 bit", rgb, 24, false, false}, {"32 bit", rgb, 32, true, false}};
    for (const Case &c : cases) {
        const QImage out = ReadBmp(Bmp(c.img, c.bpp, c.topDown, c.rle));
        ASSERT_FALSE(out.isNull()) << c.what;
        ASSERT_EQ(out.size(), c.img.size()) << c.what;
        EXPECT_EQ(out.format(), c.bpp <= 8 ? QImage::Format_Indexed8 : QImage::Format_BGR888) << c.what;
        int wrong = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                wrong += PixelAt(out, x, y) != PixelAt(c.img, x, y);
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(BmpReader, BrokenFilesGiveNothing)
{
    const QByteArray good = Bmp(Palette8(8, 8), 8);
    QByteArray huge = good;
    huge[18] = huge[19] = huge[20] = char(0xFF);
    huge[21] = 0x0F;
    QByteArray badBpp = good;
    badBpp[28] = 7;
    QByteArray badOffset = good;
    badOffset[10] = badOffset[11] = char(0xFF);
    QByteArray zeroWidth = good;
    zeroWidth[18] = 0;
    for (const QByteArray &data : {good.left(good.size() - 1), good.left(30), huge, badBpp, badOffset, zeroWidth,
                                   QByteArray("BM")})
        EXPECT_TRUE(ReadBmp(data).isNull());
    QRandomGenerator rng(7);
    const QByteArray rle = Bmp(Palette8(20, 20), 8, false, true);
    for (int i = 0; i < 500; ++i) {
        QByteArray d = (i & 1) ? rle : good;
        for (int k = 0; k < 3; ++k)
            d[rng.bounded(int(d.size()))] = char(rng.bounded(256));
        const QImage img = ReadBmp(QByteArray(d.constData(), rng.bounded(int(d.size()) + 1)));
        if (!img.isNull()) {
            EXPECT_LE(qint64(img.width()) * img.height(), MaxStillPixels);
        }
    }
}

TEST(JpegReader, EveryFirstMarkerIsAccepted)
{
    const QImage src = Colours(24, 16);
    for (JpegMarker marker : {JpegMarker::Jfif, JpegMarker::Exif, JpegMarker::Adobe, JpegMarker::None}) {
        const QByteArray data = Jpeg(src, marker);
        EXPECT_EQ(ImageKindOf(data.left(11)), ikJpeg);
        QBuffer stream;
        stream.setData(data);
        TransparencyKind t = NotTransp;
        QImage mask;
        const QImage img = LoadImageAndMaskStream(&stream, t, mask);
        ASSERT_FALSE(img.isNull()) << int(marker);
        EXPECT_EQ(img.size(), src.size());
        const QRgb got = PixelAt(img, 10, 10), want = PixelAt(src, 10, 10);
        EXPECT_NEAR(qRed(got), qRed(want), 24);
        EXPECT_NEAR(qGreen(got), qGreen(want), 24);
        EXPECT_NEAR(qBlue(got), qBlue(want), 24);
    }
    bool grey = false;
    const QImage g = ReadJpeg(Jpeg(src, JpegMarker::Jfif, true), grey);
    EXPECT_TRUE(grey);
    EXPECT_EQ(g.format(), QImage::Format_Indexed8);
}

TEST(JpegReader, TruncatedAndMutatedDataNeverCrash)
{
    const QByteArray data = Jpeg(Colours(32, 32));
    bool grey;
    EXPECT_TRUE(ReadJpeg(data.left(3), grey).isNull());
    EXPECT_TRUE(ReadJpeg(QByteArray("\xFF\xD8\xFF\xE0garbage", 11), grey).isNull());
    QRandomGenerator rng(3);
    for (int i = 0; i < 200; ++i) {
        QByteArray d = data;
        for (int k = 0; k < 3; ++k)
            d[rng.bounded(int(d.size()))] = char(rng.bounded(256));
        const QImage img = ReadJpeg(QByteArray(d.constData(), rng.bounded(int(d.size()) + 1)), grey);
        if (!img.isNull()) {
            EXPECT_LE(qint64(img.width()) * img.height(), MaxStillPixels);
        }
    }
}

TEST(JpegReader, LargePicturesNeedDataInProportionToTheirSize)
{
    // A plain 2000 x 1000 picture packs into little data and still decodes; the
    // same file cut short, or a small file whose frame header claims 3900 x
    // 3900 pixels, is rejected before libjpeg makes up the missing pixels.
    QImage plain(2000, 1000, QImage::Format_RGB32);
    plain.fill(qRgb(40, 90, 200));
    const QByteArray big = Jpeg(plain, JpegMarker::Jfif, false, 50);
    QByteArray claims = Jpeg(Colours(32, 32));
    const qsizetype sof = claims.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    claims[sof + 5] = claims[sof + 7] = char(3900 >> 8);
    claims[sof + 6] = claims[sof + 8] = char(3900 & 0xFF);
    struct Case {
        const char *what;
        QByteArray data;
        bool decodes;
    } cases[] = {{"plain picture", big, true},
                 {"cut to a fiftieth", big.left(big.size() / 50), false},
                 {"small data, large header", claims, false}};
    for (const Case &c : cases) {
        bool grey = false;
        const QImage img = ReadJpeg(c.data, grey);
        EXPECT_EQ(!img.isNull(), c.decodes) << c.what << " " << c.data.size() << " bytes";
        if (c.decodes) {
            EXPECT_NEAR(qBlue(PixelAt(img, 1999, 999)), 200, 3) << c.what;
        }
    }
}

// Pictures above the readers' 16 megapixels came back null, so a camera's
// picture showed as broken: they are decoded scaled by the largest eighth of
// their sides that fits (24 megapixels at 6/8; the preview's tests show a
// camera's 36 and 48).
TEST(JpegReader, LargerPicturesAreDecodedScaledWithinTheLimit)
{
    const struct { int width, height; QSize decoded; } cases[] = {
        {4000, 4000, {4000, 4000}},
        {4100, 4000, {3588, 3500}},
        {6000, 4000, {4500, 3000}},
    };
    for (const auto &c : cases) {
        QImage plain(c.width, c.height, QImage::Format_RGB888);   // taken as it is by Jpeg()
        plain.fill(qRgb(40, 90, 200));
        const QByteArray data = Jpeg(plain, JpegMarker::Jfif, false, 50);
        plain = QImage();
        bool grey = false;
        const QImage img = ReadJpeg(data, grey);
        EXPECT_EQ(img.size(), c.decoded) << c.width << " x " << c.height;
        if (!img.isNull()) {
            EXPECT_NEAR(qBlue(PixelAt(img, img.width() - 1, img.height() - 1)), 200, 3);
        }
    }
}

TEST(JpegReader, EightBitScreensGetPaletteColours)
{
    LoaderDepthGuard depth(8);
    QBuffer stream;
    stream.setData(Jpeg(Colours(16, 16)));
    TransparencyKind t = LLCorner;
    QImage mask;
    const QImage img = LoadImageAndMaskStream(&stream, t, mask);
    EXPECT_EQ(t, NotTransp);
    EXPECT_TRUE(mask.isNull());
    ASSERT_EQ(img.format(), QImage::Format_Indexed8);
    EXPECT_EQ(img.colorTable(), ScreenPalette());
}

TEST(GifTransparency, OnlyAControlExtensionRightAfterTheGlobalTableCounts)
{
    using namespace gifwriter;
    Picture p;
    p.width = 2;
    p.height = 1;
    p.globalTable = {qRgb(10, 20, 30), qRgb(40, 50, 60)};
    Frame f;
    f.width = 2;
    f.height = 1;
    f.pixels = {0, 1};
    f.transparentIndex = 1;
    p.frames.push_back(f);
    TColor colour = 0;
    EXPECT_TRUE(GetGifTransparentColor(Write(p), colour));
    EXPECT_EQ(colour, RgbToColor(40, 50, 60));
    p.loopCount = 0; // the looping extension now stands between
    EXPECT_FALSE(GetGifTransparentColor(Write(p), colour));
    p.loopCount = -1;
    p.gif89 = false;
    EXPECT_FALSE(GetGifTransparentColor(Write(p), colour));
}

TEST(PngTransparency, PaletteEntryByTheLengthOfTheChunk)
{
    QByteArray ihdr(13, '\0');
    ihdr[3] = 2;
    ihdr[7] = 2;
    ihdr[8] = 8;
    ihdr[9] = 3; // palette
    const QByteArray plte("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12);
    struct Case {
        int trnsLength;
        TColor colour;
    } cases[] = {{1, RgbToColor(1, 2, 3)}, {4, RgbToColor(10, 11, 12)}};
    for (const Case &c : cases) {
        QBuffer b;
        b.setData(Png(Chunk("IHDR", ihdr) + Chunk("tEXt", "k\0v") + Chunk("PLTE", plte)
                      + Chunk("tRNS", QByteArray(c.trnsLength, '\0')) + Chunk("IDAT", "x")));
        b.open(QIODevice::ReadOnly);
        b.seek(5);
        TColor colour = 0;
        EXPECT_TRUE(GetPngTransparentColor(b, colour));
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(b.pos(), 5);
    }
    QByteArray grey = ihdr;
    grey[9] = 0;
    QBuffer b;
    b.setData(Png(Chunk("IHDR", grey) + Chunk("tRNS", "\0\1")));
    b.open(QIODevice::ReadOnly);
    TColor colour = 0;
    EXPECT_FALSE(GetPngTransparentColor(b, colour));
    QBuffer truncated;
    truncated.setData(Png(Chunk("IHDR", ihdr)).left(20));
    truncated.open(QIODevice::ReadOnly);
    EXPECT_FALSE(GetPngTransparentColor(truncated, colour));
}

TEST(LoadImageAndMaskTest, FilesByKindWithTheirMasks)
{
    QTemporaryDir dir;
    const QImage pal = Palette8(6, 4);
    const QString bmp = Write(dir, QStringLiteral("a.bmp"), Bmp(pal, 8));
    const QString jpg = Write(dir, QStringLiteral("b.jpg"), Jpeg(Colours(8, 8), JpegMarker::Exif));
    using namespace gifwriter;
    Picture p;
    p.width = 3;
    p.height = 1;
    p.globalTable = {qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90), qRgb(1, 2, 3)};
    Frame f;
    f.width = 3;
    f.height = 1;
    f.pixels = {0, 1, 2};
    f.transparentIndex = 1;
    p.frames.push_back(f);
    const QString gif = Write(dir, QStringLiteral("c.gif"), Write(p));
    const QString png = Write(dir, QStringLiteral("d.png"), Png(Chunk("IHDR", QByteArray(13, '\0'))));
    const QString junk = Write(dir, QStringLiteral("e.gif"), "GIF89a-broken");

    TransparencyKind t = NotTransp;
    QImage mask;
    QImage img = LoadImageAndMask(bmp, t, mask);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.format(), QImage::Format_RGB32); // palette pictures become device pictures
    EXPECT_EQ(PixelAt(img, 1, 0), qRgb(0, 255, 0));
    EXPECT_TRUE(mask.isNull());

    t = LLCorner;
    img = LoadImageAndMask(bmp, t, mask);
    ASSERT_FALSE(mask.isNull());
    const QRgb corner = PixelAt(pal, 0, 3);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(mask.pixelIndex(x, 3), PixelAt(pal, x, 3) == corner ? 1 : 0);

    t = NotTransp;
    img = LoadImageAndMask(gif, t, mask);
    EXPECT_EQ(t, TGifTransp);
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(mask.pixelIndex(1, 0), 1);
    EXPECT_EQ(mask.pixelIndex(0, 0), 0);
    EXPECT_EQ(PixelAt(img, 0, 0), qRgb(10, 20, 30));

    t = NotTransp;
    EXPECT_FALSE(LoadImageAndMask(jpg, t, mask).isNull());
    for (const QString &name : {png, junk, dir.filePath(QStringLiteral("missing.bmp"))}) {
        t = NotTransp;
        EXPECT_TRUE(LoadImageAndMask(name, t, mask).isNull()) << name.toStdString();
    }
}

TEST(LoadImageAndMaskStreamTest, RejectsShortAndUnknownStreams)
{
    TransparencyKind t = NotTransp;
    QImage mask;
    EXPECT_TRUE(LoadImageAndMaskStream(nullptr, t, mask).isNull());
    QBuffer shortStream;
    shortStream.setData("BM123");
    EXPECT_TRUE(LoadImageAndMaskStream(&shortStream, t, mask).isNull());
    QBuffer gif;
    gif.setData(gifwriter::Still(2, 2, {0, 1, 0, 1}, {qRgb(0, 0, 0), qRgb(9, 9, 9)}));
    EXPECT_TRUE(LoadImageAndMaskStream(&gif, t, mask).isNull());
    QBuffer bmp;
    bmp.setData(Bmp(Palette8(4, 4), 8));
    t = LLCorner;
    EXPECT_FALSE(LoadImageAndMaskStream(&bmp, t, mask).isNull());
    EXPECT_FALSE(mask.isNull());
}

TEST(ConvertForDisplayTest, ByScreenDepthAndPixelFormat)
{
    const QImage pal = Palette8(4, 4);
    const QImage rgb = Colours(4, 4).convertToFormat(QImage::Format_BGR888);
    const QImage device = Colours(4, 4);
    struct Case {
        int depth;
        QImage in;
        QImage::Format out;
    } cases[] = {{24, pal, QImage::Format_RGB32},         {24, rgb, QImage::Format_BGR888},
                 {24, device, QImage::Format_RGB32},      {8, pal, QImage::Format_Indexed8},
                 {8, rgb, QImage::Format_Indexed8},       {8, device, QImage::Format_RGB32},
                 {4, rgb, QImage::Format_Indexed8}};
    for (const Case &c : cases) {
        LoaderDepthGuard depth(c.depth);
        const QImage out = ConvertForDisplay(c.in);
        EXPECT_EQ(out.format(), c.out) << c.depth << " " << c.in.format();
        EXPECT_EQ(out.size(), c.in.size());
        if (c.depth == 8 && c.in.format() == QImage::Format_RGB32) {
            EXPECT_TRUE(ScreenPalette().contains(PixelAt(out, 1, 1)));
        }
    }
    EXPECT_TRUE(ConvertForDisplay(QImage()).isNull());
}

TEST(DrawTransparentStretchTest, MaskedPixelsKeepTheBackground)
{
    QImage pic(2, 1, QImage::Format_RGB32);
    pic.setPixel(0, 0, qRgb(255, 0, 0));
    pic.setPixel(1, 0, qRgb(0, 255, 0));
    const QImage mask = MakeImageMask(pic, true, RgbToColor(0, 255, 0));
    QImage canvas(4, 2, QImage::Format_RGB32);
    canvas.fill(Qt::blue);
    {
        QPainter painter(&canvas);
        DrawTransparentStretch(painter, pic, mask, 4, 2, 0, 0);
    }
    EXPECT_EQ(PixelAt(canvas, 0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(PixelAt(canvas, 3, 1), qRgb(0, 0, 255));
}

TEST(TDibTest, SizesFollowTheBitCount)
{
    struct Case {
        QImage img;
        int bits, header, size;
    } cases[] = {{Palette8(5, 3), 8, 40 + 1024, 8 * 3},
                 {Colours(5, 3), 24, 40, 16 * 3},
                 {QImage(33, 2, QImage::Format_Mono), 1, 48, 8 * 2}};
    for (const Case &c : cases) {
        TDib dib(c.img);
        EXPECT_EQ(dib.BitCount(), c.bits);
        EXPECT_EQ(dib.HeaderSize(), c.header);
        EXPECT_EQ(dib.BitsSize(), c.size);
        EXPECT_EQ(dib.MakeDeviceBitmap().format(), QImage::Format_RGB32);
    }
}
