// Sizing by the mouse: the limits of every sizing line and the sharing of
// widths when a band or column gets a new width.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include "platform/widgets/updatebracket.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int kFullSizeLimit = 100000;

// Shares newTotal over the old widths in their proportion; the last takes the
// remainder, so the sum is exactly newTotal.
std::vector<int> shareWidths(const std::vector<int> &old, int newTotal)
{
    std::vector<int> result(old.size(), 0);
    const int oldTotal = std::accumulate(old.begin(), old.end(), 0);
    int given = 0;
    for (size_t i = 0; i < old.size(); ++i) {
        if (i + 1 == old.size())
            result[i] = newTotal - given;
        else
            result[i] = oldTotal > 0 ? MulDiv(old[i], newTotal, oldTotal) : 0;
        given += result[i];
    }
    return result;
}

} // namespace

std::vector<int> TCustomuxTreeList::rowWidthsWithoutIndent(int visibleBand, int row) const
{
    std::vector<int> widths = GetRowDisplayWidths(visibleBand, row);
    if (visibleBand == 0 && !widths.empty()) {
        const int indent = GetIndentAreaWidth();
        if (widths.size() > 1)
            widths.front() -= indent;
        else
            widths.back() -= indent;
    }
    return widths;
}

int TCustomuxTreeList::columnLeft(int column)
{
    for (const TuxTreeListDrawHeader &h : drawInfo().Headers)
        if (h.AbsoluteIndex == column)
            return h.HeaderRect.left;
    return 0;
}

// ---- limits ----------------------------------------------------------------------------------

void TCustomuxTreeList::GetBandSizingLimits(int visibleBand, int &minX, int &maxX)
{
    int left = 0;
    for (const TuxTreeListDrawBand &b : drawInfo().Bands)
        if (b.BandIndex == visibleBand)
            left = b.BandRect.left;
    minX = left + GetBandMinWidth(visibleBand) + (visibleBand == 0 ? GetIndentAreaWidth() : 0);
    maxX = CanBandFullSize() ? kFullSizeLimit : ClientWidth() - 2;
}

void TCustomuxTreeList::GetColumnSizingLimits(int column, int &minX, int &maxX)
{
    const TuxTreeListDrawInfo &info = drawInfo();
    const TuxTreeListDrawHeader *header = nullptr;
    for (const TuxTreeListDrawHeader &h : info.Headers)
        if (h.AbsoluteIndex == column)
            header = &h;
    const int left = header ? header->HeaderRect.left : 0;
    const bool first = header && header->BandIndex == 0 && header->ColIndex == 0;
    minX = left + GetColumnMinWidth(column) + (first ? GetIndentAreaWidth() : 0);
    if (!IsAutoWidth() && CanColumnFullSize()) {
        maxX = kFullSizeLimit;
    } else if (IsHeaderWidthLimited()) {
        maxX = ClientWidth() - 1;
    } else {
        maxX = header ? header->HeaderRect.right : left;
        if (header)
            for (const TuxTreeListDrawBand &b : info.Bands)
                if (b.BandIndex == header->BandIndex)
                    maxX = b.BandRect.right;
    }
}

void TCustomuxTreeList::GetRowSizingLimits(TuxTreeListNode *node, int &minY, int &maxY)
{
    const TRect r = GetNodeRect(node);
    const int top = r.top;
    minY = top + (node ? GetRowHeight(node, GetMinRowLineHeight(), true) : GetMinRowLineHeight());
    const TuxTreeListDrawInfo &info = drawInfo();
    maxY = (!info.FooterRect.IsEmpty() ? info.FooterRect.top : ClientHeight()) - 1;
}

int TCustomuxTreeList::GetRowLineCountForHeight(TuxTreeListNode *node, int height)
{
    const int minimal = GetMinRowLineHeight();
    if (!node || height < minimal)
        return m_rowLineHeight;
    int best = minimal;
    for (int line = minimal; line <= height; ++line) {
        if (GetRowHeight(node, line, true) > height)
            break;
        best = line;
    }
    GetRowHeight(node, m_rowLineHeight, true);    // the cached height of the row stays the shown one
    return best;
}

// ---- sharing widths ---------------------------------------------------------------------------

void TCustomuxTreeList::SizeBandAutoWidth(int visibleBand, int width)
{
    const int bands = GetVisibleBandCount();
    if (visibleBand < 0 || visibleBand >= bands)
        return;
    std::vector<int> old(size_t(bands), 0);
    for (int b = 0; b < bands; ++b)
        old[size_t(b)] = GetBandDisplayWidth(b);
    // The bands after the sized one share the change, or those before the last one.
    const bool last = visibleBand == bands - 1;
    const int from = last ? 0 : visibleBand + 1, to = last ? visibleBand : bands;
    std::vector<int> range(old.begin() + from, old.begin() + to);
    const int oldTotal = std::accumulate(range.begin(), range.end(), 0);
    const int newTotal = oldTotal + old[size_t(visibleBand)] - width;
    std::vector<int> widths = old;
    widths[size_t(visibleBand)] = width;
    if (!range.empty() && oldTotal > 0) {
        const std::vector<int> shared = shareWidths(range, newTotal);
        std::copy(shared.begin(), shared.end(), widths.begin() + from);
    }
    {
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
        if (!range.empty() && oldTotal > 0)
            ScaleHiddenBandWidths(newTotal, oldTotal);
        for (int b = 0; b < bands; ++b) {
            if (IsBandHeaderWidth()) {
                ColumnsChanged();
                ScaleBandColumns(b, widths[size_t(b)]);
            } else {
                SetVisibleBandWidth(b, widths[size_t(b)]);
            }
        }
    }
    DoChangedColumnsWidth();
}

