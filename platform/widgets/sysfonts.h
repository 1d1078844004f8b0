#pragma once
// The fixed system fonts beside the metrics table: the menu, status, small
// caption and icon title fonts of the classic desktop, the same on every
// machine so that the pixel figures of menus and bars hold.
#include "platform/widgets/graphics.h"

TFont GetMenuFont();          // "Tahoma", height -11
TFont GetStatusFont();        // "Tahoma", height -11
TFont GetSmallCaptionFont();  // "Tahoma", height -11, bold
TFont GetIconTitleFont();     // "Tahoma", height -11
