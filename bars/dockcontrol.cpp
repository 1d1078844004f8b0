#include "bars/dockcontrol.h"
#include "bars/customizepopups.h"
#include "bars/barmanager.h"
#include "bars/toolbar.h"
#include <QScopeGuard>
#include <algorithm>

namespace {
constexpr int kMarker = 11;
constexpr int kInsertLine = 5;
} // namespace

TuxDockControl::TuxDockControl(QWidget *form, TuxBarDockingStyle style, TuxBarManager *manager)
    : TCustomControl(form), m_manager(manager), m_style(style)
{
    SetColor(manager->DockColor());
    // A dock site is no stop for Tab: an empty one has no size at all.
    SetTabStop(false);
    setGeometry(0, 0, 0, 0);
    show();
}

TuxDockControl::~TuxDockControl()
{
    // Bar windows that are still children go first, without re-entering the rows.
    m_rows.clear();
}

TuxDockCol *TuxDockControl::FindCol(const TuxBarControl *bar, int *rowIndex, int *colIndex) const
{
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < m_rows[r]->ColCount(); ++c)
            if (m_rows[r]->Cols[c]->BarControl == bar) {
                if (rowIndex)
                    *rowIndex = r;
                if (colIndex)
                    *colIndex = c;
                return m_rows[r]->Cols[c].get();
            }
    return nullptr;
}

int TuxDockControl::GetRowThickness(int index) const
{
    TuxDockRow *row = Row(index);
    if (!row)
        return 0;
    int t = 0;
    for (const auto &col : row->Cols)
        t = std::max(t, Vertical() ? col->BarControl->width() : col->BarControl->height());
    return t;
}

int TuxDockControl::GetRowsSize() const
{
    int s = 0;
    for (int i = 0; i < RowCount(); ++i)
        s += GetRowThickness(i);
    return s;
}

int TuxDockControl::GetSiteSize() const
{
    const int s = GetRowsSize();
    return s + (m_manager->SunkenBorder() && RowCount() > 0 && s > 0 ? 2 : 0);
}

TRect TuxDockControl::GetRowRect(int index) const
{
    if (index < 0 || index >= RowCount())
        return TRect();
    int offset = 0;
    for (int i = 0; i < index; ++i)
        offset += GetRowThickness(i);
    const int t = GetRowThickness(index);
    // Row 0 touches the form's edge: right and bottom sites stack from the far side.
    if (m_style == dsRight)
        return TRect(ClientWidth() - offset - t, 0, ClientWidth() - offset, ClientHeight());
    if (m_style == dsBottom)
        return TRect(0, ClientHeight() - offset - t, ClientWidth(), ClientHeight() - offset);
    if (Vertical())
        return TRect(offset, 0, offset + t, ClientHeight());
    return TRect(0, offset, ClientWidth(), offset + t);
}

void TuxDockControl::bandExtent(int band, int &start, int &end) const
{
    const int zone = m_manager->Bars()->DockZoneSize;
    const int extent = Vertical() ? ClientWidth() : ClientHeight();
    const int rows = GetRowsSize();
    if (band < 0) {
        start = farSide() ? extent - rows - zone : -zone;
        end = start + zone;
    } else if (band >= RowCount()) {
        start = farSide() ? extent : rows;
        end = start + zone;
    } else {
        const TRect r = GetRowRect(bandRow(band));
        start = Vertical() ? r.left : r.top;
        end = Vertical() ? r.right : r.bottom;
    }
}

bool TuxDockControl::zonePart(int band, int part, int &start, int &end) const
{
    const int zone = m_manager->Bars()->DockZoneSize;
    int s, e;
    bandExtent(band, s, e);
    // The line sits in the middle of a zone-wide band, on the side of the
    // band the rows start from.
    const int line = farSide() ? e - (zone - kInsertLine) / 2 - kInsertLine : s + (zone - kInsertLine) / 2;
    switch (part) {
    case 0: start = s; end = std::min(line, e); break;
    case 1: start = std::max(line, s); end = std::min(line + kInsertLine, e); break;
    default: start = std::max(line + kInsertLine, s); end = e; break;
    }
    return start < end;
}

