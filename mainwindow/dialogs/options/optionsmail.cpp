// The mail server part of the "eMail" page: the SMTP server, its port and
// encryption, the login and the sender, and the button that sends a test
// message with what the page holds. The server settings are admin.ini's
// [eMail] keys (AdminCfg); the sender is the user's own (MailSender in the
// user's settings key), as the mail code reads them.
#include "mainwindow/dialogs/options/optionsform.h"
#include "mainwindow/dialogs/options/optionspages.h"
#include "capture/dialogs/mail/email.h"
#include "capture/dialogs/mail/emailcompose.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/registry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>

using namespace options_detail;

namespace {

// The encryption list's entries in order.
constexpr shell::SmtpEncryption encryptionEntries[] = {shell::SmtpEncryption::None, shell::SmtpEncryption::StartTls,
                                                       shell::SmtpEncryption::Tls};

int encryptionEntry(shell::SmtpEncryption encryption)
{
    // STARTTLS when offered shows as STARTTLS.
    for (int i = 0; i < 3; ++i)
        if (encryptionEntries[i] == encryption)
            return i;
    return 1;
}

QString storedMailSender()
{
    TRegistry reg(KEY_READ);
    return reg.OpenKeyReadOnly(RegistrySettingsKey) ? reg.ReadString(QStringLiteral("MailSender")).trimmed() : QString();
}

} // namespace

QGroupBox *TFormOptions::createMailServerGroup(QWidget *page)
{
    auto *group = named(new QGroupBox(QStringLiteral("Versand über SMTP"), page), "GroupSmtp");
    EditSmtpServer = newEdit(group, "EditSmtpServer");
    SpinSmtpPort = named(new QSpinBox(group), "SpinSmtpPort");
    SpinSmtpPort->setRange(1, 65535);
    CoBoxSmtpEncryption = named(new QComboBox(group), "CoBoxSmtpEncryption");
    CoBoxSmtpEncryption->addItems({QStringLiteral("keine"), QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    EditSmtpUser = newEdit(group, "EditSmtpUser");
    EditSmtpPassword = newEdit(group, "EditSmtpPassword");
    EditSmtpPassword->setEchoMode(QLineEdit::Password);
    EditMailSenderName = newEdit(group, "EditMailSenderName");
    EditMailSenderAddress = newEdit(group, "EditMailSenderAddress");
    BtnTestMail = newButton(group, "BtnTestMail", QStringLiteral("&Testnachricht senden"));
    auto *grid = new QGridLayout(group);
    const auto label = [&](const char *caption, QWidget *buddy, int row, int column) {
        auto *l = new QLabel(QString::fromUtf8(caption), group);
        l->setBuddy(buddy);
        grid->addWidget(l, row, column);
        grid->addWidget(buddy, row, column + 1);
    };
    label("&SMTP-Server", EditSmtpServer, 0, 0);
    label("&Port", SpinSmtpPort, 0, 2);
    label("Verschlüsse&lung", CoBoxSmtpEncryption, 1, 0);
    label("Ben&utzer", EditSmtpUser, 2, 0);
    label("Pass&wort", EditSmtpPassword, 2, 2);
    label("Absender&name", EditMailSenderName, 3, 0);
    label("Absender-Ad&resse", EditMailSenderAddress, 4, 0);
    grid->addWidget(BtnTestMail, 4, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(CoBoxSmtpEncryption, &QComboBox::activated, this, [this] { m_smtpEncryptionChosen = true; });
    connect(BtnTestMail, &QPushButton::clicked, this, [this] { sendTestMail(); });
    return group;
}

void TFormOptions::loadMailServerControls()
{
    const TAdminCfgRec &a = AdminCfg;
    EditSmtpServer->setText(a.SmtpServer);
    SpinSmtpPort->setValue(a.SmtpPort >= 1 && a.SmtpPort <= 65535 ? a.SmtpPort : 25);
    m_smtpEncryptionAtLoad = SmtpEncryptionOf(a.SmtpEncryption);
    m_smtpEncryptionChosen = false;
    CoBoxSmtpEncryption->setCurrentIndex(encryptionEntry(m_smtpEncryptionAtLoad));
    EditSmtpUser->setText(a.Profile);
    EditSmtpPassword->setText(a.Password);
    const QString sender = storedMailSender();
    TMailAddress address;
    if (ResolveMailAddress(sender, address)) {
        EditMailSenderName->setText(address.name);
        EditMailSenderAddress->setText(address.address);
    } else {
        // Shown as it stands, so that the user sees what to mend.
        EditMailSenderName->clear();
        EditMailSenderAddress->setText(sender);
    }
}

TMailSettings TFormOptions::mailSettingsOfPage() const
{
    TMailSettings s;
    s.SmtpServer = EditSmtpServer->text().trimmed();
    s.SmtpPort = SpinSmtpPort->value();
    const shell::SmtpEncryption chosen = encryptionEntries[qBound(0, CoBoxSmtpEncryption->currentIndex(), 2)];
    // An older file without the setting shows "STARTTLS": left untouched,
    // STARTTLS stays taken when the server offers it, as before.
    s.Encryption = !m_smtpEncryptionChosen && m_smtpEncryptionAtLoad == shell::SmtpEncryption::Offered
                           && chosen == shell::SmtpEncryption::StartTls
                       ? shell::SmtpEncryption::Offered
                       : chosen;
    s.Profile = EditSmtpUser->text().trimmed();
    s.Password = EditSmtpPassword->text();
    TMailAddress sender;
    sender.name = EditMailSenderName->text().trimmed();
    sender.address = EditMailSenderAddress->text().trimmed();
    // A name without an address stays a text that is no address.
    s.MailSender = sender.DisplayText();
    return s;
}

void TFormOptions::storeMailServerControls()
{
    const TMailSettings s = mailSettingsOfPage();
    TAdminCfgRec &a = AdminCfg;
    a.SmtpServer = s.SmtpServer;
    a.SmtpPort = s.SmtpPort;
    a.SmtpEncryption = SmtpEncryptionValue(s.Encryption);
    a.Profile = s.Profile;
    a.Password = s.Password;
    // The sender is the user's own: a text that is no address is not stored.
    TMailAddress checked;
    if (!s.MailSender.isEmpty() && !ResolveMailAddress(s.MailSender, checked)) {
        const QString typed = EditMailSenderAddress->text().trimmed();
        MessageDlg(typed.isEmpty() ? QStringLiteral("Bitte tragen Sie zum Absendernamen die Absenderadresse ein.")
                                   : QStringLiteral("Die Absenderadresse \"%1\" ist keine Mailadresse.").arg(typed),
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
        checkFailed(QStringLiteral("eMail"), EditMailSenderAddress);
        return;
    }
    if (s.MailSender == storedMailSender())
        return;
    TRegistry reg;
    if (!reg.OpenKey(RegistrySettingsKey, true)) {
        MessageDlg(QStringLiteral("Der Absender kann nicht in den Benutzereinstellungen gespeichert werden."), mtError,
                   TMsgDlgButtons{mbOK}, 0);
        checkFailed(QStringLiteral("eMail"), EditMailSenderAddress);
        return;
    }
    reg.WriteString(QStringLiteral("MailSender"), s.MailSender);
}

void TFormOptions::sendTestMail()
{
    const TTestMailResult result = SendTestMail(mailSettingsOfPage());
    MessageDlg(result.message, result.ok ? mtInformation : mtError, TMsgDlgButtons{mbOK}, 0);
}
