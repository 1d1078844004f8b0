#include "mainwindow/common/warten.h"
#include "platform/dialogs/msgdlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TWartenForm *WartenForm = nullptr;
THinweisForm *HinweisForm = nullptr;

namespace {
const QString designCaption = QStringLiteral("Bitte warten...");
}

TWartenForm::TWartenForm(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(designCaption);
    setFixedSize(427, 77);
    setModal(false);
    LabelTop = new QLabel(this);
    LabelTop->setGeometry(16, 2, 393, 18);
    LabelTop->hide();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(16, 28, 401, 17);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setToolTip(QStringLiteral("Fortschritt der Bearbeitung"));
    BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BtnCancel->setGeometry(336, 24, 81, 25);
    BtnCancel->setCursor(Qt::ArrowCursor);
    BtnCancel->setFocusPolicy(Qt::ClickFocus);
    BtnCancel->hide();
    LabelBottom = new QLabel(this);
    LabelBottom->setGeometry(16, 56, 393, 18);
    LabelBottom->hide();
    m_fullBarWidth = ProgressBar->width();
    connect(BtnCancel, &QPushButton::clicked, this, [this] { cancelClicked(); });
}

void TWartenForm::SetTopText(const QString &text)
{
    LabelTop->setText(text);
    paintIfDue();
}

void TWartenForm::SetBottomText(const QString &text)
{
    LabelBottom->setText(text);
    paintIfDue();
}

void TWartenForm::SetBottomFileName(const QString &path)
{
    const QFontMetrics metrics(LabelBottom->font());
    const int width = LabelBottom->width();
    LabelBottom->setText(ShortenFileNameToFit(path, [&](const QString &t) { return metrics.horizontalAdvance(t) <= width; }));
    paintIfDue();
}

bool TWartenForm::paintDue()
{
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < PaintIntervalMs)
        return false;
    m_sincePaint.start();
    return true;
}

void TWartenForm::paintIfDue()
{
    // Between paints the labels' own update requests wait for the event loop.
    if (paintDue())
        repaint();
}

void TWartenForm::StepProgress()
{
    {
        // The bar would paint itself (and with it the labels' pending texts)
        // whenever it grows by a pixel.
        ProgressBar->setUpdatesEnabled(false);
        ProgressBar->setValue(qMin(ProgressBar->maximum(), ProgressBar->value() + ProgressStep));
        ProgressBar->setUpdatesEnabled(true);
    }
    if (!paintDue())
        return;
    repaint();
    // A click waits in the queue at most one interval.
    if (BtnCancel->isVisible())
        QApplication::processEvents();
}

void TWartenForm::showEvent(QShowEvent *event)
{
    Cancelled = false;
    m_sincePaint.invalidate();
    ProgressBar->setValue(0);
    BtnCancel->setEnabled(true);
    // With the cancel button the bar ends 6 pixels before it.
    ProgressBar->resize(BtnCancel->isVisibleTo(this) ? BtnCancel->x() - ProgressBar->x() - 6 : m_fullBarWidth,
                        ProgressBar->height());
    QDialog::showEvent(event);
}

void TWartenForm::backToDesign()
{
    LabelTop->clear();
    LabelTop->hide();
    LabelBottom->clear();
    LabelBottom->hide();
    BtnCancel->hide();
    setWindowTitle(designCaption);
}

void TWartenForm::closeEvent(QCloseEvent *event)
{
    // Not the dialog's own close, which would take Esc's way (reject) and ask.
    backToDesign();
    event->accept();
}

void TWartenForm::reject()
{
    if (BtnCancel->isVisible())
        cancelClicked();
}

void TWartenForm::cancelClicked()
{
    Cancelled = MessageDlg(QStringLiteral("Möchten Sie wirklich abbrechen ?"), mtConfirmation,
                           TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
}

QString ShortenFileNameToFit(const QString &path, const std::function<bool(const QString &)> &fits)
{
    if (fits(path))
        return path;
    QString text = path;
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const int lastSep = int(text.lastIndexOf(QLatin1Char('\\')));
    if (lastSep < 0)
        return path;
    const QString name = text.mid(lastSep + 1);
    QString folder = text.left(lastSep + 1);
    QString drive;
    if (folder.size() >= 2 && folder.at(0).isLetter() && folder.at(1) == QLatin1Char(':')) {
        drive = folder.left(2);
        folder = folder.mid(2);
    }
    const bool leadingSep = folder.startsWith(QLatin1Char('\\'));
    QStringList parts = folder.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    auto compose = [&](const QStringList &rest, bool withDrive) {
        QString f = (leadingSep ? QStringLiteral("\\...\\") : QStringLiteral("...\\"));
        for (const QString &p : rest)
            f += p + QLatin1Char('\\');
        return (withDrive ? drive : QString()) + f + name;
    };
    QString candidate;
    while (!parts.isEmpty()) {
        parts.removeFirst();
        candidate = compose(parts, true);
        if (fits(candidate))
            return path.contains(QLatin1Char('/')) ? QString(candidate).replace(QLatin1Char('\\'), QLatin1Char('/')) : candidate;
    }
    candidate = QStringLiteral("...\\") + name;
    if (fits(candidate))
        return path.contains(QLatin1Char('/')) ? QString(candidate).replace(QLatin1Char('\\'), QLatin1Char('/')) : candidate;
    return name;
}

// ---- THinweisForm

THinweisForm::THinweisForm(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Beschäftigt..."));
    setFixedSize(426, 172);
    setModal(false);
    HinweisLabel = new QLabel(QStringLiteral("HinweisLabel"), this);
    HinweisLabel->setGeometry(104, 24, 321, 49);
    HinweisLabel->setWordWrap(true);
    LabelPleaseWait = new QLabel(QStringLiteral("bitte warten..."), this);
    LabelPleaseWait->setGeometry(24, 80, 393, 33);
    LabelPleaseWait->setWordWrap(true);
    LabelPleaseWait->hide();
    BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BtnCancel->setGeometry(172, 134, 110, 32);
    BtnCancel->setCursor(Qt::ArrowCursor);
    BtnCancel->hide();
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        m_cancelPressed = true;
        setResult(QDialog::Rejected);
    });
}

void THinweisForm::showNotice(const QString &caption, const QString &text, const QString &pleaseWait, bool cancelButton)
{
    // A fresh wait reports Cancel only after its own button was pressed.
    m_cancelPressed = false;
    setResult(QDialog::Accepted);
    setWindowTitle(caption);
    HinweisLabel->setText(text);
    LabelPleaseWait->setText(pleaseWait);
    LabelPleaseWait->show();
    BtnCancel->setVisible(cancelButton);
    setCursor(Qt::WaitCursor);
    show();
    repaint();
}

void THinweisForm::ShowFileListNotice(const QString &folder)
{
    showNotice(QStringLiteral("Erstelle Dateiliste..."), QStringLiteral("Suche in: ") + folder,
               QStringLiteral("bitte warten..."), true);
}

void THinweisForm::ShowDdeConnectNotice()
{
    showNotice(QStringLiteral("Beschäftigt..."), QStringLiteral("Socket-Verbindung aufbauen..."),
               QStringLiteral("bitte warten..."), true);
}

void THinweisForm::ShowCopyNotice()
{
    showNotice(QStringLiteral("Beschäftigt..."), QString(), QStringLiteral("Datensätze werden kopiert"), false);
}
