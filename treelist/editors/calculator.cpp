#include "treelist/editors/calculator.h"

#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/numbers.h"
#include "treelist/editors/editresources.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cmath>

namespace {

bool isOperator(int b)
{
    return (b >= cbDiv && b <= cbAdd) || b == cbPercent || b == cbEqual;
}

bool isArithmetic(int b)
{
    return b >= cbDiv && b <= cbAdd;
}

} // namespace

TCustomuxCalculator::TCustomuxCalculator(TuxInplaceEdit *editor) : TuxInplacePopupControl(editor)
{
    SetColor(clBtnFace);
    setMouseTracking(true);
    struct Def { const char *caption; TColor color; };
    static const Def defs[27] = {
        {"Back", clMaroon}, {"CE", clMaroon}, {"C", clMaroon}, {"MC", clRed}, {"MR", clRed}, {"MS", clRed},
        {"M+", clRed}, {"0", clBlue}, {"1", clBlue}, {"2", clBlue}, {"3", clBlue}, {"4", clBlue}, {"5", clBlue},
        {"6", clBlue}, {"7", clBlue}, {"8", clBlue}, {"9", clBlue}, {"+/-", clBlue}, {",", clBlue}, {"/", clRed},
        {"*", clRed}, {"-", clRed}, {"+", clRed}, {"sqrt", clNavy}, {"%", clNavy}, {"1/x", clNavy}, {"=", clRed},
    };
    for (int i = 0; i < 27; ++i) {
        m_buttons[size_t(i)].Index = i;
        m_buttons[size_t(i)].Caption = QString::fromLatin1(defs[i].caption);
        m_buttons[size_t(i)].Color = defs[i].color;
    }
    LayoutButtons();
    resize(207, 137);
}

// ---- display ----

double TCustomuxCalculator::GetDisplayValue() const
{
    if (m_entryState == csError)
        return 0;
    QString text = GetDisplayText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    double v = 0;
    return TryStrToFloat(text, v) ? v : 0;
}

void TCustomuxCalculator::writeDisplay(const QString &text)
{
    if (text == GetDisplayText())
        return;
    SetDisplayText(text);
    if (OnDisplayChange)
        OnDisplayChange(this);
}

void TCustomuxCalculator::SetDisplayValue(double x)
{
    writeDisplay(FloatToStrF(x, ffGeneral, qMax(2, m_precision), 0));
}

void TCustomuxCalculator::beep() const
{
    if (m_beepOnError)
        ::Beep();
}

void TCustomuxCalculator::SetError()
{
    m_entryState = csError;
    writeDisplay(LoadEditorStr(uxSError));
    beep();
    if (OnError)
        OnError(this);
}

void TCustomuxCalculator::ClearAll()
{
    m_entryState = csValue;
    m_pending = cbEqual;
    writeDisplay(QStringLiteral("0"));
}

void TCustomuxCalculator::beginEntry()
{
    if (m_entryState != csFirst) {
        m_entryState = csFirst;
        writeDisplay(QStringLiteral("0"));
    }
}

void TCustomuxCalculator::updateMemoryButtons()
{
    const bool grey = m_memory == 0;
    m_buttons[cbMC].Grayed = grey;
    m_buttons[cbMR].Grayed = grey;
    Invalidate();
}