void TuxDockControl::RowAtPoint(const TPoint &p, int &row, bool &newRow) const
{
    const int count = RowCount();
    if (count == 0) {
        row = 0;
        newRow = true;
        return;
    }
    const int across = Vertical() ? p.x : p.y;
    int band = -2;
    for (int b = -1; b < count && band == -2; ++b)
        for (int part = 0; part < 3; ++part) {
            int start, end;
            if (zonePart(b, part, start, end) && across >= start && across < end) {
                band = part == 0 ? b : b + 1;
                newRow = part == 1;
                break;
            }
        }
    if (band == -2) {
        // Before the first band: the first row's side; after the last: a new last row.
        int start, end;
        bandExtent(-1, start, end);
        newRow = true;
        band = across < start ? 0 : count;
    }
    // A band beyond the rows always makes a new row; one before them joins the first.
    if (band >= count) {
        band = count;
        newRow = true;
    }
    band = std::max(band, 0);
    // Bands count from where the rows start; a new row at band b comes before
    // band b's row.
    row = !farSide() ? band : newRow ? count - band : count - 1 - band;
}

void TuxDockControl::GetInsertLinePoint(int row, bool newRow, TPoint &p) const
{
    const int count = RowCount();
    int band = row;
    if (farSide())
        band = newRow ? count - row : count - 1 - row;
    int across;
    int start, end;
    if (newRow && band < count && zonePart(band - 1, 1, start, end)) {
        across = (start + end - 1) / 2;   // the middle of the line before the band
    } else {
        // The last pixel of the band's part before the line (or, when that
        // part is empty, of the part after the line of the band before).
        bandExtent(band, start, end);
        int s0, e0, s2, e2;
        across = zonePart(band, 0, s0, e0) ? e0 - 1 : (zonePart(band - 1, 2, s2, e2) ? e2 - 1 : start);
    }
    (Vertical() ? p.x : p.y) = across;
}

TPoint TuxDockControl::DragPointOf(TuxBarControl *bar, const TPoint &clientPoint)
{
    TPoint p = clientPoint;
    int r = -1, c = -1;
    if (!FindCol(bar, &r, &c))
        return p;
    // Taken out for the look and put back where it was, windows untouched.
    std::unique_ptr<TuxDockCol> col = std::move(m_rows[r]->Cols[c]);
    m_rows[r]->Cols.erase(m_rows[r]->Cols.begin() + c);
    std::unique_ptr<TuxDockRow> emptied;
    if (m_rows[r]->Cols.empty()) {
        emptied = std::move(m_rows[r]);
        m_rows.erase(m_rows.begin() + r);
    }
    const auto putBack = qScopeGuard([&] {
        if (emptied)
            m_rows.insert(m_rows.begin() + r, std::move(emptied));
        m_rows[r]->Cols.insert(m_rows[r]->Cols.begin() + c, std::move(col));
    });
    // An emptied row is the width of the bar's window no longer: the bands
    // after it move up, as they will while the bar is dragged.
    GetInsertLinePoint(r, emptied != nullptr, p);
    return p;
}

int TuxDockControl::ColAtPoint(int rowIndex, const TPoint &p) const
{
    TuxDockRow *row = Row(rowIndex);
    if (!row)
        return 0;
    const int along = Vertical() ? p.y : p.x;
    for (int c = 0; c < row->ColCount(); ++c) {
        const TuxBarControl *bc = row->Cols[c]->BarControl;
        const int pos = bc->Bar() ? (Vertical() ? bc->Bar()->DockedTop() : bc->Bar()->DockedLeft()) : 0;
        if (pos >= along)
            return c;
    }
    return row->ColCount();
}

void TuxDockControl::InsertBar(TuxBarControl *bar, const TPoint &p, bool apply)
{
    TuxBars *bars = m_manager->Bars();
    const bool restoring = bars->Loading || bars->Applying || m_manager->Loading();
    int rowIndex;
    bool newRow;
    if (restoring && bar->Bar()) {
        rowIndex = bar->Bar()->Row();
        newRow = bar->Bar()->OneOnRow;
    } else {
        RowAtPoint(p, rowIndex, newRow);
    }
    if (bar->Bar() && bar->Bar()->WholeRow())
        newRow = true;
    TuxDockRow *appended = nullptr;
    if (restoring) {
        // A stored row beyond the existing rows appends empty rows up to it; a
        // damaged layout cannot ask for more rows than there are bars.
        rowIndex = std::clamp(rowIndex, 0, std::max(0, bars->Count() - 1));
        while (RowCount() <= rowIndex) {
            m_rows.push_back(std::make_unique<TuxDockRow>());
            appended = m_rows.back().get();
        }
        if (appended && rowIndex == RowCount() - 1)
            newRow = false;   // the new empty row takes it
        else
            appended = nullptr;
    } else {
        rowIndex = std::clamp(rowIndex, 0, newRow ? RowCount() : std::max(0, RowCount() - 1));
        if (rowIndex >= RowCount())
            newRow = true;
    }
    if (!newRow && Row(rowIndex))
        for (const auto &col : Row(rowIndex)->Cols)
            if (col->BarControl != bar && col->BarControl->Bar() && col->BarControl->Bar()->WholeRow())
                newRow = true;
    if (!newRow && restoring && Row(rowIndex) && Row(rowIndex)->ColCount() > 0 && bar->Bar() &&
        bar->Bar()->OneOnRow)
        newRow = true;
    auto col = std::make_unique<TuxDockCol>();
    col->BarControl = bar;
    col->Pos = TPoint(std::max(0, p.x), std::max(0, p.y));
    TuxDockCol *colPtr = col.get();
    if (newRow) {
        auto row = std::make_unique<TuxDockRow>();
        col->Row = row.get();
        row->Cols.push_back(std::move(col));
        m_rows.insert(m_rows.begin() + std::min(rowIndex, RowCount()), std::move(row));
    } else {
        TuxDockRow *row = Row(rowIndex);
        col->Row = row;
        const int at = ColAtPoint(rowIndex, p);
        row->Cols.insert(row->Cols.begin() + std::min(at, row->ColCount()), std::move(col));
    }
    if (bar->parentWidget() != this)
        bar->setParent(this);
    if (apply) {
        bar->move(colPtr->Pos.x, colPtr->Pos.y);
        m_manager->AlignDockSites();
        // The requested place follows where the bar ended up.
        if (FindCol(bar) == colPtr)
            colPtr->Pos = TPoint(bar->x(), bar->y());
    }
}

