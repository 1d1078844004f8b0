// A program that offers a conversation service for tests. It records every
// message it is sent, one line each, in the log file, and answers as told:
//   --service NAME        a service it offers (required; repeatable, each
//                         service answers alike)
//   --topic T             the only topic it accepts (any when not given)
//   --log FILE            where the messages are recorded
//   --reject N            rejects the first N command lines
//   --reject-text TEXT    rejects every command line that contains TEXT
//   --delay-ms MS         answers each command line only after MS
//   --close-on TEXT       closes the link, without an answer, on a line containing TEXT
//   --item NAME=VALUE     the value of a requested item (repeatable; the name
//                         ends at the last "=", so it may hold "=" itself)
//   --copy-on TEXT        after accepting a command line containing TEXT, copies
//                         the files of the --copy options that follow it, in
//                         their order (a program writing its results, the one
//                         it is waited for last); repeatable
//   --copy FROM>TO        one file to copy for the last --copy-on
//   --copy-delay-ms MS    waits MS before each copy
//   --listen-after-ms MS  offers the service only after MS, as a slow program would
//   --quit-on TEXT        ends the program after accepting a line containing TEXT
//   --flood-bytes N       answers the first message with N bytes without a line
//                         end, as long as the other end takes them, and records
//                         "FLOOD <bytes taken>"
//   --socket PATH         listens on that socket instead of the service's own
//   --any-user            talks to programs of every user
//                         (the last two: a program planting a socket where it
//                         does not belong)
// Like every program offering a service, it talks only to programs of its own
// user and ends a connection whose line grows too long.
#include "platform/shell/conversation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct CopyRule
{
    QString text;
    QList<std::pair<QString, QString>> files;   // from, to
};

struct Script
{
    QStringList services;
    QList<CopyRule> copyRules;
    int copyDelayMs = 0;
    QString topic, log, rejectText, closeOn, quitOn, socketPath;
    qint64 floodBytes = 0;
    bool anyUser = false;
    int reject = 0;
    int delayMs = 0;
    int listenAfterMs = 0;
    QHash<QString, QString> items;
};

void record(const Script &script, const QStringList &fields)
{
    if (script.log.isEmpty())
        return;
    QFile f(script.log);
    if (f.open(QIODevice::Append))
        f.write(shell::encodeConversationMessage(fields));
}

// Sends bytes without a line end while the other end takes them.
void flood(const Script &script, QLocalSocket &socket)
{
    const QByteArray chunk(64 * 1024, 'x');
    qint64 taken = 0;
    while (taken < script.floodBytes && socket.state() == QLocalSocket::ConnectedState) {
        socket.write(chunk);
        if (!socket.waitForBytesWritten(5000))
            break;
        taken += chunk.size();
    }
    record(script, {QStringLiteral("FLOOD"), QString::number(taken)});
}

