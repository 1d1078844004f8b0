#include "documents/handling/doccommands.h"
#include "documents/handling/docexec.h"
#include "documents/handling/docmacros.h"
#include "documents/placeholders/appexec.h"
#include "documents/placeholders/commandrec.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrofile.h"
#include "documents/placeholders/macrohost.h"
#include "documents/placeholders/macrofunctions.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/shell/process.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>

bool MacroStepMode = false;

TCommandHooks &CommandHooks()
{
    static TCommandHooks hooks;
    return hooks;
}

namespace {

bool commandRunning = false;

// Marks the one command that runs; a second one is refused meanwhile.
struct RunningScope
{
    RunningScope() { commandRunning = true; }
    ~RunningScope() { commandRunning = false; }
};

struct CursorScope
{
    bool set = false;
    void busy()
    {
        if (!set && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            set = true;
        }
    }
    ~CursorScope()
    {
        if (set)
            QApplication::restoreOverrideCursor();
    }
};

struct BusyNoticeScope
{
    bool shown = false;
    void show(const QString &text)
    {
        MacroApiHost().ShowBusyNotice(text);
        shown = true;
    }
    bool cancelled() const { return shown && MacroApiHost().BusyNoticeCancelled(); }
    ~BusyNoticeScope()
    {
        if (shown)
            MacroApiHost().CloseBusyNotice();
    }
};

QString columnText(const TDataSet &table, const QString &column)
{
    const TField *f = table.FindField(column);
    return f ? f->AsString() : QString();
}

bool columnFlag(const TDataSet &table, const QString &column)
{
    const QString t = columnText(table, column).trimmed().toUpper();
    return t == u"T" || t == u"TRUE" || t == u"1" || t == u"J" || t == u"Y";
}

QString adminErrorText()
{
    return AdminCfg.ErrorMessage;
}

void errorBox(const QString &text)
{
    MessageDlg(text + u'\n' + adminErrorText(), mtError, TMsgDlgButtons{mbOK}, 0);
}

// Waits, letting the window messages be handled (the busy notice's button).
void pause(int milliseconds)
{
    if (CommandHooks().Pause) {
        CommandHooks().Pause(milliseconds);
        return;
    }
    try {
        MacroWait(milliseconds);
    } catch (const EAbort &) {
        // a cancel is seen by the caller through the notice
    }
}

// The step-mode box: false when the user skipped the line.
bool stepModeLine(QString &line)
{
    if (!MacroStepMode)
        return true;
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Makro-Eingabeaufforderung"));
    dialog.setLabelText(QStringLiteral("Zeile"));
    dialog.setTextValue(line);
    if (ShowModal(dialog) != QDialog::Accepted)
        return false;
    line = dialog.textValue();
    return true;
}

QString quoted(const QString &line)
{
    return u'\'' + line + u'\'';
}

// Expands a line that holds a placeholder; false when the expansion stopped the macro.
bool expandLine(QString &line)
{
    if (!line.contains(u'{'))
        return true;
    MacroMonitorLog(QStringLiteral("Interpretiere: ") + line);
    QString expanded;
    if (!ExpandMacroString(line, expanded) || MacroStopped) {
        line.clear();
        return false;
    }
    line = expanded;
    return true;
}

// The file as the one argument it is: a name with a blank comes enclosed in
// double quotes (QuoteIfBlank), which are no part of it.
QString fileArgument(const QString &fileName)
{
    if (fileName.size() >= 2 && fileName.startsWith(u'"') && fileName.endsWith(u'"')) {
        const QString inner = fileName.mid(1, fileName.size() - 2);
        if (!inner.contains(u'"'))
            return inner;
    }
    return fileName;
}

void startProgram(TDModul &dm)
{
    dm.AppExec.Execute();
}

} // namespace

bool CommandRunning()
{
    return commandRunning;
}

