// GIF decoding: LZW, interlacing, transparency, disposal, looping, hostile data.
#include "htmlview/gifimage.h"
#include "htmlview/imagecache.h"
#include "htmlview/screenpalette.h"
#include "htmlview/tests/gifwriter.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using gifwriter::Frame;
using gifwriter::Picture;
using gifwriter::Still;
using gifwriter::Write;

const std::vector<QRgb> Four = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

std::unique_ptr<TGIFImage> Decode(const QByteArray &data)
{
    bool nonAnimated = false;
    return GifFromData(nonAnimated, data);
}

QRgb At(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

std::vector<unsigned char> Pattern(int w, int h, int colours, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<unsigned char> px(size_t(w) * h);
    // Runs of equal pixels with noise, so the dictionary both fills and resets.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = (rng.bounded(4) == 0) ? uchar(rng.bounded(colours)) : uchar((i / 7) % colours);
    return px;
}

struct DepthGuard {
    explicit DepthGuard(int bits) { SetScreenDepth(bits); }
    ~DepthGuard() { SetScreenDepth(24); }
};

} // namespace

TEST(GifDecoder, DecodesWhatTheEncoderWrote)
{
    struct Case {
        int w, h, colours;
        bool interlaced;
    } cases[] = {{1, 1, 2, false}, {7, 5, 4, false}, {64, 48, 16, true}, {300, 200, 256, false}, {33, 17, 256, true}};
    for (const Case &c : cases) {
        std::vector<QRgb> table;
        for (int i = 0; i < c.colours; ++i)
            table.push_back(qRgb(i, 255 - i, (i * 7) & 0xFF));
        Picture p;
        p.width = c.w;
        p.height = c.h;
        p.globalTable = table;
        Frame f;
        f.width = c.w;
        f.height = c.h;
        f.pixels = Pattern(c.w, c.h, c.colours, quint32(c.w * 31 + c.h));
        f.interlaced = c.interlaced;
        p.frames.push_back(f);
        auto gif = Decode(Write(p));
        ASSERT_TRUE(gif) << c.w << "x" << c.h;
        EXPECT_EQ(gif->FrameCount, 1);
        EXPECT_FALSE(gif->Animated);
        const QImage &img = gif->Frame(1)->Image;
        ASSERT_EQ(img.size(), QSize(c.w, c.h));
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                wrong += At(img, x, y) != table[f.pixels[size_t(y * c.w + x)]];
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
        EXPECT_EQ(At(gif->ImageSurface(), c.w - 1, c.h - 1), table[f.pixels.back()]);
    }
}

TEST(GifDecoder, InterlacedRowsOfAThreeRowPictureComeInTheOrderZeroTwoOne)
{
    // Stream rows A, B, C with the interlace flag set afterwards.
    const QByteArray plain = Still(2, 3, {0, 0, 1, 1, 2, 2}, Four);
    QByteArray data = plain;
    const int packedAt = 13 + 3 * 4 + 9;
    ASSERT_EQ(uchar(data[13 + 3 * 4]), 0x2C);
    data[packedAt] = char(uchar(data[packedAt]) | 0x40);
    auto gif = Decode(data);
    ASSERT_TRUE(gif);
    const QImage &img = gif->Frame(1)->Image;
    EXPECT_EQ(At(img, 0, 0), Four[0]);
    EXPECT_EQ(At(img, 0, 2), Four[1]);
    EXPECT_EQ(At(img, 0, 1), Four[2]);
}

TEST(GifDecoder, TwoLeadingClearCodesDecodeLikeOne)
{
    Picture p;
    p.width = 8;
    p.height = 4;
    p.globalTable = Four;
    Frame f;
    f.width = 8;
    f.height = 4;
    f.pixels = Pattern(8, 4, 4, 5);
    f.control = false;
    p.frames.push_back(f);
    const QImage one = Decode(Write(p))->Frame(1)->Image;
    p.frames[0].leadingClears = 2;
    auto two = Decode(Write(p));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->Frame(1)->Image, one);
}

