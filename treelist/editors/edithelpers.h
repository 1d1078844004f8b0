#pragma once
// Date and currency helpers shared by the date, currency, check, blob and
// picture editors: the date edit mask and display format derived from the short
// date format, typed text to date (with the smart date words and a day offset),
// dates as locale text and the default currency display format.
#include "platform/runtime/datetime.h"

#include <QString>
#include <array>

// The date value that means "no date".
constexpr TDateTime NullDate = -700000.0;

// The smart date words in table order: TODAY, YESTERDAY, TOMORROW, SUNDAY ...
// SATURDAY, FIRST ... SEVENTH, BOM, EOM, NOW.
const std::array<QString, 20> &SmartDateWords();

// "!" + the short date format with runs of d/M/y turned into mask positions + ";1; ".
QString GetDateEditMask(const TFormatSettings &fs = FormatSettings);
// The short date format with single "d" and "M" doubled and long "M" runs cut to three.
QString GetDateDisplayFormat(const TFormatSettings &fs = FormatSettings);

// A smart date word at the start of the text (any case), optionally followed by
// "+n" or "-n" days. False when the text starts with no word.
bool SmartTextToDate(const QString &text, TDateTime &date);
// A smart date word or a date (and time) in the locale's formats. False for an
// empty text or one that does not convert.
bool TextToDate(const QString &text, TDateTime &date, const TFormatSettings &fs = FormatSettings);

// Empty for the null date; else the short date, and the time when there is one.
QString DateTimeToLocaleText(TDateTime value, const TFormatSettings &fs = FormatSettings);
// Empty for the null date; with useDisplayFormat the date in GetDateDisplayFormat,
// else DateTimeToLocaleText.
QString DateToText(bool useDisplayFormat, TDateTime value, const TFormatSettings &fs = FormatSettings);

// "<format>;-<format>" where the format places the currency symbol around
// ",0.<decimals>" as the locale's currency format says.
QString GetCurrencyDisplayFormat(const TFormatSettings &fs = FormatSettings);
