#include "capture/dialogs/mail/maildrop.h"
#include "capture/fulltext/ftimsg.h"
#include "capture/dialogs/mail/maildoc.h"
#include "capture/dialogs/mail/mailmime.h"
#include "documents/handling/doccreation.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// A raw mail is readable when its text starts with at least one header field.
bool mailDropReadable(const QByteArray &raw)
{
    const TMailSplit split = SplitMailHeader(QByteArrayView(raw));
    return !ParseMailHeaderFields(split.Header.toByteArray()).isEmpty();
}

QString mailDropInternetDate(const QDateTime &utc)
{
    return QLocale::c().toString(utc.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QStringLiteral(" +0000");
}

} // namespace

QStringList MailDropFormats()
{
    return {MailDropFormatRfc822, MailDropFormatOutlook};
}

bool IsMailFileName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".eml"), Qt::CaseInsensitive) || fileName.endsWith(QLatin1String(".msg"), Qt::CaseInsensitive);
}

QString MailNotReadableText()
{
    return QStringLiteral("Diese Mail kann nicht übernommen werden. Speichern Sie sie als .eml-Datei und ziehen Sie die Datei auf das Fenster.");
}

void PrepareMailValues(TDModul &dm, TStringList &values)
{
    if (!dm.FindMailDocumentType())
        dm.CreateMailDocumentType(QStringLiteral("EMail"));
    SetMailValueOf(values, QStringLiteral("APPLNAME"), dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString());
}

bool ImportRawMail(TDModul &dm, const QByteArray &raw, TStringList values, bool showEditor)
{
    if (!mailDropReadable(raw))
        throw Exception(MailNotReadableText());
    PrepareMailValues(dm, values);
    TMailProperties mail;
    ParseMailText(raw, mail.Mail);
    SetMailFieldValues(mail, values);
    return SaveMailDocument(dm, mail, values, raw, showEditor);
}

void MailPropertiesFromMsg(const TMsgMessage &message, RMailProperties &mail)
{
    mail = RMailProperties();
    mail.From = message.SenderName.isEmpty() ? message.SenderAddress : message.SenderName;
    mail.To = message.DisplayTo.isEmpty() ? QStringLiteral("<Mailbox-Besitzer>") : message.DisplayTo;
    mail.Subject = message.Subject;
    mail.Client = QStringLiteral("Outlook");
    mail.Mailer = QStringLiteral("<unbekannt>");
    if (message.DeliveryTime.isValid())
        mail.Date = mailDropInternetDate(message.DeliveryTime);
    mail.TextBody = message.Body;
    mail.AttachmentNames = message.AttachmentNames;
}

bool ImportOutlookMessageFile(TDModul &dm, const QString &messageFile, TStringList values, bool showEditor)
{
    TMsgMessage message;
    if (!ReadMsgMessage(messageFile, message))
        throw Exception(MailNotReadableText());
    QByteArray bytes;
    try {
        bytes = ReadBinaryFile(messageFile);
    } catch (const Exception &) {
        throw Exception(MailNotReadableText());
    }
    PrepareMailValues(dm, values);
    TMailProperties mail;
    MailPropertiesFromMsg(message, mail.Mail);
    SetMailFieldValues(mail, values);
    if (dm.DokSQL.FindField(QStringLiteral("MAILATTACHICO")))
        SetMailValueOf(values, QStringLiteral("MAILATTACHICO"), message.AttachmentCount > 0 ? QStringLiteral("T") : QString());
    SetMailValueOf(values, QStringLiteral("FileName"), QStringLiteral("[automatisch].msg"));
    if (!TakeOverDocument(dm, values, showEditor, dmDropImport))
        return false;
    return WriteNewMailDocumentFile(dm, bytes);
}

bool ImportOutlookMessageData(TDModul &dm, const QByteArray &data, TStringList values, bool showEditor)
{
    QTemporaryDir dir(TempPath.isEmpty() ? QDir::tempPath() + QStringLiteral("/qvpdd") : TempPath + QStringLiteral("qvpdd"));
    if (!dir.isValid())
        throw Exception(MailNotReadableText());
    const QString file = dir.filePath(QStringLiteral("mail.msg"));
    try {
        WriteBinaryFile(file, data);
    } catch (const Exception &) {
        throw Exception(MailNotReadableText());
    }
    return ImportOutlookMessageFile(dm, file, values, showEditor);
}