void TCustomuxTreeList::SizeColumnInRow(int visibleBand, int column, int width)
{
    const int row = GetColumnRowIndex(column);
    const int count = GetRowColumnCount(visibleBand, row);
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (GetColumnAt(visibleBand, row, i) == column)
            index = i;
    if (index < 0)
        return;
    const std::vector<int> old = rowWidthsWithoutIndent(visibleBand, row);
    const bool last = index == count - 1;
    const int from = last ? 0 : index + 1, to = last ? index : count;
    std::vector<int> range(old.begin() + from, old.begin() + to);
    const int oldTotal = std::accumulate(range.begin(), range.end(), 0);
    const int newTotal = oldTotal + old[size_t(index)] - width;
    std::vector<int> widths = old;
    widths[size_t(index)] = width;
    if (!range.empty() && oldTotal > 0) {
        const std::vector<int> shared = shareWidths(range, newTotal);
        std::copy(shared.begin(), shared.end(), widths.begin() + from);
    }
    const int bandWidth = GetBandDisplayWidth(visibleBand);
    {
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
        if (!range.empty() && oldTotal > 0)
            ScaleHiddenColumnWidths(visibleBand, newTotal, oldTotal);
        for (int i = 0; i < count; ++i)
            SetColumnWidth(GetColumnAt(visibleBand, row, i), widths[size_t(i)]);
        if (IsBandHeaderWidth() && bandWidth > 0) {
            // The band's other rows follow the sized row's new sum.
            int rowSum = 0;
            for (int i = 0; i < count; ++i)
                rowSum += GetColumnWidth(GetColumnAt(visibleBand, row, i));
            for (int r = 0, rows = GetBandRowCount(visibleBand); r < rows; ++r)
                if (r != row)
                    for (int i = 0, n = GetRowColumnCount(visibleBand, r); i < n; ++i) {
                        const int c = GetColumnAt(visibleBand, r, i);
                        SetColumnWidth(c, MulDiv(GetColumnWidth(c), rowSum, bandWidth));
                    }
        }
    }
    DoChangedColumnsWidth();
}

void TCustomuxTreeList::SizeColumn(int visibleBand, int column, int width)
{
    const int row = GetColumnRowIndex(column);
    const int oldBand = GetBandDisplayWidth(visibleBand);
    const std::vector<int> sizedRow = rowWidthsWithoutIndent(visibleBand, row);
    int oldWidth = GetColumnWidth(column);
    for (int i = 0, n = GetRowColumnCount(visibleBand, row); i < n; ++i)
        if (GetColumnAt(visibleBand, row, i) == column)
            oldWidth = sizedRow[size_t(i)];
    const int newBand = std::max(oldBand + width - oldWidth, 1);
    {
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
        for (int r = 0, rows = GetBandRowCount(visibleBand); r < rows; ++r) {
            const int n = GetRowColumnCount(visibleBand, r);
            if (n == 0)
                continue;
            std::vector<int> widths = rowWidthsWithoutIndent(visibleBand, r);
            for (int i = 0; i < n; ++i) {
                const int c = GetColumnAt(visibleBand, r, i);
                if (r == row)
                    widths[size_t(i)] = c == column ? width : widths[size_t(i)];
                else if (oldBand > 0)
                    widths[size_t(i)] = MulDiv(widths[size_t(i)], newBand, oldBand);
            }
            // The last column of every row takes what is left of the band.
            const int others = std::accumulate(widths.begin(), widths.end() - 1, 0);
            widths.back() = newBand - others;
            for (int i = 0; i < n; ++i)
                SetColumnWidth(GetColumnAt(visibleBand, r, i), widths[size_t(i)]);
        }
        if (oldBand > 0)
            ScaleHiddenColumnWidths(visibleBand, newBand, oldBand);
        SetVisibleBandWidth(visibleBand, newBand);
    }
    DoChangedColumnsWidth();
}

void TCustomuxTreeList::ScaleBandColumns(int visibleBand, int width)
{
    const int old = GetBandDisplayWidth(visibleBand);
    {
        TUpdateBracket<TCustomuxTreeList> bracket(*this);
        if (old > 0) {
            for (int r = 0, rows = GetBandRowCount(visibleBand); r < rows; ++r) {
                const std::vector<int> widths = rowWidthsWithoutIndent(visibleBand, r);
                for (int i = 0, n = GetRowColumnCount(visibleBand, r); i < n; ++i)
                    SetColumnWidth(GetColumnAt(visibleBand, r, i), MulDiv(widths[size_t(i)], width, old));
            }
            ScaleHiddenColumnWidths(visibleBand, width, old);
        }
        SetVisibleBandWidth(visibleBand, width);
    }
}
