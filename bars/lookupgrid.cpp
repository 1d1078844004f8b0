#include "bars/lookupgrid.h"
#include "bars/barhelpers.h"

#include "bars/barlookupcombo.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QMouseEvent>
#include <algorithm>

namespace {

constexpr int ScrollTimerId = 1;

} // namespace

// The grid's data link: field changes and moves of the lookup dataset.
class TuxBarPopupLookupControl::Link : public TDataLink
{
public:
    explicit Link(TuxBarPopupLookupControl *grid) : m_grid(grid) { VisualControl = true; }
    void FieldsDestroying() override
    {
        m_grid->m_listFields.clear();
        m_grid->m_searchField = nullptr;
    }

protected:
    void ActiveChanged() override { m_grid->updateFields(); }
    void LayoutChanged() override { m_grid->updateFields(); }
    void DataSetChanged() override { m_grid->dataChanged(); }
    void DataSetScrolled(int) override { m_grid->dataChanged(); }

private:
    TuxBarPopupLookupControl *m_grid;
};

TuxBarPopupLookupControl::TuxBarPopupLookupControl(TuxBarLookupCombo *combo, bool popupMode, QWidget *parent)
    : TCustomControl(parent), m_combo(combo), m_popupMode(popupMode), m_frame(this),
      m_link(std::make_unique<Link>(this))
{
    SetColor(clWindow);
    if (popupMode) {
        MakeNoFocusPopup(this);
        hide();
    } else {
        setFocusPolicy(Qt::StrongFocus);
    }
    m_frame.Setup(false, dcBottomRight);
    m_frame.OnClose = [this] {
        // The close button closes the open bar chain with the grid.
        if (m_combo)
            m_combo->SetDroppedDown(false);
        hide();
    };
    m_frame.OnSized = [this] { Resize(); };
    resize(150, HeightForRows(m_visibleRows));
    m_link->setBufferCount(m_visibleRows);
}

TuxBarPopupLookupControl::~TuxBarPopupLookupControl()
{
    KillTimer(ScrollTimerId);
    m_link.reset();
}

TDataSource *TuxBarPopupLookupControl::ListSource() const
{
    return m_link->DataSource();
}

void TuxBarPopupLookupControl::SetListSource(TDataSource *source)
{
    m_link->setDataSource(source);
    updateFields();
}

void TuxBarPopupLookupControl::SetFieldNames(const QString &names)
{
    m_fieldNames = names;
    updateFields();
}

void TuxBarPopupLookupControl::SetListFieldIndex(int index)
{
    m_listFieldIndex = index;
    updateFields();
}

TDataSet *TuxBarPopupLookupControl::DataSet() const
{
    return m_link->DataSource() ? m_link->DataSet() : nullptr;
}

bool TuxBarPopupLookupControl::LinkActive() const
{
    return m_link->DataSource() && m_link->Active() && DataSet() && DataSet()->Active();
}

void TuxBarPopupLookupControl::updateFields()
{
    m_listFields.clear();
    m_searchField = nullptr;
    if (LinkActive()) {
        // Names the dataset lacks are the item's error; the grid skips them.
        for (const QString &name : m_fieldNames.split(u';', Qt::SkipEmptyParts))
            if (TField *f = DataSet()->FindField(name.trimmed()))
                m_listFields.push_back(f);
        if (!m_listFields.empty())
            m_searchField = m_listFields[size_t(m_listFieldIndex >= 0 && m_listFieldIndex < int(m_listFields.size())
                                                    ? m_listFieldIndex
                                                    : 0)];
    }
    dataChanged();
}

void TuxBarPopupLookupControl::dataChanged()
{
    updateScrollBar();
    Invalidate();
}

int TuxBarPopupLookupControl::RowHeight() const
{
    return std::max(1, QFontMetrics(Font().toDrawingFont()).height());
}

int TuxBarPopupLookupControl::HeightForRows(int rows) const
{
    rows = std::clamp(rows, 1, 100);
    return rows * RowHeight() + 2 + m_frame.StripHeight();
}

void TuxBarPopupLookupControl::SetVisibleRows(int rows)
{
    rows = std::clamp(rows, 1, 100);
    m_snapping = true;
    resize(width(), HeightForRows(rows));
    m_snapping = false;
    m_visibleRows = rows;
    m_link->setBufferCount(rows);
    dataChanged();
}

int TuxBarPopupLookupControl::ScrollPeriod(int distance)
{
    // The classic 200 - 15 x distance reaches 0 ms, a timer that fires on every
    // pass of the event loop: 10 ms is the fastest.
    return std::max(10, 200 - 15 * distance);
}

void TuxBarPopupLookupControl::FontChanged()
{
    if (!m_snapping)
        SetVisibleRows(m_visibleRows);
    TCustomControl::FontChanged();
}

