// Drawing and icon helpers: text shortening, colour-keyed bitmaps, embossed
// images, the icon directory (damaged data included) and the edit cursors.
#include "lookupedit/drawutils.h"
#include "lookupedit/iconutils.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/tests/pixeltesting.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>

TEST(DrawUtils, ShortenTextToWidthCutsFromTheEndDownToThreeDots)
{
    QImage img = blank(10, 10);
    TCanvas c(&img);
    const int w = c.TextWidth("Lookup");
    EXPECT_EQ(ShortenTextToWidth("Lookup", c, w), "Lookup");              // fits
    EXPECT_EQ(ShortenTextToWidth("X", c, 0), "...");                      // one character that does not fit
    EXPECT_EQ(ShortenTextToWidth("", c, 0), "");
    const QString cut = ShortenTextToWidth("Lookup-Feld", c, w);
    EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
    EXPECT_LE(c.TextWidth(cut), w);
    EXPECT_GT(c.TextWidth(ShortenTextToWidth("Lookup-Feld", c, w) + "Feld"), w);
}

TEST(DrawUtils, KeyedBitmapsLeaveTheirKeyColourOut)
{
    // A 2 x 2 bitmap: red, green on top, blue and yellow below (bottom-left blue).
    QImage bmp(2, 2, QImage::Format_RGB32);
    bmp.setPixel(0, 0, qRgb(255, 0, 0));
    bmp.setPixel(1, 0, qRgb(0, 255, 0));
    bmp.setPixel(0, 1, qRgb(0, 0, 255));
    bmp.setPixel(1, 1, qRgb(255, 255, 0));
    struct Case
    {
        const char *what;
        TColor key;
        TColor expect[4];   // (0,0) (1,0) (0,1) (1,1) on white
    } cases[] = {
        {"none", kNoTransparentColor, {clRed, clLime, clBlue, clYellow}},
        {"bottom-left", kBottomLeftTransparentColor, {clRed, clLime, clWhite, clYellow}},
        {"red", clRed, {clWhite, clLime, clBlue, clYellow}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QImage img = blank(2, 2);
        {
            TCanvas c(&img);
            DrawBitmapKeyed(c, 0, 0, bmp, k.key);
        }
        EXPECT_EQ(px(img, 0, 0), k.expect[0]);
        EXPECT_EQ(px(img, 1, 0), k.expect[1]);
        EXPECT_EQ(px(img, 0, 1), k.expect[2]);
        EXPECT_EQ(px(img, 1, 1), k.expect[3]);
    }
    // A monochrome bitmap keys on white whatever colour is asked for.
    QImage mono(2, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.setPixel(0, 0, 0);
    mono.setPixel(1, 0, 1);
    QImage img = blank(2, 1, Qt::red);
    {
        TCanvas c(&img);
        DrawBitmapKeyed(c, 0, 0, mono, clBlack);
    }
    EXPECT_EQ(px(img, 0, 0), clBlack);
    EXPECT_EQ(px(img, 1, 0), clRed);
    // Stretching doubles the source.
    img = blank(4, 4);
    {
        TCanvas c(&img);
        StretchBitmapKeyed(c, 0, 0, 4, 4, bmp, 0, 0, 0, 0, kNoTransparentColor);
    }
    EXPECT_EQ(px(img, 1, 1), clRed);
    EXPECT_EQ(px(img, 3, 3), clYellow);
}

TEST(DrawUtils, EmbossedBitmapDrawsTheKeyColouredShapeInShadowOverItsHighlight)
{
    QImage src(4, 4, QImage::Format_RGB32);
    src.fill(qRgb(255, 255, 255));
    src.setPixel(1, 1, qRgb(0, 0, 0));
    const QImage r = MakeEmbossedBitmap(src, clBlack, clWhite, true, clGray, clYellow);
    EXPECT_EQ(r.size(), src.size());
    EXPECT_EQ(px(r, 1, 1), clGray);     // the shape in shadow
    EXPECT_EQ(px(r, 2, 2), clYellow);   // its highlight one pixel down-right
    EXPECT_EQ(px(r, 0, 0), clWhite);
    const QImage noHighlight = MakeEmbossedBitmap(src, clBlack, clWhite, false, clGray, clYellow);
    EXPECT_EQ(px(noHighlight, 2, 2), clWhite);
    EXPECT_EQ(PaletteRelativeColor(clRed), 0x020000FFu);
}

namespace {

// An icon file with entries of (width, colour count), each a 32-bit BMP image
// of its width filled with one colour.
QByteArray iconFile(const QList<std::pair<int, int>> &entries, const QList<QRgb> &colours)
{
    QByteArray out(6, '\0');
    qToLittleEndian<quint16>(1, out.data() + 2);
    qToLittleEndian<quint16>(quint16(entries.size()), out.data() + 4);
    QList<QByteArray> images;
    for (int i = 0; i < entries.size(); ++i) {
        const int w = entries[i].first;
        QByteArray bmp(40, '\0');
        qToLittleEndian<quint32>(40, bmp.data());
        qToLittleEndian<qint32>(w, bmp.data() + 4);
        qToLittleEndian<qint32>(2 * w, bmp.data() + 8);
        qToLittleEndian<quint16>(1, bmp.data() + 12);
        qToLittleEndian<quint16>(32, bmp.data() + 14);
        for (int p = 0; p < w * w; ++p) {
            const QRgb c = colours[i];
            bmp += char(qBlue(c));
            bmp += char(qGreen(c));
            bmp += char(qRed(c));
            bmp += char(0xFF);
        }
        bmp += QByteArray(RowBytes(w) * w, '\0');   // AND mask: all opaque
        images << bmp;
    }
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        QByteArray e(16, '\0');
        e[0] = char(entries[i].first);
        e[1] = char(entries[i].first);
        qToLittleEndian<quint16>(quint16(entries[i].second), e.data() + 2);
        qToLittleEndian<quint16>(1, e.data() + 4);
        qToLittleEndian<quint16>(32, e.data() + 6);
        qToLittleEndian<quint32>(quint32(images[i].size()), e.data() + 8);
        qToLittleEndian<quint32>(offset, e.data() + 12);
        offset += quint32(images[i].size());
        out += e;
    }
    for (const QByteArray &img : images)
        out += img;
    return out;
}

} // namespace

TEST(IconUtils, TheEntryThatSuitsTheScreenIsDecoded)
{
    const QByteArray file = iconFile({{16, 16}, {32, 0}}, {qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // On a 24-bit screen the screen colours are 0: the entry with colour count 0.
    const QImage deep = IconAtNaturalSize(file, 24);
    EXPECT_EQ(deep.size(), QSize(32, 32));
    EXPECT_EQ(QColor(deep.pixel(5, 5)), QColor(0, 0, 255));
    // On a 4-bit screen (16 colours) the 16-colour entry.
    const QImage shallow = IconAtNaturalSize(file, 4);
    EXPECT_EQ(shallow.size(), QSize(16, 16));
    EXPECT_EQ(QColor(shallow.pixel(5, 5)), QColor(255, 0, 0));
    EXPECT_EQ(QueryIconSize(shallow), TSize(16, 16));
    EXPECT_EQ(QueryIconSize(QImage()), TSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));

    EXPECT_EQ(IconScreenColors(24), 0);
    EXPECT_EQ(IconScreenColors(8), 256);
    EXPECT_EQ(IconScreenColors(32), 1);      // 1 shl (32 mod 32)
    EXPECT_EQ(IconScreenColors(16), 0);      // 65536 kept in 16 bits
    const QList<TIconDirEntry> es = {{32, 32, 2}, {32, 32, 16}, {32, 32, 256}, {32, 32, 0}};
    EXPECT_EQ(ChooseIconEntry(es, 16), 1);   // equal count
    // No equal count: the first that does not exceed the screen, then every
    // later richer one takes over.
    EXPECT_EQ(ChooseIconEntry(es, 8), 2);
    EXPECT_EQ(ChooseIconEntry({{32, 32, 16}, {32, 32, 2}}, 8), 1);
    EXPECT_EQ(ChooseIconEntry(es, 0), 3);
    EXPECT_EQ(ChooseIconEntry({{32, 32, 256}}, 16), 0);   // none fits: entry 0
    EXPECT_EQ(RowBytes(1), 4);
    EXPECT_EQ(RowBytes(33), 8);
    EXPECT_EQ(PaletteEntryCount(4), 16);
    EXPECT_EQ(PaletteEntryCount(24), 0);
}

TEST(IconUtils, DamagedOrUnusualIconsGiveTheStandardIconOrTheWholeImage)
{
    const QImage standard = StandardApplicationIcon();
    const QByteArray good = iconFile({{16, 0}}, {qRgb(0, 128, 0)});
    auto spoiled = [&](qsizetype at, quint32 value, int bytes) {
        QByteArray d = good;
        if (bytes == 2)
            qToLittleEndian<quint16>(quint16(value), d.data() + at);
        else
            qToLittleEndian<quint32>(value, d.data() + at);
        return d;
    };
    struct Case
    {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"too short", QByteArray("\0\0", 2)},
        {"type 0", spoiled(2, 0, 2)},
        {"count beyond the data", spoiled(4, 500, 2)},
        {"count 0", spoiled(4, 0, 2)},
        {"offset beyond the data", spoiled(6 + 12, 100000, 4)},
        {"size beyond the data", spoiled(6 + 8, 100000, 4)},
        {"offset inside the directory", spoiled(6 + 12, 4, 4)},
        {"image bytes that are no image", [&] { QByteArray d = good; d.replace(22, 40, QByteArray(40, 'x')); return d; }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IconAtNaturalSize(c.data, 24), standard);
    }
    // Another type is decoded as a whole (here a PNG).
    QImage png(5, 3, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    png.save(&buf, "PNG");
    EXPECT_EQ(IconAtNaturalSize(bytes, 24).size(), QSize(5, 3));
    EXPECT_EQ(IconAtNaturalSize(good, 24).size(), QSize(16, 16));
}

TEST(IconUtils, EditCursorsAreRegisteredWithTheirHotSpots)
{
    RegisterCeCursors();
    ASSERT_TRUE(HasScreenCursor(crCeHand));
    ASSERT_TRUE(HasScreenCursor(crCeDrag));
    EXPECT_EQ(CursorOf(crCeHand).hotSpot(), QPoint(6, 16));
    EXPECT_EQ(CursorOf(crCeDrag).hotSpot(), QPoint(15, 16));
    EXPECT_EQ(CursorOf(crCeHand).bitmap().size(), QSize(32, 32));
    EXPECT_EQ(IconClipboardFormat(), "image/x-icon");
}
