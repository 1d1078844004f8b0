#pragma once
// Dates as written in the "Date" header of an internet mail (RFC 822):
// "Mon, 03 Dec 2001 10:15:00 +0100". The reader converts the sender's time
// through UTC into this computer's local time; the local zone and its
// daylight-saving rule come from the system's zone database.
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"

#include <QString>
#include <QTimeZone>

// A text that cannot be read as an internet date.
class EInternetDateTime : public Exception
{
public:
    using Exception::Exception;
};

// The local date-time of text; raises EInternetDateTime on any failure.
TDateTime InternetDateToDateTime(const QString &text);
TDateTime InternetDateToDateTime(const QString &text, const QTimeZone &localZone);
// As above; any failure gives def.
TDateTime InternetDateToDateTimeDef(const QString &text, TDateTime def);

// The offset in days of a zone name ("GMT", "EDT", ...); 0 for an unknown name.
double ZoneNameOffset(const QString &zone);
// The offset in days of a signed number hhmm (-0130: minus 1 hour 30 minutes).
double ZoneNumberOffset(int hhmm);

// The local bias at a UTC moment in days (UTC minus local time): -1/24 in
// Berlin in winter. 0 when the zone is not known.
double LocalTimeBias(TDateTime utc, const QTimeZone &localZone = QTimeZone::systemTimeZone());
// utc minus the local bias at that moment.
TDateTime UtcToLocalDateTime(TDateTime utc, const QTimeZone &localZone = QTimeZone::systemTimeZone());

// A moment of a zone rule: with a year a fixed date; without one (Year 0) the
// Day-th DayOfWeek (0 Sunday .. 6 Saturday) of Month, Day 5 the last one.
struct TZoneRuleDate
{
    int Year = 0;
    int Month = 0;        // 0: the zone has no such date
    int DayOfWeek = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
};

// The daylight-saving rule of a zone, in minutes as the classic zone records
// hold it: local time = UTC - (Bias + StandardBias or DaylightBias).
struct TTimeZoneInformation
{
    int Bias = 0;
    int StandardBias = 0;
    int DaylightBias = 0;
    TZoneRuleDate StandardDate;   // when daylight-saving time ends
    TZoneRuleDate DaylightDate;   // when daylight-saving time starts
};

// Whether x lies in the zone's daylight-saving period of x's year (start and
// end included). A period that spans the new year never matches.
bool IsDaylightSavingTime(const TTimeZoneInformation &zone, TDateTime x);

// The date of the week-th weekday (1 Sunday .. 7 Saturday) of the month; week
// 5, or a week beyond the month's occurrences, gives the last one; week 0 gives 0.
TDateTime NthWeekdayOfMonth(int weekday, int week, int month, int year);