void TuxBarPopupLookupControl::Resize()
{
    TCustomControl::Resize();
    if (m_snapping)
        return;
    const int strip = m_frame.StripHeight();
    const int rows = std::clamp((height() - strip - 2) / RowHeight(), 1, 100);
    const int h = rows * RowHeight() + 2 + strip;
    if (m_popupMode && h != height()) {
        // Whole rows: the edge facing the combo's editor stays.
        m_snapping = true;
        QRect g = geometry();
        if (g.top() >= EditorMiddle)
            g.setHeight(h);
        else
            g.setTop(g.bottom() + 1 - h);
        setGeometry(g);
        m_snapping = false;
    }
    m_visibleRows = rows;
    m_link->setBufferCount(rows);
    dataChanged();
}

void TuxBarPopupLookupControl::updateScrollBar()
{
    TScrollInfo si;
    si.fMask = SIF_ALL;
    TDataSet *ds = DataSet();
    if (!LinkActive()) {
        si.nMin = si.nMax = si.nPos = 0;
        si.nPage = 0;
        SetScrollInfo(SB_VERT, si);
        return;
    }
    if (ds->IsSequenced()) {
        si.nMin = 1;
        si.nMax = ds->RecordCount() + m_visibleRows - 1;
        si.nPage = unsigned(m_visibleRows);
        if (ds->State() == dsInsert) {
            si.fMask &= ~unsigned(SIF_POS);
        } else {
            si.nPos = std::max(1, ds->RecNo());
        }
    } else {
        si.nMin = 0;
        si.nMax = 4;
        si.nPage = 0;
        si.nPos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
    }
    SetScrollInfo(SB_VERT, si);
}

void TuxBarPopupLookupControl::drawRow(TCanvas &c, const TRect &r, bool active)
{
    const TColor back = active ? clHighlight : Color();
    c.FillRect(r, back);
    const int zero = QFontMetrics(Font().toDrawingFont()).horizontalAdvance(u'0');
    const TColor lineColor = Color() == clBtnFace ? clBtnShadow : clBtnFace;
    int left = r.left;
    for (size_t i = 0; i < m_listFields.size(); ++i) {
        TField *f = m_listFields[i];
        const bool last = i + 1 == m_listFields.size();
        const int right = last ? r.right : std::min(r.right, left + f->DisplayWidth() * zero + 4);
        TRect cell(left, r.top, right, r.bottom);
        TRect text = cell;
        unsigned align = DT_LEFT;
        switch (f->Alignment()) {
        case faRightJustify: text.right -= 3; align = DT_RIGHT; break;
        case faCenter: align = DT_CENTER; break;
        default: text.left += 2; break;
        }
        c.SetBkMode(TRANSPARENT);
        c.SetTextColor(active ? clHighlightText : clWindowText);
        c.DrawText(f->DisplayText(), text, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (!last) {
            c.FillRect(TRect(right, r.top, right + 1, r.bottom), lineColor);
            left = right + 1;
        }
        if (left >= r.right)
            break;
    }
    if (active)
        c.DrawFocusRect(r);
}

void TuxBarPopupLookupControl::Paint()
{
    TCanvas &c = *Canvas();
    c.Font.Assign(Font());
    const int rh = RowHeight(), cw = ClientWidth();
    int y = 0;
    if (LinkActive() && !m_listFields.empty()) {
        const int count = m_link->RecordCount();
        const int active = m_link->ActiveRecord();
        // The rows are read by moving the link's active record; it goes back
        // to the current record afterwards, also when a row cannot be read.
        struct Restore
        {
            TDataLink &link;
            int row;
            ~Restore()
            {
                try {
                    link.setActiveRecord(row);
                } catch (...) {
                }
            }
        };
        if (count > 0) {
            Restore restore{*m_link, active};
            for (int row = 0; row < std::min(count, m_visibleRows); ++row, y += rh) {
                m_link->setActiveRecord(row);
                drawRow(c, TRect(0, y, cw, y + rh), row == active);
            }
        }
    }
    if (y < ClientHeight())
        c.FillRect(TRect(0, y, cw, ClientHeight()), Color());
}

void TuxBarPopupLookupControl::NCPaint(TCanvas &canvas)
{
    m_frame.Paint(canvas);
}

int TuxBarPopupLookupControl::NCHitTest(const TPoint &wp)
{
    const int hit = m_frame.HitTest(wp);
    return hit != HTCLIENT ? hit : TCustomControl::NCHitTest(wp);
}

void TuxBarPopupLookupControl::NCMouseDown(int hit, TMouseButton button, TShiftState, const TPoint &wp)
{
    if (button == mbLeft)
        m_frame.MouseDown(hit, wp);
}

void TuxBarPopupLookupControl::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_frame.Tracking() && !m_tracking)
        m_frame.Hover(TPoint::fromQPoint(e->position().toPoint()));
    TCustomControl::mouseMoveEvent(e);
}

void TuxBarPopupLookupControl::leaveEvent(QEvent *e)
{
    m_frame.MouseLeft();
    TCustomControl::leaveEvent(e);
}

void TuxBarPopupLookupControl::moveBy(int distance)
{
    if (distance != 0 && LinkActive())
        DataSet()->MoveBy(distance);
}

