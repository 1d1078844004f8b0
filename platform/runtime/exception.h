#pragma once
// The program's error family. Every error the program raises derives from
// Exception; EAbort is the silent abort that event handlers use to reject an
// action without a message.
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(QString message, int helpContext = 0)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_helpContext(helpContext) {}
    const QString &message() const { return m_message; }
    int helpContext() const { return m_helpContext; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_helpContext = 0;
};

// Silent abort: callers catch it and stop without showing anything.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A value could not be converted (text to number, date, ...).
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A Variant could not be turned into the asked type.
class EVariantError : public Exception
{
public:
    using Exception::Exception;
};

// An index or argument out of range.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

// An invalid floating-point operation (rounding NaN or an infinite value).
class EInvalidOp : public Exception
{
public:
    using Exception::Exception;
};

// A file could not be read, written, created or renamed.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
};

// Stored data that cannot be read: a form text with bad syntax, an unknown
// class or property or a value of the wrong kind, a damaged criteria stream.
class EReadError : public Exception
{
public:
    using Exception::Exception;
};

// Raises the silent abort.
[[noreturn]] inline void Abort() { throw EAbort(); }
