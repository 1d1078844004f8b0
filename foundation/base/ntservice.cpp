#include "foundation/base/ntservice.h"

#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/systemctl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace {

thread_local int t_serviceError = 0;
thread_local QString t_serviceErrorDetail;

enum : int {
    errAccessDenied = 5,
    errAlreadyRunning = 1056,
    errNotInstalled = 1060,
    errNotActive = 1062,
    errAlreadyInstalled = 1073,
    errNoManager = 2,
};

void setServiceError(int code, const QString &detail = {})
{
    t_serviceError = code;
    t_serviceErrorDetail = detail;
}

struct ServiceWaitCursor
{
    ServiceWaitCursor()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ServiceWaitCursor()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
};

QString unitOf(const QString &serviceName) { return serviceName + QStringLiteral(".service"); }

// The manager's properties of the unit; empty when systemctl is missing.
QHash<QString, QString> unitProperties(const QString &machine, const QString &serviceName, bool *started)
{
    const shell::SystemctlResult r = shell::runSystemctl(
        machine, {QStringLiteral("show"), QStringLiteral("--property=LoadState,ActiveState,SubState,FreezerState"), unitOf(serviceName)});
    *started = r.started;
    QHash<QString, QString> values;
    if (!r.started || r.exitCode != 0) {
        if (r.started)
            setServiceError(r.output.contains(QLatin1String("denied"), Qt::CaseInsensitive) ? errAccessDenied : -1, r.output);
        return values;
    }
    for (const QString &line : r.output.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).trimmed());
    }
    return values;
}

bool noManager(bool started)
{
    if (started)
        return false;
    setServiceError(errNoManager);
    MessageDlg(QStringLiteral("Keine Verbindung zum ServiceManager: systemctl ist auf diesem Computer nicht vorhanden."),
               mtError, {mbOK}, 0);
    return true;
}

int stateOf(const QHash<QString, QString> &p)
{
    const QString load = p.value(QStringLiteral("LoadState")), active = p.value(QStringLiteral("ActiveState")),
                  freezer = p.value(QStringLiteral("FreezerState"));
    if (load.isEmpty() || load == QLatin1String("not-found"))
        return nssUnknown;
    if (freezer == QLatin1String("frozen"))
        return nssPaused;
    if (freezer == QLatin1String("freezing"))
        return nssPausePending;
    if (freezer == QLatin1String("thawing"))
        return nssContinuePending;
    if (active == QLatin1String("active") || active == QLatin1String("reloading"))
        return nssRunning;
    if (active == QLatin1String("activating"))
        return nssStartPending;
    if (active == QLatin1String("deactivating"))
        return nssStopPending;
    if (active == QLatin1String("inactive") || active == QLatin1String("failed"))
        return nssStopped;
    return 8;   // a state the manager may add some day
}

bool isInstalled(const QHash<QString, QString> &p)
{
    const QString load = p.value(QStringLiteral("LoadState"));
    return !load.isEmpty() && load != QLatin1String("not-found");
}

} // namespace

QString GetServiceErrorText()
{
    static const QHash<int, QString> texts{
        {errAccessDenied, QStringLiteral("Zugriff verweigert.")},
        {errAlreadyRunning, QStringLiteral("An instance of the service is already running.")},
        {errNotInstalled, QStringLiteral("Der Service ist nicht installiert.")},
        {errNotActive, QStringLiteral("The service has not been started.")},
        {errAlreadyInstalled, QStringLiteral("Der Service ist bereits installiert.")},
    };
    if (texts.contains(t_serviceError))
        return texts.value(t_serviceError);
    QString text = QStringLiteral("Fehlercode: ") + QString::number(t_serviceError);
    if (!t_serviceErrorDetail.isEmpty())
        text += u'\n' + t_serviceErrorDetail;
    return text;
}

void ShowServiceError(const QString &serviceName)
{
    MessageDlg(serviceName + QStringLiteral(": ") + GetServiceErrorText(), mtError, {mbOK}, 0);
}

int QueryServiceState(const QString &machine, const QString &serviceName)
{
    bool started = false;
    return stateOf(unitProperties(machine, serviceName, &started));
}

int ShowServiceState(const QString &machine, const QString &serviceName)
{
    bool started = false;
    QHash<QString, QString> p;
    {
        const ServiceWaitCursor wait;
        p = unitProperties(machine, serviceName, &started);
    }
    if (noManager(started))
        return nssUnknown;
    if (!isInstalled(p)) {
        if (t_serviceError != errAccessDenied && t_serviceError != -1)
            setServiceError(errNotInstalled);
        MessageDlg(QStringLiteral("Der NT-Dienst \"") + serviceName
                       + QStringLiteral("\" scheint nicht installiert, Fehlermeldung:\r") + GetServiceErrorText(),
                   mtWarning, {mbOK}, 0);
        return nssUnknown;
    }
    static const char *const texts[] = {
        "ist beendet (SERVICE_STOPPED).",       "wird gerade gestartet (SERVICE_START_PENDING).",
        "wird gerade beendet (SERVICE_STOP_PENDING).", "wird ausgeführt (SERVICE_RUNNING).",
        "wird gerade fortgesetzt (SERVICE_CONTINUE_PENDING).", "wird gerade angehalten (SERVICE_PAUSE_PENDING).",
        "ist angehalten (SERVICE_PAUSED).",
    };
    const int state = stateOf(p);
    QString message = QStringLiteral("Der NT-Dienst \"") + serviceName + QStringLiteral("\" auf \"")
                      + (machine.isEmpty() ? QStringLiteral("localhost") : machine) + QStringLiteral("\" ");
    if (state >= 1 && state <= 7)
        message += QString::fromUtf8(texts[state - 1]);
    MessageDlg(message, mtInformation, {mbOK}, 0);
    return state;
}

