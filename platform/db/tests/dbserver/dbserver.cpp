// qv_dbserver: runs a database server for one test program and ends it with
// that program.
//
//   qv_dbserver firebird <folder> <port> <password>
//   qv_dbserver postgres <folder> <port> <password>
//
// The folder (empty, made by the caller) receives the server's configuration,
// its security database or cluster, its lock files and its log. The server
// listens on 127.0.0.1:<port> only. When it accepts connections this program
// writes "ready <engine version>" on standard output; on failure "failed
// <reason>" and it exits with 1. Then it reads standard input until it ends:
// the test program closes it on exit, and the system closes it when the test
// program dies in any way (SIGKILL included). The server is stopped then
// (SIGTERM, SIGKILL after 10 s) and the folder is removed. A line
// "restart <ms>" on standard input kills the server (SIGKILL, as a crash or
// a power cut would end it) and starts it again after that many milliseconds.
//
// As root the server runs as "nobody" where the server refuses root
// (PostgreSQL); the folder is handed to that user. A PostgreSQL cluster is a
// copy of one made once beside the folder (qv-pgcluster-*, kept for the next
// servers).
#include "loopback.h"
#include <ibase.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char *const FirebirdRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char *const FirebirdServer = "/usr/sbin/firebird";
const char *const PostgresVersions = "/usr/lib/postgresql";

[[noreturn]] void fail(const std::string &why)
{
    std::printf("failed %s\n", why.c_str());
    std::fflush(stdout);
    std::exit(1);
}

void writeFile(const fs::path &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    if (!out)
        fail("cannot write " + path.string());
}

std::string firebirdStatus(const ISC_STATUS *status)
{
    std::string out;
    char buf[512];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        out += std::string(out.empty() ? "" : " - ") + buf;
    return out;
}

// Runs one statement as SYSDBA on a database opened embedded (this process's
// FIREBIRD variables name the configuration).
void firebirdEmbedded(const std::string &database, const std::string &sql)
{
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    std::string dpb{char(isc_dpb_version1), char(isc_dpb_user_name), 6};
    dpb += "SYSDBA";
    if (isc_attach_database(st, 0, database.c_str(), &db, short(dpb.size()), dpb.data()))
        fail("security database: " + firebirdStatus(st));
    if (isc_start_transaction(st, &tr, 1, &db, 0, nullptr)
        || isc_dsql_execute_immediate(st, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr)
        || isc_commit_transaction(st, &tr))
        fail("security database: " + firebirdStatus(st));
    isc_detach_database(st, &db);
}

std::string sqlText(const std::string &s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

struct Account
{
    bool drop = false;   // run as another user than this program's
    uid_t uid = 0;
    gid_t gid = 0;
};

Account nobodyWhenRoot()
{
    Account a;
    if (geteuid() != 0)
        return a;
    const passwd *pw = getpwnam("nobody");
    if (!pw)
        fail("no user nobody to run the server as");
    a.drop = true;
    a.uid = pw->pw_uid;
    a.gid = pw->pw_gid;
    return a;
}

void handOver(const fs::path &folder, const Account &who)
{
    if (!who.drop)
        return;
    if (chown(folder.c_str(), who.uid, who.gid) != 0)
        fail("chown " + folder.string());
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (lchown(e.path().c_str(), who.uid, who.gid) != 0)
            fail("chown " + e.path().string());
}

// Starts a program in a process group of its own, its output into log; the
// environment is this program's with extra entries.
pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, const fs::path &log,
            const Account &who)
{
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid > 0)
        return pid;
    setpgid(0, 0);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
    }
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    if (who.drop && (setgid(who.gid) != 0 || setuid(who.uid) != 0))
        _exit(126);
    for (const std::string &e : env)
        putenv(strdup(e.c_str()));
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

int runToEnd(const std::vector<std::string> &argv, const fs::path &log, const Account &who)
{
    const pid_t pid = spawn(argv, {}, log, who);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string tail(const fs::path &log)
{
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char &c : text)
        if (c == '\n')
            c = ' ';
    return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

pid_t g_server = 0;
// Starts the server again with what its first start prepared, until it answers.
std::function<void()> g_startAgain;

void stopServer()
{
    if (g_server <= 0)
        return;
    kill(-g_server, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(g_server, nullptr, WNOHANG) == g_server) {
            g_server = 0;
            break;
        }
        usleep(50 * 1000);
    }
    if (g_server > 0) {
        kill(-g_server, SIGKILL);
        waitpid(g_server, nullptr, 0);
        g_server = 0;
    }
}

