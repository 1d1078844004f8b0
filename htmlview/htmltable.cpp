#include "htmlview/htmltable.h"

#include "htmlview/drawhelpers.h"
#include "htmlview/htmlvocabulary.h"

#include <QPainter>
#include <algorithm>
#include <numeric>

namespace {

int Sum(const std::vector<int> &v, int from, int to)
{
    int s = 0;
    for (int i = from; i < to && i < int(v.size()); ++i)
        s += v[size_t(i)];
    return s;
}

// Spreads Amount over v[from..to) in proportion to Weights (all to the first
// when the weights sum to 0).
void Spread(std::vector<int> &v, int from, int to, int Amount, const std::vector<int> &Weights)
{
    const int total = Sum(Weights, from, to);
    if (total <= 0) {
        v[size_t(from)] += Amount;
        return;
    }
    int given = 0;
    for (int i = from; i < to; ++i) {
        const int part = int(qint64(Amount) * Weights[size_t(i)] / total);
        v[size_t(i)] += part;
        given += part;
    }
    v[size_t(from)] += Amount - given;
}

int ReadWidth(const TAttribute *a, bool &Percent, int MaxPercent)
{
    Percent = false;
    if (a->Name.contains('%')) {
        if (a->Value >= 1 && a->Value <= MaxPercent) {
            Percent = true;
            return a->Value * 10;
        }
        return 0;
    }
    return qMax(0, a->Value);
}

} // namespace

TCellObj::TCellObj(TSectionList *List, const TAttributeList &Attributes, int valign)
    : VAlign(valign), Cell(std::make_unique<TCell>(List))
{
    for (const auto &a : Attributes) {
        switch (a->Which) {
        case ColSpanSy: ColSpan = a->Value > 1 ? a->Value : 1; break;
        case RowSpanSy: RowSpan = a->Value > 1 ? a->Value : 1; break;
        case HeightSy: SpecHt = qMax(0, a->Value); break;
        case WidthSy: SpecWd = ReadWidth(a.get(), PercentWd, 100); break;
        case BGColorSy: {
            TColor c;
            if (ReadColor(a->Name, c)) {
                Cell->HasBackground = true;
                Cell->BkColor = c;
            }
            break;
        }
        default: break;
        }
    }
    ColSpan = qMin(ColSpan, MaxTableColumns + 1);
    RowSpan = qMin(RowSpan, 10000);
}

ThtmlTable::ThtmlTable(TSectionList *List, int level, TCell *Enclosing, int justify, const TAttributeList &Attributes)
    : TSectionBase(List), EnclosingCell(Enclosing), Level(level), Justify(justify)
{
    bool spacingGiven = false;
    for (const auto &a : Attributes) {
        switch (a->Which) {
        case BorderSy: HasBorder = a->Value > 0; break;
        case CellPaddingSy: CellPadding = qBound(0, a->Value, 50); break;
        case CellSpacingSy:
            CellSpacing = qBound(0, a->Value, 40);
            spacingGiven = true;
            break;
        case AlignSy: {
            const QByteArray v = TrimSpaces(a->Name).toUpper();
            if (v == "CENTER")
                Justify = 2;
            else if (v == "LEFT") {
                Justify = 1;
                Float = true;
            } else if (v == "RIGHT") {
                Justify = 3;
                Float = true;
            }
            break;
        }
        case HSpaceSy: HSpace = qMin(40, qAbs(a->Value)); break;
        case VSpaceSy: VSpace = qMin(200, qAbs(a->Value)); break;
        case WidthSy: SpecWidth = ReadWidth(a.get(), PercentWidth, 100); break;
        case HeightSy: SpecHeight = ReadWidth(a.get(), PercentHeight, 110); break;
        case BGColorSy: {
            TColor c;
            if (ReadColor(a->Name, c)) {
                BkGnd = true;
                BkColor = c;
            }
            break;
        }
        case BorderColorSy: {
            TColor c;
            if (ReadColor(a->Name, c)) {
                HasBorderColor = true;
                BorderColor = c;
            }
            break;
        }
        default: break;
        }
    }
    (void)spacingGiven;
    if (HasBorder)
        CellSpacing = qMax(1, CellSpacing + 2);
    if (PercentHeight && Enclosing != List) {
        PercentHeight = false;
        SpecHeight = 0;
    }
}

