#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>

namespace {

const QDate kEpoch(1899, 12, 30);

struct Parts { int year, month, day, hour, min, sec, msec; };

Parts decode(TDateTime value)
{
    if (!std::isfinite(value) || value < -693594.0 || value >= 2958466.0)   // outside 01.01.0001 .. 31.12.9999
        throw EConvertError(QStringLiteral("Ungültiger Wert für Datum und Uhrzeit"));
    qint64 days = static_cast<qint64>(std::trunc(value));
    qint64 ms = std::llround(std::fabs(value - std::trunc(value)) * double(MSecsPerDay));
    if (ms >= MSecsPerDay) {          // 23:59:59.9995 and later round into the next day
        ms -= MSecsPerDay;
        days += value < 0 ? -1 : 1;
    }
    const QDate d = kEpoch.addDays(days);
    return {d.year(), d.month(), d.day(), int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
            int(ms % 1000)};
}

TDateTime combine(TDateTime date, TDateTime time)
{
    return date < 0 ? date - time : date + time;
}

TNowFunction &clockFunction()
{
    static TNowFunction c;
    return c;
}

QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

bool startsWithCI(const QString &s, int pos, const char *what)
{
    const QLatin1String w(what);
    return s.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

// Whether the rest of a format holds an am/pm specifier: hours then count to 12.
bool hasAmPm(const QString &fmt, int from)
{
    for (int i = from; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = fmt.indexOf(c, i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (startsWithCI(fmt, i, "am/pm") || startsWithCI(fmt, i, "a/p") || startsWithCI(fmt, i, "ampm")) {
            return true;
        }
    }
    return false;
}

void appendFormat(QString &out, const QString &fmt, TDateTime value, const TFormatSettings &fs, int depth)
{
    if (depth > 2)
        return;
    const Parts p = decode(value);
    QChar lastToken = QLatin1Char(' ');
    int i = 0;
    const int n = fmt.size();
    auto count = [&](QChar upper) {
        int c = 0;
        while (i < n && fmt[i].toUpper() == upper) {
            ++i;
            ++c;
        }
        return c;
    };
    while (i < n) {
        const QChar ch = fmt[i];
        QChar token = ch.toUpper();
        const bool letter = ch.unicode() < 128 && ch.isLetter();
        if (letter) {
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastToken = token;
        }
        switch (letter ? token.unicode() : ch.unicode()) {
        case 'Y': {
            const int c = count(QLatin1Char('Y'));
            out += c <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
            break;
        }
        case 'G': case 'E':
            count(token);       // eras do not exist in this calendar
            break;
        case 'M': case 'N': {
            const int c = count(ch.toUpper());
            if (token == QLatin1Char('N'))
                out += c == 1 ? QString::number(p.min) : pad(p.min, 2);
            else if (c <= 2)
                out += c == 1 ? QString::number(p.month) : pad(p.month, 2);
            else
                out += c == 3 ? fs.ShortMonthNames[p.month - 1] : fs.LongMonthNames[p.month - 1];
            break;
        }
        case 'D': {
            const int c = count(QLatin1Char('D'));
            const int dow = kEpoch.addDays(qint64(std::trunc(value))).dayOfWeek() % 7;   // 0 = Sunday
            switch (c) {
            case 1: out += QString::number(p.day); break;
            case 2: out += pad(p.day, 2); break;
            case 3: out += fs.ShortDayNames[dow]; break;
            case 4: out += fs.LongDayNames[dow]; break;
            case 5: appendFormat(out, fs.ShortDateFormat, value, fs, depth + 1); break;
            default: appendFormat(out, fs.LongDateFormat, value, fs, depth + 1); break;
            }
            break;
        }
        case 'H': {
            const int c = count(QLatin1Char('H'));
            int h = p.hour;
            if (hasAmPm(fmt, i)) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += c == 1 ? QString::number(h) : pad(h, 2);
            break;
        }
        case 'S': {
            const int c = count(QLatin1Char('S'));
            out += c == 1 ? QString::number(p.sec) : pad(p.sec, 2);
            break;
        }
        case 'Z': {
            const int c = count(QLatin1Char('Z'));
            out += pad(p.msec, std::min(c, 3));
            break;
        }
        case 'T': {
            const int c = count(QLatin1Char('T'));
            appendFormat(out, c == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs, depth + 1);
            break;
        }
        case 'C': {
            count(QLatin1Char('C'));
            appendFormat(out, fs.ShortDateFormat, value, fs, depth + 1);
            if (p.hour || p.min || p.sec || p.msec) {
                out += QLatin1Char(' ');
                appendFormat(out, fs.LongTimeFormat, value, fs, depth + 1);
            }
            break;
        }
        case 'A': {
            const bool pm = p.hour >= 12;
            if (startsWithCI(fmt, i, "am/pm")) {
                const QString s = fmt.mid(pm ? i + 3 : i, 2);
                out += s;
                i += 5;
            } else if (startsWithCI(fmt, i, "a/p")) {
                out += fmt[pm ? i + 2 : i];
                i += 3;
            } else if (startsWithCI(fmt, i, "ampm")) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += ch;
                ++i;
            }
            break;
        }
        case '/':
            out += fs.DateSeparator;
            ++i;
            break;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            break;
        case '"': case '\'': {
            int end = fmt.indexOf(ch, i + 1);
            if (end < 0)
                end = n;
            out += fmt.mid(i + 1, end - i - 1);
            i = end + 1;
            break;
        }
        default:
            out += ch;
            ++i;
            break;
        }
    }
}

// --- parsing ---------------------------------------------------------------

struct Scanner
{
    const QString &s;
    int pos = 0;

    void blanks()
    {
        while (pos < s.size() && s[pos] == QLatin1Char(' '))
            ++pos;
    }
    bool number(int &value, int &digits)
    {
        blanks();
        const int start = pos;
        qint64 v = 0;
        while (pos < s.size() && s[pos] >= QLatin1Char('0') && s[pos] <= QLatin1Char('9') && pos - start < 9)
            v = v * 10 + (s[pos++].unicode() - '0');
        digits = pos - start;
        value = int(v);
        return digits > 0;
    }
    bool character(QChar c)
    {
        blanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool word(const QString &w)
    {
        blanks();
        if (!w.isEmpty() && s.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            pos += int(w.size());
            return true;
        }
        return false;
    }
    bool atEnd()
    {
        blanks();
        return pos >= s.size();
    }
};

enum class DateOrder { MDY, DMY, YMD };

DateOrder dateOrder(const QString &fmt)
{
    for (QChar c : fmt) {
        switch (c.toUpper().unicode()) {
        case 'D': return DateOrder::DMY;
        case 'M': return DateOrder::MDY;
        case 'Y': return DateOrder::YMD;
        default: break;
        }
    }
    return DateOrder::DMY;
}

bool scanDate(Scanner &sc, TDateTime &result, const TFormatSettings &fs)
{
    int n1, l1, n2, l2, n3 = 0, l3 = 0;
    if (!(sc.number(n1, l1) && sc.character(fs.DateSeparator) && sc.number(n2, l2)))
        return false;
    int y, m, d, yearDigits;
    const DateOrder order = dateOrder(fs.ShortDateFormat);
    int dummy;
    DecodeDate(Date(), y, m, dummy);
    const int currentYear = y;
    if (sc.character(fs.DateSeparator) && sc.number(n3, l3)) {
        switch (order) {
        case DateOrder::MDY: y = n3; yearDigits = l3; m = n1; d = n2; break;
        case DateOrder::DMY: y = n3; yearDigits = l3; d = n1; m = n2; break;
        case DateOrder::YMD: y = n1; yearDigits = l1; m = n2; d = n3; break;
        }
    } else {
        y = currentYear;
        yearDigits = 4;
        if (order == DateOrder::DMY) { d = n1; m = n2; }
        else { m = n1; d = n2; }
    }
    if (yearDigits <= 2 && y <= 99) {
        int window = currentYear - fs.TwoDigitYearCenturyWindow;
        y += window / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && y < window)
            y += 100;
    }
    return TryEncodeDate(y, m, d, result);
}

bool scanTime(Scanner &sc, TDateTime &result, const TFormatSettings &fs)
{
    int hour, min = 0, sec = 0, msec = 0, len;
    if (!sc.number(hour, len))
        return false;
    bool separated = false;
    if (sc.character(fs.TimeSeparator)) {
        separated = true;
        if (!sc.number(min, len))
            return false;
        if (sc.character(fs.TimeSeparator)) {
            if (!sc.number(sec, len))
                return false;
            if (sc.character(fs.DecimalSeparator) || sc.character(QLatin1Char('.'))) {
                if (!sc.number(msec, len))
                    return false;
                while (len > 3) { msec /= 10; --len; }
                while (len < 3) { msec *= 10; ++len; }
            }
        }
    }
    int baseHour = -1;
    if (sc.word(fs.TimeAMString) || sc.word(QStringLiteral("AM")))
        baseHour = 0;
    else if (sc.word(fs.TimePMString) || sc.word(QStringLiteral("PM")))
        baseHour = 12;
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    } else if (!separated) {
        return false;
    }
    return TryEncodeTime(hour, min, sec, msec, result);
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    result = double(kEpoch.daysTo(QDate(year, month, day)));
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result)
{
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    result = (((hour * 60 + min) * 60 + sec) * 1000.0 + msec) / double(MSecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(QStringLiteral("Ungültiges Argument zum Codieren des Datums"));
    return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, msec, r))
        throw EConvertError(QStringLiteral("Ungültiges Argument zum Codieren der Uhrzeit"));
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    return combine(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    const Parts p = decode(value);
    year = p.year;
    month = p.month;
    day = p.day;
}

void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec)
{
    const Parts p = decode(value);
    hour = p.hour;
    min = p.min;
    sec = p.sec;
    msec = p.msec;
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min, int &sec, int &msec)
{
    const Parts p = decode(value);
    year = p.year; month = p.month; day = p.day;
    hour = p.hour; min = p.min; sec = p.sec; msec = p.msec;
}

