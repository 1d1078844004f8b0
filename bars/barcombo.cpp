#include "bars/barcombo.h"
#include "bars/barcontrol.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/combocontrols.h"
#include "bars/dropdownlistbox.h"
#include "bars/itemlinks.h"
#include "platform/widgets/metrics.h"
#include <QImage>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

// The drop-down windows shown by combo items and not yet closed.
std::vector<QPointer<QWidget>> &openDropDowns()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

void forgetDropDown(QWidget *w)
{
    auto &l = openDropDowns();
    l.erase(std::remove_if(l.begin(), l.end(), [w](const QPointer<QWidget> &p) { return !p || p == w; }), l.end());
}

} // namespace

bool InOpenComboDropDown(const QWidget *w)
{
    const QWidget *top = w ? w->window() : nullptr;
    for (const QPointer<QWidget> &p : openDropDowns())
        if (p && p->isVisible() && p == top)
            return true;
    return false;
}

TPoint AdjustDropDownPoint(TPoint pt, TSize window, TSize link, const TRect &work, bool vertical)
{
    int x = pt.x, y = pt.y;
    if (vertical) {
        if (x + window.cx > work.right && work.right - x < x - link.cx - work.left)
            x = x - window.cx - link.cx;
        if (y + window.cy > work.bottom)
            y = work.bottom - window.cy;
    } else {
        if (x + window.cx > work.right)
            x = work.right - window.cx;
        if (y + window.cy > work.bottom && work.bottom - y < y - link.cy - work.top)
            y = y - link.cy - window.cy;
    }
    // Kept on the monitor of the work area: a monitor left of or above the
    // primary one has negative coordinates, which are fine.
    x = std::max(x, work.left);
    y = std::max(y, work.top);
    return TPoint(x, y);
}

int FindPrefixMatch(const QStringList &items, const QString &text)
{
    const QString t = text.toUpper();
    int best = -1;
    int matched = 0;
    for (int i = 0; i < items.size(); ++i) {
        const QString s = items[i].toUpper();
        if (s.size() < matched || QStringView(s).left(matched) != QStringView(t).left(matched))
            continue;
        for (int k = matched; k < t.size() && k < s.size() && s[k] == t[k]; ++k) {
            matched = k + 1;
            best = i;
        }
        if (matched == t.size() && best == i)
            return i;
    }
    return best;
}

// ---- TCustomuxBarCombo --------------------------------------------------------------

TCustomuxBarCombo::TCustomuxBarCombo(TuxBarManager *manager) : TuxBarEdit(manager) {}

void TCustomuxBarCombo::SetShowEditor(bool v)
{
    if (EditorDisabled == !v)
        return;
    EditorDisabled = !v;
    ContentChanged();
}

bool TCustomuxBarCombo::CheckKeyForDropDown(Word key, TShiftState shift)
{
    bool accept = key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE;
    if (OnCheckKeyForDropDownWindow)
        OnCheckKeyForDropDownWindow(this, key, shift, accept);
    return accept;
}

