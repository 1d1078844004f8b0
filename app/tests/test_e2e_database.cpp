// Closing the document database and opening it again through "Datenbank
// öffnen..." as a user does it on a real X server: the menu, the file
// dialog in the database's folder with its name typed in, and the documents
// back in the window.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(EndToEnd, TheDatabaseIsClosedAndOpenedAgainThroughTheMenu)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    const auto title = [&] { return program.windowTitle(main); };
    const QString openTitle = title();
    ASSERT_TRUE(openTitle.contains(QStringLiteral(" an "))) << qPrintable(openTitle);

    // Datei, Datenbank, Schließen: the page without a database.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d s")));
    ASSERT_TRUE(e2e::waitUntil([&] { return !title().contains(QStringLiteral(" an ")); }, 20000)) << qPrintable(title());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_database_closed.png")), main));

    // Datei, Datenbank öffnen...: the file dialog starts in the database's
    // folder (a fresh home has no common archive folder), the name typed in.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t f")));
    const QString dialog = program.waitForActiveWindow(QStringLiteral("Datenbank öffnen"), 20000);
    ASSERT_FALSE(dialog.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_database_open_dialog.png")), dialog));
    ASSERT_TRUE(program.type(QStringLiteral("DOCUMENT.DB")));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return title() == openTitle; }, 30000)) << qPrintable(title()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_database_reopened.png")), main));
    EXPECT_TRUE(program.quit());
}
