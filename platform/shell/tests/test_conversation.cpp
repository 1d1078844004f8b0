// Conversations with a second program (the test peer) and the starting of
// programs from command lines.
#include "platform/shell/conversation.h"
#include "platform/shell/process.h"
#include "platform/shell/tests/peer/peerlauncher.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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

// The highest resident size of this program so far, in bytes.
qint64 peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// An environment variable for the length of a scope.
class EnvScope
{
public:
    EnvScope(const char *name, const QString &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~EnvScope() { m_had ? qputenv(m_name, m_saved) : qunsetenv(m_name); }
    EnvScope(const EnvScope &) = delete;
    EnvScope &operator=(const EnvScope &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_saved;
};

// A line without its end, from either side, ends the conversation after
// MaxConversationLine: the other program is never read into memory without
// bound.
TEST_F(ConversationTest, AnEndlessLineEndsTheConversationInBoundedMemory)
{
    // The program answers the link's first message with 64 MB without a line end.
    ASSERT_TRUE(startPeer({QStringLiteral("--flood-bytes"), QString::number(64 << 20)}));
    shell::TDdeClientConv conv;
    conv.ConnectTimeoutMs = 3000;
    conv.SetLink(m_service, QStringLiteral("System"));
    const qint64 before = peakMemory();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(conv.OpenLink());
    EXPECT_FALSE(conv.IsOpen());
    EXPECT_LT(t.elapsed(), 2500) << "ended at the limit, not at the time-out";
    EXPECT_LT(peakMemory() - before, 24 << 20);
    QString taken;
    for (int i = 0; i < 250 && taken.isEmpty(); ++i) {
        QThread::msleep(20);
        for (const QStringList &m : peerLog(m_log))
            if (m.value(0) == u"FLOOD")
                taken = m.value(1);
    }
    ASSERT_FALSE(taken.isEmpty());
    EXPECT_LT(taken.toLongLong(), 8 << 20) << "the link was closed soon after the limit";

    // The other way round: a program offering a service closes a link whose
    // line does not end.
    const QString service = uniqueServiceName(QStringLiteral("Lang"));
    const QString log = m_dir.filePath(QStringLiteral("lang.log"));
    PeerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral(QV_DDE_PEER), service, log));
    QLocalSocket socket;
    socket.connectToServer(shell::conversationSocketName(service));
    ASSERT_TRUE(socket.waitForConnected(2000));
    const QByteArray chunk(64 * 1024, 'y');
    for (int i = 0; i < 64 && socket.state() == QLocalSocket::ConnectedState; ++i) {
        socket.write(chunk);
        socket.waitForBytesWritten(2000);
    }
    EXPECT_TRUE(socket.state() != QLocalSocket::ConnectedState || socket.waitForDisconnected(3000));
    for (int i = 0; i < 100 && !peerLog(log).contains(QStringList{QStringLiteral("TOO-LONG")}); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(peerLog(log).contains(QStringList{QStringLiteral("TOO-LONG")}));
}

// A program of the user uid (a child process switched to it) connects to the
// socket at path, asks for the topic "System" and reads what comes back: 'A'
// when it was accepted, 'N' when not (or the link was closed), 'C' when it could
// not connect, 'U' when the process could not become that user.
char answerToProgramOfUser(uid_t uid, const QByteArray &path)
{
    const pid_t child = ::fork();
    if (child < 0)
        return 'U';
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit('U');
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            ::_exit('C');
        const char message[] = "CONNECT\t1\tSystem\n";
        if (::write(fd, message, sizeof message - 1) < 0)
            ::_exit('N');   // closed already
        pollfd p {fd, POLLIN, 0};
        char answer[64] = {};
        if (::poll(&p, 1, 3000) > 0 && ::read(fd, answer, sizeof answer - 1) > 0 && std::strncmp(answer, "ACK", 3) == 0)
            ::_exit('A');
        ::_exit('N');
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 'U';
    return char(WEXITSTATUS(status));
}

// Another local user's program (run through setpriv as "nobody") can neither
// offer a service where this user's programs look for it, nor be talked to
// when its socket is planted there, nor reach a service of this user.
class ConversationOtherUser : public ConversationTest
{
protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "another user's program needs root to be started";
        // A folder every user may write, as /tmp is, and this user's own.
        ASSERT_TRUE(m_world.isValid() && m_runtime.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(m_world.path()).constData(), 01777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700), 0);
        m_env.emplace_back(std::make_unique<EnvScope>("XDG_RUNTIME_DIR", m_runtime.path()));
        m_env.emplace_back(std::make_unique<EnvScope>("TMPDIR", m_world.path()));
        ASSERT_EQ(shell::conversationSocketFolder(), m_runtime.path() + u'/');
    }
    void TearDown() override
    {
        for (auto &p : m_hostile) {
            p->kill();
            p->waitForFinished(2000);
        }
        m_env.clear();
    }
    // The peer as user nobody, its log in the open folder.
    QProcess &startAsNobody(const QString &service, const QString &logName, const QStringList &more = {})
    {
        const QString log = m_world.filePath(logName);
        QFile(log).open(QIODevice::WriteOnly);
        ::chmod(QFile::encodeName(log).constData(), 0666);
        m_hostile.push_back(std::make_unique<QProcess>());
        QProcess &p = *m_hostile.back();
        p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                       QStringLiteral("--clear-groups"), QStringLiteral(QV_DDE_PEER),
                                                       QStringLiteral("--service"), service, QStringLiteral("--log"), log}
                                               + more);
        return p;
    }
    QString runtimeSocket(const QString &service) const
    {
        return m_runtime.path() + QStringLiteral("/quarvo-dde-") + service.toLower();
    }

    QTemporaryDir m_world, m_runtime;
    std::vector<std::unique_ptr<EnvScope>> m_env;
    std::vector<std::unique_ptr<QProcess>> m_hostile;
};

