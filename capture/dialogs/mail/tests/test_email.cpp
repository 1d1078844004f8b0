// Sending mail: recipients and attachment names, the mail as another mail
// reader sees it (Python's email package over a real SMTP server), the result
// codes of every failure with nothing sent, and the desktop's mail program
// for a mail without recipients.
#include "capture/dialogs/mail/email.h"
#include "capture/dialogs/mail/emailcompose.h"
#include "capture/dialogs/mail/tests/smtptestdesktop.h"
#include "capture/dialogs/mail/tests/smtptestserver.h"
#include "mainwindow/common/warten.h"
#include "platform/shell/smtpclient.h"
#include "tests/qstringprinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString pythonReadsMailto(const QString &uri)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, urllib.parse as u\n"
                                 "p = u.urlsplit(sys.argv[1])\n"
                                 "print(json.dumps({'scheme': p.scheme, 'to': u.unquote(p.path), "
                                 "'query': u.parse_qs(p.query, keep_blank_values=True)}))"),
                  uri});
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

TEST(EmailPieces, AttachmentNamesAreCutToTwelveCharacters)
{
    const struct { const char *name, *shown; } cases[] = {
        {"ABCDEFGHIJKLMNOPQ.pdf", "JKLMNOPQ.pdf"},   // 17 characters and the extension
        {"Angebot Gewächshaus Nord.pdf", "aus Nord.pdf"},
        {"kurzname.pdf", "kurzname.pdf"},             // 12 stay
        {"abc.pdf", "abc.pdf"},
        {"ohnePunktImNamen_lang", "ImNamen_lang"},    // no dot: the last 12
        {"a.verylongextension", "ongextension"},      // a dot before the 10th: the last 12
        {"12345678901.x", "45678901.x"},
        {"abcdefghijkl.xxxxxxxxxxx", "xxxxxxxxxxx"},  // cut at the dot: the dot goes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = TruncateAttachmentName(QString::fromUtf8(c.name));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        EXPECT_LE(shown.size(), 12);
    }
}

TEST(EmailPieces, RecipientsAreResolvedToAddressesOrRefused)
{
    const struct { const char *entry; bool ok; const char *name, *address; } cases[] = {
        {"b@example.org", true, "", "b@example.org"},
        {"  <b@example.org> ", true, "", "b@example.org"},
        {"Erika Mustermann <erika@example.org>", true, "Erika Mustermann", "erika@example.org"},
        {"\"Müller, Jörg\" <j.mueller@example.de>", true, "Müller, Jörg", "j.mueller@example.de"},
        {"[SMTP:info@example.com]", true, "", "info@example.com"},
        {"Erika Mustermann", false, "", ""},
        {"", false, "", ""},
        {"a@b@example.org", false, "", ""},
        {"a b@example.org", false, "", ""},
        {"a@example.org\r\nBcc: x@evil.org", false, "", ""},
        {"a@example.org, c@example.org", false, "", ""},
        {"Name <a@example.org", false, "", ""},
        {"a@.example.org", false, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        TMailAddress a;
        EXPECT_EQ(ResolveMailAddress(QString::fromUtf8(c.entry), a), c.ok);
        if (c.ok) {
            EXPECT_EQ(a.name, QString::fromUtf8(c.name));
            EXPECT_EQ(a.address, QString::fromUtf8(c.address));
        }
    }
}

TEST(EmailPieces, TheMailtoAddressIsEncodedSoThatNoValueRewritesAnother)
{
    const QString uri = MailtoUri({QStringLiteral("Erika Mustermann"), QStringLiteral("b@example.org")},
                                  QStringLiteral("Preis & Menge?&body=gefälscht"),
                                  {QStringLiteral("/tmp/Angebot Nord.pdf"), QStringLiteral("/tmp/b.txt")},
                                  QStringLiteral("Zeile 1\nZeile 2 100%\n#Ende"));
    EXPECT_TRUE(uri.startsWith(QStringLiteral("mailto:Erika%20Mustermann,b@example.org?subject="))) << uri.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(pythonReadsMailto(uri).toUtf8()).object();
    EXPECT_EQ(read[QStringLiteral("scheme")].toString(), QStringLiteral("mailto"));
    EXPECT_EQ(read[QStringLiteral("to")].toString(), QStringLiteral("Erika Mustermann,b@example.org"));
    const QJsonObject q = read[QStringLiteral("query")].toObject();
    EXPECT_EQ(q.keys(), (QStringList{QStringLiteral("attachment"), QStringLiteral("body"), QStringLiteral("subject")}));
    EXPECT_EQ(q[QStringLiteral("subject")].toArray().at(0).toString(), QStringLiteral("Preis & Menge?&body=gefälscht"));
    EXPECT_EQ(q[QStringLiteral("body")].toArray().at(0).toString(), QStringLiteral("Zeile 1\r\nZeile 2 100%\r\n#Ende"));
    EXPECT_EQ(q[QStringLiteral("attachment")].toArray().at(0).toString(),
              QStringLiteral("\"/tmp/Angebot Nord.pdf\",/tmp/b.txt"));
    EXPECT_FALSE(MailtoUri({QStringLiteral("\"Erika\" <e@example.org>")}, {}, {}, {}).contains(u'"'));
}

class EmailSending : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        email.OnMapiError = [this](TEmail *, int code) { errors << code; };
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.path() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir files;
    TEmail email;
    QList<int> errors;
};

