#pragma once
// Sending a finished internet mail to an SMTP server (libcurl): the server
// greets, STARTTLS is used when the server offers it, a login is given when
// a user is set, then the envelope (sender and every recipient, including
// those the mail's headers do not name) and the mail itself.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace shell {

struct SmtpServer
{
    QString host;
    int port = 25;
    QString user;        // empty: no login
    QString password;
    int timeoutMs = 30000;
};

struct SmtpResult
{
    enum Kind {
        Ok,
        Unreachable,        // no connection, no greeting or the login refused
        RecipientRefused,   // the server refused a recipient of the envelope
        Failed              // any other failure, also a connection lost on the way
    };
    Kind kind = Ok;
    int replyCode = 0;      // the server's last reply code, 0 when none came
    QString refused;        // the refused recipient's address
    QString message;        // what went wrong, for the user (English words of libcurl included)
    bool ok() const { return kind == Ok; }
};

// Whether this build's libcurl speaks SMTP.
bool smtpAvailable();
// Connects, greets, takes STARTTLS when offered and logs in; sends nothing.
SmtpResult smtpProbe(const SmtpServer &server);
// Sends mail (lines ended by CR LF) from sender to the recipients; nothing
// is sent when a recipient is refused.
SmtpResult smtpSend(const SmtpServer &server, const QString &sender, const QStringList &recipients,
                    const QByteArray &mail);

} // namespace shell