void ThtmlTable::Initialize()
{
    if (Initialized)
        return;
    if (!BkGnd && EnclosingCell && EnclosingCell->HasBackground) {
        BkGnd = true;
        BkColor = EnclosingCell->BkColor;
    }
    for (auto &row : Rows)
        for (auto &c : row->Cells) {
            if (!c)
                continue;
            if (!c->Cell->HasBackground && row->BkGnd) {
                c->Cell->HasBackground = true;
                c->Cell->BkColor = row->BkColor;
            }
            if (!c->Cell->HasBackground && BkGnd) {
                c->Cell->HasBackground = true;
                c->Cell->BkColor = BkColor;
            }
            if (c->SpecWd > 0 && !c->PercentWd)
                HasPixelWidthCells = true;
        }
    // Column spans: slots after the cell.
    for (auto &row : Rows) {
        for (int i = 0; i < row->Count(); ++i) {
            TCellObj *c = row->Cells[size_t(i)].get();
            if (!c || c->ColSpan <= 1)
                continue;
            if (i + c->ColSpan > MaxTableColumns + 1)
                throw EProcessError(QStringLiteral("Table has too many Columns"));
            for (int k = 1; k < c->ColSpan; ++k) {
                std::unique_ptr<TCellObj> slot;
                if (c->RowSpan >= 2) {
                    slot = std::make_unique<TCellObj>(ParentSectionList, TAttributeList(), 0);
                    slot->ColSpan = 0;
                    slot->RowSpan = c->RowSpan;
                }
                row->Cells.insert(row->Cells.begin() + i + k, std::move(slot));
            }
            i += c->ColSpan - 1;
        }
    }
    // Row spans: cut to the rows that remain, placeholders below.
    int cols = 0;
    for (const auto &row : Rows)
        cols = qMax(cols, row->Count());
    for (int col = 0; col < cols; ++col) {
        for (int r = 0; r < int(Rows.size()); ++r) {
            if (col >= Rows[size_t(r)]->Count())
                continue;
            TCellObj *c = Rows[size_t(r)]->Cells[size_t(col)].get();
            if (!c || c->RowSpan <= 1)
                continue;
            c->RowSpan = qMin(c->RowSpan, int(Rows.size()) - r);
            for (int k = 1; k < c->RowSpan; ++k) {
                auto &below = Rows[size_t(r + k)]->Cells;
                auto ph = std::make_unique<TCellObj>(ParentSectionList, TAttributeList(), 0);
                ph->ColSpan = 0;
                ph->RowSpan = 0;
                if (col <= int(below.size()))
                    below.insert(below.begin() + col, std::move(ph));
                else {
                    below.resize(size_t(col));
                    below.push_back(std::move(ph));
                }
            }
        }
        for (const auto &row : Rows)
            cols = qMax(cols, row->Count());
        if (cols > MaxTableColumns)
            throw EProcessError(QStringLiteral("Table has too many Columns"));
    }
    NumCols = cols;
    if (NumCols > MaxTableColumns)
        throw EProcessError(QStringLiteral("Table has too many Columns"));
    for (auto &row : Rows)
        row->Cells.resize(size_t(NumCols));
    Widths.assign(size_t(NumCols), 0);
    Percents.assign(size_t(NumCols), 0);
    Initialized = true;
}

void ThtmlTable::CellRange(THtmlMetrics &Metrics, TCellObj &C, int &Min, int &Max)
{
    C.Cell->WidthRange(Metrics, Min, Max);
    const int P = 2 * CellPadding + CellSpacing;
    Min += P;
    Max += P;
}

void ThtmlTable::GetMinMaxAbs(THtmlMetrics &Metrics, std::vector<int> &Mins, std::vector<int> &Maxs)
{
    Mins.assign(size_t(NumCols), 0);
    Maxs.assign(size_t(NumCols), 0);
    const int P = 2 * CellPadding + CellSpacing;
    int maxSpan = 1;
    for (int span = 1; span <= maxSpan; ++span) {
        for (const auto &row : Rows)
            for (int c = 0; c < row->Count(); ++c) {
                TCellObj *cell = row->Cells[size_t(c)].get();
                if (!cell || cell->IsPlaceholder())
                    continue;
                maxSpan = qMax(maxSpan, cell->ColSpan);
                if (cell->ColSpan != span)
                    continue;
                int mn, mx;
                CellRange(Metrics, *cell, mn, mx);
                if (cell->SpecWd > 0 && !cell->PercentWd) {
                    mn = qMax(mn, cell->SpecWd + P);
                    mx = qMax(mn, cell->SpecWd + P);
                }
                const int end = qMin(NumCols, c + span);
                if (span == 1) {
                    Mins[size_t(c)] = qMax(Mins[size_t(c)], mn);
                    Maxs[size_t(c)] = qMax(Maxs[size_t(c)], mx);
                    continue;
                }
                const int smin = Sum(Mins, c, end);
                if (smin < mn) {
                    const std::vector<int> weights = Mins;
                    Spread(Mins, c, end, mn - smin, weights);
                }
                const int smax = Sum(Maxs, c, end);
                if (smax < mx) {
                    const std::vector<int> weights = Maxs;
                    Spread(Maxs, c, end, mx - smax, weights);
                }
            }
    }
    for (int i = 0; i < NumCols; ++i)
        Maxs[size_t(i)] = qMax(Maxs[size_t(i)], Mins[size_t(i)]);
}

