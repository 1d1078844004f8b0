#include "dbgrid/gridfilterpopup.h"

#include "dbgrid/dbgrid.h"
#include "platform/widgets/gdiconst.h"
#include "treelist/editors/drawhelpers.h"
#include "treelist/tree/tllayout.h"

#include <algorithm>

TuxDBGridFilterPopupListBox::TuxDBGridFilterPopupListBox(TCustomuxDBGrid *grid)
    : TCustomuxPopupPickListBox(nullptr, grid), m_grid(grid)
{
    hide();
}

void TuxDBGridFilterPopupListBox::ForgetColumn(TuxDBTreeListColumn *column)
{
    if (column != m_column)
        return;
    Close(false);
    m_column = nullptr;
}

void TuxDBGridFilterPopupListBox::DropDown(TuxDBTreeListColumn *column)
{
    if (!column)
        return;
    TuxTreeListDrawInfo info;
    m_grid->CalcDrawInfo(info);
    TRect header;
    for (const TuxTreeListDrawHeader &h : info.Headers)
        if (h.AbsoluteIndex == column->GetIndex())
            header = h.HeaderRect;
    if (header.IsEmpty())
        return;
    m_column = column;
    Font().Assign(m_grid->Font());
    SetColor(m_grid->Color());
    SetPopupBorder(m_grid->LookAndFeel() == lfUltraFlat ? pbSingle : pbFlat);
    SetItemHeight(0);

    TuxDBGridFilter &filter = m_grid->Filter();
    const QStringList items = filter.FilterListItems(column, m_values);
    SetItems(items);

    const int itemHeight = ItemHeight();
    const int count = int(items.size());
    const int rows = filter.DropDownCount > 0 && count >= filter.DropDownCount ? filter.DropDownCount : count;
    int textWidth = 0;
    for (const QString &item : items)
        textWidth = std::max(textWidth, TextWidth(item));
    const TRect insets = NonClientInsets();
    const int frame = insets.left + insets.right;
    const int clientWidth =
        (filter.DropDownWidth > 0 ? filter.DropDownWidth : std::max(textWidth, header.Width() - frame)) + 4;
    SetClientSize(clientWidth, rows * itemHeight);
    const int width = std::max(header.Width(), clientWidth + frame);
    if (this->width() < width)
        resize(width, height());
    SetItemIndex(filter.FilterListSelection(column, items, m_values));

    TPoint at = m_grid->ClientToScreen(TPoint(header.left, header.bottom));
    PlacePopupInWorkArea(at, this->width(), height(), header.Height());
    Popup(at);
    m_grid->update();
}

void TuxDBGridFilterPopupListBox::Close(bool apply)
{
    if (!IsShown())
        return;
    ClosePopup();
    m_grid->update();
    if (!apply || !m_column || ItemIndex() < 0)
        return;
    // The choice may open the custom dialog or rebuild the grid: the list is
    // gone by then.
    TuxDBTreeListColumn *column = m_column;
    if (m_grid->IndexOfColumn(column) < 0)
        return;
    m_grid->Filter().ChooseFilterListItem(column, ItemIndex(), Items(), m_values);
}

void TuxDBGridFilterPopupListBox::HandleGridKey(Word &key, TShiftState shift)
{
    switch (key) {
    case VK_RETURN: Close(true); break;
    case VK_ESCAPE:
    case VK_F4: Close(false); break;
    default: KeyDown(key, shift); break;
    }
    key = 0;
}

void TuxDBGridFilterPopupListBox::CloseUp(bool outsideClick)
{
    TCustomuxPopupPickListBox::CloseUp(outsideClick);
    m_grid->update();
    if (!outsideClick)
        return;
    // The press goes on to the grid after this; it ends with the event.
    m_closedByPress = m_column;
    QMetaObject::invokeMethod(this, [this] { m_closedByPress = nullptr; }, Qt::QueuedConnection);
}

void TuxDBGridFilterPopupListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomuxPopupPickListBox::MouseUp(button, shift, x, y);
    if (button == mbLeft)
        Close(ClientRect().Contains(TPoint(x, y)));
}

// ---- the grid's side ---------------------------------------------------------------------------------

TuxDBGridFilterPopupListBox *TCustomuxDBGrid::FilterPopup() const
{
    return static_cast<TuxDBGridFilterPopupListBox *>(m_filterPopup.data());
}

int TCustomuxDBGrid::GetHeaderButtonState(int column) const
{
    if (!m_filter || !m_filter->Active() || column < 0 || column >= GetColumnCount())
        return 0;
    auto *c = dynamic_cast<TuxDBTreeListColumn *>(GetColumn(column));
    if (!c || c->DisableFilter())
        return 0;
    int state = 1;
    if (IsFilterDropDownShown() && FilterPopup()->Column() == c)
        state |= 4;
    if (m_filter->HasColumnFilter(c))
        state |= 8;
    return state;
}

void TCustomuxDBGrid::DoHeaderDropDown(int column)
{
    if (!m_filter || !m_filter->Active() || column < 0 || column >= GetColumnCount())
        return;
    auto *c = dynamic_cast<TuxDBTreeListColumn *>(GetColumn(column));
    if (!c)
        return;
    if (!m_filterPopup)
        m_filterPopup = new TuxDBGridFilterPopupListBox(this);
    if (!FilterPopup()->ClosedByThisPress(c))
        FilterPopup()->DropDown(c);
}

bool TCustomuxDBGrid::IsFilterDropDownShown() const
{
    return m_filterPopup && FilterPopup()->IsShown();
}

bool TCustomuxDBGrid::IsStatusPanelVisible() const
{
    if (!m_filter)
        return false;
    switch (m_filter->FilterStatus()) {
    case TuxDBGridFilterStatus::fsNone: return false;
    case TuxDBGridFilterStatus::fsAlways: return true;
    case TuxDBGridFilterStatus::fsAuto: return m_nodeFilterActive && !m_filter->IsEmpty();
    }
    return false;
}

bool TCustomuxDBGrid::HasStatusButton() const
{
    return m_filter && !m_filter->IsEmpty();
}

QString TCustomuxDBGrid::GetStatusText() const
{
    return m_filter ? m_filter->GetDisplayText() : QString();
}

QString TCustomuxDBGrid::GetStatusButtonHint() const
{
    return QStringLiteral("Clear Filter");
}

void TCustomuxDBGrid::DoStatusButtonClick()
{
    if (m_filter)
        m_filter->Clear();
}

void TCustomuxDBGrid::KeyPress(QChar &key)
{
    if (IsFilterDropDownShown()) {
        FilterPopup()->HandleGridChar(key);
        key = QChar();
        return;
    }
    TCustomuxDBTreeListControl::KeyPress(key);
}

void TCustomuxDBGrid::ColumnRemoving(TuxDBTreeListColumn *column)
{
    if (FilterPopup())
        FilterPopup()->ForgetColumn(column);
    if (m_filter && m_filter->HasColumnFilter(column))
        m_filter->ClearColumnFilter(column);
}

unsigned TCustomuxDBGrid::GetDlgCode()
{
    const unsigned code = TCustomuxDBTreeListControl::GetDlgCode();
    return IsFilterDropDownShown() ? code | DLGC_WANTALLKEYS | DLGC_WANTCHARS : code;
}

void TCustomuxDBGrid::DoExit()
{
    if (IsFilterDropDownShown())
        FilterPopup()->Close(false);
    TCustomuxDBTreeListControl::DoExit();
}
