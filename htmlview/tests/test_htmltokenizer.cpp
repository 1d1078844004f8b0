// The HTML tokenizer: entities, tags, attributes, comments, line ends, positions.
#include "htmlview/htmltokenizer.h"
#include "htmlview/htmlvocabulary.h"
#include "htmlview/tests/codepagetext.h"

#include <gtest/gtest.h>

namespace {

struct Tok {
    int sy;
    QByteArray text;
};

std::vector<Tok> Tokens(const QByteArray &html, bool pre = false)
{
    THtmlTokenizer t(html);
    t.InPre = pre;
    t.ReadChar();
    std::vector<Tok> out;
    for (int i = 0; i < 1000; ++i) {
        t.ReadToken();
        if (t.Sy == EofSy)
            break;
        out.push_back({t.Sy, CodePageBytes(t.LCToken.S)});
    }
    return out;
}

// All text of the token stream; tags as "<n>" with their symbol.
QByteArray Flat(const QByteArray &html, bool pre = false)
{
    QByteArray s;
    for (const Tok &t : Tokens(html, pre))
        s += (t.sy == TextSy || t.sy == OtherChar) ? t.text : "<" + QByteArray::number(t.sy) + ">";
    return s;
}

} // namespace

TEST(Tokenizer, Entities)
{
    struct Case {
        const char *in;
        QByteArray out;
    } cases[] = {
        {"&#65;", "A"},
        {"&#65x", "Ax"},
        {"&#000065;", "A"},
        {"&#00000065;", "&#00000065;"},
        {"&#1114112;", "&#1114112;"},
        {"&#55296;", "&#55296;"},
        {"&#8;", "&#8;"},
        {"&#31;", "&#31;"},
        {"&#9;", " "},
        {"&#;", "&#;"},
        {"&#160;", "\xA0"},
        {"&#8364;", "\x80"},
        {"&#8212;", "\x97"},
        {"&#9731;", "?"},
        {"&amp;", "&"},
        {"&AMP;", "&AMP;"},
        {"&lt;&gt;&quot;", "<>\""},
        {"&rsquo;&ndash;&trade;", "'-\x99"},
        {"&Auml;", "\xC4"},
        {"&auml;", "\xE4"},
        {"&nbsp;", "\xA0"},
        {"&yuml;", "\xFF"},
        {"&hellip;", "..."},
        {"&thorn", "\xFE"},
        {"&unknown;", "&unknown;"},
        {"&abcdefg;", "&abcdefg;"},
        {"& x", "& x"},
        {"a&b", "a&b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Flat(c.in), c.out) << c.in;
}

TEST(Tokenizer, EntityCharactersCarryThePositionOfTheAmpersand)
{
    THtmlTokenizer t("ab&hellip;c");
    t.ReadChar();
    t.ReadToken();
    EXPECT_EQ(t.LCToken.S, "ab");
    EXPECT_EQ(t.LCToken.Position(1), 1);
    t.ReadToken();
    ASSERT_EQ(t.LCToken.S, "...");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.LCToken.Position(i), 2);
    t.ReadToken();
    EXPECT_EQ(t.LCToken.S, "c");
    EXPECT_EQ(t.LCToken.Position(0), 10);
}

TEST(Tokenizer, Tags)
{
    struct Case {
        const char *in;
        std::vector<int> symbols;
        int level;
    } cases[] = {
        {"<b>x</b>", {BSy, TextSy, EndSym(BSy)}, -1},
        {"<B2 junk>", {BSy}, -1},
        {"<h3>", {HeadingSy}, 3},
        {"<H 2>", {HeadingSy}, 2},
        {"<h7>", {HeadingSy}, 0},
        {"</h4>", {EndSym(HeadingSy)}, 4},
        {"</li>", {CommandSy}, -1},
        {"<li>", {LISy}, -1},
        {"<blink>", {CommandSy}, -1},
        {"</ >", {CommandSy}, -1},
        {"<wbr><nobr></nobr>", {WbrSy, NoBrSy, EndSym(NoBrSy)}, -1},
        {"<TaBlE>", {TableSy}, -1},
        {"<1", {TextSy, TextSy}, -1},
    };
    for (const Case &c : cases) {
        THtmlTokenizer t(c.in);
        t.ReadChar();
        std::vector<int> got;
        for (t.ReadToken(); t.Sy != EofSy; t.ReadToken())
            got.push_back(t.Sy);
        EXPECT_EQ(got, c.symbols) << c.in;
        if (c.level >= 0) {
            EXPECT_EQ(t.HeadingLevel, c.level) << c.in;
        }
    }
    EXPECT_EQ(Flat("a <5 b"), "a <5 b");
}

TEST(Tokenizer, Attributes)
{
    struct Case {
        const char *in;
        int sym;
        QByteArray text;
        int value;
    } cases[] = {
        {"<td width=50%>", WidthSy, "50%", 50},
        {"<td width = 50 %>", WidthSy, "50%", 50},
        {"<table border>", BorderSy, "", 1},
        {"<td nowrap>", NoWrapSy, "", 0},
        {"<img src=\"a b.gif\">", SrcSy, "a b.gif", 0},
        {"<img alt='one\r\ntwo'>", AltSy, "onetwo", 0},
        {"<img width=\" 30% \">", WidthSy, " 30% ", 30},
        {"<a href=x.htm?a=1&amp;b=2>", HrefSy, "x.htm?a=1&amp;b=2", 0},
        {"<a href=\"x?a=1&amp;b=2\">", HrefSy, "x?a=1&b=2", 0},
        {"<font size=+2>", SizeSy, "+2", 2},
        {"<font size=-1x>", SizeSy, "-1x", 0},
        {"<meta http-equiv=Refresh>", HttpEqSy, "Refresh", 0},
        {"<p foo=bar>", UnknownAttrSy, "bar", 0},
    };
    for (const Case &c : cases) {
        THtmlTokenizer t(c.in);
        t.ReadChar();
        t.ReadToken();
        ASSERT_EQ(t.Attributes.Count(), 1) << c.in;
        const TAttribute *a = t.Attributes[0];
        EXPECT_EQ(a->Which, c.sym) << c.in;
        EXPECT_EQ(a->Name, c.text) << c.in;
        EXPECT_EQ(a->Value, c.value) << c.in;
    }
}

TEST(Tokenizer, AttributesAreKeptOnlyForTagsThatTakeThem)
{
    THtmlTokenizer t("<img src=a.gif width=5 height=6><b class=x><br clear=all>");
    t.ReadChar();
    t.ReadToken();
    ASSERT_EQ(t.Attributes.Count(), 3);
    TAttribute *a = nullptr;
    ASSERT_TRUE(t.Attributes.FindSymbol(HeightSy, a));
    EXPECT_EQ(a->Value, 6);
    t.ReadToken(); // B: the list keeps the IMG attributes
    EXPECT_EQ(t.Sy, BSy);
    EXPECT_EQ(t.Attributes.Count(), 3);
    t.ReadToken();
    EXPECT_EQ(t.Sy, BRSy);
    ASSERT_EQ(t.Attributes.Count(), 1);
    EXPECT_FALSE(t.Attributes.FindSymbol(SrcSy, a));
}

TEST(Tokenizer, CommentsAndDeclarations)
{
    struct Case {
        const char *in;
        QByteArray out;
    } cases[] = {
        {"a<!-- x -->b", "ab"},
        {"a<!-- x -- y -->b", "ab"},
        {"a<!-- x -- \r\n >b", "ab"},
        {"a<!-- x ----->b", "ab"},
        {"a<!DOCTYPE html>b", "ab"},
        {"a<!--1--><!--2-->b", "ab"},
        {"a<!-- <b> -->b", "ab"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Flat(c.in), c.out) << c.in;
    for (const char *open : {"a<!-- never closed", "a<!-- x --", "a<!DOCTYPE"}) {
        try {
            Tokens(open);
            ADD_FAILURE() << open;
        } catch (const EParseError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Open Comment at End of HTML File"));
        }
    }
}

TEST(Tokenizer, ScriptModeKeepsCommentsAsContent)
{
    THtmlTokenizer t("<!-- x -->");
    t.InScript = true;
    t.ReadChar();
    EXPECT_EQ(t.Ch, '<');
}

TEST(Tokenizer, LineEndsAndSpaces)
{
    struct Case {
        const char *in;
        bool pre;
        QByteArray out;
    } cases[] = {
        {"a\r\n\r\nb", true, "a\r\rb"},
        {"a\n\rb", true, "a\rb"},
        {"a\r\rb", true, "a\r\rb"},
        {"a\n\nb", true, "a\r\rb"},
        {"a\tb", true, "a b"},
        {"a  \r\n \t b", false, "a b"},
        {"  lead", false, " lead"},
        {"a  b", true, "a  b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Flat(c.in, c.pre), c.out) << c.in;
    THtmlTokenizer t("a  b");
    t.NoBreak = true;
    t.ReadChar();
    t.ReadToken();
    EXPECT_EQ(t.LCToken.S, QByteArray("a\x05" "b"));
}

TEST(Tokenizer, TextRunsStopAtHundredCharactersAndAtControlCharacters)
{
    const QByteArray longText(250, 'x');
    auto toks = Tokens(longText);
    ASSERT_EQ(toks.size(), 3u);
    EXPECT_EQ(toks[0].text.size(), 100);
    EXPECT_EQ(toks[2].text.size(), 50);
    toks = Tokens("a\x01" "b");
    ASSERT_EQ(toks.size(), 3u);
    EXPECT_EQ(toks[1].sy, OtherChar);
}

TEST(Tokenizer, EndOfFileMarkEndsTheInputOnlyAsTheLastByte)
{
    EXPECT_EQ(Flat("ab\x1A"), "ab");
    auto toks = Tokens("ab\x1A" "cd");
    ASSERT_EQ(toks.size(), 3u);
    EXPECT_EQ(toks[1].sy, OtherChar);
    EXPECT_EQ(toks[2].text, "cd");
}

TEST(Tokenizer, PositionsCountBytesOfTheMainBuffer)
{
    THtmlTokenizer t("<b>x<!--c-->y</b>");
    t.ReadChar();
    t.ReadToken();
    EXPECT_EQ(t.TagPos, 0);
    t.ReadToken(); // the comment vanishes from the text, the positions keep it
    EXPECT_EQ(t.LCToken.S, "xy");
    EXPECT_EQ(t.LCToken.Position(0), 3);
    EXPECT_EQ(t.LCToken.Position(1), 12);
    t.ReadToken();
    EXPECT_EQ(t.TagPos, 13);
}

TEST(Tokenizer, IncludeCommentsReadTheHandlersBytesInPlace)
{
    THtmlTokenizer t("a<!--#insert file=\"x.htm\" Mode=raw -->b");
    QString command;
    QStringList params;
    t.OnInclude = [&](QObject *, const QString &cmd, QStringList p, QByteArray &buffer) {
        command = cmd;
        params = p;
        buffer = "<i>in</i>";
    };
    t.ReadChar();
    QByteArray flat;
    std::vector<int> positions;
    for (t.ReadToken(); t.Sy != EofSy; t.ReadToken()) {
        flat += t.Sy == TextSy ? CodePageBytes(t.LCToken.S) : "<" + QByteArray::number(t.Sy) + ">";
        if (t.Sy == TextSy)
            positions.push_back(t.LCToken.Position(0));
    }
    EXPECT_EQ(command, QStringLiteral("insert"));
    EXPECT_EQ(params, (QStringList{QStringLiteral("FILE=\"x.htm\""), QStringLiteral("MODE=\"raw\"")}));
    EXPECT_EQ(flat, QByteArray("a<6>in<106>b"));
    // Bytes of the include do not advance the position.
    EXPECT_EQ(positions.back(), 38);
}

TEST(Tokenizer, SuppressParagraphSpaceIsClearedByContent)
{
    struct Case {
        const char *in;
        bool cleared;
    } cases[] = {{"<br>", true}, {"<hr>", true}, {"x", true}, {"<img>", true}, {"<table>", true},
                 {"<b>", false}, {"<p>", false}, {"</table>", false}};
    for (const Case &c : cases) {
        THtmlTokenizer t(c.in);
        t.SuppressParaSpace = true;
        t.ReadChar();
        t.ReadToken();
        EXPECT_EQ(t.SuppressParaSpace, !c.cleared) << c.in;
    }
}

TEST(ColourValues, NamesAndHexValues)
{
    struct Case {
        const char *in;
        bool ok;
        TColor colour;
    } cases[] = {
        {"red", true, 0x0000FF},       {"Navy", true, 0x800000},     {"#FF8000", true, 0x0080FF},
        {"00FF00", true, 0x00FF00},    {"#F", true, 0x0000F0},       {"#12", true, 0x000012},
        {"fuchsia", true, 0xFF00FF},   {"nocolour", false, 0},        {"", false, 0},
        {"#GG0000", false, 0},
    };
    for (const Case &c : cases) {
        TColor colour = 0xDEAD;
        EXPECT_EQ(ReadColor(c.in, colour), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(colour, c.colour) << c.in;
        }
    }
}

TEST(Vocabulary, NamesAreFoundWholeAndNearMissesAreUnknown)
{
    struct TagCase {
        const char *name;
        Symb sy;
    } tags[] = {{"HTML", HtmlSy}, {"B", BSy}, {"H", HeadingSy}, {"TABLE", TableSy}, {"TD", TDSy}, {"TR", TRSy},
                {"BLOCKQUOTE", BlockQuoteSy}, {"WBR", WbrSy}, {"SELECTED", SelectedSy}, {"IMG", ImageSy},
                {"TABL", NoSy}, {"TABLES", NoSy}, {"table", NoSy}, {"", NoSy}, {"BB", NoSy}, {"H1", NoSy}};
    for (const TagCase &c : tags)
        EXPECT_EQ(TagSymbolOf(c.name), c.sy) << c.name;

    struct AttrCase {
        const char *name;
        int sy;
    } attributes[] = {{"HREF", HrefSy}, {"VALUE", ValueSy}, {"HTTP-EQUIV", HttpEqSy}, {"NOWRAP", NoWrapSy},
                      {"SELECTED", SelectedAttrSy}, {"COLS", ColsSy}, {"COLSPAN", ColSpanSy}, {"CLEAR", ClearSy},
                      {"COL", UnknownAttrSy}, {"href", UnknownAttrSy}, {"", UnknownAttrSy}, {"DATA-X", UnknownAttrSy}};
    for (const AttrCase &c : attributes)
        EXPECT_EQ(AttributeSymbolOf(c.name), c.sy) << c.name;
}
