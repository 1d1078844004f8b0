// The grid's construction, data source, option sets and the data link.
#include "dbgrid/dbgrid.h"
#include "dbgrid/dbgridcolumns.h"
#include "dbgrid/gridfilter.h"

#include "platform/db/dataset.h"
#include "platform/runtime/scopeguard.h"
#include "platform/widgets/updatebracket.h"

namespace {

constexpr uint32_t bits(std::initializer_list<int> flags)
{
    uint32_t v = 0;
    for (int f : flags)
        v |= 1u << f;
    return v;
}

} // namespace

// ---- node and data link ----------------------------------------------------------------------------------------

TuxDBGridNode::TuxDBGridNode(TCustomuxDBGrid *owner) : TuxDBTreeListControlNode(owner) {}

void TuxDBGridNode::DeleteRecord() { static_cast<TCustomuxDBGrid *>(Owner())->DeleteNodeRecord(this); }

double TuxDBGridNode::SummaryValue() const
{
    const std::vector<TuxSummaryAccumulator> *s = Summaries();
    return s && !s->empty() ? (*s)[0].Result() : 0;
}

void TuxDBGridNode::SetGroupValue(const Variant &value)
{
    // A record node has none: it takes no room there.
    if (!m_group && value.isEmptyOrNull())
        return;
    if (!m_group)
        m_group = std::make_unique<GroupPart>();
    m_group->Value = value;
}

std::vector<TuxSummaryAccumulator> &TuxDBGridNode::MakeSummaries()
{
    if (!m_group)
        m_group = std::make_unique<GroupPart>();
    m_group->HasSummaries = true;
    m_group->Summaries.clear();
    return m_group->Summaries;
}

void TuxDBGridNode::ResetSummaries()
{
    if (!m_group)
        return;
    m_group->HasSummaries = false;
    m_group->Summaries = {};
}

TuxGridDataLink::TuxGridDataLink(TCustomuxDBGrid *grid) : TuxDBTreeListControlDataLink(grid), m_grid(grid) {}

void TuxGridDataLink::FocusControl(TField **field)
{
    if (!field || !*field || !m_grid->hasOption(egoCanNavigation))
        return;
    if (!m_grid->IsBufferMode() && m_grid->FocusedNode()) {
        TuxTreeListNode *leaf = m_grid->FocusedNode();
        while (leaf->GetFirstChild())
            leaf = leaf->GetFirstChild();
        m_grid->SetFocusedNodeColumn(leaf, m_grid->GetFocusedColumn(), true);
    }
    if (m_grid->hasOption(egoRowSelect))
        return;
    m_grid->FocusColumnOfField(*field);
    if (m_grid->GetFocusedField() == *field) {
        *field = nullptr;
        m_grid->ShowEditor();
    }
}

void TuxGridDataLink::LayoutChanged()
{
    const bool grouped = !m_grid->IsBufferMode();
    if (grouped)
        m_grid->BeginGroupUpdate();
    {
        const auto undo = onScopeFailure([this, grouped] {
            m_grid->m_internalReload = false;
            if (grouped)
                m_grid->EndGroupUpdate();
        });
        m_grid->LayoutChanged();
        if (grouped && m_grid->m_internalReload) {
            m_grid->m_internalReload = false;
            m_grid->EndGroupUpdate();
            return;
        }
    }
    if (grouped)
        m_grid->EndGroupUpdate();
    else
        TuxDBTreeListControlDataLink::LayoutChanged();
}

// ---- the grid ----------------------------------------------------------------------------------------------

