#include "capture/dialogs/mail/mailheader.h"
#include "capture/dialogs/mail/mailparse.h"

namespace {

QString mailViewEntity(const QString &name)
{
    static const struct
    {
        const char *name;
        char16_t c;
    } named[] = {{"lt", u'<'}, {"gt", u'>'}, {"amp", u'&'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u'\u00A0'},
                 {"auml", u'ä'}, {"ouml", u'ö'}, {"uuml", u'ü'}, {"Auml", u'Ä'}, {"Ouml", u'Ö'}, {"Uuml", u'Ü'}, {"szlig", u'ß'}};
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString();
        const char32_t c = char32_t(code);
        return QString::fromUcs4(&c, 1);
    }
    for (const auto &n : named)
        if (name == QLatin1String(n.name))
            return QString(QChar(n.c));
    return QString();
}

QString mailViewDecodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            const qsizetype semi = text.indexOf(u';', i + 1);
            if (semi > i + 1 && semi - i <= 10) {
                const QString decoded = mailViewEntity(text.mid(i + 1, semi - i - 1));
                if (!decoded.isEmpty()) {
                    out += decoded;
                    i = semi;
                    continue;
                }
            }
        }
        out += text.at(i);
    }
    return out;
}

// A header value on one line: line breaks that an encoded word or an entity
// decoded to become blanks.
QString mailViewOneLine(QString value)
{
    for (QChar &c : value)
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    return value;
}

QString mailViewAfter(const QString &line, qsizetype from)
{
    return line.mid(from).trimmed();
}

} // namespace

QString MailHeaderSeparator()
{
    return QString(QStringLiteral(" .")).repeated(33);
}

TMailHeaderValues ReadMailHeaderValues(const QString &fileText, bool html)
{
    TMailHeaderValues values;
    QString text = fileText;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QString separator = MailHeaderSeparator().trimmed();
    qsizetype end = text.indexOf(separator);
    if (end >= 0)
        text.truncate(end);
    if (html) {
        text.replace(QLatin1String("<br>"), QLatin1String("\n"), Qt::CaseInsensitive);
        text.replace(QLatin1String("<BR>"), QLatin1String("\n"));
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // lines, folded ones joined to the line before
    QStringList lines;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = html ? mailViewDecodeEntities(raw) : raw;
        if (!lines.isEmpty() && !line.isEmpty() && (line.at(0) == u' ' || line.at(0) == u'\t'))
            lines.last() += line;
        else
            lines << line;
    }
    for (const QString &line : std::as_const(lines)) {
        if (line.startsWith(QLatin1String("From:"), Qt::CaseInsensitive))
            values.From = mailViewOneLine(DecodeEncodedWords(mailViewAfter(line, 5)));
        else if (line.startsWith(QLatin1String("To:"), Qt::CaseInsensitive))
            values.To = mailViewOneLine(DecodeEncodedWords(mailViewAfter(line, 3)));
        else if (line.startsWith(QLatin1String("Subject:"), Qt::CaseInsensitive))
            values.Subject = mailViewOneLine(DecodeEncodedWords(mailViewAfter(line, 8)));
        else if (line.startsWith(QLatin1String("Date:"), Qt::CaseInsensitive))
            values.Date = mailViewOneLine(mailViewAfter(line, 5));
    }
    return values;
}

