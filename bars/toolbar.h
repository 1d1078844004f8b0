#pragma once
// TuxBarControl: the window of one bar, docked in a dock site or floating as a
// small frameless tool window. It lays out its links in a row, a column or
// wrapped rows, answers the size queries of the dock sites, paints its grip,
// caption strip, separators and quick-customize marker, and adds menu mode
// (keyboard access) and the press handling of toolbars.
#include "bars/barcontrol.h"
#include <QPointer>

class TuxBar;
class TOverlay;

class TuxBarControl : public TCustomuxBarControl
{
public:
    TuxBarControl(TuxBarManager *manager, TuxBar *bar);
    ~TuxBarControl() override;

    TuxBar *Bar() const { return m_bar; }
    bool RotateWhenVertical() const override;
    void SetDockingStyle(TuxBarDockingStyle style) override;
    // Moves the window to the dock site of the style (or floats it).
    void ChangeDockingStyle(TuxBarDockingStyle style);
    TFont MenuFont() const override;
    bool AllowsCustomizing() const override;
    void GetItemRect(TuxBarItemControl *control, TRect &rect) const override;
    void RepaintItem(TuxBarItemControl *control) override;
    void RebuildBar() override;
    void SetActive(bool value) override;
    // The quick-customize marker: 0 off, 1 hot, 2 open (the quick window shows).
    void SetMarkState(int state) override;
    void SelectItem(TuxBarItemControl *control) override;
    void DeactivateChain() override;
    void CalcMetrics() override;

    // ---- layout ----
    void CalcLayout();
    bool HasMarker() const;
    TRect GetMarkerRect() const;
    bool HasHiddenLinks = false;
    bool Recreating = false;

    // ---- sizes (client sizes in a docking style) ----
    int GetMinWidth(TuxBarDockingStyle style);
    int GetMinHeight(TuxBarDockingStyle style);
    int GetMaxWidth(TuxBarDockingStyle style);
    int GetMaxHeight(TuxBarDockingStyle style);
    TSize CalcSizeForWidth(TuxBarDockingStyle style, int width);
    TSize CalcSizeForHeight(TuxBarDockingStyle style, int height);
    // The window size in a style (client size plus non-client).
    TSize GetSizeForStyle(TuxBarDockingStyle style);
    void SavePosition();

    // ---- dock layout working values (kept by the dock site) ----
    int MinLength = 0, MaxLength = 0, LayoutPos = 0, LayoutRowPos = 0, LayoutLength = 0, LayoutThickness = 0;

    // ---- menu mode ----
    void Activate(TuxBarItemControl *control);
    void Deactivate();
    // Set while a top-level menu of the bar is open (selecting another entry opens its menu).
    bool DropDownMode() const { return m_dropDownMode; }
    void SetDropDownMode(bool value) { m_dropDownMode = value; }

    // The widget that had the focus when the bar entered menu mode; it gets
    // the focus back when menu mode ends.
    QWidget *PrevFocus() const { return m_prevFocus; }

    // ---- caption buttons of the main-menu bar ----
    // A maximised MDI child whose window has a system menu shows minimize,
    // restore and close; else ShowCloseButton shows only a close button.
    enum { cbMinimize = 0, cbRestore = 1, cbClose = 2 };
    bool ShowsMDIButtons() const;
    bool HasCaptionButtons() const;
    int CaptionButtonWidth() const;
    int CaptionButtonHeight() const;
    // The room the buttons take in the link layout of a style: the width and
    // the height of their block (0 without buttons).
    int CaptionButtonsWidth(TuxBarDockingStyle style) const;
    int CaptionButtonsHeight(TuxBarDockingStyle style) const;
    // A button's rectangle (client coordinates); empty when it is not shown.
    TRect CaptionButtonRect(int index) const;
    bool CaptionButtonEnabled(int index) const;
    // The shown button at a client point, -1 for none.
    int CaptionButtonAt(const TPoint &clientPt) const;
    // The pressed button (-1 for none) and whether the cursor is over it.
    int PressedCaptionButton() const { return m_captionPressed; }
    bool PressedCaptionButtonPushed() const { return m_captionPressed >= 0 && m_captionOver; }
    // Releases a pressed button without its action and lays the bar out anew.
    void CancelCaptionButton();

