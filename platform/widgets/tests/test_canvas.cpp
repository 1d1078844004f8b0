#include "platform/widgets/canvas.h"
#include "platform/widgets/shapedtexts.h"
#include "platform/widgets/tests/pixeltesting.h"
#include <gtest/gtest.h>
#include <QPainter>
#include <utility>

namespace {

TColor sys(TColor c)
{
    return TColor(ColorToRGB(c));
}

} // namespace

TEST(Canvas, ShapesCoverExactlyTheirPixels)
{
    QImage img = blank(20, 20);
    {
        TCanvas c(&img);
        c.Brush.SetColor(clRed);
        c.FillRect(TRect(1, 1, 4, 4));       // 1..3
        c.Brush.SetColor(clBlue);
        c.FrameRect(TRect(6, 1, 10, 5));     // frame 6..9 x 1..4
        c.Pen.SetColor(clGreen);
        c.Brush.SetColor(clYellow);
        c.Rectangle(TRect(1, 10, 6, 15));    // outline 1..5 x 10..14, yellow inside
        c.Pen.SetColor(clBlack);
        c.MoveTo(10, 10);
        c.LineTo(15, 10);                    // 10..14, end point excluded
        c.Brush.SetStyle(bsClear);
        c.FillRect(TRect(0, 18, 20, 20));    // bsClear paints nothing
    }
    struct Case { int x, y; TColor want; };
    const Case cases[] = {
        {0, 0, clWhite}, {1, 1, clRed}, {3, 3, clRed}, {4, 4, clWhite},
        {6, 1, clBlue}, {9, 4, clBlue}, {7, 2, clWhite}, {10, 5, clWhite},
        {1, 10, clGreen}, {5, 14, clGreen}, {3, 12, clYellow}, {6, 15, clWhite},
        {10, 10, clBlack}, {14, 10, clBlack}, {15, 10, clWhite}, {5, 19, clWhite},
    };
    for (const Case &k : cases)
        EXPECT_EQ(px(img, k.x, k.y), k.want) << k.x << "," << k.y;
}

TEST(Canvas, InvertAndFocusRectUndoThemselves)
{
    QImage img = blank(12, 12, QColor(0x12, 0x34, 0x56));
    const QImage before = img;
    {
        TCanvas c(&img);
        c.InvertRect(TRect(2, 2, 6, 6));
    }
    EXPECT_EQ(px(img, 3, 3), TColor(RGB(0xED, 0xCB, 0xA9)));
    EXPECT_EQ(px(img, 6, 6), TColor(RGB(0x12, 0x34, 0x56)));
    {
        TCanvas c(&img);
        c.InvertRect(TRect(2, 2, 6, 6));
        c.DrawFocusRect(TRect(1, 1, 9, 9));
    }
    // Every other pixel of the outline is inverted, the inside is not touched.
    EXPECT_EQ(px(img, 1, 1), TColor(RGB(0xED, 0xCB, 0xA9)));
    EXPECT_EQ(px(img, 2, 1), TColor(RGB(0x12, 0x34, 0x56)));
    EXPECT_EQ(px(img, 3, 1), TColor(RGB(0xED, 0xCB, 0xA9)));
    EXPECT_EQ(px(img, 4, 4), TColor(RGB(0x12, 0x34, 0x56)));
    {
        TCanvas c(&img);
        c.DrawFocusRect(TRect(1, 1, 9, 9));
    }
    EXPECT_EQ(img, before);
}

