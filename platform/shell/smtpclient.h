#pragma once
// Sending a finished internet mail to an SMTP server (libcurl): the server
// greets, the connection is encrypted as the server's settings say, a login
// is given when a user is set, then the envelope (sender and every recipient, including
// those the mail's headers do not name) and the mail itself.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

// How the connection is encrypted: Offered takes STARTTLS when the server
// offers it; StartTls requires it; Tls speaks TLS from the first byte
// (SMTPS, commonly port 465).
enum class SmtpEncryption { Offered, None, StartTls, Tls };

struct SmtpServer
{
    QString host;
    int port = 25;
    SmtpEncryption encryption = SmtpEncryption::Offered;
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
        Failed,             // any other failure, also a connection lost on the way
        Unknown             // the mail was sent whole but the server's answer to it
                            // never came: it may have been delivered
    };
    Kind kind = Ok;
    int replyCode = 0;      // the server's last reply code, 0 when none came
    QString refused;        // the refused recipient's address
    QString message;        // what went wrong, for the user (the server's own reply, else
                            // the English words of libcurl)
    QString reply;          // the server's last reply line ("250 OK ..."), empty when none came
    bool ok() const { return kind == Ok; }
};

// Whether this build's libcurl speaks SMTP.
bool smtpAvailable();
// Connects, greets, encrypts and logs in; sends nothing.
SmtpResult smtpProbe(const SmtpServer &server);
// Called while the mail's bytes go out (on the sending thread): how many of
// how many were handed to the connection.
using SmtpProgressFn = std::function<void(qint64 sent, qint64 total)>;

// Sends mail (lines ended by CR LF) from sender to the recipients; nothing
// is sent when a recipient is refused. Blocks until the server has answered
// or given up: a window calls it on a thread of its own.
SmtpResult smtpSend(const SmtpServer &server, const QString &sender, const QStringList &recipients,
                    const QByteArray &mail, const SmtpProgressFn &progress = {});

} // namespace shell
