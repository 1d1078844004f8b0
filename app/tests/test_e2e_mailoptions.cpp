// The mail settings made by keys on the "EMail" page of "Ad&min
// Einstellungen..." on a real X server with a fresh home: "Testnachricht
// senden" sends a mail with them to a loopback SMTP server, which Python's
// email package reads back, and tells the server's answer; after OK admin.ini
// (read by configparser) and the user's settings hold them, and the page
// shown again sends a second test message with what was stored.
#include "app/tests/e2e.h"
#include "capture/dialogs/mail/tests/smtptestserver.h"
#include "tests/qstringprinter.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// "[eMail] SmtpServer SmtpPort SmtpEncryption" as configparser reads them.
QString mailKeysByConfigParser(const QString &file)
{
    static const char script[] = "import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1],encoding='utf-8')\n"
                                 "m=c['eMail']\n"
                                 "print(m['SmtpServer'],m['SmtpPort'],m['SmtpEncryption'])\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!python.waitForFinished(30000))
        return QStringLiteral("python3 did not end");
    return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed();
}

// The options dialog on its "EMail" page (the tree has the focus when it opens).
bool openMailPage(e2e::ProgramUnderTest &program, QString &dialog)
{
    if (!e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000))
        return false;
    if (!program.keys(QStringLiteral("alt+a o m")))
        return false;
    dialog = program.waitForActiveWindow(QStringLiteral("Administrator-Einstellungen"), 20000);
    // Datenbank, Optimieren, Volltextindex, Dokument, Überwachen, Filter,
    // Erweitert, Importieren, Feldwerte, EMail.
    return !dialog.isEmpty() && program.keys(QStringLiteral("Down Down Down Down Down Down Down Down Down"));
}

// "Testnachricht senden": the box with the server's answer is kept as a
// picture and confirmed.
bool sendTestMessage(e2e::ProgramUnderTest &program, const QString &picture)
{
    if (!program.keys(QStringLiteral("alt+t")))
        return false;
    const QString box = program.waitForActiveWindow(QStringLiteral("Information"), 30000);
    if (box.isEmpty())
        return false;
    program.settledScreenshot(e2e::screenshotFile(picture), box);
    return program.keys(QStringLiteral("Return"))
           && !program.waitForActiveWindow(QStringLiteral("Administrator-Einstellungen"), 20000).isEmpty();
}

} // namespace

TEST(EndToEnd, MailSettingsMadeInTheOptionsDialogSendATestMessage)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.ready()) << "aiosmtpd did not start (scripts/install-deps.sh installs python3-aiosmtpd)";
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty())
        << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    ASSERT_TRUE(program.logInAsAdministrator()) << qPrintable(program.activeWindowTitle());

    QString dialog;
    ASSERT_TRUE(openMailPage(program, dialog)) << qPrintable(program.output());
    // Filled by the fields' keys: server, port, no encryption, sender.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+s")));
    ASSERT_TRUE(program.type(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+p ctrl+a")));
    ASSERT_TRUE(program.type(QString::number(server.port())));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+l Home")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+n")));
    ASSERT_TRUE(program.type(QStringLiteral("Archiv Müller")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+r")));
    ASSERT_TRUE(program.type(QStringLiteral("archiv@example.com")));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_options_mail.png")), dialog));

    ASSERT_TRUE(sendTestMessage(program, QStringLiteral("e2e_options_mail_sent.png")))
        << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    QJsonArray mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    QJsonObject mail = mails.at(0).toObject();
    EXPECT_EQ(mail[QStringLiteral("from")].toString(), QStringLiteral("Archiv Müller <archiv@example.com>"));
    EXPECT_EQ(mail[QStringLiteral("x_rcptto")].toString(), QStringLiteral("archiv@example.com"));
    EXPECT_TRUE(mail[QStringLiteral("subject")].toString().startsWith(QStringLiteral("Testnachricht von ")));

    // OK: where the mail code reads them.
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Administrator-Einstellungen"))) << qPrintable(program.output());
    const QString adminIni = e2e::findFile(program.home(), QStringLiteral("admin.ini"));
    ASSERT_FALSE(adminIni.isEmpty());
    EXPECT_EQ(mailKeysByConfigParser(adminIni), QStringLiteral("127.0.0.1 %1 None").arg(server.port()));
    QFile registry(program.homeFile(QStringLiteral(".config/Quarvo/registry-user.ini")));
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(registry.readAll()).contains(QStringLiteral("MailSender=sz:Archiv Müller <archiv@example.com>")));

    // Shown again, the stored settings send the next one.
    ASSERT_TRUE(openMailPage(program, dialog)) << qPrintable(program.output());
    ASSERT_TRUE(sendTestMessage(program, QStringLiteral("e2e_options_mail_sent_again.png")))
        << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    mails = server.mails();
    ASSERT_EQ(mails.size(), 2);
    mail = mails.at(1).toObject();
    EXPECT_EQ(mail[QStringLiteral("x_mailfrom")].toString(), QStringLiteral("archiv@example.com"));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Administrator-Einstellungen")));
    EXPECT_TRUE(program.quit()) << qPrintable(program.output());
}
