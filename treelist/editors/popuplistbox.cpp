#include "treelist/editors/popuplistbox.h"

#include "treelist/editors/dropdownedit.h"

#include <QFontMetrics>

// ---- list ---------------------------------------------------------------------------------

TCustomuxPopupListBox::TCustomuxPopupListBox(TuxInplaceEdit *editor, QWidget *owner)
    : TuxInplacePopupControl(editor, owner)
{
    SetColor(clWindow);
    setMouseTracking(true);
}

void TCustomuxPopupListBox::SetItems(const QStringList &items)
{
    m_items = items;
    m_objects.assign(size_t(items.size()), -2);
    m_itemIndex = -1;
    m_topIndex = 0;
    updateScrollBar();
    Invalidate();
}

void TCustomuxPopupListBox::AddItem(const QString &text, int object)
{
    m_items.append(text);
    m_objects.push_back(object);
    updateScrollBar();
    Invalidate();
}

void TCustomuxPopupListBox::ClearItems()
{
    SetItems(QStringList());
}

int TCustomuxPopupListBox::ItemHeight()
{
    if (m_itemHeight <= 0) {
        int h = 0;
        MeasureItem(0, h);
    }
    return qMax(1, m_itemHeight);
}

int TCustomuxPopupListBox::VisibleRows()
{
    return qMax(1, ClientHeight() / ItemHeight());
}

int TCustomuxPopupListBox::TextWidth(const QString &text) const
{
    return QFontMetrics(Font().toQFont()).horizontalAdvance(text);
}

void TCustomuxPopupListBox::SetClientSize(int width, int height)
{
    const TRect in = NonClientInsets();
    resize(width + in.left + in.right, height + in.top + in.bottom);
    updateScrollBar();
}

void TCustomuxPopupListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= Count())
        index = -1;
    if (index != -1) {
        const int rows = VisibleRows();
        if (index < m_topIndex)
            SetTopIndex(index);
        else if (index >= m_topIndex + rows)
            SetTopIndex(index - rows + 1);
    }
    if (m_itemIndex == index)
        return;
    m_itemIndex = index;
    Invalidate();
    if (OnSelect)
        OnSelect(this);
}

void TCustomuxPopupListBox::SetTopIndex(int index)
{
    index = qBound(0, index, qMax(0, Count() - VisibleRows()));
    if (m_topIndex == index)
        return;
    m_topIndex = index;
    updateScrollBar();
    Invalidate();
}

int TCustomuxPopupListBox::ItemAtPos(const TPoint &p) const
{
    if (p.x < 0 || p.y < 0 || p.x >= ClientWidth() || p.y >= ClientHeight() || m_itemHeight <= 0)
        return -1;
    const int index = m_topIndex + p.y / m_itemHeight;
    return index < Count() ? index : -1;
}

int TCustomuxPopupListBox::SelectString(const QString &prefix)
{
    for (int i = 0; i < Count(); ++i)
        if (m_items.at(i).startsWith(prefix, Qt::CaseInsensitive)) {
            SetItemIndex(i);
            return i;
        }
    return -1;
}

void TCustomuxPopupListBox::MeasureItem(int, int &height)
{
    height = QFontMetrics(Font().toQFont()).height();
    m_itemHeight = height;
}

void TCustomuxPopupListBox::DrawItem(TCanvas &canvas, int index, const TRect &rect, bool)
{
    canvas.FillRect(rect);
    canvas.SetBkMode(TRANSPARENT);
    canvas.TextOut(rect.left + 2, rect.top, m_items.at(index));
}

void TCustomuxPopupListBox::Paint()
{
    TCanvas &c = *Canvas();
    const int h = ItemHeight();
    for (int i = m_topIndex, y = 0; i < Count() && y < ClientHeight(); ++i, y += h) {
        const bool selected = i == m_itemIndex;
        c.Font.Assign(Font());
        if (selected) {
            c.Brush.SetColor(clHighlight);
            c.Font.SetColor(clHighlightText);
        } else {
            c.Brush.SetColor(Color());
        }
        DrawItem(c, i, TRect(0, y, ClientWidth(), y + h), selected);
    }
}

void TCustomuxPopupListBox::updateScrollBar()
{
    const int rows = VisibleRows();
    TScrollInfo si;
    si.nMin = 0;
    si.nMax = qMax(0, Count() - 1);
    si.nPage = unsigned(rows);
    si.nPos = m_topIndex;
    SetScrollInfo(SB_VERT, si);
    ShowScrollBar(SB_VERT, Count() > rows);
}

