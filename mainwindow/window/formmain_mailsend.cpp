// The document menu's mail commands send through the send-mail dialog when
// admin.ini [eMail] MailClient is "MAPI".
#include "mainwindow/window/formmain.h"

#include "capture/dialogs/mail/sendmailform.h"

void TFormMain::installMailSendHooks()
{
    SendMailHook = [](const QStringList &attachments, const QString &text, const QString &subject) {
        return ShowSendMailForm(attachments, text, subject);
    };
}
