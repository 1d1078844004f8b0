// The PDF pages of the preview (pdfview.h).
#include "documents/dialogs/views/pdfview.h"
#include "documents/dialogs/views/pdfapi.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int PageGap = 8;
constexpr int CachedPages = 6;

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
    const int n = m_api->PageCount(m_document);
    for (int i = 0; i < n; ++i) {
        QSizeF s = m_api->PageSize(m_document, i);
        if (!s.isValid())
            s = QSizeF(595, 842);
        m_sizes.append(s);
        m_widest = qMax(m_widest, pixelSize(i).width());
    }
    layoutPages();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    return true;
}

void TPdfView::Unload()
{
    m_cache.clear();
    m_cacheOrder.clear();
    m_sizes.clear();
    m_tops.clear();
    m_height = m_width = m_widest = 0;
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

double TPdfView::scale() const
{
    // Pages wider than the view are shown fitted to its width.
    const int room = viewport()->width() - 2 * PageGap;
    return m_widest > 0 && room > 0 && room < m_widest ? double(room) / m_widest : 1.0;
}

void TPdfView::layoutPages()
{
    const double f = scale();
    m_tops.clear();
    int top = PageGap;
    m_width = 0;
    for (int i = 0; i < m_sizes.size(); ++i) {
        m_tops.append(top);
        const QSize px = pixelSize(i) * f;
        top += px.height() + PageGap;
        m_width = qMax(m_width, px.width() + 2 * PageGap);
    }
    m_height = top;
    updateScrollBars();
}

QImage TPdfView::PageImage(int page)
{
    if (!m_document || page < 0 || page >= m_sizes.size())
        return {};
    const auto it = m_cache.constFind(page);
    if (it != m_cache.constEnd())
        return it.value();
    QImage image = m_api->Render(m_document, page, Dpi);
    m_cache.insert(page, image);
    m_cacheOrder.append(page);
    while (m_cacheOrder.size() > CachedPages)
        m_cache.remove(m_cacheOrder.takeFirst());
    return image;
}

void TPdfView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));   // the gaps between the pages
    const int y0 = verticalScrollBar()->value();
    const int x0 = horizontalScrollBar()->value();
    const int h = viewport()->height();
    const double f = scale();
    p.setRenderHint(QPainter::SmoothPixmapTransform, f < 1.0);
    for (int i = 0; i < m_sizes.size(); ++i) {
        const QSize size = pixelSize(i) * f;
        const int top = m_tops.at(i) - y0;
        if (top + size.height() < 0)
            continue;
        if (top > h)
            break;
        const int left = qMax(PageGap, (viewport()->width() - size.width()) / 2) - x0;
        const QImage image = PageImage(i);
        if (image.isNull())
            p.fillRect(QRect(QPoint(left, top), size), Qt::white);
        else
            p.drawImage(QRect(QPoint(left, top), size), image);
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
