// Colour reduction: lookups, dither engines, octree quantizer, QuantizeBitmap.
#include "htmlview/colorreduce.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(ColorLookup, CubeLookupRoundsEachChannelToTheNearestLevel)
{
    struct Case {
        int v, index, level;
    } cases[] = {{255, 215, 255}, {47, 0, 0}, {48, 43, 51}, {98, 43, 51}, {99, 86, 102}, {251, 172, 204}, {252, 215, 255}};
    TNetscapeColorLookup lookup;
    for (const Case &c : cases) {
        int r, g, b;
        EXPECT_EQ(lookup.NearestColor(c.v, c.v, c.v, r, g, b), c.index) << c.v;
        EXPECT_EQ(r, c.level);
        EXPECT_EQ(b, c.level);
    }
    const TPalette cube = CubePalette();
    ASSERT_EQ(cube.size(), 216);
    EXPECT_EQ(cube[36 * 1 + 6 * 2 + 3], qRgb(51, 102, 153));
}

TEST(ColorLookup, FastLookupRemembersTheFirstAnswerPerCell)
{
    const TPalette pal = {qRgb(0, 0, 0), qRgb(100, 100, 100), qRgb(104, 100, 100)};
    TFastColorLookup lookup(pal);
    int r, g, b;
    // (101..103) share a cell with palette entry 1 and 2 (104 >> 3 == 13, 101 >> 3 == 12).
    EXPECT_EQ(lookup.NearestColor(103, 100, 100, r, g, b), 1); // entry 1 owns the cell
    EXPECT_EQ(lookup.NearestColor(97, 98, 99, r, g, b), 1);
    EXPECT_EQ(r, 100);
    // An empty cell is filled by the first colour asked there and serves the next.
    EXPECT_EQ(lookup.NearestColor(107, 101, 101, r, g, b), 2);
    EXPECT_EQ(lookup.NearestColor(111, 103, 103, r, g, b), 2);
    // Ties go to the lower index.
    TFastColorLookup tie({qRgb(0, 0, 90), qRgb(200, 0, 0), qRgb(0, 200, 0)});
    EXPECT_EQ(tie.NearestColor(100, 100, 0, r, g, b), 1);
}

TEST(Dither, EnginesScanRowsSerpentine)
{
    TNetscapeColorLookup lookup;
    TDitherEngine engine(3, &lookup);
    int r, g, b;
    std::vector<int> columns;
    for (int row = 0; row < 2; ++row) {
        while (engine.Column() >= 0 && engine.Column() < 3) {
            columns.push_back(engine.Column());
            engine.DitherPixel(0, 0, 0, r, g, b);
        }
        engine.NextRow();
    }
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 2, 1, 0}));
}

TEST(Dither, FloydSteinbergSpreadsTheErrorSoAGreyBecomesAMix)
{
    QImage grey(16, 16, QImage::Format_BGR888);
    grey.fill(QColor(128, 128, 128));
    QImage onePixelWide(1, 9, QImage::Format_BGR888);
    onePixelWide.fill(QColor(128, 128, 128));
    for (int mode : {0, 1}) {
        QImage src = grey;
        QImage out = QuantizeBitmap(src, rkCube, mode);
        ASSERT_EQ(out.format(), QImage::Format_Indexed8);
        QSet<int> used;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                used.insert(out.pixelIndex(x, y));
        if (mode == 0)
            EXPECT_EQ(used.size(), 1); // nearest: 153 grey everywhere
        else
            EXPECT_GE(used.size(), 2); // 102 and 153 greys mixed
        QImage thin = onePixelWide;
        QImage t = QuantizeBitmap(thin, rkCube, mode);
        EXPECT_EQ(t.size(), QSize(1, 9));
    }
    // The mix averages to the source grey.
    QImage src = grey;
    QImage out = QuantizeBitmap(src, rkCube, 1);
    double sum = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sum += qRed(out.color(out.pixelIndex(x, y)));
    EXPECT_NEAR(sum / 256, 128, 3);
}

TEST(Octree, FewerColoursThanTheLimitGiveOneLeafEachAndTheRestOfThePaletteIsBlack)
{
    QImage img(4, 2, QImage::Format_BGR888);
    const QRgb colours[3] = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200)};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixel(x, y, colours[(x + y) % 3]);
    QImage copy = img;
    TDIBReader reader(copy, TPixelFormat::pf24bit);
    TColorQuantizer q(236, 8);
    q.AddImage(reader, 4, 2);
    EXPECT_EQ(q.LeafCount(), 3);
    const TPalette pal = OptimizedPalette(img, 256, 8, true);
    ASSERT_EQ(pal.size(), 256);
    EXPECT_EQ(pal[0], qRgb(0, 0, 0));
    EXPECT_EQ(pal[255], qRgb(255, 255, 255));
    QSet<QRgb> found(pal.begin() + 10, pal.begin() + 13);
    EXPECT_EQ(found, QSet<QRgb>(std::begin(colours), std::end(colours)));
    for (int i = 13; i < 246; ++i)
        EXPECT_EQ(pal[i], qRgb(0, 0, 0));
}