TEST_F(ConversationOtherUser, CannotOfferAServiceOfThisUser)
{
    // One offers the service as any program does, one tries to plant its
    // socket in this user's folder.
    QProcess &plain = startAsNobody(m_service, QStringLiteral("plain.log"));
    QProcess &planted = startAsNobody(m_service, QStringLiteral("planted.log"),
                                      {QStringLiteral("--socket"), runtimeSocket(m_service)});
    ASSERT_TRUE(plain.waitForStarted(5000) && planted.waitForStarted(5000));
    EXPECT_TRUE(planted.waitForFinished(5000));
    EXPECT_EQ(planted.exitCode(), 3) << "no socket in a folder of another user";
    QThread::msleep(500);   // time for the plain one to listen wherever it may

    shell::TDdeClientConv conv;
    conv.SetLink(m_service, QStringLiteral("System"));
    EXPECT_FALSE(conv.OpenLink()) << "another user's program was taken for the document program";
    for (const char *log : {"plain.log", "planted.log"}) {
        SCOPED_TRACE(log);
        for (const QStringList &m : peerLog(m_world.filePath(QLatin1String(log))))
            EXPECT_NE(m.value(0), QStringLiteral("CONNECT"));
    }
}

TEST_F(ConversationOtherUser, ASocketPlantedInTheFolderIsNeverTalkedTo)
{
    // The folder opened for a moment: the other program's socket stands in it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_runtime.path()).constData(), 0777), 0);
    QProcess &planted = startAsNobody(m_service, QStringLiteral("planted.log"),
                                      {QStringLiteral("--socket"), runtimeSocket(m_service), QStringLiteral("--any-user")});
    ASSERT_TRUE(planted.waitForStarted(5000));
    for (int i = 0; i < 250 && !QFileInfo::exists(runtimeSocket(m_service)); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(runtimeSocket(m_service)));
    ASSERT_EQ(::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700), 0);

    shell::TDdeClientConv conv;
    conv.SetLink(m_service, QStringLiteral("System"));
    EXPECT_FALSE(conv.OpenLink());
    QThread::msleep(200);
    for (const QStringList &m : peerLog(m_world.filePath(QStringLiteral("planted.log"))))
        EXPECT_NE(m.value(0), QStringLiteral("CONNECT")) << "the command texts went to another user";
}

