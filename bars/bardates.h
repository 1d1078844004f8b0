#pragma once
// Date routines of the date items: month arithmetic, the week's columns from
// the first day of the week, and reading and writing the date field's text.
#include "platform/runtime/monthdates.h"

// The month list class has a namesake in the grid editors: the date items'
// own routines and classes keep to this namespace.
namespace uxbar {

// The empty date.
constexpr TDateTime NullDate = -700000.0;

// The date items' names for the shared month routines.
inline void PrevMonth(int &year, int &month) { ShiftMonths(year, month, -1); }
inline void NextMonth(int &year, int &month) { ShiftMonths(year, month, 1); }
inline void AddMonths(int &year, int &month, int count) { ShiftMonths(year, month, count); }
using ::CheckDay;
using ::DatePart;
using ::DaysPerMonth;
using ::GetDateElement;
// Day, month and year in the order of the short date format, separated by
// points or blanks; a missing year is the current one. NullDate when unreadable.
TDateTime StrToDateDef(const QString &text);
QString DateToLocaleStr(TDateTime date);
// Column 0..6 of the date's weekday counted from the first day of the week.
int WeekDayColumn(TDateTime date);
// "Di 03.09.2024"; empty for NullDate.
QString FormatBarDate(TDateTime date);
// The date of a field text: a leading short day name and its blank are dropped.
TDateTime DateOfBarText(const QString &text);

} // namespace uxbar
