#include "platform/shell/process.h"
#include "platform/shell/desktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace shell {

QStringList splitCommandArguments(const QString &commandLine)
{
    return splitCommandPieces({TCommandLinePiece{commandLine, false}});
}

QStringList splitCommandPieces(const std::vector<TCommandLinePiece> &pieces)
{
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool hasItem = false;
    for (const TCommandLinePiece &piece : pieces) {
        if (piece.value) {
            current += piece.text;
            hasItem = hasItem || !piece.text.isEmpty();
            continue;
        }
        const QString &s = piece.text;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (c == u'"') {
                if (inQuotes && i + 1 < s.size() && s.at(i + 1) == u'"') {
                    current += u'"';
                    ++i;
                } else {
                    inQuotes = !inQuotes;
                }
                hasItem = true;
            } else if (!inQuotes && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')) {
                if (hasItem)
                    arguments << current;
                current.clear();
                hasItem = false;
            } else {
                current += c;
                hasItem = true;
            }
        }
    }
    if (hasItem)
        arguments << current;
    return arguments;
}

QString quoteCommandArgument(const QString &argument)
{
    const auto special = [](QChar c) { return c == u'"' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    if (!argument.isEmpty() && std::none_of(argument.begin(), argument.end(), special))
        return argument;
    QString quoted = argument;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString joinCommandArguments(const QStringList &arguments)
{
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &argument : arguments)
        quoted << quoteCommandArgument(argument);
    return quoted.join(u' ');
}

int startErrorCode(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEM:
    case E2BIG:
        return 8;
    case ENOEXEC:
    case ELIBBAD:
        return 11;
    default:
        return 32;
    }
}

namespace {

QString programPath(const QString &program)
{
    if (program.contains(u'/'))
        return program;
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}

} // namespace

ProcessStart startCommandLine(const QString &commandLine, const QString &folder)
{
    ProcessStart result;
    const QStringList args = splitCommandArguments(commandLine);
    if (args.isEmpty()) {
        result.error = 2;
        return result;
    }
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        result.error = 3;
        return result;
    }
    const QString program = programPath(args.first());
    const QFileInfo info(program);
    if (!info.exists()) {
        result.error = QFileInfo(info.absolutePath()).isDir() ? 2 : 3;
        return result;
    }
    if (info.isDir()) {
        result.error = 5;
        return result;
    }
    std::vector<QByteArray> bytes;
    bytes.reserve(args.size());
    // The child changes its folder before the program is looked up.
    bytes.push_back(QFile::encodeName(folder.isEmpty() ? program : info.absoluteFilePath()));
    for (qsizetype i = 1; i < args.size(); ++i)
        bytes.push_back(args.at(i).toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The new program gets a session of its own, as a separate console would.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folderName = QFile::encodeName(folder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folderName.constData());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        result.error = startErrorCode(rc);
        return result;
    }
    result.pid = pid;
    return result;
}

int waitForProcess(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void releaseProcess(pid_t pid)
{
    if (pid > 0)
        std::thread([pid] { waitForProcess(pid); }).detach();
}

void releaseProcess(pid_t pid, const EarlyFailureWatch &watch)
{
    if (pid <= 0)
        return;
    if (!watch.failed || watch.ms <= 0) {
        releaseProcess(pid);
        return;
    }
    std::thread([pid, watch] {
        QElapsedTimer running;
        running.start();
        const int code = waitForProcess(pid);
        if (code == 0 || running.elapsed() >= watch.ms)
            return;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [failed = watch.failed, code] { failed(code); }, Qt::QueuedConnection);
    }).detach();
}

int shellOpen(const QString &verb, const QString &fileName, QString *failure, const EarlyFailureWatch &watch)
{
    if (fileName.isEmpty())
        return 2;
    const bool address = isAddress(fileName);
    if (!address && !QFileInfo::exists(fileName))
        return QFileInfo(QFileInfo(fileName).absolutePath()).isDir() ? 2 : 3;
    if (verb.compare(QStringLiteral("print"), Qt::CaseInsensitive) == 0) {
        // An address has no printing program; a file goes to CUPS, whose
        // answer (no printer, scheduler not running) is waited for.
        const QString lp = address ? QString() : QStandardPaths::findExecutable(QStringLiteral("lp"));
        if (lp.isEmpty())
            return 31;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(lp, {QStringLiteral("--"), fileName});
        if (!p.waitForStarted(5000))
            return 31;
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(2000);
            if (failure)
                *failure = QStringLiteral("lp antwortet nicht.");
            return ShellOpenRefused;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (failure)
                *failure = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            return ShellOpenRefused;
        }
        return 42;
    }
    QString opener;
    QStringList args;
    if (!address && QFileInfo(fileName).isExecutable() && QFileInfo(fileName).isFile()) {
        opener = fileName;   // a program is started itself
    } else {
        if (address ? addressProgram(fileName).isEmpty() : associatedProgram(fileName).isEmpty())
            return 31;
        opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        args << fileName;
    }
    if (opener.isEmpty())
        return 31;
    std::vector<QByteArray> bytes{QFile::encodeName(opener)};
    for (const QString &a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0)
        return startErrorCode(rc);
    releaseProcess(pid, watch);
    return 42;
}

