#include "treelist/editors/inplaceedit.h"

#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/scopeguard.h"
#include "platform/widgets/uierror.h"
#include "treelist/editors/drawhelpers.h"
#include "treelist/editors/editcontainer.h"
#include "treelist/editors/editresources.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>

QString SuxEditInvalidInput()
{
    return LoadEditorStr(38948);
}

// ---- class operations -----------------------------------------------------------

TuxInplaceEdit *TuxInplaceEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceEdit(host, parent);
}

std::unique_ptr<TuxEditStyle> TuxInplaceEditClass::CreateEditStyle(TuxInplaceEdit *edit) const
{
    return std::make_unique<TuxEditStyle>(edit);
}

std::unique_ptr<TuxEditViewData> TuxInplaceEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxEditViewData>();
}

void TuxInplaceEditClass::CalcViewInfo(const TuxEditViewData &vd, bool autoSize, TuxEditViewInfo &vi) const
{
    vi = TuxEditViewInfo();
    vi.ShadowSize = vd.Shadow ? 2 : 0;
    switch (vd.BorderStyle) {
    case xbsNone: vi.BorderWidth = 0; break;
    case xbsSingle: vi.BorderWidth = 1; break;
    default: vi.BorderWidth = 2; break;
    }
    vi.Bounds = vd.ViewBounds;
    vi.ClientRect = TRect(vi.Bounds.left + 2, vi.Bounds.top + 2, vi.Bounds.right - 2 - vi.ShadowSize,
                          vi.Bounds.bottom - 2 - vi.ShadowSize);
    if (autoSize) {
        const int margin = 2;
        TRect content;
        GetButtonsRect(vd, content);
        int height = 0;
        if (content.IsEmpty()) {
            height = GetMinHeight(vd);
        } else {
            vi.Bounds.right = vi.Bounds.left + content.Width() + 2 * margin + vi.ShadowSize;
            vi.ClientRect.right = vi.Bounds.left + content.Width() + margin;
            height = content.Height();
        }
        vi.Bounds.bottom = vi.Bounds.top + height + 2 * margin + vi.ShadowSize;
        vi.ClientRect.bottom = vi.Bounds.top + height + margin;
    }
    vi.EdgeLeft = vd.Edges & edgLeft;
    vi.EdgeTop = vd.Edges & edgTop;
    vi.EdgeRight = vd.Edges & edgRight;
    vi.EdgeBottom = vd.Edges & edgBottom;
    const int bw = vi.BorderWidth;
    vi.BorderRect = TRect(vi.ClientRect.left - (vi.EdgeLeft ? bw : 0), vi.ClientRect.top - (vi.EdgeTop ? bw : 0),
                          vi.ClientRect.right + (vi.EdgeRight ? bw : 0),
                          vi.ClientRect.bottom + (vi.EdgeBottom ? bw : 0));
    if (vi.ShadowSize > 0)
        vi.ShadowRect = vi.BorderRect.Offsetted(vi.ShadowSize, vi.ShadowSize);
}

QRegion TuxInplaceEditClass::EditorRegion(const TuxEditViewInfo &vi)
{
    if (vi.ShadowSize == 0 && vi.BorderWidth > 1 && vi.EdgeLeft && vi.EdgeTop && vi.EdgeRight && vi.EdgeBottom)
        return QRegion();
    QRegion r(vi.BorderRect.toQRect());
    if (!vi.ShadowRect.IsEmpty())
        r += QRegion(vi.ShadowRect.toQRect());
    return r;
}

void TuxInplaceEditClass::ExcludeFromRegion(TCanvas &canvas, TuxEditViewData &vd, QRegion *region) const
{
    TuxEditViewInfo vi;
    CalcViewInfo(vd, false, vi);
    DrawBorder(canvas, vi, vd);
    DrawContent(canvas, vi.ClientRect, false, vd);
    if (region) {
        QRegion painted = EditorRegion(vi);
        if (painted.isEmpty())
            painted = QRegion(vi.BorderRect.toQRect());
        *region -= painted;
    }
}

namespace {

unsigned edgeFlags(const TuxEditViewInfo &vi)
{
    return (vi.EdgeLeft ? BF_LEFT : 0u) | (vi.EdgeTop ? BF_TOP : 0u) | (vi.EdgeRight ? BF_RIGHT : 0u)
        | (vi.EdgeBottom ? BF_BOTTOM : 0u);
}

} // namespace

