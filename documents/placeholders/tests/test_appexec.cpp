// The program launcher and the acknowledged conversation.
#include "documents/placeholders/appexec.h"
#include "platform/shell/tests/peer/peerlauncher.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CurrentDirScope
{
    QString saved = QDir::currentPath();
    ~CurrentDirScope() { QDir::setCurrent(saved); }
};

TEST(AppExec, CommandLineAndFolder)
{
    TAppExec exec;
    EXPECT_EQ(exec.ErrNo(), -1);
    EXPECT_TRUE(exec.ChangeDir);
    EXPECT_FALSE(exec.Wait);
    exec.ExeName = QStringLiteral("gedit");
    exec.ExeParams = QStringList{QStringLiteral("/tmp/a b.txt")};
    EXPECT_EQ(exec.CommandLine(), QStringLiteral("gedit /tmp/a b.txt")) << "the launcher adds no quotes";

    struct Case { const char *path, *kept; };
    for (const Case &c : {Case{"/", "/"}, Case{"/opt/Programme/", "/opt/Programme"}, Case{"/opt/x", "/opt/x"}, Case{"/opt//", "/opt/"}}) {
        exec.SetExePath(QString::fromUtf8(c.path));
        EXPECT_EQ(exec.ExePath(), QString::fromUtf8(c.kept)) << c.path;
    }
    exec.WindowState = TAppWindowState::wsMaximized;
    EXPECT_EQ(exec.ShowCmd(), 3);
}

TEST(AppExec, WaitsInTheProgramsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CurrentDirScope scope;
    TAppExec exec;
    exec.ExeName = QStringLiteral("sh -c");
    exec.ExeParams = QStringList{QStringLiteral("\"echo gelaufen > out.txt\"")};
    exec.SetExePath(dir.path() + u'/');
    exec.Wait = true;
    exec.Execute();
    EXPECT_EQ(exec.ErrNo(), 0);
    QFile out(dir.filePath(QStringLiteral("out.txt")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "the program ran in ExePath and was waited for";
    EXPECT_EQ(out.readAll().trimmed(), QByteArray("gelaufen"));
}

TEST(AppExec, StartsInItsStartFolderWithoutLeavingOurs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CurrentDirScope scope;
    const QString ours = QDir::currentPath();
    TAppExec exec;
    exec.ChangeDir = false;
    exec.ExeName = QStringLiteral("sh -c");
    exec.ExeParams = QStringList{QStringLiteral("\"echo gelaufen > out.txt\"")};
    exec.StartFolder = dir.path();
    exec.Wait = true;
    exec.Execute();
    EXPECT_EQ(QDir::currentPath(), ours);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.txt")))) << "the program ran in another folder";

    // A start folder that is not there raises the folder error and starts nothing.
    exec.StartFolder = dir.filePath(QStringLiteral("fehlt"));
    exec.ExeParams = QStringList{QStringLiteral("\"echo x > /dev/null\"")};
    try {
        exec.Execute();
        FAIL() << "no exception";
    } catch (const EAppExecChDir &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("E/A-Fehler: "))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" (") + exec.StartFolder + u')')) << qPrintable(e.message());
    }
    EXPECT_EQ(QDir::currentPath(), ours);
    exec.Clear();
    EXPECT_TRUE(exec.StartFolder.isEmpty());
}

TEST(AppExec, FailuresRaiseGermanTexts)
{
    CurrentDirScope scope;
    TAppExec exec;
    exec.ExeName = QStringLiteral("/opt/nirgends/winword");
    try {
        exec.Execute();
        FAIL() << "no exception";
    } catch (const EAppExecWinExec &e) {
        EXPECT_EQ(exec.ErrNo(), 3);
        EXPECT_EQ(e.message(), QStringLiteral("Verzeichnis der Anwendung nicht vorhanden: /opt/nirgends/winword"));
    }
    exec.ExeName = QStringLiteral("quarvo-kein-programm");
    try {
        exec.Execute();
        FAIL() << "no exception";
    } catch (const EAppExecWinExec &e) {
        EXPECT_EQ(exec.ErrNo(), 2);
        EXPECT_EQ(e.message(), QStringLiteral("Anwendung nicht vorhanden: quarvo-kein-programm"));
    }
    exec.Clear();
    EXPECT_EQ(exec.ErrNo(), -1);
    EXPECT_EQ(exec.GetErrorText(), QStringLiteral("No execution"));

    exec.ExeName = QStringLiteral("true");
    exec.SetExePath(QStringLiteral("/opt/nirgends"));
    EXPECT_THROW(exec.Execute(), EAppExecChDir);
    exec.ChangeDir = false;   // the folder is not needed then
    EXPECT_NO_THROW(exec.Execute());
}

TEST(MyDdeClient, AcknowledgedCommands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMyDdeClient client;
    client.LastResult = 77;
    EXPECT_FALSE(client.ExecuteWithTimeout(QStringLiteral("x"))) << "no link opened";
    EXPECT_EQ(client.LastResult, 77);

    const QString service = uniqueServiceName(QStringLiteral("Ack"));
    const QString log = dir.filePath(QStringLiteral("peer.log"));
    PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(QV_DDE_PEER), service, log, {QStringLiteral("--reject-text"), QStringLiteral("nein")}));
    client.SetLink(service, QStringLiteral("System"));
    ASSERT_TRUE(client.OpenLink());
    EXPECT_TRUE(client.ExecuteWithTimeout(QStringLiteral("[ja]")));
    EXPECT_EQ(client.LastResult, TMyDdeClient::DDE_FACK);
    EXPECT_FALSE(client.ExecuteWithTimeout(QStringLiteral("[nein]")));
    EXPECT_EQ(client.LastResult, 0);
    EXPECT_EQ(client.LastError, TMyDdeClient::DMLERR_NOTPROCESSED);
    EXPECT_EQ(peerCommands(log), (QStringList{QStringLiteral("[ja]"), QStringLiteral("[nein]")}));
}

} // namespace