// Waits until check() holds, the server ended (fails) or 60 s passed.
template <typename Check>
void waitReady(Check check, const fs::path &log)
{
    for (int i = 0; i < 1200; ++i) {
        if (check())
            return;
        if (waitpid(g_server, nullptr, WNOHANG) == g_server) {
            g_server = 0;
            fail("the server ended at its start: " + tail(log));
        }
        usleep(50 * 1000);
    }
    stopServer();
    fail("the server did not answer within 60 s: " + tail(log));
}

// The page cache per database the tests give the embedded engine
// (QV_TEST_FB_CACHE_PAGES, cmake/Quarvo.cmake): their databases are small and
// many. Others (the benchmarks) keep the engine's default.
std::string cachePages()
{
    const char *pages = std::getenv("QV_TEST_FB_CACHE_PAGES");
    return pages && std::atoi(pages) > 0 ? "DefaultDbCachePages = " + std::to_string(std::atoi(pages)) + "\n" : std::string();
}

std::string startFirebird(const fs::path &folder, int port, const std::string &password)
{
    const fs::path root = folder / "root";
    const fs::path lock = folder / "lock";
    fs::create_directories(root);
    fs::create_directories(lock);
    std::error_code ec;
    writeFile(root / "firebird.conf", "RemoteServicePort = " + std::to_string(port) + "\n"
                                      "RemoteBindAddress = 127.0.0.1\n"
                                      "SecurityDatabase = " + (root / "security3.fdb").string() + "\n"
                                      "ServerMode = Super\n"
                                      "UdfAccess = None\n"
                                      "IpcName = qv_fb_" + std::to_string(port) + "\n"
                                      + cachePages());
    writeFile(root / "databases.conf", "");
    fs::copy_file(fs::path(FirebirdRoot) / "plugins.conf", root / "plugins.conf", ec);
    for (const char *link : {"plugins", "intl", "firebird.msg"})
        fs::create_symlink(fs::path(FirebirdRoot) / link, root / link, ec);

    setenv("FIREBIRD", root.c_str(), 1);
    setenv("FIREBIRD_LOCK", lock.c_str(), 1);
    setenv("FIREBIRD_TMP", lock.c_str(), 1);
    // A security database of its own (the packaged one is readable only by
    // its service user), made in a process of its own: the embedded engine
    // keeps the database open, and the server must open it alone.
    const pid_t setter = fork();
    if (setter == 0) {
        ISC_STATUS_ARRAY st{};
        isc_db_handle db = 0;
        isc_tr_handle tr = 0;
        const std::string create = "CREATE DATABASE " + sqlText((root / "security3.fdb").string()) + " USER 'SYSDBA'";
        if (isc_dsql_execute_immediate(st, &db, &tr, 0, create.c_str(), SQL_DIALECT_V6, nullptr))
            fail("security database: " + firebirdStatus(st));
        isc_detach_database(st, &db);
        firebirdEmbedded((root / "security3.fdb").string(),
                         "CREATE OR ALTER USER SYSDBA PASSWORD " + sqlText(password) + " USING PLUGIN Srp");
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(setter, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(1);   // the child said why

    const fs::path log = folder / "server.log";
    g_startAgain = [log, port] {
        g_server = spawn({FirebirdServer}, {}, log, Account{});
        waitReady([&] { return loopbackPortAnswers(port); }, log);
    };
    g_startAgain();
    char version[128] = {};
    isc_get_client_version(version);
    return version;
}

// The newest installed PostgreSQL version's programs.
std::string postgresPrograms()
{
    std::string bin;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(PostgresVersions, ec))
        if (fs::exists(e.path() / "bin/postgres") && (bin.empty() || std::atoi(e.path().filename().c_str()) > std::atoi(fs::path(bin).parent_path().filename().c_str())))
            bin = (e.path() / "bin").string();
    if (bin.empty())
        fail("PostgreSQL is not installed");
    return bin;
}

// A cluster as initdb makes it, made once per version, user and settings
// beside the servers' folders (in the test run's temporary folder) and copied
// for every server: initdb costs a couple of CPU seconds, a copy of its 40 MB
// in memory a tenth of that. Connections over the socket in the server's own
// folder are trusted, so that the copy gets the password of its server;
// connections over TCP, the tests' ones, give it.
fs::path postgresTemplate(const std::string &bin, const fs::path &beside, const Account &who)
{
    const std::string major = fs::path(bin).parent_path().filename().string();
    const fs::path cluster = beside / ("qv-pgcluster-1-" + major + "-" + std::to_string(who.drop ? who.uid : geteuid()));
    const fs::path lockFile = cluster.string() + ".lock";
    const int lock = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0)
        fail("cannot lock " + lockFile.string());
    if (!fs::exists(cluster / "PG_VERSION")) {
        const fs::path work = cluster.string() + ".new-" + std::to_string(getpid());
        std::error_code ec;
        fs::remove_all(work, ec);
        fs::create_directories(work);
        const fs::path pwfile = work / "pwfile";
        writeFile(pwfile, "quarvo\n");
        handOver(work, who);
        if (runToEnd({bin + "/initdb", "-D", (work / "data").string(), "-U", "quarvo", "--pwfile=" + pwfile.string(),
                      "-E", "UTF8", "--locale=C", "--auth-local=trust", "--auth-host=scram-sha-256", "--no-sync"},
                     work / "initdb.log", who)
            != 0) {
            const std::string why = tail(work / "initdb.log");
            fs::remove_all(work, ec);
            fail("initdb: " + why);
        }
        fs::rename(work / "data", cluster, ec);
        if (ec)
            fail("cannot rename " + (work / "data").string() + ": " + ec.message());
        fs::remove_all(work, ec);
    }
    close(lock);
    return cluster;
}

