// The send-mail dialog: its two lists keep the attachment paths in step, a
// mail goes out with the names as they stand, and a failed send asks whether
// the desktop's mail program should get the mail instead and otherwise leaves
// the dialog open with nothing sent.
#include "capture/dialogs/mail/sendmailform.h"
#include "capture/dialogs/mail/tests/smtptestdesktop.h"
#include "capture/dialogs/mail/tests/smtptestserver.h"
#include "platform/dialogs/dialogtesting.h"
#include "tests/qstringprinter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class SendMailDialog : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(files.isValid()); }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.path() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir files;
};

TEST_F(SendMailDialog, RemovingAnAttachmentLineRemovesItsPathByButtonAndByKey)
{
    MailSettingsScope settings(QString(), 25, QStringLiteral("archiv@example.com"));
    DialogAnswerer dialogs({mrOk});
    TSendMailForm form;
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Anmeldung am SMTP-Server gescheitert.\r\r")));
    EXPECT_TRUE(dialogs.requests().at(0).text.contains(QStringLiteral("SmtpServer"))) << "the cause is named";
    EXPECT_EQ(dialogs.requests().at(0).helpContext, 1539);

    const QStringList paths{file(QStringLiteral("a.pdf"), "a"), file(QStringLiteral("b.pdf"), "b"),
                            file(QStringLiteral("c.pdf"), "c")};
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey);
        form.lbAttach->clear();
        form.MapiEmail.Attachment.clear();
        for (const QString &p : paths)
            form.AddAttachment(p);
        form.lbAttach->setCurrentRow(1);
        if (byKey) {
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(form.lbAttach, &del);
            EXPECT_EQ(form.lbAttach->currentRow(), 1) << "the selection stays on the same line";
        } else {
            form.btnAttachRemove->click();
        }
        EXPECT_EQ(form.MapiEmail.Attachment, (QStringList{paths.at(0), paths.at(2)}));
        ASSERT_EQ(form.lbAttach->count(), 2);
        EXPECT_EQ(form.lbAttach->item(1)->toolTip(), paths.at(2));
    }
    // Nothing selected: a beep, the first line selected, nothing removed.
    form.lbAttach->clearSelection();
    form.lbAttach->setCurrentRow(-1);
    form.btnAttachRemove->click();
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(form.lbAttach->currentRow(), 0);
    EXPECT_EQ(form.MapiEmail.Attachment.size(), 2);

    // A typed attachment is taken when the file exists.
    form.Attach->setText(paths.at(1));
    form.btnAttachAdd->click();
    form.Attach->setText(files.path() + QStringLiteral("/fehlt.pdf"));
    form.btnAttachAdd->click();
    EXPECT_EQ(form.MapiEmail.Attachment, (QStringList{paths.at(0), paths.at(2), paths.at(1)}));
    EXPECT_TRUE(form.Attach->text().isEmpty());
}

TEST_F(SendMailDialog, TheTypedRecipientGetsTheMailWithTheAttachmentsFullNames)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.ready());
    MailSettingsScope settings(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("archiv@example.com"));
    const QString pdf = file(QStringLiteral("Angebot Gewächshaus Nord.pdf"), "%PDF-1.4 Angebot");
    DialogAnswerer dialogs;
    dialogs.answerWith([](const DialogRequest &r) {
        auto &form = static_cast<TSendMailForm &>(*r.dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Senden an EMail-Empfänger"));
        form.Recipient->setText(QStringLiteral("Erika Mustermann <erika@example.org>"));
        form.SendMailButton->click();
        return form.result();
    });
    ASSERT_TRUE(ShowSendMailForm({pdf}, QStringLiteral("Sehr geehrte Damen und Herren,\r\n -Projekt A\r\n"),
                                 QStringLiteral("Dokumente")));
    EXPECT_EQ(dialogs.unexpected(), 0) << dialogs.texts().join(u'|').toStdString();
    const QJsonArray mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject m = mails.at(0).toObject();
    EXPECT_EQ(m[QStringLiteral("to")].toString(), QStringLiteral("Erika Mustermann <erika@example.org>"));
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Dokumente"));
    EXPECT_EQ(m[QStringLiteral("text")].toString(), QStringLiteral("Sehr geehrte Damen und Herren,\r\n -Projekt A\r\n"));
    ASSERT_EQ(m[QStringLiteral("attachments")].toArray().size(), 1);
    EXPECT_EQ(m[QStringLiteral("attachments")].toArray().at(0)[QStringLiteral("name")].toString(),
              QStringLiteral("Angebot Gewächshaus Nord.pdf"));
}

