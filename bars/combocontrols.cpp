#include "bars/combocontrols.h"
#include "bars/barcombo.h"
#include "bars/barcontrol.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/dropdownlistbox.h"
#include "bars/itemlinks.h"
#include "platform/widgets/textbox.h"

namespace {

void frame(TCanvas &c, const TRect &r, TColor color)
{
    c.FillRect(TRect(r.left, r.top, r.right, r.top + 1), color);
    c.FillRect(TRect(r.left, r.bottom - 1, r.right, r.bottom), color);
    c.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom), color);
    c.FillRect(TRect(r.right - 1, r.top, r.right, r.bottom), color);
}

} // namespace

TCustomuxBarCombo *TCustomuxBarComboControl::Combo() const
{
    return dynamic_cast<TCustomuxBarCombo *>(Item());
}

void TCustomuxBarComboControl::SetDroppedDown(bool value)
{
    TCustomuxBarCombo *combo = Combo();
    if (value == ListDroppedDown || !combo || combo->ReadOnly)
        return;
    ListDroppedDown = value;
    Repaint();
    if (!value) {
        combo->CloseUp();
        return;
    }
    // Menus and vertical bars open the window beside the control, others below.
    const TRect r = m_link->ItemRect;
    const bool beside = m_parent->IsMenuControl() || IsVerticalBar(m_parent);
    const TPoint p = m_parent->ClientToScreen(beside ? TPoint(r.right, r.top) : TPoint(r.left, r.bottom));
    combo->DropDown(p.x, p.y);
}

void TCustomuxBarComboControl::CloseUp(bool byMouse)
{
    SetDroppedDown(false);
    TuxBarEditControl::CloseUp(byMouse);
}

TRect TCustomuxBarComboControl::CalcButtonRect() const
{
    const TRect r = m_link->ItemRect;
    const int bw = m_parent->ComboButtonWidth();
    return TRect(std::max(r.left + 2, r.right - 2 - bw), r.top + 2, r.right - 2, r.bottom - 2);
}

bool TCustomuxBarComboControl::opensList(const TPoint &p) const
{
    if (CalcButtonRect().Contains(p))
        return true;
    const TCustomuxBarCombo *combo = Combo();
    return combo && !combo->ShowEditor() && m_link->ItemRect.Contains(p);
}

void TCustomuxBarComboControl::ControlActivate(bool byMouse)
{
    TuxBarEditControl::ControlActivate(byMouse);
    if (!byMouse || !m_editing || !opensList(m_parent->PressPoint))
        return;
    DroppedAtPress = ListDroppedDown;
    if (!ListDroppedDown) {
        OpeningByPress = true;
        SetDroppedDown(true);
        OpeningByPress = false;
    }
}

void TCustomuxBarComboControl::ControlClick(bool byMouse)
{
    if (byMouse && opensList(m_parent->ReleasePoint)) {
        if (DroppedAtPress && ListDroppedDown)
            SetDroppedDown(false);
        DroppedAtPress = false;
        return;
    }
    TuxBarEditControl::ControlClick(byMouse);
}

bool TCustomuxBarComboControl::EditorKeyDown(Word &key, TShiftState shift)
{
    TCustomuxBarCombo *combo = Combo();
    if (key == VK_F4 && shift == 0) {
        SetDroppedDown(!ListDroppedDown);
        key = 0;
        return true;
    }
    if (ListDroppedDown && combo && combo->CheckKeyForDropDown(key, shift)) {
        if (auto *w = dynamic_cast<TCustomControl *>(combo->GetDropDownWindow()))
            w->SendKey(key, shift);
        key = 0;
        return true;
    }
    if ((key == VK_UP || key == VK_DOWN) && shift == TShiftState(ssAlt)) {
        SetDroppedDown(!ListDroppedDown);
        key = 0;
        return true;
    }
    return TuxBarEditControl::EditorKeyDown(key, shift);
}

