#include "treelist/editors/timeedit.h"

#include "platform/runtime/exception.h"
#include "platform/widgets/textbox.h"
#include "treelist/editors/calendar.h"
#include "treelist/editors/editcontainer.h"
#include "treelist/editors/editresources.h"

QString TimeEditDisplayFormat(TuxTimeEditFormat format)
{
    switch (format) {
    case tfHourMin: return QStringLiteral("hh:nn");
    case tfHour: return QStringLiteral("hh");
    default: return QStringLiteral("hh:nn:ss");
    }
}

QString TimeEditMask(TuxTimeEditFormat format)
{
    switch (format) {
    case tfHourMin: return QStringLiteral("00:00;1;0");
    case tfHour: return QStringLiteral("00;1;0");
    default: return QStringLiteral("00:00:00;1;0");
    }
}

TuxInplaceEdit *TuxInplaceTimeEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceTimeEdit(host, parent);
}

const TuxInplaceEditClass &TuxInplaceTimeEdit::ClassType()
{
    static const TuxInplaceTimeEditClass cls;
    return cls;
}

TuxInplaceTimeEdit::TuxInplaceTimeEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceTimeEdit(ClassType(), host, parent)
{
}

TuxInplaceTimeEdit::TuxInplaceTimeEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceSpinEdit(cls, host, parent)
{
    SetEditMask(TimeEditMask(m_format));
    // The mask's blank is the digit 0: a zero digit is a digit, not a gap.
    SetIgnoreMaskBlank(true);
}

void TuxInplaceTimeEdit::SetTimeEditFormat(TuxTimeEditFormat format)
{
    if (m_format == format)
        return;
    m_format = format;
    SetEditMask(TimeEditMask(format));
}

void TuxInplaceTimeEdit::SetTime(TDateTime x)
{
    const bool loading = Container() && Container()->IsLoadingEditValue();
    if (x != m_time && (loading || CanModify()))
        SetValue(x);
}

TuxTimePart TuxInplaceTimeEdit::GetTimePart()
{
    const QString format = TimeEditDisplayFormat(m_format).toUpper();
    int pos = qMin(GetSelStart() + 1, int(format.size()));
    auto partOf = [](QChar c) {
        if (c == u'H')
            return tpHour;
        if (c == u'N')
            return tpMinute;
        if (c == u'S')
            return tpSecond;
        return tpNone;
    };
    TuxTimePart part = partOf(format.at(pos - 1));
    if (part == tpNone)
        part = partOf(format.at(qMax(0, pos - 2)));
    return part;
}

void TuxInplaceTimeEdit::SetEditValue(const Variant &value)
{
    const bool modified = GetModified();
    const bool was = m_settingValue;
    m_settingValue = true;
    struct Restore
    {
        TuxInplaceTimeEdit *e;
        bool modified, was;
        ~Restore()
        {
            e->m_settingValue = was;
            e->SetModified(modified);
        }
    } restore{this, modified, was};
    if (value.isEmptyOrNull() || (value.type() == VarType::String && value.toString().isEmpty())) {
        m_datePart = 0;
        SetValue(0);
    } else {
        const double v = value.toDouble();
        m_datePart = DatePart(v);
        SetValue(TimePart(v));
    }
}

void TuxInplaceTimeEdit::GetEditValue(Variant &value)
{
    if (m_time == 0 && m_datePart == 0)
        value = Variant(0.0);
    else
        value = Variant(m_datePart + m_time);
}

void TuxInplaceTimeEdit::SelectAll()
{
    TuxInplaceTextEdit::SelectAll();
}

double TuxInplaceTimeEdit::GetIncrement()
{
    const TuxEditorResources &r = EditorResources();
    switch (GetTimePart()) {
    case tpHour: return r.OneHour;
    case tpMinute: return r.OneMinute;
    case tpSecond: return r.OneSecond;
    default: return 0;
    }
}

double TuxInplaceTimeEdit::GetValue()
{
    TDateTime t = 0;
    QString text = GetEditText();
    // Hours alone read as a full hour.
    if (m_format == tfHour)
        text += FormatSettings.TimeSeparator + QStringLiteral("00");
    return TryStrToTime(text, t) ? t : 0;
}

bool TuxInplaceTimeEdit::IsValidSpinChar(QChar ch)
{
    const int pos = GetSelStart();
    switch (GetTimePart()) {
    case tpHour:
        if (pos == 0)
            return ch >= u'0' && ch <= u'2';
        if (pos == 1 && GetEditText().startsWith(u'2'))
            return ch >= u'0' && ch <= u'3';
        return true;
    case tpMinute:
        return pos != 3 || (ch >= u'0' && ch <= u'5');
    case tpSecond:
        return pos != 6 || (ch >= u'0' && ch <= u'5');
    default:
        return true;
    }
}

void TuxInplaceTimeEdit::SetValue(double x)
{
    const TuxEditorResources &r = EditorResources();
    if (x < 0 || x > r.MaxTime + 1e-9)
        return;
    const int caret = HasTextWindow() ? GetSelStart() : 0;
    const int pos = caret < 3 ? 1 : caret <= 5 ? 4 : 7;
    m_time = x;
    QString text;
    try {
        text = FormatDateTime(TimeEditDisplayFormat(m_format), x);
    } catch (const Exception &) {
        text = TimeToStr(TimeOf(Now()));
    }
    const bool modified = GetModified();
    SetText(text);
    SetModified(modified);
    if (HasTextWindow()) {
        const int p = qMin(pos, int(GetEditText().size()) - 1);
        SetSel(p, p + 1);
    }
}
