#pragma once
// TCustomControl: the base of our own controls (a QWidget painted by us).
//
// - Non-client area: SetNonClientInsets() reserves a frame around the client
//   area; the control paints it in NCPaint() and answers NCHitTest(). Its own
//   scroll bars (SetScrollInfo) sit inside the frame, right and bottom. All
//   client coordinates (Paint, mouse, ClientRect) start at the client's corner.
// - Keys arrive split: KeyDown (virtual key, shift), KeyPress (character, with
//   the control codes 3, 8, 9, 13, 22, 24, 27 for Ctrl+C, Backspace, Tab, Enter,
//   Ctrl+V, Ctrl+X, Esc) and KeyUp. A key zeroed in KeyDown still gives its
//   KeyPress unless RemovePendingKeyPress() was called, as with the classic
//   message queue. GetDlgCode() decides which keys the control takes before its
//   window does: Tab needs DLGC_WANTTAB, arrows DLGC_WANTARROWS, Enter and Esc
//   inside a dialog DLGC_WANTALLKEYS.
// - Timers: SetTimer / KillTimer by id, fired through TimerEvent() on the
//   control's clock (TClock::Default() unless SetClock was called).
// - No exception leaves an event handler: each runs inside GuardedCall.
#include "platform/widgets/canvas.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/tobject.h"
#include <QWidget>
#include <map>

// The state of a key or mouse button now: negative while it is down. Known for
// VK_SHIFT, VK_CONTROL, VK_MENU and the mouse buttons; 0 for other keys.
short GetKeyState(int vk);
// The shift state of keyboard and mouse now.
TShiftState GetCurrentShiftState();

struct TScrollInfo
{
    unsigned fMask = SIF_ALL;
    int nMin = 0;
    int nMax = 0;
    unsigned nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

enum TScrollBarStyle { ssRegular, ssFlat, ssHotTrack };

// What a drag over a control does (TControlDrag): comes in, moves, goes.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

using TKeyEvent = std::function<void(TObject *Sender, Word &Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject *Sender, QChar &Key)>;
using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent = std::function<void(TObject *Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool &Handled)>;

class TCustomControl : public QWidget, public TObject
{
public:
    explicit TCustomControl(QWidget *parent = nullptr);
    ~TCustomControl() override;

    // ---- appearance ----
    TColor Color() const { return m_color; }
    void SetColor(TColor c);
    TFont &Font() { return m_font; }
    const TFont &Font() const { return m_font; }
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor c);
    // The client area is filled with Color before Paint unless this is off.
    void SetEraseBackground(bool on) { m_erase = on; }

    // ---- geometry (client coordinates) ----
    TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    TRect BoundsRect() const;                                  // in the parent's coordinates
    void SetBounds(int left, int top, int width, int height);
    int Width() const { return width(); }
    int Height() const { return height(); }
    TPoint ClientOrigin() const;                               // client (0,0) in widget coordinates
    TPoint ClientToScreen(const TPoint &p) const;
    TPoint ScreenToClient(const TPoint &p) const;
    TPoint ClientToWidget(const TPoint &p) const;
    TPoint WidgetToClient(const TPoint &p) const;

    // ---- painting ----
    void Invalidate();
    void InvalidateRect(const TRect &clientRect);
    void InvalidateNC();
    void Update() { QWidget::repaint(); }
    // Moves the pixels of a client rectangle (the whole client when null) by
    // (dx, dy), clipped to clip when given, and invalidates what was uncovered.
    // Child windows stay where they are.
    void ScrollWindowEx(int dx, int dy, const TRect *scroll = nullptr, const TRect *clip = nullptr);
    // The canvas of the running paint (nullptr outside Paint / NCPaint).
    TCanvas *Canvas() const { return m_canvas; }
    // Paints the whole control into an image (tests, drag images).
    QImage PaintToImage();

    // ---- non-client area ----
    void SetNonClientInsets(const TRect &insets);
    TRect NonClientInsets() const { return m_insets; }

    // ---- focus ----
    bool Focused() const { return hasFocus(); }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    bool CanFocus() const;
    bool TabStop() const { return focusPolicy() & Qt::TabFocus; }
    void SetTabStop(bool on);
    void SetMouseCapture(bool on);
    bool MouseCapture() const { return m_capture; }

    // ---- timers ----
    void SetTimer(int id, int intervalMs);
    void KillTimer(int id);
    bool TimerActive(int id) const { return m_timers.count(id) != 0; }
    void SetClock(TClock *clock) { m_clock = clock; }
    TClock &Clock() const { return m_clock ? *m_clock : TClock::Default(); }
    // Time (on the clock) of the input event being handled.
    qint64 MessageTime() const { return m_messageTime; }

