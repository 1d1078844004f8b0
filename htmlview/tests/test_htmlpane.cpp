// The viewer control: loading files and anchors, history, links, meta refresh,
// drag-scrolling, auto-scrolling while selecting, the layout message.
#include "htmlview/htmlimage.h"
#include "htmlview/htmlpane.h"
#include "htmlview/htmlsection.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/clock.h"
#include "tests/testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TestPane : public ThtmlPane
{
public:
    using ThtmlPane::MouseDown;
    using ThtmlPane::MouseMove;
    using ThtmlPane::MouseUp;
};

QByteArray TallPage(const QByteArray &anchorName)
{
    QByteArray html = "<title>Tall</title><p>top";
    for (int i = 0; i < 80; ++i)
        html += "<p>line " + QByteArray::number(i);
    html += "<p><a name=\"" + anchorName + "\">here</a>";
    for (int i = 0; i < 80; ++i)
        html += "<p>more " + QByteArray::number(i);
    return html;
}

int AnchorTop(const ThtmlPane &pane, const QString &name)
{
    for (const TAnchor &a : pane.Anchors())
        if (a.Name == name)
            return a.Section->YValue;
    return -1;
}

struct Files {
    QTemporaryDir dir;
    QString Path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    void Write(const QString &name, const QByteArray &data) const { writeFile(Path(name), data); }
};

} // namespace

TEST(PaneLoading, AnchorsAndFileNamesWithHash)
{
    Files f;
    f.Write(QStringLiteral("a.htm"), TallPage("Middle"));
    f.Write(QStringLiteral("b#c.htm"), "<title>Hash</title>text");
    f.Write(QStringLiteral("b.htm"), "<title>Plain b</title>text");
    TestPane pane;
    pane.resize(400, 300);
    pane.LoadHtmlFile(f.Path(QStringLiteral("a.htm#middle")));
    EXPECT_EQ(pane.DocumentTitle(), QStringLiteral("Tall"));
    const int top = AnchorTop(pane, QStringLiteral("MIDDLE"));
    ASSERT_GT(top, 0);
    EXPECT_EQ(pane.Position(), top + pane.MarginHeight());

    // An existing file whose name holds "#" is that file; a name that does not
    // exist is split at its last "#".
    pane.LoadHtmlFile(f.Path(QStringLiteral("b#c.htm")));
    EXPECT_EQ(pane.DocumentTitle(), QStringLiteral("Hash"));
    EXPECT_EQ(pane.Position(), 0);
    pane.LoadHtmlFile(f.Path(QStringLiteral("b.htm#unknown")));
    EXPECT_EQ(pane.DocumentTitle(), QStringLiteral("Plain b"));
    EXPECT_EQ(pane.Position(), 0);

    // A missing file raises before anything is cleared.
    try {
        pane.LoadHtmlFile(f.Path(QStringLiteral("missing.htm")));
        ADD_FAILURE() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Can't locate file: ") + f.Path(QStringLiteral("missing.htm")));
    }
    EXPECT_EQ(pane.DocumentTitle(), QStringLiteral("Plain b"));
    EXPECT_FALSE(pane.Processing());
}

TEST(PaneLoading, PicturesAndTextFilesLoadByTheirPath)
{
    Files f;
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(f.Path(QStringLiteral("100%41 shot.bmp")), "BMP"));
    f.Write(QStringLiteral("mail.txt"), "first line\n\n" + QByteArray(8000, 'w'));
    TestPane pane;
    pane.resize(300, 200);
    pane.LoadImageFile(f.Path(QStringLiteral("100%41 shot.bmp")));
    TSectionList &doc = pane.Document();
    ASSERT_EQ(doc.Count(), 1);
    auto *s = dynamic_cast<TSection *>(doc.Block(0));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->Images.size(), 1u);
    EXPECT_FALSE(s->Images[0]->Broken);
    EXPECT_EQ(s->Images[0]->ImageWidth, 30);

    pane.LoadTextFile(f.Path(QStringLiteral("mail.txt")));
    EXPECT_EQ(pane.Document().Count(), 3);
    EXPECT_GT(pane.MaxHorzExtent(), 6000); // widths are not cut
}