TEST_F(ConversationOtherUser, CannotReachAServiceOfThisUser)
{
    ASSERT_TRUE(startPeer());
    const QString socketPath = shell::conversationSocketName(m_service);
    // Even with folder and socket open to all, the service answers nobody else.
    ASSERT_EQ(::chmod(QFile::encodeName(m_runtime.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(socketPath).constData(), 0777), 0);
    EXPECT_EQ(answerToProgramOfUser(65534, QFile::encodeName(socketPath)), 'N') << "A: another user's program was answered";
    QThread::msleep(200);
    const QList<QStringList> log = peerLog(m_log);
    EXPECT_TRUE(log.contains(QStringList{QStringLiteral("REFUSED")}));
    for (const QStringList &m : log)
        EXPECT_NE(m.value(0), QStringLiteral("CONNECT"));
}

// Without a runtime folder, another local user cannot take the folder of the
// sockets first: a folder of the temporary folder made by user nobody under
// the name a program of user 65533 would have used there changes nothing.
// The program (the peer as 65533) offers its service in its own cache folder,
// and a program of its user reaches it. A folder of that name in the cache
// folder that belongs to someone else is refused, with a reason.
TEST(ConversationWithoutRuntimeFolder, AFolderTakenByAnotherUserIsNeitherUsedNorNeeded)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the programs of two other users need root to be started";
    constexpr uid_t User = 65533, Other = 65534;
    QTemporaryDir home, world;
    ASSERT_TRUE(home.isValid() && world.isValid());
    ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), User, User), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(world.path()).constData(), 01777), 0);
    // what a stranger may have made in the temporary folder
    const QByteArray taken = "/tmp/quarvo-" + QByteArray::number(User);
    QDir(QFile::decodeName(taken)).removeRecursively();
    ASSERT_EQ(::mkdir(taken.constData(), 0700), 0);
    ASSERT_EQ(::chown(taken.constData(), Other, Other), 0);
    struct Cleanup
    {
        QByteArray folder;
        ~Cleanup() { QDir(QFile::decodeName(folder)).removeRecursively(); }
    } cleanup{taken};

    const QString service = uniqueServiceName(QStringLiteral("Eigen"));
    const QString log = world.filePath(QStringLiteral("peer.log"));
    QFile(log).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(log).constData(), 0666);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    QProcess peer;
    peer.setProcessEnvironment(env);
    peer.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(User), QStringLiteral("--regid=%1").arg(User),
                                           QStringLiteral("--clear-groups"), QStringLiteral(QV_DDE_PEER),
                                           QStringLiteral("--service"), service, QStringLiteral("--log"), log});
    ASSERT_TRUE(peer.waitForStarted(5000));
    const QString socketPath = home.path() + QStringLiteral("/.cache/Quarvo/sockets/quarvo-dde-") + service.toLower();
    for (int i = 0; i < 250 && !QFileInfo::exists(socketPath) && peer.state() == QProcess::Running; ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(socketPath)) << "the program offers no service: " << peer.readAllStandardError().toStdString();
    EXPECT_TRUE(QDir(QFile::decodeName(taken)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));

    // A program of the same user, with the same surroundings, talks to it.
    EXPECT_EQ(answerToProgramOfUser(User, QFile::encodeName(socketPath)), 'A');
    peer.kill();
    peer.waitForFinished(2000);

    // This program's own cache folder holds a folder of that name made by
    // someone else: no service, no connection, and a reason.
    QTemporaryDir ownHome;
    ASSERT_TRUE(ownHome.isValid());
    EnvScope homeScope("HOME", ownHome.path());
    EnvScope cacheScope("XDG_CACHE_HOME", ownHome.filePath(QStringLiteral(".cache")));
    EnvScope runtimeScope("XDG_RUNTIME_DIR", QString());
    const QString strange = ownHome.filePath(QStringLiteral(".cache/Quarvo/sockets"));
    ASSERT_TRUE(QDir().mkpath(strange));
    ASSERT_EQ(::chown(QFile::encodeName(strange).constData(), Other, Other), 0);
    QString problem;
    EXPECT_EQ(shell::conversationSocketFolder(&problem), QString());
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Der Ordner \"") + strange)) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("gehört nicht Ihnen"))) << problem.toStdString();
    QLocalServer server;
    EXPECT_FALSE(shell::listenForConversation(server, service));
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