void LoadCommandRecord(TDModul &dm, const TDataSet &table, const QString &prefix)
{
    const QString p = prefix.toUpper() + u'_';
    CommandRec.Dde = columnText(table, p + QStringLiteral("DDE"));
    // Expanded once each (a placeholder may ask the user), as text and as
    // the arguments the program gets.
    const auto expand = [](const QString &line, QString &text, QStringList &arguments) {
        text.clear();
        arguments.clear();
        ExpandMacroArguments(line, arguments, &text);
    };
    expand(dm.GetExistingFileField(table, p + QStringLiteral("APPLEXE")), CommandRec.ApplExe, CommandRec.ApplExeArguments);
    expand(columnText(table, p + QStringLiteral("PARAM")), CommandRec.Param, CommandRec.ParamArguments);
    CommandRec.DdeApplication = columnText(table, p + QStringLiteral("DDEAPPLICATION"));
    CommandRec.DdeTopic = columnText(table, p + QStringLiteral("DDETOPIC"));
    QString commands = columnText(table, p + QStringLiteral("DDECOMMAND"));
    commands.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    CommandRec.DdeCommand = commands.isEmpty() ? QStringList() : commands.split(u'\n');
    if (!CommandRec.DdeCommand.isEmpty() && CommandRec.DdeCommand.last().isEmpty())
        CommandRec.DdeCommand.removeLast();
    CommandRec.ComObject = columnText(table, p + QStringLiteral("COMOBJECT"));
    CommandRec.Wait = table.FindField(p + QStringLiteral("WAIT")) && columnFlag(table, p + QStringLiteral("WAIT"));
    CommandRec.DdeSynchron = columnFlag(table, p + QStringLiteral("DDESYNCHRON"));
    CommandRec.CreateNewProc = columnFlag(table, p + QStringLiteral("CREATENEWPROC"));
    CommandRec.FileAsParam = columnFlag(table, p + QStringLiteral("FILEASPARAM"));
    CommandRec.ExecMacro = columnFlag(table, p + QStringLiteral("EXECMACRO"));
    CommandRec.TargetWindow = 0;
}

bool OpenDdeLink(TDModul &dm)
{
    TMyDdeClient &conv = MacroDdeClient();
    MacroMonitorLog(QStringLiteral("SetLink, DDE-Verbindung definieren: ") + CommandRec.DdeApplication + QStringLiteral(", ")
                    + CommandRec.DdeTopic);
    conv.SetLink(CommandRec.DdeApplication, CommandRec.DdeTopic);
    if (conv.OpenLink()) {
        MacroMonitorLog(QStringLiteral("OpenLink...ok, Anwendung läuft bereits"));
        AlreadyRunning = true;
        return true;
    }
    MacroMonitorLog(QStringLiteral("OpenLink...gescheitert, Anwendung läuft noch nicht"));
    AlreadyRunning = false;
    MacroMonitorLog(dm.AppExec.ExeName + QStringLiteral(" wird gestartet..."));
    startProgram(dm);
    pause(500);
    BusyNoticeScope notice;
    int failures = 0;
    bool connected = false;
    for (;;) {
        if (conv.OpenLink()) {
            connected = true;
            break;
        }
        MacroMonitorLog(QStringLiteral("OpenLink...gescheitert, Anwendung noch nicht bereit"));
        pause(400);
        QCoreApplication::processEvents();
        if (failures < 250)
            ++failures;
        if (failures == 40)
            notice.show(QStringLiteral("Socket-Verbindung aufbauen..."));
        else if (failures == 200)
            notice.show(QStringLiteral("Versuche weiter die Socket-Verbindung aufzubauen..."));
        if (notice.cancelled())
            break;
        // Without a busy notice nobody could cancel: give up where the count stops.
        if (failures >= 250 && !MacroApiHost().ShowsBusyNotice())
            break;
    }
    MacroMonitorLog(connected ? QStringLiteral("OpenLink...ok, Anwendung läuft")
                              : QStringLiteral("** Verbindung konnte nicht aufgebaut werden **"));
    return connected;
}

