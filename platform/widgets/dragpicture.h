#pragma once
// TDragPicture: the picture of a drag where it leaves the control it came
// from. A frameless top-level window above the others follows the cursor; it
// never takes the focus and lets every mouse event through to what lies below.
#include "platform/widgets/wintypes.h"
#include <QImage>
#include <memory>

class QWidget;

class TDragPicture
{
public:
    TDragPicture();
    ~TDragPicture();
    TDragPicture(const TDragPicture &) = delete;
    TDragPicture &operator=(const TDragPicture &) = delete;

    // Shows the image with its top-left corner at a screen point.
    void Show(const QImage &image, TPoint screenTopLeft);
    void Hide();
    bool Shown() const;
    // Where the picture stands on the screen (empty when hidden).
    TRect ScreenRect() const;
    QImage Image() const { return m_image; }
    // The window showing the picture (input passes through it).
    QWidget *Window() const;

private:
    class PictureWindow;
    std::unique_ptr<PictureWindow> m_window;
    QImage m_image;
};