void TuxInplaceEditClass::DrawBorder(TCanvas &canvas, const TuxEditViewInfo &vi, const TuxEditViewData &vd) const
{
    const TRect br = vi.BorderRect;
    switch (vd.BorderStyle) {
    case xbsNone:
        break;
    case xbsSingle:
    case xbsThick: {
        if (vd.BorderColor == clNone)
            break;
        const int bw = vi.BorderWidth;
        if (vi.EdgeLeft && vi.EdgeTop && vi.EdgeRight && vi.EdgeBottom) {
            const TColor old = canvas.Brush.Color();
            canvas.Brush.SetColor(vd.BorderColor);
            TRect r = br;
            for (int i = 0; i < bw; ++i) {
                canvas.FrameRect(r);
                r.Inflate(-1, -1);
            }
            canvas.Brush.SetColor(old);
        } else {
            // Left and right strips reach up over the missing top edge.
            const int top = vi.EdgeTop ? br.top : br.top - bw;
            if (vi.EdgeLeft)
                canvas.FillRect(TRect(br.left, top, br.left + bw, br.bottom), vd.BorderColor);
            if (vi.EdgeRight)
                canvas.FillRect(TRect(br.right - bw, top, br.right, br.bottom), vd.BorderColor);
            if (vi.EdgeTop)
                canvas.FillRect(TRect(br.left, br.top, br.right, br.top + bw), vd.BorderColor);
            if (vi.EdgeBottom)
                canvas.FillRect(TRect(br.left, br.bottom - bw, br.right, br.bottom), vd.BorderColor);
        }
        break;
    }
    case xbsFlat: {
        TRect r = br;
        canvas.DrawEdge(r, BDR_SUNKENOUTER, edgeFlags(vi) | BF_ADJUST);
        canvas.DrawEdge(r, BDR_SUNKENINNER, edgeFlags(vi) | BF_FLAT);
        break;
    }
    case xbs3D: {
        TRect r = br;
        canvas.DrawEdge(r, EDGE_SUNKEN, edgeFlags(vi));
        break;
    }
    }
    if (vd.Shadow && vi.ShadowSize > 0)
        FillShadowStrips(canvas, vi.ShadowRect, vi.ShadowSize, ShadowBrush());
}

bool TuxInplaceEditClass::DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow, TuxEditViewData &vd) const
{
    if (!vd.CalcHeight) {
        canvas.Brush.Assign(vd.Brush);
        canvas.FillRect(rect);
    }
    return true;
}

TCursor TuxInplaceEditClass::GetCursor(int x, int y, const TuxEditViewData &vd) const
{
    if (vd.Cursor != 0)
        return vd.Cursor;
    return vd.EditWindow ? crDefault : crArrow;
}

int TuxInplaceEditClass::GetMinHeight(const TuxEditViewData &vd) const
{
    const int fontHeight = QFontMetrics(vd.Font.toQFont()).height();
    if (IsInplace())
        return fontHeight + 3;
    return fontHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 2;
}

void TuxInplaceEditClass::GetButtonsRect(const TuxEditViewData &, TRect &rect) const
{
    rect = TRect();
}

bool TuxInplaceEditClass::IsNumericControlChar(Word code, unsigned flags) const
{
    if (code == 8 || code == 0x2E)
        return true;
    if (code == 0x2D && (flags & 0x01))
        return true;
    if ((code == u'V' || code == u'X') && (flags & 0x04))
        return true;
    return false;
}

bool TuxInplaceEditClass::IsCtrlPressed()
{
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return (m & Qt::ControlModifier) && !(m & Qt::AltModifier);
}

// ---- the editor -----------------------------------------------------------------

const TuxInplaceEditClass &TuxInplaceEdit::ClassType()
{
    static const TuxInplaceEditClass cls;
    return cls;
}

TuxInplaceEdit::TuxInplaceEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceEdit(ClassType(), host, parent)
{
}

TuxInplaceEdit::TuxInplaceEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TCustomControl(parent ? parent : host), m_class(&cls), m_host(cls.IsInplace() ? host : nullptr)
{
    m_style = m_host ? m_host->CreateEditStyle(this) : cls.CreateEditStyle(this);
    SetColor(clWindow);
    if (IsInplace()) {
        setFocusPolicy(Qt::ClickFocus);
        QWidget::hide();
    } else {
        SetBounds(0, 0, 121, 21);
        SetTabStop(true);
    }
}

