#pragma once
// The screen-to-window point conversion of non-client hit tests.
#include "platform/widgets/wintypes.h"

class QWidget;

// Converts a screen point to coordinates relative to the window's outer
// top-left corner (client coordinates plus the client area's offset).
bool WindowPointFromScreen(QWidget *window, TPoint &point);
