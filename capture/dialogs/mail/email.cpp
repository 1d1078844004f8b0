#include "capture/dialogs/mail/email.h"

#include "capture/dialogs/mail/emailcompose.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "mainwindow/common/warten.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/process.h"
#include "platform/shell/smtpclient.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

TMailSettings ReadMailSettings()
{
    TMailSettings s;
    if (!CurrCfg.AdminINI.isEmpty() && QFileInfo::exists(CurrCfg.AdminINI)) {
        TMemIniFile ini(CurrCfg.AdminINI);
        const QString section = QStringLiteral("eMail");
        s.SmtpServer = ini.ReadString(section, QStringLiteral("SmtpServer"), QString()).trimmed();
        s.SmtpPort = ini.ReadInteger(section, QStringLiteral("SmtpPort"), 25);
        s.Encryption = SmtpEncryptionOf(ini.ReadString(section, QStringLiteral("SmtpEncryption"), QString()));
        s.Profile = ini.ReadString(section, QStringLiteral("Profile"), QString());
        s.Password = ini.ReadString(section, QStringLiteral("Password"), QString());
    }
    TRegistry reg(KEY_READ);
    if (reg.OpenKeyReadOnly(RegistrySettingsKey))
        s.MailSender = reg.ReadString(QStringLiteral("MailSender")).trimmed();
    return s;
}

namespace {

const std::pair<const char *, shell::SmtpEncryption> encryptionValues[] = {
    {"None", shell::SmtpEncryption::None},
    {"STARTTLS", shell::SmtpEncryption::StartTls},
    {"TLS", shell::SmtpEncryption::Tls}};

} // namespace

shell::SmtpEncryption SmtpEncryptionOf(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return shell::SmtpEncryption::Offered;
    for (const auto &[text, encryption] : encryptionValues)
        if (v.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return encryption;
    return shell::SmtpEncryption::StartTls;
}

QString SmtpEncryptionValue(shell::SmtpEncryption encryption)
{
    for (const auto &[text, e] : encryptionValues)
        if (e == encryption)
            return QLatin1String(text);
    return QString();
}

namespace {

shell::SmtpServer smtpServerOf(const TMailSettings &s, const QString &profile, const QString &password)
{
    shell::SmtpServer server;
    server.host = s.SmtpServer;
    server.port = s.SmtpPort;
    server.encryption = s.Encryption;
    server.user = profile;
    server.password = password;
    return server;
}

constexpr qsizetype MapiListLimit = 89478486;

// Sends on a thread of its own while the windows keep answering, with the
// part of the mail sent shown: a slow server, or one that never answers,
// held the window for as long as the server took.
shell::SmtpResult sendWhileShowingProgress(const shell::SmtpServer &server, const QString &sender,
                                           const QStringList &recipients, const QByteArray &mail)
{
    std::atomic<qint64> sent{0};
    shell::SmtpResult result;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = shell::smtpSend(server, sender, recipients, mail, [&sent](qint64 done, qint64) { sent = done; });
    }));
    std::unique_ptr<TWartenForm> progress;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        progress = std::make_unique<TWartenForm>(QApplication::activeWindow());
        progress->setWindowModality(Qt::ApplicationModal);
        progress->BtnCancel->hide();
        progress->SetTopText(QStringLiteral("Die Mail wird gesendet..."));
        progress->ProgressBar->setRange(0, 1000);
        progress->show();
    }
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (progress && !mail.isEmpty())
            progress->ProgressBar->setValue(int(sent * 1000 / mail.size()));
    });
    tick.start(100);
    worker->start();
    // The windows paint and answer while the mail goes out; the progress
    // window is modal, so no command of another window starts meanwhile.
    loop.exec();
    worker->wait();
    return result;
}

} // namespace