TuxInplaceEdit::~TuxInplaceEdit()
{
    if (m_styleController && !m_styleController->IsDestroying())
        m_styleController->RemoveListener(this);
    m_styleController = nullptr;
    m_style.reset();
    m_dataDefinition.reset();
}

void TuxInplaceEdit::InitDataDefinition()
{
    m_dataDefinition = CreateDataDefinition();
    if (!m_dataDefinition)
        return;
    m_dataDefinition->OnDefinitionChanged = [this] { DataDefinitionChanged(); };
    m_dataDefinition->OnDataChanged = [this] { DataChanged(); };
    m_dataDefinition->OnFocusRequest = [this](bool &done) { FocusRequested(done); };
    m_dataDefinition->OnUpdateData = [this] { UpdateData(); };
}

// ---- value ----

void TuxInplaceEdit::SetEditValue(const Variant &value)
{
    SetText(value.isEmptyOrNull() ? QString() : value.toString());
}

void TuxInplaceEdit::GetEditValue(Variant &value)
{
    value = Variant(WindowText());
}

void TuxInplaceEdit::GetDisplayValue(Variant &value, bool forPaint)
{
    if (m_dataDefinition && forPaint) {
        value = m_dataDefinition->DisplayValue();
        if (value.isNull())
            value = Variant(QString());
        return;
    }
    value = Variant(WindowText());
}

void TuxInplaceEdit::GetDisplayText(QString &text)
{
    text = WindowText();
}

void TuxInplaceEdit::SetWindowText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Invalidate();
}

void TuxInplaceEdit::RefreshDefaults()
{
    if (!m_dataDefinition)
        return;
    if (!(m_storedValues & svAlignment)) {
        const TAlignment a = m_dataDefinition->Alignment();
        if (a != m_dataAlignment) {
            m_dataAlignment = a;
            Invalidate();
        }
    }
    if (!(m_storedValues & svReadOnly))
        SetReadOnlyValue(GetDataReadOnly());
}

void TuxInplaceEdit::DataChanged()
{
    if (m_dataDefinition)
        SetEditValue(m_dataDefinition->DisplayValue());
    SetModified(false);
}

void TuxInplaceEdit::FocusRequested(bool &done)
{
    if (CanFocus()) {
        SetFocus();
        done = true;
    }
}

void TuxInplaceEdit::DataDefinitionChanged()
{
    RefreshDefaults();
    DataChanged();
}

void TuxInplaceEdit::UpdateData()
{
    ValidateEdit();
    if (m_dataDefinition)
        m_dataDefinition->SetEditValue(EditValue());
}

bool TuxInplaceEdit::IsValidChar(QChar ch)
{
    if (IsInplace() && m_host)
        return m_host->IsEditValidChar(ch);
    if (m_dataDefinition)
        return m_dataDefinition->IsValidChar(ch);
    return true;
}

void TuxInplaceEdit::Changed()
{
    if (OnChange)
        OnChange(this);
}

std::unique_ptr<TuxEditViewData> TuxInplaceEdit::CreateViewData(bool forPaint)
{
    std::unique_ptr<TuxEditViewData> vd = m_class->CreateViewDataObject();
    vd->Enabled = isEnabled();
    vd->Focused = IsFocused();
    vd->Selected = IsSelected();
    vd->BorderColor = m_style->BorderColor();
    TuxEditBorderStyle bs = m_style->BorderStyle();
    if (vd->Selected && m_style->HotTrack()) {
        switch (bs) {
        case xbsNone: bs = xbsFlat; break;
        case xbsSingle: bs = xbsThick; break;
        case xbsFlat: bs = xbs3D; break;
        default: break;
        }
    }
    vd->BorderStyle = bs;
    TuxEditButtonViewStyle bts = m_style->ButtonStyle();
    if (bts == btsDefault) {
        switch (bs) {
        case xbsNone: bts = btsSimple; break;
        case xbsSingle: bts = btsHotFlat; break;
        case xbsFlat: bts = btsFlat; break;
        default: bts = bts3D; break;
        }
    }
    vd->ButtonStyle = bts;
    const TuxEditButtonTransparence t = m_style->ButtonTransparence();
    vd->ButtonsTransparent = t == ebtAlways || (t == ebtInactive && !vd->Selected);
    vd->Edges = m_style->Edges();
    vd->Shadow = m_style->Shadow();
    vd->Transparent = !vd->Focused && m_transparent;
    vd->ViewBounds = TRect(0, 0, Width(), Height());
    vd->Offsets = m_offsets;
    vd->DrawAlignment = daTop;
    vd->Font.Assign(Font());
    if (vd->Enabled) {
        vd->Brush.SetColor(Color());
        vd->BkColor = Color();
        vd->TextColor = Font().Color();
    } else {
        vd->Brush.SetColor(clBtnFace);
        vd->BkColor = clBtnFace;
        vd->TextColor = clBtnShadow;
    }
    vd->Alignment = Alignment();
    vd->EditWindow = IsTextEditable();
    vd->DataLength = 0;
    GetDisplayValue(vd->Data, forPaint);
    vd->Cursor = TCustomControl::Cursor();
    return vd;
}

