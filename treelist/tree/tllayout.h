#pragma once
// The layout record of the tree list (where areas, bands, headers and rows lie
// on screen) and the result of a hit test.
#include "platform/widgets/wintypes.h"
#include <cstdint>
#include <vector>

class TuxTreeListNode;

struct TuxTreeListDrawBand
{
    int BandIndex = -1;          // visible band index
    TRect BandRect;
    TRect VisibleRect;
};

struct TuxTreeListDrawHeader
{
    int AbsoluteIndex = -1;      // column data index
    int BandIndex = -1;          // visible band index
    int RowIndex = 0;            // band row
    int ColIndex = 0;            // position in the band row
    int LineCount = 1;
    TRect HeaderRect;
    TRect VisibleRect;
    TRect EmptyBelowRect;
    bool FirstInRow = false;
    bool LastInRow = false;
    bool FirstOfAll = false;
    bool LastOfAll = false;
    bool MultiLine = false;
};

struct TuxTreeListDrawEmptyBand
{
    int BandIndex = -1;
    TRect Rect;
    bool Clipped = false;
};

// The mark of a row in the indicator column; kind k shows indicator image k - 1.
enum TuxIndicatorKind : int {
    ikNone = 0, ikFocused = 1, ikEditing = 2, ikInserting = 3, ikSelected = 4, ikFocusedSelected = 5
};

struct TuxTreeListDrawRow
{
    TuxTreeListNode *Node = nullptr;
    bool GroupRow = false;
    bool Selected = false;
    int RowHeight = 0;
    int RowFooterCount = 0;
    int RowFooterHeight = 0;
    int IndicatorKind = ikNone;   // a TuxIndicatorKind
    int PreviewLineCount = 0;
    int RowLineCount = -1;
};

struct TuxTreeListDrawInfo
{
    TRect CRect;               // client
    TRect GroupPanelRect;
    TRect BandRect;            // band panel
    TRect BandButtonRect;      // band corner
    TRect HeaderRect;          // header panel
    TRect HeaderButtonRect;    // header corner
    TRect IndRect;             // indicator column
    TRect NewItemRowRect;
    TRect RowsRect;
    TRect EmptyRectRight;
    TRect EmptyRectBottom;
    TRect FooterRect;
    TRect StatusRect;
    TRect FixedLeftRect;
    TRect FixedRightRect;
    int FixedLeftItem = -1;
    int FixedRightItem = -1;
    int LastScrolledBand = -1;
    int DataRight = 0;
    int LastRowBottom = -1;
    int FirstBandWidth = 0;
    int RowSeparatorWidth = 0;
    std::vector<TuxTreeListDrawBand> Bands;
    std::vector<TuxTreeListDrawHeader> Headers;
    std::vector<TuxTreeListDrawEmptyBand> EmptyBands;
    std::vector<TuxTreeListDrawRow> Rows;
};

// Area codes of a hit test. The numbers are part of the interface.
enum TuxTreeListHitTest : uint8_t {
    htNowhere = 0, htColumn = 1, htColumnEdge = 2, htButton = 3, htIcon = 4, htStateIcon = 5,
    htIndent = 6, htLabel = 7, htRight = 8, htOutside = 9, htGroupPanel = 10,
    htBandButton = 11, htBand = 12, htBandEdge = 13, htHeaderButton = 14, htIndicator = 15,
    htNewRow = 16, htRowFooter = 17, htFooter = 18, htBandPanelEdge = 19,
    htHeaderPanelEdge = 20, htRowEdge = 21, htPreview = 22, htStatusPanel = 23
};

struct TuxTreeListHitInfo
{
    int X = 0;
    int Y = 0;
    int Band = -1;
    int Column = -1;
    TuxTreeListNode *Node = nullptr;
    int Row = -1;
    int RowFooter = -1;
    uint8_t HitTest = htOutside;
};
