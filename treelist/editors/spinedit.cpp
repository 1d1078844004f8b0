#include "treelist/editors/spinedit.h"

#include "platform/runtime/numbers.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/uierror.h"
#include "treelist/editors/editcontainer.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>

// ---- class --------------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceSpinEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceSpinEdit(host, parent);
}

std::unique_ptr<TuxEditViewData> TuxInplaceSpinEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxSpinEditViewData>();
}

int TuxInplaceSpinEditClass::GetSpinButtonWidth(const TuxEditViewData &viewData)
{
    const auto *vd = dynamic_cast<const TuxSpinEditViewData *>(&viewData);
    if (!vd || !vd->ButtonsShown)
        return 0;
    int w = GetSystemMetrics(SM_CXVSCROLL);
    if (w % 2 == 0)
        --w;
    w = qMax(w, 13);
    if (vd->ButtonStyle == btsFlat || vd->ButtonStyle == btsSimple)
        --w;
    return w;
}

void TuxInplaceSpinEditClass::CalcViewInfo(const TuxEditViewData &viewData, bool autoSize,
                                           TuxEditViewInfo &vi) const
{
    TuxInplaceMaskEditClass::CalcViewInfo(viewData, autoSize, vi);
    vi.ClientRect.right -= GetSpinButtonWidth(viewData);
    if (vi.ClientRect.right < vi.ClientRect.left)
        vi.ClientRect.right = vi.ClientRect.left;
}

TRect TuxInplaceSpinEditClass::SpinButtonsRect(const TuxEditViewInfo &vi, const TuxEditViewData &vd)
{
    const int w = GetSpinButtonWidth(vd);
    if (w == 0)
        return TRect();
    return TRect(vi.ClientRect.right, vi.ClientRect.top, vi.ClientRect.right + w, vi.ClientRect.bottom);
}

namespace {

void drawSpinButton(TCanvas &c, TRect r, bool up, const TuxSpinEditViewData &vd, bool hot, bool pushed)
{
    const bool transparent = vd.ButtonsTransparent;
    TBrush face;
    if (transparent)
        face.Assign(vd.Brush);
    else
        face.SetColor(clBtnFace);
    TuxEditButtonViewStyle style = vd.ButtonStyle;
    if (style == btsSimple && (hot || pushed))
        style = btsFlat;
    if (transparent && !vd.Transparent) {
        c.Brush.Assign(vd.Brush);
        c.FillRect(r);
    }
    TColor arrow = clBtnText;
    const unsigned middle = transparent ? 0u : unsigned(BF_MIDDLE);
    switch (style) {
    case btsFlat:
        if (!transparent && !vd.Transparent) {
            c.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom), clBtnFace);
            ++r.left;
        }
        c.DrawEdge(r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST | middle);
        break;
    case btsSimple:
        if (transparent || vd.Transparent) {
            r.Inflate(-1, -1);
        } else {
            c.Brush.Assign(vd.Brush);
            c.FrameRect(r);
            r.Inflate(-1, -1);
            c.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom));
            ++r.left;
            c.Brush.Assign(face);
            c.FillRect(r);
        }
        break;
    case btsHotFlat: {
        const TColor old = c.Brush.Color();
        c.Brush.SetColor(clBtnShadow);
        c.FrameRect(r);
        c.Brush.SetColor(old);
        r.Inflate(-1, -1);
        if (!transparent && !vd.Transparent) {
            TColor fill = clBtnFace;
            if (vd.Enabled && pushed)
                fill = clBtnText;
            else if (vd.Enabled && hot)
                fill = clBtnShadow;
            c.FillRect(r, fill);
        }
        if ((hot || pushed) && !transparent)
            arrow = clWindow;
        else if (pushed)
            arrow = clBtnText;
        else if (hot)
            arrow = clBtnShadow;
        break;
    }
    default:
        if (!pushed) {
            c.DrawEdge(r, EDGE_RAISED, BF_RECT | BF_ADJUST | middle);
        } else {
            c.DrawEdge(r, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_ADJUST | middle);
            c.DrawEdge(r, BDR_SUNKENOUTER, BF_LEFT | BF_TOP | BF_ADJUST);
        }
        break;
    }
    if (pushed && style != btsHotFlat)
        r = r.Offsetted(1, 1);
    int s = (r.Width() - 2) / 2;
    if (s % 2 == 0)
        ++s;
    const int x = (r.left + r.right) / 2 - s / 2;
    const int y = r.top + (r.Height() - s / 2) / 2;
    auto triangle = [&](int dx, int dy, TColor color) {
        std::vector<TPoint> pts;
        if (up)
            pts = {TPoint(x + dx, y + dy + s / 2), TPoint(x + dx + s / 2, y + dy), TPoint(x + dx + s - 1, y + dy + s / 2)};
        else
            pts = {TPoint(x + dx, y + dy + 1), TPoint(x + dx + s - 1, y + dy + 1),
                   TPoint(x + dx + s / 2, y + dy + s / 2 + 1)};
        c.Pen.SetColor(color);
        c.Brush.SetColor(color);
        c.Polygon(pts);
    };
    if (vd.Enabled) {
        triangle(0, 0, arrow);
    } else {
        triangle(1, 1, clBtnHighlight);
        triangle(0, 0, clBtnShadow);
    }
}

} // namespace