void ThtmlTable::GetMinMaxPercent(THtmlMetrics &Metrics, int D, std::vector<int> &Mins, std::vector<int> &Maxs,
                                  std::vector<int> &Pcts)
{
    Mins.assign(size_t(NumCols), 0);
    Maxs.assign(size_t(NumCols), 0);
    Pcts.assign(size_t(NumCols), 0);
    int maxSpan = 1;
    for (int span = 1; span <= maxSpan; ++span) {
        for (const auto &row : Rows)
            for (int c = 0; c < row->Count(); ++c) {
                TCellObj *cell = row->Cells[size_t(c)].get();
                if (!cell || cell->IsPlaceholder())
                    continue;
                maxSpan = qMax(maxSpan, cell->ColSpan);
                if (cell->ColSpan != span)
                    continue;
                int mn, mx;
                CellRange(Metrics, *cell, mn, mx);
                int pct = 0;
                if (cell->PercentWd)
                    pct = cell->SpecWd;
                else if (cell->SpecWd > 0 && D > 0)
                    pct = int(qMin<qint64>(1000, qint64(cell->SpecWd) * 1000 / D));
                const int end = qMin(NumCols, c + span);
                if (span == 1) {
                    Mins[size_t(c)] = qMax(Mins[size_t(c)], mn);
                    Maxs[size_t(c)] = qMax(Maxs[size_t(c)], mx);
                    Pcts[size_t(c)] = qMax(Pcts[size_t(c)], pct);
                    continue;
                }
                const int S = Sum(Pcts, c, end);
                int j = 0;
                for (int k = c; k < end; ++k)
                    j += Pcts[size_t(k)] == 0;
                if (pct > 0 || S > 0) {
                    if (pct > 0) {
                        if (j > 0) {
                            const int each = qMax(0, (pct - S) / j);
                            for (int k = c; k < end; ++k)
                                if (Pcts[size_t(k)] == 0)
                                    Pcts[size_t(k)] = each;
                        } else if (S < pct && S > 0) {
                            for (int k = c; k < end; ++k)
                                Pcts[size_t(k)] = int(qint64(Pcts[size_t(k)]) * pct / S);
                        }
                    }
                    std::vector<int> freeMask(size_t(NumCols), 0);
                    int freeCount = 0;
                    for (int k = c; k < end; ++k)
                        if (Pcts[size_t(k)] == 0) {
                            freeMask[size_t(k)] = 1;
                            ++freeCount;
                        }
                    const int smin = Sum(Mins, c, end);
                    if (smin < mn) {
                        if (freeCount > 0) {
                            std::vector<int> weights(size_t(NumCols), 0);
                            for (int k = c; k < end; ++k)
                                weights[size_t(k)] = freeMask[size_t(k)] ? qMax(1, Maxs[size_t(k)]) : 0;
                            Spread(Mins, c, end, mn - smin, weights);
                        } else {
                            const int S2 = qMax(Sum(Pcts, c, end), pct);
                            for (int k = c; k < end; ++k)
                                Mins[size_t(k)] = qMax(Mins[size_t(k)], int(qint64(mn) * Pcts[size_t(k)] / qMax(1, S2)));
                        }
                    }
                    const int smax = Sum(Maxs, c, end);
                    if (smax < mx) {
                        std::vector<int> weights(size_t(NumCols), 0);
                        for (int k = c; k < end; ++k)
                            weights[size_t(k)] = freeCount > 0 ? freeMask[size_t(k)] : Pcts[size_t(k)];
                        Spread(Maxs, c, end, mx - smax, weights);
                    }
                } else {
                    const int smin = Sum(Mins, c, end);
                    if (smin < mn) {
                        std::vector<int> weights = Mins;
                        if (smin == 0)
                            for (int k = c; k < end; ++k)
                                weights[size_t(k)] = 1;
                        Spread(Mins, c, end, mn - smin, weights);
                    }
                    const int smax = Sum(Maxs, c, end);
                    if (smax < mx) {
                        std::vector<int> weights = Maxs;
                        if (smax == 0)
                            for (int k = c; k < end; ++k)
                                weights[size_t(k)] = 1;
                        Spread(Maxs, c, end, mx - smax, weights);
                    }
                }
            }
    }
    for (int i = 0; i < NumCols; ++i)
        Maxs[size_t(i)] = qMax(Maxs[size_t(i)], Mins[size_t(i)]);
}

