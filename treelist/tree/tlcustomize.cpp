// The customize box and its lists of hidden bands and headers.
#include "treelist/tree/tlcustomize.h"
#include "treelist/tree/tldraw.h"
#include "treelist/tree/tlimpl.h"
#include "treelist/tree/treelist.h"

#include "platform/widgets/gdiconst.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kItemDragDistance = 3;

const QString kCustomizeCaption = QStringLiteral("Spalten anpassen");
const QString kBandsPageCaption = QStringLiteral("    Bands    ");
const QString kHeadersPageCaption = QStringLiteral("   Headers   ");

} // namespace

// ---- the list boxes --------------------------------------------------------------------

TuxCustomizingListBox::TuxCustomizingListBox(QWidget *parent) : TCustomControl(parent)
{
    SetColor(clBtnFace);
    SetTabStop(true);
}

void TuxCustomizingListBox::SetTreeList(TCustomuxTreeList *treeList)
{
    if (m_treeList == treeList)
        return;
    m_treeList = treeList;
    RefreshItems();
}

void TuxCustomizingListBox::SetFlat(bool flat)
{
    if (m_flat == flat)
        return;
    m_flat = flat;
    SetNonClientInsets(flat ? TRect(1, 1, 1, 1) : TRect(2, 2, 2, 2));
    Invalidate();
}

QString TuxCustomizingListBox::Caption(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].first : QString();
}

int TuxCustomizingListBox::Object(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].second : -1;
}

void TuxCustomizingListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= Count())
        index = -1;
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    if (index >= 0) {
        const int visible = std::max(ClientHeight() / std::max(m_itemHeight, 1), 1);
        if (index < m_topIndex)
            m_topIndex = index;
        else if (index >= m_topIndex + visible)
            m_topIndex = index - visible + 1;
    }
    Invalidate();
}

void TuxCustomizingListBox::SetTopIndex(int index)
{
    index = std::clamp(index, 0, std::max(Count() - 1, 0));
    if (index != m_topIndex) {
        m_topIndex = index;
        Invalidate();
    }
}

void TuxCustomizingListBox::SetItemHeight(int height)
{
    height = std::max(height, 1);
    if (height != m_itemHeight) {
        m_itemHeight = height;
        Invalidate();
    }
}

TRect TuxCustomizingListBox::ItemRect(int index) const
{
    const int top = (index - m_topIndex) * m_itemHeight;
    return TRect(0, top, ClientWidth(), top + m_itemHeight);
}

int TuxCustomizingListBox::ItemAt(TPoint pt) const
{
    if (pt.y < 0 || pt.x < 0 || pt.x >= ClientWidth())
        return -1;
    const int index = m_topIndex + pt.y / std::max(m_itemHeight, 1);
    return index < Count() ? index : -1;
}

void TuxCustomizingListBox::RefreshItems()
{
    const int top = m_topIndex, selected = m_itemIndex;
    m_items.clear();
    if (m_treeList)
        FillItems();
    m_itemIndex = -1;
    m_topIndex = 0;
    if (selected >= 0 && Count() > 0) {
        SetTopIndex(top);
        SetItemIndex(std::min(selected, Count() - 1));
    }
    Invalidate();
}

void TuxCustomizingListBox::DrawCustomizingItem(TCanvas &canvas, int index, const TRect &rect, bool selected)
{
    if (index < 0 || index >= Count() || !m_treeList)
        return;
    TRect r = rect;
    TBrush brush;
    brush.SetColor(Color());
    DrawPanelFace(canvas, r, brush, FaceLookOf(m_treeList->LookAndFeel()), emAlone, false);
    canvas.SetBkMode(TRANSPARENT);
    canvas.Font.Assign(Font());
    const unsigned lines = m_multiLine ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
    TRect text = r.Inflated(-2, 0);
    canvas.DrawText(Caption(index), text, lines | DT_NOPREFIX | DT_END_ELLIPSIS | DT_CENTER);
    if (selected) {
        if (m_treeList->LookAndFeel() != lfStandard)
            canvas.InvertRect(rect);
        else
            canvas.DrawFocusRect(rect.Inflated(-2, -2));
    }
}

