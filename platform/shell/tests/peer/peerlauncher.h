#pragma once
// Starts the conversation peer program for a test and ends it again.
#include "platform/shell/conversation.h"
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QUuid>

// A service name no other test uses.
inline QString uniqueServiceName(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Waits until the service is offered (a connection is accepted); false after timeoutMs.
inline bool waitForService(const QString &service, int timeoutMs = 5000)
{
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        QLocalSocket probe;
        probe.connectToServer(shell::conversationSocketName(service));
        if (probe.waitForConnected(100)) {
            probe.abort();
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

// The messages the peer recorded, one per entry, each as its fields.
inline QList<QStringList> peerLog(const QString &logFile)
{
    QList<QStringList> out;
    QFile f(logFile);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd())
        out << shell::decodeConversationMessage(f.readLine());
    return out;
}

// The command lines (EXEC) the peer recorded.
inline QStringList peerCommands(const QString &logFile)
{
    QStringList out;
    for (const QStringList &m : peerLog(logFile))
        if (m.value(0) == u"EXEC")
            out << m.value(1);
    return out;
}

class PeerProcess
{
public:
    // Starts the peer with --service and --log and the further arguments.
    bool start(const QString &program, const QString &service, const QString &logFile,
               const QStringList &more = {}, bool waitUntilListening = true)
    {
        m_process.setProgram(program);
        m_process.setArguments(QStringList{QStringLiteral("--service"), service, QStringLiteral("--log"), logFile} + more);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        return !waitUntilListening || waitForService(service);
    }
    ~PeerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};
