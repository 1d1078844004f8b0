// Mailing documents as a user does it on a real X server: two files another
// program copied are pasted as documents, both are marked and sent with
// "Senden an EMail-Empfänger" to one recipient typed into the send dialog;
// a loopback SMTP server receives the mail, which Python's email package
// reads back with both files byte for byte, and each document gets its
// protocol line.
#include "app/tests/e2e.h"
#include "capture/dialogs/mail/tests/smtptestserver.h"
#include "tests/qstringprinter.h"

#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The user's sender address, as the settings key holds it.
bool addMailSender(const QString &hive, const QByteArray &sender)
{
    QFile f(hive);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = f.readAll();
    f.close();
    const QByteArray section = "[SOFTWARE\\Helmark\\Quarvo Pro\\Settings]";
    const qsizetype at = text.indexOf(section);
    const QByteArray line = "MailSender=sz:" + sender + '\n';
    if (at < 0)
        text += '\n' + section + '\n' + line;
    else
        text.insert(text.indexOf('\n', at) + 1, line);
    return e2e::writeFile(hive, text);
}

} // namespace

TEST(EndToEnd, TwoDocumentsAreMailedToOneRecipientThroughTheSendDialog)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh installs it)";
    SmtpTestServer server;
    ASSERT_TRUE(server.ready()) << "aiosmtpd did not start (scripts/install-deps.sh installs python3-aiosmtpd)";
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    const QString one = program.homeFile(QStringLiteral("Eingang/Angebot Gewächshaus Nord.pdf"));
    const QString two = program.homeFile(QStringLiteral("Eingang/Plan.pdf"));
    QByteArray binary = "%PDF-1.4\n";
    for (int i = 0; i < 5000; ++i)
        binary += char(i % 256);
    ASSERT_TRUE(e2e::writeFile(one, binary) && e2e::writeFile(two, "%PDF-1.4\n% Plan\n"));
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini")),
                               "[DataBase]\nProtocol=1\n[eMail]\nMailClient=MAPI\nSmtpServer=127.0.0.1\nSmtpPort="
                                   + QByteArray::number(server.port()) + "\n"));
    // A first start makes the user's settings; the sender is added to them.
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.quit());
    ASSERT_TRUE(addMailSender(program.homeFile(QStringLiteral(".config/Quarvo/registry-user.ini")), "archiv@example.com"));
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(false);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    const QString lastId = e2e::sqlite(database, QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT"));

    // The two files become documents through the clipboard.
    const QByteArray uris = QUrl::fromLocalFile(one).toEncoded() + "\r\n" + QUrl::fromLocalFile(two).toEncoded() + "\r\n";
    ASSERT_TRUE(x.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                                QStringLiteral("text/uri-list"), QStringLiteral("-i")},
                      nullptr, uris));
    ASSERT_TRUE(program.click(main, 534, 369));
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+v")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > 1; }, 20000)) << qPrintable(program.output());
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    const QString query = QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID > ") + lastId;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            if (e2e::sqlite(database, query) == QLatin1String("2"))
                return true;
            if (program.activeWindowTitle().startsWith(QStringLiteral("Dokument per Drag&Drop importieren"))) {
                program.keys(QStringLiteral("alt+o"));
                QThread::msleep(500);
            }
            return false;
        },
        60000))
        << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());

    // Both new documents (the last two rows) marked and sent by mail.
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Quarvo")).isEmpty());
    ASSERT_TRUE(program.click(main, 534, 456));
    ASSERT_TRUE(program.click(main, 534, 473));
    ASSERT_TRUE(x.run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("shift")}));
    ASSERT_TRUE(program.click(main, 534, 456));
    ASSERT_TRUE(x.run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("shift")}));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+d s m")));
    const QString dialog = program.waitForActiveWindow(QStringLiteral("Senden an EMail-Empfänger"), 20000);
    ASSERT_FALSE(dialog.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    ASSERT_TRUE(program.type(QStringLiteral("Erika Mustermann <erika@example.org>")));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_mailsend_dialog.png")), dialog));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+s")));
    ASSERT_TRUE(e2e::waitUntil([&] { return server.mails().size() == 1; }, 30000))
        << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Senden an EMail-Empfänger")));

    const QJsonObject mail = server.mails().at(0).toObject();
    EXPECT_EQ(mail[QStringLiteral("to")].toString(), QStringLiteral("Erika Mustermann <erika@example.org>"));
    EXPECT_EQ(mail[QStringLiteral("x_mailfrom")].toString(), QStringLiteral("archiv@example.com"));
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("Dokumente"));
    EXPECT_TRUE(mail[QStringLiteral("text")].toString().startsWith(
        QStringLiteral("Sehr geehrte Damen und Herren,\r\nmit dieser Mail erhalten Sie folgende Dokumente:\r\n -Projekt ")))
        << mail[QStringLiteral("text")].toString().toStdString();
    const QJsonArray attachments = mail[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 2);
    QStringList names, hashes;
    for (const QJsonValue &a : attachments) {
        names << a[QStringLiteral("name")].toString();
        hashes << a[QStringLiteral("sha256")].toString();
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Angebot Gewächshaus Nord.pdf"), QStringLiteral("Plan.pdf")}));
    EXPECT_TRUE(hashes.contains(sha256Hex(binary)));
    EXPECT_TRUE(hashes.contains(sha256Hex("%PDF-1.4\n% Plan\n")));
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            return e2e::sqlite(database, QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = 'Datei per EMail "
                                                        "gesendet' AND DOCID > ")
                                             + lastId)
                   == QLatin1String("2");
        },
        10000));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_mailsend_sent.png")), main));
    EXPECT_TRUE(program.quit());
}
