// The servers of a test run end with the test program that started them, also
// when it is killed: a program started from here starts both servers and is
// killed with SIGKILL; its servers must stop answering and their folders go.
#include "testservers.h"
#include "dbserver/loopback.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>


TEST(TestServers, ServersEndWithTheirProgramEvenWhenItIsKilled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString report = dir.filePath("servers.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QV_TEST_FIREBIRD_SERVER");   // servers of its own
    env.remove("QV_TEST_POSTGRES_SERVER");
    env.insert("QV_TEST_SERVERS_CHILD", report);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TestServersChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    QDeadlineTimer started(120000);
    while (!QFile::exists(report) && !started.hasExpired() && child.state() == QProcess::Running)
        QThread::msleep(50);
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << child.readAll().toStdString();
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << child.readAll().toStdString();
    struct Server
    {
        int port;
        QString folder;
    };
    QList<Server> servers;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        servers.append({parts.value(0).toInt(), QString::fromLocal8Bit(parts.value(1))});
        EXPECT_TRUE(loopbackPortAnswers(servers.last().port));
        EXPECT_TRUE(QDir(servers.last().folder).exists());
    }

    child.kill();   // SIGKILL: no destructor, no exit handler runs
    ASSERT_TRUE(child.waitForFinished(10000));
    for (const Server &s : servers) {
        QDeadlineTimer stopped(30000);
        while ((loopbackPortAnswers(s.port) || QDir(s.folder).exists()) && !stopped.hasExpired())
            QThread::msleep(100);
        EXPECT_FALSE(loopbackPortAnswers(s.port)) << "port " << s.port;
        EXPECT_FALSE(QDir(s.folder).exists()) << s.folder.toStdString();
    }
}

// The program of the test above; skipped when the test program runs by itself.
TEST(TestServersChild, StartsBothServersAndWaits)
{
    const QString report = qEnvironmentVariable("QV_TEST_SERVERS_CHILD");
    if (report.isEmpty())
        GTEST_SKIP() << "runs only as the program of ServersEndWithTheirProgramEvenWhenItIsKilled";
    QString text;
    for (const TTestServerKind kind : {TTestServerKind::Firebird, TTestServerKind::Postgres}) {
        QString whyNot;
        const TTestServer *server = testServer(kind, &whyNot);
        ASSERT_NE(server, nullptr) << whyNot.toStdString();
        text += QStringLiteral("%1 %2\n").arg(server->Port).arg(server->Folder);
    }
    QFile f(report + ".part");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toLocal8Bit());
    f.close();
    QFile::rename(report + ".part", report);
    QThread::sleep(120);   // until the test kills it
}
