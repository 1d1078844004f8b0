#include "bars/itemcontrols.h"
#include "bars/barcontrol.h"
#include "bars/barextitems.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/popupmenu.h"
#include "bars/submenu.h"
#include "bars/toolbar.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/textboxselection.h"
#include <QFontMetrics>
#include <QScopedValueRollback>
#include <QWidget>
#include <map>

// ---- the registry of item classes -------------------------------------------------

namespace {

std::map<std::type_index, TuxBarItemControlFactory> &registry()
{
    static std::map<std::type_index, TuxBarItemControlFactory> map;
    return map;
}

// Fills with the checker pattern of pressed buttons.
void fillChecker(TCanvas &c, const TRect &r)
{
    const TColor text = c.SetTextColor(clBtnHighlight);
    const TColor bk = c.SetBkColor(clBtnFace);
    TBrush old;
    old.Assign(c.Brush);
    c.Brush.Assign(CheckerBrush());
    c.SetTextColor(clBtnHighlight);
    c.SetBkColor(clBtnFace);
    c.FillRect(r);
    c.Brush.Assign(old);
    c.SetTextColor(text);
    c.SetBkColor(bk);
}

// A one-pixel frame in a colour.
void frameIn(TCanvas &c, const TRect &r, TColor color)
{
    c.FillRect(TRect(r.left, r.top, r.right, r.top + 1), color);
    c.FillRect(TRect(r.left, r.bottom - 1, r.right, r.bottom), color);
    c.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom), color);
    c.FillRect(TRect(r.right - 1, r.top, r.right, r.bottom), color);
}

} // namespace

void RegisterBarItemControl(std::type_index itemClass, TuxBarItemControlFactory factory)
{
    registry()[itemClass] = std::move(factory);
}

TuxBarItemControlFactory FindBarItemControl(std::type_index itemClass)
{
    const auto it = registry().find(itemClass);
    return it == registry().end() ? TuxBarItemControlFactory() : it->second;
}

// ---- TuxBarItemControl ------------------------------------------------------------

TuxBarItemControl::TuxBarItemControl(TuxBarItemLink *link)
    : m_link(link), m_parent(link->Collection()->BarControl())
{
}

TuxBarItemControl::~TuxBarItemControl()
{
    TuxBarManager *m = Manager();
    if (m && m->SelectedItem() == this)
        m->ClearSelectedItemDirect();
    if (m_link && m_link->Control() == this)
        m_link->ControlGone();
    if (m_parent && m_parent->SelectedItem() == this && !m_parent->Destroying())
        m_parent->SetSelectedItem(nullptr);
}

TuxBarItem *TuxBarItemControl::Item() const
{
    return m_link ? m_link->Item() : nullptr;
}

TuxBarManager *TuxBarItemControl::Manager() const
{
    return m_parent ? m_parent->Manager() : nullptr;
}

bool TuxBarItemControl::InMenu() const
{
    return m_parent && m_parent->IsMenuControl();
}

bool TuxBarItemControl::Rotated() const
{
    return IsRotatedBar(m_parent);
}

TSize TuxBarItemControl::cachedSize(const std::function<TSize()> &measure)
{
    const int key = (Rotated() ? 1 : 0) | (InMenu() ? 2 : 0) | (m_parent ? m_parent->TextItemHeight() << 2 : 0);
    if (key != m_sizeKey) {
        m_size = measure();
        m_sizeKey = key;
    }
    return m_size;
}

void TuxBarItemControl::BeginGroupChanged()
{
    if (m_parent)
        m_parent->RebuildBar();
}

void TuxBarItemControl::CaptionChanged()
{
    if (m_parent)
        m_parent->RebuildBar();
}

void TuxBarItemControl::EnabledChanged()
{
    if (!GetEnabled() && m_parent && m_parent->SelectedItem() == this)
        m_parent->SetSelectedItem(nullptr);
    Repaint();
}

void TuxBarItemControl::GlyphChanged()
{
    Repaint();
}

void TuxBarItemControl::VisibleChanged()
{
    if (m_parent)
        m_parent->RebuildBar();
}

void TuxBarItemControl::SizeChanged()
{
    if (m_parent)
        m_parent->RebuildBar();
}

void TuxBarItemControl::Click(bool byMouse)
{
    if (!GetEnabled())
        return;
    ControlActivate(byMouse);
    ControlClick(byMouse);
}