TCustomuxDBGrid::TCustomuxDBGrid(QWidget *parent) : TCustomuxDBTreeListControl(parent)
{
    RegisterGridColumnClasses();
    m_dataLink = std::make_unique<TuxGridDataLink>(this);
    m_summaryGroups = std::make_unique<TuxDBGridSummaryGroups>(this);
    m_words.words[owOptions] = bits({egoColumnSizing, egoColumnMoving, egoEditing, egoTabThrough, egoCanDelete,
                                     egoConfirmDelete, egoCanNavigation, egoCancelOnExit, egoImmediateEditor,
                                     egoCanInsert});
    m_words.words[owOptionsEx] = bits({egoUseBitmap, egoBandHeaderWidth, egoBandSizing, egoBandMoving, egoVertThrough,
                                       egoEnterShowEditor, egoDragScroll, egoAutoSort});
    m_words.words[owBehavior] = bits({edgoAutoSort, edgoDragScroll, edgoEditing, edgoEnterShowEditor,
                                      edgoImmediateEditor, edgoTabThrough, edgoVertThrough});
    m_words.words[owCustomize] = bits({edgoBandMoving, edgoBandSizing, edgoColumnMoving, edgoColumnSizing});
    m_words.words[owDB] = bits({edgoCancelOnExit, edgoCanDelete, edgoCanInsert, edgoCanNavigation, edgoConfirmDelete,
                                edgoUseBookmarks});
    m_words.words[owView] = bits({edgoBandHeaderWidth, edgoUseBitmap});
    // The tree list's own auto sort follows edgoAutoSort.
    TCustomuxTreeList::SetOptions(
        TuxTreeListOptions{aoColumnSizing, aoColumnMoving, aoEditing, aoTabThrough, aoImmediateEditor, aoAutoSort});
    TCustomuxTreeList::SetOptionsEx(TuxTreeListOptionsEx{aoUseBitmap, aoBandHeaderWidth, aoBandSizing, aoBandMoving,
                                                         aoVertThrough, aoEnterShowEditor, aoDragScroll});
    SetHideFocusRect(false);
    SetHideSelection(false);
    SetHideSelectionColor(HighlightColor());
    SetHideSelectionTextColor(HighlightTextColor());
    SetPaintStyle(TuxTreeListPaintStyle::psOutlook);
    SetShowGrid(true);
}

TCustomuxDBGrid::~TCustomuxDBGrid()
{
    m_destroying = true;
    delete m_filterPopup.data();   // QObject's destructor is virtual
    stopSliding();
    m_dataLink->setDataSource(nullptr);
    ClearSelection();
}

void TCustomuxDBGrid::SetDataSource(TDataSource *source)
{
    if (source == m_dataLink->DataSource())
        return;
    ClearSelection();
    m_dataLink->setDataSource(source);
    if (IsBufferMode())
        LinkActive(m_dataLink->Active());
}

void TCustomuxDBGrid::SetDefaultFields(bool value)
{
    if (value == m_defaultFields)
        return;
    m_defaultFields = value;
    BeginUpdate();
    {
        const auto endUpdate = onScopeExit([this] { EndUpdate(); });
        const auto undo = onScopeFailure([this] { m_destroyingDefaultColumns = false; });
        m_words.words[owOptions] &= ~(1u << egoLoadAllRecords);
        m_words.words[owDB] &= ~(1u << edgoLoadAllRecords);
        ClearGroupColumns();
        m_destroyingDefaultColumns = true;
        TCustomuxTreeListControl::DestroyColumns();
        m_destroyingDefaultColumns = false;
        SetDefaultLayout(true);
    }
    if (m_dataLink->Active())
        LinkActive(true);
}

bool TCustomuxDBGrid::IsGridMode() const
{
    return !hasOption(egoLoadAllRecords) && (!m_dataLink->Active() || m_groupColumns.empty());
}

bool TCustomuxDBGrid::IsAllRecordsLoaded() const
{
    return IsLoadAllMode() || (IsPartialLoadMode() && m_bofReached && m_eofReached);
}

TuxDBTreeListColumn *TCustomuxDBGrid::NewColumnForField(TField *field) { return GetColumnClassForField(field); }

TuxDBTreeListColumn *TCustomuxDBGrid::NewDefaultColumn() { return new TuxDBGridColumn(); }

// ---- option sets -----------------------------------------------------------------------------------------------

void TCustomuxDBGrid::SetOptions(TuxDBGridOptions value) { applyLegacySet(owOptions, value.value()); }