void TuxBarPopupLookupControl::placeFoundRow()
{
    // A search may have found a row the dataset goes to only when idle: the
    // grid's moves start from that row.
    if (m_combo)
        m_combo->PlaceDataSet();
}

void TuxBarPopupLookupControl::KeyDown(Word &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (!LinkActive())
        return;
    placeFoundRow();
    TDataSet *ds = DataSet();
    switch (key) {
    case VK_PRIOR: moveBy(-(m_visibleRows - 1)); break;
    case VK_NEXT: moveBy(m_visibleRows - 1); break;
    case VK_HOME: ds->First(); break;
    case VK_END: ds->Last(); break;
    case VK_UP: case VK_LEFT: moveBy(-1); break;
    case VK_DOWN: case VK_RIGHT: moveBy(1); break;
    default: return;
    }
    key = 0;
    SyncToCombo();
}

void TuxBarPopupLookupControl::SyncToCombo()
{
    if (m_combo && m_searchField)
        m_combo->SyncFromGrid(m_searchField->DisplayText());
}

void TuxBarPopupLookupControl::selectRowAt(int y)
{
    placeFoundRow();
    const int count = m_link->RecordCount();
    if (count == 0)
        return;
    y = std::clamp(y, 0, ClientHeight() - 1);
    const int row = std::clamp(y / RowHeight(), 0, count - 1);
    moveBy(row - m_link->ActiveRecord());
}

void TuxBarPopupLookupControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !LinkActive())
        return;
    if (shift.Contains(ssDouble)) {
        if (y >= 0 && y / RowHeight() == m_link->ActiveRecord() && y / RowHeight() < m_link->RecordCount()
            && OnGridDblClick)
            OnGridDblClick(this);
        return;
    }
    SetMouseCapture(true);
    m_tracking = true;
    selectRowAt(y);
}

void TuxBarPopupLookupControl::MouseMove(TShiftState shift, int x, int y)
{
    if (m_frame.Tracking()) {
        const TPoint g = ClientToScreen(TPoint(x, y));
        m_frame.MouseMove(QPoint(g.x, g.y));
        return;
    }
    TCustomControl::MouseMove(shift, x, y);
    if (!m_tracking)
        return;
    if (y >= 0 && y < ClientHeight()) {
        stopScrollTimer();
        selectRowAt(y);
        return;
    }
    // Outside the rows the dataset scrolls, faster the farther away.
    const int distance = y < 0 ? -y : y - ClientHeight() + 1;
    const int period = ScrollPeriod(distance);
    const int direction = y < 0 ? -1 : 1;
    if (period != m_scrollPeriod || direction != m_scrollDirection || !TimerActive(ScrollTimerId)) {
        m_scrollPeriod = period;
        m_scrollDirection = direction;
        SetTimer(ScrollTimerId, period);
    }
}

void TuxBarPopupLookupControl::TimerEvent(int id)
{
    if (id == ScrollTimerId)
        moveBy(m_scrollDirection);
}

void TuxBarPopupLookupControl::stopScrollTimer()
{
    KillTimer(ScrollTimerId);
    m_scrollPeriod = 0;
    m_scrollDirection = 0;
}

void TuxBarPopupLookupControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (m_frame.Tracking()) {
        const TPoint g = ClientToScreen(TPoint(x, y));
        m_frame.MouseUp(QPoint(g.x, g.y));
        return;
    }
    TCustomControl::MouseUp(button, shift, x, y);
    if (!m_tracking)
        return;
    m_tracking = false;
    stopScrollTimer();
    SetMouseCapture(false);
    if (button != mbLeft || !m_popupMode || !LinkActive())
        return;
    if (x >= 0 && x < ClientWidth() && y >= 0 && y < ClientHeight() && y / RowHeight() < m_link->RecordCount()
        && m_combo)
        m_combo->ChooseFromGrid();
}

void TuxBarPopupLookupControl::WMVScroll(int code, int pos)
{
    if (!LinkActive())
        return;
    placeFoundRow();
    TDataSet *ds = DataSet();
    const int active = m_link->ActiveRecord(), rows = m_link->RecordCount();
    switch (code) {
    case SB_LINEUP: moveBy(-active - 1); break;
    case SB_LINEDOWN: moveBy(rows - active); break;
    case SB_PAGEUP: moveBy(-(rows - 1 + active)); break;
    case SB_PAGEDOWN: moveBy(2 * rows - active - 2); break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    case SB_THUMBPOSITION:
        if (ds->IsSequenced()) {
            if (pos <= 1)
                ds->First();
            else if (pos >= ds->RecordCount())
                ds->Last();
            else
                ds->setRecNo(pos);
        } else {
            switch (pos) {
            case 0: ds->First(); break;
            case 1: moveBy(-m_visibleRows); break;
            case 3: moveBy(m_visibleRows); break;
            case 4: ds->Last(); break;
            default: break;
            }
        }
        break;
    default: break;
    }
}