void SendMacroLines(QStringList &lines)
{
    TMyDdeClient &conv = MacroDdeClient();
    PrepareMacroLines(lines);
    MacroMonitorLog(QString(31, u'-'));
    if (CommandRec.DdeSynchron) {
        MacroMonitorLog(QStringLiteral("beginne synchronisierte DDE-Kommunikation..."));
        for (QString &line : lines) {
            if (!expandLine(line))
                break;
            if (line.isEmpty())
                continue;
            bool accepted = false;
            bool skipped = false;
            for (int attempt = 0; attempt < 11 && !accepted; ++attempt) {
                pause(100);
                QString sent = line;
                if (!stepModeLine(sent)) {
                    skipped = true;
                    break;
                }
                line = sent;
                accepted = conv.ExecuteWithTimeout(line);
                if (accepted) {
                    MacroMonitorLog(quoted(line) + QStringLiteral(":  (gesendet und akzeptiert)"));
                } else {
                    MacroMonitorLog(quoted(line) + QStringLiteral(":  (gesendet *nicht akzeptiert*, warte 1 sec"));
                    pause(1000);
                }
                QCoreApplication::processEvents();
            }
            if (!accepted && !skipped) {
                if (TExecutorHost *host = TExecutorHostScope::Current())
                    host->SetStatusText(QStringLiteral(" * Socket-Zeitüberschreitung *"));
                MacroMonitorLog(QStringLiteral("DDE-Timeout für: ") + line);
            }
        }
    } else {
        MacroMonitorLog(QStringLiteral("beginne DDE-Kommunikation..."));
        int number = 0;
        for (QString &line : lines) {
            ++number;
            if (!expandLine(line))
                break;
            if (!line.isEmpty()) {
                QString sent = line;
                if (!stepModeLine(sent))
                    continue;   // skipped, also its pause
                line = sent;
                if (conv.ExecuteMacro(line)) {
                    MacroMonitorLog(quoted(line) + QStringLiteral(":  (gesendet und akzeptiert)"));
                } else {
                    MacroMonitorLog(quoted(line) + QStringLiteral(":  (gesendet *nicht akzeptiert*"));
                    const int answer = MessageDlg(QString::number(number) + QStringLiteral(". Makro-Befehl konnte nicht übermittelt werden.\n(Befehlszeile: ")
                                                      + line + QStringLiteral(")\n") + adminErrorText(),
                                                  mtError, TMsgDlgButtons{mbOK, mbCancel, mbRetry, mbHelp}, 90003);
                    if (answer == mrCancel)
                        break;
                    if (answer == mrRetry && !conv.ExecuteMacro(line))
                        MessageDlg((QStringLiteral("Makro-Befehl konnte nicht übermittelt werden.\n") + adminErrorText()).left(196),
                                   mtError, TMsgDlgButtons{mbOK}, 0);
                }
            }
            pause(50);
        }
    }
    MacroMonitorLog(QStringLiteral("DDE-Verbindung wird getrennt"));
    conv.CloseLink();
    MacroPrivateVars.reset();
}

