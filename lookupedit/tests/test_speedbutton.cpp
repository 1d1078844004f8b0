// The speed button: glyph counts, grey and disabled images, the shared glyph
// cache, layout, the press-and-release rules, groups, repeat on the clock, the
// drop-down anchor and reference renders of each state.
#include "lookupedit/speedbutton.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/tests/pixeltesting.h"
#include "referenceimage.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

QImage glyphOf(int w, int h, QColor fill = Qt::blue)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    QPainter p(&img);
    for (int x = 0; x + h <= w; x += h) {
        p.fillRect(QRect(x + 2, 2, h - 4, h - 4), Qt::black);   // the outline a disabled copy shows
        p.fillRect(QRect(x + 3, 3, h - 6, h - 6), fill);
    }
    return img;
}

void press(QWidget *w, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST(SpeedButton, GlyphWidthDecidesTheNumberOfImages)
{
    struct Case
    {
        int w, h, expect;
    } cases[] = {{80, 16, 5}, {64, 16, 4}, {112, 16, 1}, {96, 16, 1}, {30, 16, 3}, {20, 16, 3}, {16, 16, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 x %2").arg(c.w).arg(c.h).toStdString());
        TCeSpeedButton b;
        b.SetNumGlyphs(3);                 // what a width that is no multiple leaves alone
        b.SetGlyph(glyphOf(c.w, c.h));
        EXPECT_EQ(b.NumGlyphs(), c.expect);
    }
    TCeSpeedButton b;
    b.SetNumGlyphs(9);
    EXPECT_EQ(b.NumGlyphs(), 5);
    b.SetNumGlyphs(0);
    EXPECT_EQ(b.NumGlyphs(), 5);
}

TEST(SpeedButton, GreyColourKeepsTransparencyAndButtonFace)
{
    TCeButtonGlyph g;
    g.SetGlyph(glyphOf(16, 16));
    struct Case
    {
        COLORREF in, out;
    } cases[] = {
        {RGB(255, 0, 0), RGB(76, 76, 76)},
        {RGB(0, 0, 255), RGB(28, 28, 28)},
        {RGB(0, 255, 0), RGB(149, 149, 149)},
        {ColorToRGB(clBtnFace), ColorToRGB(clBtnFace)},
        {RGB(255, 0, 255), RGB(255, 0, 255)},   // the transparent colour
    };
    for (const Case &c : cases)
        EXPECT_EQ(g.GreyColour(c.in), c.out) << std::hex << c.in;
}

TEST(SpeedButton, StateImagesShareOneListPerSizeAndGoWithTheLastUser)
{
    {
        TCeButtonGlyph a, b, c;
        a.SetGlyph(glyphOf(16, 16));
        b.SetGlyph(glyphOf(32, 16));      // two 16 x 16 images
        c.SetGlyph(glyphOf(20, 10));
        const int up = a.CachedGlyphImage(bsUp);
        EXPECT_GE(up, 0);
        EXPECT_EQ(a.CachedGlyphImage(bsDown), up);          // fewer than 3 images: the up image
        EXPECT_EQ(a.CachedGlyphImage(bsExclusive), a.CachedGlyphImage(bsExclusive));
        b.CachedGlyphImage(bsUp);
        c.CachedGlyphImage(bsUp);
        ASSERT_NE(TGlyphCache::Instance(), nullptr);
        EXPECT_EQ(a.GlyphList(), b.GlyphList());
        EXPECT_NE(a.GlyphList(), c.GlyphList());
        EXPECT_EQ(TGlyphCache::Instance()->ListCount(), 2);

        // One disabled image embossed from a single glyph; with two images
        // the second one is taken as it is.
        const QImage disabled = a.GlyphList()->Image(a.CachedGlyphImage(bsDisabled));
        const QImage second = b.GlyphList()->Image(b.CachedGlyphImage(bsDisabled));
        EXPECT_NE(QColor(disabled.pixel(8, 8)), QColor(Qt::blue));
        EXPECT_EQ(QColor(second.pixel(8, 8)), QColor(Qt::blue));
        EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0);           // fuchsia is transparent

        // A released slot is reused; a list with no used slot goes away.
        const int slotCount = a.GlyphList()->Count();
        c.ReleaseImages();
        EXPECT_EQ(TGlyphCache::Instance()->ListCount(), 1);
        a.SetGlyph(glyphOf(16, 16, Qt::red));
        a.CachedGlyphImage(bsUp);
        EXPECT_EQ(a.GlyphList()->Count(), slotCount);
    }
    EXPECT_EQ(TGlyphCache::Instance(), nullptr);
}

TEST(SpeedButton, LayoutCentresGlyphAndCaption)
{
    TCeButtonGlyph g;
    g.SetGlyph(glyphOf(16, 16));
    QImage img = blank(60, 20);
    TCanvas c(&img);
    QString caption;
    TGlyphLayout l = g.ComputeLayout(c, TRect(0, 0, 60, 20), DT_CENTER, false, -1, -1, blGlyphTop, caption);
    EXPECT_EQ(l.GlyphPos, TPoint(22, 2));
    // Left layout, Margin and Spacing -1: equal gaps of a third each.
    caption = "Ab";
    const int tw = c.TextWidth("Ab");
    l = g.ComputeLayout(c, TRect(0, 0, 90, 20), DT_CENTER, false, -1, -1, blGlyphLeft, caption);
    const int gap = (90 - (16 + tw)) / 3;
    EXPECT_EQ(l.GlyphPos.x, gap);
    EXPECT_EQ(l.CaptionRect.left, gap + 16 + gap);
    // A caption that does not fit ends in "...".
    caption = "Eine lange Beschriftung";
    l = g.ComputeLayout(c, TRect(0, 0, 60, 20), DT_CENTER, false, 1, 2, blGlyphLeft, caption);
    EXPECT_TRUE(caption.endsWith("...")) << caption.toStdString();
    EXPECT_LE(l.CaptionRect.Width(), 60 - 16 - 2 - 1);
}

TEST(SpeedButton, InsideCountsTheBottomEdgeButNotTheRightEdge)
{
    TCeSpeedButton b;
    b.resize(30, 20);
    struct Case
    {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {29, 19, true}, {10, 20, true}, {30, 10, false}, {-1, 5, false}, {5, 21, false}};
    for (const Case &c : cases)
        EXPECT_EQ(b.PointInside(c.x, c.y), c.inside) << c.x << "," << c.y;

    // A release at y = height clicks, one at x = width does not.
    int clicks = 0;
    b.OnClick = [&](TObject *) { ++clicks; };
    press(&b, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(b.State(), bsDown);
    press(&b, QEvent::MouseButtonRelease, QPoint(5, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b.State(), bsUp);
    press(&b, QEvent::MouseButtonPress, QPoint(5, 5));
    press(&b, QEvent::MouseButtonRelease, QPoint(30, 5));
    EXPECT_EQ(clicks, 1);
}

TEST(SpeedButton, GroupedButtonsLatchAndReleaseEachOther)
{
    QWidget parent;
    TCeSpeedButton a(&parent), b(&parent), other(&parent);
    for (TCeSpeedButton *x : {&a, &b})
        x->SetGroupIndex(1);
    other.SetGroupIndex(2);
    a.SetDown(true);
    EXPECT_TRUE(a.Down());
    EXPECT_EQ(a.State(), bsExclusive);
    a.SetDown(false);                          // AllowAllUp false: stays down
    EXPECT_TRUE(a.Down());
    other.SetDown(true);                       // another group is not touched
    EXPECT_TRUE(a.Down());
    press(&b, QEvent::MouseButtonPress, QPoint(2, 2));
    press(&b, QEvent::MouseButtonRelease, QPoint(2, 2));
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    EXPECT_EQ(a.State(), bsUp);
    b.SetAllowAllUp(true);                     // passed on to the group
    EXPECT_TRUE(a.AllowAllUp());
    b.SetDown(false);
    EXPECT_FALSE(b.Down());
    TCeSpeedButton alone;
    alone.SetDown(true);                       // without a group never down
    EXPECT_FALSE(alone.Down());
}

TEST(SpeedButton, HeldButtonRepeatsOnItsClock)
{
    TFakeClock clock;
    TCeSpeedButton b;
    b.SetClock(&clock);
    b.resize(20, 20);
    b.SetAllowTimer(true);
    int clicks = 0;
    b.OnClick = [&](TObject *) { ++clicks; };
    press(&b, QEvent::MouseButtonPress, QPoint(5, 5));
    b.SetMouseCapture(true);
    clock.Advance(499);
    EXPECT_EQ(clicks, 0);
    clock.Advance(1);                          // 500 ms pause
    EXPECT_EQ(clicks, 1);
    clock.Advance(300);                        // then every 100 ms
    EXPECT_EQ(clicks, 4);
    press(&b, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_EQ(clicks, 5);                      // the release clicks once more
    clock.Advance(1000);
    EXPECT_EQ(clicks, 5);
    b.SetAllowTimer(false);
    EXPECT_FALSE(b.RepeatTimerActive());
}

TEST(SpeedButton, DropDownMenuOpensAtItsAnchor)
{
    TCeSpeedButton b;
    EXPECT_EQ(b.DropMenuAnchor(), TPoint(0, 0));           // no menu
    QMenu menu;
    menu.addAction("Eins");
    b.SetDropDownMenu(&menu);
    struct Case
    {
        TCeDropDownMenuPos pos;
        TPopupAlignment align;
        int w, h;
        TPoint expect;
    } cases[] = {
        {dmpBottom, paLeft, 30, 20, {-1, 20}},  {dmpBottom, paRight, 30, 20, {31, 20}},
        {dmpBottom, paCenter, 31, 20, {15, 20}}, {dmpRight, paLeft, 30, 20, {30, -1}},
        {dmpRight, paRight, 30, 20, {-1, -1}},  {dmpRight, paCenter, 31, 20, {15, 20}},
    };
    for (const Case &c : cases) {
        b.resize(c.w, c.h);
        b.SetMenuPosition(c.pos);
        b.MenuAlignment = c.align;
        EXPECT_EQ(b.DropMenuAnchor(), c.expect) << c.pos << " " << c.align;
    }
    // A press shows the menu through the modal hook; the press ends with the
    // menu, so neither it nor the release clicks.
    DialogAnswerer dialogs;
    dialogs.setFallback(0);
    int clicks = 0;
    b.OnClick = [&](TObject *) { ++clicks; };
    press(&b, QEvent::MouseButtonPress, QPoint(3, 3));
    EXPECT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(b.State(), bsUp);
    press(&b, QEvent::MouseButtonRelease, QPoint(3, 3));
    EXPECT_EQ(clicks, 0);
    {
        QMenu gone;
        b.SetDropDownMenu(&gone);
    }
    EXPECT_EQ(b.DropDownMenu(), nullptr);                   // a freed menu is forgotten
}

TEST(SpeedButton, RendersEachStateAsTheReference)
{
    QWidget parent;
    parent.resize(80, 30);
    auto *b = new TCeSpeedButton(&parent);
    b->setGeometry(2, 2, 60, 24);
    b->SetGlyph(glyphOf(16, 16));
    b->SetLayout(blGlyphLeft);
    b->SetCaption("Suche");
    parent.show();
    struct Case
    {
        const char *name;
        std::function<void()> set;
    } cases[] = {
        {"speedbutton_up", [] {}},
        {"speedbutton_down", [&] { press(b, QEvent::MouseButtonPress, QPoint(5, 5)); }},
        {"speedbutton_exclusive", [&] { press(b, QEvent::MouseButtonRelease, QPoint(5, 5)); b->SetGroupIndex(1); b->SetDown(true); }},
        {"speedbutton_disabled", [&] { b->SetAllowAllUp(true); b->SetDown(false); b->SetEnabled(false); }},
        {"speedbutton_flat_inactive", [&] { b->SetEnabled(true); b->SetFlat(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        EXPECT_TRUE(matchesReference(b->PaintToImage(), c.name));
    }
}

TEST(SpeedButton, TransparentButtonShowsItsParentUnderneath)
{
    QWidget parent;
    parent.resize(60, 40);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    parent.setPalette(pal);
    auto *b = new TCeSpeedButton(&parent);
    b->setGeometry(10, 10, 30, 20);
    b->SetFlat(true);
    b->SetTransparent(true);
    parent.show();
    const QImage img = b->PaintToImage();
    EXPECT_EQ(QColor(img.pixel(15, 10)), QColor(0, 128, 0));
    b->SetTransparent(false);
    EXPECT_EQ(px(b->PaintToImage(), 15, 10), TColor(ColorToRGB(clBtnFace)));
}
