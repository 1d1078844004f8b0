#include "treelist/tree/tlcontrol.h"
#include "treelist/tree/tlcolumnkindsstream.h"

#include "treelist/tree/tlmetrics.h"

#include "platform/runtime/scopeguard.h"
#include "platform/widgets/updatebracket.h"

#include <algorithm>
#include <set>
#include <tuple>

TCustomuxTreeListControl::TCustomuxTreeListControl(QWidget *parent)
    : TCustomuxTreeList(parent)
    , m_bands(std::make_unique<TuxTreeListBands>(nullptr))
{
    m_bands->Add();                 // no tree-list link yet: no notification
    m_bands->SetTreeList(this);
    m_defaultLayout = true;
    // Form texts and AssignColumns know the column kinds' classes.
    RegisterTreeListColumnKindClasses();
    if (parent)
        m_ownerFormName = parent->window()->objectName();
}

TCustomuxTreeListControl::~TCustomuxTreeListControl()
{
    try {
        SaveStoredLayout();
    } catch (...) {
    }
    PrepareForDestroy();
    TCustomuxTreeList::ResetCaches();
    ClearNodes();
    m_sortedColumns.clear();
    std::vector<TuxTreeListColumn *> columns;
    columns.swap(m_columns);
    for (TuxTreeListColumn *column : columns) {
        column->m_treeList = nullptr;
        delete column;
    }
    m_bands->SetTreeList(nullptr);
}

// ---- columns --------------------------------------------------------------------

TuxTreeListColumn *TCustomuxTreeListControl::GetColumn(int index) const
{
    if (index < 0 || index >= int(m_columns.size()))
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
    return m_columns[size_t(index)];
}

int TCustomuxTreeListControl::IndexOfColumn(const TuxTreeListColumn *column) const
{
    if (!column)
        return -1;
    const int hint = column->m_indexHint;
    if (hint >= 0 && size_t(hint) < m_columns.size() && m_columns[size_t(hint)] == column)
        return hint;
    auto it = std::find(m_columns.begin(), m_columns.end(), column);
    const int index = it == m_columns.end() ? -1 : int(it - m_columns.begin());
    column->m_indexHint = index;
    return index;
}

