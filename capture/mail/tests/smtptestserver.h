#pragma once
// The mail tests' counterparts, all real programs: a loopback SMTP server
// (Python's aiosmtpd storing what arrives in a Maildir; it adds X-MailFrom
// and X-RcptTo) that may refuse recipients or die while a mail's data comes
// in; the arrived mails read back by Python's email package; the desktop's
// mail programs (xdg-email, xdg-open) replaced by scripts that record their
// arguments; and the mail settings of admin.ini and the user's key.
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

class SmtpTestServer
{
public:
    enum Mode { Accept, RefuseSome, DieInData };

    explicit SmtpTestServer(Mode mode = Accept)
    {
        QFile module(m_dir.path() + QStringLiteral("/quarvosmtp.py"));
        if (module.open(QIODevice::WriteOnly))
            module.write(R"(import os, signal
from aiosmtpd.handlers import Mailbox

class TestMailbox(Mailbox):
    def __init__(self, mail_dir, mode):
        super().__init__(mail_dir)
        self.mode = mode

    @classmethod
    def from_cli(cls, parser, *args):
        return cls(args[0], args[1])

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.mode == 'refuse' and address.startswith('refuse'):
            return '550 5.1.1 No such user'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        if self.mode == 'die':
            os.kill(os.getpid(), signal.SIGKILL)
        return await super().handle_DATA(server, session, envelope)
)");
        module.close();
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            m_port = probe.serverPort();
        }
        static const char *const modes[] = {"accept", "refuse", "die"};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PYTHONPATH"), m_dir.path());
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                        QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-c"),
                        QStringLiteral("quarvosmtp.TestMailbox"), mailDir(), QString::fromLatin1(modes[mode])});
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 15000 && m_server.state() != QProcess::NotRunning) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            if (socket.waitForConnected(200) && socket.waitForReadyRead(2000)) {
                m_ready = true;   // it greeted
                break;
            }
            QThread::msleep(50);
        }
    }
    ~SmtpTestServer()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    bool ready() const { return m_ready; }
    int port() const { return m_port; }
    bool running() { return m_server.state() != QProcess::NotRunning && !m_server.waitForFinished(300); }
    QString mailDir() const { return m_dir.path() + QStringLiteral("/mails"); }

    // Every arrived mail as Python's email package reads it: subject, from,
    // to, cc, bcc, date, x_rcptto, x_mailfrom, dnt (Disposition-Notification-To),
    // text, defects and attachments [{name, sha256, size}].
    QJsonArray mails() const
    {
        static const char script[] = R"(import email, email.policy, hashlib, json, mailbox, sys
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
out = []
for key in sorted(box.keys()):
    m = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
    body = m.get_body(('plain',))
    atts = []
    for part in m.iter_attachments():
        data = part.get_payload(decode=True) or b''
        atts.append({'name': part.get_filename() or '', 'sha256': hashlib.sha256(data).hexdigest(), 'size': len(data)})
    h = lambda n: str(m[n]) if m[n] is not None else None
    out.append({'subject': h('Subject'), 'from': h('From'), 'to': h('To'), 'cc': h('Cc'), 'bcc': h('Bcc'),
                'date': h('Date'), 'x_rcptto': h('X-RcptTo'), 'x_mailfrom': h('X-MailFrom'),
                'dnt': h('Disposition-Notification-To'), 'text': body.get_content() if body else None,
                'defects': len(m.defects), 'attachments': atts})
print(json.dumps(out))
)";
        if (!QFileInfo::exists(mailDir()))
            return {};   // the server makes its Maildir with the first mail
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), mailDir()});
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return {QJsonValue(QString::fromUtf8(python.readAllStandardError()))};
        return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    bool m_ready = false;
};

inline QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// admin.ini [eMail] and the user's MailSender, in a folder of the test's own,
// for the object's lifetime.
class MailSettingsScope
{
public:
    MailSettingsScope(const QString &server, int port, const QString &sender)
    {
        m_savedIni = CurrCfg.AdminINI;
        m_savedKey = RegistrySettingsKey;
        SetRegistryFolder(m_dir.path() + QStringLiteral("/registry"));
        RegistrySettingsKey = QStringLiteral("SOFTWARE\\Helmark\\Quarvo Pro\\Settings");
        CurrCfg.AdminINI = m_dir.path() + QStringLiteral("/admin.ini");
        set(server, port, sender);
    }
    ~MailSettingsScope()
    {
        SetRegistryFolder(QString());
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
    QString m_savedIni, m_savedKey;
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
