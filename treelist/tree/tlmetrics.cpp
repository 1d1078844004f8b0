// Metrics, band and column widths and row heights of the tree list.
#include "treelist/tree/tlmetrics.h"
#include "treelist/tree/tlimpl.h"

#include "treelist/tree/treelist.h"

#include "platform/runtime/scopeguard.h"
#include "platform/widgets/fontfamilies.h"

#include <QFontMetrics>
#include <algorithm>

std::vector<int> RowDisplayWidths(int bandWidth, const std::vector<TuxRowColumnWidth> &columns)
{
    const size_t n = columns.size();
    std::vector<int> widths(n, 0);
    if (n == 0)
        return widths;
    int b = bandWidth, wsum = 0, msum = 0;
    for (const TuxRowColumnWidth &c : columns) {
        wsum += c.Width;
        msum += c.Sizable ? c.MinWidth : c.Width;
    }
    auto share = [&](int width) { return wsum > 0 ? MulDiv(b, width, wsum) : 0; };
    // First pass: is any sizable column held at its minimum, and the stored
    // widths of the others.
    bool constrained = false;
    int free = 0;
    for (const TuxRowColumnWidth &c : columns) {
        if (!c.Sizable)
            continue;
        if (share(c.Width) < c.MinWidth)
            constrained = true;
        else
            free += c.Width;
    }
    // Second pass in row order; the last column takes the rest.
    int total = 0;
    for (size_t i = 0; i < n; ++i) {
        const TuxRowColumnWidth &c = columns[i];
        int w;
        if (i + 1 == n) {
            w = bandWidth - total;
        } else if (!c.Sizable) {
            w = c.Width;
            b -= c.Width;
            wsum -= c.Width;
            msum -= c.Width;
        } else {
            const int s = share(c.Width);
            if (free == wsum)
                w = s;
            else if (c.MinWidth >= s)
                w = c.MinWidth;
            else if (constrained)
                w = c.MinWidth + (free > 0 ? MulDiv(b - msum, c.Width, free) : 0);
            else
                w = s;
        }
        widths[i] = w;
        total += w;
    }
    return widths;
}

// ---- metrics ---------------------------------------------------------------------

int TCustomuxTreeList::GetBandPanelHeight(int rowCount) const
{
    if (!m_showBands)
        return 0;
    return rowCount * m_bandLineHeight + 5 + (m_lookAndFeel == lfStandard ? 1 : 0);
}

int TCustomuxTreeList::GetColumnLineHeight(int column) const
{
    if (!HasColumnFont(column))
        return 0;
    return QFontMetrics(FontForDrawing(GetColumnFont(column))).height() + 3;
}

int TCustomuxTreeList::GetMaxColumnLineHeight() const
{
    int result = 0;
    for (int i = 0, n = GetVisibleColumnCount(); i < n; ++i)
        result = std::max(result, GetColumnLineHeight(GetVisibleColumn(i)));
    return result;
}

void TCustomuxTreeList::measureFonts()
{
    auto &memo = d->fontMetrics;
    const TFontFace band = m_bandFont.Face(), header = m_headerFont.Face(), font = Font().Face(),
                    preview = m_previewFont.Face();
    if (memo.valid && memo.band == band && memo.header == header && memo.font == font && memo.preview == preview)
        return;
    const QFontMetrics fm(Font().toDrawingFont());
    memo.band = band;
    memo.header = header;
    memo.font = font;
    memo.preview = preview;
    memo.bandHeight = QFontMetrics(m_bandFont.toDrawingFont()).height();
    memo.headerHeight = QFontMetrics(m_headerFont.toDrawingFont()).height();
    memo.textHeight = fm.height();
    memo.digitWidth = fm.horizontalAdvance(QLatin1Char('0'));
    memo.previewHeight = QFontMetrics(m_previewFont.toDrawingFont()).height();
    memo.valid = true;
    ++memo.measures;
}

int TCustomuxTreeList::FontMeasureCount() const
{
    return d->fontMetrics.measures;
}

