// The preview window: following the current document with its delay, what
// each preview kind shows of which file, missing and vanishing files, hostile
// pictures, docked at its first use, docking by dragging and the docked width
// at the next start, and
// the size rule of the floating window.
#include "previewfixture.h"
#include "largepictures.h"
#include "documents/dialogs/views/previewpicture.h"
#include "documents/dialogs/views/pdfview.h"
#include "foundation/base/config.h"
#include "htmlview/htmlpane.h"
#include "tests/testfiles.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest/QTest>

namespace {

class Preview : public PreviewTest
{
};
INSTANTIATE_TEST_SUITE_P(Standard, Preview, ::testing::Values(TTestDriver::Standard));

quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    const quint32 n = quint32(data.size());
    chunk += char(n >> 24);
    chunk += char(n >> 16);
    chunk += char(n >> 8);
    chunk += char(n);
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    const quint32 crc = crc32Of(body);
    chunk += char(crc >> 24);
    chunk += char(crc >> 16);
    chunk += char(crc >> 8);
    chunk += char(crc);
    return chunk;
}

// A PNG header that claims 30,000 x 30,000 pixels, followed by little data.
QByteArray hugePng()
{
    QByteArray ihdr;
    for (quint32 v : {30000u, 30000u}) {
        ihdr += char(v >> 24);
        ihdr += char(v >> 16);
        ihdr += char(v >> 8);
        ihdr += char(v);
    }
    ihdr += char(8);   // bit depth
    ihdr += char(2);   // RGB
    ihdr += QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", QByteArray(64, 'x'))
           + pngChunk("IEND", {});
}

QByteArray le16(int v) { return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff); }
QByteArray le32(qint64 v) { return le16(int(v & 0xffff)) + le16(int((v >> 16) & 0xffff)); }

// A GIF of 30,000 x 30,000 pixels (screen and image), with a few codes.
QByteArray hugeGif()
{
    return QByteArray("GIF89a") + le16(30000) + le16(30000) + char(0x80) + char(0) + char(0) + QByteArray::fromHex("000000ffffff")
           + char(0x2c) + le16(0) + le16(0) + le16(30000) + le16(30000) + char(0) + char(2)
           + QByteArray::fromHex("028444") + char(0) + char(0x3b);
}

// A 24-bit BMP header of 30,000 x 30,000 pixels followed by little data.
QByteArray hugeBmp()
{
    const qint64 image = qint64(30000) * 3 * 30000;
    return QByteArray("BM") + le32(54 + image) + le32(0) + le32(54) + le32(40) + le32(30000) + le32(30000) + le16(1)
           + le16(24) + le32(0) + le32(image) + le32(2835) + le32(2835) + le32(0) + le32(0) + QByteArray(300, '\x40');
}

// A JPEG frame header of 30,000 x 30,000 pixels, then the end.
QByteArray hugeJpeg()
{
    const auto be16 = [](int v) { return QByteArray(1, char((v >> 8) & 0xff)) + char(v & 0xff); };
    return QByteArray::fromHex("ffd8ffc0") + be16(17) + char(8) + be16(30000) + be16(30000) + char(3)
           + QByteArray::fromHex("012200021101031101") + QByteArray::fromHex("ffd9");
}

TEST_P(Preview, TenQuickMovesLoadOnce700MsAfterTheLast)
{
    for (int id = 1; id <= 12; ++id) {
        const QString file = folder() + QStringLiteral("text%1.txt").arg(id);
        writeFile(file, QByteArray("Dokument ") + QByteArray::number(id));
        addPreviewDocument(id, QStringLiteral("H"), file);
    }
    reopen();
    dm().DokSQL.First();
    preview().ShowPreview();
    EXPECT_EQ(preview().LoadCount(), 1);   // shown at once
    QElapsedTimer sinceLast;
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(40);
        dm().DokSQL.Next();
        sinceLast.start();
    }
    QTest::qWait(500);
    EXPECT_EQ(preview().LoadCount(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview().LoadCount() == 2; }, 3000));
    EXPECT_GE(sinceLast.elapsed(), 690);
    EXPECT_EQ(preview().ShownFile(), folder() + QStringLiteral("text11.txt"));
    QTest::qWait(900);
    EXPECT_EQ(preview().LoadCount(), 2);
    // Closed, it no longer follows.
    preview().ClosePreview();
    dm().DokSQL.Next();
    QTest::qWait(900);
    EXPECT_EQ(preview().LoadCount(), 2);
}

