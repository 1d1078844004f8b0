#include "treelist/editors/dropdownedit.h"

#include "platform/widgets/popup.h"
#include "platform/widgets/uierror.h"
#include "treelist/editors/drawhelpers.h"
#include "treelist/editors/editcontainer.h"
#include "treelist/editors/popupcontrol.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>

// ---- class ------------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceDropDownEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceDropDownEdit(host, parent);
}

std::unique_ptr<TuxEditViewData> TuxInplaceDropDownEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxDropDownEditViewData>();
}

void TuxInplaceDropDownEditClass::CalcButtons(TuxDropDownEditViewData &vd) const
{
    vd.ButtonCount = 0;
    vd.Buttons = {};
    if (vd.ButtonsHidden)
        return;
    TuxEditButtonViewInfo &b = vd.Buttons[0];
    if (!vd.Glyph.isNull()) {
        b.Kind = bkGlyph;
        b.Glyph = vd.Glyph;
    } else {
        b.Kind = bkDown;
    }
    b.Index = 0;
    b.LeftAlignment = false;
    b.Width = GetButtonWidth(vd, b);
    vd.ButtonCount = 1;
}

int TuxInplaceDropDownEditClass::GetButtonWidth(const TuxDropDownEditViewData &vd, const TuxEditButtonViewInfo &b)
{
    const bool flat = vd.ButtonStyle == btsFlat || vd.ButtonStyle == btsSimple;
    if (b.Kind == bkGlyph && b.Glyph.width() > 0) {
        int w = b.Glyph.width() + 2;
        if (flat)
            w += 1;
        else if (vd.ButtonStyle == bts3D)
            w += 2;
        return w;
    }
    return GetSystemMetrics(SM_CXVSCROLL) - (flat ? 1 : 0);
}

void TuxInplaceDropDownEditClass::CalcViewInfo(const TuxEditViewData &viewData, bool autoSize,
                                               TuxEditViewInfo &vi) const
{
    TuxInplaceMaskEditClass::CalcViewInfo(viewData, autoSize, vi);
    const auto *vd = dynamic_cast<const TuxDropDownEditViewData *>(&viewData);
    if (!vd)
        return;
    for (int i = 0; i < vd->ButtonCount; ++i) {
        if (vd->Buttons[i].LeftAlignment)
            vi.ClientRect.left += vd->Buttons[i].Width;
        else
            vi.ClientRect.right -= vd->Buttons[i].Width;
    }
    if (vi.ClientRect.right < vi.ClientRect.left)
        vi.ClientRect.right = vi.ClientRect.left;
}

std::vector<TRect> TuxInplaceDropDownEditClass::ButtonRects(const TuxEditViewInfo &vi,
                                                           const TuxDropDownEditViewData &vd)
{
    const int bw = vi.BorderWidth;
    TRect rest(vi.BorderRect.left + (vi.EdgeLeft ? bw : 0), vi.BorderRect.top + (vi.EdgeTop ? bw : 0),
               vi.BorderRect.right - (vi.EdgeRight ? bw : 0), vi.BorderRect.bottom - (vi.EdgeBottom ? bw : 0));
    std::vector<TRect> rects(size_t(qMax(0, vd.ButtonCount)));
    for (int i = vd.ButtonCount - 1; i >= 0; --i) {
        const TuxEditButtonViewInfo &b = vd.Buttons[i];
        TRect r = rest;
        if (b.LeftAlignment) {
            r.right = qMin(rest.right, r.left + b.Width);
            rest.left = r.right;
        } else {
            r.left = qMax(rest.left, r.right - b.Width);
            rest.right = r.left;
        }
        rects[size_t(i)] = r;
    }
    return rects;
}

void TuxInplaceDropDownEditClass::ExcludeFromRegion(TCanvas &canvas, TuxEditViewData &viewData, QRegion *region) const
{
    if (auto *vd = dynamic_cast<TuxDropDownEditViewData *>(&viewData))
        CalcButtons(*vd);
    TuxInplaceMaskEditClass::ExcludeFromRegion(canvas, viewData, region);
}

void TuxInplaceDropDownEditClass::DrawBorder(TCanvas &canvas, const TuxEditViewInfo &vi,
                                             const TuxEditViewData &viewData) const
{
    TuxInplaceMaskEditClass::DrawBorder(canvas, vi, viewData);
    const auto *vd = dynamic_cast<const TuxDropDownEditViewData *>(&viewData);
    if (!vd || vd->ButtonCount == 0)
        return;
    const std::vector<TRect> rects = ButtonRects(vi, *vd);
    for (int i = vd->ButtonCount - 1; i >= 0; --i) {
        const bool hot = vd->HotButton == i;
        const bool pressed = hot && vd->PressedButton == i;
        DrawButton(canvas, rects[size_t(i)], vd->Buttons[i], *vd, pressed, hot, vd->ButtonsTransparent);
    }
}

