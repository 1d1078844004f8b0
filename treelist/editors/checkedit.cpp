#include "treelist/editors/checkedit.h"

#include "platform/widgets/uierror.h"
#include "treelist/editors/drawhelpers.h"
#include "treelist/editors/editresources.h"

#include <QKeySequence>
#include <QShortcut>

// ---- style ----------------------------------------------------------------------------

TuxCheckEditStyleController::TuxCheckEditStyleController()
{
    SetBorderStyle(xbsNone);
    SetButtonStyle(bts3D);
}

void TuxCheckEditStyleController::RestoreDefaults()
{
    BeginUpdate();
    TuxEditStyleController::RestoreDefaults();
    SetBorderStyle(xbsNone);
    SetButtonStyle(bts3D);
    EndUpdate();
}

TuxCheckEditStyleController *CheckEditDefaultStyleController()
{
    return EditorResources().CheckEditStyleController.get();
}

TuxCheckEditStyle::TuxCheckEditStyle(TuxStyleListener *edit) : TuxEditStyle(edit)
{
    // The check editors listen to their own default controller.
    if (!edit)
        return;
    if (TuxEditStyleController *general = GetDefaultStyleController())
        general->RemoveListener(edit);
    if (TuxCheckEditStyleController *own = CheckEditDefaultStyleController())
        own->AddListener(edit);
}

TuxCheckEditStyle::~TuxCheckEditStyle()
{
    if (!Edit())
        return;
    if (TuxCheckEditStyleController *own = CheckEditDefaultStyleController())
        own->RemoveListener(Edit());
    if (TuxEditStyleController *general = GetDefaultStyleController())
        general->AddListener(Edit());  // the base removes it again
}

const TuxEditStyleController *TuxCheckEditStyle::KindDefaultController() const
{
    return CheckEditDefaultStyleController();
}

// ---- geometry -------------------------------------------------------------------------

bool GetCheckGlyphSize(const QImage &glyph, int count, TSize &size)
{
    if (!glyph.isNull() && count > 0 && glyph.width() > 0) {
        size = TSize(glyph.width() / count, glyph.height());
        return true;
    }
    size = EditorResources().CheckBoxGlyphSize;
    return false;
}

TRect CalcCheckBoxRect(int w, int h, TAlignment alignment, TRect &r)
{
    if (alignment == taCenter) {
        const int x = (r.left + r.right - w) / 2;
        const int y = (r.top + r.bottom - h) / 2;
        return TRect(x, y, x + w, y + h);
    }
    r.Inflate(-2, -2);
    const int y = (r.top + r.bottom - h) / 2;
    int x;
    if (alignment == taRightJustify) {
        x = r.right - w;
        r.right -= w + 3;
    } else {
        x = r.left;
        r.left += w + 3;
    }
    return TRect(x, y, x + w, y + h);
}

// ---- class ----------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceCheckEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceCheckEdit(host, parent);
}

std::unique_ptr<TuxEditViewData> TuxInplaceCheckEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxCheckEditViewData>();
}

std::unique_ptr<TuxEditStyle> TuxInplaceCheckEditClass::CreateEditStyle(TuxInplaceEdit *edit) const
{
    return std::make_unique<TuxCheckEditStyle>(edit);
}

namespace {

void drawCheckGlyph(TCanvas &dc, const TuxCheckEditViewData &vd, const TRect &box, const TSize &size, int index)
{
    const QImage image = vd.Glyph.copy(index * size.cx, 0, size.cx, size.cy);
    DrawBitmapOnBrush(dc, vd.Brush, box, image);
}

} // namespace

