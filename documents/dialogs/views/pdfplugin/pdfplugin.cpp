// The PDF page library (../pdfapi.h): poppler-qt6 renders the pages with the
// same engine and settings as pdftoppm.
#include "documents/dialogs/views/pdfapi.h"

#include <poppler-qt6.h>

#include <memory>

namespace {

Poppler::Document *documentOf(void *d)
{
    return static_cast<Poppler::Document *>(d);
}

void *openDocument(const QString &fileName, QString *error)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(fileName);
    if (!doc) {
        if (error)
            *error = QStringLiteral("Die PDF-Datei kann nicht gelesen werden.");
        return nullptr;
    }
    if (doc->isLocked()) {
        if (error)
            *error = QStringLiteral("Die PDF-Datei ist verschlüsselt.");
        return nullptr;
    }
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return doc.release();
}

void closeDocument(void *d)
{
    delete documentOf(d);
}

int pageCount(void *d)
{
    return d ? documentOf(d)->numPages() : 0;
}

QSizeF pageSize(void *d, int page)
{
    if (!d || page < 0 || page >= documentOf(d)->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> p = documentOf(d)->page(page);
    return p ? p->pageSizeF() : QSizeF();
}

struct AbortQuery
{
    bool (*abort)(void *);
    void *context;
};

bool shouldAbort(const QVariant &payload)
{
    const auto *query = reinterpret_cast<const AbortQuery *>(payload.value<quintptr>());
    return query && query->abort && query->abort(query->context);
}

QImage renderPageBounded(void *d, int page, double dpi, bool (*abort)(void *), void *context)
{
    if (!d || page < 0 || page >= documentOf(d)->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> p = documentOf(d)->page(page);
    if (!p)
        return {};
    // A page of absurd size is not rendered beyond 100 million pixels.
    const QSizeF points = p->pageSizeF();
    const double pixels = points.width() * points.height() * dpi * dpi / (72.0 * 72.0);
    if (!(pixels > 0) || pixels > 1e8)
        return {};
    if (!abort)
        return p->renderToImage(dpi, dpi);
    AbortQuery query{abort, context};
    return p->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr, shouldAbort,
                            QVariant::fromValue(quintptr(&query)));
}

QImage renderPage(void *d, int page, double dpi)
{
    return renderPageBounded(d, page, dpi, nullptr, nullptr);
}

const TPdfPageApi api{PdfPageApiVersion, openDocument, closeDocument, pageCount, pageSize, renderPage, renderPageBounded};

} // namespace

extern "C" Q_DECL_EXPORT const TPdfPageApi *qvPdfPageApi()
{
    return &api;
}
