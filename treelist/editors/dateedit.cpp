#include "treelist/editors/dateedit.h"

#include "platform/runtime/exception.h"
#include "treelist/editors/editcontainer.h"
#include "treelist/editors/editmask.h"
#include "treelist/editors/editresources.h"

namespace {

// Sets a counter for one scope.
struct InternalUpdate
{
    explicit InternalUpdate(int &c) : counter(c) { ++counter; }
    ~InternalUpdate() { --counter; }
    int &counter;
};

} // namespace

TuxInplaceEdit *TuxInplaceDateEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceDateEdit(host, parent);
}

const TuxInplaceEditClass &TuxInplaceDateEdit::ClassType()
{
    static const TuxInplaceDateEditClass cls;
    return cls;
}

TuxInplaceDateEdit::TuxInplaceDateEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceDateEdit(ClassType(), host, parent)
{
}

TuxInplaceDateEdit::TuxInplaceDateEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceDropDownEdit(cls, host, parent)
{
}

TuxInplaceDateEdit::~TuxInplaceDateEdit()
{
    SetPopup(nullptr);
    delete m_popup;
}

bool TuxInplaceDateEdit::isBlankMaskText() const
{
    if (!m_useEditMask || !IsMasked())
        return false;
    return MaskValueToText(EditMask(), QString()) == GetEditText();
}

void TuxInplaceDateEdit::SetDate(TDateTime date)
{
    const bool loading = Container() && Container()->IsLoadingEditValue();
    if ((date != m_date || m_typed) && (loading || CanModify()))
        SetDateValue(date);
}

void TuxInplaceDateEdit::SetDateValue(TDateTime date)
{
    const bool changed = date != m_date;
    m_date = date;
    TuxInplaceMaskEdit::SetText(DateToText(m_useEditMask, date));
    m_typed = false;
    if (changed && m_internal == 0 && OnDateChange)
        OnDateChange(this);
}

void TuxInplaceDateEdit::SetUseEditMask(bool value)
{
    if (m_useEditMask == value)
        return;
    m_useEditMask = value;
    ApplyUseEditMask();
}

void TuxInplaceDateEdit::ApplyUseEditMask()
{
    InternalUpdate internal(m_internal);
    TuxInplaceMaskEdit::SetText(QString());
    if (m_useEditMask) {
        SetEditMask(GetDateEditMask());
    } else {
        SetEditMask(QString());
        SetStoredValues(StoredValues() & ~uint16_t(svEditMask));
    }
    SetDateValue(m_date);
}

void TuxInplaceDateEdit::FormatSettingsChanged()
{
    InitFirstWeekDay();
    ApplyUseEditMask();
}

void TuxInplaceDateEdit::DatePicked(TCustomuxCalendar *calendar)
{
    TDateTime d = calendar->GetSelStart();
    if (m_saveTime && d != NullDate && m_lastTypedValue != NullDate) {
        const TDateTime t = TimePart(m_lastTypedValue);
        d = d < 0 ? d - t : d + t;
    }
    SetDate(d);
    SetModified(true);
}

void TuxInplaceDateEdit::DoDateValidateInput(const QString &text, TDateTime &date, QString &message, bool &error)
{
    if (OnDateValidateInput)
        OnDateValidateInput(this, text, date, message, error);
}

void TuxInplaceDateEdit::SetEditValue(const Variant &value)
{
    InternalUpdate internal(m_internal);
    const bool was = m_settingValue;
    m_settingValue = true;
    struct Reset { bool &f; bool v; ~Reset() { f = v; } } reset{m_settingValue, was};
    TDateTime d = NullDate;
    if (!value.isEmptyOrNull() && !(value.type() == VarType::String && value.toString().isEmpty()))
        d = value.toDouble();
    SetDateValue(d);
}

void TuxInplaceDateEdit::GetEditValue(Variant &value)
{
    value = m_date == NullDate ? Variant::Null() : Variant::fromDate(m_date);
}