bool TuxInplaceCheckEditClass::DrawContent(TCanvas &canvas, const TRect &rect, bool, TuxEditViewData &viewData) const
{
    auto *vd = dynamic_cast<TuxCheckEditViewData *>(&viewData);
    if (!vd)
        return TuxInplaceEditClass::DrawContent(canvas, rect, false, viewData);
    TSize size;
    const bool useGlyph = GetCheckGlyphSize(vd->Glyph, vd->GlyphCount, size);
    if (vd->CalcHeight) {
        vd->LineCount = 1;
        vd->TextHeight = size.cy;
        return true;
    }
    TRect r = rect;
    if (!vd->Transparent)
        canvas.FillRect(rect, vd->Brush.Color());
    TRect box = CalcCheckBoxRect(size.cx, size.cy, vd->Alignment, r);
    const int state = vd->Data.isEmptyOrNull() ? 0 : vd->Data.toInt();

    if (vd->Alignment != taCenter) {
        unsigned flags = CTF_LEFT | CTF_VCENTER | CTF_PREFIX;
        if (vd->Focused)
            flags |= CTF_FOCUSRECT | CTF_FOCUSTEXT;
        if (vd->Enabled) {
            DrawCellText(canvas, vd->Caption, 0, nullptr, vd->TextColor, vd->BkColor, vd->Font, vd->Brush,
                         flags | (vd->Transparent ? CTF_TRANSPARENT : 0u), r, r);
        } else {
            const unsigned base = flags & ~unsigned(CTF_FOCUSRECT | CTF_FOCUSTEXT);
            DrawCellText(canvas, vd->Caption, 0, nullptr, clBtnHighlight, vd->BkColor, vd->Font, vd->Brush,
                         base | (vd->Transparent ? CTF_TRANSPARENT : 0u), r.Offsetted(1, 1), r);
            DrawCellText(canvas, vd->Caption, 0, nullptr, clBtnShadow, vd->BkColor, vd->Font, vd->Brush,
                         base | CTF_TRANSPARENT, r, r);
        }
    }

    unsigned stateFlags = DFCS_BUTTONCHECK;
    if (vd->Enabled) {
        if (state == cbsChecked)
            stateFlags |= DFCS_CHECKED;
        else if (state == cbsGrayed)
            stateFlags |= DFCS_BUTTON3STATE
                | (vd->NullStyle == nsInactive ? unsigned(DFCS_INACTIVE)
                   : vd->NullStyle == nsGrayedChecked ? unsigned(DFCS_CHECKED) : 0u);
        if (vd->Pressed)
            stateFlags |= DFCS_PUSHED;
    } else {
        stateFlags |= DFCS_BUTTON3STATE | DFCS_PUSHED | (state != cbsUnchecked ? DFCS_CHECKED : DFCS_INACTIVE);
    }

    if (useGlyph) {
        int index = state + (vd->Pressed ? 3 : 0);
        while (index >= vd->GlyphCount && index > 2)
            index %= 3;
        drawCheckGlyph(canvas, *vd, box, size, index);
        return true;
    }
    switch (vd->ButtonStyle) {
    case bts3D:
        canvas.DrawFrameControl(box, DFC_BUTTON, stateFlags);
        break;
    case btsFlat:
    case btsSimple: {
        stateFlags |= DFCS_FLAT;
        {
            TClipSaver clip(canvas);
            if (vd->ButtonStyle == btsFlat)
                box.Inflate(-1, -1);
            canvas.IntersectClipRect(box);
            box.Inflate(1, 1);
            canvas.DrawFrameControl(box, DFC_BUTTON, stateFlags);
        }
        if (vd->ButtonStyle == btsFlat) {
            canvas.DrawEdge(box, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            canvas.DrawEdge(box, BDR_SUNKENINNER, BF_RECT | BF_FLAT);
        } else {
            box.Inflate(-1, -1);
            const TColor old = canvas.Brush.Color();
            canvas.Brush.SetColor(clBtnShadow);
            canvas.FrameRect(box);
            canvas.Brush.SetColor(old);
        }
        break;
    }
    default:
        canvas.DrawFrameControl(box, DFC_BUTTON, stateFlags | DFCS_FLAT);
        break;
    }
    return true;
}

int TuxInplaceCheckEditClass::GetMinHeight(const TuxEditViewData &viewData) const
{
    int h = TuxInplaceEditClass::GetMinHeight(viewData);
    h = qMax(h, EditorResources().CheckBoxGlyphSize.cy);
    const auto *vd = dynamic_cast<const TuxCheckEditViewData *>(&viewData);
    if (!vd)
        return h;
    TSize size;
    if (GetCheckGlyphSize(vd->Glyph, vd->GlyphCount, size))
        h = qMax(h, size.cy);
    if (vd->Alignment != taCenter) {
        TRect r = vd->ViewBounds;
        CalcCheckBoxRect(size.cx, size.cy, vd->Alignment, r);
        QImage scratch(1, 1, QImage::Format_RGB32);
        TCanvas c(&scratch);
        int textHeight = 0;
        DrawCellText(c, vd->Caption.isEmpty() ? QStringLiteral("Wg") : vd->Caption, 0, &textHeight, vd->TextColor,
                     vd->BkColor, vd->Font, vd->Brush, CTF_LEFT | CTF_VCENTER | CTF_PREFIX | CTF_MEASURE, r, r);
        h = qMax(h, textHeight + 4);
    }
    return h;
}

// ---- editor ---------------------------------------------------------------------------

const TuxInplaceEditClass &TuxInplaceCheckEdit::ClassType()
{
    static const TuxInplaceCheckEditClass cls;
    return cls;
}

TuxInplaceCheckEdit::TuxInplaceCheckEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceCheckEdit(ClassType(), host, parent)
{
}

TuxInplaceCheckEdit::TuxInplaceCheckEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceEdit(cls, host, parent)
{
    UpdateBounds();
}

void TuxInplaceCheckEdit::SetGlyph(const QImage *glyph)
{
    m_glyph = glyph ? glyph->copy() : QImage();
    UpdateBounds();
}

void TuxInplaceCheckEdit::SetGlyphCount(int value)
{
    if (m_glyphCount == value)
        return;
    m_glyphCount = value;
    if (!m_glyph.isNull())
        UpdateBounds();
}

void TuxInplaceCheckEdit::SetShowNullFieldStyle(TuxShowNullFieldStyle value)
{
    if (m_nullStyle == value)
        return;
    m_nullStyle = value;
    InvalidateCheckBox();
}

void TuxInplaceCheckEdit::InvalidateCheckBox()
{
    Invalidate();
}

void TuxInplaceCheckEdit::SetState(TuxCheckBoxState value)
{
    if (m_state == value)
        return;
    m_state = value;
    InvalidateCheckBox();
    stateClick();
}

void TuxInplaceCheckEdit::stateClick()
{
    if (m_settingValue)
        return;
    if (OnClick)
        OnClick(this);
    Changed();
}

void TuxInplaceCheckEdit::Toggle()
{
    if (!CanModify())
        return;
    switch (m_state) {
    case cbsUnchecked: SetState(m_allowGrayed ? cbsGrayed : cbsChecked); break;
    case cbsChecked: SetState(cbsUnchecked); break;
    default: SetState(cbsChecked); break;
    }
    SetModified(true);
}

void TuxInplaceCheckEdit::SetEditValue(const Variant &value)
{
    const bool modified = GetModified();
    const bool was = m_settingValue;
    m_settingValue = true;
    struct Restore
    {
        TuxInplaceCheckEdit *e;
        bool modified, was;
        ~Restore()
        {
            e->m_settingValue = was;
            e->SetModified(modified);
        }
    } restore{this, modified, was};
    int s = value.isEmptyOrNull() ? 0 : value.toInt();
    if (s < 0 || s > 2)
        s = s > 0 ? cbsChecked : cbsUnchecked;
    SetState(s);
}

void TuxInplaceCheckEdit::GetEditValue(Variant &value)
{
    value = Variant(m_state);
}

void TuxInplaceCheckEdit::GetDisplayValue(Variant &value, bool)
{
    value = Variant(m_state);
}

std::unique_ptr<TuxEditViewData> TuxInplaceCheckEdit::CreateViewData(bool forPaint)
{
    std::unique_ptr<TuxEditViewData> vd = TuxInplaceEdit::CreateViewData(forPaint);
    vd->DrawAlignment = daCenter;
    if (auto *c = dynamic_cast<TuxCheckEditViewData *>(vd.get())) {
        c->Caption = WindowText();
        c->Glyph = m_glyph;
        c->GlyphCount = m_glyphCount;
        c->NullStyle = m_nullStyle;
        c->Pressed = m_pressed;
    }
    vd->Alignment = Alignment();
    return vd;
}

void TuxInplaceCheckEdit::SetWindowText(const QString &text)
{
    TuxInplaceEdit::SetWindowText(text);
    UpdateBounds();
    if (IsInplace())
        return;
    // The caption's accelerator takes the focus and toggles the box.
    const QKeySequence key = QKeySequence::mnemonic(text);
    delete m_accelerator;
    m_accelerator = nullptr;
    if (key.isEmpty())
        return;
    m_accelerator = new QShortcut(key, this);
    m_accelerator->setContext(Qt::WindowShortcut);
    QObject::connect(m_accelerator, &QShortcut::activated, this, [this] {
        GuardedCall([this] {
            if (!CanFocus())
                return;
            SetFocus();
            if (IsFocused() && CanEdit())
                Toggle();
        });
    });
}

void TuxInplaceCheckEdit::setPressed(bool value)
{
    if (m_pressed == value)
        return;
    m_pressed = value;
    InvalidateCheckBox();
}

void TuxInplaceCheckEdit::KeyDown(Word &key, TShiftState shift)
{
    if (key == VK_SPACE && !m_pressed)
        setPressed(true);
    if (key == VK_LEFT)
        FocusAdjacentCell(true);
    else if (key == VK_RIGHT)
        FocusAdjacentCell(false);
    TuxInplaceEdit::KeyDown(key, shift);
}

void TuxInplaceCheckEdit::KeyUp(Word &key, TShiftState shift)
{
    if (key == VK_SPACE && m_pressed) {
        setPressed(false);
        if (CanEdit())
            Toggle();
    }
    TuxInplaceEdit::KeyUp(key, shift);
}

void TuxInplaceCheckEdit::KeyPress(QChar &key)
{
    const bool space = key == u' ';
    TuxInplaceEdit::KeyPress(key);
    // The key-down of a Space that opened the editor went to the host.
    if (IsInplace() && space && !m_pressed && CanEdit())
        Toggle();
}

unsigned TuxInplaceCheckEdit::GetDlgCode()
{
    unsigned code = TuxInplaceEdit::GetDlgCode();
    if (IsInplace())
        code |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    else
        code &= ~unsigned(DLGC_WANTCHARS);
    return code;
}

void TuxInplaceCheckEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TuxInplaceEdit::MouseDown(button, shift, x, y);
    if (button == mbLeft) {
        SetMouseCapture(true);
        m_tracking = true;
        setPressed(x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight());
    }
}

void TuxInplaceCheckEdit::MouseMove(TShiftState shift, int x, int y)
{
    if (m_tracking)
        setPressed(x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight());
    TuxInplaceEdit::MouseMove(shift, x, y);
}

void TuxInplaceCheckEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (m_tracking) {
        const bool wasPressed = m_pressed;
        m_tracking = false;
        setPressed(false);
        SetMouseCapture(false);
        if (button == mbLeft && wasPressed && CanEdit())
            Toggle();
    }
    TuxInplaceEdit::MouseUp(button, shift, x, y);
}
