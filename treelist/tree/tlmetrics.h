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

// Shares the available width of a band row among its columns: fixed-width
// columns keep their width, the others share the rest in proportion to their
// stored widths; a column whose share falls below its minimum gets the minimum
// and the sharing restarts without it. The last column takes what is left of
// fullWidth, so the widths always add up exactly.
std::vector<int> DistributeRowWidths(int available, int fullWidth, const std::vector<TuxRowColumnWidth> &columns);
