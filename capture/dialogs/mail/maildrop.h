#pragma once
// Mails dropped on the window: raw-text mails (message/rfc822 data, ".eml"
// files) go through the mail parser into mail documents; Outlook messages
// (application/vnd.ms-outlook data, ".msg" files) are read by the message
// reader, their file kept byte for byte. The preset values of the drop point
// apply to every mail; the caller builds them.
#include "platform/runtime/stringlist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TDModul;
struct TMsgMessage;

// The drag formats of mails, in order of preference.
inline const QString MailDropFormatRfc822 = QStringLiteral("message/rfc822");
inline const QString MailDropFormatOutlook = QStringLiteral("application/vnd.ms-outlook");
QStringList MailDropFormats();
// ".eml" or ".msg", without regard to case.
bool IsMailFileName(const QString &fileName);
// What the user is told about a mail in no readable form.
QString MailNotReadableText();

// The values of a mail document: the mail document type (made as "EMail"
// when the database has none) as APPLNAME.
void PrepareMailValues(TDModul &dm, TStringList &values);

// One mail as a document. False when the user cancelled the record editor;
// raises Exception with MailNotReadableText() for a mail that cannot be read,
// and with the German reason when the document cannot be stored.
bool ImportRawMail(TDModul &dm, const QByteArray &raw, TStringList values, bool showEditor);
bool ImportOutlookMessageFile(TDModul &dm, const QString &messageFile, TStringList values, bool showEditor);
bool ImportOutlookMessageData(TDModul &dm, const QByteArray &data, TStringList values, bool showEditor);

// A message's values as the mail parser's: sender, recipients, subject, the
// delivery time as an internet date, the client "Outlook".
struct RMailProperties;
void MailPropertiesFromMsg(const TMsgMessage &message, RMailProperties &mail);