// Packs LZW codes the way the decoder reads them: the code size grows with the
// table and starts again after every clear code.
static QByteArray PackCodes(int m, const std::vector<int> &codes)
{
    const int clear = 1 << m, end = clear + 1;
    int width = m + 1, firstFree = clear + 2, limit = 2 * clear;
    bool afterClear = true;
    QByteArray bytes;
    quint32 buf = 0;
    int bits = 0;
    for (int code : codes) {
        buf |= quint32(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.append(char(buf & 0xFF));
            buf >>= 8;
            bits -= 8;
        }
        if (code == clear) {
            width = m + 1;
            firstFree = clear + 2;
            limit = 2 * clear;
            afterClear = true;
        } else if (code != end) {
            if (afterClear)
                afterClear = false;
            else if (firstFree < 4096 && ++firstFree >= limit && limit < 4096) {
                limit *= 2;
                ++width;
            }
        }
    }
    if (bits > 0)
        bytes.append(char(buf & 0xFF));
    QByteArray out;
    out.append(char(m));
    for (qsizetype i = 0; i < bytes.size(); i += 255) {
        const QByteArray block = bytes.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

// An 8 x 8 picture of four colours with the given LZW data, written byte by byte.
static QByteArray HandMade8x8(const QByteArray &lzw)
{
    QByteArray g("GIF89a");
    g.append("\x08\x00\x08\x00\x81\x00\x00", 7);
    for (QRgb c : Four)
        g.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    g.append("\x2C\x00\x00\x00\x00\x08\x00\x08\x00\x00", 10);
    g.append(lzw);
    g.append(char(0x3B));
    return g;
}

static int Diagonal(int i) { return (i / 8 + i % 8) % 4; }

TEST(GifDecoder, RepeatedClearCodesAnywhereInTheDataDecodeLikeOne)
{
    // Clear codes inserted before the given pixel: two in the middle of the
    // data, three in the middle of a row after the code size has grown, and a
    // clear code right before the end code.
    struct Case {
        const char *name;
        int before;
        int clears;
    } cases[] = {{"doubled at row 4", 32, 2}, {"tripled in row 2", 17, 3}, {"before the end", 64, 1}};
    for (const Case &c : cases) {
        std::vector<int> codes = {4};
        for (int i = 0; i < 64; ++i) {
            if (i == c.before)
                codes.insert(codes.end(), size_t(c.clears), 4);
            codes.push_back(Diagonal(i));
        }
        if (c.before == 64)
            codes.insert(codes.end(), size_t(c.clears), 4);
        codes.push_back(5);
        auto gif = Decode(HandMade8x8(PackCodes(2, codes)));
        ASSERT_TRUE(gif) << c.name;
        int wrong = 0;
        for (int i = 0; i < 64; ++i)
            wrong += At(gif->Frame(1)->Image, i % 8, i / 8) != Four[size_t(Diagonal(i))];
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(GifDecoder, RestorePreviousOnAnOpaqueFirstFrameBringsBackTheBlackStart)
{
    // Frame 1 covers the 8 x 8 picture in red, frame 2 a 4 x 4 green square at
    // (2, 2); both restore what lay under them.
    Picture p;
    p.width = 8;
    p.height = 8;
    p.globalTable = Four;
    Frame a;
    a.width = 8;
    a.height = 8;
    a.pixels.assign(64, 0);
    a.disposal = 3;
    Frame b;
    b.left = 2;
    b.top = 2;
    b.width = 4;
    b.height = 4;
    b.pixels.assign(16, 1);
    b.disposal = 3;
    p.frames = {a, b};
    auto gif = Decode(Write(p));
    ASSERT_TRUE(gif);
    auto copy = TGIFImage::Clone(*gif);
    for (TGIFImage *img : {gif.get(), copy.get()}) {
        EXPECT_EQ(At(img->ImageSurface(), 0, 0), Four[0]);
        img->GoToFrame(2);
        EXPECT_EQ(At(img->ImageSurface(), 0, 0), qRgb(0, 0, 0)) << (img->IsCopy ? "copy" : "original");
        EXPECT_EQ(At(img->ImageSurface(), 7, 7), qRgb(0, 0, 0));
        EXPECT_EQ(At(img->ImageSurface(), 3, 3), Four[1]);
        img->GoToFrame(1);
        EXPECT_EQ(At(img->ImageSurface(), 0, 0), Four[0]);
        EXPECT_EQ(At(img->ImageSurface(), 3, 3), Four[0]);
    }
}

TEST(GifDecoder, TransparentFrameIsBlackInTheBitmapAndWhiteInTheMask)
{
    Picture p;
    p.width = 3;
    p.height = 1;
    p.globalTable = Four;
    Frame f;
    f.width = 3;
    f.height = 1;
    f.pixels = {0, 3, 1};
    f.transparentIndex = 3;
    p.frames.push_back(f);
    auto gif = Decode(Write(p));
    ASSERT_TRUE(gif);
    const TgfFrame *fr = gif->Frame(1);
    EXPECT_TRUE(gif->Transparent);
    EXPECT_EQ(At(fr->Image, 1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(At(fr->Image, 0, 0), Four[0]);
    EXPECT_EQ(fr->Mask.pixelIndex(1, 0), 1);
    EXPECT_EQ(fr->Mask.pixelIndex(0, 0), 0);
    EXPECT_EQ(At(gif->FirstFrameBitmap(), 1, 0), Four[3]);
    EXPECT_EQ(At(gif->FirstFrameBitmap(), 2, 0), Four[1]);
    EXPECT_EQ(gif->MaskSurface().pixelColor(1, 0), QColor(Qt::white));
    EXPECT_EQ(gif->MaskSurface().pixelColor(0, 0), QColor(Qt::black));
}

TEST(GifDecoder, ControlRecordAppliesToOneFrameAndOddDisposalsActAsRestoreToBackground)
{
    for (int disposal : {0, 1, 2, 3, 4, 5, 6, 7}) {
        Picture p;
        p.width = 2;
        p.height = 1;
        p.globalTable = Four;
        Frame a;
        a.width = 2;
        a.height = 1;
        a.pixels = {0, 1};
        a.transparentIndex = 1;
        a.delay = 7;
        a.disposal = disposal;
        Frame b = a;
        b.control = false;
        p.frames = {a, b};
        auto gif = Decode(Write(p));
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->Frame(1)->Disposal, disposal >= 4 ? 2 : disposal);
        EXPECT_EQ(gif->Frame(1)->Delay, 70);
        EXPECT_TRUE(gif->Frame(1)->Transparent);
        EXPECT_EQ(gif->Frame(2)->Delay, 0);
        EXPECT_EQ(gif->Frame(2)->Disposal, 0);
        EXPECT_FALSE(gif->Frame(2)->Transparent);
    }
}

TEST(GifDecoder, DisposalRestoresTheSurfaceBeforeTheNextFrame)
{
    // Frame 1 fills the screen red; frame 2 puts green in the left pixel.
    // Frame 2's disposal decides what frame 3 (transparent, draws nothing) sees.
    struct Case {
        int disposal;
        QRgb left;
    } cases[] = {{1, Four[1]}, {2, qRgb(0, 0, 0)}, {3, Four[0]}};
    for (const Case &c : cases) {
        Picture p;
        p.width = 2;
        p.height = 1;
        p.globalTable = Four;
        Frame a;
        a.width = 2;
        a.height = 1;
        a.pixels = {0, 0};
        Frame b;
        b.width = 1;
        b.height = 1;
        b.pixels = {1};
        b.disposal = c.disposal;
        Frame t;
        t.width = 2;
        t.height = 1;
        t.pixels = {3, 3};
        t.transparentIndex = 3;
        p.frames = {a, b, t};
        auto gif = Decode(Write(p));
        ASSERT_TRUE(gif);
        gif->GoToFrame(2);
        EXPECT_EQ(At(gif->ImageSurface(), 0, 0), Four[1]);
        gif->GoToFrame(3);
        EXPECT_EQ(At(gif->ImageSurface(), 0, 0), c.left) << "disposal " << c.disposal;
        EXPECT_EQ(At(gif->ImageSurface(), 1, 0), Four[0]);
    }
}

TEST(GifDecoder, TheTwoHundredFiftySeventhImageIsIgnored)
{
    Picture p;
    p.width = 1;
    p.height = 1;
    p.globalTable = Four;
    for (int i = 0; i < 257; ++i) {
        Frame f;
        f.width = 1;
        f.height = 1;
        f.pixels = {uchar(i == 256 ? 3 : i % 3)};
        f.control = false;
        p.frames.push_back(f);
    }
    auto gif = Decode(Write(p));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->FrameCount, 256);
    EXPECT_TRUE(gif->Animated);
}

TEST(GifAnimation, LoopCountDecidesHowOftenTheFramesPlay)
{
    quint32 now = 1000;
    TGIFImage::SetClock([&] { return now; });
    struct Case {
        int loopCount; // -1: no extension
        int expectedSteps; // frame changes before it stops; -1 runs on
    } cases[] = {{-1, 2}, {1, 2}, {2, 5}, {0, -1}};
    for (const Case &c : cases) {
        Picture p;
        p.width = 1;
        p.height = 1;
        p.globalTable = Four;
        p.loopCount = c.loopCount;
        for (int i = 0; i < 3; ++i) {
            Frame f;
            f.width = 1;
            f.height = 1;
            f.pixels = {uchar(i)};
            f.delay = 10;
            p.frames.push_back(f);
        }
        auto gif = Decode(Write(p));
        ASSERT_TRUE(gif);
        gif->SetAnimating(true);
        int steps = 0;
        int last = gif->CurrentFrame;
        for (int tick = 0; tick < 100 && gif->Animate; ++tick) {
            now += 100;
            gif->AnimationTick(nullptr);
            if (gif->CurrentFrame != last) {
                ++steps;
                last = gif->CurrentFrame;
            }
        }
        if (c.expectedSteps < 0) {
            EXPECT_TRUE(gif->Animate);
        } else {
            EXPECT_FALSE(gif->Animate) << c.loopCount;
            EXPECT_EQ(steps, c.expectedSteps) << c.loopCount;
            EXPECT_EQ(gif->CurrentFrame, 3);
        }
    }
    TGIFImage::SetClock(nullptr);
}

TEST(GifAnimation, WaitsForTheFrameDelayAndACopyStartsOnFrameOne)
{
    quint32 now = 0;
    TGIFImage::SetClock([&] { return now; });
    Picture p;
    p.width = 1;
    p.height = 1;
    p.globalTable = Four;
    p.loopCount = 0;
    for (int i = 0; i < 2; ++i) {
        Frame f;
        f.width = 1;
        f.height = 1;
        f.pixels = {uchar(i)};
        f.delay = 20; // 200 ms
        p.frames.push_back(f);
    }
    auto gif = Decode(Write(p));
    ASSERT_TRUE(gif);
    auto copy = TGIFImage::Clone(*gif);
    EXPECT_TRUE(copy->IsCopy);
    gif->SetAnimating(true);
    copy->SetAnimating(true);
    now = 199;
    gif->AnimationTick(nullptr);
    EXPECT_EQ(gif->CurrentFrame, 1);
    now = 200; // a freshly parsed picture keeps frame 1 for one more interval
    gif->AnimationTick(nullptr);
    copy->AnimationTick(nullptr);
    EXPECT_EQ(gif->CurrentFrame, 1);
    EXPECT_EQ(copy->CurrentFrame, 2);
    EXPECT_EQ(At(copy->ImageSurface(), 0, 0), Four[1]);
    now = 400;
    gif->AnimationTick(nullptr);
    EXPECT_EQ(gif->CurrentFrame, 2);
    TGIFImage::SetClock(nullptr);
}

TEST(GifDecoder, HostileOrBrokenDataIsRejected)
{
    const QByteArray good = Still(4, 4, std::vector<unsigned char>(16, 1), Four);
    auto withByte = [&](int at, uchar v) {
        QByteArray d = good;
        d[at] = char(v);
        return d;
    };
    const int desc = 13 + 12; // image descriptor after a 4-colour table
    QByteArray hugeScreen = good;
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = char(0xFF);
    QByteArray hugeFrame = good;
    for (int i = 5; i <= 8; ++i)
        hugeFrame[desc + i] = char(0xFF);
    struct Case {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"not a GIF", QByteArray("PNG89a") + good.mid(6)},
        {"empty", QByteArray()},
        {"header only", good.left(10)},
        {"code size 12", withByte(desc + 10, 12)},
        {"code size 255", withByte(desc + 10, 255)},
        {"width 0", withByte(desc + 5, 0)},
        {"height 0", withByte(desc + 7, 0)},
        {"frame beyond the pixel limit", hugeFrame},
        {"no image", good.left(desc) + QByteArray(1, char(0x3B))},
    };
    for (const Case &c : cases) {
        bool nonAnimated = false;
        EXPECT_EQ(GifFromData(nonAnimated, c.data), nullptr) << c.what;
    }
    // A screen larger than the limit is widened only as far as the frames go.
    EXPECT_EQ(Decode(hugeScreen), nullptr);
}

TEST(GifDecoder, LargeFramesNeedDataEnoughToFillThem)
{
    // A 2000 x 2000 frame whose LZW data is a handful of codes is not built; a
    // frame of that size whose data does fill it decodes, however well it packs.
    const int side = 2000;
    const QByteArray uniform = Still(side, side, std::vector<unsigned char>(size_t(side) * side, 2), Four);
    const int desc = 13 + 12;
    QByteArray starved = uniform.left(desc + 11);
    starved.append("\x03\x04\x00\x00\x00\x3B", 6); // three bytes of codes, terminator, trailer

    Picture p;
    p.width = side;
    p.height = side;
    p.globalTable = Four;
    Frame small;
    small.width = 8;
    small.height = 8;
    small.pixels.assign(64, 1);
    p.frames = {small};
    QByteArray smallThenStarved = Write(p);
    smallThenStarved.chop(1); // the trailer
    smallThenStarved.append(starved.mid(desc));

    auto full = Decode(uniform);
    ASSERT_TRUE(full);
    EXPECT_LT(uniform.size(), 20000);
    EXPECT_EQ(At(full->ImageSurface(), side - 1, side - 1), Four[2]);
    EXPECT_EQ(Decode(starved), nullptr);
    auto first = Decode(smallThenStarved);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FrameCount, 1);
    EXPECT_EQ(At(first->ImageSurface(), 0, 0), Four[1]);
}

TEST(GifDecoder, TruncatedDataKeepsTheFramesReadAndNeverReadsPastTheEnd)
{
    Picture p;
    p.width = 40;
    p.height = 30;
    p.globalTable = Four;
    for (int i = 0; i < 3; ++i) {
        Frame f;
        f.width = 40;
        f.height = 30;
        f.pixels = Pattern(40, 30, 4, quint32(i));
        p.frames.push_back(f);
    }
    const QByteArray data = Write(p);
    int decoded = 0;
    for (qsizetype n = 0; n <= data.size(); ++n) {
        // A copy of exactly n bytes, so the sanitizers see any read past it.
        const QByteArray cut(data.constData(), n);
        bool nonAnimated;
        auto gif = GifFromData(nonAnimated, cut);
        if (gif) {
            ++decoded;
            EXPECT_GE(gif->FrameCount, 1);
            EXPECT_LE(gif->FrameCount, 3);
        }
    }
    EXPECT_GT(decoded, 0);
    // Random byte changes: a picture or null, nothing else.
    QRandomGenerator rng(42);
    for (int i = 0; i < 400; ++i) {
        QByteArray d = data;
        for (int k = 0; k < 4; ++k)
            d[rng.bounded(int(d.size()))] = char(rng.bounded(256));
        bool nonAnimated;
        auto gif = GifFromData(nonAnimated, d);
        if (gif) {
            EXPECT_LE(qint64(gif->Width) * gif->Height, MaxGifPixels);
        }
    }
}

TEST(GifDecoder, StillPicturesAreDitheredForAnEightBitScreenAndAnimationsMapped)
{
    DepthGuard depth(8);
    const TPalette &screen = ScreenPalette();
    auto inPalette = [&](const QImage &img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!screen.contains(At(img, x, y)))
                    return false;
        return true;
    };
    std::vector<QRgb> table = {qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(90, 90, 91), qRgb(1, 250, 3)};
    std::vector<unsigned char> px = Pattern(16, 16, 4, 9);
    bool nonAnimated = false;
    auto still = GifFromData(nonAnimated, Still(16, 16, px, table));
    ASSERT_TRUE(still);
    EXPECT_TRUE(nonAnimated);
    EXPECT_TRUE(still->Dither);
    EXPECT_TRUE(inPalette(still->Frame(1)->Image));

    Picture p;
    p.width = 16;
    p.height = 16;
    p.globalTable = table;
    Frame f;
    f.width = 16;
    f.height = 16;
    f.pixels = px;
    p.frames = {f, f};
    auto anim = GifFromData(nonAnimated, Write(p));
    ASSERT_TRUE(anim);
    EXPECT_FALSE(nonAnimated);
    EXPECT_FALSE(anim->Dither);
    EXPECT_TRUE(inPalette(anim->Frame(1)->Image));
    // Mapped, not dithered: equal indices give equal colours.
    EXPECT_EQ(At(anim->Frame(1)->Image, 0, 0), At(anim->Frame(2)->Image, 0, 0));
}

TEST(GifDrawing, TransparentPictureShowsTheBackgroundAndANewSizeGetsANewBuffer)
{
    Picture p;
    p.width = 2;
    p.height = 2;
    p.globalTable = Four;
    Frame f;
    f.width = 2;
    f.height = 2;
    f.pixels = {3, 3, 3, 0};
    f.transparentIndex = 3;
    p.frames.push_back(f);
    auto gif = Decode(Write(p));
    ASSERT_TRUE(gif);
    gif->SetShown(true);
    TGifBackground bg;
    bg.DocumentColor = QColor(0, 0, 200);
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::gray);
    {
        QPainter painter(&canvas);
        gif->Draw(painter, bg, 0, 0, 4, 4);
        gif->Draw(painter, bg, 0, 0, 10, 10);
    }
    EXPECT_EQ(At(canvas, 0, 0), qRgb(0, 0, 200));
    EXPECT_EQ(At(canvas, 9, 0), qRgb(0, 0, 200)); // beyond the first, smaller buffer
    EXPECT_EQ(At(canvas, 9, 9), Four[0]);
    EXPECT_EQ(At(canvas, 12, 12), QColor(Qt::gray).rgb());
    EXPECT_EQ(gif->DrawRect, QRect(0, 0, 10, 10));
}

TEST(GifDecoder, ReadsFromStreamsAndFiles)
{
    const QByteArray data = Still(2, 2, {0, 1, 2, 3}, Four);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    bool nonAnimated = false;
    EXPECT_TRUE(GifFromStream(nonAnimated, buffer));
    EXPECT_EQ(GifFromFile(QStringLiteral("/nonexistent/x.gif"), nonAnimated), nullptr);
}
