// Internet mail dates: the reading of the header text, the zone offsets, the
// conversion into a given local zone and the classic daylight-saving rules.
#include "capture/tools/internetdatetime.h"

#include <gtest/gtest.h>

namespace {

const QTimeZone Berlin(QByteArrayLiteral("Europe/Berlin"));
const QTimeZone NewYork(QByteArrayLiteral("America/New_York"));
const QTimeZone Utc = QTimeZone::utc();

TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return EncodeDateTime(y, mo, d, h, mi, s, 0);
}

std::string show(TDateTime t)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), t).toStdString();
}

TEST(InternetDateTime, ReadsTheHeaderTexts)
{
    ASSERT_TRUE(Berlin.isValid());
    ASSERT_TRUE(NewYork.isValid());
    const struct { const char *text; const QTimeZone &zone; TDateTime local; } cases[] = {
        {"Mon, 03 Dec 2001 10:15:00 +0100", Berlin, at(2001, 12, 3, 10, 15)},
        {"3 Dec 2001 10:15 +0100", Berlin, at(2001, 12, 3, 10, 15)},           // no weekday, no seconds
        {"Mon, 03 Dec 2001 10:15:00 +0100", NewYork, at(2001, 12, 3, 4, 15)},
        {"Mon, 03 Dec 2001 10:15:00 +0100", Utc, at(2001, 12, 3, 9, 15)},
        {"Tue, 01 Jan 02 00:00:00 GMT", Utc, at(2002, 1, 1)},                   // two-digit years
        {"1 Jan 99 00:00 GMT", Utc, at(1999, 1, 1)},
        {"1 Jan 50 00:00 GMT", Utc, at(2050, 1, 1)},
        {"1 Jan 51 00:00 GMT", Utc, at(1951, 1, 1)},
        {"1 Jan 1901 00:00 GMT", Utc, at(1901, 1, 1)},
        {"1 Jan 0 00:00 GMT", Utc, at(2000, 1, 1)},
        {"1 jul 2002 08:00 EDT", Utc, at(2002, 7, 1, 12)},                      // month in any case
        {"1 Jul 2002 08:00 pst", Utc, at(2002, 7, 1, 16)},
        {"1 Jul 2002 08:00 XYZ", Utc, at(2002, 7, 1, 8)},                       // unknown zone: UTC
        {"1 Jul 2002 08:00 CEST", Utc, at(2002, 7, 1, 8)},                      // only the table's names
        {"1 Jul 2002 08:00", Utc, at(2002, 7, 1, 8)},                           // no zone at all
        {"1 Jan 2002 00:00 -0130", Utc, at(2002, 1, 1, 1, 30)},
        {"Mon, 03 Dec 2001 10:15:00 +0100 (CET)", Utc, at(2001, 12, 3, 9, 15)}, // comment after the number
        {"  Sat, 29 Feb 2020 23:59:59 +0000  ", Utc, at(2020, 2, 29, 23, 59, 59)},
        {"Sat, 29 Feb 2020 23:30:00 -0100", Utc, at(2020, 3, 1, 0, 30)},        // across the day and month
        // The local zone's bias of that moment: daylight time in July, standard in January.
        {"15 Jul 2002 12:00:00 GMT", Berlin, at(2002, 7, 15, 14)},
        {"15 Jan 2002 12:00:00 GMT", Berlin, at(2002, 1, 15, 13)},
        {"31 Mar 2002 00:59:00 GMT", Berlin, at(2002, 3, 31, 1, 59)},           // the minute before the change
        {"31 Mar 2002 01:00:00 GMT", Berlin, at(2002, 3, 31, 3)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(show(InternetDateToDateTime(QString::fromLatin1(c.text), c.zone)), show(c.local)) << c.text;
}

TEST(InternetDateTime, MalformedTextsRaiseOrGiveTheDefault)
{
    const char *const texts[] = {
        "",
        "   ",
        "Mon 03 Dec 2001 10:15:00 GMT",     // a weekday without its comma is no day
        "03 Dez 2001 10:15:00 GMT",         // German month name: not in the table
        "31 Feb 2001 10:15:00 GMT",
        "03 Dec 2001 24:00:00 GMT",
        "03 Dec 2001 10:60 GMT",
        "03 Dec 2001 10:15:61 GMT",
        "03 Dec 2001 10 GMT",
        "03 Dec 2001 10;15 GMT",
        "03 Dec 10:15:00 GMT",
        "03 Dec",
        "03 Dec 2001 10:15:00 +ab00",       // an unreadable numeric zone
        "03 Dec 2001 10:15:00 -",
        "xx, yy zz ww aa:bb:cc qq",         // every field malformed
        "\"%_'",
    };
    const TDateTime fallback = at(1999, 9, 9);
    for (const char *text : texts) {
        const QString s = QString::fromLatin1(text);
        try {
            InternetDateToDateTime(s, Utc);
            ADD_FAILURE() << "no error for " << text;
        } catch (const EInternetDateTime &e) {
            EXPECT_EQ(e.message(),
                      u'"' + s + QStringLiteral("\" is no valid Date Time representation according to RFC 822."));
        }
        EXPECT_EQ(InternetDateToDateTimeDef(s, fallback), fallback) << text;
    }
    // A very long text is no crash either.
    EXPECT_EQ(InternetDateToDateTimeDef(QString(100000, u'1'), fallback), fallback);
}

TEST(InternetDateTime, ZoneOffsets)
{
    EXPECT_DOUBLE_EQ(ZoneNameOffset(QStringLiteral("edt")), -4.0 / 24);
    EXPECT_DOUBLE_EQ(ZoneNameOffset(QStringLiteral("Y")), 12.0 / 24);
    EXPECT_DOUBLE_EQ(ZoneNameOffset(QStringLiteral("MEZ")), 0);
    EXPECT_DOUBLE_EQ(ZoneNumberOffset(-130), -(1.0 / 24 + 30.0 / 1440));
    EXPECT_DOUBLE_EQ(ZoneNumberOffset(545), 5.0 / 24 + 45.0 / 1440);
    EXPECT_DOUBLE_EQ(LocalTimeBias(at(2002, 7, 1), Berlin), -2.0 / 24);
    EXPECT_DOUBLE_EQ(LocalTimeBias(at(2002, 1, 1), NewYork), 5.0 / 24);
    EXPECT_DOUBLE_EQ(LocalTimeBias(at(2002, 1, 1), QTimeZone()), 0);   // unknown zone
}

TEST(InternetDateTime, NthWeekdayOfMonth)
{
    const struct { int weekday, week, month, year; TDateTime date; } cases[] = {
        {1, 1, 12, 2001, at(2001, 12, 2)},     // first Sunday
        {2, 1, 12, 2001, at(2001, 12, 3)},     // first Monday: the 3rd
        {7, 1, 12, 2001, at(2001, 12, 1)},     // first Saturday: the 1st
        {1, 2, 12, 2001, at(2001, 12, 9)},
        {1, 5, 3, 2002, at(2002, 3, 31)},      // week 5: the last Sunday
        {1, 5, 10, 2002, at(2002, 10, 27)},    // only four Sundays after the 27th? the last one
        {1, 9, 2, 2002, at(2002, 2, 24)},      // beyond the month's occurrences: the last
        {1, 0, 3, 2002, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(show(NthWeekdayOfMonth(c.weekday, c.week, c.month, c.year)), show(c.date))
            << c.weekday << ' ' << c.week << ' ' << c.month;
}

TEST(InternetDateTime, DaylightSavingRules)
{
    TTimeZoneInformation europe;
    europe.Bias = -60;
    europe.DaylightBias = -60;
    europe.DaylightDate = {0, 3, 0, 5, 2, 0};    // last Sunday of March, 2:00
    europe.StandardDate = {0, 10, 0, 5, 3, 0};   // last Sunday of October, 3:00
    TTimeZoneInformation south = europe;         // a period across the new year
    std::swap(south.DaylightDate, south.StandardDate);
    TTimeZoneInformation none = europe;
    none.DaylightDate.Month = 0;
    TTimeZoneInformation fixed = europe;         // dates of one year only
    fixed.DaylightDate = {2002, 5, 0, 1, 0, 0};
    fixed.StandardDate = {2002, 6, 0, 1, 0, 0};

    const struct { const TTimeZoneInformation &zone; TDateTime x; bool daylight; } cases[] = {
        {europe, at(2002, 7, 15), true},
        {europe, at(2002, 1, 15), false},
        {europe, at(2002, 3, 31, 2), true},          // the start itself
        {europe, at(2002, 3, 31, 1, 59), false},
        {europe, at(2002, 10, 27, 3), true},         // the end itself
        {europe, at(2002, 10, 27, 3, 1), false},
        {south, at(2002, 1, 15), false},
        {south, at(2002, 7, 15), false},
        {none, at(2002, 7, 15), false},
        {fixed, at(2002, 5, 15), true},
        {fixed, at(2003, 5, 15), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsDaylightSavingTime(c.zone, c.x), c.daylight) << show(c.x);
}

} // namespace
