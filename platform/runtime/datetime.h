#pragma once
// Dates and times as the classic runtime kept them: a TDateTime is a double
// whose whole part counts days since 30 Dec 1899 and whose fraction is the time
// of day. Now/Date/Time read an injectable clock so tests never sleep.
#include "platform/runtime/formatsettings.h"
#include <QDateTime>
#include <QString>
#include <functional>

using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = 24 * 60;
constexpr int SecsPerDay = 24 * 60 * 60;
constexpr qint64 MSecsPerDay = 24LL * 60 * 60 * 1000;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Raise EConvertError on invalid parts; the Try variants answer false instead.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec);
void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min, int &sec, int &msec);
int DayOfWeek(TDateTime value);          // 1 = Sunday ... 7 = Saturday
TDateTime DateOf(TDateTime value);       // the day, time of day dropped
TDateTime TimeOf(TDateTime value);       // the time of day only

// Conversions to and from Qt's local date and time.
TDateTime DateTimeFromQt(const QDateTime &dt);
TDateTime DateFromQt(const QDate &d);
QDateTime DateTimeToQt(TDateTime value);
// The moment with its milliseconds dropped, as typed dates and protocol lines keep it.
QDateTime WholeSecondsOf(const QDateTime &dt);

// The clock behind Now, Date and Time. An empty function restores the system clock.
using TNowFunction = std::function<TDateTime()>;
void SetClock(TNowFunction clock);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Formatting with the classic format language ("dd.mm.yyyy hh:nn:ss", "c", "ddddd", "t", ...).
QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &fs = FormatSettings);
QString DateToStr(TDateTime value, const TFormatSettings &fs = FormatSettings);
QString TimeToStr(TDateTime value, const TFormatSettings &fs = FormatSettings);
QString DateTimeToStr(TDateTime value, const TFormatSettings &fs = FormatSettings);

// Parsing in the order of the short date format; two-digit years use the
// century window, a missing year is the current one. Raise EConvertError.
TDateTime StrToDate(const QString &text, const TFormatSettings &fs = FormatSettings);
TDateTime StrToTime(const QString &text, const TFormatSettings &fs = FormatSettings);
TDateTime StrToDateTime(const QString &text, const TFormatSettings &fs = FormatSettings);
bool TryStrToDate(const QString &text, TDateTime &result, const TFormatSettings &fs = FormatSettings);
bool TryStrToTime(const QString &text, TDateTime &result, const TFormatSettings &fs = FormatSettings);
bool TryStrToDateTime(const QString &text, TDateTime &result, const TFormatSettings &fs = FormatSettings);
TDateTime StrToDateDef(const QString &text, TDateTime def, const TFormatSettings &fs = FormatSettings);
TDateTime StrToDateTimeDef(const QString &text, TDateTime def, const TFormatSettings &fs = FormatSettings);
