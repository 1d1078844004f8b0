#include "treelist/tree/tlcolumn.h"

#include "treelist/tree/tlcontrol.h"

#include "platform/runtime/scopeguard.h"
#include "platform/widgets/updatebracket.h"

#include <QFontMetrics>
#include <algorithm>

TuxTreeListColumn::TuxTreeListColumn() = default;

TuxTreeListColumn::~TuxTreeListColumn()
{
    if (m_treeList) {
        TCustomuxTreeListControl *tree = m_treeList;
        if (!tree->IsDestroying()) {
            const int index = GetIndex();
            for (TuxTreeListNode *node : tree->RootNodes())
                tree->DeleteNodeColumnData(node, index);
            for (TuxTreeListNode *node : tree->ExtraNodes)
                tree->DeleteNodeColumnData(node, index);
        }
        tree->RemoveColumn(this);
    }
}

void TuxTreeListColumn::SetTreeList(TCustomuxTreeListControl *treeList)
{
    if (treeList == m_treeList)
        return;
    if (m_treeList)
        m_treeList->RemoveColumn(this);
    if (treeList)
        treeList->AddColumn(this);
}

void TuxTreeListColumn::SetName(const QString &name)
{
    if (name == m_name)
        return;
    if (m_treeList && !name.isEmpty()) {
        TuxTreeListColumn *other = m_treeList->ColumnByName(name);
        if (other && other != this)
            throw EInvaliduxTreeListOperation(
                QStringLiteral("Eine Komponente mit der Bezeichnung %1 existiert bereits.").arg(name));
    }
    m_name = name;
    if (OnNameChanged)
        OnNameChanged(*this);
}

void TuxTreeListColumn::Changed(bool allColumns)
{
    if (m_treeList)
        m_treeList->ColumnChanged(allColumns ? nullptr : this);
}

// ---- assigned-or-default values -----------------------------------------------

TAlignment TuxTreeListColumn::Alignment() const
{
    return (m_assignedValues & cavAlignment) ? m_alignment : GetDefaultAlignment();
}

void TuxTreeListColumn::SetAlignment(TAlignment value)
{
    if ((m_assignedValues & cavAlignment) && m_alignment == value)
        return;
    m_alignment = value;
    m_assignedValues |= cavAlignment;
    Changed(false);
}

QString TuxTreeListColumn::Caption() const
{
    return (m_assignedValues & cavCaption) ? m_caption : GetDefaultCaption();
}

void TuxTreeListColumn::SetCaption(const QString &value)
{
    if ((m_assignedValues & cavCaption) && m_caption == value)
        return;
    m_caption = value;
    m_assignedValues |= cavCaption;
    SyncDefaultWidth();
    Changed(false);
}

int TuxTreeListColumn::MaxLength() const
{
    return (m_assignedValues & cavMaxLength) ? m_maxLength : GetDefaultMaxLength();
}

void TuxTreeListColumn::SetMaxLength(int value)
{
    if ((m_assignedValues & cavMaxLength) && m_maxLength == value)
        return;
    m_maxLength = value;
    m_assignedValues |= cavMaxLength;
    Changed(false);
}

bool TuxTreeListColumn::ReadOnly() const
{
    const bool own = (m_assignedValues & cavReadOnly) ? m_readOnly : GetDefaultReadOnly();
    return own || (m_treeList && m_treeList->IsReadOnly());
}

TColor TuxTreeListColumn::Color() const
{
    if (m_assignedValues & cavColor)
        return m_color;
    return m_treeList ? m_treeList->Color() : clWindow;
}

void TuxTreeListColumn::SetColor(TColor value)
{
    if ((m_assignedValues & cavColor) && m_color == value)
        return;
    m_color = value;
    m_assignedValues |= cavColor;
    Changed(false);
}

void TuxTreeListColumn::SetReadOnly(bool value)
{
    if ((m_assignedValues & cavReadOnly) && m_readOnly == value)
        return;
    m_readOnly = value;
    m_assignedValues |= cavReadOnly;
    Changed(false);
}

void TuxTreeListColumn::SetWidth(int value)
{
    value = std::min(value, MaxTreeListWidth);
    if (value < m_minWidth)
        value = m_minWidth;
    if (!(m_assignedValues & cavWidth) && value == GetDefaultWidth())
        return;
    if ((m_assignedValues & cavWidth) && value == m_width)
        return;
    m_width = value;
    m_assignedValues |= cavWidth;
    Changed(false);
}

void TuxTreeListColumn::SyncDefaultWidth()
{
    if (!(m_assignedValues & cavWidth))
        m_width = std::max(GetDefaultWidth(), m_minWidth);
}

QFont TuxTreeListColumn::Font() const
{
    if (m_assignedValues & cavFont)
        return m_font;
    return m_treeList ? m_treeList->Font().toQFont() : QFont();
}

