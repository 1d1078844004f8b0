#pragma once
// The base of the popups that drop-down editors open (calculator, calendar, blob
// popup): a window that never takes the focus, with the popup frame and shadow
// in its non-client area, which gives the focus back to its editor and tells
// the editor, after the current event, that it closed.
#include "platform/widgets/popup.h"
#include "treelist/editors/editstyle.h"

#include <QRegion>

class TuxInplaceEdit;

// Width of the popup frame of a border kind on each side (0 for pbDefault).
int PopupFrameWidth(TuxPopupBorder borderKind);
// Draws the frame (and shadow, and size grip) into the rectangle and leaves the
// rectangle at the inside of the frame.
void DrawPopupFrame(TCanvas &dc, TRect &rect, TuxPopupBorder borderKind, int shadowSize, bool shadow,
                    bool sizeGrip);
// The window region of a popup of that size: with a shadow the two corners
// beside the shadow stay transparent; without, none (the whole window).
QRegion PopupShadowRegion(int width, int height, bool shadow, int shadowSize);

class TuxInplacePopupControl : public TPopupWindow
{
public:
    // owner: the control the popup floats over when it is not the editor's
    // (a list a control drops down without an editor).
    explicit TuxInplacePopupControl(TuxInplaceEdit *editor, QWidget *owner = nullptr);

    TuxPopupBorder BorderKind() const { return m_borderKind; }
    void SetBorderKind(TuxPopupBorder value);
    bool Shadow() const { return m_shadow; }
    void SetShadow(bool value);
    int ShadowSize() const { return m_shadowSize; }
    bool PaintFrame() const { return m_paintFrame; }
    void SetPaintFrame(bool value);
    TuxInplaceEdit *Editor() const { return m_editor; }

    // Hides the popup; while the application is active the editor gets the
    // focus back; then, after the current event, OnPopupClosed runs.
    virtual void ClosePopup();
    // Shows the popup at a screen point without taking the editor's focus.
    virtual void ShowPopup(const TPoint &screenPos);

    // The editor's handling of the closed popup (its drop-down state ends).
    std::function<void()> OnPopupClosed;

protected:
    void NCPaint(TCanvas &canvas) override;
    void Resize() override;
    void CloseUp(bool outsideClick) override;

private:
    void updateFrame();

    TuxPopupBorder m_borderKind = pbFrame3D;
    bool m_shadow = false;
    int m_shadowSize = 2;
    bool m_paintFrame = true;
    TuxInplaceEdit *m_editor = nullptr;
};