void ThtmlTable::WidthRange(THtmlMetrics &Metrics, int &Min, int &Max)
{
    Initialize();
    std::vector<int> mins, maxs, pcts;
    if (!HasPixelWidthCells || SpecWidth > 0)
        GetMinMaxPercent(Metrics, PercentWidth ? 0 : SpecWidth, mins, maxs, pcts);
    else
        GetMinMaxAbs(Metrics, mins, maxs);
    Min = Sum(mins, 0, NumCols) + CellSpacing;
    Max = Sum(maxs, 0, NumCols) + CellSpacing;
    if (SpecWidth > 0 && !PercentWidth) {
        Min = qMax(Min, SpecWidth);
        Max = qMax(Max, SpecWidth);
    }
    if (Caption) {
        int cmin, cmax;
        Caption->Cell->WidthRange(Metrics, cmin, cmax);
        Min = qMax(Min, cmin);
        Max = qMax(Max, cmin);
    }
    Max = qMax(Max, Min);
}

void ThtmlTable::ChooseWidths(int W, const std::vector<int> &Mins, const std::vector<int> &Maxs, std::vector<int> Pcts,
                              bool UsePercent)
{
    const int n = NumCols;
    Widths.assign(size_t(n), 0);
    if (n == 0)
        return;
    std::vector<int> mins = Mins, maxs = Maxs;
    const int sumMin = Sum(mins, 0, n);
    const bool given = SpecWidth > 0;
    auto general = [&](bool widthGiven) {
        const int smin = Sum(mins, 0, n), smax = Sum(maxs, 0, n);
        if (smin < W && (W < smax || widthGiven)) {
            std::vector<int> diff(static_cast<size_t>(n), 0);
            for (int i = 0; i < n; ++i)
                diff[size_t(i)] = maxs[size_t(i)] - mins[size_t(i)];
            Widths = mins;
            Spread(Widths, 0, n, W - smin, Sum(diff, 0, n) > 0 ? diff : mins);
        } else if (W >= smax)
            Widths = maxs;
        else
            Widths = mins;
    };
    if (!UsePercent) {
        general(given);
        return;
    }
    if (sumMin >= W) {
        Widths = mins;
        return;
    }
    if (given) {
        // Percentage distribution of a table with WIDTH.
        std::vector<char> pinned(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            if (Pcts[size_t(i)] > 0) {
                const int share = int(qint64(W) * Pcts[size_t(i)] / 1000);
                if (mins[size_t(i)] > share) {
                    Widths[size_t(i)] = mins[size_t(i)];
                    pinned[size_t(i)] = 1;
                } else
                    Widths[size_t(i)] = share;
            } else
                Widths[size_t(i)] = mins[size_t(i)];
        }
        int total = Sum(Widths, 0, n);
        if (total < W) {
            std::vector<int> freeW(size_t(n), 0), pctW(size_t(n), 0);
            int freeCount = 0, freeDiff = 0;
            for (int i = 0; i < n; ++i) {
                if (Pcts[size_t(i)] == 0) {
                    ++freeCount;
                    freeW[size_t(i)] = maxs[size_t(i)] - mins[size_t(i)];
                    freeDiff += freeW[size_t(i)];
                } else if (!pinned[size_t(i)])
                    pctW[size_t(i)] = Pcts[size_t(i)];
            }
            const int shortfall = W - total;
            if (freeCount == 0)
                Spread(Widths, 0, n, shortfall, pctW);
            else if (freeDiff == 0 || freeDiff < shortfall / 2) {
                std::vector<int> even(size_t(n), 0);
                for (int i = 0; i < n; ++i)
                    even[size_t(i)] = Pcts[size_t(i)] == 0;
                Spread(Widths, 0, n, shortfall, even);
            } else
                Spread(Widths, 0, n, shortfall, freeW);
        } else if (total > W) {
            for (int pass = 0; pass < 4 && total > W; ++pass) {
                std::vector<int> pctW(size_t(n), 0);
                for (int i = 0; i < n; ++i)
                    if (Pcts[size_t(i)] > 0 && !pinned[size_t(i)])
                        pctW[size_t(i)] = Pcts[size_t(i)];
                const int sumPct = Sum(pctW, 0, n);
                if (sumPct == 0)
                    break;
                const int excess = total - W;
                bool repinned = false;
                for (int i = 0; i < n; ++i) {
                    if (!pctW[size_t(i)])
                        continue;
                    const int cut = int(qint64(excess) * pctW[size_t(i)] / sumPct);
                    if (Widths[size_t(i)] - cut < mins[size_t(i)]) {
                        Widths[size_t(i)] = mins[size_t(i)];
                        pinned[size_t(i)] = 1;
                        repinned = true;
                    }
                }
                total = Sum(Widths, 0, n);
                if (!repinned) {
                    for (int i = 0; i < n; ++i)
                        if (pctW[size_t(i)])
                            Widths[size_t(i)] -= int(qint64(excess) * pctW[size_t(i)] / sumPct);
                    total = Sum(Widths, 0, n);
                    break;
                }
            }
        }
        total = Sum(Widths, 0, n);
        if (total < W)
            Widths[0] += W - total;
        else if (total > W)
            for (int i = 0; i < n; ++i)
                if (!pinned[size_t(i)] && Widths[size_t(i)] - (total - W) >= mins[size_t(i)]) {
                    Widths[size_t(i)] -= total - W;
                    break;
                }
        return;
    }
    int pctSum = Sum(Pcts, 0, n);
    if (pctSum < 1 || pctSum > 1000) {
        general(false);
        return;
    }
    int N = 0, E = 0;
    for (int i = 0; i < n; ++i) {
        if (Pcts[size_t(i)] == 0)
            N += maxs[size_t(i)];
        else
            E = qMax(E, int(qint64(maxs[size_t(i)]) * 1000 / Pcts[size_t(i)]));
    }
    const int F = pctSum < 1000 ? int(qint64(N) * 1000 / (1000 - pctSum)) : (N > 0 ? 30000 : 0);
    const int T = qMax(E, F);
    if (W >= T) {
        int used = 0;
        std::vector<int> others(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            if (Pcts[size_t(i)] > 0) {
                Widths[size_t(i)] = int(qint64(T) * Pcts[size_t(i)] / 1000);
                used += Widths[size_t(i)];
            } else
                others[size_t(i)] = qMax(1, maxs[size_t(i)]);
        }
        if (Sum(others, 0, n) > 0)
            Spread(Widths, 0, n, T - used, others);
        else
            Widths[0] += T - used;
        return;
    }
    for (int pass = 0; pass < 20; ++pass) {
        for (int i = 0; i < n; ++i)
            if (Pcts[size_t(i)] > 0 && int(qint64(W) * Pcts[size_t(i)] / 1000) - 1 < mins[size_t(i)])
                Pcts[size_t(i)] = 0;
        int shares = 0, otherMins = 0;
        for (int i = 0; i < n; ++i) {
            if (Pcts[size_t(i)] > 0)
                shares += int(qint64(W) * Pcts[size_t(i)] / 1000);
            else
                otherMins += mins[size_t(i)];
        }
        if (shares + otherMins > W && shares > 0) {
            const int room = qMax(0, W - otherMins);
            for (int i = 0; i < n; ++i)
                Pcts[size_t(i)] = int(qint64(Pcts[size_t(i)]) * room / shares);
            continue;
        }
        for (int i = 0; i < n; ++i)
            if (Pcts[size_t(i)] > 0)
                mins[size_t(i)] = maxs[size_t(i)] = qMax(mins[size_t(i)], int(qint64(W) * Pcts[size_t(i)] / 1000));
        break;
    }
    general(false);
}

