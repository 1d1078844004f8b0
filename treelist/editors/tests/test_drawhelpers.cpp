#include "treelist/editors/drawhelpers.h"
#include "platform/widgets/tests/pixeltesting.h"
#include <gtest/gtest.h>

namespace {

TBrush solid(TColor c)
{
    TBrush b;
    b.SetColor(c);
    return b;
}

// Counts pixels of a colour inside a rectangle.
int count(const QImage &img, const TRect &r, TColor c)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += px(img, x, y) == c;
    return n;
}

TFont blackFont()
{
    TFont f;
    f.SetColor(clBlack);
    return f;
}

} // namespace

TEST(DrawCellText, MeasuresByRoute)
{
    QImage img = blank(10, 10);
    TCanvas c(&img);
    const TFont font = blackFont();
    const int h = c.TextHeight();
    const TRect text(0, 0, 40, 10), back(0, 0, 40, 14);   // the background is 4 higher

    int stored = -1;
    EXPECT_EQ(DrawCellText(c, QString(), 0, &stored, clBlack, clWhite, font, solid(clWhite), CTF_MEASURE, text, back), 0);
    EXPECT_EQ(stored, 0);

    struct Case { const char *text; unsigned flags; int lines; };
    const Case cases[] = {
        {"Abc", 0, 1},
        {"a\nb", 0, 1},                          // a line feed alone keeps the single-line route
        {"a\nb", CTF_END_ELLIPSIS, 1},           // formatted, but still one line
        {"a\nb", CTF_WORDWRAP, 2},               // word wrap breaks at the line feed
        {"&a", CTF_PREFIX, 1},                   // prefixes always take the formatted route
    };
    for (const Case &k : cases) {
        stored = -1;
        const int got = DrawCellText(c, QString::fromUtf8(k.text), 0, &stored, clBlack, clWhite, font,
                                     solid(clWhite), CTF_MEASURE | k.flags, text, back);
        EXPECT_EQ(stored, h) << k.text;
        EXPECT_EQ(got, k.lines * h + 4) << k.text << " " << k.flags;
    }
    // The length limits the text that is measured: "a" of "a\nb" is one line even wrapped.
    EXPECT_EQ(DrawCellText(c, QStringLiteral("a\nb"), 1, nullptr, clBlack, clWhite, font, solid(clWhite),
                           CTF_MEASURE | CTF_WORDWRAP, text, back), h + 4);
}

TEST(DrawCellText, WideSingleLineIsClippedAndTheRestFilled)
{
    QImage img = blank(80, 20);
    {
        TCanvas c(&img);
        DrawCellText(c, QStringLiteral("WWWWWWWWWWWW"), 0, nullptr, clBlack, clBlue, blackFont(), solid(clRed), 0,
                     TRect(10, 0, 30, 20), TRect(5, 0, 60, 20));
    }
    EXPECT_EQ(count(img, TRect(30, 0, 60, 20), clRed), 30 * 20);   // right of the text rectangle: the brush
    EXPECT_GT(count(img, TRect(5, 0, 30, 20), clBlue), 0);        // opaque background in the back colour
    EXPECT_GT(count(img, TRect(10, 0, 30, 20), clBlack), 0);      // the text
    EXPECT_EQ(count(img, TRect(60, 0, 80, 20), clWhite), 20 * 20); // nothing outside
    EXPECT_EQ(count(img, TRect(0, 0, 5, 20), clWhite), 5 * 20);
}

TEST(DrawCellText, FittingTextIsAlignedTransparentKeepsBackgroundAndFocusFrames)
{
    QImage img = blank(100, 20);
    {
        TCanvas c(&img);
        const TFont font = blackFont();
        // Right-aligned: no text pixel in the left half.
        DrawCellText(c, QStringLiteral("ab"), 0, nullptr, clBlack, clWhite, font, solid(clWhite), CTF_RIGHT | CTF_VCENTER,
                     TRect(0, 0, 50, 20), TRect(0, 0, 50, 20));
        // Transparent on a green area: green stays around the text.
        c.FillRect(TRect(50, 0, 100, 20), clLime);
        DrawCellText(c, QStringLiteral("ab"), 0, nullptr, clBlack, clBlue, font, solid(clRed),
                     CTF_TRANSPARENT | CTF_FOCUSRECT, TRect(60, 4, 90, 16), TRect(50, 0, 100, 20));
    }
    EXPECT_EQ(count(img, TRect(0, 0, 25, 20), clBlack), 0);
    EXPECT_GT(count(img, TRect(25, 0, 50, 20), clBlack), 0);
    EXPECT_EQ(count(img, TRect(50, 0, 100, 20), clRed), 0);
    EXPECT_EQ(count(img, TRect(50, 0, 100, 20), clBlue), 0);
    // The focus frame: text rectangle inflated by 1, every other pixel inverted (lime -> fuchsia).
    EXPECT_EQ(px(img, 59, 3), clFuchsia);
    EXPECT_EQ(px(img, 60, 3), clLime);
    EXPECT_EQ(px(img, 61, 3), clFuchsia);
    EXPECT_EQ(px(img, 58, 3), clLime);

    // Around the text extent: the frame hugs the text; for an empty text there is none.
    QImage small = blank(60, 20);
    {
        TCanvas c(&small);
        DrawCellText(c, QString(), 0, nullptr, clBlack, clWhite, blackFont(), solid(clWhite),
                     CTF_TRANSPARENT | CTF_FOCUSRECT | CTF_FOCUSTEXT, TRect(5, 5, 55, 15), TRect(0, 0, 60, 20));
    }
    EXPECT_EQ(count(small, TRect(0, 0, 60, 20), clWhite), 60 * 20);
    {
        TCanvas c(&small);
        DrawCellText(c, QStringLiteral("i"), 0, nullptr, clBlack, clWhite, blackFont(), solid(clWhite),
                     CTF_TRANSPARENT | CTF_FOCUSRECT | CTF_FOCUSTEXT, TRect(5, 2, 55, 18), TRect(0, 0, 60, 20));
    }
    EXPECT_EQ(px(small, 5, 1), clBlack);                                // the frame's top edge, dotted
    EXPECT_EQ(px(small, 4, 0), clWhite);                                // nothing above it
    EXPECT_EQ(count(small, TRect(20, 0, 60, 20), clBlack), 0);          // nothing far right of the "i"
}

