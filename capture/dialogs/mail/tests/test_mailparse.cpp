// Reading dropped mails: header values and their encoded words, the split of
// header and body, and the MIME parts behind the text, the HTML and the
// attachment names.
#include "capture/dialogs/mail/mailmime.h"
#include "capture/dialogs/mail/mailparse.h"

#include <gtest/gtest.h>

namespace {

RMailProperties parsed(const QByteArray &raw)
{
    RMailProperties mail;
    ParseMailText(raw, mail);
    return mail;
}

struct TSubjectCase
{
    const char *header;   // the Subject line as written (Latin-1 bytes)
    bool mime;
    const char *expected; // UTF-8
};

TEST(MailParse, SubjectLinesAreUnfoldedAndTheirEncodedWordsDecoded)
{
    const TSubjectCase cases[] = {
        {"Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?=", true, "Grüße aus München"},
        {"Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?=", false, "=?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?="},
        // blanks between two encoded words go, blanks beside text stay
        {"Subject: =?utf-8?Q?Gr=C3=BC?= =?utf-8?B?w59l?= aus =?utf-8?q?M=C3=BCnchen?=", true, "Grüße aus München"},
        // every charset in one subject
        {"Subject: =?iso-8859-1?Q?=FC?= =?windows-1252?Q?=80?= und =?KOI8-R?B?8NLJ18XU?=", true, "ü€ und Привет"},
        {"Subject: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", true, "日本語"},
        {"Subject: =?big5?B?pKSk5Q==?=", true, "中文"},
        {"Subject: =?utf-8*de?Q?=C3=A4?=", true, "ä"},
        // bad input stays as written
        {"Subject: =?iso-8859-1?Q?a=ZZb?=", true, "=?iso-8859-1?Q?a=ZZb?="},
        {"Subject: =?iso-8859-1?Q?a=F?=", true, "=?iso-8859-1?Q?a=F?="},
        {"Subject: =?utf-8?B?w59?=", true, "=?utf-8?B?w59?="},
        {"Subject: =?utf-8?B?w5=l?=", true, "=?utf-8?B?w5=l?="},
        {"Subject: =?x-unknown?Q?abc?= =?utf-8?Q?=C3=BC?=", true, "=?x-unknown?Q?abc?= ü"},
        {"Subject: =?utf-8?X?abc?=", true, "=?utf-8?X?abc?="},
        {"Subject: a =?utf-8?Q?unclosed", true, "a =?utf-8?Q?unclosed"},
        // folded, without a blank after the colon, 8-bit text
        {"Subject: Angebot f\xfcr\r\n\tdie Halle\r\n Nord", true, "Angebot für\tdie Halle Nord"},
        {"Subject:x", false, "x"},
        {"subject:   ohne   Ende   ", false, "ohne   Ende"},
        {"Subject: =?utf-8?Q?Gr=C3=BC?=\r\n =?utf-8?Q?=C3=9Fe?=", true, "Grüße"},
    };
    for (const TSubjectCase &c : cases) {
        QByteArray raw = QByteArray(c.header) + "\r\nFrom: a@b.de\r\n";
        if (c.mime)
            raw += "MIME-Version: 1.0\r\n";
        raw += "\r\nText\r\n";
        EXPECT_EQ(parsed(raw).Subject, QString::fromUtf8(c.expected)) << c.header;
    }
}

TEST(MailParse, HeaderAndBodyAreSplitAndTheFieldsHaveTheirDefaults)
{
    const RMailProperties mail = parsed("From: Erika <e@x.de>\nSubject: Eins\nSubject: Zwei\nX-Mailer: Post 1\n"
                                        "Date: Mon, 3 Dec 2001 10:15:00 +0100\n\nZeile 1\nZeile 2\n");
    EXPECT_EQ(mail.From, QStringLiteral("Erika <e@x.de>"));
    EXPECT_EQ(mail.Subject, QStringLiteral("Eins"));   // the first of a repeated header
    EXPECT_EQ(mail.To, QStringLiteral("<Mailbox-Besitzer>"));
    EXPECT_EQ(mail.Mailer, QStringLiteral("Post 1"));
    EXPECT_EQ(mail.Date, QStringLiteral("Mon, 3 Dec 2001 10:15:00 +0100"));
    EXPECT_EQ(mail.Header, QStringLiteral("From: Erika <e@x.de>\r\nSubject: Eins\r\nSubject: Zwei\r\nX-Mailer: Post 1\r\n"
                                          "Date: Mon, 3 Dec 2001 10:15:00 +0100\r\n"));
    EXPECT_EQ(mail.Body, QStringLiteral("\r\nZeile 1\r\nZeile 2"));
    EXPECT_EQ(mail.TextBody, QStringLiteral("Zeile 1\nZeile 2\n"));

    const RMailProperties news = parsed("Newsgroups: de.test\r\n\r\n");
    EXPECT_EQ(news.To, QStringLiteral("de.test"));
    EXPECT_EQ(news.Mailer, QStringLiteral("<unbekannt>"));
    EXPECT_EQ(news.Body, QStringLiteral("\r\n"));

    // No empty line: the header ends at the first line that is no header.
    const RMailProperties noBlank = parsed("Subject: a\r\nTo: b\r\nDas ist Text: mit Doppelpunkt\r\nmehr\r\n");
    EXPECT_EQ(noBlank.Subject, QStringLiteral("a"));
    EXPECT_EQ(noBlank.To, QStringLiteral("b"));
    EXPECT_EQ(noBlank.TextBody, QStringLiteral("Das ist Text: mit Doppelpunkt\r\nmehr\r\n"));
    // Only a header, or nothing at all.
    EXPECT_EQ(parsed("Subject: nur").Subject, QStringLiteral("nur"));
    EXPECT_TRUE(parsed("").Header.isEmpty());
    EXPECT_EQ(parsed(QByteArray("Subject: a\0b\r\n\r\n\0", 17)).Subject, QString::fromUtf8("a\0b", 3));
}

TEST(MailParse, PartsThreeDeepGiveTextHtmlAndAttachmentNames)
{
    const QByteArray raw =
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"aussen\"\r\n"
        "\r\n"
        "Vorspann\r\n"
        "--aussen\r\n"
        "Content-Type: multipart/alternative;\r\n boundary=mitte\r\n"
        "\r\n"
        "--mitte\r\n"
        "Content-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "Gr=FC=DFe, eine lange Zei=\r\nle und =ZZ so\r\n"
        "--mitte\r\n"
        "Content-Type: multipart/related; boundary=innen\r\n"
        "\r\n"
        "--innen\r\n"
        "Content-Type: text/html; charset=\"utf-8\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "\r\n"
        "PHA+0J/RgNC40LLQtdGCPC9w\r\nPg==\r\n"
        "--innen\r\n"
        "Content-Type: image/png; name=\"=?utf-8?Q?Bild_=C3=BC.png?=\"\r\n"
        "Content-Disposition: inline\r\n"
        "\r\n"
        "xxx\r\n"
        "--innen--\r\n"
        "--mitte--\r\n"
        "--aussen\r\n"
        "Content-Type: application/pdf\r\n"
        "Content-Disposition: attachment;\r\n filename*0*=utf-8''Angebot%20Gew%C3%A4;\r\n filename*1=\"chshaus.pdf\"\r\n"
        "\r\n"
        "%PDF\r\n"
        "--aussen\r\n"
        "Content-Type: text/plain\r\n"
        "Content-Disposition: attachment; filename=notiz.txt\r\n"
        "\r\n"
        "kein Text der Mail\r\n"
        "--aussen\r\n"
        "Content-Type: message/rfc822\r\n"
        "\r\n"
        "Subject: innen\r\n\r\nangehängt\r\n"
        "--aussen--\r\n"
        "Nachspann\r\n";
    const RMailProperties mail = parsed(raw);
    EXPECT_EQ(mail.TextBody, QString::fromUtf8("Grüße, eine lange Zeile und =ZZ so"));
    EXPECT_EQ(mail.HtmlBody, QString::fromUtf8("<p>Привет</p>"));
    EXPECT_EQ(mail.AttachmentNames,
              QStringList({QString::fromUtf8("Bild ü.png"), QString::fromUtf8("Angebot Gewächshaus.pdf"), QStringLiteral("notiz.txt")}));

    // An unclosed boundary: the last part runs to the end.
    const RMailProperties open = parsed("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
                                        "Content-Type: text/plain; charset=koi8-r\n\n\xf0\xd2\xc9\xd7\xc5\xd4\n--b\n"
                                        "Content-Disposition: attachment; filename=\"a \\\"b\\\".txt\"\n\nx");
    EXPECT_EQ(open.TextBody, QString::fromUtf8("Привет"));
    EXPECT_EQ(open.AttachmentNames, QStringList{QStringLiteral("a \"b\".txt")});
}

TEST(MailParse, DeepNestingAndManyPartsAreBounded)
{
    QByteArray deep = "MIME-Version: 1.0\r\n";
    for (int i = 0; i < 2000; ++i)
        deep += "Content-Type: multipart/mixed; boundary=b" + QByteArray::number(i) + "\r\n\r\n--b" + QByteArray::number(i) + "\r\n";
    deep += "Content-Type: text/plain\r\n\r\nganz innen\r\n";
    EXPECT_TRUE(parsed(deep).TextBody.isEmpty());   // deeper than the walk goes, no crash

    QByteArray many = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n";
    for (int i = 0; i < 20000; ++i)
        many += "--b\r\nContent-Disposition: attachment; filename=f" + QByteArray::number(i) + "\r\n\r\nx\r\n";
    EXPECT_EQ(parsed(many).AttachmentNames.size(), MaxMimeParts - 1);
}

} // namespace