void TuxDockControl::RemoveBar(TuxBarControl *bar, bool apply)
{
    int r = -1, c = -1;
    if (!FindCol(bar, &r, &c))
        return;
    m_rows[r]->Cols.erase(m_rows[r]->Cols.begin() + c);
    if (m_rows[r]->Cols.empty())
        m_rows.erase(m_rows.begin() + r);
    if (apply)
        m_manager->AlignDockSites();
}

void TuxDockControl::MoveBar(TuxBarControl *bar, const TPoint &p)
{
    RemoveBar(bar, false);
    InsertBar(bar, p, true);
}

void TuxDockControl::RemoveEmptyRows()
{
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [](const auto &r) { return r->Cols.empty(); }),
                 m_rows.end());
}

void TuxDockControl::UpdateDock()
{
    if (m_manager->Destroying() || m_manager->LockUpdate())
        return;
    AlignBars();
    m_thickness = GetSiteSize();
}

void TuxDockControl::AlignBars()
{
    if (RowCount() == 0 || m_manager->Destroying() || m_manager->Bars()->Loading)
        return;
    for (int i = 0; i < RowCount(); ++i)
        alignRow(m_rows[i].get(), i);
    // Stack the rows by their new thickness (row 0 at the form's edge).
    const bool vertical = Vertical();
    const bool farSide = m_style == dsRight || m_style == dsBottom;
    int total = 0;
    for (const auto &row : m_rows)
        total += row->Cols.empty() ? 0 : row->Cols.front()->BarControl->LayoutThickness;
    int offset = 0;
    for (const auto &row : m_rows) {
        if (row->Cols.empty())
            continue;
        const int t = row->Cols.front()->BarControl->LayoutThickness;
        // Right and bottom sites keep their far edge: their rows end there.
        const int start = farSide ? total - offset - t : offset;
        for (const auto &col : row->Cols) {
            TuxBarControl *b = col->BarControl;
            b->LayoutRowPos = start;
            const TRect r = vertical ? Bounds(start, b->LayoutPos, t, b->LayoutLength)
                                     : Bounds(b->LayoutPos, start, b->LayoutLength, t);
            if (b->BoundsRect() != r)
                b->SetBounds(r.left, r.top, r.Width(), r.Height());
            b->CalcLayout();
        }
        offset += t;
    }
    update();
}