namespace {

void fillSolid(TCanvas &c, const TRect &r, TColor color)
{
    c.FillRect(r, color);
}

void drawEllipsis(TCanvas &c, const TRect &r, int dot, TColor color)
{
    const int gap = 2 * dot;
    const int total = 3 * dot + 2 * gap;
    int x = r.left + (r.Width() - total) / 2;
    const int y = r.top + (r.Height() - dot) / 2;
    for (int i = 0; i < 3; ++i) {
        fillSolid(c, TRect(x, y, x + dot, y + dot), color);
        x += dot + gap;
    }
}

void drawDownArrow(TCanvas &c, const TRect &r, TColor color)
{
    int w = r.Width() / 2;
    if (w % 2 == 0)
        --w;
    if (w < 1)
        return;
    const int h = (w + 1) / 2;
    const int x = r.left + (r.Width() - w) / 2;
    const int y = r.top + (r.Height() - h) / 2;
    for (int row = 0; row < h; ++row)
        fillSolid(c, TRect(x + row, y + row, x + w - row, y + row + 1), color);
}

} // namespace

void TuxInplaceDropDownEditClass::DrawButton(TCanvas &canvas, TRect r, const TuxEditButtonViewInfo &b,
                                             const TuxDropDownEditViewData &vd, bool pressed, bool hot,
                                             bool transparent)
{
    if (r.IsEmpty())
        return;
    TuxEditButtonViewStyle style = vd.ButtonStyle;
    if (style == btsSimple && (hot || pressed))
        style = btsFlat;
    const bool glyph = b.Kind == bkGlyph;
    if (!transparent && !glyph) {
        canvas.Brush.Assign(vd.Brush);
        canvas.FillRect(r);
    }
    TColor symbol = clBtnText;
    TColor face = clBtnFace;
    const bool fillMiddle = !transparent && !glyph;
    switch (style) {
    case btsFlat:
        if (!transparent) {
            fillSolid(canvas, TRect(r.left, r.top, r.left + 1, r.bottom), clBtnFace);
            ++r.left;
        }
        canvas.DrawEdge(r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                        BF_RECT | BF_ADJUST | (fillMiddle ? unsigned(BF_MIDDLE) : 0u));
        break;
    case btsSimple:
        if (transparent) {
            r.Inflate(-1, -1);
        } else {
            canvas.Brush.Assign(vd.Brush);
            canvas.FrameRect(r);
            r.Inflate(-1, -1);
            canvas.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom));
            ++r.left;
            if (!glyph)
                fillSolid(canvas, r, clBtnFace);
        }
        break;
    case btsHotFlat: {
        const TColor old = canvas.Brush.Color();
        canvas.Brush.SetColor(clBtnShadow);
        canvas.FrameRect(r);
        canvas.Brush.SetColor(old);
        r.Inflate(-1, -1);
        if (!transparent && vd.Enabled) {
            face = pressed ? clBtnText : hot ? clBtnShadow : clBtnFace;
            fillSolid(canvas, r, face);
        }
        if ((hot || pressed) && !transparent)
            symbol = clWindow;
        else if (hot && !pressed && transparent)
            symbol = clBtnShadow;
        break;
    }
    default:  // bts3D
        if (pressed) {
            canvas.DrawEdge(r, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_ADJUST);
            canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_LEFT | BF_TOP | BF_ADJUST | (fillMiddle ? unsigned(BF_MIDDLE) : 0u));
        } else {
            canvas.DrawEdge(r, EDGE_RAISED, BF_RECT | BF_ADJUST | (fillMiddle ? unsigned(BF_MIDDLE) : 0u));
        }
        break;
    }
    if (pressed && style != btsHotFlat) {
        const int shift = glyph && style == bts3D ? 2 : 1;
        r.left += shift;
        r.top += shift;
    }
    if (glyph) {
        if (b.Glyph.isNull())
            return;
        TRect g(0, 0, b.Glyph.width(), b.Glyph.height());
        int x = r.left + (r.Width() - g.Width()) / 2;
        if (pressed && (style == btsFlat || style == btsSimple) && (r.Width() - g.Width()) % 2 != 0)
            ++x;
        g = TRect(x, r.top + (r.Height() - g.Height()) / 2, x + g.Width(),
                  r.top + (r.Height() - g.Height()) / 2 + g.Height());
        TBrush brush;
        if (transparent)
            brush.Assign(vd.Brush);
        else
            brush.SetColor(face);
        DrawBitmapInRect(canvas, brush, r, b.Glyph, g);
        return;
    }
    auto drawSymbol = [&](const TRect &area, TColor color) {
        if (b.Kind == bkEllipsis) {
            const bool flat = style == btsFlat || style == btsSimple;
            const int dot = r.Width() + (flat ? 1 : 0) > 15 ? 2 : 1;
            drawEllipsis(canvas, area, dot, color);
        } else {
            drawDownArrow(canvas, area, color);
        }
    };
    if (!vd.Enabled) {
        drawSymbol(r.Offsetted(1, 1), clBtnHighlight);
        drawSymbol(r, clBtnShadow);
    } else {
        drawSymbol(r, symbol);
    }
}

