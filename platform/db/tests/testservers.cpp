#include "testservers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef QV_DBSERVER_EXE
#error "QV_DBSERVER_EXE names the supervisor program"
#endif

namespace {

const char *variableOf(TTestServerKind kind)
{
    return kind == TTestServerKind::Firebird ? "QV_TEST_FIREBIRD_SERVER" : "QV_TEST_POSTGRES_SERVER";
}

int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// One started supervisor. Its standard input is the write end this program
// holds (closed on exec, so no program a test starts keeps the server alive);
// closing it stops the server.
struct Supervisor
{
    pid_t Pid = 0;
    int Input = -1;
    TTestServer Server;
    QString Failure;

    ~Supervisor()
    {
        if (Input >= 0)
            close(Input);
        if (Pid <= 0)
            return;
        // The supervisor stops the server (at most 10 s) and removes its folder.
        for (int i = 0; i < 300; ++i) {
            if (waitpid(Pid, nullptr, WNOHANG) == Pid)
                return;
            usleep(50 * 1000);
        }
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
};

// Reads the supervisor's first line, waiting at most 90 s.
QByteArray readLine(int fd)
{
    QByteArray line;
    for (int waited = 0; waited < 90000;) {
        pollfd p{fd, POLLIN, 0};
        const int n = poll(&p, 1, 500);
        if (n == 0) {
            waited += 500;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        if (got <= 0 || c == '\n')
            break;
        line += c;
    }
    return line;
}

std::unique_ptr<Supervisor> start(TTestServerKind kind)
{
    auto sup = std::make_unique<Supervisor>();
    const int port = freePort();
    // In the test run's temporary folder (memory where the machine has it).
    QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/qv-dbserver-XXXXXX";
    char *tmpl = folder.data();
    if (port == 0 || !mkdtemp(tmpl)) {
        sup->Failure = QStringLiteral("no free port or temporary folder");
        return sup;
    }
    const QByteArray password = QUuid::createUuid().toByteArray(QUuid::Id128).left(16);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        sup->Failure = QStringLiteral("no pipe");
        return sup;
    }
    const QByteArray engine = kind == TTestServerKind::Firebird ? "firebird" : "postgres";
    const QByteArray portText = QByteArray::number(port);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        const char *argv[] = {QV_DBSERVER_EXE, engine.constData(), tmpl, portText.constData(), password.constData(),
                              nullptr};
        execv(argv[0], const_cast<char **>(argv));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    sup->Pid = pid;
    sup->Input = in[1];
    const QByteArray line = readLine(out[0]);
    close(out[0]);
    if (!line.startsWith("ready ")) {
        sup->Failure = QStringLiteral("the %1 server did not start: %2")
                           .arg(QString::fromLatin1(engine), line.isEmpty() ? QStringLiteral("no answer") : QString::fromLocal8Bit(line));
        return sup;
    }
    sup->Server.Port = port;
    sup->Server.Password = QString::fromLatin1(password);
    sup->Server.Version = QString::fromLatin1(line.mid(6));
    sup->Server.Folder = QString::fromLocal8Bit(tmpl);
    // Programs this one starts use the same server.
    qputenv(variableOf(kind), portText + ' ' + password + ' ' + QByteArray(tmpl) + ' ' + line.mid(6));
    return sup;
}

std::map<TTestServerKind, std::unique_ptr<Supervisor>> &supervisors()
{
    static std::map<TTestServerKind, std::unique_ptr<Supervisor>> s;
    return s;
}

} // namespace

const TTestServer *testServer(TTestServerKind kind, QString *whyNot)
{
    auto &all = supervisors();
    auto it = all.find(kind);
    if (it == all.end()) {
        const QByteArray inherited = qgetenv(variableOf(kind));
        if (!inherited.isEmpty()) {
            auto sup = std::make_unique<Supervisor>();
            const QList<QByteArray> parts = inherited.split(' ');
            sup->Server.Port = parts.value(0).toInt();
            sup->Server.Password = QString::fromLatin1(parts.value(1));
            sup->Server.Folder = QString::fromLocal8Bit(parts.value(2));
            sup->Server.Version = QString::fromLatin1(parts.mid(3).join(' '));
            it = all.emplace(kind, std::move(sup)).first;
        } else {
            it = all.emplace(kind, start(kind)).first;
        }
    }
    if (!it->second->Failure.isEmpty()) {
        if (whyNot)
            *whyNot = it->second->Failure;
        return nullptr;
    }
    return &it->second->Server;
}

bool restartFirebirdTestServer(int downMilliseconds)
{
    if (!testServer(TTestServerKind::Firebird))
        return false;
    const Supervisor &sup = *supervisors().at(TTestServerKind::Firebird);
    if (sup.Input < 0)
        return false;
    const QByteArray line = "restart " + QByteArray::number(downMilliseconds) + '\n';
    return write(sup.Input, line.constData(), size_t(line.size())) == line.size();
}

QString postgresOdbcConnection(const QString &database)
{
    const TTestServer *server = testServer(TTestServerKind::Postgres);
    if (!server)
        return {};
    return QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=quarvo;PWD=%3;"
                          "UseServerSidePrepare=1;ByteaAsLongVarBinary=1;TextAsLongVarchar=1;Protocol=7.4-2")
        .arg(server->Port)
        .arg(database, server->Password);
}

QString createPostgresTestDatabase(const QString &name)
{
    const QString connection = QStringLiteral("qv_pg_admin");
    {
        QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                              : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connection);
        if (!db.isOpen()) {
            db.setDatabaseName(postgresOdbcConnection(QStringLiteral("postgres")));
            if (!db.open())
                return db.lastError().text();
        }
        QSqlQuery q(db);
        // Sorted by code point as on Firebird's UTF8, with the capitals of
        // every letter (UPPER of "ü" is "Ü").
        if (!q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' "
                                   "LC_CTYPE 'C.UTF-8'").arg(name)))
            return q.lastError().text();
    }
    return {};
}