TuxTreeListColumn *TCustomuxTreeListControl::ColumnByName(const QString &name) const
{
    for (TuxTreeListColumn *c : m_columns)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TuxTreeListColumn *TCustomuxTreeListControl::GetVisibleColumnItem(int n) const
{
    const int index = GetVisibleColumn(n);
    return index < 0 || index >= GetColumnCount() ? nullptr : m_columns[size_t(index)];
}

void TCustomuxTreeListControl::AddColumn(TuxTreeListColumn *column)
{
    if (!column || IndexOfColumn(column) >= 0)
        return;
    m_columns.push_back(column);
    column->m_treeList = this;
    ColumnChanged(nullptr);
}

void TCustomuxTreeListControl::RemoveColumn(TuxTreeListColumn *column)
{
    const int index = IndexOfColumn(column);
    if (index < 0)
        return;
    DropEditor();       // the editor may be bound to the column's cells
    column->m_treeList = nullptr;
    m_columns.erase(m_columns.begin() + index);
    RemoveSortedColumn(column);
    if (!m_destroying)
        ColumnChanged(nullptr);
}

TuxTreeListColumn *TCustomuxTreeListControl::adoptNewColumn(TuxTreeListColumn *column)
{
    for (int n = GetColumnCount() + 1;; ++n) {
        const QString name = ControlName + QStringLiteral("Column") + QString::number(n);
        if (!ColumnByName(name)) {
            column->SetName(name);
            break;
        }
    }
    AddColumn(column);
    return column;
}

TuxTreeListColumn *TCustomuxTreeListControl::CreateColumn()
{
    return adoptNewColumn(new TuxTreeListColumn());
}

void TCustomuxTreeListControl::DestroyColumns()
{
    while (!m_columns.empty())
        delete m_columns.back();
}

void TCustomuxTreeListControl::RestoreColumnsDefaultWidths()
{
    for (TuxTreeListColumn *c : m_columns)
        c->SyncDefaultWidth();
    LayoutChanged();
}

TuxTreeListColumn *TCustomuxTreeListControl::GetColumnAtPoint(int x, int y)
{
    TuxTreeListHitInfo hit;
    GetHitInfo(QPoint(x, y), hit);
    if (hit.HitTest >= 1 && hit.HitTest <= 7 && hit.Column >= 0 && hit.Column < GetColumnCount())
        return m_columns[size_t(hit.Column)];
    return nullptr;
}

bool TCustomuxTreeListControl::IsTreeColumn(const TuxTreeListColumn *column) const
{
    return column && GetColumnAt(0, 0, 0) == IndexOfColumn(column) && column->m_visible;
}

// ---- notifications -----------------------------------------------------------------

void TCustomuxTreeListControl::ColumnChanged(TuxTreeListColumn *column)
{
    if (m_loading)
        return;
    if (column)
        column->SyncDefaultWidth();
    if (m_layoutLoading == 0)
        NormalizeColumnRows();
    LayoutChanged();
}

void TCustomuxTreeListControl::BandsChanged()
{
    if (!GetOptionsEx().contains(aoAutoHeaderPanelHeight)) {
        LayoutChanged();
        return;
    }
    TUpdateBracket<TCustomuxTreeListControl> update(*this);
    CalcAutoHeaderPanelRowCount();
}

std::vector<int> TCustomuxTreeListControl::GetBandsUsedRowCounts() const
{
    std::vector<std::set<int>> used(size_t(m_bands->Count()));
    for (const TuxTreeListColumn *c : m_columns)
        if (c->m_visible && c->m_bandIndex >= 0 && c->m_bandIndex < m_bands->Count())
            used[size_t(c->m_bandIndex)].insert(c->RowIndex());
    std::vector<int> counts;
    for (const auto &rows : used)
        counts.push_back(int(rows.size()));
    return counts;
}

void TCustomuxTreeListControl::NormalizeColumnRows()
{
    ResetCaches();
    const int panelRows = m_headerPanelRowCount;
    for (TuxTreeListColumn *c : m_columns) {
        const int r = std::clamp(c->m_rowIndex, 0, panelRows - 1);
        c->m_rowIndex = r;
    }
    for (int b = 0; b < m_bands->Count(); ++b) {
        if (!m_bands->GetItem(b)->Visible())
            continue;
        for (int r = panelRows - 1; r >= 0; --r) {
            bool any = false, above = false;
            for (const TuxTreeListColumn *c : m_columns)
                if (c->m_visible && c->m_bandIndex == b) {
                    any = any || c->RowIndex() == r;
                    above = above || c->RowIndex() > r;
                }
            if (!any && above)
                for (TuxTreeListColumn *c : m_columns)
                    if (c->m_visible && c->m_bandIndex == b && c->RowIndex() > r) {
                        c->m_rowIndex = c->RowIndex() - 1;
                        c->m_storedRowIndex = c->m_rowIndex;
                    }
        }
    }
    if (m_bands->Count() > 0) {
        const std::vector<int> used = GetBandsUsedRowCounts();
        for (TuxTreeListColumn *c : m_columns) {
            if (c->m_bandIndex < 0 || c->m_bandIndex >= int(used.size()))
                continue;
            const int u = used[size_t(c->m_bandIndex)];
            if (c->RowIndex() >= u) {
                c->m_rowIndex = u == 0 ? 0 : u - 1;
                c->m_storedRowIndex = c->m_rowIndex;
            }
        }
    }
    if (GetOptionsEx().contains(aoAutoHeaderPanelHeight) && !m_autoRowsGuard)
        CalcAutoHeaderPanelRowCount();
    if (UpdateLock() == 0)
        BuildFlatLists();
}

// ---- row-count properties -------------------------------------------------------------

void TCustomuxTreeListControl::SetBandMaxRowCount(int value)
{
    m_bandMaxRowCount = std::max(value, 1);
    SetBandRowCount(m_bandRowCount);
}

void TCustomuxTreeListControl::SetBandRowCount(int value)
{
    value = std::clamp(value, 1, m_bandMaxRowCount);
    if (value == m_bandRowCount)
        return;
    m_bandRowCount = value;
    BandsChanged();
}

void TCustomuxTreeListControl::SetHeaderPanelMaxRowCount(int value)
{
    m_headerPanelMaxRowCount = std::max(value, 1);
    SetHeaderPanelRowCount(m_headerPanelRowCount);
}

void TCustomuxTreeListControl::SetHeaderPanelRowCount(int value)
{
    value = std::clamp(value, 1, m_headerPanelMaxRowCount);
    if (value == m_headerPanelRowCount)
        return;
    if (!m_autoRowsGuard)
        ClearAutoHeaderPanelHeight();
    m_headerPanelRowCount = value;
    if (value > 1)
        m_defaultLayout = false;
    NormalizeColumnRows();
    HeaderRowsChanged();
}

void TCustomuxTreeListControl::ClearAutoHeaderPanelHeight()
{
    if (GetOptionsEx().contains(aoAutoHeaderPanelHeight))
        SetOptionsEx(GetOptionsEx().without(aoAutoHeaderPanelHeight));
}

void TCustomuxTreeListControl::SetHeaderMinRowCount(int value)
{
    value = std::max(value, 1);
    if (value == m_headerMinRowCount)
        return;
    m_headerMinRowCount = value;
    HeaderRowsChanged();
}

void TCustomuxTreeListControl::SetDefaultLayout(bool value)
{
    m_defaultLayout = value;
    if (value)
        RestoreDefaultLayout();
}

void TCustomuxTreeListControl::RestoreDefaultLayout()
{
    TUpdateBracket<TCustomuxTreeListControl> update(*this);
    SetShowBands(false);
    SetHeaderPanelRowCount(1);
    while (m_bands->Count() > 1)
        m_bands->Delete(m_bands->Count() - 1);
    if (m_bands->Count() == 0)
        m_bands->Add();
    m_bands->GetItem(0)->SetVisible(true);
    for (TuxTreeListColumn *c : m_columns)
        c->m_bandIndex = 0;
    m_defaultLayout = true;
}

void TCustomuxTreeListControl::CalcAutoHeaderPanelRowCount()
{
    int maxRow = -1;
    for (const TuxTreeListColumn *c : m_columns)
        if (c->m_visible && c->m_bandIndex >= 0 && c->m_bandIndex < m_bands->Count()
            && m_bands->GetItem(c->m_bandIndex)->Visible())
            maxRow = std::max(maxRow, c->m_storedRowIndex);
    if (maxRow < 0)
        return;
    m_autoRowsGuard = true;
    const auto unguard = onScopeExit([this] { m_autoRowsGuard = false; });
    SetHeaderPanelRowCount(maxRow + 1);
}

// ---- layout queries ------------------------------------------------------------------

TAlignment TCustomuxTreeListControl::GetBandAlignment(int band) const
{
    return band >= 0 && band < m_bands->Count() ? m_bands->GetItem(band)->Alignment() : taLeftJustify;
}

QString TCustomuxTreeListControl::GetBandCaption(int band) const
{
    return band >= 0 && band < m_bands->Count() ? m_bands->GetItem(band)->Caption() : QString();
}

int TCustomuxTreeListControl::GetBandWidth(int band) const
{
    return band >= 0 && band < m_bands->Count() ? m_bands->GetItem(band)->Width() : 0;
}

int TCustomuxTreeListControl::GetVisibleBandCount() const
{
    if (cachesReady())
        return int(m_visibleBands.size());
    return m_bands->GetVisibleCount();
}

int TCustomuxTreeListControl::VisibleToAbsoluteBandIndex(int index) const
{
    if (cachesReady())
        return index >= 0 && index < int(m_visibleBands.size()) ? m_visibleBands[size_t(index)] : -1;
    return m_bands->GetAbsoluteIndex(index);
}

int TCustomuxTreeListControl::AbsoluteToVisibleBandIndex(int index) const
{
    if (cachesReady() && !m_bandVisibleIndexes.empty())
        return index >= 0 && index < int(m_bandVisibleIndexes.size()) ? m_bandVisibleIndexes[size_t(index)] : -1;
    return m_bands->GetVisibleIndex(index);
}

TAlignment TCustomuxTreeListControl::GetVisibleBandAlignment(int band) const
{
    return GetBandAlignment(VisibleToAbsoluteBandIndex(band));
}

QString TCustomuxTreeListControl::GetVisibleBandCaption(int band) const
{
    return GetBandCaption(VisibleToAbsoluteBandIndex(band));
}

int TCustomuxTreeListControl::GetVisibleBandMinWidth(int band) const
{
    const int b = VisibleToAbsoluteBandIndex(band);
    return b >= 0 ? m_bands->GetItem(b)->MinWidth() : 0;
}

int TCustomuxTreeListControl::GetVisibleBandWidth(int band) const
{
    return GetBandWidth(VisibleToAbsoluteBandIndex(band));
}

int TCustomuxTreeListControl::GetFixedLeftBandIndex() const
{
    if (GetVisibleBandCount() == 0)
        return -1;
    const TuxTreeListBand *band = m_bands->GetVisibleItem(0);
    return band && band->Fixed() == bfLeft ? 0 : -1;
}

int TCustomuxTreeListControl::GetFixedRightBandIndex() const
{
    const int last = GetVisibleBandCount() - 1;
    if (last < 0)
        return -1;
    const TuxTreeListBand *band = m_bands->GetVisibleItem(last);
    return band && band->Fixed() == bfRight ? last : -1;
}

bool TCustomuxTreeListControl::IsBandOnlyOwnColumns(int visibleBand) const
{
    const TuxTreeListBand *band = m_bands->GetVisibleItem(visibleBand);
    return band && band->OnlyOwnColumns();
}

bool TCustomuxTreeListControl::CanSizeBand(int visibleBand) const
{
    const TuxTreeListBand *band = m_bands->GetVisibleItem(visibleBand);
    return TCustomuxTreeList::CanSizeBand(visibleBand) && band && band->Sizing();
}

void TCustomuxTreeListControl::SetVisibleBandWidth(int visibleBand, int width)
{
    if (TuxTreeListBand *band = m_bands->GetVisibleItem(visibleBand))
        band->SetWidth(width);
}

void TCustomuxTreeListControl::ScaleHiddenBandWidths(int numerator, int denominator)
{
    TUpdateBracket<TCustomuxTreeListControl> update(*this);
    for (int i = 0; i < m_bands->Count(); ++i) {
        TuxTreeListBand *band = m_bands->GetItem(i);
        if (!band->Visible() && band->Sizing())
            band->SetWidth(MulDiv(band->Width(), numerator, denominator));
    }
}

int TCustomuxTreeListControl::GetColumnAt(int visibleBand, int row, int position) const
{
    if (cachesReady()) {
        if (visibleBand < 0 || visibleBand >= int(m_bandRows.size()))
            return -1;
        const auto &rows = m_bandRows[size_t(visibleBand)];
        if (row < 0 || row >= int(rows.size()) || position < 0 || position >= int(rows[size_t(row)].size()))
            return -1;
        return rows[size_t(row)][size_t(position)];
    }
    const int band = m_bands->GetAbsoluteIndex(visibleBand);
    if (band < 0)
        return -1;
    int n = 0;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const TuxTreeListColumn *c = m_columns[size_t(i)];
        if (c->m_visible && c->m_bandIndex == band && c->RowIndex() == row && n++ == position)
            return i;
    }
    return -1;
}

