// The RTF reader and writer: our own round trip, RTF of other programs
// (unrtf reads ours; LibreOffice writes RTF we read and reads ours), and
// hostile input that must end in bounded time and memory.
#include "foundation/base/rtftext.h"
#include "tests/testfiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TRtfCharFormat chars(const char *font, int halfPoints, bool bold = false, bool italic = false, bool underline = false,
                     int color = -1)
{
    TRtfCharFormat f;
    f.FontName = QString::fromUtf8(font);
    f.HalfPoints = halfPoints;
    f.Bold = bold;
    f.Italic = italic;
    f.Underline = underline;
    f.HasColor = color >= 0;
    f.Color = color >= 0 ? quint32(color) : 0;
    return f;
}

TRtfParagraphFormat para(TRtfAlignment a, int left = 0, int right = 0, int first = 0, bool bullet = false)
{
    return TRtfParagraphFormat{a, left, right, first, bullet};
}

// Every feature the editor writes, with text that needs escaping.
TRtfDocument sampleDocument()
{
    TRtfDocument doc;
    const TRtfCharFormat plain = chars("Arial", 24);
    TRtfParagraph p1{para(TRtfAlignment::Left), {}};
    p1.Runs = {{QStringLiteral("Herr Müller schreibt "), plain},
               {QStringLiteral("fett"), chars("Arial", 24, true)},
               {QStringLiteral(", "), plain},
               {QStringLiteral("kursiv"), chars("Arial", 24, false, true)},
               {QStringLiteral(" und "), plain},
               {QStringLiteral("unterstrichen"), chars("Arial", 24, false, false, true)},
               {QStringLiteral(" in Rot"), chars("Times New Roman", 36, true, true, true, 0xFF0000)}};
    TRtfParagraph p2{para(TRtfAlignment::Center, 0, 0, 0), {{QStringLiteral("Mitte {x} \\ 100 € ÄÖÜß"), plain}}};
    TRtfParagraph p3{para(TRtfAlignment::Right, 0, 567), {{QStringLiteral("Rechts\tmit Tab"), chars("Courier New", 20)}}};
    TRtfParagraph p4{para(TRtfAlignment::Justify, 1134, 0, -283),
                     {{QStringLiteral("Blocksatz Ωμέγα 😀 Zeile") + QChar(0x2028) + QStringLiteral("zwei"), plain}}};
    TRtfParagraph p5{para(TRtfAlignment::Left, 720, 0, -360, true), {{QStringLiteral("Punkt eins"), plain}}};
    TRtfParagraph p6{para(TRtfAlignment::Left, 720, 0, -360, true), {{QStringLiteral("2 Punkte"), chars("Arial", 24, false, false, false, 0x0000FF)}}};
    TRtfParagraph empty{para(TRtfAlignment::Left), {}};
    TRtfParagraph p7{para(TRtfAlignment::Left), {{QStringLiteral("  führende Blanks"), plain}}};
    // A bullet without indents: no blank may come between the bullet's group and the text.
    TRtfParagraph p8{para(TRtfAlignment::Left, 0, 0, 0, true), {{QStringLiteral("Liste ohne Einzug"), plain}}};
    doc.Paragraphs = {p1, p2, p3, p4, p5, p6, empty, p7, p8};
    return doc;
}

QString runProgram(const QString &program, const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        return QStringLiteral("<timeout>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(RtfText, RoundTripKeepsTextFormatsAndParagraphs)
{
    const TRtfDocument doc = sampleDocument();
    const QByteArray rtf = WriteRtf(doc);
    for (const char c : rtf)
        ASSERT_LT(uchar(c), 0x80) << "7-bit RTF";
    EXPECT_TRUE(IsRtfText(rtf));
    const TRtfDocument back = ReadRtf(rtf);
    ASSERT_EQ(back.Paragraphs.size(), doc.Paragraphs.size()) << rtf.constData();
    for (qsizetype i = 0; i < doc.Paragraphs.size(); ++i) {
        EXPECT_EQ(back.Paragraphs[i].Format, doc.Paragraphs[i].Format) << "paragraph " << i;
        EXPECT_EQ(back.Paragraphs[i].Runs, doc.Paragraphs[i].Runs) << "paragraph " << i << "\n" << rtf.constData();
    }
    // The same again as a text field's value.
    EXPECT_EQ(ReadRtf(QString::fromLatin1(rtf)), doc);
    EXPECT_EQ(ReadRtf(WriteRtf(back)), doc);
}

TEST(RtfText, PlainTextOfForeignRtf)
{
    const struct { const char *name; const char *rtf; const char *text; } cases[] = {
        {"escaped umlaut", R"({\rtf1\ansi M\'fcller})", "Müller"},
        {"code page 1251", R"({\rtf1\ansi\ansicpg1251 \'e4\'e0})", "да"},
        {"font charset 1250", R"({\rtf1\ansi{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset238 Arial CE;}}\f1 \'b9\f0 \'e4})", "ąä"},
        {"unknown code page", R"({\rtf1\ansi\ansicpg99999 \'e4})", "ä"},
        {"unicode with replacement", R"({\rtf1\uc1 \u8364?\uc2 \u937\'3f\'3fX\uc0 \u252 Y})", "€ΩXüY"},
        {"negative unicode", R"({\rtf1 \u-10179?\u-8704?})", "😀"},
        {"raw 8-bit in code page", "{\\rtf1\\ansi K\xe4se}", "Käse"},
        {"skipped destinations",
         R"({\rtf1{\*\generator Foo;}{\info{\title Titel}{\author Anna}}{\stylesheet{\s0 Normal;}}{\*\unknown x}A{\pict\pngblip 414243}B{\header Kopf}C})",
         "ABC"},
        {"field result kept", R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt Link}} danach})", "Link danach"},
        {"binary data skipped", "{\\rtf1 A\\bin4 }{}\\B}", "AB"},
        {"paragraphs and breaks", "{\\rtf1 eins\\par zwei\\line drei\\\nvier\\sect f\\tab g}", "eins\nzwei\ndrei\nvier\nf\tg"},
        {"tables as tab lines", R"({\rtf1 \trowd\cellx100\cellx200 a\cell b\cell\row c\cell d\cell\row})", "a\tb\t\nc\td\t"},
        {"symbols", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote a\~b\_c\-d\{\}\\})",
         "—–•‘’“”a\u00a0b\u2011cd{}\\"},
        {"list text not doubled", R"({\rtf1{\listtext\pard\plain \'95\tab}\ls1 Punkt})", "Punkt"},
        {"not rtf", "Zeile 1\r\nZeile 2\n", "Zeile 1\nZeile 2"},
        {"text after the document", R"({\rtf1 drin}draussen)", "drin"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RtfToPlainText(QByteArray(c.rtf)), QString::fromUtf8(c.text)) << c.name;
}