void TuxBarItemControl::ControlClick(bool)
{
    TCustomuxBarControl *parent = m_parent;
    TuxBarItemLink *link = m_link;
    TuxBarItem *item = Item();
    if (!item)
        return;
    const bool closes = ClosesMenuOnClick();
    const bool canClick = CanClick();
    if (closes) {
        try {
            link->MarkUsed(true);
        } catch (...) {
        }
    }
    const bool unclick = item->UnclickAfterDoing && (!closes || !parent->IsMenuControl());
    if (unclick)
        Clicking = true;
    // Closing the chain frees the menu's controls (this one among them) and
    // the links generated for container items: only the item is used after it.
    auto linkAlive = [item, link] {
        for (int i = 0; i < item->GetLinkCount(); ++i)
            if (item->GetLink(i) == link)
                return true;
        return false;
    };
    if (closes)
        parent->DeactivateChain();
    if (canClick) {
        const bool alive = linkAlive();
        item->SetClickLink(alive ? link : nullptr);
        item->Click();
        // The item may be gone with its links after its own click.
        if (alive && linkAlive() && link->Item() == item)
            item->SetClickLink(nullptr);
    }
    if (unclick && TCustomuxBarControl::IsLive(parent) && linkAlive() && link->Control() == this) {
        Clicking = false;
        Repaint();
    }
}

bool TuxBarItemControl::IsSelected() const
{
    return m_parent && m_parent->SelectedItem() == this && (GetEnabled() || !SelectedByMouse);
}

QString TuxBarItemControl::GetCaption() const
{
    return m_link ? m_link->Caption() : QString();
}

bool TuxBarItemControl::GetEnabled() const
{
    return Item() && Item()->GetEnabled();
}

QImage TuxBarItemControl::GetGlyph() const
{
    return m_link ? m_link->Glyph() : QImage();
}

int TuxBarItemControl::GetImageIndex() const
{
    return Item() ? Item()->ImageIndex() : -1;
}

const TImageList *TuxBarItemControl::GetImages() const
{
    return Manager() ? Manager()->Images() : nullptr;
}

QString TuxBarItemControl::GetHint() const
{
    return Item() ? Item()->Hint() : QString();
}

void TuxBarItemControl::Repaint()
{
    if (m_parent && !m_parent->Destroying())
        m_parent->RepaintItem(this);
}

bool TuxBarItemControl::HasImage() const
{
    const TImageList *images = GetImages();
    const int i = GetImageIndex();
    return images && i >= 0 && i < images->Count();
}

bool TuxBarItemControl::HasGlyph() const
{
    return (m_link && m_link->HasGlyph()) || HasImage();
}