int TCustomuxTreeListControl::GetRowColumnCount(int visibleBand, int row) const
{
    if (visibleBand < 0 || row < 0)
        return 0;
    if (cachesReady()) {
        if (visibleBand >= int(m_bandRows.size()) || row >= int(m_bandRows[size_t(visibleBand)].size()))
            return 0;
        return int(m_bandRows[size_t(visibleBand)][size_t(row)].size());
    }
    const int band = m_bands->GetAbsoluteIndex(visibleBand);
    return int(std::count_if(m_columns.begin(), m_columns.end(), [&](const TuxTreeListColumn *c) {
        return band >= 0 && c->m_visible && c->m_bandIndex == band && c->RowIndex() == row;
    }));
}

int TCustomuxTreeListControl::GetBandRowCount(int visibleBand) const
{
    if (visibleBand < 0)
        return 0;
    if (cachesReady())
        return visibleBand < int(m_bandRows.size()) ? int(m_bandRows[size_t(visibleBand)].size()) : 0;
    const int band = m_bands->GetAbsoluteIndex(visibleBand);
    std::set<int> rows;
    for (const TuxTreeListColumn *c : m_columns)
        if (band >= 0 && c->m_visible && c->m_bandIndex == band)
            rows.insert(c->RowIndex());
    return int(rows.size());
}

