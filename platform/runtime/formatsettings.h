#pragma once
// Locale settings of the classic runtime that the formatting and parsing
// functions use. The program runs with the German settings: comma as decimal
// separator, point as thousand separator, short date "dd.MM.yyyy".
#include <QString>
#include <array>

struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('.');
    QChar TimeSeparator = QLatin1Char(':');
    QChar ListSeparator = QLatin1Char(';');
    QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d. MMMM yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:mm");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    QString TimeAMString;            // empty in the German settings
    QString TimePMString;
    QString CurrencyString = QString(QChar(0x20AC));
    int CurrencyFormat = 3;          // "1 €"
    int NegCurrFormat = 8;           // "-1 €"
    int CurrencyDecimals = 2;
    int TwoDigitYearCenturyWindow = 50;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;   // Sunday first
    std::array<QString, 7> LongDayNames;
    // The first day of the week as DayOfWeek counts (1 Sunday, 2 Monday ...).
    int FirstDayOfWeek = 2;

    TFormatSettings();
    static TFormatSettings German() { return TFormatSettings(); }
};

// The settings every formatting function without an explicit settings
// argument uses. Tests that change it restore it afterwards.
extern TFormatSettings FormatSettings;