int DayOfWeek(TDateTime value)
{
    const Parts p = decode(value);
    return QDate(p.year, p.month, p.day).dayOfWeek() % 7 + 1;
}

TDateTime DateOf(TDateTime value)
{
    const Parts p = decode(value);
    return EncodeDate(p.year, p.month, p.day);
}

TDateTime TimeOf(TDateTime value)
{
    const Parts p = decode(value);
    return EncodeTime(p.hour, p.min, p.sec, p.msec);
}

TDateTime DateFromQt(const QDate &d)
{
    return double(kEpoch.daysTo(d));
}

TDateTime DateTimeFromQt(const QDateTime &dt)
{
    const QDateTime local = dt.toLocalTime();
    return combine(DateFromQt(local.date()), local.time().msecsSinceStartOfDay() / double(MSecsPerDay));
}

QDateTime DateTimeToQt(TDateTime value)
{
    const Parts p = decode(value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.min, p.sec, p.msec));
}

QDateTime WholeSecondsOf(const QDateTime &dt)
{
    QDateTime whole = dt;
    whole.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
    return whole;
}

void SetClock(TNowFunction c)
{
    clockFunction() = std::move(c);
}

TDateTime Now()
{
    if (clockFunction())
        return clockFunction()();
    // The system's clock in the local zone. The zone's rules are read again
    // at most once a minute (asking for the local time through Qt looks at
    // the zone file each time, a cost every post of a document paid): a
    // change of the zone shows within a minute.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    static std::atomic<qint64> zoneRead{0};   // when the rules were read last, 0: never
    const qint64 read = zoneRead.load(std::memory_order_relaxed);
    if (read == 0 || now.tv_sec < read || now.tv_sec - read >= 60) {
        ::tzset();
        zoneRead.store(now.tv_sec, std::memory_order_relaxed);
    }
    tm local{};
    if (!::localtime_r(&now.tv_sec, &local))
        return DateTimeFromQt(QDateTime::currentDateTime());
    const qint64 msecs = (qint64(local.tm_hour) * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59)) * 1000
                         + now.tv_nsec / 1000000;
    return combine(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), msecs / double(MSecsPerDay));
}

