#include "treelist/tree/tlband.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/scopeguard.h"
#include "platform/widgets/updatebracket.h"
#include "treelist/tree/tlcolumn.h"
#include "treelist/tree/tlcontrol.h"

#include <algorithm>

namespace {
[[noreturn]] void indexError(int index)
{
    throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
}
} // namespace

// ---- band ----------------------------------------------------------------------

TuxTreeListBand::TuxTreeListBand(TuxTreeListBands *collection)
    : m_collection(collection)
{
    if (m_collection) {
        m_id = m_collection->m_nextId++;
        m_collection->m_items.push_back(this);
        m_collection->changed(nullptr);
    }
}

TuxTreeListBand::~TuxTreeListBand()
{
    if (!m_collection)
        return;
    TuxTreeListBands *collection = m_collection;
    const int index = Index();
    TCustomuxTreeListControl *tree = collection->m_treeList;
    if (tree && !collection->m_clearing && !tree->IsDestroying() && !tree->IsLoading()) {
        for (int i = 0, n = tree->GetColumnCount(); i < n; ++i) {
            TuxTreeListColumn *column = tree->GetColumn(i);
            if (column->m_bandIndex == index)
                column->m_bandIndex = -1;
            else if (column->m_bandIndex > index)
                --column->m_bandIndex;
        }
    }
    auto &items = collection->m_items;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
    m_collection = nullptr;
    if (!collection->m_clearing)
        collection->changed(nullptr);
}

int TuxTreeListBand::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TuxTreeListBand::changed(bool allItems)
{
    if (m_collection)
        m_collection->changed(allItems ? nullptr : this);
}

void TuxTreeListBand::SetAlignment(TAlignment value)
{
    if (m_alignment == value)
        return;
    m_alignment = value;
    changed(false);
}

void TuxTreeListBand::SetCaption(const QString &value)
{
    if (m_caption == value)
        return;
    m_caption = value;
    changed(false);
}

void TuxTreeListBand::SetDisableCustomizing(bool value)
{
    if (m_disableCustomizing == value)
        return;
    m_disableCustomizing = value;
    changed(false);
}

void TuxTreeListBand::SetSizing(bool value)
{
    if (m_sizing == value)
        return;
    m_sizing = value;
    changed(false);
}

void TuxTreeListBand::SetVisible(bool value)
{
    if (m_visible == value)
        return;
    m_visible = value;
    if (!value)
        m_fixed = bfNone;
    changed(true);
}

void TuxTreeListBand::SetMinWidth(int value)
{
    m_minWidth = std::clamp(value, 0, MaxTreeListWidth);
    SetWidth(m_width);
}

void TuxTreeListBand::SetWidth(int value)
{
    value = std::min(value, MaxTreeListWidth);
    if (value < m_minWidth)
        value = m_minWidth;
    TCustomuxTreeListControl *tree = GetTreeList();
    if (value != m_width || (tree && tree->IsBandHeaderWidth())) {
        m_width = value;
        changed(true);
    }
}

void TuxTreeListBand::SetFixed(TuxGridBandFixed value)
{
    if (value == m_fixed)
        return;
    m_fixed = bfNone;
    if (value != bfNone && m_collection) {
        for (TuxTreeListBand *band : m_collection->m_items)
            if (band->m_fixed == value)
                band->m_fixed = bfNone;
        if (value == bfLeft)
            SetIndex(0);
        else
            SetIndex(m_collection->Count() - 1);
    }
    if (m_visible)
        m_fixed = value;
    changed(false);
}

void TuxTreeListBand::SetIndex(int value)
{
    if (!m_collection)
        return;
    const int count = m_collection->Count();
    value = std::clamp(value, 0, count - 1);
    const int current = Index();
    if (m_fixed != bfNone || value == current)
        return;
    if (TCustomuxTreeListControl *tree = m_collection->m_treeList) {
        const int n = tree->GetColumnCount();
        auto renumber = [&](int from, int to) {
            for (int i = 0; i < n; ++i)
                if (tree->GetColumn(i)->m_bandIndex == from)
                    tree->GetColumn(i)->m_bandIndex = to;
        };
        renumber(current, -2);
        if (value < current)
            for (int k = current - 1; k >= value; --k)
                renumber(k, k + 1);
        else
            for (int k = current + 1; k <= value; ++k)
                renumber(k, k - 1);
        renumber(-2, value);
    }
    m_collection->moveItem(current, value);
}

void TuxTreeListBand::Assign(const TuxTreeListBand &source)
{
    if (m_collection)
        m_collection->BeginUpdate();
    const auto endUpdate = onScopeExit([this] {
        if (m_collection)
            m_collection->EndUpdate();
    });
    RestoreDefaults();
    SetAlignment(source.m_alignment);
    SetCaption(source.m_caption);
    SetFixed(source.m_fixed);
    SetMinWidth(source.m_minWidth);
    m_onlyOwnColumns = source.m_onlyOwnColumns;
    SetSizing(source.m_sizing);
    SetVisible(source.m_visible);
    SetWidth(source.m_width);
}

void TuxTreeListBand::RestoreDefaults()
{
    m_alignment = taCenter;
    m_fixed = bfNone;
    m_minWidth = 30;
    m_onlyOwnColumns = false;
    m_sizing = true;
    m_width = 250;
}