// ---- the editor ---------------------------------------------------------------------------

const TuxInplaceEditClass &TuxInplaceDropDownEdit::ClassType()
{
    static const TuxInplaceDropDownEditClass cls;
    return cls;
}

TuxInplaceDropDownEdit::TuxInplaceDropDownEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceDropDownEdit(ClassType(), host, parent)
{
}

TuxInplaceDropDownEdit::TuxInplaceDropDownEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host,
                                               QWidget *parent)
    : TuxInplaceMaskEdit(cls, host, parent)
{
    setMouseTracking(true);
}

TuxInplaceDropDownEdit::~TuxInplaceDropDownEdit() = default;

void TuxInplaceDropDownEdit::SetPopup(TCustomControl *popup)
{
    m_popup = popup;
}

void TuxInplaceDropDownEdit::SetDroppedDown(bool value)
{
    if (m_droppedDown == value)
        return;
    m_droppedDown = value;
    Invalidate();
    InvalidateNC();
}

// ---- virtual operations ----

void TuxInplaceDropDownEdit::PositionPopup(TCustomControl *popup, bool widen)
{
    if (!popup)
        return;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const TRect window(topLeft.x(), topLeft.y(), topLeft.x() + Width(), topLeft.y() + Height());
    std::unique_ptr<TuxEditViewData> vd = CreateViewData(false);
    TuxEditViewInfo vi;
    EditClass().CalcViewInfo(*vd, false, vi);
    int width = vi.Bounds.Width() + (vd->Shadow ? 2 : 0);
    int popupWidth = popup->Width();
    if (widen && popupWidth < width)
        popupWidth = width;
    TRect r(window.left + vi.Bounds.left, window.top, window.left + vi.Bounds.left + width, window.bottom);
    const TuxEditBorderStyle bs = vd->BorderStyle;
    if (bs == xbsNone || bs == xbsSingle) {
        r.top += 1;
        r.bottom -= 1;
        if (!IsInplace() && bs == xbsNone) {
            r.top += 1;
            r.bottom -= 1;
        }
    }
    int left = r.left;
    if (m_popupAlignment == taCenter)
        left = (r.left + r.right) / 2 - popupWidth / 2;
    else if (m_popupAlignment == taRightJustify)
        left = r.right - popupWidth;
    TPoint p(left, r.bottom);
    PlacePopupInWorkArea(p, popupWidth, popup->Height(), r.Height());
    popup->setGeometry(p.x, p.y, popupWidth, popup->Height());
}

void TuxInplaceDropDownEdit::ButtonDown(bool noCapture, int index)
{
    if (m_popup && m_droppedDown && m_popupKeys) {
        CloseUp(false);
        return;
    }
    if (m_droppedDown)
        return;
    m_pressedButton = m_hotButton;
    if (!noCapture)
        SetMouseCapture(true);
    InvalidateNC();
    if (index != -1)
        SetPopupOpen(true);
}

void TuxInplaceDropDownEdit::DoCloseUp(Variant &value, bool &accept)
{
    if (OnCloseUpCallback)
        OnCloseUpCallback(this, value, accept);
}

void TuxInplaceDropDownEdit::DropDownKeyDown(Word &key, TShiftState shift)
{
    const bool alt = shift.Contains(ssAlt);
    if (((key == VK_UP || key == VK_DOWN) && alt) || (key == VK_F4 && !alt)) {
        if (m_droppedDown)
            CloseUp(true);
        else
            DropDown();
        key = 0;
        return;
    }
    if (m_droppedDown && !alt && (key == VK_RETURN || key == VK_ESCAPE)) {
        CloseUp(key == VK_RETURN);
        DropPendingKeyPress();
        key = 0;
    }
}

