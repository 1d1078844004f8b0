#include "bars/barbutton.h"
#include "bars/popupmenu.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/itemcontrols.h"
#include "bars/toolbar.h"
#include "platform/widgets/action.h"

TuxBarButton::TuxBarButton(TuxBarManager *manager) : TuxBarItem(manager) {}

void TuxBarButton::SetAllowAllUp(bool v)
{
    if (v == m_allowAllUp)
        return;
    m_allowAllUp = v;
    if (m_groupIndex == 0 || !BarManager())
        return;
    for (int i = 0; i < BarManager()->GetItemCount(); ++i)
        if (auto *b = dynamic_cast<TuxBarButton *>(BarManager()->GetItem(i)))
            if (b->m_groupIndex == m_groupIndex)
                b->m_allowAllUp = v;
}

void TuxBarButton::SetButtonStyle(TuxBarButtonStyle v)
{
    if (v == m_buttonStyle || v > bsDropDown)
        return;
    m_buttonStyle = v;
    m_down = false;
    if (!loading())
        ButtonStyleChanged();
}

void TuxBarButton::SetDown(bool v)
{
    if (v == m_down || (v && m_buttonStyle != bsChecked))
        return;
    TuxBarButton *prevDown = nullptr;
    if (v && !loading() && m_groupIndex != 0)
        prevDown = FindDownInGroup();
    m_down = v;
    if (loading())
        return;
    DownChanged();
    if (m_groupIndex == 0 || m_buttonStyle != bsChecked)
        return;
    if (v) {
        if (prevDown && prevDown != this)
            prevDown->SetDown(false);
    } else if (!FindDownInGroup() && !m_allowAllUp) {
        if (TuxBarButton *first = FindFirstInGroup()) {
            if (first == this) {
                // The group keeps one button down: this one stays pressed.
                m_down = true;
                DownChanged();
            } else {
                first->SetDown(true);
            }
        }
    }
}

void TuxBarButton::SetDropDownEnabled(bool v)
{
    if (v == m_dropDownEnabled)
        return;
    m_dropDownEnabled = v;
    if (!loading())
        DropDownEnabledChanged();
}

void TuxBarButton::SetGroupIndex(int v)
{
    if (m_buttonStyle != bsChecked)
        v = 0;
    if (v == m_groupIndex)
        return;
    m_groupIndex = v;
    SetDown(false);
}

void TuxBarButton::SetPaintStyle(TuxBarPaintStyle v)
{
    if (v == m_paintStyle || v > psCaptionGlyph)
        return;
    m_paintStyle = v;
    if (!loading())
        PaintStyleChanged();
}

TuxBarButton *TuxBarButton::FindDownInGroup() const
{
    if (!BarManager())
        return nullptr;
    for (int i = 0; i < BarManager()->GetItemCount(); ++i)
        if (auto *b = dynamic_cast<TuxBarButton *>(BarManager()->GetItem(i)))
            if (b->m_groupIndex == m_groupIndex && b->m_down)
                return b;
    return nullptr;
}

TuxBarButton *TuxBarButton::FindFirstInGroup() const
{
    if (!BarManager())
        return nullptr;
    for (int i = 0; i < BarManager()->GetItemCount(); ++i)
        if (auto *b = dynamic_cast<TuxBarButton *>(BarManager()->GetItem(i)))
            if (b->m_groupIndex == m_groupIndex)
                return b;
    return nullptr;
}

void TuxBarButton::DirectClick()
{
    if (GetEnabled() && m_buttonStyle == bsChecked)
        SetDown(!m_down);
    TuxBarItem::DirectClick();
}

bool TuxBarButton::AcceptsAccelerator(const TuxBarItemLink *link) const
{
    if (!GetEnabled())
        return false;
    TCustomuxBarControl *bc = link ? link->Collection()->BarControl() : nullptr;
    if (!bc || bc->IsMenuControl())
        return true;
    const TuxBarPaintStyle ps = link->PaintStyle();
    if (ps == psCaption || ps == psCaptionGlyph)
        return true;
    if (auto *c = dynamic_cast<TuxBarButtonControl *>(link->Control())) {
        const TuxBarPaintStyle eff = c->GetPaintStyle();
        return eff == psCaption || eff == psCaptionGlyph;
    }
    return false;
}

void TuxBarButton::ActionChange(TAction *a, bool checkDefaults)
{
    TuxBarItem::ActionChange(a, checkDefaults);
    if (a && (!checkDefaults || !m_down))
        SetDown(a->Checked());
}

void TuxBarButton::ButtonStyleChanged()
{
    forEachControl([](TuxBarItemLink *, TuxBarItemControl *c) { c->SizeChanged(); });
}

void TuxBarButton::DownChanged()
{
    forEachControl([](TuxBarItemLink *, TuxBarItemControl *c) { c->Repaint(); });
}

void TuxBarButton::DropDownEnabledChanged()
{
    forEachControl([](TuxBarItemLink *, TuxBarItemControl *c) { c->Repaint(); });
}

void TuxBarButton::PaintStyleChanged()
{
    forEachControl([](TuxBarItemLink *l, TuxBarItemControl *c) {
        if (!(l->UserDefine() & udPaintStyle))
            c->SizeChanged();
    });
}

// ---- TuxBarEdit -------------------------------------------------------------------

void TuxBarEdit::SetWidth(int v)
{
    v = ClampUserWidth(v);
    if (v == m_width)
        return;
    m_width = v;
    if (!loading())
        WidthChanged();
}

bool TuxBarEdit::AcceptsAccelerator(const TuxBarItemLink *link) const
{
    if (!GetEnabled())
        return false;
    TCustomuxBarControl *bc = link ? link->Collection()->BarControl() : nullptr;
    return !(bc && !bc->IsMenuControl());
}

void TuxBarEdit::WidthChanged()
{
    forEachControl([](TuxBarItemLink *l, TuxBarItemControl *c) {
        if (!(l->UserDefine() & udWidth))
            c->SizeChanged();
    });
}

void TuxBarButton::DropDown(int x, int y, int ownerHeight, int ownerWidth, TuxBarButtonControl *control)
{
    if (DropDownMenu)
        DropDownMenu->PopupForButton(x, y, ownerHeight, ownerWidth, control);
}
