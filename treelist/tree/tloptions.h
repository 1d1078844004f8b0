#pragma once
// Option sets and small enumerations of the tree list.
#include "platform/widgets/wintypes.h"
#include "treelist/editors/editstyle.h"

#include <cstdint>
#include <initializer_list>

// A set of up to 32 option bits; an option's enum value is its bit position.
template <typename E>
class TuxOptionSet
{
public:
    constexpr TuxOptionSet() = default;
    constexpr TuxOptionSet(std::initializer_list<E> items)
    {
        for (E e : items)
            m_bits |= bit(e);
    }
    static constexpr TuxOptionSet fromValue(uint32_t v) { TuxOptionSet s; s.m_bits = v; return s; }
    constexpr uint32_t value() const { return m_bits; }
    constexpr bool contains(E e) const { return (m_bits & bit(e)) != 0; }
    constexpr TuxOptionSet with(E e) const { return fromValue(m_bits | bit(e)); }
    constexpr TuxOptionSet without(E e) const { return fromValue(m_bits & ~bit(e)); }
    constexpr bool operator==(const TuxOptionSet &o) const { return m_bits == o.m_bits; }
    constexpr bool operator!=(const TuxOptionSet &o) const { return m_bits != o.m_bits; }

private:
    static constexpr uint32_t bit(E e) { return uint32_t(1) << static_cast<int>(e); }
    uint32_t m_bits = 0;
};

enum TuxTreeListOption {
    aoColumnSizing, aoColumnMoving, aoEditing, aoTabs, aoTabThrough, aoRowSelect,
    aoMultiSelect, aoImmediateEditor, aoPreview, aoDrawEndEllipsis, aoAutoWidth,
    aoExtMultiSelect, aoExtCustomizing, aoHideFocusRect, aoAutoSort, aoCaseInsensitive,
    aoStoreToRegistry, aoStoreToIniFile
};
using TuxTreeListOptions = TuxOptionSet<TuxTreeListOption>;

enum TuxTreeListOptionEx {
    aoInvertSelect, aoUseBitmap, aoBandHeaderWidth, aoAutoCalcPreviewLines, aoBandSizing,
    aoBandMoving, aoHorzThrough, aoVertThrough, aoCellMultiSelect, aoEnterThrough,
    aoEnterShowEditor, aoFullSizing, aoDragScroll, aoDragExpand, aoDragCollapse,
    aoRowAutoHeight, aoShowHourGlass, aoBandButtonClicking, aoBandPanelSizing,
    aoHeaderButtonClicking, aoHeaderPanelSizing, aoRowSizing, aoMultiSort,
    aoAutoSortRefresh, aoShowButtonAlways, aoAutoHeaderPanelHeight, aoKeepColumnWidth,
    aoAnsiSort, aoMouseScroll, aoAutoSearch, aoHotTrack, aoAutoCopySelectedToClipboard
};
using TuxTreeListOptionsEx = TuxOptionSet<TuxTreeListOptionEx>;

constexpr uint32_t kDefaultTreeListOptions = 55;
constexpr uint32_t kDefaultTreeListOptionsEx = 12350;

enum TuxLookAndFeel { lfStandard, lfFlat, lfUltraFlat };
enum TuxTreeLineStyle { tlSolid, tlDot };
enum class TuxTreeListPaintStyle { psStandard, psOutlook };
enum TuxShowButtonStyle { sbDefault, sbAlways, sbNone };
enum TuxTreeListColumnSort { csNone, csDown, csUp };
enum TuxGridBandFixed { bfNone, bfLeft, bfRight };
using TuxScrollStyle = TScrollStyle;
enum TuxBorderStyle { bsNone, bsSingle };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Mouse and editing state of a tree list (TCustomuxTreeList::State).
enum TuxTreeListState : uint8_t {
    tsNormal = 0, tsColumnSizing = 1, tsEditing = 2, tsColumnDragging = 3, tsColumnDown = 4,
    tsNodeDragging = 5, tsNodeDown = 6, tsHeaderButtonDown = 7, tsBandSizing = 8,
    tsBandDragging = 9, tsBandDown = 10, tsBandButtonDown = 11, tsBandPanelSizing = 12,
    tsHeaderPanelSizing = 13, tsRowSizing = 14, tsHeaderDropDownButtonDown = 15,
    tsStatusButtonDown = 16
};
