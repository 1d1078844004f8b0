#include "platform/shell/conversation.h"
#include "platform/runtime/paths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

// A folder of this user that nobody else may enter; with closeUp, rights of
// others are taken away first.
bool isOwnClosedFolder(const QByteArray &path, bool closeUp)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return closeUp && ::chmod(path.constData(), 0700) == 0;
}

// A folder of this user in which not everybody may make or rename things.
bool isOwnFolderClosedToOthers(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & S_IWOTH) == 0;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString conversationSocketFolder(QString *problem)
{
    if (problem)
        problem->clear();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isOwnClosedFolder(runtime, false))
        return withSlash(QFile::decodeName(runtime));
    // Without a runtime folder: a folder in the user's cache folder, which
    // no other user can make or take first, as one of the shared temporary
    // folder could be.
    const QString cache = ExcludeTrailingPathDelimiter(CacheFolder());
    const QString folder = cache + QStringLiteral("/sockets");
    const QByteArray own = QFile::encodeName(folder);
    ForceDirectories(cache);
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) {
        if (problem)
            *problem = QStringLiteral("Der Ordner \"%1\" für die Verbindungen mit anderen Programmen kann nicht angelegt "
                                      "werden: %2").arg(folder, QString::fromLocal8Bit(strerror(errno)));
        return QString();
    }
    if (!isOwnFolderClosedToOthers(QFile::encodeName(cache)) || !isOwnClosedFolder(own, true)) {
        if (problem)
            *problem = QStringLiteral("Der Ordner \"%1\" für die Verbindungen mit anderen Programmen gehört nicht Ihnen "
                                      "oder ist für andere Benutzer offen. Es werden keine Verbindungen zu anderen "
                                      "Programmen aufgebaut.").arg(folder);
        return QString();
    }
    return withSlash(folder);
}

QString conversationSocketName(const QString &service)
{
    const QString folder = conversationSocketFolder();
    if (folder.isEmpty())
        return QString();
    QString name = service.toLower();
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    return folder + QStringLiteral("quarvo-dde-") + name;
}

bool conversationPeerIsOwnUser(const QLocalSocket &socket)
{
    const qintptr fd = socket.socketDescriptor();
    ucred peer {};
    socklen_t size = sizeof peer;
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer
        && peer.uid == ::geteuid();
}

bool listenForConversation(QLocalServer &server, const QString &service)
{
    const QString name = conversationSocketName(service);
    if (name.isEmpty())
        return false;
    QLocalServer::removeServer(name);
    return server.listen(name);
}

TLineRead readConversationLine(QLocalSocket &socket, QByteArray &buffer, QByteArray &line)
{
    for (;;) {
        const qsizetype end = buffer.indexOf('\n');
        if (end >= MaxConversationLine || (end < 0 && buffer.size() >= MaxConversationLine))
            return TLineRead::TooLong;
        if (end >= 0) {
            line = buffer.left(end + 1);
            buffer.remove(0, end + 1);
            return TLineRead::Line;
        }
        const qint64 available = socket.bytesAvailable();
        if (available <= 0)
            return TLineRead::NoLine;
        buffer += socket.read(qMin<qint64>(available, MaxConversationLine - buffer.size()));
    }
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
    const QString name = conversationSocketName(m_service);
    if (name.isEmpty()) {
        CloseLink();
        return false;
    }
    m_socket->connectToServer(name);
    // A socket of another user's program is never talked to.
    if (!m_socket->waitForConnected(ConnectTimeoutMs) || !conversationPeerIsOwnUser(*m_socket)) {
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
        QByteArray line;
        const TLineRead read = readConversationLine(*m_socket, m_buffer, line);
        if (read == TLineRead::TooLong) {
            CloseLink();   // no program of ours answers that: the conversation ends
            return false;
        }
        if (read == TLineRead::Line) {
            QStringList answer = decodeConversationMessage(line);
            if (answer.value(1) == id) {
                answer.removeAt(1);
                reply = answer;
                return true;
            }
            // The late answer to an earlier message: the next line, while there is time.
            if (!deadline.hasExpired())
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
