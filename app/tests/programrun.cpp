// The program started as a new user starts it (programrun.h).
#include "app/tests/programrun.h"

#include <QProcess>
#include <QProcessEnvironment>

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
    ProgramRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}
