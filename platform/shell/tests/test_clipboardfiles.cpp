// The file list of the clipboard: what our URI list looks like, that Qt and
// file managers read it as the same files, and which lines of a list others
// wrote are taken.
#include "platform/shell/clipboardfiles.h"
#include "platform/runtime/utf8list.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace shell;

TEST(ClipboardFiles, PathsBecomeFileUrisOfPercentEncodedUtf8EndedByCrLf)
{
    struct Case { QStringList paths; QByteArray list; };
    const Case cases[] = {
        {{QStringLiteral("/data/a b.txt"), QStringLiteral("/data/c.txt")},
         "file:///data/a%20b.txt\r\nfile:///data/c.txt\r\n"},
        {{QStringLiteral("/Akten/Größe.pdf")}, "file:///Akten/Gr%C3%B6%C3%9Fe.pdf\r\n"},
        // Characters of URI syntax are escaped, unreserved ones kept.
        {{QStringLiteral("/x/100%#1?&'\"=+;,~_-.txt")}, "file:///x/100%25%231%3F%26%27%22%3D%2B%3B%2C~_-.txt\r\n"},
        // A relative name is no file URI.
        {{QStringLiteral("relativ.txt"), QStringLiteral("/a")}, "file:///a\r\n"},
        {{}, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(uriListOfFiles(c.paths), c.list) << c.list.constData();
        // Qt reads the list back as the same local files.
        std::unique_ptr<QMimeData> data(mimeDataOfFiles(c.paths));
        QStringList back;
        for (const QUrl &url : data->urls())
            back << url.toLocalFile();
        QStringList absolute = c.paths.filter(QRegularExpression(QStringLiteral("^/")));
        EXPECT_EQ(back, absolute);
        EXPECT_EQ(filesOfUriList(c.list), absolute);
    }
    // File managers get the copy list of the same URIs.
    std::unique_ptr<QMimeData> data(mimeDataOfFiles({QStringLiteral("/data/a b.txt"), QStringLiteral("/data/c.txt")}));
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")), "copy\nfile:///data/a%20b.txt\nfile:///data/c.txt");
}

// Every format the clipboard gets, for names of every kind of character, is
// what each path's UTF-8 gives percent-encoded one by one.
TEST(ClipboardFiles, EveryFormatHoldsEachPathAsItsOwnUtf8)
{
    const QStringList paths{
        QStringLiteral("/a/Zeile\neins.txt"),                         // a line break in a name
        QString::fromUtf8("/a/Bild \xF0\x9F\x93\xB7.png"),            // beyond 16 bits (a surrogate pair)
        QStringLiteral("/a/halb") + QChar(0xD800) + QStringLiteral(".txt"),   // a lone surrogate
        QString::fromUtf8("/a/\xE2\x82\xAC \xC3\xBC 100%.txt"),
        QStringLiteral("relativ.txt"),
        QStringLiteral("/"),
    };
    QByteArray uris, copied = "copy\n", plain;
    for (const QString &p : paths) {
        if (!p.startsWith(u'/'))
            continue;
        const QByteArray uri = "file://" + p.toUtf8().toPercentEncoding("/~");
        uris += uri + "\r\n";
        copied += (copied.endsWith('\n') ? "" : "\n") + uri;
        plain += (plain.isEmpty() ? "" : "\n") + p.toUtf8();
    }
    EXPECT_EQ(uriListOfFiles(paths), uris);
    std::unique_ptr<QMimeData> data(mimeDataOfFiles(paths));
    EXPECT_EQ(data->formats(), (QStringList{QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files"),
                                            QStringLiteral("text/plain")}));
    // each list is made when first asked for, in any order, and stays the same
    EXPECT_EQ(data->data(QStringLiteral("text/plain")), plain);
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")), copied);
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), uris);
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), uris);
    EXPECT_EQ(data->text(), QString::fromUtf8(plain));
    EXPECT_FALSE(data->hasFormat(QStringLiteral("text/html")));
    EXPECT_TRUE(data->data(QStringLiteral("text/html")).isEmpty());
    EXPECT_EQ(filesOfUriList(uris).size(), 5);

    // The same of the paths' UTF-8 (the file system's bytes, which need be
    // no UTF-8 at all): each format the same bytes.
    TUtf8List bytes = TUtf8List::fromStrings(paths);
    bytes.append(QByteArrayView("/a/Latin-1 \xE4.txt"));
    uris += "file:///a/Latin-1%20%E4.txt\r\n";
    copied += "\nfile:///a/Latin-1%20%E4.txt";
    plain += "\n/a/Latin-1 \xE4.txt";
    std::unique_ptr<QMimeData> fromBytes(mimeDataOfFiles(bytes));
    EXPECT_EQ(fromBytes->data(QStringLiteral("text/uri-list")), uris);
    EXPECT_EQ(fromBytes->data(QStringLiteral("x-special/gnome-copied-files")), copied);
    EXPECT_EQ(fromBytes->data(QStringLiteral("text/plain")), plain);
}

