#pragma once
// The classic system metrics from a fixed table, so that pixel figures of our
// controls are the same on every desktop; the screen sizes come from the primary
// screen. Also the numeric cursor table: classic cursor numbers mapped onto Qt
// cursors, with room for the program's own cursors.
#include "platform/widgets/wintypes.h"
#include <QCursor>

enum : int {
    SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
    SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
    SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14,
    SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21,
    SM_SWAPBUTTON = 23, SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31,
    SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXMINTRACK = 34, SM_CYMINTRACK = 35,
    SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXICONSPACING = 38, SM_CYICONSPACING = 39,
    SM_CXEDGE = 45, SM_CYEDGE = 46, SM_CXSMICON = 49, SM_CYSMICON = 50, SM_CYSMCAPTION = 51,
    SM_CXSMSIZE = 52, SM_CYSMSIZE = 53, SM_CXMENUSIZE = 54, SM_CYMENUSIZE = 55,
    SM_CXDRAG = 68, SM_CYDRAG = 69, SM_CXMENUCHECK = 71, SM_CYMENUCHECK = 72,
    SM_MOUSEWHEELPRESENT = 75, SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79, SM_CMONITORS = 80
};

int GetSystemMetrics(int index);
// Other classic system values.
int GetDoubleClickTime();       // 500 ms
int GetCaretBlinkTime();        // 530 ms
int GetWheelScrollLines();      // 3
int GetKeyboardDelay();         // first auto-repeat after 250 ms (scroll arrows, spin buttons)
int GetKeyboardRepeatInterval(); // then every 33 ms

// ---- Cursors -------------------------------------------------------------------
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22, crSize = -22;

// The Qt cursor of a cursor number; unknown numbers give the arrow.
QCursor CursorOf(TCursor id);
// Registers (or replaces) a cursor under a number, e.g. a control library's own.
void SetScreenCursor(TCursor id, const QCursor &cursor);
void RemoveScreenCursor(TCursor id);
bool HasScreenCursor(TCursor id);