int ThtmlTable::LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, IndentManager &IMgr)
{
    YValue = Y;
    StartCurs = Curs;
    IMgr.SetListLevel(Y, Level);
    const int avail = IMgr.RightEdgeAt(Y) - IMgr.LeftEdgeAt(Y);
    int W = SpecWidth > 0 ? (PercentWidth ? int(qint64(avail) * SpecWidth / 1000) : SpecWidth) : avail;
    W = qMax(20, W - CellSpacing);
    Initialize();
    std::vector<int> mins, maxs, pcts;
    const bool usePercent = !(HasPixelWidthCells && SpecWidth == 0);
    if (usePercent)
        GetMinMaxPercent(Metrics, W, mins, maxs, pcts);
    else
        GetMinMaxAbs(Metrics, mins, maxs);
    ChooseWidths(W, mins, maxs, pcts, usePercent);
    TableWidth = CellSpacing + Sum(Widths, 0, NumCols);
    CaptionMinWidth = 0;
    if (Caption) {
        int mx;
        Caption->Cell->WidthRange(Metrics, CaptionMinWidth, mx);
    }
    TotalWidth = qMax(TableWidth, CaptionMinWidth);

    // Cell widths and row heights, span by span.
    const int pad2 = 2 * CellPadding;
    int curs = Curs;
    for (auto &row : Rows) {
        row->RowHeight = 0;
        for (int c = 0; c < row->Count(); ++c)
            if (TCellObj *cell = row->Cells[size_t(c)].get(); cell && !cell->IsPlaceholder())
                cell->Wd = Sum(Widths, c, c + cell->ColSpan);
    }
    int maxRowSpan = 1;
    for (int span = 1; span <= maxRowSpan; ++span) {
        for (int r = 0; r < int(Rows.size()); ++r)
            for (const auto &cellPtr : Rows[size_t(r)]->Cells) {
                TCellObj *cell = cellPtr.get();
                if (!cell || cell->IsPlaceholder())
                    continue;
                maxRowSpan = qMax(maxRowSpan, cell->RowSpan);
                if (cell->RowSpan != span)
                    continue;
                int mw = 0, c0 = 0;
                cell->VSize = cell->Cell->LayOut(Metrics, 0, c0, mw, cell->Wd - CellSpacing - pad2);
                const int h = qMax(cell->VSize, cell->SpecHt - pad2) + pad2 + CellSpacing;
                if (span == 1)
                    Rows[size_t(r)]->RowHeight = qMax(Rows[size_t(r)]->RowHeight, h);
                else {
                    int have = 0;
                    for (int k = r; k < r + span; ++k)
                        have += Rows[size_t(k)]->RowHeight;
                    if (h > have) {
                        const int each = (h - have) / span;
                        for (int k = r; k < r + span; ++k)
                            Rows[size_t(k)]->RowHeight += each;
                        Rows[size_t(r + span - 1)]->RowHeight += (h - have) - each * span;
                    }
                }
            }
    }
    int y = Y;
    int height = 0;
    CaptionHeight = 0;
    if (Caption && TopCaption) {
        int mw;
        CaptionHeight = Caption->Cell->LayOut(Metrics, y, curs, mw, TotalWidth);
        height += CaptionHeight;
    }
    int rowsHeight = 0;
    for (const auto &row : Rows)
        rowsHeight += row->RowHeight;
    int H = 0;
    if (SpecHeight > 0) {
        if (PercentHeight)
            H = int(qint64(ParentSectionList->ClientHeight - 2 * ParentSectionList->MarginHeight - CellSpacing - 3)
                    * SpecHeight / 1000);
        else
            H = SpecHeight;
    }
    if (H > rowsHeight && !Rows.empty()) {
        const int extra = H - rowsHeight;
        const int n = int(Rows.size());
        if (n == 1)
            Rows[0]->RowHeight += extra;
        else {
            const int each = extra / (n - 1);
            for (int k = 0; k < n - 1; ++k)
                Rows[size_t(k)]->RowHeight += each;
            Rows[size_t(n - 1)]->RowHeight += extra - each * (n - 1);
        }
    }
    const int rowsTop = Y + height;
    y = rowsTop;
    for (int r = 0; r < int(Rows.size()); ++r) {
        for (const auto &cellPtr : Rows[size_t(r)]->Cells) {
            TCellObj *cell = cellPtr.get();
            if (!cell || cell->IsPlaceholder())
                continue;
            cell->Ht = 0;
            for (int k = r; k < r + cell->RowSpan && k < int(Rows.size()); ++k)
                cell->Ht += Rows[size_t(k)]->RowHeight;
            const int free = cell->Ht - cell->VSize - CellSpacing - pad2;
            cell->YIndent = cell->VAlign == 1 ? free / 2 : cell->VAlign == 2 ? free : 0;
            // The content laid out for the row heights only moves into place:
            // laying it out again would double the work at every nesting level.
            const int top = y + CellSpacing + CellPadding + cell->YIndent;
            cell->Cell->MoveBy(top - cell->Cell->YValue, curs - cell->Cell->StartCurs);
            curs += cell->Cell->Len;
        }
        y += Rows[size_t(r)]->RowHeight;
    }
    TableHeight = y - rowsTop + CellSpacing;
    height += TableHeight;
    if (Caption && !TopCaption) {
        int mw;
        CaptionHeight = Caption->Cell->LayOut(Metrics, Y + height, curs, mw, TotalWidth);
        height += CaptionHeight;
    }
    Indent = 0;
    if (TotalWidth < avail) {
        if (Justify == 2)
            Indent = (avail - TotalWidth) / 2;
        else if (Justify == 3)
            Indent = avail - TotalWidth;
    }
    Indent += IMgr.LeftEdgeAt(Y) - IMgr.LeftEdge;
    TableX = Indent + (TotalWidth - TableWidth) / 2;
    Len = curs - Curs;
    Curs = curs;
    MaxWidth = TotalWidth + IMgr.LeftEdgeAt(Y) - IMgr.LeftEdge;
    if (Float) {
        height += 2 * VSpace;
        if (Justify == 1) {
            Indent = IMgr.LeftEdgeAt(Y) - IMgr.LeftEdge;
            TableX = Indent + (TotalWidth - TableWidth) / 2;
        } else {
            Indent = IMgr.RightEdgeAt(Y) - IMgr.LeftEdge - TotalWidth;
            TableX = Indent + (TotalWidth - TableWidth) / 2;
        }
        IMgr.AddFloat(Y, TotalWidth + HSpace + 1, Justify == 1 ? Left : Right, height);
        DrawHeight = height;
        SectionHeight = 0;
        return 0;
    }
    SectionHeight = DrawHeight = height;
    return SectionHeight;
}

