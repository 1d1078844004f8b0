#pragma once
// TAppExec starts an external program from a program file and parameter lines,
// optionally in a folder of its own, and can wait for its end. Its failures are
// exceptions with German texts. TMyDdeClient is a conversation that sends one
// command line and waits at most 250 ms for its acknowledgement.
#include "platform/runtime/exception.h"
#include "platform/shell/conversation.h"
#include <QString>
#include <QStringList>

class EAppExec : public Exception
{
public:
    using Exception::Exception;
};
// The change into the program's folder failed.
class EAppExecChDir : public EAppExec
{
public:
    using EAppExec::EAppExec;
};
// The program failed to start.
class EAppExecWinExec : public EAppExec
{
public:
    using EAppExec::EAppExec;
};

enum class TAppWindowState { wsNormal, wsMinimized, wsMaximized };

class TAppExec
{
public:
    TAppExec() = default;
    TAppExec(bool changeDir, bool wait, TAppWindowState windowState)
        : WindowState(windowState), ChangeDir(changeDir), Wait(wait) {}

    // -1 nothing executed yet, 0 the last waited-for run ended, else the
    // classic error code of a failed start (2 program missing, 3 its folder
    // missing, 5 access denied, 8 memory, 11 not a program).
    int ErrNo() const { return m_errNo; }

    QString ExeName;           // program file; may already hold parameters
    QStringList ExeParams;     // appended to ExeName with one blank before each
    TAppWindowState WindowState = TAppWindowState::wsNormal;
    bool ChangeDir = true;     // change into ExePath before the start (when set)
    // The folder the program starts in (empty: this program's current
    // folder). Unlike ChangeDir it leaves this program's own folder alone; a
    // folder that cannot be entered raises EAppExecChDir.
    QString StartFolder;
    bool Wait = false;         // wait until the program has ended

    QString ExePath() const { return m_exePath; }
    // Drops one trailing "/" unless the path is the root "/".
    void SetExePath(const QString &path);
    // The show command passed on: 1 normal, 2 minimized, 3 maximized.
    int ShowCmd() const;

    // ExeName and the parameter lines joined with single blanks, as started.
    QString CommandLine() const;
    // Starts the program; raises EAppExecChDir or EAppExecWinExec. The line is
    // split into program and arguments by blanks and double quotes and started
    // directly, never through a shell.
    void Execute();
    // ErrNo -1, no program, folders or parameters (the other settings stay).
    void Clear();
    QString GetErrorText() const;

private:
    int m_errNo = -1;
    QString m_exePath;
};

class TMyDdeClient : public shell::TDdeClientConv
{
public:
    static constexpr int DDE_FACK = 0x8000;
    // The classic DDE error codes kept in LastError.
    static constexpr int DMLERR_NO_ERROR = 0;
    static constexpr int DMLERR_EXECACKTIMEOUT = 0x4005;
    static constexpr int DMLERR_NOTPROCESSED = 0x4009;
    static constexpr int DMLERR_NO_CONV_ESTABLISHED = 0x400a;

    int LastResult = 0;
    int LastError = 0;
    // Sends command and waits at most 250 ms; true when it was acknowledged.
    // Without an open link nothing is sent and LastResult stays.
    bool ExecuteWithTimeout(const QString &command);
};

// The conversation shared by the document-type commands and the placeholder
// functions.
TMyDdeClient &MacroDdeClient();
