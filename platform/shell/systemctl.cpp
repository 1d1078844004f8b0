#include "platform/shell/systemctl.h"

#include <QProcess>
#include <QStandardPaths>

namespace shell {

SystemctlResult runSystemctl(const QString &host, const QStringList &arguments)
{
    SystemctlResult result;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (program.isEmpty())
        return result;
    QStringList all{QStringLiteral("--user"), QStringLiteral("--no-pager")};
    if (!host.isEmpty())
        all << QStringLiteral("--host=") + host;
    all << arguments;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, all);
    if (!p.waitForStarted(10000))
        return result;
    result.started = true;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        result.output = QStringLiteral("systemctl antwortet nicht");
        return result;
    }
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result.output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return result;
}

QString userUnitFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user");
}

QString verifyUnitFile(const QString &unitFile)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (program.isEmpty())
        return QString();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {QStringLiteral("verify"), unitFile});
    if (!p.waitForFinished(60000))
        return QStringLiteral("systemd-analyze antwortet nicht");
    const QString said = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitCode() == 0 ? QString() : said;
}

} // namespace shell
