#pragma once
// The CAD programs of the set-up tests: a script that starts one
// conversation peer per service (each recording what it is sent) and notes
// their process ids, so that the test ends them again.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <csignal>
#include <sys/types.h>

class CadPeerProgram
{
public:
    // The script <folder>/<name> starting a peer for each service.
    CadPeerProgram(const QString &folder, const QString &name, const QStringList &services) : m_folder(folder)
    {
        QDir().mkpath(folder);
        path = folder + u'/' + name;
        QByteArray script = "#!/bin/sh\n";
        for (const QString &service : services)
            script += '"' + QByteArray(QV_DDE_PEER) + "\" --service '" + service.toUtf8() + "' --log '" + QFile::encodeName(log(service))
                      + "' </dev/null >/dev/null 2>&1 &\necho $! >> '" + QFile::encodeName(pidFile()) + "'\n";
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~CadPeerProgram() { stop(); }
    CadPeerProgram(const CadPeerProgram &) = delete;
    CadPeerProgram &operator=(const CadPeerProgram &) = delete;

    QString log(const QString &service) const { return m_folder + QStringLiteral("/peer-") + service + QStringLiteral(".log"); }
    // The messages a peer recorded, one line each.
    QString received(const QString &service) const
    {
        QFile f(log(service));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Ends the peers the script started.
    void stop()
    {
        QFile f(pidFile());
        if (!f.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (const int pid = line.trimmed().toInt(); pid > 0)
                ::kill(pid_t(pid), SIGTERM);
        f.close();
        f.remove();
    }

    QString path;

private:
    QString pidFile() const { return m_folder + QStringLiteral("/peers.pid"); }
    QString m_folder;
};
