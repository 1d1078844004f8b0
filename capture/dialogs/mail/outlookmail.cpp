#include "capture/dialogs/mail/outlookmail.h"
#include "capture/fulltext/ftimsg.h"
#include "documents/handling/docexec.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/config.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"

#include <QApplication>
#include <QFile>

namespace {

class TOutlookWaitCursor
{
public:
    TOutlookWaitCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TOutlookWaitCursor() { QApplication::restoreOverrideCursor(); }
    TOutlookWaitCursor(const TOutlookWaitCursor &) = delete;
    TOutlookWaitCursor &operator=(const TOutlookWaitCursor &) = delete;
};

bool outlookEditing(TDataSet &ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

} // namespace

QString OutlookMailMarker(int docId)
{
    return QStringLiteral("Quarvo Pro DocID=") + QString::number(docId);
}

QString OutlookNotAvailableText()
{
    return QStringLiteral("Outlook (Outlook.Application) steht hier nicht zur Verfügung.");
}

bool GetDocFieldText(TDModul &dm, const QString &fieldName, QString &text)
{
    text.clear();
    if (fieldName.trimmed().isEmpty())
        return false;
    TField *field = dm.DokSQL.FindField(fieldName.trimmed());
    if (!field || field->IsNull())
        return false;
    text = field->AsString();
    return !text.isEmpty();
}

void SetDocFieldIfExists(TDModul &dm, const QString &fieldName, const QString &text)
{
    if (fieldName.trimmed().isEmpty())
        return;
    if (TField *field = dm.DokSQL.FindField(fieldName.trimmed()))
        field->setAsString(text);
}

void UpdateRecordFromMsg(TDModul &dm, const TMsgMessage &message)
{
    SetDocFieldIfExists(dm, AdminCfg.FieldFrom, message.SenderName.isEmpty() ? message.SenderAddress : message.SenderName);
    SetDocFieldIfExists(dm, AdminCfg.FieldTo, message.DisplayTo);
    SetDocFieldIfExists(dm, AdminCfg.FieldSubject, message.Subject);
    SetDocFieldIfExists(dm, AdminCfg.FieldBody, message.Body);
    SetDocFieldIfExists(dm, AdminCfg.FieldClient, QStringLiteral("Outlook"));
    if (message.AttachmentCount > 0)
        SetDocFieldIfExists(dm, QStringLiteral("MAILATTACHICO"), QStringLiteral("T"));
}

bool CreateOutlookMail(const QString &, const QString &, const QString &, const QString &, const QString &)
{
    MessageDlg(OutlookNotAvailableText(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
}

bool CreateMailDocument(TDModul &dm)
{
    const QString templateFile = GetTemplateFile();
    TField *fileName = dm.DokSQL.FindField(QStringLiteral("FILENAME"));
    if (fileName && fileName->AsString() == AutoFileNameTag && !templateFile.isEmpty())
        fileName->setAsString(AutoFileNameTag + ExtractFileExt(templateFile));
    if (outlookEditing(dm.DokSQL))
        dm.DokSQL.Post();
    dm.ShowNewDocumentInSearch();

    bool result = true;
    const QString file = dm.GetDocFileName();
    if (!templateFile.isEmpty() && !file.isEmpty() && !file.startsWith(AutoFileNameTag) && !FileExists(file))
        result = CreateFileFromTemplate(templateFile, file);
    if (FileExists(file))
        SetReadOnlyAttr(file, 0);

    if (AdminCfg.MailClient.compare(QStringLiteral("Outlook.Application"), Qt::CaseInsensitive) == 0) {
        QString to, body, subject;
        GetDocFieldText(dm, AdminCfg.FieldTo, to);
        GetDocFieldText(dm, AdminCfg.FieldBody, body);
        GetDocFieldText(dm, AdminCfg.FieldSubject, subject);
        result = CreateOutlookMail(templateFile, file, to, body, subject);
        // Only a mail that was made is marked as one kept in the mail program:
        // a failed one stays a plain mail document, which opens as its file.
        if (result && fileName && !fileName->AsString().startsWith(OutlookFilePrefix)) {
            dm.DokSQL.Edit();
            fileName->setAsString(OutlookFilePrefix + fileName->AsString());
            dm.DokSQL.Post();
        }
    }
    return result;
}

void OpenOutlookMail(TDModul &dm, const QString &fileName)
{
    const TOutlookWaitCursor wait;
    const qsizetype at = fileName.indexOf(OutlookFilePrefix);
    const QString messageFile = at < 0 ? fileName : fileName.mid(at + OutlookFilePrefix.size());
    TMsgMessage message;
    if (messageFile.isEmpty() || !FileExists(messageFile) || !ReadMsgMessage(messageFile, message)) {
        MessageDlg(QStringLiteral("Die Mail wurde in Outlook nicht gefunden."), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    TField *field = dm.DokSQL.FindField(QStringLiteral("FILENAME"));
    if (!outlookEditing(dm.DokSQL))
        dm.DokSQL.Edit();
    if (field && field->AsString().startsWith(OutlookFilePrefix))
        field->setAsString(field->AsString().mid(OutlookFilePrefix.size()));
    UpdateRecordFromMsg(dm, message);
    dm.DokSQL.Post();
    StartDocumentFile(dm, dm.GetDocFileName(), QStringLiteral("open"));
}