// The lists walk the paths many bytes at a time: every byte value, at every
// place within such a stride and next to a path's end, gives what encoding
// each path on its own gives.
TEST(ClipboardFiles, EveryByteAtEveryPlaceIsEncodedAsAlone)
{
    TUtf8List paths;
    QByteArray uris, copied = "copy\n";
    const auto add = [&](const QByteArray &path) {
        paths.append(QByteArrayView(path));
        const QByteArray uri = "file://" + path.toPercentEncoding("/~");
        uris += uri + "\r\n";
        copied += (copied.endsWith('\n') ? "" : "\n") + uri;
    };
    for (int c = 0; c < 256; ++c) {
        // the byte at each place of a path longer than two strides, and as its last
        for (const int place : {1, 7, 15, 16, 17, 31, 32, 33, 39}) {
            QByteArray path = "/" + QByteArray(39, 'a');
            path[place] = char(c);
            add(path);
        }
        add("/" + QByteArray(14, 'b') + char(c));   // a path that ends within the first stride
    }
    for (int length = 1; length <= 40; ++length)   // paths of every length, of kept bytes and of encoded ones
        add("/" + QByteArray(length - 1, length % 2 ? 'k' : ' '));
    std::unique_ptr<QMimeData> data(mimeDataOfFiles(paths));
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), uris);
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")), copied);
}

// A list of some megabytes is written in parts side by side: the same as
// each path encoded on its own, whichever path a part starts at (a line
// break in a name, names longer than a stride, bytes to encode at the edges).
TEST(ClipboardFiles, AListOfMegabytesIsEachPathEncodedAsAlone)
{
    for (const int count : {80000, 80001, 80003}) {
        TUtf8List paths;
        QByteArray uris, copied = "copy\n";
        for (int i = 0; i < count; ++i) {
            QByteArray path = "/Akten mit Leerzeichen/Akte " + QByteArray::number(i) + " \xC3\xA4.txt";
            if (i % 7 == 0)
                path += "\nzweite Zeile";
            if (i % 11 == 0)
                path = "/" + QByteArray(i % 53, 'k') + "%";
            paths.append(QByteArrayView(path));
            const QByteArray uri = "file://" + path.toPercentEncoding("/~");
            uris += uri + "\r\n";
            copied += (copied.endsWith('\n') ? "" : "\n") + uri;
        }
        ASSERT_GT(paths.bytes().size(), 3 << 20);   // three parts
        std::unique_ptr<QMimeData> data(mimeDataOfFiles(paths));
        ASSERT_EQ(data->data(QStringLiteral("text/uri-list")), uris) << count;
        ASSERT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")), copied) << count;
    }
}

TEST(ClipboardFiles, OnlyWellFormedLocalFileUrisOfAForeignListAreTaken)
{
    struct Case { const char *what; QByteArray list; QStringList files; int skipped; };
    const Case cases[] = {
        {"LF only, comments, blanks", "# kommentar\nfile:///a\n\n  file:///b  \n", {"/a", "/b"}, 0},
        {"localhost and escapes in any case", "file://localhost/x%2fy%C3%a4\r\n", {QStringLiteral("/x/yä")}, 0},
        {"short form without host", "file:/kurz\r\n", {"/kurz"}, 0},
        {"other machine", "file://server/share/a\r\n", {}, 1},
        {"other scheme", "http://example.org/a\r\nmailto:x@y\r\n", {}, 2},
        {"bad escape", "file:///a%2\r\nfile:///b%zz\r\nfile:///ok\r\n", {"/ok"}, 2},
        {"NUL byte", QByteArray("file:///a%00b\r\n"), {}, 1},
        {"not UTF-8", "file:///a%FF\r\n", {}, 1},
        {"no path", "file://\r\nfile:\r\nfile\r\n", {}, 3},
        {"query and fragment", "file:///a.txt?x=1\r\nfile:///b.txt#top\r\n", {"/a.txt", "/b.txt"}, 0},
        {"binary junk", QByteArray("\xff\xfe\x00\x01\r\n", 6), {}, 1},
    };
    for (const Case &c : cases) {
        int skipped = -1;
        EXPECT_EQ(filesOfUriList(c.list, &skipped), c.files) << c.what;
        EXPECT_EQ(skipped, c.skipped) << c.what;
    }
}
