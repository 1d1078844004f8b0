#pragma once
// TOverlay: feedback (sizing lines, drop arrows, drag frames) drawn over a
// control without touching its pixels, in place of XOR drawing on the screen. It
// covers the control, lets the mouse through and shows only what OnPaint draws;
// hiding it brings back exactly what was there.
#include "platform/widgets/canvas.h"
#include <QWidget>
#include <functional>

class TOverlay : public QWidget
{
public:
    explicit TOverlay(QWidget *over);
    // Paints the feedback in the covered widget's coordinates.
    std::function<void(TCanvas &)> OnPaint;
    void ShowOverlay();
    void HideOverlay() { hide(); }
    // Repaints after the feedback moved.
    void Changed() { update(); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};