void TuxInplaceEdit::FocusRecalc()
{
    const TuxEditButtonTransparence t = m_style->ButtonTransparence();
    if (m_style->HotTrack() || t == ebtInactive || t == ebtAlways || t == ebtHideInactive)
        RecalcSizeAndRegion();
    if (NeedRepaintOnFocus())
        Invalidate();
}

void TuxInplaceEdit::FocusChanged()
{
    FocusRecalc();
}

QWidget *TuxInplaceEdit::FocusLost(QWidget *newFocus)
{
    FocusRecalc();
    if (m_host) {
        if (newFocus == m_host)
            return m_host;
        m_host->EditorFocusChanged();
    }
    return nullptr;
}

bool TuxInplaceEdit::CanModify()
{
    if (ReadOnly())
        return false;
    if (IsInplace() && m_host)
        return m_host->CanEditModify();
    if (m_dataDefinition)
        return m_dataDefinition->CanModify();
    return true;
}

void TuxInplaceEdit::FocusAdjacentCell(bool backward)
{
    if (IsInplace() && m_host)
        m_host->MoveEditorFocus(backward);
}

void TuxInplaceEdit::RestoreText()
{
    if (GetModified() && CanRestoreText()) {
        SetText(m_savedText);
        SetModified(m_savedModified);
    }
}

void TuxInplaceEdit::SetActive(bool value)
{
    if (IsInplace()) {
        m_active = value;
        m_savedText = GetText();
        m_savedModified = GetModified();
        return;
    }
    if (m_active == value)
        return;
    m_savedText = GetText();
    m_savedModified = GetModified();
    m_active = value;
    if (RepaintOnActivate())
        Invalidate();
    if (!value && m_dataDefinition) {
        const bool modified = GetModified();
        const auto keepModified = onScopeExit([this, modified] { SetModified(modified); });
        m_dataDefinition->Reset();
    }
}

void TuxInplaceEdit::SetAlignmentValue(TAlignment value)
{
    if (m_alignment == value)
        return;
    m_alignment = value;
    Invalidate();
}

void TuxInplaceEdit::SetReadOnlyValue(bool value)
{
    m_readOnly = value;
}

void TuxInplaceEdit::SetModified(bool value)
{
    m_modified = value;
}

void TuxInplaceEdit::SetSelected(bool value)
{
    m_hot = value;
}

void TuxInplaceEdit::UpdateBounds()
{
    RecalcSizeAndRegion();
    Invalidate();
}

bool TuxInplaceEdit::CanEdit()
{
    return !ReadOnly() && (!m_dataDefinition || m_dataDefinition->CanModify());
}

bool TuxInplaceEdit::GetDefaultReadOnly()
{
    return m_dataDefinition ? m_dataDefinition->ReadOnly() : false;
}

bool TuxInplaceEdit::GetDataReadOnly()
{
    return m_dataDefinition ? !m_dataDefinition->CanModify() : false;
}

void TuxInplaceEdit::Hide()
{
    if (!IsInplace()) {
        QWidget::hide();
        return;
    }
    m_shown = false;
    if (QWidget::isVisible()) {
        const QRect area = geometry();
        QWidget::hide();
        if (QWidget *p = parentWidget())
            p->update(area);
    }
}

bool TuxInplaceEdit::IsFocused()
{
    return hasFocus() || (focusWidget() && isAncestorOf(QApplication::focusWidget()));
}

bool TuxInplaceEdit::RepaintOnActivate()
{
    return m_dataDefinition != nullptr || !isEnabled();
}