void TCustomuxTreeList::RecalcMetrics()
{
    if (m_loading || m_destroying)
        return;
    InvalidateLayout();
    const bool flat = m_lookAndFeel != lfStandard;
    const int headerPanelRows = GetHeaderPanelRowCount();
    const int headerLines = std::max(GetHeaderMinRowCount(), 1);
    measureFonts();
    const auto &measured = d->fontMetrics;
    m_bandLineHeight = measured.bandHeight;
    m_bandPanelHeight = GetBandPanelHeight(GetBandPanelRowCount());
    m_headerLineHeight = measured.headerHeight * headerLines + 5 + (flat ? 0 : 1);
    m_headerPanelHeight = m_showHeader ? m_headerLineHeight * headerPanelRows : 0;
    m_indicatorWidth = m_showIndicator ? GetGrIndicatorWidth() : 0;
    m_textHeight = measured.textHeight;
    m_footerLineHeight = m_textHeight + 7;
    m_footerHeight = m_showFooter ? m_footerLineHeight * headerPanelRows + 3 + (flat ? 0 : 1) : 0;
    const int gridGap = m_showGrid && m_showPreviewGrid ? 1 : 0;
    m_rowFooterHeight = m_footerLineHeight * headerPanelRows + 2 + gridGap;
    m_statusPanelHeight = IsStatusPanelVisible() ? std::max(m_textHeight + 5, 17) : 0;
    d->digitWidth = measured.digitWidth;

    int h = std::max(GetMinRowLineHeight(), 16);
    for (int x : {ImagesSize().height(), StateImagesSize().height(), GetMaxColumnLineHeight()})
        if ((h + gridGap) * headerPanelRows < x)
            h = x;
    h += gridGap;
    if (m_optionsEx.contains(aoInvertSelect))
        h += 2;
    m_minRowLineHeight = h;

    if (!m_defaultRowHeightAssigned || m_defaultRowHeight < m_minRowLineHeight)
        m_defaultRowHeight = m_minRowLineHeight;
    if (m_defaultRowHeight == m_minRowLineHeight)
        m_defaultRowHeightAssigned = false;
    m_rowLineHeight = m_defaultRowHeight;
    m_newItemRowHeight = headerPanelRows == 1 && m_showNewItemRow && GetVisibleBandCount() > 0
        ? m_rowLineHeight + (flat ? 5 : 6) : 0;
    m_previewLineHeight = measured.previewHeight;
    refreshCustomizeBox();

    // A relayout keeps a row list that still matches the tree.
    d->keepRows = true;
    {
        const auto keep = onScopeExit([this] { d->keepRows = false; });
        ResetCaches();
        AfterNodesChanged();
        // The row list is rebuilt before the scroll bars count the rows.
        d->fillRowsNow = true;
        const auto done = onScopeExit([this] { d->fillRowsNow = false; });
        BuildFlatLists();
        UpdateScrollBars();
        FitScrollPositions();
        BuildFlatLists();
    }
    AfterLayoutChanged();
    if (!d->flatValid)
        BuildFlatLists();
    update();
}

// ---- widths ------------------------------------------------------------------------

int TCustomuxTreeList::GetRowWidthSum(int visibleBand, int row) const
{
    int sum = 0;
    for (int i = 0, n = GetRowColumnCount(visibleBand, row); i < n; ++i)
        sum += GetColumnWidth(GetColumnAt(visibleBand, row, i));
    return sum;
}

int TCustomuxTreeList::GetRowMinWidthSum(int visibleBand, int row) const
{
    int sum = 0;
    for (int i = 0, n = GetRowColumnCount(visibleBand, row); i < n; ++i)
        sum += GetColumnMinWidth(GetColumnAt(visibleBand, row, i));
    return sum;
}

int TCustomuxTreeList::GetBandMinWidth(int visibleBand) const
{
    int result = CanSizeBand(visibleBand) ? GetVisibleBandMinWidth(visibleBand) : GetVisibleBandWidth(visibleBand);
    for (int r = 0, rows = GetBandRowCount(visibleBand); r < rows; ++r)
        result = std::max(result, GetRowMinWidthSum(visibleBand, r));
    return result;
}

