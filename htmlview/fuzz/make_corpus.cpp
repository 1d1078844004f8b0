// Writes the seed corpora of the fuzz targets into htmlview/fuzz/corpus/: small
// GIF, BMP and JPEG files of every shape the decoders handle, and HTML snippets.
// Built in build-fuzz/ on request (cmake --build build-fuzz --target
// make_corpus); run once and commit what it writes.
#include "htmlview/tests/gifwriter.h"
#include "htmlview/tests/picturefiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

namespace {

QString g_root;

void Save(const char *target, const QString &name, const QByteArray &data)
{
    QDir().mkpath(g_root + QLatin1Char('/') + QLatin1String(target));
    QFile f(g_root + QLatin1Char('/') + QLatin1String(target) + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

std::vector<unsigned char> Pixels(int w, int h, int colours)
{
    std::vector<unsigned char> px(size_t(w) * h);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uchar((i * 7 + i / 5) % size_t(colours));
    return px;
}

QImage Palette(int w, int h)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, uint((x + y) % 4));
    return img;
}

QImage Colours(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 30 % 256, y * 40 % 256, 128));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    g_root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("htmlview/fuzz/corpus");
    using namespace gifwriter;
    const std::vector<QRgb> four = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    // GIF inputs start with one byte choosing the screen depth.
    auto gif = [](const char *name, char depth, const QByteArray &data) {
        Save("gif", QString::fromLatin1(name), QByteArray(1, depth) + data);
    };
    gif("still", 0, Still(8, 6, Pixels(8, 6, 4), four));
    gif("still-8bit-screen", 1, Still(8, 6, Pixels(8, 6, 4), four));
    {
        Picture p;
        p.width = 12;
        p.height = 9;
        p.globalTable = four;
        p.loopCount = 0;
        for (int i = 0; i < 3; ++i) {
            Frame f;
            f.left = i;
            f.top = i;
            f.width = 6;
            f.height = 5;
            f.pixels = Pixels(6, 5, 4);
            f.disposal = i + 1;
            f.delay = 5;
            f.transparentIndex = i == 1 ? 3 : -1;
            f.interlaced = i == 2;
            p.frames.push_back(f);
        }
        gif("animation", 2, Write(p));
        p.frames[0].localTable = {qRgb(1, 2, 3), qRgb(4, 5, 6)};
        for (auto &px : p.frames[0].pixels)
            px &= 1;
        p.frames[1].leadingClears = 2;
        gif("local-table", 1, Write(p));
    }
    {
        std::vector<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.push_back(qRgb(i, 255 - i, i / 2));
        gif("256-colours", 0, Still(40, 30, Pixels(40, 30, 256), table));
    }

    Save("bmp", QStringLiteral("1bit"), picturefiles::Bmp(Palette(9, 4).convertToFormat(QImage::Format_Indexed8, {qRgb(0, 0, 0), qRgb(255, 255, 255)}), 1));
    Save("bmp", QStringLiteral("4bit"), picturefiles::Bmp(Palette(7, 5), 4));
    Save("bmp", QStringLiteral("8bit"), picturefiles::Bmp(Palette(7, 5), 8));
    Save("bmp", QStringLiteral("8bit-topdown"), picturefiles::Bmp(Palette(7, 5), 8, true));
    Save("bmp", QStringLiteral("rle8"), picturefiles::Bmp(Palette(7, 5), 8, false, true));
    Save("bmp", QStringLiteral("24bit"), picturefiles::Bmp(Colours(5, 4), 24));
    Save("bmp", QStringLiteral("32bit"), picturefiles::Bmp(Colours(5, 4), 32));

    using picturefiles::JpegMarker;
    Save("jpeg", QStringLiteral("jfif"), picturefiles::Jpeg(Colours(16, 8), JpegMarker::Jfif, false, 50));
    Save("jpeg", QStringLiteral("exif"), picturefiles::Jpeg(Colours(8, 8), JpegMarker::Exif, false, 50));
    Save("jpeg", QStringLiteral("adobe"), picturefiles::Jpeg(Colours(8, 16), JpegMarker::Adobe, false, 50));
    Save("jpeg", QStringLiteral("grey"), picturefiles::Jpeg(Colours(8, 8), JpegMarker::None, true, 50));

    // Tokenizer inputs start with one byte of reading modes (PRE, no-break, script, include).
    auto html = [](const char *name, char modes, const char *text) {
        Save("tokenizer", QString::fromLatin1(name), QByteArray(1, modes) + QByteArray(text));
    };
    html("tags", 0, "<html><body bgcolor=#FFFFFF><H1>Title</h1><p align=center>Text &amp; more &#65;&#000065;"
                    "<b2>bold</B><table border width=50%><tr><td colspan=\"2\">cell</td></tr></table></body></html>");
    html("comments", 0, "a<!-- one -- two --\r\n >b<!DOCTYPE html>c<!--#include file=\"x.htm\" -->d");
    html("include", 8, "a<!--#insert file='x.htm' mode=raw -->b<!-- open");
    html("pre", 1, "<pre>line\r\n\r\nline\n\rtab\tend&hellip;&Auml;&AMP;&#8364;</pre>\x1A" "after\x1A");
    html("attributes", 2, "<img src=\"a b.gif\" alt='x\r\ny' width=+5 % height=-3 ISMAP usemap=#m>"
                          "<area shape=circ coords=\"1, 2,,3\" href=a.htm nohref><font color=Navy size=+1>");
    html("script", 4, "<script language=javascript><!-- if (a < b) x = '&amp;'; --></script>");
    // Pages in other charsets: marks, META declarations, UTF-8 (also beyond the
    // BMP and cut off inside a character) and bytes that mix two charsets.
    html("utf8", 0, "<p>Gr\xC3\xBC\xC3\x9F" "e \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80&#128512;<b>x</b>\xF0\x9F\x98");
    html("utf8-bom", 1, "\xEF\xBB\xBF<pre>\xC3\xA4\tb</pre>");
    html("meta-charset", 0, "<meta http-equiv=Content-Type content=\"text/html; charset=koi8-r\"><p>\xF0\xD2\xC9");
    html("mixed", 2, "<p>\xC3\xBC \xE4 \x80\x93 \xC3");
    auto page = [](const char *name, char modes, const QByteArray &bytes) {
        Save("layout", QString::fromLatin1(name), QByteArray(1, modes) + bytes);
    };
    page("utf8", 0, "<p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xF0\x9F\x98\x80"
                    "\xF0\x9F\x98\x80 \xD0\x9F\xD1\x80\xD0\xB8 <table><tr><td>\xE6\x97\xA5\xE6\x9C\xAC</table>");
    page("utf16", 0, QByteArray("\xFF\xFE<\0p\0>\0\x3D\xD8\0\xDE \0\x1F\x04", 16));
    page("mixed-text", 1, "\xC3\xBC line\r\n\xE4\x80 \xF0\x9F\x98\x80\n");
    std::printf("corpus written to %s\n", qPrintable(g_root));
    return 0;
}