int TCustomuxTreeListControl::GetColumnBandIndex(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->m_bandIndex : -1;
}

int TCustomuxTreeListControl::GetColumnRowIndex(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->RowIndex() : 0;
}

int TCustomuxTreeListControl::GetColumnColIndex(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->ColIndex() : 0;
}

int TCustomuxTreeListControl::GetColumnDisplayWidth(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    if (m_columnWidths.empty() && UpdateLock() == 0 && !m_widthsRebuilding && cachesReady())
        const_cast<TCustomuxTreeListControl *>(this)->CalcColumnWidths();
    if (!m_widthsRebuilding && column < int(m_columnWidths.size()))
        return m_columnWidths[size_t(column)];
    return TCustomuxTreeList::GetColumnDisplayWidth(column);
}

int TCustomuxTreeListControl::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->m_width : 0;
}

int TCustomuxTreeListControl::GetColumnMinWidth(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    const TuxTreeListColumn *c = m_columns[size_t(column)];
    return c->m_sizing ? c->m_minWidth : c->m_width;
}

bool TCustomuxTreeListControl::CanSizeColumn(int column) const
{
    return TCustomuxTreeList::CanSizeColumn(column) && column >= 0 && column < GetColumnCount()
        && m_columns[size_t(column)]->m_sizing;
}

