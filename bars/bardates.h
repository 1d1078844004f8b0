#pragma once
// Date routines of the date items: month arithmetic, the week's columns from
// the first day of the week, and reading and writing the date field's text.
#include "platform/runtime/datetime.h"

// The grid editors have routines of the same names: ours keep to the bars.
namespace uxbar {

// The empty date.
constexpr TDateTime NullDate = -700000.0;

void PrevMonth(int &year, int &month);
void NextMonth(int &year, int &month);
void AddMonths(int &year, int &month, int count);
// 1 year, 2 month, 3 day of the date; -1 for other kinds.
int GetDateElement(int kind, TDateTime date);
int DaysPerMonth(int year, int month);
// 1 for day <= 0, else day kept within the month.
int CheckDay(int year, int month, int day);
TDateTime DatePart(TDateTime date);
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
