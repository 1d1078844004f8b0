#pragma once
// Starting other programs. A command line is split into program and arguments
// by the classic rules (blanks separate, double quotes group, "" inside quotes
// is one quote) and the program is started directly, never through a shell,
// so no part of a line can become a second command.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>
#include <sys/types.h>

namespace shell {

// Program and arguments of a command line; empty for a blank line.
QStringList splitCommandArguments(const QString &commandLine);
// A command line in pieces: text split by the rules above, or a value that is
// added to the argument it stands in as it is (blanks, tabs, line breaks and
// quotes included), so that no value can make or end an argument.
struct TCommandLinePiece
{
    QString text;
    bool value = false;
};
QStringList splitCommandPieces(const std::vector<TCommandLinePiece> &pieces);
// The other way round: a command line that splitCommandArguments splits into
// exactly these arguments, whatever they hold. An argument stays bare when it
// has no blank, tab, line break or double quote and is not empty; otherwise
// it is put in double quotes with each double quote in it doubled.
QString quoteCommandArgument(const QString &argument);
QString joinCommandArguments(const QStringList &arguments);

// Classic error codes of a failed start, taken from errno: 2 program missing,
// 3 its folder missing, 5 access denied, 8 not enough memory, 11 not a program.
int startErrorCode(int errnoValue);

struct ProcessStart
{
    pid_t pid = 0;     // 0 when the start failed
    int error = 0;     // classic error code of a failed start (startErrorCode)
};

// Starts the command line in the current folder, or in folder when one is
// given (this program's own current folder stays; a folder that is not there
// gives error 3). A program without "/" is searched on PATH, a relative path
// is taken from this program's current folder. The window state is the
// program's own business here and is not passed on. The caller either waits
// for the program or releases it.
ProcessStart startCommandLine(const QString &commandLine, const QString &folder = QString());
// Waits until the program ends; its exit code, or -1 when it did not end normally.
int waitForProcess(pid_t pid);
// The program runs on by itself; its end is collected in the background.
void releaseProcess(pid_t pid);
// A released program's first moments: when it ends with an error (an exit
// code other than 0, or a signal: -1) within ms of its release, failed runs
// on the main thread with that code. A program that cannot do its work (no
// terminal, a file it cannot read, an opener that finds no program) ends
// at once and is told of; one the user works with for a while is not.
struct EarlyFailureWatch
{
    int ms = 0;
    std::function<void(int exitCode)> failed;
};
void releaseProcess(pid_t pid, const EarlyFailureWatch &watch);

// The desktop's opener for a file or address (xdg-open), started directly; a
// print verb prints a file through CUPS' lp and waits until lp has handed it
// over. Classic shell codes: above 32 is success, 2 file missing, 31 no
// program for the file or address (nor a printing program for a file to
// print), ShellOpenRefused when lp refused the job (failure receives lp's
// words, for example that there is no printer).
constexpr int ShellOpenRefused = 1;
// The opener (or the program a file is) is released with watch.
int shellOpen(const QString &verb, const QString &fileName, QString *failure = nullptr,
              const EarlyFailureWatch &watch = {});

// A program with that file name (folder and case ignored) runs now, read from
// /proc.
bool isProgramRunning(const QString &program);

// The process id of this program, and whether a process with that id runs.
qint64 currentProcessId();
bool isProcessAlive(qint64 pid);

// Makes the calling thread yield to the others of the machine: its nice
// value rises by steps (at most to 19). A background writer calls it so that
// the user's own work goes first. Returns the nice value now in force.
int lowerCurrentThreadPriority(int steps);

// How runBounded ended.
enum class BoundedRunResult { Finished, Failed, TimedOut, NotStarted, Cancelled };

// While one lives, the runBounded calls of the thread that made it watch the
// flag: once it is set, the running program group is stopped and the call
// returns Cancelled (its output removed). Another thread sets the flag (the
// window whose user cancelled a long job).
class BoundedRunCancel
{
public:
    explicit BoundedRunCancel(const std::atomic<bool> &flag);
    ~BoundedRunCancel();
    BoundedRunCancel(const BoundedRunCancel &) = delete;
    BoundedRunCancel &operator=(const BoundedRunCancel &) = delete;

private:
    const std::atomic<bool> *m_previous;
};

// Runs a converter (a program name searched on PATH, or a path) that writes
// its text to standard output, in a process group of its own; its standard
// error is dropped. At most maxOutputBytes of the output are written into
// outputFile: when it gives more, the group is stopped and what was written
// stays (Finished). After timeoutMs the whole group (the program and anything
// it started) is killed and outputFile removed (TimedOut); a program that ends
// with another exit code than 0 or by a signal gives Failed, and outputFile is
// removed as well.
// With maxMemoryBytes above 0 the program (and each program it starts) may
// take no more address space than that (RLIMIT_AS): one that wants more
// fails its allocation and ends, which gives Failed. Its processor time is
// limited to the time limit as well (RLIMIT_CPU, for it and each program it
// starts), and it is killed when this program ends, however that happens.
BoundedRunResult runBounded(const QString &program, const QStringList &arguments, const QString &outputFile,
                            int timeoutMs, qint64 maxOutputBytes, qint64 maxMemoryBytes = 0);

} // namespace shell