TEST(RtfText, FormatsOfForeignRtf)
{
    // As WordPad and Word write them: \plain and \pard resets, the default
    // font, colours by index, \pn and \ls bullets, group-local formats.
    const QByteArray rtf =
        R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss\fcharset0 Arial;}})"
        R"({\colortbl;\red0\green128\blue0;}\viewkind4\uc1)"
        R"(\pard\qc\fs28 Titel\par)"
        R"(\pard\qj\li567\ri283\fi-142 {\b Fett}{\i\cf1  gruen}\ul  unter\ulnone  nicht\par)"
        R"(\pard{\pntext\f0\'b7\tab}{\*\pn\pnlvlblt\pnf0{\pntxtb\'b7}}\li720 P1\par)"
        R"(\pard\ls2\ilvl0 P2\par)"
        R"(\pard\qr\plain\f0 Ende})";
    const TRtfDocument doc = ReadRtf(rtf);
    ASSERT_EQ(doc.Paragraphs.size(), 5);
    const auto &p = doc.Paragraphs;
    EXPECT_EQ(p[0].Format.Alignment, TRtfAlignment::Center);
    EXPECT_EQ(p[0].Runs.value(0).Format.HalfPoints, 28);
    EXPECT_EQ(p[0].Runs.value(0).Format.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(p[1].Format, para(TRtfAlignment::Justify, 567, 283, -142));
    ASSERT_EQ(p[1].Runs.size(), 4) << p[1].Text().toStdString();
    EXPECT_TRUE(p[1].Runs[0].Format.Bold);
    EXPECT_EQ(p[1].Runs[1].Text, QStringLiteral(" gruen"));
    EXPECT_TRUE(p[1].Runs[1].Format.Italic && !p[1].Runs[1].Format.Bold);
    EXPECT_TRUE(p[1].Runs[1].Format.HasColor);
    EXPECT_EQ(p[1].Runs[1].Format.Color, 0x008000u);
    EXPECT_TRUE(p[1].Runs[2].Format.Underline && !p[1].Runs[2].Format.HasColor);
    EXPECT_FALSE(p[1].Runs[3].Format.Underline);
    EXPECT_TRUE(p[2].Format.Bullet);
    EXPECT_EQ(p[2].Text(), QStringLiteral("P1"));
    EXPECT_TRUE(p[3].Format.Bullet);
    EXPECT_EQ(p[4].Format.Alignment, TRtfAlignment::Right);
    EXPECT_FALSE(p[4].Format.Bullet);
    EXPECT_EQ(p[4].Runs.value(0).Format, chars("Times New Roman", 24));
}

