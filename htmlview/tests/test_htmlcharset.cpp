// Pages in other charsets than Windows-1252: how the charset is chosen, and
// that the text stays whole through tokenizer, layout, selection and find.
#include "htmlview/htmlcharset.h"
#include "htmlview/htmlsection.h"
#include "htmlview/tests/fixedmetrics.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

QByteArray Encoded(const char *Charset, const QString &Text)
{
    QStringEncoder encoder(Charset);
    return encoder.encode(Text);
}

QByteArray Utf16(const QString &Text, bool LittleEndian)
{
    QByteArray out = LittleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : Text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(LittleEndian ? lo : hi).append(LittleEndian ? hi : lo);
    }
    return out;
}

// The text of all sections of a parsed page, the title first.
QString PageText(const QByteArray &Html, const QString &Charset = QString())
{
    TSectionList list;
    TAnchorList anchors;
    const TParseResult r = ParseHtmlBuffer(list, anchors, Html, {}, Charset);
    QString text = r.Title.isEmpty() ? QString() : r.Title + QChar(u'|');
    for (const auto &b : list.Blocks)
        if (auto *s = dynamic_cast<TSection *>(b.get()))
            text += s->Buff;
    return text;
}

const QString Gruesse = QStringLiteral("Grüße");
const QString Privet = QStringLiteral("Привет");
const QString Nihongo = QStringLiteral("日本語");
const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600

} // namespace

TEST(HtmlCharset, ChoosesTheCharsetAndDecodesTheText)
{
    const QString all = Gruesse + u' ' + Privet + u' ' + Nihongo + u' ' + Emoji;
    const QByteArray utf8 = all.toUtf8();
    struct Case {
        const char *what;
        QByteArray html;
        QString caller;
        QString text;
        QByteArray charset;
    } cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF<p>" + utf8, {}, all, "utf-8"},
        {"UTF-16 LE mark", Utf16(QStringLiteral("<p>") + all, true), {}, all, "utf-16le"},
        {"UTF-16 BE mark", Utf16(QStringLiteral("<title>") + Privet + QStringLiteral("</title>") + Nihongo, false), {},
         Privet + u'|' + Nihongo, "utf-16be"},
        {"mark beats caller and meta", "\xEF\xBB\xBF<meta charset=koi8-r><p>" + utf8, QStringLiteral("windows-1252"), all,
         "utf-8"},
        {"meta charset", "<html><head><meta charset=\"KOI8-R\"></head><p>" + Encoded("koi8-r", Privet), {}, Privet,
         "koi8-r"},
        {"http-equiv content type",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\"><p>" + Encoded("windows-1251", Privet),
         {}, Privet, "windows-1251"},
        {"meta in a comment does not count", "<!-- <meta charset=koi8-r> --><p>" + utf8, {}, all, "utf-8"},
        {"caller charset", "<p>" + Encoded("koi8-r", Privet), QStringLiteral("KOI8-R"), Privet, "koi8-r"},
        {"caller beats meta", "<meta charset=windows-1252><p>" + utf8, QStringLiteral("utf-8"), all, "utf-8"},
        {"unknown caller charset falls through", "<p>" + utf8, QStringLiteral("x-no-such-set"), all, "utf-8"},
        {"Latin-1 label reads as Windows-1252", "<p>\x80 Gr\xFC\xDF" "e", QStringLiteral("ISO-8859-1"),
         QStringLiteral("€ Grüße"), "windows-1252"},
        {"no declaration, valid UTF-8", "<p>" + utf8, {}, all, "utf-8"},
        {"no declaration, invalid UTF-8", "<p>Gr\xFC\xDF" "e \x93x\x94", {}, QStringLiteral("Grüße “x”"),
         "windows-1252"},
        {"mixed bytes read as Windows-1252, none lost", "<p>" + QStringLiteral("ü").toUtf8() + " \xE4", {},
         QStringLiteral("Ã¼ ä"), "windows-1252"},
        {"entities beyond the code page", "<p>&#1055;&#1088;&#1080;&#1074;&#1077;&#1090; &#128512; &#150;", {},
         Privet + u' ' + Emoji + u' ' + QChar(0x2013), "utf-8"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PageText(c.html, c.caller), c.text) << c.what;
        EXPECT_EQ(DetectCharset(c.html, c.caller, true).Name, c.charset) << c.what;
    }
}

TEST(HtmlCharset, PlainTextFilesAreDecodedButNotSearchedForMetaTags)
{
    TSectionList list;
    TAnchorList anchors;
    ParseTextBuffer(list, anchors, "<meta charset=koi8-r>\n" + Privet.toUtf8());
    ASSERT_EQ(list.Blocks.size(), 2u);
    EXPECT_EQ(static_cast<TSection *>(list.Blocks[1].get())->Buff, Privet);
    EXPECT_EQ(DetectCharset("<meta charset=koi8-r>", {}, false).Name, "utf-8");
}