void TCustomuxPopupListBox::KeyDown(Word &key, TShiftState shift)
{
    const int rows = VisibleRows();
    int index = m_itemIndex;
    switch (key) {
    case VK_UP: index = index < 0 ? 0 : index - 1; break;
    case VK_DOWN: index = index + 1; break;
    case VK_PRIOR: index = index < 0 ? 0 : index - (rows - 1); break;
    case VK_NEXT: index = index < 0 ? 0 : index + (rows - 1); break;
    case VK_HOME: index = 0; break;
    case VK_END: index = Count() - 1; break;
    default: TuxInplacePopupControl::KeyDown(key, shift); return;
    }
    if (Count() > 0)
        SetItemIndex(qBound(0, index, Count() - 1));
    key = 0;
}

void TCustomuxPopupListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        const int i = ItemAtPos(TPoint(x, y));
        if (i != -1)
            SetItemIndex(i);
    }
    TuxInplacePopupControl::MouseDown(button, shift, x, y);
}

void TCustomuxPopupListBox::MouseMove(TShiftState shift, int x, int y)
{
    if (m_hotTrack) {
        const int i = ItemAtPos(TPoint(x, y));
        if (i != -1 && i != m_itemIndex)
            SetItemIndex(i);
    }
    TuxInplacePopupControl::MouseMove(shift, x, y);
}

void TCustomuxPopupListBox::WMVScroll(int code, int pos)
{
    switch (code) {
    case SB_LINEUP: SetTopIndex(m_topIndex - 1); break;
    case SB_LINEDOWN: SetTopIndex(m_topIndex + 1); break;
    case SB_PAGEUP: SetTopIndex(m_topIndex - VisibleRows()); break;
    case SB_PAGEDOWN: SetTopIndex(m_topIndex + VisibleRows()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTopIndex(pos); break;
    case SB_TOP: SetTopIndex(0); break;
    case SB_BOTTOM: SetTopIndex(Count()); break;
    default: break;
    }
}

void TCustomuxPopupListBox::Resize()
{
    TuxInplacePopupControl::Resize();
    updateScrollBar();
}

void TCustomuxPopupListBox::FontChanged()
{
    m_itemHeight = 0;
    TuxInplacePopupControl::FontChanged();
}

// ---- image list ---------------------------------------------------------------------------

void TuxPopupImageListBox::SetImages(const TImageList *images)
{
    m_images = images;
    m_itemHeight = 0;
    Invalidate();
}

void TuxPopupImageListBox::MeasureItem(int, int &height)
{
    height = QFontMetrics(Font().toQFont()).height() + 5;
    if (m_images)
        height = qMax(height, m_images->Height() + 2);
    m_itemHeight = height;
}

void TuxPopupImageListBox::DrawItem(TCanvas &canvas, int index, const TRect &rect, bool)
{
    canvas.FillRect(rect);
    const int imageWidth = m_images ? m_images->Width() : 0;
    const int image = Object(index);
    if (m_images && image >= 0 && image < m_images->Count())
        m_images->Draw(canvas, rect.left + 1, rect.top + (rect.Height() - m_images->Height()) / 2, image, true);
    canvas.SetBkMode(TRANSPARENT);
    const QString text = Items().at(index);
    if (m_multiLine) {
        TRect r = rect.Inflated(-2, -2);
        r.left += imageWidth + 1;
        canvas.DrawText(text, r, DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS);
    } else {
        canvas.TextOut(rect.left + imageWidth + 3, rect.top + (rect.Height() - canvas.TextHeight(text)) / 2, text);
    }
}

// ---- pick list ----------------------------------------------------------------------------

void TCustomuxPopupPickListBox::KeyPress(QChar &key)
{
    const ushort c = key.unicode();
    if (c == 8 || c == 27) {
        m_searchText.clear();
    } else if (c >= 32 && c <= 255) {
        const qint64 now = Clock().Now();
        if (!m_typed || now - m_lastKeyTime > 2000)
            m_searchText.clear();
        m_typed = true;
        m_lastKeyTime = now;
        if (m_searchText.size() < 32) {
            m_searchText += key;
            if (SelectString(m_searchText) == -1)
                m_searchText.chop(1);
        }
        key = QChar();
    }
    TCustomuxPopupListBox::KeyPress(key);
}

TuxPopupPickListBox::TuxPopupPickListBox(TuxInplaceDropDownEdit *editor)
    : TCustomuxPopupPickListBox(editor), m_dropDown(editor)
{
}

void TuxPopupPickListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomuxPopupPickListBox::MouseUp(button, shift, x, y);
    if (button == mbLeft && m_dropDown)
        m_dropDown->CloseUp(x >= 0 && x < ClientWidth() && y >= 0 && y < ClientHeight());
}
