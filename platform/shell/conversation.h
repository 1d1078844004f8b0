#pragma once
// Conversations with other programs over a local socket, with the verbs of the
// classic DDE client: connect to a service and topic, execute command lines,
// poke and request items.
//
// A program that offers a service listens on the local socket
// conversationSocketName(service), in a folder only its user may enter; both
// ends talk only to a program of their own user (the other end's user is
// asked of the system). Each message is one line of fields
// separated by tabs; tabs, line breaks and backslashes inside a field are
// written as \t, \n and \\. The client sends
//   CONNECT <n> <topic>     EXEC <n> <command>     POKE <n> <item> <data>
//   REQUEST <n> <item>
// where n numbers the messages of the conversation, and the server answers
// each with ACK <n> or NACK <n>; a request is answered with DATA <n> <value> or
// NACK <n>. An answer that comes after its time-out carries an old number and
// is never taken for the answer to a later message. A line longer than
// MaxConversationLine ends the conversation.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace shell {

// The folder of the sockets, with its trailing "/": XDG_RUNTIME_DIR when it
// is this user's folder that nobody else may enter, else "sockets" in the
// program's cache folder, made for this user alone (its rights closed again
// when they were opened). Empty when neither is to be had (the folder belongs
// to another user, or everybody may write in the cache folder): problem then
// tells why, in a sentence for the user.
QString conversationSocketFolder(QString *problem = nullptr);
// The socket of a service in that folder (service names compare
// case-insensitively); empty without the folder.
QString conversationSocketName(const QString &service);
// The program at the other end of a connected socket runs as this
// program's user.
bool conversationPeerIsOwnUser(const QLocalSocket &socket);
// Offers a service: a socket left behind by an ended program of that name
// goes first. False without the folder or when the socket cannot be made.
bool listenForConversation(QLocalServer &server, const QString &service);

// The longest message line either end takes (1 MB with its line break).
constexpr qsizetype MaxConversationLine = 1 << 20;
enum class TLineRead {
    Line,      // line holds the next message line, with its line break
    NoLine,    // what has come so far ends in the middle of a line
    TooLong,   // the line is longer than MaxConversationLine: end the conversation
};
// Takes what the socket has read into buffer (never more than one line's
// room) and the next whole line off it.
TLineRead readConversationLine(QLocalSocket &socket, QByteArray &buffer, QByteArray &line);

// One message line (with its line break) and back.
QByteArray encodeConversationMessage(const QStringList &fields);
QStringList decodeConversationMessage(const QByteArray &line);

class TDdeClientConv
{
public:
    TDdeClientConv();
    ~TDdeClientConv();
    TDdeClientConv(const TDdeClientConv &) = delete;
    TDdeClientConv &operator=(const TDdeClientConv &) = delete;

    // Sets service and topic for the next OpenLink; closes an open link.
    bool SetLink(const QString &service, const QString &topic);
    QString DdeService() const { return m_service; }
    QString DdeTopic() const { return m_topic; }

    // Connects and asks for the topic; false when no program offers the
    // service or it refuses the topic. Waits at most ConnectTimeoutMs.
    bool OpenLink();
    void CloseLink();
    bool IsOpen() const;

    // Sends one command line and waits at most timeoutMs for its answer; true
    // when the program accepted it. A time-out or a closed link gives false.
    enum class Answer { Accepted, Rejected, TimedOut, NoLink };
    Answer ExecuteTransaction(const QString &command, int timeoutMs);
    // The plain execute: the command is sent and its answer awaited up to
    // PlainTimeoutMs; true when accepted.
    bool ExecuteMacro(const QString &command);
    bool PokeData(const QString &item, const QString &data);
    // The item's value; empty when the program has none or does not answer.
    QString RequestData(const QString &item);

    int ConnectTimeoutMs = 1000;
    int PlainTimeoutMs = 5000;

private:
    bool transact(const QStringList &message, int timeoutMs, QStringList &reply, bool &timedOut);

    std::unique_ptr<QLocalSocket> m_socket;
    QString m_service;
    QString m_topic;
    QByteArray m_buffer;
    quint64 m_sequence = 0;
};

} // namespace shell
