#pragma once
// The time editor: a spin editor for a time of day typed through an edit mask.
// The spin buttons, Up, Down and the wheel change the part under the caret
// (hours, minutes or seconds) by one unit, without passing midnight. A date part
// that came with the value is set aside and added back when the value is taken
// out, so editing the time of a date-and-time value keeps its date.
#include "platform/runtime/datetime.h"
#include "treelist/editors/spinedit.h"

enum TuxTimeEditFormat : uint8_t { tfHourMinSec, tfHourMin, tfHour };

// "hh:nn:ss", "hh:nn", "hh".
QString TimeEditDisplayFormat(TuxTimeEditFormat format);
// "00:00:00;1;0", "00:00;1;0", "00;1;0".
QString TimeEditMask(TuxTimeEditFormat format);

enum TuxTimePart : uint8_t { tpNone, tpHour, tpMinute, tpSecond };

class TuxInplaceTimeEditClass : public TuxInplaceSpinEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceTimeEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
};

class TuxInplaceTimeEdit : public TuxInplaceSpinEdit
{
public:
    TuxInplaceTimeEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();

    TuxTimeEditFormat TimeEditFormat() const { return m_format; }
    void SetTimeEditFormat(TuxTimeEditFormat format);
    TDateTime GetTime() const { return m_time; }
    void SetTime(TDateTime x);
    TuxTimePart GetTimePart();

    void SetEditValue(const Variant &value) override;
    void GetEditValue(Variant &value) override;
    void SelectAll() override;
    double GetIncrement() override;
    double GetValue() override;
    bool IsValidSpinChar(QChar ch) override;
    void SetValue(double x) override;

protected:
    // For kinds of this editor with their own class.
    TuxInplaceTimeEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);

private:
    double m_datePart = 0;
    TDateTime m_time = 0;
    TuxTimeEditFormat m_format = tfHourMinSec;
};
