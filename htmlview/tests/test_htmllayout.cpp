// Layout of text sections without a window: line breaking, alignment, lists,
// spacing blocks, rules, images and floats.
#include "htmlview/htmlblocks.h"
#include "htmlview/htmlsection.h"
#include "htmlview/htmltable.h"
#include "htmlview/tests/codepagetext.h"
#include "htmlview/tests/fixedmetrics.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

template <class T>
std::vector<T *> BlocksOf(const TCell &Cell)
{
    std::vector<T *> out;
    for (const auto &b : Cell.Blocks)
        if (auto *t = dynamic_cast<T *>(b.get()))
            out.push_back(t);
    return out;
}

// The text of each line of the first non-empty text section.
std::vector<QByteArray> LinesOf(const TSection &S)
{
    std::vector<QByteArray> out;
    for (const LineRec &l : S.Lines)
        if (l.Ln > 0)
            out.push_back(CodePageBytes(S.Buff.mid(l.Start, l.Ln)));
    return out;
}

TSection *FirstText(const TCell &Cell)
{
    for (TSection *s : BlocksOf<TSection>(Cell))
        if (!s->Buff.isEmpty())
            return s;
    return nullptr;
}

} // namespace

TEST(LineBreaking, WordsBreakAtSpacesAndALongWordStaysWhole)
{
    // 12-point text: 6 pixels a character; the document is 60 pixels wide, so
    // ten characters fit on a line.
    struct Case {
        const char *html;
        std::vector<QByteArray> lines;
        int maxWidth;
    } cases[] = {
        {"aaa bbb ccc", {"aaa bbb ", "ccc"}, 60},
        {"aaaa bbbbb", {"aaaa bbbbb"}, 60},
        {"aaa    bbbbbbbb", {"aaa ", "bbbbbbbb"}, 60},
        {"abcdefghijklmnop qr", {"abcdefghijklmnop ", "qr"}, 17 * 6}, // with its trailing space
        {"x abcdefghijklmnop", {"x ", "abcdefghijklmnop"}, 16 * 6},
        {"<nobr>aaa bbb ccc</nobr>", {"aaa\xA0" "bbb\xA0" "ccc"}, 11 * 6},
        {"<nobr>aaa bbb<wbr>ccc ddd</nobr>", {"aaa\xA0" "bbb ", "ccc\xA0" "ddd"}, 60},
    };
    for (const Case &c : cases) {
        TLaidOut doc(c.html, 60);
        TSection *s = FirstText(doc.List);
        ASSERT_TRUE(s) << c.html;
        EXPECT_EQ(LinesOf(*s), c.lines) << c.html;
        EXPECT_EQ(doc.MaxWidth, c.maxWidth) << c.html;
    }
}

TEST(LineBreaking, TrailingSpacesDoNotCountForCentringOrRightAlignment)
{
    // "aaa bbb " breaks after the space; the centred line is 7 characters wide.
    TLaidOut centred("<p align=center>aaa bbb ccc", 60);
    TSection *s = FirstText(centred.List);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->Lines.size(), 2u);
    EXPECT_EQ(s->Lines[0].LineIndent, (60 - 7 * 6) / 2);
    EXPECT_EQ(s->Lines[1].LineIndent, (60 - 3 * 6) / 2);
    TLaidOut right("<p align=right>aaa bbb ccc", 60);
    s = FirstText(right.List);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Lines[0].LineIndent, 60 - 7 * 6 - 1);
}

TEST(LineBreaking, LinesStackWithTheTallestRunAndRelayoutFollowsTheWidth)
{
    TLaidOut doc("small <font size=7>BIG</font> small small small", 600);
    TSection *s = FirstText(doc.List);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->Lines.size(), 1u);
    EXPECT_EQ(s->Lines[0].LineHt, 36 + 2);
    EXPECT_EQ(s->Lines[0].Descent, 9);
    doc.Relayout(60);
    EXPECT_GT(s->Lines.size(), 2u);
    int y = s->YValue;
    for (const LineRec &l : s->Lines) {
        EXPECT_EQ(l.FloatTop, y);
        y += l.SpaceBefore + l.LineHt + l.SpaceAfter;
    }
    EXPECT_EQ(s->SectionHeight, y - s->YValue);
}

