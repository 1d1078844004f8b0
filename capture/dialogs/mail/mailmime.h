#pragma once
// The MIME structure of a mail (RFC 2045-2046, RFC 2231 parameters): the
// header split from the body, the parameters of Content-Type and
// Content-Disposition, the transfer encodings, and the walk over the parts.
// Used by the mail parser; bounded in nesting and number of parts.
#include "capture/dialogs/mail/mailparse.h"

#include <QByteArrayView>
#include <QMap>

// The value of a hexadecimal digit, -1 for any other character.
int MailHexDigit(char c);

struct TMailSplit
{
    QByteArrayView Header;   // up to and with the line break of the last header line
    QByteArrayView Body;     // after the empty line (or from the first line that is no header)
    bool HasBody = false;
};
// The header ends at the first empty line or at the first line that is
// neither a header field ("name:") nor the folded continuation of one.
TMailSplit SplitMailHeader(QByteArrayView raw);

// A structured header value: "type/subtype; name=value; ..." with quoted
// strings and RFC 2231 continuations and charsets joined and decoded.
struct TMimeHeaderValue
{
    QByteArray Value;                 // lower case, blanks removed ("text/plain", "attachment")
    QMap<QByteArray, QString> Params; // by lower-case name
};
TMimeHeaderValue ParseMimeHeaderValue(const QByteArray &value);

// Content-Transfer-Encoding applied leniently (characters outside base64's
// alphabet skipped, a bad "=" of quoted-printable kept as written).
QByteArray DecodeTransferEncoding(QByteArrayView body, const QByteArray &encoding);

struct TMimeContent
{
    QString TextBody;
    QString HtmlBody;
    QStringList AttachmentNames;
};
constexpr int MaxMimeDepth = 32;
constexpr int MaxMimeParts = 10000;
// Walks the parts below a header and its body.
void ReadMimeContent(const QList<TMailHeaderField> &fields, QByteArrayView body, TMimeContent &content);
