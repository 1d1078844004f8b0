#include "treelist/editors/calcedit.h"

#include "platform/runtime/scopeguard.h"
#include "treelist/editors/editresources.h"

// ---- popup calculator ---------------------------------------------------------------------

TuxPopupCalculator::TuxPopupCalculator(TuxInplaceCalcEdit *editor) : TCustomuxCalculator(editor), m_calcEditor(editor)
{
    SetPopupMode(true);
}

QString TuxPopupCalculator::GetDisplayText() const
{
    return m_calcEditor ? m_calcEditor->GetText() : QStringLiteral("0");
}

void TuxPopupCalculator::SetDisplayText(const QString &text)
{
    if (!m_calcEditor || !m_calcEditor->CanModify())
        return;
    const auto closeOnError = onScopeFailure([this] { ClosePopup(); });
    m_calcEditor->SetText(text);
    m_calcEditor->SetModified(true);
}

void TuxPopupCalculator::ClosePopup()
{
    TCustomuxCalculator::ClosePopup();
    if (m_calcEditor && m_calcEditor->GetText() == LoadEditorStr(uxSError)) {
        m_calcEditor->SetText(QStringLiteral("0"));
        m_calcEditor->SetModified(true);
    }
}

void TuxPopupCalculator::KeyDown(Word &key, TShiftState shift)
{
    const bool alt = shift.Contains(ssAlt);
    if (((key == VK_UP || key == VK_DOWN) && alt) || (key == VK_F4 && !alt) || key == VK_ESCAPE) {
        ClosePopup();
        key = 0;
        RemovePendingKeyPress();
        return;
    }
    if (key == VK_RETURN) {
        TCustomuxCalculator::KeyDown(key, shift);
        ClosePopup();
        key = 0;
        RemovePendingKeyPress();
        return;
    }
    TCustomuxCalculator::KeyDown(key, shift);
}

void TuxPopupCalculator::KeyPress(QChar &key)
{
    const bool equal = key == u'=';
    TCustomuxCalculator::KeyPress(key);
    if (equal && m_quickClose)
        ClosePopup();
}

// ---- editor -------------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceCalcEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceCalcEdit(host, parent);
}

const TuxInplaceEditClass &TuxInplaceCalcEdit::ClassType()
{
    static const TuxInplaceCalcEditClass cls;
    return cls;
}

TuxInplaceCalcEdit::TuxInplaceCalcEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceCalcEdit(ClassType(), host, parent)
{
}

TuxInplaceCalcEdit::TuxInplaceCalcEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceDropDownEdit(cls, host, parent)
{
}

TuxInplaceCalcEdit::~TuxInplaceCalcEdit()
{
    SetPopup(nullptr);
    delete m_calculator;
}

void TuxInplaceCalcEdit::DropDown()
{
    if (DroppedDown() || !CanEdit())
        return;
    if (!m_calculator) {
        m_calculator = new TuxPopupCalculator(this);
        m_calculator->OnPopupClosed = [this] { SetDroppedDown(false); };
    }
    SetPopup(m_calculator);
    DoEditButtonClick();
    m_calculator->SetBorderKind(GetPopupBorder());
    m_calculator->SetShadow(Style().Shadow());
    m_calculator->SetQuickClose(m_quickClose);
    m_calculator->Font().Assign(Font());
    m_calculator->SetShowFocusRect(false);
    m_calculator->SetBeepOnError(m_beepOnError);
    m_calculator->SetButtonStyle(m_buttonStyle);
    m_calculator->SetShowButtonFrame(m_showButtonFrame);
    m_calculator->SetPrecision(m_precision);
    m_calculator->LayoutButtons();
    PositionPopup(m_calculator, false);
    SetDroppedDown(true);
    m_calculator->ShowPopup(TPoint(m_calculator->x(), m_calculator->y()));
}

void TuxInplaceCalcEdit::CloseUp(bool)
{
    if (!DroppedDown() || !m_calculator)
        return;
    SetDroppedDown(false);
    m_calculator->ClosePopup();
}

void TuxInplaceCalcEdit::DropDownKeyDown(Word &key, TShiftState shift)
{
    // The calculator completes a pending operation on Enter before it closes.
    if (DroppedDown() && m_calculator && key == VK_RETURN && !shift.Contains(ssAlt)) {
        m_calculator->SendKey(VK_RETURN, shift);
        if (!m_calculator->isVisible())
            SetDroppedDown(false);
        key = 0;
        DropPendingKeyPress();
        return;
    }
    TuxInplaceDropDownEdit::DropDownKeyDown(key, shift);
}