void TuxInplaceSpinEditClass::DrawBorder(TCanvas &canvas, const TuxEditViewInfo &vi,
                                         const TuxEditViewData &viewData) const
{
    TuxInplaceMaskEditClass::DrawBorder(canvas, vi, viewData);
    const auto *vd = dynamic_cast<const TuxSpinEditViewData *>(&viewData);
    const TRect area = SpinButtonsRect(vi, viewData);
    if (!vd || area.IsEmpty())
        return;
    const int mid = (area.top + area.bottom) / 2;
    const TRect upRect(area.left, area.top, area.right, mid);
    const TRect downRect(area.left, mid, area.right, area.bottom);
    drawSpinButton(canvas, upRect, true, *vd, vd->HotButton == sbnUp, vd->HotButton == sbnUp && vd->HeldButton == sbnUp);
    drawSpinButton(canvas, downRect, false, *vd, vd->HotButton == sbnDown,
                   vd->HotButton == sbnDown && vd->HeldButton == sbnDown);
}

// ---- editor -------------------------------------------------------------------------------

const TuxInplaceEditClass &TuxInplaceSpinEdit::ClassType()
{
    static const TuxInplaceSpinEditClass cls;
    return cls;
}

TuxInplaceSpinEdit::TuxInplaceSpinEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceSpinEdit(ClassType(), host, parent)
{
}

TuxInplaceSpinEdit::TuxInplaceSpinEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceMaskEdit(cls, host, parent)
{
    setMouseTracking(true);
    const bool was = m_settingValue;
    m_settingValue = true;
    SetText(QStringLiteral("0"));
    m_settingValue = was;
}

TuxInplaceSpinEdit::~TuxInplaceSpinEdit() = default;

void TuxInplaceSpinEdit::SetMinMax(double minValue, double maxValue)
{
    SetStoredValues(StoredValues() | svMinValue | svMaxValue);
    SetMinMaxValues(minValue, maxValue);
}

void TuxInplaceSpinEdit::SetValueType(TuxValueType value)
{
    SetStoredValues(StoredValues() | svValueType);
    SetValueTypeValue(value);
}

double TuxInplaceSpinEdit::GetValue()
{
    const QString text = GetText().trimmed();
    const double empty = m_valueType == vtInt ? double(Trunc(m_minValue)) : m_minValue;
    if (text.isEmpty())
        return empty;
    if (m_valueType == vtFloat) {
        double v = 0;
        return TryStrToFloat(text, v) ? v : empty;
    }
    qint64 v = 0;
    return TryStrToInt64(text, v) ? double(v) : empty;
}

