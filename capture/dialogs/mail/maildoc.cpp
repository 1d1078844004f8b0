#include "capture/dialogs/mail/maildoc.h"
#include "capture/tools/internetdatetime.h"
#include "documents/handling/doccreation.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

namespace {

constexpr int mailDocEditorMode = dmDropImport;

QString mailDocHtmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// Every line ends with CR LF, also the last.
QByteArray mailDocTextLines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    if (!text.endsWith(u'\n'))
        text += u'\n';
    text.replace(u'\n', QLatin1String("\r\n"));
    return text.toUtf8();
}

TDateTime mailDocFallbackDate(QString t)
{
    TDateTime d = 0;
    t.remove(QStringLiteral(" +0000"));
    const qsizetype blank = t.indexOf(u' ');
    try {
        if (blank > 0)
            d = StrToDate(t.mid(blank + 1, 30).trimmed()) + StrToTime(t.left(blank));
    } catch (const Exception &) {
        d = 0;
    }
    if (d == 0 && !t.isEmpty() && !t.at(0).isDigit()) {
        try {
            d = StrToDateTime(t.mid(blank + 1).trimmed());
        } catch (const Exception &) {
            d = 0;
        }
    }
    return d;
}

} // namespace

QString MailValueOf(const TStringList &values, const QString &name)
{
    const int i = values.IndexOfName(name);
    return i < 0 ? QString() : values.ValueFromIndex(i);
}

void SetMailValueOf(TStringList &values, const QString &name, const QString &value)
{
    const int i = values.IndexOfName(name);
    if (i >= 0)
        values.Delete(i);
    values.Add(name + u'=' + value);
}

void SetMailFieldValues(TMailProperties &mailRecord, TStringList &values)
{
    RMailProperties &mail = mailRecord.Mail;
    const auto map = [&values](const QString &field, const QString &value) {
        if (!field.trimmed().isEmpty())
            SetMailValueOf(values, field.trimmed(), value);
    };
    map(AdminCfg.FieldFrom, mail.From);
    map(AdminCfg.FieldTo, mail.To);
    map(AdminCfg.FieldClient, mail.Client);
    map(AdminCfg.FieldMailer, mail.Mailer);
    if (!AdminCfg.FieldSubject.trimmed().isEmpty())
        map(AdminCfg.FieldSubject, mail.Subject);
    else
        SetMailValueOf(values, QStringLiteral("Name"), mail.Subject);

    TDateTime d = 0;
    if (mail.Date.trimmed().isEmpty()) {
        d = Now();
    } else {
        d = InternetDateToDateTimeDef(mail.Date, 0);
        if (d == 0)
            d = mailDocFallbackDate(mail.Date);
        if (d == 0)
            d = Now();
    }
    mail.Date = DateTimeToStr(d);
    SetMailValueOf(values, QStringLiteral("CreateDate"), mail.Date);
    SetMailValueOf(values, QStringLiteral("EditDate"), mail.Date);
}

TMailFileContent BuildMailFileContent(const RMailProperties &mail, const QByteArray &raw, int saveFormat,
                                      const QString &saveFormatEx)
{
    TMailFileContent file;
    switch (saveFormat) {
    case 0:
        file.Extension = saveFormatEx;
        file.Bytes = raw;
        break;
    case 1:
        file.Extension = QStringLiteral(".eml");
        file.Bytes = raw;
        break;
    case 2: {
        const QString separator = MailHeaderSeparator();
        if (mail.ContentType.trimmed().toLower().startsWith(QLatin1String("text/plain"))) {
            file.Extension = QStringLiteral(".txt");
            file.Bytes = mailDocTextLines(mail.Header + separator + QLatin1String("\r\n\r\n") + mail.TextBody);
        } else {
            // UTF-8 with its byte-order mark: it wins over a charset the
            // mail's own HTML names for the bytes it had before decoding.
            QString header = mailDocHtmlEscaped(mail.Header);
            header.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
            const QString body = !mail.HtmlBody.isEmpty() || mail.TextBody.isEmpty()
                                     ? mail.HtmlBody
                                     : QLatin1String("<pre>") + mailDocHtmlEscaped(mail.TextBody) + QLatin1String("</pre>");
            file.Extension = QStringLiteral(".htm");
            file.Bytes = "\xEF\xBB\xBF"
                         + mailDocTextLines(QLatin1String("<p><nobr><font face=\"Courier New\">\r\n") + header + QLatin1String("\r\n")
                                         + separator + QLatin1String("\r\n</font></nobr></p>\r\n") + body);
        }
        break;
    }
    default:
        break;
    }
    return file;
}

bool WriteNewMailDocumentFile(TDModul &dm, const QByteArray &bytes)
{
    const int docId = dm.NewDocId;
    if (!dm.GotoDocument(docId))
        throw Exception(QStringLiteral("Datensatz \"") + QString::number(docId)
                        + QStringLiteral("\" konnte nicht lokalisiert werden, Drag&&Drop wird abgebrochen."));
    const QString fileName = dm.GetDocFileName();
    try {
        WriteBinaryFile(fileName, bytes);
    } catch (const Exception &e) {
        // the document goes, and with it the empty file its post reserved
        dm.DiscardNewDocument(docId);
        ReleaseReservedFile(fileName);
        throw Exception(QStringLiteral("Die Mail konnte nicht gespeichert werden: ") + e.message());
    }
    if (CurrCfg.FtiCreateMode == 2)
        dm.IndexDocument(docId, false, true);
    return true;
}

bool SaveMailDocument(TDModul &dm, const TMailProperties &mail, TStringList &values, const QByteArray &raw, bool showEditor)
{
    const TMailFileContent content = BuildMailFileContent(mail.Mail, raw, AdminCfg.SaveFormat, AdminCfg.SaveFormatEx);
    SetMailValueOf(values, QStringLiteral("FileName"), QStringLiteral("[automatisch]") + content.Extension);
    if (!TakeOverDocument(dm, values, showEditor, mailDocEditorMode))
        return false;
    return WriteNewMailDocumentFile(dm, content.Bytes);
}
