#pragma once
// The date editor: a drop-down editor whose text is a date. It reads dates in
// the locale's format and the smart date words with a day offset ("today+1"),
// can edit through a date mask and drops down the calendar. Its value is a date
// Variant, or Null for no date. Text that is no date becomes no date or today,
// or a validation event decides.
#include "treelist/editors/calendar.h"
#include "treelist/editors/dropdownedit.h"

enum TDateButton : uint8_t { btnToday = 0x01, btnClear = 0x02 };
using TDateButtons = uint8_t;
enum TDateOnError : uint8_t { deToday, deNull };

using TuxDateValidateInput =
    std::function<void(TObject *Sender, const QString &Text, TDateTime &Date, QString &Message, bool &Error)>;

class TuxInplaceDateEditClass : public TuxInplaceDropDownEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceDateEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
};

class TuxInplaceDateEdit : public TuxInplaceDropDownEdit
{
public:
    TuxInplaceDateEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceDateEdit() override;
    static const TuxInplaceEditClass &ClassType();

    TDateTime GetDate() const { return m_date; }
    void SetDate(TDateTime date);
    void SetDateValue(TDateTime date);
    TDateTime LastTypedValue() const { return m_lastTypedValue; }

    TDateButtons DateButtons() const { return m_dateButtons; }
    void SetDateButtons(TDateButtons value) { m_dateButtons = value; }
    TDateOnError DateOnError() const { return m_dateOnError; }
    void SetDateOnError(TDateOnError value) { m_dateOnError = value; }
    bool DateValidation() const { return m_dateValidation; }
    void SetDateValidation(bool value) { m_dateValidation = value; }
    bool SaveTime() const { return m_saveTime; }
    void SetSaveTime(bool value) { m_saveTime = value; }
    bool UseEditMask() const { return m_useEditMask; }
    void SetUseEditMask(bool value);
    void ApplyUseEditMask();
    // The locale's formats changed.
    void FormatSettingsChanged();
    TuxGridDatePopup *Calendar() const { return m_popup; }

    void DatePicked(TCustomuxCalendar *calendar);
    virtual void DoDateValidateInput(const QString &text, TDateTime &date, QString &message, bool &error);

    void SetEditValue(const Variant &value) override;
    void GetEditValue(Variant &value) override;
    void Changed() override;
    bool GetPendingFlag() override { return false; }
    void GetDisplayText(QString &text) override;
    void RestoreText() override;
    bool ValidateOnEnter() override { return true; }
    void ValidateEdit() override;
    void DropDown() override;
    void CloseUp(bool accept) override;

    TNotifyEvent OnDateChange;
    TuxDateValidateInput OnDateValidateInput;

protected:
    // For kinds of this editor with their own class.
    TuxInplaceDateEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);

private:
    bool isBlankMaskText() const;

    TDateTime m_date = NullDate;
    TDateButtons m_dateButtons = btnToday | btnClear;
    TDateTime m_lastTypedValue = NullDate;
    TDateOnError m_dateOnError = deNull;
    TuxGridDatePopup *m_popup = nullptr;
    bool m_dateValidation = false;
    bool m_saveTime = true;
    bool m_typed = false;
    bool m_useEditMask = false;
    int m_internal = 0;
};
