#pragma once
// Helpers of the resizable drop-down windows (the combo items' tree and lookup
// drop-downs, the blob editor's popup): the height of the size-grip bar, the
// corner of the window that faces away from its owner and its hit-test code,
// the flat close button in the grip bar and the size grip mirrored to point
// into its corner. Free functions without state.
#include "platform/widgets/canvas.h"

// Corners: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
enum TDropDownCorner : int { dcTopLeft = 0, dcTopRight = 1, dcBottomLeft = 2, dcBottomRight = 3 };

// Height of the grip bar at the edge of a drop-down window.
int GetDropDownGripBarHeight();
// The corner of the popup farthest from the owner (both rectangles on the screen).
int FindGripCorner(const TRect &ownerRect, const TRect &popupRect);
// HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT or HTBOTTOMRIGHT.
int GetGripCornerHitCode(int corner);
// The close button's rectangle in the grip strip: at the end away from the grip.
TRect DropDownCloseButtonRect(const TRect &strip, int corner);
// Draws the close button into the grip bar and leaves its rectangle in rect.
void DrawDropDownCloseButton(TCanvas &dc, TRect &rect, bool hot, int corner, bool pressed);
// Draws the size grip into the corner of rect and leaves the grip's cell in rect.
void PaintSizeGripCorner(TCanvas &dc, TRect &rect, int corner);