void TuxTreeListColumn::SetFont(const QFont &font)
{
    m_font = font;
    m_assignedValues |= cavFont;
    Changed(true);
}

void TuxTreeListColumn::SyncFont()
{
    if (!(m_assignedValues & cavFont))
        m_font = m_treeList ? m_treeList->Font().toQFont() : QFont();
}

// ---- plain properties -------------------------------------------------------------

#define QV_COLUMN_SETTER(Name, member, all)          \
    void TuxTreeListColumn::Set##Name(decltype(member) value) \
    {                                                  \
        if (member == value)                           \
            return;                                    \
        member = value;                                \
        Changed(all);                                  \
    }

QV_COLUMN_SETTER(CharCase, m_charCase, true)
QV_COLUMN_SETTER(DisableCaption, m_disableCaption, true)
QV_COLUMN_SETTER(DisableCustomizing, m_disableCustomizing, true)
QV_COLUMN_SETTER(DisableFilter, m_disableFilter, true)
QV_COLUMN_SETTER(HeaderAlignment, m_headerAlignment, true)
QV_COLUMN_SETTER(OEMConvert, m_oemConvert, false)
QV_COLUMN_SETTER(PasswordChar, m_passwordChar, false)
QV_COLUMN_SETTER(Sizing, m_sizing, false)
QV_COLUMN_SETTER(VertAlignment, m_vertAlignment, false)
QV_COLUMN_SETTER(Visible, m_visible, false)
#undef QV_COLUMN_SETTER

void TuxTreeListColumn::SetHeaderGlyph(const QImage &image)
{
    // Reported also when unchanged.
    m_headerGlyph = image;
    Changed(true);
}

void TuxTreeListColumn::SetMinWidth(int value)
{
    m_minWidth = std::clamp(value, 0, MaxTreeListWidth);
    const bool assigned = m_assignedValues & cavWidth;
    if (m_width < m_minWidth) {
        m_width = m_minWidth;
        if (assigned || m_width != GetDefaultWidth())
            m_assignedValues |= cavWidth;
        Changed(false);
    }
}

void TuxTreeListColumn::SetHeaderMaxLineCount(int value)
{
    value = std::max(value, 0);
    if (value == m_headerMaxLineCount)
        return;
    m_headerMaxLineCount = value;
    Changed(true);
}

void TuxTreeListColumn::SetBandIndex(int value)
{
    if (value < -1)
        value = -1;
    if (m_treeList && value >= m_treeList->GetBandCount())
        value = m_treeList->GetBandCount() - 1;
    if (value == m_bandIndex)
        return;
    m_bandIndex = value;
    Changed(false);
}

int TuxTreeListColumn::RowIndex() const
{
    if (!m_treeList)
        return m_rowIndex;
    return std::max(std::min(m_storedRowIndex, m_treeList->HeaderPanelRowCount() - 1), 0);
}

void TuxTreeListColumn::SetRowIndex(int value)
{
    if (value < 0)
        value = 0;
    if (m_treeList && value >= m_treeList->HeaderPanelRowCount())
        value = m_treeList->HeaderPanelRowCount() - 1;
    if (value == RowIndex())
        return;
    m_rowIndex = value;
    m_storedRowIndex = value;
    Changed(false);
}

int TuxTreeListColumn::ColIndex() const
{
    if (!m_treeList)
        return -1;
    const int row = RowIndex();
    int n = 0;
    for (int i = 0, count = m_treeList->GetColumnCount(); i < count; ++i) {
        const TuxTreeListColumn *c = m_treeList->GetColumn(i);
        if (!c->m_visible || c->m_bandIndex != m_bandIndex || c->RowIndex() != row)
            continue;
        if (c == this)
            return n;
        ++n;
    }
    return n - 1;
}

void TuxTreeListColumn::SetColIndex(int value)
{
    if (!m_treeList || value == ColIndex() || m_bandIndex == -1)
        return;
    const int row = RowIndex();
    const int band = m_treeList->AbsoluteToVisibleBandIndex(m_bandIndex);
    const int count = m_treeList->GetRowColumnCount(band, row);
    if (count <= 0)
        return;
    value = std::clamp(value, 0, count - 1);
    const int target = m_treeList->GetColumnAt(band, row, value);
    if (target < 0)
        return;
    int index = target;
    if (count == value + 1)
        ++index;
    SetIndex(index);
}

int TuxTreeListColumn::GetIndex() const
{
    if (ForcedIndex != -1)
        return ForcedIndex;
    return m_treeList ? m_treeList->IndexOfColumn(this) : -1;
}

void TuxTreeListColumn::SetIndex(int index)
{
    if (!m_treeList)
        return;
    const int current = m_treeList->IndexOfColumn(this);
    if (current < 0)
        return;
    index = std::clamp(index, 0, m_treeList->GetColumnCount() - 1);
    if (index == current)
        return;
    m_treeList->MoveNodeColumnData(current, index);
    auto &columns = m_treeList->m_columns;
    columns.erase(columns.begin() + current);
    columns.insert(columns.begin() + index, this);
    Changed(true);
}