void TuxDockControl::alignRow(TuxDockRow *row, int)
{
    if (row->Cols.empty())
        return;
    const bool vertical = Vertical();
    const int N = vertical ? m_manager->NonClientHeight(m_style) : m_manager->NonClientWidth(m_style);
    const int T = vertical ? m_manager->NonClientWidth(m_style) : m_manager->NonClientHeight(m_style);
    const int L = vertical ? ClientHeight() : ClientWidth();
    const int n = row->ColCount();
    int sumMax = 0;
    for (const auto &col : row->Cols) {
        TuxBarControl *b = col->BarControl;
        b->HasHiddenLinks = false;
        b->ItemLinks()->SetOfferedCount(-1);
        b->MinLength = (vertical ? b->GetMinHeight(m_style) : b->GetMinWidth(m_style)) + N;
        b->MaxLength = (vertical ? b->GetMaxHeight(m_style) : b->GetMaxWidth(m_style)) + N;
        if (!b->HasMarker() && b->MinLength != b->MaxLength)
            b->MinLength += kMarker;
        sumMax += b->MaxLength;
    }
    auto requested = [&](TuxDockCol *c) { return vertical ? c->Pos.y : c->Pos.x; };
    TuxBarControl *first = row->Cols[0]->BarControl;
    if (first->Bar() && first->Bar()->WholeRow()) {
        first->LayoutPos = 0;
        first->LayoutLength = std::max(L, first->MinLength);
        first->HasHiddenLinks = first->LayoutLength < first->MaxLength;
    } else if (sumMax > L) {
        int R = L;
        for (int k = n - 1; k >= 0; --k) {
            TuxDockCol *col = row->Cols[k].get();
            TuxBarControl *b = col->BarControl;
            int sumMinBefore = 0, sumMaxBefore = 0;
            for (int j = 0; j < k; ++j) {
                sumMinBefore += row->Cols[j]->BarControl->MinLength;
                sumMaxBefore += row->Cols[j]->BarControl->MaxLength;
            }
            const int P = std::clamp(requested(col), sumMinBefore, std::max(sumMinBefore, sumMaxBefore));
            if (R - P < b->MaxLength) {
                b->LayoutLength = std::max(b->MinLength, R - P);
                b->HasHiddenLinks = b->MinLength != b->MaxLength && b->LayoutLength < b->MaxLength;
            } else {
                b->LayoutLength = b->MaxLength;
            }
            if (k == 0 && R > b->LayoutLength) {
                b->LayoutLength = R;
                b->HasHiddenLinks = b->LayoutLength < b->MaxLength;
            }
            b->LayoutPos = std::clamp(R - b->LayoutLength, sumMinBefore, std::max(sumMinBefore, sumMaxBefore));
            if (k == 0)
                b->LayoutPos = 0;
            R = b->LayoutPos;
        }
    } else {
        int R = L;
        for (int k = n - 1; k >= 0; --k) {
            TuxDockCol *col = row->Cols[k].get();
            TuxBarControl *b = col->BarControl;
            int sumMaxBefore = 0;
            for (int j = 0; j < k; ++j)
                sumMaxBefore += row->Cols[j]->BarControl->MaxLength;
            b->LayoutLength = b->MaxLength;
            int pos = std::min(requested(col), R - b->LayoutLength);
            pos = std::max(pos, sumMaxBefore);
            b->LayoutPos = pos;
            R = pos;
        }
    }
    // Bars that fill the space after them.
    for (int k = 0; k < n; ++k) {
        TuxBarControl *b = row->Cols[k]->BarControl;
        if (!b->Bar() || !b->Bar()->UseRestSpace())
            continue;
        const int start = k == 0 ? 0 : row->Cols[k - 1]->BarControl->LayoutPos + row->Cols[k - 1]->BarControl->LayoutLength;
        const int end = k + 1 < n ? row->Cols[k + 1]->BarControl->LayoutPos : L;
        b->LayoutPos = start;
        b->LayoutLength = std::max(end - start, b->MinLength);
    }
    // Thickness: the size across at the length; the row takes the largest.
    int thickness = 0;
    for (const auto &col : row->Cols) {
        TuxBarControl *b = col->BarControl;
        int len = b->LayoutLength - N;
        if (m_manager->Style() == bmsStandard && b->HasHiddenLinks)
            len -= kMarker;
        const TSize s = vertical ? b->CalcSizeForHeight(m_style, len) : b->CalcSizeForWidth(m_style, len);
        b->LayoutThickness = (vertical ? s.cx : s.cy) + T;
        thickness = std::max(thickness, b->LayoutThickness);
    }
    TuxBarControl *last = row->Cols.back()->BarControl;
    if (last->HasHiddenLinks)
        last->LayoutLength = L - last->LayoutPos;
    for (const auto &col : row->Cols) {
        TuxBarControl *b = col->BarControl;
        b->LayoutThickness = thickness;
        // The final length fixes the links the bar offers.
        int len = b->LayoutLength - N;
        if (m_manager->Style() == bmsStandard && b->HasHiddenLinks)
            len -= kMarker;
        if (vertical)
            b->CalcSizeForHeight(m_style, len);
        else
            b->CalcSizeForWidth(m_style, len);
    }
}

void TuxDockControl::Paint()
{
    Canvas()->FillRect(ClientRect(), Color());
}

void TuxDockControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button == mbRight && !m_manager->IsCustomizing())
        ShowToolbarsPopup(m_manager, ClientToScreen(TPoint(x, y)));
}
