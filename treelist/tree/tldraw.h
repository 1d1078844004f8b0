#pragma once
// Drawing primitives of the tree list: panel faces, indicator marks, tree and
// node buttons, sort marks, focus frames and tree lines. They draw on a canvas
// and leave its font, pen, brush and clip as they found them.
#include "platform/widgets/canvas.h"
#include "platform/widgets/wintypes.h"
#include "treelist/tree/tloptions.h"

class QImage;
class TImageList;

// Look of a face: 0 standard 3-D, 1 flat, 2 ultra-flat with single-line frames.
enum TuxFaceLook : int { flStandard = 0, flFlat = 1, flUltraFlat = 2 };
TuxFaceLook FaceLookOf(TuxLookAndFeel lookAndFeel);

// Place of a header inside its band row: alone, last, first or in the middle.
enum TuxEdgeMode : int { emAlone = 0, emLast = 1, emFirst = 2, emMiddle = 3 };

// The 9 x 9 expand box of the standard tree centred at x = rect's centre, y = centreY.
void DrawTreeButton(TCanvas &canvas, const TRect &rect, int centreY, bool collapsed);
// The 11 x 11 flat box of the ultra-flat Outlook look, centred in rect.
void DrawFlatNodeButton(TCanvas &canvas, const TRect &rect, bool collapsed);
// The raised 12 x 12 Outlook button, centred in rect.
void DrawOutlookNodeButton(TCanvas &canvas, const TRect &rect, bool expanded);
// An 8 x 7 triangle outline around rect's centre, pointing up for an ascending mark.
void DrawSortMark(TCanvas &canvas, const TRect &rect, bool up);
// A header's drop-down button: a face with a small down arrow; state bit 4
// draws it pressed, bit 8 (the column is filtered) draws the arrow blue.
void DrawHeaderDropDownButton(TCanvas &canvas, const TRect &rect, int state, TuxFaceLook look);
// A band, header or corner face filled with brush; rect shrinks to the inside.
void DrawPanelFace(TCanvas &canvas, TRect &rect, const TBrush &brush, TuxFaceLook look, TuxEdgeMode edge, bool pressed);
// Flat right and bottom edge, then the fill; rect shrinks 1 pixel horizontally.
void DrawFlatPanel(TCanvas &canvas, TRect &rect, const TBrush &brush);
// The indicator face with the mark of the kind (a TuxIndicatorKind) centred.
void DrawIndicator(TCanvas &canvas, const TRect &rect, const TBrush &brush, TuxFaceLook look, int kind);
// The dotted focus rectangle, visible on any colour.
void DrawFocusFrame(TCanvas &canvas, const TRect &rect);
// Inverts the four 1-pixel edges of rect.
void InvertFrame(TCanvas &canvas, const TRect &rect);
// The image of a valid index centred in rect; nothing for an invalid one.
void DrawImageCentered(TCanvas &canvas, const TRect &rect, const TImageList &images, int index);
// A 1-pixel tree line: solid in lineColor, or dotted (every other pixel,
// starting with the parity of (x + y + phase)) on the background colour.
void FillTreeLine(TCanvas &canvas, const TRect &rect, TColor lineColor, TColor background, bool dotted, int phase);