bool TuxInplaceSpinEdit::IsValidSpinChar(QChar ch)
{
    const ushort c = ch.unicode();
    if (!m_editorEnabled && (c == 8 || (c >= 32 && c <= 255)))
        return false;
    if (c < 32)
        return true;
    if (ch == u'+' || ch == u'-' || (ch >= u'0' && ch <= u'9'))
        return true;
    return m_valueType == vtFloat && ch == FormatSettings.DecimalSeparator;
}

void TuxInplaceSpinEdit::SetMaxValue(double x)
{
    x = qMax(x, m_minValue);
    if (x == m_maxValue)
        return;
    m_maxValue = x;
    SetValue(GetValue());
}

void TuxInplaceSpinEdit::SetMinValue(double x)
{
    x = qMin(x, m_maxValue);
    if (x == m_minValue)
        return;
    m_minValue = x;
    SetValue(GetValue());
}

void TuxInplaceSpinEdit::SetMinMaxValues(double minValue, double maxValue)
{
    m_minValue = qMin(minValue, maxValue);
    m_maxValue = maxValue < minValue ? minValue : maxValue;
    SetValue(GetValue());
}

void TuxInplaceSpinEdit::SetValueTypeValue(TuxValueType type)
{
    if (m_valueType == type)
        return;
    m_valueType = type;
    if (!GetText().isEmpty())
        SetValue(GetValue());
}

double TuxInplaceSpinEdit::CheckValue(double x) const
{
    if (m_minValue != m_maxValue) {
        if (x < m_minValue)
            return m_minValue;
        if (x > m_maxValue)
            return m_maxValue;
    }
    return x;
}

void TuxInplaceSpinEdit::SetValue(double x)
{
    const double v = CheckValue(x);
    QString text;
    if (m_valueType == vtFloat)
        text = FloatToStrF(v, ffGeneral, 15, 0);
    else if (std::isfinite(v) && std::fabs(v) < 9.0e18)
        text = IntToStr(Round(v));
    else
        text = IntToStr(0);
    if (text == GetText())
        return;
    const bool modified = GetModified();
    SetText(text);
    SetModified(modified);
}

void TuxInplaceSpinEdit::DoSpin()
{
    if (!CanEdit()) {
        Beep();
        return;
    }
    if (!CanModify())
        return;
    if (m_heldButton == sbnUp)
        SetValue(GetValue() + GetIncrement());
    else if (m_heldButton == sbnDown)
        SetValue(GetValue() - GetIncrement());
    SetModified(true);
}

void TuxInplaceSpinEdit::ReleaseButton()
{
    if (m_heldButton == sbnNone)
        return;
    m_heldButton = sbnNone;
    m_hotButton = sbnNone;
    if (MouseCapture())
        SetMouseCapture(false);
    InvalidateNC();
}

void TuxInplaceSpinEdit::SetHotButton(uint8_t n)
{
    if (m_hotButton == n)
        return;
    m_hotButton = n;
    InvalidateNC();
}

// ---- overrides ----

void TuxInplaceSpinEdit::RefreshDefaults()
{
    TuxInplaceMaskEdit::RefreshDefaults();
    if (!(StoredValues() & svValueType))
        SetValueTypeValue(GetDefaultValueType());
    if (!(StoredValues() & (svMinValue | svMaxValue)))
        SetMinMaxValues(GetDefaultMinValue(), GetDefaultMaxValue());
}

void TuxInplaceSpinEdit::RestoreDefaults()
{
    TuxInplaceMaskEdit::RestoreDefaults();
    SetMinMaxValues(GetDefaultMinValue(), GetDefaultMaxValue());
    SetValueTypeValue(GetDefaultValueType());
}

