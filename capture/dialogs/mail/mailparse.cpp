#include "capture/dialogs/mail/mailparse.h"
#include "capture/dialogs/mail/mailmime.h"
#include "platform/runtime/textcodec.h"

#include <QStringDecoder>

namespace {

bool mailParseBlank(char c) { return c == ' ' || c == '\t'; }


int mailParseBase64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// One encoded word at text[from]: its decoded text and where it ends; false
// when there is none or it cannot be decoded (then it stays as written).
bool mailParseEncodedWordAt(const QString &text, qsizetype from, QString &decoded, qsizetype &end)
{
    // =?charset?e?payload?= without blanks inside
    const qsizetype q1 = text.indexOf(u'?', from + 2);
    if (q1 < 0 || q1 + 3 >= text.size() || text.at(q1 + 2) != u'?')
        return false;
    const qsizetype q3 = text.indexOf(u'?', q1 + 3);
    if (q3 < 0 || q3 + 1 >= text.size() || text.at(q3 + 1) != u'=')
        return false;
    const QString charset = text.mid(from + 2, q1 - from - 2);
    const QString payload = text.mid(q1 + 3, q3 - q1 - 3);
    if (charset.isEmpty())
        return false;
    for (const QChar c : payload)
        if (c.isSpace() || c.unicode() > 126)
            return false;
    for (const QChar c : charset)
        if (c.isSpace() || c.unicode() > 126)
            return false;
    const QChar encoding = text.at(q1 + 1).toUpper();
    bool ok = false;
    QByteArray bytes;
    if (encoding == u'B')
        bytes = DecodeBase64(payload.toLatin1(), &ok);
    else if (encoding == u'Q')
        bytes = DecodeQuotedWord(payload.toLatin1(), &ok);
    if (!ok)
        return false;
    // "charset*language" (RFC 2231)
    QByteArray name = charset.toLatin1();
    const qsizetype star = name.indexOf('*');
    if (star >= 0)
        name.truncate(star);
    bool known = false;
    decoded = DecodeCharset(bytes, name, &known);
    if (!known)
        return false;
    end = q3 + 2;
    return true;
}

// Names mail programs write for charsets that the converters know by another.
QByteArray mailParseCharsetAlias(const QByteArray &name)
{
    static const struct
    {
        const char *alias;
        const char *name;
    } aliases[] = {{"big5_tw", "Big5"}, {"big5-tw", "Big5"}, {"latin1", "ISO-8859-1"}, {"latin-1", "ISO-8859-1"},
                   {"ks_c_5601-1987", "EUC-KR"}, {"x-sjis", "Shift_JIS"}, {"x-euc-jp", "EUC-JP"}, {"x-gbk", "GBK"}};
    for (const auto &a : aliases)
        if (name == a.alias)
            return a.name;
    if (name.startsWith("cp125") && name.size() == 6)
        return "windows-" + name.sliced(2);
    QByteArray dashed = name;
    return dashed.replace('_', '-');
}

// The lines of text with CR LF between them, whatever ended them (LF or CR
// LF; a CR alone stays), without the last line's end. One pass: replacing
// over the whole text moved its tail once per thousand lines, which took
// seconds on a mail of some ten megabytes.
QString mailParseCrLfLines(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != u'\n')
            continue;
        const qsizetype lineEnd = i > copied && p[i - 1] == u'\r' ? i - 1 : i;
        out.append(p + copied, lineEnd - copied);
        out.append(QLatin1String("\r\n"));
        copied = i + 1;
    }
    out.append(p + copied, n - copied);
    if (n > 0 && p[n - 1] == u'\n')
        out.chop(2);
    return out;
}

} // namespace

QByteArray DecodeBase64(const QByteArray &text, bool *ok)
{
    if (ok)
        *ok = false;
    if (text.size() % 4 != 0)
        return {};
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text.at(i + k);
            if (c == '=') {
                // padding only at the end, in the last one or two places
                if (i + 4 != text.size() || k < 2)
                    return {};
                v[k] = 0;
                ++pad;
            } else {
                if (pad > 0)
                    return {};
                v[k] = mailParseBase64Value(c);
                if (v[k] < 0)
                    return {};
            }
        }
        const quint32 n = quint32(v[0]) << 18 | quint32(v[1]) << 12 | quint32(v[2]) << 6 | quint32(v[3]);
        out.append(char(n >> 16));
        if (pad < 2)
            out.append(char(n >> 8 & 0xFF));
        if (pad < 1)
            out.append(char(n & 0xFF));
    }
    if (ok)
        *ok = true;
    return out;
}

QByteArray DecodeQuotedWord(const QByteArray &text, bool *ok)
{
    if (ok)
        *ok = false;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '_') {
            out.append(' ');
        } else if (c == '=') {
            const int hi = i + 2 < text.size() ? MailHexDigit(text.at(i + 1)) : -1;
            const int lo = hi >= 0 ? MailHexDigit(text.at(i + 2)) : -1;
            if (lo < 0)
                return {};
            out.append(char(hi << 4 | lo));
            i += 2;
        } else {
            out.append(c);
        }
    }
    if (ok)
        *ok = true;
    return out;
}