void TuxInplaceDropDownEdit::DoEditButtonClick()
{
    if (OnEditButtonCallback)
        OnEditButtonCallback(this);
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

// ---- operations ----

void TuxInplaceDropDownEdit::SetButtonGlyph(const QImage &glyph)
{
    m_glyph = glyph.isNull() || glyph.width() == 0 ? QImage() : glyph.copy();
    UpdateBounds();
}

TuxPopupBorder TuxInplaceDropDownEdit::GetPopupBorder()
{
    if (m_popupBorder != pbDefault)
        return m_popupBorder;
    if (Container())
        return Container()->GetDefaultPopupBorder();
    switch (Style().BorderStyle()) {
    case xbsSingle:
    case xbs3D: return pbSingle;
    case xbsFlat: return pbFlat;
    default: return pbFrame3D;
    }
}

bool TuxInplaceDropDownEdit::IsPopupActive()
{
    return m_popup && m_popup->isVisible() && (m_popup->hasFocus() || m_popupKeys);
}

void TuxInplaceDropDownEdit::SetPopupOpen(bool open)
{
    if (open == IsPopupActive())
        return;
    if (open) {
        if (m_openPosted)
            return;
        m_openPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_openPosted = false;
                GuardedCall([this] { DropDown(); });
            },
            Qt::QueuedConnection);
    } else {
        CloseUp(false);
    }
}

void TuxInplaceDropDownEdit::FocusEditor()
{
    if (!IsFocused() && CanFocus() && isVisible() && QGuiApplication::applicationState() == Qt::ApplicationActive)
        SetFocus();
}

bool TuxInplaceDropDownEdit::FocusForDropDown()
{
    if (!IsFocused())
        SetFocus();
    if (!IsFocused())
        return false;
    DoEditButtonClick();
    return true;
}

void TuxInplaceDropDownEdit::PutListAway(TuxInplacePopupControl *list)
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    FocusEditor();
    list->ClosePopup();
    SetDroppedDown(false);
}

void TuxInplaceDropDownEdit::EndPressed()
{
    if (m_pressedButton == -1 && !MouseCapture())
        return;
    m_pressedButton = -1;
    SetMouseCapture(false);
    InvalidateNC();
}

// ---- overrides ----

void TuxInplaceDropDownEdit::AfterShow()
{
    TuxInplaceMaskEdit::AfterShow();
    if (m_immediatePopup)
        DropDown();
}

void TuxInplaceDropDownEdit::Hide()
{
    if (m_popup && m_popup->isVisible()) {
        if (auto *p = dynamic_cast<TPopupWindow *>(m_popup))
            p->ClosePopup();
        else
            m_popup->hide();
    }
    m_droppedDown = false;
    TuxInplaceMaskEdit::Hide();
}

bool TuxInplaceDropDownEdit::IsFocused()
{
    return TuxInplaceMaskEdit::IsFocused() || (m_popup && m_popup->hasFocus());
}

void TuxInplaceDropDownEdit::MouseDownFromContainer(TMouseButton button, TShiftState shift, int x, int y)
{
    QPoint global;
    if (TCustomuxContainer *host = Container())
        global = host->mapToGlobal(host->ClientToWidget(TPoint(x, y)).toQPoint());
    else
        global = mapToGlobal(ClientToWidget(TPoint(x, y)).toQPoint());
    SetMouseCapture(false);
    const TPoint wp = TPoint::fromQPoint(mapFromGlobal(global));
    const int hit = NCHitTest(wp);
    if (hit != HTCLIENT)
        NCMouseDown(hit, button, shift, wp);
}

void TuxInplaceDropDownEdit::MouseUpFromContainer()
{
    if (m_wholeAreaButton && !(m_popup && m_droppedDown))
        DropDown();
}

void TuxInplaceDropDownEdit::Show()
{
    m_droppedDown = false;
    TuxInplaceMaskEdit::Show();
}

