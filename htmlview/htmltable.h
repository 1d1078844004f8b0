#pragma once
// Tables: rows of cells built into a rectangular grid (column and row spans),
// column widths from the cells' width ranges and the requested widths, row
// heights, vertical alignment, painting of backgrounds, borders and content.
#include "htmlview/htmldocument.h"

#include <memory>
#include <vector>

constexpr int MaxTableColumns = 200;

class TCellObj
{
public:
    TCellObj(TSectionList *List, const TAttributeList &Attributes, int VAlign);
    int ColSpan = 1;       // 0 for a placeholder of a spanning cell
    int RowSpan = 1;
    int SpecHt = 0;
    int VAlign = 1;        // 0 top, 1 middle, 2 bottom
    int SpecWd = 0;        // pixels, or tenths of a percent
    bool PercentWd = false;
    std::unique_ptr<TCell> Cell;
    int Wd = 0;            // sum of the spanned columns
    int Ht = 0;            // sum of the spanned rows
    int VSize = 0;         // content height
    int YIndent = 0;       // offset of the content
    bool IsPlaceholder() const { return ColSpan == 0; }
};

class TCellList
{
public:
    std::vector<std::unique_ptr<TCellObj>> Cells; // null: an empty slot
    int RowHeight = 0;
    bool BkGnd = false;
    quint32 BkColor = 0;
    int Count() const { return int(Cells.size()); }
};

class ThtmlTable : public TSectionBase
{
public:
    ThtmlTable(TSectionList *List, int Level, TCell *Enclosing, int Justify, const TAttributeList &Attributes);

    std::vector<std::unique_ptr<TCellList>> Rows;
    std::unique_ptr<TCellObj> Caption;
    bool TopCaption = true;
    TCell *EnclosingCell;
    int Level;
    bool HasBorder = false;
    int CellPadding = 1;
    int CellSpacing = 2;
    int Justify;
    bool Float = false;
    int HSpace = 5, VSpace = 0;
    int SpecWidth = 0;       // pixels, or tenths of a percent
    bool PercentWidth = false;
    int SpecHeight = 0;
    bool PercentHeight = false;
    bool BkGnd = false;
    quint32 BkColor = 0;
    bool HasBorderColor = false;
    quint32 BorderColor = 0;
    int NumCols = 0;
    bool Initialized = false;
    bool HasPixelWidthCells = false;
    std::vector<int> Widths;     // per column
    std::vector<int> Percents;   // per column, tenths
    int TableWidth = 0, TotalWidth = 0, CaptionMinWidth = 0, CaptionHeight = 0, TableHeight = 0;
    int Indent = 0, TableX = 0;
    int DrawX = 0, DrawY = 0;

    int LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, IndentManager &IMgr) override;
    int Paint(QPainter &Canvas, const QRect &Clip, IndentManager &IMgr, int X, int Y) override;
    void WidthRange(THtmlMetrics &Metrics, int &Min, int &Max) override;
    bool HitLink(int X, int Y, TUrlTarget &Url) override;
    bool HitImage(int X, int Y, int &IX, int &IY, TImageObj *&Obj) override;
    int CursorAtPoint(THtmlMetrics &Metrics, int X, int Y, TCaretInfo &Caret) override;
    int FindText(int From, const QString &Text, bool MatchCase) override;
    int DocToSourcePos(int DocPos) override;
    int SourceToDocPos(int SourcePos, bool Prev) override;
    bool CursorToPoint(THtmlMetrics &Metrics, int Cursor, int &X, int &Y) override;
    bool CharAt(int Pos, char16_t &Ch) override;
    void CopySelection(QString &Out) override;
    void RefreshFonts() override;
    void MoveBy(int dY, int dCurs) override;

    // The cells in visiting order: a top caption, every cell row by row, a
    // bottom caption.
    std::vector<TCell *> CellsInOrder() const;
    // The grid: spans turned into placeholders; EProcessError beyond 200 columns.
    void Initialize();

private:
    void CellRange(THtmlMetrics &Metrics, TCellObj &C, int &Min, int &Max);
    void GetMinMaxAbs(THtmlMetrics &Metrics, std::vector<int> &Mins, std::vector<int> &Maxs);
    void GetMinMaxPercent(THtmlMetrics &Metrics, int D, std::vector<int> &Mins, std::vector<int> &Maxs,
                          std::vector<int> &Pcts);
    void ChooseWidths(int W, const std::vector<int> &Mins, const std::vector<int> &Maxs, std::vector<int> Pcts,
                      bool UsePercent);
};