TEST_F(EmailSending, TheMailArrivesWithItsRecipientsTextAndAttachmentsAsAnotherReaderSeesThem)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.ready());
    MailSettingsScope settings(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("Quarvo Archiv <archiv@example.com>"));
    QByteArray binary;
    for (int i = 0; i < 70000; ++i)
        binary += char(i * 7 % 256);
    const QByteArray dots = "Zeile\r\n.\r\n..Punkt am Anfang\r\n.";
    const QString pdf = file(QStringLiteral("Angebot Gewächshaus Nord.pdf"), binary);
    const QString txt = file(QStringLiteral("liste.txt"), dots);
    const QString empty = file(QStringLiteral("leer.bin"), QByteArray());

    const struct { bool truncate; const char *pdfName; } rounds[] = {{true, "aus Nord.pdf"}, {false, "Angebot Gewächshaus Nord.pdf"}};
    for (const auto &round : rounds) {
        SCOPED_TRACE(round.truncate);
        email.ClearMail();
        email.Recipient = QStringList{QStringLiteral("Erika Mustermann <erika@example.org>"), QStringLiteral("[SMTP:b@example.org]")};
        email.CC = QStringList{QStringLiteral("\"Müller, Jörg\" <joerg@example.de>")};
        email.Bcc = QStringList{QStringLiteral("geheim@example.net")};
        email.Attachment = QStringList{pdf, txt, empty};
        email.Subject = QStringLiteral("Grüße aus München: Angebot Nr. 17 – Привет");
        email.SetLongText(QStringLiteral("Sehr geehrte Damen und Herren,\r\n.\r\nmit Grüßen\r\n"));
        email.Acknowledge = true;
        email.TruncAttFN = round.truncate;
        ASSERT_EQ(email.SendMapiMail(), MapiSuccess) << email.LastErrorText().toStdString();
        EXPECT_TRUE(email.LastErrorText().isEmpty());
        EXPECT_EQ(email.Recipient, (QStringList{QStringLiteral("Erika Mustermann <erika@example.org>"), QStringLiteral("b@example.org")}));
    }
    EXPECT_TRUE(errors.isEmpty());
    const QJsonArray mails = server.mails();
    ASSERT_EQ(mails.size(), 2) << QJsonDocument(mails).toJson().toStdString();
    // The mailbox the server writes does not keep the order the mails came in.
    QStringList pdfNames;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject m = mails.at(i).toObject();
        EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Grüße aus München: Angebot Nr. 17 – Привет"));
        EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("Quarvo Archiv <archiv@example.com>"));
        EXPECT_EQ(m[QStringLiteral("to")].toString(), QStringLiteral("Erika Mustermann <erika@example.org>, b@example.org"));
        EXPECT_EQ(m[QStringLiteral("cc")].toString(), QStringLiteral("\"Müller, Jörg\" <joerg@example.de>"));
        EXPECT_TRUE(m[QStringLiteral("bcc")].isNull()) << "blind copies only in the envelope";
        EXPECT_EQ(m[QStringLiteral("x_rcptto")].toString(),
                  QStringLiteral("erika@example.org, b@example.org, joerg@example.de, geheim@example.net"));
        EXPECT_EQ(m[QStringLiteral("x_mailfrom")].toString(), QStringLiteral("archiv@example.com"));
        EXPECT_EQ(m[QStringLiteral("dnt")].toString(), QStringLiteral("\"Quarvo Archiv\" <archiv@example.com>"));
        EXPECT_FALSE(m[QStringLiteral("date")].toString().isEmpty());
        EXPECT_EQ(m[QStringLiteral("text")].toString(), QStringLiteral("Sehr geehrte Damen und Herren,\r\n.\r\nmit Grüßen\r\n"));
        EXPECT_EQ(m[QStringLiteral("defects")].toInt(), 0);
        const QJsonArray atts = m[QStringLiteral("attachments")].toArray();
        ASSERT_EQ(atts.size(), 3);
        pdfNames << atts.at(0)[QStringLiteral("name")].toString();
        EXPECT_EQ(atts.at(0)[QStringLiteral("sha256")].toString(), sha256Hex(binary));
        EXPECT_EQ(atts.at(1)[QStringLiteral("name")].toString(), QStringLiteral("liste.txt"));
        EXPECT_EQ(atts.at(1)[QStringLiteral("sha256")].toString(), sha256Hex(dots));
        EXPECT_EQ(atts.at(2)[QStringLiteral("size")].toInt(), 0);
    }
    pdfNames.sort();
    EXPECT_EQ(pdfNames, (QStringList{QString::fromUtf8(rounds[1].pdfName), QString::fromUtf8(rounds[0].pdfName)}));
}

