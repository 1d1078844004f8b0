// Dropped data: format names, the data of a drag read by name, saving dropped
// bytes, and the drop target's effects and reading of a drop.
#include "capture/tools/dmcomps.h"
#include "capture/tools/dmutil.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/runtime/exception.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(DropData, FormatNamesAndTheirMimeTypes)
{
    EXPECT_EQ(FormatIdFromName(QString()), 0);
    EXPECT_EQ(FormatIdFromName(QStringLiteral("15")), 15);
    EXPECT_EQ(FormatIdFromName(QStringLiteral("1")), 1);
    EXPECT_EQ(FormatIdFromName(QStringLiteral("16")), 16);
    for (const char *registered : {"0", "17", "FileContents", "015"}) {
        const int id = FormatIdFromName(QString::fromLatin1(registered));
        EXPECT_GT(id, 16) << registered;
        EXPECT_EQ(FormatIdFromName(QString::fromLatin1(registered)), id) << registered << ": the same name, the same id";
    }
    EXPECT_NE(FormatIdFromName(QStringLiteral("17")), FormatIdFromName(QStringLiteral("0")));

    const struct { const char *name, *mime; } cases[] = {
        {"1", "text/plain"},
        {"15", "text/uri-list"},
        {"UniformResourceLocator", "text/x-moz-url"},
        {"Netscape Bookmark", "_NETSCAPE_URL"},
        {"HTML Format", "text/html"},
        {"Rich Text Format", "text/rtf"},
        {"application/vnd.ms-outlook", "application/vnd.ms-outlook"},
        {"2", ""},   // a bitmap handle: no desktop drag carries one
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MimeTypeOfFormat(QString::fromLatin1(c.name)), QString::fromLatin1(c.mime)) << c.name;
}

TEST(DropData, NamedFormatsOfADrag)
{
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 "# a comment\r\nfile:///tmp/a%20b.pdf\r\nhttps://example.org/x?y=1\r\nfile://otherhost/etc/passwd\r\n"
                 "file:///tmp/c.doc\r\nfile:///tmp/d.txt\r\n");
    data.setText(QStringLiteral("Text"));
    QByteArray out;
    GetNamedFormatData(&data, QStringLiteral("15"), out);
    EXPECT_EQ(out, "/tmp/a b.pdf\r\n/tmp/c.doc\r\n/tmp/d.txt") << "local files only, CR LF between them";
    GetNamedFormatData(&data, QStringLiteral("UniformResourceLocator"), out);
    EXPECT_EQ(out, "https://example.org/x?y=1") << "the web address of the uri-list";
    GetNamedFormatData(&data, QStringLiteral("1"), out);
    EXPECT_EQ(out, "Text");
    EXPECT_TRUE(HasNamedFormat(&data, QStringLiteral("15")));
    EXPECT_FALSE(HasNamedFormat(&data, QStringLiteral("HTML Format")));
    EXPECT_FALSE(HasNamedFormat(nullptr, QStringLiteral("15")));
    EXPECT_FALSE(HasNamedFormat(&data, QString()));

    // Medium and item index serve one request, then are 1 and -1 again, also
    // after a request that failed.
    NextFormatTymed = 8;
    NextFormatIndex = 2;
    GetNamedFormatData(&data, QStringLiteral("15"), out);
    EXPECT_EQ(out, "/tmp/d.txt");
    EXPECT_EQ(NextFormatTymed, 1);
    EXPECT_EQ(NextFormatIndex, -1);
    GetNamedFormatData(&data, QStringLiteral("15"), out);
    EXPECT_EQ(out.count('\n'), 2);
    NextFormatTymed = 8;
    NextFormatIndex = 5;
    EXPECT_FALSE(HasNamedFormat(&data, QStringLiteral("15")));
    EXPECT_EQ(NextFormatTymed, 1);
    EXPECT_EQ(NextFormatIndex, -1);
    NextFormatTymed = 4;
    NextFormatIndex = 2;
    GetNamedFormatData(nullptr, QStringLiteral("15"), out);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(NextFormatTymed, 1);
    EXPECT_EQ(NextFormatIndex, -1);
}