// Copies a rule's files one after the other, each replacing what is there.
void copyFiles(const Script &script, const CopyRule &rule)
{
    for (const auto &[from, to] : rule.files) {
        if (script.copyDelayMs > 0)
            QThread::msleep(script.copyDelayMs);
        QDir().mkpath(QFileInfo(to).absolutePath());
        const QString part = to + QStringLiteral(".part");
        QFile::remove(part);
        const bool copied = QFile::copy(from, part) && (!QFile::exists(to) || QFile::remove(to)) && QFile::rename(part, to);
        record(script, {copied ? QStringLiteral("COPIED") : QStringLiteral("COPY-FAILED"), to});
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Script script;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == u"--any-user") {
            script.anyUser = true;
            continue;
        }
        if (i + 1 >= args.size())
            break;
        const QString &key = args.at(i);
        const QString &value = args.at(++i);
        if (key == u"--service") script.services << value;
        else if (key == u"--copy-on") script.copyRules.append({value, {}});
        else if (key == u"--copy" && !script.copyRules.isEmpty())
            script.copyRules.last().files.append({value.section(u'>', 0, 0), value.section(u'>', 1)});
        else if (key == u"--copy-delay-ms") script.copyDelayMs = value.toInt();
        else if (key == u"--topic") script.topic = value;
        else if (key == u"--log") script.log = value;
        else if (key == u"--reject") script.reject = value.toInt();
        else if (key == u"--reject-text") script.rejectText = value;
        else if (key == u"--delay-ms") script.delayMs = value.toInt();
        else if (key == u"--close-on") script.closeOn = value;
        else if (key == u"--quit-on") script.quitOn = value;
        else if (key == u"--listen-after-ms") script.listenAfterMs = value.toInt();
        else if (key == u"--item") script.items.insert(value.section(u'=', 0, -2), value.section(u'=', -1));
        else if (key == u"--flood-bytes") script.floodBytes = value.toLongLong();
        else if (key == u"--socket") script.socketPath = value;
    }
    if (script.services.isEmpty()) {
        std::fprintf(stderr, "--service fehlt\n");
        return 2;
    }
    record(script, {QStringLiteral("STARTED")});

    std::vector<std::unique_ptr<QLocalServer>> servers;
    for (qsizetype i = 0; i < (script.socketPath.isEmpty() ? script.services.size() : 1); ++i)
        servers.push_back(std::make_unique<QLocalServer>());
    int rejectsLeft = script.reject;
    for (const auto &owned : servers) {
        QLocalServer *server = owned.get();
        QObject::connect(server, &QLocalServer::newConnection, [&, server] {
            while (QLocalSocket *socket = server->nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                if (!script.anyUser && !shell::conversationPeerIsOwnUser(*socket)) {
                    record(script, {QStringLiteral("REFUSED")});
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [&, socket, buffer] {
                    for (;;) {
                        QByteArray line;
                        const shell::TLineRead read = shell::readConversationLine(*socket, *buffer, line);
                        if (read == shell::TLineRead::TooLong) {
                            record(script, {QStringLiteral("TOO-LONG")});
                            socket->abort();
                            return;
                        }
                        if (read != shell::TLineRead::Line)
                            return;
                        if (script.floodBytes > 0) {
                            flood(script, *socket);
                            return;
                        }
                        QStringList m = shell::decodeConversationMessage(line);
                        const QString id = m.value(1);
                        if (m.size() > 1)
                            m.removeAt(1);   // the log holds the messages without their numbers
                        record(script, m);
                        const QString verb = m.value(0);
                        QStringList answer{QStringLiteral("ACK")};
                        if (verb == u"CONNECT") {
                            if (!script.topic.isEmpty() && m.value(1).compare(script.topic, Qt::CaseInsensitive) != 0)
                                answer = {QStringLiteral("NACK")};
                        } else if (verb == u"EXEC") {
                            const QString line = m.value(1);
                            if (!script.closeOn.isEmpty() && line.contains(script.closeOn)) {
                                socket->disconnectFromServer();
                                return;
                            }
                            if (script.delayMs > 0)
                                QThread::msleep(script.delayMs);
                            if (rejectsLeft > 0) {
                                --rejectsLeft;
                                answer = {QStringLiteral("NACK")};
                            } else if (!script.rejectText.isEmpty() && line.contains(script.rejectText)) {
                                answer = {QStringLiteral("NACK")};
                            }
                            if (answer.first() == u"ACK")
                                for (const CopyRule &rule : std::as_const(script.copyRules))
                                    if (line.contains(rule.text))
                                        QTimer::singleShot(0, &app, [&script, rule] { copyFiles(script, rule); });
                            if (answer.first() == u"ACK" && !script.quitOn.isEmpty() && line.contains(script.quitOn)) {
                                answer.insert(1, id);
                                socket->write(shell::encodeConversationMessage(answer));
                                socket->flush();
                                QTimer::singleShot(0, &app, &QCoreApplication::quit);
                                return;
                            }
                        } else if (verb == u"REQUEST") {
                            const auto it = script.items.constFind(m.value(1));
                            answer = it == script.items.constEnd() ? QStringList{QStringLiteral("NACK")}
                                                                    : QStringList{QStringLiteral("DATA"), *it};
                        }
                        answer.insert(1, id);
                        socket->write(shell::encodeConversationMessage(answer));
                        socket->flush();
                    }
                });
            }
        });
    }
    QTimer::singleShot(script.listenAfterMs, &app, [&] {
        for (size_t i = 0; i < servers.size(); ++i) {
            QLocalServer &server = *servers[i];
            const bool listening = script.socketPath.isEmpty()
                                       ? shell::listenForConversation(server, script.services.at(qsizetype(i)))
                                       : server.listen(script.socketPath);
            if (!listening) {
                std::fprintf(stderr, "listen: %s\n", qPrintable(server.errorString()));
                record(script, {QStringLiteral("NOT-LISTENING")});
                QCoreApplication::exit(3);
                return;
            }
        }
    });
    return app.exec();
}
