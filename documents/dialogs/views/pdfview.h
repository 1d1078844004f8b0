#pragma once
// TPdfView: the pages of a PDF file one below the other at 96 dpi (fitted
// to the width of a narrower view, and smaller still where the pages together
// would be taller than a scroll bar reaches), rendered on a thread of their
// own when they come into sight: the window paints and answers meanwhile, a
// page not ready yet is white. A page gets at most PdfRenderTimeMs (then what
// is drawn by then stays) and at most PdfMaxPagePixels (a larger page is
// rendered at a lower resolution and drawn enlarged); the pages kept take at
// most PdfCacheBytes. The page library (pdfapi.h) is loaded on the first PDF;
// when that fails, PdfPageApi() gives nullptr and the next PDF tries again.
#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <atomic>
#include <thread>

struct TPdfPageApi;

// The page library, loaded on first use; nullptr when it cannot be loaded.
// It is looked for in $QUARVO_PDF_PLUGIN, beside the program and in
// ../lib/quarvo of the program's folder.
const TPdfPageApi *PdfPageApi();

constexpr int PdfRenderTimeMs = 3000;
constexpr qint64 PdfMaxPagePixels = 8'000'000;
constexpr qint64 PdfCacheBytes = 96ll << 20;

class TPdfView : public QAbstractScrollArea
{
public:
    explicit TPdfView(QWidget *parent = nullptr);
    ~TPdfView() override;

    // Shows the file; false with the reason when it cannot be opened.
    bool Load(const QString &fileName, QString *error = nullptr);
    // An empty source: nothing shown, the file let go.
    void Unload();
    int PageCount() const { return int(m_sizes.size()); }
    // The page as shown (rendered now, within the same bounds, when it was not yet).
    QImage PageImage(int page);
    // Whether the page is rendered and kept.
    bool PageReady(int page) const { return m_cache.contains(page); }
    // Where the page begins in the scrolled area, in pixels.
    int PageTop(int page) const { return m_tops.value(page); }
    static constexpr double Dpi = 96.0;
    // How the pages fit the view: pages wider than the view fitted to its
    // width (the default), every page in its size at 96 dpi, or the largest
    // page whole in the view.
    enum TFit { fitWidth, fitNatural, fitPage };
    TFit Fit() const { return m_fit; }
    void SetFit(TFit fit);
    // The factor the pages are shown at, 1 at 96 dpi.
    double Scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollBars();
    void layoutPages();
    QSize pixelSize(int page) const;   // at 96 dpi
    double scale() const;
    double renderDpi(int page) const;
    void requestRender(int page);
    void stopRendering();
    void measureRest(int from);
    void keep(int page, const QImage &image);
    void measured(QSize page);   // a page's size at 96 dpi known

    const TPdfPageApi *m_api = nullptr;
    void *m_document = nullptr;
    QList<QSizeF> m_sizes;       // points
    QList<int> m_tops;           // pixels
    int m_height = 0, m_width = 0;
    int m_widest = 0;            // the widest page at 96 dpi
    int m_tallest = 0;           // the tallest page at 96 dpi
    TFit m_fit = fitWidth;
    double m_scale = 1.0;        // as laid out
    QHash<int, QImage> m_cache;
    QList<int> m_cacheOrder;
    qint64 m_cacheBytes = 0;
    // The one page rendered at a time (or the sizes of the pages measured),
    // on m_worker; m_generation tells the results of an earlier file apart.
    static constexpr int MeasuringPages = -2;
    std::thread m_worker;
    std::atomic<bool> m_abort{false};
    int m_rendering = -1;   // the page, MeasuringPages or -1
    int m_generation = 0;
};
