#pragma once
// The grid's option sets: the legacy Options and OptionsEx, the four grouped
// sets that follow them both ways, and how they map onto the tree list's own
// options. Every legacy flag egoX is the flag edgoX of exactly one grouped set.
#include "treelist/tree/tloptions.h"

enum TuxDBGridOption {
    egoColumnSizing, egoColumnMoving, egoEditing, egoTabs, egoTabThrough, egoRowSelect, egoMultiSelect,
    egoCanDelete, egoConfirmDelete, egoCanNavigation, egoCanAppend, egoCancelOnExit, egoImmediateEditor,
    egoCanInsert, egoLoadAllRecords, egoPreview, egoDrawEndEllipsis, egoStoreToRegistry, egoAutoWidth,
    egoShowHourGlass, egoCaseInsensitive, egoDblClick, egoIndicator, egoExtMultiSelect, egoResetColumnFocus,
    egoExtCustomizing, egoHideFocusRect, egoStoreToIniFile, egoUseLocate, egoSmartReload, egoSmartRefresh,
    egoSeekDetail
};
enum TuxDBGridOptionEx {
    egoInvertSelect, egoUseBitmap, egoBandHeaderWidth, egoAutoCalcPreviewLines, egoBandSizing, egoBandMoving,
    egoHorzThrough, egoVertThrough, egoCellMultiSelect, egoEnterThrough, egoEnterShowEditor, egoFullSizing,
    egoDragScroll, egoDragExpand, egoDragCollapse, egoRowAutoHeight, egoBandButtonClicking, egoBandPanelSizing,
    egoHeaderButtonClicking, egoHeaderPanelSizing, egoRowSizing, egoAutoSort, egoNotHideColumn, egoMultiSort,
    egoShowButtonAlways, egoAutoHeaderPanelHeight, egoKeepColumnWidth, egoSyncSelection, egoCollapsedReload,
    egoAnsiSort, egoMouseScroll, egoAutoSearch
};
enum TuxDBGridOptionBehavior {
    edgoAnsiSort, edgoAutoCopySelectedToClipboard, edgoAutoSearch, edgoAutoSort, edgoBandButtonClicking,
    edgoCaseInsensitive, edgoCellMultiSelect, edgoCollapsedReload, edgoDblClick, edgoDragCollapse, edgoDragExpand,
    edgoDragScroll, edgoEditing, edgoEnterShowEditor, edgoEnterThrough, edgoExtMultiSelect,
    edgoHeaderButtonClicking, edgoHorzThrough, edgoImmediateEditor, edgoMouseScroll, edgoMultiSelect,
    edgoMultiSort, edgoSeekDetail, edgoShowHourGlass, edgoStoreToIniFile, edgoStoreToRegistry, edgoTabs,
    edgoTabThrough, edgoVertThrough
};
enum TuxDBGridOptionCustomize {
    edgoBandMoving, edgoBandPanelSizing, edgoBandSizing, edgoColumnMoving, edgoColumnSizing, edgoExtCustomizing,
    edgoFullSizing, edgoHeaderPanelSizing, edgoKeepColumnWidth, edgoNotHideColumn, edgoRowSizing
};
enum TuxDBGridOptionDB {
    edgoCanAppend, edgoCancelOnExit, edgoCanDelete, edgoCanInsert, edgoCanNavigation, edgoConfirmDelete,
    edgoLoadAllRecords, edgoPartialLoad, edgoResetColumnFocus, edgoSmartRefresh, edgoSmartReload,
    edgoSyncSelection, edgoUseBookmarks, edgoUseLocate
};
enum TuxDBGridOptionView {
    edgoAutoCalcPreviewLines, edgoAutoHeaderPanelHeight, edgoAutoWidth, edgoBandHeaderWidth, edgoDrawEndEllipsis,
    edgoHideFocusRect, edgoHotTrack, edgoIndicator, edgoInvertSelect, edgoPreview, edgoRowAutoHeight,
    edgoRowSelect, edgoShowButtonAlways, edgoUseBitmap
};

using TuxDBGridOptions = TuxOptionSet<TuxDBGridOption>;
using TuxDBGridOptionsEx = TuxOptionSet<TuxDBGridOptionEx>;
using TuxDBGridOptionsBehavior = TuxOptionSet<TuxDBGridOptionBehavior>;
using TuxDBGridOptionsCustomize = TuxOptionSet<TuxDBGridOptionCustomize>;
using TuxDBGridOptionsDB = TuxOptionSet<TuxDBGridOptionDB>;
using TuxDBGridOptionsView = TuxOptionSet<TuxDBGridOptionView>;

// The six sets as plain bit words, in the order legacy, legacy ex, behavior,
// customize, DB, view.
struct TuxDBGridOptionWords
{
    uint32_t words[6] = {};
};
enum : int { owOptions, owOptionsEx, owBehavior, owCustomize, owDB, owView };

// Every flag of the legacy set `legacySet` (owOptions or owOptionsEx) is copied
// into its same-named flag of the grouped sets.
void CopyLegacyToGrouped(TuxDBGridOptionWords &w, int legacySet);
// Every flag of the grouped set `set` is copied into its legacy flag.
void CopyGroupedToLegacy(TuxDBGridOptionWords &w, int set);
// The tree list's options that follow the grouped set `set` (only those named
// alike; the others stay as they are).
void ApplyGroupedToTreeList(const TuxDBGridOptionWords &w, int set, TuxTreeListOptions &options,
                            TuxTreeListOptionsEx &optionsEx);