int ThtmlTable::Paint(QPainter &Canvas, const QRect &Clip, IndentManager &, int X, int Y)
{
    const int top = Y + (Float ? VSpace : 0);
    if (top > Clip.bottom() || top + DrawHeight < Clip.top())
        return Y + SectionHeight;
    const int x = X + TableX;
    DrawX = x;
    DrawY = YValue;
    int y = top;
    if (Caption && TopCaption)
        y = qMax(y, Caption->Cell->Paint(Canvas, Clip, X + Indent, y, TotalWidth));
    y = top + CaptionHeight * (Caption && TopCaption ? 1 : 0);
    const QColor page(ColorToRgb(ParentSectionList ? ParentSectionList->Background : 0xFFFFFF));
    QRegion borderRegion;
    if (HasBorderColor)
        borderRegion = QRegion(x, y, TableWidth, TableHeight).intersected(Clip.adjusted(-200, -200, 200, 200));
    // Far-off coordinates stay within reach: everything is clipped to the paint
    // rectangle with a margin.
    const QRect reach = Clip.adjusted(-200, -200, 200, 200);
    const int rowsTop = y;
    for (int r = 0; r < int(Rows.size()); ++r) {
        const TCellList &row = *Rows[size_t(r)];
        if (y <= Clip.bottom()) {
            int cx = x;
            for (int c = 0; c < row.Count(); ++c) {
                TCellObj *cell = row.Cells[size_t(c)].get();
                if (cell && !cell->IsPlaceholder() && cell->Cell->HasContent() && y + cell->Ht >= Clip.top()) {
                    const QRect bg = QRect(QPoint(cx + CellSpacing, y + CellSpacing), QPoint(cx + cell->Wd - 1, y + cell->Ht - 1));
                    if (cell->Cell->HasBackground)
                        Canvas.fillRect(bg.intersected(reach), QColor(ColorToRgb(cell->Cell->BkColor)));
                    cell->Cell->Paint(Canvas, Clip, cx + CellSpacing + CellPadding, y + CellSpacing + CellPadding + cell->YIndent,
                                      cell->Wd - CellSpacing - 2 * CellPadding);
                    if (HasBorder)
                        Draw3DFrame(Canvas, page, cx + CellSpacing - 1, y + CellSpacing - 1, cx + cell->Wd, y + cell->Ht, false);
                    if (HasBorderColor)
                        borderRegion -= QRegion(bg.adjusted(HasBorder ? -1 : 0, HasBorder ? -1 : 0, HasBorder ? 1 : 0, HasBorder ? 1 : 0));
                }
                cx += c < int(Widths.size()) ? Widths[size_t(c)] : 0;
            }
        }
        y += row.RowHeight;
    }
    if (HasBorderColor) {
        Canvas.save();
        Canvas.setClipRegion(borderRegion, Qt::IntersectClip);
        Canvas.fillRect(borderRegion.boundingRect(), QColor(ColorToRgb(BorderColor)));
        Canvas.restore();
    }
    if (HasBorder)
        Draw3DFrame(Canvas, page, x, rowsTop, x + TableWidth - 1, y + CellSpacing - 1, true);
    if (Caption && !TopCaption)
        Caption->Cell->Paint(Canvas, Clip, X + Indent, rowsTop + TableHeight, TotalWidth);
    return Y + SectionHeight;
}

