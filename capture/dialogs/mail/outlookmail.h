#pragma once
// Mail documents kept as Outlook messages. Outlook's object model does not
// exist here: a new mail document gets its file from the template, and a
// document whose file name still starts with "Outlook.Application:" is
// finished from the ".msg" file behind that prefix when it exists.
#include <QString>

class TDModul;
struct TMsgMessage;

inline const QString OutlookFilePrefix = QStringLiteral("Outlook.Application:");

// "Quarvo Pro DocID=" and the id.
QString OutlookMailMarker(int docId);
QString OutlookNotAvailableText();

// The current document's field value as text; empty for an empty name or value.
bool GetDocFieldText(TDModul &dm, const QString &fieldName, QString &text);
// Sets the field when the name is not empty and the document table has it.
void SetDocFieldIfExists(TDModul &dm, const QString &fieldName, const QString &text);
// The mapped values of a message into the current document record (which the
// caller has in edit state): [eMail] FieldFrom, FieldTo, FieldSubject,
// FieldBody, FieldClient ("Outlook") and MAILATTACHICO.
void UpdateRecordFromMsg(TDModul &dm, const TMsgMessage &message);

// Finishes a new mail document after the record editor: its file name from
// the template, the post, the file from the template. With [eMail]
// MailClient "Outlook.Application" the mail cannot be written in Outlook: the
// user is told, the file name gets the Outlook prefix and the result is false.
bool CreateMailDocument(TDModul &dm);
// Tells the user that Outlook is not available; false, nothing is sent.
bool CreateOutlookMail(const QString &templateFile, const QString &documentFile, const QString &recipient,
                       const QString &body, const QString &subject);
// Opens a mail document whose file name has the Outlook prefix: the ".msg"
// behind it, when it exists, becomes the document's file, its values go into
// the record and it is opened; else "Die Mail wurde in Outlook nicht gefunden.".
void OpenOutlookMail(TDModul &dm, const QString &fileName);
