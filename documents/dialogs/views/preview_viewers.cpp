// What the preview shows (preview.h): the document by its preview kind in
// the picture viewer, the HTML viewer, the PDF pages or as its type's icon,
// the message label, the status bar, and the zoom of pictures.
#include "documents/dialogs/views/preview.h"
#include "documents/dialogs/views/pdfview.h"
#include "documents/dialogs/views/previewpicture.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "htmlview/htmlpane.h"
#include "platform/runtime/exception.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

// The file name shortened to the width by replacing folder parts with "...".
QString shortenedFileName(const QString &file, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(file) <= width)
        return file;
    QStringList parts = file.split(u'/');
    // Keep the first part and the file name; drop folders after the first.
    while (parts.size() > 2) {
        parts.removeAt(1);
        const QString s = parts.first() + QStringLiteral("/.../") + parts.mid(1).join(u'/');
        if (metrics.horizontalAdvance(s) <= width || parts.size() == 2)
            return s;
    }
    return file;
}

} // namespace

void TFormPreview::DoPreview()
{
    ++m_loadCount;
    const int docId = m_dm.GetCurrentDocId();
    const QChar letter = docId > 0 ? m_dm.GetPreviewLetter(docId) : QChar(u'9');
    m_timer->stop();
    unloadAll();
    const QString file = docId > 0 ? m_dm.GetDocFileName() : QString();
    m_file = file;
    setStatus(file, QString());
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        switch (letter.toUpper().unicode()) {
        case u'G': showPicture(file); break;
        case u'H': case u'M': showHtml(file); break;
        case u'O': showIcon(file); break;
        case u'P': showPdf(file); break;
        default:
            if (AdminCfg.PrevCreateOle)
                showIcon(file);
            else
                showMessage({QStringLiteral("Keine"), QStringLiteral("Vorschau"), QStringLiteral("möglich")}, 1112);
            break;
        }
    } else {
        showMessage({QStringLiteral("Datei nicht"), QStringLiteral("gefunden")}, 0);
        m_status[1]->setText(QStringLiteral("nicht gefunden"));
    }
    updateZoomControls();
}

void TFormPreview::unloadAll()
{
    m_image = QImage();
    m_picture->clear();
    m_iconImage->clear();
    m_iconName->clear();
    if (m_pdf)
        m_pdf->Unload();
    m_viewer = vwNone;
}

void TFormPreview::showOnly(QWidget *viewer)
{
    const bool inBox = viewer == m_picture || viewer == m_iconView;
    m_scrollBox->setVisible(inBox);
    m_picture->setVisible(viewer == m_picture);
    m_iconView->setVisible(viewer == m_iconView);
    m_html->setVisible(viewer == m_html);
    if (m_pdf)
        m_pdf->setVisible(viewer == m_pdf);
    m_message->setVisible(viewer == m_message);
    for (const char *name : {"ActOleProperties", "ActOleAsIcon", "ActOleEditDoc"})
        m_actions.value(QLatin1String(name))->setVisible(viewer == m_iconView);
}

void TFormPreview::setStatus(const QString &file, const QString &viewerName)
{
    m_status[0]->setText(shortenedFileName(file, m_status[0]->fontMetrics(), m_status[0]->width() - 6));
    m_status[0]->setToolTip(file);
    m_status[1]->setText(viewerName);
}

QString TFormPreview::StatusText(int panel) const
{
    return panel >= 0 && panel < 2 ? m_status[panel]->text() : QString();
}

QString TFormPreview::MessageText() const
{
    return m_message->isVisibleTo(const_cast<TFormPreview *>(this)) ? m_message->text() : QString();
}

void TFormPreview::showMessage(const QStringList &lines, int helpContext)
{
    unloadAll();
    showOnly(m_message);
    m_viewer = vwMessage;
    m_message->setText(lines.join(u'\n'));
    m_messageHelp = helpContext;
    if (helpContext) {
        m_message->setToolTip(QStringLiteral("Hilfe zu Vorschau"));
        m_message->setCursor(Qt::WhatsThisCursor);
    } else {
        m_message->setToolTip(QString());
        m_message->unsetCursor();
    }
}

void TFormPreview::showPicture(const QString &file)
{
    setStatus(file, QStringLiteral("Grafik-Viewer"));
    QScopedValueRollback<bool> loading(m_loading, true);
    showOnly(m_picture);
    m_viewer = vwPicture;
    if (!QFileInfo(file).isFile()) {
        m_status[1]->setText(QStringLiteral("nicht gefunden"));
        return;
    }
    m_image = ReadPreviewPicture(file);
    if (m_image.isNull()) {
        m_status[1]->setText(QStringLiteral("Keine Vorschau"));
        return;
    }
    if (m_zoom == zmAuto)
        m_scaled = m_image.width() > m_scrollBox->viewport()->width() || m_image.height() > m_scrollBox->viewport()->height();
    applyZoom();
}