TEST(HtmlCharset, IncludedBytesAreReadInTheDocumentsCharset)
{
    TSectionList list;
    TAnchorList anchors;
    TParseEvents ev;
    ev.OnInclude = [](QObject *, const QString &, QStringList, QByteArray &Buffer) { Buffer = Encoded("koi8-r", Privet); };
    ParseHtmlBuffer(list, anchors, "a<!--#include file=x -->b", ev, QStringLiteral("koi8-r"));
    ASSERT_FALSE(list.Blocks.empty());
    EXPECT_EQ(static_cast<TSection *>(list.Blocks.at(0).get())->Buff, u'a' + Privet + u'b');
}

// With the fixed measures every character, a surrogate pair as one, is 6 pixels
// wide at 12 points.
TEST(HtmlCharset, LinesBreakBetweenIdeographsAndNeverInsideASurrogatePair)
{
    const QString text = Nihongo + Emoji + Nihongo + Emoji + Nihongo + Nihongo + Emoji + QStringLiteral(" abc ") + Emoji + Emoji
        + Emoji + Emoji;
    TLaidOut doc("<p>" + text.toUtf8(), 30); // room for five characters
    TSection *s = nullptr;
    for (const auto &b : doc.List.Blocks)
        if ((s = dynamic_cast<TSection *>(b.get())) && !s->Buff.isEmpty())
            break;
    ASSERT_NE(s, nullptr);
    QString joined;
    int lines = 0;
    for (const LineRec &l : s->Lines) {
        if (l.Ln == 0)
            continue;
        ++lines;
        const QString line = s->Buff.mid(l.Start, l.Ln);
        joined += line;
        EXPECT_FALSE(line.front().isLowSurrogate()) << lines;
        EXPECT_FALSE(line.back().isHighSurrogate()) << lines;
        // Ideographs fit the line; the four emoji form one word that stays whole.
        if (!line.contains(Emoji + Emoji)) {
            EXPECT_LE(doc.Metrics.TextWidth(s->FirstFont, line.constData(), int(line.size())), 30) << lines;
        }
    }
    EXPECT_EQ(joined, text);
    EXPECT_GE(lines, 5);
}

TEST(HtmlCharset, SelectionCopyFindAndCaretKeepUnicodeText)
{
    TLaidOut doc((Gruesse + u' ' + Privet + u' ' + Emoji + u'x').toUtf8());
    doc.List.SelB = 0;
    doc.List.SelE = 1000;
    EXPECT_EQ(doc.List.SelectionText(), Gruesse + u' ' + Privet + u' ' + Emoji + QStringLiteral("x\r\n"));
    // Case-insensitive find beyond ASCII.
    EXPECT_EQ(doc.List.FindText(0, QStringLiteral("пРИВЕТ"), false), 6);
    EXPECT_EQ(doc.List.FindText(0, QStringLiteral("grüße"), false), 0);
    EXPECT_EQ(doc.List.FindText(0, Emoji, true), 13);
    // A click anywhere on the emoji puts the caret before or after it, never inside.
    TSection *s = dynamic_cast<TSection *>(doc.List.Blocks.at(0).get());
    ASSERT_NE(s, nullptr);
    const LineRec &line = s->Lines.at(0);
    for (int x = line.LineIndent + 13 * 6; x < line.LineIndent + 14 * 6; ++x) {
        TCaretInfo caret;
        const int pos = s->CursorAtPoint(doc.Metrics, x, line.FloatTop + 1, caret) - s->StartCurs;
        EXPECT_TRUE(pos == 13 || pos == 15) << x << " " << pos;
    }
}

// Large pages are decoded piece by piece as they are read: the tokens and their
// positions equal those of the whole text decoded at once, whatever falls on
// the seams between pieces (characters of several bytes, surrogate pairs,
// comment openers, line ends, the end-of-file mark).
TEST(HtmlCharset, PiecewiseDecodingGivesTheSameTokensAsTheWholeText)
{
    QString unit = QStringLiteral("<p>Grüße ") + Emoji + QStringLiteral(" Привет<!-- c -->&amp; 日本語\r\n<b x=\"ä\">");
    const struct {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8", (unit.repeated(6000) + u'\x1A').toUtf8(), unit.repeated(6000)},
        {"UTF-8, shifted by one", (u'x' + unit.repeated(6000)).toUtf8(), u'x' + unit.repeated(6000)},
        {"Windows-1252", QByteArray("<p>Gr\xFC\xDF" "e \x80<!-- c -->\r\n").repeated(12000),
         QStringLiteral("<p>Grüße €<!-- c -->\r\n").repeated(12000)},
    };
    for (const auto &c : cases) {
        THtmlTokenizer bytes(c.bytes), whole(c.text);
        bytes.ReadChar();
        whole.ReadChar();
        int tokens = 0;
        do {
            bytes.ReadToken();
            whole.ReadToken();
            ++tokens;
            ASSERT_EQ(bytes.Sy, whole.Sy) << c.what << " token " << tokens;
            ASSERT_EQ(bytes.LCToken.S, whole.LCToken.S) << c.what << " token " << tokens;
            for (int i = 0; i < bytes.LCToken.Leng(); ++i)
                ASSERT_EQ(bytes.LCToken.Position(i), whole.LCToken.Position(i)) << c.what << " token " << tokens;
        } while (whole.Sy != EofSy);
        EXPECT_EQ(bytes.Sy, EofSy) << c.what;
        EXPECT_GT(tokens, 20000) << c.what; // many pieces of 64 KB
    }
}