TEST(RtfText, HostileInputEndsBoundedAndKeepsWhatItCan)
{
    const QByteArray deep = QByteArray("{\\rtf1 vorher") + QByteArray(10000, '{') + "tief" + QByteArray(10000, '}') + "nachher}";
    const QByteArray onlyOpen = QByteArray("{\\rtf1 A") + QByteArray(2 * 1024 * 1024, '{');
    const QByteArray manyParagraphs = "{\\rtf1 " + QByteArray(200000, 'x').replace("x", "\\par ");
    const struct { const char *name; QByteArray rtf; const char *text; } cases[] = {
        {"10,000 nested groups", deep, "vorhernachher"},
        {"2 MB of open groups", onlyOpen, "A"},
        {"huge \\bin", "{\\rtf1 A\\bin999999999999 BCD}", "A"},
        {"negative \\bin", "{\\rtf1 A\\bin-5 B}", "AB"},
        {"unbalanced closing", "{\\rtf1 A}}}}B", "A"},
        {"missing closing", "{\\rtf1 {\\b A{\\i B", "AB"},
        {"truncated escape", "{\\rtf1 A\\'4", "A"},
        {"bad escape", "{\\rtf1 A\\'zzB}", "AzzB"},
        {"huge numbers", "{\\rtf1\\fs99999999999\\li-99999999999\\uc99999999 \\u99999999999 A\\cf99999 B}", "A" "B"},
        {"long control word", QByteArray("{\\rtf1 \\") + QByteArray(100000, 'a') + " A}", "A"},
        {"font table without end", "{\\rtf1{\\fonttbl{\\f0 Arial", ""},
        {"lone surrogate", "{\\rtf1\\uc0 \\u-10179 A}", "\xef\xbf\xbd" "A"},
    };
    for (const auto &c : cases) {
        QElapsedTimer t;
        t.start();
        const TRtfDocument doc = ReadRtf(c.rtf);
        EXPECT_LT(t.elapsed(), 3000) << c.name;
        EXPECT_EQ(doc.PlainText(), QString::fromUtf8(c.text)) << c.name;
    }
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ReadRtf(manyParagraphs).Paragraphs.size(), 200000);
    EXPECT_LT(t.elapsed(), 3000);
    const TRtfDocument bounded = ReadRtf(QByteArray("{\\rtf1\\fs99999999999 x}"));
    EXPECT_LE(bounded.Paragraphs.value(0).Runs.value(0).Format.HalfPoints, 3276);
}

TEST(RtfText, UnrtfReadsWhatWeWrite)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/install-deps.sh)";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("brief.rtf"));
    writeFile(file, WriteRtf(sampleDocument()));
    const QString html = runProgram(unrtf, {QStringLiteral("--html"), file});
    for (const char *expected : {"M&uuml;ller", "<b>fett</b>", "<i>kursiv</i>", "<u>unterstrichen", "#ff0000",
                                 "<center>Mitte {x} \\ 100 &euro; &Auml;&Ouml;&Uuml;&szlig;", "&bull;", "Punkt eins",
                                 "&Omega;", "f&uuml;hrende Blanks", "<div align=\"right\">\nRechts",
                                 "<div align=\"justify\">\nBlocksatz"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(expected))) << expected << "\n" << html.toStdString();
}

// LibreOffice (libreoffice-writer-nogui) reads ours and writes RTF of its own:
// the text, styles, alignment and bullets must come back.
TEST(RtfText, LibreOfficeRoundTrip)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("in/brief.rtf"));
    writeFile(ours, WriteRtf(sampleDocument()));
    // Writer reads ours and writes RTF of its own.
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile"));
    runProgram(office, {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                        QStringLiteral("--outdir"), dir.filePath(QStringLiteral("out")), ours},
               180000);
    const QByteArray foreign = readFile(dir.filePath(QStringLiteral("out/brief.rtf")));
    ASSERT_TRUE(IsRtfText(foreign)) << foreign.left(200).constData();
    ASSERT_FALSE(foreign.contains("Herr M\\'fcller schreibt")) << "the file must be LibreOffice's, not ours";
    const TRtfDocument doc = ReadRtf(foreign);
    const TRtfDocument want = sampleDocument();
    ASSERT_EQ(doc.Paragraphs.size(), want.Paragraphs.size()) << doc.PlainText().toStdString();
    // Writer keeps leading blanks as six-per-em spaces beside them.
    EXPECT_EQ(doc.PlainText().remove(QChar(0x2006)).toStdString(), want.PlainText().toStdString());
    for (qsizetype i = 0; i < want.Paragraphs.size(); ++i) {
        EXPECT_EQ(doc.Paragraphs[i].Format.Alignment, want.Paragraphs[i].Format.Alignment) << i;
        EXPECT_EQ(doc.Paragraphs[i].Format.Bullet, want.Paragraphs[i].Format.Bullet) << i;
    }
    EXPECT_EQ(doc.Paragraphs[3].Format.LeftIndent, 1134);
    EXPECT_EQ(doc.Paragraphs[3].Format.FirstIndent, -283);
    const auto runWith = [&](const QString &text) {
        for (const TRtfRun &r : doc.Paragraphs[0].Runs)
            if (r.Text == text)
                return r.Format;
        ADD_FAILURE() << "no run " << text.toStdString();
        return TRtfCharFormat();
    };
    EXPECT_TRUE(runWith(QStringLiteral("fett")).Bold);
    EXPECT_TRUE(runWith(QStringLiteral("kursiv")).Italic);
    EXPECT_TRUE(runWith(QStringLiteral("unterstrichen")).Underline);
    const TRtfCharFormat red = runWith(QStringLiteral(" in Rot"));
    EXPECT_EQ(red, chars("Times New Roman", 36, true, true, true, 0xFF0000));
}