void TCustomuxBarCombo::DrawValue(const TRect &rect, TuxBarItemLink *link)
{
    TCanvas *c = GetCanvas();
    if (!c)
        return;
    c->FillRect(rect, clWindow);
    TRect r = rect;
    r.left += 1;
    r.right -= 2;
    const QString text = link && link == GetFocusedLink() ? GetCurText() : Text();
    c->SetBkMode(TRANSPARENT);
    c->SetTextColor(clWindowText);
    c->DrawText(FitText(*c, text, r), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

QWidget *TCustomuxBarCombo::GetDropDownWindow()
{
    QWidget *w = nullptr;
    if (OnGetDropDownWindow)
        OnGetDropDownWindow(this, w);
    return w;
}

TCanvas *TCustomuxBarCombo::GetCanvas()
{
    return DrawingCanvas;
}

bool TCustomuxBarCombo::IsDroppedDown() const
{
    if (TuxBarItemLink *l = FindActiveLink())
        if (auto *c = dynamic_cast<TCustomuxBarComboControl *>(l->Control()))
            return c->ListDroppedDown;
    return false;
}

void TCustomuxBarCombo::SetDroppedDown(bool value)
{
    if (TuxBarItemLink *l = FindActiveLink())
        if (auto *c = dynamic_cast<TCustomuxBarComboControl *>(l->Control()))
            c->SetDroppedDown(value);
}

void TCustomuxBarCombo::AdjustDropDownPosition(int &x, int &y)
{
    QWidget *w = GetDropDownWindow();
    if (!w)
        return;
    TuxBarItemLink *link = FindActiveLink();
    const TSize linkSize = link ? TSize(link->ItemRect.Width(), link->ItemRect.Height()) : TSize(0, 0);
    const TCustomuxBarControl *holder = link && link->Control() ? link->Control()->Parent() : nullptr;
    const bool vertical = holder && (holder->IsMenuControl() || IsVerticalBar(holder));
    const TPoint p = AdjustDropDownPoint(TPoint(x, y), TSize(w->width(), w->height()), linkSize,
                                         GetWorkArea(TPoint(x, y)), vertical);
    x = p.x;
    y = p.y;
}

void TCustomuxBarCombo::DropDown(int x, int y)
{
    AdjustDropDownPosition(x, y);
    if (OnDropDown)
        OnDropDown(this);
    QWidget *w = GetDropDownWindow();
    if (!w)
        return;
    w->move(x, y);
    w->show();
    forgetDropDown(w);
    openDropDowns().push_back(w);
    AfterDropDown();
}

void TCustomuxBarCombo::ValueChosen()
{
    TuxBarItemLink *l = FindActiveLink();
    if (l) {
        TuxBarItemLink *used = l->SourceLink ? l->SourceLink : l;
        try {
            used->MarkUsed(true);
        } catch (...) {
        }
        TuxBarItemControl *c = l->Control();
        TCustomuxBarControl *bar = c ? c->Parent() : nullptr;
        for (int guard = 0; guard < 64; ++guard) {
            TCustomuxBarControl *a = TCustomuxBarControl::ActiveBarControl();
            if (!a)
                break;
            a->DeactivateChain();
            if (TCustomuxBarControl::ActiveBarControl() == a)
                break;
        }
        if (bar && TCustomuxBarControl::IsLive(bar) && l->Control() == c && bar->SelectedItem() == c)
            bar->SelectItem(nullptr);
        // A control that was never selected (opened by the program) closes itself.
        if (bar && TCustomuxBarControl::IsLive(bar) && l->Control() == c)
            if (auto *cc = dynamic_cast<TCustomuxBarComboControl *>(c); cc && (cc->ListDroppedDown || cc->Editing()))
                cc->CloseUp(false);
    }
    if (QWidget *w = GetDropDownWindow(); w && w->isVisible())
        CloseUp();
}

void TCustomuxBarCombo::CloseUp()
{
    if (QWidget *w = GetDropDownWindow()) {
        w->hide();
        forgetDropDown(w);
    }
    if (OnCloseUp)
        OnCloseUp(this);
}

// ---- TuxBarCustomCombo --------------------------------------------------------------

TuxBarCustomCombo::TuxBarCustomCombo(TuxBarManager *manager)
    : TCustomuxBarCombo(manager), m_listBox(std::make_unique<TuxBarDropDownListBox>(this))
{
}

TuxBarCustomCombo::~TuxBarCustomCombo() = default;

void TuxBarCustomCombo::SetItemIndex(int value)
{
    if (value < 0 || value >= m_items.size())
        value = -1;
    if (value == m_itemIndex)
        return;
    m_itemIndex = value;
    const QString s = value >= 0 ? m_items[value] : QString();
    if (s != Text()) {
        SetText(s);
    } else {
        ContentChanged();
        Change();
        ContentChanged();
    }
}

void TuxBarCustomCombo::SetText(const QString &value)
{
    if (m_itemIndex < 0 || m_items.value(m_itemIndex) != value)
        m_itemIndex = m_items.indexOf(value);
    TCustomuxBarCombo::SetText(value);
}

void TuxBarCustomCombo::SetItems(const QStringList &items)
{
    m_items = items;
    if (m_sorted)
        sortItems();
    ItemsChanged();
}

void TuxBarCustomCombo::AddItem(const QString &s)
{
    m_items.append(s);
    if (m_sorted)
        sortItems();
    ItemsChanged();
}

void TuxBarCustomCombo::ClearItems()
{
    m_items.clear();
    ItemsChanged();
}

void TuxBarCustomCombo::sortItems()
{
    std::vector<int> order(size_t(m_items.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return QString::localeAwareCompare(m_items[a], m_items[b]) < 0; });
    QStringList sorted;
    sorted.reserve(m_items.size());
    for (int from : order)
        sorted << m_items[from];
    m_items = sorted;
    RowsMoved(order);
}

void TuxBarCustomCombo::SetSorted(bool value)
{
    if (value == m_sorted)
        return;
    m_sorted = value;
    if (value)
        sortItems();
    m_itemIndex = m_items.indexOf(Text());
    ContentChanged();
}

void TuxBarCustomCombo::ItemsChanged()
{
    if (m_itemIndex >= m_items.size())
        SetItemIndex(-1);
    else
        ContentChanged();
}

int TuxBarCustomCombo::GetCurItemIndex() const
{
    if (TuxBarItemLink *l = GetFocusedLink())
        if (auto *c = dynamic_cast<TuxBarComboControl *>(l->Control()))
            return c->EditorItemIndex;
    return m_itemIndex;
}

void TuxBarCustomCombo::DrawValue(const TRect &rect, TuxBarItemLink *link)
{
    DrawItem(link && link == GetFocusedLink() ? GetCurItemIndex() : m_itemIndex, rect, 0);
}

void TuxBarCustomCombo::DrawItem(int index, const TRect &rect, TOwnerDrawState state)
{
    TCanvas *c = GetCanvas();
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
    } else if (c) {
        c->FillRect(rect);
        c->SetBkMode(TRANSPARENT);
        const QString s = index >= 0 && index < m_items.size() ? m_items[index] : Text();
        TRect r = rect;
        r.left += 1;
        c->DrawText(s, r, DT_SINGLELINE | DT_TOP | DT_NOPREFIX | DT_LEFT);
    }
    if (c && (state & odFocused))
        c->DrawFocusRect(rect);
}

void TuxBarCustomCombo::MeasureItem(int index, int &height)
{
    if (ItemHeight > 0) {
        height = ItemHeight;
    } else {
        TCanvas *c = GetCanvas();
        height = c ? c->TextHeight(QStringLiteral("Qq")) : 16;
    }
    if (OnMeasureItem)
        OnMeasureItem(this, index, height);
}

void TuxBarCustomCombo::MeasureItemWidth(int index, int &width)
{
    TCanvas *c = GetCanvas();
    width = (c ? c->TextWidth(m_items.value(index)) : 0) + 2;
}

int TuxBarCustomCombo::GetDropDownWidth()
{
    if (DropDownWidth >= 1)
        return DropDownWidth;
    const bool scrolls = m_items.size() > DropDownCount;
    const int sb = GetSystemMetrics(SM_CXVSCROLL);
    TuxBarItemLink *link = FindActiveLink();
    int w = link ? link->ItemRect.Width() - 4 : DropDownWidth;
    if (scrolls)
        w -= sb;
    for (int i = 0; i < m_items.size(); ++i) {
        int iw = 0;
        MeasureItemWidth(i, iw);
        w = std::max(w, iw);
    }
    w += 4;
    if (scrolls)
        w += sb;
    return w;
}

QWidget *TuxBarCustomCombo::GetDropDownWindow()
{
    if (QWidget *w = TCustomuxBarCombo::GetDropDownWindow())
        return w;
    return m_listBox.get();
}

TCanvas *TuxBarCustomCombo::GetCanvas()
{
    if (DrawingCanvas)
        return DrawingCanvas;
    if (TCanvas *c = m_listBox->Canvas())
        return c;
    // Measuring outside a paint: a canvas with the list's font.
    if (!m_measureCanvas) {
        m_measureImage = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
        m_measureCanvas = std::make_unique<TCanvas>(m_measureImage.get());
    }
    m_measureCanvas->Font.Assign(m_listBox->Font());
    return m_measureCanvas.get();
}

bool TuxBarCustomCombo::CheckKeyForDropDown(Word key, TShiftState shift)
{
    return shift == 0 && (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN);
}

void TuxBarCustomCombo::CloseUp()
{
    TCustomuxBarCombo::CloseUp();
    m_listBox->SetMouseCapture(false);
    m_listBox->hide();
}

void TuxBarCustomCombo::CurChange()
{
    TCustomuxBarCombo::CurChange();
    SyncListToText();
}

void TuxBarCustomCombo::AfterDropDown()
{
    TuxBarItemLink *link = FindActiveLink();
    auto *c = link ? dynamic_cast<TCustomuxBarComboControl *>(link->Control()) : nullptr;
    if (GetKeyState(VK_LBUTTON) < 0 || (c && c->OpeningByPress)) {
        m_listBox->SetMouseCapture(true);
        m_listBox->PressPending = true;
    } else {
        m_listBox->PressPending = false;
    }
}

void TuxBarCustomCombo::DropDown(int x, int y)
{
    TuxBarItemLink *link = FindActiveLink();
    if (link && link->Control())
        m_listBox->Font().Assign(link->Control()->Parent()->Font());
    m_listBox->SetItems(m_items);
    const int width = GetDropDownWidth();
    const int rows = std::min<int>(DropDownCount, m_items.size());
    int height = 4;
    for (int i = 0; i < rows; ++i)
        height += GetItemHeight(i);
    m_listBox->resize(width, height);
    m_listBox->UpdateScrollBar();
    TCustomuxBarCombo::DropDown(x, y);
    SyncListToText();
}

void TuxBarCustomCombo::ChooseRow(int index)
{
    ValueChosen();
    if (index >= 0)
        SetItemIndex(index);
}

void TuxBarCustomCombo::SyncListToText()
{
    TuxBarItemLink *link = FindActiveLink();
    auto *c = link ? dynamic_cast<TuxBarComboControl *>(link->Control()) : nullptr;
    if (!c)
        return;
    const QString text = c->GetEditorText();
    int index = c->EditorItemIndex;
    if (index < 0 || m_items.isEmpty() || m_items.value(index) != text)
        index = FindPrefixMatch(m_items, text);
    c->EditorItemIndex = index;
    if (!c->ListDroppedDown)
        return;
    if (index >= 0 && m_items[index].compare(text, Qt::CaseInsensitive) == 0) {
        m_listBox->SelectRow(index);
    } else {
        m_listBox->SelectRow(-1);
        if (index >= 0)
            m_listBox->SetTopIndex(index);
    }
}