void TCustomuxTreeListControl::SetColumnWidth(int column, int width)
{
    if (!CanSizeColumn(column))
        return;
    TuxTreeListColumn *c = m_columns[size_t(column)];
    c->m_width = std::max(std::min(width, MaxTreeListWidth), c->m_minWidth);
    c->m_assignedValues |= cavWidth;
}

void TCustomuxTreeListControl::ScaleHiddenColumnWidths(int visibleBand, int numerator, int denominator)
{
    const int band = VisibleToAbsoluteBandIndex(visibleBand);
    TUpdateBracket<TCustomuxTreeListControl> update(*this);
    for (TuxTreeListColumn *c : m_columns)
        if (!c->m_visible && c->m_sizing && c->m_bandIndex == band)
            c->SetWidth(MulDiv(c->m_width, numerator, denominator));
}

QString TCustomuxTreeListControl::GetHeaderCaption(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return QString();
    const TuxTreeListColumn *c = m_columns[size_t(column)];
    return c->m_disableCaption ? QString() : c->Caption();
}

QString TCustomuxTreeListControl::GetColumnCaption(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->Caption() : QString();
}

TAlignment TCustomuxTreeListControl::GetHeaderAlignment(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->m_headerAlignment : taLeftJustify;
}

int TCustomuxTreeListControl::GetHeaderMaxLineCount(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->m_headerMaxLineCount : 1;
}

bool TCustomuxTreeListControl::HasColumnFont(int column) const
{
    return column >= 0 && column < GetColumnCount() && (m_columns[size_t(column)]->m_assignedValues & cavFont);
}

QFont TCustomuxTreeListControl::GetColumnFont(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->Font() : Font().toQFont();
}

bool TCustomuxTreeListControl::IsColumnTabStop(int column) const
{
    return column >= 0 && column < GetColumnCount() && m_columns[size_t(column)]->m_tabStop;
}

TAlignment TCustomuxTreeListControl::GetColumnAlignment(TuxTreeListNode *, int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->Alignment() : taLeftJustify;
}

QString TCustomuxTreeListControl::GetCellText(TuxTreeListNode *node, int column)
{
    return GetNodeString(node, column);
}

bool TCustomuxTreeListControl::IsColumnMultiLine(int column) const
{
    return column >= 0 && column < GetColumnCount() && m_columns[size_t(column)]->IsMultiLine();
}

int TCustomuxTreeListControl::GetColumnLineHeight(int column) const
{
    const int own = column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)]->GetMinRowLineHeight() : 0;
    return std::max(TCustomuxTreeList::GetColumnLineHeight(column), own);
}