TEST_P(Preview, EachKindShowsItsFilesAndSaysWhatItCannotShow)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    ASSERT_TRUE(picture.save(folder() + QStringLiteral("bild.png")));
    ASSERT_TRUE(picture.save(folder() + QStringLiteral("bild.bmp")));
    ASSERT_TRUE(picture.save(folder() + QStringLiteral("bild.jpg")));
    // The smallest GIF: one pixel.
    writeFile(folder() + QStringLiteral("bild.gif"),
              QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"));
    writeFile(folder() + QStringLiteral("kein-bild.png"), "Das ist kein Bild.");
    writeFile(folder() + QStringLiteral("grafik.wmf"), QByteArray::fromHex("d7cdc69a0000") + QByteArray(100, '\0'));
    writeFile(folder() + QStringLiteral("huge.png"), hugePng());
    writeFile(folder() + QStringLiteral("notiz.txt"), "Zeile eins <b>kein HTML</b>");
    writeFile(folder() + QStringLiteral("seite.htm"), "<html><body><p>Eine <b>Webseite</b></p></body></html>");
    writeFile(folder() + QStringLiteral("brief.doc"), "Brief");
    const struct {
        const char *kind, *file;
        TFormPreview::TViewer viewer;
        const char *status;   // panel 2
        const char *message;
    } cases[] = {
        {"G", "bild.png", TFormPreview::vwPicture, "Grafik-Viewer", ""},
        {"G", "bild.bmp", TFormPreview::vwPicture, "Grafik-Viewer", ""},
        {"G", "bild.jpg", TFormPreview::vwPicture, "Grafik-Viewer", ""},
        {"G", "bild.gif", TFormPreview::vwPicture, "Grafik-Viewer", ""},
        {"G", "kein-bild.png", TFormPreview::vwPicture, "Keine Vorschau", ""},
        {"G", "grafik.wmf", TFormPreview::vwPicture, "Keine Vorschau", ""},
        {"G", "huge.png", TFormPreview::vwPicture, "Keine Vorschau", ""},
        {"H", "notiz.txt", TFormPreview::vwHtml, "HTML-Viewer", ""},
        {"H", "bild.gif", TFormPreview::vwHtml, "HTML-Viewer", ""},
        {"H", "seite.htm", TFormPreview::vwHtml, "HTML-Viewer", ""},
        {"O", "brief.doc", TFormPreview::vwIcon, "OLE", ""},
        {"K", "brief.doc", TFormPreview::vwMessage, "", "Keine\nVorschau\nmöglich"},
        {"G", "fehlt.png", TFormPreview::vwMessage, "nicht gefunden", "Datei nicht\ngefunden"},
    };
    int id = 0;
    for (const auto &c : cases)
        addPreviewDocument(++id, QLatin1String(c.kind), folder() + QLatin1String(c.file));
    reopen();
    preview().resize(400, 400);
    preview().ShowPreview();
    id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.file);
        gotoDocument(++id);
        QElapsedTimer t;
        t.start();
        preview().DoPreview();
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_EQ(preview().Viewer(), c.viewer);
        EXPECT_EQ(preview().StatusText(1), QString::fromUtf8(c.status));
        EXPECT_EQ(preview().MessageText(), QString::fromUtf8(c.message));
        const bool picture = c.viewer == TFormPreview::vwPicture && QLatin1String(c.status) == QLatin1String("Grafik-Viewer");
        EXPECT_EQ(!preview().PictureLabel()->pixmap().isNull(), picture);
        if (c.viewer == TFormPreview::vwHtml) {
            ThtmlPane *html = preview().HtmlContainer();
            html->SelectAll();
            const QString text = html->SelText();
            if (QLatin1String(c.file) == QLatin1String("notiz.txt"))
                EXPECT_TRUE(text.contains(QStringLiteral("<b>kein HTML</b>"))) << text.toStdString();   // as plain text
            else if (QLatin1String(c.file) == QLatin1String("seite.htm"))
                EXPECT_TRUE(text.contains(QStringLiteral("Eine Webseite"))) << text.toStdString();
            else
                EXPECT_TRUE(text.trimmed().isEmpty()) << "a picture page: " << text.toStdString();
        }
    }
    // The other kinds are shown as the file's icon with "Eigenschaften..." and
    // "Dokument bearbeiten" when [Document] PrevCreateOle is on.
    AdminCfg.PrevCreateOle = true;
    gotoDocument(12);
    preview().DoPreview();
    EXPECT_EQ(preview().Viewer(), TFormPreview::vwIcon);
    EXPECT_TRUE(preview().Action(QStringLiteral("ActOleProperties"))->isVisible());
    AdminCfg.PrevCreateOle = false;
    // A file that vanishes while shown: the next showing says so.
    gotoDocument(1);
    preview().DoPreview();
    ASSERT_EQ(preview().Viewer(), TFormPreview::vwPicture);
    QFile::remove(folder() + QStringLiteral("bild.png"));
    preview().DoPreview();
    EXPECT_EQ(preview().MessageText(), QStringLiteral("Datei nicht\ngefunden"));
}