TTestMailResult SendTestMail(const TMailSettings &settings)
{
    TTestMailResult result;
    TOutgoingMail mail;
    if (settings.SmtpServer.trimmed().isEmpty()) {
        result.message = QStringLiteral("Bitte tragen Sie den SMTP-Server ein.");
        return result;
    }
    if (!ResolveMailAddress(settings.MailSender, mail.from)) {
        result.message = settings.MailSender.trimmed().isEmpty()
                             ? QStringLiteral("Bitte tragen Sie die Absenderadresse ein: an sie geht die Testnachricht.")
                             : QStringLiteral("Die Absenderadresse \"%1\" ist keine Mailadresse.").arg(settings.MailSender.trimmed());
        return result;
    }
    if (!shell::smtpAvailable()) {
        result.message = QStringLiteral("Mails können hier nicht gesendet werden: libcurl mit SMTP ist nicht installiert.");
        return result;
    }
    mail.to << mail.from;
    mail.subject = QStringLiteral("Testnachricht von ") + ProductTitle;
    mail.text = QStringLiteral("Diese Nachricht hat %1 mit den Mail-Einstellungen gesendet, die im Dialog "
                               "\"Administrator-Einstellungen\" eingetragen sind.\r\n")
                    .arg(ProductTitle);
    QByteArray composed;
    ComposeMail(mail, composed);
    shell::SmtpServer server = smtpServerOf(settings, settings.Profile, settings.Password);
    server.timeoutMs = 10000;
    const shell::SmtpResult sent = sendWhileShowingProgress(server, mail.from.address, {mail.from.address}, composed);
    result.ok = sent.ok();
    result.message = result.ok ? QStringLiteral("Die Testnachricht an %1 ist gesendet.\nDer SMTP-Server antwortet: %2")
                                     .arg(mail.from.address, sent.reply)
                               : QStringLiteral("Die Testnachricht wurde nicht gesendet.\n") + sent.message;
    return result;
}

TEmail::TEmail() = default;

TEmail::~TEmail()
{
    try {
        if (m_loggedOn)
            Logoff();
    } catch (...) {
        // errors of the last logoff are of no interest any more
    }
}

bool TEmail::MapiAvail() const
{
    return shell::smtpAvailable();
}

void TEmail::CheckMapi()
{
    if (!MapiAvail())
        throw EMapiUnavailable(QStringLiteral("Für den Versand ist kein SMTP-Server eingerichtet."));
}

QString TEmail::TruncateFileName(const QString &name)
{
    return TruncateAttachmentName(name);
}

void TEmail::DoBeforeLogon() { if (OnBeforeLogon) OnBeforeLogon(this); }
void TEmail::DoAfterLogon() { if (OnAfterLogon) OnAfterLogon(this); }
void TEmail::DoBeforeLogoff() { if (OnBeforeLogoff) OnBeforeLogoff(this); }
void TEmail::DoAfterLogoff() { if (OnAfterLogoff) OnAfterLogoff(this); }
void TEmail::DoBeforeSaveMail() { if (OnBeforeSaveMail) OnBeforeSaveMail(this); }
void TEmail::DoAfterSaveMail() { if (OnAfterSaveMail) OnAfterSaveMail(this); }
void TEmail::DoBeforeSendMail() { if (OnBeforeSendMail) OnBeforeSendMail(this); }
void TEmail::DoAfterSendMail() { if (OnAfterSendMail) OnAfterSendMail(this); }
void TEmail::FireMapiError(int errorCode) { if (OnMapiError) OnMapiError(this, errorCode); }

int TEmail::failWith(int code, const QString &words)
{
    m_lastError = words;
    FireMapiError(code);
    return code;
}

