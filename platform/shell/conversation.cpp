#include "platform/shell/conversation.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace shell {

QString conversationSocketName(const QString &service)
{
    QString name = service.toLower();
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    return QStringLiteral("quarvo-dde-") + name;
}

QByteArray encodeConversationMessage(const QStringList &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '\t';
        const QByteArray f = fields.at(i).toUtf8();
        for (char c : f) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
            }
        }
    }
    out += '\n';
    return out;
}

QStringList decodeConversationMessage(const QByteArray &line)
{
    QStringList fields;
    QByteArray current;
    QByteArray l = line;
    if (l.endsWith('\n'))
        l.chop(1);
    for (qsizetype i = 0; i < l.size(); ++i) {
        const char c = l.at(i);
        if (c == '\t') {
            fields << QString::fromUtf8(current);
            current.clear();
        } else if (c == '\\' && i + 1 < l.size()) {
            const char n = l.at(++i);
            current += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            current += c;
        }
    }
    fields << QString::fromUtf8(current);
    return fields;
}

TDdeClientConv::TDdeClientConv() = default;
TDdeClientConv::~TDdeClientConv() = default;

bool TDdeClientConv::SetLink(const QString &service, const QString &topic)
{
    CloseLink();
    m_service = service;
    m_topic = topic;
    return true;
}

bool TDdeClientConv::IsOpen() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

bool TDdeClientConv::OpenLink()
{
    CloseLink();
    if (m_service.isEmpty())
        return false;
    m_socket = std::make_unique<QLocalSocket>();
    m_socket->connectToServer(conversationSocketName(m_service));
    if (!m_socket->waitForConnected(ConnectTimeoutMs)) {
        CloseLink();
        return false;
    }
    QStringList reply;
    bool timedOut = false;
    if (!transact({QStringLiteral("CONNECT"), m_topic}, ConnectTimeoutMs, reply, timedOut)
        || reply.value(0) != u"ACK") {
        CloseLink();
        return false;
    }
    return true;
}

void TDdeClientConv::CloseLink()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    m_buffer.clear();
    m_sequence = 0;
}

bool TDdeClientConv::transact(const QStringList &message, int timeoutMs, QStringList &reply, bool &timedOut)
{
    timedOut = false;
    if (!IsOpen())
        return false;
    const QString id = QString::number(++m_sequence);
    QStringList numbered = message;
    numbered.insert(1, id);
    m_socket->write(encodeConversationMessage(numbered));
    QDeadlineTimer deadline(timeoutMs);
    if (!m_socket->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) {
        timedOut = m_socket->state() == QLocalSocket::ConnectedState;
        return false;
    }
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n');
        if (nl >= 0) {
            QStringList answer = decodeConversationMessage(m_buffer.left(nl + 1));
            m_buffer.remove(0, nl + 1);
            if (answer.value(1) != id)
                continue;   // the late answer to an earlier message
            answer.removeAt(1);
            reply = answer;
            return true;
        }
        if (m_socket->bytesAvailable() > 0) {
            m_buffer += m_socket->readAll();
            continue;
        }
        if (deadline.hasExpired() || m_socket->state() != QLocalSocket::ConnectedState) {
            timedOut = m_socket->state() == QLocalSocket::ConnectedState;
            return false;
        }
        m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

TDdeClientConv::Answer TDdeClientConv::ExecuteTransaction(const QString &command, int timeoutMs)
{
    if (!IsOpen())
        return Answer::NoLink;
    QStringList reply;
    bool timedOut = false;
    if (!transact({QStringLiteral("EXEC"), command}, timeoutMs, reply, timedOut)) {
        if (!timedOut)
            CloseLink();   // the program closed the link
        return timedOut ? Answer::TimedOut : Answer::NoLink;
    }
    return reply.value(0) == u"ACK" ? Answer::Accepted : Answer::Rejected;
}

bool TDdeClientConv::ExecuteMacro(const QString &command)
{
    return ExecuteTransaction(command, PlainTimeoutMs) == Answer::Accepted;
}

bool TDdeClientConv::PokeData(const QString &item, const QString &data)
{
    QStringList reply;
    bool timedOut = false;
    return transact({QStringLiteral("POKE"), item, data}, PlainTimeoutMs, reply, timedOut) && reply.value(0) == u"ACK";
}

QString TDdeClientConv::RequestData(const QString &item)
{
    QStringList reply;
    bool timedOut = false;
    if (!transact({QStringLiteral("REQUEST"), item}, PlainTimeoutMs, reply, timedOut) || reply.value(0) != u"DATA")
        return QString();
    return reply.value(1);
}

} // namespace shell
