// A program that offers a conversation service for tests. It records every
// message it is sent, one line each, in the log file, and answers as told:
//   --service NAME        the service it offers (required)
//   --topic T             the only topic it accepts (any when not given)
//   --log FILE            where the messages are recorded
//   --reject N            rejects the first N command lines
//   --reject-text TEXT    rejects every command line that contains TEXT
//   --delay-ms MS         answers each command line only after MS
//   --close-on TEXT       closes the link, without an answer, on a line containing TEXT
//   --item NAME=VALUE     the value of a requested item (repeatable)
//   --listen-after-ms MS  offers the service only after MS, as a slow program would
//   --quit-on TEXT        ends the program after accepting a line containing TEXT
#include "platform/shell/conversation.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

struct Script
{
    QString service, topic, log, rejectText, closeOn, quitOn;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Script script;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &key = args.at(i);
        const QString &value = args.at(i + 1);
        if (key == u"--service") script.service = value;
        else if (key == u"--topic") script.topic = value;
        else if (key == u"--log") script.log = value;
        else if (key == u"--reject") script.reject = value.toInt();
        else if (key == u"--reject-text") script.rejectText = value;
        else if (key == u"--delay-ms") script.delayMs = value.toInt();
        else if (key == u"--close-on") script.closeOn = value;
        else if (key == u"--quit-on") script.quitOn = value;
        else if (key == u"--listen-after-ms") script.listenAfterMs = value.toInt();
        else if (key == u"--item") script.items.insert(value.section(u'=', 0, 0), value.section(u'=', 1));
    }
    if (script.service.isEmpty()) {
        std::fprintf(stderr, "--service fehlt\n");
        return 2;
    }
    record(script, {QStringLiteral("STARTED")});

    QLocalServer server;
    int rejectsLeft = script.reject;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [&, socket] {
                while (socket->canReadLine()) {
                    QStringList m = shell::decodeConversationMessage(socket->readLine());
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
    QTimer::singleShot(script.listenAfterMs, &app, [&] {
        const QString name = shell::conversationSocketName(script.service);
        QLocalServer::removeServer(name);
        if (!server.listen(name)) {
            std::fprintf(stderr, "listen: %s\n", qPrintable(server.errorString()));
            QCoreApplication::exit(3);
        }
    });
    return app.exec();
}