    // Leaves the bar and its dock site at once and is freed later.
    void Retire();

    // Places and sizes the window (docked: in its site; floating: on screen,
    // never wholly off the work area).
    void SetWindowBounds(const TRect &r);
    // A floating window's rectangle moved back to the work area of the
    // monitor under the cursor on each axis where it lies wholly outside.
    static TRect KeepOnWorkArea(TRect r);

    // ---- sizing with the mouse ----
    // The edge of the floating window being dragged (HTLEFT, HTRIGHT, HTTOP or
    // HTBOTTOM; 0 when none).
    int SizingHit() const { return m_sizingHit; }
    // The window rectangle that dragging the edge hit to the proposed
    // rectangle gives: the links are wrapped for the proposed client width
    // (or height) and the window takes the size they need.
    TRect SizingRect(int hit, TRect proposed);
    // While customizing: the cursor is on a sizing edge of the selected edit
    // item, its right edge or its left one.
    bool SizingEdit() const { return m_sizingEdit; }
    bool SizingFromRight() const { return m_sizingFromRight; }
    // The proposed width while an edit item is sized (0 when none).
    int NewEditWidth() const { return m_newEditWidth; }
    // The bar's own hit code of the last hit test: 2 drag area, 0 or 1 on the
    // bar's controls, buttons and marker, else the frame's code.
    int HitTestCode() const { return m_hitTestCode; }
    // Non-client insets for the current style.
    void UpdateNonClient();

protected:
    void Paint() override;
    void NCPaint(TCanvas &canvas) override;
    int NCHitTest(const TPoint &widgetPt) override;
    void NCMouseDown(int hit, TMouseButton button, TShiftState shift, const TPoint &widgetPt) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void TimerEvent(int id) override;
    void KeyDown(Word &key, TShiftState shift) override;
    void DblClick() override;
    bool IsToolbar() const override { return true; }

private:
    int groupGap(TuxBarItemLink *link, bool firstInRow) const;
    int linkLength(TuxBarItemLink *link, bool vertical);
    int linkThickness(TuxBarItemLink *link, bool vertical);
    void ensureControls();
    // Sum of link lengths along a docked row with a gap before every group start.
    void measureRow(bool vertical, int available, int &length, int &thickness, bool &fits);
    TSize dockedSizeForLength(TuxBarDockingStyle style, int length);
    void paintSeparators(TCanvas &c);
    void paintMarker(TCanvas &c);
    bool closeButtonAt(const TPoint &widgetPt) const;
    TRect closeButtonRect() const;
    // Whether p (client) lies on a sizing edge of the selected edit item.
    bool editSizingEdgeAt(const TPoint &p, bool &fromRight) const;
    void updateEditSizingCursor(const TPoint &p);
    void moveEditSizing(int x);
    bool cursorOnMarker() const;
    // In enhanced style the marker turns hot under the cursor and off elsewhere.
    void trackMarker(bool onMarker);
    void endEditSizing();
    void paintCaptionButtons(TCanvas &c);
    void repaintCaptionButton(int index);
    // Presses a caption button at the client point (true when one took it).
    bool pressCaptionButton(const TPoint &p);
    // Ends a press: the action runs when the release is over the button.
    void releaseCaptionButton(const TPoint &p);
    void captionButtonAction(int index);
    // The window of the maximised MDI child (its sub-window frame when it has one).
    QWidget *mdiChildWindow() const;

    TuxBar *m_bar;
    int m_hitTestCode = 0;
    bool m_dropDownMode = false;
    bool m_closePressed = false;
    TPoint m_lastMovePos = TPoint(-1, -1);
    // Dragging an edge of the floating window.
    int m_sizingHit = 0;
    TPoint m_sizingStart;
    TRect m_sizingBounds;
    // Sizing an edit item while customizing.
    bool m_sizingEdit = false;
    bool m_sizingFromRight = false;
    bool m_editSizing = false;   // captured
    int m_newEditWidth = 0;
    TuxBarItemLink *m_sizingLink = nullptr;
    QPointer<TOverlay> m_sizingFrame;
    int m_captionPressed = -1;
    bool m_captionOver = false;
    QPointer<QWidget> m_prevFocus;
};