TEST_F(EmailSending, EveryFailureGivesItsCodeAndCauseAndSendsNothing)
{
    SmtpTestServer refusing(SmtpTestServer::RefuseSome);
    ASSERT_TRUE(refusing.ready());
    const QString doc = file(QStringLiteral("a.pdf"), "%PDF-1.4");
    const QString gone = file(QStringLiteral("weg.pdf"), "x");
    QFile::remove(gone);
    int closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    const QString sender = QStringLiteral("archiv@example.com");
    const struct {
        const char *what;
        QString server;
        int port;
        QString sender;
        QStringList to, bcc, attachments;
        int code;
        const char *cause;
    } cases[] = {
        {"no server set", QString(), refusing.port(), sender, {QStringLiteral("a@example.org")}, {}, {doc}, MapiLoginFailure, "SmtpServer"},
        {"no sender set", QStringLiteral("127.0.0.1"), refusing.port(), QString(), {QStringLiteral("a@example.org")}, {}, {doc}, MapiLoginFailure, "MailSender"},
        {"a sender without address", QStringLiteral("127.0.0.1"), refusing.port(), QStringLiteral("Archiv"), {QStringLiteral("a@example.org")}, {}, {doc}, MapiLoginFailure, "Archiv"},
        {"nobody listens", QStringLiteral("127.0.0.1"), closedPort, sender, {QStringLiteral("a@example.org")}, {}, {doc}, MapiLoginFailure, "nicht erreichbar"},
        {"a name without address", QStringLiteral("127.0.0.1"), refusing.port(), sender, {QStringLiteral("a@example.org"), QStringLiteral("Erika Mustermann")}, {}, {doc}, MapiUnknownRecipient, "Erika Mustermann"},
        {"the server refuses a blind copy", QStringLiteral("127.0.0.1"), refusing.port(), sender, {QStringLiteral("a@example.org")}, {QStringLiteral("refuse.me@example.org")}, {doc}, MapiUnknownRecipient, "refuse.me@example.org"},
        {"an attachment deleted before sending", QStringLiteral("127.0.0.1"), refusing.port(), sender, {QStringLiteral("a@example.org")}, {}, {doc, gone}, MapiAttachmentNotFound, "weg.pdf"},
    };
    MailSettingsScope settings(QString(), 25, QString());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        settings.set(c.server, c.port, c.sender);
        errors.clear();
        email.ClearMail();
        email.Recipient = c.to;
        email.Bcc = c.bcc;
        email.Attachment = c.attachments;
        email.Subject = QStringLiteral("Test");
        EXPECT_EQ(email.SendMapiMail(), c.code);
        EXPECT_TRUE(email.LastErrorText().contains(QString::fromUtf8(c.cause))) << email.LastErrorText().toStdString();
        EXPECT_TRUE(errors.contains(c.code));
        EXPECT_FALSE(email.LoggedOn()) << "a session of the send is closed";
    }
    EXPECT_TRUE(refusing.mails().isEmpty()) << QJsonDocument(refusing.mails()).toJson().toStdString();
    EXPECT_TRUE(refusing.running());

    // With a good recipient the same server takes the mail.
    settings.set(QStringLiteral("127.0.0.1"), refusing.port(), sender);
    email.Bcc.clear();
    email.Attachment = QStringList{doc};
    EXPECT_EQ(email.SendMapiMail(), MapiSuccess) << email.LastErrorText().toStdString();
    EXPECT_EQ(refusing.mails().size(), 1);
}