    // ---- scroll bars ----
    int SetScrollInfo(int bar, const TScrollInfo &info, bool redraw = true);
    bool GetScrollInfo(int bar, TScrollInfo &info) const;
    int GetScrollPos(int bar) const;
    int SetScrollPos(int bar, int pos, bool redraw = true);
    void SetScrollRange(int bar, int minPos, int maxPos, bool redraw = true);
    void ShowScrollBar(int bar, bool show);
    bool ScrollBarVisible(int bar) const;
    void SetScrollBarStyle(TScrollBarStyle s);
    TScrollBarStyle ScrollBarStyle() const { return m_sbStyle; }
    // Delivers a scroll code as the classic WM_VSCROLL / WM_HSCROLL would.
    void SendScroll(int bar, int code, int pos = 0);
    // The rectangle of a scroll bar in widget coordinates (empty when hidden).
    TRect ScrollBarRect(int bar) const;

    // ---- dragging between this program's controls (controldrag.h) ----
    // A drag from a source control (this one or another) is over the control
    // at a client point: answer whether a drop there would be taken. Refused
    // unless a control takes drops.
    virtual bool DragOver(TObject *source, TPoint clientPt, TDragState state) { return false; }
    // What the source drags was dropped at a client point where the last
    // DragOver accepted.
    virtual void DragDrop(TObject *source, TPoint clientPt) {}

    // ---- keys (tests and forwarding) ----
    // Runs the KeyDown / KeyPress / KeyUp split for a key as if it was typed.
    void SendKey(Word vk, TShiftState shift, QChar ch = QChar());

    // ---- published events ----
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnClick, OnDblClick, OnEnter, OnExit, OnResize, OnMouseEnter, OnMouseLeave;

    // Shift state of Qt modifiers and buttons.
    static TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
    // The virtual key of a Qt key (0 when there is none).
    static Word VirtualKeyOf(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // The KeyPress character of a key event (null QChar when it gives none).
    static QChar KeyPressCharOf(int qtKey, Qt::KeyboardModifiers mods, const QString &text);

protected:
    virtual void Paint() {}
    virtual void NCPaint(TCanvas &canvas) {}
    // Hit test of a point in widget coordinates.
    virtual int NCHitTest(const TPoint &widgetPt);
    virtual void NCMouseDown(int hit, TMouseButton button, TShiftState shift, const TPoint &widgetPt) {}

    virtual void KeyDown(Word &key, TShiftState shift);
    virtual void KeyPress(QChar &key);
    virtual void KeyUp(Word &key, TShiftState shift);
    virtual unsigned GetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void RemovePendingKeyPress() { m_dropKeyPress = true; }

    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Click();
    virtual void DblClick();
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void DoEnter();
    virtual void DoExit();
    virtual void Resize();
    virtual void TimerEvent(int id) {}
    virtual void WMVScroll(int code, int pos) {}
    virtual void WMHScroll(int code, int pos) {}
    virtual void FontChanged() { Invalidate(); }

    // Qt side.
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    struct ScrollBar
    {
        TScrollInfo info;
        bool visible = false;
        bool forced = false;     // ShowScrollBar(true)
        bool disabled = false;   // SIF_DISABLENOSCROLL with nothing to scroll
    };
    enum class SbPart { None, ArrowUp, PageUp, Thumb, PageDown, ArrowDown };
    struct SbTrack
    {
        int bar = -1;
        SbPart part = SbPart::None;
        int grabOffset = 0;
        int repeatTimer = 0;
        TPoint lastPt;
    };

    void paintScrollBar(TCanvas &c, int bar);
    void thumbGeometry(int bar, int &trackStart, int &trackLen, int &thumbStart, int &thumbLen) const;
    SbPart scrollPartAt(int bar, const TPoint &widgetPt) const;
    void scrollMouseDown(int bar, const TPoint &widgetPt);
    void scrollMouseMove(const TPoint &widgetPt);
    void scrollMouseUp();
    void scrollRepeat();
    void updateScrollVisibility(int bar);
    void dispatchKeyDown(QKeyEvent *e);
    void fireTimer(int id);
    TMouseButton buttonOf(Qt::MouseButton b) const;

    TColor m_color = clBtnFace;
    TFont m_font;
    TCursor m_cursor = crDefault;
    bool m_erase = true;
    TRect m_insets;
    TCanvas *m_canvas = nullptr;
    bool m_capture = false;
    bool m_dropKeyPress = false;
    bool m_clickPending = false;
    Qt::MouseButtons m_clientButtons;   // buttons pressed inside the client area
    bool m_overFrame = false;           // the arrow is shown over the frame and scroll bars
    TClock *m_clock = nullptr;
    qint64 m_messageTime = 0;
    std::map<int, int> m_timers;  // id -> clock handle
    ScrollBar m_sb[2];
    SbTrack m_track;
    TScrollBarStyle m_sbStyle = ssRegular;
};
