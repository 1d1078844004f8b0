#include "capture/dialogs/mail/emailcompose.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>

namespace {

bool isAddressChar(QChar c)
{
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
        return false;
    return !QStringView(u"<>()[],;:\"\\").contains(c);
}

bool isPlainAddress(const QString &text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || at != text.lastIndexOf(u'@') || at == text.size() - 1)
        return false;
    const QString domain = text.mid(at + 1);
    if (domain.startsWith(u'.') || domain.endsWith(u'.') || domain.contains(QStringLiteral("..")))
        return false;
    for (QChar c : text)
        if (!isAddressChar(c))
            return false;
    return true;
}

bool isPrintableAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

// No line break or other control character reaches a header.
QString headerSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out += c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u' ') : c;
    return out;
}

// RFC 2047 words ("=?UTF-8?B?...?=") of at most 45 bytes of text each, so
// that no word splits a character, joined by a folded line.
QByteArray encodedWords(const QString &text)
{
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray piece = text.mid(i, n).toUtf8();
        if (chunk.size() + piece.size() > 45)
            flush();
        chunk += piece;
        i += n - 1;
    }
    flush();
    return out;
}

// Free text in a header (a subject): as it stands when plain and short, else
// encoded words.
QByteArray headerText(const QString &raw)
{
    const QString text = headerSafe(raw);
    if (isPrintableAscii(text) && text.size() <= 900 && !text.contains(QStringLiteral("=?")))
        return text.toLatin1();
    return encodedWords(text);
}

QByteArray headerAddress(const TMailAddress &a)
{
    const QString name = headerSafe(a.name).trimmed();
    if (name.isEmpty())
        return a.address.toLatin1();
    QByteArray shown;
    if (isPrintableAscii(name) && !name.contains(QStringLiteral("=?"))) {
        QString quoted = name;
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        shown = '"' + quoted.toLatin1() + '"';
    } else {
        shown = encodedWords(name);
    }
    return shown + " <" + a.address.toLatin1() + '>';
}

QByteArray addressList(const QList<TMailAddress> &list)
{
    QByteArray out;
    for (const TMailAddress &a : list) {
        if (!out.isEmpty())
            out += ",\r\n ";
        out += headerAddress(a);
    }
    return out;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray crlfText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return t.replace(u'\n', QStringLiteral("\r\n")).toUtf8();
}

// A parameter value (RFC 2045 quoted string, or RFC 2231 UTF-8 when it is not plain).
QByteArray mimeParameter(const char *name, const QString &value)
{
    const QString v = headerSafe(value);
    if (isPrintableAscii(v)) {
        QString quoted = v;
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return QByteArray(name) + "=\"" + quoted.toLatin1() + '"';
    }
    return QByteArray(name) + "*=UTF-8''" + QUrl::toPercentEncoding(v);
}

QByteArray textPart(const QString &text)
{
    return "Content-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n"
           + base64Lines(crlfText(text));
}

} // namespace

QString TMailAddress::DisplayText() const
{
    return name.isEmpty() ? address : name + QStringLiteral(" <") + address + u'>';
}

bool ResolveMailAddress(const QString &entry, TMailAddress &resolved)
{
    QString text = entry.trimmed();
    if (text.startsWith(u'[') && text.endsWith(u']'))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive))
        text = text.mid(5).trimmed();
    QString name, address = text;
    const qsizetype open = text.lastIndexOf(u'<');
    if (open >= 0) {
        if (!text.endsWith(u'>'))
            return false;
        address = text.mid(open + 1, text.size() - open - 2).trimmed();
        name = text.left(open).trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        if (name.contains(u'<') || name.contains(u'>'))
            return false;
    }
    if (!isPlainAddress(address))
        return false;
    resolved.name = headerSafe(name).trimmed();
    resolved.address = address;
    return true;
}

QString TruncateAttachmentName(const QString &name)
{
    if (name.size() <= 12)
        return name;
    QString result = name;
    const qsizetype dot = result.lastIndexOf(u'.');
    if (dot > 9)
        result = result.left(dot).right(8) + result.mid(dot);
    result = result.right(12);
    while (result.startsWith(u'.'))
        result.remove(0, 1);
    return result;
}

bool ComposeMail(const TOutgoingMail &mail, QByteArray &composed, QString *missingFile)
{
    QList<QByteArray> files;
    for (const TMailAttachment &a : mail.attachments) {
        QFile f(a.path);
        if (!QFileInfo(a.path).isFile() || !f.open(QIODevice::ReadOnly)) {
            if (missingFile)
                *missingFile = a.path;
            return false;
        }
        files << f.readAll();
        if (f.error() != QFileDevice::NoError) {
            if (missingFile)
                *missingFile = a.path;
            return false;
        }
    }
    const QDateTime date = mail.date.isValid() ? mail.date : QDateTime::currentDateTime();
    const QString domain = mail.from.address.mid(mail.from.address.indexOf(u'@') + 1);
    QByteArray m;
    m += "From: " + headerAddress(mail.from) + "\r\n";
    if (!mail.to.isEmpty())
        m += "To: " + addressList(mail.to) + "\r\n";
    if (!mail.cc.isEmpty())
        m += "Cc: " + addressList(mail.cc) + "\r\n";
    m += "Subject: " + headerText(mail.subject) + "\r\n";
    m += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + domain.toLatin1()
         + ">\r\n";
    if (mail.acknowledge)
        m += "Disposition-Notification-To: " + headerAddress(mail.from) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    if (mail.attachments.isEmpty()) {
        m += textPart(mail.text);
        composed = m;
        return true;
    }
    const QByteArray boundary = "=_quarvo_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    m += "--" + boundary + "\r\n" + textPart(mail.text);
    static const QMimeDatabase mimeTypes;
    for (qsizetype i = 0; i < mail.attachments.size(); ++i) {
        const TMailAttachment &a = mail.attachments.at(i);
        const QString shown = a.displayName.isEmpty() ? QFileInfo(a.path).fileName() : a.displayName;
        QString type = mimeTypes.mimeTypeForFile(shown, QMimeDatabase::MatchExtension).name();
        if (type.isEmpty() || type == QLatin1String("text/plain"))
            type = QStringLiteral("application/octet-stream");   // no charset to guess
        m += "--" + boundary + "\r\n";
        m += "Content-Type: " + type.toLatin1() + "; " + mimeParameter("name", shown) + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; " + mimeParameter("filename", shown) + "\r\n\r\n";
        m += base64Lines(files.at(i));
    }
    m += "--" + boundary + "--\r\n";
    composed = m;
    return true;
}

QString MailtoUri(const QStringList &recipients, const QString &subject, const QStringList &attachments,
                  const QString &body)
{
    QByteArray uri = "mailto:";
    bool first = true;
    for (QString r : recipients) {
        r.remove(u'"');
        if (r.trimmed().isEmpty())
            continue;
        if (!first)
            uri += ',';
        first = false;
        uri += QUrl::toPercentEncoding(r.trimmed(), "@");
    }
    QStringList paths;
    for (const QString &p : attachments)
        paths << (p.contains(u' ') || p.contains(u',') || p.contains(u'"') ? u'"' + p + u'"' : p);
    uri += "?subject=" + QUrl::toPercentEncoding(subject);
    uri += "&attachment=" + QUrl::toPercentEncoding(paths.join(u','));
    uri += "&body=" + QUrl::toPercentEncoding(QString::fromUtf8(crlfText(body)));
    return QString::fromLatin1(uri);
}