// The server dies when the whole mail has come in, before it answers: what
// became of the mail is unknown, and the message says so rather than that it
// was refused (a resend may deliver it twice).
TEST_F(EmailSending, AServerKilledAfterTheMailCameInLeavesItsDeliveryUnknown)
{
    SmtpTestServer dying(SmtpTestServer::DieInData);
    ASSERT_TRUE(dying.ready());
    MailSettingsScope settings(QStringLiteral("127.0.0.1"), dying.port(), QStringLiteral("archiv@example.com"));
    email.Recipient = QStringList{QStringLiteral("a@example.org")};
    email.Attachment = QStringList{file(QStringLiteral("gross.bin"), QByteArray(3 << 20, 'x'))};
    EXPECT_EQ(email.SendMapiMail(), MapiFailure);
    EXPECT_TRUE(email.LastErrorText().contains(QStringLiteral("Ob die Mail zugestellt wurde, ist unbekannt")))
        << email.LastErrorText().toStdString();
    EXPECT_EQ(errors, QList<int>{MapiFailure});
    EXPECT_FALSE(dying.running());
    EXPECT_TRUE(dying.mails().isEmpty());
}

// A server that takes the mail and never answers to its end: after the
// server's time the send ends as "unknown whether delivered", not as a
// failure, and the mail is there.
TEST_F(EmailSending, AnAnswerThatNeverComesAfterTheMailLeavesItsDeliveryUnknown)
{
    SmtpTestServer silent(SmtpTestServer::SilentAfterData);
    ASSERT_TRUE(silent.ready());
    shell::SmtpServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = silent.port();
    server.timeoutMs = 2000;
    QElapsedTimer took;
    took.start();
    const shell::SmtpResult result = shell::smtpSend(server, QStringLiteral("archiv@example.com"), {QStringLiteral("a@example.org")},
                                                     "Subject: Test\r\n\r\nText\r\n");
    EXPECT_LT(took.elapsed(), 15000);
    EXPECT_EQ(result.kind, shell::SmtpResult::Unknown) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("Ob die Mail zugestellt wurde, ist unbekannt"))) << result.message.toStdString();
    EXPECT_EQ(silent.mails().size(), 1);
}

