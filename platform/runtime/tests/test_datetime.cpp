#include "platform/runtime/datetime.h"
#include "platform/runtime/monthdates.h"
#include "platform/runtime/exception.h"
#include <gtest/gtest.h>
#include <QDateTime>
#include <QScopeGuard>

namespace {

// Fixes the clock for one test.
struct FixedClock
{
    explicit FixedClock(TDateTime t) { SetClock([t] { return t; }); }
    ~FixedClock() { SetClock({}); }
};

TEST(DateTime, DayCountsFromTheEpoch)
{
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 29), -1);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);   // time counts away from zero
    int y, m, d, h, n, s, z;
    DecodeDateTime(-1.25, y, m, d, h, n, s, z);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
    EXPECT_EQ(h, 6);
    DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), y, m, d, h, n, s, z);
    EXPECT_EQ(QList<int>({y, m, d, h, n, s, z}), QList<int>({2024, 2, 29, 23, 59, 59, 999}));
    // A value a hair below midnight rounds into the next day, not to 24:00.
    DecodeDateTime(36526.99999999999, y, m, d, h, n, s, z);
    EXPECT_EQ(QList<int>({y, m, d, h}), QList<int>({2000, 1, 2, 0}));
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);   // Saturday
}

TEST(DateTime, InvalidPartsRaise)
{
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
    EXPECT_THROW(DateToStr(1e300), EConvertError);
    EXPECT_NO_THROW(EncodeDate(1900, 2, 28));
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
}

TEST(DateTime, FormatDateTimeLanguage)
{
    const TDateTime t = EncodeDateTime(2026, 3, 5, 14, 7, 9, 45);
    const std::pair<const char *, const char *> cases[] = {
        {"dd.mm.yyyy hh:nn:ss", "05.03.2026 14:07:09"},
        {"d.m.yy h:n:s", "5.3.26 14:7:9"},
        {"dd/mm/yyyy", "05.03.2026"},                 // "/" is the date separator
        {"hh:mm", "14:07"},                           // m after h means minutes
        {"ddd dddd", "Do Donnerstag"},
        {"mmm mmmm", "Mrz M\xC3\xA4rz"},
        {"ddddd", "05.03.2026"},
        {"dddddd", "Donnerstag, 5. M\xC3\xA4rz 2026"},
        {"c", "05.03.2026 14:07:09"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"hh:nn:ss.zzz", "14:07:09.045"},
        {"h am/pm", "2 pm"},
        {"hh A/P", "02 P"},
        {"yyyy-mm-dd'T'hh:nn", "2026-03-05T14:07"},
        {"\"Heute: \"dd.mm.", "Heute: 05.03."},
        {"YYYYMMDD", "20260305"},
    };
    for (const auto &[fmt, expected] : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(fmt), t), QString::fromUtf8(expected)) << fmt;
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5)), QStringLiteral("05.03.2026"));   // midnight: no time
    EXPECT_EQ(TimeToStr(EncodeTime(8, 5, 0, 0)), QStringLiteral("08:05:00"));
}

TEST(DateTime, ParsingGermanDates)
{
    FixedClock clock(EncodeDate(2026, 12, 12));
    const std::pair<const char *, TDateTime> good[] = {
        {"05.03.2026", EncodeDate(2026, 3, 5)},
        {"5.3.2026", EncodeDate(2026, 3, 5)},
        {" 05.03.2026 ", EncodeDate(2026, 3, 5)},
        {"5.3.", EncodeDate(2026, 3, 5)},               // current year
        {"5.3", EncodeDate(2026, 3, 5)},
        {"1.1.05", EncodeDate(2005, 1, 1)},             // two-digit years in the century window
        {"1.1.80", EncodeDate(1980, 1, 1)},
        {"1.1.75", EncodeDate(2075, 1, 1)},
        {"1.1.76", EncodeDate(1976, 1, 1)},
        {"1.1.0005", EncodeDate(5, 1, 1)},
    };
    for (const auto &[text, expected] : good)
        EXPECT_DOUBLE_EQ(StrToDate(QString::fromUtf8(text)), expected) << text;
    for (const char *bad : {"", "31.02.2026", "2026-03-05", "05.03.2026 x", "a.b.c", "5", "05/03/2026"})
        EXPECT_THROW(StrToDate(QString::fromUtf8(bad)), EConvertError) << bad;
    try {
        StrToDate(QStringLiteral("32.1.2026"));
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'32.1.2026' ist kein gültiges Datum"));
    }
}