void TuxInplaceSpinEdit::ValidateEdit()
{
    TuxInplaceMaskEdit::ValidateEdit();
    if (Modified())
        SetValue(GetValue());
}

std::unique_ptr<TuxEditViewData> TuxInplaceSpinEdit::CreateViewData(bool forPaint)
{
    std::unique_ptr<TuxEditViewData> vd = TuxInplaceMaskEdit::CreateViewData(forPaint);
    if (auto *s = dynamic_cast<TuxSpinEditViewData *>(vd.get())) {
        s->ButtonsShown = s->Selected || Style().ButtonTransparence() != ebtHideInactive;
        s->HeldButton = m_heldButton;
        s->HotButton = m_heldButton != sbnNone && !MouseCapture() ? m_heldButton : m_hotButton;
    }
    return vd;
}

void TuxInplaceSpinEdit::SetSelected(bool value)
{
    if (!value)
        m_hotButton = sbnNone;
    TuxInplaceMaskEdit::SetSelected(value);
}

void TuxInplaceSpinEdit::MouseDownFromContainer(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomuxContainer *host = Container();
    if (!host)
        return;
    const QPoint global = host->mapToGlobal(host->ClientToWidget(TPoint(x, y)).toQPoint());
    SetMouseCapture(false);
    const TPoint wp = TPoint::fromQPoint(mapFromGlobal(global));
    const int hit = NCHitTest(wp);
    if (hit != HTCLIENT)
        NCMouseDown(hit, button, shift, wp);
}

void TuxInplaceSpinEdit::ClearSelection()
{
    if (m_editorEnabled)
        TuxInplaceMaskEdit::ClearSelection();
}

void TuxInplaceSpinEdit::CutToClipboard()
{
    if (m_editorEnabled)
        TuxInplaceMaskEdit::CutToClipboard();
    else
        CopyToClipboard();
}

void TuxInplaceSpinEdit::PasteFromClipboard()
{
    if (m_editorEnabled)
        TuxInplaceMaskEdit::PasteFromClipboard();
}

// ---- keys ----

void TuxInplaceSpinEdit::KeyDown(Word &key, TShiftState shift)
{
    if (!m_editorEnabled && EditClass().IsNumericControlChar(key, shift.bits & (ssShift | ssCtrl))) {
        key = 0;
        return;
    }
    if ((key == VK_UP || key == VK_DOWN) && (!m_useCtrlIncrement || shift.Contains(ssCtrl))) {
        m_heldButton = key == VK_UP ? sbnUp : sbnDown;
        m_hotButton = m_heldButton;
        if (MouseCapture())
            SetMouseCapture(false);
        InvalidateNC();
        DoSpin();
        key = 0;
        return;
    }
    TuxInplaceMaskEdit::KeyDown(key, shift);
}

void TuxInplaceSpinEdit::KeyUp(Word &key, TShiftState shift)
{
    if (key == VK_UP || key == VK_DOWN)
        ReleaseButton();
    TuxInplaceMaskEdit::KeyUp(key, shift);
}

void TuxInplaceSpinEdit::KeyPress(QChar &key)
{
    if (key == u',' || key == u'.')
        key = FormatSettings.DecimalSeparator;
    const ushort c = key.unicode();
    if ((c == 8 || c >= 32) && !IsValidSpinChar(key)) {
        Beep();
        key = QChar();
        return;
    }
    TuxInplaceMaskEdit::KeyPress(key);
}

// ---- mouse ----