// A refusal of the mail after its end shows the server's own words, not
// libcurl's "Weird server reply"; nothing arrives.
TEST_F(EmailSending, AMailRefusedAfterItsEndShowsTheServersWords)
{
    SmtpTestServer rejecting(SmtpTestServer::RejectData);
    ASSERT_TRUE(rejecting.ready());
    MailSettingsScope settings(QStringLiteral("127.0.0.1"), rejecting.port(), QStringLiteral("archiv@example.com"));
    email.Recipient = QStringList{QStringLiteral("a@example.org")};
    email.Subject = QStringLiteral("Angebot");
    EXPECT_EQ(email.SendMapiMail(), MapiFailure);
    EXPECT_EQ(email.LastErrorText(), QStringLiteral("Der SMTP-Server 127.0.0.1:%1 hat die Mail nicht angenommen "
                                                    "(554 5.7.1 Message rejected as spam (rule 12)).")
                                         .arg(rejecting.port()));
    EXPECT_EQ(errors, QList<int>{MapiFailure});
    EXPECT_TRUE(rejecting.mails().isEmpty());
}

// While the server takes its time the windows answer: events are handled
// throughout the send and its progress is shown (the send blocked the window's
// thread until the server had answered).
TEST_F(EmailSending, TheWindowAnswersWhileTheMailIsSent)
{
    SmtpTestServer slow(SmtpTestServer::SlowData);
    ASSERT_TRUE(slow.ready());
    MailSettingsScope settings(QStringLiteral("127.0.0.1"), slow.port(), QStringLiteral("archiv@example.com"));
    email.Recipient = QStringList{QStringLiteral("a@example.org")};
    email.Subject = QStringLiteral("Langsam");
    int ticks = 0;
    bool progressShown = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TWartenForm *>(w) && w->isVisible())
                progressShown = true;
    });
    timer.start(50);
    EXPECT_EQ(email.SendMapiMail(), MapiSuccess) << email.LastErrorText().toStdString();
    EXPECT_GE(ticks, 10) << "events were handled during the 1.5 s the server took";
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(slow.mails().size(), 1);
}

TEST_F(EmailSending, StartTlsIsTakenWhenOfferedAndAnUntrustedCertificateStopsTheMail)
{
    SmtpTestServer server(SmtpTestServer::StartTls);
    ASSERT_TRUE(server.ready());
    MailSettingsScope settings(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("archiv@example.com"));
    email.Recipient = QStringList{QStringLiteral("a@example.org")};
    email.Subject = QStringLiteral("verschlüsselt");
    const QByteArray saved = qgetenv("SSL_CERT_FILE");
    const auto restore = qScopeGuard([&] { saved.isNull() ? qunsetenv("SSL_CERT_FILE") : qputenv("SSL_CERT_FILE", saved); });
    // Its certificate is no authority's: no logon, nothing sent in clear.
    qunsetenv("SSL_CERT_FILE");
    EXPECT_EQ(email.SendMapiMail(), MapiLoginFailure);
    EXPECT_TRUE(email.LastErrorText().contains(QStringLiteral("Zertifikat"))) << email.LastErrorText().toStdString();
    EXPECT_TRUE(server.mails().isEmpty());
    // Trusted, the mail goes through the encrypted connection (the server
    // takes none before STARTTLS).
    qputenv("SSL_CERT_FILE", QFile::encodeName(server.certificate()));
    EXPECT_EQ(email.SendMapiMail(), MapiSuccess) << email.LastErrorText().toStdString();
    ASSERT_EQ(server.mails().size(), 1);
    EXPECT_EQ(server.mails().at(0)[QStringLiteral("subject")].toString(), QStringLiteral("verschlüsselt"));
}