bool ExecuteCommand(TDModul &dm, const QString &fileName, const QString &command)
{
    InstallDocumentMacroFunctions(&dm);
    if (commandRunning) {
        MessageDlg(QStringLiteral("Der Befehl ") + command + QStringLiteral(" kann nicht ausgeführt werden, solange der Befehl ")
                       + CommandRec.CommandName + QStringLiteral(" noch läuft."),
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    const RunningScope running;
    CursorScope cursor;
    bool result = true;
    MacroStopped = false;
    MacroMonitorLog(QString(34, u'='));
    MacroMonitorLog(QStringLiteral("Ausführung: ") + fileName + QStringLiteral(", Befehl: ") + command);
    struct EndScope
    {
        ~EndScope()
        {
            CommandRec.DdeCommand.clear();
            MacroMonitorLog(QStringLiteral("Ausführung beendet"));
            MacroMonitorLog(QString(34, u'='));
        }
    } end;

    TDataSet &appl = dm.ApplTable;
    if (appl.FindField(command + QStringLiteral("_ApplExe"))) {
        CommandRec.CommandName = command;
        LoadCommandRecord(dm, appl, command);
    } else {
        TDataSet &cmds = dm.ApplCmdTable;
        bool found = false;
        if (cmds.Active()) {
            for (cmds.First(); !cmds.Eof(); cmds.Next())
                if (columnText(cmds, QStringLiteral("COMMANDNAME")) == command) {
                    found = true;
                    break;
                }
        }
        if (!found) {
            errorBox(QStringLiteral("Der benutzerdefinierte Befehl ") + command + QStringLiteral(" wurde nicht gefunden.\n")
                     + QStringLiteral("Überprüfen Sie bitte die Einstellungen im Menü Ansicht-Optionen-Dokumenttyp, Seite Erweitert."));
            return false;
        }
        CommandRec.CommandName = columnText(cmds, QStringLiteral("COMMANDNAME"));
        LoadCommandRecord(dm, cmds, QStringLiteral("Cmd"));
    }

    TAppExec &exec = dm.AppExec;
    exec.Clear();
    exec.Wait = CommandRec.Wait;
    switch (columnText(appl, QStringLiteral("SW_SHOW")).toInt()) {
    case 1: exec.WindowState = TAppWindowState::wsNormal; break;
    case 2: exec.WindowState = TAppWindowState::wsMinimized; break;
    case 3: exec.WindowState = TAppWindowState::wsMaximized; break;
    default: break;
    }
    QStringList program = CommandRec.ApplExeArguments;
    const QString minimize = QStringLiteral("*MinimizeApplication*");
    if (!program.isEmpty() && program.first().startsWith(minimize)) {
        program.first().remove(0, minimize.size());
        exec.WindowState = TAppWindowState::wsMinimized;
    }
    // Program, file and parameters go to the launcher as a line that it
    // splits into exactly these arguments again.
    exec.ExeName = shell::joinCommandArguments(program);
    exec.ChangeDir = columnFlag(appl, QStringLiteral("CHANGEDIR"));
    if (exec.ChangeDir) {
        const QString folder = QFileInfo(program.value(0)).absolutePath();
        if (!QDir::setCurrent(folder))
            throw EInOutError(QStringLiteral("E/A-Fehler: Verzeichnis nicht gefunden (") + folder + u')');
    }
    if (exec.Wait)
        cursor.busy();
    if (CommandRec.FileAsParam)
        exec.ExeParams << shell::quoteCommandArgument(fileArgument(fileName));
    if (!CommandRec.ParamArguments.isEmpty())
        exec.ExeParams << shell::joinCommandArguments(CommandRec.ParamArguments);

    try {
        const QChar mode = CommandRec.Dde.isEmpty() ? QChar() : CommandRec.Dde.at(0).toUpper();
        if (mode == u'D') {
            if (CommandRec.CreateNewProc) {
                AlreadyRunning = false;
                startProgram(dm);
            } else {
                MacroStopped = !OpenDdeLink(dm);
            }
        } else if (mode == u'K') {
            if (CommandRec.CreateNewProc) {
                AlreadyRunning = false;
                startProgram(dm);
            } else {
                AlreadyRunning = GetTargetWindow() != 0;
                if (!AlreadyRunning)
                    startProgram(dm);
            }
        } else if (mode == u'O') {
            ComApplName = CommandRec.DdeApplication;
            errorBox(QStringLiteral("Die Automatisierung von ") + CommandRec.DdeApplication
                     + QStringLiteral(" (COM) steht auf diesem System nicht zur Verfügung."));
            return false;
        } else {
            errorBox(QStringLiteral("Unbekannte Anweisung im Feld ") + CommandRec.Dde);
            return false;
        }
        if (!MacroStopped && CommandRec.ExecMacro)
            SendMacroLines(CommandRec.DdeCommand);
    } catch (const EAppExec &e) {
        errorBox(e.message());
        result = false;
    }
    return result;
}

bool ExecuteCommand(const QString &fileName, const QString &command)
{
    return DModul && ExecuteCommand(*DModul, fileName, command);
}