TEST_F(SendMailDialog, AFailedSendAsksAndOtherwiseStaysOpenWithNothingSent)
{
    const struct {
        const char *what;
        SmtpTestServer::Mode mode;
        QStringList recipients;
        int answer;
        const char *cause;
        bool accepted;
        const char *mailto;
    } cases[] = {
        {"a name without address", SmtpTestServer::Accept, {QStringLiteral("Erika Mustermann"), QStringLiteral("b@example.org")},
         mrNo, "Erika Mustermann", false, nullptr},
        {"a refused recipient", SmtpTestServer::RefuseSome, {QStringLiteral("refused@example.org")}, mrNo,
         "refused@example.org", false, nullptr},
        {"the server killed at the end of the data", SmtpTestServer::DieInData, {QStringLiteral("b@example.org")}, mrNo,
         "ist unbekannt", false, nullptr},
        {"the desktop's mail program instead", SmtpTestServer::Accept,
         {QStringLiteral("Erika Mustermann"), QStringLiteral("b@example.org")}, mrYes, "Erika Mustermann", true,
         "mailto:Erika%20Mustermann,b@example.org?subject=Dokumente&attachment="},
    };
    const QString pdf = file(QStringLiteral("a.pdf"), "%PDF");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SmtpTestServer server(c.mode);
        ASSERT_TRUE(server.ready());
        MailSettingsScope settings(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("archiv@example.com"));
        MailProgramRecorder programs;
        DialogAnswerer dialogs({c.answer});
        bool stayed = false;
        dialogs.answerWith([&](const DialogRequest &r) {
            auto &form = static_cast<TSendMailForm &>(*r.dialog);
            for (const QString &to : c.recipients) {
                form.Recipient->setText(to);
                form.btnToAdd->click();
            }
            form.SendMailButton->click();
            stayed = form.result() != QDialog::Accepted;
            return stayed ? int(mrCancel) : form.result();
        });
        EXPECT_EQ(ShowSendMailForm({pdf}, QStringLiteral("Text"), QStringLiteral("Dokumente")), c.accepted);
        EXPECT_EQ(stayed, !c.accepted);
        ASSERT_EQ(dialogs.requests().size(), 2);
        const DialogRequest &question = dialogs.requests().at(1);
        EXPECT_TRUE(question.text.startsWith(QStringLiteral("MAPI EMail-Versand gescheitert. Möchten Sie jetzt versuchen, die "
                                                            "EMail im Standard-Mailprogramm zu erzeugen?")));
        EXPECT_TRUE(question.text.contains(QString::fromUtf8(c.cause))) << question.text.toStdString();
        EXPECT_EQ(question.buttons, (TMsgDlgButtons{mbYes, mbNo, mbHelp}));
        EXPECT_TRUE(server.mails().isEmpty());
        if (c.mailto) {
            const QStringList opened = programs.arguments("xdg-open");
            ASSERT_EQ(opened.size(), 1);
            EXPECT_TRUE(opened.at(0).startsWith(QString::fromUtf8(c.mailto))) << opened.at(0).toStdString();
        } else {
            EXPECT_FALSE(programs.ran("xdg-open"));
        }
    }
}

} // namespace