// Files claiming 30,000 x 30,000 pixels as pictures and as picture pages of
// the HTML viewer: no preview, no crash, and memory stays bounded (a picture
// of that size would take 3.4 GB).
TEST_P(Preview, HugePicturesKeepMemoryBounded)
{
    if (!resetPeak())
        GTEST_SKIP() << "the peak memory of the process cannot be reset here";
    writeFile(folder() + QStringLiteral("huge.png"), hugePng());
    writeFile(folder() + QStringLiteral("huge.gif"), hugeGif());
    writeFile(folder() + QStringLiteral("huge.bmp"), hugeBmp());
    writeFile(folder() + QStringLiteral("huge.jpg"), hugeJpeg());
    const struct { const char *kind, *file; } cases[] = {
        {"G", "huge.png"}, {"G", "huge.gif"}, {"G", "huge.bmp"}, {"G", "huge.jpg"}, {"H", "huge.gif"}, {"H", "huge.jpg"},
    };
    int id = 0;
    for (const auto &c : cases)
        addPreviewDocument(++id, QLatin1String(c.kind), folder() + QLatin1String(c.file));
    reopen();
    preview().resize(400, 400);
    preview().ShowPreview();
    QTest::qWait(20);
    id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.file);
        gotoDocument(++id);
        ASSERT_TRUE(resetPeak());
        const qint64 before = peakMb();
        preview().DoPreview();
        preview().repaint();
        QTest::qWait(20);
        EXPECT_LT(peakMb() - before, 300) << "MB more at the peak";
        if (*c.kind == 'G') {
            EXPECT_EQ(preview().StatusText(1), QStringLiteral("Keine Vorschau"));
        } else {
            EXPECT_EQ(preview().Viewer(), TFormPreview::vwHtml);
        }
    }
}

