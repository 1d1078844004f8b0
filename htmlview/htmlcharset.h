#pragma once
// The character set of a page: which one its bytes are in, and the bytes as
// Unicode text. The order: a byte order mark (UTF-8, UTF-16 LE/BE), the charset
// the caller knows (a mail part's or a server's), a META charset or content
// type in the page's head, then UTF-8 when the bytes are valid UTF-8, else
// Windows-1252.
#include <QByteArray>
#include <QString>

enum class THtmlCharsetSource { ByteOrderMark, Caller, Meta, Guess };

struct THtmlCharset {
    QByteArray Name;  // canonical lower-case name: "utf-8", "utf-16le", "utf-16be", "windows-1252", or an ICU name
    THtmlCharsetSource Source = THtmlCharsetSource::Guess;
    int BomLength = 0;
};

// The charset name given in a META tag's content ("text/html; charset=utf-8");
// empty when none.
QByteArray CharsetFromContentType(const QByteArray &Content);
// The charset a page declares in its first 4 KB (META charset or http-equiv
// Content-Type); empty when none.
QByteArray DeclaredHtmlCharset(const QByteArray &Data);
// The charset of Data by the order above. CallerCharset and declared names that
// are not known fall through to the next rule. Html: look for META tags.
// LeaveGuess: the last rule is not applied (Name stays empty), for a caller
// that checks the bytes itself.
THtmlCharset DetectCharset(const QByteArray &Data, const QString &CallerCharset, bool Html, bool LeaveGuess = false);
// Data decoded in Charset (the byte order mark left out). Windows-1252 keeps
// every byte, controls and all; malformed UTF-8 becomes U+FFFD.
QString DecodeWithCharset(const QByteArray &Data, const THtmlCharset &Charset);
// Decodes Bytes (UTF-8 when Utf8, else Windows-1252) into Out, which has room
// for Bytes.size() units; the count of units written, -1 for malformed UTF-8.
qsizetype DecodeUnitsInto(QByteArrayView Bytes, bool Utf8, char16_t *Out);
// Both steps.
QString DecodeHtmlBytes(const QByteArray &Data, const QString &CallerCharset = QString(), bool Html = true);