bool ControlNtService(const QString &machine, const QString &serviceName, int controlCode)
{
    const ServiceWaitCursor wait;
    bool started = false;
    const QHash<QString, QString> p = unitProperties(machine, serviceName, &started);
    if (noManager(started))
        return false;
    if (!isInstalled(p)) {
        setServiceError(errNotInstalled);
        MessageDlg(QStringLiteral("Fehler OpenService, ist der Dienst \"") + serviceName + QStringLiteral("\" installiert?"),
                   mtError, {mbOK}, 0);
        return false;
    }
    const int state = stateOf(p);
    QString verb;
    switch (controlCode) {
    case nscStart:
        if (state == nssRunning || state == nssPaused) {
            setServiceError(errAlreadyRunning);
            ShowServiceError(serviceName);
            return false;
        }
        verb = QStringLiteral("start");
        break;
    case nscStop:
        verb = QStringLiteral("stop");
        break;
    case nscPause:
        verb = QStringLiteral("freeze");
        break;
    case nscContinue:
        verb = QStringLiteral("thaw");
        break;
    default:
        setServiceError(87);
        ShowServiceError(serviceName);
        return false;
    }
    if (controlCode != nscStart && state == nssStopped) {
        setServiceError(errNotActive);
        ShowServiceError(serviceName);
        return false;
    }
    const shell::SystemctlResult r = shell::runSystemctl(machine, {verb, unitOf(serviceName)});
    if (r.exitCode != 0) {
        setServiceError(r.exitCode, r.output);
        ShowServiceError(serviceName);
        return false;
    }
    return true;
}

QString NtServiceUnitFile(const QString &serviceName)
{
    return shell::userUnitFolder() + u'/' + unitOf(serviceName);
}

bool InstallNtService(const QString &serviceName, const QString &machine, const QString &program,
                      const QString &password, const QString &account, const QString &displayName)
{
    Q_UNUSED(password);
    Q_UNUSED(account);
    if (!machine.isEmpty() && machine != QLatin1String("localhost") && machine != QLatin1String(".")) {
        MessageDlg(QStringLiteral("Dienste können nur auf diesem Computer installiert werden, nicht auf \"") + machine
                       + QStringLiteral("\". Installieren Sie Corvane bitte dort."),
                   mtError, {mbOK}, 0);
        return false;
    }
    const ServiceWaitCursor wait;
    const QString unitFile = NtServiceUnitFile(serviceName);
    if (QFile::exists(unitFile)) {
        setServiceError(errAlreadyInstalled);
        ShowServiceError(serviceName);
        return false;
    }
    if (program.trimmed().isEmpty()) {
        setServiceError(3, QStringLiteral("Keine Dienst-Programmdatei angegeben."));
        ShowServiceError(serviceName);
        return false;
    }
    // The program path is quoted as systemd reads it: spaces and quotes escaped.
    QString exec = program;
    exec.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'%', QStringLiteral("%%"));
    QString description = displayName;
    description.replace(u'%', QStringLiteral("%%")).replace(u'\n', u' ');
    const QString text = QStringLiteral("[Unit]\nDescription=") + description
                         + QStringLiteral("\n\n[Service]\nType=simple\nExecStart=\"") + exec
                         + QStringLiteral("\"\nRestart=on-failure\n\n[Install]\nWantedBy=default.target\n");
    QDir().mkpath(shell::userUnitFolder());
    QSaveFile file(unitFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        setServiceError(errAccessDenied, file.errorString());
        ShowServiceError(serviceName);
        return false;
    }
    // The unit's bytes were synced before it took its name; its name is on
    // the disk once the folder is.
    SyncFolderOf(unitFile);
    const shell::SystemctlResult reload = shell::runSystemctl(QString(), {QStringLiteral("daemon-reload")});
    if (noManager(reload.started))
        return false;
    const shell::SystemctlResult enable = shell::runSystemctl(QString(), {QStringLiteral("enable"), unitOf(serviceName)});
    if (enable.exitCode != 0) {
        QFile::remove(unitFile);
        setServiceError(enable.exitCode, enable.output);
        ShowServiceError(serviceName);
        return false;
    }
    return true;
}

bool UninstallNtService(const QString &machine, const QString &serviceName)
{
    if (!machine.isEmpty() && machine != QLatin1String("localhost") && machine != QLatin1String(".")) {
        MessageDlg(QStringLiteral("Dienste können nur auf diesem Computer deinstalliert werden, nicht auf \"") + machine
                       + QStringLiteral("\"."),
                   mtError, {mbOK}, 0);
        return false;
    }
    const ServiceWaitCursor wait;
    const QString unitFile = NtServiceUnitFile(serviceName);
    if (!QFile::exists(unitFile)) {
        setServiceError(errNotInstalled);
        ShowServiceError(serviceName);
        return false;
    }
    const shell::SystemctlResult disable =
        shell::runSystemctl(QString(), {QStringLiteral("disable"), QStringLiteral("--now"), unitOf(serviceName)});
    if (noManager(disable.started))
        return false;
    if (!QFile::remove(unitFile)) {
        setServiceError(errAccessDenied);
        ShowServiceError(serviceName);
        return false;
    }
    shell::runSystemctl(QString(), {QStringLiteral("daemon-reload")});
    return true;
}
