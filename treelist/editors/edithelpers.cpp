#include "treelist/editors/edithelpers.h"

#include "platform/runtime/exception.h"

#include <cmath>

const std::array<QString, 20> &SmartDateWords()
{
    static const std::array<QString, 20> words = {
        QStringLiteral("TODAY"),  QStringLiteral("YESTERDAY"), QStringLiteral("TOMORROW"),
        QStringLiteral("SUNDAY"), QStringLiteral("MONDAY"),    QStringLiteral("TUESDAY"),
        QStringLiteral("WEDNESDAY"), QStringLiteral("THURSDAY"), QStringLiteral("FRIDAY"),
        QStringLiteral("SATURDAY"), QStringLiteral("FIRST"),   QStringLiteral("SECOND"),
        QStringLiteral("THIRD"),  QStringLiteral("FOURTH"),    QStringLiteral("FIFTH"),
        QStringLiteral("SIXTH"),  QStringLiteral("SEVENTH"),   QStringLiteral("BOM"),
        QStringLiteral("EOM"),    QStringLiteral("NOW")};
    return words;
}

QString GetDateEditMask(const TFormatSettings &fs)
{
    const QString &f = fs.ShortDateFormat;
    QString out = QStringLiteral("!");
    for (int i = 0; i < f.size();) {
        const QChar c = f.at(i).toLower();
        if (c != u'd' && c != u'm' && c != u'y') {
            out += f.at(i++);
            continue;
        }
        int run = 0;
        while (i < f.size() && f.at(i).toLower() == c) {
            ++run;
            ++i;
        }
        if (run <= 2)
            out += QStringLiteral("99");
        else if (c == u'y')
            out += QStringLiteral("9999");
        else
            out += QStringLiteral("lll");
    }
    return out + QStringLiteral(";1; ");
}

QString GetDateDisplayFormat(const TFormatSettings &fs)
{
    const QString &f = fs.ShortDateFormat;
    QString out;
    for (int i = 0; i < f.size();) {
        const QChar c = f.at(i);
        if (c != u'd' && c != u'M') {
            out += c;
            ++i;
            continue;
        }
        int run = 0;
        while (i < f.size() && f.at(i) == c) {
            ++run;
            ++i;
        }
        if (run == 1)
            run = 2;
        else if (c == u'M' && run > 3)
            run = 3;
        out += QString(run, c);
    }
    return out;
}

bool SmartTextToDate(const QString &text, TDateTime &date)
{
    const std::array<QString, 20> &words = SmartDateWords();
    int match = -1;
    for (int i = 0; i < int(words.size()); ++i)
        if (text.startsWith(words[size_t(i)], Qt::CaseInsensitive)) {
            match = i;
            break;
        }
    if (match < 0)
        return false;

    const TDateTime today = Date();
    const int weekday = DayOfWeek(today);
    int year = 0, month = 0, day = 0;
    DecodeDate(today, year, month, day);
    if (match == 0)
        date = today;
    else if (match == 1)
        date = today - 1;
    else if (match == 2)
        date = today + 1;
    else if (match <= 9)
        date = today + ((match - 2 - weekday + 7) % 7);
    else if (match <= 16)
        date = today - (weekday - (match - 9));
    else if (match == 17)
        date = EncodeDate(year, month, 1);
    else if (match == 18)
        date = EncodeDate(year, month, DaysInAMonth(year, month));
    else
        date = Now();

    const QString rest = text.mid(words[size_t(match)].size()).trimmed();
    if (rest.size() > 1 && (rest.at(0) == u'+' || rest.at(0) == u'-')) {
        bool ok = false;
        const int days = rest.mid(1).trimmed().toInt(&ok);
        if (ok)
            date += rest.at(0) == u'+' ? days : -days;
    }
    return true;
}

bool TextToDate(const QString &text, TDateTime &date, const TFormatSettings &fs)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (SmartTextToDate(t, date))
        return true;
    // Our date conversion reads the locale's separators (full stops included)
    // itself, so the text goes in as typed.
    try {
        TDateTime value = 0;
        if (!TryStrToDateTime(t, value, fs))
            return false;
        date = value;
        return true;
    } catch (const EConvertError &) {
        return false;
    } catch (const EVariantError &) {
        return false;
    }
}

QString DateTimeToLocaleText(TDateTime value, const TFormatSettings &fs)
{
    if (value == NullDate)
        return QString();
    QString out = DateToStr(value, fs);
    if (TimeOf(value) != 0)
        out += u' ' + TimeToStr(value, fs);
    return out;
}

QString DateToText(bool useDisplayFormat, TDateTime value, const TFormatSettings &fs)
{
    if (value == NullDate)
        return QString();
    if (useDisplayFormat)
        return FormatDateTime(GetDateDisplayFormat(fs), value, fs);
    return DateTimeToLocaleText(value, fs);
}

QString GetCurrencyDisplayFormat(const TFormatSettings &fs)
{
    const QString digits = QStringLiteral(",0.") + QString(qMax(0, fs.CurrencyDecimals), u'0');
    QString symbol;
    for (QChar c : fs.CurrencyString) {
        if (c == u',' || c == u'.')
            symbol += u'\'' + QString(c) + u'\'';
        else
            symbol += c;
    }
    QString format = digits;
    if (!symbol.isEmpty()) {
        switch (fs.CurrencyFormat) {
        case 0: format = symbol + digits; break;
        case 1: format = digits + symbol; break;
        case 2: format = symbol + u' ' + digits; break;
        default: format = digits + u' ' + symbol; break;
        }
    }
    return format + QStringLiteral(";-") + format;
}
