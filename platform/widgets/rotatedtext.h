#pragma once
// Text turned by 270 degrees (it runs from top to bottom), as a font with an
// escapement of -900 drew it: the origin is the top-left corner of the
// unturned text, which after turning lies at the top-right of the drawn run.
#include "platform/widgets/canvas.h"

// Draws s with the canvas font and text colour; the run starts at (x, y) and
// goes down; the cell's top edge lies on x and the cell extends to the left.
void TextOutRotated270(TCanvas &canvas, int x, int y, const QString &s);
