// The mail server settings of the "eMail" page: filled in the dialog and
// stored with OK where the mail code reads them (admin.ini [eMail], the
// user's MailSender), a real mail sent with them through a loopback SMTP
// server and read back; the test message with what the page holds, against
// servers that take it, refuse it, are not there or do not encrypt.
#include "optionsfixture.h"
#include "capture/dialogs/mail/email.h"
#include "capture/dialogs/mail/tests/smtptestdesktop.h"
#include "capture/dialogs/mail/tests/smtptestserver.h"
#include "platform/runtime/registry.h"
#include "tests/qstringprinter.h"

#include <QComboBox>
#include <QFile>
#include <QJsonObject>
#include <QSpinBox>
#include <QTest>

namespace {

class OptionsMail : public OptionsTest
{
protected:
    // Fills the page as a user does.
    static void fill(TFormOptions &d, int port, int encryption, const QString &sender)
    {
        d.SelectPage(QStringLiteral("eMail"));
        d.EditSmtpServer->setText(QStringLiteral("127.0.0.1"));
        d.SpinSmtpPort->setValue(port);
        chooseEncryption(d, encryption);
        d.EditSmtpUser->setText(QStringLiteral("archiv"));
        d.EditSmtpPassword->setText(QStringLiteral("geheim 1"));
        d.EditMailSenderName->setText(QStringLiteral("Archiv Müller"));
        d.EditMailSenderAddress->setText(sender);
    }
    // Chosen by keys in the list, as a user does.
    static void chooseEncryption(TFormOptions &d, int entry)
    {
        QTest::keyClick(d.CoBoxSmtpEncryption, Qt::Key_Home);
        if (entry == 0 && d.CoBoxSmtpEncryption->currentIndex() == 0)
            return;
        QTest::keyClick(d.CoBoxSmtpEncryption, Qt::Key_End);
        for (int i = 2; i > entry; --i)
            QTest::keyClick(d.CoBoxSmtpEncryption, Qt::Key_Up);
    }
    static QString storedSender()
    {
        TRegistry reg(KEY_READ);
        return reg.OpenKeyReadOnly(RegistrySettingsKey) ? reg.ReadString(QStringLiteral("MailSender")) : QString();
    }
};
INSTANTIATE_TEST_SUITE_P(Standard, OptionsMail, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

TEST_P(OptionsMail, SettingsMadeOnThePageSendAMailAfterOk)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.ready()) << "aiosmtpd did not start (scripts/install-deps.sh installs python3-aiosmtpd)";
    MailSettingsScope scope(QString(), 25, QString());
    TFormOptions &d = showDialog();
    fill(d, server.port(), 0, QStringLiteral("archiv@example.com"));
    saveScreenshot(d, QStringLiteral("options-eMail"));
    DialogAnswerer dialogs;
    d.OkBitBtn->click();
    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(d.isVisible());

    // Where the mail code reads them.
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("SmtpServer")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("SmtpPort")), QString::number(server.port()));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("SmtpEncryption")), QStringLiteral("None"));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("Profile")), QStringLiteral("archiv"));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("Password")), QStringLiteral("geheim 1"));
    EXPECT_EQ(storedSender(), QStringLiteral("Archiv Müller <archiv@example.com>"));
    // The password in clear text: the file is its owner's only.
    EXPECT_FALSE(QFile(adminIni()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther));
    CurrCfg.AdminINI = adminIni();
    const TMailSettings read = ReadMailSettings();
    EXPECT_EQ(read.Encryption, shell::SmtpEncryption::None);
    EXPECT_EQ(read.Password, QStringLiteral("geheim 1"));

    TEmail mail;
    mail.UseDefProfile = true;
    mail.Recipient << QStringLiteral("Erika Mustermann <erika@example.org>");
    mail.Subject = QStringLiteral("Angebot");
    mail.Text = QStringLiteral("Guten Tag");
    ASSERT_EQ(mail.SendMapiMail(), MapiSuccess) << mail.LastErrorText().toStdString();
    const QJsonArray mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject m = mails.at(0).toObject();
    EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("Archiv Müller <archiv@example.com>"));
    EXPECT_EQ(m[QStringLiteral("x_mailfrom")].toString(), QStringLiteral("archiv@example.com"));
    EXPECT_EQ(m[QStringLiteral("x_rcptto")].toString(), QStringLiteral("erika@example.org"));
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Angebot"));

    // Shown again as stored.
    TFormOptions &again = showDialog();
    EXPECT_EQ(again.EditSmtpServer->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(again.SpinSmtpPort->value(), server.port());
    EXPECT_EQ(again.CoBoxSmtpEncryption->currentText(), QStringLiteral("keine"));
    EXPECT_EQ(again.EditSmtpPassword->text(), QStringLiteral("geheim 1"));
    EXPECT_EQ(again.EditMailSenderName->text(), QStringLiteral("Archiv Müller"));
    EXPECT_EQ(again.EditMailSenderAddress->text(), QStringLiteral("archiv@example.com"));
}