bool TCustomuxTreeListControl::IsBandHeaderWidth() const
{
    return m_defaultLayout || TCustomuxTreeList::IsBandHeaderWidth();
}

int TCustomuxTreeListControl::GetHeaderMinRowCount() const
{
    return std::max(m_headerMinRowCount, TCustomuxTreeList::GetHeaderMinRowCount());
}

// ---- caches ----------------------------------------------------------------------------

void TCustomuxTreeListControl::ColumnsChanged()
{
    m_visibleBands.clear();
    m_bandVisibleIndexes.clear();
    for (int v = 0, n = m_bands->GetVisibleCount(); v < n; ++v)
        m_visibleBands.push_back(m_bands->GetAbsoluteIndex(v));
    for (int b = 0; b < m_bands->Count(); ++b)
        m_bandVisibleIndexes.push_back(m_bands->GetVisibleIndex(b));

    m_bandRowsRebuilding = true;
    m_bandRows.clear();
    struct Entry { int band, row, index; };
    std::vector<Entry> entries;
    if (m_bands->Count() > 0)
        for (int i = 0; i < int(m_columns.size()); ++i) {
            const TuxTreeListColumn *c = m_columns[size_t(i)];
            if (c->m_visible && c->m_bandIndex >= 0 && c->m_bandIndex < m_bands->Count()
                && m_bands->GetItem(c->m_bandIndex)->Visible())
                entries.push_back({c->m_bandIndex, c->RowIndex(), i});
        }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return std::tie(a.band, a.row, a.index) < std::tie(b.band, b.row, b.index);
    });
    for (size_t i = 0; i < entries.size();) {
        const int band = entries[i].band;
        std::vector<std::vector<int>> rows;
        while (i < entries.size() && entries[i].band == band) {
            const int row = entries[i].row;
            std::vector<int> columns;
            while (i < entries.size() && entries[i].band == band && entries[i].row == row)
                columns.push_back(entries[i++].index);
            rows.push_back(std::move(columns));
        }
        const int visible = m_bands->GetVisibleIndex(band);
        while (int(m_bandRows.size()) < visible)
            m_bandRows.emplace_back();
        m_bandRows.push_back(std::move(rows));
    }
    while (m_bandRows.size() < m_visibleBands.size())
        m_bandRows.emplace_back();
    m_bandRowsRebuilding = false;
    ResetColumnWidths();
}

void TCustomuxTreeListControl::CalcColumnWidths()
{
    m_widthsRebuilding = true;
    std::vector<int> widths;
    widths.reserve(m_columns.size());
    for (int i = 0; i < GetColumnCount(); ++i) {
        const TuxTreeListColumn *c = m_columns[size_t(i)];
        const bool shown = c->m_visible && c->m_bandIndex >= 0 && c->m_bandIndex < m_bands->Count()
            && m_bands->GetItem(c->m_bandIndex)->Visible();
        widths.push_back(shown ? TCustomuxTreeList::GetColumnDisplayWidth(i) : 0);
    }
    m_columnWidths = std::move(widths);
    m_widthsRebuilding = false;
}

void TCustomuxTreeListControl::ResetColumnWidths()
{
    TCustomuxTreeList::ResetColumnWidths();
    m_columnWidths.clear();
}

void TCustomuxTreeListControl::ResetCaches()
{
    TCustomuxTreeList::ResetCaches();
    m_visibleBands.clear();
    m_bandVisibleIndexes.clear();
    m_bandRows.clear();
    ResetColumnWidths();
}

void TCustomuxTreeListControl::ResetRowHeights()
{
    TCustomuxTreeList::ResetRowHeights();
    ResetColumnWidths();
}

void TCustomuxTreeListControl::AfterNodesChanged()
{
    TCustomuxTreeList::AfterNodesChanged();
    ColumnsChanged();
}

void TCustomuxTreeListControl::BuildFlatLists()
{
    TCustomuxTreeList::BuildFlatLists();
    ColumnsChanged();
}

// ---- node values ---------------------------------------------------------------------------