int TEmail::Logon()
{
    CheckMapi();
    if (m_loggedOn)
        return MapiSuccess;
    m_settings = ReadMailSettings();
    if (UseDefProfile) {
        Profile = m_settings.Profile;
        Password = m_settings.Password;
    }
    DoBeforeLogon();
    if (m_settings.SmtpServer.isEmpty())
        return failWith(MapiLoginFailure, QStringLiteral("In admin.ini ist unter [eMail] kein SmtpServer eingetragen."));
    if (m_settings.SmtpPort <= 0 || m_settings.SmtpPort > 65535)
        return failWith(MapiLoginFailure, QStringLiteral("In admin.ini ist unter [eMail] SmtpPort keine gültige Portnummer."));
    TMailAddress sender;
    if (!ResolveMailAddress(m_settings.MailSender, sender))
        return failWith(MapiLoginFailure, m_settings.MailSender.isEmpty()
                                              ? QStringLiteral("In den Benutzereinstellungen ist kein Absender (MailSender) eingetragen.")
                                              : QStringLiteral("Der Absender \"%1\" (MailSender) ist keine Mailadresse.")
                                                    .arg(m_settings.MailSender));
    // The check runs before the send dialog shows: a server that does not
    // answer is given up sooner than during a send.
    shell::SmtpServer server = smtpServerOf(m_settings, Profile, Password);
    server.timeoutMs = 10000;
    const shell::SmtpResult probe = shell::smtpProbe(server);
    if (!probe.ok())
        return failWith(MapiLoginFailure, probe.message);
    m_loggedOn = true;
    m_lastError.clear();
    DoAfterLogon();
    return MapiSuccess;
}

int TEmail::Logoff()
{
    CheckMapi();
    if (!m_loggedOn)
        return MapiSuccess;
    DoBeforeLogoff();
    m_loggedOn = false;
    DoAfterLogoff();
    return MapiSuccess;
}

int TEmail::sendToComposer(const QStringList &cc, const QStringList &bcc)
{
    const QString body = m_hasLongText ? m_longText : Text;
    QStringList to;
    for (const QString &entry : Recipient) {
        TMailAddress a;
        if (ResolveMailAddress(entry, a))
            to << a.address;
    }
    QStringList arguments{QStringLiteral("xdg-email"), QStringLiteral("--utf8")};
    for (const QString &a : cc)
        arguments << QStringLiteral("--cc") << a;
    for (const QString &a : bcc)
        arguments << QStringLiteral("--bcc") << a;
    arguments << QStringLiteral("--subject") << Subject << QStringLiteral("--body") << body;
    for (const QString &a : Attachment)
        arguments << QStringLiteral("--attach") << a;
    arguments << to;
    DoBeforeSendMail();
    const shell::ProcessStart started = shell::startCommandLine(shell::joinCommandArguments(arguments));
    if (started.pid != 0) {
        const int exitCode = shell::waitForProcess(started.pid);
        if (exitCode != 0)
            return failWith(MapiFailure, QStringLiteral("Das Mailprogramm des Desktops (xdg-email) meldet den Fehler %1.").arg(exitCode));
    } else if (started.error == 2) {
        // Without xdg-email the desktop's opener gets the mail as an address.
        QString words;
        if (shell::shellOpen(QStringLiteral("open"), MailtoUri(to + cc, Subject, Attachment, body), &words) <= 32)
            return failWith(MapiFailure, QStringLiteral("Für \"mailto:\"-Adressen ist kein Mailprogramm eingerichtet."));
    } else {
        return failWith(MapiFailure, QStringLiteral("Das Mailprogramm des Desktops (xdg-email) lässt sich nicht starten."));
    }
    m_lastError.clear();
    DoAfterSendMail();
    return MapiSuccess;
}

