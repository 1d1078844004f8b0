// Offscreen renders of representative pages compared with reference pictures
// (a small tolerance per pixel and a few differing pixels allowed). Setting
// QV_WRITE_REFERENCES=1 writes the pictures anew into the source tree.
#include "htmlview/htmlpane.h"
#include "tests/testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString ReferencePath(const QString &name)
{
    return qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/htmlview/tests/data/") + name + QStringLiteral(".png");
}

// Pixels whose channels differ by more than the tolerance.
int DifferingPixels(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance
                || qAbs(qBlue(p) - qBlue(q)) > tolerance)
                ++n;
        }
    return n;
}

QImage Render(const QByteArray &html)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/page.htm");
    writeFile(file, html);
    ThtmlPane pane;
    pane.SetDefBackground(clWhite);
    pane.SetDefFontColor(clBlack);
    pane.resize(320, 240);
    pane.LoadHtmlFile(file);
    return pane.PaintToImage().convertToFormat(QImage::Format_RGB32);
}

void CompareRender(const QString &name, const QByteArray &html)
{
    const QImage shot = Render(html);
    if (qEnvironmentVariableIsSet("QV_WRITE_REFERENCES")) {
        ASSERT_TRUE(shot.save(ReferencePath(name)));
        return;
    }
    const QImage ref(ReferencePath(name));
    ASSERT_FALSE(ref.isNull()) << name.toStdString();
    EXPECT_LE(DifferingPixels(shot, ref.convertToFormat(QImage::Format_RGB32), 24), 40) << name.toStdString();
}

} // namespace

TEST(HtmlRender, Text)
{
    CompareRender(QStringLiteral("text"),
                  "<h1>Heading</h1><p>Plain text with <b>bold</b>, <i>italic</i> and <a href=x.htm>a link</a> "
                  "that runs on long enough to break into a second line.<p align=center>Centred<hr>"
                  "<pre>pre  formatted\n  text</pre>");
}

TEST(HtmlRender, Lists)
{
    CompareRender(QStringLiteral("lists"),
                  "<ul><li>first<li>second<ul><li>nested</ul></ul><ol type=A><li>one<li>two</ol>"
                  "<ol type=i start=3><li>three<li>four</ol>");
}

TEST(HtmlRender, NestedTable)
{
    CompareRender(QStringLiteral("table"),
                  "<table border=1 bgcolor=#E0E0FF><tr><th>Head<th>Other<tr><td>cell"
                  "<td><table border=1 bgcolor=yellow><tr><td>in<td>ner</table></table>"
                  "<table width=100% cellspacing=0><tr><td bgcolor=silver width=30%>left<td align=right>right</table>");
}

TEST(HtmlRender, Floats)
{
    CompareRender(QStringLiteral("floats"),
                  "<img src=missing.gif align=left width=60 height=50 alt=Float>Text that flows beside a floating "
                  "picture on the left and continues below it when the picture ends. "
                  "<table align=right border=1><tr><td>float</table>More text beside a floating table.");
}

TEST(HtmlRender, ColouredText)
{
    const QByteArray html = "<font size=7 color=#FF0000>MMMM</font><br><font color=#0000FF size=5>blue "
                            "<b>bold</b></font> black <font color=green face=\"DejaVu Sans Mono\">mono</font>"
                            "<table border=1><tr><td><font color=#C000C0>in a cell</font></table>";
    CompareRender(QStringLiteral("coloured"), html);
    // The text is painted in its own colours, not in the document's black.
    const QImage shot = Render(html);
    int red = 0, blue = 0, green = 0, purple = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            red += r > 200 && g < 60 && b < 60;
            blue += b > 200 && r < 60 && g < 60;
            green += g > 100 && r < 40 && b < 40;
            purple += r > 150 && b > 150 && g < 60;
        }
    EXPECT_GT(red, 400);
    EXPECT_GT(blue, 100);
    EXPECT_GT(green, 20);
    EXPECT_GT(purple, 20);
}

TEST(HtmlRender, Utf8Text)
{
    // No declaration: the bytes are valid UTF-8.
    CompareRender(QStringLiteral("utf8"),
                  QStringLiteral("<h2>Grüße aus München</h2><p>Привет, мир! Съешь же ещё этих мягких французских булок."
                                 "<p><b>Ärger über Öl</b> — «Ёлка» <i>и ёжик</i><pre>Größe: 5 €</pre>")
                      .toUtf8());
}
