// Focus, keys the control asks for, the cursor over sizing edges, mouse enter
// and leave, the delayed hint of the status button and fonts taken from the
// parent.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include "platform/runtime/scopeguard.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/metrics.h"
#include "treelist/editors/editcontainer.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

constexpr int kStatusHintDelay = 1000;
constexpr int kStatusHintDuration = 5000;

} // namespace

// ---- keys and focus ------------------------------------------------------------------------

unsigned TCustomuxTreeList::GetDlgCode()
{
    unsigned code = DLGC_WANTARROWS;
    const bool alt = GetKeyState(VK_MENU) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    if (IsEditingAllowed() || d->searching || (IsAutoSearch() && !alt))
        code |= DLGC_WANTCHARS;
    if (m_options.contains(aoTabs) && !ctrl)
        code |= DLGC_WANTTAB;
    return code;
}

void TCustomuxTreeList::DoEnter()
{
    TCustomuxContainer::DoEnter();
    if (!m_focusedNode && m_topVisibleNode)
        m_focusedNode = m_topVisibleNode;          // directly, without events
    if (!IsRowSelect() && d->focusedColumn < 0 && GetVisibleColumnCount() > 0)
        d->focusedColumn = 0;
    QWidget *from = QApplication::focusWidget() == this ? nullptr : QApplication::focusWidget();
    const bool fromEditor = m_inplaceEditor && from && (from == m_inplaceEditor || m_inplaceEditor->isAncestorOf(from));
    if (!fromEditor && m_focusedNode)
        InvalidateNode(m_focusedNode, false);
    if (IsMultiSelect() && GetSelectedCount() > 0)
        InvalidateSelection();
    if (IsNewItemRowVisible())
        update();
}

// ---- mouse enter and leave, cursor over the sizing edges -----------------------------------------

void TCustomuxTreeList::MouseEnter()
{
    TCustomuxContainer::MouseEnter();
    const QPoint p = mapFromGlobal(QCursor::pos());
    const TPoint client = WidgetToClient(TPoint(p.x(), p.y()));
    TuxTreeListHitInfo hit;
    GetHitInfo(QPoint(client.x, client.y), hit);
    HotTrack(hit);
}

void TCustomuxTreeList::MouseLeave()
{
    TCustomuxContainer::MouseLeave();
    HotTrack(TuxTreeListHitInfo());
    HideStatusHint();
}

TCursor TCustomuxTreeList::GetSizingCursor(const TuxTreeListHitInfo &hit) const
{
    switch (m_state) {
    case tsNormal:
    case tsEditing:
        if (hit.HitTest == htColumnEdge || (hit.HitTest == htBandEdge && hit.Band >= 0))
            return crHSplit;
        if (hit.HitTest == htBandPanelEdge || hit.HitTest == htHeaderPanelEdge || hit.HitTest == htRowEdge)
            return crVSplit;
        return Cursor();
    case tsColumnSizing:
    case tsBandSizing:
        return crHSplit;
    case tsBandPanelSizing:
    case tsHeaderPanelSizing:
    case tsRowSizing:
        return crVSplit;
    default:
        return Cursor();
    }
}

void TCustomuxTreeList::updateMouseCursor(const TuxTreeListHitInfo &hit)
{
    // Drags and full scrolling show their own cursors.
    if (d->fullScrolling || m_state == tsColumnDragging || m_state == tsBandDragging || m_state == tsNodeDragging)
        return;
    const TCursor cursor = GetSizingCursor(hit);
    if (cursor != d->shownCursor) {
        d->shownCursor = cursor;
        setCursor(CursorOf(cursor));
    }
}

// ---- the status button's hint ----------------------------------------------------------------------

TRect TCustomuxTreeList::GetStatusButtonRect()
{
    const TuxTreeListDrawInfo &info = drawInfo();
    if (info.StatusRect.IsEmpty() || !HasStatusButton())
        return TRect();
    const int top = info.StatusRect.top + (info.StatusRect.Height() - 11) / 2;
    return TRect(info.StatusRect.left + 3, top, info.StatusRect.left + 15, top + 11);
}

void TCustomuxTreeList::ShowStatusHint(bool show)
{
    HideStatusHint();
    if (m_destroying)
        return;
    if (!show) {
        d->statusHintDelay.Start(Clock(), kStatusHintDelay, [this] {
            d->statusHintDelay.Stop();
            ShowStatusHint(true);
        });
        return;
    }
    const QString text = GetStatusButtonHint();
    if (!d->statusHint)
        d->statusHint = new TuxContainerHintWindow();
    const TRect button = GetStatusButtonRect();
    const int textHeight = QFontMetrics(Font().toQFont()).height();
    d->statusHint->ShowHint(ClientToScreen(TPoint(button.right + 4, button.top - textHeight)), text, Font());
    d->statusHintDuration.Start(Clock(), kStatusHintDuration, [this] { HideStatusHint(); });
}

void TCustomuxTreeList::HideStatusHint()
{
    d->statusHintDelay.Stop();
    d->statusHintDuration.Stop();
    if (TuxContainerHintWindow *hint = d->statusHint.data()) {
        d->statusHint = nullptr;
        hint->hide();
        hint->deleteLater();
    }
}

bool TCustomuxTreeList::IsStatusHintShown() const
{
    return d->statusHint && d->statusHint->isVisible();
}

void TCustomuxTreeList::statusHintTrack(const TuxTreeListHitInfo &hit)
{
    const bool overButton = hit.HitTest == htStatusPanel && HasStatusButton()
        && GetStatusButtonRect().Contains(hit.X, hit.Y);
    if (!overButton) {
        if (d->statusHintDelay.Running() || d->statusHint)
            HideStatusHint();
        return;
    }
    if (!d->statusHintDelay.Running() && !d->statusHint && m_state == tsNormal)
        ShowStatusHint(false);
}

// ---- fonts from the parent ---------------------------------------------------------------------------

void TCustomuxTreeList::SetParentFont(bool value)
{
    m_parentFont = value;
}

void TCustomuxTreeList::ParentFontChanged(const TFont &font)
{
    if (!m_parentFont)
        return;
    m_fontGuard = true;
    {
        const auto unguard = onScopeExit([this] { m_fontGuard = false; });
        Font().Assign(font);
        SetBandFont(font);
        SetHeaderFont(font);
        TFont preview;
        preview.Assign(font);
        preview.SetColor(clBlue);
        SetPreviewFont(preview);
    }
    LayoutChanged();
}

void TCustomuxTreeList::SubFontChanged()
{
    if (!m_fontGuard && !m_loading)
        m_parentFont = false;
    LayoutChanged();
}
