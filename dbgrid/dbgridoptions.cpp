#include "dbgrid/dbgridoptions.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace {

// The flag names of each set in bit order, without the "ego"/"edgo"/"ao" prefix.
const QStringList &names(int set)
{
    static const QStringList sets[6] = {
        QStringLiteral("ColumnSizing ColumnMoving Editing Tabs TabThrough RowSelect MultiSelect CanDelete "
                       "ConfirmDelete CanNavigation CanAppend CancelOnExit ImmediateEditor CanInsert LoadAllRecords "
                       "Preview DrawEndEllipsis StoreToRegistry AutoWidth ShowHourGlass CaseInsensitive DblClick "
                       "Indicator ExtMultiSelect ResetColumnFocus ExtCustomizing HideFocusRect StoreToIniFile "
                       "UseLocate SmartReload SmartRefresh SeekDetail").split(u' '),
        QStringLiteral("InvertSelect UseBitmap BandHeaderWidth AutoCalcPreviewLines BandSizing BandMoving HorzThrough "
                       "VertThrough CellMultiSelect EnterThrough EnterShowEditor FullSizing DragScroll DragExpand "
                       "DragCollapse RowAutoHeight BandButtonClicking BandPanelSizing HeaderButtonClicking "
                       "HeaderPanelSizing RowSizing AutoSort NotHideColumn MultiSort ShowButtonAlways "
                       "AutoHeaderPanelHeight KeepColumnWidth SyncSelection CollapsedReload AnsiSort MouseScroll "
                       "AutoSearch").split(u' '),
        QStringLiteral("AnsiSort AutoCopySelectedToClipboard AutoSearch AutoSort BandButtonClicking CaseInsensitive "
                       "CellMultiSelect CollapsedReload DblClick DragCollapse DragExpand DragScroll Editing "
                       "EnterShowEditor EnterThrough ExtMultiSelect HeaderButtonClicking HorzThrough ImmediateEditor "
                       "MouseScroll MultiSelect MultiSort SeekDetail ShowHourGlass StoreToIniFile StoreToRegistry "
                       "Tabs TabThrough VertThrough").split(u' '),
        QStringLiteral("BandMoving BandPanelSizing BandSizing ColumnMoving ColumnSizing ExtCustomizing FullSizing "
                       "HeaderPanelSizing KeepColumnWidth NotHideColumn RowSizing").split(u' '),
        QStringLiteral("CanAppend CancelOnExit CanDelete CanInsert CanNavigation ConfirmDelete LoadAllRecords "
                       "PartialLoad ResetColumnFocus SmartRefresh SmartReload SyncSelection UseBookmarks "
                       "UseLocate").split(u' '),
        QStringLiteral("AutoCalcPreviewLines AutoHeaderPanelHeight AutoWidth BandHeaderWidth DrawEndEllipsis "
                       "HideFocusRect HotTrack Indicator InvertSelect Preview RowAutoHeight RowSelect "
                       "ShowButtonAlways UseBitmap").split(u' '),
    };
    return sets[set];
}

const QStringList &treeNames(bool ex)
{
    static const QStringList options =
        QStringLiteral("ColumnSizing ColumnMoving Editing Tabs TabThrough RowSelect MultiSelect ImmediateEditor "
                       "Preview DrawEndEllipsis AutoWidth ExtMultiSelect ExtCustomizing HideFocusRect AutoSort "
                       "CaseInsensitive StoreToRegistry StoreToIniFile").split(u' ');
    static const QStringList optionsEx =
        QStringLiteral("InvertSelect UseBitmap BandHeaderWidth AutoCalcPreviewLines BandSizing BandMoving HorzThrough "
                       "VertThrough CellMultiSelect EnterThrough EnterShowEditor FullSizing DragScroll DragExpand "
                       "DragCollapse RowAutoHeight ShowHourGlass BandButtonClicking BandPanelSizing "
                       "HeaderButtonClicking HeaderPanelSizing RowSizing MultiSort AutoSortRefresh ShowButtonAlways "
                       "AutoHeaderPanelHeight KeepColumnWidth AnsiSort MouseScroll AutoSearch HotTrack "
                       "AutoCopySelectedToClipboard").split(u' ');
    return ex ? optionsEx : options;
}

// Flags of the grid's own, which the tree list does not follow.
bool gridOwn(const QString &name)
{
    static const QStringList own = QStringLiteral("CollapsedReload DblClick MultiSort SeekDetail NotHideColumn "
                                                  "Indicator").split(u' ');
    return own.contains(name);
}

struct Link
{
    int legacySet, legacyBit, set, bit;
};

const std::vector<Link> &links()
{
    static const std::vector<Link> all = [] {
        std::vector<Link> out;
        for (int legacy = owOptions; legacy <= owOptionsEx; ++legacy)
            for (int b = 0; b < names(legacy).size(); ++b)
                for (int set = owBehavior; set <= owView; ++set)
                    if (const int g = int(names(set).indexOf(names(legacy)[b])); g >= 0)
                        out.push_back({legacy, b, set, g});
        return out;
    }();
    return all;
}

void copyBit(uint32_t from, int fromBit, uint32_t &to, int toBit)
{
    if (from & (1u << fromBit))
        to |= 1u << toBit;
    else
        to &= ~(1u << toBit);
}

} // namespace

void CopyLegacyToGrouped(TuxDBGridOptionWords &w, int legacySet)
{
    for (const Link &l : links())
        if (l.legacySet == legacySet)
            copyBit(w.words[legacySet], l.legacyBit, w.words[l.set], l.bit);
}

void CopyGroupedToLegacy(TuxDBGridOptionWords &w, int set)
{
    for (const Link &l : links())
        if (l.set == set)
            copyBit(w.words[set], l.bit, w.words[l.legacySet], l.legacyBit);
}

void ApplyGroupedToTreeList(const TuxDBGridOptionWords &w, int set, TuxTreeListOptions &options,
                            TuxTreeListOptionsEx &optionsEx)
{
    uint32_t o = options.value(), ox = optionsEx.value();
    for (int b = 0; b < names(set).size(); ++b) {
        const QString &name = names(set)[b];
        if (gridOwn(name))
            continue;
        if (const int t = int(treeNames(false).indexOf(name)); t >= 0)
            copyBit(w.words[set], b, o, t);
        else if (const int t2 = int(treeNames(true).indexOf(name)); t2 >= 0)
            copyBit(w.words[set], b, ox, t2);
    }
    options = TuxTreeListOptions::fromValue(o);
    optionsEx = TuxTreeListOptionsEx::fromValue(ox);
}
