#pragma once
// Services of the index server, on the user's service manager (systemd user
// units "<name>.service", reached through systemctl; shell/systemctl.h).
// Every function reports its failures in a message box and returns a plain
// result. Pausing freezes a service, continuing thaws it. On another machine
// (a host name) the state and the control work through systemctl --host;
// installing and removing work on this computer only.
#include <QString>

// The state of a service: 1 stopped, 2 start pending, 3 stop pending, 4
// running, 5 continue pending, 6 pause pending, 7 paused; 0 unknown.
enum TNtServiceState { nssUnknown = 0, nssStopped = 1, nssStartPending, nssStopPending, nssRunning,
                       nssContinuePending, nssPausePending, nssPaused };
// Control codes: 128 start, 1 stop, 2 pause, 3 continue.
enum TNtServiceControl { nscStop = 1, nscPause = 2, nscContinue = 3, nscStart = 128 };

// The text of the calling thread's last service error.
QString GetServiceErrorText();
void ShowServiceError(const QString &serviceName);
// The state, also shown in a message ("Der NT-Dienst "<service>" auf "<machine>" ...").
int ShowServiceState(const QString &machine, const QString &serviceName);
// The state without a message (0 when it cannot be read).
int QueryServiceState(const QString &machine, const QString &serviceName);
bool ControlNtService(const QString &machine, const QString &serviceName, int controlCode);
// The password is never written into the unit: the service runs under the
// account of the user whose manager starts it.
bool InstallNtService(const QString &serviceName, const QString &machine, const QString &program,
                      const QString &password, const QString &account, const QString &displayName);
bool UninstallNtService(const QString &machine, const QString &serviceName);
// The unit file a service of this name is installed as.
QString NtServiceUnitFile(const QString &serviceName);