void TuxInplaceDateEdit::Changed()
{
    if (m_internal > 0)
        return;
    TuxInplaceDropDownEdit::Changed();
    m_typed = true;
}

void TuxInplaceDateEdit::GetDisplayText(QString &text)
{
    TuxInplaceDropDownEdit::GetDisplayText(text);
    if (isBlankMaskText())
        text.clear();
}

void TuxInplaceDateEdit::RestoreText()
{
    const bool restoring = GetModified() && CanRestoreText();
    TuxInplaceDropDownEdit::RestoreText();
    if (!restoring)
        return;
    // The date follows the restored text, so that value and text agree.
    InternalUpdate internal(m_internal);
    TDateTime d = NullDate;
    if (!isBlankMaskText() && !TextToDate(GetEditText(), d))
        d = NullDate;
    m_date = d;
    m_typed = false;
}

void TuxInplaceDateEdit::ValidateEdit()
{
    TDateTime d = m_dateOnError == deNull ? NullDate : ::Date();
    if (GetModified() && ValidationLock() == 0) {
        const QString text = GetEditText();
        bool error = false;
        if (isBlankMaskText()) {
            d = NullDate;
        } else if (m_useEditMask || !text.trimmed().isEmpty()) {
            TDateTime parsed = 0;
            if (TextToDate(text, parsed))
                d = parsed;
            else
                error = true;
        } else {
            d = NullDate;
        }
        if (error || m_dateValidation) {
            QString message = LoadEditorStr(uxSInvalidDate);
            bool e = error && m_dateValidation;
            if (QuietValidation()) {
                // An entry that is no date is undone; a date is kept.
                if (!error)
                    DoDateValidateInput(text, d, message, e);
                if (error || e) {
                    RestoreText();
                    SetModified(false);
                    return;
                }
            } else {
                DoDateValidateInput(text, d, message, e);
                if (e) {
                    if (isVisible())
                        SetFocus();
                    Beep();
                    throw Exception(message);
                }
            }
        }
        SetDate(d);
        SetModified(true);
    }
    TuxInplaceDropDownEdit::ValidateEdit();
}

void TuxInplaceDateEdit::DropDown()
{
    if (DroppedDown() || !CanEdit())
        return;
    if (!m_popup) {
        m_popup = new TuxGridDatePopup(this);
        m_popup->OnPopupClosed = [this] { SetDroppedDown(false); };
    }
    SetPopup(m_popup);
    DoEditButtonClick();
    m_popup->SetBorderKind(GetPopupBorder());
    m_popup->SetShadow(Style().Shadow());
    m_popup->Font().Assign(Font());
    m_popup->UpdateMetrics();
    m_popup->SetShowToday(m_dateButtons & btnToday);
    m_popup->SetShowClear(m_dateButtons & btnClear);
    m_popup->OnDatePicked = nullptr;
    TDateTime start = ::Date();
    TDateTime typed = 0;
    if (!isBlankMaskText() && TextToDate(GetEditText(), typed)) {
        start = typed;
        m_lastTypedValue = typed;
    }
    // A text that cannot be read shows the last date that could.
    if (m_lastTypedValue != NullDate)
        start = DatePart(m_lastTypedValue);
    m_popup->SetDate(start);
    m_popup->SetSelStart(start);
    m_popup->OnDatePicked = [this](TCustomuxCalendar *c) { DatePicked(c); };
    m_popup->UpdateSize();
    PositionPopup(m_popup, false);
    SetDroppedDown(true);
    m_popup->ShowPopup(TPoint(m_popup->x(), m_popup->y()));
}

void TuxInplaceDateEdit::CloseUp(bool accept)
{
    if (!DroppedDown() || !m_popup)
        return;
    SetDroppedDown(false);
    // The calendar's own close must not hand the date over a second time.
    auto picked = std::move(m_popup->OnDatePicked);
    m_popup->OnDatePicked = nullptr;
    m_popup->ClosePopup();
    if (accept)
        DatePicked(m_popup);
    m_popup->OnDatePicked = std::move(picked);
}