int TCustomuxTreeList::GetBandPreferredWidth(int visibleBand) const
{
    int result = 0;
    if (IsBandHeaderWidth())
        for (int r = 0, rows = GetBandRowCount(visibleBand); r < rows; ++r)
            result = std::max(result, GetRowWidthSum(visibleBand, r));
    if (result == 0)
        result = GetVisibleBandWidth(visibleBand);
    return std::max(result, GetBandMinWidth(visibleBand));
}

TRect TCustomuxTreeList::GetBandsClientRect() const
{
    const int indicator = m_showIndicator ? GetGrIndicatorWidth() : 0;
    const TRect client = ClientRect();
    return TRect(indicator, 0, client.right, client.bottom - m_statusPanelHeight);
}

int TCustomuxTreeList::GetDataWidth() const
{
    const int bands = GetVisibleBandCount();
    if (bands == 0)
        return 0;
    const int indent = GetIndentAreaWidth();
    if (!IsAutoWidth()) {
        int sum = indent;
        for (int b = 0; b < bands; ++b)
            sum += GetBandDisplayWidth(b);
        return sum;
    }
    int s = indent;
    bool anySizable = false;
    for (int b = 0; b < bands; ++b) {
        s += GetBandMinWidth(b);
        anySizable = anySizable || CanSizeBand(b);
    }
    const int a = GetBandsClientRect().Width();
    return (a < s || !anySizable) ? s : a;
}

int TCustomuxTreeList::GetBandDisplayWidth(int visibleBand) const
{
    if (!IsAutoWidth())
        return GetBandPreferredWidth(visibleBand);
    const int bands = GetVisibleBandCount();
    if (visibleBand < 0 || visibleBand >= bands)
        return 0;
    const int w = GetDataWidth() - GetIndentAreaWidth();
    if (visibleBand == bands - 1) {
        int others = 0;
        for (int b = 0; b < bands - 1; ++b)
            others += GetBandDisplayWidth(b);
        return w - others;
    }
    int p = 0, m = 0;
    for (int b = 0; b < bands; ++b) {
        p += GetBandPreferredWidth(b);
        m += GetBandMinWidth(b);
    }
    int q = 0;
    for (int b = 0; b < bands; ++b)
        if (CanSizeBand(b) && GetBandMinWidth(b) < MulDiv(w, GetBandPreferredWidth(b), p))
            q += GetBandPreferredWidth(b);
    const int preferred = GetBandPreferredWidth(visibleBand);
    if (!CanSizeBand(visibleBand))
        return preferred;
    const int share = MulDiv(w, preferred, p);
    if (q == p)
        return share;
    const int minWidth = GetBandMinWidth(visibleBand);
    if (minWidth < share)
        return minWidth + MulDiv(w - m, preferred, q);
    return minWidth;
}

std::vector<int> TCustomuxTreeList::GetRowDisplayWidths(int visibleBand, int row) const
{
    std::vector<TuxRowColumnWidth> columns;
    const int count = GetRowColumnCount(visibleBand, row);
    columns.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int c = GetColumnAt(visibleBand, row, i);
        columns.push_back({GetColumnWidth(c), GetColumnMinWidth(c), CanSizeColumn(c)});
    }
    const int indent = visibleBand == 0 ? GetIndentAreaWidth() : 0;
    std::vector<int> widths = RowDisplayWidths(GetBandDisplayWidth(visibleBand), columns);
    if (indent > 0 && !widths.empty()) {
        if (widths.size() > 1)
            widths.front() += indent;
        else
            widths.back() += indent;
    }
    return widths;
}

int TCustomuxTreeList::GetColumnDisplayWidth(int column) const
{
    const int band = AbsoluteToVisibleBandIndex(GetColumnBandIndex(column));
    const int row = GetColumnRowIndex(column);
    if (band < 0)
        return 0;
    const int count = GetRowColumnCount(band, row);
    for (int i = 0; i < count; ++i)
        if (GetColumnAt(band, row, i) == column)
            return GetRowDisplayWidths(band, row)[size_t(i)];
    return 0;
}

int TCustomuxTreeList::GetScrollableWidth() const
{
    int w = GetDataWidth();
    const int fl = GetFixedLeftBandIndex(), fr = GetFixedRightBandIndex();
    if (fl >= 0)
        w -= GetBandDisplayWidth(fl) + GetIndentAreaWidth();
    if (fr >= 0)
        w -= GetBandDisplayWidth(fr);
    return w;
}