std::vector<TCell *> ThtmlTable::CellsInOrder() const
{
    std::vector<TCell *> out;
    if (Caption && TopCaption)
        out.push_back(Caption->Cell.get());
    for (const auto &row : Rows)
        for (const auto &c : row->Cells)
            if (c && !c->IsPlaceholder())
                out.push_back(c->Cell.get());
    if (Caption && !TopCaption)
        out.push_back(Caption->Cell.get());
    return out;
}

bool ThtmlTable::HitLink(int X, int Y, TUrlTarget &Url)
{
    for (TCell *c : CellsInOrder())
        if (c->HitLink(X, Y, Url))
            return true;
    return false;
}

bool ThtmlTable::HitImage(int X, int Y, int &IX, int &IY, TImageObj *&Obj)
{
    for (TCell *c : CellsInOrder())
        if (c->HitImage(X, Y, IX, IY, Obj))
            return true;
    return false;
}

int ThtmlTable::CursorAtPoint(THtmlMetrics &Metrics, int X, int Y, TCaretInfo &Caret)
{
    if (X < DrawX || X >= DrawX + TableWidth) {
        if (Caption && Caption->Cell->Count()) {
            const int r = Caption->Cell->CursorAtPoint(Metrics, X, Y, Caret);
            if (r >= 0)
                return r;
        }
        return -1;
    }
    int cy = YValue + (Caption && TopCaption ? CaptionHeight : 0);
    for (const auto &row : Rows) {
        if (Y >= cy && Y < cy + row->RowHeight) {
            int cx = DrawX;
            for (int c = 0; c < row->Count(); ++c) {
                const int w = Widths[size_t(c)];
                TCellObj *cell = row->Cells[size_t(c)].get();
                if (X >= cx && X < cx + (cell ? cell->Wd : w) && cell && !cell->IsPlaceholder()) {
                    const int r = cell->Cell->CursorAtPoint(Metrics, X, Y, Caret);
                    if (r >= 0 && !Caret.Cell)
                        Caret.Cell = cell->Cell.get();
                    return r;
                }
                cx += w;
            }
            return -1;
        }
        cy += row->RowHeight;
    }
    return -1;
}