TEST_F(EmailSending, LogonChecksTheServerOnceAndLogoffEndsTheSession)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.ready());
    MailSettingsScope settings(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("archiv@example.com"));
    QStringList events;
    email.OnBeforeLogon = [&](TEmail *) { events << QStringLiteral("before logon"); };
    email.OnAfterLogon = [&](TEmail *) { events << QStringLiteral("after logon"); };
    email.OnAfterLogoff = [&](TEmail *) { events << QStringLiteral("after logoff"); };
    email.OnBeforeSendMail = [&](TEmail *) { events << QStringLiteral("before send"); };
    email.OnAfterSendMail = [&](TEmail *) { events << QStringLiteral("after send"); };
    ASSERT_EQ(email.Logon(), MapiSuccess) << email.LastErrorText().toStdString();
    EXPECT_EQ(email.Logon(), MapiSuccess);
    email.Recipient = QStringList{QStringLiteral("a@example.org")};
    ASSERT_EQ(email.SendMapiMail(), MapiSuccess);
    EXPECT_TRUE(email.LoggedOn()) << "a session opened before stays open";
    EXPECT_EQ(email.Logoff(), MapiSuccess);
    EXPECT_EQ(events, (QStringList{QStringLiteral("before logon"), QStringLiteral("after logon"), QStringLiteral("before send"),
                                   QStringLiteral("after send"), QStringLiteral("after logoff")}));
    EXPECT_EQ(email.ShowAddressBook(), MapiNotSupported);
    EXPECT_EQ(email.LastErrorText(), QStringLiteral("Ein Adressbuch steht hier nicht zur Verfügung."));
    EXPECT_EQ(errors, QList<int>{MapiNotSupported});
}

TEST_F(EmailSending, WithoutRecipientsTheDesktopsMailProgramGetsTheMail)
{
    MailSettingsScope settings(QString(), 25, QString());   // no server needed
    const QString doc = file(QStringLiteral("Angebot Nord.pdf"), "%PDF");
    {
        MailProgramRecorder programs;
        email.Attachment = QStringList{doc};
        email.Subject = QStringLiteral("Dokumente & mehr");
        email.SetLongText(QStringLiteral("Text\r\nZeile 2"));
        ASSERT_EQ(email.SendMapiMail(), MapiSuccess) << email.LastErrorText().toStdString();
        EXPECT_EQ(programs.arguments("xdg-email"),
                  (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Dokumente & mehr"),
                               QStringLiteral("--body"), QStringLiteral("Text\r\nZeile 2"), QStringLiteral("--attach"), doc}));
        EXPECT_FALSE(programs.ran("xdg-open"));
    }
    {
        // ShowDialog hands also a mail with recipients to it, each address its own argument.
        MailProgramRecorder programs;
        email.ShowDialog = true;
        email.Recipient = QStringList{QStringLiteral("Erika Mustermann <erika@example.org>"), QStringLiteral("b@example.org")};
        email.CC = QStringList{QStringLiteral("c@example.org")};
        email.Bcc = QStringList{QStringLiteral("d@example.org")};
        ASSERT_EQ(email.SendMapiMail(), MapiSuccess);
        EXPECT_EQ(programs.arguments("xdg-email"),
                  (QStringList{QStringLiteral("--utf8"), QStringLiteral("--cc"), QStringLiteral("c@example.org"),
                               QStringLiteral("--bcc"), QStringLiteral("d@example.org"), QStringLiteral("--subject"),
                               QStringLiteral("Dokumente & mehr"), QStringLiteral("--body"), QStringLiteral("Text\r\nZeile 2"),
                               QStringLiteral("--attach"), doc, QStringLiteral("erika@example.org"), QStringLiteral("b@example.org")}));
        email.ShowDialog = false;
        email.Recipient.clear();
        email.CC.clear();
        email.Bcc.clear();
    }
    {
        // Without xdg-email the opener gets the mail as a "mailto:" address.
        MailProgramRecorder programs(false);
        ASSERT_EQ(email.SendMapiMail(), MapiSuccess) << email.LastErrorText().toStdString();
        const QStringList opened = programs.arguments("xdg-open");
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.at(0), MailtoUri({}, QStringLiteral("Dokumente & mehr"), {doc}, QStringLiteral("Text\r\nZeile 2")));
        EXPECT_TRUE(opened.at(0).startsWith(QStringLiteral("mailto:?subject=Dokumente%20%26%20mehr&attachment=")));
    }
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