void TFormPreview::showHtml(const QString &file)
{
    setStatus(file, QStringLiteral("HTML-Viewer"));
    QScopedValueRollback<bool> loading(m_loading, true);
    showOnly(m_html);
    m_viewer = vwHtml;
    if (!QFileInfo(file).isFile()) {
        m_status[1]->setText(QStringLiteral("nicht gefunden"));
        return;
    }
    const QString ext = QFileInfo(file).suffix().toLower();
    try {
        if (ext == QLatin1String("txt"))
            m_html->LoadTextFile(file);
        else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("gif"))
            m_html->LoadImageFile(file);
        else
            m_html->LoadHtmlFile(file);
    } catch (const Exception &) {
        m_status[1]->setText(QStringLiteral("Keine Vorschau"));
    } catch (const std::exception &) {
        m_status[1]->setText(QStringLiteral("Keine Vorschau"));
    }
}

void TFormPreview::showIcon(const QString &file)
{
    setStatus(file, QStringLiteral("OLE"));
    QScopedValueRollback<bool> loading(m_loading, true);
    showOnly(m_iconView);
    m_viewer = vwIcon;
    if (!QFileInfo(file).isFile()) {
        m_status[1]->setText(QStringLiteral("nicht gefunden"));
        return;
    }
    const QIcon icon = ExtractFileIcon(file, 0);
    m_iconImage->setPixmap(icon.pixmap(48, 48));
    m_iconName->setText(QFileInfo(file).fileName());
    m_iconView->adjustSize();
    m_scrollBox->widget()->adjustSize();
    m_scrollBox->widget()->resize(m_scrollBox->viewport()->size());
}

void TFormPreview::showPdf(const QString &file)
{
    setStatus(file, QStringLiteral("PDF-Ansicht"));
    // The PDF control is made on the first PDF the page library can show; when
    // the library is missing, every PDF tries again.
    if (!PdfPageApi()) {
        m_status[1]->setText(QStringLiteral("PDF-Seitenbibliothek nicht installiert"));
        showMessage({QStringLiteral("PDF-Seitenbibliothek"), QStringLiteral("nicht installiert")}, 0);
        m_status[1]->setText(QStringLiteral("PDF-Seitenbibliothek nicht installiert"));
        return;
    }
    if (!m_pdf) {
        m_pdf = new TPdfView(this);
        static_cast<QBoxLayout *>(layout())->insertWidget(layout()->indexOf(m_message), m_pdf, 1);
        applyPdfZoom();
    }
    QScopedValueRollback<bool> loading(m_loading, true);
    showOnly(m_pdf);
    m_viewer = vwPdf;
    QString error;
    if (!m_pdf->Load(file, &error))
        m_status[1]->setText(QStringLiteral("Keine Vorschau"));
}

// ---------------------------------------------------------------------------
// Zoom

void TFormPreview::SetZoom(TZoom zoom)
{
    m_zoom = zoom;
    const char *names[] = {"ActZoomAuto", "ActZoomFull", "ActZoomScaled"};
    m_actions.value(QLatin1String(names[zoom]))->setChecked(true);
    applyPdfZoom();
    if (m_viewer == vwPicture && !m_image.isNull()) {
        if (zoom == zmAuto)
            m_scaled = m_image.width() > m_scrollBox->viewport()->width() || m_image.height() > m_scrollBox->viewport()->height();
        else
            m_scaled = zoom == zmScaled;
        applyZoom();
    }
}

void TFormPreview::applyZoom()
{
    if (m_viewer != vwPicture || m_image.isNull())
        return;
    if (m_scaled) {
        m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const QSize box = m_scrollBox->viewport()->size();
        int w = 0, h = 0;
        FitSizeIntoBox(box.width(), box.height(), m_image.width(), m_image.height(), true, w, h);
        m_picture->setPixmap(QPixmap::fromImage(m_image.scaled(qMax(1, w), qMax(1, h), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_picture->setPixmap(QPixmap::fromImage(m_image));
    }
    m_picture->adjustSize();
    m_scrollBox->widget()->adjustSize();
}

void TFormPreview::applyPdfZoom()
{
    // Automatic: pages wider than the window fitted to its width.
    static constexpr TPdfView::TFit fits[] = {TPdfView::fitWidth, TPdfView::fitNatural, TPdfView::fitPage};
    if (m_pdf)
        m_pdf->SetFit(fits[m_zoom]);
}

void TFormPreview::updateZoomControls()
{
    const bool zoomable = m_picture->isVisibleTo(this) || m_iconView->isVisibleTo(this) || (m_pdf && m_pdf->isVisibleTo(this));
    m_zoomButton->setEnabled(zoomable);
    if (QAction *zoomItem = m_actions.value(QStringLiteral("MZoom")))
        zoomItem->setEnabled(zoomable);
}

void TFormPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_loading)
        return;
    if (!m_docked && isWindow() && (width() < 150 || height() < 150)) {
        resize(qMax(150, width()), qMax(150, height()));
        return;
    }
    if (m_docked && isVisible())
        m_dockWidth = qMax(50, width());
    if (m_scaled)
        applyZoom();
}