void TCustomuxBarComboControl::Draw(TCanvas &c, const TRect &rect, int kind)
{
    TuxBarEditControl::Draw(c, rect, kind);
    // The edit box is drawn; its right end becomes the button.
    const TRect area = EditorRect.IsEmpty() ? rect.Inflated(-2, -2) : EditorRect;
    const int bw = m_parent->ComboButtonWidth();
    TRect box = area;
    if (kind == 1) {
        const QFontMetrics fm(m_parent->Font().toQFont());
        box.left = std::max(box.left, rect.left + fm.horizontalAdvance(StripAccelerators(GetCaption())) + 6);
    }
    ButtonRect = TRect(std::max(box.left, rect.right - 2 - bw), rect.top + 2, rect.right - 2, rect.bottom - 2);
    TRect value(box.left, box.top, ButtonRect.left - 1, box.bottom);
    if (!EditorRect.IsEmpty())
        EditorRect.right = value.right;
    TCustomuxBarCombo *combo = Combo();
    if (combo && (!m_editing || !GetEnabled() || !combo->ShowEditor())) {
        c.Font.Assign(Manager()->Font());
        c.Font.SetColor(GetEnabled() ? clWindowText : clGrayText);
        c.Brush.SetColor(GetEnabled() ? clWindow : clBtnFace);
        c.SetTextColor(GetEnabled() ? clWindowText : clGrayText);
        c.Painter()->save();
        c.Painter()->setClipRect(value.toQRect());
        combo->DrawingCanvas = &c;
        combo->DrawValue(value, m_link);
        combo->DrawingCanvas = nullptr;
        c.Painter()->restore();
    }
    // The button.
    const bool selected = IsSelected() && GetEnabled();
    TRect b = ButtonRect;
    c.FillRect(TRect(b.left - 1, b.top, b.left, b.bottom), selected ? clBtnFace : clWindow);
    c.FillRect(b, clBtnFace);
    if (selected) {
        TRect e = b;
        c.DrawEdge(e, ListDroppedDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    } else {
        frame(c, b, GetEnabled() ? clBtnFace : clBtnFace);
    }
    int aw = bw / 2;
    if (aw % 2 == 0)
        --aw;
    int ax = b.left + (b.Width() - aw) / 2, ay = b.top + (b.Height() - (aw + 1) / 2) / 2;
    if (ListDroppedDown) {
        ++ax;
        ++ay;
    }
    auto triangle = [&](int dx, int dy, TColor color) {
        for (int i = 0; i < (aw + 1) / 2; ++i)
            c.FillRect(TRect(ax + dx + i, ay + dy + i, ax + dx + aw - i, ay + dy + i + 1), color);
    };
    if (GetEnabled()) {
        triangle(0, 0, clBtnText);
    } else {
        triangle(1, 1, clBtnHighlight);
        triangle(0, 0, clBtnShadow);
    }
}

// ---- TuxBarComboControl ---------------------------------------------------------------

void TuxBarComboControl::SetEditorItemIndex(int index)
{
    auto *combo = dynamic_cast<TuxBarCustomCombo *>(Item());
    if (!combo)
        return;
    EditorItemIndex = index;
    SetEditorText(index >= 0 && index < combo->Items().size() ? combo->Items()[index] : combo->Text());
    EditorItemIndex = index;
    if (!m_editor || !m_editing)
        Repaint();
}

void TuxBarComboControl::SetFocused(bool value)
{
    const bool opening = value && !m_editing;
    TCustomuxBarComboControl::SetFocused(value);
    if (opening && m_editing)
        if (auto *combo = dynamic_cast<TuxBarCustomCombo *>(Item()))
            SetEditorItemIndex(combo->ItemIndex());
}

bool TuxBarComboControl::EditorKeyDown(Word &key, TShiftState shift)
{
    auto *combo = dynamic_cast<TuxBarCustomCombo *>(Item());
    if (!combo)
        return TCustomuxBarComboControl::EditorKeyDown(key, shift);
    if ((key == VK_RETURN || key == VK_TAB) && EditorItemIndex >= 0 &&
        GetEditorText() == combo->Items().value(EditorItemIndex)) {
        combo->SetItemIndex(EditorItemIndex);
        if (!m_editor || !m_editor->Widget()->isVisible()) {
            key = 0;
            return true;
        }
    }
    if ((key == VK_UP || key == VK_DOWN) && shift == 0 && !ListDroppedDown) {
        const int n = combo->Items().size();
        if (n > 0) {
            int i = EditorItemIndex < 0 ? combo->GetCurItemIndex() : EditorItemIndex;
            i = key == VK_UP ? std::max(0, i - 1) : std::min(n - 1, i + 1);
            SetEditorItemIndex(i);
        }
        key = 0;
        return true;
    }
    return TCustomuxBarComboControl::EditorKeyDown(key, shift);
}