TEST(DropData, LinksOfADrag)
{
    QString address, title;
    // Address, line break, title; an odd last byte is dropped, a zero ends the text.
    ReadMozUrl(utf16(QStringLiteral("https://example.org/\nBeispiel Seite")) + "x", address, title);
    EXPECT_EQ(address, QStringLiteral("https://example.org/"));
    EXPECT_EQ(title, QStringLiteral("Beispiel Seite"));
    ReadMozUrl(QByteArray("\xfe\xff\0h\0t\0t\0p\0:\0/\0/\0a", 18), address, title);
    EXPECT_EQ(address, QStringLiteral("http://a")) << "big-endian with its byte order mark";
    EXPECT_TRUE(title.isEmpty());
    ReadMozUrl(utf16(QStringLiteral("http://b")) + QByteArray(2, '\0') + utf16(QStringLiteral("Rest")), address, title);
    EXPECT_EQ(address, QStringLiteral("http://b"));
    ReadMozUrl(QByteArray(), address, title);
    EXPECT_TRUE(address.isEmpty());

    const struct { const char *title; bool netscape; const char *shown; } titles[] = {
        {"Example.url", false, "Example"},
        {"Example.URL", false, "Example"},
        {"Shortcut to Example.url", true, "Example"},
        {"Shortcut to Example.url", false, "Shortcut to Example"},
        {"Example", false, "Example"},
        {"a.url.url", false, "a.url"},   // only the first
    };
    for (const auto &t : titles)
        EXPECT_EQ(CleanUrlTitle(QString::fromLatin1(t.title), t.netscape), QString::fromLatin1(t.shown)) << t.title;

    EXPECT_EQ(WebAddressesOfUriList("http://a/\r\nfile:///x\r\n#http://c/\r\nnot a uri\r\n ftp://d/f \n"),
              (QStringList{QStringLiteral("http://a/"), QStringLiteral("ftp://d/f")}));
}

TEST(DropData, SplittingAndNumbers)
{
    const struct { const char *text, *delimiters; QStringList pieces, noEmpty; int first; } cases[] = {
        {"a,,b", ",", {"a", "", "b"}, {"a", "b"}, 2},
        {"abc", ",", {"abc"}, {"abc"}, 0},
        {"", ",", {""}, {}, 0},
        {"a\\b/c", "\\/", {"a", "b", "c"}, {"a", "b", "c"}, 2},
        {",", ",", {"", ""}, {}, 1},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text), delimiters = QString::fromLatin1(c.delimiters);
        EXPECT_EQ(SplitString(text, delimiters), c.pieces) << c.text;
        EXPECT_EQ(SplitStringNoEmpty(text, delimiters), c.noEmpty) << c.text;
        EXPECT_EQ(FindFirstDelimiter(text, delimiters), c.first) << c.text;
    }
    EXPECT_EQ(LongFromBytes(QByteArray("\x01\x02\x03", 3)), 0);
    EXPECT_EQ(LongFromBytes(QByteArray("\x01\x02\x00\x80\x55", 5)), qint32(0x80000201));
}

TEST(DropData, SavingDroppedBytes)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("mail.msg"));
    // A stream of exactly two blocks is read to its end.
    QByteArray bytes(60000, 'x');
    bytes[59999] = 'E';
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    stream.seek(1000);   // read from the beginning anyway
    QString outName;
    SaveStreamToFile(stream, target, outName);
    EXPECT_EQ(outName, target);
    EXPECT_EQ(readAll(target), bytes);

    // A storage that is no compound file: refused, nothing written.
    EXPECT_THROW(SaveStorageToFile("plain text", dir.filePath(QStringLiteral("x.msg")), outName), EInOutError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.msg"))));
    const QByteArray compound = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0');
    SaveStorageToFile(compound, target, outName);
    EXPECT_EQ(readAll(target), compound);

    // Temporary names: three characters of the prefix, a new empty file each time.
    QString a, b;
    MakeTempFileName(QStringLiteral("Mail"), a);
    MakeTempFileName(QStringLiteral("Mail"), b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("Mai")));
    EXPECT_TRUE(QFileInfo::exists(a) && QFileInfo(a).size() == 0);
    QFile::remove(a);
    QFile::remove(b);
}

TEST(DropData, AFullDiskKeepsTheOldFile)
{
    TSmallDisk disk(256);
    if (!disk.ok())
        GTEST_SKIP() << qPrintable(disk.skipReason());
    const QString target = disk.path() + QStringLiteral("/old.msg");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'o'));
    }
    disk.fill(QStringLiteral("filler"));
    QByteArray bytes(90000, 'n');
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    QString outName;
    EXPECT_THROW(SaveStreamToFile(stream, target, outName), EInOutError);
    EXPECT_EQ(readAll(target), QByteArray(20000, 'o')) << "the file is replaced only when the new one is whole";
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
}

// ---- the drop target, with real drag events on a widget

struct DropSeen
{
    int drops = 0;
    QString text;
    QPoint at;
};

