// PDF files in the preview: without the page library it says the reader is
// missing and tries again at the next PDF; with it the first page matches
// pdftoppm's at 96 dpi; damaged and encrypted files show no preview. A file
// of its own: the page library stays loaded once a test of the program
// loaded it.
#include "previewfixture.h"
#include "hostilepdf.h"
#include "documents/dialogs/views/pdfview.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>

namespace {

class PreviewPdf : public PreviewTest
{
};
INSTANTIATE_TEST_SUITE_P(Standard, PreviewPdf, ::testing::Values(TTestDriver::Standard));

// The share of pixels whose channels differ by more than 24 of 255.
double differingShare(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 1.0;
    qint64 off = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > 24 || std::abs(qGreen(p[col]) - qGreen(q[col])) > 24
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > 24)
                ++off;
    }
    return double(off) / (double(x.width()) * x.height());
}

TEST_P(PreviewPdf, WithoutThePageLibraryTheReaderIsMissingUntilItComes)
{
    const QByteArray library = qgetenv("QUARVO_PDF_PLUGIN");
    addPreviewDocument(1, QStringLiteral("P"), makePdf(QStringLiteral("a.pdf")));
    addPreviewDocument(2, QStringLiteral("P"), makePdf(QStringLiteral("b.pdf")));
    reopen();
    qputenv("QUARVO_PDF_PLUGIN", QDir::tempPath().toUtf8() + "/keine-bibliothek.so");
    preview().ShowPreview();
    EXPECT_EQ(preview().StatusText(1), QStringLiteral("PDF-Seitenbibliothek nicht installiert"));
    EXPECT_EQ(preview().MessageText(), QStringLiteral("PDF-Seitenbibliothek\nnicht installiert"));
    EXPECT_EQ(preview().PdfContainer(), nullptr);
    if (library.isEmpty())
        GTEST_SKIP() << "the page library was not built (poppler-qt6 missing)";
    qputenv("QUARVO_PDF_PLUGIN", library);
    gotoDocument(2);
    preview().DoPreview();
    EXPECT_EQ(preview().StatusText(1), QStringLiteral("PDF-Ansicht"));
    ASSERT_NE(preview().PdfContainer(), nullptr);
    EXPECT_EQ(preview().PdfContainer()->PageCount(), 2);
}

TEST_P(PreviewPdf, TheFirstPageMatchesPdftoppm)
{
    if (!PdfPageApi())
        GTEST_SKIP() << "the page library was not built (poppler-qt6 missing)";
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const QString pdf = makePdf(QStringLiteral("seiten.pdf"));
    addPreviewDocument(1, QStringLiteral("P"), pdf);
    reopen();
    preview().resize(500, 600);
    preview().ShowPreview();
    ASSERT_EQ(preview().Viewer(), TFormPreview::vwPdf);
    const QImage shown = preview().PdfContainer()->PageImage(0);
    ASSERT_FALSE(shown.isNull());
    QProcess p;
    p.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                       QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                       folder() + QStringLiteral("ref")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage reference(folder() + QStringLiteral("ref.png"));
    ASSERT_FALSE(reference.isNull());
    // pdftoppm rounds the page's size up, poppler's renderer down: at most a
    // pixel of edge apart; the common part must match.
    EXPECT_LE(std::abs(shown.width() - reference.width()), 1);
    EXPECT_LE(std::abs(shown.height() - reference.height()), 1);
    const QRect common(QPoint(0, 0), shown.size().boundedTo(reference.size()));
    EXPECT_LT(differingShare(shown.copy(common), reference.copy(common)), 0.002);
    // The page is what the window paints.
    QTest::qWait(20);
    const QImage painted = preview().PdfContainer()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    qint64 white = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            white += painted.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, qint64(painted.width()) * painted.height() / 4) << "the white page is painted";
    // Docked beside the stand-in grid: the picture of the README.
    preview().Dock();
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral("screenshots"));
    m_mainWindow.grab().save(QStringLiteral("screenshots/preview-docked.png"));
}

TEST_P(PreviewPdf, DamagedAndEncryptedFilesShowNoPreview)
{
    if (!PdfPageApi())
        GTEST_SKIP() << "the page library was not built (poppler-qt6 missing)";
    QByteArray damaged = readFile(makePdf(QStringLiteral("heil.pdf")));
    damaged = damaged.left(damaged.size() / 3) + QByteArray(500, '\xff');
    writeFile(folder() + QStringLiteral("kaputt.pdf"), damaged);
    writeFile(folder() + QStringLiteral("leer.pdf"), "%PDF-1.4\n");
    addPreviewDocument(1, QStringLiteral("P"), folder() + QStringLiteral("kaputt.pdf"));
    addPreviewDocument(2, QStringLiteral("P"), folder() + QStringLiteral("leer.pdf"));
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (!qpdf.isEmpty()) {
        QProcess p;
        p.start(qpdf, {QStringLiteral("--encrypt"), QStringLiteral("geheim"), QStringLiteral("geheim"), QStringLiteral("256"),
                       QStringLiteral("--"), folder() + QStringLiteral("heil.pdf"), folder() + QStringLiteral("geheim.pdf")});
        p.waitForFinished(30000);
        addPreviewDocument(3, QStringLiteral("P"), folder() + QStringLiteral("geheim.pdf"));
    }
    reopen();
    preview().ShowPreview();
    for (int id = 1; id <= (qpdf.isEmpty() ? 2 : 3); ++id) {
        gotoDocument(id);
        preview().DoPreview();
        const int pages = preview().PdfContainer() ? preview().PdfContainer()->PageCount() : 0;
        // A damaged file poppler repairs may show its readable page; else no preview.
        EXPECT_TRUE(preview().StatusText(1) == QStringLiteral("Keine Vorschau") || pages > 0) << id;
        if (id == 3) {
            EXPECT_EQ(preview().StatusText(1), QStringLiteral("Keine Vorschau"));
        }
    }
}

} // namespace