void TCustomuxDBGrid::SetOptionsEx(TuxDBGridOptionsEx value) { applyLegacySet(owOptionsEx, value.value()); }

// A legacy option word changes the grouped sets it maps onto, all in one update.
void TCustomuxDBGrid::applyLegacySet(int legacy, uint32_t value)
{
    TuxDBGridOptionWords w = m_words;
    w.words[legacy] = value;
    CopyLegacyToGrouped(w, legacy);
    const TUpdateBracket<TCustomuxDBGrid> update(*this);
    for (int set = owBehavior; set <= owView; ++set)
        applyGroupedSet(set, w.words[set]);
}

void TCustomuxDBGrid::SetOptionsBehavior(TuxDBGridOptionsBehavior value) { applyGroupedSet(owBehavior, value.value()); }
void TCustomuxDBGrid::SetOptionsCustomize(TuxDBGridOptionsCustomize value) { applyGroupedSet(owCustomize, value.value()); }
void TCustomuxDBGrid::SetOptionsDB(TuxDBGridOptionsDB value) { applyGroupedSet(owDB, value.value()); }
void TCustomuxDBGrid::SetOptionsView(TuxDBGridOptionsView value) { applyGroupedSet(owView, value.value()); }

void TCustomuxDBGrid::SetPartialLoad(bool value)
{
    SetOptionsDB(value ? OptionsDB().with(edgoPartialLoad) : OptionsDB().without(edgoPartialLoad));
}

void TCustomuxDBGrid::SetUseBookmarks(bool value)
{
    SetOptionsDB(value ? OptionsDB().with(edgoUseBookmarks) : OptionsDB().without(edgoUseBookmarks));
}

void TCustomuxDBGrid::applyGroupedSet(int set, uint32_t value)
{
    if (set == owView && (value & (1u << edgoInvertSelect)))
        value &= ~(1u << edgoRowSelect);
    if (set == owDB) {
        if (value & (1u << edgoLoadAllRecords))
            value &= ~(1u << edgoPartialLoad);
    }
    const uint32_t old = m_words.words[set];
    if (value == old)
        return;
    auto changed = [&](int bit) { return ((old ^ value) >> bit) & 1u; };
    auto on = [&](int bit) { return (value >> bit) & 1u; };
    BeginUpdate();
    struct End { TCustomuxDBGrid *g; ~End() { g->EndUpdate(); } } end{this};
    m_words.words[set] = value;
    CopyGroupedToLegacy(m_words, set);
    TuxTreeListOptions options = GetOptions();
    TuxTreeListOptionsEx optionsEx = GetOptionsEx();
    ApplyGroupedToTreeList(m_words, set, options, optionsEx);
    if (set == owView) {
        SetShowIndicator(on(edgoIndicator));
        if (options.contains(aoRowSelect))
            optionsEx = optionsEx.without(aoInvertSelect);
    }
    if (set != owDB) {
        TCustomuxTreeList::SetOptions(options);
        TCustomuxTreeList::SetOptionsEx(optionsEx);
    }
    if (set == owBehavior && (changed(edgoAutoSort) || changed(edgoMultiSort)))
        ClearSorting();
    if (set != owDB)
        return;
    if (changed(edgoPartialLoad) && IsGridMode()) {
        if (on(edgoPartialLoad) && m_defaultFields)
            SetDefaultFields(false);
        m_bofReached = m_eofReached = false;
        LinkActive(m_dataLink->Active());
    }
    if (changed(edgoUseBookmarks) && on(edgoUseBookmarks))
        ClearSelection();
    if (on(edgoLoadAllRecords) && m_defaultFields)
        SetDefaultFields(false);
    if (changed(edgoLoadAllRecords) && m_groupColumns.empty()) {
        ClearUngroupedSorting();
        // The mode changed: the nodes are built anew.
        ReloadGroupList();
        return;
    }
    if (changed(edgoCanNavigation))
        ReloadData();
}

