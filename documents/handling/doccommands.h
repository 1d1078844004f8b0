#pragma once
// The commands of a document type whose execute mode is "CreateProcess": for
// the verbs new, open and print (column groups NEW_*, OPEN_*, PRINT_* of APPL)
// and the further commands of APPLCMD, how the type's program is started and
// steered: started with parameters, reached by a conversation (started when it
// does not answer yet, then retried until it does) or found by its window, and
// sent the command lines, which are macro lines with placeholders.
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
class TDModul;

// Runs one command for one file (as it is, or in the double quotes
// QuoteIfBlank gives a name with a blank). The file, and every placeholder
// value of the type's program and parameter lines, is one argument of the
// program whatever it holds. False when the program failed to start, the
// command is unknown, or another command is still running (a second command
// is refused while one waits for its program).
bool ExecuteCommand(TDModul &dm, const QString &fileName, const QString &command);
bool ExecuteCommand(const QString &fileName, const QString &command);   // on DModul

// Fills CommandRec from the columns prefix + "_..." of the table's current row.
void LoadCommandRecord(TDModul &dm, const TDataSet &table, const QString &prefix);
// Connects the shared conversation to CommandRec's service and topic, starting
// the program when it does not answer; false when the user cancelled the wait.
bool OpenDdeLink(TDModul &dm);
// Preprocesses, expands and sends the command lines; lines are stored back as sent.
void SendMacroLines(QStringList &lines);

// A command runs now.
bool CommandRunning();

// Step mode of the developer menu: every line is shown for editing before it is sent.
extern bool MacroStepMode;

// The pauses of the command lines (the status bar's " * Socket-Zeitüberschreitung *" goes
// to the executor's host).
struct TCommandHooks
{
    // The pauses between attempts (unset: MacroWait, which lets the window
    // messages be handled); tests record them instead of sleeping.
    std::function<void(int milliseconds)> Pause;
};
TCommandHooks &CommandHooks();
