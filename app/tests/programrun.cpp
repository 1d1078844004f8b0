// The program started as a new user starts it, and the tools around it (programrun.h).
#include "app/tests/programrun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

namespace {

ProgramRun finish(QProcess &process, int ms)
{
    ProgramRun run;
    if (!process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

// A new user's environment: a home of its own, nothing of the test run's that
// would point the program elsewhere, the offscreen platform.
QProcessEnvironment newUserEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QUARVO_MACHINE_CONFIG", "QUARVO_SHARE_DIR",
                            "QUARVO_PDF_PLUGIN", "QUARVO_WINDOWS", "GLIBC_TUNABLES"})
        env.remove(QString::fromLatin1(var));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

ProgramRun runProgram(const QString &program, const QString &home, const QString &screenshot, const QStringList &arguments,
                      TWindowAnswer windows)
{
    QProcess process;
    QProcessEnvironment env = newUserEnvironment(home);
    env.insert(QStringLiteral("QUARVO_SCREENSHOT"), screenshot);
    if (windows == TWindowAnswer::Enter)
        env.insert(QStringLiteral("QUARVO_WINDOWS"), QStringLiteral("enter"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    return finish(process, 120000);
}

QByteArray startedTunables(const QString &program, const QString &home)
{
    QProcess process;
    process.setProcessEnvironment(newUserEnvironment(home));
    process.start(program, {});
    if (!process.waitForStarted())
        return {};
    const QString environFile = QStringLiteral("/proc/%1/environ").arg(process.processId());
    QByteArray tunables;
    QElapsedTimer waited;
    waited.start();
    while (tunables.isEmpty() && process.state() == QProcess::Running && waited.elapsed() < 20000) {
        QFile environ(environFile);
        if (environ.open(QIODevice::ReadOnly)) {
            // glibc splits the value where it parses it: in place, each ':'
            // between two tunables becomes the end of a string.
            const QList<QByteArray> entries = environ.readAll().split('\0');
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (!entries.at(i).startsWith("GLIBC_TUNABLES="))
                    continue;
                tunables = entries.at(i).mid(15);
                while (i + 1 < entries.size() && entries.at(i + 1).startsWith("glibc."))
                    tunables += ':' + entries.at(++i);
            }
        }
        if (tunables.isEmpty())
            QThread::msleep(20);
    }
    process.kill();
    process.waitForFinished();
    return tunables;
}

ProgramRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return finish(process, 240000);
}
