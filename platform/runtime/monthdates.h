#pragma once
// Month arithmetic and date elements of the calendars (the grid editors' date
// popup and the bars' date navigator both count months and days with these).
#include "platform/runtime/datetime.h"

// Moves year/month by count months (negative: back), the year carried.
void ShiftMonths(int &year, int &month, int count);
// 1 year, 2 month, 3 day of the date; -1 for any other kind.
int GetDateElement(int kind, TDateTime date);
// Days of the month; 31 for a month outside 1..12.
int DaysPerMonth(int year, int month);
// 1 for day <= 0, else day kept within the month.
int CheckDay(int year, int month, int day);
// The whole-day part of a date (a hair of rounding kept off).
TDateTime DatePart(TDateTime date);