bool TuxInplaceEdit::IsSelected()
{
    return m_hot || (IsFocused() && isEnabled());
}

bool TuxInplaceEdit::IsButtonAlwaysShown()
{
    return m_host ? m_host->IsButtonAlwaysShown() : false;
}

void TuxInplaceEdit::RestoreDefaults()
{
    m_storedValues = 0;
    const TAlignment before = m_alignment;
    SetAlignmentValue(GetDefaultAlignment());
    if (m_alignment == before && m_dataDefinition) {
        const TAlignment a = m_dataDefinition->Alignment();
        if (a != m_dataAlignment) {
            m_dataAlignment = a;
            Invalidate();
        }
    }
    SetReadOnlyValue(GetDataReadOnly());
}

void TuxInplaceEdit::SetTextModified(const QString &text)
{
    if (CanModify())
        SetText(text);
    SetModified(true);
}

void TuxInplaceEdit::Show()
{
    if (!IsInplace()) {
        QWidget::show();
        return;
    }
    QWidget::show();
    raise();
    m_shown = true;
}

void TuxInplaceEdit::ValidateEdit()
{
    if (!GetModified() || m_validationLock > 0)
        return;
    QString errorText = SuxEditInvalidInput();
    bool accept = true;
    if (OnValidate)
        OnValidate(this, errorText, accept);
    if (!accept) {
        Beep();
        if (QWidget::isVisible())
            SetFocus();
        throw EuxEditInvalidInput(errorText);
    }
}

void TuxInplaceEdit::Beep()
{
    ::Beep();
}

// ---- host protocol ----

void TuxInplaceEdit::ShowAt(const TRect &cellRect)
{
    if (!IsInplace() || cellRect.IsEmpty())
        return;
    const TRect r = cellRect.Inflated(2, 2);
    SetBounds(r.left, r.top, r.Width(), r.Height());
    const bool wasShown = m_shown;
    Show();
    if (!hasFocus())
        SetFocus();
    SelectAll();
    if (!wasShown && m_showLock == 0)
        AfterShow();
}

bool TuxInplaceEdit::IsVisible() const
{
    return IsInplace() ? m_shown : QWidget::isVisible();
}

// ---- properties ----

TAlignment TuxInplaceEdit::Alignment() const
{
    if ((m_storedValues & svAlignment) || !m_dataDefinition)
        return m_alignment;
    return m_dataAlignment;
}

void TuxInplaceEdit::SetAlignment(TAlignment value)
{
    m_storedValues |= svAlignment;
    SetAlignmentValue(value);
}

void TuxInplaceEdit::SetAutoSize(bool value)
{
    if (m_autoSize == value)
        return;
    m_autoSize = value;
    UpdateBounds();
}

void TuxInplaceEdit::SetOffsets(const TRect &value)
{
    if (m_offsets == value)
        return;
    m_offsets = value;
    UpdateBounds();
}

bool TuxInplaceEdit::ReadOnly()
{
    return (m_storedValues & svReadOnly) ? m_readOnly : GetDefaultReadOnly();
}

void TuxInplaceEdit::SetReadOnly(bool value)
{
    m_storedValues |= svReadOnly;
    SetReadOnlyValue(value);
}

void TuxInplaceEdit::SetStyleController(TuxEditStyleController *value)
{
    if (m_styleController == value)
        return;
    if (m_styleController && !m_styleController->IsDestroying())
        m_styleController->RemoveListener(this);
    m_styleController = value;
    if (value) {
        value->AddListener(this);
        value->ListenerChanged(this);
    } else {
        UpdateBounds();
    }
}

void TuxInplaceEdit::StyleControllerDestroyed(TuxStyleController *controller)
{
    if (m_styleController == controller) {
        m_styleController = nullptr;
        UpdateBounds();
    }
}

void TuxInplaceEdit::SetTransparent(bool value)
{
    if (m_transparent == value)
        return;
    m_transparent = value;
    Invalidate();
}

// ---- size, region, painting ----