void TuxCustomizingListBox::Paint()
{
    TCanvas &canvas = *Canvas();
    for (int i = m_topIndex; i < Count(); ++i) {
        const TRect r = ItemRect(i);
        if (r.top >= ClientHeight())
            break;
        DrawCustomizingItem(canvas, i, r, i == m_itemIndex);
    }
}

void TuxCustomizingListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft) {
        CancelItemDrag();
        return;
    }
    const int item = ItemAt(TPoint(x, y));
    // Only the item already selected can be dragged; a click on another one selects it.
    if (item >= 0 && item == m_itemIndex && m_treeList && m_treeList->isVisible() && !shift.Contains(ssDouble)) {
        m_downPoint = TPoint(x, y);
        m_dragItem = item;
        m_dragPending = true;
    } else if (item >= 0) {
        SetItemIndex(item);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TuxCustomizingListBox::MouseMove(TShiftState shift, int x, int y)
{
    if (m_treeList && (m_treeList->State() == tsBandDragging || m_treeList->State() == tsColumnDragging)) {
        MoveItemDrag(TPoint(x, y));
        return;
    }
    if (m_dragPending && shift.Contains(ssLeft)
        && (std::abs(x - m_downPoint.x) > kItemDragDistance || std::abs(y - m_downPoint.y) > kItemDragDistance)) {
        m_dragPending = false;
        StartItemDrag(m_dragItem);
        if (m_treeList && (m_treeList->State() == tsBandDragging || m_treeList->State() == tsColumnDragging))
            MoveItemDrag(TPoint(x, y));
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TuxCustomizingListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        if (m_treeList && (m_treeList->State() == tsBandDragging || m_treeList->State() == tsColumnDragging))
            MoveItemDrag(TPoint(x, y));
        EndItemDrag(true);
        m_dragPending = false;
        m_dragItem = -1;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TuxCustomizingListBox::KeyDown(Word &key, TShiftState shift)
{
    if (key == VK_ESCAPE)
        CancelItemDrag();
    else if (key == VK_UP && m_itemIndex > 0)
        SetItemIndex(m_itemIndex - 1);
    else if (key == VK_DOWN && m_itemIndex + 1 < Count())
        SetItemIndex(m_itemIndex + 1);
    TCustomControl::KeyDown(key, shift);
}

void TuxCustomizingListBox::CancelItemDrag()
{
    if (m_treeList)
        EndItemDrag(false);
    m_dragPending = false;
    m_dragItem = -1;
}

TPoint TuxCustomizingListBox::ToTreeList(TPoint pt) const
{
    return m_treeList ? m_treeList->ScreenToClient(ClientToScreen(pt)) : pt;
}

void TuxBandsListBox::StartItemDrag(int item)
{
    TCustomuxTreeList *tree = TreeList();
    if (tree && tree->ShowBands() && tree->State() == tsNormal)
        tree->StartBandDrag(Object(item), true);
}

void TuxBandsListBox::MoveItemDrag(TPoint pt)
{
    if (TreeList())
        TreeList()->TrackBandDrag(ToTreeList(pt));
}

void TuxBandsListBox::EndItemDrag(bool apply)
{
    if (TreeList() && TreeList()->State() == tsBandDragging)
        TreeList()->EndBandDrag(apply);
}

void TuxBandsListBox::FillItems()
{
    TCustomuxTreeList *tree = TreeList();
    for (int i = 0, n = tree->GetBandCount(); i < n; ++i)
        if (tree->CanShowBand(i))
            AddItem(tree->GetBandCaption(i), i);
}

void TuxBandsListBox::RefreshItems()
{
    if (TreeList()) {
        SetItemHeight(std::max(TreeList()->BandPanelHeight(), TreeList()->BandLineHeight() + 5));
        setMultiLine(TreeList()->GetBandPanelRowCount() > 1);
        Font().Assign(TreeList()->BandFont());
    }
    TuxCustomizingListBox::RefreshItems();
}

void TuxHeadersListBox::StartItemDrag(int item)
{
    TCustomuxTreeList *tree = TreeList();
    if (!tree || !tree->ShowHeader() || tree->State() != tsNormal)
        return;
    if (tree->GetOptions().contains(aoColumnMoving))
        tree->StartHeaderDrag(Object(item), true);
}

void TuxHeadersListBox::MoveItemDrag(TPoint pt)
{
    if (TreeList())
        TreeList()->TrackHeaderDrag(ToTreeList(pt));
}

void TuxHeadersListBox::EndItemDrag(bool apply)
{
    if (TreeList() && TreeList()->State() == tsColumnDragging)
        TreeList()->EndHeaderDrag(apply);
}

void TuxHeadersListBox::FillItems()
{
    TCustomuxTreeList *tree = TreeList();
    for (int i = 0, n = tree->GetColumnCount(); i < n; ++i)
        if (tree->IsColumnInCustomizeBox(i))
            AddItem(tree->GetColumnCaption(i), i);
}

void TuxHeadersListBox::RefreshItems()
{
    if (TreeList()) {
        SetItemHeight(TreeList()->HeaderLineHeight());
        setMultiLine(TreeList()->HeaderLineHeight() > TreeList()->TextHeight() + 8);
        Font().Assign(TreeList()->HeaderFont());
    }
    TuxCustomizingListBox::RefreshItems();
}

// ---- the box ------------------------------------------------------------------------------

TCustomizeForm::TCustomizeForm(TCustomuxTreeList &treeList, QWidget *ownerForm)
    : QWidget(ownerForm, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_treeList(treeList)
{
    setObjectName(QStringLiteral("CustomizeForm"));
    setWindowTitle(kCustomizeCaption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(treeList.Font().toQFont());
}

void TCustomizeForm::Build(bool simple, int itemHeight, TSize listArea)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool flat = m_treeList.LookAndFeel() != lfStandard;
    auto setUp = [&](TuxCustomizingListBox *box) {
        box->SetFlat(flat);
        box->SetItemHeight(itemHeight);
        box->setMinimumSize(listArea.cx + box->NonClientInsets().left + box->NonClientInsets().right,
                            listArea.cy + box->NonClientInsets().top + box->NonClientInsets().bottom);
        box->SetTreeList(&m_treeList);
    };
    if (simple) {
        m_headers = new TuxHeadersListBox(this);
        setUp(m_headers);
        layout->addWidget(m_headers);
    } else {
        m_pages = new QTabWidget(this);
        m_pages->setObjectName(QStringLiteral("PageControl"));
        auto *bandsPage = new QWidget();
        bandsPage->setObjectName(QStringLiteral("tsBands"));
        auto *headersPage = new QWidget();
        headersPage->setObjectName(QStringLiteral("tsHeaders"));
        for (QWidget *page : {bandsPage, headersPage}) {
            auto *l = new QVBoxLayout(page);
            l->setContentsMargins(2, 2, 2, 2);
        }
        m_bands = new TuxBandsListBox(bandsPage);
        m_headers = new TuxHeadersListBox(headersPage);
        bandsPage->layout()->addWidget(m_bands);
        headersPage->layout()->addWidget(m_headers);
        setUp(m_bands);
        setUp(m_headers);
        m_pages->addTab(bandsPage, kBandsPageCaption);
        m_pages->addTab(headersPage, kHeadersPageCaption);
        layout->addWidget(m_pages);
    }
    adjustSize();
}

void TCustomizeForm::ShowBandsPage(bool bands)
{
    if (!m_pages)
        return;
    if (bands && m_bands)
        m_pages->setCurrentIndex(0);
    else if (!bands && m_headers)
        m_pages->setCurrentIndex(m_pages->count() - 1);
}

void TCustomizeForm::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    m_treeList.CustomizeFormClosed();
}

// ---- the tree list's side ------------------------------------------------------------------

bool TCustomuxTreeList::IsCustomizing() const
{
    return d->customizeForm && d->customizeForm->isVisible();
}

TCustomizeForm *TCustomuxTreeList::CustomizeForm() const
{
    return d->customizeForm.data();
}

TPoint TCustomuxTreeList::CustomizeFormPos() const
{
    return d->customizePos;
}

bool TCustomuxTreeList::IsPointInCustomizeForm(TPoint screenPt) const
{
    if (!IsCustomizing())
        return false;
    const QRect client(d->customizeForm->mapToGlobal(QPoint(0, 0)), d->customizeForm->size());
    return client.contains(QPoint(screenPt.x, screenPt.y));
}

void TCustomuxTreeList::ColumnsCustomizing()
{
    if (d->customizeForm)
        d->customizeForm->close();
    if ((!m_showBands && !m_showHeader) || (GetBandCount() == 0 && GetColumnCount() == 0))
        return;
    // Editing ends before the box comes up (a value that cannot be stored keeps the editor and no box opens).
    if (State() == tsEditing)
        EndEditing();
    const bool simple = SimpleCustomizeBox || (GetBandCount() == 1 && !m_showBands);
    QWidget *owner = window() != this ? window() : nullptr;
    auto *form = new TCustomizeForm(*this, owner);
    d->customizeForm = form;
    const int itemHeight = m_textHeight + 5 + (m_lookAndFeel == lfStandard ? 1 : 0);
    const int digit = QFontMetrics(Font().toQFont()).horizontalAdvance(QLatin1Char('0'));
    form->Build(simple, itemHeight, TSize(28 * digit, m_customizingRowCount * itemHeight + 4));
    // The first time at the bottom-right corner of the form, later where it was closed.
    QPoint pos(d->customizePos.x, d->customizePos.y);
    if (d->customizePos.x == -1000 && d->customizePos.y == -1000) {
        const QWidget *w = window();
        const QPoint corner = w->mapToGlobal(QPoint(w->width(), w->height()));
        pos = QPoint(std::max(corner.x() - form->width(), 0), std::max(corner.y() - form->height(), 0));
    }
    form->move(pos);
    if (form->BandsListBox() && d->customizeBandItem < form->BandsListBox()->Count())
        form->BandsListBox()->SetItemIndex(d->customizeBandItem);
    if (form->HeadersListBox() && d->customizeHeaderItem < form->HeadersListBox()->Count())
        form->HeadersListBox()->SetItemIndex(d->customizeHeaderItem);
    form->show();
}

void TCustomuxTreeList::CustomizeFormClosed()
{
    TCustomizeForm *form = d->customizeForm.data();
    if (!form)
        return;
    d->customizePos = TPoint(form->x(), form->y());
    d->customizeBandItem = form->BandsListBox() ? form->BandsListBox()->ItemIndex() : -1;
    d->customizeHeaderItem = form->HeadersListBox() ? form->HeadersListBox()->ItemIndex() : -1;
    d->customizeForm = nullptr;
    form->hide();
    form->deleteLater();
    if (OnEndColumnsCustomizing && !m_destroying)
        OnEndColumnsCustomizing(*this);
}

void TCustomuxTreeList::destroyCustomizeBox()
{
    if (TCustomizeForm *form = d->customizeForm.data()) {
        d->customizeForm = nullptr;
        delete form;
    }
}

void TCustomuxTreeList::customizeBoxShowsPage(bool bands)
{
    if (IsCustomizing())
        d->customizeForm->ShowBandsPage(bands);
}

void TCustomuxTreeList::refreshCustomizeBox()
{
    TCustomizeForm *form = d->customizeForm.data();
    if (!form)
        return;
    const bool flat = m_lookAndFeel != lfStandard;
    for (TuxCustomizingListBox *box : {static_cast<TuxCustomizingListBox *>(form->BandsListBox()),
                                       static_cast<TuxCustomizingListBox *>(form->HeadersListBox())})
        if (box) {
            box->SetFlat(flat);
            box->RefreshItems();
        }
}
