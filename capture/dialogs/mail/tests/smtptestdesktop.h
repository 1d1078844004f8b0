#pragma once
// The settings and the desktop around the mail tests: the mail settings of
// admin.ini and the user's key for a scope, and the desktop's mail programs
// (xdg-email, xdg-open) replaced by scripts that record their arguments.
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

// admin.ini [eMail] and the user's MailSender, in a folder of the test's own,
// for the object's lifetime.
class MailSettingsScope
{
public:
    MailSettingsScope(const QString &server, int port, const QString &sender)
    {
        m_savedIni = CurrCfg.AdminINI;
        m_savedKey = RegistrySettingsKey;
        m_savedRegistry = QFileInfo(RegistryFileName(HKEY_CURRENT_USER)).absolutePath();
        SetRegistryFolder(m_dir.path() + QStringLiteral("/registry"));
        RegistrySettingsKey = QStringLiteral("SOFTWARE\\Helmark\\Quarvo Pro\\Settings");
        CurrCfg.AdminINI = m_dir.path() + QStringLiteral("/admin.ini");
        set(server, port, sender);
    }
    ~MailSettingsScope()
    {
        SetRegistryFolder(m_savedRegistry);
        CurrCfg.AdminINI = m_savedIni;
        RegistrySettingsKey = m_savedKey;
    }
    MailSettingsScope(const MailSettingsScope &) = delete;
    MailSettingsScope &operator=(const MailSettingsScope &) = delete;

    void set(const QString &server, int port, const QString &sender)
    {
        QFile ini(CurrCfg.AdminINI);
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[eMail]\r\nSmtpServer=" + server.toUtf8() + "\r\nSmtpPort=" + QByteArray::number(port) + "\r\n");
        TRegistry reg;
        if (reg.OpenKey(RegistrySettingsKey, true))
            reg.WriteString(QStringLiteral("MailSender"), sender);
    }

private:
    QTemporaryDir m_dir;
    QString m_savedIni, m_savedKey, m_savedRegistry;
};

// xdg-email and xdg-open replaced by scripts in a folder put first on PATH
// (without xdg-email: the only folder on PATH), recording their arguments;
// the opener is also the browser, the handler of "mailto:" addresses.
class MailProgramRecorder
{
public:
    explicit MailProgramRecorder(bool withXdgEmail = true)
    {
        m_savedPath = qgetenv("PATH");
        QDir().mkpath(bin());
        for (const char *name : {"xdg-email", "xdg-open"}) {
            if (!withXdgEmail && QByteArray(name) == "xdg-email")
                continue;
            const QString script = bin() + u'/' + QLatin1String(name);
            QFile f(script);
            if (f.open(QIODevice::WriteOnly))
                f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + QFile::encodeName(record(name))
                        + ".part'\n/bin/mv '" + QFile::encodeName(record(name)) + ".part' '" + QFile::encodeName(record(name))
                        + "'\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Without xdg-email the PATH holds only the recorders.
        qputenv("PATH", QFile::encodeName(bin()) + (withXdgEmail ? ':' + m_savedPath : QByteArray()));
        m_savedBrowser = qgetenv("BROWSER");
        qputenv("BROWSER", QFile::encodeName(bin() + QStringLiteral("/xdg-open")));
    }
    ~MailProgramRecorder()
    {
        qputenv("PATH", m_savedPath);
        m_savedBrowser.isNull() ? qunsetenv("BROWSER") : qputenv("BROWSER", m_savedBrowser);
    }
    MailProgramRecorder(const MailProgramRecorder &) = delete;
    MailProgramRecorder &operator=(const MailProgramRecorder &) = delete;

    // The arguments the program was started with (waiting up to 10 s for a
    // program started without waiting); empty when it did not run.
    QStringList arguments(const char *name) const
    {
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(record(name)) && timer.elapsed() < 10000)
            QThread::msleep(20);
        QFile f(record(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList args;
        for (const QByteArray &a : f.readAll().split('\0'))
            args << QString::fromUtf8(a);
        args.removeLast();   // after the last terminator
        return args;
    }
    bool ran(const char *name) const { return QFile::exists(record(name)); }

private:
    QString bin() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString record(const char *name) const { return m_dir.path() + u'/' + QLatin1String(name) + QStringLiteral(".args"); }

    QTemporaryDir m_dir;
    QByteArray m_savedPath, m_savedBrowser;
};