TuxTreeListTextNode *TCustomuxTreeListControl::textNode(TuxTreeListNode *node) const
{
    auto *text = dynamic_cast<TuxTreeListTextNode *>(node);
    if (!text)
        throw EInvaliduxTreeListOperation(QStringLiteral("Ungültige Typumwandlung"));
    return text;
}

TuxTreeListNode *TCustomuxTreeListControl::CreateNode()
{
    return new TuxTreeListTextNode(this);
}

int TCustomuxTreeListControl::GetNodeImageIndex(TuxTreeListNode *node)
{
    int index = textNode(node)->ImageIndex;
    if (OnGetImageIndex)
        OnGetImageIndex(*this, node, index);
    return index;
}

int TCustomuxTreeListControl::GetNodeSelectedIndex(TuxTreeListNode *node)
{
    int index = textNode(node)->SelectedIndex;
    if (OnGetSelectedIndex)
        OnGetSelectedIndex(*this, node, index);
    return index;
}

int TCustomuxTreeListControl::GetNodeStateIndex(TuxTreeListNode *node)
{
    int index = textNode(node)->StateIndex;
    if (OnGetStateIndex)
        OnGetStateIndex(*this, node, index);
    return index;
}

void TCustomuxTreeListControl::SetNodeImageIndex(TuxTreeListNode *node, int value)
{
    if (GetNodeImageIndex(node) != value)
        textNode(node)->ImageIndex = value;
    InvalidateNode(node, false);
}

void TCustomuxTreeListControl::SetNodeSelectedIndex(TuxTreeListNode *node, int value)
{
    if (GetNodeSelectedIndex(node) != value)
        textNode(node)->SelectedIndex = value;
    InvalidateNode(node, false);
}

void TCustomuxTreeListControl::SetNodeStateIndex(TuxTreeListNode *node, int value)
{
    if (GetNodeStateIndex(node) != value)
        textNode(node)->StateIndex = value;
    InvalidateNode(node, false);
}

QString TCustomuxTreeListControl::GetNodeString(TuxTreeListNode *node, int column)
{
    const QStringList &strings = textNode(node)->Strings;
    return column >= 0 && column < strings.size() ? strings[column] : QString();
}

void TCustomuxTreeListControl::SetNodeString(TuxTreeListNode *node, int column, const QString &value)
{
    if (column < 0)
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(column));
    QStringList &strings = textNode(node)->Strings;
    if (strings.size() <= column) {
        // One allocation for all columns instead of one per column filled.
        strings.reserve(std::max(column + 1, GetColumnCount()));
        while (strings.size() <= column)
            strings.append(QString());
    }
    strings[column] = value;
}

Variant TCustomuxTreeListControl::GetNodeValue(TuxTreeListNode *node, int column)
{
    return Variant(GetNodeString(node, column));
}

void TCustomuxTreeListControl::SetNodeValue(TuxTreeListNode *node, int column, const Variant &value)
{
    SetNodeString(node, column, value.toString());
    if (UpdateLock() == 0)
        InvalidateNode(node, false);
}

Variant TCustomuxTreeListControl::GetSortValue(TuxTreeListNode *node, int column)
{
    const QString text = GetNodeString(node, column);
    return Variant(IsCaseInsensitive() ? text.toUpper() : text);
}

void TCustomuxTreeListControl::DeleteNodeColumnData(TuxTreeListNode *node, int index)
{
    if (auto *text = dynamic_cast<TuxTreeListTextNode *>(node))
        if (index >= 0 && text->Strings.size() > index)
            text->Strings.removeAt(index);
    if (const TuxTreeListNodeList *children = node->Children())
        for (TuxTreeListNode *child : *children)
            DeleteNodeColumnData(child, index);
}

void TCustomuxTreeListControl::moveNodeData(TuxTreeListNode *node, int o, int n)
{
    if (auto *text = dynamic_cast<TuxTreeListTextNode *>(node)) {
        QStringList &s = text->Strings;
        while (s.size() <= n)
            s.append(QString());
        while (s.size() <= o)
            s.append(QString());
        if (o >= n) {
            s.insert(n, s[o]);
            s.removeAt(o + 1);
        } else {
            if (s.size() == n + 1)
                s.append(s[o]);
            else
                s.insert(n + 1, s[o]);
            s.removeAt(o);
        }
    }
    if (const TuxTreeListNodeList *children = node->Children())
        for (TuxTreeListNode *child : *children)
            moveNodeData(child, o, n);
}

