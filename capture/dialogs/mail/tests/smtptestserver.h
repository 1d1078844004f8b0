#pragma once
// A loopback SMTP server for the mail tests, a real program: Python's
// aiosmtpd storing what arrives in a Maildir (it adds X-MailFrom and
// X-RcptTo), which may refuse recipients or die while a mail's data comes in;
// the arrived mails are read back by Python's email package.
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
    // StartTls: STARTTLS offered with a certificate of its own for 127.0.0.1
    // (certificate()), and required before a mail. After the mail's end:
    // RejectData answers 554 with its own words, SilentAfterData stores the
    // mail and never answers, SlowData stores it and answers after 1.5 s.
    enum Mode { Accept, RefuseSome, DieInData, StartTls, RejectData, SilentAfterData, SlowData };

    explicit SmtpTestServer(Mode mode = Accept)
    {
        QFile module(m_dir.path() + QStringLiteral("/quarvosmtp.py"));
        if (module.open(QIODevice::WriteOnly))
            module.write(R"(import asyncio, os, signal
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
        if self.mode == 'reject':
            return '554 5.7.1 Message rejected as spam (rule 12)'
        if self.mode == 'slow':
            await asyncio.sleep(1.5)
        answer = await super().handle_DATA(server, session, envelope)
        if self.mode == 'silent':
            await asyncio.sleep(3600)
        return answer
)");
        module.close();
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            m_port = probe.serverPort();
        }
        static const char *const modes[] = {"accept", "refuse", "die", "accept", "reject", "silent", "slow"};
        QStringList tls;
        if (mode == StartTls) {
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                           QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                           QStringLiteral("-keyout"), m_dir.path() + QStringLiteral("/key.pem"), QStringLiteral("-out"), certificate()});
            openssl.waitForFinished(60000);
            tls << QStringLiteral("--tlscert") << certificate() << QStringLiteral("--tlskey") << m_dir.path() + QStringLiteral("/key.pem");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PYTHONPATH"), m_dir.path());
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                                   QStringLiteral("127.0.0.1:%1").arg(m_port)}
                           + tls
                           + QStringList{QStringLiteral("-c"), QStringLiteral("quarvosmtp.TestMailbox"), mailDir(),
                                         QString::fromLatin1(modes[mode])});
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
    QString certificate() const { return m_dir.path() + QStringLiteral("/cert.pem"); }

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

