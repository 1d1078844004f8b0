// The program started as a new user starts it, and the tools around it (programrun.h).
#include "app/tests/programrun.h"

#include <QProcess>
#include <QProcessEnvironment>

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

} // namespace

ProgramRun runProgram(const QString &program, const QString &home, const QString &screenshot, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QUARVO_MACHINE_CONFIG", "QUARVO_SHARE_DIR",
                            "QUARVO_PDF_PLUGIN"})
        env.remove(QString::fromLatin1(var));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUARVO_SCREENSHOT"), screenshot);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    return finish(process, 120000);
}

ProgramRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return finish(process, 240000);
}