void TCustomuxTreeListControl::MoveNodeColumnData(int oldIndex, int newIndex)
{
    for (TuxTreeListNode *node : RootNodes())
        moveNodeData(node, oldIndex, newIndex);
    for (TuxTreeListNode *node : ExtraNodes)
        moveNodeData(node, oldIndex, newIndex);
}

void TCustomuxTreeListControl::DoEditing(TuxTreeListNode *node, bool &allow)
{
    TCustomuxTreeList::DoEditing(node, allow);
    const int focused = GetFocusedColumn();
    if (allow && focused >= 0 && focused < GetVisibleColumnCount())
        if (TuxTreeListColumn *column = GetVisibleColumnItem(focused))
            allow = column->IsEditorEnabled();
}

// ---- sorted columns --------------------------------------------------------------------------

void TCustomuxTreeListControl::EndSorting()
{
    if (m_sortLock > 0 && --m_sortLock == 0)
        SortingChanged();
}

void TCustomuxTreeListControl::AddSortedColumn(TuxTreeListColumn *column)
{
    if (column && column->Sorted() != csNone
        && std::find(m_sortedColumns.begin(), m_sortedColumns.end(), column) == m_sortedColumns.end())
        m_sortedColumns.push_back(column);
}

void TCustomuxTreeListControl::RemoveSortedColumn(TuxTreeListColumn *column)
{
    m_sortedColumns.erase(std::remove(m_sortedColumns.begin(), m_sortedColumns.end(), column), m_sortedColumns.end());
}

void TCustomuxTreeListControl::ColumnSortChanged(TuxTreeListColumn *column)
{
    if (column && column->Sorted() != csNone)
        AddSortedColumn(column);
}

void TCustomuxTreeListControl::RebuildSortedColumns()
{
    m_sortedColumns.clear();
    for (TuxTreeListColumn *c : m_columns)
        AddSortedColumn(c);
    std::stable_sort(m_sortedColumns.begin(), m_sortedColumns.end(), [](const TuxTreeListColumn *a, const TuxTreeListColumn *b) {
        return a->StoredSortedOrder < b->StoredSortedOrder;
    });
}

TuxTreeListColumn *TCustomuxTreeListControl::GetSortedColumn(int i) const
{
    return i >= 0 && i < int(m_sortedColumns.size()) ? m_sortedColumns[size_t(i)] : nullptr;
}

bool TCustomuxTreeListControl::IsSortedColumnDown(int i) const
{
    const TuxTreeListColumn *c = GetSortedColumn(i);
    return c && c->Sorted() == csDown;
}

int TCustomuxTreeListControl::GetSortedColumnIndex(int i) const
{
    const TuxTreeListColumn *c = GetSortedColumn(i);
    return c ? c->GetIndex() : -1;
}

TuxTreeListColumnSort TCustomuxTreeListControl::GetColumnSorted(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return csNone;
    TuxTreeListColumnSort sorted = m_columns[size_t(column)]->Sorted();
    if (OnColumnSorted)
        OnColumnSorted(*this, m_columns[size_t(column)], sorted);
    return sorted;
}

bool TCustomuxTreeListControl::CanColumnSort(TuxTreeListColumn *column)
{
    bool allow = true;
    if (OnColumnSorting)
        OnColumnSorting(*this, column, allow);
    return allow;
}

void TCustomuxTreeListControl::ToggleColumnSort(TuxTreeListColumn *column)
{
    if (!column || !CanColumnSort(column))
        return;
    TuxTreeListColumnSort value;
    if (HeaderClickCtrl)
        value = csNone;
    else
        value = column->Sorted() == csUp ? csDown : csUp;
    column->SetSorted(value);
}

void TCustomuxTreeListControl::DoColumnClick(int column)
{
    TuxTreeListColumn *c = column >= 0 && column < GetColumnCount() ? m_columns[size_t(column)] : nullptr;
    if (OnColumnClick)
        OnColumnClick(*this, c);
    if (IsAutoSort())
        ToggleColumnSort(c);
}