TEST(DrawHelpers, BitmapsOverBrushesHalftoneAndShadows)
{
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(QColor(128, 128, 0));                 // olive: the transparent colour (bottom-left)
    bmp.setPixel(1, 1, qRgb(0, 0, 255));
    QImage img = blank(40, 20);
    {
        TCanvas c(&img);
        DrawBitmapOnBrush(c, solid(clLime), TRect(0, 0, 10, 10), bmp);
        DrawBitmapInRect(c, solid(clRed), TRect(10, 0, 20, 10), bmp, TRect(13, 3, 17, 7), clOlive);
        DrawHalftoneOverlay(c, TRect(20, 0, 28, 8), clBlack);
        FillShadowStrips(c, TRect(30, 0, 40, 10), 2, solid(clGray));
    }
    EXPECT_EQ(px(img, 0, 0), clLime);
    EXPECT_EQ(px(img, 1, 1), clBlue);
    EXPECT_EQ(px(img, 5, 5), clWhite);             // only the bitmap's size is drawn
    EXPECT_EQ(count(img, TRect(10, 0, 20, 10), clRed), 99);
    EXPECT_EQ(px(img, 14, 4), clBlue);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(px(img, 20 + x, y), (x % 2 == y % 2) ? clBlack : clWhite);
    EXPECT_EQ(count(img, TRect(30, 0, 40, 10), clGray), 10 * 2 + 2 * 8);
    EXPECT_EQ(px(img, 37, 7), clWhite);
    EXPECT_EQ(px(img, 38, 0), clGray);
    EXPECT_EQ(px(img, 30, 9), clGray);

    QImage grow = bmp;
    EnsureBitmapSize(grow, 2, 9);
    EXPECT_EQ(grow.size(), QSize(4, 9));
    EXPECT_EQ(grow.pixel(1, 1), bmp.pixel(1, 1));
    EnsureBitmapSize(grow, 1, 1);
    EXPECT_EQ(grow.size(), QSize(4, 9));
}

TEST(DrawHelpers, PopupsStayInsideTheWorkArea)
{
    const TRect wa(0, 0, 800, 600);
    struct Case { TPoint pt; int w, h, owner; TPoint want; };
    const Case cases[] = {
        {{100, 100}, 200, 150, 20, {100, 100}},     // fits
        {{750, 100}, 200, 150, 20, {600, 100}},     // moved left to end at the right edge
        {{-30, 100}, 200, 150, 20, {0, 100}},       // moved right to the left edge
        {{10, 100}, 900, 150, 20, {-100, 100}},     // wider than the area: ends at the right edge
        {{10, 560}, 100, 150, 20, {10, 390}},       // no room below: above the owner
        {{10, 60}, 100, 600, 20, {10, 60}},         // more room below than above: stays
    };
    for (const Case &k : cases) {
        TPoint p = k.pt;
        PlacePopupInRect(p, k.w, k.h, k.owner, wa);
        EXPECT_EQ(p, k.want) << k.pt.x << "," << k.pt.y;
    }
    // On the real screen: a popup at the right edge ends at the work area's edge.
    const TRect real = GetWorkAreaAtPoint(TPoint(10, 10));
    ASSERT_FALSE(real.IsEmpty());
    TPoint p(real.right - 5, real.top + 10);
    PlacePopupInWorkArea(p, 50, 20, 10);
    EXPECT_EQ(p.x + 50, real.right);
    // A point far outside every monitor takes the nearest one.
    EXPECT_EQ(GetWorkAreaAtPoint(TPoint(-5000, -5000)), real);
}

TEST(DrawHelpers, ImageListImagesUseTheListsColours)
{
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(QColor(255, 0, 255));
    bmp.setPixel(1, 1, qRgb(0, 0, 255));
    TImageList list(4, 4);
    list.AddMasked(bmp, clFuchsia);
    list.SetBkColor(clLime);
    EXPECT_EQ(ColorToImageListColor(clNone), CLR_NONE);
    EXPECT_EQ(ColorToImageListColor(clDefault), CLR_DEFAULT);
    EXPECT_EQ(ColorToImageListColor(clRed), COLORREF(0x0000FF));

    QImage img = blank(12, 4);
    {
        TCanvas c(&img);
        DrawImageListImage(c, 0, 0, list, 0);
        list.SetBkColor(clNone);
        list.SetImageType(itMask);
        DrawImageListImage(c, 4, 0, list, 0);
        TImageList none(0, 0);
        DrawImageListImage(c, 8, 0, none, 0);
    }
    EXPECT_EQ(px(img, 0, 0), clLime);
    EXPECT_EQ(px(img, 1, 1), clBlue);
    EXPECT_EQ(px(img, 4, 0), clWhite);
    EXPECT_EQ(px(img, 5, 1), clBlack);
    EXPECT_EQ(count(img, TRect(8, 0, 12, 4), clWhite), 16);
}