// ---- sorting ----------------------------------------------------------------------

void TuxTreeListColumn::SetSorted(TuxTreeListColumnSort value)
{
    if (value == m_sorted)
        return;
    TCustomuxTreeListControl *tree = m_treeList;
    if (!tree || tree->IsLoading()) {
        m_sorted = value;
        Changed(false);
        return;
    }
    if (value != csNone) {
        TUpdateBracket<TCustomuxTreeListControl> update(*tree);
        tree->BeforeColumnSort(this);
        m_sorted = value;
        tree->ColumnSortChanged(this);
    } else {
        tree->BeginSorting();
        const auto endSorting = onScopeExit([tree] { tree->EndSorting(); });
        m_sorted = csNone;
        tree->RemoveSortedColumn(this);
        Changed(false);
    }
}

int TuxTreeListColumn::GetSortedOrder() const
{
    if (!m_treeList)
        return -1;
    for (int i = 0, n = m_treeList->GetSortedColumnCount(); i < n; ++i)
        if (m_treeList->GetSortedColumn(i) == this)
            return i;
    return -1;
}

// ---- assignment ---------------------------------------------------------------------

void TuxTreeListColumn::RestoreDefaults()
{
    m_assignedValues = 0;
    SyncFont();
    m_disableEditor = false;
    m_disableCaption = false;
    m_disableCustomizing = false;
    m_headerAlignment = taLeftJustify;
    m_minWidth = 20;
    SyncDefaultWidth();
    m_sizing = true;
    m_sorted = csNone;
    m_tabStop = true;
    m_vertAlignment = tlTop;
}

void TuxTreeListColumn::Assign(const TuxTreeListColumn &source)
{
    TCustomuxTreeListControl *tree = m_treeList;
    if (tree)
        tree->BeginUpdate();
    const auto endUpdate = onScopeExit([tree] {
        if (tree)
            tree->EndUpdate();
    });
    RestoreDefaults();
    if (source.m_assignedValues & cavAlignment)
        SetAlignment(source.Alignment());
    if (source.m_assignedValues & cavCaption)
        SetCaption(source.Caption());
    if (source.m_assignedValues & cavReadOnly)
        SetReadOnly(source.m_readOnly);
    if (source.m_assignedValues & cavWidth)
        SetWidth(source.m_width);
    if (source.m_assignedValues & cavColor)
        SetColor(source.m_color);
    if (source.m_assignedValues & cavFont)
        SetFont(source.m_font);
    SetDisableCaption(source.m_disableCaption);
    SetDisableCustomizing(source.m_disableCustomizing);
    m_disableEditor = source.m_disableEditor;
    SetDisableFilter(source.m_disableFilter);
    SetHeaderAlignment(source.m_headerAlignment);
    if (!source.m_headerGlyph.isNull())
        SetHeaderGlyph(source.m_headerGlyph);
    SetMinWidth(source.m_minWidth);
    SetSizing(source.m_sizing);
    SetSorted(source.m_sorted);
    SetVertAlignment(source.m_vertAlignment);
    SetVisible(source.m_visible);
    m_tabStop = source.m_tabStop;
    SetBandIndex(source.m_bandIndex);
    SetRowIndex(source.RowIndex());
    SetColIndex(source.ColIndex());
    SetHeaderMaxLineCount(source.m_headerMaxLineCount);
}

QString TuxTreeListColumn::GetDisplayText(TuxTreeListNode *node) const
{
    return m_treeList && node ? m_treeList->GetNodeString(node, GetIndex()) : QString();
}

int TuxTreeListColumn::GetBestFitWidth(TuxTreeListNode *node) const
{
    // The string the node keeps: a data-aware column's display text is the
    // current record's, whichever node is measured.
    QString text = m_treeList && node ? m_treeList->GetNodeString(node, GetIndex()) : QString();
    if (m_charCase == ecUpperCase)
        text = text.toUpper();
    else if (m_charCase == ecLowerCase)
        text = text.toLower();
    return QFontMetrics(Font()).horizontalAdvance(text);
}

// ---- mask column ------------------------------------------------------------------

void TuxTreeListMaskColumn::Assign(const TuxTreeListColumn &source)
{
    TCustomuxTreeListControl *tree = TreeList();
    if (tree)
        tree->BeginUpdate();
    const auto endUpdate = onScopeExit([tree] {
        if (tree)
            tree->EndUpdate();
    });
    TuxTreeListColumn::Assign(source);
    if (auto *mask = dynamic_cast<const TuxTreeListMaskColumn *>(&source))
        EditMask = mask->EditMask;
}

void TuxTreeListMaskColumn::RestoreDefaults()
{
    TuxTreeListColumn::RestoreDefaults();
    EditMask.clear();
}