TRect TCustomuxTreeList::GetScrollableAreaRect() const
{
    TRect r = GetBandsClientRect();
    r.top += GetGroupPanelHeight();
    if (!IsAutoWidth()) {
        const int fl = GetFixedLeftBandIndex(), fr = GetFixedRightBandIndex();
        if (fl >= 0)
            r.left += GetBandDisplayWidth(fl) + GetIndentAreaWidth();
        if (fr >= 0)
            r.right -= GetBandDisplayWidth(fr);
    }
    return r;
}

int TCustomuxTreeList::GetBandOffset(int visibleBand) const
{
    const int bands = GetVisibleBandCount();
    if (bands < 2 || visibleBand < 0 || visibleBand >= bands || visibleBand == GetFixedLeftBandIndex()
        || visibleBand == GetFixedRightBandIndex())
        return 0;
    int offset = 0;
    bool first = true;
    for (int b = 0; b < visibleBand; ++b) {
        if (b == GetFixedLeftBandIndex())
            continue;
        offset += GetBandDisplayWidth(b) + (first && b == 0 ? GetIndentAreaWidth() : 0);
        first = false;
    }
    return offset;
}

int TCustomuxTreeList::GetHeaderRowSpan(int visibleBand, int row, int position) const
{
    if (row != GetBandRowCount(visibleBand) - 1)
        return 1;
    const int p = GetHeaderPanelRowCount();
    int m = GetHeaderMaxLineCount(GetColumnAt(visibleBand, row, position));
    if (m == 0)
        m = p;
    if (row + m > p)
        m = p - row;
    return std::max(m, 1);
}

// ---- heights ---------------------------------------------------------------------------

bool TCustomuxTreeList::IsRowAutoHeightActive() const
{
    return IsRowAutoHeight() && m_maxRowLineCount != 0 && !IsPreview() && GetHeaderPanelRowCount() == 1;
}

int TCustomuxTreeList::GetRowHeight(TuxTreeListNode *node, int lineHeight, bool recalculate)
{
    if (CanCacheRowHeight() && !recalculate && node->CachedRowHeight > 0
        && node->CachedRowGeneration == d->rowGeneration)
        return node->CachedRowHeight;
    node->CachedRowLineCount = 0;
    node->CachedRowHeight = 0;
    const int preview = IsPreview() ? GetPreviewLineCount(node) : 0;
    const bool gridGap = m_showGrid && m_showPreviewGrid;
    int h = m_showGrid ? GetRowSeparatorLineWidth() : 0;
    int lineCount = 0;
    if (IsRowAutoHeightActive()) {
        int measured = lineHeight;
        lineCount = GetRowLineCount(node, measured);
        if (lineCount > 1 && measured == lineHeight)
            lineHeight += (lineCount - 1) * m_textHeight;
        else if (measured > lineHeight)
            lineHeight = measured;
    }
    const bool group = IsGroupNode(node);
    if (group)
        h = lineHeight + h;
    else
        h += GetHeaderPanelRowCount() * lineHeight + preview * m_previewLineHeight + (preview > 0 && gridGap ? 1 : 0);
    if (!m_showGrid && node->HasChildren() && m_paintStyle == TuxTreeListPaintStyle::psOutlook)
        h += 1;
    if (preview > 0 && !group)
        h += 2;
    if (gridGap)
        h -= 1;
    h += GetRowFooterCount(node) * m_rowFooterHeight;
    if (!recalculate) {
        node->CachedRowHeight = h;
        node->CachedRowLineCount = lineCount;
        node->CachedRowGeneration = d->rowGeneration;
    }
    return h;
}

