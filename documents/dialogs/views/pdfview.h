#pragma once
// TPdfView: the pages of a PDF file one below the other at 96 dpi (fitted
// to the width of a narrower view), rendered when they come into sight (a few
// kept). The page library (pdfapi.h) is loaded on the first PDF; when that
// fails, PdfPageApi() gives nullptr and the next PDF tries again.
#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>

struct TPdfPageApi;

// The page library, loaded on first use; nullptr when it cannot be loaded.
// It is looked for in $QUARVO_PDF_PLUGIN, beside the program and in
// ../lib/quarvo of the program's folder.
const TPdfPageApi *PdfPageApi();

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
    // The page as shown (rendered now when it was not yet).
    QImage PageImage(int page);
    static constexpr double Dpi = 96.0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollBars();
    void layoutPages();
    QSize pixelSize(int page) const;   // at 96 dpi
    double scale() const;

    const TPdfPageApi *m_api = nullptr;
    void *m_document = nullptr;
    QList<QSizeF> m_sizes;       // points
    QList<int> m_tops;           // pixels
    int m_height = 0, m_width = 0;
    int m_widest = 0;            // the widest page at 96 dpi
    QHash<int, QImage> m_cache;
    QList<int> m_cacheOrder;
};