namespace {

// A PDF removed or cut short while it is shown: the pages not yet rendered
// come empty or from what was read, nothing crashes, and the next showing
// says the file is missing (or shows no preview).
TEST_P(PreviewPdf, AFileVanishingWhileShown)
{
    if (!PdfPageApi())
        GTEST_SKIP() << "the page library was not built (poppler-qt6 missing)";
    const struct { const char *name; bool removed; } cases[] = {{"weg.pdf", true}, {"gekuerzt.pdf", false}};
    int id = 0;
    for (const auto &c : cases)
        addPreviewDocument(++id, QStringLiteral("P"), makePdf(QLatin1String(c.name)));
    reopen();
    preview().resize(300, 200);   // only the first page comes into sight
    preview().ShowPreview();
    id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gotoDocument(++id);
        preview().DoPreview();
        ASSERT_EQ(preview().Viewer(), TFormPreview::vwPdf);
        QTest::qWait(20);
        const QString file = folder() + QLatin1String(c.name);
        if (c.removed) {
            ASSERT_TRUE(QFile::remove(file));
        } else {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(f.size() / 4));
        }
        (void)preview().PdfContainer()->PageImage(1);
        preview().PdfContainer()->verticalScrollBar()->setValue(preview().PdfContainer()->verticalScrollBar()->maximum());
        preview().PdfContainer()->viewport()->repaint();
        preview().DoPreview();
        if (c.removed) {
            EXPECT_EQ(preview().MessageText(), QStringLiteral("Datei nicht\ngefunden"));
        } else {
            EXPECT_TRUE(preview().StatusText(1) == QStringLiteral("Keine Vorschau") || preview().PdfContainer()->PageCount() > 0);
        }
    }
}

// Files that are hard on the page renderer: a page of 200,000 strokes (41 s
// to render), 200 pages of 700 x 73,000 points (26 s a paint, 2.6 GB) and
// 200,000 pages of 14,400 points (together taller than an int counts). Each
// is shown at once with its pages white until rendered, the window handles
// its events meanwhile, the first page comes within the render time limit
// (what was drawn by then), memory stays within 400 MB more than before, and
// every page lies below the one before it, down to the last.
TEST_P(PreviewPdf, HostileFilesAreShownWithoutHoldingTheWindow)
{
    if (!PdfPageApi())
        GTEST_SKIP() << "the page library was not built (poppler-qt6 missing)";
    if (!resetPeak())
        GTEST_SKIP() << "the peak memory of the process cannot be reset here";
    const struct { const char *name; THostilePdf pdf; } cases[] = {
        {"striche.pdf", {1, 595, 842, 200000}},
        {"hoch.pdf", {200, 700, 73000, 50}},
        {"viele.pdf", {200000, 612, 14400, 3}},
    };
    int id = 0;
    for (const auto &c : cases) {
        ASSERT_TRUE(writeHostilePdf(folder() + QLatin1String(c.name), c.pdf));
        addPreviewDocument(++id, QStringLiteral("P"), folder() + QLatin1String(c.name));
    }
    reopen();
    preview().resize(500, 600);
    preview().ShowPreview();
    id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gotoDocument(++id);
        ASSERT_TRUE(resetPeak());
        const qint64 before = peakMb();
        QElapsedTimer took;
        took.start();
        preview().DoPreview();
        ASSERT_EQ(preview().Viewer(), TFormPreview::vwPdf);
        TPdfView &view = *preview().PdfContainer();
        ASSERT_EQ(view.PageCount(), c.pdf.pages);
        view.viewport()->repaint();
        EXPECT_LT(took.elapsed(), 5000) << "shown";
        // Scrolled through the first pages and to the end: each page comes
        // within the time limit while the window's events are handled.
        const int pages[] = {0, 1, 2, c.pdf.pages - 1};
        for (const int page : pages) {
            if (page >= c.pdf.pages)
                continue;
            view.verticalScrollBar()->setValue(view.PageTop(page));
            int ticks = 0;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
            timer.start(50);
            QElapsedTimer waited;
            waited.start();
            view.viewport()->repaint();
            // (The sizes of 200,000 pages are asked first, on the page thread.)
            while (!view.PageReady(page) && waited.elapsed() < PdfRenderTimeMs + 60000)
                QTest::qWait(20);
            EXPECT_TRUE(view.PageReady(page)) << page;
            EXPECT_GE(ticks, int(waited.elapsed() / 50) / 2) << "events were held back while page " << page << " was rendered";
            if (page > 0) {
                EXPECT_GT(view.PageTop(page), view.PageTop(page - 1)) << page;
            }
        }
        EXPECT_LE(view.PageTop(c.pdf.pages - 1), view.verticalScrollBar()->maximum() + view.viewport()->height())
            << "the last page is within reach";
        EXPECT_LT(peakMb() - before, 400) << "MB more at the peak";
    }
}

} // namespace