QString DecodeCharset(const QByteArray &bytes, const QByteArray &charset, bool *ok)
{
    const QByteArray name = charset.trimmed().toLower();
    if (ok)
        *ok = true;
    if (name == "windows-1252" || name == "cp1252" || name == "x-cp1252")
        return DecodeWindows1252(bytes);
    if (name == "us-ascii" || name == "ascii" || name.isEmpty())
        return DecodeText(bytes);
    if (name == "utf-8" || name == "utf8")
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(mailParseCharsetAlias(name).constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        if (ok)
            *ok = false;
        return DecodeText(bytes);
    }
    return decoder.decode(bytes);
}

QString DecodeEncodedWords(const QString &text)
{
    if (!text.contains(QLatin1String("=?")))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype rest = 0;          // start of the text not yet copied
    qsizetype lastWordEnd = -1;  // end of the last decoded word in result terms of text
    qsizetype at = text.indexOf(QLatin1String("=?"));
    while (at >= 0) {
        QString decoded;
        qsizetype end = 0;
        if (mailParseEncodedWordAt(text, at, decoded, end)) {
            const QStringView between = QStringView(text).mid(rest, at - rest);
            bool onlyBlanks = lastWordEnd == rest;
            for (const QChar c : between)
                if (!c.isSpace())
                    onlyBlanks = false;
            if (!onlyBlanks)
                result += between;
            result += decoded;
            rest = end;
            lastWordEnd = end;
            at = text.indexOf(QLatin1String("=?"), end);
        } else {
            at = text.indexOf(QLatin1String("=?"), at + 2);
        }
    }
    result += QStringView(text).mid(rest);
    return result;
}

QList<TMailHeaderField> ParseMailHeaderFields(const QByteArray &header)
{
    QList<TMailHeaderField> fields;
    qsizetype pos = 0;
    while (pos < header.size()) {
        qsizetype eol = header.indexOf('\n', pos);
        if (eol < 0)
            eol = header.size();
        qsizetype lineEnd = eol;
        if (lineEnd > pos && header.at(lineEnd - 1) == '\r')
            --lineEnd;
        const QByteArrayView line(header.constData() + pos, lineEnd - pos);
        if (!line.isEmpty() && mailParseBlank(line.at(0))) {
            // a folded line: the line break goes, the blank stays (RFC 5322 2.2.3)
            if (!fields.isEmpty())
                fields.last().Value += line;
        } else {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                fields.append({line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).toByteArray()});
        }
        pos = eol + 1;
    }
    for (TMailHeaderField &f : fields)
        f.Value = f.Value.trimmed();
    return fields;
}

void ParseMailText(const QByteArray &raw, RMailProperties &mail)
{
    const QString client = mail.Client;
    mail = RMailProperties();
    mail.Client = client;
    const TMailSplit split = SplitMailHeader(QByteArrayView(raw));
    // The header and the body as the lines received.
    {
        const QString header = mailParseCrLfLines(DecodeText(split.Header.toByteArray()));
        mail.Header = header.isEmpty() && split.Header.isEmpty() ? QString() : header + QLatin1String("\r\n");
        if (split.HasBody)
            mail.Body = QLatin1String("\r\n") + mailParseCrLfLines(DecodeText(split.Body.toByteArray()));
    }
    const QList<TMailHeaderField> fields = ParseMailHeaderFields(split.Header.toByteArray());
    const auto first = [&fields](const char *name) -> QString {
        for (const TMailHeaderField &f : fields)
            if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
                return DecodeText(f.Value);
        return QString();
    };
    mail.From = first("From");
    mail.To = first("To");
    if (mail.To.isEmpty())
        mail.To = first("Newsgroups");
    if (mail.To.isEmpty())
        mail.To = QStringLiteral("<Mailbox-Besitzer>");
    mail.Subject = first("Subject");
    mail.Date = first("Date");
    mail.Mailer = first("X-Mailer");
    if (mail.Mailer.isEmpty())
        mail.Mailer = QStringLiteral("<unbekannt>");
    mail.ContentType = first("Content-Type");
    mail.MimeVersion = first("MIME-Version");
    if (mail.MimeVersion.isEmpty()) {
        // no MIME: the body is the text as it stands
        QString text = DecodeText(split.Body.toByteArray());
        mail.TextBody = text;
        return;
    }
    mail.From = DecodeEncodedWords(mail.From);
    mail.To = DecodeEncodedWords(mail.To);
    mail.Subject = DecodeEncodedWords(mail.Subject);
    TMimeContent content;
    ReadMimeContent(fields, split.Body, content);
    mail.TextBody = content.TextBody;
    mail.HtmlBody = content.HtmlBody;
    mail.AttachmentNames = content.AttachmentNames;
}
