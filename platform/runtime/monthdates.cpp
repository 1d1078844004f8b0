#include "platform/runtime/monthdates.h"

#include <algorithm>
#include <cmath>

void ShiftMonths(int &year, int &month, int count)
{
    year += count / 12;
    month += count % 12;
    if (month <= 0) {
        month += 12;
        --year;
    } else if (month > 12) {
        month -= 12;
        ++year;
    }
}

int GetDateElement(int kind, TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    switch (kind) {
    case 1: return y;
    case 2: return m;
    case 3: return d;
    default: return -1;
    }
}

int DaysPerMonth(int year, int month)
{
    return month < 1 || month > 12 ? 31 : DaysInAMonth(year, month);
}

int CheckDay(int year, int month, int day)
{
    return day <= 0 ? 1 : std::min(day, DaysPerMonth(year, month));
}

TDateTime DatePart(TDateTime date)
{
    return std::trunc(date + (date < 0 ? -1e-11 : 1e-11));
}