TEST(Parser, ParagraphsHeadingsAndStyles)
{
    {
        TLaidOut doc("<p><p><p>text");
        EXPECT_EQ(BlocksOf<TParagraphSpace>(doc.List).size(), 1u);
    }
    {
        TLaidOut doc("<p>one<p>two");
        EXPECT_EQ(BlocksOf<TParagraphSpace>(doc.List).size(), 2u);
    }
    {
        // The flags are bits: the first /B switches bold off.
        TLaidOut doc("<b><b>bold</b>plain");
        TSection *s = FirstText(doc.List);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->Fonts.GetFontObjAt(0)->TheFont.Style & hfsBold);
        EXPECT_FALSE(s->Fonts.GetFontObjAt(int(s->Buff.indexOf("plain")))->TheFont.Style & hfsBold);
    }
    {
        // A FONT without a known attribute still pushes, so /FONT pops exactly it.
        TLaidOut doc("<font size=5>a<font nothing=1>b</font>c</font>d");
        TSection *s = FirstText(doc.List);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Fonts.GetFontObjAt(int(s->Buff.indexOf('c')))->TheFont.NominalSize, 18);
        EXPECT_EQ(s->Fonts.GetFontObjAt(int(s->Buff.indexOf('d')))->TheFont.NominalSize, 12);
    }
    {
        // H1 gives a bold 24-point font between two heading spaces; a digit 7
        // gives a level-0 heading of 12 points, not bold.
        TLaidOut doc("<h1>Title</h1>text<h7>seven</h7>");
        const auto spaces = BlocksOf<THeadingSpace>(doc.List);
        ASSERT_EQ(spaces.size(), 4u);
        EXPECT_EQ(spaces[0]->HeadingSize, 1);
        EXPECT_EQ(spaces[2]->HeadingSize, 0);
        const auto texts = BlocksOf<TSection>(doc.List);
        TSection *title = nullptr, *seven = nullptr;
        for (TSection *s : texts) {
            if (s->Buff == "Title")
                title = s;
            if (s->Buff == "seven")
                seven = s;
        }
        ASSERT_TRUE(title && seven);
        EXPECT_EQ(title->Fonts[0]->TheFont.NominalSize, 24);
        EXPECT_TRUE(title->Fonts[0]->TheFont.Style & hfsBold);
        EXPECT_EQ(seven->Fonts[0]->TheFont.NominalSize, 12);
        EXPECT_FALSE(seven->Fonts[0]->TheFont.Style & hfsBold);
    }
}

TEST(Parser, BodyTitleMapsAndAnchors)
{
    TLaidOut doc("<title>The title</title>dropped<body bgcolor=red text=#00FF00>kept<p><body bgcolor=blue>"
                 "<a name=\"#Here\">x</a><map name=m1><area href=a coords=0,0,1,1></map>"
                 "<map name=m2><area href=b><foo><bar><baz></map>");
    EXPECT_EQ(doc.Result.Title, QStringLiteral("The title"));
    EXPECT_EQ(doc.List.Background, 0x0000FFu); // red; the second BODY is ignored
    TSection *s = FirstText(doc.List);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->Buff.contains("dropped"));
    EXPECT_EQ(s->Fonts[0]->TheFont.Color, 0x00FF00u);
    ASSERT_EQ(doc.Anchors.size(), 1u);
    EXPECT_EQ(doc.Anchors[0].Name, QStringLiteral("HERE"));
    ASSERT_EQ(doc.List.MapList.Count(), 1);
    EXPECT_EQ(doc.List.MapList[0]->MapIdent, "M1");
}

TEST(Parser, AFontTagsColourAndFaceOutliveTheDefaults)
{
    // Colour words hold red in the low byte.
    const quint32 red = 0x0000FFu, green = 0x00FF00u, blue = 0xFF0000u;
    TLaidOut doc("plain <font size=7 color=#FF0000>MMMM</font> <font face=\"Courier New, mono\">face"
                 "<tt>fixed</tt></font> <font color=blue><b>bold</b><a href=x.htm>link</a></font>");
    TSection *s = FirstText(doc.List);
    ASSERT_TRUE(s);
    const auto runAt = [&](const char *text) { return s->Fonts.GetFontObjAt(int(s->Buff.indexOf(text))); };
    struct Case {
        const char *text;
        quint32 color;        // 0: the document's text colour
        const char *name;     // nullptr: the document's font, "pre": its fixed-pitch font
        int nominalSize;
    } cases[] = {
        {"plain", 0, nullptr, 12}, {"MMMM", red, nullptr, 36}, {"face", 0, "Courier New", 12},
        {"fixed", 0, "pre", 10},   {"bold", blue, nullptr, 12},
    };
    const auto check = [&](const char *when) {
        for (const Case &c : cases) {
            const TMyFont &f = runAt(c.text)->TheFont;
            EXPECT_EQ(f.Color, c.color ? c.color : doc.List.FontColor) << when << ' ' << c.text;
            const QString name = !c.name ? doc.List.FontName
                                 : qstrcmp(c.name, "pre") == 0 ? doc.List.PreFontName
                                                               : QString::fromLatin1(c.name);
            EXPECT_EQ(f.Name, name) << when << ' ' << c.text;
            EXPECT_EQ(f.NominalSize, c.nominalSize) << when << ' ' << c.text;
        }
        EXPECT_EQ(runAt("link")->TheFont.Color, doc.List.LinkColor) << when;
    };
    check("after parsing");
    // New defaults reach every run that has no colour or face of its own.
    doc.List.FontColor = green;
    doc.List.FontName = QStringLiteral("Arial");
    doc.List.PreFontName = QStringLiteral("Courier");
    doc.List.LinkColor = 0x808080u;
    doc.List.RefreshFonts();
    check("after new defaults");
}