int ThtmlTable::FindText(int From, const QString &Text, bool MatchCase)
{
    for (TCell *c : CellsInOrder()) {
        const int r = c->FindText(From, Text, MatchCase);
        if (r >= 0)
            return r;
    }
    return -1;
}

int ThtmlTable::DocToSourcePos(int DocPos)
{
    for (TCell *c : CellsInOrder()) {
        const int r = c->DocToSourcePos(DocPos);
        if (r >= 0)
            return r;
    }
    return -1;
}

int ThtmlTable::SourceToDocPos(int SourcePos, bool Prev)
{
    std::vector<TCell *> cells = CellsInOrder();
    if (Prev)
        std::reverse(cells.begin(), cells.end());
    for (TCell *c : cells) {
        const int r = c->SourceToDocPos(SourcePos, Prev);
        if (r >= 0)
            return r;
    }
    return -1;
}

bool ThtmlTable::CursorToPoint(THtmlMetrics &Metrics, int Cursor, int &X, int &Y)
{
    for (TCell *c : CellsInOrder())
        if (c->CursorToPoint(Metrics, Cursor, X, Y))
            return true;
    return false;
}

bool ThtmlTable::CharAt(int Pos, char16_t &Ch)
{
    for (TCell *c : CellsInOrder())
        if (c->CharAt(Pos, Ch))
            return true;
    return false;
}

void ThtmlTable::CopySelection(QString &Out)
{
    for (TCell *c : CellsInOrder())
        c->CopySelection(Out);
}

void ThtmlTable::MoveBy(int dY, int dCurs)
{
    TSectionBase::MoveBy(dY, dCurs);
    DrawY += dY;
    for (TCell *c : CellsInOrder())
        c->MoveBy(dY, dCurs);
}

void ThtmlTable::RefreshFonts()
{
    for (TCell *c : CellsInOrder())
        c->RefreshFonts();
}