void TCustomuxCalculator::ButtonClick(int button)
{
    if (OnButtonClick)
        OnButtonClick(this, button);
    if (button < 0 || button >= cbNone)
        return;
    if (m_entryState == csError && button != cbCancelEntry && button != cbClear) {
        SetError();
        return;
    }
    const QChar dec = FormatSettings.DecimalSeparator;
    if (button == cbDecimal) {
        beginEntry();
        const QString text = GetDisplayText();
        if (!text.contains(dec))
            writeDisplay(text + dec);
        return;
    }
    if (button >= cbDigit0 && button <= cbDigit9) {
        beginEntry();
        QString text = GetDisplayText();
        if (text == QStringLiteral("0"))
            text.clear();
        const int limit = qMax(2, m_precision) + (text.contains(u'-') ? 1 : 0);
        if (text.size() < limit)
            writeDisplay(text + QChar(u'0' + (button - cbDigit0)));
        else
            beep();
        return;
    }
    switch (button) {
    case cbBack: {
        beginEntry();
        QString text = GetDisplayText();
        if (text.size() == 1 || (text.size() == 2 && text.startsWith(u'-')))
            text = QStringLiteral("0");
        else
            text.chop(1);
        writeDisplay(text);
        return;
    }
    case cbSign:
        SetDisplayValue(-GetDisplayValue());
        return;
    case cbCancelEntry:
    case cbClear:
        ClearAll();
        return;
    case cbSqrt:
    case cbRev: {
        m_entryState = isArithmetic(m_pending) ? csFirst : csValue;
        const double v = GetDisplayValue();
        if (button == cbSqrt) {
            if (v < 0)
                SetError();
            else
                SetDisplayValue(std::sqrt(v));
        } else {
            if (v == 0)
                SetError();
            else
                SetDisplayValue(1.0 / v);
        }
        return;
    }
    case cbMPlus:
        m_memory += GetDisplayValue();
        m_entryState = csValue;
        updateMemoryButtons();
        return;
    case cbMS:
        m_memory = GetDisplayValue();
        m_entryState = csValue;
        updateMemoryButtons();
        return;
    case cbMC:
        m_memory = 0;
        updateMemoryButtons();
        return;
    case cbMR:
        beginEntry();
        SetDisplayValue(m_memory);
        return;
    default:
        break;
    }
    if (!isOperator(button))
        return;
    if (m_entryState == csFirst) {
        m_entryState = csValue;
        double x = GetDisplayValue();
        if (button == cbPercent) {
            if (m_pending == cbDiv || m_pending == cbMul)
                x = x / 100;
            else if (m_pending == cbSub || m_pending == cbAdd)
                x = m_operand * x / 100;
        }
        switch (m_pending) {
        case cbDiv:
            if (x == 0) {
                SetError();
                return;
            }
            SetDisplayValue(m_operand / x);
            break;
        case cbMul: SetDisplayValue(m_operand * x); break;
        case cbSub: SetDisplayValue(m_operand - x); break;
        case cbAdd: SetDisplayValue(m_operand + x); break;
        default: break;
        }
    }
    m_pending = button;
    m_operand = GetDisplayValue();
    if ((button == cbPercent || button == cbEqual) && OnResult)
        OnResult(this);
}

void TCustomuxCalculator::CopyToClipboard()
{
    QGuiApplication::clipboard()->setText(GetDisplayText());
}

void TCustomuxCalculator::PasteFromClipboard()
{
    QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    text.remove(FormatSettings.CurrencyString);
    double v = 0;
    if (!TryStrToFloat(text.trimmed(), v))
        v = 0;
    if (m_entryState == csError)
        m_entryState = csValue;
    SetDisplayValue(v);
    m_entryState = csFirst;
}

int TCustomuxCalculator::ButtonAt(int x, int y) const
{
    for (const TuxCalcButtonInfo &b : m_buttons)
        if (b.Rect.Contains(TPoint(x, y)))
            return b.Index;
    return cbNone;
}

// ---- layout ----

void TCustomuxCalculator::LayoutButtons()
{
    const int w = m_buttonWidth, h = m_buttonHeight, gx = m_gapX, gy = m_gapY, ww = m_wideWidth;
    const int L = w + 2 * gx + 4;
    m_buttons[cbDecimal].Caption = QString(FormatSettings.DecimalSeparator);
    auto rowTop = [&](int r) { return r * (h + gy) + gy; };
    for (int r = 1; r <= 4; ++r)
        m_buttons[size_t(cbMC + r - 1)].Rect = TRect(gx, rowTop(r), gx + w, rowTop(r) + h);
    static const int grid[4][5] = {
        {cbDigit0 + 7, cbDigit0 + 8, cbDigit0 + 9, cbDiv, cbSqrt},
        {cbDigit0 + 4, cbDigit0 + 5, cbDigit0 + 6, cbMul, cbPercent},
        {cbDigit0 + 1, cbDigit0 + 2, cbDigit0 + 3, cbSub, cbRev},
        {cbDigit0, cbSign, cbDecimal, cbAdd, cbEqual},
    };
    for (int r = 1; r <= 4; ++r)
        for (int c = 0; c < 5; ++c) {
            const int x = gx + L + c * (gx + w);
            m_buttons[size_t(grid[r - 1][c])].Rect = TRect(x, rowTop(r), x + w, rowTop(r) + h);
        }
    int right = m_buttons[cbEqual].Rect.right;
    for (int b : {cbClear, cbCancelEntry, cbBack}) {
        m_buttons[size_t(b)].Rect = TRect(right - ww, gy, right, gy + h);
        right -= ww + gx;
    }
    m_pending = cbEqual;
    m_entryState = csValue;
    m_memory = 0;
    updateMemoryButtons();
}