TEST(PaneHistory, KeptOnlyWithAMaximumAndAnchorLinksNeedTheirAnchor)
{
    Files f;
    f.Write(QStringLiteral("one.htm"), TallPage("Spot"));
    f.Write(QStringLiteral("two.htm"), "<title>Two</title>x");
    f.Write(QStringLiteral("pic.JPG"), QByteArray()); // replaced below
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(f.Path(QStringLiteral("pic.JPG")), "JPG"));
    f.Write(QStringLiteral("data.xyz"), "x");

    TestPane none;
    int changes = 0;
    none.OnHistoryChange = [&](ThtmlPane *) { ++changes; };
    none.LoadHtmlFile(f.Path(QStringLiteral("one.htm")));
    none.LoadHtmlFile(f.Path(QStringLiteral("two.htm")));
    EXPECT_TRUE(none.History().isEmpty());
    EXPECT_EQ(changes, 0);

    TestPane pane;
    pane.resize(400, 300);
    pane.SetHistoryMaxCount(5);
    pane.LoadHtmlFile(f.Path(QStringLiteral("one.htm")));
    pane.LoadHtmlFile(f.Path(QStringLiteral("two.htm")));
    ASSERT_EQ(pane.History().size(), 2);
    EXPECT_TRUE(pane.History()[0].endsWith(QStringLiteral("two.htm")));
    EXPECT_TRUE(pane.History()[1].endsWith(QStringLiteral("one.htm")));

    struct Link {
        QString url;
        QString fileAfter;
        int historyAfter;
    } links[] = {
        {QStringLiteral("#nowhere"), QStringLiteral("two.htm"), 2},
        {QStringLiteral("data.xyz#top"), QStringLiteral("two.htm"), 2},
        {QStringLiteral("one.htm#spot"), QStringLiteral("one.htm"), 3},
        {QStringLiteral("#Spot"), QStringLiteral("one.htm"), 3},
        {QStringLiteral("pic.JPG#ignored"), QStringLiteral("pic.JPG"), 4},
    };
    for (const Link &l : links) {
        // FollowLink takes the link under the mouse; a host may also set it.
        pane.OnHotSpotClick = [&](ThtmlPane *, const QString &url, bool &) { EXPECT_EQ(url, l.url); };
        const_cast<QString &>(pane.LinkUrl()) = l.url;
        pane.FollowLink();
        EXPECT_TRUE(pane.CurrentFile().endsWith(l.fileAfter)) << l.url.toStdString();
        EXPECT_EQ(pane.History().size(), l.historyAfter) << l.url.toStdString();
    }
    EXPECT_EQ(pane.Document().Count(), 1); // the picture as a one-image document
}

TEST(PaneLoading, MetaRefresh)
{
    struct Case {
        const char *content;
        int delay;
        const char *url;
    } cases[] = {{"0; url=next.htm", 1, "next.htm"}, {"5", 5, ""}, {"7;URL=x.htm", 7, "x.htm"}, {"abc; url=y", -1, ""}};
    Files f;
    for (const Case &c : cases) {
        f.Write(QStringLiteral("m.htm"), QByteArray("<meta http-equiv=Refresh content=\"") + c.content + "\">x");
        TestPane pane;
        int delay = -1;
        QString url;
        pane.OnMetaRefresh = [&](ThtmlPane *, int d, const QString &u) {
            delay = d;
            url = u;
        };
        pane.LoadHtmlFile(f.Path(QStringLiteral("m.htm")));
        EXPECT_EQ(delay, c.delay) << c.content;
        EXPECT_EQ(url, QString::fromLatin1(c.url)) << c.content;
    }
}

