#pragma once
// Helpers shared by the component libraries: the process-wide halftone brush and
// the work area of the monitor at a point.
#include "platform/widgets/graphics.h"
#include "platform/widgets/wintypes.h"

// The process-wide halftone brush: an 8 x 8 checkerboard pattern whose set
// pixels take the canvas text colour.
const TBrush &HalftoneBrush();

// The work area of the monitor that contains the point (or the nearest one).
TRect GetWorkAreaAtPoint(const TPoint &point);
