#pragma once
// Mail documents from dropped mails: the administrator's mapping of mail
// headers to document fields, the date, and the new document with its file
// in the configured save format ([eMail] SaveFormat: 0 the raw text with the
// extension SaveFormatEx, 1 the raw text as ".eml", 2 ".txt" with the decoded
// text body or ".htm" with the decoded HTML body, the header before it).
#include "capture/dialogs/mail/mailheader.h"
#include "capture/dialogs/mail/mailparse.h"
#include "platform/runtime/stringlist.h"

class TDModul;

// Stores the mapped header values, the creation and the edit date in the
// value list (name=value lines, names compared without regard to case);
// Date becomes the mail's date in the display format (now when it cannot be
// read).
void SetMailFieldValues(TMailProperties &mail, TStringList &values);

// The extension (with its dot, empty for none) and the bytes of a mail
// document's file for a save format. Raw formats keep the bytes; format 2 is
// written as UTF-8 with CR LF line ends.
struct TMailFileContent
{
    QString Extension;
    QByteArray Bytes;
};
TMailFileContent BuildMailFileContent(const RMailProperties &mail, const QByteArray &raw, int saveFormat,
                                      const QString &saveFormatEx);

// Creates the document (the record editor shown when showEditor) and writes
// its file through a temporary file, so that a failed write leaves neither a
// partial file nor the document. False when the user cancelled the editor;
// raises Exception when the document cannot be found afterwards or its file
// cannot be written.
// The new document's file written with the mail's bytes (through a temporary
// file); when that fails the document and its reserved file are taken back
// and the error raised. Indexed at once in full-text mode 2.
bool WriteNewMailDocumentFile(TDModul &dm, const QByteArray &bytes);
bool SaveMailDocument(TDModul &dm, const TMailProperties &mail, TStringList &values, const QByteArray &raw, bool showEditor);

// Name=value helpers of a value list (names compared without regard to case).
QString MailValueOf(const TStringList &values, const QString &name);
void SetMailValueOf(TStringList &values, const QString &name, const QString &value);
