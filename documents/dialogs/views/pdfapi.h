#pragma once
// The interface of the PDF page library (pdfplugin/, libqv_pdfview.so), which
// the preview loads on first use: without it (or without poppler-qt6) the
// preview shows that no PDF reader is installed and tries again at the next PDF.
#include <QImage>
#include <QSizeF>
#include <QString>

struct TPdfPageApi
{
    int Version;
    // An opened document or nullptr with the reason (damaged, encrypted).
    void *(*Open)(const QString &fileName, QString *error);
    void (*Close)(void *document);
    int (*PageCount)(void *document);
    QSizeF (*PageSize)(void *document, int page);   // points
    QImage (*Render)(void *document, int page, double dpi);
    // As Render, but asks abort(context) now and then while it draws and stops
    // when it says so: the page as far as it was drawn by then.
    QImage (*RenderBounded)(void *document, int page, double dpi, bool (*abort)(void *context), void *context);
};

constexpr int PdfPageApiVersion = 2;
// The library's one symbol: extern "C" const TPdfPageApi *qvPdfPageApi();
constexpr const char *PdfPageApiSymbol = "qvPdfPageApi";
