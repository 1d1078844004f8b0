#pragma once
// Loading the content of a web address (http or https, through libcurl) into
// memory, within a time limit and a size limit: a server that does not
// answer, or sends more than the limit, ends the load with an error instead
// of holding the caller or filling the memory. Redirects are followed to
// http and https addresses only; other schemes (file, ftp, ...) are refused.
#include <QByteArray>
#include <QString>

namespace shell {

struct HttpFetchLimits
{
    int timeoutMs = 30000;                 // the whole load, connection included
    qint64 maxBytes = 64 * 1024 * 1024;    // the content, as it arrives
};

struct HttpFetchResult
{
    enum Kind {
        Ok,
        BadAddress,    // no http or https address
        Unreachable,   // no connection (the host unknown, nothing listening)
        TimedOut,      // no whole answer within the time limit
        TooLarge,      // more content than the size limit
        HttpError,     // the server answered with a status of 400 or more
        Failed         // anything else (a broken answer, a connection lost)
    };
    Kind kind = Ok;
    int httpStatus = 0;     // the last answer's status, 0 when none came
    QByteArray content;     // the whole content (only when ok)
    QString contentType;    // the server's Content-Type, as it sent it
    QString message;        // what went wrong, in German for the user
    bool ok() const { return kind == Ok; }
};

// Blocks until the content is loaded or a limit is reached.
HttpFetchResult httpFetch(const QString &url, const HttpFetchLimits &limits = {});

} // namespace shell
