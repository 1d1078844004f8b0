// The text editor's ruler (textruler.h).
#include "documents/dialogs/views/textruler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {

// rulerWhole(x): the fraction cut off towards zero.
int rulerWhole(double x)
{
    return int(x);
}

constexpr double PixelsPerPoint = 4.0 / 3.0;

} // namespace

TTextRuler::TTextRuler(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ruler"));
    setFixedHeight(26);
    setAutoFillBackground(true);
}

void TTextRuler::ShowIndents(int firstIndent, int leftIndent, int rightIndent)
{
    m_first = firstIndent;
    m_leftIndent = leftIndent;
    m_right = rightIndent;
    if (m_dragging >= 0)
        return;
    m_left[FirstInd] = rulerWhole(firstIndent * PixelsPerPoint) + 2;
    m_left[LeftInd] = rulerWhole((leftIndent + firstIndent) * PixelsPerPoint) + 2;
    m_left[RightInd] = width() - rulerWhole((rightIndent + 6) * PixelsPerPoint) - 6;
    update();
}

void TTextRuler::ReleaseMarker(Marker m, int markerLeft)
{
    const int half = MarkerWidth() / 2;
    int first = m_first, left = m_leftIndent, right = m_right;
    switch (m) {
    case FirstInd:
        first = rulerWhole((markerLeft + half - 6) / PixelsPerPoint);
        // The left indent's marker stays where it is.
        left = rulerWhole((m_left[LeftInd] + half - 6) / PixelsPerPoint) - first;
        break;
    case LeftInd:
        left = rulerWhole((markerLeft + half - 6) / PixelsPerPoint) - first;
        break;
    case RightInd:
        right = rulerWhole((width() + half - markerLeft - 2) / PixelsPerPoint) - 12;
        break;
    }
    m_left[m] = markerLeft;
    if (OnIndentsChanged)
        OnIndentsChanged(first, left, right);
}

void TTextRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(6, height() - 9, width() - 6, height() - 9);   // the ruler line
    p.setPen(palette().color(QPalette::WindowText));
    // A tick every 8 pixels, a longer one every centimetre (about 38 pixels).
    for (int x = 8, i = 1; x < width() - 6; x += 8, ++i)
        p.drawLine(x + 6, 4, x + 6, i % 5 == 0 ? 10 : 7);
    const auto triangle = [&](int left, bool down) {
        const int w = MarkerWidth();
        const int y = down ? 0 : height() - 9;
        QPolygon poly;
        if (down)
            poly << QPoint(left, y) << QPoint(left + w, y) << QPoint(left + w / 2, y + 8);
        else
            poly << QPoint(left + w / 2, y) << QPoint(left + w, y + 8) << QPoint(left, y + 8);
        p.setBrush(palette().color(QPalette::Button));
        p.drawPolygon(poly);
    };
    triangle(m_left[FirstInd], true);
    triangle(m_left[LeftInd], false);
    triangle(m_left[RightInd], false);
}

void TTextRuler::mousePressEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    // The first-line marker hangs from the top, the other two stand at the bottom.
    for (int m : {RightInd, LeftInd, FirstInd}) {
        const bool top = m == FirstInd;
        if ((top ? y < height() / 2 : y >= height() / 2) && x >= m_left[m] && x < m_left[m] + MarkerWidth()) {
            m_dragging = m;
            m_halfWidth = MarkerWidth() / 2;
            m_left[m] = x - m_halfWidth;
            update();
            return;
        }
    }
}

void TTextRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging < 0)
        return;
    m_left[m_dragging] = event->position().toPoint().x() - m_halfWidth;
    update();
}

void TTextRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging < 0)
        return;
    const Marker m = Marker(m_dragging);
    m_dragging = -1;
    ReleaseMarker(m, event->position().toPoint().x() - m_halfWidth);
}
