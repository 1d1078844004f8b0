#pragma once
// Macro texts: the preprocessor that every list of command lines and every
// macro file passes through (comments, included files, conditional blocks
// "{IF:condition}...{ENDIF}" and set-up blocks "{DoBeforeExecute}...{End}"),
// the conditions, the running of macro files and the API commands of
// {QvAPI:command,parameter}.
#include <QString>
#include <QStringList>

// Preprocesses lines in place. Raises Exception for an unknown condition, an
// {IF:...} without {ENDIF}, a set-up block without {End}, a file that cannot
// be read or includes nested too deep (a file that includes itself).
void PrepareMacroLines(QStringList &lines);
// The condition of an IF block.
bool TestMacroCondition(const QString &condition);
// Runs the macro file: its expanded lines joined without separator. Raises
// for a file that cannot be read and for macro files calling each other
// too deep.
QString ExecuteMacroFile(const QString &fileName);
// One API command; the parameter is the placeholder's modifier.
void ExecuteApiCommand(const QString &command, const QString &parameter);

// Runs a command of the main window by name (TMacroApiHost); without a
// window says so. False for a name that is no command.
bool ExecuteMainAction(const QString &name);

// "*" any run, "?" one character, "[a-c]" and "[!a-c]" sets; case-insensitive,
// the whole text.
bool MatchesMask(const QString &text, const QString &mask);