int TEmail::SendMapiMail()
{
    CheckMapi();
    if (Recipient.size() + CC.size() + Bcc.size() >= MapiListLimit)
        return failWith(MapiTooManyRecipients, QStringLiteral("Zu viele Empfänger."));
    if (Attachment.size() >= MapiListLimit)
        return failWith(MapiTooManyFiles, QStringLiteral("Zu viele Anlagen."));

    // Recipients first: a name without an address stops the mail before anything is sent.
    TOutgoingMail mail;
    QStringList envelope, ccAddresses, bccAddresses;
    QString unresolved;
    const auto resolveList = [&](QStringList &list, QList<TMailAddress> *headers, QStringList *plain) {
        for (QString &entry : list) {
            if (entry.trimmed().isEmpty())
                continue;
            TMailAddress a;
            if (!ResolveMailAddress(entry, a)) {
                unresolved = entry;
                FireMapiError(MapiUnknownRecipient);
                continue;
            }
            entry = a.DisplayText();
            if (headers)
                headers->append(a);
            if (plain)
                plain->append(a.address);
            envelope << a.address;
        }
    };
    resolveList(Recipient, &mail.to, nullptr);
    resolveList(CC, &mail.cc, &ccAddresses);
    resolveList(Bcc, nullptr, &bccAddresses);
    if (!unresolved.isEmpty()) {
        m_lastError = QStringLiteral("Für den Empfänger \"%1\" ist keine Mailadresse bekannt.").arg(unresolved);
        return MapiUnknownRecipient;
    }
    for (const QString &path : Attachment)
        if (CheckAttachment(path).isEmpty())
            return failWith(MapiAttachmentNotFound, QStringLiteral("Die Anlage \"%1\" ist nicht vorhanden.").arg(path));
    if (envelope.isEmpty() || ShowDialog)
        return sendToComposer(ccAddresses, bccAddresses);

    const bool ownSession = !m_loggedOn;
    if (ownSession && Logon() != MapiSuccess) {
        const QString cause = m_lastError;
        FireMapiError(MapiLoginFailure);
        m_lastError = cause;
        return MapiLoginFailure;
    }
    const auto closeOwnSession = onScopeExit([&] {
        if (ownSession && m_loggedOn)
            Logoff();
    });
    ResolveMailAddress(m_settings.MailSender, mail.from);
    mail.subject = Subject;
    mail.text = m_hasLongText ? m_longText : Text;
    mail.acknowledge = Acknowledge;
    for (const QString &path : Attachment) {
        const QString name = QFileInfo(path).fileName();
        mail.attachments.append({path, TruncAttFN ? TruncateFileName(name) : name});
    }
    QByteArray composed;
    QString missing;
    if (!ComposeMail(mail, composed, &missing))
        return failWith(MapiAttachmentNotFound, QStringLiteral("Die Anlage \"%1\" ist nicht lesbar.").arg(missing));
    DoBeforeSendMail();
    const shell::SmtpResult sent =
        sendWhileShowingProgress(smtpServerOf(m_settings, Profile, Password), mail.from.address, envelope, composed);
    switch (sent.kind) {
    case shell::SmtpResult::Ok:
        break;
    case shell::SmtpResult::Unreachable:
        return failWith(MapiLoginFailure, sent.message);
    case shell::SmtpResult::RecipientRefused:
        return failWith(MapiUnknownRecipient, sent.message);
    case shell::SmtpResult::Failed:
    case shell::SmtpResult::Unknown:
        return failWith(MapiFailure, sent.message);
    }
    m_lastError.clear();
    DoAfterSendMail();
    return MapiSuccess;
}

int TEmail::ShowAddressBook()
{
    CheckMapi();
    if (Recipient.size() + CC.size() + Bcc.size() >= MapiListLimit)
        return failWith(MapiTooManyRecipients, QStringLiteral("Zu viele Empfänger."));
    return failWith(MapiNotSupported, QStringLiteral("Ein Adressbuch steht hier nicht zur Verfügung."));
}

void TEmail::ClearMail()
{
    Acknowledge = false;
    Recipient.clear();
    CC.clear();
    Bcc.clear();
    Attachment.clear();
    Subject.clear();
    m_longText.clear();
    m_hasLongText = false;
}

int TEmail::SetLongText(const QString &text)
{
    m_longText = text;
    m_hasLongText = true;
    Text.clear();
    return int(m_longText.size());
}

QString TEmail::CheckAttachment(const QString &path)
{
    return QFileInfo(path).isFile() ? path : QString();
}
