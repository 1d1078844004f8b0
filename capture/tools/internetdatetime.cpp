#include "capture/tools/internetdatetime.h"

#include <QStringList>
#include <cmath>

namespace {

const char *const MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct TZoneName
{
    const char *name;
    int hours;
};
const TZoneName ZoneNames[] = {{"UT", 0},   {"GMT", 0}, {"EST", -5}, {"EDT", -4}, {"CST", -6},
                               {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7},
                               {"Z", 0},    {"A", -1},  {"M", -12},  {"N", 1},    {"Y", 12}};

// Words (a letter, then letters and digits), numbers (digits) and single
// punctuation characters; blanks only separate.
QStringList tokenize(const QString &text)
{
    QStringList tokens;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        int end = i + 1;
        if (c.isLetter() || c == u'_') {
            while (end < n && (text[end].isLetterOrNumber() || text[end] == u'_'))
                ++end;
        } else if (c.isDigit()) {
            while (end < n && text[end].isDigit())
                ++end;
        }
        tokens << text.mid(i, end - i);
        i = end;
    }
    return tokens;
}

// A failure inside the reader; InternetDateToDateTime turns it into its own error.
struct TReadError
{
};

class TTokens
{
public:
    explicit TTokens(QStringList tokens) : m_tokens(std::move(tokens)) {}
    bool atEnd() const { return m_pos >= m_tokens.size(); }
    QString peek() const { return atEnd() ? QString() : m_tokens[m_pos]; }
    QString next()
    {
        if (atEnd())
            throw TReadError();
        return m_tokens[m_pos++];
    }
    int nextNumber()
    {
        const QString token = next();
        for (QChar c : token)
            if (!c.isDigit())
                throw TReadError();
        bool ok = false;
        const int value = token.toInt(&ok);
        if (!ok)
            throw TReadError();
        return value;
    }
    void expect(QChar c)
    {
        if (next() != QString(c))
            throw TReadError();
    }
    QString rest()
    {
        QString text;
        while (!atEnd())
            text += m_tokens[m_pos++];
        return text;
    }

private:
    QStringList m_tokens;
    qsizetype m_pos = 0;
};

QDateTime toUtcQt(TDateTime utc)
{
    const double days = std::floor(utc);
    const qint64 msecs = qint64(std::llround((utc - days) * double(MSecsPerDay)));
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0), QTimeZone::utc()).addMSecs(msecs);
}

TDateTime readInternetDate(const QString &text, const QTimeZone &localZone)
{
    TTokens tokens(tokenize(text.trimmed()));
    QString dayToken = tokens.next();
    if (tokens.peek() == QLatin1String(",")) {
        tokens.next();   // the first token was the weekday
        dayToken = tokens.next();
    }
    bool ok = false;
    const int day = dayToken.toInt(&ok);
    if (!ok)
        throw TReadError();

    const QString monthToken = tokens.next();
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (monthToken.compare(QLatin1String(MonthNames[m]), Qt::CaseInsensitive) == 0)
            month = m + 1;

    int year = tokens.nextNumber();
    if (year <= 50)
        year += 2000;
    else if (year <= 1900)
        year += 1900;

    const int hour = tokens.nextNumber();
    tokens.expect(u':');
    const int minute = tokens.nextNumber();
    int second = 0;
    if (tokens.peek() == QLatin1String(":")) {
        tokens.next();
        second = tokens.nextNumber();
    }

    const QString zone = tokens.rest().trimmed();
    double offset = 0;
    if (zone.isEmpty() || (zone[0] != u'+' && zone[0] != u'-')) {
        offset = ZoneNameOffset(zone.left(3));
    } else {
        const int number = zone.left(5).toInt(&ok);
        if (!ok)
            throw TReadError();
        offset = ZoneNumberOffset(number);
    }

    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time))
        throw TReadError();
    return UtcToLocalDateTime(date + time - offset, localZone);
}

TDateTime ruleMoment(const TZoneRuleDate &rule, int year)
{
    if (rule.Year != 0)
        return EncodeDateTime(rule.Year, rule.Month, rule.Day, rule.Hour, rule.Minute, 0, 0);
    return NthWeekdayOfMonth(rule.DayOfWeek + 1, rule.Day, rule.Month, year) + double(rule.Hour) / HoursPerDay
         + double(rule.Minute) / MinsPerDay;
}

} // namespace

TDateTime InternetDateToDateTime(const QString &text)
{
    return InternetDateToDateTime(text, QTimeZone::systemTimeZone());
}

TDateTime InternetDateToDateTime(const QString &text, const QTimeZone &localZone)
{
    try {
        return readInternetDate(text, localZone);
    } catch (const TReadError &) {
    } catch (const Exception &) {
    }
    throw EInternetDateTime(
        QStringLiteral("\"%1\" is no valid Date Time representation according to RFC 822.").arg(text));
}

TDateTime InternetDateToDateTimeDef(const QString &text, TDateTime def)
{
    try {
        return InternetDateToDateTime(text);
    } catch (const Exception &) {
        return def;
    }
}

double ZoneNameOffset(const QString &zone)
{
    const QString upper = zone.toUpper();
    for (const TZoneName &z : ZoneNames)
        if (upper == QLatin1String(z.name))
            return double(z.hours) / HoursPerDay;
    return 0;
}

double ZoneNumberOffset(int hhmm)
{
    return double(hhmm / 100) / HoursPerDay + double(hhmm % 100) / MinsPerDay;
}

double LocalTimeBias(TDateTime utc, const QTimeZone &localZone)
{
    if (!localZone.isValid())
        return 0;
    const QDateTime moment = toUtcQt(utc);
    if (!moment.isValid())
        return 0;
    return -double(localZone.offsetFromUtc(moment)) / SecsPerDay;
}

TDateTime UtcToLocalDateTime(TDateTime utc, const QTimeZone &localZone)
{
    return utc - LocalTimeBias(utc, localZone);
}

bool IsDaylightSavingTime(const TTimeZoneInformation &zone, TDateTime x)
{
    if (zone.DaylightDate.Month == 0)
        return false;
    int year = 0, month = 0, day = 0;
    DecodeDate(x, year, month, day);
    const TDateTime start = ruleMoment(zone.DaylightDate, year);
    const TDateTime end = ruleMoment(zone.StandardDate, year);
    return start <= x && x <= end;
}

TDateTime NthWeekdayOfMonth(int weekday, int week, int month, int year)
{
    if (week == 0)
        return 0;
    const TDateTime first = EncodeDate(year, month, 1);
    int day = 1 + (weekday - DayOfWeek(first) + 7) % 7;
    const int last = DaysInAMonth(year, month);
    for (int i = 1; i < week && day + 7 <= last; ++i)
        day += 7;
    return EncodeDate(year, month, day);
}
