#pragma once
// The pieces of an outgoing mail: recipients written by the user turned into
// addresses, attachment display names, the internet mail itself (MIME, UTF-8)
// and the "mailto:" address (RFC 6068) handed to the desktop's mail program.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct TMailAddress
{
    QString name;      // display name, may be empty
    QString address;   // local@domain
    // "Name <address>" or the bare address: what the user reads and what
    // ResolveMailAddress takes again.
    QString DisplayText() const;
};

// A recipient as typed: "a@b.de", "<a@b.de>", "Name <a@b.de>", "\"Name\" <a@b.de>",
// "[SMTP:a@b.de]" (brackets and the address type removed). False for a name
// without an address, several addresses or characters no address may hold.
bool ResolveMailAddress(const QString &entry, TMailAddress &resolved);

// An attachment's display name cut to at most 12 characters: when the last
// "." comes after the 9th character the part before it keeps its last 8
// characters, then the whole keeps its last 12; leading dots go.
QString TruncateAttachmentName(const QString &name);

struct TMailAttachment
{
    QString path;
    QString displayName;
};

struct TOutgoingMail
{
    TMailAddress from;
    QList<TMailAddress> to, cc;   // blind copies stay out of the headers
    QString subject;
    QString text;
    QList<TMailAttachment> attachments;
    bool acknowledge = false;     // Disposition-Notification-To the sender
    QDateTime date;               // the current time when invalid
};

// The mail with CR LF line ends. False with missingFile set when an
// attachment cannot be read.
bool ComposeMail(const TOutgoingMail &mail, QByteArray &composed, QString *missingFile = nullptr);

// "mailto:" + the addresses (every double quote removed, each percent-encoded,
// joined by ",") + "?subject=" + the subject + "&attachment=" + the paths
// joined by "," (a path with a blank, comma or double quote in double quotes)
// + "&body=" + the text; every value percent-encoded as UTF-8, line ends as
// CR LF.
QString MailtoUri(const QStringList &recipients, const QString &subject, const QStringList &attachments,
                  const QString &body);
