#pragma once
// Other programs' windows on an X11 display: finding the window of a running
// program, activating it, and sending it keys and mouse clicks through the XTest
// extension, and the titles, processes and icons of the visible top-level
// windows. libX11 and libXtst are loaded at run time, so the program runs
// without them; without an X11 display (no $DISPLAY, Wayland without Xwayland,
// the offscreen platform) every function reports failure and does nothing.
#include <QImage>
#include <QList>
#include <QString>

namespace shell {

using WindowId = quint64;   // an X11 window; 0 is none

// An X11 display with the XTest extension can be used now.
bool hasX11Display();

// First managed top-level window, topmost first, whose process runs a program
// file with the file-name part of program (folder and case ignored). A
// minimized window counts. 0 when there is none or no display.
WindowId findWindowOfProgram(const QString &program);

// A visible top-level window: its title (_NET_WM_NAME, else WM_NAME) and
// the process that made it (_NET_WM_PID, 0 when unknown).
struct TopLevelWindow
{
    WindowId Id = 0;
    QString Title;
    qint64 ProcessId = 0;
};
// The top-level windows that are shown or minimized, topmost first (the
// window manager's client list, else the root window's mapped children).
QList<TopLevelWindow> visibleTopLevelWindows();
// The window's icon (_NET_WM_ICON): of its pictures the smallest one at least
// size x size (else the largest), scaled to size x size; null when it has none.
QImage windowIcon(WindowId window, int size);

bool isWindowMinimized(WindowId window);
// Restores a minimized window, raises it and gives it the input focus.
bool activateWindow(WindowId window);

// Presses and/or releases the key of a classic virtual-key code (VK_RETURN 13,
// 'A' 65, VK_F1 112, ...) in window (activated first; 0: the focused window).
bool sendVirtualKey(WindowId window, int virtualKey, bool press, bool release);
// Presses the key that types character c on the current keyboard layout.
bool pressKeyForCharacter(QChar c);

// Clicks mouse button 'L', 'M' or 'R' (double-click for 'D', always with the
// left button) at x, y in window coordinates; at the current pointer position
// for (-1, -1) except for 'D'. Other letters do nothing and give false.
bool sendMouseClick(WindowId window, QChar button, int x, int y);

// Name the X11 layer uses for a virtual-key code (a keysym name such as
// "Return", "a", "F1"); empty for codes without a key.
QString keysymNameOfVirtualKey(int virtualKey);

} // namespace shell