// Camera pictures of every size are shown, scaled to the preview's side while
// they are read: 33 to 40 megapixels fell between the viewer's own limit, Qt's
// allocation limit and the scaling above 40 megapixels. The HTML viewer shows
// a camera's JPEG decoded scaled to its 16 megapixels (it showed none above
// them). Each takes less than 10 s and 300 MB more at the peak.
TEST_P(Preview, LargeCameraPicturesAreShownScaled)
{
    if (!resetPeak())
        GTEST_SKIP() << "the peak memory of the process cannot be reset here";
    // The HTML viewer's page: the picture at 5/8 and 4/8 of its sides. Qt's
    // reader scales a PNG a row at a time, never holding the whole (192 MB).
    const struct { const char *kind, *file; int width, height; QSize page; qint64 peakMb; } cases[] = {
        {"G", "24mp.jpg", 6000, 4000, {}, 300},
        {"G", "36mp.jpg", 7360, 4912, {}, 300},
        {"G", "48mp.png", 8000, 6000, {}, 100},
        {"G", "48mp.jpg", 8000, 6000, {}, 300},
        {"H", "36mp.jpg", 7360, 4912, {4600, 3070}, 300},
        {"H", "48mp.jpg", 8000, 6000, {4000, 3000}, 300},
    };
    int id = 0;
    for (const auto &c : cases) {
        const QString file = folder() + QLatin1String(c.file);
        if (!QFile::exists(file)) {
            ASSERT_TRUE(file.endsWith(QLatin1String(".png")) ? writeLargePng(file, c.width, c.height)
                                                             : writeLargeJpeg(file, c.width, c.height));
        }
        addPreviewDocument(++id, QLatin1String(c.kind), file);
    }
    reopen();
    preview().resize(400, 400);
    preview().ShowPreview();
    QTest::qWait(20);
    id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.file);
        gotoDocument(++id);
        ASSERT_TRUE(resetPeak());
        const qint64 before = peakMb();
        QElapsedTimer took;
        took.start();
        preview().DoPreview();
        preview().repaint();
        EXPECT_LT(took.elapsed(), 10000);
        EXPECT_LT(peakMb() - before, c.peakMb) << "MB more at the peak";
        if (*c.kind == 'H') {
            // (A broken picture's sign is some pixels wide.)
            EXPECT_EQ(preview().Viewer(), TFormPreview::vwHtml);
            EXPECT_GE(preview().HtmlContainer()->MaxHorzExtent(), c.page.width());
            EXPECT_LT(preview().HtmlContainer()->MaxHorzExtent(), c.page.width() + 100);
            EXPECT_GE(preview().HtmlContainer()->DocumentHeight(), c.page.height());
            EXPECT_LT(preview().HtmlContainer()->DocumentHeight(), c.page.height() + 100);
            continue;
        }
        EXPECT_EQ(preview().StatusText(1), QStringLiteral("Grafik-Viewer"));
        EXPECT_FALSE(preview().PictureLabel()->pixmap().isNull());
        preview().SetZoom(TFormPreview::zmFull);
        const QSize shown = preview().PictureLabel()->pixmap().size();
        EXPECT_EQ(shown.width(), PreviewScaledPictureSide);
        EXPECT_NEAR(shown.height(), PreviewScaledPictureSide * c.height / c.width, 1);
        preview().SetZoom(TFormPreview::zmAuto);
    }
}

