#pragma once
// The layout record of the tree list (where areas, bands, headers and rows lie
// on screen) and the result of a hit test.
#include <QRect>
#include <cstdint>
#include <vector>

class TuxTreeListNode;

// A rectangle as (left, top, right, bottom) with exclusive right and bottom,
// as the classic client coordinates have it.
struct TuxRect
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    constexpr TuxRect() = default;
    constexpr TuxRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool isEmpty() const { return Right <= Left || Bottom <= Top; }
    bool contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    void setEmpty() { *this = TuxRect(); }
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TuxRect fromQRect(const QRect &r) { return TuxRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
    bool operator==(const TuxRect &o) const { return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom; }
};

struct TuxTreeListDrawBand
{
    int BandIndex = -1;          // visible band index
    TuxRect BandRect;
    TuxRect VisibleRect;
};

struct TuxTreeListDrawHeader
{
    int AbsoluteIndex = -1;      // column data index
    int BandIndex = -1;          // visible band index
    int RowIndex = 0;            // band row
    int ColIndex = 0;            // position in the band row
    int LineCount = 1;
    TuxRect HeaderRect;
    TuxRect VisibleRect;
    TuxRect EmptyBelowRect;
    bool FirstInRow = false;
    bool LastInRow = false;
    bool FirstOfAll = false;
    bool LastOfAll = false;
    bool MultiLine = false;
};

struct TuxTreeListDrawEmptyBand
{
    int BandIndex = -1;
    TuxRect Rect;
    bool Clipped = false;
};

struct TuxTreeListDrawRow
{
    TuxTreeListNode *Node = nullptr;
    bool GroupRow = false;
    bool Selected = false;
    int RowHeight = 0;
    int RowFooterCount = 0;
    int RowFooterHeight = 0;
    int IndicatorKind = 0;
    int PreviewLineCount = 0;
    int RowLineCount = -1;
};

struct TuxTreeListDrawInfo
{
    TuxRect CRect;               // client
    TuxRect GroupPanelRect;
    TuxRect BandRect;            // band panel
    TuxRect BandButtonRect;      // band corner
    TuxRect HeaderRect;          // header panel
    TuxRect HeaderButtonRect;    // header corner
    TuxRect IndRect;             // indicator column
    TuxRect NewItemRowRect;
    TuxRect RowsRect;
    TuxRect EmptyRectRight;
    TuxRect EmptyRectBottom;
    TuxRect FooterRect;
    TuxRect StatusRect;
    TuxRect FixedLeftRect;
    TuxRect FixedRightRect;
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