bool isProgramRunning(const QString &program)
{
    const QString wanted = QFileInfo(program).fileName();
    if (wanted.isEmpty())
        return false;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
        if (!exe.isEmpty() && QFileInfo(exe).fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

qint64 currentProcessId()
{
    return qint64(::getpid());
}

bool isProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace shell

namespace shell {

int lowerCurrentThreadPriority(int steps)
{
    // On Linux the nice value belongs to the thread (its task id).
    const auto tid = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, tid);
    if (errno != 0)
        return 0;
    ::setpriority(PRIO_PROCESS, tid, qMin(19, now + qMax(0, steps)));
    return ::getpriority(PRIO_PROCESS, tid);
}

namespace {

thread_local const std::atomic<bool> *t_boundedRunCancel = nullptr;

} // namespace

BoundedRunCancel::BoundedRunCancel(const std::atomic<bool> &flag) : m_previous(t_boundedRunCancel)
{
    t_boundedRunCancel = &flag;
}

BoundedRunCancel::~BoundedRunCancel() { t_boundedRunCancel = m_previous; }

BoundedRunResult runBounded(const QString &program, const QStringList &arguments, const QString &outputFile,
                            int timeoutMs, qint64 maxOutputBytes, qint64 maxMemoryBytes)
{
    const std::atomic<bool> *cancel = t_boundedRunCancel;
    if (cancel && cancel->load())
        return BoundedRunResult::Cancelled;
    const QString exe = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable())
        return BoundedRunResult::NotStarted;
    QFile out(outputFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return BoundedRunResult::NotStarted;
    const auto dropOutput = [&] {
        out.close();
        QFile::remove(outputFile);
    };
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    // A group of its own: a converter that starts helpers of its own is
    // stopped with all of them.
    // It ends with this program (a converter left behind after a crash or a
    // kill would go on for as long as it likes), and its processor time is
    // bounded as its wall time is: the limit holds even where nobody is left
    // to watch the clock.
    const pid_t parent = ::getpid();
    const rlim_t cpuSeconds = rlim_t(qMax(1, timeoutMs / 1000 + 1));
    p.setChildProcessModifier([maxMemoryBytes, parent, cpuSeconds] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);   // the program died before the signal was asked for
        const struct rlimit cpu{cpuSeconds, cpuSeconds + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        if (maxMemoryBytes > 0) {
            const struct rlimit limit{rlim_t(maxMemoryBytes), rlim_t(maxMemoryBytes)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
    p.start(exe, arguments, QIODevice::ReadOnly);
    if (!p.waitForStarted(5000)) {
        dropOutput();
        return BoundedRunResult::NotStarted;
    }
    const pid_t group = pid_t(p.processId());
    const auto killGroup = [&] {
        ::kill(-group, SIGKILL);
        p.waitForFinished(2000);
    };
    QDeadlineTimer deadline(timeoutMs);
    qint64 written = 0;
    for (;;) {
        const QByteArray chunk = p.read(qMin<qint64>(1 << 16, maxOutputBytes - written + 1));
        if (!chunk.isEmpty()) {
            const qint64 take = qMin<qint64>(chunk.size(), maxOutputBytes - written);
            if (out.write(chunk.constData(), take) != take) {
                killGroup();
                dropOutput();
                return BoundedRunResult::Failed;
            }
            written += take;
            if (take < chunk.size()) {
                // Enough text: the rest is not wanted.
                killGroup();
                out.close();
                return BoundedRunResult::Finished;
            }
            continue;
        }
        if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0)
            break;
        if (cancel && cancel->load()) {
            killGroup();
            dropOutput();
            return BoundedRunResult::Cancelled;
        }
        if (deadline.hasExpired()) {
            killGroup();
            dropOutput();
            return BoundedRunResult::TimedOut;
        }
        p.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(200))));
    }
    out.close();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QFile::remove(outputFile);
        return BoundedRunResult::Failed;
    }
    return BoundedRunResult::Finished;
}

} // namespace shell