TEST_P(OptionsMail, TheTestMessageGoesToTheSenderAndTellsTheServersAnswer)
{
    MailSettingsScope scope(QString(), 25, QString());
    int closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    struct Case
    {
        const char *name;
        std::optional<SmtpTestServer::Mode> server;
        int encryption;      // the list's entry: keine, STARTTLS, TLS
        TMsgDlgType type;
        QStringList words;   // the message holds each
    };
    const Case cases[] = {
        {"taken", SmtpTestServer::Accept, 0, mtInformation,
         {QStringLiteral("Die Testnachricht an archiv@example.com ist gesendet."), QStringLiteral("antwortet: 250 ")}},
        {"refused by the server", SmtpTestServer::RejectData, 0, mtError,
         {QStringLiteral("Die Testnachricht wurde nicht gesendet."), QStringLiteral("554 5.7.1 Message rejected as spam (rule 12)")}},
        {"no server", std::nullopt, 0, mtError,
         {QStringLiteral("nicht erreichbar (die Verbindung wird abgewiesen)")}},
        {"TLS with a server that speaks none", SmtpTestServer::Accept, 2, mtError,
         {QStringLiteral("Die verschlüsselte Verbindung zum SMTP-Server 127.0.0.1:")}},
        {"STARTTLS with a server that offers none", SmtpTestServer::Accept, 1, mtError,
         {QStringLiteral("bietet keine verschlüsselte Verbindung (STARTTLS) an")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SmtpTestServer> server;
        if (c.server) {
            server.emplace(*c.server);
            ASSERT_TRUE(server->ready()) << "aiosmtpd did not start";
        }
        TFormOptions &d = showDialog();
        fill(d, server ? server->port() : closedPort, c.encryption, QStringLiteral("archiv@example.com"));
        DialogAnswerer dialogs({mrOk});
        d.BtnTestMail->click();
        ASSERT_EQ(dialogs.requests().size(), 1);
        const DialogRequest &told = dialogs.requests().at(0);
        EXPECT_EQ(told.type, c.type);
        for (const QString &w : c.words)
            EXPECT_TRUE(told.text.contains(w)) << told.text.toStdString();
        if (c.server == SmtpTestServer::Accept && c.type == mtInformation) {
            const QJsonArray mails = server->mails();
            ASSERT_EQ(mails.size(), 1);
            const QJsonObject m = mails.at(0).toObject();
            EXPECT_EQ(m[QStringLiteral("x_rcptto")].toString(), QStringLiteral("archiv@example.com"));
            EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("Archiv Müller <archiv@example.com>"));
            EXPECT_TRUE(m[QStringLiteral("subject")].toString().startsWith(QStringLiteral("Testnachricht von ")));
        } else if (server) {
            EXPECT_TRUE(server->mails().isEmpty());
        }
        // The test stores nothing.
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(QFile::exists(adminIni()));
        EXPECT_TRUE(storedSender().isEmpty());
    }
}

TEST_P(OptionsMail, EncryptionOfAnOlderFileStaysAndASenderWithoutAddressIsNotStored)
{
    MailSettingsScope scope(QString(), 25, QString());
    // A file without SmtpEncryption takes STARTTLS when the server offers it;
    // the page shows "STARTTLS" and OK leaves the key out.
    AdminCfg.SmtpServer = QStringLiteral("mail.example.com");
    TFormOptions &d = showDialog();
    EXPECT_EQ(d.CoBoxSmtpEncryption->currentText(), QStringLiteral("STARTTLS"));
    DialogAnswerer dialogs({mrOk});
    d.OkBitBtn->click();
    ASSERT_TRUE(QFile::exists(adminIni()));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("SmtpServer")), QStringLiteral("mail.example.com"));
    EXPECT_TRUE(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("SmtpEncryption")).isEmpty());
    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();

    // Chosen: stored; a sender name without a valid address: told, not stored.
    TFormOptions &again = showDialog();
    again.SelectPage(QStringLiteral("Database"));
    chooseEncryption(again, 2);
    again.EditMailSenderName->setText(QStringLiteral("Archiv"));
    again.EditMailSenderAddress->setText(QStringLiteral("archiv at example"));
    again.OkBitBtn->click();
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("SmtpEncryption")), QStringLiteral("TLS"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Die Absenderadresse \"archiv at example\" ist keine Mailadresse.")});
    EXPECT_TRUE(storedSender().isEmpty());
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.ActivePageName(), QStringLiteral("eMail"));
}

} // namespace
