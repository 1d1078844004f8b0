// The content of a dropped web address loaded from a real HTTP server on the
// loopback (a small Python server the test starts): a mail as it is served,
// and the servers that must not hold or flood the program: one that never
// answers, one that sends without end, one that declares too much, an error
// status, a redirect to a local file, a port where nothing listens.
#include "capture/tools/dmutil.h"
#include "platform/runtime/exception.h"
#include "tests/qstringprinter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

const char *const kServer = R"PY(
import http.server, sys, time

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, headers, body=b""):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/angebot.eml":
            body = "From: vertrieb@example.org\r\nSubject: Angebot für Müller\r\n\r\nGuten Tag\r\n".encode()
            self.reply(200, [("Content-Type", "message/rfc822"), ("Content-Length", str(len(body)))], body)
        elif self.path == "/stumm":
            time.sleep(120)
        elif self.path == "/endlos":
            self.reply(200, [("Content-Type", "text/plain"), ("Connection", "close")])
            try:
                while True:
                    self.wfile.write(b"x" * 65536)
            except OSError:
                pass
        elif self.path == "/riesig":
            self.reply(200, [("Content-Length", str(10 ** 10))], b"x" * 1000)
        elif self.path == "/umgeleitet":
            self.reply(302, [("Location", "file:///etc/passwd"), ("Content-Length", "0")])
        else:
            self.reply(404, [("Content-Length", "0")])

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

class UrlFetch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kServer)});
        ASSERT_TRUE(m_server.waitForReadyRead(20000)) << qPrintable(m_server.errorString());
        m_port = m_server.readLine().trimmed().toInt();
        ASSERT_GT(m_port, 0);
    }
    void TearDown() override
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)); }

    QProcess m_server;
    int m_port = 0;
};

} // namespace

TEST_F(UrlFetch, TheContentAndItsTypeAreAppendedToTheStream)
{
    QByteArray bytes = "vorher|";
    QBuffer stream(&bytes);
    ASSERT_TRUE(stream.open(QIODevice::WriteOnly | QIODevice::Append));
    QString type = QStringLiteral("alt");
    NetscapeFetchUrl(url("/angebot.eml"), &stream, type);
    EXPECT_EQ(type, QStringLiteral("message/rfc822"));
    EXPECT_EQ(QString::fromUtf8(bytes),
              QStringLiteral("vorher|From: vertrieb@example.org\r\nSubject: Angebot für Müller\r\n\r\nGuten Tag\r\n"));

    // Without a stream nothing is loaded at all.
    EXPECT_NO_THROW(NetscapeFetchUrl(url("/stumm"), nullptr, type));
    EXPECT_TRUE(type.isEmpty());
}

// Each failure ends within the limits with its German reason; the stream
// keeps what it held and the content type is empty.
TEST_F(UrlFetch, AFailedLoadEndsWithinItsLimitsAndAppendsNothing)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();

    struct Case
    {
        QString address;
        QString reason;
    };
    const QList<Case> cases{
        {url("/stumm"), QStringLiteral("hat nicht innerhalb der Frist von 1 s geantwortet.")},
        {url("/endlos"), QStringLiteral("ist größer als 1 MB und wird nicht geladen.")},
        {url("/riesig"), QStringLiteral("ist größer als 1 MB und wird nicht geladen.")},
        {url("/fehlt"), QStringLiteral("den Fehler 404.")},
        {url("/umgeleitet"), QStringLiteral("leitet auf eine Adresse weiter, die nicht geladen wird")},
        {QStringLiteral("file:///etc/passwd"), QStringLiteral("nur http- und https-Adressen werden unterstützt.")},
        {QStringLiteral("mailbox:/Posteingang?id=4711"), QStringLiteral("nur http- und https-Adressen werden unterstützt.")},
        {nobody, QStringLiteral("ist nicht erreichbar")},
    };
    TUrlFetchLimits limits;
    limits.TimeoutMs = 1000;
    limits.MaxBytes = 1024 * 1024;
    for (const Case &c : cases) {
        QByteArray bytes = "vorher";
        QBuffer stream(&bytes);
        ASSERT_TRUE(stream.open(QIODevice::WriteOnly | QIODevice::Append));
        QString type = QStringLiteral("alt");
        QString message;
        QElapsedTimer took;
        took.start();
        try {
            NetscapeFetchUrl(c.address, &stream, type, limits);
        } catch (const Exception &e) {
            message = e.message();
        }
        EXPECT_LT(took.elapsed(), 5000) << qPrintable(c.address);
        EXPECT_TRUE(message.contains(c.reason)) << qPrintable(c.address) << ": " << qPrintable(message);
        EXPECT_TRUE(message.contains(u'"' + c.address + u'"')) << qPrintable(message);
        EXPECT_EQ(bytes, QByteArray("vorher")) << qPrintable(c.address);
        EXPECT_TRUE(type.isEmpty()) << qPrintable(c.address);
    }
}