void TCustomuxCalculator::FitToSize()
{
    if (m_fitting)
        return;
    m_fitting = true;
    struct Done { bool &f; ~Done() { f = false; } } done{m_fitting};
    const int cw = ClientWidth(), ch = ClientHeight();
    const int target = qMin(int(std::lround(cw * 137.0 / 207.0)), ch);
    auto heightOf = [](int h) { return 5 * h + 6 * (h * 4 / 22); };
    int h = 22;
    while (std::abs(heightOf(h + 1) - target) < std::abs(heightOf(h) - target))
        ++h;
    m_buttonHeight = h;
    m_buttonWidth = int(std::lround(h * 28.0 / 22.0));
    m_gapX = m_gapY = int(std::lround(h * 4.0 / 22.0));
    m_wideWidth = int(std::lround(m_buttonWidth * 17.0 / 10.0));
    m_fontSize = int(std::lround(h * 8.0 / 22.0));
    const double memory = m_memory;
    LayoutButtons();
    m_memory = memory;
    updateMemoryButtons();
    const int height = 5 * h + 6 * m_gapY;
    const int width = 6 * m_buttonWidth + 8 * m_gapX + 4;
    const TRect in = NonClientInsets();
    resize(width + in.left + in.right, height + in.top + in.bottom);
}

void TCustomuxCalculator::Resize()
{
    TuxInplacePopupControl::Resize();
    FitToSize();
}

// ---- painting ----

