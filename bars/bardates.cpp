#include "bars/bardates.h"
#include "platform/runtime/formatsettings.h"

namespace uxbar {

TDateTime StrToDateDef(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('.'), QLatin1Char(' '));
    // Parts between runs of white space.
    const QStringList parts = t.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        return NullDate;
    int n[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].size() > 4)
            return NullDate;
    }
    // The short date format's order of day, month and year.
    const QString f = FormatSettings.ShortDateFormat.toLower();
    const int di = f.indexOf(QLatin1Char('d')), mi = f.indexOf(QLatin1Char('m')), yi = f.indexOf(QLatin1Char('y'));
    int order[3] = {0, 1, 2};   // positions of day, month, year
    {
        const int pos[3] = {di, mi, yi};
        for (int k = 0; k < 3; ++k) {
            order[k] = 0;
            for (int j = 0; j < 3; ++j)
                if (pos[j] < pos[k])
                    ++order[k];
        }
    }
    int day, month, year;
    if (parts.size() == 3) {
        day = n[order[0]];
        month = n[order[1]];
        year = n[order[2]];
        if (parts[order[2]].size() <= 2) {
            // Two-digit years fall into the century window around today.
            const int now = GetDateElement(1, Date());
            const int pivot = now - FormatSettings.TwoDigitYearCenturyWindow;
            year += pivot / 100 * 100;
            if (year < pivot)
                year += 100;
        }
    } else {
        // Without the year: day and month in their order, the current year.
        const bool dayFirst = di < mi;
        day = n[dayFirst ? 0 : 1];
        month = n[dayFirst ? 1 : 0];
        year = GetDateElement(1, Date());
    }
    TDateTime result = 0;
    return TryEncodeDate(year, month, day, result) ? result : NullDate;
}

QString DateToLocaleStr(TDateTime date)
{
    if (date == NullDate)
        return QString();
    return DateToStr(date);
}

int WeekDayColumn(TDateTime date)
{
    return (DayOfWeek(date) - FormatSettings.FirstDayOfWeek + 7) % 7;
}

QString FormatBarDate(TDateTime date)
{
    if (date == NullDate)
        return QString();
    return FormatDateTime(QStringLiteral("ddd "), date) + DateToLocaleStr(date);
}

TDateTime DateOfBarText(const QString &text)
{
    QString t = text.trimmed();
    // Only a day name in front goes: "3. 9. 2024" keeps its day.
    for (const QString &name : FormatSettings.ShortDayNames)
        if (!name.isEmpty() && t.startsWith(name + QLatin1Char(' '), Qt::CaseInsensitive)) {
            t = t.mid(name.size() + 1);
            break;
        }
    return StrToDateDef(t);
}

} // namespace uxbar
