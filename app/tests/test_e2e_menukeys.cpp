// The main window's menus and keys as a user meets them on a real X server:
// the document and edit menus show their commands' keys (pictures kept), the
// Delete key in the grid asks to delete the document as Ctrl+Del does, and
// F1 in the grid opens the help.
#include "app/tests/e2e.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QString menuScreenshotDir()
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

void pause(int ms)
{
    e2e::waitUntil([] { return false; }, ms);
}

} // namespace

TEST(EndToEnd, MenusShowTheirKeysAndDeleteAndF1WorkInTheGrid)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), main, QStringLiteral("1000"), QStringLiteral("700")});
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), main, QStringLiteral("0"), QStringLiteral("0")});
    pause(500);

    // The menus with the keys of their commands: Strg+N, Strg+K ... and Strg+C, Strg+V.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+d")));
    ASSERT_TRUE(program.waitForPopup(true));
    ASSERT_TRUE(program.keys(QStringLiteral("Right")));   // the sub-menu "Neu"
    EXPECT_TRUE(program.settledScreenshot(menuScreenshotDir() + QStringLiteral("/e2e_menu_document_keys.png")));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape Escape Escape")));
    ASSERT_TRUE(program.waitForPopup(false));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+b")));
    ASSERT_TRUE(program.waitForPopup(true));
    EXPECT_TRUE(program.settledScreenshot(menuScreenshotDir() + QStringLiteral("/e2e_menu_edit_keys.png")));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape Escape")));
    ASSERT_TRUE(program.waitForPopup(false));

    // The grid has the focus: Delete asks as Ctrl+Del does; No keeps the document.
    ASSERT_TRUE(program.keys(QStringLiteral("Delete")));
    const QString question = program.waitForActiveWindow(QStringLiteral("Bestätigen"));
    ASSERT_FALSE(question.isEmpty()) << "no question after Delete; active: " << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.settledScreenshot(menuScreenshotDir() + QStringLiteral("/e2e_delete_key_question.png")));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Bestätigen")));

    // F1 in the grid opens the help.
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Quarvo")).isEmpty());
    ASSERT_TRUE(program.keys(QStringLiteral("F1")));
    const QString help = program.waitForWindow(QStringLiteral("Hilfe"), 20000);
    ASSERT_FALSE(help.isEmpty()) << "no help after F1; active: " << qPrintable(program.activeWindowTitle());
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), help});
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Hilfe")));

    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}
