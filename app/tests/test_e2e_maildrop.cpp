// A mail dragged out of a mail program (a second program offering it as
// message/rfc822) onto the real window on an X server with a fresh home:
// with [eMail] SaveFormat 2 it becomes an ".htm" mail document with decoded
// header values in its fields, and opened it shows in the mail viewer.
#include "app/tests/e2e.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QByteArray e2eMail = "From: =?utf-8?Q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.org>\r\n"
                           "To: =?KOI8-R?B?8NLJ18XU?= <ivan@example.org>\r\n"
                           "Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?=\r\n"
                           "Date: Mon, 03 Dec 2001 10:15:00 +0100\r\n"
                           "MIME-Version: 1.0\r\n"
                           "Content-Type: multipart/alternative; boundary=\"b1\"\r\n"
                           "\r\n"
                           "--b1\r\n"
                           "Content-Type: text/plain; charset=utf-8\r\n"
                           "Content-Transfer-Encoding: base64\r\n"
                           "\r\n"
                           "R3LDvMOfZSB1bmQg0J/RgNC40LLQtdGCIQo=\r\n"
                           "--b1\r\n"
                           "Content-Type: text/html; charset=utf-8\r\n"
                           "Content-Transfer-Encoding: quoted-printable\r\n"
                           "\r\n"
                           "<html><head><meta charset=3D\"iso-8859-1\"></head><body>\r\n"
                           "<h2>Gr=C3=BC=C3=9Fe</h2><p>=D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82, Erika!</p>\r\n"
                           "</body></html>\r\n"
                           "--b1--\r\n";

} // namespace

#ifdef QV_TEST_MAILER
TEST(EndToEnd, AMailDraggedFromAMailProgramBecomesADocumentShownInTheMailViewer)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini")),
                               "[eMail]\nSaveFormat=2\nFieldSubject=NAME\nFieldFrom=CATEGORY\nFieldTo=NOTE\n[Import]\nShowPropDlg=0\n"));
    const QString mailFile = program.homeFile(QStringLiteral("mail.eml"));
    ASSERT_TRUE(e2e::writeFile(mailFile, e2eMail));
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());

    QProcess mailer;
    mailer.setProcessEnvironment(x.environment());
    mailer.start(QStringLiteral(QV_TEST_MAILER), {QStringLiteral("Mailprogramm"), QStringLiteral("message/rfc822"), mailFile});
    ASSERT_TRUE(mailer.waitForReadyRead(20000)) << "the mail program did not show";
    QString list;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            QString out;
            x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Mailprogramm$")}, &out);
            list = out.trimmed().section(u'\n', 0, 0);
            return !list.isEmpty();
        },
        20000));
    const QRect source = x.windowGeometry(list);
    const QRect target = x.windowGeometry(main);
    // Press on the mail, move over the window's grid in steps, let go.
    const QPoint from = source.center();
    const QPoint to = target.topLeft() + QPoint(target.width() / 2, target.height() * 2 / 3);
    QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()), QStringLiteral("sleep"),
                     QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = from + (to - from) * i / 10;
        args << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove") << QString::number(p.x())
             << QString::number(p.y());
    }
    args << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("mouseup") << QStringLiteral("1");
    ASSERT_TRUE(x.run(QStringLiteral("xdotool"), args));

    const QString query = QStringLiteral("SELECT NAME || '|' || CATEGORY || '|' || NOTE || '|' || FILENAME FROM DOCUMENT "
                                         "WHERE FILENAME LIKE '%.htm'");
    ASSERT_TRUE(e2e::waitUntil([&] { return !e2e::sqlite(database, query).isEmpty(); }, 30000))
        << qPrintable(program.output()) << qPrintable(QString::fromUtf8(mailer.readAllStandardOutput()));
    const QStringList row = e2e::sqlite(database, query).trimmed().split(u'|');
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0], QString::fromUtf8("Grüße aus München"));
    EXPECT_EQ(row[1], QString::fromUtf8("Jürgen Müller <juergen@example.org>"));
    EXPECT_EQ(row[2], QString::fromUtf8("Привет <ivan@example.org>"));
    QFile stored(row[3]);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(stored.readAll());
    EXPECT_TRUE(html.contains(QString::fromUtf8("<p>Привет, Erika!</p>"))) << qPrintable(html);
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;juergen@example.org&gt;"))) << qPrintable(html);
    mailer.kill();
    mailer.waitForFinished();

    // Opened from the grid (the new document is the current row).
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    const QString viewer = program.waitForWindow(QStringLiteral("EMail-Betrachter"), 20000);
    ASSERT_FALSE(viewer.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_mailviewer.png")), viewer));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("EMail-Betrachter")));
    EXPECT_TRUE(program.quit());
}
#endif