class DropTarget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.resize(300, 200);
        m_child = new QWidget(&m_window);
        m_child->setGeometry(100, 50, 100, 100);
        m_target.SetAcceptorControl(&m_window);
        m_target.AddDropSite(m_child);
        m_target.OnDrop = [this](TDMTextTarget &, QWidget *acceptor, const QString &text, int x, int y) {
            EXPECT_EQ(acceptor, &m_window);
            ++m_seen.drops;
            m_seen.text = text;
            m_seen.at = QPoint(x, y);
        };
    }
    // The window's settings: URLs, files and the custom list with the file list.
    void asMainWindow()
    {
        m_target.AcceptTextFormats = dropFormatBit(dtfURL) | dropFormatBit(dtfFiles) | dropFormatBit(dtfCustom);
        m_target.CustomFormats = QStringList{QStringLiteral("15")};
        m_target.EffectMap[deMove] = deCopy;
    }
    // Drags the data over the widget and drops it; the action shown at entering.
    Qt::DropAction dragAndDrop(QWidget *on, QMimeData &data, Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction,
                               Qt::KeyboardModifiers keys = Qt::NoModifier, QPoint at = QPoint(10, 20))
    {
        QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(on, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent dropped(QPointF(at), allowed, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(on, &dropped);
        return enter.dropAction();
    }

    QWidget m_window;
    QWidget *m_child = nullptr;
    TDMTextTarget m_target;
    DropSeen m_seen;
};

TEST_F(DropTarget, ADesktopDropIsTheFileList)
{
    asMainWindow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")), QUrl::fromLocalFile(QStringLiteral("/tmp/ü b.doc"))});
    data.setText(QStringLiteral("file:///tmp/a.pdf"));
    EXPECT_EQ(dragAndDrop(m_child, data), Qt::CopyAction) << "a plain drag that may move is taken as a copy";
    ASSERT_EQ(m_seen.drops, 1);
    EXPECT_EQ(m_target.DataKind, dkFiles);
    EXPECT_EQ(m_target.MatchedCustomFormat, 0) << "taken through the custom list";
    EXPECT_EQ(m_seen.text, QStringLiteral("/tmp/a.pdf\r\n/tmp/ü b.doc"));
    EXPECT_EQ(m_target.DroppedFiles(), (QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/ü b.doc")}));
    EXPECT_EQ(m_seen.at, QPoint(110, 70)) << "the point in the acceptor's coordinates";
    EXPECT_EQ(m_target.DropSite(), m_child);
    EXPECT_EQ(m_target.GetDataObject(), nullptr) << "the data is let go at the end of the drop";
}

TEST_F(DropTarget, LinksAndTexts)
{
    const struct {
        const char *what;
        bool mainWindow;
        const char *mime;
        QByteArray bytes;
        int kind;   // -1: not taken
        const char *text, *title;
    } cases[] = {
        {"browser link", true, "text/x-moz-url", utf16(QStringLiteral("https://example.org/a\nExample.url")), dkURL,
         "https://example.org/a", "Example"},
        {"address of a uri-list", true, "text/uri-list", "https://example.org/b\r\n", dkURL, "https://example.org/b", ""},
        {"bookmark", true, "_NETSCAPE_URL", "http://n/", dkURL, "http://n/", ""},
        {"plain text on the window", true, "text/plain", "nur Text", -1, "", ""},
        {"file of another host", true, "text/uri-list", "file://otherhost/etc/passwd\r\n", -1, "", ""},
        {"text to its zero", false, "text/plain", QByteArray("Name\0Rest", 9), dkText, "Name", ""},
        {"html", false, "text/html", "<b>x</b>", -1, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_seen = DropSeen();
        m_target.AcceptTextFormats = dropFormatBit(dtfText);
        m_target.CustomFormats.clear();
        if (c.mainWindow)
            asMainWindow();
        QMimeData data;
        data.setData(QString::fromLatin1(c.mime), c.bytes);
        const Qt::DropAction shown = dragAndDrop(&m_window, data);
        if (c.kind < 0) {
            EXPECT_EQ(shown, Qt::IgnoreAction);
            EXPECT_EQ(m_seen.drops, 0);
            continue;
        }
        ASSERT_EQ(m_seen.drops, 1);
        EXPECT_EQ(m_target.DataKind, c.kind);
        EXPECT_EQ(m_seen.text, QString::fromUtf8(c.text));
        if (c.kind == dkURL) {
            EXPECT_EQ(m_target.UrlTitle, QString::fromUtf8(c.title));
        }
    }
}

// A link dragged out of a browser as the X server's drag hands it to the
// program: Qt reads the browser's text/x-moz-url as the uri-list (the address
// alone), so the title comes from the browser's other formats.
TEST_F(DropTarget, ABrowsersLinkOverTheXServerKeepsItsTitle)
{
    const QString address = QStringLiteral("https://example.org/angebote?kunde=M%C3%BCller");
    const QString title = QStringLiteral("Angebote für Müller");
    const struct {
        const char *what;
        QList<QPair<const char *, QByteArray>> formats;
        const char *title;
    } cases[] = {
        {"all a browser offers",
         {{"text/uri-list", address.toUtf8()},
          {"_NETSCAPE_URL", address.toUtf8() + '\n' + title.toUtf8()},
          {"text/x-moz-url-data", utf16(address)},
          {"text/x-moz-url-desc", utf16(title)},
          {"text/html", "<a href=\"" + address.toUtf8() + "\">" + title.toUtf8() + "</a>"},
          {"text/plain", address.toUtf8()}},
         "Angebote für Müller"},
        {"the bookmark with CR LF", {{"text/uri-list", address.toUtf8()}, {"_NETSCAPE_URL", address.toUtf8() + "\r\n" + title.toUtf8() + "\r\n"}},
         "Angebote für Müller"},
        {"the description alone", {{"text/uri-list", address.toUtf8()}, {"text/x-moz-url-desc", utf16(title)}}, "Angebote für Müller"},
        {"the bookmark alone", {{"_NETSCAPE_URL", address.toUtf8() + '\n' + title.toUtf8()}}, "Angebote für Müller"},
        {"a shortcut's name", {{"_NETSCAPE_URL", address.toUtf8() + "\nPreise.url"}}, "Preise"},
        {"no title", {{"text/uri-list", address.toUtf8() + "\r\n"}, {"text/plain", address.toUtf8()}}, ""},
    };
    asMainWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_seen = DropSeen();
        QMimeData data;
        for (const auto &f : c.formats)
            data.setData(QString::fromLatin1(f.first), f.second);
        EXPECT_EQ(dragAndDrop(&m_window, data), Qt::CopyAction);
        ASSERT_EQ(m_seen.drops, 1);
        EXPECT_EQ(m_target.DataKind, dkURL);
        EXPECT_EQ(m_seen.text, address) << "the address alone, without the title's line";
        EXPECT_EQ(m_target.UrlTitle, QString::fromUtf8(c.title));
    }
}

TEST_F(DropTarget, EffectsByKeysAndAllowedActions)
{
    const struct { Qt::DropActions allowed; Qt::KeyboardModifiers keys; bool mapMoveToCopy; Qt::DropAction shown; } cases[] = {
        {Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, true, Qt::CopyAction},
        {Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, false, Qt::MoveAction},
        {Qt::CopyAction | Qt::LinkAction, Qt::NoModifier, false, Qt::CopyAction},
        {Qt::LinkAction, Qt::NoModifier, false, Qt::LinkAction},
        {Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier | Qt::ShiftModifier, false, Qt::IgnoreAction},
        {Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::ControlModifier | Qt::ShiftModifier, false, Qt::LinkAction},
        {Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, false, Qt::MoveAction},
        {Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier, true, Qt::CopyAction},
        {Qt::MoveAction, Qt::NoModifier, true, Qt::IgnoreAction},   // mapped to a copy the source does not allow
    };
    for (const auto &c : cases) {
        m_target.EffectMap[deMove] = c.mapMoveToCopy ? deCopy : deMove;
        QMimeData data;
        data.setText(QStringLiteral("x"));
        QDragEnterEvent enter(QPoint(5, 5), c.allowed, &data, Qt::LeftButton, c.keys);
        QApplication::sendEvent(&m_window, &enter);
        EXPECT_EQ(enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction, c.shown)
            << int(c.allowed) << " keys " << int(c.keys) << " map " << c.mapMoveToCopy;
    }
}

TEST(DropSource, DecisionsOfARunningDrag)
{
    TDMTextSource source;
    source.Text = QStringLiteral("alt");
    int cancelled = 0;
    source.OnCancelDrop = [&](TDMTextSource &) { ++cancelled; };
    EXPECT_EQ(source.QueryContinueDrag(true, Qt::LeftButton), TDMTextSource::dcCancel);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(source.QueryContinueDrag(false, Qt::LeftButton), TDMTextSource::dcContinue);
    EXPECT_EQ(source.QueryContinueDrag(false, Qt::RightButton), TDMTextSource::dcDrop) << "no effect shown: dropped as it is";
    bool cancel = true;
    source.OnBeforeDrop = [&](TDMTextSource &, QObject *, QString &text, bool &c) {
        text = QStringLiteral("neu");
        c = cancel;
    };
    EXPECT_TRUE(source.GiveFeedback(1));
    EXPECT_EQ(source.QueryContinueDrag(false, Qt::NoButton), TDMTextSource::dcCancel);
    cancel = false;
    EXPECT_EQ(source.QueryContinueDrag(false, Qt::NoButton), TDMTextSource::dcDrop);
    EXPECT_EQ(source.Text, QStringLiteral("neu"));
}

} // namespace
