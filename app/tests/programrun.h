// The program as a new user starts it: a binary (built, installed under a
// prefix or unpacked from the package) on the offscreen platform with a home
// folder of its own and nothing of the test run's environment that would
// point it elsewhere (test_program.cpp, test_install.cpp); and the tools
// the delivery tests run on it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ProgramRun
{
    int exitCode = -1;   // -1: crashed or killed after two minutes
    QString output;   // standard output (runTool: with standard error)
};

// What the program's windows shown before the main window get: a cancel, or
// Enter until they close (a user who takes every proposal).
enum class TWindowAnswer { Cancel, Enter };

// With a picture file in `screenshot` the program saves its main window once
// it has opened its databases, answers the windows shown before and ends as
// a user closes it (main.cpp, QUARVO_SCREENSHOT, QUARVO_WINDOWS).
ProgramRun runProgram(const QString &program, const QString &home, const QString &screenshot,
                      const QStringList &arguments = {}, TWindowAnswer windows = TWindowAnswer::Cancel);

// The GLIBC_TUNABLES that the program's running process was started with (what
// glibc read), taken from /proc while it runs and waited for up to 20 s;
// empty when it never had any. The program is killed then.
QByteArray startedTunables(const QString &program, const QString &home);

// Another program (cmake, dpkg-deb, lintian) as it is, with its standard
// output and error in one; killed after four minutes.
ProgramRun runTool(const QString &program, const QStringList &arguments);
