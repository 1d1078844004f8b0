#include "bars/barcolorcombos.h"
#include "bars/barcontrol.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/bartypes.h"
#include "bars/itemlinks.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/textbox.h"
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>

namespace {

const unsigned colorTable[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                                 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The font kinds' marks: a "T" in an outline (scalable) or a small "a" (bitmap).
QImage fontKindGlyph(bool trueType)
{
    QImage img(12, 12, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    const QRgb ink = trueType ? qRgb(0, 0, 128) : qRgb(96, 96, 96);
    if (trueType) {
        for (int x = 1; x < 11; ++x)
            img.setPixel(x, 1, ink), img.setPixel(x, 2, ink);
        for (int y = 3; y < 11; ++y)
            img.setPixel(5, y, ink), img.setPixel(6, y, ink);
    } else {
        for (int x = 3; x < 9; ++x)
            img.setPixel(x, 4, ink), img.setPixel(x, 10, ink);
        for (int y = 4; y < 11; ++y)
            img.setPixel(9, y, ink);
        for (int y = 7; y < 11; ++y)
            img.setPixel(3, y, ink);
        for (int x = 3; x < 9; ++x)
            img.setPixel(x, 7, ink);
    }
    return img;
}

} // namespace

// ---- TuxBarColorCombo -----------------------------------------------------------------

TuxBarColorCombo::TuxBarColorCombo(TuxBarManager *manager)
    : TuxBarCustomCombo(manager), m_autoColor(clWindowText), m_autoColorText(uxBarResString(39416)),
      m_customColorText(uxBarResString(39417))
{
    DropDownCount = 16;
    QStringList rows;
    for (int i = 0; i < 16; ++i)
        rows << uxBarResString(39400 + i);
    SetItems(rows);
    m_suppress = true;
    SetItemIndex(0);
    m_suppress = false;
    EditorDisabled = true;
}

TColor TuxBarColorCombo::TableColor(int row)
{
    return row >= 0 && row < 16 ? TColor(colorTable[row]) : TColor(0);
}

TColor TuxBarColorCombo::ColorOfIndex(int index) const
{
    if (index < 0 || index >= Items().size())
        return m_color;
    if (m_showAutoColor)
        return index == 0 ? m_autoColor : TableColor(index - 1);
    return TableColor(index);
}

int TuxBarColorCombo::IndexOfColor(TColor color) const
{
    if (m_showAutoColor && color == m_autoColor)
        return 0;
    const COLORREF rgb = ColorToRGB(color);
    for (int i = 0; i < 16; ++i)
        if (colorTable[i] == rgb)
            return i + (m_showAutoColor ? 1 : 0);
    return -1;
}

void TuxBarColorCombo::followColor()
{
    m_suppress = true;
    const int index = IndexOfColor(m_color);
    if (index == ItemIndex()) {
        ContentChanged();
        TuxBarCustomCombo::Change();
    } else {
        SetItemIndex(index);
    }
    m_suppress = false;
}

void TuxBarColorCombo::SetColor(TColor v)
{
    if (v == m_color)
        return;
    m_color = v;
    followColor();
}

void TuxBarColorCombo::Change()
{
    if (!m_suppress)
        m_color = ColorOfIndex(ItemIndex());
    TuxBarCustomCombo::Change();
}

void TuxBarColorCombo::SetAutoColor(TColor v)
{
    m_autoColor = v;
    if (m_showAutoColor) {
        m_suppress = true;
        SetItemIndex(IndexOfColor(m_color));
        m_suppress = false;
    }
    ContentChanged();
}

void TuxBarColorCombo::SetAutoColorText(const QString &v)
{
    m_autoColorText = v;
    if (m_showAutoColor) {
        QStringList rows = Items();
        rows[0] = v;
        SetItems(rows);
    }
    ContentChanged();
}

void TuxBarColorCombo::SetCustomColorText(const QString &v)
{
    m_customColorText = v;
    ContentChanged();
}

void TuxBarColorCombo::SetShowCustomColorButton(bool v)
{
    m_showCustomColorButton = v;
    ContentChanged();
}

void TuxBarColorCombo::SetShowAutoColor(bool v)
{
    if (v == m_showAutoColor)
        return;
    const bool automaticCount = DropDownCount == 16 + (m_showAutoColor ? 1 : 0);
    m_showAutoColor = v;
    QStringList rows = Items();
    if (v)
        rows.prepend(m_autoColorText);
    else
        rows.removeFirst();
    m_suppress = true;
    SetItems(rows);
    if (automaticCount)
        DropDownCount = 16 + (v ? 1 : 0);
    SetItemIndex(IndexOfColor(m_color));
    m_suppress = false;
    ContentChanged();
}

void TuxBarColorCombo::DrawItem(int index, const TRect &rect, TOwnerDrawState state)
{
    TCanvas *c = GetCanvas();
    if (OnDrawItem || !c) {
        TuxBarCustomCombo::DrawItem(index, rect, state);
        return;
    }
    const QString text = index >= 0 && index < Items().size() ? Items()[index] : m_customColorText;
    const bool swatch = !(index < 0 && IsSystemColor(m_color));
    TRect textRect = rect;
    if (swatch)
        textRect.left += 30;
    c->FillRect(textRect);
    c->SetBkMode(TRANSPARENT);
    TRect t = textRect;
    t.left += 1;
    c->DrawText(text, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    if (swatch) {
        TRect s(rect.left, rect.top, rect.left + 30, rect.bottom);
        const TColor brush = c->Brush.Color();
        c->FillRect(s, brush);
        s.Inflate(-2, -2);
        c->FillRect(s, clBtnShadow);
        s.Inflate(-1, -1);
        c->FillRect(s, ColorOfIndex(index));
    }
    if (state & odFocused)
        c->DrawFocusRect(rect);
}

void TuxBarColorCombo::MeasureItem(int index, int &height)
{
    if (OnMeasureItem) {
        TuxBarCustomCombo::MeasureItem(index, height);
        return;
    }
    TCanvas *c = GetCanvas();
    height = (c ? c->TextHeight(QStringLiteral("0")) : 14) + 4;
}

void TuxBarColorCombo::MeasureItemWidth(int index, int &width)
{
    TuxBarCustomCombo::MeasureItemWidth(index, width);
    width += 30;
}

void TuxBarColorCombo::ClickCustomButton()
{
    m_customButton = true;
    m_customButtonColor = ColorOfIndex(GetCurItemIndex());
    Click();
    m_customButton = false;
}

void TuxBarColorCombo::DoClick()
{
    TuxBarCustomCombo::DoClick();
    if (!OnClick && !ReadOnly) {
        const TColor start = m_customButton ? m_customButtonColor : m_color;
        const COLORREF rgb = ColorToRGB(start);
        QColorDialog dialog(QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)));
        if (ShowModal(dialog) == mrOk) {
            const QColor q = dialog.currentColor();
            SetColor(TColor(unsigned(q.red()) | (unsigned(q.green()) << 8) | (unsigned(q.blue()) << 16)));
        }
    }
    m_customButton = false;
}

// ---- TuxBarColorComboControl -----------------------------------------------------------

TRect TuxBarColorComboControl::CustomButtonRect() const
{
    auto *combo = dynamic_cast<TuxBarColorCombo *>(Item());
    if (!combo || !combo->ShowCustomColorButton())
        return TRect();
    const TRect r = m_link->ItemRect;
    const int w = (r.Height() - 4) / 7 * 7 + 4;
    if (w >= r.Width() / 2)
        return TRect();
    return TRect(r.right - w, r.top, r.right, r.bottom);
}

void TuxBarColorComboControl::useButton()
{
    auto *combo = dynamic_cast<TuxBarColorCombo *>(Item());
    if (!combo)
        return;
    TuxBarItemLink *link = m_link;
    TCustomuxBarControl *parent = m_parent;
    try {
        link->MarkUsed(true);
    } catch (...) {
    }
    m_buttonPressed = true;
    Repaint();
    if (parent->IsMenuControl())
        parent->DeactivateChain();
    else if (m_editing)
        CloseUp(false);
    combo->ClickCustomButton();
    if (TCustomuxBarControl::IsLive(parent) && link->Control() == this) {
        m_buttonPressed = false;
        Repaint();
    }
}

void TuxBarColorComboControl::ControlActivate(bool byMouse)
{
    if (byMouse && CustomButtonRect().Contains(m_parent->PressPoint)) {
        useButton();
        return;
    }
    TuxBarComboControl::ControlActivate(byMouse);
}

void TuxBarColorComboControl::PressWhileEditing()
{
    if (CustomButtonRect().Contains(m_parent->PressPoint))
        useButton();
    else
        TuxBarComboControl::PressWhileEditing();
}

bool TuxBarColorComboControl::EditorKeyDown(Word &key, TShiftState shift)
{
    if (key == VK_RETURN && shift == TShiftState(ssCtrl)) {
        key = 0;
        useButton();
        return true;
    }
    return TuxBarComboControl::EditorKeyDown(key, shift);
}

void TuxBarColorComboControl::Draw(TCanvas &c, const TRect &rect, int kind)
{
    const TRect b = CustomButtonRect();
    TRect combo = rect;
    if (!b.IsEmpty())
        combo.right = b.left;
    TuxBarComboControl::Draw(c, combo, kind);
    if (b.IsEmpty())
        return;
    const TColor bg = m_parent->BackgroundColor();
    TRect r = b;
    c.FillRect(r, bg);
    r.Inflate(-2, -2);
    if ((IsSelected() && GetEnabled()) || m_buttonPressed) {
        TRect e = r;
        c.DrawEdge(e, m_buttonPressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    const TRect inner = r.Inflated(-1, -1);
    const int s = std::max(1, inner.Width() / 7);
    int x = inner.left + s, y = inner.bottom - 2 * s;
    if (m_buttonPressed) {
        ++x;
        ++y;
    }
    auto dots = [&](int dx, int dy, TColor color) {
        for (int i = 0; i < 3; ++i)
            c.FillRect(TRect(x + dx + 2 * i * s, y + dy, x + dx + 2 * i * s + s, y + dy + s), color);
    };
    if (GetEnabled()) {
        dots(0, 0, clBtnText);
    } else {
        dots(1, 1, clBtnHighlight);
        dots(0, 0, clGrayText);
    }
}

// ---- TuxBarFontNameCombo ----------------------------------------------------------------

TuxBarFontNameCombo::TuxBarFontNameCombo(TuxBarManager *manager) : TuxBarCustomCombo(manager)
{
    DropDownCount = 12;
    EditorDisabled = true;
    SetSorted(true);
    FillFontNames();
    SetWidth(160);
}

void TuxBarFontNameCombo::FillFontNames()
{
    QStringList names;
    m_trueType.clear();
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        // Names are kept whole (no cut at 32 characters).
        names << family;
        if (QFontDatabase::isScalable(family) && !QFontDatabase::isBitmapScalable(family))
            m_trueType << family;
    }
    SetItems(names);
}

bool TuxBarFontNameCombo::IsTrueType(int index) const
{
    return index >= 0 && index < Items().size() && m_trueType.contains(Items()[index]);
}

void TuxBarFontNameCombo::SetText(const QString &value)
{
    QString v = value;
    if (FindActiveLink()) {
        // Completes only to a name that begins with the whole typed text.
        int row = -1;
        for (int i = 0; i < Items().size() && row < 0; ++i)
            if (Items()[i].startsWith(value, Qt::CaseInsensitive))
                row = i;
        if (row < 0 && !value.isEmpty())
            return;
        if (row >= 0 && !value.isEmpty())
            v = Items()[row];
    }
    TuxBarCustomCombo::SetText(v);
}

void TuxBarFontNameCombo::DrawItem(int index, const TRect &rect, TOwnerDrawState state)
{
    TCanvas *c = GetCanvas();
    if (OnDrawItem || index < 0 || !c) {
        TuxBarCustomCombo::DrawItem(index, rect, state);
        return;
    }
    c->FillRect(rect);
    const QImage glyph = fontKindGlyph(IsTrueType(index));
    const TRect g = Bounds(rect.left, rect.top + (rect.Height() - glyph.height()) / 2, glyph.width(), glyph.height());
    TBrush none;
    none.SetStyle(bsClear);
    TuxBarManager *m = BarManager();
    DrawGlyph(*c, none, TRect(), m ? m->ImageListBkColor : TColor(0xFF00FF), false, true, -1, nullptr, glyph, g);
    c->SetBkMode(TRANSPARENT);
    TRect t(g.right + 2, rect.top, rect.right, rect.bottom);
    c->DrawText(Items()[index], t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    if (state & odFocused)
        c->DrawFocusRect(rect);
}

void TuxBarFontNameCombo::MeasureItemWidth(int index, int &width)
{
    TuxBarCustomCombo::MeasureItemWidth(index, width);
    width += fontKindGlyph(true).width() + 1;
}

void TuxBarFontNameCombo::DoClick()
{
    TuxBarCustomCombo::DoClick();
    if (OnClick || ReadOnly)
        return;
    const QFont start(Text());
    QFontDialog dialog(start);
    if (ShowModal(dialog) == mrOk)
        TuxBarCustomCombo::SetText(dialog.currentFont().family());
}
