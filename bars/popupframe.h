#pragma once
// The resizable frame of the combo items' pop-up windows (the lookup combo's
// grid): a thin border and, when the window may be resized, a strip at the
// edge away from the item with the size grip in the far corner and a close
// button at the strip's other end. The window forwards its non-client
// painting, hit tests and mouse to this helper.
#include "platform/widgets/control.h"
#include "platform/widgets/dropdownwindow.h"

#include <QPoint>
#include <QRect>
#include <functional>

class TuxBarPopupFrame
{
public:
    explicit TuxBarPopupFrame(TCustomControl *window) : m_window(window) {}

    // Whether the strip with grip and close button is shown.
    bool Resizable() const { return m_resizable; }
    int GripCorner() const { return m_corner; }
    // Sets the strip and the grip corner (the one away from the owner's
    // rectangle; both on the screen) and the window's non-client insets.
    void Setup(bool resizable, const TRect &ownerRect, const TRect &popupRect);
    void Setup(bool resizable, int corner);
    int StripHeight() const { return m_resizable ? GetDropDownGripBarHeight() : 0; }
    bool StripAtTop() const { return m_corner == dcTopLeft || m_corner == dcTopRight; }
    TSize MinimumSize = TSize(100, 100);

    // Close button and grip (widget coordinates; empty without strip).
    TRect CloseButtonRect() const;
    TRect GripRect() const;
    bool Hot() const { return m_hot; }
    bool Pressed() const { return m_pressed; }

    void Paint(TCanvas &canvas);
    // HTCLIENT when the point is not the frame's.
    int HitTest(const TPoint &widgetPt) const;
    // A press on the frame: sizing from the grip, or the close button.
    void MouseDown(int hit, const TPoint &widgetPt);
    // True while the frame handles the mouse (sizing or the pressed button).
    bool Tracking() const { return m_sizing || m_pressed; }
    void MouseMove(const QPoint &global);
    void MouseUp(const QPoint &global);
    // The mouse moved over the window without a button (hot close button).
    void Hover(const TPoint &widgetPt);
    void MouseLeft();

    // The close button was released over itself.
    std::function<void()> OnClose;
    // The window was resized by the grip (after each step).
    std::function<void()> OnSized;

private:
    void setHot(bool hot);
    TCustomControl *m_window;
    bool m_resizable = false;
    int m_corner = dcBottomRight;
    bool m_hot = false;
    bool m_pressed = false;
    bool m_sizing = false;
    QPoint m_sizingStart;
    QRect m_sizingGeometry;
};