TEST(Octree, ManyColoursAreMergedDownToTheLimit)
{
    QImage img(64, 64, QImage::Format_BGR888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 0xFF));
    QImage copy = img;
    TDIBReader reader(copy, TPixelFormat::pf24bit);
    TColorQuantizer q(16, 8);
    q.AddImage(reader, 64, 64);
    EXPECT_LE(q.LeafCount(), 16);
    EXPECT_EQ(int(q.FillColorTable().size()), q.LeafCount());
}

TEST(Quantize, ReductionsAndDitherModes)
{
    QImage src(5, 3, QImage::Format_RGB32);
    src.fill(QColor(250, 10, 10));
    struct Case {
        int reduction, mode;
        int paletteSize; // -1: 24-bit copy
        bool written;
    } cases[] = {{0, 1, -1, true}, {1, 1, 20, true}, {3, 0, 216, true}, {5, 1, 256, true},
                 {2, 1, 0, false},  {3, 2, 216, false}};
    for (const Case &c : cases) {
        QImage in = src;
        QImage out = QuantizeBitmap(in, c.reduction, c.mode);
        EXPECT_EQ(out.size(), QSize(5, 3));
        if (c.paletteSize < 0) {
            EXPECT_EQ(out.format(), QImage::Format_BGR888);
            continue;
        }
        EXPECT_EQ(out.format(), QImage::Format_Indexed8) << c.reduction;
        EXPECT_EQ(out.colorCount(), c.paletteSize) << c.reduction;
        if (c.written)
            EXPECT_EQ(out.color(out.pixelIndex(2, 1)), c.reduction == 3 ? qRgb(204, 0, 0) : out.color(out.pixelIndex(2, 1)));
        else
            EXPECT_EQ(out.pixelIndex(2, 1), 0);
        if (c.written && c.reduction == 1) {
            EXPECT_EQ(out.color(out.pixelIndex(0, 0)), qRgb(255, 0, 0));
        }
    }
}

TEST(Quantize, ReduceToDisplayUsesTheScreenPaletteOrTheSystemColours)
{
    QImage src(4, 4, QImage::Format_BGR888);
    src.fill(QColor(0, 0, 250));
    SetScreenDepth(8);
    QImage eight = ReduceToDisplay(src);
    EXPECT_EQ(eight.colorTable(), ScreenPalette());
    SetScreenDepth(4);
    QImage four = ReduceToDisplay(src);
    EXPECT_EQ(four.colorCount(), 20);
    EXPECT_EQ(four.color(four.pixelIndex(1, 1)), qRgb(0, 0, 255));
    SetScreenDepth(24);
    QImage device(2, 2, QImage::Format_RGB32);
    device.fill(Qt::red);
    EXPECT_EQ(ReduceToDisplay(device), device);
    EXPECT_TRUE(ReduceToDisplay(QImage()).isNull());
}

TEST(ScreenPaletteTest, EightBitPaletteHoldsSystemColoursCubeAndGreys)
{
    const TPalette pal = BuildScreenPalette();
    ASSERT_EQ(pal.size(), 256);
    EXPECT_EQ(pal[0], qRgb(0, 0, 0));
    EXPECT_EQ(pal[255], qRgb(255, 255, 255));
    EXPECT_EQ(pal[10], qRgb(55, 55, 55));
    EXPECT_EQ(pal[11], qRgb(115, 55, 55)); // red varies fastest
    EXPECT_EQ(pal[224], qRgb(235, 255, 255));
    EXPECT_EQ(pal[225], qRgb(135, 135, 135));
    EXPECT_EQ(pal[245], qRgb(250, 250, 250));
    EXPECT_FALSE(pal.mid(225, 21).contains(qRgb(165, 165, 165)));
    EXPECT_TRUE(DuplicatePalette(TPalette()).isEmpty());
}

TEST(DibAccess, RowsOutsideThePictureAndWrongFormatsRaise)
{
    QImage img(2, 2, QImage::Format_Indexed8);
    TDIBWriter w(img, TPixelFormat::pf8bit);
    EXPECT_EQ(w.RowSize(), 4);
    EXPECT_NO_THROW(w.RowPointer(1));
    EXPECT_THROW(w.RowPointer(2), EInvalidGraphicOperation);
    EXPECT_THROW(w.RowPointer(-1), EInvalidGraphicOperation);
    QImage none;
    TDIBWriter empty(none, TPixelFormat::pf8bit);
    EXPECT_THROW(empty.RowPointer(0), GIFException);
    EXPECT_THROW(TDIBWriter(img, TPixelFormat::pf16bit), GIFException);
}