TEST(DateTime, ParsingDateTimesAndTimes)
{
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("05.03.2026 14:07:09")), EncodeDateTime(2026, 3, 5, 14, 7, 9, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("05.03.2026 14:07")), EncodeDateTime(2026, 3, 5, 14, 7, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("05.03.2026")), EncodeDate(2026, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("14:07")), EncodeTime(14, 7, 0, 0));
    EXPECT_DOUBLE_EQ(StrToTime(QStringLiteral("2:30 PM")), EncodeTime(14, 30, 0, 0));
    EXPECT_DOUBLE_EQ(StrToTime(QStringLiteral("12 AM")), 0);
    EXPECT_DOUBLE_EQ(StrToTime(QStringLiteral("1:02:03,5")), EncodeTime(1, 2, 3, 500));
    for (const char *bad : {"25:00", "14", "05.03.2026 14:", "05.03.2026 14:07 x", "13 PM"})
        EXPECT_THROW(StrToDateTime(QString::fromUtf8(bad)), EConvertError) << bad;
    // Formatting and parsing agree.
    const TDateTime t = EncodeDateTime(1999, 12, 31, 23, 59, 58, 0);
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(t)), t);
}

TEST(DateTime, InjectableClock)
{
    FixedClock clock(EncodeDateTime(2026, 12, 12, 10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(Now(), EncodeDateTime(2026, 12, 12, 10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2026, 12, 12));
    EXPECT_DOUBLE_EQ(Time(), EncodeTime(10, 30, 0, 0));
}

// The system's clock is read in the local zone, to the millisecond, as Qt
// reads it (a zone east of Greenwich shows a time read as UTC).
TEST(DateTime, NowIsTheLocalTimeOfTheSystemsClock)
{
    const QByteArray zone = qgetenv("TZ");
    const auto restore = qScopeGuard([&zone] {
        zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
        QDateTime::currentDateTime();   // the zone read again
    });
    for (const char *tz : {"CET-1CEST,M3.5.0,M10.5.0/3", "UTC0", "<-0330>3:30"}) {
        SCOPED_TRACE(tz);
        qputenv("TZ", tz);
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = DateTimeToQt(Now());
        const QDateTime after = QDateTime::currentDateTime();
        // Within the two readings of Qt's clock (a millisecond for rounding).
        EXPECT_GE(before.msecsTo(now), -1);
        EXPECT_GE(now.msecsTo(after), -1);
    }
}

TEST(DateTime, QtConversions)
{
    const QDateTime qt(QDate(2026, 3, 5), QTime(14, 7, 9, 45));
    EXPECT_DOUBLE_EQ(DateTimeFromQt(qt), EncodeDateTime(2026, 3, 5, 14, 7, 9, 45));
    EXPECT_EQ(DateTimeToQt(DateTimeFromQt(qt)), qt);
    // Dropping the milliseconds never rounds into the next second or day.
    EXPECT_EQ(WholeSecondsOf(qt), QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    const QDateTime lastMoment(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
    EXPECT_EQ(WholeSecondsOf(lastMoment), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
}

} // namespace

TEST(MonthDates, ShiftsElementsAndDayParts)
{
    struct Shift { int year, month, count, year2, month2; };
    for (const Shift &c : {Shift{2024, 11, 14, 2026, 1}, Shift{2024, 2, -14, 2022, 12}, Shift{2024, 12, 1, 2025, 1},
                           Shift{2024, 1, -1, 2023, 12}, Shift{2024, 6, -24, 2022, 6}, Shift{2024, 6, 0, 2024, 6}}) {
        int y = c.year, m = c.month;
        ShiftMonths(y, m, c.count);
        EXPECT_EQ(y * 100 + m, c.year2 * 100 + c.month2) << c.year << "-" << c.month << " + " << c.count;
    }
    const TDateTime d = EncodeDate(2024, 9, 3) + 0.75;
    EXPECT_EQ(GetDateElement(1, d), 2024);
    EXPECT_EQ(GetDateElement(2, d), 9);
    EXPECT_EQ(GetDateElement(3, d), 3);
    EXPECT_EQ(GetDateElement(4, d), -1);
    EXPECT_EQ(DaysPerMonth(2000, 2), 29);
    EXPECT_EQ(DaysPerMonth(1900, 2), 28);
    EXPECT_EQ(DaysPerMonth(2024, 13), 31);
    EXPECT_EQ(CheckDay(2024, 2, 31), 29);
    EXPECT_EQ(CheckDay(2024, 2, -3), 1);
    // Whole days, also before the epoch and a hair below a whole day.
    EXPECT_EQ(DatePart(d), EncodeDate(2024, 9, 3));
    EXPECT_EQ(DatePart(-2.0), -2.0);
    EXPECT_EQ(DatePart(-2.0 + 1e-12), -2.0);
    EXPECT_EQ(DatePart(45000.0 - 1e-12), 45000.0);
}