void TuxBarItemControl::DrawGlyphArea(TCanvas &c, const TRect &rect, int kind, bool pressed, bool down,
                                      bool selected, bool noGlyph)
{
    TuxBarManager *m = Manager();
    noGlyph = noGlyph || !HasGlyph();
    TRect cell = rect;
    if (kind == 0)
        cell.right = cell.left + m->GlyphButtonWidth();
    else if (kind == 2)
        cell.bottom = cell.top + m->GlyphButtonHeight();
    const bool checker = down && !selected && GetEnabled();
    auto fillCell = [&](const TRect &r) {
        if (checker)
            fillChecker(c, r);
        else
            c.FillRect(r, kind == 1 && selected && noGlyph && !down ? clHighlight : clBtnFace);
    };
    if (noGlyph) {
        fillCell(cell.Inflated(-1, -1));
    } else {
        const QImage glyph = GetGlyph();
        int w = glyph.isNull() ? GetImages()->Width() : glyph.width();
        int h = glyph.isNull() ? GetImages()->Height() : glyph.height();
        if (kind == 1 && m->StretchGlyphs) {
            w = MulDiv(w, cell.Height(), 19);
            h = MulDiv(h, cell.Height(), 19);
        } else if (kind != 1 && m->LargeIcons()) {
            w *= 2;
            h *= 2;
        }
        TRect g = Bounds(cell.left + (cell.Width() - w) / 2, cell.top + (cell.Height() - h) / 2, w, h);
        if (down)
            g.Offset(1, 1);
        if (pressed)
            g.Offset(1, 1);
        const TRect inner = cell.Inflated(-1, -1);
        TBrush bg;
        bg.SetColor(clBtnFace);
        if (checker) {
            fillChecker(c, inner);
            bg.SetStyle(bsClear);
        }
        DrawGlyph(c, bg, checker ? TRect() : inner, m->ImageListBkColor, false, GetEnabled(), GetImageIndex(),
                  GetImages(), glyph, g);
        if (checker)
            DrawGlyph(c, bg, TRect(), m->ImageListBkColor, false, GetEnabled(), GetImageIndex(), GetImages(),
                      glyph, g);
    }
    TRect edge = cell;
    if (down || (selected && !(kind == 1 && noGlyph)))
        c.DrawEdge(edge, down || pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    else
        frameIn(c, edge, clBtnFace);   // erases an old edge
}

void TuxBarItemControl::DrawMenuRow(TCanvas &c, const TRect &rect, bool showGlyph, bool down, const QString &rightText)
{
    const bool selected = IsSelected();
    const TColor bg = m_parent->BackgroundColor();
    const bool noGlyph = !showGlyph || !HasGlyph();
    const TRect cell(rect.left, rect.top, rect.left + rect.Height(), rect.bottom);
    c.FillRect(cell, bg);
    DrawGlyphArea(c, cell, 1, false, down, selected, noGlyph);
    if (noGlyph && down) {
        // A check mark, 9 x 7 pixels, in the middle of the cell.
        const int x = cell.left + (cell.Width() - 9) / 2, y = cell.top + (cell.Height() - 7) / 2;
        const TColor color = GetEnabled() ? clBtnText : clBtnShadow;
        static const int rows[9][2] = {{2, 4}, {3, 5}, {4, 6}, {3, 5}, {2, 4}, {1, 3}, {0, 2}, {0, 1}, {0, 0}};
        for (int i = 0; i < 9; ++i)
            if (rows[i][1] > rows[i][0] || i < 7)
                c.FillRect(TRect(x + i, y + rows[i][0], x + i + 1, y + rows[i][1] + 1), color);
    }
    const bool highlightLine = selected && noGlyph && !down;
    c.FillRect(TRect(cell.right, rect.top, cell.right + 1, rect.bottom), highlightLine ? clHighlight : bg);
    const TRect text(cell.right + 1, rect.top, rect.right, rect.bottom);
    c.FillRect(text, selected ? clHighlight : bg);
    c.Font.Assign(m_parent->Font());
    TRect tr = text;
    tr.left += 2;
    DrawCaptionText(c, GetCaption(), tr, false, selected, GetEnabled(), DT_LEFT);
    if (!rightText.isEmpty()) {
        TRect sr = text;
        sr.right = rect.right - (rect.Height() + 5);
        DrawCaptionText(c, rightText, sr, false, selected, GetEnabled(), DT_RIGHT | DT_NOPREFIX);
    }
}

// ---- TuxBarButtonControl ----------------------------------------------------------

namespace {

TuxBarButton *buttonOf(const TuxBarItemControl *c)
{
    return dynamic_cast<TuxBarButton *>(c->Item());
}

} // namespace

TuxBarPaintStyle TuxBarButtonControl::GetPaintStyle() const
{
    TuxBarPaintStyle ps = m_link->PaintStyle();
    if (InToolbar() && ps == psStandard && !HasGlyph())
        ps = psCaption;
    return ps;
}

bool TuxBarButtonControl::ShowsCaption() const
{
    const TuxBarPaintStyle ps = GetPaintStyle();
    return ps == psCaption || ps == psCaptionGlyph;
}

bool TuxBarButtonControl::ShowsGlyph() const
{
    return GetPaintStyle() != psCaption;
}

bool TuxBarButtonControl::HasArrowPart() const
{
    TuxBarButton *b = buttonOf(this);
    return b && b->ButtonStyle() == bsDropDown;
}

int TuxBarButtonControl::GetArrowWidth() const
{
    return InMenu() ? m_parent->MenuArrowWidth() : Manager()->ArrowWidth();
}

int TuxBarButtonControl::CalcHeight()
{
    TuxBarManager *m = Manager();
    if (InMenu())
        return m_parent->TextItemHeight();
    if (ShowsCaption())
        return std::max(m_parent->TextItemHeight(), Rotated() ? m->GlyphButtonWidth() : m->GlyphButtonHeight());
    return m->GlyphButtonHeight();
}

int TuxBarButtonControl::CalcWidth()
{
    TuxBarManager *m = Manager();
    const TFont &font = m_parent->Font();
    // A glyph-only button is as wide as its glyph: its caption is not measured.
    auto captionWidth = [&] { return CachedTextWidth(font, StripAccelerators(GetCaption())); };
    if (InMenu()) {
        int w = captionWidth() + 2 * m_parent->TextItemHeight() + 6;
        if (Item() && Item()->ShortCut())
            w += CachedTextWidth(font, ShortCutToText(Item()->ShortCut())) + m_parent->TextItemHeight() - 6;
        return w;
    }
    switch (GetPaintStyle()) {
    case psCaption: return captionWidth() + m_parent->Font().Size();
    case psCaptionGlyph: return captionWidth() + (Rotated() ? m->GlyphButtonHeight() : m->GlyphButtonWidth()) + 4;
    default: return m->GlyphButtonWidth();
    }
}

int TuxBarButtonControl::GetHeight()
{
    return cachedSize([this] {
        const bool swap = Rotated() && ShowsCaption();
        int w = swap ? CalcHeight() : CalcWidth();
        if (HasArrowPart() && InToolbar())
            w += GetArrowWidth();
        return TSize(w, swap ? CalcWidth() : CalcHeight());
    }).cy;
}

int TuxBarButtonControl::GetWidth()
{
    GetHeight();
    return cachedSize([] { return TSize(); }).cx;
}

bool TuxBarButtonControl::IsSelected() const
{
    return (TuxBarItemControl::IsSelected() && !(m_parent && m_parent->IsCustomizing())) || Clicking;
}

bool TuxBarButtonControl::ClosesMenuOnClick() const
{
    if (InToolbar())
        return true;
    TuxBarButton *b = buttonOf(this);
    return !b || b->CloseSubMenuOnClick;
}

TuxBarButtonControl::~TuxBarButtonControl()
{
    // An open drop-down menu forgets this control and closes.
    if (DropDownMenuOpen)
        if (TuxBarButton *b = buttonOf(this); b && b->DropDownMenu)
            if (TuxBarSubMenuControl *menu = b->DropDownMenu->MenuWindow(); menu && menu->OwnerButton == this) {
                menu->OwnerButton = nullptr;
                menu->CloseMenu();
            }
}

TRect TuxBarButtonControl::ArrowRect() const
{
    if (!HasArrowPart() || !m_parent)
        return TRect();
    TRect r;
    m_parent->GetItemRect(const_cast<TuxBarButtonControl *>(this), r);
    return TRect(r.right - GetArrowWidth(), r.top, r.right, r.bottom);
}

void TuxBarButtonControl::ShowDropDownMenu(bool byMouse)
{
    TuxBarButton *b = buttonOf(this);
    if (DropDownMenuOpen || !b || !GetEnabled() || !b->DropDownEnabled() || !b->DropDownMenu)
        return;
    DropDownMenuOpen = true;
    if (!DroppedDown)
        DropDown(true);
    Repaint();
    TRect r;
    m_parent->GetItemRect(this, r);
    if (InMenu() || IsVerticalBar(m_parent)) {
        const TPoint p = m_parent->ClientToScreen(TPoint(r.right, r.top - 3));
        b->DropDown(p.x, p.y, 0, r.Width(), this);
    } else {
        const TPoint p = m_parent->ClientToScreen(TPoint(r.left, r.bottom));
        b->DropDown(p.x, p.y, r.Height(), 0, this);
    }
    (void)byMouse;
}

void TuxBarButtonControl::ControlActivate(bool byMouse)
{
    // A press on the arrow part opens the drop-down menu.
    if (byMouse && HasArrowPart() && ArrowRect().Contains(m_parent->PressPoint)) {
        ShowDropDownMenu(true);
        return;
    }
    if (InToolbar() || HasArrowPart())
        Repaint();
}

void TuxBarButtonControl::ControlClick(bool byMouse)
{
    if (DropDownMenuOpen)
        return;
    if (m_parent && m_parent->IsMenuControl())
        PlayMenuSound(msMenuCommand);
    if (TuxBarButton *b = buttonOf(this); b && b->ButtonStyle() == bsChecked)
        b->SetDown(!b->Down());
    CloseUp(true);
    TuxBarItemControl::ControlClick(byMouse);
}

void TuxBarButtonControl::GlyphChanged()
{
    if (m_link->PaintStyle() != psStandard)
        Repaint();
    else
        SizeChanged();
}

void TuxBarButtonControl::Draw(TCanvas &c, const TRect &rect, int kind)
{
    TuxBarButton *b = buttonOf(this);
    TuxBarManager *m = Manager();
    const bool down = b && b->Down();
    const bool selected = IsSelected();
    if (kind == 1) {
        const TuxBarPaintStyle ps = GetPaintStyle();
        TRect row = rect;
        if (HasArrowPart())
            row.right -= GetArrowWidth();
        DrawMenuRow(c, row, ps != psCaption && ps != psCaptionInMenu, down,
                    Item() && Item()->ShortCut() ? ShortCutToText(Item()->ShortCut()) : QString());
        if (HasArrowPart()) {
            const TRect arrow(row.right, rect.top, rect.right, rect.bottom);
            c.FillRect(arrow, selected ? clHighlight : m_parent->BackgroundColor());
            if (!selected) {
                TRect line = arrow;
                c.DrawEdge(line, EDGE_ETCHED, BF_LEFT);
            }
            const int a = std::max(2, m_parent->TextItemHeight() / 4);
            const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - a / 2;
            const bool enabled = GetEnabled() && b && b->DropDownEnabled();
            for (int i = 0; i < a; ++i)
                c.FillRect(TRect(cx - a + 1 + i, cy + i, cx + a - i, cy + i + 1), enabled ? clBtnText : clBtnShadow);
        }
        return;
    }
    TRect face = rect;
    TRect arrow;
    if (HasArrowPart() && kind != 1) {
        arrow = TRect(face.right - GetArrowWidth(), face.top, face.right, face.bottom);
        face.right = arrow.left;
    }
    const bool captured = m_parent->CapturedItem() == this && m_parent->CapturedItemPressed();
    const bool pressed = (selected && m_parent->Active() && captured && !DropDownMenuOpen) ||
                         (Clicking && !(b && b->ButtonStyle() == bsChecked));
    c.FillRect(rect, clBtnFace);
    const bool showGlyph = ShowsGlyph();
    DrawGlyphArea(c, face, kind, pressed, down, selected, !showGlyph);
    if (ShowsCaption()) {
        const QFont f = m_parent->Font().toQFont();
        c.Font.Assign(m_parent->Font());
        TRect tr = face;
        const bool glyphShown = showGlyph && HasGlyph();
        if (kind == 2) {
            tr.top += glyphShown ? m->GlyphButtonHeight() : m_parent->Font().Size() / 2;
        } else {
            tr.left += glyphShown ? m->GlyphButtonWidth() : m_parent->Font().Size() / 2;
        }
        if (down)
            tr.Offset(1, 1);
        if (pressed)
            tr.Offset(1, 1);
        if (!glyphShown) {
            // Caption-only buttons get the edge across their whole face.
            TRect e = face;
            if (down || pressed)
                c.DrawEdge(e, BDR_SUNKENOUTER, BF_RECT);
            else if (selected)
                c.DrawEdge(e, BDR_RAISEDINNER, BF_RECT);
        } else if (selected || down) {
            TRect e = face;
            c.DrawEdge(e, down || pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        DrawCaptionText(c, GetCaption(), tr, kind == 2, false, GetEnabled(), kind == 2 ? 0u : unsigned(DT_LEFT));
    }
    if (!arrow.IsEmpty()) {
        c.FillRect(arrow, clBtnFace);
        if (selected) {
            TRect e = arrow;
            c.DrawEdge(e, DropDownMenuOpen ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        const bool enabled = GetEnabled() && b && b->DropDownEnabled();
        const int cx = arrow.left + arrow.Width() / 2, cy = arrow.top + arrow.Height() / 2;
        const int shift = DropDownMenuOpen && arrow.Width() > 9 ? 1 : 0;
        for (int i = 0; i < 3; ++i)
            c.FillRect(TRect(cx - 2 + i + shift, cy - 1 + i + shift, cx + 3 - i + shift, cy + i + shift),
                       enabled ? clBtnText : clBtnShadow);
    }
}

// ---- window controls --------------------------------------------------------------

TuxBarWinControl::TuxBarWinControl(TuxBarItemLink *link) : TuxBarItemControl(link)
{
    HasWindow = true;
}

TuxBarWinControl::~TuxBarWinControl()
{
    DestroyEditorWindow();
}

bool TuxBarWinControl::CanClick() const
{
    return IsRotatedBar(m_parent);
}

void TuxBarWinControl::CreateEditorWindow() {}

void TuxBarWinControl::DestroyEditorWindow()
{
    if (!m_editor)
        return;
    if (m_editing)
        SetFocused(false);
    // The editor may be inside its own key handling (Enter closed the menu
    // that owns this control): it goes at the next event turn.
    TTextBox *editor = m_editor.release();
    // Its remaining handlers must not reach this control any more (the key
    // handler that may be running ends right after the call that got here).
    editor->OnKeyPress = nullptr;
    editor->OnKeyUp = nullptr;
    editor->OnChange = nullptr;
    editor->OnEnter = nullptr;
    editor->OnExit = nullptr;
    editor->Widget()->hide();
    editor->deleteLater();   // and its window with it
}

void TuxBarWinControl::ControlActivate(bool)
{
    SetFocused(true);
}

void TuxBarWinControl::CloseUp(bool byMouse)
{
    TuxBarItemControl::CloseUp(byMouse);
    SetFocused(false);
}

QRect TuxBarWinControl::editorGeometry() const
{
    const TPoint o = m_parent->ClientToWidget(EditorRect.TopLeft());
    return QRect(o.x, o.y, EditorRect.Width(), EditorRect.Height());
}

void TuxBarWinControl::PlaceEditor()
{
    if (!m_editing || !m_editor || EditorRect.IsEmpty())
        return;
    QWidget *w = m_editor->Widget();
    const QRect g = editorGeometry();
    if (w->geometry() != g)
        w->setGeometry(g);
}

TRect TuxBarWinControl::GetEditorRect() const
{
    auto *w = dynamic_cast<TuxBarWindowItem *>(Item());
    if (w && w->EditorDisabled)
        return TRect(EditorRect.left, EditorRect.top, EditorRect.left, EditorRect.bottom);
    return EditorRect;
}

QString TuxBarWinControl::GetEditorText() const
{
    // The whole text: nothing typed is cut off.
    return m_editor ? m_editor->Text() : QString();
}

void TuxBarWinControl::SetEditorText(const QString &text)
{
    if (m_editor) {
        m_settingText = true;
        m_editor->SetText(text);
        m_settingText = false;
    } else {
        Repaint();
    }
}

void TuxBarWinControl::SetEditorTextSelected(const QString &text, int selStart, int selLength)
{
    if (!m_editor) {
        SetEditorText(text);
        return;
    }
    const QScopedValueRollback<bool> setting(m_settingText, true);
    if (m_editor->Text() != text)
        m_editor->SetText(text);
    SetTextBoxSelection(*m_editor, selStart, selLength);
}

void TuxBarWinControl::SetFocused(bool value)
{
    if (!m_editor)
        CreateEditorWindow();
    if (!m_editor)
        return;
    auto *item = dynamic_cast<TuxBarWindowItem *>(Item());
    if (value) {
        if (m_editing)
            return;
        m_editing = true;
        if (!DroppedDown)
            DropDown(true);
        QWidget *w = m_editor->Widget();
        w->setGeometry(editorGeometry());
        m_editor->SetFont(Manager()->Font());
        if (item)
            SetEditorText(item->Text());
        // A floating bar takes the focus only while an editor is open.
        if (m_parent->isWindow())
            m_parent->setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
        w->show();
        w->setFocus(Qt::OtherFocusReason);
        if (item)
            item->DoEnter();
        return;
    }
    if (!m_editing)
        return;
    m_editing = false;
    DroppedDown = false;
    if (Manager() && Manager()->AlwaysSaveText && item && !(GetKeyState(VK_ESCAPE) < 0))
        item->SetText(m_editor->Text());
    m_editor->Widget()->hide();
    if (item)
        item->DoExit();
    Repaint();
}

bool TuxBarWinControl::EditorKeyDown(Word &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        TCustomuxBarControl *p = m_parent;
        CloseUp(false);
        p->SetSelectedItem(nullptr);
        p->SetSelectedItem(this);
        key = 0;
        return true;
    }
    return false;
}

void TuxBarEditControl::CreateEditorWindow()
{
    m_editor = std::make_unique<TTextBox>(m_parent, false);
    // The editor fills its whole rectangle itself: without that, each change
    // of its text (every key typed) would first repaint the bar beneath it,
    // which the editor then covers.
    m_editor->Widget()->setAutoFillBackground(true);
    m_editor->Widget()->hide();
    auto *edit = dynamic_cast<TuxBarEdit *>(Item());
    if (edit) {
        m_editor->SetText(edit->Text());
        m_editor->SetMaxLength(edit->MaxLength());
        m_editor->SetReadOnly(edit->ReadOnly || edit->EditorDisabled);
    }
    m_editor->OnKeyDown = [this](TObject *, Word &key, TShiftState shift) {
        auto *item = dynamic_cast<TuxBarWindowItem *>(Item());
        if (item && item->OnKeyDown) {
            quint16 k = key;
            item->OnKeyDown(item, k, shift);
            key = k;
        }
        if (key)
            EditorKeyDown(key, shift);
    };
    m_editor->OnKeyPress = [this](TObject *, QChar &ch) {
        if (auto *item = dynamic_cast<TuxBarWindowItem *>(Item()); item && item->OnKeyPress)
            item->OnKeyPress(item, ch);
    };
    m_editor->OnChange = [this](TObject *) {
        if (!m_settingText)
            if (auto *item = dynamic_cast<TuxBarWindowItem *>(Item()))
                item->CurChange();
    };
}

bool TuxBarEditControl::EditorKeyDown(Word &key, TShiftState shift)
{
    if (key == VK_RETURN || key == VK_TAB) {
        auto *item = dynamic_cast<TuxBarWindowItem *>(Item());
        TCustomuxBarControl *parent = m_parent;
        TuxBarItemLink *link = m_link;
        const Word k = key;
        key = 0;
        if (k == VK_RETURN)
            link->MarkUsed(true);
        if (item)
            item->SetText(m_editor->Text());
        if (!TCustomuxBarControl::IsLive(parent) || link->Control() != this)
            return true;
        if (k == VK_RETURN) {
            CloseUp(false);
            parent->DeactivateChain();
        }
        return true;
    }
    return TuxBarWinControl::EditorKeyDown(key, shift);
}

void TuxBarEditControl::ControlActivate(bool byMouse)
{
    TuxBarWinControl::ControlActivate(byMouse);
    if (m_editor)
        m_editor->SelectAll();
}

bool TuxBarEditControl::IsSelected() const
{
    return TuxBarItemControl::IsSelected() && !(m_parent && m_parent->IsCustomizing());
}

int TuxBarEditControl::GetHeight()
{
    int h = m_parent->EditItemHeight();
    if (InMenu())
        h = std::max(h, m_parent->TextItemHeight());
    return h;
}

int TuxBarEditControl::GetWidth()
{
    int w = m_link->Width();
    if (InMenu()) {
        const QFontMetrics fm(m_parent->Font().toQFont());
        w += fm.horizontalAdvance(StripAccelerators(GetCaption())) + 6;
    }
    return w;
}

void TuxBarEditControl::SetEditorText(const QString &text)
{
    TuxBarWinControl::SetEditorText(text);
    if (m_editor)
        m_editor->SelectAll();
}

void TuxBarEditControl::Draw(TCanvas &c, const TRect &rect, int kind)
{
    TRect box = rect;
    if (kind == 1) {
        const QFontMetrics fm(m_parent->Font().toQFont());
        const int cw = fm.horizontalAdvance(StripAccelerators(GetCaption())) + 2;
        TRect cap(box.left, box.top, box.left + cw, box.bottom);
        c.FillRect(cap, IsSelected() ? clHighlight : clBtnFace);
        c.Font.Assign(m_parent->Font());
        DrawCaptionText(c, GetCaption(), cap, false, IsSelected(), GetEnabled(), DT_LEFT);
        box.left = cap.right + 4;
    }
    const bool selected = IsSelected();
    if (selected) {
        TRect e = box;
        c.DrawEdge(e, BDR_SUNKENOUTER, BF_RECT);
    } else {
        frameIn(c, box, clBtnFace);
    }
    TRect inner = box.Inflated(-1, -1);
    frameIn(c, inner, GetEnabled() ? clBtnFace : clHighlight);
    const TRect area = inner.Inflated(-1, -1);
    EditorRect = GetEnabled() ? area : TRect();
    if (!m_editing || !GetEnabled()) {
        c.FillRect(area, GetEnabled() ? clWindow : clBtnFace);
        if (GetEnabled())
            if (auto *item = dynamic_cast<TuxBarWindowItem *>(Item())) {
                c.Font.Assign(Manager()->Font());
                c.Font.SetColor(clWindowText);
                c.SetBkMode(TRANSPARENT);
                TRect t = area;
                t.left += 2;
                c.DrawText(FitText(c, item->Text(), t), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
            }
    }
}

// ---- TuxBarStaticControl ----------------------------------------------------------

TSize TuxBarStaticControl::size()
{
    const QFontMetrics fm(m_parent->Font().toQFont());
    const int text = fm.horizontalAdvance(StripAccelerators(GetCaption()));
    const int tih = m_parent->TextItemHeight();
    const int w = text + (InMenu() ? 2 * tih : tih / 2);
    const int h = tih;
    return Rotated() ? TSize(h, w) : TSize(w, h);
}

int TuxBarStaticControl::GetHeight() { return cachedSize([this] { return size(); }).cy; }
int TuxBarStaticControl::GetWidth() { return cachedSize([this] { return size(); }).cx; }

void TuxBarStaticControl::Draw(TCanvas &c, const TRect &rect, int kind)
{
    if (rect.IsEmpty())
        return;
    c.FillRect(rect, m_parent->BackgroundColor());
    c.Font.Assign(m_parent->Font());
    DrawCaptionText(c, GetCaption(), rect, kind == 2, false, GetEnabled(), kind == 2 ? 1u : unsigned(DT_CENTER));
}

// ---- TuxBarLargeButtonControl -----------------------------------------------------

namespace {

TuxBarLargeButton *largeOf(const TuxBarItemControl *c)
{
    return dynamic_cast<TuxBarLargeButton *>(c->Item());
}

QImage imageAt(const TImageList *list, int index)
{
    if (!list || index < 0 || index >= list->Count())
        return QImage();
    return list->Image(index);
}

} // namespace

QImage TuxBarLargeButtonControl::LargeImage() const
{
    TuxBarLargeButton *b = largeOf(this);
    if (!b)
        return QImage();
    if (!b->LargeGlyph().isNull())
        return b->LargeGlyph();
    return imageAt(Manager()->LargeImages(), b->LargeImageIndex());
}

QImage TuxBarLargeButtonControl::HotImage() const
{
    TuxBarLargeButton *b = largeOf(this);
    if (!b)
        return QImage();
    if (!b->HotGlyph().isNull())
        return b->HotGlyph();
    return imageAt(Manager()->HotImages(), b->HotImageIndex());
}

TSize TuxBarLargeButtonControl::toolbarSize()
{
    TuxBarLargeButton *b = largeOf(this);
    QImage img = LargeImage();
    if (img.isNull())
        img = HotImage();
    const bool turned = Rotated() && b->ShowCaption();
    const QFontMetrics fm(m_parent->Font().toQFont());
    int h, w;
    if (b->Height() != 0)
        h = b->Height();
    else {
        h = img.isNull() ? 26 : (turned ? img.width() : img.height()) + 6;
        if (b->ShowCaption()) {
            if (b->GlyphLayout() == glTop || b->GlyphLayout() == glBottom)
                h += fm.height() + 1;
            else
                h = std::max(h, fm.height() + 6);
        }
    }
    if (b->Width() != 0)
        w = b->Width();
    else {
        w = img.isNull() ? 30 : (turned ? img.height() : img.width()) + 10;
        if (b->ShowCaption()) {
            const int cw = fm.horizontalAdvance(StripAccelerators(GetCaption()));
            if (b->GlyphLayout() == glTop || b->GlyphLayout() == glBottom)
                w = std::max(w, cw + 16);
            else
                w += cw + 6;
        }
    }
    if (turned)
        std::swap(w, h);
    if (b->ButtonStyle() == bsDropDown)
        w += Manager()->LargeButtonArrowWidth();
    return TSize(w, h);
}

int TuxBarLargeButtonControl::GetHeight()
{
    return InMenu() ? TuxBarButtonControl::GetHeight() : cachedSize([this] { return toolbarSize(); }).cy;
}

int TuxBarLargeButtonControl::GetWidth()
{
    return InMenu() ? TuxBarButtonControl::GetWidth() : cachedSize([this] { return toolbarSize(); }).cx;
}

void TuxBarLargeButtonControl::Draw(TCanvas &c, const TRect &rect, int kind)
{
    if (kind == 1) {
        TuxBarButtonControl::Draw(c, rect, kind);
        return;
    }
    TuxBarLargeButton *b = largeOf(this);
    TuxBarManager *m = Manager();
    TRect r = rect;
    if (b->ButtonStyle() == bsDropDown)
        r.right -= m->LargeButtonArrowWidth();
    const bool hot = IsSelected();
    const bool down = b->Down();
    const bool captured = m_parent->CapturedItem() == this && m_parent->CapturedItemPressed();
    const bool pressed = (hot && captured) || (Clicking && b->ButtonStyle() != bsChecked);
    if (down && !hot && GetEnabled())
        fillChecker(c, r);
    else
        c.FillRect(r, m_parent->BackgroundColor());
    if (hot || down) {
        TRect e = r;
        c.DrawEdge(e, down || pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    int dx = (down ? 1 : 0) + (pressed ? 1 : 0);
    QImage img = hot ? HotImage() : LargeImage();
    if (img.isNull())
        img = hot ? LargeImage() : HotImage();
    const int iw = img.isNull() ? 20 : img.width(), ih = img.isNull() ? 20 : img.height();
    const QFontMetrics fm(m_parent->Font().toQFont());
    const int th = fm.height();
    TRect imgRect, textRect;
    const int cx = r.left + (r.Width() - iw) / 2, cy = r.top + (r.Height() - ih) / 2;
    if (!b->ShowCaption()) {
        imgRect = Bounds(r.left + 4, r.top + 2, iw, ih);
    } else {
        switch (b->GlyphLayout()) {
        case glLeft:
            imgRect = Bounds(r.left + 4, cy, iw, ih);
            textRect = TRect(imgRect.right + 3, r.top, r.right, r.bottom);
            break;
        case glRight:
            imgRect = Bounds(r.right - iw - 4, cy, iw, ih);
            textRect = TRect(r.left, r.top, imgRect.left - 3, r.bottom);
            break;
        case glTop:
            imgRect = Bounds(cx, r.top + 2, iw, ih);
            textRect = TRect(r.left, imgRect.bottom, r.right, imgRect.bottom + th + 1);
            break;
        case glBottom:
            imgRect = Bounds(cx, r.bottom - ih - 2, iw, ih);
            textRect = TRect(r.left, imgRect.top - th - 1, r.right, imgRect.top);
            break;
        }
    }
    imgRect.Offset(dx, dx);
    textRect.Offset(dx, dx);
    if (!img.isNull()) {
        TBrush none;
        none.SetStyle(bsClear);
        DrawGlyph(c, none, TRect(), m->ImageListBkColor, b->AutoGrayScale() && !hot, GetEnabled(), -1, nullptr, img,
                  imgRect);
    }
    if (b->ShowCaption() && !textRect.IsEmpty()) {
        c.Font.Assign(m_parent->Font());
        const unsigned align = b->GlyphLayout() == glLeft ? DT_LEFT : b->GlyphLayout() == glRight ? DT_RIGHT : DT_CENTER;
        DrawCaptionText(c, GetCaption(), textRect, false, false, GetEnabled(), align);
    }
    if (b->ButtonStyle() == bsDropDown) {
        TRect arrow(r.right, rect.top, rect.right, rect.bottom);
        c.FillRect(arrow, clBtnFace);
        const int ax = arrow.left + arrow.Width() / 2, ay = arrow.top + arrow.Height() / 2;
        for (int i = 0; i < 3; ++i)
            c.FillRect(TRect(ax - 2 + i, ay - 1 + i, ax + 3 - i, ay + i), GetEnabled() ? clBtnText : clBtnShadow);
    }
}
