// TStatusPart (statuspart.h): the main window's status bar, the progress bar
// in it, and the table caption above the grid (title, count and selection).
#include "mainwindow/window/statuspart.h"
#include "mainwindow/window/formmain.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/exception.h"
#include "foundation/dmodul/dmodul.h"

#include <QApplication>
#include <QScopeGuard>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

TStatusPart::TStatusPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TStatusPart::~TStatusPart() = default;

void TStatusPart::CreateStatusWidgets(QStatusBar &bar)
{
    m_statusProgress = new QProgressBar(&bar);
    m_statusProgress->setFixedWidth(76);
    m_statusProgress->setMaximumHeight(12);
    m_statusProgress->setTextVisible(false);
    m_statusProgress->hide();
    m_statusText = new QLabel(&bar);
    bar.addWidget(m_statusProgress);
    bar.addWidget(m_statusText, 1);
}

QLabel *TStatusPart::CreateTableCaption(QWidget *parent)
{
    m_panelTableInfo = new QLabel(parent);
    m_panelTableInfo->setObjectName(QStringLiteral("PanelTableInfo"));
    m_panelTableInfo->setFixedHeight(32);
    m_panelTableInfo->setContentsMargins(8, 0, 8, 0);
    m_panelTableInfo->setFrameShape(QFrame::Panel);
    m_panelTableInfo->setFrameShadow(QFrame::Raised);
    // A long caption is cut at the grid's edge: it does not widen the grid's
    // side at the cost of the navigator.
    m_panelTableInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_panelTableInfo->setMinimumWidth(0);
    QFont captionFont = m_panelTableInfo->font();
    captionFont.setBold(true);
    m_panelTableInfo->setFont(captionFont);
    return m_panelTableInfo;
}

void TStatusPart::SetSelectedCount(int count)
{
    m_selectionText = QString::number(count) + QStringLiteral(" markiert");
    UpdateTableCaption();
}

void TStatusPart::SetSearchFieldsChanged(bool changed)
{
    if (m_searchFieldsChanged == changed)
        return;
    m_searchFieldsChanged = changed;
    UpdateTableCaption();
}

void TStatusPart::SetStatusText(const QString &text)
{
    m_statusText->setText(text);
}

QString TStatusPart::StatusText() const { return m_statusText->text(); }

QString TStatusPart::TableCaption() const { return m_panelTableInfo->text(); }

void TStatusPart::UpdateTableCaption()
{
    QString caption = m_tableTitle + QStringLiteral(": ") + m_countText + m_selectionText;
    if (m_searchFieldsChanged)
        caption += QStringLiteral(" (Treffer der letzten Suche: Eingabetaste oder \u201ESuchen\u201C sucht neu)");
    m_panelTableInfo->setText(caption);
}

void TStatusPart::UpdateDocumentCount()
{
    if (!AdminCfg.ShowDocCount) {
        DocumentCount = 0;
        m_countText.clear();
        UpdateTableCaption();
        return;
    }
    // A grid that reads every record has the count at hand. Otherwise the
    // count is a COUNT over the whole result: it runs when the application is
    // next idle, so that the grid's first screen does not wait for it.
    if (!m_dm.DokSQL.Active() || !m_window.DokDBGrid()
        || (m_window.DokDBGrid()->IsLoadAllMode() && !m_window.DokDBGrid()->IsLoadingSlices())) {
        countDocuments();
        return;
    }
    m_countText.clear();
    UpdateTableCaption();
    if (m_countQueued)
        return;
    m_countQueued = true;
    QTimer::singleShot(0, m_panelTableInfo, [this] {
        if (!m_countQueued)
            return;   // counted in the meantime
        // No caller is there to take an error: the user sees it, as after a search.
        try {
            countDocuments();
        } catch (const Exception &e) {
            ShowErrorMessage(e.message());
        }
    });
}

void TStatusPart::countDocuments()
{
    m_countQueued = false;
    if (!AdminCfg.ShowDocCount) {
        DocumentCount = 0;
        m_countText.clear();
        UpdateTableCaption();
        return;
    }
    if (m_dm.DokSQL.Active() && m_window.DokDBGrid() && m_window.DokDBGrid()->IsLoadAllMode()
        && !m_window.DokDBGrid()->IsLoadingSlices()) {
        // The walk over every record found the end: the count is known,
        // and a status text painted for it would only hold up the result.
        DocumentCount = m_dm.DokSQL.RecordCount();
    } else {
        // Counting may read the whole result: the cursor says so, and the
        // status text goes back also when counting fails.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const auto restore = qScopeGuard([this] {
            QApplication::restoreOverrideCursor();
            SetStatusText(QString());
        });
        SetStatusText(QStringLiteral("Gefundene Dokumente werden gezählt..."));
        m_statusText->parentWidget()->repaint();
        DocumentCount = m_dm.DokSQL.Active() ? m_dm.DokSQL.RecordCount() : 0;
    }
    m_countText = QString::number(DocumentCount)
                  + (DocumentCount == 1 ? QStringLiteral(" Dokument, ") : QStringLiteral(" Dokumente, "));
    UpdateTableCaption();
}

void TStatusPart::ShowLoadProgress(int max, int position)
{
    // The bar is the full-text index's while that one shows its progress.
    if (m_statusProgress->isVisible() && !m_loadProgressShown)
        return;
    m_loadProgressShown = max > 0;
    if (max > 0) {
        m_statusProgress->show();
        m_statusProgress->setMaximum(max);
        m_statusProgress->setValue(qBound(0, position, max));
        const QString text = QStringLiteral("Dokumente werden geladen: ") + QString::number(position) + QStringLiteral(" von ")
                             + QString::number(max);
        m_statusProgress->setStatusTip(text);
        m_statusProgress->setToolTip(text);
    } else {
        m_statusProgress->hide();
    }
}

void TStatusPart::ShowFtiProgress(int max, int position)
{
    m_loadProgressShown = false;
    if (max > 0) {
        m_statusProgress->show();
        m_statusProgress->setMaximum(max);
        m_statusProgress->setValue(qBound(0, position, max));
        m_statusProgress->setStatusTip(QStringLiteral("aktualisiere Gesamtindex: noch ") + QString::number(max - position)
                                       + QStringLiteral(" Wörter"));
        m_statusProgress->setToolTip(QStringLiteral("aktualisiere Gesamtindex"));
    } else {
        m_statusProgress->hide();
    }
}
