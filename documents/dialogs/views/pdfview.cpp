// The PDF pages of the preview (pdfview.h).
#include "documents/dialogs/views/pdfview.h"
#include "documents/dialogs/views/pdfapi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLibrary>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <limits>

namespace {

constexpr int PageGap = 8;
// A page's side in points is taken as at most this (a file may claim any
// size); the pages together are laid out at most this many pixels tall.
constexpr double MaxPagePoints = 200000.0;
constexpr double MaxLayoutHeight = 2.0e9;

constexpr int PagesMeasuredAtOnce = 500;

QSizeF pagePoints(QSizeF s)
{
    if (!s.isValid() || !(s.width() >= 1) || !(s.height() >= 1))
        s = QSizeF(595, 842);
    return s.boundedTo(QSizeF(MaxPagePoints, MaxPagePoints));
}

struct TRenderBound
{
    const std::atomic<bool> *abort;
    QDeadlineTimer deadline;
};

bool renderBoundReached(void *context)
{
    const auto *bound = static_cast<const TRenderBound *>(context);
    return bound->abort->load() || bound->deadline.hasExpired();
}

} // namespace

const TPdfPageApi *PdfPageApi()
{
    // Loaded once it succeeds; a failure is tried again next time.
    static const TPdfPageApi *api = nullptr;
    if (api)
        return api;
    QStringList candidates;
    const QString configured = qEnvironmentVariable("QUARVO_PDF_PLUGIN");
    if (!configured.isEmpty()) {
        candidates << configured;
    } else {
        const QString dir = QCoreApplication::applicationDirPath();
        candidates << dir + QStringLiteral("/libqv_pdfview.so") << dir + QStringLiteral("/../lib/quarvo/libqv_pdfview.so");
    }
    for (const QString &file : candidates) {
        if (!QFileInfo::exists(file))
            continue;
        QLibrary library(file);
        if (!library.load())
            continue;
        using Entry = const TPdfPageApi *(*)();
        const auto entry = reinterpret_cast<Entry>(library.resolve(PdfPageApiSymbol));
        const TPdfPageApi *found = entry ? entry() : nullptr;
        if (found && found->Version == PdfPageApiVersion) {
            api = found;   // the library stays loaded for the program's life
            return api;
        }
        library.unload();
    }
    return nullptr;
}

TPdfView::TPdfView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PDFContainer"));
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    viewport()->setPalette(p);
}

TPdfView::~TPdfView()
{
    Unload();
}

void TPdfView::stopRendering()
{
    m_abort = true;
    if (m_worker.joinable())
        m_worker.join();
    m_abort = false;
    m_rendering = -1;
}

bool TPdfView::Load(const QString &fileName, QString *error)
{
    Unload();
    m_api = PdfPageApi();
    if (!m_api) {
        if (error)
            *error = QStringLiteral("Reader nicht installiert");
        return false;
    }
    m_document = m_api->Open(fileName, error);
    if (!m_document)
        return false;
    const int n = qMax(0, m_api->PageCount(m_document));
    // The sizes of the first pages are asked now; those of a file of many
    // more pages on the page thread (asking 200,000 pages takes half a
    // minute), the others taking the size of the last one asked meanwhile.
    const int now = qMin(n, PagesMeasuredAtOnce);
    m_sizes.reserve(n);
    for (int i = 0; i < now; ++i)
        m_sizes.append(pagePoints(m_api->PageSize(m_document, i)));
    while (m_sizes.size() < n)
        m_sizes.append(m_sizes.last());
    for (int i = 0; i < now; ++i)
        measured(pixelSize(i));
    layoutPages();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (now < n)
        measureRest(now);
    return true;
}

void TPdfView::measureRest(int from)
{
    m_rendering = MeasuringPages;
    const TPdfPageApi *api = m_api;
    void *document = m_document;
    const int count = int(m_sizes.size());
    const int generation = m_generation;
    m_worker = std::thread([this, api, document, from, count, generation] {
        QList<QSizeF> sizes;
        sizes.reserve(count - from);
        for (int i = from; i < count && !m_abort; ++i)
            sizes.append(pagePoints(api->PageSize(document, i)));
        QMetaObject::invokeMethod(
            this,
            [this, from, sizes, generation] {
                if (generation != m_generation)
                    return;
                m_rendering = -1;
                for (qsizetype k = 0; k < sizes.size(); ++k) {
                    m_sizes[from + k] = sizes.at(k);
                    measured(pixelSize(int(from + k)));
                }
                layoutPages();
                viewport()->update();
            },
            Qt::QueuedConnection);
    });
}

void TPdfView::Unload()
{
    stopRendering();
    ++m_generation;
    m_cache.clear();
    m_cacheOrder.clear();
    m_cacheBytes = 0;
    m_sizes.clear();
    m_tops.clear();
    m_height = m_width = m_widest = m_tallest = 0;
    if (m_document && m_api)
        m_api->Close(m_document);
    m_document = nullptr;
    updateScrollBars();
    viewport()->update();
}

QSize TPdfView::pixelSize(int page) const
{
    const QSizeF s = m_sizes.value(page);
    return QSize(qRound(s.width() * Dpi / 72.0), qRound(s.height() * Dpi / 72.0));
}

