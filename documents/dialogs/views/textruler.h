#pragma once
// The text editor's ruler: tick marks and three markers for the paragraph
// indents in points (first line, left, right), 4/3 pixels a point with a
// margin of 6 pixels. Dragging a marker and letting it go sets the indents.
#include <QWidget>
#include <functional>

class TTextRuler : public QWidget
{
public:
    enum Marker { FirstInd, LeftInd, RightInd };
    explicit TTextRuler(QWidget *parent = nullptr);

    // Places the markers for the indents (points).
    void ShowIndents(int firstIndent, int leftIndent, int rightIndent);
    int MarkerLeft(Marker m) const { return m_left[m]; }
    static int MarkerWidth() { return 10; }
    // Letting marker m go at the given left edge: the indents it gives (points).
    void ReleaseMarker(Marker m, int markerLeft);

    // First, left and right indent in points, after a marker was let go.
    std::function<void(int, int, int)> OnIndentsChanged;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_left[3] = {2, 2, 0};
    int m_first = 0, m_leftIndent = 0, m_right = 0;
    int m_dragging = -1;
    int m_halfWidth = 0;
};