void TuxInplaceEdit::RecalcSizeAndRegion()
{
    static thread_local int depth = 0;
    if (depth > 0)
        return;
    ++depth;
    struct Leave { ~Leave() { --depth; } } leave;

    std::unique_ptr<TuxEditViewData> vd = CreateViewData(false);
    TuxEditViewInfo vi;
    m_class->CalcViewInfo(*vd, m_autoSize && !IsInplace(), vi);
    if (vi.Bounds.Width() != Width() || vi.Bounds.Height() != Height()) {
        const QPoint pos = QWidget::pos();
        SetBounds(pos.x(), pos.y(), vi.Bounds.Width(), vi.Bounds.Height());
    }
    SetNonClientInsets(TRect(vi.ClientRect.left - vi.Bounds.left, vi.ClientRect.top - vi.Bounds.top,
                             qMax(0, vi.Bounds.right - vi.ClientRect.right),
                             qMax(0, vi.Bounds.bottom - vi.ClientRect.bottom)));
    const QRegion region = TuxInplaceEditClass::EditorRegion(vi);
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
    InvalidateNC();
}

void TuxInplaceEdit::Paint()
{
    const bool ownPaint = m_active || !RepaintOnActivate();
    std::unique_ptr<TuxEditViewData> vd = CreateViewData(!ownPaint);
    const TRect client(0, 0, ClientWidth(), ClientHeight());
    if (client.Width() > 0)
        m_class->DrawContent(*Canvas(), client, ownPaint, *vd);
}

void TuxInplaceEdit::NCPaint(TCanvas &canvas)
{
    std::unique_ptr<TuxEditViewData> vd = CreateViewData(false);
    TuxEditViewInfo vi;
    m_class->CalcViewInfo(*vd, false, vi);
    m_class->DrawBorder(canvas, vi, *vd);
}

// ---- keys ----

void TuxInplaceEdit::ModificationFilter(Word &key, TShiftState shift)
{
    if (key && m_class->IsNumericControlChar(key, shift.bits & (ssShift | ssCtrl)) && !(CanEdit() && CanModify()))
        key = 0;
}

bool TuxInplaceEdit::InplaceKeyDown(Word &key, TShiftState shift)
{
    switch (key) {
    case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_UP: case VK_DOWN:
    case VK_INSERT:
        ValidateEdit();
        break;
    default:
        break;
    }
    ++m_validationLock;
    struct Unlock { int &lock; ~Unlock() { --lock; } } unlock{m_validationLock};

    const bool noShiftKeys = !(shift.bits & (ssShift | ssAlt | ssCtrl));
    const bool navigation = (key == VK_TAB && !shift.Contains(ssAlt)) || key == VK_RETURN || key == VK_ESCAPE
        || key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN || (key == VK_INSERT && noShiftKeys);
    if (navigation) {
        if (m_host) {
            m_host->KeyDown(key, shift);
            key = 0;
            return true;
        }
        return false;
    }
    if ((key == VK_INSERT && shift.Contains(ssShift)) || key == VK_DELETE) {
        if (m_host && !m_host->CanEditModify()) {
            key = 0;
            return true;
        }
    }
    if (key == VK_F2) {
        if (m_host)
            m_host->EditKeyDown(key, shift);
        if (key == VK_F2)
            CaretToEnd();
        return true;
    }
    if (m_host && key)
        m_host->EditKeyDown(key, shift);
    ModificationFilter(key, shift);
    if (key)
        TCustomControl::KeyDown(key, shift);
    return true;
}

void TuxInplaceEdit::KeyDown(Word &key, TShiftState shift)
{
    if (IsInplace() && m_host) {
        if (m_host->IgnoreEditorKeys()) {
            key = 0;
            DropPendingKeyPress();
            return;
        }
        // Enter (and Tab unless it is text) must not reach the editor as a character.
        if (key == VK_RETURN || (key == VK_TAB && !WantTabs()))
            DropPendingKeyPress();
    }
    if (key == VK_ESCAPE) {
        if (m_dataDefinition) {
            m_dataDefinition->Reset();
            SelectAll();
        } else {
            RestoreText();
        }
    }
    if (IsInplace()) {
        InplaceKeyDown(key, shift);
        return;
    }
    ModificationFilter(key, shift);
    if (key == VK_RETURN && ValidateOnEnter())
        ValidateEdit();
    if (key)
        TCustomControl::KeyDown(key, shift);
}

