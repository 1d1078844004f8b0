#include "treelist/editors/editresources.h"
#include "treelist/editors/checkedit.h"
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

// The pictures of the toolbar commands, 16 x 16 on a silver background (the
// bottom-left pixel, so the list takes it as the mask colour).
QImage toolbarPicture(int command)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor black(0, 0, 0), white(255, 255, 255), navy(0, 0, 128), grey(128, 128, 128);
    switch (command) {
    case pcCut:   // scissors: two blades crossing above two rings
        p.setPen(black);
        p.drawLine(5, 1, 9, 9);
        p.drawLine(10, 1, 6, 9);
        p.setPen(navy);
        p.drawEllipse(2, 9, 4, 4);
        p.drawEllipse(9, 9, 4, 4);
        break;
    case pcCopy:  // two pages
        p.setPen(black);
        p.setBrush(white);
        p.drawRect(1, 1, 8, 10);
        p.drawRect(6, 4, 8, 10);
        p.setPen(grey);
        for (int y = 7; y < 13; y += 2)
            p.drawLine(8, y, 12, y);
        break;
    case pcPaste: // a clipboard with a page on it
        p.setPen(black);
        p.setBrush(QColor(128, 128, 0));
        p.drawRect(1, 2, 10, 12);
        p.setBrush(grey);
        p.drawRect(4, 1, 4, 2);
        p.setBrush(white);
        p.drawRect(7, 6, 7, 8);
        break;
    case pcDelete: // a red cross
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case pcLoad:  // an open folder
        p.setPen(black);
        p.setBrush(QColor(255, 255, 0));
        p.drawRect(1, 4, 12, 9);
        p.setBrush(QColor(128, 128, 0));
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
        break;
    case pcSave:  // a disk
        p.setPen(black);
        p.setBrush(navy);
        p.drawRect(1, 1, 13, 13);
        p.setBrush(white);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(grey);
        p.drawRect(4, 9, 7, 5);
        break;
    default: break;
    }
    p.end();
    return img;
}

// The blob icons, 16 x 16 on olive (the list's mask colour): empty ones are drawn
// in grey outline only.
QImage blobPicture(int icon)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(128, 128, 0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const bool empty = icon % 2 == 0;
    const QColor line = empty ? QColor(128, 128, 128) : QColor(0, 0, 0);
    p.setPen(line);
    p.setBrush(empty ? QBrush(Qt::NoBrush) : QBrush(QColor(255, 255, 255)));
    switch (icon / 2) {
    case 0:   // blob: a box of bits
        p.drawRect(2, 3, 11, 9);
        if (!empty)
            for (int x = 4; x < 12; x += 2)
                p.drawLine(x, 5, x, 9);
        break;
    case 1:   // memo: a page with lines
        p.drawRect(3, 1, 9, 13);
        if (!empty)
            for (int y = 4; y < 13; y += 2)
                p.drawLine(5, y, 10, y);
        break;
    case 2:   // picture: a frame with a hill and a sun
        p.drawRect(1, 2, 13, 11);
        if (!empty) {
            p.setBrush(QColor(0, 128, 0));
            p.drawPolygon(QPolygon({QPoint(2, 12), QPoint(7, 6), QPoint(13, 12)}));
            p.setBrush(QColor(255, 255, 0));
            p.drawEllipse(9, 4, 3, 3);
        }
        break;
    default:  // OLE object: two linked boxes
        p.drawRect(1, 1, 7, 7);
        p.drawRect(7, 7, 7, 7);
        break;
    }
    p.end();
    return img;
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
    // In the order of their creation at program start. The system check-box
    // picture holds 4 x 3 boxes of 13 x 13 pixels.
    r->CheckBoxGlyphSize = TSize(52 / 4, 39 / 3);
    SetScreenCursor(crUxHandPoint, QCursor(handPicture(), 7, 0));
    r->InvalidDateText = LoadEditorStr(uxSInvalidDate);
    r->OneSecond = EncodeTime(0, 0, 1, 0);
    r->OneMinute = EncodeTime(0, 1, 0, 0);
    r->OneHour = EncodeTime(1, 0, 0, 0);
    r->MinTime = EncodeTime(0, 0, 0, 0);
    r->MaxTime = EncodeTime(23, 59, 59, 0);
    const QImage firstTool = toolbarPicture(pcCut);
    r->ToolbarImages.SetSize(firstTool.width(), firstTool.height());
    for (int i = pcCut; i <= pcSave; ++i)
        r->ToolbarImages.AddMasked(toolbarPicture(i), clDefault);
    for (int i = 0; i < 6; ++i) {
        r->CommandCaptions[size_t(i)] = LoadEditorStr(uxSCut + i);
        r->CommandHints[size_t(i)] = LoadEditorStr(uxSCutHint + i);
    }
    const QImage firstBlob = blobPicture(biBlobNull);
    r->BlobImages.SetSize(firstBlob.width(), firstBlob.height());
    for (int i = biBlobNull; i <= biOle; ++i)
        r->BlobImages.AddMasked(blobPicture(i), clOlive);
    r->PopupOKCaption = LoadEditorStr(uxSOK);
    r->PopupCancelCaption = LoadEditorStr(uxSCancel);
    r->PopupCloseCaption = LoadEditorStr(uxSClose);
    r->CheckEditStyleController = std::make_unique<TuxCheckEditStyleController>();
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
