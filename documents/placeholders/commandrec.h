#pragma once
// The document-type command being executed: filled by the executor of commands
// for each command and read by the placeholder functions that steer its
// program (window, DDE service and topic).
#include "platform/shell/x11input.h"
#include <QString>
#include <QStringList>

struct TCommandRec
{
    QString CommandName;
    QString Dde;               // "D" DDE control, "K" program control, "O" automation
    QString ApplExe;           // the program line expanded, as text
    QString Param;             // the parameter line expanded, as text
    // The same lines split into arguments, each placeholder value within one
    // argument (ExpandMacroArguments): what the program is started with.
    QStringList ApplExeArguments;
    QStringList ParamArguments;
    QString DdeApplication;
    QString DdeTopic;
    QStringList DdeCommand;    // the command lines
    QString ComObject;
    bool Wait = false;
    bool DdeSynchron = false;
    bool CreateNewProc = false;
    bool FileAsParam = false;
    bool ExecMacro = false;
    shell::WindowId TargetWindow = 0;   // 0 until looked up
};

extern TCommandRec CommandRec;

// TargetWindow, looked up by the program file ApplExe the first time.
shell::WindowId GetTargetWindow();
