#include "documents/placeholders/appexec.h"
#include "foundation/base/apitools.h"
#include "platform/shell/fileops.h"
#include "platform/shell/process.h"
#include <QDir>
#include <QFileInfo>

void TAppExec::SetExePath(const QString &path)
{
    m_exePath = path;
    if (m_exePath.size() > 1 && m_exePath.endsWith(u'/'))
        m_exePath.chop(1);
}

int TAppExec::ShowCmd() const
{
    switch (WindowState) {
    case TAppWindowState::wsMinimized:
        return 2;
    case TAppWindowState::wsMaximized:
        return 3;
    default:
        return 1;
    }
}

QString TAppExec::CommandLine() const
{
    QString line = ExeName;
    for (const QString &p : ExeParams)
        line += u' ' + p;
    return line;
}

namespace {

[[noreturn]] void folderFailed(const QString &folder, bool missing)
{
    throw EAppExecChDir(QStringLiteral("E/A-Fehler: ")
                        + (missing ? FileErrorText(shell::fePathNotFound) : FileErrorText(shell::feAccessDenied))
                        + QStringLiteral(" (") + folder + u')');
}

} // namespace

void TAppExec::Execute()
{
    const QString commandLine = CommandLine();
    if (ChangeDir && !m_exePath.isEmpty() && !QDir::setCurrent(m_exePath))
        folderFailed(m_exePath, !QFileInfo::exists(m_exePath));
    if (!StartFolder.isEmpty()) {
        const QFileInfo folder(StartFolder);
        if (!folder.isDir() || !folder.isExecutable())
            folderFailed(StartFolder, !folder.isDir());
    }
    const shell::ProcessStart started = shell::startCommandLine(commandLine, StartFolder);
    if (started.pid <= 0) {
        m_errNo = started.error;
        throw EAppExecWinExec(GetErrorText());
    }
    if (Wait) {
        shell::waitForProcess(started.pid);
        m_errNo = 0;
    } else {
        shell::releaseProcess(started.pid);
    }
}

void TAppExec::Clear()
{
    m_errNo = -1;
    ExeName.clear();
    m_exePath.clear();
    StartFolder.clear();
    ExeParams.clear();
}

QString TAppExec::GetErrorText() const
{
    switch (m_errNo) {
    case -1: return QStringLiteral("No execution");
    case 0: return QStringLiteral("Ungenügender Speicher, Anwendung defekt oder nicht vorhanden");
    case 2: return QStringLiteral("Anwendung nicht vorhanden: ") + ExeName;
    case 3: return QStringLiteral("Verzeichnis der Anwendung nicht vorhanden: ") + ExeName;
    case 5: return QStringLiteral("Es wurde versucht auf nicht verbundene Anwendung zuzugreifen oder Netzwerkrechte nicht ausreichend");
    case 6: return QStringLiteral("Library required separate data segments for each task");
    case 8: return QStringLiteral("Unzureichender Speicher für die Anwendung");
    case 10: return QStringLiteral("Falsche Windows-Version");
    case 11: return QStringLiteral("Anwendung defekt. Keine Windows-Anwendung oder Fehler in der EXE-Datei");
    case 12: return QStringLiteral("Anwendung ist keine Windows-Anwendung");
    case 13: return QStringLiteral("Anwendung ist eine MS-DOS 4.0-Anwendung");
    case 14: return QStringLiteral("Type of executable file was unknown");
    case 15: return QStringLiteral("Attempt was made to load a real-mode application (developed for an earlier version of Windows)");
    case 16: return QStringLiteral("Attempt to load second instance of an executable containing multiple data segments not marked read-only");
    case 19: return QStringLiteral("Attempt was made to load a compressed executable file. The file must be decompressed before it can be loaded");
    case 20: return QStringLiteral("Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this application was corrupt");
    case 21: return QStringLiteral("Application requires 32-bit extensions");
    default:
        return m_errNo >= 32 ? QStringLiteral("Unbekannter Fehler beim Ausführen der Anwendung") : QString();
    }
}

bool TMyDdeClient::ExecuteWithTimeout(const QString &command)
{
    if (!IsOpen())
        return false;
    switch (ExecuteTransaction(command, 250)) {
    case Answer::Accepted:
        LastResult = DDE_FACK;
        LastError = DMLERR_NO_ERROR;
        return true;
    case Answer::Rejected:
        LastResult = 0;
        LastError = DMLERR_NOTPROCESSED;
        return false;
    case Answer::TimedOut:
        LastResult = 0;
        LastError = DMLERR_EXECACKTIMEOUT;
        return false;
    case Answer::NoLink:
        break;
    }
    LastResult = 0;
    LastError = DMLERR_NO_CONV_ESTABLISHED;
    return false;
}

TMyDdeClient &MacroDdeClient()
{
    static TMyDdeClient client;
    return client;
}