TCustomuxTreeListControl *TuxTreeListBand::GetTreeList() const
{
    return m_collection ? m_collection->m_treeList : nullptr;
}

int TuxTreeListBand::GetVisibleIndex() const
{
    return m_collection ? m_collection->GetVisibleIndex(Index()) : -1;
}

int TuxTreeListBand::GetRowCount() const
{
    TCustomuxTreeListControl *tree = GetTreeList();
    return tree ? tree->GetBandRowCount(GetVisibleIndex()) : 0;
}

int TuxTreeListBand::GetRowColumnCount(int row) const
{
    TCustomuxTreeListControl *tree = GetTreeList();
    return tree ? tree->GetRowColumnCount(GetVisibleIndex(), row) : 0;
}

TuxTreeListColumn *TuxTreeListBand::GetRowColumn(int row, int position) const
{
    TCustomuxTreeListControl *tree = GetTreeList();
    if (!tree)
        return nullptr;
    const int index = tree->GetColumnAt(GetVisibleIndex(), row, position);
    return index < 0 ? nullptr : tree->GetColumn(index);
}

// ---- collection --------------------------------------------------------------------

TuxTreeListBands::TuxTreeListBands(TCustomuxTreeListControl *treeList)
    : m_treeList(treeList)
{
}

TuxTreeListBands::~TuxTreeListBands()
{
    m_clearing = true;
    while (!m_items.empty())
        delete m_items.back();
}

TuxTreeListBand *TuxTreeListBands::Add()
{
    return new TuxTreeListBand(this);
}

TuxTreeListBand *TuxTreeListBands::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        indexError(index);
    return m_items[size_t(index)];
}

void TuxTreeListBands::Delete(int index)
{
    delete GetItem(index);
}

void TuxTreeListBands::Clear()
{
    TUpdateBracket<TuxTreeListBands> update(*this);
    while (!m_items.empty())
        delete m_items.back();
}

void TuxTreeListBands::Assign(const TuxTreeListBands &source)
{
    if (&source == this)
        return;
    TUpdateBracket<TuxTreeListBands> update(*this);
    const auto unclear = onScopeFailure([this] { m_clearing = false; });
    m_clearing = true;
    while (!m_items.empty())
        delete m_items.back();
    m_clearing = false;
    for (const TuxTreeListBand *band : source.m_items)
        Add()->Assign(*band);
}

int TuxTreeListBands::IndexOf(const TuxTreeListBand *band) const
{
    auto it = std::find(m_items.begin(), m_items.end(), band);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

int TuxTreeListBands::GetVisibleCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const TuxTreeListBand *b) { return b->m_visible; }));
}

int TuxTreeListBands::GetAbsoluteIndex(int visibleIndex) const
{
    if (visibleIndex < 0)
        return -1;
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)]->m_visible && n++ == visibleIndex)
            return i;
    return -1;
}

int TuxTreeListBands::GetVisibleIndex(int absoluteIndex) const
{
    if (absoluteIndex < 0 || absoluteIndex >= Count() || !m_items[size_t(absoluteIndex)]->m_visible)
        return -1;
    int n = 0;
    for (int i = 0; i < absoluteIndex; ++i)
        if (m_items[size_t(i)]->m_visible)
            ++n;
    return n;
}

TuxTreeListBand *TuxTreeListBands::GetVisibleItem(int visibleIndex) const
{
    const int index = GetAbsoluteIndex(visibleIndex);
    return index < 0 ? nullptr : m_items[size_t(index)];
}

void TuxTreeListBands::moveItem(int from, int to)
{
    TuxTreeListBand *band = m_items[size_t(from)];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, band);
    changed(nullptr);
}

void TuxTreeListBands::CheckFixedBands()
{
    TuxTreeListBand *firstLeft = nullptr, *firstRight = nullptr;
    bool broken = false;
    const int lastVisible = GetVisibleCount() - 1;
    for (TuxTreeListBand *band : m_items) {
        if (band->m_fixed == bfLeft) {
            if (firstLeft || band->GetVisibleIndex() != 0)
                broken = true;
            if (!firstLeft)
                firstLeft = band;
        } else if (band->m_fixed == bfRight) {
            if (firstRight || band->GetVisibleIndex() != lastVisible)
                broken = true;
            if (!firstRight)
                firstRight = band;
        }
    }
    if (!broken)
        return;
    for (TuxTreeListBand *band : m_items)
        band->m_fixed = bfNone;
    BeginUpdate();
    // The caller's notification follows; no second one.
    const auto leave = onScopeExit([this] { --m_updateCount; });
    if (firstLeft)
        firstLeft->SetFixed(bfLeft);
    if (firstRight)
        firstRight->SetFixed(bfRight);
}

void TuxTreeListBands::EndUpdate()
{
    if (m_updateCount > 0 && --m_updateCount == 0)
        changed(nullptr);
}

void TuxTreeListBands::changed(TuxTreeListBand *item)
{
    if (m_updateCount == 0)
        Update(item);
}

void TuxTreeListBands::Update(TuxTreeListBand *item)
{
    if (!m_treeList)
        return;
    if (Count() != 1)
        m_treeList->m_defaultLayout = false;
    if (m_treeList->IsLoading() || m_treeList->IsDestroying())
        return;
    m_treeList->ResetCaches();
    CheckFixedBands();
    m_treeList->BandsChanged();
}