std::unique_ptr<TuxEditViewData> TuxInplaceDropDownEdit::CreateViewData(bool forPaint)
{
    std::unique_ptr<TuxEditViewData> vd = TuxInplaceMaskEdit::CreateViewData(forPaint);
    if (auto *d = dynamic_cast<TuxDropDownEditViewData *>(vd.get())) {
        d->Glyph = m_glyph;
        d->ButtonsHidden = Style().ButtonTransparence() == ebtHideInactive && !d->Selected && !d->Focused
            && !IsButtonAlwaysShown();
        d->HotButton = m_hotButton;
        d->PressedButton = m_pressedButton;
        PrepareButtonViewData(*d);
        if (const auto *cls = dynamic_cast<const TuxInplaceDropDownEditClass *>(&EditClass()))
            cls->CalcButtons(*d);
    }
    return vd;
}

void TuxInplaceDropDownEdit::SetSelected(bool value)
{
    TuxInplaceMaskEdit::SetSelected(value);
    if (!value)
        setHotButton(-1);
}

QWidget *TuxInplaceDropDownEdit::FocusLost(QWidget *newFocus)
{
    if (m_droppedDown && !(m_popup && newFocus && (newFocus == m_popup || m_popup->isAncestorOf(newFocus))))
        CloseUp(false);
    return TuxInplaceMaskEdit::FocusLost(newFocus);
}

// ---- keys ----

bool TuxInplaceDropDownEdit::StepItemByKey(Word &key, TShiftState shift)
{
    if (IsInplace() || DroppedDown() || shift.Contains(ssAlt))
        return false;
    int delta = 0;
    switch (key) {
    case VK_PRIOR: delta = 1 - DropDownRows(); break;
    case VK_NEXT: delta = DropDownRows() - 1; break;
    case VK_UP: delta = -1; break;
    case VK_DOWN: delta = 1; break;
    default: return false;
    }
    StepItem(delta, false);
    key = 0;
    return true;
}

void TuxInplaceDropDownEdit::KeyDown(Word &key, TShiftState shift)
{
    const bool alt = shift.Contains(ssAlt);
    if (!m_popupKeys) {
        if (((key == VK_UP || key == VK_DOWN) && alt) || (key == VK_F4 && !alt)) {
            DropDown();
            key = 0;
            DropPendingKeyPress();
            return;
        }
        TuxInplaceMaskEdit::KeyDown(key, shift);
        return;
    }
    DropDownKeyDown(key, shift);
    if (!key) {
        DropPendingKeyPress();
        return;
    }
    if (m_droppedDown && m_popup && m_popup->isVisible()) {
        if (key == VK_F4 && alt) {
            TuxInplaceMaskEdit::KeyDown(key, shift);
            return;
        }
        bool toPopup = true;
        if (m_editWhileDropped) {
            if (key == VK_BACK || key == VK_DELETE)
                toPopup = false;
            else if ((key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT) && HasTextWindow())
                toPopup = false;
            else if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN && key != VK_END
                     && key != VK_HOME && key != VK_LEFT && key != VK_RIGHT)
                toPopup = false;  // characters go to the text through KeyPress
        }
        if (toPopup) {
            m_popup->SendKey(key, shift);
            key = 0;
            if (m_editWhileDropped)
                DropPendingKeyPress();
            return;
        }
        if (key == VK_DELETE || key == VK_BACK || key == VK_END || key == VK_HOME || key == VK_LEFT
            || key == VK_RIGHT) {
            // Editing keys act on the text only: the host's navigation stays out.
            TCustomControl::KeyDown(key, shift);
            return;
        }
    }
    TuxInplaceMaskEdit::KeyDown(key, shift);
}

void TuxInplaceDropDownEdit::KeyPress(QChar &key)
{
    if (m_popupKeys && m_droppedDown && m_popup && m_popup->isVisible() && !m_editWhileDropped) {
        m_popup->SendKey(0, TShiftState(), key);
        key = QChar();
        return;
    }
    TuxInplaceMaskEdit::KeyPress(key);
}

unsigned TuxInplaceDropDownEdit::GetDlgCode()
{
    unsigned code = TuxInplaceMaskEdit::GetDlgCode();
    if (IsInplace() || IsPopupActive())
        code |= DLGC_WANTALLKEYS;
    return code;
}

void TuxInplaceDropDownEdit::TextWindowChanged()
{
    TuxInplaceMaskEdit::TextWindowChanged();
    if (m_droppedDown && m_editWhileDropped)
        SyncPopupItem(GetText());
}

// ---- mouse ----

