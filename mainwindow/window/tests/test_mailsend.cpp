// The window's mail command with the "MAPI" mail setting: the send dialog
// takes the documents' files, and only a mail the SMTP server took writes
// "Datei per EMail gesendet" to the documents' protocols.
#include "mainwindowtest.h"
#include "capture/dialogs/mail/sendmailform.h"
#include "capture/dialogs/mail/tests/smtptestdesktop.h"
#include "capture/dialogs/mail/tests/smtptestserver.h"
#include "foundation/base/config.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace {

class MailSend : public MainWindowTest
{
protected:
    QString mailProtocol(int id)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"),
                                            QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1 AND PROTOCOL LIKE '%EMail%'").arg(id)});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString mailDocFile(int id, const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("akten/") + name);
        QDir().mkpath(ExtractFilePath(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QString type;
        TTable &types = dm().ApplTable;
        for (types.First(); !types.Eof() && type.isEmpty(); types.Next())
            if (types.FieldByName(QStringLiteral("DOCTYPE"))->AsString().startsWith(u'D'))
                type = types.FieldByName(QStringLiteral("APPLNAME"))->AsString();
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '") + path + QStringLiteral("', APPLNAME = '")
                                 + type + QStringLiteral("', DOCTYPE = 'D' WHERE DOCID = ") + QString::number(id));
        return path;
    }
};

TEST_F(MailSend, OnlyAMailTheServerTookIsWrittenToTheProtocols)
{
    start();
    AdminCfg.Protocol = true;
    AdminCfg.MailClient = QStringLiteral("MAPI");
    const QString a = mailDocFile(2, QStringLiteral("Angebot Gewächshaus Nord.pdf"), "%PDF-1.4 A");
    const QString b = mailDocFile(3, QStringLiteral("plan.pdf"), "%PDF-1.4 B");
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({2});
    window().Documents().UpdateCurrentDocInfo();   // the type allows sending
    selectDocs({2, 3});
    window().Documents().UpdateCurrentDocInfo();

    // The server dies while the mail comes in: the question, No, the dialog stays.
    const struct { SmtpTestServer::Mode mode; bool sent; } cases[] = {{SmtpTestServer::DieInData, false}, {SmtpTestServer::Accept, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        SmtpTestServer server(c.mode);
        ASSERT_TRUE(server.ready());
        MailSettingsScope settings(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("archiv@example.com"));
        const qsizetype asked = m_dialogs->requests().size();
        QStringList attachments;
        bool stayedOpen = false;
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto &form = static_cast<TSendMailForm &>(*r.dialog);
            attachments = form.MapiEmail.Attachment;
            form.Recipient->setText(QStringLiteral("erika@example.org"));
            form.SendMailButton->click();
            stayedOpen = form.result() != QDialog::Accepted;
            return stayedOpen ? int(mrCancel) : form.result();
        });
        if (!c.sent)
            m_dialogs->answer(mrNo);
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocSendToEMail")));
        EXPECT_EQ(attachments, (QStringList{a, b}));
        EXPECT_EQ(stayedOpen, !c.sent);
        EXPECT_EQ(m_dialogs->requests().size() - asked, c.sent ? 1 : 2);
        EXPECT_EQ(server.mails().size(), c.sent ? 1 : 0);
        const QString line = c.sent ? QStringLiteral("Datei per EMail gesendet") : QString();
        EXPECT_EQ(mailProtocol(2), line);
        EXPECT_EQ(mailProtocol(3), line);
    }
}

} // namespace