int TCustomuxTreeList::GetRowLineCount(TuxTreeListNode *node, int &lineHeight)
{
    if (node->CachedRowHeight > 0 && node->CachedRowLineCount > 0 && node->CachedRowGeneration == d->rowGeneration)
        return node->CachedRowLineCount;
    if (IsGroupNode(node))
        return 1;
    int result = -1, maxHeight = lineHeight;
    const int count = GetVisibleColumnCount();
    int textIndent = 0, contentIndent = 0;
    GetIndentWidths(node, textIndent, contentIndent);
    for (int i = 0; i < count; ++i) {
        const int column = GetVisibleColumn(i);
        int w = GetColumnDisplayWidth(column);
        if (i == 0)
            w -= contentIndent;
        if ((i == 0 || i == count - 1) && m_optionsEx.contains(aoInvertSelect))
            w -= 1;
        if (m_showGrid && m_showPreviewGrid)
            w -= 1;
        int h = 0, lines = 0;
        if (CalcRowLineHeight(node, column, GetCellText(node, column), w, m_textHeight, m_maxRowLineCount,
                              m_optionsEx.contains(aoInvertSelect), m_showGrid && m_showPreviewGrid, lines, h)) {
            if (m_showGrid && m_showPreviewGrid)
                h += 1;
            if (m_optionsEx.contains(aoInvertSelect))
                h += 2;
            maxHeight = std::max(maxHeight, h);
            result = std::max(result, lines);
        }
    }
    lineHeight = maxHeight;
    return result;
}

int TCustomuxTreeList::GetPreviewLineCount(TuxTreeListNode *node)
{
    if (!node || !IsAutoCalcPreviewLines())
        return std::max(m_previewLines, 0);
    const QString text = GetPreviewText(node);
    if (text.isEmpty())
        return 0;
    const int w = GetNodeContentWidth(node) - m_indentDesc;
    if (w <= 0 || m_previewLineHeight <= 0)
        return 0;
    const QFontMetrics fm(m_previewFont.toQFont());
    const QRect r = fm.boundingRect(QRect(0, 0, w, 1 << 20), Qt::TextWordWrap, text);
    int lines = (r.height() + m_previewLineHeight - 1) / m_previewLineHeight;
    if (m_previewLines >= 0)
        lines = std::min(lines, m_previewLines);
    return std::max(lines, 0);
}

void TCustomuxTreeList::GetIndentWidths(TuxTreeListNode *node, int &textIndent, int &contentIndent)
{
    const int level = node->GetLevel();
    if (node->HasChildren() || m_paintStyle == TuxTreeListPaintStyle::psStandard)
        textIndent = Indent * (level + 1);
    else
        textIndent = Indent * level;
    if (!ShowRoot())
        textIndent -= Indent;
    contentIndent = textIndent + (node->GetStateIndex() != -1 ? std::max(StateImagesSize().width(), 0) : 0) + std::max(ImagesSize().width(), 0);
}

int TCustomuxTreeList::GetNodeContentWidth(TuxTreeListNode *node)
{
    int textIndent = 0, contentIndent = 0;
    GetIndentWidths(node, textIndent, contentIndent);
    return GetDataWidth() - (m_showGrid ? 1 : 0) - contentIndent;
}

int TCustomuxTreeList::GetRowFooterCount(TuxTreeListNode *node) const
{
    if (!IsShowRowFooter() || !node || node->GetCount() > 0 || !node->IsLast())
        return 0;
    int count = 0;
    for (const TuxTreeListNode *n = node; n && n->IsLast(); n = n->Parent()) {
        const TuxTreeListNode *parent = n->Parent();
        if (!parent)
            break;
        if (IsLevelFooter(parent->GetLevel()))
            ++count;
    }
    return count;
}

int TCustomuxTreeList::GetRowFooterLevel(TuxTreeListNode *node, int i) const
{
    if (!IsShowRowFooter() || !node || node->GetCount() > 0 || !node->IsLast())
        return -1;
    int count = 0;
    for (const TuxTreeListNode *n = node; n && n->IsLast(); n = n->Parent()) {
        const TuxTreeListNode *parent = n->Parent();
        if (!parent)
            break;
        if (IsLevelFooter(parent->GetLevel()) && count++ == i)
            return parent->GetLevel();
    }
    return -1;
}

int TCustomuxTreeList::GetRowFooterBelowCount(TuxTreeListNode *node, int level) const
{
    int count = 0;
    for (int i = 0, n = GetRowFooterCount(node); i < n; ++i)
        if (GetRowFooterLevel(node, i) < level)
            ++count;
    return count;
}