TDateTime Date()
{
    return DateOf(Now());
}

TDateTime Time()
{
    return TimeOf(Now());
}

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &fs)
{
    QString out;
    appendFormat(out, format.isEmpty() ? QStringLiteral("c") : format, value, fs, 0);
    return out;
}

QString DateToStr(TDateTime value, const TFormatSettings &fs)
{
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

QString TimeToStr(TDateTime value, const TFormatSettings &fs)
{
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings &fs)
{
    return FormatDateTime(QStringLiteral("c"), value, fs);
}

bool TryStrToDate(const QString &text, TDateTime &result, const TFormatSettings &fs)
{
    Scanner sc{text};
    return scanDate(sc, result, fs) && sc.atEnd();
}

bool TryStrToTime(const QString &text, TDateTime &result, const TFormatSettings &fs)
{
    Scanner sc{text};
    return scanTime(sc, result, fs) && sc.atEnd();
}

bool TryStrToDateTime(const QString &text, TDateTime &result, const TFormatSettings &fs)
{
    Scanner sc{text};
    TDateTime date = 0, time = 0;
    if (scanDate(sc, date, fs)) {
        if (!sc.atEnd() && !scanTime(sc, time, fs))
            return false;
    } else {
        sc.pos = 0;
        if (!scanTime(sc, time, fs))
            return false;
    }
    if (!sc.atEnd())
        return false;
    result = combine(date, time);
    return true;
}

TDateTime StrToDate(const QString &text, const TFormatSettings &fs)
{
    TDateTime r;
    if (!TryStrToDate(text, r, fs))
        throw EConvertError(quoted(text) + QStringLiteral(" ist kein gültiges Datum"));
    return r;
}

TDateTime StrToTime(const QString &text, const TFormatSettings &fs)
{
    TDateTime r;
    if (!TryStrToTime(text, r, fs))
        throw EConvertError(quoted(text) + QStringLiteral(" ist keine gültige Zeit"));
    return r;
}

TDateTime StrToDateTime(const QString &text, const TFormatSettings &fs)
{
    TDateTime r;
    if (!TryStrToDateTime(text, r, fs))
        throw EConvertError(quoted(text) + QStringLiteral(" ist kein gültiger Wert für Datum und Uhrzeit"));
    return r;
}

TDateTime StrToDateDef(const QString &text, TDateTime def, const TFormatSettings &fs)
{
    TDateTime r;
    return TryStrToDate(text, r, fs) ? r : def;
}

TDateTime StrToDateTimeDef(const QString &text, TDateTime def, const TFormatSettings &fs)
{
    TDateTime r;
    return TryStrToDateTime(text, r, fs) ? r : def;
}