TEST(PaneScrolling, MiddleClickDragScrollsByDistance)
{
    TFakeClockScope clock;
    Files f;
    f.Write(QStringLiteral("a.htm"), TallPage("x"));
    TestPane pane;
    pane.resize(300, 200);
    pane.LoadHtmlFile(f.Path(QStringLiteral("a.htm")));
    pane.ScrollToY(1000);
    // A middle click without moving toggles the mode on ...
    pane.MouseDown(mbMiddle, 0, 50, 100);
    pane.MouseUp(mbMiddle, 0, 50, 100);
    ASSERT_TRUE(pane.DragScrolling());
    struct Step {
        int y;
        int perStep;
    } steps[] = {{121, 8}, {161, 32}, {79, -8}, {39, -32}};
    for (const Step &s : steps) {
        pane.MouseMove(0, 50, s.y);
        const int before = pane.Position();
        clock.clock.Advance(100);
        EXPECT_EQ(pane.Position() - before, s.perStep) << s.y;
        clock.clock.Advance(100);
        EXPECT_EQ(pane.Position() - before, 2 * s.perStep) << s.y;
    }
    // ... and the next click ends it.
    pane.MouseDown(mbLeft, 0, 50, 100);
    EXPECT_FALSE(pane.DragScrolling());
    const int still = pane.Position();
    clock.clock.Advance(500);
    EXPECT_EQ(pane.Position(), still);
}

TEST(PaneScrolling, SelectingAboveTheControlScrollsFromATimer)
{
    TFakeClockScope clock;
    Files f;
    f.Write(QStringLiteral("a.htm"), TallPage("x"));
    auto pane = std::make_unique<TestPane>();
    pane->resize(300, 200);
    pane->LoadHtmlFile(f.Path(QStringLiteral("a.htm")));
    pane->ScrollToY(2000);
    pane->MouseDown(mbLeft, 0, 40, 100);
    pane->MouseMove(TShiftState(ssLeft), 40, -5);
    int before = pane->Position();
    clock.clock.Advance(100);
    EXPECT_EQ(before - pane->Position(), 16);
    pane->MouseMove(TShiftState(ssLeft), 40, -20);
    before = pane->Position();
    clock.clock.Advance(100);
    EXPECT_EQ(before - pane->Position(), 128);
    EXPECT_GT(pane->SelLength(), 0);
    // The control goes while the timer runs: nothing is left to fire.
    pane.reset();
    clock.clock.Advance(1000);
    EXPECT_EQ(clock.clock.ActiveTimers(), 0);
}

TEST(PaneLayout, TooManyColumnsIsShownOnceAfterLayout)
{
    Files f;
    const QByteArray wide = "<table><tr>" + QByteArray("<td>x").repeated(250) + "</table>";
    f.Write(QStringLiteral("w.htm"), "a" + wide + wide + "<p>after");
    DialogAnswerer dialogs({mrOk});
    TestPane pane;
    pane.LoadHtmlFile(f.Path(QStringLiteral("w.htm")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Table has too many Columns")});
    EXPECT_GT(pane.DocumentHeight(), 0);
}

TEST(PaneScrolling, VerticalBarFromTheDocumentHeight)
{
    Files f;
    f.Write(QStringLiteral("short.htm"), "<p>one<p>two<p>three");
    TestPane pane;
    pane.resize(300, 400);
    pane.LoadHtmlFile(f.Path(QStringLiteral("short.htm")));
    const int D = pane.DocumentHeight();
    ASSERT_GT(D, 20);
    EXPECT_FALSE(pane.ScrollBarVisible(SB_VERT));
    // A document exactly as tall as the control minus 2 gets the bar.
    // (A hidden control gets its size change only when shown: lay out by hand.)
    pane.resize(300, D + 2);
    pane.Relayout();
    EXPECT_EQ(pane.DocumentHeight(), D);
    EXPECT_TRUE(pane.ScrollBarVisible(SB_VERT));
    pane.resize(300, D + 3);
    pane.Relayout();
    EXPECT_FALSE(pane.ScrollBarVisible(SB_VERT));
    // htShowVScroll keeps it for a short document.
    pane.SethtOptions(htShowVScroll);
    pane.ArrangeScrollBars();
    EXPECT_TRUE(pane.ScrollBarVisible(SB_VERT));
}
