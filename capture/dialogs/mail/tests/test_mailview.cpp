// The mail viewer over a mail kept as it came (".eml"): its decoded header in
// the panel and its HTML body in the viewer, the file itself left as it is.
#include "capture/dialogs/mail/mailview.h"
#include "htmlview/htmlpane.h"
#include "tests/qstringprinter.h"
#include "tests/testfiles.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MailViewer, AMailKeptAsItCameShowsItsDecodedHeaderAndBody)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gruss.eml"));
    const QByteArray raw = "From: =?UTF-8?Q?J=C3=BCrgen?= <j@b.de>\r\n"
                           "To: a@b.de\r\n"
                           "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"
                           "Date: Thu, 17 Dec 2026 09:30:00 +0100\r\n"
                           "MIME-Version: 1.0\r\n"
                           "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
                           "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHallo als Text\r\n"
                           "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>Hallo <b>aus HTML</b></p></body></html>\r\n"
                           "--b--\r\n";
    writeFile(file, raw);
    TFormEMail form;
    form.MailFileName = file;
    form.FormShow();
    EXPECT_EQ(form.LabelSubjectVal->text(), QStringLiteral("Grüße"));
    EXPECT_TRUE(form.LabelFromVal->text().startsWith(QStringLiteral("Jürgen"))) << form.LabelFromVal->text().toStdString();
    EXPECT_EQ(form.ViewKind, u'h');
    form.htmlPane->SelectAll();
    const QString shown = form.htmlPane->SelText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Hallo aus HTML"))) << shown.toStdString();
    // The HTML alternative is the one shown, without the MIME parts' text.
    EXPECT_FALSE(shown.contains(QStringLiteral("Hallo als Text"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("--b"))) << shown.toStdString();
    EXPECT_EQ(readFile(file), raw);
}

} // namespace