TEST_P(Preview, PicturesAreFittedAutomaticallyAndTheWindowKeepsItsLeastSize)
{
    QImage big(2000, 1000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    ASSERT_TRUE(big.save(folder() + QStringLiteral("gross.png")));
    QImage small(20, 10, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(folder() + QStringLiteral("klein.png")));
    addPreviewDocument(1, QStringLiteral("G"), folder() + QStringLiteral("gross.png"));
    addPreviewDocument(2, QStringLiteral("G"), folder() + QStringLiteral("klein.png"));
    reopen();
    preview().resize(400, 400);
    preview().ShowPreview();
    QTest::qWait(20);
    preview().DoPreview();
    EXPECT_TRUE(preview().Scaled());
    const QSize fitted = preview().PictureLabel()->pixmap().size();
    EXPECT_LE(fitted.width(), 400);
    EXPECT_EQ(fitted.width(), fitted.height() * 2);   // the aspect ratio kept
    // Natural size on request; fitted again by "Skaliert".
    preview().SetZoom(TFormPreview::zmFull);
    EXPECT_EQ(preview().PictureLabel()->pixmap().size(), QSize(2000, 1000));
    preview().SetZoom(TFormPreview::zmScaled);
    // A fitted picture is fitted again when the window grows.
    preview().resize(700, 600);
    QTest::qWait(20);
    EXPECT_GT(preview().PictureLabel()->pixmap().width(), fitted.width());
    // A small picture stays in its size.
    preview().SetZoom(TFormPreview::zmAuto);
    gotoDocument(2);
    preview().DoPreview();
    EXPECT_FALSE(preview().Scaled());
    EXPECT_EQ(preview().PictureLabel()->pixmap().size(), QSize(20, 10));
    // The floating window is at least 150 x 150, also narrower than its tool panel.
    preview().resize(100, 80);
    QTest::qWait(20);
    EXPECT_EQ(preview().size(), QSize(150, 150));
    preview().resize(170, 60);
    QTest::qWait(20);
    EXPECT_EQ(preview().size(), QSize(170, 150));
}

TEST_P(Preview, DraggingDocksAndFloatsAndTheDockedWidthComesBack)
{
    writeFile(folder() + QStringLiteral("a.txt"), "A");
    addPreviewDocument(1, QStringLiteral("H"), folder() + QStringLiteral("a.txt"));
    reopen();
    const auto mouse = [](QWidget *w, QEvent::Type type, const QPoint &global) {
        QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // The first use docks it beside the grid at the width of the dock site.
    forgetPlace();
    preview().ShowPreview();
    ASSERT_TRUE(preview().Docked());
    EXPECT_FALSE(preview().isWindow());
    EXPECT_TRUE(m_dockPanel->isVisible());
    EXPECT_NEAR(m_splitter->sizes().value(1), 150, 2);
    // Dragged out by its caption it floats, also at the next start.
    const QPoint out = preview().DockCaption()->mapToGlobal(QPoint(5, 5));
    mouse(preview().DockCaption(), QEvent::MouseButtonPress, out);
    mouse(preview().DockCaption(), QEvent::MouseButtonRelease, out + QPoint(-500, 100));
    ASSERT_FALSE(preview().Docked());
    restart();
    preview().ShowPreview();
    ASSERT_FALSE(preview().Docked());
    EXPECT_TRUE(preview().ToolPanel()->isVisible());
    EXPECT_TRUE(preview().isWindow());
    EXPECT_TRUE(preview().StayOnTop());
    // The dock rectangle: 150 pixels left of the (still empty) panel.
    const QRect dock = TFormPreview::DockRect(m_dockPanel);
    EXPECT_EQ(dock.width(), 150);
    // At the grid's right end, where the user sees it, over the splitter's height.
    const QRect splitter(m_splitter->mapToGlobal(QPoint(0, 0)), m_splitter->size());
    EXPECT_EQ(dock.right(), splitter.right());
    EXPECT_EQ(dock.top(), splitter.top());
    EXPECT_EQ(dock.height(), splitter.height());
    // Drag the tool panel by its grip into the rectangle.
    QWidget *grip = preview().ToolPanel();
    const QPoint start = grip->mapToGlobal(QPoint(grip->width() - 30, 5));
    mouse(grip, QEvent::MouseButtonPress, start);
    mouse(grip, QEvent::MouseMove, dock.center());
    mouse(grip, QEvent::MouseButtonRelease, dock.center());
    ASSERT_TRUE(preview().Docked());
    EXPECT_FALSE(preview().isWindow());
    EXPECT_FALSE(preview().ToolPanel()->isVisible());   // docked: no tool panel, no status bar
    EXPECT_TRUE(m_dockPanel->isVisible());
    EXPECT_NEAR(m_splitter->sizes().value(1), 150, 2);
    // The user widens it by the splitter; the program ends docked.
    const int total = m_splitter->sizes().value(0) + m_splitter->sizes().value(1);
    m_splitter->setSizes({total - 230, 230});
    QTest::qWait(20);
    restart();
    EXPECT_TRUE(preview().Docked());
    preview().ShowPreview();
    QTest::qWait(20);
    EXPECT_NEAR(m_splitter->sizes().value(1), 230, 2);
    EXPECT_EQ(preview().LoadCount(), 1);
    // Dragged out by its caption, it floats again; closing leaves no panel.
    QWidget *caption = preview().DockCaption();
    const QPoint from = caption->mapToGlobal(QPoint(5, 5));
    mouse(caption, QEvent::MouseButtonPress, from);
    mouse(caption, QEvent::MouseButtonRelease, from + QPoint(-500, 100));
    EXPECT_FALSE(preview().Docked());
    EXPECT_TRUE(preview().isWindow());
    EXPECT_TRUE(preview().ToolPanel()->isVisible());
    EXPECT_FALSE(m_dockPanel->isVisible());
    restart();
    EXPECT_FALSE(preview().Docked());
}

} // namespace