TEST(Lists, NumbersBulletsAndIndents)
{
    struct Case {
        int number;
        char type;
        const char *text;
    } cases[] = {{1, 'A', "A"}, {26, 'A', "Z"}, {27, 'A', "Z"}, {3, 'a', "c"}, {4, 'I', "IV"}, {20, 'I', "XX"},
                 {21, 'I', "XX"}, {9, 'i', "ix"}, {12, '1', "12"}, {0, 'A', "0"}};
    for (const Case &c : cases)
        EXPECT_EQ(ListNumberText(c.number, c.type), QByteArray(c.text)) << c.number << c.type;

    TLaidOut doc("<ol type=A start=26><li>z<li>beyond</ol>text<li>loose<br>text<ul><li>one<ul><li>two</ul></ul>", 600);
    const auto items = BlocksOf<TOListItem>(doc.List);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->ItemNumber, 27);
    EXPECT_EQ(items[1]->NumType, 'A');
    const auto bullets = BlocksOf<TUListItem>(doc.List);
    ASSERT_EQ(bullets.size(), 3u);
    EXPECT_EQ(bullets[0]->Lines[0].LineIndent, 15);   // outside any list
    EXPECT_EQ(bullets[1]->Lines[0].LineIndent, 35);
    EXPECT_EQ(bullets[2]->Lines[0].LineIndent, 70);
}

TEST(Spacing, HeightsFollowTheDefaultFontSize)
{
    TLaidOut doc("<p>a<h1>b</h1><hr size=30><hr size=5 width=150%>");
    const auto p = BlocksOf<TParagraphSpace>(doc.List);
    const auto h = BlocksOf<THeadingSpace>(doc.List);
    const auto hr = BlocksOf<THorzLine>(doc.List);
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(hr.size(), 2u);
    EXPECT_EQ(p[0]->SectionHeight, 14);
    EXPECT_EQ(h[0]->SectionHeight, 16);
    EXPECT_EQ(hr[0]->VSize, 2);
    EXPECT_EQ(hr[0]->SectionHeight, 20);
    EXPECT_EQ(hr[1]->SectionHeight, 23);
    int x1, x2;
    hr[1]->RuleExtent(0, 600, x1, x2);
    EXPECT_EQ(x1, 10);
    EXPECT_EQ(x2, 590);
    doc.List.DefFontSize = 24;
    doc.List.RefreshFonts();
    EXPECT_EQ(p[0]->SectionHeight, 28);
    EXPECT_EQ(h[0]->SectionHeight, 32);
    // Point sizes follow from the nominal sizes without parsing again.
    TSection *s = FirstText(doc.List);
    EXPECT_EQ(s->Fonts[0]->TheFont.Size, 24);

    // A rule inside a list item takes its edges from the list's indent.
    TLaidOut list("<ul><li>item<hr><ul><li>deeper<hr></ul></ul>text<hr>", 600);
    const auto rules = BlocksOf<THorzLine>(list.List);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0]->EdgeLeft, 35);
    EXPECT_EQ(rules[1]->EdgeLeft, 70);
    EXPECT_EQ(rules[2]->EdgeLeft, 0);
    EXPECT_EQ(rules[2]->EdgeRight, 600);
}

TEST(Preformatted, KeepsEveryCharacterAndAnEmptyLineKeepsItsHeight)
{
    QByteArray html = "<pre>first\n\n";
    html += QByteArray(30000, 'x');
    html += "\nlast</pre>";
    TLaidOut doc(html, 300);
    const auto pre = BlocksOf<TPreFormated>(doc.List);
    ASSERT_GE(pre.size(), 4u);
    EXPECT_EQ(pre[0]->Buff, "first");
    EXPECT_TRUE(pre[1]->Buff.isEmpty());
    EXPECT_EQ(pre[1]->SectionHeight, 10); // its font's point size
    EXPECT_EQ(pre[2]->Buff.size(), 30000);
    EXPECT_EQ(pre[2]->Lines.size(), 1u);
    EXPECT_EQ(doc.MaxWidth, 30000 * 5);
}