int TuxInplaceSpinEdit::NCHitTest(const TPoint &wp)
{
    std::unique_ptr<TuxEditViewData> vd = CreateViewData(false);
    TuxEditViewInfo vi;
    EditClass().CalcViewInfo(*vd, false, vi);
    const TRect area = TuxInplaceSpinEditClass::SpinButtonsRect(vi, *vd);
    const bool foreignCapture = QWidget::mouseGrabber() != nullptr && m_heldButton == sbnNone;
    if (area.IsEmpty() || !area.Contains(wp) || foreignCapture) {
        SetHotButton(sbnNone);
        return TuxInplaceMaskEdit::NCHitTest(wp);
    }
    const uint8_t half = wp.y >= (area.top + area.bottom) / 2 ? sbnDown : sbnUp;
    SetHotButton(m_heldButton != sbnNone && half != m_heldButton ? uint8_t(sbnNone) : half);
    return HTBORDER;
}

void TuxInplaceSpinEdit::NCMouseDown(int hit, TMouseButton button, TShiftState shift, const TPoint &wp)
{
    TuxInplaceMaskEdit::NCMouseDown(hit, button, shift, wp);
    if (button != mbLeft || m_hotButton == sbnNone)
        return;
    m_heldButton = m_hotButton;
    SetMouseCapture(true);
    InvalidateNC();
    DoSpin();
    if (m_timerRunning) {
        KillTimer(RepeatTimerId);
        m_timerRunning = false;
    } else {
        SetTimer(RepeatTimerId, 400);
        m_timerRunning = true;
    }
    if (!IsFocused())
        SetFocus();
}

void TuxInplaceSpinEdit::TimerEvent(int id)
{
    if (id != RepeatTimerId) {
        TuxInplaceMaskEdit::TimerEvent(id);
        return;
    }
    KillTimer(RepeatTimerId);
    m_timerRunning = false;
    if (m_heldButton != sbnNone && MouseCapture()) {
        if (m_hotButton == m_heldButton)
            DoSpin();
        SetTimer(RepeatTimerId, 100);
        m_timerRunning = true;
    }
}

void TuxInplaceSpinEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    ReleaseButton();
    TuxInplaceMaskEdit::MouseUp(button, shift, x, y);
}

bool TuxInplaceSpinEdit::DoMouseWheel(TShiftState, int wheelDelta, const TPoint &)
{
    const uint8_t held = m_heldButton;
    m_heldButton = wheelDelta > 0 ? sbnUp : sbnDown;
    struct Restore { uint8_t &f; uint8_t v; ~Restore() { f = v; } } restore{m_heldButton, held};
    DoSpin();
    return true;
}

QWidget *TuxInplaceSpinEdit::FocusLost(QWidget *newFocus)
{
    QWidget *w = TuxInplaceMaskEdit::FocusLost(newFocus);
    if (m_heldButton != sbnNone)
        ReleaseButton();
    return w;
}

void TuxInplaceSpinEdit::mouseMoveEvent(QMouseEvent *e)
{
    const TPoint wp = TPoint::fromQPoint(e->position().toPoint());
    GuardedCall([&] {
        if (!ClientRect().Contains(WidgetToClient(wp)) || m_heldButton != sbnNone)
            NCHitTest(wp);
        else
            SetHotButton(sbnNone);
    });
    TuxInplaceMaskEdit::mouseMoveEvent(e);
}

void TuxInplaceSpinEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    const TPoint wp = TPoint::fromQPoint(e->position().toPoint());
    int hit = HTCLIENT;
    GuardedCall([&] { hit = NCHitTest(wp); });
    if (hit == HTBORDER) {
        // A double click spins like a second single click.
        GuardedCall([&] {
            ReleaseButton();
            if (m_timerRunning) {
                KillTimer(RepeatTimerId);
                m_timerRunning = false;
            }
            NCHitTest(wp);
            NCMouseDown(hit, mbLeft, ShiftStateOf(e->modifiers(), e->buttons()), wp);
        });
        return;
    }
    TuxInplaceMaskEdit::mouseDoubleClickEvent(e);
}

void TuxInplaceSpinEdit::mouseReleaseEvent(QMouseEvent *e)
{
    TuxInplaceMaskEdit::mouseReleaseEvent(e);
    GuardedCall([&] { ReleaseButton(); });
}