void TPdfView::measured(QSize page)
{
    m_widest = qMax(m_widest, page.width());
    m_tallest = qMax(m_tallest, page.height());
}

double TPdfView::scale() const
{
    const int room = viewport()->width() - 2 * PageGap;
    if (m_fit == fitNatural || m_widest <= 0 || room <= 0)
        return 1.0;
    // Pages wider than the view are shown fitted to its width.
    double s = room < m_widest ? double(room) / m_widest : 1.0;
    // Whole, the largest page also fits the view's height.
    const int height = viewport()->height() - 2 * PageGap;
    if (m_fit == fitPage && m_tallest > 0 && height > 0)
        s = std::min(s, double(height) / m_tallest);
    return s;
}

void TPdfView::SetFit(TFit fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    layoutPages();
    viewport()->update();
}

void TPdfView::layoutPages()
{
    // Pages that together are taller than a scroll bar reaches are shown
    // smaller, all of them within its reach.
    double total = PageGap;
    for (int i = 0; i < m_sizes.size(); ++i)
        total += pixelSize(i).height() * scale() + PageGap;
    m_scale = total > MaxLayoutHeight ? scale() * MaxLayoutHeight / total : scale();
    m_tops.clear();
    qint64 top = PageGap;
    m_width = 0;
    for (int i = 0; i < m_sizes.size(); ++i) {
        m_tops.append(int(top));
        const QSize px = pixelSize(i) * m_scale;
        top += px.height() + PageGap;
        m_width = qMax(m_width, px.width() + 2 * PageGap);
    }
    m_height = int(qMin<qint64>(top, std::numeric_limits<int>::max()));
    updateScrollBars();
}

double TPdfView::renderDpi(int page) const
{
    // A larger page is rendered at a lower resolution and drawn enlarged.
    const QSize px = pixelSize(page);
    const double pixels = double(px.width()) * px.height();
    return pixels > PdfMaxPagePixels ? Dpi * std::sqrt(PdfMaxPagePixels / pixels) : Dpi;
}

void TPdfView::keep(int page, const QImage &image)
{
    if (m_cache.contains(page))
        return;
    m_cache.insert(page, image);
    m_cacheOrder.append(page);
    m_cacheBytes += image.sizeInBytes();
    while (m_cacheOrder.size() > 1 && m_cacheBytes > PdfCacheBytes)
        m_cacheBytes -= m_cache.take(m_cacheOrder.takeFirst()).sizeInBytes();
}

void TPdfView::requestRender(int page)
{
    if (m_rendering != -1 || !m_document)
        return;
    if (m_worker.joinable())
        m_worker.join();   // done: its result is on its way
    m_rendering = page;
    const TPdfPageApi *api = m_api;
    void *document = m_document;
    const double dpi = renderDpi(page);
    const int generation = m_generation;
    m_worker = std::thread([this, api, document, page, dpi, generation] {
        TRenderBound bound{&m_abort, QDeadlineTimer(PdfRenderTimeMs)};
        const QImage image = api->RenderBounded(document, page, dpi, renderBoundReached, &bound);
        // Delivered on the window's thread; dropped with the window.
        QMetaObject::invokeMethod(
            this,
            [this, page, image, generation] {
                if (generation != m_generation)
                    return;
                m_rendering = -1;
                // A page that cannot be rendered is kept as a white one, not
                // asked for again at every paint.
                QImage white(1, 1, QImage::Format_RGB32);
                white.fill(Qt::white);
                keep(page, image.isNull() ? white : image);
                viewport()->update();
            },
            Qt::QueuedConnection);
    });
}

QImage TPdfView::PageImage(int page)
{
    if (!m_document || page < 0 || page >= m_sizes.size())
        return {};
    const auto it = m_cache.constFind(page);
    if (it != m_cache.constEnd())
        return it.value();
    // The page library renders one page at a time.
    if (m_worker.joinable())
        m_worker.join();
    TRenderBound bound{&m_abort, QDeadlineTimer(PdfRenderTimeMs)};
    const QImage image = m_api->RenderBounded(m_document, page, renderDpi(page), renderBoundReached, &bound);
    keep(page, image);
    return image;
}

void TPdfView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));   // the gaps between the pages
    const int y0 = verticalScrollBar()->value();
    const int x0 = horizontalScrollBar()->value();
    const int h = viewport()->height();
    const double f = m_scale;
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int i = 0; i < m_sizes.size(); ++i) {
        const QSize size = pixelSize(i) * f;
        const int top = m_tops.at(i) - y0;
        if (top + size.height() < 0)
            continue;
        if (top > h)
            break;
        const int left = qMax(PageGap, (viewport()->width() - size.width()) / 2) - x0;
        const auto image = m_cache.constFind(i);
        if (image == m_cache.constEnd() || image->isNull()) {
            p.fillRect(QRect(QPoint(left, top), size), Qt::white);
            requestRender(i);
        } else {
            p.drawImage(QRect(QPoint(left, top), size), *image);
        }
    }
}

void TPdfView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutPages();
}

void TPdfView::updateScrollBars()
{
    verticalScrollBar()->setRange(0, qMax(0, m_height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, qMax(0, m_width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}
