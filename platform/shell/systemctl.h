#pragma once
// The user's service manager through systemctl: each call runs
// "systemctl --user [--host=<host>] <arguments>" and hands back its exit code
// and what it wrote. The user's unit files live in userUnitFolder().
#include <QString>
#include <QStringList>

namespace shell {

struct SystemctlResult
{
    bool started = false;   // false: no systemctl on this computer
    int exitCode = -1;
    QString output;         // standard output and error, trimmed
};

SystemctlResult runSystemctl(const QString &host, const QStringList &arguments);
// ~/.config/systemd/user (XDG_CONFIG_HOME respected).
QString userUnitFolder();
// "systemd-analyze --user verify <unit file>": empty when the file is sound,
// else what the tool found; a computer without the tool finds nothing.
QString verifyUnitFile(const QString &unitFile);

} // namespace shell
