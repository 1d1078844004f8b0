#pragma once
// Macro texts: the preprocessor that every list of command lines and every
// macro file passes through (comments, included files, conditional blocks
// "{IF:condition}...{ENDIF}" and set-up blocks "{DoBeforeExecute}...{End}"),
// the conditions, the running of macro files and the API commands of
// {QvAPI:command,parameter}.
#include <QString>
#include <QStringList>
#include <functional>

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

// What the API commands and macro files need of the layers above: set by the
// data module's and the main window's owners. A command whose hook is unset
// says so in a message box.
struct TMacroApiHooks
{
    std::function<QString()> CurrentDocFileName;          // the current document's file
    std::function<void()> AddDemoDocuments;
    std::function<void(const QString &folder)> SetNetDir;
    std::function<void(const QString &folder)> SetPrivateDir;
    std::function<void(const QString &folder)> TraAusImportFiles;
    std::function<void(const QString &fieldName)> UpdateItemList;   // and reopen the document database
    std::function<void()> ListMainMenuEntries;
    std::function<bool(const QString &name)> ExecuteMainAction;
    // admin.ini of the open databases (unset: the one in the common files folder).
    std::function<QString()> AdminIniPath;
    // The busy notice with its cancel button during waits (unset: no notice,
    // the wait cannot be cancelled).
    std::function<void(const QString &text)> ShowBusyNotice;
    std::function<bool()> BusyNoticeCancelled;
    std::function<void()> CloseBusyNotice;
};
TMacroApiHooks &MacroApiHooks();
bool ExecuteMainAction(const QString &name);

// "*" any run, "?" one character, "[a-c]" and "[!a-c]" sets; case-insensitive,
// the whole text.
bool MatchesMask(const QString &text, const QString &mask);
