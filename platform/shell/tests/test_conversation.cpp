// Conversations with a second program (the test peer) and the starting of
// programs from command lines.
#include "platform/shell/conversation.h"
#include "platform/shell/process.h"
#include "platform/shell/tests/peer/peerlauncher.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Answer = shell::TDdeClientConv::Answer;

class ConversationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_service = uniqueServiceName(QStringLiteral("Peer"));
        m_log = m_dir.filePath(QStringLiteral("peer.log"));
    }
    bool startPeer(const QStringList &more = {}) { return m_peer.start(QStringLiteral(QV_DDE_PEER), m_service, m_log, more); }

    QTemporaryDir m_dir;
    QString m_service, m_log;
    PeerProcess m_peer;
};

TEST(ConversationMessages, FieldsSurviveTabsLineBreaksAndBackslashes)
{
    const QStringList fields{QStringLiteral("EXEC"), QStringLiteral("[open(\"C:\\a b\\x.doc\")]\tnext\nline"), QString(), QStringLiteral("ü")};
    const QByteArray line = shell::encodeConversationMessage(fields);
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(shell::decodeConversationMessage(line), fields);
}

TEST_F(ConversationTest, NoLinkWithoutAProgramOfferingTheService)
{
    shell::TDdeClientConv conv;
    conv.ConnectTimeoutMs = 200;
    conv.SetLink(m_service, QStringLiteral("System"));
    EXPECT_FALSE(conv.OpenLink());
    EXPECT_FALSE(conv.IsOpen());
    EXPECT_EQ(conv.ExecuteTransaction(QStringLiteral("x"), 250), Answer::NoLink);
    EXPECT_FALSE(conv.ExecuteMacro(QStringLiteral("x")));
}

TEST_F(ConversationTest, TopicCommandsPokeAndRequest)
{
    ASSERT_TRUE(startPeer({QStringLiteral("--topic"), QStringLiteral("System"), QStringLiteral("--reject-text"), QStringLiteral("bad"),
                           QStringLiteral("--item"), QStringLiteral("Status=bereit")}));
    shell::TDdeClientConv conv;
    conv.SetLink(m_service, QStringLiteral("Andere"));
    EXPECT_FALSE(conv.OpenLink()) << "a topic the program does not offer";
    conv.SetLink(m_service.toUpper(), QStringLiteral("system"));
    ASSERT_TRUE(conv.OpenLink()) << "service and topic compare without regard to case";

    const QString line = QStringLiteral("[FileOpen(\"/tmp/a b/x.doc\")]\t2");
    EXPECT_EQ(conv.ExecuteTransaction(line, 250), Answer::Accepted);
    EXPECT_EQ(conv.ExecuteTransaction(QStringLiteral("bad line"), 250), Answer::Rejected);
    EXPECT_TRUE(conv.ExecuteMacro(QStringLiteral("zwei\nZeilen")));
    EXPECT_TRUE(conv.PokeData(QStringLiteral("Feld"), QStringLiteral("Wert")));
    EXPECT_EQ(conv.RequestData(QStringLiteral("Status")), QStringLiteral("bereit"));
    EXPECT_EQ(conv.RequestData(QStringLiteral("Unbekannt")), QString());
    conv.CloseLink();
    EXPECT_FALSE(conv.IsOpen());

    EXPECT_EQ(peerCommands(m_log), (QStringList{line, QStringLiteral("bad line"), QStringLiteral("zwei\nZeilen")}));
    const QList<QStringList> log = peerLog(m_log);
    EXPECT_TRUE(log.contains(QStringList{QStringLiteral("POKE"), QStringLiteral("Feld"), QStringLiteral("Wert")}));
}

TEST_F(ConversationTest, SlowAnswerTimesOutAndClosedLinkIsNoLink)
{
    ASSERT_TRUE(startPeer({QStringLiteral("--delay-ms"), QStringLiteral("600"), QStringLiteral("--close-on"), QStringLiteral("quit"),
                           QStringLiteral("--reject-text"), QStringLiteral("nein")}));
    shell::TDdeClientConv conv;
    conv.SetLink(m_service, QStringLiteral("System"));
    ASSERT_TRUE(conv.OpenLink());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(conv.ExecuteTransaction(QStringLiteral("langsam"), 250), Answer::TimedOut);
    EXPECT_GE(t.elapsed(), 240);
    EXPECT_LT(t.elapsed(), 550);
    // The late acceptance of the first line is not taken for the next one.
    EXPECT_EQ(conv.ExecuteTransaction(QStringLiteral("nein"), 3000), Answer::Rejected);
    EXPECT_EQ(conv.ExecuteTransaction(QStringLiteral("quit now"), 2000), Answer::NoLink);
    EXPECT_FALSE(conv.IsOpen());
}

TEST(CommandLines, SplitByQuotesAndBlanks)
{
    struct Case { const char *line; QStringList args; };
    const Case cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   a  ", {"prog", "a"}},
        {"\"/opt/my prog/x\" \"/tmp/a b.txt\"", {"/opt/my prog/x", "/tmp/a b.txt"}},
        {"prog \"say \"\"hi\"\"\"", {"prog", "say \"hi\""}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog 'x; rm -rf ~'", {"prog", "'x;", "rm", "-rf", "~'"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shell::splitCommandArguments(QString::fromUtf8(c.line)), c.args) << c.line;
}

TEST(CommandLines, StartWaitAndErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name with a blank and a semicolon is one argument, never a second command.
    const QString target = dir.filePath(QStringLiteral("a b; touch pwned"));
    const shell::ProcessStart started = shell::startCommandLine(QStringLiteral("touch \"") + target + u'"');
    ASSERT_GT(started.pid, 0);
    EXPECT_EQ(shell::waitForProcess(started.pid), 0);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));

    const shell::ProcessStart failing = shell::startCommandLine(QStringLiteral("sh -c \"exit 3\""));
    ASSERT_GT(failing.pid, 0);
    EXPECT_EQ(shell::waitForProcess(failing.pid), 3);

    EXPECT_EQ(shell::startCommandLine(QStringLiteral("quarvo-gibt-es-nicht x")).error, 2);
    EXPECT_EQ(shell::startCommandLine(dir.filePath(QStringLiteral("fehlt/prog"))).error, 3);
    EXPECT_EQ(shell::startCommandLine(dir.path()).error, 5);
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(shell::startCommandLine(plain).error, 5);   // no execute permission
}

TEST_F(ConversationTest, RunningProgramIsFoundByItsFileName)
{
    EXPECT_FALSE(shell::isProgramRunning(QStringLiteral("quarvo-gibt-es-nicht")));
    ASSERT_TRUE(startPeer());
    EXPECT_TRUE(shell::isProgramRunning(QStringLiteral("/irgendwo/QV_DDE_PEER")));
}

} // namespace
