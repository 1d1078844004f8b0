#pragma once
// Internet mails (RFC 5322 / MIME) as dropped on the window: the header split
// from the body, folded header lines joined, the interesting headers taken
// out and their encoded words (RFC 2047) decoded, and the MIME structure
// walked for the text body, the HTML body and the attachment names.
//
// A mail is a file someone else wrote: every reading is bounded (nesting
// depth, number of parts), bad encodings are kept as written, and the
// function never fails.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct RMailProperties
{
    QString From;          // "From", decoded
    QString To;            // "To", else "Newsgroups", else "<Mailbox-Besitzer>"; decoded
    QString Subject;       // "Subject", decoded
    QString Client;        // the mail program the mail came from, set by the reader
    QString Mailer;        // "X-Mailer", else "<unbekannt>"
    QString ContentType;   // "Content-Type"
    QString Date;          // "Date"; after SetMailFieldValues in the display format
    QString MimeVersion;   // "MIME-Version"
    QString Header;        // the header lines as received, each followed by CR LF
    QString Body;          // the lines after the header, each preceded by CR LF

    // The MIME content (with a MIME-Version; without one the body is the text).
    QString TextBody;             // the first text/plain part that is no attachment, decoded
    QString HtmlBody;             // the first text/html part that is no attachment, decoded
    QStringList AttachmentNames;  // the file names of the parts, in their order
};

// A record that holds one mail: the readers keep their working copy in it.
struct TMailProperties
{
    RMailProperties Mail;
};

// Fills every field but Client from the raw mail text. Without MIME-Version
// no encoded word is decoded and the body is the text as it stands.
void ParseMailText(const QByteArray &raw, RMailProperties &mail);

// The header fields of a header block (folded lines joined), in their order:
// name and raw value (leading and trailing blanks removed).
struct TMailHeaderField
{
    QByteArray Name;
    QByteArray Value;
};
QList<TMailHeaderField> ParseMailHeaderFields(const QByteArray &header);

// The text with its encoded words ("=?charset?Q|B?text?=") decoded; blanks
// between two encoded words are dropped. A word of an unknown charset or with
// a bad encoding stays as written.
QString DecodeEncodedWords(const QString &text);
// Base64 (RFC 2045); ok false (and an empty result) on characters outside the
// alphabet, a length that is no multiple of four or misplaced padding.
QByteArray DecodeBase64(const QByteArray &text, bool *ok = nullptr);
// The Q form of an encoded word: "_" a blank, "=" and two hexadecimal digits
// that byte; ok false on any other "=".
QByteArray DecodeQuotedWord(const QByteArray &text, bool *ok = nullptr);
// Bytes of a charset as text: every charset Qt knows, Windows-1252 by the
// program's own table; ok false for an unknown one (the bytes then read as
// UTF-8 when valid, else Windows-1252).
QString DecodeCharset(const QByteArray &bytes, const QByteArray &charset, bool *ok = nullptr);
