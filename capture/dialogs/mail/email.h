#pragma once
// TEmail: sends a mail with recipients, text and attachments. The transport
// is an SMTP server (admin.ini [eMail] SmtpServer, SmtpPort, SmtpEncryption;
// the login Profile and Password; the sender MailSender in the user's
// settings key); a
// mail without any recipient goes to the desktop's mail program instead
// (xdg-email, else a "mailto:" address through the desktop's opener), whose
// window asks for them. Every failure reaches OnMapiError with its code and
// is the operation's result; the component shows nothing itself.
#include "platform/runtime/exception.h"
#include "platform/shell/smtpclient.h"

#include <QString>
#include <QStringList>
#include <functional>

// Result codes of the operations.
enum : int
{
    MapiSuccess = 0,
    MapiUserAbort = 1,
    MapiFailure = 2,
    MapiLoginFailure = 3,
    MapiTooManyFiles = 9,
    MapiTooManyRecipients = 10,
    MapiAttachmentNotFound = 11,
    MapiUnknownRecipient = 14,
    MapiAmbiguousRecipient = 21,
    MapiNotSupported = 26
};

class EMapiUnavailable : public Exception
{
public:
    using Exception::Exception;
};

// Where mail goes: read from the settings at each logon.
struct TMailSettings
{
    QString SmtpServer;
    int SmtpPort = 25;
    shell::SmtpEncryption Encryption = shell::SmtpEncryption::Offered;
    QString MailSender;
    QString Profile;
    QString Password;
};
// admin.ini [eMail] (the file last read) and the sender of the user's settings key.
TMailSettings ReadMailSettings();

// [eMail] SmtpEncryption: "None", "STARTTLS" or "TLS" in any letter case;
// empty: STARTTLS when the server offers it; any other value: STARTTLS
// required, so that a mistyped value never sends the login unencrypted.
shell::SmtpEncryption SmtpEncryptionOf(const QString &value);
// The key's value of an encryption ("" for Offered).
QString SmtpEncryptionValue(shell::SmtpEncryption encryption);

// A short mail from the sender to the sender's own address through the
// settings given (those of a dialog, not yet stored), sent while a progress
// window shows. ok tells whether the server took it; message says so in
// German with the server's answer, or why it failed.
struct TTestMailResult
{
    bool ok = false;
    QString message;
};
TTestMailResult SendTestMail(const TMailSettings &settings);

class TEmail
{
public:
    using TNotifyEvent = std::function<void(TEmail *sender)>;
    using TMapiErrorEvent = std::function<void(TEmail *sender, int errorCode)>;

    TEmail();
    virtual ~TEmail();
    TEmail(const TEmail &) = delete;
    TEmail &operator=(const TEmail &) = delete;

    QStringList Recipient, CC, Bcc;
    QStringList Attachment;   // full paths
    QString Subject;
    QString Text;
    // The desktop's mail program gets the mail to show even when it has
    // recipients (it is then sent from there, not by SMTP).
    bool ShowDialog = false;
    bool Acknowledge = false;   // Disposition-Notification-To the sender
    bool TruncAttFN = true;     // attachment names cut to 12 characters
    bool UseDefProfile = false; // Profile and Password from admin.ini at logon
    QString Profile, Password;
    bool DownLoadFirst = false, NewSession = false, UnreadOnly = false, UseLongMessageID = true;   // stored only
    // Whether this build can send mail (libcurl with SMTP).
    bool MapiAvail() const;
    QString Version() const { return QStringLiteral("2.09.02"); }
    // The words behind the last failure (which setting is missing, what the
    // server said), empty after a success.
    QString LastErrorText() const { return m_lastError; }

    TNotifyEvent OnBeforeLogon, OnAfterLogon, OnBeforeLogoff, OnAfterLogoff, OnBeforeSaveMail, OnAfterSaveMail,
        OnBeforeSendMail, OnAfterSendMail;
    TMapiErrorEvent OnMapiError;

    // Checks the settings and the server (greeting, encryption,
    // login); 0 at once when logged on, else 0 or 3.
    int Logon();
    int Logoff();
    int SendMapiMail();
    // There is no address book: 26.
    int ShowAddressBook();
    void ClearMail();
    int SetLongText(const QString &text);
    static QString CheckAttachment(const QString &path);
    bool LoggedOn() const { return m_loggedOn; }

protected:
    virtual void CheckMapi();
    virtual QString TruncateFileName(const QString &name);
    virtual void DoBeforeLogon();
    virtual void DoAfterLogon();
    virtual void DoBeforeLogoff();
    virtual void DoAfterLogoff();
    virtual void DoBeforeSaveMail();
    virtual void DoAfterSaveMail();
    virtual void DoBeforeSendMail();
    virtual void DoAfterSendMail();
    virtual void FireMapiError(int errorCode);

private:
    int failWith(int code, const QString &words);
    int sendToComposer(const QStringList &cc, const QStringList &bcc);

    bool m_loggedOn = false;
    TMailSettings m_settings;
    QString m_longText;
    bool m_hasLongText = false;
    QString m_lastError;
};