void TuxInplaceEdit::KeyPress(QChar &key)
{
    if (IsInplace() && m_host && m_host->IgnoreEditorKeys()) {
        key = QChar();
        return;
    }
    if (IsInplace() && m_host)
        m_host->KeyPress(key);
    if (key.isNull())
        return;
    if (key.unicode() > 31 && !IsValidChar(key)) {
        Beep();
        key = QChar();
        return;
    }
    if (IsInplace() && key == u'\t' && !WantTabs())
        key = QChar();
    if ((key == u'\t' || key.unicode() >= 32) && IsTextEditable() && !CanModify())
        key = QChar();
    if (key.unicode() == 27)
        key = QChar();
    if (!key.isNull())
        TCustomControl::KeyPress(key);
}

void TuxInplaceEdit::KeyUp(Word &key, TShiftState shift)
{
    if (IsInplace() && m_host)
        m_host->KeyUp(key, shift);
    else
        TCustomControl::KeyUp(key, shift);
}

unsigned TuxInplaceEdit::GetDlgCode()
{
    unsigned code = TCustomControl::GetDlgCode() | DLGC_WANTCHARS;
    if (IsInplace())
        code |= DLGC_WANTALLKEYS;
    if (m_host && m_host->IsTabNavigation())
        code |= DLGC_WANTTAB;
    else
        code &= ~unsigned(DLGC_WANTTAB);
    return code;
}

// ---- mouse and focus ----

void TuxInplaceEdit::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && IsInplace() && m_host && m_activatingClickTime != 0) {
        const qint64 now = Clock().Now();
        const bool asDouble = m_host->IsImmediateEditor() && now - m_activatingClickTime < GetDoubleClickTime();
        m_activatingClickTime = 0;
        if (asDouble) {
            GuardedCall([&] { DblClick(); });
            return;
        }
    }
    TCustomControl::mousePressEvent(e);
}

void TuxInplaceEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!IsTextEditable() && !hasFocus())
        SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
}

void TuxInplaceEdit::MouseMove(TShiftState shift, int x, int y)
{
    // The class decides the cursor over the client area.
    std::unique_ptr<TuxEditViewData> vd = CreateViewData(false);
    const TCursor c = m_class->GetCursor(x, y, *vd);
    if (c != 0)
        setCursor(CursorOf(c));
    else
        unsetCursor();
    TCustomControl::MouseMove(shift, x, y);
}

void TuxInplaceEdit::DblClick()
{
    if (IsInplace() && m_host)
        m_host->DblClick();
    else
        TCustomControl::DblClick();
}

bool TuxInplaceEdit::DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos)
{
    if (!HandlesMouseWheel() && m_host) {
        m_host->DoMouseWheel(shift, wheelDelta, mousePos);
        return true;
    }
    return TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos);
}

void TuxInplaceEdit::MouseEnter()
{
    SetSelected(true);
    FocusRecalc();
    TCustomControl::MouseEnter();
}

void TuxInplaceEdit::MouseLeave()
{
    SetSelected(false);
    FocusRecalc();
    TCustomControl::MouseLeave();
}

namespace {

// Focus that moves to or from another window (a message box, a popup) does not
// move inside the form: the editor stays active and keeps its restore point.
bool isWindowFocusChange(const QFocusEvent *e)
{
    return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

} // namespace

void TuxInplaceEdit::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    if (isWindowFocusChange(e))
        return;
    GuardedCall([&] {
        if (m_host)
            m_host->EditorFocusChanged();
        FocusChanged();
    });
    GuardedCall([&] { DoEnter(); });
}

void TuxInplaceEdit::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    if (isWindowFocusChange(e))
        return;
    GuardedCall([&] { FocusLost(QApplication::focusWidget()); });
    GuardedCall([&] { DoExit(); });
}

void TuxInplaceEdit::DoEnter()
{
    // An in-place editor whose exit was refused is still active: the focus
    // comes back to it, and its restore point must stay the one of its entry.
    if (!(IsInplace() && m_active))
        SetActive(true);
    TCustomControl::DoEnter();
}

void TuxInplaceEdit::DoExit()
{
    if (m_dataDefinition) {
        const auto backToEditor = onScopeFailure([this] {
            SelectAll();
            SetFocus();
        });
        m_dataDefinition->UpdateRecord();
    } else {
        ValidateEdit();
    }
    SetActive(false);
    TCustomControl::DoExit();
}

void TuxInplaceEdit::Resize()
{
    RecalcSizeAndRegion();
    TCustomControl::Resize();
}

void TuxInplaceEdit::FontChanged()
{
    RecalcSizeAndRegion();
    TCustomControl::FontChanged();
}
