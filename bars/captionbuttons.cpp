// The caption buttons of the main-menu bar: minimize, restore and close of a
// maximised MDI child, or the single close button of ShowCloseButton. They
// sit at the right end of a horizontal bar, at the bottom of a vertical one
// and at the bottom right of a floating one; a press pushes the button and
// its release over the same button runs the command.
#include "bars/toolbar.h"
#include "bars/bar.h"
#include "bars/barmanager.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/metrics.h"

namespace {
constexpr int kCloseGap = 2;   // the close button stands apart from the other two
} // namespace

QWidget *TuxBarControl::mdiChildWindow() const
{
    TuxBarManager *child = m_manager->MaximizedMDIChild();
    QWidget *w = child ? child->Owner() : nullptr;
    if (w && !w->isWindow() && w->parentWidget() && w->parentWidget()->inherits("QMdiSubWindow"))
        w = w->parentWidget();
    return w;
}

bool TuxBarControl::ShowsMDIButtons() const
{
    if (!m_bar || !m_bar->IsMainMenu())
        return false;
    QWidget *w = mdiChildWindow();
    return w && w->windowFlags().testFlag(Qt::WindowSystemMenuHint);
}

bool TuxBarControl::HasCaptionButtons() const
{
    return ShowsMDIButtons() || (m_bar && m_bar->IsMainMenu() && m_manager->ShowCloseButton());
}

int TuxBarControl::CaptionButtonWidth() const
{
    return GetSystemMetrics(SM_CXMENUSIZE) - 2;
}

int TuxBarControl::CaptionButtonHeight() const
{
    return GetSystemMetrics(SM_CYMENUSIZE) - 4;
}

int TuxBarControl::CaptionButtonsWidth(TuxBarDockingStyle style) const
{
    if (!HasCaptionButtons())
        return 0;
    // Stacked on a vertical bar, in a row otherwise.
    if (!ShowsMDIButtons() || IsVerticalStyle(style))
        return CaptionButtonWidth();
    return 3 * CaptionButtonWidth() + kCloseGap;
}

int TuxBarControl::CaptionButtonsHeight(TuxBarDockingStyle style) const
{
    if (!HasCaptionButtons())
        return 0;
    if (!ShowsMDIButtons() || !IsVerticalStyle(style))
        return CaptionButtonHeight();
    return 3 * CaptionButtonHeight() + kCloseGap;
}

TRect TuxBarControl::CaptionButtonRect(int index) const
{
    if (index < cbMinimize || index > cbClose || !HasCaptionButtons())
        return TRect();
    const bool mdi = ShowsMDIButtons();
    if (!mdi && index != cbClose)
        return TRect();
    const int w = CaptionButtonWidth(), h = CaptionButtonHeight();
    const int slot = mdi ? index : 0;
    const int gap = mdi && index == cbClose ? kCloseGap : 0;
    const TRect c = ClientRect();
    if (IsVerticalStyle(m_dockingStyle)) {
        const int top = c.bottom - CaptionButtonsHeight(m_dockingStyle) + slot * h + gap;
        return Bounds(c.left + (c.Width() - w) / 2, top, w, h);
    }
    const int left = c.right - CaptionButtonsWidth(m_dockingStyle) + slot * w + gap;
    const int top = m_dockingStyle == dsNone ? c.bottom - h : c.top + (c.Height() - h) / 2;
    return Bounds(left, top, w, h);
}

bool TuxBarControl::CaptionButtonEnabled(int index) const
{
    if (CaptionButtonRect(index).IsEmpty())
        return false;
    if (index == cbRestore || !ShowsMDIButtons())
        return true;
    // The child's system menu: its minimize and close entries.
    QWidget *w = mdiChildWindow();
    if (!w || !w->isEnabled())
        return false;
    return w->windowFlags().testFlag(index == cbMinimize ? Qt::WindowMinimizeButtonHint : Qt::WindowCloseButtonHint);
}

int TuxBarControl::CaptionButtonAt(const TPoint &p) const
{
    for (int i = cbMinimize; i <= cbClose; ++i)
        if (CaptionButtonRect(i).Contains(p))
            return i;
    return -1;
}

void TuxBarControl::paintCaptionButtons(TCanvas &c)
{
    const bool mdi = ShowsMDIButtons();
    const bool flat = !mdi && m_manager->FlatCloseButton();
    static constexpr unsigned kinds[] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
    for (int i = cbMinimize; i <= cbClose; ++i) {
        TRect r = CaptionButtonRect(i);
        if (r.IsEmpty())
            continue;
        const bool pushed = m_captionPressed == i && m_captionOver;
        unsigned state = kinds[i];
        if (pushed)
            state |= DFCS_PUSHED;
        if (!CaptionButtonEnabled(i))
            state |= DFCS_INACTIVE;
        if (flat) {
            c.FillRect(r, clBtnFace);
            {
                TRect inner = r;
                inner.Inflate(-1, -1);
                TClipSaver clip(c);
                c.IntersectClipRect(inner);
                c.DrawFrameControl(inner, DFC_CAPTION, state | DFCS_FLAT);
            }
            TRect edge = r;
            c.DrawEdge(edge, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        } else {
            c.DrawFrameControl(r, DFC_CAPTION, state);
        }
    }
}

void TuxBarControl::repaintCaptionButton(int index)
{
    const TRect r = CaptionButtonRect(index);
    if (!r.IsEmpty())
        InvalidateRect(r);
}

bool TuxBarControl::pressCaptionButton(const TPoint &p)
{
    if (IsCustomizing())
        return false;
    const int i = CaptionButtonAt(p);
    if (i < 0)
        return false;
    // A disabled button takes the press and does nothing with it.
    if (!CaptionButtonEnabled(i))
        return true;
    m_captionPressed = i;
    m_captionOver = true;
    SetMouseCapture(true);
    repaintCaptionButton(i);
    return true;
}

void TuxBarControl::releaseCaptionButton(const TPoint &p)
{
    const int i = m_captionPressed;
    m_captionPressed = -1;
    m_captionOver = false;
    releaseCapture();
    repaintCaptionButton(i);
    if (CaptionButtonAt(p) == i && CaptionButtonEnabled(i))
        captionButtonAction(i);
}

void TuxBarControl::CancelCaptionButton()
{
    if (m_captionPressed < 0)
        return;
    m_captionPressed = -1;
    m_captionOver = false;
    releaseCapture();
    RebuildBar();
}

void TuxBarControl::captionButtonAction(int index)
{
    if (!ShowsMDIButtons()) {
        m_manager->DoCloseButtonClick();
        return;
    }
    QWidget *w = mdiChildWindow();
    if (!w)
        return;
    switch (index) {
    case cbMinimize: w->showMinimized(); break;
    case cbRestore: w->showNormal(); break;
    default: w->close(); break;
    }
}