void TCustomuxCalculator::drawButton(TCanvas &c, const TuxCalcButtonInfo &b)
{
    TRect r = b.Rect;
    const bool hot = b.Index == m_hotButton;
    switch (m_buttonStyle) {
    case bsStandard:
        c.DrawFrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH | (b.Pressed ? unsigned(DFCS_PUSHED) : 0u));
        break;
    case bsFlat:
        c.FillRect(r, clBtnFace);
        c.DrawEdge(r, b.Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        break;
    case bsExtraFlat:
        c.FillRect(r, clBtnFace);
        if (hot || b.Pressed)
            c.DrawEdge(r, b.Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        break;
    }
    c.Font.Assign(Font());
    if (m_autoFontSize) {
        c.Font.SetSize(m_fontSize);
        if (m_fontSize >= 10)
            c.Font.SetStyle(c.Font.Style() | fsBold);
    }
    TRect t = b.Rect;
    if (b.Pressed)
        t = t.Offsetted(2, 2);
    c.SetBkMode(TRANSPARENT);
    if (!isEnabled()) {
        TRect e = t.Offsetted(1, 1);
        c.SetTextColor(clBtnHighlight);
        c.DrawText(b.Caption, e, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        c.SetTextColor(clBtnShadow);
    } else {
        c.SetTextColor(b.Grayed ? clBtnShadow : b.Color);
    }
    c.DrawText(b.Caption, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (m_showButtonFrame) {
        const TColor old = c.Brush.Color();
        c.Brush.SetColor(clBtnShadow);
        c.FrameRect(b.Rect.Inflated(-3, -3));
        c.Brush.SetColor(old);
    }
    if (b.Index == cbEqual && m_showFocusRect && hasFocus())
        c.DrawFocusRect(b.Rect.Inflated(-3, -3));
}

void TCustomuxCalculator::Paint()
{
    TCanvas &c = *Canvas();
    c.FillRect(TRect(0, 0, ClientWidth(), ClientHeight()), Color());
    for (const TuxCalcButtonInfo &b : m_buttons)
        drawButton(c, b);
}

// ---- keys ----

void TCustomuxCalculator::PressButton(int button)
{
    if (button != m_keyButton)
        ReleaseButton();
    if (button == cbNone)
        return;
    m_keyButton = button;
    m_buttons[size_t(button)].Pressed = true;
    Invalidate();
    if (button != cbBack)
        ButtonClick(button);
}

void TCustomuxCalculator::ReleaseButton()
{
    if (m_keyButton == cbNone)
        return;
    m_buttons[size_t(m_keyButton)].Pressed = false;
    m_keyButton = cbNone;
    Invalidate();
}

void TCustomuxCalculator::KeyDown(Word &key, TShiftState shift)
{
    const bool ctrl = shift.Contains(ssCtrl);
    int button = cbNone;
    switch (key) {
    case VK_RETURN: button = cbEqual; break;
    case VK_ESCAPE: button = cbClear; break;
    case VK_DELETE: button = cbCancelEntry; break;
    case VK_F9: button = cbSign; break;
    case u'C': if (!ctrl) button = cbClear; break;
    case u'R': button = ctrl ? cbMR : cbRev; break;
    case u'L': if (ctrl) button = cbMC; break;
    case u'M': if (ctrl) button = cbMS; break;
    case u'P': if (ctrl) button = cbMPlus; break;
    case VK_INSERT:
        if (shift.Contains(ssShift))
            PasteFromClipboard();
        else if (ctrl)
            CopyToClipboard();
        break;
    default: break;
    }
    if (button != cbNone) {
        PressButton(button);
        key = 0;
        RemovePendingKeyPress();
        return;
    }
    TuxInplacePopupControl::KeyDown(key, shift);
}

void TCustomuxCalculator::KeyPress(QChar &key)
{
    const ushort c = key.unicode();
    int button = cbNone;
    if (c == 8)
        button = cbBack;
    else if (c == 22)
        PasteFromClipboard();
    else if (c == 3)
        CopyToClipboard();
    else if (key == u'%')
        button = cbPercent;
    else if (key == u'*')
        button = cbMul;
    else if (key == u'+')
        button = cbAdd;
    else if (key == u'-')
        button = cbSub;
    else if (key == u'/')
        button = cbDiv;
    else if (key >= u'0' && key <= u'9')
        button = cbDigit0 + (c - u'0');
    else if (key == u'=')
        button = cbEqual;
    else if (key == u'@')
        button = cbSqrt;
    else if (key == FormatSettings.DecimalSeparator || key == u'.' || key == u',')
        button = cbDecimal;
    if (button != cbNone) {
        PressButton(button);
        if (button == cbBack)
            ButtonClick(cbBack);
    }
    TuxInplacePopupControl::KeyPress(key);
}

void TCustomuxCalculator::KeyUp(Word &key, TShiftState shift)
{
    ReleaseButton();
    TuxInplacePopupControl::KeyUp(key, shift);
}

// ---- mouse ----

void TCustomuxCalculator::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!m_popupMode && !hasFocus() && focusPolicy() != Qt::NoFocus)
        SetFocus();
    if (button == mbLeft) {
        const int b = ButtonAt(x, y);
        if (b != cbNone) {
            m_mouseButton = b;
            m_tracking = true;
            SetMouseCapture(true);
            m_buttons[size_t(b)].Pressed = true;
            Invalidate();
        }
    }
    TuxInplacePopupControl::MouseDown(button, shift, x, y);
}

void TCustomuxCalculator::MouseMove(TShiftState shift, int x, int y)
{
    const int b = ButtonAt(x, y);
    if (m_tracking && m_mouseButton != cbNone) {
        const bool over = b == m_mouseButton;
        if (m_buttons[size_t(m_mouseButton)].Pressed != over) {
            m_buttons[size_t(m_mouseButton)].Pressed = over;
            Invalidate();
        }
    }
    if (m_buttonStyle == bsExtraFlat && b != m_hotButton) {
        m_hotButton = b;
        Invalidate();
    }
    TuxInplacePopupControl::MouseMove(shift, x, y);
}

void TCustomuxCalculator::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (m_tracking) {
        m_tracking = false;
        SetMouseCapture(false);
        const int b = m_mouseButton;
        m_mouseButton = cbNone;
        if (b != cbNone) {
            const bool run = button == mbLeft && m_buttons[size_t(b)].Pressed;
            m_buttons[size_t(b)].Pressed = false;
            Invalidate();
            if (run)
                ButtonClick(b);
        }
    }
    TuxInplacePopupControl::MouseUp(button, shift, x, y);
}

void TCustomuxCalculator::MouseLeave()
{
    if (m_hotButton != cbNone) {
        m_hotButton = cbNone;
        Invalidate();
    }
    TuxInplacePopupControl::MouseLeave();
}
