// A mail document's file in each save format, and the field values and the
// date a mail gives.
#include "capture/dialogs/mail/maildoc.h"
#include "capture/dialogs/mail/mailheader.h"
#include "foundation/base/config.h"
#include "platform/runtime/datetime.h"

#include <gtest/gtest.h>

namespace {

RMailProperties mailOf(const QByteArray &raw)
{
    RMailProperties mail;
    ParseMailText(raw, mail);
    return mail;
}

TEST(MailDocument, EachSaveFormatGivesItsExtensionAndContent)
{
    const QByteArray plain = "From: <a@b.de>\nSubject: x\nMIME-Version: 1.0\nContent-Type: text/plain; charset=koi8-r\n\n\xf0\xd2\xc9\xd7\xc5\xd4\n";
    const QByteArray htmlOnly = "From: <a@b.de>\nMIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n\n<b>fett</b>\n";
    const QByteArray alternative = "From: <a@b.de>\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
                                   "Content-Type: text/plain\n\n1 < 2 & \"3\"\n--b--\n";
    const QByteArray untyped = "From: <a@b.de>\n\nohne Typ\n";
    const QString separator = MailHeaderSeparator();
    const struct
    {
        const QByteArray &raw;
        int format;
        const char *extension;
        QByteArray bytes;
    } cases[] = {
        {plain, 0, ".dat", plain},
        {plain, 1, ".eml", plain},
        {plain, 7, "", QByteArray()},
        {plain, 2, ".txt",
         ("From: <a@b.de>\r\nSubject: x\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=koi8-r\r\n" + separator
          + QString::fromUtf8("\r\n\r\nПривет\r\n"))
             .toUtf8()},
        {htmlOnly, 2, ".htm",
         "\xEF\xBB\xBF<p><nobr><font face=\"Courier New\">\r\nFrom: &lt;a@b.de&gt;<br>MIME-Version: 1.0<br>Content-Type: text/html; "
         "charset=utf-8<br>\r\n"
             + separator.toUtf8() + "\r\n</font></nobr></p>\r\n<b>fett</b>\r\n"},
        {alternative, 2, ".htm", QByteArray()},
        {untyped, 2, ".htm", QByteArray()},
    };
    for (const auto &c : cases) {
        const TMailFileContent file = BuildMailFileContent(mailOf(c.raw), c.raw, c.format, QStringLiteral(".dat"));
        EXPECT_EQ(file.Extension, QString::fromLatin1(c.extension)) << c.format;
        if (!c.bytes.isNull() || c.format == 7) {
            EXPECT_EQ(file.Bytes, c.bytes) << c.format << c.raw.constData();
        }
    }
    // Without an HTML part the text shows in <pre>, escaped; a mail without MIME keeps its body as text.
    EXPECT_TRUE(BuildMailFileContent(mailOf(alternative), alternative, 2, {}).Bytes.endsWith("<pre>1 &lt; 2 &amp; &quot;3&quot;</pre>\r\n"));
    EXPECT_TRUE(BuildMailFileContent(mailOf(untyped), untyped, 2, {}).Bytes.endsWith("<pre>ohne Typ\r\n</pre>\r\n"));
}

TEST(MailDocument, FieldValuesAndTheDateFollowTheMapping)
{
    const TAdminCfgRec saved = AdminCfg;
    const TDateTime now = EncodeDateTime(2024, 5, 6, 7, 8, 9, 0);
    SetClock([now] { return now; });
    AdminCfg.FieldFrom = QStringLiteral("CATEGORY");
    AdminCfg.FieldTo = QString();
    AdminCfg.FieldClient = QStringLiteral("STATE");
    AdminCfg.FieldMailer = QString();
    const struct
    {
        const char *subjectField;
        const char *date;
        TDateTime expected;   // 0: the mail's date in this computer's time
    } cases[] = {
        {"NAME", "Mon, 03 Dec 2001 10:15:00 +0100", 0},
        {"", "", now},
        {"", "gestern irgendwann", now},
        {"NOTE", "Mon, 32 Dec 2001 10:15:00 +0100", now},
    };
    for (const auto &c : cases) {
        AdminCfg.FieldSubject = QString::fromLatin1(c.subjectField);
        TMailProperties mail;
        mail.Mail = mailOf(QByteArray("From: a@b.de\nSubject: Betreff\nDate: ") + c.date + "\n\nx");
        mail.Mail.Client = QStringLiteral("Outlook");
        TStringList values;
        SetMailFieldValues(mail, values);
        EXPECT_EQ(values.Values(QStringLiteral("CATEGORY")), QStringLiteral("a@b.de"));
        EXPECT_EQ(values.Values(QStringLiteral("STATE")), QStringLiteral("Outlook"));
        EXPECT_EQ(values.Values(*c.subjectField ? QString::fromLatin1(c.subjectField) : QStringLiteral("Name")), QStringLiteral("Betreff"));
        const QString expected = c.expected == 0
                                     ? DateTimeToStr(DateTimeFromQt(QDateTime(QDate(2001, 12, 3), QTime(9, 15), Qt::UTC).toLocalTime()))
                                     : DateTimeToStr(c.expected);
        EXPECT_EQ(mail.Mail.Date, expected) << c.date;
        EXPECT_EQ(values.Values(QStringLiteral("CreateDate")), expected);
        EXPECT_EQ(values.Values(QStringLiteral("EditDate")), expected);
    }
    SetClock(nullptr);
    AdminCfg = saved;
}

} // namespace

// The viewer shows each header value on one line: a line break an encoded
// word or an entity decodes to becomes a blank (found by fuzzing).
TEST(MailHeader, AValueStaysOnOneLineWhateverItDecodesTo)
{
    const struct
    {
        const char *text;
        bool html;
        const char *subject;
    } cases[] = {
        {"Subject: =?utf-8?B?YQpi?=\n", false, "a b"},           // "a\nb" in base64
        {"Subject: =?utf-8?Q?a=0D=0Ab?=\n", false, "a  b"},      // CR LF quoted
        {"Subject: a&#10;b<br>From: x<br>", true, "a b"},          // an entity
    };
    for (const auto &c : cases) {
        const TMailHeaderValues v = ReadMailHeaderValues(QString::fromUtf8(c.text), c.html);
        EXPECT_EQ(v.Subject.trimmed(), QString::fromUtf8(c.subject)) << c.text;
    }
}
