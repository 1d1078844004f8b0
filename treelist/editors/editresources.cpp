#include "treelist/editors/editresources.h"
#include "treelist/editors/edithelpers.h"
#include <QPainterPath>
#include <QPixmap>

namespace {

std::unique_ptr<TuxEditorResources> g_resources;

QPixmap handPicture()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath hand;
    // The index finger, pointing up, then the folded fingers and the palm.
    hand.moveTo(6, 0);
    hand.lineTo(9, 0);
    hand.lineTo(10, 1);
    hand.lineTo(10, 8);
    hand.lineTo(18, 9);
    hand.lineTo(21, 11);
    hand.lineTo(21, 19);
    hand.lineTo(18, 24);
    hand.lineTo(8, 24);
    hand.lineTo(1, 15);
    hand.lineTo(1, 13);
    hand.lineTo(3, 12);
    hand.lineTo(5, 14);
    hand.lineTo(5, 1);
    hand.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    for (int x : {12, 15, 18})
        p.drawLine(x, 10, x, 15);
    p.end();
    return QPixmap::fromImage(img);
}

} // namespace

QString LoadEditorStr(int id)
{
    if (id >= uxSDateWordFirst && id <= uxSDateWordLast)
        return SmartDateWords()[size_t(id - uxSDateWordFirst)];
    switch (id) {
    case uxSTrue: return QStringLiteral("True");
    case uxSFalse: return QStringLiteral("False");
    case uxSToday: return QStringLiteral("Today");
    case uxSClear: return QStringLiteral("Clear");
    case uxSOK: return QStringLiteral("&OK");
    case uxSCancel: return QStringLiteral("&Cancel");
    case uxSClose: return QStringLiteral("&Close");
    case uxSCut: return QStringLiteral("Cu&t");
    case uxSCopy: return QStringLiteral("&Copy");
    case uxSPaste: return QStringLiteral("&Paste");
    case uxSDelete: return QStringLiteral("&Delete");
    case uxSLoad: return QStringLiteral("&Load...");
    case uxSSave: return QStringLiteral("&Save To...");
    case uxSCutHint: return QStringLiteral("Cut");
    case uxSCopyHint: return QStringLiteral("Copy");
    case uxSPasteHint: return QStringLiteral("Paste");
    case uxSDeleteHint: return QStringLiteral("Delete");
    case uxSLoadHint: return QStringLiteral("Load from file...");
    case uxSSaveHint: return QStringLiteral("Save to file...");
    case uxSToolbox: return QStringLiteral("Toolbox");
    case uxSInvalidDate: return QStringLiteral("Invalid Date");
    case uxSInvalidInput: return QStringLiteral("Invalid input value. Use escape key to abandon changes");
    case uxSError: return QStringLiteral("Error");
    default: return QString();
    }
}

// ---- shared canvas ----------------------------------------------------------------

TCanvas &TuxSharedCanvas::Lock(int width, int height)
{
    m_mutex.lock();
    ++m_depth;
    const bool grow = m_image.isNull() || m_image.width() < width || m_image.height() < height;
    if (grow && m_depth == 1) {
        m_canvas.reset();
        m_image = QImage(qMax(1, qMax(width, m_image.isNull() ? 0 : m_image.width())),
                         qMax(1, qMax(height, m_image.isNull() ? 0 : m_image.height())), QImage::Format_RGB32);
        m_image.fill(Qt::white);
    }
    return Canvas();
}

bool TuxSharedCanvas::TryLock()
{
    if (!m_mutex.try_lock())
        return false;
    ++m_depth;
    return true;
}

void TuxSharedCanvas::Unlock()
{
    if (m_depth <= 0)
        return;
    --m_depth;
    m_mutex.unlock();
}

TCanvas &TuxSharedCanvas::Canvas()
{
    if (m_image.isNull()) {
        m_image = QImage(1, 1, QImage::Format_RGB32);
        m_image.fill(Qt::white);
    }
    if (!m_canvas)
        m_canvas = std::make_unique<TCanvas>(&m_image);
    return *m_canvas;
}

// ---- the resources ----------------------------------------------------------------

void InitEditorResources()
{
    if (g_resources)
        return;
    auto r = std::make_unique<TuxEditorResources>();
    // In the order of their creation at program start.
    SetScreenCursor(crUxHandPoint, QCursor(handPicture(), 7, 0));
    r->InvalidDateText = LoadEditorStr(uxSInvalidDate);
    r->OneSecond = EncodeTime(0, 0, 1, 0);
    r->OneMinute = EncodeTime(0, 1, 0, 0);
    r->OneHour = EncodeTime(1, 0, 0, 0);
    r->MinTime = EncodeTime(0, 0, 0, 0);
    r->MaxTime = EncodeTime(23, 59, 59, 0);
    for (int i = 0; i < 6; ++i) {
        r->CommandCaptions[size_t(i)] = LoadEditorStr(uxSCut + i);
        r->CommandHints[size_t(i)] = LoadEditorStr(uxSCutHint + i);
    }
    r->PopupOKCaption = LoadEditorStr(uxSOK);
    r->PopupCancelCaption = LoadEditorStr(uxSCancel);
    r->PopupCloseCaption = LoadEditorStr(uxSClose);
    g_resources = std::move(r);
}

void FinalizeEditorResources()
{
    if (!g_resources)
        return;
    g_resources.reset();
    RemoveScreenCursor(crUxHandPoint);
}

TuxEditorResources &EditorResources()
{
    if (!g_resources)
        InitEditorResources();
    return *g_resources;
}

QCursor HandPointCursor()
{
    EditorResources();
    return CursorOf(crUxHandPoint);
}
