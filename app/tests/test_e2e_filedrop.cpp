// Files, a link file and a web address dragged from other programs onto the
// real window on an X server, as a user does it: a file manager (a plain X
// program offering a uri-list, as file managers do) drags two files onto a
// project of the navigator and an internet shortcut onto the grid, a browser
// (the same program offering a link as browsers do: text/x-moz-url,
// _NETSCAPE_URL, the uri-list, HTML and text) drags an address onto the grid.
// The drags are real XDND drags between two X clients, carried by xdotool's
// pointer. sqlite3 reads back the new documents; their files are compared by
// their SHA-256 with what was dragged.
#include "app/tests/dragpeer.h"
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <gtest/gtest.h>

#ifdef QV_TEST_XDNDSOURCE
TEST_F(DropsOnTheWindow, FilesALinkFileAndAnAddressDraggedFromOtherProgramsBecomeDocuments)
{
    const QString offer = program.homeFile(QStringLiteral("Eingang/Angebot Müller.pdf"));
    const QString plan = program.homeFile(QStringLiteral("Eingang/Plan #2.pdf"));
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    for (int i = 0; i < 256; ++i)
        pdf += char(i);
    ASSERT_TRUE(e2e::writeFile(offer, pdf + "Angebot\n") && e2e::writeFile(plan, pdf + "Plan\n"));
    const QByteArray offerHash = e2e::sha256OfFile(offer), planHash = e2e::sha256OfFile(plan);
    const QString shortcut = program.homeFile(QStringLiteral("Eingang/Preisliste.url"));
    ASSERT_TRUE(e2e::writeFile(shortcut, "[InternetShortcut]\r\nURL=https://example.org/preise/2026.html\r\n"));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QString query = QStringLiteral("SELECT NAME || '|' || IFNULL(PROJECT, '') || '|' || APPLNAME || '|' || DOCTYPE || '|' "
                                         "|| FILENAME FROM DOCUMENT WHERE DOCID > ")
                        + lastId + QStringLiteral(" ORDER BY DOCID");
    const auto newRows = [&] { return e2e::sqlite(database, query).split(u'\n', Qt::SkipEmptyParts); };
    // The window's client area on the screen: the navigator's rows and the
    // grid's empty part below its rows (the fresh database has five documents).
    const QPoint client = x.windowGeometry(main).topLeft();
    const QPoint handbuch = client + QPoint(70, 187), belowTheRows = client + QPoint(500, 560);

    // Two files onto the navigator's "Handbuch" below "Quarvo".
    {
        TDragPeer fileManager(x, QStringLiteral("Dateimanager"), {QStringLiteral("files"), offer, plan});
        ASSERT_FALSE(fileManager.window().isEmpty()) << "the file manager did not show";
        const QString report = fileManager.dragTo(handbuch, [&] {
            const QString png = e2e::screenshotFile(QStringLiteral("e2e_filedrop_over_project.png"));
            ASSERT_TRUE(program.settledScreenshot(png));
            // The node under the drag is marked as the selected first node is;
            // the node below it is not.
            const QImage screen(png);
            const int x = client.x() + 120;
            const QString selected = screen.pixelColor(x, client.y() + 136).name();
            EXPECT_EQ(screen.pixelColor(x, handbuch.y()).name(), selected);
            EXPECT_NE(screen.pixelColor(x, handbuch.y() + 14).name(), selected);
        });
        EXPECT_TRUE(report.contains(QStringLiteral("requested text/uri-list"))) << qPrintable(report);
        EXPECT_TRUE(report.contains(QStringLiteral("dragged XdndActionCopy"))) << qPrintable(report) << qPrintable(program.output());
    }
    ASSERT_TRUE(e2e::waitUntil([&] { return newRows().size() == 2; }, 30000)) << qPrintable(e2e::sqlite(database, query));
    EXPECT_EQ(newRows(), (QStringList{QStringLiteral("Angebot Müller|Quarvo\\Handbuch|PDF-Dokument|D|") + offer,
                                      QStringLiteral("Plan #2|Quarvo\\Handbuch|PDF-Dokument|D|") + plan}));
    // The documents refer to the files where they are, as they were dragged.
    const QStringList stored = e2e::sqlite(database, QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID > ") + lastId
                                                         + QStringLiteral(" ORDER BY DOCID"))
                                   .split(u'\n');
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(e2e::sha256OfFile(stored[0]), offerHash);
    EXPECT_EQ(e2e::sha256OfFile(stored[1]), planHash);

    // The internet shortcut onto the grid: a document of the internet-page
    // type whose file is the shortcut's address.
    {
        TDragPeer fileManager(x, QStringLiteral("Dateimanager"), {QStringLiteral("files"), shortcut});
        ASSERT_FALSE(fileManager.window().isEmpty()) << "the file manager did not show";
        const QString report = fileManager.dragTo(belowTheRows);
        EXPECT_TRUE(report.contains(QStringLiteral("dragged XdndActionCopy"))) << qPrintable(report) << qPrintable(program.output());
    }
    ASSERT_TRUE(e2e::waitUntil([&] { return newRows().size() == 3; }, 30000)) << qPrintable(e2e::sqlite(database, query));
    EXPECT_EQ(newRows().value(2), QStringLiteral("Preisliste||Internetseite|W|https://example.org/preise/2026.html"));

    // A link out of a browser's page onto the grid: named after the link's title.
    const QString address = QStringLiteral("https://example.org/angebote?kunde=M%C3%BCller&seite=1");
    {
        TDragPeer browser(x, QStringLiteral("Angebote - Webbrowser"),
                          {QStringLiteral("link"), address, QStringLiteral("Angebote für Müller")});
        ASSERT_FALSE(browser.window().isEmpty()) << "the browser did not show";
        const QString report = browser.dragTo(belowTheRows, [&] {
            EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_filedrop_over_grid.png"))));
        });
        EXPECT_TRUE(report.contains(QStringLiteral("dragged XdndActionCopy"))) << qPrintable(report) << qPrintable(program.output());
    }
    ASSERT_TRUE(e2e::waitUntil([&] { return newRows().size() == 4; }, 30000)) << qPrintable(e2e::sqlite(database, query));
    EXPECT_EQ(newRows().value(3), QStringLiteral("Angebote für Müller||Internetseite|W|") + address);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_filedrop_documents.png")), main));
    EXPECT_TRUE(program.quit());
}
#endif