TEST(Canvas, EdgesUseTheThreeDColoursAndAdjust)
{
    QImage img = blank(20, 20);
    TRect r(0, 0, 10, 10);
    TRect flat(12, 0, 18, 6);
    {
        TCanvas c(&img);
        c.DrawEdge(r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        c.DrawEdge(flat, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
    }
    EXPECT_EQ(r, TRect(2, 2, 8, 8));
    EXPECT_EQ(flat, TRect(12, 0, 18, 6));   // no BF_ADJUST: unchanged
    struct Case { int x, y; TColor want; };
    const Case cases[] = {
        {0, 0, sys(cl3DLight)}, {5, 0, sys(cl3DLight)}, {0, 5, sys(cl3DLight)},
        {9, 5, sys(cl3DDkShadow)}, {5, 9, sys(cl3DDkShadow)},
        {9, 0, sys(cl3DDkShadow)},                // top-right corner belongs to the dark side
        {1, 1, sys(clBtnHighlight)}, {8, 5, sys(clBtnShadow)}, {5, 8, sys(clBtnShadow)},
        {5, 5, sys(clBtnFace)},                    // BF_MIDDLE
        {12, 0, sys(clBtnShadow)}, {17, 5, sys(clBtnShadow)}, {14, 3, clWhite},
    };
    for (const Case &k : cases)
        EXPECT_EQ(px(img, k.x, k.y), k.want) << k.x << "," << k.y;
}

TEST(Canvas, FrameControlsDrawCheckStateAndArrows)
{
    QImage img = blank(60, 20);
    {
        TCanvas c(&img);
        TRect a(0, 0, 13, 13), b(20, 0, 33, 13), s(40, 0, 56, 16);
        c.DrawFrameControl(a, DFC_BUTTON, DFCS_BUTTONCHECK);
        c.DrawFrameControl(b, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
        c.DrawFrameControl(s, DFC_SCROLL, DFCS_SCROLLDOWN);
    }
    auto count = [&](int x0, int y0, int x1, int y1, TColor col) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += px(img, x, y) == col;
        return n;
    };
    const TColor text = sys(clWindowText), window = sys(clWindow);
    EXPECT_EQ(count(2, 2, 11, 11, text), 0);
    EXPECT_EQ(count(2, 2, 11, 11, window), 81);       // white inside the sunken 2-pixel edge
    EXPECT_EQ(count(22, 2, 31, 11, text), 21);        // the 7 x 3 tick
    EXPECT_EQ(px(img, 0, 0), sys(clBtnShadow));
    // A down arrow: a triangle of 4 rows, 7, 5, 3, 1 pixels wide.
    EXPECT_EQ(count(40, 0, 56, 16, sys(clBtnText)), 16);
}

TEST(Canvas, MonochromePatternTakesTextAndBackgroundColours)
{
    QImage img = blank(8, 8);
    {
        TCanvas c(&img);
        c.Brush.SetMonoPattern(HalftonePattern());
        c.SetTextColor(clRed);
        c.SetBkColor(clBlue);
        c.FillRect(TRect(0, 0, 8, 8));
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(px(img, x, y), (x % 2 == y % 2) ? clRed : clBlue) << x << "," << y;
}

TEST(Canvas, ClipStackRestoresTheOuterClip)
{
    QImage img = blank(10, 10);
    {
        TCanvas c(&img);
        c.IntersectClipRect(TRect(0, 0, 6, 10));
        c.SaveClip();
        c.IntersectClipRect(TRect(0, 0, 3, 10));
        EXPECT_EQ(c.ClipRect(), TRect(0, 0, 3, 10));
        c.FillRect(TRect(0, 0, 10, 1), clRed);
        c.RestoreClip();
        c.ExcludeClipRect(TRect(0, 1, 10, 2));
        c.FillRect(TRect(0, 1, 10, 3), clBlue);
        c.SetOrigin(2, 0);   // the clip stays where it is on the device
        c.FillRect(TRect(0, 3, 10, 4), clGreen);
    }
    EXPECT_EQ(px(img, 2, 0), clRed);
    EXPECT_EQ(px(img, 3, 0), clWhite);
    EXPECT_EQ(px(img, 0, 1), clWhite);   // excluded
    EXPECT_EQ(px(img, 5, 2), clBlue);
    EXPECT_EQ(px(img, 6, 2), clWhite);
    EXPECT_EQ(px(img, 1, 3), clWhite);   // left of the moved origin
    EXPECT_EQ(px(img, 5, 3), clGreen);
    EXPECT_EQ(px(img, 6, 3), clWhite);   // the clip did not move with the origin
}

TEST(Canvas, DrawTextMeasuresWrapsAndAligns)
{
    QImage img = blank(200, 100);
    TCanvas c(&img);
    const int h = c.TextHeight();
    const int wHello = c.TextWidth(QStringLiteral("Hello"));
    ASSERT_GT(h, 8);

    TRect r(10, 10, 300, 10);
    EXPECT_EQ(c.DrawText(QStringLiteral("Hello"), r, DT_CALCRECT | DT_SINGLELINE), h);
    EXPECT_EQ(r, TRect(10, 10, 10 + wHello, 10 + h));

    // "&&" is one ampersand, "&x" underlines x and is as wide as x; DT_NOPREFIX keeps them.
    struct PrefixCase { const char *text; unsigned fmt; const char *same; };
    const PrefixCase prefixCases[] = {
        {"A&&B", 0, "A&B"}, {"&File", 0, "File"}, {"&File", DT_NOPREFIX, "&File"},
    };
    for (const auto &k : prefixCases) {
        TRect m(0, 0, 500, 0);
        c.DrawText(QString::fromUtf8(k.text), m, DT_CALCRECT | DT_SINGLELINE | k.fmt);
        EXPECT_EQ(m.Width(), c.TextWidth(QString::fromUtf8(k.same))) << k.text;
    }

    // Word wrap: three words in a rectangle that holds two of them.
    const QString words = QStringLiteral("aaa bbb ccc");
    TRect w(0, 0, c.TextWidth(QStringLiteral("aaa bbb")) + 1, 0);
    EXPECT_EQ(c.DrawText(words, w, DT_CALCRECT | DT_WORDBREAK), 2 * h);
    // Line breaks without DT_SINGLELINE give lines, with it one line.
    TRect lb(0, 0, 500, 0);
    EXPECT_EQ(c.DrawText(QStringLiteral("a\r\nb\nc"), lb, DT_CALCRECT), 3 * h);
    // A word wider than the rectangle stays whole on its line.
    TRect nw(0, 0, 5, 0);
    EXPECT_EQ(c.DrawText(QStringLiteral("longword"), nw, DT_CALCRECT | DT_WORDBREAK), h);

    // End ellipsis: the text fits into the rectangle and ends with "...".
    TRect e(0, 0, wHello, 0);
    c.DrawText(QStringLiteral("Hello world"), e, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(e.Width(), wHello);
    EXPECT_GT(e.Width(), c.TextWidth(QStringLiteral("...")));

    // Vertical centring returns the offset of the text's bottom.
    TRect vc(0, 0, 100, 40);
    EXPECT_EQ(c.DrawText(QStringLiteral("x"), vc, DT_SINGLELINE | DT_VCENTER), (40 - h) / 2 + h);
}

TEST(Canvas, DrawTextPaintsOnlyInsideItsRectangleAndKeepsBackgroundMode)
{
    QImage img = blank(120, 30);
    {
        TCanvas c(&img);
        c.Font.SetColor(clBlack);
        c.Brush.SetColor(clRed);          // opaque background mode, red
        TRect r(10, 5, 40, 25);
        c.DrawText(QStringLiteral("WWWWWWWWWW"), r, DT_SINGLELINE | DT_VCENTER);
        c.SetBkMode(TRANSPARENT);
        TRect r2(60, 5, 110, 25);
        c.DrawText(QStringLiteral("WW"), r2, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    int red = 0, outside = 0, black2 = 0, red2 = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            const TColor p = px(img, x, y);
            const bool in1 = x >= 10 && x < 40 && y >= 5 && y < 25;
            const bool in2 = x >= 60 && x < 110 && y >= 5 && y < 25;
            if (!in1 && !in2 && p != clWhite)
                ++outside;
            if (in1 && p == clRed)
                ++red;
            if (in2 && p == clBlack)
                ++black2;
            if (in2 && p == clRed)
                ++red2;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(red, 0);      // opaque text background
    EXPECT_GT(black2, 0);   // transparent text is drawn ...
    EXPECT_EQ(red2, 0);     // ... without background
}

// Texts drawn and measured while the font goes through more states than the
// canvas keeps built fonts for: each comes out as Qt draws it in that font.
TEST(Canvas, TextFollowsEveryFontChange)
{
    struct FontCase { int size; TFontStyles style; const char *text; };
    const FontCase cases[] = {
        {8, 0, "Rechnung 2024"}, {8, fsBold, "Rechnung 2024"}, {12, 0, "Grüße"}, {10, fsItalic, "Müller"},
        {14, fsBold | fsUnderline, "Wg"}, {8, 0, "Angebot"}, {12, 0, "Rechnung 2024"},
    };
    QImage ours = blank(160, 40 * int(std::size(cases)));
    QImage qt = ours;
    {
        TCanvas c(&ours);
        QPainter p(&qt);
        int y = 0;
        for (const FontCase &k : cases) {
            const QString text = QString::fromUtf8(k.text);
            c.Font.SetSize(k.size);
            c.Font.SetStyle(k.style);
            c.Font.SetColor(clBlack);
            const QFont f = c.Font.toQFont();
            const QFontMetrics fm(f, &qt);
            EXPECT_EQ(c.TextExtent(text), TSize(fm.horizontalAdvance(text), fm.height())) << k.text;
            c.SetBkMode(TRANSPARENT);
            c.ExtTextOut(4, y, 0, nullptr, text);
            EXPECT_EQ(c.TextWidth(text), fm.horizontalAdvance(text)) << k.text;
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QPoint(4, y + fm.ascent()), text);
            y += 40;
        }
    }
    EXPECT_EQ(ours, qt);
}

// A grid's rows repeat their columns' values: each text is laid out once per
// font for the whole paint, wherever and however often it is drawn, and
// draws the pixels Qt draws. Five font states are one more than the canvas
// keeps: a slot given to another font finds that font's texts again.
TEST(Canvas, RepeatedTextsAreShapedOncePerFontAndDrawnAsQtDraws)
{
    ForgetShapedTextsForTesting();
    struct FontCase { int size; TFontStyles style; };
    const FontCase fonts[] = {{8, 0}, {8, fsBold}, {10, 0}, {12, fsItalic}, {9, fsBold}};
    const QStringList values{QStringLiteral("offen"), QStringLiteral("Bau\\Nord"), QStringLiteral("Grüße"), QString()};
    const int rows = 6;
    QImage ours = blank(90 * int(std::size(fonts)), 24 * rows * int(values.size()));
    QImage qt = ours;
    const int nonEmpty = int(values.size()) - 1;
    {
        TCanvas c(&ours);
        QPainter p(&qt);
        int x = 0;
        for (const FontCase &k : fonts) {
            c.Font.SetSize(k.size);
            c.Font.SetStyle(k.style);
            c.Font.SetColor(clBlack);
            c.SetBkMode(TRANSPARENT);
            const QFont f = c.Font.toQFont();
            const QFontMetrics fm(f, &qt);
            p.setFont(f);
            p.setPen(Qt::black);
            int y = 0;
            for (int row = 0; row < rows; ++row)
                for (const QString &text : values) {
                    EXPECT_EQ(c.TextExtent(text).cx, fm.horizontalAdvance(text)) << text.toStdString();
                    c.ExtTextOut(x + 2, y, 0, nullptr, text);
                    p.drawText(QPoint(x + 2, y + fm.ascent()), text);
                    y += 24;
                }
            x += 90;
        }
        EXPECT_EQ(c.ShapedTextCount(), nonEmpty * int(std::size(fonts)));
        // The first font's slot went to the fifth: its texts are still kept.
        c.Font.SetSize(8);
        c.Font.SetStyle(0);
        c.TextExtent(values.first());
        EXPECT_EQ(c.ShapedTextCount(), nonEmpty * int(std::size(fonts)));
    }
    EXPECT_EQ(ours, qt);
}

// A caption is measured and drawn on one layout: drawn twice (embossed, as
// a disabled bar item), left, centred or right, each line is laid out once
// for the paint, and the pixels are those Qt draws at the same place.
TEST(Canvas, DrawTextLaysOutEachLineOnceAndDrawsAsQtDraws)
{
    ForgetShapedTextsForTesting();
    struct CaptionCase { const char *text; unsigned align; };
    const CaptionCase cases[] = {
        {"Neues Dokument", DT_LEFT}, {"Öffnen", DT_CENTER}, {"Ansicht  ", DT_RIGHT}, {"Документы", DT_LEFT},
    };
    const int rowH = 24;
    QImage ours = blank(140, rowH * int(std::size(cases)));
    QImage qt = ours;
    {
        TCanvas c(&ours);
        QPainter p(&qt);
        c.Font.SetColor(clBlack);
        const QFont f = c.Font.toQFont();
        const QFontMetrics fm(f, &qt);
        p.setFont(f);
        int y = 0;
        for (const CaptionCase &k : cases) {
            const QString text = QString::fromUtf8(k.text);
            const TRect r(4, y, 136, y + rowH);
            const int w = fm.horizontalAdvance(text);
            const int x = k.align == DT_CENTER ? r.left + (r.Width() - w) / 2 : k.align == DT_RIGHT ? r.right - w : r.left;
            const int top = r.top + (rowH - fm.height()) / 2;
            c.SetBkMode(TRANSPARENT);
            for (const auto &[d, color] : {std::pair{1, clWhite}, std::pair{0, clGray}}) {
                TRect shifted = r.Offsetted(d, d);
                c.SetTextColor(color);
                c.DrawText(text, shifted, k.align | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
                p.setPen(ColorToQColor(color));
                p.drawText(QPoint(x + d, top + d + fm.ascent()), text);
            }
            TRect measured(0, 0, 500, 0);
            c.DrawText(text, measured, DT_CALCRECT | DT_SINGLELINE);
            EXPECT_EQ(measured.Width(), w) << k.text;
            y += rowH;
        }
        EXPECT_EQ(c.ShapedTextCount(), int(std::size(cases)));
    }
    EXPECT_EQ(ours, qt);
}

// A caption measured when its bar is laid out (outside any paint) is drawn
// from that measurement, and the next paint's canvas draws the texts of the
// last one without laying them out again; the pixels are Qt's.
TEST(Canvas, TextsMeasuredBeforeOrDrawnInAnEarlierPaintAreNotShapedAgain)
{
    ForgetShapedTextsForTesting();
    const int before = ShapedTextsMade();
    TFont font;
    font.SetName(QStringLiteral("Tahoma"));
    font.SetHeight(-13);
    font.SetColor(clBlack);
    const QFont drawing = font.toDrawingFont();
    const QStringList captions{QStringLiteral("Neues Dokument"), QStringLiteral("Öffnen"), QString::fromUtf8("Документы")};
    for (const QString &caption : captions)
        EXPECT_EQ(ShapedTextWidth(drawing, caption), QFontMetrics(drawing).horizontalAdvance(caption));
    const int measured = ShapedTextsMade();
    EXPECT_EQ(measured - before, int(captions.size()));

    const int rowH = 24;
    QImage qt = blank(160, rowH * int(captions.size()));
    {
        QPainter p(&qt);
        p.setFont(drawing);
        p.setPen(Qt::black);
        const QFontMetrics fm(drawing, &qt);
        for (int i = 0; i < captions.size(); ++i)
            p.drawText(QPoint(4, i * rowH + fm.ascent()), captions[i]);
    }
    for (int paint = 0; paint < 2; ++paint) {
        QImage ours = blank(160, rowH * int(captions.size()));
        {
            TCanvas c(&ours);
            c.Painter()->setLayoutDirection(QGuiApplication::layoutDirection());   // as on a widget
            c.Font.Assign(font);
            c.SetBkMode(TRANSPARENT);
            for (int i = 0; i < captions.size(); ++i) {
                TRect r(4, i * rowH, 160, i * rowH + rowH);
                c.DrawText(captions[i], r, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
            }
            EXPECT_EQ(c.ShapedTextCount(), 0) << "paint " << paint;
        }
        EXPECT_EQ(ours, qt) << "paint " << paint;
    }
    EXPECT_EQ(ShapedTextsMade(), measured);
}

// A menu's captions underline their access letter under the letter Qt
// draws, also after a letter with an umlaut.
TEST(Canvas, AccessLettersAreUnderlinedUnderTheLetterQtDraws)
{
    const QStringList captions{QStringLiteral("&Datei"), QStringLiteral("Be&arbeiten"), QStringLiteral("Ans&icht"),
                               QString::fromUtf8("Über&prüfen")};
    const int rowH = 24;
    QImage ours = blank(160, rowH * int(captions.size()));
    QImage qt = ours;
    TFont font;
    font.SetColor(clBlack);
    const QFont f = font.toDrawingFont();
    {
        TCanvas c(&ours);
        c.Font.Assign(font);
        c.SetBkMode(TRANSPARENT);
        QPainter p(&qt);
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetrics fm(f, &qt);
        for (int i = 0; i < captions.size(); ++i) {
            TRect r(4, i * rowH, 160, i * rowH + rowH);
            c.DrawText(captions[i], r, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
            const int at = int(captions[i].indexOf(QLatin1Char('&')));
            const QString plain = QString(captions[i]).remove(at, 1);
            p.drawText(QPoint(4, i * rowH + fm.ascent()), plain);
            const int ux = 4 + fm.horizontalAdvance(plain.left(at));
            const int uw = fm.horizontalAdvance(plain.mid(at, 1));
            p.fillRect(QRect(ux, i * rowH + fm.ascent() + 1, uw, 1), Qt::black);
        }
    }
    EXPECT_EQ(ours, qt);
}

// A fill taller than the bands the canvas splits fills into under a clip
// region covers every row but the excluded ones.
TEST(Canvas, TallFillUnderAClipRegionCoversEveryRow)
{
    QImage img = blank(6, 100);
    {
        TCanvas c(&img);
        c.ExcludeClipRect(TRect(2, 30, 4, 70));
        c.FillRect(TRect(0, 0, 6, 100), clBlue);
        c.Pen.SetColor(clRed);
        c.MoveTo(5, 0);
        c.LineTo(5, 100);
    }
    for (int y = 0; y < 100; ++y) {
        const bool hole = y >= 30 && y < 70;
        EXPECT_EQ(px(img, 0, y), clBlue) << y;
        EXPECT_EQ(px(img, 2, y), hole ? clWhite : clBlue) << y;
        EXPECT_EQ(px(img, 5, y), clRed) << y;
    }
}