// Arguments joined into a line come back from the split exactly as they were.
TEST(CommandLines, JoinedArgumentsSplitBackWhole)
{
    struct Case { QStringList args; const char *line; };
    const Case cases[] = {
        {{"prog", "a"}, "prog a"},
        {{"/opt/my prog/x", "a b"}, "\"/opt/my prog/x\" \"a b\""},
        {{"prog", "Angebot\" --output=/home/x/.bashrc \"Kunde"}, "prog \"Angebot\"\" --output=/home/x/.bashrc \"\"Kunde\""},
        {{"prog", ""}, "prog \"\""},
        {{"prog", "\""}, "prog \"\"\"\""},
        {{"prog", "tab\there", "line\nbreak", "cr\r"}, "prog \"tab\there\" \"line\nbreak\" \"cr\r\""},
        {{"prog", "\"\"", "x\"\""}, "prog \"\"\"\"\"\" \"x\"\"\"\"\""},
        {{}, ""},
    };
    for (const Case &c : cases) {
        const QString line = shell::joinCommandArguments(c.args);
        EXPECT_EQ(line, QString::fromUtf8(c.line));
        EXPECT_EQ(shell::splitCommandArguments(line), c.args) << c.line;
    }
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

TEST(CommandLines, AProgramStartsInTheGivenFolderAndOursStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ours = QDir::currentPath();
    const QString folder = dir.filePath(QStringLiteral("Plot Programm"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A program given relative to our folder is still found after the child changed its own.
    const QString script = dir.filePath(QStringLiteral("wo.sh"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\npwd > ort.txt\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString relative = QDir::current().relativeFilePath(script);
    ASSERT_FALSE(QFileInfo(relative).isAbsolute());

    const shell::ProcessStart started = shell::startCommandLine(shell::quoteCommandArgument(relative), folder);
    ASSERT_GT(started.pid, 0) << started.error;
    EXPECT_EQ(shell::waitForProcess(started.pid), 0);
    EXPECT_EQ(QDir::currentPath(), ours);
    QFile where(folder + QStringLiteral("/ort.txt"));
    ASSERT_TRUE(where.open(QIODevice::ReadOnly)) << "the program wrote into another folder";
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(where.readAll().trimmed())).canonicalFilePath(),
              QFileInfo(folder).canonicalFilePath());
    EXPECT_FALSE(QFile::exists(QDir(ours).filePath(QStringLiteral("ort.txt"))));

    // A folder that is not there starts nothing.
    const shell::ProcessStart missing = shell::startCommandLine(QStringLiteral("true"), dir.filePath(QStringLiteral("fehlt")));
    EXPECT_EQ(missing.pid, 0);
    EXPECT_EQ(missing.error, 3);
}

TEST_F(ConversationTest, RunningProgramIsFoundByItsFileName)
{
    EXPECT_FALSE(shell::isProgramRunning(QStringLiteral("quarvo-gibt-es-nicht")));
    ASSERT_TRUE(startPeer());
    EXPECT_TRUE(shell::isProgramRunning(QStringLiteral("/irgendwo/QV_DDE_PEER")));
}

} // namespace

// The peer that tests start as another program: several services, item
// names holding "=", and files copied into place on a command line.
TEST_F(ConversationTest, ThePeerAnswersOnEveryServiceAndCopiesFilesOnACommand)
{
    const QString second = uniqueServiceName(QStringLiteral("Zweiter"));
    const QString source = m_dir.filePath(QStringLiteral("vorlage.txt"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Inhalt");
    f.close();
    const QString target = m_dir.filePath(QStringLiteral("ziel/kopie.txt"));
    ASSERT_TRUE(startPeer({QStringLiteral("--service"), second, QStringLiteral("--item"), QStringLiteral("a=b=c"),
                           QStringLiteral("--copy-on"), QStringLiteral("plot"), QStringLiteral("--copy"),
                           source + u'>' + target}));
    ASSERT_TRUE(waitForService(second));
    for (const QString &service : {m_service, second}) {
        shell::TDdeClientConv conv;
        conv.SetLink(service, QStringLiteral("System"));
        ASSERT_TRUE(conv.OpenLink()) << qPrintable(service);
        EXPECT_EQ(conv.RequestData(QStringLiteral("a=b")), QStringLiteral("c"));
    }
    EXPECT_FALSE(QFile::exists(target));
    shell::TDdeClientConv conv;
    conv.SetLink(second, QStringLiteral("System"));
    ASSERT_TRUE(conv.OpenLink());
    EXPECT_TRUE(conv.ExecuteMacro(QStringLiteral("autoplot ")));
    for (int i = 0; i < 250 && !QFile::exists(target); ++i)
        QThread::msleep(20);
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("Inhalt"));
}
