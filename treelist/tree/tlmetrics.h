#pragma once
// Width arithmetic shared by the layout and the metrics of the tree list.
#include "platform/widgets/wintypes.h"

#include <vector>

struct TuxRowColumnWidth
{
    int Width = 0;      // stored width
    int MinWidth = 0;   // smallest width while sizable
    bool Sizable = true;
};

// The display widths of the columns of one band row in a band bandWidth
// wide. The columns' shares follow their stored widths (MulDiv, rounded to
// the nearest); a sizable column whose share falls below its minimum keeps its
// minimum, and the width left above all minimums goes to the others in
// proportion; a column that cannot be sized keeps its width. The last column
// takes what is left, so the widths always add up to bandWidth.
std::vector<int> RowDisplayWidths(int bandWidth, const std::vector<TuxRowColumnWidth> &columns);