int TuxInplaceDropDownEdit::buttonAt(const TPoint &wp)
{
    std::unique_ptr<TuxEditViewData> vd = CreateViewData(false);
    auto *d = dynamic_cast<TuxDropDownEditViewData *>(vd.get());
    if (!d)
        return -1;
    TuxEditViewInfo vi;
    EditClass().CalcViewInfo(*vd, false, vi);
    const std::vector<TRect> rects = TuxInplaceDropDownEditClass::ButtonRects(vi, *d);
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(wp))
            return int(i);
    return -1;
}

void TuxInplaceDropDownEdit::setHotButton(int index)
{
    if (m_hotButton == index)
        return;
    m_hotButton = index;
    InvalidateNC();
}

int TuxInplaceDropDownEdit::NCHitTest(const TPoint &wp)
{
    int index = -1;
    if (!(MouseCapture() && m_pressedButton == -1)) {
        index = buttonAt(wp);
        if (index != -1 && m_pressedButton != -1 && index != m_pressedButton)
            index = -1;
    }
    setHotButton(index);
    if (index != -1)
        return HTBORDER;
    return TuxInplaceMaskEdit::NCHitTest(wp);
}

void TuxInplaceDropDownEdit::NCMouseDown(int hit, TMouseButton button, TShiftState shift, const TPoint &wp)
{
    TuxInplaceMaskEdit::NCMouseDown(hit, button, shift, wp);
    if (button != mbLeft || m_hotButton == -1)
        return;
    ButtonDown(false, m_hotButton);
    if (!IsFocused())
        SetFocus();
}

void TuxInplaceDropDownEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && m_wholeAreaButton)
        ButtonDown(true, 0);
    TuxInplaceMaskEdit::MouseDown(button, shift, x, y);
}

void TuxInplaceDropDownEdit::MouseMove(TShiftState shift, int x, int y)
{
    const bool dragging = m_pressedButton != -1 || (m_wholeAreaButton && shift.Contains(ssLeft));
    if (dragging && m_droppedDown && m_popup && m_popup->isVisible()) {
        const QPoint global = mapToGlobal(ClientToWidget(TPoint(x, y)).toQPoint());
        if (auto *popup = dynamic_cast<TCustomControl *>(m_popup)) {
            const TPoint pc = popup->ScreenToClient(TPoint::fromQPoint(global));
            if (popup->ClientRect().Contains(pc)) {
                EndPressed();
                // Dragging from the button into a list selects in it.
                const QPoint wp = popup->mapFromGlobal(global);
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(wp), QPointF(global), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(popup, &press);
                return;
            }
        }
    }
    TuxInplaceMaskEdit::MouseMove(shift, x, y);
}

void TuxInplaceDropDownEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (m_pressedButton != -1) {
        const int pressed = m_pressedButton;
        const bool over = buttonAt(ClientToWidget(TPoint(x, y))) == pressed;
        EndPressed();
        if (over)
            ButtonClick(pressed);
    } else if (MouseCapture()) {
        SetMouseCapture(false);
    }
    TuxInplaceMaskEdit::MouseUp(button, shift, x, y);
}

bool TuxInplaceDropDownEdit::DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos)
{
    if (IsPopupActive())
        m_popup->SendScroll(SB_VERT, wheelDelta > 0 ? SB_LINEUP : SB_LINEDOWN);
    else
        StepItem(wheelDelta > 0 ? -1 : 1);
    return true;
}

void TuxInplaceDropDownEdit::mouseMoveEvent(QMouseEvent *e)
{
    const TPoint wp = TPoint::fromQPoint(e->position().toPoint());
    GuardedCall([&] {
        if (!ClientRect().Contains(WidgetToClient(wp)) || m_pressedButton != -1)
            NCHitTest(wp);
        else
            setHotButton(-1);
    });
    TuxInplaceMaskEdit::mouseMoveEvent(e);
}

void TuxInplaceDropDownEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A double click on a button is one more press.
    const TPoint wp = TPoint::fromQPoint(e->position().toPoint());
    int hit = HTCLIENT;
    GuardedCall([&] { hit = NCHitTest(wp); });
    if (hit == HTBORDER && m_hotButton != -1) {
        GuardedCall([&] {
            NCMouseDown(hit, e->button() == Qt::LeftButton ? mbLeft : mbRight,
                        ShiftStateOf(e->modifiers(), e->buttons()), wp);
        });
        return;
    }
    TuxInplaceMaskEdit::mouseDoubleClickEvent(e);
}

void TuxInplaceDropDownEdit::leaveEvent(QEvent *e)
{
    if (m_pressedButton == -1)
        setHotButton(-1);
    TuxInplaceMaskEdit::leaveEvent(e);
}