TEST(Images, SizesPlaceholdersAndFloats)
{
    // No image file exists: the broken-image box of 24 x 24 unless both sizes
    // are given, a percentage of the column, and left floats that stack.
    TLaidOut doc("<img src=none.gif width=50% height=30><img src=none.gif width=40 height=20>"
                 "<img src=none.gif><a href=x><img src=none.gif width=10 height=10></a>", 400);
    TSection *s = FirstText(doc.List);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->Images.size(), 4u);
    EXPECT_EQ(s->Images[0]->ImageWidth, 200);
    EXPECT_EQ(s->Images[1]->ImageWidth, 40);
    EXPECT_EQ(s->Images[1]->ImageHeight, 20);
    EXPECT_EQ(s->Images[2]->ImageWidth, 24);
    EXPECT_EQ(s->Images[2]->ImageHeight, 24);
    EXPECT_EQ(s->Images[3]->ImageWidth, 12); // the link border
    EXPECT_TRUE(s->Images[3]->HasLinkBorder);

    TLaidOut floats("<img src=none align=left width=50 height=40><img src=none align=left width=30 height=20>"
                    "text beside", 400);
    s = FirstText(floats.List);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->Images.size(), 2u);
    EXPECT_EQ(s->Images[0]->Indent, 0);
    EXPECT_EQ(s->Images[1]->Indent, 55); // against the first one's record (50 + 5 space)
    EXPECT_EQ(s->Lines[0].LineIndent, 55 + 35);
    EXPECT_GE(s->DrawHeight, 40);
}

TEST(Selection, CopiesTheSelectedTextWithLineEnds)
{
    TLaidOut doc("<p>alpha beta<p>gamma", 600);
    doc.List.SelB = 0;
    doc.List.SelE = 0;
    EXPECT_TRUE(doc.List.SelectionText().isEmpty());
    doc.List.SelB = 6;
    doc.List.SelE = 13;
    EXPECT_EQ(doc.List.SelectionText(), QByteArray("beta\r\n\r\ngam"));
}

TEST(BadInput, AnUnterminatedCommentInsideATableKeepsWhatWasRead)
{
    // The comment ends the document in the middle of a cell or caption, or
    // right after a table; the tables read so far stay, with their text up to the last tag.
    const struct {
        const char *html;
        const char *kept;
    } cases[] = {
        {"<table><caption>heading<br><!-- never closed", "heading"},
        {"<table><caption align=bottom>cap</caption><tr><td>cell<br><!-- never", "cap"},
        {"<table><caption align=bottom>cap</caption><tr><td>cell<br><!-- never", "cell"},
        {"<table><tr><td>outer<table><tr><td>inner<br><!-- never", "outer"},
        {"<table><tr><td>outer<table><tr><td>inner<br><!-- never", "inner"},
        {"before<table>outside cells<br><!-- never", "outside cells"},
        // the comment right after the end of a table, also of a nested one
        {"<table><tr><td>done</table><!-- never", "done"},
        {"<table><tr><td>outer<table><tr><td>inner</table><!-- never", "inner"},
        {"<table><tr><td>outer<table><tr><td>inner</table></table><!-- never", "outer"},
    };
    for (const auto &c : cases) {
        TLaidOut doc(c.html, 600);
        doc.List.SelB = 0;
        doc.List.SelE = doc.List.Len;
        EXPECT_TRUE(doc.List.SelectionText().contains(c.kept)) << c.html << " gives " << doc.List.SelectionText().constData();
        doc.Relayout(37);
        EXPECT_GT(doc.Height, 0) << c.html;
    }
}

TEST(BadInput, DeepNestingAndUnclosedTagsStayBounded)
{
    struct Case {
        const char *what;
        QByteArray html;
    } cases[] = {
        {"nested tables", QByteArray("<table><tr><td>").repeated(10000) + "deep"},
        {"nested lists", QByteArray("<ul><li>").repeated(10000) + "deep"},
        {"misnested", QByteArray("<b><i><table><tr><td></b><a href=x><p></i></table>text</td>").repeated(300)},
        {"huge attribute", "<img src=\"" + QByteArray(1 << 20, 'a') + "\" width=\"" + QByteArray(5000, '9') + "\">"},
        {"unterminated comment", "text<!-- never closed"},
    };
    for (const Case &c : cases) {
        QElapsedTimer t;
        t.start();
        TLaidOut doc(c.html, 600);
        EXPECT_LT(t.elapsed(), 3000) << c.what;
        EXPECT_GE(doc.Height, 0) << c.what;
    }
}