std::string startPostgres(const fs::path &folder, int port, const std::string &password)
{
    const Account who = nobodyWhenRoot();
    const fs::path data = folder / "pgdata";
    const fs::path log = folder / "server.log";
    const std::string bin = postgresPrograms();
    const fs::path cluster = postgresTemplate(bin, folder.parent_path(), who);
    if (runToEnd({"/bin/cp", "-a", cluster.string(), data.string()}, folder / "copy.log", Account{}) != 0)
        fail("cannot copy " + cluster.string() + ": " + tail(folder / "copy.log"));
    handOver(folder, who);
    g_server = spawn({bin + "/postgres", "-D", data.string(), "-p", std::to_string(port), "-h", "127.0.0.1", "-k",
                      folder.string(), "-c", "max_connections=60", "-c", "fsync=off", "-c", "full_page_writes=off"},
                     {}, log, who);
    const fs::path readyLog = folder / "ready.log";
    waitReady([&] {
        return runToEnd({bin + "/pg_isready", "-q", "-h", "127.0.0.1", "-p", std::to_string(port)}, readyLog, Account{})
               == 0;
    }, log);
    // The server's own password, set over its socket.
    if (runToEnd({bin + "/psql", "-X", "-q", "-h", folder.string(), "-p", std::to_string(port), "-U", "quarvo", "-d",
                  "postgres", "-v", "ON_ERROR_STOP=1", "-c", "ALTER USER quarvo PASSWORD " + sqlText(password)},
                 folder / "password.log", Account{})
        != 0)
        fail("cannot set the password: " + tail(folder / "password.log"));
    std::ifstream in(data / "PG_VERSION");
    std::string major;
    in >> major;
    return major;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        fail("usage: qv_dbserver firebird|postgres <folder> <port> <password>");
    signal(SIGPIPE, SIG_IGN);
    const std::string engine = argv[1];
    const fs::path folder = fs::absolute(argv[2]);
    const int port = std::atoi(argv[3]);
    const std::string password = argv[4];
    if (!fs::is_directory(folder) || port <= 0)
        fail("bad folder or port");

    std::string version;
    if (engine == "firebird")
        version = startFirebird(folder, port, password);
    else if (engine == "postgres")
        version = startPostgres(folder, port, password);
    else
        fail("unknown engine " + engine);
    std::printf("ready %s\n", version.c_str());
    std::fflush(stdout);

    // Until the test program goes away (its end of the pipe closes) or the
    // server ends by itself.
    std::string input;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        const int n = poll(&p, 1, 500);
        if (n > 0) {
            char buf[256];
            const ssize_t got = read(0, buf, sizeof buf);
            if (got <= 0)
                break;
            input.append(buf, size_t(got));
            for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
                const std::string line = input.substr(0, end);
                if (line.rfind("restart ", 0) != 0 || !g_startAgain || g_server <= 0)
                    continue;
                kill(-g_server, SIGKILL);
                waitpid(g_server, nullptr, 0);
                g_server = 0;
                usleep(useconds_t(std::atoi(line.c_str() + 8)) * 1000);
                g_startAgain();
            }
        }
        if (g_server > 0 && waitpid(g_server, nullptr, WNOHANG) == g_server) {
            g_server = 0;
            break;
        }
    }
    stopServer();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
